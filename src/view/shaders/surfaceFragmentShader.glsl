#version 120

uniform vec4 u_nanColor;
uniform vec4 u_highlightColor;
uniform vec4 u_selectColor;
uniform vec4 u_outlineColor;
uniform vec4 u_previewColor;
uniform float u_highlightOutlineOnly;
uniform float u_useOutlineColor;
uniform float u_maskMode;
uniform vec4 u_maskColor;
uniform float u_outlineSelectMode;

uniform vec4 u_constColor;
uniform float u_alphaValue;
uniform float u_enableLight;
uniform vec3 u_colorMap;
uniform mat3 u_thresholdMatrix;  // column k: enabled, minimum, maximum
uniform float u_selected;
uniform float u_highlighted;
uniform float u_isPreview;

// The drawables load their colour map into the 1D texture on unit 0.
uniform sampler1D u_colorMapTexture;

varying float v_colorMapCoord;
varying float v_value;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec4 v_eyeNormal;

void main()
{
    for (int k = 0; k < 3; ++k) {
        if (u_thresholdMatrix[k][0] != 0.0
            && (v_threshold[k] < u_thresholdMatrix[k][1] || v_threshold[k] > u_thresholdMatrix[k][2]))
            discard;
    }

    if (u_maskMode == 1.0) {
        gl_FragColor = u_maskColor;
        return;
    }

    bool outline = v_isOutline > 0.5;
    bool highlight = u_highlighted == 1.0 && (outline || u_highlightOutlineOnly == 0.0);
    bool selected = u_selected == 1.0 && (outline || u_highlightOutlineOnly == 0.0);
    if (u_outlineSelectMode == 1.0) {
        highlight = false;
        selected = false;
    }
    bool preview = u_isPreview == 1.0;

    vec4 color = u_constColor;
    if (preview)
        color = u_previewColor;
    else if (highlight)
        color = u_highlightColor;
    else if (selected)
        color = u_selectColor;
    else if (outline && u_useOutlineColor == 1.0)
        color = u_outlineColor;

    if (!highlight && !selected && !preview && u_colorMap.x != 0.0) {
        // Values at or beyond 1e30, and NaN, mark points without data.
        if (v_value > -1e30 && v_value < 1e30)
            color = texture1D(u_colorMapTexture, v_colorMapCoord);
        else
            color = u_nanColor;
    }

    if (u_enableLight >= 1.5) {
        vec3 n = normalize(v_eyeNormal.xyz);
        vec3 light = normalize(vec3(0.3, 0.5, 0.8));
        float diffuse = abs(dot(n, light));
        vec3 facing = faceforward(n, vec3(0.0, 0.0, -1.0), n);
        vec3 reflected = reflect(-light, facing);
        float specular = pow(max(reflected.z, 0.0), 32.0) * 0.3;
        color = (0.15 + 0.75 * diffuse) * color + vec4(specular, specular, specular, 0.0);
    } else if (u_enableLight >= 0.5) {
        vec3 e = v_eyeNormal.xyz;
        float squared = dot(e, e);
        float diffuse = squared < 1e-8 ? 1.0 : abs(e.z) / sqrt(squared);
        color = 0.85 * diffuse * color + 0.15 * color;
    }

    gl_FragColor = vec4(color.rgb, u_alphaValue);
}
