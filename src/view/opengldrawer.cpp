#include "view/opengldrawer.h"

#include "core/services/preferences.h"
#include "view/shadermanager.h"
#include "view/viewstartup.h"

#include <QOpenGLContext>

COpenGLDrawer::COpenGLDrawer(QWidget *parent) : QOpenGLWidget(parent, Qt::WindowFlags()) {}

COpenGLDrawer::~COpenGLDrawer()
{
    // The context goes with the base, after this part of the view is gone:
    // what the view made on it goes first, and the context must not call
    // back.
    if (QOpenGLContext *own = context())
        disconnect(own, nullptr, this, nullptr);
    makeCurrent();
    ReleaseGL();
    doneCurrent();
}

void COpenGLDrawer::initializeGL()
{
    m_gl.Initialize();
    // Moving the widget to another window remakes its context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &COpenGLDrawer::ReleaseGL,
            static_cast<Qt::ConnectionType>(Qt::UniqueConnection | Qt::DirectConnection));
    const ViewStartup_e status =
        ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &m_colormapTexture);
    if (status != ViewStartup_Ok)
        ViewStartup::ReportFatal(status, m_gl);
}

void COpenGLDrawer::ReleaseGL()
{
    if (m_colormapTexture != 0)
        m_gl.glDeleteTextures(1, &m_colormapTexture);
    m_colormapTexture = 0;
}

void COpenGLDrawer::resizeGL(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    m_gl.glViewport(0, 0, width, height);
    if (m_camera.ApplyPendingState(width, height)) {
        RequestCameraRedraw();
        return;
    }
    m_camera.Resize(width, height);
    update();
}

QString COpenGLDrawer::GetSystemInfo()
{
    makeCurrent();
    return ViewStartup::SystemInfo(m_gl);
}

SViewState COpenGLDrawer::GetViewState() const
{
    return m_camera.GetViewState(rect());
}

void COpenGLDrawer::SetViewState(const SViewState &state, qint64 fitMode)
{
    // Until the first resize the widget's size is provisional, and that
    // resize would rescale a window fitted to it.
    if (rect().width() == 0 || rect().height() == 0 || m_camera.GetWidgetWidth() < 0) {
        m_camera.SetPendingState(state, fitMode);
        return;
    }
    m_camera.ApplyViewState(state, fitMode, width(), height());
    RequestCameraRedraw();
}

void COpenGLDrawer::RequestCameraRedraw()
{
    if (m_redrawState != RedrawState_Full)
        m_redrawState = RedrawState_CameraOnly;
    update();
}
