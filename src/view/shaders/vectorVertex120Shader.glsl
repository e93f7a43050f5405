#version 120

uniform mat4 u_projectionMatrix;
uniform mat4 u_viewMatrix;
uniform mat4 u_modelMatrix;
uniform vec3 u_colorMap;       // use colour map, minimum, maximum
uniform float u_vecPlane;      // 0 none, 1 XY, 2 XZ, 3 YZ, 4 the surface's plane
uniform float u_vecHeadScale;
uniform float u_vecBodyScale;

attribute vec3 a_position;
attribute vec3 a_normal;
attribute float a_value;
attribute vec3 a_threshold;
attribute vec3 a_vector;
attribute vec3 a_ij;           // grid I, J and the vertex's role in its arrow

varying float v_colorMapCoord;
varying float v_value;
varying vec3 v_threshold;
varying vec3 v_ij;

void main()
{
    vec3 planeNormal = vec3(0.0);
    if (u_vecPlane >= 0.5) {
        if (u_vecPlane < 1.5)
            planeNormal = vec3(0.0, 0.0, 1.0);
        else if (u_vecPlane < 2.5)
            planeNormal = vec3(0.0, 1.0, 0.0);
        else if (u_vecPlane < 3.5)
            planeNormal = vec3(1.0, 0.0, 0.0);
        else
            planeNormal = normalize(a_normal);
    }

    vec3 body = (a_vector - dot(a_vector, planeNormal) * planeNormal) * u_vecBodyScale;
    vec3 tip = a_position + body;

    // Role 0 is the base, 1 the tip, 2 to 4 the corners of the head.
    vec3 point = a_position;
    float role = a_ij.z;
    if (role > 0.5) {
        point = tip;
        if (role > 1.5) {
            vec3 w0 = normalize(body);
            vec3 w1 = normalize(cross(normalize(vec3(0.33333, 1.245, 7.145)), w0));
            vec3 w2 = normalize(cross(w1, w0));
            float h = u_vecHeadScale * length(body);
            if (role < 2.5)
                point = tip - (w0 + 0.57 * w1) * h;
            else if (role < 3.5)
                point = tip - (w0 - 0.285 * w1 + 0.4936 * w2) * h;
            else
                point = tip - (w0 - 0.285 * w1 - 0.4936 * w2) * h;
        }
    }
    gl_Position = u_projectionMatrix * u_viewMatrix * u_modelMatrix * vec4(point, 1.0);

    v_colorMapCoord = 0.0;
    if (u_colorMap.x != 0.0)
        v_colorMapCoord = clamp((a_value - u_colorMap.y) / (u_colorMap.z - u_colorMap.y), 0.0, 1.0);
    v_threshold = a_threshold;
    v_value = a_value;
    v_ij = a_ij;
}
