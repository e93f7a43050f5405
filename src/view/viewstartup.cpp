/*
 * Prepares a GL context for drawing and, when that fails, reports why and ends the process. Run
 * stops at the first check that fails and returns a status; ReportFatal turns such a status into a
 * message box and text output. The text and the process end go through one shared pair of
 * functions, which InstallExit swaps, so a replacement has to be in place before ReportFatal runs.
 */
#include "view/viewstartup.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "view/glfunctions.h"
#include "view/shadermanager.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void WriteToStandardOutput(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void EndProcess(int exitCode)
{
    // std::_Exit need not flush stdio buffers, so text still held by any open stream is pushed out
    // first.
    std::fflush(nullptr);
    // The view fails inside a paint with the application and its windows
    // alive; running the static destructors under them could crash and hide
    // the exit code.
    std::_Exit(exitCode);
}

SViewStartupExit &InstalledExit()
{
    // Made on first use with both members empty, which ReportFatal takes as a request for the
    // defaults.
    static SViewStartupExit exit;
    return exit;
}

QByteArray DriverString(IGLFunctions &gl, GLenum name)
{
    const GLubyte *text = gl.glGetString(name);
    // glGetString gives null on an error; turning that into an empty array lets callers test null
    // and "" alike.
    return text ? QByteArray(reinterpret_cast<const char *>(text)) : QByteArray();
}
} // namespace

ViewStartup_e ViewStartup::Run(IGLFunctions &gl, CShaderManager &shaders, const CPreferences &preferences,
                               GLuint *colormapTexture)
{
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Any non-empty strings pass: versions are not compared.
    if (DriverString(gl, GL_VERSION).isEmpty())
        return ViewStartup_NoVersion;
    if (DriverString(gl, GL_SHADING_LANGUAGE_VERSION).isEmpty())
        return ViewStartup_NoShadingVersion;
    if (!shaders.BuildAll())
        return ViewStartup_LinkFailed;

    // Has to follow BuildAll, since the preferences are sent to the programs built there.
    shaders.ApplyPreferences(preferences);
    gl.glShadeModel(GL_SMOOTH);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_POINT_SMOOTH);
    gl.glLineWidth(float(preferences.GetLineThickness()));
    gl.glPointSize(float(preferences.GetPointSize()));
    gl.glEdgeFlag(GL_FALSE);

    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_1D, texture);
    // GL's default minifying filter expects mipmaps; without this line a texture with a single
    // level would be incomplete and could not be sampled.
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Reached only on success: the early returns above leave the caller's variable untouched.
    if (colormapTexture)
        *colormapTexture = texture;
    return ViewStartup_Ok;
}

QString ViewStartup::SystemInfo(IGLFunctions &gl)
{
    // One arg call with five texts fills all the markers in a single pass, so a "%1" inside a
    // driver string is not replaced in turn.
    return QStringLiteral("System Info:\nOpenGL Vendor: %1\nOpenGL Renderer: %2\nOpenGL Version: %3\n"
                          "OpenGL Shader Version: %4\nExtensions: %5")
        .arg(QString::fromLatin1(DriverString(gl, GL_VENDOR)), QString::fromLatin1(DriverString(gl, GL_RENDERER)),
             QString::fromLatin1(DriverString(gl, GL_VERSION)),
             QString::fromLatin1(DriverString(gl, GL_SHADING_LANGUAGE_VERSION)),
             QString::fromLatin1(DriverString(gl, GL_EXTENSIONS)));
}

void ViewStartup::ReportFatal(ViewStartup_e status, IGLFunctions &gl)
{
    QString boxText;
    QByteArray line;
    switch (status) {
    case ViewStartup_Ok:
        return;
    case ViewStartup_NoVersion:
        boxText = QStringLiteral("Invalid OpenGL Version");
        line = "Invalid OpenGL Version " + DriverString(gl, GL_VERSION) + '\n';
        break;
    case ViewStartup_NoShadingVersion:
        boxText = QStringLiteral("Invalid OpenGL Shader Version");
        line = "Invalid GLSL Version: " + DriverString(gl, GL_SHADING_LANGUAGE_VERSION) + '\n';
        break;
    case ViewStartup_LinkFailed:
        boxText = QStringLiteral("Failed to link shaders");
        line = "Failed to link shaders\n";
        break;
    }
    Prompt::Critical(nullptr, QStringLiteral("Error!"), boxText);

    const SViewStartupExit &installed = InstalledExit();
    // Both branches of ?: need one type, hence the explicit std::function around the default
    // writer.
    const std::function<void(const QByteArray &)> write =
        installed.write ? installed.write : std::function<void(const QByteArray &)>(WriteToStandardOutput);
    write(line);
    write(SystemInfo(gl).toLatin1() + '\n');
    if (installed.exit)
        installed.exit(1);
    else
        EndProcess(1);
}

SViewStartupExit ViewStartup::InstallExit(const SViewStartupExit &exit)
{
    // Copied before the assignment, because InstalledExit returns a reference to the very object
    // overwritten next.
    SViewStartupExit previous = InstalledExit();
    InstalledExit() = exit;
    return previous;
}
