/*
 * Adapts the PLOT3D module's actions, mask toggles and categories to structured CGNS simulations.
 * Overrides that build on the base class take its result and then remove or add entries, so they
 * depend on what the base delivers and in which order. One checkable toggle, made in Initialize,
 * stands for the convergence kind in the mask actions and supplies the category icon. Whether a
 * simulation gets that kind is decided in HasConvergenceHistory, which ShowUi,
 * GetSimulationMaskActions and GetCategoryMasks all ask.
 */
#include "modules/cgns/cgnsstructmodule.h"

#include "frame/simulationmanager.h"
#include "modules/cgns/cgnsstructsimulation.h"
#include "modules/plot3d/block.h"

#include <QAction>
#include <QMenu>

namespace
{
const char *const kStructuredConvergenceIcon = ":/Icons/plotter.png";
} // namespace

CCgnsStructModule::CCgnsStructModule() : CPlot3DModule(kModuleId, QStringLiteral("CGNS Structured"))
{
}

CPlot3DSimulation *CCgnsStructModule::NewPlot3DSimulation() const
{
    return new CCgnsStructSimulation;
}

void CCgnsStructModule::Initialize()
{
    CPlot3DModule::Initialize();
    // A repeated call runs the base set-up again but keeps the existing toggle, so a pointer
    // already handed out by GetMaskActions still refers to the action in use.
    if (m_convergenceToggle)
        return;
    m_convergenceToggle = CreateAction(QLatin1String(kStructuredConvergenceIcon), tr("Convergence History"), QString());
    m_convergenceToggle->setToolTip(QString());
    m_convergenceToggle->setCheckable(true);
    m_convergenceToggle->setChecked(true);
    m_convergenceToggle->setVisible(false);
}

void CCgnsStructModule::HideUi()
{
    CPlot3DModule::HideUi();
    // The PLOT3D module keeps its FieldView import visible while nothing is
    // active; PLOT3D's own entry serves that, a second one here would not.
    if (QAction *fieldView = ImportFieldViewAction())
        fieldView->setVisible(false);
}

void CCgnsStructModule::HideNeverOfferedActions()
{
    for (QAction *action : {CreateSurfaceAction(), ImportPlot3DAction(), ImportFieldViewAction(), ExportPlot3DAction()}) {
        if (action)
            action->setVisible(false);
    }
}

void CCgnsStructModule::ShowUi(qint64 simulationId)
{
    CPlot3DModule::ShowUi(simulationId);
    // Has to follow the base ShowUi, which may have made these actions visible again.
    HideNeverOfferedActions();
    if (m_convergenceToggle)
        m_convergenceToggle->setVisible(IsOwnSimulation(simulationId) && HasConvergenceHistory(simulationId));
}

bool CCgnsStructModule::CanSaveSimulation(qint64 simulationId) const
{
    Q_UNUSED(simulationId)
    return false;
}

bool CCgnsStructModule::CanSaveSimulationAs(qint64 simulationId) const
{
    Q_UNUSED(simulationId)
    return false;
}

bool CCgnsStructModule::HasSimulationActions(qint64 simulationId) const
{
    Q_UNUSED(simulationId)
    return true;
}

void CCgnsStructModule::UpdateActions(qint64 viewerId, qint64 simulationId)
{
    CPlot3DModule::UpdateActions(viewerId, simulationId);
    if (QAction *createSurface = CreateSurfaceAction()) {
        createSurface->setEnabled(false);
        createSurface->setVisible(false);
    }
}

void CCgnsStructModule::FillContextMenu(QMenu *menu, qint64 simulationId)
{
    // The action is disabled and hidden before the base fills the menu and detached afterwards.
    // QMenu::removeAction does not delete it, so the module can go on using the pointer.
    QAction *createSurface = CreateSurfaceAction();
    if (createSurface) {
        createSurface->setEnabled(false);
        createSurface->setVisible(false);
    }
    CPlot3DModule::FillContextMenu(menu, simulationId);
    // A hidden action would still sit in the menu's action list.
    if (menu && createSurface)
        menu->removeAction(createSurface);
}

bool CCgnsStructModule::HasConvergenceHistory(qint64 simulationId) const
{
    // The cast gives null for a null pointer or a simulation of another class, and the && chain
    // then ends in false before anything is dereferenced.
    const auto *simulation =
        dynamic_cast<const CCgnsStructSimulation *>(CSimulationManager::Instance()->GetSimulation(simulationId));
    return simulation && simulation->GetModuleId() == GetId() && simulation->HasConvergenceHistory();
}

QList<QAction *> CCgnsStructModule::GetMaskActions() const
{
    QList<QAction *> actions = CPlot3DModule::GetMaskActions();
    if (m_convergenceToggle)
        actions.append(m_convergenceToggle);
    return actions;
}

QList<QAction *> CCgnsStructModule::GetSimulationMaskActions(qint64 simulationId) const
{
    QList<QAction *> offered = CPlot3DModule::GetSimulationMaskActions(simulationId);
    // An empty list from the base stays empty, so the convergence toggle is never offered on its
    // own.
    if (offered.isEmpty())
        return offered;
    const QList<QAction *> all = CPlot3DModule::GetMaskActions();
    // Drops whichever toggle the base lists first. The choice is by position, so a new order in
    // the base's mask actions would remove a different one.
    if (!all.isEmpty())
        offered.removeAll(all.first());
    if (m_convergenceToggle && HasConvergenceHistory(simulationId))
        offered.append(m_convergenceToggle);
    return offered;
}

QVector<qint64> CCgnsStructModule::GetCategoryMasks(qint64 simulationId) const
{
    QVector<qint64> masks = CPlot3DModule::GetCategoryMasks(simulationId);
    if (masks.isEmpty())
        return masks;
    masks.removeAll(CBlock::kSurfaceMask);
    if (HasConvergenceHistory(simulationId))
        masks.append(kConvergenceKind);
    return masks;
}

QString CCgnsStructModule::GetCategoryName(qint64 mask) const
{
    if (mask == CBlock::kBoundaryMask)
        return tr("Boundary Conditions");
    // Before Initialize there is no toggle, and the mask falls through to the base's name;
    // GetCategoryIcon follows the same rule.
    if (mask == kConvergenceKind && m_convergenceToggle)
        return tr("Convergence History");
    return CPlot3DModule::GetCategoryName(mask);
}

QIcon CCgnsStructModule::GetCategoryIcon(qint64 mask) const
{
    if (mask == kConvergenceKind && m_convergenceToggle)
        return m_convergenceToggle->icon();
    return CPlot3DModule::GetCategoryIcon(mask);
}
