/*
 * Drives the user interface of the Kelvo module: which actions, toggles and categories a
 * simulation is offered, and which of them can be used now. Initialize must run first; until it
 * has made the actions, showing, updating and filling menus do nothing or hide the interface. A
 * simulation id is resolved to a Kelvo simulation, whose mode decides what is visible, and its
 * mode, selection and run state decide what is enabled. Between updates, process signals keep the
 * run actions of the active simulation current.
 */
#include "modules/kelvo/kelvomodule.h"

#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/resourceloaders.h"
#include "ui/dock/dockwidget.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace
{
const QString kKelvoRunningIcon = QStringLiteral(":/Icons/running.png");
const QString kKelvoStartIcon = QStringLiteral(":/Icons/start.ico");

// Category bit indices in the order a simulation offers its toggles; a
// run-directory simulation offers the second list too.
const int kKelvoSetUpToggleBits[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 19};
// The two lists together name bits 0 to 19 once each. They index m_categoryToggles directly, so a
// bit added here needs a toggle at that position.
const int kKelvoRunToggleBits[] = {14, 15, 16, 17, 18, 1, 2, 13};
// Category masks in the item panel's display order, likewise.
const qint64 kKelvoSetUpCategoryMasks[] = {512, 256, 128, 32, 16, 8, 1, 2048, 4096, 1024, 524288};
// These are masks, not bit indices: 8192 here is bit 13 above. Bit 6, mask 64, has a toggle but is
// in neither mask list.
const qint64 kKelvoRunCategoryMasks[] = {2, 4, 8192, 262144, 32768, 16384, 65536, 131072};

constexpr qint64 kKelvoBCMask = 16;
constexpr qint64 kKelvoFaceMask = 64;

// Compares the whole mask, not single bits, so it must be given one kind at a time and not a
// combination.
bool IsKelvoFaceKind(qint64 mask)
{
    return mask == kKelvoBCMask || mask == CKelvoItem::kZoneType || mask == kKelvoFaceMask;
}
} // namespace

CKelvoModule::CKelvoModule() : CModuleInterface(kModuleId, QStringLiteral("Kelvo"))
{
}

// The actions go with CModuleInterface; menus, toolbars and docks belong to
// whoever adopted them.
CKelvoModule::~CKelvoModule() = default;

void CKelvoModule::SetUp()
{
    KelvoOffers::Narrow();
}

void CKelvoModule::Initialize()
{
    // The surface action serves as the sign that the interface exists. A second call stops here
    // and does not build everything again.
    if (m_actions[Action_Surface])
        return;
    LoadOutputParameterHelp();
    LoadLogParameterHelp();
    LoadZultComponents();

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateCategories();
    CreateDockWidgets();

    // Qt::UniqueConnection keeps the slot from being connected twice and so from running twice for
    // one signal.
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged, this,
            &CKelvoModule::SlotSimulationProcessStateChanged, Qt::UniqueConnection);
}

// Gives null for an unknown id and for a simulation of another module, so callers need only this
// one test before using Kelvo's own methods.
CKelvoSimulation *CKelvoModule::FindKelvoSimulation(qint64 simulationId) const
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation || simulation->GetModuleId() != GetId())
        return nullptr;
    return dynamic_cast<CKelvoSimulation *>(simulation);
}

CKelvoSimulation *CKelvoModule::ActiveKelvoSimulation() const
{
    return FindKelvoSimulation(GetActiveSimulationId());
}

QAction *CKelvoModule::GetAction(Action_e action) const
{
    return action >= 0 && action < Action_Count ? m_actions[action] : nullptr;
}

// Relies on the enumerators from first onwards being consecutive and does no range check: first +
// count must not go past Action_Count. Reordering Action_e can therefore change what the shape and
// condition lists hold.
QVector<QAction *> CKelvoModule::ActionRange(Action_e first, int count) const
{
    QVector<QAction *> actions;
    for (int i = 0; i < count; ++i)
        actions.append(m_actions[first + i]);
    return actions;
}

QVector<QAction *> CKelvoModule::GetShapeActions() const
{
    return ActionRange(Action_Region, kShapeCount);
}

QVector<QAction *> CKelvoModule::GetBCTypeActions() const
{
    return ActionRange(Action_Wall, kBCTypeCount);
}

CDockWidget *CKelvoModule::GetDock(KelvoDock_e dock) const
{
    return dock >= 0 && dock < KelvoDock_Count ? m_kelvoDocks[dock].data() : nullptr;
}

// Shows everything and then hides what the simulation's mode does not offer. Without a Kelvo
// simulation, or before Initialize, the whole interface is hidden instead.
void CKelvoModule::ShowUi(qint64 simulationId)
{
    const CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    if (!simulation || !m_actions[Action_Surface]) {
        HideUi();
        return;
    }
    for (QMenu *menu : GetMenus()) {
        menu->menuAction()->setVisible(true);
        menu->update();
    }
    for (QToolBar *toolBar : GetToolBars())
        toolBar->setVisible(true);
    for (QAction *action : GetToolBarToggleActions())
        action->setVisible(true);
    // Brings back actions that an earlier simulation in the other mode had hidden. It has to come
    // before the mode rules below, which it would otherwise undo.
    for (QAction *action : m_actions)
        action->setVisible(true);
    const QList<QAction *> offered = GetSimulationMaskActions(simulationId);
    // Each toggle is set either way, so those of a run directory disappear again when a set-up
    // simulation is shown.
    for (QAction *toggle : qAsConst(m_categoryToggles))
        toggle->setVisible(offered.contains(toggle));

    const bool setUp = simulation->GetMode() == CKelvoSimulation::kSetUpMode;
    for (Action_e runOnly : {Action_CoordinateSurface, Action_ISOSurface, Action_ExtremePoint})
        m_actions[runOnly]->setVisible(!setUp);
    m_actions[Action_Streamlines]->setVisible(true);
    for (Action_e setUpOnly : {Action_Envelope, Action_Body, Action_Formation, Action_Integrator, Action_ForceOverlap})
        m_actions[setUpOnly]->setVisible(setUp);
    // The buttons sit in the toolbar through actions of their own, so hiding the entries in
    // m_actions does not hide them.
    if (m_bcButtonAction)
        m_bcButtonAction->setVisible(setUp);
    if (m_phantomButtonAction)
        m_phantomButtonAction->setVisible(setUp);
}

// Sets what can be used, where ShowUi sets what can be seen. It depends on the selection and the
// run state, so it has to run again when either changes.
void CKelvoModule::UpdateActions(qint64 viewerId, qint64 simulationId)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    if (!simulation || !m_actions[Action_Surface]) {
        HideUi();
        return;
    }
    const SelectableList selected =
        CSelectableManager::Instance()->GetSelectedSelectables(viewerId, simulationId, -1);
    const QVector<qint64> kinds = CSelectableManager::GetDistinctMasks(selected);
    // True when the whole selection is of one face kind, however many are selected: two zones
    // pass, a zone together with a mask 16 selectable does not.
    const bool oneFaceKind = kinds.size() == 1 && IsKelvoFaceKind(kinds.first());
    const bool setUp = simulation->GetMode() == CKelvoSimulation::kSetUpMode;
    const bool running = simulation->IsRunning();

    const auto enable = [this](std::initializer_list<Action_e> actions, bool enabled) {
        for (Action_e action : actions)
            m_actions[action]->setEnabled(enabled);
    };
    enable({Action_Surface}, oneFaceKind);
    enable({Action_CoordinateSurface, Action_ISOSurface, Action_ExtremePoint}, !setUp);
    enable({Action_Streamlines, Action_Solver}, true);
    // The comparison with a one-entry list asks for zones and nothing else; an empty selection
    // fails.
    enable({Action_Envelope}, setUp && kinds == QVector<qint64>{CKelvoItem::kZoneType});
    enable({Action_Body, Action_Formation, Action_Integrator}, setUp);
    // An overlap takes exactly two selectables, both of the same face kind.
    enable({Action_ForceOverlap}, setUp && oneFaceKind && selected.size() == 2);
    for (QAction *shape : GetShapeActions())
        shape->setEnabled(setUp);
    for (QAction *type : GetBCTypeActions())
        type->setEnabled(setUp && oneFaceKind);
    // The model has no pressure-inlet condition to store.
    m_actions[Action_PressureInlet]->setEnabled(false);
    enable({Action_Modify}, simulation->CanActivateSelection(viewerId));
    // The fallback 0 avoids reading from an empty list when nothing is selected; the size test
    // below then keeps Unify disabled.
    const qint64 firstKind = kinds.value(0, 0);
    enable({Action_Unify}, setUp && selected.size() == 1 &&
                               (firstKind == CKelvoItem::kZoneType || firstKind == CKelvoItem::kBodyType ||
                                firstKind == CKelvoItem::kFormationType));
    enable({Action_PossibleForceOverlap, Action_SolutionInterpolation, Action_Sweep, Action_StartRun,
            Action_ImportPlot3D, Action_ImportSimulation, Action_ImportGlobalLog, Action_ExportInputFile,
            Action_ExportPartialInputFile, Action_ExportSimulation},
           setUp);
    enable({Action_StopRun, Action_RunInstructions}, setUp && running);
    if (m_bcButton)
        m_bcButton->setEnabled(setUp && oneFaceKind);
    if (m_phantomButton)
        m_phantomButton->setEnabled(setUp);
    m_actions[Action_StartRun]->setIcon(QIcon(running ? kKelvoRunningIcon : kKelvoStartIcon));
}

// Adds to a menu the caller owns. The actions are the shared ones from the toolbars and menus, so
// their enabled state carries over.
void CKelvoModule::FillContextMenu(QMenu *menu, qint64 simulationId)
{
    if (!menu || !m_actions[Action_Surface] || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    menu->addAction(m_actions[Action_Modify]);
    menu->addSeparator();
    // These two are left out when disabled, while the entries below are added regardless.
    // UpdateActions must have run for the current selection, or the choice rests on an older one.
    for (Action_e optional : {Action_Unify, Action_Body}) {
        if (m_actions[optional]->isEnabled()) {
            menu->addAction(m_actions[optional]);
            menu->addSeparator();
        }
    }
    if (m_bcMenu)
        menu->addMenu(m_bcMenu);
    for (Action_e entry : {Action_Envelope, Action_Surface, Action_CoordinateSurface, Action_ISOSurface,
                           Action_Integrator, Action_Streamlines, Action_Vertex, Action_ExtremePoint})
        menu->addAction(m_actions[entry]);
    menu->addSeparator();
}

QList<QAction *> CKelvoModule::GetMaskActions() const
{
    return m_categoryToggles;
}

QList<QAction *> CKelvoModule::GetSimulationMaskActions(qint64 simulationId) const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    QList<QAction *> offered;
    // at() must not be given an index past the end, so nothing is offered unless the full set of
    // toggles has been made.
    if (!simulation || m_categoryToggles.size() != kCategoryCount)
        return offered;
    for (int bit : kKelvoSetUpToggleBits)
        offered.append(m_categoryToggles.at(bit));
    // Set-up mode ends with 12 toggles; other modes go on to all 20.
    if (simulation->GetMode() != CKelvoSimulation::kSetUpMode) {
        for (int bit : kKelvoRunToggleBits)
            offered.append(m_categoryToggles.at(bit));
    }
    return offered;
}

// Gives 11 masks in set-up mode and 19 otherwise, in display order. An unknown simulation gives an
// empty list.
QVector<qint64> CKelvoModule::GetCategoryMasks(qint64 simulationId) const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    QVector<qint64> masks;
    if (!simulation)
        return masks;
    for (qint64 mask : kKelvoSetUpCategoryMasks)
        masks.append(mask);
    if (simulation->GetMode() != CKelvoSimulation::kSetUpMode) {
        for (qint64 mask : kKelvoRunCategoryMasks)
            masks.append(mask);
    }
    return masks;
}

QString CKelvoModule::GetCategoryName(qint64 mask) const
{
    // Names and icons are stored by bit index, so mask 16 reads entry 4. A mask outside the list
    // gives an empty name.
    const int bit = GetBitIndex(mask);
    return bit >= 0 && bit < m_categoryNames.size() ? m_categoryNames.at(bit) : QString();
}

QIcon CKelvoModule::GetCategoryIcon(qint64 mask) const
{
    const int bit = GetBitIndex(mask);
    return bit >= 0 && bit < m_categoryIcons.size() ? m_categoryIcons.at(bit) : QIcon();
}

QString CKelvoModule::GetItemTypeText(int itemKind) const
{
    switch (itemKind) {
    case 0:
        return tr("Zone");
    case 1:
        return tr("Body");
    case 2:
        return tr("Collar");
    case 3:
        return tr("Phantom");
    case 4:
        return tr("Formation");
    case 5:
        return tr("Forcing");
    case 6:
        return tr("Log");
    case 7:
        return tr("Integrator");
    case 8:
        return tr("Vertex");
    default:
        return tr("Unknown");
    }
}

bool CKelvoModule::CanSaveSimulation(qint64 simulationId) const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    return simulation && simulation->GetMode() == CKelvoSimulation::kSetUpMode;
}

bool CKelvoModule::CanSaveSimulationAs(qint64 simulationId) const
{
    return CanSaveSimulation(simulationId);
}

// Not simply the opposite of CanSaveSimulation: both are false when the id belongs to no Kelvo
// simulation.
bool CKelvoModule::HasSimulationActions(qint64 simulationId) const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    return simulation && simulation->GetMode() != CKelvoSimulation::kSetUpMode;
}

void CKelvoModule::SlotModify()
{
    if (ISimulation *simulation = GetActiveSimulation())
        simulation->ActivateSelection(GetActiveViewerId());
}

// Refreshes just the run actions, without looking at the selection. The actions must exist, which
// the calling slot tests.
void CKelvoModule::ShowRunState(bool running)
{
    m_actions[Action_StartRun]->setIcon(QIcon(running ? kKelvoRunningIcon : kKelvoStartIcon));
    m_actions[Action_StopRun]->setEnabled(running);
    m_actions[Action_RunInstructions]->setEnabled(running);
}

// The signal comes from the shared manager, so changes of other simulations and other modules
// arrive here too and are ignored. A Kelvo simulation in the background gets its run state from
// UpdateActions when that next runs for it.
void CKelvoModule::SlotSimulationProcessStateChanged(qlonglong simulationId, QProcess::ProcessState state)
{
    const ISimulation *simulation = GetActiveSimulation();
    if (!simulation || simulation->GetSimulationId() != simulationId || simulation->GetModuleId() != GetId() ||
        !m_actions[Action_StartRun])
        return;
    // QProcess::Starting counts as running, so Stop is available before the process is fully up.
    ShowRunState(state != QProcess::NotRunning);
}
