#version 120

uniform vec4 u_nanColor;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;
uniform vec4 u_previewColor;

uniform vec4 u_constColor;
uniform vec3 u_colorMap;
uniform mat3 u_thresholdMatrix;  // column k: enabled, minimum, maximum
uniform float u_selected;
uniform float u_highlighted;
uniform float u_isPreview;
uniform float u_vecSkip;

uniform sampler1D u_colorMapTexture;

varying float v_colorMapCoord;
varying float v_value;
varying vec3 v_threshold;
varying vec3 v_ij;

void main()
{
    for (int k = 0; k < 3; ++k) {
        if (u_thresholdMatrix[k][0] != 0.0
            && (v_threshold[k] < u_thresholdMatrix[k][1] || v_threshold[k] > u_thresholdMatrix[k][2]))
            discard;
    }

    // Only every (skip + 1)-th arrow in each grid direction is drawn;
    // negative indices are never skipped.
    float period = u_vecSkip + 1.0;
    if (v_ij.x >= 0.0 && mod(v_ij.x, period) > 0.5)
        discard;
    if (v_ij.y >= 0.0 && mod(v_ij.y, period) > 0.5)
        discard;

    bool preview = u_isPreview == 1.0;
    bool highlight = u_highlighted == 1.0;
    bool selected = u_selected == 1.0;

    vec4 color = u_constColor;
    if (preview)
        color = u_previewColor;
    else if (highlight)
        color = u_highlightColor;
    else if (selected)
        color = u_selectColor;

    if (!highlight && !selected && !preview && u_colorMap.x != 0.0) {
        if (v_value > -1e30 && v_value < 1e30)
            color = texture1D(u_colorMapTexture, v_colorMapCoord);
        else
            color = u_nanColor;
    }

    gl_FragColor = color;
}
