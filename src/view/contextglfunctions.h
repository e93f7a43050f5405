/*
 * Implements the GL interface by two routes: most calls go to Qt's function object through
 * Functions, the desktop ones to pointers that Initialize fills. A new object has no share group,
 * so until Initialize succeeds it isn't ready and its calls do nothing. The weak group pointer
 * governs both routes: it turns null when the last sharing context is destroyed, and calls stop
 * from then on. Deletions of buffers, textures, vertex arrays and display lists take a path of
 * their own, WithContext, which may switch contexts and then restores the previous one. The object
 * owns neither the context nor the group.
 */
#pragma once
// The GL functions of a live context and the contexts that share with it:
// Qt's resolved functions plus the desktop entry points looked up from the
// same context.

#include "view/glfunctions.h"

#include <QOpenGLExtraFunctions>
#include <QPointer>

class QOpenGLContext;
class QOpenGLContextGroup;

// A context is current for one thread only, so Initialize and the calls after it belong on the
// thread where the context is current.
class CContextGLFunctions : public IGLFunctions
{
public:
    CContextGLFunctions() = default;

    // Binds to the current context; false when there is none. The calls then
    // serve any context that shares with it; once the last of those is gone
    // they do nothing.
    bool Initialize();

    // Turns false by itself when the last sharing context is destroyed. True doesn't mean that one
    // of them is current.
    bool IsReady() const override { return !m_group.isNull(); }
    // False on OpenGL ES and in a core profile. Test it before relying on the fixed-function
    // calls, which do nothing there and give no sign of it.
    bool HasCompatibilityFunctions() const override;

    const GLubyte *glGetString(GLenum name) override;
    GLenum glGetError() override;

    void glEnable(GLenum capability) override;
    void glDisable(GLenum capability) override;
    void glHint(GLenum target, GLenum mode) override;
    void glBlendFunc(GLenum source, GLenum destination) override;
    void glLineWidth(GLfloat width) override;
    void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) override;
    void glClear(GLbitfield mask) override;
    // The array must have room for all the numbers the name yields, four for GL_VIEWPORT.
    void glGetIntegerv(GLenum name, GLint *values) override;
    void glBindFramebuffer(GLenum target, GLuint frameBuffer) override;
    void glPixelStorei(GLenum name, GLint value) override;
    void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      void *pixels) override;

    void glGenBuffers(GLsizei count, GLuint *buffers) override;
    // Unlike glGenBuffers, this may be called with a foreign context current, or none.
    void glDeleteBuffers(GLsizei count, const GLuint *buffers) override;
    void glBindBuffer(GLenum target, GLuint buffer) override;
    void glBufferData(GLenum target, qopengl_GLsizeiptr size, const void *data, GLenum usage) override;

    void glGenVertexArrays(GLsizei count, GLuint *arrays) override;
    void glDeleteVertexArrays(GLsizei count, const GLuint *arrays) override;
    void glBindVertexArray(GLuint array) override;
    void glEnableVertexAttribArray(GLuint index) override;
    void glDisableVertexAttribArray(GLuint index) override;
    void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                               const void *pointer) override;

    void glDrawArrays(GLenum mode, GLint first, GLsizei count) override;
    void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) override;

    void glGenTextures(GLsizei count, GLuint *textures) override;
    void glDeleteTextures(GLsizei count, const GLuint *textures) override;
    void glActiveTexture(GLenum unit) override;
    void glBindTexture(GLenum target, GLuint texture) override;
    void glTexParameteri(GLenum target, GLenum name, GLint value) override;

    void glUseProgram(GLuint program) override;
    GLint glGetUniformLocation(GLuint program, const char *name) override;
    void glUniform1i(GLint location, GLint value) override;
    void glUniform1f(GLint location, GLfloat value) override;
    void glUniform2f(GLint location, GLfloat x, GLfloat y) override;
    void glUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z) override;
    void glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) override;
    void glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) override;
    void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) override;

    // From here to glEnd the calls depend on looked-up pointers. This one and glTexImage1D need
    // desktop GL; the others also need a profile other than core.
    void glPointSize(GLfloat size) override;
    void glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format,
                      GLenum type, const void *pixels) override;
    void glShadeModel(GLenum mode) override;
    void glEdgeFlag(GLboolean flag) override;
    void glLineStipple(GLint factor, GLushort pattern) override;
    // Each push needs its glPopAttrib, as the attribute stack has a limited depth.
    void glPushAttrib(GLbitfield mask) override;
    void glPopAttrib() override;
    void glVertex3f(GLfloat x, GLfloat y, GLfloat z) override;
    // Deletes consecutive names: list 5 with range 3 frees 5, 6 and 7.
    void glDeleteLists(GLuint list, GLsizei range) override;
    GLuint glGenLists(GLsizei range) override;
    void glNewList(GLuint list, GLenum mode) override;
    void glEndList() override;
    void glCallList(GLuint list) override;
    void glBegin(GLenum mode) override;
    void glEnd() override;
    // Goes through Qt's functions, so unlike glVertex3f it also works in a core profile and on
    // OpenGL ES.
    void glVertexAttrib1f(GLuint index, GLfloat x) override;
    void glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) override;

private:
    using PointSizeFunction = void(QOPENGLF_APIENTRYP)(GLfloat);
    using TexImage1DFunction = void(QOPENGLF_APIENTRYP)(GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum,
                                                        const void *);
    using ShadeModelFunction = void(QOPENGLF_APIENTRYP)(GLenum);
    using EdgeFlagFunction = void(QOPENGLF_APIENTRYP)(GLboolean);
    using LineStippleFunction = void(QOPENGLF_APIENTRYP)(GLint, GLushort);
    using PushAttribFunction = void(QOPENGLF_APIENTRYP)(GLbitfield);
    using Vertex3fFunction = void(QOPENGLF_APIENTRYP)(GLfloat, GLfloat, GLfloat);
    using DeleteListsFunction = void(QOPENGLF_APIENTRYP)(GLuint, GLsizei);
    using GenListsFunction = GLuint(QOPENGLF_APIENTRYP)(GLsizei);
    using NewListFunction = void(QOPENGLF_APIENTRYP)(GLuint, GLenum);
    using VoidFunction = void(QOPENGLF_APIENTRYP)();
    using ListFunction = void(QOPENGLF_APIENTRYP)(GLuint);
    using ModeFunction = void(QOPENGLF_APIENTRYP)(GLenum);

    // Qt's functions while the share group lives, else null.
    QOpenGLExtraFunctions *Functions() { return m_group ? &m_functions : nullptr; }
    // Runs a deletion with a fitting context current: the bound one for
    // vertex arrays, which belong to the context that made them, else any of
    // the share group. An owner may be destroyed while another context, or
    // none, is current; objects whose context is gone went with it.
    template <typename Deletion>
    void WithContext(bool ownContextOnly, Deletion deletion);

    // The context Initialize was called in, and the only one where vertex arrays are deleted. It
    // may turn null while the group lives on; shared objects are then deleted through another
    // context.
    QPointer<QOpenGLContext> m_context;
    // Null before Initialize and after the last sharing context is gone; the wrappers take either
    // case as a reason to do nothing.
    QPointer<QOpenGLContextGroup> m_group;
    // Usable only after Initialize; reach it through Functions or WithContext, which test the
    // group first.
    QOpenGLExtraFunctions m_functions;
    // This and the next pointer are looked up on any desktop context, core profile included.
    PointSizeFunction m_pointSize = nullptr;
    TexImage1DFunction m_texImage1D = nullptr;
    // From here to m_end the pointers stay null in a core profile as well as on OpenGL ES. A new
    // one must also be cleared in Initialize.
    ShadeModelFunction m_shadeModel = nullptr;
    EdgeFlagFunction m_edgeFlag = nullptr;
    LineStippleFunction m_lineStipple = nullptr;
    PushAttribFunction m_pushAttrib = nullptr;
    VoidFunction m_popAttrib = nullptr;
    Vertex3fFunction m_vertex3f = nullptr;
    // glDeleteLists tests this without the group, which WithContext tests.
    DeleteListsFunction m_deleteLists = nullptr;
    GenListsFunction m_genLists = nullptr;
    NewListFunction m_newList = nullptr;
    VoidFunction m_endList = nullptr;
    ListFunction m_callList = nullptr;
    ModeFunction m_begin = nullptr;
    VoidFunction m_end = nullptr;
};
