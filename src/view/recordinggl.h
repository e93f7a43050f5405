/*
 * Gives drawing code an IGLFunctions to call while a test keeps hold of the recorder behind it. A
 * test first sets the answers it needs, runs the code, then reads the log through Calls,
 * CallsNamed or CountOf. The overrides share one log, so the order between different kinds of
 * calls can be checked as well. ClearCalls separates setup from the part under test without
 * resetting the answers or the counters.
 */
#pragma once
// A stand-in for a GL context that records every call, so that tests check
// what drawing code sends without a display.

#include "view/glfunctions.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

// One recorded call: the GL function's name, its numeric arguments in order
// (pointers left out, the values of uniform matrices appended) and its text
// argument, if any.
struct SGLCall
{
    // The full function name with its gl prefix, as CallsNamed and CountOf compare it.
    QByteArray name;
    // Doubles hold 32-bit enums, names and sizes exactly, so these can be compared with ==. Calls
    // that create or delete objects put the count first and the names after it.
    QVector<double> numbers;
    // Filled by glGetUniformLocation with the uniform's name; other calls leave it null.
    QByteArray text;
};

class CRecordingGLFunctions : public IGLFunctions
{
public:
    // Answers of the queries. Strings default to a plausible desktop driver;
    // uniform locations are handed out 0, 1, 2... by first request unless set.
    void SetString(GLenum name, const QByteArray &value) { m_strings.insert(name, value); }
    // Wins over the automatic numbering for that name, and -1 can play a uniform the program
    // lacks. It does not move m_nextLocation: after setting one name to 0, the first other name
    // asked for gets 0 as well, so set values are best kept away from the low numbers.
    void SetUniformLocation(const QByteArray &name, GLint location) { m_locations.insert(name, location); }
    // Changes what HasCompatibilityFunctions reports and how the legacy calls behave: when off,
    // glGenLists returns 0 and calls such as glShadeModel or glPushAttrib are dropped from the
    // log.
    void SetCompatibilityFunctions(bool available) { m_compatibility = available; }

    // A reference to the live log: it grows with further calls and is emptied by ClearCalls. Copy
    // it to compare two stretches of drawing.
    const QVector<SGLCall> &Calls() const { return m_calls; }
    QVector<SGLCall> CallsNamed(const QByteArray &name) const;
    int CountOf(const QByteArray &name) const;
    // Empties the log only. Names and locations go on from where they were, so objects made before
    // stay distinct from those made after.
    void ClearCalls() { m_calls.clear(); }

    // Ready from construction, since there is no context to wait for.
    bool IsReady() const override { return true; }
    bool HasCompatibilityFunctions() const override { return m_compatibility; }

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
    void glGetIntegerv(GLenum name, GLint *values) override;
    void glBindFramebuffer(GLenum target, GLuint frameBuffer) override;
    void glPixelStorei(GLenum name, GLint value) override;
    void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      void *pixels) override;

    void glGenBuffers(GLsizei count, GLuint *buffers) override;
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

    void glPointSize(GLfloat size) override;
    void glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format,
                      GLenum type, const void *pixels) override;
    void glShadeModel(GLenum mode) override;
    void glEdgeFlag(GLboolean flag) override;
    void glLineStipple(GLint factor, GLushort pattern) override;
    void glPushAttrib(GLbitfield mask) override;
    void glPopAttrib() override;
    void glVertex3f(GLfloat x, GLfloat y, GLfloat z) override;
    void glDeleteLists(GLuint list, GLsizei range) override;
    GLuint glGenLists(GLsizei range) override;
    void glNewList(GLuint list, GLenum mode) override;
    void glEndList() override;
    void glCallList(GLuint list) override;
    void glBegin(GLenum mode) override;
    void glEnd() override;
    void glVertexAttrib1f(GLuint index, GLfloat x) override;
    void glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) override;

private:
    // The text defaults to a null array, for the many calls without a string argument.
    void Record(const char *name, QVector<double> numbers, const QByteArray &text = QByteArray());
    // Fills names with count new names, then logs them; names must have room for count entries.
    void GenerateNames(const char *name, GLsizei count, GLuint *names);
    // The count, then the names.
    void RecordNames(const char *name, GLsizei count, const GLuint *names);

    // In the order the calls were made, across all functions.
    QVector<SGLCall> m_calls;
    // Holds the strings set by a test and, after the first request, the defaults as well.
    // glGetString hands out pointers into these arrays.
    QHash<GLenum, QByteArray> m_strings;
    // Locations by uniform name, both set and handed out; not separated by program.
    QHash<QByteArray, GLint> m_locations;
    // The next location to hand out, raised only when a name is asked for that has no entry yet.
    GLint m_nextLocation = 0;
    // Added to 100 to form the next object name, and shared by all kinds of objects. It only
    // grows, so deleted names are not handed out again.
    GLuint m_nextName = 1;
    // On by default, so the legacy calls are logged unless a test turns them off.
    bool m_compatibility = true;
};
