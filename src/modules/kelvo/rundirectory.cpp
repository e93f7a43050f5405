// The Kelvo run directory the solver is started in, its data read again
// while the solver writes, and the zones' grids written as one PLOT3D grid
// file.

#include "modules/kelvo/kelvosimulation.h"

#include "core/analysisstate.h"
#include "core/filequestion.h"
#include "core/selectableinterface.h"
#include "core/services/memorymanager.h"
#include "core/services/process.h"
#include "frame/restartfile.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/itemgridexport.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
// Binary, double precision, 3-D, multi-block, 4-byte record markers.
constexpr int kZoneGridFormat = 2;
// A steady grid serves every time; a series gives its first level.
constexpr double kZoneGridTime = 0.0;

// Makes the sub-directory one level below the run directory when missing.
bool EnsureRunSubdirectory(const QString &runDirectory, const QString &name)
{
    const QString path = runDirectory + QDir::separator() + name;
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path);
}

// The time-step table as it was, to put back when a reload fails.
struct SKeptTimeStep
{
    double time;
    qint64 code;
};

QVector<SKeptTimeStep> KeepTimeSteps(const ISimulation &simulation)
{
    QVector<SKeptTimeStep> steps;
    for (qint64 step = 1; step <= simulation.GetTimeStepCount(); ++step)
        steps.append({simulation.GetTimeAtStep(double(step)), qint64(simulation.GetTimeCodeAtStep(double(step)))});
    return steps;
}

// Unloads the values of the simulation's registered solutions that nobody
// holds; they are read from their files again when asked for.
void UnloadIdleSolutionValues(qint64 simulationId)
{
    CSolutionManager *solutions = CSolutionManager::Instance();
    QVector<qint64> memoryIds;
    for (const qint64 solutionId : solutions->GetSimulationRecord(simulationId).allSolutionIds()) {
        const ISolution *solution = solutions->PeekSolution(solutionId);
        // A solution never made ready has no values and no memory item.
        const qint64 memoryId = solution ? solution->GetMemoryItemId() : -1;
        if (memoryId > 0)
            memoryIds.append(memoryId);
    }
    CMemoryManager::Instance()->UnloadIdleItems(memoryIds);
}
} // namespace

QString CKelvoSimulation::GetRunDirectory() const
{
    const QString directory = GetWorkingDirectory();
    return directory.isEmpty() ? QString() : QDir::cleanPath(QDir(directory).absolutePath());
}

bool CKelvoSimulation::PrepareRunDirectory(bool setProcessDirectory)
{
    // Without a run directory the run would land in whatever directory the
    // program was started from.
    const QString directory = GetRunDirectory();
    if (directory.isEmpty() || !PrepareRunDirectoryAt(directory))
        return false;
    if (setProcessDirectory) {
        if (auto *process = dynamic_cast<CProcess *>(GetProcess()))
            process->SetWorkingDirectory(directory);
    }
    return true;
}

bool CKelvoSimulation::PrepareRunDirectoryAt(const QString &directory)
{
    if (!EnsureRunSubdirectory(directory, QStringLiteral("restart")) ||
        !EnsureRunSubdirectory(directory, QStringLiteral("backup")))
        return false;
    const QString inputFile = directory + QDir::separator() + QStringLiteral("input_file");
    return ExportInputFile(inputFile, 0, {}, true, false);
}

bool CKelvoSimulation::ExportZoneGrids(qint64 viewerId, const QString &path, bool selectedOnly)
{
    QVector<qint64> zoneIds;
    if (selectedOnly && viewerId != -1) {
        const QList<ISelectable *> selected = CSelectableManager::Instance()->GetSelectedSelectables(
            viewerId, GetSimulationId(), CKelvoItem::kZoneType);
        for (const ISelectable *selectable : selected) {
            if (!zoneIds.contains(selectable->GetItemId()))
                zoneIds.append(selectable->GetItemId());
        }
    }
    if (zoneIds.isEmpty())
        zoneIds = GetItemIdsOfKind(CKelvoItem::kZoneKind);
    if (zoneIds.isEmpty())
        return false;

    QString target = path;
    if (target.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = QCoreApplication::translate("CKelvoSimulation", "Select grid file");
        request.filter = QCoreApplication::translate("CKelvoSimulation", "All Files (*)");
        target = FileQuestion::AskOne(this, request);
        if (target.isEmpty())
            return false;
    }
    if (QFileInfo(target).suffix().isEmpty())
        target = QStringLiteral("%1.x").arg(target);
    return ExportItemGrids(GetSimulationId(), target, zoneIds, kZoneGridFormat, kZoneGridTime, true);
}

bool CKelvoSimulation::ReloadRunData()
{
    const qint64 simulationId = GetSimulationId();
    // The replaced run's values would otherwise stay loaded through the
    // snapshots below and until its registrations go with its items, beside
    // the new ones the import makes.
    UnloadIdleSolutionValues(simulationId);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Put back once the run is read again, or by a failed import's rollback:
    // nothing below changes them before the rollback would take its own.
    SKelvoViewStates views;
    views.viewers = simulations->GetViewersOfSimulation(simulationId).toVector();
    for (qint64 viewerId : qAsConst(views.viewers))
        views.states.append(WriteDisplayState(viewerId));
    const QByteArray filterBytes = SaveDataFilterBytes();
    const QByteArray analyzeBytes = SaveAnalyzeItemBytes();

    // A merging load would add to the items the import rebuilds, or to
    // those its rollback brings back, instead of replacing them.
    SetMergeLoad(false);
    SetItemIdOffset(0);
    SetImportBaseId(0);
    // The import drops the items itself once the echo is read, and gives
    // them back when a later step fails; only the steps are emptied here,
    // so that steps the solver has since overwritten do not linger.
    const QVector<SKeptTimeStep> keptSteps = KeepTimeSteps(*this);
    ClearTimeSteps();
    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, true);
    bool reloaded = ImportRunDirectory(true, &views);
    if (!reloaded) {
        ClearTimeSteps();
        for (const SKeptTimeStep &step : keptSteps)
            AddTimeStep(step.time, step.code);
        // Items given back are new objects: their result files are
        // registered again.
        RegisterRunFiles(QString(), 0);
    }
    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, false);

    CVariableManager::Instance()->RemoveStaleFileVariables(simulationId);
    // Every filter stays in the view it belonged to.
    const QList<qint64> viewerIds = simulations->GetViewerIds();
    RestoreDataFilterBytes(filterBytes, viewerIds, RestartFile::kVersion);
    RestoreAnalyzeItemBytes(analyzeBytes, RestartFile::kVersion);
    if (!reloaded)
        return false;
    for (int n = 0; n < views.viewers.size(); ++n) {
        if (!ReadDisplayState(views.states.at(n), views.viewers.at(n), RestartFile::kVersion))
            return false;
    }
    return true;
}

bool CKelvoSimulation::LoadAdditionalRunData()
{
    const QStringList previousEcho = m_echoLines;
    if (!ReadGlobalLog(QString())) {
        SetEchoLines(previousEcho);
        return false;
    }
    // From the last time held on, truncated toward zero.
    return RegisterRunFiles(QString(), qint64(GetTimeRange().second));
}
