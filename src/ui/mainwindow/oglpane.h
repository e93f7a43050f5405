#pragma once
// What the main window uses of a 3-D pane and of the view inside it, so that
// the window's pane tree can run on panes without a GL context in tests.

#include "frame/mainwindowinterface.h"
#include "view/oglviewer.h"
#include "view/viewstate.h"

#include <QtGlobal>

#include <QImage>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QPointF>

#include <functional>

class QPainter;
class QPointF;
class QWidget;

// What maps a model point to a pixel of the view widget: the camera's view
// matrix, its orthographic window in eye units and the widget's size in
// pixels.
struct SPaneProjection
{
    QMatrix4x4 view;
    double left = -2.0;
    double right = 2.0;
    double top = 2.0;
    double bottom = -2.0;
    int width = 0;
    int height = 0;
    // Where the mouse was last pressed in the view widget, in pixels.
    QPointF mouse;
};

// The pane widget itself emits the pane signals (SignalActivated(qint64),
// SignalSplit(qint64,Qt::Orientation,ViewSplit_e,qlonglong), SignalClose(qint64),
// SignalExpand(qint64,bool), SignalCameraChangeOut(...), SignalModeOut(...),
// SignalPopupMenu(), SignalPointSelected(...)) and has the signal
// SignalModeIn(OglMouseMode_e); the window connects them by signature.
class IOglPane
{
public:
    virtual ~IOglPane() = default;

    virtual QWidget *Widget() = 0;

    virtual qint64 GetPaneId() const = 0;
    virtual void SetPaneId(qint64 paneId) = 0;
    virtual qint64 GetViewerId() const = 0;
    virtual void SetViewerId(qint64 viewerId) = 0;
    // The number in the headline.
    virtual qint64 GetViewNumber() const = 0;
    virtual void SetViewNumber(qint64 number) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool IsLinked() const = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active, bool frameOnly) = 0;
    virtual SViewState GetViewState() const = 0;
    virtual void SetViewState(const SViewState &state, qint64 fitMode) = 0;

    // The view; every call below does nothing without one.
    virtual bool HasView() const = 0;
    virtual void Redraw(bool immediate) = 0;
    virtual void FitAll() = 0;
    virtual void FitItem(qint64 simulationId, qint64 itemId) = 0;
    virtual OglMouseMode_e GetMouseMode() const = 0;
    virtual void SetViewUpdatesEnabled(bool enabled) = 0;
    // How the view draws while the user rotates or pans: 0 as always,
    // 1 wireframe, 2 bounding boxes.
    virtual void SetDemotionMode(int mode) = 0;
    // The camera as a display file's "viewer" object.
    virtual QJsonObject SaveViewToJson() const = 0;
    // The camera from such an object; false when nothing was applied.
    virtual bool LoadViewFromJson(const QJsonObject &object)
    {
        Q_UNUSED(object)
        return false;
    }
    // The view widget inside the pane, null without a view.
    virtual QWidget *ViewWidget() = 0;
    // The view's projection; false without a view.
    virtual bool GetViewProjection(SPaneProjection &projection) const = 0;
    // The view rendered off screen at ratio times its size; null without a view.
    virtual QImage RenderImage(double ratio, int backgroundMode, bool axes, bool annotations, bool scaleBar) = 0;
    // The same picture drawn onto painter's device with its top left at
    // corner (painter's coordinates, no transform), replacing what was
    // there. This one draws RenderImage's picture; a pane may write into the
    // device directly. False when there was no picture.
    virtual bool DrawRenderedImage(QPainter &painter, const QPointF &corner, double ratio, int backgroundMode,
                                   bool axes, bool annotations, bool scaleBar);
    // The OpenGL vendor, renderer, versions and extensions of the view's
    // context, which it makes current; empty without a view.
    virtual QString GetSystemInfo() { return QString(); }
    // The camera and rotation point as bytes, and back.
    virtual QByteArray SaveState() = 0;
    virtual bool LoadState(const QByteArray &bytes) = 0;
    // As the headline's expand button: flips the maximised flag and tells the window.
    virtual void ToggleExpanded() = 0;
};

// Makes a parentless pane (viewer id, pane id, headline number, active).
using OglPaneFactory = std::function<IOglPane *(qint64 viewerId, qint64 paneId, qint64 number, bool active)>;

// The program's pane: the real 3-D pane with its OpenGL view.
class COglViewerPane : public COglViewer, public IOglPane
{
    Q_OBJECT

public:
    COglViewerPane(qint64 viewerId, qint64 paneId, qint64 number, bool active);

    QWidget *Widget() override { return this; }
    qint64 GetPaneId() const override { return COglViewer::GetPaneId(); }
    void SetPaneId(qint64 paneId) override { COglViewer::SetPaneId(paneId); }
    qint64 GetViewerId() const override { return COglViewer::GetViewerId(); }
    void SetViewerId(qint64 viewerId) override { COglViewer::SetViewerId(viewerId); }
    qint64 GetViewNumber() const override { return COglViewer::GetViewNumber(); }
    void SetViewNumber(qint64 number) override { COglViewer::SetViewNumber(number); }
    bool IsExpanded() const override { return COglViewer::IsExpanded(); }
    bool IsLinked() const override { return COglViewer::IsLinked(); }
    bool IsActive() const override { return COglViewer::IsActive(); }
    void SetActive(bool active, bool frameOnly) override { COglViewer::SetActive(active, frameOnly); }
    SViewState GetViewState() const override { return COglViewer::GetViewState(); }
    void SetViewState(const SViewState &state, qint64 fitMode) override { COglViewer::SetViewState(state, fitMode); }

    bool HasView() const override { return GetView() != nullptr; }
    void Redraw(bool immediate) override;
    void FitAll() override;
    void FitItem(qint64 simulationId, qint64 itemId) override;
    OglMouseMode_e GetMouseMode() const override;
    void SetViewUpdatesEnabled(bool enabled) override;
    void SetDemotionMode(int mode) override;
    QJsonObject SaveViewToJson() const override { return COglViewer::SaveViewToJson(); }
    bool LoadViewFromJson(const QJsonObject &object) override { return COglViewer::LoadViewFromJson(object); }
    QWidget *ViewWidget() override;
    bool GetViewProjection(SPaneProjection &projection) const override;
    QImage RenderImage(double ratio, int backgroundMode, bool axes, bool annotations, bool scaleBar) override;
    // Into an image device the view's tiles go straight into its pixels,
    // with no picture of their own.
    bool DrawRenderedImage(QPainter &painter, const QPointF &corner, double ratio, int backgroundMode, bool axes,
                           bool annotations, bool scaleBar) override;
    QString GetSystemInfo() override;
    QByteArray SaveState() override { return COglViewer::SaveState(); }
    bool LoadState(const QByteArray &bytes) override { return COglViewer::LoadState(bytes); }
    void ToggleExpanded() override { on_m_pExpandViewB_clicked(); }

    static OglPaneFactory Factory();
};
