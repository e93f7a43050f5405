#pragma once
// What a view does when its GL context is first made: check the driver,
// build the shared shader programs and set the fixed GL state; and what
// happens when that fails.

#include <QByteArray>
#include <QString>
#include <qopengl.h>

#include <functional>

class CPreferences;
class CShaderManager;
class IGLFunctions;

// The outcome of starting a view's GL side; each failure ends the process.
enum ViewStartup_e
{
    ViewStartup_Ok = 0,                  // programs linked, state set
    ViewStartup_NoVersion = 1,           // the driver reports no OpenGL version
    ViewStartup_NoShadingVersion = 2,    // the driver reports no shading-language version
    ViewStartup_LinkFailed = 3           // a shader program did not compile or link
};

// Where a fatal start-up report goes: the text written to standard output
// and the end of the process. Tests replace both.
struct SViewStartupExit
{
    std::function<void(const QByteArray &text)> write;
    std::function<void(int exitCode)> exit;
};

namespace ViewStartup
{
// On the current context of gl: clear colour, the driver's version checks,
// the programs of shaders, the preferences sent to them, smooth shading,
// depth test, point smoothing, line width and point size from preferences,
// edge flag off. On success *colormapTexture receives a new 1D texture,
// bound on unit 0 with linear filtering and clamp-to-edge, which the
// drawables fill with their colour maps; the caller deletes it.
ViewStartup_e Run(IGLFunctions &gl, CShaderManager &shaders, const CPreferences &preferences,
                  GLuint *colormapTexture);

// The driver's identification, one item a line: vendor, renderer, version,
// shading-language version, extensions.
QString SystemInfo(IGLFunctions &gl);

// Shows "Error!" with the failure's text through the prompt service (logged
// when nobody can be asked), writes the failure's line and the system
// information to standard output and ends the process with exit code 1.
// Returns only when a test's exit returns.
void ReportFatal(ViewStartup_e status, IGLFunctions &gl);

// Replaces where fatal reports go; returns the previous one. An empty
// member restores the standard output or the real process end.
SViewStartupExit InstallExit(const SViewStartupExit &exit);
} // namespace ViewStartup
