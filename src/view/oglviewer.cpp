/*
 * Builds one view pane, a headline of buttons laid over a COpenGLDrawer, and turns clicks, split
 * menus and camera changes into signals that carry the pane id. Splitting, closing and expanding
 * are only announced this way; the receiver has to carry them out. SetupUi must run first, because
 * the drawer, the menus and the active look all use widgets it creates. The camera and rotation
 * point live in the drawer, and the pane saves and restores them as JSON or as bytes.
 */
#include "view/oglviewer.h"

#include "core/namelists.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "view/opengldrawer.h"
#include "view/viewericons.h"

#include <QAction>
#include <QDataStream>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

namespace
{
// The analysis type whose action needs more than one time step.
constexpr int kTimeHistoryType = 6;

void SetIcon(QAbstractButton *button, const QString &name)
{
    SetHeadlineIcon(button, ViewerIcon(name), name);
}

template <typename Button>
Button *MakeButton(QWidget *parent, const char *objectName, const QString &icon, const QString &toolTip,
                   const QString &statusTip)
{
    auto *button = new Button(parent);
    SetUpHeadlineButton(button, objectName, ViewerIcon(icon), icon, toolTip, statusTip);
    return button;
}

// The object name set here is what connectSlotsByName matches against slots named
// on_NAME_triggered, so an action and its slot have to be renamed together.
QAction *MakeAction(QWidget *parent, const char *objectName, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

// A value that is no array counts as an empty one, so it gives the origin, as does an array of
// fewer than three elements. [1, 2, 3, 4] gives (1, 2, 3), and an element that is no number counts
// as 0.
void ApplyRotationPointJson(const QJsonValue &value, DVector3D &point)
{
    const QJsonArray array = value.toArray();
    point = array.size() < 3 ? DVector3D(0.0, 0.0, 0.0)
                             : DVector3D(array.at(0).toDouble(), array.at(1).toDouble(), array.at(2).toDouble());
}
} // namespace

void SOglViewerForm::SetupUi(QWidget *pane)
{
    pane->setObjectName(QStringLiteral("COglViewer"));
    pane->resize(779, 572);
    pane->setWindowTitle(QStringLiteral("Form"));
    m_pGridLayout = new QGridLayout(pane);
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QFrame(pane);
    m_pFrame->setObjectName(QStringLiteral("m_pFrame"));
    m_pFrame->setFrameShape(QFrame::NoFrame);
    m_pFrame->setFrameShadow(QFrame::Plain);
    m_pFrame->setLineWidth(1);
    m_pFrame->setMidLineWidth(0);
    m_pGridLayout->addWidget(m_pFrame, 0, 0);
    m_pFrameGridLayout = new QGridLayout(m_pFrame);
    m_pFrameGridLayout->setObjectName(QStringLiteral("m_pFrameGridLayout"));
    m_pFrameGridLayout->setSpacing(0);
    m_pFrameGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pHeadlineFrame = new QFrame(m_pFrame);
    m_pHeadlineFrame->setObjectName(QStringLiteral("m_pHeadlineFrame"));
    m_pHeadlineFrame->setFrameShape(QFrame::NoFrame);
    m_pHeadlineFrame->setFrameShadow(QFrame::Raised);
    m_pHeadlineFrame->setMaximumHeight(34);
    m_pFrameGridLayout->addWidget(m_pHeadlineFrame, 0, 0);
    gridLayout = new QGridLayout(m_pHeadlineFrame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    m_pViewName = new QLabel(QStringLiteral("1"), m_pHeadlineFrame);
    m_pViewName->setObjectName(QStringLiteral("m_pViewName"));
    gridLayout->addWidget(m_pViewName, 0, 1);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    m_pSplitVB = MakeButton<QToolButton>(m_pHeadlineFrame, "m_pSplitVB", QStringLiteral("horizontal"),
                                         QStringLiteral("Split vertically"),
                                         QStringLiteral("Split window vertically"));
    // One press opens the menu at once, as the button has no click action of its own; the style
    // sheet hides the arrow Qt would draw for the menu.
    m_pSplitVB->setPopupMode(QToolButton::InstantPopup);
    m_pSplitVB->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    gridLayout->addWidget(m_pSplitVB, 0, 4);
    m_pSplitHB = MakeButton<QToolButton>(m_pHeadlineFrame, "m_pSplitHB", QStringLiteral("vertical"),
                                         QStringLiteral("Split horizontally"),
                                         QStringLiteral("Split window horizontally"));
    m_pSplitHB->setPopupMode(QToolButton::InstantPopup);
    m_pSplitHB->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    gridLayout->addWidget(m_pSplitHB, 0, 6);
    m_pLinkViewB = MakeButton<QPushButton>(
        m_pHeadlineFrame, "m_pLinkViewB", QStringLiteral("link"), QStringLiteral("Link window "),
        QStringLiteral("Link window view transformation and transient data display between all linked windows"));
    gridLayout->addWidget(m_pLinkViewB, 0, 7);
    m_pExpandViewB = MakeButton<QPushButton>(m_pHeadlineFrame, "m_pExpandViewB", QStringLiteral("expandwindow"),
                                             QStringLiteral("Maximize"), QStringLiteral("Maximze window"));
    gridLayout->addWidget(m_pExpandViewB, 0, 8);
    m_pCloseViewB = MakeButton<QPushButton>(m_pHeadlineFrame, "m_pCloseViewB", QStringLiteral("close"),
                                            QStringLiteral("Close"), QStringLiteral("Close window"));
    gridLayout->addWidget(m_pCloseViewB, 0, 9);
    m_pActiveWindowMarker = new QLabel(m_pHeadlineFrame);
    m_pActiveWindowMarker->setObjectName(QStringLiteral("m_pActiveWindowMarker"));
    m_pActiveWindowMarker->setFixedSize(24, 24);
    m_pActiveWindowMarker->setPixmap(ViewerIconPixmap(QStringLiteral("active"), 24));
    m_pActiveWindowMarker->setScaledContents(true);
    m_pActiveWindowMarker->setToolTip(QStringLiteral("Active Window"));
    gridLayout->addWidget(m_pActiveWindowMarker, 0, 10);

    // The actions are children of the pane, not of a menu: QMenu::addActions takes no ownership,
    // so the pane deletes them.
    actionHCopy = MakeAction(pane, "actionHCopy", QStringLiteral("Copy"));
    actionVCopy = MakeAction(pane, "actionVCopy", QStringLiteral("Copy"));
    actionHInstance = MakeAction(pane, "actionHInstance", QStringLiteral("Instance"));
    actionVInstance = MakeAction(pane, "actionVInstance", QStringLiteral("Instance"));
    actionHEmpty = MakeAction(pane, "actionHEmpty", QStringLiteral("Empty"));
    actionVEmpty = MakeAction(pane, "actionVEmpty", QStringLiteral("Empty"));
    actionHPlotter = MakeAction(pane, "actionHPlotter", QStringLiteral("Plotter"));
    actionVPlotter = MakeAction(pane, "actionVPlotter", QStringLiteral("Plotter"));
    // Has to stay last: it connects only the children that exist at this moment, so a button or
    // action created after it would not reach its on_... slot.
    QMetaObject::connectSlotsByName(pane);
}

// The two ids serve different ends: m_viewerId goes to the drawer and into the simulation lookup,
// m_paneId goes out with the signals.
COglViewer::COglViewer(qint64 viewerId, qint64 paneId, qint64 viewNumber, bool active, qint64 unused,
                       QWidget *parent)
    : QWidget(parent), m_viewerId(viewerId), m_paneId(paneId), m_viewNumber(viewNumber), m_active(active)
{
    Q_UNUSED(unused)
    m_form.SetupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // With Ignored in both directions the size hint does not count, so the surrounding layout can
    // make the pane as small or as large as it needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_form.m_pViewName->setText(QString::number(m_viewNumber));

    m_view = new COpenGLDrawer(m_form.m_pFrame);
    m_view->SetViewerId(m_viewerId);
    // The headline leaves the grid and returns to the same cell with a top-left alignment. It then
    // shares cell (0, 0) with the drawer and floats over its corner instead of taking a strip of
    // the pane's height.
    m_form.m_pFrameGridLayout->removeWidget(m_form.m_pHeadlineFrame);
    m_form.m_pFrameGridLayout->addWidget(m_form.m_pHeadlineFrame, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    m_form.m_pFrameGridLayout->addWidget(m_view, 0, 0);
    // Of two sibling widgets the one created later lies on top, so without this the drawer would
    // cover the headline.
    m_view->lower();

    m_horizontalMenu = BuildSplitMenu(m_form.m_pSplitHB,
                                      {m_form.actionHEmpty, m_form.actionHInstance, m_form.actionHCopy},
                                      m_horizontalAnalysis);
    m_verticalMenu = BuildSplitMenu(m_form.m_pSplitVB,
                                    {m_form.actionVEmpty, m_form.actionVInstance, m_form.actionVCopy},
                                    m_verticalAnalysis);
    // These three steps do for the initial state what SetActive does with frameOnly false.
    ApplyActiveLook();
    m_form.m_pActiveWindowMarker->setVisible(m_active);
    m_view->SetActive(m_active);
    // Coming last, this keeps whatever the drawer emits during the set-up from leaving the pane.
    ConnectView(true);
}

// Defaulted here, where QMenu is a complete type and the menus can be deleted.
COglViewer::~COglViewer() = default;

// Fills the menu with the given split actions, then one submenu per named kind, then one action
// per analysis type. analysisActions receives those actions in type order and must come in empty:
// the index of an action in it is its type number, which SlotPlotterSplit and
// SlotUpdateTimeHistoryEnabled rely on.
std::unique_ptr<QMenu> COglViewer::BuildSplitMenu(QToolButton *button, const QList<QAction *> &splitActions,
                                                  QList<QAction *> &analysisActions)
{
    auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(ActiveStyleSheet());
    // QToolButton::setMenu takes no ownership, so the caller must keep the returned pointer for as
    // long as the button can open the menu.
    button->setMenu(menu.get());
    menu->addActions(splitActions);
    QList<QMenu *> kindMenus;
    // The kinds that have a name: the last entry stands for "none".
    const QStringList kinds = GetAnalyzeViewKindNames();
    // Stopping at the first empty name leaves no gaps, so a kind number is also its index in
    // kindMenus.
    for (int kind = 0; kind < kinds.size() && !kinds.at(kind).isEmpty(); ++kind) {
        QMenu *submenu = menu->addMenu(GetAnalyzeViewKindIcon(kind), kinds.at(kind));
        submenu->setStyleSheet(ActiveStyleSheet());
        kindMenus.append(submenu);
    }
    const QStringList types = GetAnalyzeItemTypeNames();
    for (int type = 0; type < types.size(); ++type) {
        const qint64 kind = GetAnalyzeItemViewKind(type);
        // A type whose kind has no submenu goes into the menu itself. With 3 submenus, kind 2 gets
        // the last of them, while kinds -1 and 3 land at the top level.
        QMenu *target = kind >= 0 && kind < kindMenus.size() ? kindMenus.at(int(kind)) : menu.get();
        QAction *action = target->addAction(GetAnalyzeItemTypeIcon(type), types.at(type));
        connect(action, &QAction::triggered, this, &COglViewer::SlotPlotterSplit);
        analysisActions.append(action);
    }
    // The number of time steps can change while the menu is closed, so the state is worked out
    // anew at each opening.
    connect(menu.get(), &QMenu::aboutToShow, this, &COglViewer::SlotUpdateTimeHistoryEnabled);
    return menu;
}

// Switches all links between the pane and the drawer on or off. Two calls with true in a row would
// deliver each signal twice, because connect does not drop duplicates by default.
void COglViewer::ConnectView(bool connectIt)
{
    if (!connectIt) {
        // A null signal and a null slot act as wildcards, so one call per direction cuts every
        // connection between the two objects, including ones added to the list below later.
        disconnect(m_view, nullptr, this, nullptr);
        disconnect(this, nullptr, m_view, nullptr);
        return;
    }
    // The outgoing camera change passes through a slot of the pane, which checks m_linked and adds
    // the pane id. Mode, popup menu and point signals are forwarded directly, signal to signal.
    connect(m_view, &COpenGLDrawer::SignalCameraChange, this, &COglViewer::SlotCameraChangeOut);
    connect(this, &COglViewer::SignalCameraChangeIn, m_view, &COpenGLDrawer::SlotCameraChange);
    connect(m_view, &COpenGLDrawer::SignalActivated, this, &COglViewer::SlotActivated);
    connect(m_view, &COpenGLDrawer::SignalMode, this, &COglViewer::SignalModeOut);
    connect(this, &COglViewer::SignalModeIn, m_view, &COpenGLDrawer::SlotMode);
    connect(m_view, &COpenGLDrawer::SignalPopupMenu, this, &COglViewer::SignalPopupMenu);
    connect(m_view, &COpenGLDrawer::SignalPointSelected, this, &COglViewer::SignalPointSelected);
}

QString COglViewer::ActiveStyleSheet()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 "
                          "#8aafee);");
}

QString COglViewer::InactiveStyleSheet()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 "
                          "#ededed);");
}

void COglViewer::ApplyActiveLook()
{
    m_form.m_pHeadlineFrame->setStyleSheet(m_active ? ActiveStyleSheet() : InactiveStyleSheet());
    m_form.m_pFrame->setLineWidth(m_active ? 3 : 0);
}

// With frameOnly the headline and m_active change, but the marker and the drawer keep their former
// state until a call without it.
void COglViewer::SetActive(bool active, bool frameOnly)
{
    m_active = active;
    ApplyActiveLook();
    if (frameOnly)
        return;
    m_form.m_pActiveWindowMarker->setVisible(active);
    m_view->SetActive(active);
}

// The drawer holds its own id, so both have to change together; otherwise the pane would look up
// the time steps of another viewer than the one it shows.
void COglViewer::SetViewerId(qint64 viewerId)
{
    m_viewerId = viewerId;
    m_view->SetViewerId(viewerId);
}

void COglViewer::SetViewNumber(qint64 number)
{
    m_viewNumber = number;
    m_form.m_pViewName->setText(QString::number(number));
}

// Adds the pane id, so that one receiver can serve several panes.
void COglViewer::SlotActivated()
{
    emit SignalActivated(m_paneId);
}

// In an unlinked pane the camera change ends here and is not passed on.
void COglViewer::SlotCameraChangeOut(CameraOperator_e op, SCameraOperator record)
{
    if (m_linked)
        emit SignalCameraChangeOut(m_paneId, op, record);
}

// Serves the analysis actions of both menus and finds the clicked one through sender(), so it has
// to be called by a signal. The index in the list is the analysis type: the action at index 4 of
// the horizontal list emits Qt::Horizontal with 4. An action not found there gives -1, and the
// vertical list is searched instead.
void COglViewer::SlotPlotterSplit()
{
    auto *action = qobject_cast<QAction *>(sender());
    const int horizontal = m_horizontalAnalysis.indexOf(action);
    if (horizontal >= 0) {
        emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Plotter, horizontal);
        return;
    }
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Plotter, m_verticalAnalysis.indexOf(action));
}

void COglViewer::SlotUpdateTimeHistoryEnabled()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(m_viewerId);
    const bool enabled = simulation && simulation->GetTimeStepCount() > 1;
    for (const QList<QAction *> *actions : {&m_horizontalAnalysis, &m_verticalAnalysis}) {
        // Guards at() against a shorter list: index 6 needs at least 7 actions, so a list of 6 is
        // left alone.
        if (actions->size() > kTimeHistoryType)
            actions->at(kTimeHistoryType)->setEnabled(enabled);
    }
}

void COglViewer::on_m_pCloseViewB_clicked()
{
    emit SignalClose(m_paneId);
}

void COglViewer::on_m_pExpandViewB_clicked()
{
    // The state is flipped before the signal, so the receiver gets the new one: the first click on
    // a pane that is not expanded sends true.
    m_expanded = !m_expanded;
    SetIcon(m_form.m_pExpandViewB, m_expanded ? QStringLiteral("collapsewindow") : QStringLiteral("expandwindow"));
    emit SignalExpand(m_paneId, m_expanded);
}

// Emits nothing, since SlotCameraChangeOut reads m_linked at the next camera change. The icon
// shows the present state, while that of the expand button shows what the next click will do.
void COglViewer::on_m_pLinkViewB_clicked()
{
    m_linked = !m_linked;
    SetIcon(m_form.m_pLinkViewB, m_linked ? QStringLiteral("link") : QStringLiteral("unlink"));
}

// This slot and the on_ slots below are connected by name in SetupUi. The last argument of
// SignalSplit is the analysis type; a copy, instance or empty split has none and sends 0.
void COglViewer::on_actionHCopy_triggered()
{
    emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Copy, 0);
}

void COglViewer::on_actionHInstance_triggered()
{
    emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Instance, 0);
}

void COglViewer::on_actionHEmpty_triggered()
{
    emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Empty, 0);
}

void COglViewer::on_actionHPlotter_triggered()
{
    emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Plotter, 0);
}

void COglViewer::on_actionVCopy_triggered()
{
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Copy, 0);
}

void COglViewer::on_actionVInstance_triggered()
{
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Instance, 0);
}

void COglViewer::on_actionVEmpty_triggered()
{
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Empty, 0);
}

void COglViewer::on_actionVPlotter_triggered()
{
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Plotter, 0);
}

SViewState COglViewer::GetViewState() const
{
    return m_view->GetViewState();
}

void COglViewer::SetViewState(const SViewState &state, qint64 fitMode)
{
    m_view->SetViewState(state, fitMode);
}

void COglViewer::RestoreRotationPoint(const DVector3D &point)
{
    m_view->RestoreRotationPoint(point);
}

QJsonObject COglViewer::SaveViewToJson() const
{
    const DVector3D point = m_view->GetRotationPoint();
    QJsonObject object;
    object.insert(QStringLiteral("camera"), ViewState::ToJson(m_view->GetViewState()));
    // Stored in the order x, y, z, which ApplyRotationPointJson reads back by position.
    object.insert(QStringLiteral("rotationPoint"), QJsonArray{point.x, point.y, point.z});
    return object;
}

// Each key is optional, and a missing one leaves its part of the view as it is. The rotation point
// is applied after the camera, so it is set last. The result is true even for an empty object.
bool COglViewer::LoadViewFromJson(const QJsonObject &object)
{
    if (object.contains(QStringLiteral("camera"))) {
        SViewState state;
        ViewState::FromJson(object.value(QStringLiteral("camera")).toObject(), state);
        m_view->SetViewState(state, -1);
    }
    if (object.contains(QStringLiteral("rotationPoint"))) {
        DVector3D point;
        ApplyRotationPointJson(object.value(QStringLiteral("rotationPoint")), point);
        RestoreRotationPoint(point);
    }
    return true;
}

// The view state is packed into a byte array of its own, which QDataStream writes with its length
// in front. A reader can therefore reach the rotation point behind it even if it cannot decode the
// state.
QByteArray COglViewer::SaveState()
{
    QByteArray viewBytes;
    {
        // The inner block ends this stream before the bytes it wrote are used.
        QDataStream view(&viewBytes, QIODevice::WriteOnly);
        view << m_view->GetViewState();
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << viewBytes << m_view->GetRotationPoint();
    return bytes;
}

// Reads what SaveState wrote and applies each part only if its stream is still sound. Empty input
// fails at the first read and leaves the view unchanged; the result is true in that case as well.
bool COglViewer::LoadState(const QByteArray &bytes)
{
    QDataStream in(bytes);
    QByteArray viewBytes;
    in >> viewBytes;
    if (in.status() != QDataStream::Ok)
        return true;
    // A stream of its own keeps a failure inside the view state away from the outer one, so the
    // rotation point can still be read and applied.
    QDataStream view(viewBytes);
    SViewState state;
    view >> state;
    if (view.status() == QDataStream::Ok)
        m_view->SetViewState(state, -1);
    DVector3D point;
    in >> point;
    if (in.status() == QDataStream::Ok)
        RestoreRotationPoint(point);
    return true;
}
