/*
 * Turns menu, toolbar and context-menu commands into operations on one simulation, which a derived
 * module carries out through virtual functions. Initialize builds the actions and three parallel
 * lists of kind toggles, texts and icons, whose common index is the bit position in a kind mask.
 * OwnSimulation turns an id into a simulation only when it belongs to this module, while the slots
 * act on whichever simulation is active. Reading results runs under a wait cursor with the viewers
 * suspended, and the items are refreshed once updates are on again.
 */
#include "modules/unstructured/unstructuredmodule.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/displayfileoffer.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/waitcursor.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>

namespace
{
void NotifyMainWindowOfSteps()
{
    // The window is looked up at each call; qobject_cast gives null when there is none or the
    // widget has another type, and the notice is then dropped.
    if (auto *window =
            qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)))
        window->SlotActiveSimulationChanged();
}

// Suspends the updates of the simulation's viewers for the scope's life.
class CSuspendedViewers
{
public:
    explicit CSuspendedViewers(qint64 simulationId) : m_simulationId(simulationId)
    {
        CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, true);
    }
    ~CSuspendedViewers() { Resume(); }
    // A copy would lift the same suspension a second time.
    CSuspendedViewers(const CSuspendedViewers &) = delete;
    CSuspendedViewers &operator=(const CSuspendedViewers &) = delete;
    // May be called before the scope ends; m_suspended then turns the destructor's call into a
    // no-op, so the suspension is lifted once.
    void Resume()
    {
        if (m_suspended)
            CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, false);
        m_suspended = false;
    }

private:
    qint64 m_simulationId;
    bool m_suspended = true;
};
} // namespace

CUnstructuredModule::CUnstructuredModule(int id, const QString &name) : CModuleInterface(id, name)
{
}

// The actions, menus and toolbars belong to the module and the main window;
// the lists hold pointers only.
CUnstructuredModule::~CUnstructuredModule()
{
    // The QPointer is null when a dock was deleted elsewhere, and a dock with a parent is deleted
    // by that parent. Only living docks without a parent are left to delete here; deleting the
    // others would free them twice.
    for (const QPointer<QDockWidget> &dock : qAsConst(m_ownDocks)) {
        if (dock && !dock->parent())
            delete dock.data();
    }
}

void CUnstructuredModule::AddOwnDock(QDockWidget *dock)
{
    // m_docks comes from the base class. m_ownDocks repeats the dock as a QPointer for the
    // destructor, which has to notice a dock deleted in the meantime.
    m_docks.append(dock);
    m_ownDocks.append(dock);
}

void CUnstructuredModule::Initialize()
{
    // Comes first because the icon paths below start with Qt's resource prefix and are read when
    // the actions are made.
    LoadModuleResources();

    // Makes an action and wires it to a slot. A null toolTip stands for none and must not reach
    // tr.
    const auto command = [this](const char *icon, const char *text, const char *toolTip,
                                void (CUnstructuredModule::*slot)()) {
        QAction *action = CreateAction(QLatin1String(icon), tr(text), toolTip ? tr(toolTip) : QString());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_createCoordinateSurface = command(":/Icons/coordinatesurface_new.png", "Coordinate Surface",
                                        "Create coordinate surface", &CUnstructuredModule::SlotCreateCoordinateSurface);
    m_createISOSurface = command(":/Icons/multiphase_new.png", "ISO Surface", "Create ISO surface",
                                 &CUnstructuredModule::SlotCreateISOSurface);
    m_createExtremePoint = command(":/Icons/extreme_new.png", "Extreme Point", "Create extreme point",
                                   &CUnstructuredModule::SlotCreateExtremePoint);
    m_createStreamline = command(":/Icons/Streamlines_new.png", "Streamlines", "Create Streamlines",
                                 &CUnstructuredModule::SlotCreateStreamline);
    m_modify = command(":/Icons/edit.png", "Modify", nullptr, &CUnstructuredModule::SlotModify);

    // The toggles are not connected to a slot here; GetDefaultMask reads their checked state when
    // it is asked.
    const auto toggle = [this](const char *icon, const char *text) {
        QAction *action = CreateAction(QLatin1String(icon), tr(text), QString());
        action->setCheckable(true);
        return action;
    };
    m_coordinateSurfacesToggle = toggle(":/Icons/coordinatesurface.png", "Coordinate Surfaces");
    m_isoSurfacesToggle = toggle(":/Icons/multiphase.png", "ISO Surfaces");
    m_blocksToggle = toggle(":/Icons/zone.ico", "Blocks");
    m_extremePointToggle = toggle(":/Icons/extreme.png", "Extreme Point");
    m_bcToggle = toggle(":/Icons/boundary.ico", "Boundary Conditions");
    m_streamlinesToggle = toggle(":/Icons/Streamlines.png", "Streamlines");

    // Import actions are text only; the module object owns them.
    const auto importAction = [this](const char *text, void (CUnstructuredModule::*slot)()) {
        auto *action = new QAction(tr(text), this);
        connect(action, &QAction::triggered, this, slot);
        m_importActions.append(action);
        return action;
    };
    m_importCgns = importAction("CGNS...", &CUnstructuredModule::SlotImportCgns);
    m_importDisplay = importAction("Analyze Display...", &CUnstructuredModule::SlotImportAnalyzeDisp);
    CreateSolverActions();

    const QList<QAction *> createActions{m_createCoordinateSurface, m_createISOSurface, m_createExtremePoint,
                                         m_createStreamline};
    CreateMenu(tr("Create"))->addActions(createActions);
    CreateSolverMenus();
    CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"))->addActions(createActions);
    CreateSolverToolBars();

    // A module without a log toggle still needs an action at bit 5, or the streamlines toggle
    // would move from bit 6 to bit 5 and no longer match its text and icon. A hidden placeholder
    // fills the place.
    QAction *logToggle = GetLogToggleAction();
    if (!logToggle && !m_logPlaceholder) {
        m_logPlaceholder = CreateAction(QString(), QString(), QString());
        m_logPlaceholder->setToolTip(QString());
        m_logPlaceholder->setVisible(false);
    }
    // The order fixes the bits: blocks 1, boundary conditions 2, coordinate surfaces 4, ISO
    // surfaces 8, extreme point 16, log 32, streamlines 64. kindTexts below has to keep the same
    // order and length.
    m_kindToggles = {m_blocksToggle,       m_bcToggle,
                     m_coordinateSurfacesToggle, m_isoSurfacesToggle,
                     m_extremePointToggle, logToggle ? logToggle : m_logPlaceholder,
                     m_streamlinesToggle};
    m_kindTexts.clear();
    m_kindIcons.clear();
    const char *const kindTexts[] = {"Unstructured Blocks", "Boundary Conditions", "Coordinate Surfaces",
                                     "ISO Surfaces",        "Extreme Points",      "Log Files",
                                     "Streamlines"};
    for (int bit = 0; bit < m_kindToggles.size(); ++bit) {
        QAction *action = m_kindToggles.at(bit);
        // The placeholder is checked too, but GetDefaultMask leaves it out because
        // GetSimulationMaskActions does not offer it.
        action->setChecked(true);
        const bool placeholder = action == m_logPlaceholder;
        // The placeholder adds an empty text and icon instead of being skipped, which keeps the
        // three lists aligned by index.
        m_kindTexts.append(placeholder ? QString() : tr(kindTexts[bit]));
        m_kindIcons.append(placeholder ? QIcon() : action->icon());
    }
    CreateDocks();
    SetUpLogToggleAction();
}

void CUnstructuredModule::ShowUi(qint64 simulationId)
{
    // m_modify is null until Initialize has run, so it doubles as the sign that the actions exist.
    if (!IsOwnSimulation(simulationId) || !m_modify) {
        HideUi();
        return;
    }
    for (QMenu *menu : GetMenus())
        menu->menuAction()->setVisible(true);
    for (QToolBar *toolBar : GetToolBars())
        toolBar->setVisible(true);
    for (QAction *action : GetToolBarToggleActions())
        action->setVisible(true);
    for (QAction *action : qAsConst(m_importActions))
        action->setVisible(true);
    for (QAction *action : qAsConst(m_exportActions))
        action->setVisible(true);
    for (QAction *action : GetCommandActions())
        action->setVisible(true);
    // The kind toggles follow the offered list instead of all being shown, so the log placeholder
    // stays hidden.
    const QList<QAction *> offered = GetSimulationMaskActions(simulationId);
    for (QAction *toggle : qAsConst(m_kindToggles))
        toggle->setVisible(offered.contains(toggle));
    OnShowUi(OwnSimulation(simulationId));
}

QList<QAction *> CUnstructuredModule::GetCommandActions() const
{
    return {m_createCoordinateSurface, m_createISOSurface, m_createExtremePoint, m_createStreamline, m_modify};
}

ISimulation *CUnstructuredModule::OwnSimulation(qint64 simulationId) const
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    // The manager is asked by id alone, so the module id decides here; an unknown id and another
    // module's simulation both give null.
    return simulation && simulation->GetModuleId() == GetId() ? simulation : nullptr;
}

ISimulation *CUnstructuredModule::ActiveSimulation() const
{
    return CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
}

qint64 CUnstructuredModule::RegisterNew(ISimulation *simulation, qint64 origin, qint64 viewerId)
{
    // The origin is set before registration, so the simulation is already marked when the manager
    // receives it.
    SetSimulationOrigin(simulation, origin);
    return CSimulationManager::Instance()->AddSimulation(simulation, viewerId == -1 ? GetActiveViewerId() : viewerId);
}

qint64 CUnstructuredModule::NewSimulation()
{
    return RegisterNew(CreateSimulation(), GetSetupOrigin(), -1);
}

qint64 CUnstructuredModule::OpenSolutionDirectory(const QString &directory, qint64 viewerId)
{
    Q_UNUSED(directory)
    ClearDataCaches();
    // Resolved once, since the active viewer may change while the folder is being chosen, and a
    // failure has to close the simulation in the viewer it was put into.
    const qint64 viewer = viewerId == -1 ? GetActiveViewerId() : viewerId;
    ISimulation *simulation = CreateSimulation();
    // The simulation is registered before a folder is chosen, so each failure path below has to
    // close it again.
    const qint64 id = RegisterNew(simulation, GetResultOrigin(), viewer);
    CSimulationManager *manager = CSimulationManager::Instance();
    if (!ChooseResultFolder(simulation)) {
        manager->CloseSimulationInViewer(id, viewer);
        return -1;
    }
    // Made after the folder choice, so the wait cursor covers the reading and not the dialog.
    CWaitCursor waitCursor;
    CSuspendedViewers suspended(id);
    const bool read = ReloadResults(simulation);
    // Resumed by hand so that closing the simulation, or refreshing its items, happens with viewer
    // updates on.
    suspended.Resume();
    if (!read) {
        manager->CloseSimulationInViewer(id, viewer);
        return -1;
    }
    simulation->RefreshItems();
    CWidgetManager::Instance()->UpdateViewerOverlays(id);
    return id;
}

bool CUnstructuredModule::HasSimulationActions(qint64 simulationId) const
{
    const ISimulation *simulation = OwnSimulation(simulationId);
    // Tested as different from the setup origin, so any other origin counts as a result.
    return simulation && GetSimulationOrigin(simulation) != GetSetupOrigin();
}

bool CUnstructuredModule::AskTransientChoice(bool &additionalOnly)
{
    QMenu menu;
    QAction *additional = menu.addAction(tr("Load additional transient data"));
    menu.addAction(tr("Reload all simulations' data"));
    QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    // A dismissed menu returns before additionalOnly is written, so the caller's value stands.
    if (!chosen)
        return false;
    additionalOnly = chosen == additional;
    return true;
}

bool CUnstructuredModule::CreateTransientDataMenu(qint64 simulationId)
{
    if (!HasSimulationActions(simulationId))
        return false;
    ISimulation *simulation = OwnSimulation(simulationId);
    // Happens before the menu is shown, so the caches are dropped even when the user dismisses it.
    ClearDataCaches();
    bool additionalOnly = false;
    // With one step or none there is nothing to choose: the menu is skipped and additionalOnly
    // stays false, which leads to a full reload. With 3 steps the user is asked first.
    if (simulation->GetTimeStepCount() > 1 && !AskTransientChoice(additionalOnly))
        return false;
    CWaitCursor waitCursor;
    {
        // The inner scope lifts the suspension before the main window is told about the steps and
        // the items are refreshed.
        CSuspendedViewers suspended(simulationId);
        if (additionalOnly)
            LoadAdditionalTransientData(simulation);
        else
            ReloadAllData(simulation);
    }
    // Counted again, because the load may have changed the number of steps.
    if (simulation->GetTimeStepCount() > 1)
        NotifyMainWindowOfSteps();
    simulation->RefreshItems();
    return true;
}

void CUnstructuredModule::UpdateActions(qint64 viewerId, qint64 simulationId)
{
    ISimulation *simulation = OwnSimulation(simulationId);
    if (!simulation || !m_modify) {
        HideUi();
        return;
    }
    m_modify->setEnabled(simulation->CanActivateSelection(viewerId));
    m_createStreamline->setEnabled(true);
}

void CUnstructuredModule::FillContextMenu(QMenu *menu, qint64 simulationId)
{
    // Accepts a registered simulation of any module, unlike the queries that go through
    // OwnSimulation.
    if (!menu || !m_modify || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    menu->addAction(m_modify);
    menu->addSeparator();
    menu->addAction(m_createCoordinateSurface);
    menu->addSeparator();
}

QList<QAction *> CUnstructuredModule::GetSimulationMaskActions(qint64 simulationId) const
{
    if (!IsOwnSimulation(simulationId) || !m_modify)
        return {};
    // The offering order is not the bit order: boundary conditions stand before blocks here,
    // although blocks have bit 0. A bit position has to come from m_kindToggles.
    QList<QAction *> offered{m_bcToggle,          m_blocksToggle,       m_coordinateSurfacesToggle,
                             m_isoSurfacesToggle, m_extremePointToggle, m_streamlinesToggle};
    if (QAction *log = GetLogToggleAction())
        offered.append(log);
    return offered;
}

QVector<qint64> CUnstructuredModule::GetCategoryMasks(qint64 simulationId) const
{
    if (!IsOwnSimulation(simulationId))
        return {};
    // The log kind is left out, even in a module that has a log toggle.
    return {GetBlockKindBit(),        GetBCKindBit(),           GetCoordinateSurfaceKindBit(),
            GetISOSurfaceKindBit(),   GetExtremePointKindBit(), GetStreamlineKindBit()};
}

QVector<qint64> CUnstructuredModule::GetIntersectionKinds(qint64 simulationId) const
{
    if (!IsOwnSimulation(simulationId))
        return {};
    return {GetBlockKindBit(), GetBCKindBit()};
}

bool CUnstructuredModule::IsGroupedCategory(qint64 mask) const
{
    Q_UNUSED(mask)
    return false;
}

QString CUnstructuredModule::GetCategoryName(qint64 mask) const
{
    // The range check covers a mask without a usable bit index as well as a call before
    // Initialize, when the list is still empty; both give an empty text.
    const int index = GetBitIndex(mask);
    return index >= 0 && index < m_kindTexts.size() ? m_kindTexts.at(index) : QString();
}

QIcon CUnstructuredModule::GetCategoryIcon(qint64 mask) const
{
    const int index = GetBitIndex(mask);
    return index >= 0 && index < m_kindIcons.size() ? m_kindIcons.at(index) : QIcon();
}

QString CUnstructuredModule::GetItemTypeText(int itemKind) const
{
    return itemKind == GetBlockItemKind() ? tr("Block") : tr("Unknown");
}

qint64 CUnstructuredModule::GetDefaultMask(qint64 simulationId) const
{
    const QList<QAction *> offered = GetSimulationMaskActions(simulationId);
    qint64 mask = 0;
    // The bit doubles for a toggle that is not offered too, so a gap does not shift the later
    // ones. With all toggles checked and only the log placeholder not offered, the mask is 1 + 2 +
    // 4 + 8 + 16 + 64 = 95.
    qint64 bit = 1;
    for (const QAction *toggle : m_kindToggles) {
        if (offered.contains(const_cast<QAction *>(toggle)) && toggle->isChecked())
            mask += bit;
        bit *= 2;
    }
    return mask;
}

void CUnstructuredModule::RunCreate(CreateOperation operation)
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    // The null check stands before this call so that BeginChange always meets its EndChange. The
    // operation is a pointer to a virtual member, so the derived module's override runs.
    simulation->BeginChange();
    (this->*operation)(simulation, GetActiveViewerId(), true);
    simulation->EndChange(false);
}

void CUnstructuredModule::SlotCreateCoordinateSurface()
{
    RunCreate(&CUnstructuredModule::CreateCoordinateSurface);
}

void CUnstructuredModule::SlotCreateISOSurface()
{
    RunCreate(&CUnstructuredModule::CreateISOSurface);
}

void CUnstructuredModule::SlotCreateExtremePoint()
{
    RunCreate(&CUnstructuredModule::CreateExtremePoint);
}

void CUnstructuredModule::SlotCreateStreamline()
{
    RunCreate(&CUnstructuredModule::CreateStreamline);
}

void CUnstructuredModule::SlotModify()
{
    if (ISimulation *simulation = ActiveSimulation())
        simulation->ActivateSelection(GetActiveViewerId());
}

void CUnstructuredModule::SlotImportCgns()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    simulation->BeginChange();
    ImportCgns(simulation);
    // Reached whether or not the import succeeded, which keeps the change closed in both cases.
    simulation->EndChange(false);
}

void CUnstructuredModule::SlotImportAnalyzeDisp()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    // Read before the import, so that the refresh afterwards needs only the id and not the
    // pointer.
    const qint64 simulationId = simulation->GetSimulationId();
    // A successful import goes straight on to the refresh, which returns at once for another
    // module's simulation or one with the setup origin.
    if (DisplayFileOffer::ImportAnalyzeDisplay(*simulation, GetActiveViewerId()))
        CreateTransientDataMenu(simulationId);
}
