// Reports a fatal view start-up through the real output and process end.

#include "view/recordinggl.h"
#include "view/viewstartup.h"

#include <cstdio>

int main()
{
    CRecordingGLFunctions gl;
    gl.SetString(GL_SHADING_LANGUAGE_VERSION, QByteArray());
    ViewStartup::ReportFatal(ViewStartup_NoShadingVersion, gl);
    std::puts("returned");
    return 0;
}
