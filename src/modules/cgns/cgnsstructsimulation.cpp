/*
 * Turns the path of a structured CGNS file into a loaded simulation in two stages.
 * ReadStructuredCgnsFile probes the file, collects its grid record and the matching files of its
 * series, and reports failure through the error text of the returned data. LoadCgnsData takes that
 * data, adjusts the grid record, lets the inherited LoadData build the grids, and only then adds
 * time steps, flow variables, boundary conditions and convergence items. LoadDataFiles joins both
 * stages for a reload and asks for a path when the stored one is gone. Both stages also write to
 * the process-wide format caches.
 */
#include "modules/cgns/cgnsstructsimulation.h"

#include "core/debuglog.h"
#include "core/filequestion.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridfiledescriptor.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridformat.h"
#include "modules/plot3d/block.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{
const char *const kStructuredCgnsTitle = "CGNS (Structured)";

QString TranslatedCgnsText(const char *text)
{
    return QCoreApplication::translate("CCgnsStructSimulation", text);
}

// Spares the grid and solution readers probing the file again.
void StoreStructuredCgnsFormat(const QString &path, bool withSolutionCache)
{
    // The grid code is stored in either case. Candidates of a series pass false, since they may
    // still be rejected; those accepted get their solution code when LoadCgnsData goes through
    // timeStepFiles.
    CGridFileCaches::Instance()->StoreFormatCode(path, GridFormat_StructuredCgns);
    if (withSolutionCache)
        CSolutionFileCaches::Instance()->StoreFormatCode(path, SolutionFormat_StructuredCgns);
}

QVector<IVector3D> ZoneSizesAsVectors(const QVector<std::array<qint64, 3>> &sizes)
{
    QVector<IVector3D> result;
    result.reserve(sizes.size());
    for (const auto &size : sizes)
        result.append(IVector3D(size[0], size[1], size[2]));
    return result;
}

// Gives the indices 0 to count - 1, so three blocks yield 0, 1, 2 and a count of zero yields an
// empty list.
QVector<qint64> BlockPositions(int count)
{
    QVector<qint64> positions;
    positions.reserve(count);
    for (int p = 0; p < count; ++p)
        positions.append(p);
    return positions;
}
} // namespace

SStructuredCgnsData ReadStructuredCgnsFile(const QString &path)
{
    SStructuredCgnsData data;
    data.path = path;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        data.error = TranslatedCgnsText("The selected CGNS file does not exist.");
        return data;
    }

    const SStructuredCgnsSummary summary = InspectStructuredCgnsFile(path);
    // A file no CGNS reader opens must not be stamped as CGNS in the
    // process-wide format caches.
    if (!summary.opened) {
        data.error = TranslatedCgnsText("Failed to read the structured CGNS grid.");
        return data;
    }
    // Both dimensions must be at least 3, so a surface grid with cell dimension 2 in 3-D space is
    // refused. A cell dimension below 1 skips this test and is left to the checks of the record
    // and the zones further down.
    if (summary.cellDim >= 1 && (summary.cellDim < 3 || summary.physDim < 3)) {
        data.error = TranslatedCgnsText("This CGNS file is %1-D (CellDimension %1, PhysicalDimension %2). "
                                        "The structured CGNS reader supports 3-D grids only.")
                         .arg(summary.cellDim)
                         .arg(summary.physDim);
        return data;
    }

    StoreStructuredCgnsFormat(path, true);
    data.gridRecord = DescribeDataFile(path);
    if (!data.gridRecord.GetBool(QStringLiteral("IsValid"), true)) {
        data.error = TranslatedCgnsText("Failed to read the structured CGNS grid.");
        return data;
    }
    data.blockDims = data.gridRecord.ToIVector3DList(
        data.gridRecord.GetInt64List(QStringLiteral("GridDimList"), QVector<qint64>()));
    if (data.blockDims.isEmpty()) {
        data.error = TranslatedCgnsText("The structured CGNS file has no zones.");
        return data;
    }
    // One index for each entry of blockDims, in the same order, which selects every zone of the
    // file.
    data.gridRecord.SetInt64List(QStringLiteral("FileIndexList"), BlockPositions(data.blockDims.size()),
                                 QVector<qint64>());

    QStringList skipped;
    if (data.gridRecord.GetBool(QStringLiteral("IsTransient"), true)) {
        const QStringList files = data.gridRecord.GetStringList(QStringLiteral("TransientFileList"), QStringList());
        const QVector<qint64> codes =
            data.gridRecord.GetInt64List(QStringLiteral("TransientTimeCodeList"), QVector<qint64>());
        const QString chosen = info.absoluteFilePath();
        // Stopping at the shorter list leaves out a file without a time code. Names and codes are
        // appended in pairs, so timeStepFiles and timeCodes keep equal lengths.
        for (int i = 0; i < files.size() && i < codes.size(); ++i) {
            const QString &file = files[i];
            // The path is compared as given and in absolute form, so the chosen file is recognised
            // even if the series lists it differently. It is accepted without being inspected a
            // second time.
            const bool isChosen = file == path || QFileInfo(file).absoluteFilePath() == chosen;
            if (!isChosen) {
                StoreStructuredCgnsFormat(file, false);
                const SStructuredCgnsSummary other = InspectStructuredCgnsFile(file);
                // The vectors are compared element by element, so the same block sizes in another
                // zone order also count as different. With a fixed grid this matters because one
                // set of blocks serves all steps.
                if (ZoneSizesAsVectors(other.sizes) != data.blockDims)
                    continue;
                if (other.fieldNames != summary.fieldNames) {
                    skipped.append(QFileInfo(file).fileName());
                    continue;
                }
            }
            data.timeStepFiles.append(file);
            data.timeCodes.append(codes[i]);
        }
    }
    if (!skipped.isEmpty()) {
        data.warning = TranslatedCgnsText("%1 file(s) in this time series were skipped because their FlowSolution "
                                          "field list differs from '%2': %3.")
                           .arg(skipped.size())
                           .arg(info.fileName(), skipped.join(QStringLiteral(", ")));
        CDebugLog::Instance()->Log(QStringLiteral("CGNS (Structured): %1").arg(data.warning), 0);
    }
    data.isTimeSeries = data.timeStepFiles.size() >= 2;
    if (!data.isTimeSeries) {
        // The code has to be taken before the two lists are overwritten below. One accepted file
        // with code 12 gives 12, a code of -1 is raised to 0, and no accepted file gives 0; in
        // each case timeCodes then becomes the single entry -1.
        data.singleTimeCode = data.timeStepFiles.size() == 1 ? std::max<qint64>(data.timeCodes.first(), 0) : 0;
        data.timeStepFiles = QStringList{path};
        data.timeCodes = QVector<qint64>{-1};
    }
    return data;
}

CCgnsStructSimulation::CCgnsStructSimulation()
    : TCgnsSimulation<CPlot3DSimulation>(kModuleId, kConvergenceItemKind, kConvergenceSelectableType)
{
}

SCgnsReferenceState CCgnsStructSimulation::GetCgnsReferenceState(const QString &path) const
{
    // The leading :: picks the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    return ::GetCgnsReferenceState(path);
}

QVector<SCgnsConvergenceHistory> CCgnsStructSimulation::GetCgnsConvergenceHistories(const QString &path) const
{
    return ::GetCgnsConvergenceHistories(path);
}

bool CCgnsStructSimulation::LoadCgnsData(const SStructuredCgnsData &data, bool movingGrid)
{
    if (!data.error.isEmpty())
        return false;
    CDataPack gridRecord = data.gridRecord;
    // A moving grid needs a series, so a request for one is dropped for a single file.
    // LoadDataFiles passes this member back in, so the outcome also decides how later reloads
    // treat the grid.
    m_movingGrid = data.isTimeSeries && movingGrid;
    // With a fixed grid even a series is described to the loader as one file that is not
    // transient. It then sees just the chosen file's grid, and the series steps are added after
    // loading.
    gridRecord.SetBool(QStringLiteral("IsTransient"), m_movingGrid, true);
    gridRecord.SetStringList(QStringLiteral("TransientFileList"),
                             m_movingGrid ? data.timeStepFiles : QStringList{data.path}, QStringList());
    gridRecord.SetInt64List(QStringLiteral("TransientTimeCodeList"),
                            m_movingGrid ? data.timeCodes : QVector<qint64>{-1}, QVector<qint64>());
    for (const QString &file : data.timeStepFiles)
        StoreStructuredCgnsFormat(file, true);

    SetString(QStringLiteral("GridFile"), data.path, QString());
    SetStringList(QStringLiteral("GridFileList"), QStringList{data.path}, QStringList());
    SetInt64List(QStringLiteral("GridFileIndexList"), BlockPositions(data.blockDims.size()), QVector<qint64>());

    SetReferenceState(GetCgnsReferenceState(data.path));
    if (GetReferenceState().angleOfAttack.isSet)
        SetDouble(QStringLiteral("AngleOfAttack"), GetReferenceState().angleOfAttack.value, 999999.0);

    // LoadData receives a solution record marked as not valid; the flow fields come in later
    // through RegisterFlowVariables.
    CDataPack solutionRecord;
    solutionRecord.SetBool(QStringLiteral("IsValid"), false, true);
    LoadConvergenceHistories(data);

    const qint64 simulationId = GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The ids must be gathered before LoadData adds selectables, because RefreshNewSelectables
    // tells new from old by this set alone. If no viewer shows the simulation yet, the set stays
    // empty and everything found later counts as new.
    QSet<qint64> oldSelectableIds;
    const QList<qint64> viewers = simulations->GetViewersOfSimulation(simulationId);
    for (qint64 viewerId : viewers) {
        const SelectableList selectables = CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId);
        for (const ISelectable *selectable : selectables)
            oldSelectableIds.insert(selectable->GetSelectableId());
    }

    const bool loaded = LoadData(gridRecord, solutionRecord, QList<CDataPack>(), m_movingGrid, false);
    if (loaded) {
        if (!m_movingGrid) {
            // One grid, a solution per step: the steps come from the series;
            // a single file is one step.
            const QVector<qint64> codes = data.isTimeSeries ? data.timeCodes : QVector<qint64>{data.singleTimeCode};
            // The code serves as the time value too: a series with codes 10 and 20 gets steps at
            // times 10.0 and 20.0, and a single file without a usable code gets one step at 0.0.
            for (qint64 code : codes)
                AddTimeStep(double(code), code);
            const double firstTime = GetTimeAtStep(0.0);
            for (qint64 viewerId : simulations->GetViewersOfSimulation(simulationId)) {
                // Only a viewer whose time reads -1.0 is moved to the first step; any other keeps
                // the time it was showing, as on a reload.
                if (simulations->GetSimulationTime(viewerId, simulationId, true) == -1.0)
                    simulations->SetSimulationTime(viewerId, simulationId, firstTime);
            }
            simulations->SlotSimulationTransientChanged(simulationId);
        }
        RegisterFlowVariables(data.timeStepFiles, data.timeCodes, data.blockDims);
        ReadBoundaryConditions(data);
        RefreshNewSelectables(oldSelectableIds);
        UpdateConvergenceItems();
    }
    // The name is set even if loading failed, though not for data carrying an error, which
    // returned at the top.
    SetName(QStringLiteral("CGNS"));
    return loaded;
}

void CCgnsStructSimulation::LoadConvergenceHistories(const SStructuredCgnsData &data)
{
    SetConvergenceHistories(GetCgnsConvergenceHistories(data.path));
}

void CCgnsStructSimulation::RefreshNewSelectables(const QSet<qint64> &oldSelectableIds)
{
    const qint64 simulationId = GetSimulationId();
    for (qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId)) {
        const SelectableList selectables = CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId);
        for (ISelectable *selectable : selectables) {
            const qint64 mask = selectable->GetMask();
            // Selectables known before the load keep their visibility, so a reload does not hide
            // faces or blocks that were being shown.
            if ((mask == CBlock::kFaceMask || mask == CBlock::kBlockMask)
                && !oldSelectableIds.contains(selectable->GetSelectableId()))
                selectable->SetVisible(false, false);
        }
        // Runs over all selectables of the viewer, old ones included, since their drawables may
        // still show the data from before the load.
        for (ISelectable *selectable : selectables)
            selectable->InvalidateDrawables();
    }
}

bool CCgnsStructSimulation::LoadDataFiles()
{
    QString path = GetString(QStringLiteral("GridFile"), QString());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QString folder = GetString(QStringLiteral("Directory"), QString());
        // The dialog starts in "Directory" or, failing that, in the folder of the missing file: a
        // lost /runs/a.cgns opens it in /runs.
        if (folder.isEmpty() && !path.isEmpty())
            folder = QFileInfo(path).absolutePath();
        SPromptFiles request;
        request.mode = PromptFile_Open;
        request.title = TranslatedCgnsText("Select CGNS File");
        request.directory = folder;
        request.filter = TranslatedCgnsText("CGNS Files (*.cgns);;All Files (*)");
        path = FileQuestion::AskOne(this, request);
        // Cancelling ends the reload before the simulation has been touched. An error in the read
        // data does the same further down, as LoadCgnsData has not run by then.
        if (path.isEmpty())
            return false;
    }
    const SStructuredCgnsData data = ReadStructuredCgnsFile(path);
    const QString title = TranslatedCgnsText(kStructuredCgnsTitle);
    if (!data.error.isEmpty()) {
        Prompt::Critical(this, title, data.error);
        return false;
    }
    if (!data.warning.isEmpty()) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = title;
        message.text = data.warning;
        Prompt::Message(this, message);
    }
    return LoadCgnsData(data, m_movingGrid);
}
