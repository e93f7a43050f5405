#version 120

// Positions arrive in normalized device coordinates.
attribute vec3 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main()
{
    gl_Position = vec4(a_position, 1.0);
    v_texCoord = a_texCoord;
}
