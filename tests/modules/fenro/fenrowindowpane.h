/*
 * Supplies a QWidget that fulfils both the viewer and the pane interface while drawing nothing, so
 * window code can be handed panes without a 3-D view. The ids, the view number and the active flag
 * are kept as given and read back unchanged; the other overrides answer with fixed or empty
 * values. No override emits a signal, so a test that wants one must emit it on the pane itself.
 */
#pragma once
// What the Fenro tests of the program's main window share: a 3-D pane
// without a view.

#include "frame/viewerinterface.h"
#include "ui/mainwindow/oglpane.h"
#include "view/cameraoperator.h"
#include "view/viewstate.h"

#include <QImage>
#include <QJsonObject>
#include <QWidget>

// A 3-D pane without a view.
class CFenroWindowPane : public QWidget, public IViewer, public IOglPane
{
    Q_OBJECT

public:
    // The widget starts without a parent, so whoever creates the pane must delete it or place it
    // under a parent that does.
    CFenroWindowPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
        : m_viewerId(viewerId), m_paneId(paneId), m_number(number), m_active(active)
    {
    }

    int GetViewerType() const override { return 0; }
    QWidget *Widget() override { return this; }
    qint64 GetPaneId() const override { return m_paneId; }
    void SetPaneId(qint64 paneId) override { m_paneId = paneId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewNumber() const override { return m_number; }
    void SetViewNumber(qint64 number) override { m_number = number; }
    bool IsExpanded() const override { return false; }
    bool IsLinked() const override { return false; }
    bool IsActive() const override { return m_active; }
    // The second argument is dropped and SignalActivated is not emitted, so a window that
    // activates the pane gets no echo from it.
    void SetActive(bool active, bool) override { m_active = active; }
    SViewState GetViewState() const override { return SViewState(); }
    // A state set here is lost: GetViewState returns a default-constructed one afterwards.
    void SetViewState(const SViewState &, qint64) override {}
    bool HasView() const override { return false; }
    void Redraw(bool) override {}
    void FitAll() override {}
    void FitItem(qint64, qint64) override {}
    OglMouseMode_e GetMouseMode() const override { return OglMouseMode_Normal; }
    void SetViewUpdatesEnabled(bool) override {}
    void SetDemotionMode(int) override {}
    QJsonObject SaveViewToJson() const override { return QJsonObject(); }
    QWidget *ViewWidget() override { return nullptr; }
    // The caller's projection is left untouched, so only the returned false may be relied on.
    bool GetViewProjection(SPaneProjection &) const override { return false; }
    QImage RenderImage(double, int, bool, bool, bool) override { return QImage(); }
    QByteArray SaveState() override { return QByteArray(); }
    // Reports success whatever the bytes, so restoring a layout does not fail on this pane
    // although nothing is restored.
    bool LoadState(const QByteArray &) override { return true; }
    void ToggleExpanded() override {}

signals:
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong index = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalCameraChangeOut(qint64 paneId, CameraOperator_e op, SCameraOperator record);
    void SignalModeIn(OglMouseMode_e mode);
    void SignalModeOut(OglMouseMode_e mode);
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D point, IVector3D ijk);

private:
    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_number;
    bool m_active;
};
