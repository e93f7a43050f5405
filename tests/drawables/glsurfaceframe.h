#pragma once
// What the GL tests of the surface drawable share: the views' programs built
// on an off-screen target, and frames started as a view's paint starts them.

#include "../view/gltestsupport.h"

#include "core/services/preferences.h"
#include "view/contextglfunctions.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

class CGLSurfaceFrame
{
public:
    // A square target of size pixels; false without a context or programs.
    bool Start(int size)
    {
        if (!m_target.Create(QSize(size, size)) || !m_gl.Initialize())
            return false;
        CShaderManager::Instance()->CreatePrograms();
        GLuint texture = 0;
        if (ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture)
            != ViewStartup_Ok)
            return false;
        m_gl.glDisable(GL_DEPTH_TEST);
        return true;
    }

    // Clears the target to clear and binds program id with identity
    // projection, view and normal matrices, unlit and not a preview; null
    // without the program.
    CSurfaceShaderProgram *Begin(int programId, const QColor &clear)
    {
        auto *program = qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(programId));
        if (!program)
            return nullptr;
        m_gl.glClearColor(float(clear.redF()), float(clear.greenF()), float(clear.blueF()), 1.0f);
        m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program->Use();
        program->SetProjectionMatrix(QMatrix4x4());
        program->SetViewMatrix(QMatrix4x4());
        program->SetNormalMatrix(QMatrix3x3());
        program->SetEnableLight(0.0f);
        program->SetIsPreview(false);
        return program;
    }

    CContextGLFunctions &GL() { return m_gl; }
    QImage Grab() { return m_target.Grab(); }

private:
    CGLTestTarget m_target;
    CContextGLFunctions m_gl;
};
