#pragma once
// Doubles of the main window's parts: a 3-D pane whose view records redraws
// and fits and keeps its mouse mode and camera, an item panel, modules with a
// journal, a dock that counts its closes, and a window with a temporary
// settings store.

#include "../frame/doubles/managerdoubles.h"
#include "../frame/doubles/plaindrawable.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "ui/dock/dockwidget.h"
#include "ui/mainwindow/mainwindow.h"

#include <QDataStream>
#include <QDockWidget>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <cmath>
#include <memory>

// QWidget has to stay the first base, because Qt's meta-object compiler expects the
// QObject-derived class there.
class CRecordingPane : public QWidget, public IViewer, public IOglPane
{
    Q_OBJECT

public:
    CRecordingPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
        : m_viewerId(viewerId), m_paneId(paneId), m_number(number), m_active(active)
    {
        // The mouse mode has no setter: it changes only when SignalModeIn is emitted on the pane,
        // and GetMouseMode then reports it.
        connect(this, &CRecordingPane::SignalModeIn, this, [this](OglMouseMode_e mode) { m_mode = mode; });
        // Only the operator's number is kept, in order of arrival; the record that comes with it
        // is dropped and the stored view state does not move.
        connect(this, &CRecordingPane::SignalCameraChangeIn, this,
                [this](CameraOperator_e op, SCameraOperator) { cameraOps.append(int(op)); });
    }

    int GetViewerType() const override { return 0; }
    QWidget *Widget() override { return this; }
    qint64 GetPaneId() const override { return m_paneId; }
    void SetPaneId(qint64 paneId) override { m_paneId = paneId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewNumber() const override { return m_number; }
    void SetViewNumber(qint64 number) override { m_number = number; }
    bool IsExpanded() const override { return m_expanded; }
    bool IsLinked() const override { return m_linked; }
    bool IsActive() const override { return m_active; }
    void SetActive(bool active, bool frameOnly) override
    {
        m_active = active;
        activeFrameOnly = frameOnly;
    }
    SViewState GetViewState() const override { return m_state; }
    // Logs the fit mode of each call, so the length of fits tells how often a state was pushed in.
    // SetCamera and LoadState change the state without leaving an entry here.
    void SetViewState(const SViewState &state, qint64 fitMode) override
    {
        m_state = state;
        fits.append(fitMode);
    }
    bool HasView() const override { return m_view != nullptr; }
    void Redraw(bool immediate) override { immediate ? ++immediateRedraws : ++scheduledRedraws; }
    void FitAll() override { ++fitAlls; }
    void FitItem(qint64 simulationId, qint64 itemId) override { fitItems.append({simulationId, itemId}); }
    OglMouseMode_e GetMouseMode() const override { return m_mode; }
    void SetViewUpdatesEnabled(bool enabled) override { viewUpdatesEnabled = enabled; }
    void SetDemotionMode(int mode) override { demotionMode = mode; }
    QJsonObject SaveViewToJson() const override { return QJsonObject{{QStringLiteral("pane"), double(m_paneId)}}; }
    // The view is a child filling the pane below a 10-pixel headline; its
    // picture is the view's size times the ratio, in one colour.
    QWidget *ViewWidget() override { return m_view; }
    // The projection the test sets; the view's size unless it sets one.
    bool GetViewProjection(SPaneProjection &out) const override
    {
        // Without a view the caller's structure is left untouched.
        if (!m_view)
            return false;
        out = projection;
        // One non-positive dimension replaces both: a projection of 300 by 0 on a view of 200 by
        // 90 comes out as 200 by 90. The other fields stay as the test set them.
        if (out.width <= 0 || out.height <= 0) {
            out.width = m_view->width();
            out.height = m_view->height();
        }
        return true;
    }
    QImage RenderImage(double ratio, int backgroundMode, bool, bool, bool) override
    {
        // Logged before the view check, so a request to a pane without a view is still recorded,
        // though it gets a null image. Ratio 0.5 with background mode 2 is stored as "0.5 2".
        renders.append(QStringLiteral("%1 %2").arg(ratio).arg(backgroundMode));
        if (!m_view)
            return QImage();
        // Like a real view: pixels at the screen's pixel ratio.
        const double pixelRatio = devicePixelRatioF();
        // A view of 200 by 100 at ratio 0.5 on a screen with pixel ratio 2 gives 200 by 100
        // pixels, which the ratio set below makes 100 by 50 in logical units. Halves round away
        // from zero.
        QImage image(int(std::lround(m_view->width() * ratio * pixelRatio)),
                     int(std::lround(m_view->height() * ratio * pixelRatio)), QImage::Format_ARGB32_Premultiplied);
        image.fill(pictureColour);
        image.setDevicePixelRatio(pixelRatio);
        return image;
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The view may be gone after RemoveView. A pane lower than the headline gives the view
        // height 0, not a negative one.
        if (m_view)
            m_view->setGeometry(0, 10, width(), std::max(0, height() - 10));
    }
    // Puts the pane in the state without a view: HasView and GetViewProjection return false and
    // RenderImage returns a null image. The pointer must be cleared because those methods and
    // resizeEvent test it.
    void RemoveView()
    {
        delete m_view;
        m_view = nullptr;
    }

    // The pane's own buttons.
    void ClickExpand()
    {
        // Flipped before the signal goes out, so a directly connected slot that asks IsExpanded
        // sees the new value.
        m_expanded = !m_expanded;
        emit SignalExpand(m_paneId, m_expanded);
    }
    void ClickLink() { m_linked = !m_linked; }
    // The camera bytes are the view state's centre, for restart files.
    QByteArray SaveState() override
    {
        QByteArray bytes;
        // Two doubles, x then y, in the stream's default format; LoadState must read them in the
        // same order with the same settings.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << m_state.centre.x() << m_state.centre.y();
        return bytes;
    }
    bool LoadState(const QByteArray &bytes) override
    {
        QDataStream in(bytes);
        double x = 0.0;
        double y = 0.0;
        in >> x >> y;
        // Only the centre is replaced; the rest of the view state survives a load.
        m_state.centre = QPointF(x, y);
        return true;
    }
    // Takes the same path as a click, so SignalExpand is emitted here as well.
    void ToggleExpanded() override { ClickExpand(); }
    void SetCamera(const SViewState &state) { m_state = state; }

    int immediateRedraws = 0;
    int scheduledRedraws = 0;
    int fitAlls = 0;
    QVector<QPair<qint64, qint64>> fitItems;
    QVector<qint64> fits;
    QVector<int> cameraOps;
    bool viewUpdatesEnabled = true;
    QStringList renders;
    QColor pictureColour = Qt::red;
    // Stays -1 until SetDemotionMode is called, which shows whether a call with another value
    // arrived.
    int demotionMode = -1;
    bool activeFrameOnly = false;
    SPaneProjection projection;

signals:
    // The class itself emits only SignalExpand; a test emits the others to play the user or the
    // view.
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong index = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalCameraChangeIn(CameraOperator_e op, SCameraOperator record);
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
    bool m_expanded = false;
    bool m_linked = true;
    OglMouseMode_e m_mode = OglMouseMode_Normal;
    SViewState m_state;
    // Created as a child, so Qt deletes it with the pane unless RemoveView did so earlier.
    QWidget *m_view = new QWidget(this);
};

// The cast is unchecked, so the pane must come from the recording factory. Null gives null.
inline CRecordingPane *AsRecording(IOglPane *pane)
{
    return pane ? static_cast<CRecordingPane *>(pane->Widget()) : nullptr;
}

// Journals its set-up and initialisation; hands out the docks it was given,
// as long as they live.
class CJournalModule : public CPlainModule
{
public:
    CJournalModule(int id, const QString &name) : CPlainModule(id, name) {}

    void SetUp() override { Journal().append(QStringLiteral("setup %1").arg(GetId())); }
    void Initialize() override { Journal().append(QStringLiteral("init %1").arg(GetId())); }
    QVector<QDockWidget *> GetDocks() const override
    {
        QVector<QDockWidget *> docks;
        // A QPointer turns null when its dock is deleted, so that dock's place in the result holds
        // a null pointer and the list keeps its length.
        for (const QPointer<QDockWidget> &dock : m_guardedDocks)
            docks.append(dock.data());
        return docks;
    }

    QVector<QPointer<QDockWidget>> m_guardedDocks;
};

class CCountingDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CCountingDock(const QString &name)
    {
        // QMainWindow identifies docks by object name when it saves and restores a layout, so
        // names should differ within one window.
        setObjectName(name);
        setWindowTitle(name);
    }
    void CloseDock() override
    {
        // Counted before the base class acts, so the call is already recorded while the base
        // closes the dock.
        ++closes;
        CDockWidget::CloseDock();
    }
    int closes = 0;
};

// A selectable with its own drawables and children.
class CDrawnSelectable : public CFakeSelectable
{
public:
    CDrawnSelectable(qint64 viewerId, qint64 simulationId, qint64 itemId, bool registered = true)
        : CFakeSelectable(viewerId, simulationId, itemId, 1, registered),
          drawable(itemId, viewerId, simulationId)
    {
    }
    QList<IDrawable *> GetDrawables(bool) const override
    {
        // The interface wants a mutable pointer from a const method. It points at a member, so it
        // is valid only while this object lives and must not be deleted by the receiver.
        return {const_cast<CPlainDrawable *>(&drawable)};
    }
    QList<ISelectable *> GetChildren() const override { return children; }
    // As the selectables forward it: the children's drawables only with the flag.
    void SetLineThickness(double thickness, bool includeSubItems) override
    {
        drawable.SetLineThickness(thickness);
        if (!includeSubItems)
            return;
        // The flag is passed on as true, so the thickness reaches the whole subtree; the children
        // must not form a cycle.
        for (ISelectable *child : qAsConst(children))
            child->SetLineThickness(thickness, true);
    }

    CPlainDrawable drawable;
    // Not owned: the test keeps the children alive as long as they are listed here.
    QList<ISelectable *> children;
};

// The window's services with recording doubles.
inline SMainWindowServices RecordingServices()
{
    SMainWindowServices services;
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        // Created without a parent, so whoever calls the factory has to take ownership or give the
        // pane one.
        return new CRecordingPane(viewerId, paneId, number, active);
    };
    services.makeItemPanel = [] { return new CFakeItemPanel; };
    services.createShaderPrograms = [] { Journal().append(QStringLiteral("create programs")); };
    services.applyShaderPreferences = [] { Journal().append(QStringLiteral("apply shader preferences")); };
    return services;
}

inline QSettings WindowSettings()
{
    // Returned directly as a temporary because QSettings cannot be copied. This constructor uses
    // the native format whatever setDefaultFormat was given.
    return QSettings(QSettings::UserScope, QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
}
