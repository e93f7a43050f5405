#pragma once
// The OpenGL calls of the views and drawables: one interface, so that drawing
// code runs on a real context or on a recorder in tests.

#include <qopengl.h>

// The functions keep the GL names and signatures. Besides the common
// OpenGL ES 2 set they hold the vertex-array calls and the few desktop entry
// points the drawing needs (glPointSize, glTexImage1D and the
// compatibility-profile state calls); on a context without them those calls
// do nothing.
class IGLFunctions
{
public:
    virtual ~IGLFunctions() = default;

    // False while no live context backs the functions (the recorder is
    // always ready).
    virtual bool IsReady() const = 0;
    // True when the compatibility-profile calls (glShadeModel, glEdgeFlag,
    // glLineStipple) reach the driver.
    virtual bool HasCompatibilityFunctions() const = 0;

    virtual const GLubyte *glGetString(GLenum name) = 0;
    virtual GLenum glGetError() = 0;

    virtual void glEnable(GLenum capability) = 0;
    virtual void glDisable(GLenum capability) = 0;
    virtual void glHint(GLenum target, GLenum mode) = 0;
    virtual void glBlendFunc(GLenum source, GLenum destination) = 0;
    virtual void glLineWidth(GLfloat width) = 0;
    virtual void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = 0;
    virtual void glClear(GLbitfield mask) = 0;
    virtual void glGetIntegerv(GLenum name, GLint *values) = 0;
    virtual void glBindFramebuffer(GLenum target, GLuint frameBuffer) = 0;
    virtual void glPixelStorei(GLenum name, GLint value) = 0;
    virtual void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                              void *pixels) = 0;

    virtual void glGenBuffers(GLsizei count, GLuint *buffers) = 0;
    virtual void glDeleteBuffers(GLsizei count, const GLuint *buffers) = 0;
    virtual void glBindBuffer(GLenum target, GLuint buffer) = 0;
    virtual void glBufferData(GLenum target, qopengl_GLsizeiptr size, const void *data, GLenum usage) = 0;

    virtual void glGenVertexArrays(GLsizei count, GLuint *arrays) = 0;
    virtual void glDeleteVertexArrays(GLsizei count, const GLuint *arrays) = 0;
    virtual void glBindVertexArray(GLuint array) = 0;
    virtual void glEnableVertexAttribArray(GLuint index) = 0;
    virtual void glDisableVertexAttribArray(GLuint index) = 0;
    virtual void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                       GLsizei stride, const void *pointer) = 0;

    virtual void glDrawArrays(GLenum mode, GLint first, GLsizei count) = 0;
    virtual void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) = 0;

    virtual void glGenTextures(GLsizei count, GLuint *textures) = 0;
    virtual void glDeleteTextures(GLsizei count, const GLuint *textures) = 0;
    virtual void glActiveTexture(GLenum unit) = 0;
    virtual void glBindTexture(GLenum target, GLuint texture) = 0;
    virtual void glTexParameteri(GLenum target, GLenum name, GLint value) = 0;

    virtual void glUseProgram(GLuint program) = 0;
    virtual GLint glGetUniformLocation(GLuint program, const char *name) = 0;
    virtual void glUniform1i(GLint location, GLint value) = 0;
    virtual void glUniform1f(GLint location, GLfloat value) = 0;
    virtual void glUniform2f(GLint location, GLfloat x, GLfloat y) = 0;
    virtual void glUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) = 0;
    virtual void glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) = 0;
    virtual void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) = 0;

    // Desktop OpenGL.
    virtual void glPointSize(GLfloat size) = 0;
    virtual void glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border,
                              GLenum format, GLenum type, const void *pixels) = 0;
    // Compatibility profile.
    virtual void glShadeModel(GLenum mode) = 0;
    virtual void glEdgeFlag(GLboolean flag) = 0;
    virtual void glLineStipple(GLint factor, GLushort pattern) = 0;
    virtual void glPushAttrib(GLbitfield mask) = 0;
    virtual void glPopAttrib() = 0;
    // Legacy immediate mode and display lists.
    virtual void glVertex3f(GLfloat x, GLfloat y, GLfloat z) = 0;
    // Deletes with the functions' own context current, whatever context
    // is current at the call.
    virtual void glDeleteLists(GLuint list, GLsizei range) = 0;
    // Compiling and replaying display lists; glGenLists answers 0 without
    // them.
    virtual GLuint glGenLists(GLsizei range) = 0;
    virtual void glNewList(GLuint list, GLenum mode) = 0;
    virtual void glEndList() = 0;
    virtual void glCallList(GLuint list) = 0;
    virtual void glBegin(GLenum mode) = 0;
    virtual void glEnd() = 0;
    // Current (constant) values of generic vertex attributes.
    virtual void glVertexAttrib1f(GLuint index, GLfloat x) = 0;
    virtual void glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) = 0;
};
