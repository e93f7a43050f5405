/*
 * Answers GL calls without a driver and keeps a log of them in m_calls, so that drawing code can
 * be checked by what it sent. Nearly every method packs its arguments into a list of doubles and
 * passes them to Record, the one place that appends to the log. Methods that create objects first
 * make up names from the shared counter m_nextName, and queries answer from small tables that can
 * be filled beforehand. Nothing is checked as a driver would: wrong enums, unbound objects or
 * unmatched begin and end calls are logged like others. With m_compatibility off, several legacy
 * calls leave no entry.
 */
#include "view/recordinggl.h"

#include <utility>

namespace
{
// Answers for strings that were not set. The two version strings agree, as GL 2.1 goes with GLSL
// 1.20, and vertex array objects are not core there, so the extension is named. Other names give a
// null array, which glGetString turns into a null pointer.
QByteArray DefaultString(GLenum name)
{
    switch (name) {
    case GL_VENDOR:
        return QByteArrayLiteral("Recorder");
    case GL_RENDERER:
        return QByteArrayLiteral("Recording renderer");
    case GL_VERSION:
        return QByteArrayLiteral("2.1 Recording");
    case GL_SHADING_LANGUAGE_VERSION:
        return QByteArrayLiteral("1.20");
    case GL_EXTENSIONS:
        return QByteArrayLiteral("GL_ARB_vertex_array_object");
    default:
        return QByteArray();
    }
}

// Appends the matrix elements behind the leading arguments, in the order they lie in memory; a
// transpose flag is logged but not applied. One 3x3 matrix gives 3 + 9 = 12 numbers, two 4x4
// matrices give 3 + 32 = 35.
QVector<double> MatrixNumbers(QVector<double> numbers, int size, GLsizei count, const GLfloat *value)
{
    // With a null pointer only the leading arguments are logged, so the count there can be larger
    // than the matrices that follow.
    if (value)
        for (int i = 0; i < size * size * count; ++i)
            numbers.append(value[i]);
    return numbers;
}
} // namespace

// Copies the matching entries in call order, so the result stays valid after ClearCalls or further
// recording. The name must match exactly, with its gl prefix.
QVector<SGLCall> CRecordingGLFunctions::CallsNamed(const QByteArray &name) const
{
    QVector<SGLCall> found;
    for (const SGLCall &call : m_calls)
        if (call.name == name)
            found.append(call);
    return found;
}

// Counts without copying entries; a name that was not called gives 0.
int CRecordingGLFunctions::CountOf(const QByteArray &name) const
{
    int count = 0;
    for (const SGLCall &call : m_calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Copies the name into the entry, so entries do not depend on the caller's string. Float arguments
// arrive widened to double: 0.1f is logged as the double nearest to the float, which differs from
// the literal 0.1, so expected values should be floats too.
void CRecordingGLFunctions::Record(const char *name, QVector<double> numbers, const QByteArray &text)
{
    m_calls.append({QByteArray(name), std::move(numbers), text});
}

// Buffers, vertex arrays, textures and display lists draw on the same counter, so a name of one
// kind does not turn up as another. On a fresh recorder a request for two names yields 101 and
// 102, and the next one starts at 103.
void CRecordingGLFunctions::GenerateNames(const char *name, GLsizei count, GLuint *names)
{
    // Far from 0 and 1, so that a made name never passes for a placeholder.
    for (GLsizei i = 0; i < count; ++i)
        names[i] = 100 + m_nextName++;
    // Only now do the names exist: RecordNames reads them back from the caller's array, so this
    // has to follow the loop.
    RecordNames(name, count, names);
}

// Deleting the names 101 and 102 logs {2, 101, 102}. The array must hold count entries; with a
// count of 0 it is not read and only the 0 is logged.
void CRecordingGLFunctions::RecordNames(const char *name, GLsizei count, const GLuint *names)
{
    QVector<double> numbers{double(count)};
    for (GLsizei i = 0; i < count; ++i)
        numbers.append(names[i]);
    Record(name, numbers);
}

// The returned pointer refers to the array held in m_strings, so it should not be kept across a
// SetString for the same name.
const GLubyte *CRecordingGLFunctions::glGetString(GLenum name)
{
    Record("glGetString", {double(name)});
    // Tests for the key and not for a value, so that a null string set on purpose is kept and not
    // replaced by the default.
    if (!m_strings.contains(name))
        m_strings.insert(name, DefaultString(name));
    const QByteArray &value = m_strings[name];
    // A null answer stands for a driver that returns no string at all.
    return value.isNull() ? nullptr : reinterpret_cast<const GLubyte *>(value.constData());
}

// Errors are not simulated. Code that polls until GL_NO_ERROR stops after one call, and each poll
// adds an entry that counts in the log.
GLenum CRecordingGLFunctions::glGetError()
{
    Record("glGetError", {});
    return GL_NO_ERROR;
}

void CRecordingGLFunctions::glEnable(GLenum capability)
{
    Record("glEnable", {double(capability)});
}

void CRecordingGLFunctions::glDisable(GLenum capability)
{
    Record("glDisable", {double(capability)});
}

void CRecordingGLFunctions::glHint(GLenum target, GLenum mode)
{
    Record("glHint", {double(target), double(mode)});
}

void CRecordingGLFunctions::glBlendFunc(GLenum source, GLenum destination)
{
    Record("glBlendFunc", {double(source), double(destination)});
}

// The float goes into the list without a cast, since widening to double is allowed in braces;
// integer arguments need the explicit double(...) because there it would be a narrowing
// conversion.
void CRecordingGLFunctions::glLineWidth(GLfloat width)
{
    Record("glLineWidth", {width});
}

void CRecordingGLFunctions::glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Record("glViewport", {double(x), double(y), double(width), double(height)});
}

void CRecordingGLFunctions::glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    Record("glClearColor", {red, green, blue, alpha});
}

void CRecordingGLFunctions::glClear(GLbitfield mask)
{
    Record("glClear", {double(mask)});
}

// Writes four values for GL_VIEWPORT and one for other names, so a caller's single GLint is not
// overrun. The empty viewport makes CSelectionOutline::Draw give up right after asking for it,
// before a framebuffer object is made.
void CRecordingGLFunctions::glGetIntegerv(GLenum name, GLint *values)
{
    // Nothing is bound and the viewport is empty as far as the recorder knows.
    if (values)
        values[0] = 0;
    if (values && name == GL_VIEWPORT)
        values[1] = values[2] = values[3] = 0;
    Record("glGetIntegerv", {double(name)});
}

void CRecordingGLFunctions::glBindFramebuffer(GLenum target, GLuint frameBuffer)
{
    Record("glBindFramebuffer", {double(target), double(frameBuffer)});
}

void CRecordingGLFunctions::glPixelStorei(GLenum name, GLint value)
{
    Record("glPixelStorei", {double(name), double(value)});
}

void CRecordingGLFunctions::glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         void *pixels)
{
    Q_UNUSED(pixels)
    // Nothing was drawn: the pixels are left as the caller had them.
    Record("glReadPixels", {double(x), double(y), double(width), double(height), double(format), double(type)});
}

void CRecordingGLFunctions::glGenBuffers(GLsizei count, GLuint *buffers)
{
    GenerateNames("glGenBuffers", count, buffers);
}

void CRecordingGLFunctions::glDeleteBuffers(GLsizei count, const GLuint *buffers)
{
    RecordNames("glDeleteBuffers", count, buffers);
}

void CRecordingGLFunctions::glBindBuffer(GLenum target, GLuint buffer)
{
    Record("glBindBuffer", {double(target), double(buffer)});
}

// Only the size in bytes is logged, not the contents, so uploads can be told apart by length but
// not by data.
void CRecordingGLFunctions::glBufferData(GLenum target, qopengl_GLsizeiptr size, const void *data, GLenum usage)
{
    Record("glBufferData", {double(target), double(size), double(usage)});
}

void CRecordingGLFunctions::glGenVertexArrays(GLsizei count, GLuint *arrays)
{
    GenerateNames("glGenVertexArrays", count, arrays);
}

void CRecordingGLFunctions::glDeleteVertexArrays(GLsizei count, const GLuint *arrays)
{
    RecordNames("glDeleteVertexArrays", count, arrays);
}

void CRecordingGLFunctions::glBindVertexArray(GLuint array)
{
    Record("glBindVertexArray", {double(array)});
}

void CRecordingGLFunctions::glEnableVertexAttribArray(GLuint index)
{
    Record("glEnableVertexAttribArray", {double(index)});
}

void CRecordingGLFunctions::glDisableVertexAttribArray(GLuint index)
{
    Record("glDisableVertexAttribArray", {double(index)});
}

void CRecordingGLFunctions::glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void *pointer)
{
    // The pointer is logged as the sixth number. With a buffer bound it is a byte offset, so an
    // offset of 12 can be checked as 12; with client arrays it is an address that differs from run
    // to run.
    Record("glVertexAttribPointer", {double(index), double(size), double(type), double(normalized),
                                     double(stride), double(reinterpret_cast<quintptr>(pointer))});
}

void CRecordingGLFunctions::glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    Record("glDrawArrays", {double(mode), double(first), double(count)});
}

// The last number is the index pointer, a byte offset when an element buffer is bound.
void CRecordingGLFunctions::glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
    Record("glDrawElements",
           {double(mode), double(count), double(type), double(reinterpret_cast<quintptr>(indices))});
}

void CRecordingGLFunctions::glGenTextures(GLsizei count, GLuint *textures)
{
    GenerateNames("glGenTextures", count, textures);
}

void CRecordingGLFunctions::glDeleteTextures(GLsizei count, const GLuint *textures)
{
    RecordNames("glDeleteTextures", count, textures);
}

void CRecordingGLFunctions::glActiveTexture(GLenum unit)
{
    Record("glActiveTexture", {double(unit)});
}

void CRecordingGLFunctions::glBindTexture(GLenum target, GLuint texture)
{
    Record("glBindTexture", {double(target), double(texture)});
}

void CRecordingGLFunctions::glTexParameteri(GLenum target, GLenum name, GLint value)
{
    Record("glTexParameteri", {double(target), double(name), double(value)});
}

void CRecordingGLFunctions::glUseProgram(GLuint program)
{
    Record("glUseProgram", {double(program)});
}

// Locations are keyed by the uniform's name alone: two programs asking for the same name get the
// same location, though the log shows which program asked. Repeated requests return the first
// answer and use up no further number.
GLint CRecordingGLFunctions::glGetUniformLocation(GLuint program, const char *name)
{
    const QByteArray key(name);
    Record("glGetUniformLocation", {double(program)}, key);
    if (!m_locations.contains(key))
        m_locations.insert(key, m_nextLocation++);
    return m_locations.value(key);
}

void CRecordingGLFunctions::glUniform1i(GLint location, GLint value)
{
    Record("glUniform1i", {double(location), double(value)});
}

void CRecordingGLFunctions::glUniform1f(GLint location, GLfloat value)
{
    Record("glUniform1f", {double(location), value});
}

void CRecordingGLFunctions::glUniform2f(GLint location, GLfloat x, GLfloat y)
{
    Record("glUniform2f", {double(location), x, y});
}

void CRecordingGLFunctions::glUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
{
    Record("glUniform3f", {double(location), x, y, z});
}

void CRecordingGLFunctions::glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    Record("glUniform4f", {double(location), x, y, z, w});
}

// Logs location, count and transpose, then nine values per matrix, so the elements start at index
// 3.
void CRecordingGLFunctions::glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat *value)
{
    Record("glUniformMatrix3fv", MatrixNumbers({double(location), double(count), double(transpose)}, 3, count, value));
}

void CRecordingGLFunctions::glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat *value)
{
    Record("glUniformMatrix4fv", MatrixNumbers({double(location), double(count), double(transpose)}, 4, count, value));
}

void CRecordingGLFunctions::glPointSize(GLfloat size)
{
    Record("glPointSize", {size});
}

// The pixel pointer is not logged, so a null upload looks the same as one with data.
void CRecordingGLFunctions::glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                         GLint border, GLenum format, GLenum type, const void *pixels)
{
    Record("glTexImage1D", {double(target), double(level), double(internalFormat), double(width), double(border),
                            double(format), double(type)});
}

// A legacy call: without compatibility functions it does nothing and leaves no entry, so a test in
// that mode sees no trace of it.
void CRecordingGLFunctions::glShadeModel(GLenum mode)
{
    if (m_compatibility)
        Record("glShadeModel", {double(mode)});
}

void CRecordingGLFunctions::glEdgeFlag(GLboolean flag)
{
    if (m_compatibility)
        Record("glEdgeFlag", {double(flag)});
}

void CRecordingGLFunctions::glLineStipple(GLint factor, GLushort pattern)
{
    if (m_compatibility)
        Record("glLineStipple", {double(factor), double(pattern)});
}

void CRecordingGLFunctions::glPushAttrib(GLbitfield mask)
{
    if (m_compatibility)
        Record("glPushAttrib", {double(mask)});
}

void CRecordingGLFunctions::glPopAttrib()
{
    if (m_compatibility)
        Record("glPopAttrib", {});
}

void CRecordingGLFunctions::glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (m_compatibility)
        Record("glVertex3f", {x, y, z});
}

void CRecordingGLFunctions::glDeleteLists(GLuint list, GLsizei range)
{
    if (m_compatibility)
        Record("glDeleteLists", {double(list), double(range)});
}

// Reserves a run of consecutive names. With the counter at 1, a range of 3 returns 101 and moves
// the counter to 4, so the next name of whatever kind is 104.
GLuint CRecordingGLFunctions::glGenLists(GLsizei range)
{
    if (!m_compatibility) {
        // The failed request is still logged, with 0 as the second number, the value by which GL
        // reports that no lists were made.
        Record("glGenLists", {double(range), 0.0});
        return 0;
    }
    const GLuint first = 100 + m_nextName;
    m_nextName += GLuint(range);
    Record("glGenLists", {double(range), double(first)});
    return first;
}

// Logged in both modes, unlike glDeleteLists and glVertex3f. Commands sent between glNewList and
// glEndList are logged where they are issued; glCallList adds one entry and does not replay them.
void CRecordingGLFunctions::glNewList(GLuint list, GLenum mode)
{
    Record("glNewList", {double(list), double(mode)});
}

void CRecordingGLFunctions::glEndList()
{
    Record("glEndList", {});
}

void CRecordingGLFunctions::glCallList(GLuint list)
{
    Record("glCallList", {double(list)});
}

void CRecordingGLFunctions::glBegin(GLenum mode)
{
    Record("glBegin", {double(mode)});
}

void CRecordingGLFunctions::glEnd()
{
    Record("glEnd", {});
}

void CRecordingGLFunctions::glVertexAttrib1f(GLuint index, GLfloat x)
{
    Record("glVertexAttrib1f", {double(index), x});
}

void CRecordingGLFunctions::glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z)
{
    Record("glVertexAttrib3f", {double(index), x, y, z});
}
