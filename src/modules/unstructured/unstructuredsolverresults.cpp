// The unstructured solver simulation's result steps: the shared
// unstructured result operations, the full reload that keeps what the views
// show, and the loading of a numbered CGNS series.

#include "modules/unstructured/unstructuredsolverresultseries.h"
#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/analysisstate.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "frame/restartfile.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/solverfiles/model/recordscopes.h"
#include "modules/unstructured/unstructuredresults.h"
#include "solution/variables/variablemanager.h"

#include <QScopedValueRollback>

namespace
{
// Coordinate surfaces, ISO surfaces and extreme points are made again from
// the kept display states.
const qint64 kRebuiltDerivedMasks[] = {4, 8, 16};
} // namespace

bool CUnstructuredSolverSimulation::LoadResultSeries(const QStringList &files, const QString &stepName, qint64 timeCode)
{
    return UnstructuredResults::LoadResultSeries(*this, files, stepName, timeCode);
}

bool CUnstructuredSolverSimulation::LoadNewTimeSteps()
{
    return UnstructuredResults::LoadNewTimeSteps(*this);
}

bool CUnstructuredSolverSimulation::RescanResults()
{
    return UnstructuredResults::RescanResults(*this);
}

bool CUnstructuredSolverSimulation::ReloadData(bool recreateDerived, bool full)
{
    return UnstructuredResults::ReloadData(*this, recreateDerived, full);
}

bool CUnstructuredSolverSimulation::ReloadResultsKeepingDisplay()
{
    const qint64 simulationId = GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    CSelectableManager *selectables = CSelectableManager::Instance();
    const QList<qint64> viewers = simulations->GetViewersOfSimulation(simulationId);
    QList<QByteArray> states;
    for (qint64 viewerId : viewers)
        states.append(WriteDisplayState(viewerId));
    const QByteArray filterBytes = SaveDataFilterBytes();
    const QByteArray analyzeBytes = SaveAnalyzeItemBytes();

    for (qint64 viewerId : viewers) {
        for (qint64 mask : kRebuiltDerivedMasks) {
            const SelectableList derived = selectables->GetSelectables(viewerId, simulationId, mask, false);
            for (ISelectable *selectable : derived)
                selectables->DeleteSelectable(selectable, true);
        }
    }
    // The items go without their requests: the blocks come back under the
    // same ids, and only the requests of those that do not are dropped.
    QVector<qint64> removedIds;
    for (const CItem *item : GetItemsOfKind(-1))
        removedIds.append(item->GetItemId());
    {
        // Through the override, so kinds a simulation keeps over a reload stay.
        const QScopedValueRollback<bool> keepRequests(m_keepItemRequests, true);
        RemoveItemsOfKind(-1);
    }
    ClearTimeSteps();

    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, true);
    const bool rescanned = RescanResults();
    bool ok = ReloadData(true, false);
    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, false);
    for (qint64 id : qAsConst(removedIds)) {
        if (!GetItem(id, -1))
            RecordScopes::RemoveItemRequests(GetSolverRecord(), id);
    }

    CVariableManager::Instance()->RemoveStaleFileVariables(simulationId);
    RestoreDataFilterBytes(filterBytes, simulations->GetViewerIds(), RestartFile::kVersion);
    RestoreAnalyzeItemBytes(analyzeBytes, RestartFile::kVersion);
    if (ok) {
        for (int n = 0; n < viewers.size(); ++n) {
            if (!ReadDisplayState(states.at(n), viewers.at(n), RestartFile::kVersion)) {
                ok = false;
                break;
            }
        }
    }
    // Results that could not be read again leave the simulation without
    // items: the caller has to tell the user.
    return ok && rescanned;
}

bool LoadCgnsResultSeries(CUnstructuredSolverSimulation &simulation, const QMap<qint64, QString> &timeToFile,
                          bool movingGrid, const QMap<QString, bool> &wallFlags)
{
    if (timeToFile.isEmpty())
        return false;
    simulation.SetResultsLoaded(true);
    const QString firstFile = timeToFile.first();

    if (!UnstructuredResults::CheckGridFileBCNames(firstFile, &simulation))
        return false;
    const QMap<qint64, qint64> blocks =
        simulation.ImportGridBoundaries(firstFile, firstFile, QSet<QString>(), wallFlags);
    if (blocks.isEmpty())
        return false;

    UnstructuredResults::SetMovingGrid(simulation, movingGrid);
    UnstructuredResults::LoadSeriesSteps(simulation, timeToFile, blocks, movingGrid);
    UnstructuredResults::ShowFirstTime(simulation);
    return true;
}
