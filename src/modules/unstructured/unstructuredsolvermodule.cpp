#include "modules/unstructured/unstructuredsolvermodule.h"

#include "core/simulation.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

CUnstructuredSolverModule::CUnstructuredSolverModule(int id, const QString &name) : CUnstructuredModule(id, name)
{
}

void CUnstructuredSolverModule::CreateSolverActions()
{
    m_solver = CreateAction(QStringLiteral(":/Icons/solver.png"), tr("Solver..."), QString());
    connect(m_solver, &QAction::triggered, this, &CUnstructuredSolverModule::SlotSolver);
    // The run commands are connected by the run control.
    m_startRun = CreateAction(QStringLiteral(":/Icons/start.ico"), tr("Start Run..."), QString());
    m_stopRun = CreateAction(QStringLiteral(":/Icons/stop.ico"), tr("Stop Run"), QString());
    m_logToggle = CreateAction(QStringLiteral(":/Icons/log.png"), tr("Log Files"), QString());
    m_logToggle->setCheckable(true);
    m_logToggle->setChecked(true);

    m_importStarCD = new QAction(tr("STAR CD..."), this);
    connect(m_importStarCD, &QAction::triggered, this, &CUnstructuredSolverModule::SlotImportStarCD);
    m_importActions.prepend(m_importStarCD);
    m_exportInputFile = new QAction(tr("Input File..."), this);
    m_exportActions.append(m_exportInputFile);
}

void CUnstructuredSolverModule::CreateSolverMenus()
{
    QMenu *menu = CreateMenu(tr("Simulation"));
    menu->addAction(m_solver);
    menu->addSeparator();
    menu->addAction(m_startRun);
    menu->addAction(m_stopRun);
}

void CUnstructuredSolverModule::CreateSolverToolBars()
{
    CreateToolBar(tr("Run Toolbar"), Qt::TopToolBarArea, tr("Run"))->addActions({m_stopRun, m_startRun});
}

QList<QAction *> CUnstructuredSolverModule::GetCommandActions() const
{
    return CUnstructuredModule::GetCommandActions() << m_solver << m_startRun << m_stopRun;
}

QVector<qint64> CUnstructuredSolverModule::GetCategoryMasks(qint64 simulationId) const
{
    QVector<qint64> masks = CUnstructuredModule::GetCategoryMasks(simulationId);
    if (!masks.isEmpty())
        masks.append(GetLogKindBit());
    return masks;
}

QString CUnstructuredSolverModule::GetItemTypeText(int itemKind) const
{
    if (itemKind != GetBlockItemKind() && itemKind == GetLogItemKind())
        return tr("Log");
    return CUnstructuredModule::GetItemTypeText(itemKind);
}

void CUnstructuredSolverModule::SlotSolver()
{
    if (ISimulation *simulation = ActiveSimulation())
        ShowSolverDock(simulation->GetSimulationId());
}

void CUnstructuredSolverModule::SlotImportStarCD()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    simulation->BeginChange();
    ImportStarCD(simulation);
    simulation->EndChange(false);
}
