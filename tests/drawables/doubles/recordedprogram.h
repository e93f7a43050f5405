#pragma once
// The surface program over the recording GL facade, registered under its id
// with its uniforms resolved, for tests of the kinds' draw passes; and the
// switch between display lists and buffers.

#include "core/services/preferences.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

struct SRecordedProgram
{
    SRecordedProgram()
    {
        program.SetGLFunctions(&gl);
        program.ResolveUniformLocations();
        program.SetModelMatrix(QMatrix4x4());
        gl.ClearCalls();
    }

    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
};

inline void UseDisplayLists(bool use)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Basic.UseDisplayLists"), use, true);
    preferences->ApplyDisplayPreferences();
}
