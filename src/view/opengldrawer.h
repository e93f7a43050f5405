#pragma once
// The widget that shows the simulations of one viewer in 3D through an
// orthographic camera.

#include "core/geometry.h"
#include "view/contextglfunctions.h"
#include "view/viewcamera.h"
#include "view/viewstate.h"

#include <QOpenGLWidget>

class COpenGLDrawer : public QOpenGLWidget
{
    Q_OBJECT

public:
    // What the next paint must do.
    enum RedrawState_e
    {
        RedrawState_Normal = 0,
        RedrawState_CameraOnly = 1, // only the camera moved: drawables need no preparation
        RedrawState_Full = 2
    };

    explicit COpenGLDrawer(QWidget *parent = nullptr);
    ~COpenGLDrawer() override;

    // The driver's identification (vendor, renderer, version, shading
    // version, extensions); empty fields before the view's first show.
    QString GetSystemInfo();

    SViewState GetViewState() const;
    // Applies state (fit mode 1 keeps its window width, 2 its height, -1 or
    // any other fills the widget). On a widget without area, or before its
    // first resize, the state waits for the next resize.
    void SetViewState(const SViewState &state, qint64 fitMode = -1);
    // The widget pixel of a model point.
    QPoint ProjectToScreen(const DVector3D &point) const { return m_camera.ProjectToScreen(point); }

    const CViewCamera &GetCamera() const { return m_camera; }
    int GetRedrawState() const { return m_redrawState; }
    // The functions of this view's context, ready from its first show.
    IGLFunctions &GLFunctions() { return m_gl; }
    // The 1D texture the drawables load their colour maps into (0 before the
    // first show).
    GLuint GetColormapTexture() const { return m_colormapTexture; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;

private:
    // The camera changed: the next paint redraws without preparing drawables
    // unless a full redraw is pending.
    void RequestCameraRedraw();
    // Frees what the view made on its context; the context is current.
    void ReleaseGL();

    CContextGLFunctions m_gl;
    CViewCamera m_camera;
    int m_redrawState = RedrawState_Normal;
    GLuint m_colormapTexture = 0;
};
