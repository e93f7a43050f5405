#version 120

uniform mat4 u_projectionMatrix;
uniform mat4 u_viewMatrix;
uniform mat4 u_modelMatrix;
uniform mat3 u_normalMatrix;
uniform vec3 u_colorMap;      // use colour map, minimum, maximum
uniform float u_enableLight;  // 0 unlit, 1 surfaces, 2 seed spheres

attribute vec3 a_position;
attribute vec3 a_normal;
attribute float a_value;
attribute vec3 a_threshold;
attribute float a_isOutline;

varying float v_colorMapCoord;
varying float v_value;
varying vec3 v_threshold;
varying float v_isOutline;
varying vec4 v_eyeNormal;

void main()
{
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(a_position, 1.0);

    v_colorMapCoord = 0.0;
    if (u_colorMap.x != 0.0)
        v_colorMapCoord = clamp((a_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y), 0.0, 1.0);

    v_eyeNormal = vec4(0.0, 0.0, 1.0, 0.0);
    if (u_enableLight >= 0.5) {
        // Degenerate cells have no normal; they are lit as if facing the eye.
        float normalLength = length(a_normal);
        vec3 n = normalLength > 1e-8 ? a_normal / normalLength : vec3(0.0);
        v_eyeNormal = vec4(u_normalMatrix * n, 0.0);
    }

    v_threshold = a_threshold;
    v_value = a_value;
    v_isOutline = a_isOutline;
}
