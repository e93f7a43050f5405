/*
 * Passes GL calls on to functions resolved from one context and drops them once that context's
 * share group is gone. Initialize must come first, with a context current: it records the context
 * and its group and looks up the desktop entry points kept as pointers here. Ordinary calls then
 * act on whichever context is current, so the caller must have one of the group current. Deletions
 * go through WithContext instead, which finds a fitting context itself and switches to it for the
 * moment if need be.
 */
#include "view/contextglfunctions.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>


namespace
{
// The cast gives the untyped address the signature of the member it is stored in; the compiler
// can't check that against the GL entry point, so the two must be kept in step by hand. A name
// that isn't found gives null, which the wrappers test for.
template <typename Function>
Function Resolve(QOpenGLContext *context, const char *name)
{
    return reinterpret_cast<Function>(context->getProcAddress(name));
}
} // namespace

// With no current context it returns before touching a member, so an earlier binding stays as it
// was. Otherwise the object is bound anew to the current context and all looked-up pointers are
// replaced.
bool CContextGLFunctions::Initialize()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    m_context = context;
    // The group is kept as well as the context because buffers, textures and display lists live on
    // while any sharing context does, even after this one is destroyed.
    m_group = context->shareGroup();
    // Resolves against the current context, so it must run while that is still the one fetched
    // above.
    m_functions.initializeOpenGLFunctions();
    // Cleared before the lookups because the two early returns below skip some of them; a pointer
    // from an earlier binding would otherwise still be called.
    m_pointSize = nullptr;
    m_texImage1D = nullptr;
    m_shadeModel = nullptr;
    m_edgeFlag = nullptr;
    m_lineStipple = nullptr;
    m_pushAttrib = nullptr;
    m_popAttrib = nullptr;
    m_vertex3f = nullptr;
    m_deleteLists = nullptr;
    m_genLists = nullptr;
    m_newList = nullptr;
    m_endList = nullptr;
    m_callList = nullptr;
    m_begin = nullptr;
    m_end = nullptr;
    // On OpenGL ES all the pointers stay null, so their wrappers do nothing, yet the object counts
    // as ready.
    if (context->isOpenGLES())
        return true;
    // These two are part of core profiles too, so they are looked up before the profile test.
    m_pointSize = Resolve<PointSizeFunction>(context, "glPointSize");
    m_texImage1D = Resolve<TexImage1DFunction>(context, "glTexImage1D");
    // A core context has no fixed-function state to set; its lookups may
    // still answer with entry points that only raise errors.
    if (context->format().profile() == QSurfaceFormat::CoreProfile)
        return true;
    m_shadeModel = Resolve<ShadeModelFunction>(context, "glShadeModel");
    m_edgeFlag = Resolve<EdgeFlagFunction>(context, "glEdgeFlag");
    m_lineStipple = Resolve<LineStippleFunction>(context, "glLineStipple");
    m_pushAttrib = Resolve<PushAttribFunction>(context, "glPushAttrib");
    m_popAttrib = Resolve<VoidFunction>(context, "glPopAttrib");
    m_vertex3f = Resolve<Vertex3fFunction>(context, "glVertex3f");
    m_deleteLists = Resolve<DeleteListsFunction>(context, "glDeleteLists");
    m_genLists = Resolve<GenListsFunction>(context, "glGenLists");
    m_newList = Resolve<NewListFunction>(context, "glNewList");
    m_endList = Resolve<VoidFunction>(context, "glEndList");
    m_callList = Resolve<ListFunction>(context, "glCallList");
    m_begin = Resolve<ModeFunction>(context, "glBegin");
    m_end = Resolve<VoidFunction>(context, "glEnd");
    return true;
}

// Three pointers stand for the whole fixed-function set: on OpenGL ES and in a core profile
// Initialize returns before looking any of it up. The remaining ones aren't tested here, but each
// of their wrappers has its own null test.
bool CContextGLFunctions::HasCompatibilityFunctions() const
{
    return m_group && m_shadeModel && m_edgeFlag && m_lineStipple;
}

// Tries the current context, then m_context, then, for shared objects only, another context of the
// group. The deletion runs at most once and before this returns, so the callers' lambdas may
// capture their arguments by reference. If no context can be found or made current, it is skipped.
template <typename Deletion>
void CContextGLFunctions::WithContext(bool ownContextOnly, Deletion deletion)
{
    if (!m_group)
        return;
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    // Example: m_context is A, and B of the same group is current. A buffer is deleted right here
    // in B; a vertex array isn't, as B is not A, so the code below switches to A and then back to
    // B.
    if (previous && (ownContextOnly ? previous == m_context : previous->shareGroup() == m_group)) {
        deletion();
        return;
    }
    QOpenGLContext *target = m_context;
    // m_context is null once that context is destroyed. Any survivor of the group can delete a
    // shared object in its place, and value(0) gives null if the list is empty; a vertex array has
    // no such substitute.
    if (!target && !ownContextOnly)
        target = m_group->shares().value(0);
    if (!target)
        return;
    // Kept so that the caller's context can be made current again on the same surface.
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    // The context's own window may be gone or hidden; a surface of its format
    // always takes it.
    QOffscreenSurface surface;
    // The format must be set before create, which builds the surface from it.
    surface.setFormat(target->format());
    surface.create();
    // After a failed switch the deletion must not run: it would reach the wrong context, where the
    // same number may name another object.
    if (target->makeCurrent(&surface)) {
        deletion();
        // Released while the surface still exists, since it is destroyed when this method returns.
        // If no context was current at the start, none is at the end.
        target->doneCurrent();
    }
    // Done whether or not the switch succeeded, so that the caller gets its context back either
    // way.
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
}

// Null once the group is gone, so test the result before reading it as text.
const GLubyte *CContextGLFunctions::glGetString(GLenum name)
{
    QOpenGLExtraFunctions *f = Functions();
    return f ? f->glGetString(name) : nullptr;
}

// Reports no error once the group is gone, so a loop that reads errors until none is left still
// ends.
GLenum CContextGLFunctions::glGetError()
{
    QOpenGLExtraFunctions *f = Functions();
    return f ? f->glGetError() : GLenum(GL_NO_ERROR);
}

// Capabilities, like blending, line width and viewport, belong to a single context and aren't
// shared in the group, so each context needs its own set-up.
void CContextGLFunctions::glEnable(GLenum capability)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glEnable(capability);
}

void CContextGLFunctions::glDisable(GLenum capability)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glDisable(capability);
}

void CContextGLFunctions::glHint(GLenum target, GLenum mode)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glHint(target, mode);
}

void CContextGLFunctions::glBlendFunc(GLenum source, GLenum destination)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBlendFunc(source, destination);
}

void CContextGLFunctions::glLineWidth(GLfloat width)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glLineWidth(width);
}

void CContextGLFunctions::glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glViewport(x, y, width, height);
}

void CContextGLFunctions::glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glClearColor(red, green, blue, alpha);
}

void CContextGLFunctions::glClear(GLbitfield mask)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glClear(mask);
}

// Leaves the values untouched once the group is gone; give them a default beforehand.
void CContextGLFunctions::glGetIntegerv(GLenum name, GLint *values)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glGetIntegerv(name, values);
}

// Framebuffer objects aren't shared in a group: the number must come from the context that is
// current.
void CContextGLFunctions::glBindFramebuffer(GLenum target, GLuint frameBuffer)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBindFramebuffer(target, frameBuffer);
}

void CContextGLFunctions::glPixelStorei(GLenum name, GLint value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glPixelStorei(name, value);
}

// The buffer must allow for the pack alignment set by glPixelStorei. With GL's default of 4, a row
// of 5 RGB byte pixels takes 16 bytes, not 15.
void CContextGLFunctions::glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                       void *pixels)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glReadPixels(x, y, width, height, format, type, pixels);
}

// Writes no names once the group is gone, so start them at 0, which deletion ignores.
void CContextGLFunctions::glGenBuffers(GLsizei count, GLuint *buffers)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glGenBuffers(count, buffers);
}

// False: buffers are shared, so any context of the group can delete them. WithContext has already
// tested the group, so Qt's function is called directly.
void CContextGLFunctions::glDeleteBuffers(GLsizei count, const GLuint *buffers)
{
    WithContext(false, [&] { m_functions.glDeleteBuffers(count, buffers); });
}

void CContextGLFunctions::glBindBuffer(GLenum target, GLuint buffer)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBindBuffer(target, buffer);
}

void CContextGLFunctions::glBufferData(GLenum target, qopengl_GLsizeiptr size, const void *data, GLenum usage)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBufferData(target, size, data, usage);
}

// Call it with m_context current: vertex arrays aren't shared, and glDeleteVertexArrays looks for
// them in that context only.
void CContextGLFunctions::glGenVertexArrays(GLsizei count, GLuint *arrays)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glGenVertexArrays(count, arrays);
}

// True insists on m_context, since in another context the same number may name a different array.
void CContextGLFunctions::glDeleteVertexArrays(GLsizei count, const GLuint *arrays)
{
    WithContext(true, [&] { m_functions.glDeleteVertexArrays(count, arrays); });
}

void CContextGLFunctions::glBindVertexArray(GLuint array)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBindVertexArray(array);
}

void CContextGLFunctions::glEnableVertexAttribArray(GLuint index)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glEnableVertexAttribArray(index);
}

void CContextGLFunctions::glDisableVertexAttribArray(GLuint index)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glDisableVertexAttribArray(index);
}

// Records the buffer bound to GL_ARRAY_BUFFER at this moment, so that must be bound first. The
// pointer is then a byte offset into it: 12 skips three floats.
void CContextGLFunctions::glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                GLsizei stride, const void *pointer)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}

void CContextGLFunctions::glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glDrawArrays(mode, first, count);
}

void CContextGLFunctions::glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glDrawElements(mode, count, type, indices);
}

void CContextGLFunctions::glGenTextures(GLsizei count, GLuint *textures)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glGenTextures(count, textures);
}

void CContextGLFunctions::glDeleteTextures(GLsizei count, const GLuint *textures)
{
    WithContext(false, [&] { m_functions.glDeleteTextures(count, textures); });
}

void CContextGLFunctions::glActiveTexture(GLenum unit)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glActiveTexture(unit);
}

// Binds to the unit last chosen by glActiveTexture, so that call has to come first.
void CContextGLFunctions::glBindTexture(GLenum target, GLuint texture)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glBindTexture(target, texture);
}

void CContextGLFunctions::glTexParameteri(GLenum target, GLenum name, GLint value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glTexParameteri(target, name, value);
}

void CContextGLFunctions::glUseProgram(GLuint program)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUseProgram(program);
}

// The fallback is GL's own answer for an unknown name; the glUniform calls ignore location -1.
GLint CContextGLFunctions::glGetUniformLocation(GLuint program, const char *name)
{
    QOpenGLExtraFunctions *f = Functions();
    return f ? f->glGetUniformLocation(program, name) : -1;
}

// Like the other uniform calls, it sets a value in the program last given to glUseProgram.
void CContextGLFunctions::glUniform1i(GLint location, GLint value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniform1i(location, value);
}

void CContextGLFunctions::glUniform1f(GLint location, GLfloat value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniform1f(location, value);
}

void CContextGLFunctions::glUniform2f(GLint location, GLfloat x, GLfloat y)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniform2f(location, x, y);
}

void CContextGLFunctions::glUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniform3f(location, x, y, z);
}

void CContextGLFunctions::glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniform4f(location, x, y, z, w);
}

void CContextGLFunctions::glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                             const GLfloat *value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniformMatrix3fv(location, count, transpose, value);
}

void CContextGLFunctions::glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                             const GLfloat *value)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glUniformMatrix4fv(location, count, transpose, value);
}

// This and the calls down to glEnd use looked-up pointers, so the wrappers test both that the
// group lives and that the lookup succeeded.
void CContextGLFunctions::glPointSize(GLfloat size)
{
    if (m_group && m_pointSize)
        m_pointSize(size);
}

void CContextGLFunctions::glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border,
                                       GLenum format, GLenum type, const void *pixels)
{
    if (m_group && m_texImage1D)
        m_texImage1D(target, level, internalFormat, width, border, format, type, pixels);
}

void CContextGLFunctions::glShadeModel(GLenum mode)
{
    if (m_group && m_shadeModel)
        m_shadeModel(mode);
}

void CContextGLFunctions::glEdgeFlag(GLboolean flag)
{
    if (m_group && m_edgeFlag)
        m_edgeFlag(flag);
}

// Each pattern bit covers factor pixels, lowest bit first: factor 2 with 0x00FF draws 16 pixels,
// then skips 16.
void CContextGLFunctions::glLineStipple(GLint factor, GLushort pattern)
{
    if (m_group && m_lineStipple)
        m_lineStipple(factor, pattern);
}

void CContextGLFunctions::glPushAttrib(GLbitfield mask)
{
    if (m_group && m_pushAttrib)
        m_pushAttrib(mask);
}

void CContextGLFunctions::glPopAttrib()
{
    if (m_group && m_popAttrib)
        m_popAttrib();
}

void CContextGLFunctions::glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (m_group && m_vertex3f)
        m_vertex3f(x, y, z);
}

// The pointer is tested first, so that no context is switched when there is nothing to call.
void CContextGLFunctions::glDeleteLists(GLuint list, GLsizei range)
{
    // Display lists are shared like buffers: any context of the group will do.
    if (m_deleteLists)
        WithContext(false, [&] { m_deleteLists(list, range); });
}

// 0 is not a valid list name; it means that no lists were made and must not go on to glNewList.
GLuint CContextGLFunctions::glGenLists(GLsizei range)
{
    return m_group && m_genLists ? m_genLists(range) : 0;
}

void CContextGLFunctions::glNewList(GLuint list, GLenum mode)
{
    if (m_group && m_newList)
        m_newList(list, mode);
}

void CContextGLFunctions::glEndList()
{
    if (m_group && m_endList)
        m_endList();
}

void CContextGLFunctions::glCallList(GLuint list)
{
    if (m_group && m_callList)
        m_callList(list);
}

// Until glEnd, GL accepts little more than vertex data; even glGetError has to wait.
void CContextGLFunctions::glBegin(GLenum mode)
{
    if (m_group && m_begin)
        m_begin(mode);
}

void CContextGLFunctions::glEnd()
{
    if (m_group && m_end)
        m_end();
}

// Sets the value an attribute has while its array is disabled; the components not given become 0,
// 0 and 1.
void CContextGLFunctions::glVertexAttrib1f(GLuint index, GLfloat x)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glVertexAttrib1f(index, x);
}

void CContextGLFunctions::glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z)
{
    if (QOpenGLExtraFunctions *f = Functions())
        f->glVertexAttrib3f(index, x, y, z);
}
