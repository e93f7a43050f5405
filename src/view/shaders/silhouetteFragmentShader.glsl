#version 120

uniform sampler2D u_maskTexture;  // red: selected coverage, green: highlighted
uniform vec2 u_texelSize;
uniform float u_thickness;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;

varying vec2 v_texCoord;

void main()
{
    vec4 own = texture2D(u_maskTexture, v_texCoord);
    if (own.r > 0.5 || own.g > 0.5)
        discard;

    // The search stops at 6 pixels whatever the thickness asks for.
    float limit = u_thickness * u_thickness;
    float red = 0.0;
    float green = 0.0;
    for (int x = -6; x <= 6; ++x) {
        for (int y = -6; y <= 6; ++y) {
            float squared = float(x * x + y * y);
            if (squared > 0.0 && squared <= limit) {
                vec4 found = texture2D(u_maskTexture, v_texCoord + vec2(float(x), float(y)) * u_texelSize);
                red = max(red, found.r);
                green = max(green, found.g);
            }
        }
    }
    if (red < 0.5 && green < 0.5)
        discard;
    gl_FragColor = green > 0.5 ? vec4(u_highlightColor.rgb, 1.0) : vec4(u_selectColor.rgb, 1.0);
}
