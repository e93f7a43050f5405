// The PLOT3D data loading: grid, Q and function-file records become blocks
// whose files are registered with the grid and solution managers, the
// time-step table, the free-stream values and the record keys.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/analysisstate.h"
#include "core/debuglog.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QtMath>

#include <cmath>
#include <limits>

namespace
{
// Turns grid, Q and function records into blocks with registered files, time steps and variables.
// LoadData does the work for a fresh load, a reload and an append; ReloadData rebuilds the records
// from the simulation's stored keys through an installable source and calls it. Each record is
// first reduced to files with parallel time codes, and Q headers may then replace those codes as
// times. Outside append mode, blocks that still fit are kept and only files they lack are
// registered, while data filters and analysis items are saved beforehand and restored at the end.
const QString kLoadingFileIndex = QStringLiteral("Grid.FileIndex");
const IVector3D kLowestIndex(1, 1, 1);
// The version the filters and analysis items are restored with.
constexpr double kRestoreVersion = 1.7;

// A function-local static is constructed on first use, so a factory can be installed during static
// initialisation of another source file without depending on the order.
Plot3DRecordSourceFactory &RecordSourceFactory()
{
    static Plot3DRecordSourceFactory factory;
    return factory;
}

// One record's files and their time codes: the series when it is read as a
// series, else the listed files (when allowed) or the one file.
struct SRecordFiles
{
    // The two lists run in parallel: timeCodes[i] belongs to files[i], and -1 marks a file without
    // a code. LoadData indexes both with one counter, so they must stay equal in length.
    QStringList files;
    QVector<qint64> timeCodes;
};

SRecordFiles FilesOf(const CDataPack &record, bool readTransient, bool allowFileList)
{
    SRecordFiles result;
    if (readTransient && record.GetBool(QStringLiteral("IsTransient"), true)) {
        result.files = record.GetStringList(QStringLiteral("TransientFileList"), QStringList());
        // Surplus codes are cut off here and missing ones filled in below: three files with codes
        // 10 and 20 end up with 10, 20, -1.
        result.timeCodes = record.GetInt64List(QStringLiteral("TransientTimeCodeList"), QVector<qint64>())
                               .mid(0, result.files.size());
        // A file without a code has no time.
        while (result.timeCodes.size() < result.files.size())
            result.timeCodes.append(-1);
        return result;
    }
    const QStringList listed =
        allowFileList ? record.GetStringList(QStringLiteral("FileNameList"), QStringList()) : QStringList();
    // The listed files win over FileName. Without a list the result holds exactly one entry,
    // whatever FileName contains.
    result.files = listed.isEmpty() ? QStringList{record.GetString(QStringLiteral("FileName"), QString())} : listed;
    result.timeCodes = QVector<qint64>(result.files.size(), -1);
    return result;
}

struct SFunctionRecord
{
    SRecordFiles files;
    // The number of values in the file decides how many variables are registered; names may be
    // shorter, and LoadData then makes up the rest.
    qint64 valueCount = 0;
    QStringList names;
};

// The solution times a series of Q files carries in its headers, by file
// code. Empty, and the codes stay the times, unless every Q file of the
// series reads a finite time, the times rise with the codes and every grid
// and function file of a series has a code the Q files time.
QHash<qint64, double> HeaderTimesOfSeries(const SRecordFiles &q, const SRecordFiles &grid,
                                          const QList<SFunctionRecord> &functions)
{
    if (q.files.size() < 2)
        return {};
    // The map sorts by code, so the check for rising times below works on code order even when the
    // files are listed in another order.
    QMap<qint64, double> byCode;
    for (int i = 0; i < q.files.size(); ++i) {
        double conditions[4] = {0.0, 0.0, 0.0, 0.0};
        const qint64 code = q.timeCodes.value(i, -1);
        // A missing or repeated code would make the code-to-time lookup ambiguous, so a single
        // such file gives up header times for the whole series.
        if (code < 0 || byCode.contains(code) || !ReadQFileConditions(q.files.at(i), 0, conditions) ||
            !std::isfinite(conditions[3]))
            return {};
        byCode.insert(code, conditions[3]);
    }
    double previous = -std::numeric_limits<double>::infinity();
    for (const double time : qAsConst(byCode)) {
        // Equal times fail as well as falling ones. Codes 100 and 200 with times 0.5 and 1.0 pass;
        // with 0.5 and 0.5 the codes themselves remain the times.
        if (!(time > previous))
            return {};
        previous = time;
    }
    const auto timed = [&byCode](const SRecordFiles &files) {
        // A single file is not a series and needs no matching code, so a steady grid with code -1
        // does not prevent the Q files from using their header times.
        if (files.files.size() < 2)
            return true;
        for (qint64 code : files.timeCodes) {
            if (!byCode.contains(code))
                return false;
        }
        return true;
    };
    if (!timed(grid))
        return {};
    for (const SFunctionRecord &function : functions) {
        if (!timed(function.files))
            return {};
    }
    QHash<qint64, double> times;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        times.insert(it.key(), it.value());
    return times;
}

// The files whose kept levels a reload puts back at their codes. A file whose
// code has a header time is left out: a code cannot give its level that
// time, so it is released and registered afresh at the time its step has.
SRecordFiles RetimedByCode(const QStringList &files, const QVector<qint64> &codes,
                           const QHash<qint64, double> &headerTimes)
{
    SRecordFiles kept;
    for (int i = 0; i < files.size() && i < codes.size(); ++i) {
        if (headerTimes.contains(codes[i]))
            continue;
        kept.files.append(files[i]);
        kept.timeCodes.append(codes[i]);
    }
    return kept;
}
} // namespace

Plot3DRecordSourceFactory InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory factory)
{
    // The former factory is handed back so that a caller can install it again later.
    Plot3DRecordSourceFactory previous = std::move(RecordSourceFactory());
    RecordSourceFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<IPlot3DRecordSource> CreatePlot3DRecordSource()
{
    const Plot3DRecordSourceFactory &factory = RecordSourceFactory();
    // With no factory installed the result is null, which callers have to test; ReloadData logs it
    // and gives up.
    return factory ? factory() : nullptr;
}

qint64 CPlot3DSimulation::FileVariableId(const QString &name) const
{
    const qint64 simulationId = GetSimulationId();
    // An existing variable of this name at location 1 is reused, so loading again or appending
    // keeps its id and does not make a duplicate.
    const qint64 existing = CVariableManager::Instance()->FindVariable(simulationId, name, 1);
    if (existing != -1)
        return existing;
    // The manager owns the variable once registered.
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(1);
    variable->SetBlanking(name == QLatin1String("Hole"));
    variable->SetFlagA(false);
    variable->SetFileVariable(true);
    return variable->GetId();
}

qint64 CPlot3DSimulation::AddBlock(qint64 blockNumber, const IVector3D &nodeCounts)
{
    const qint64 id = CreateItem(0, -1, false, -1, -1, 0);
    CItem *block = GetItem(id, -1);
    if (!block)
        return -1;
    // This index is how a reload finds the block again through FindBlockIdByFileIndex, and how
    // LoadData decides which blocks are no longer listed.
    block->SetInt64(kLoadingFileIndex, blockNumber, -1);
    block->SetDimensions(nodeCounts);
    block->SetDescription(
        QStringLiteral("(%1 x %2 x %3)").arg(nodeCounts.x).arg(nodeCounts.y).arg(nodeCounts.z));
    return id;
}

// The records are taken by value. Return value is true even if every block index was skipped, so a
// caller that needs blocks has to count them afterwards.
bool CPlot3DSimulation::LoadData(CDataPack gridRecord, CDataPack qRecord, QList<CDataPack> functionRecords,
                                 bool readTransient, bool append)
{
    const qint64 simulationId = GetSimulationId();
    const QString gridFileName = gridRecord.GetString(QStringLiteral("FileName"), QString());
    const QVector<qint64> blockIndices = gridRecord.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>());
    const QVector<IVector3D> blockDims =
        gridRecord.ToIVector3DList(gridRecord.GetInt64List(QStringLiteral("GridDimList"), QVector<qint64>()));
    const SRecordFiles grid = FilesOf(gridRecord, readTransient, true);
    DetectGridFormat(gridFileName, true, true);

    const QString qFileName = qRecord.GetString(QStringLiteral("FileName"), QString());
    // A Q record without the IsValid flag counts as valid; an empty file name switches the Q part
    // off, leaving an empty file list that the later loops pass over.
    const bool qCounts = qRecord.GetBool(QStringLiteral("IsValid"), true) && !qFileName.isEmpty();
    const bool q3D = qCounts && IsSolution3DFormat(DetectSolutionFormat(qFileName));
    const SRecordFiles q = qCounts ? FilesOf(qRecord, readTransient, true) : SRecordFiles();

    if (!q.files.isEmpty()) {
        double conditions[4] = {0.0, 0.0, 0.0, 0.0};
        // Only the first Q file sets the free-stream values. An angle of 5 degrees is stored as
        // about 0.0873; a value that is not finite, or a Mach number that is not above zero,
        // leaves the present setting untouched.
        if (ReadQFileConditions(q.files.first(), 0, conditions)) {
            // The header gives the angle in degrees; the record keeps radians.
            if (std::isfinite(conditions[1]))
                SetDouble(QStringLiteral("AngleOfAttack"), qDegreesToRadians(conditions[1]), 999999.0);
            if (std::isfinite(conditions[0]) && conditions[0] > 0.0)
                SetDouble(QStringLiteral("FreeStreamMach"), conditions[0], 999999.0);
        }
    }

    QStringList allFiles = q.files + grid.files;
    QVector<qint64> allCodes = q.timeCodes + grid.timeCodes;
    QList<SFunctionRecord> functions;
    QStringList functionFileNames;
    QList<QStringList> functionNames;
    for (const CDataPack &record : qAsConst(functionRecords)) {
        SFunctionRecord function;
        // Function records do not take FileNameList: outside a series each one stands for its
        // single FileName.
        function.files = FilesOf(record, readTransient, false);
        const QString fileName = record.GetString(QStringLiteral("FileName"), QString());
        function.valueCount = GetSolutionVariableCount(fileName);
        function.names = record.GetStringList(QStringLiteral("VariableNameList"), QStringList());
        allFiles += function.files.files;
        allCodes += function.files.timeCodes;
        functionFileNames.append(fileName);
        functionNames.append(function.names);
        functions.append(function);
    }

    // The position in this list is passed on as the variable's index within the file: X is 0, Y is
    // 1, Z is 2 and Hole, where present, 3. The Q names below work the same way, so reordering
    // either list would bind names to the wrong values.
    QStringList gridVariables{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    if (GetModuleId() != 7)
        gridVariables.append(QStringLiteral("Hole"));
    const QStringList qVariables = q3D ? QStringList{QStringLiteral("R"), QStringLiteral("RU"), QStringLiteral("RV"),
                                                     QStringLiteral("RW"), QStringLiteral("RE")}
                                       : QStringList{QStringLiteral("R"), QStringLiteral("RU"), QStringLiteral("RV"),
                                                     QStringLiteral("RE")};

    // Read before any key changes: the dimensions of the grid loaded so far.
    bool sameDimensions = false;
    if (!GetGridFile().isEmpty()) {
        const QVector<SBlockSize> current = ReadGridDimensions(GetGridFile());
        // Block count and all three sizes of each block must match, in order. One difference makes
        // a load that is not an append drop all items instead of reusing them.
        sameDimensions = current.size() == blockDims.size();
        for (int n = 0; sameDimensions && n < current.size(); ++n)
            sameDimensions = current[n].i == blockDims[n].x && current[n].j == blockDims[n].y &&
                             current[n].k == blockDims[n].z;
    }

    // Q files that carry their solution times give the steps their physical
    // time; the file-name codes stay the steps' codes.
    const QHash<qint64, double> headerTimes = HeaderTimesOfSeries(q, grid, functions);

    // Taken before any item is deleted, because the steps below may remove what filters and
    // analysis items refer to. An append deletes nothing and leaves both empty.
    const QByteArray filterBytes = append ? QByteArray() : SaveDataFilterBytes();
    const QByteArray analyzeBytes = append ? QByteArray() : SaveAnalyzeItemBytes();

    // Updates stay suspended until the matching call with false near the end. There is no return
    // in between, and one added there would have to lift the suspension first.
    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, true);
    CGridManager *grids = CGridManager::Instance();
    CSolutionManager *solutions = CSolutionManager::Instance();
    const QSet<qint64> listedIndices(blockIndices.cbegin(), blockIndices.cend());
    if (!append) {
        ClearTimeSteps();
        if (!sameDimensions)
            DeleteAllItems();
        const QList<CItem *> blocks = GetItemsOfKind(0);
        for (const CItem *block : blocks) {
            // With indices 0 and 2 listed, a simulation holding blocks 0, 1 and 2 loses block 1.
            // The loop runs over its own list of blocks, so removing items does not disturb it.
            if (!listedIndices.contains(block->GetInt64(kLoadingFileIndex, -1)))
                RemoveItem(block->GetItemId(), block->GetSecondaryKey());
        }
        const SRecordFiles retimedGrids = RetimedByCode(grid.files, grid.timeCodes, headerTimes);
        // The solution side gets the grid files too, since X, Y, Z and Hole are registered as
        // solution variables read from them.
        const SRecordFiles retimedSolutions = RetimedByCode(allFiles, allCodes, headerTimes);
        grids->RetimeGrids(simulationId, retimedGrids.files, retimedGrids.timeCodes);
        solutions->RetimeSolutions(simulationId, retimedSolutions.files, retimedSolutions.timeCodes);
    }

    // A file counts as loaded when the first block has it registered.
    QSet<QString> loadedGrids;
    QSet<QString> loadedSolutions;
    const QVector<qint64> blockIds = GetItemIdsOfKind(0);
    if (!blockIds.isEmpty()) {
        // These names are read after the retiming above, so they reflect what is still registered.
        // The first block stands for all, which relies on every block being given the same files,
        // as the loop below does.
        const QStringList gridNames = grids->GetItemGridNames(simulationId, blockIds.first());
        const QStringList solutionNames = solutions->GetItemSolutionNames(simulationId, blockIds.first());
        loadedGrids = QSet<QString>(gridNames.cbegin(), gridNames.cend());
        loadedSolutions = QSet<QString>(solutionNames.cbegin(), solutionNames.cend());
    }

    // Variables are made when their first file is registered.
    QHash<QString, qint64> variableIds;
    // Ids are cached by name, so the variable manager is searched once per name and not again for
    // each block and file.
    const auto variableId = [this, &variableIds](const QString &name) {
        auto it = variableIds.constFind(name);
        if (it == variableIds.constEnd())
            it = variableIds.insert(name, FileVariableId(name));
        return it.value();
    };
    QList<QStringList> functionVariables;
    for (int j = 0; j < functions.size(); ++j) {
        QStringList names;
        for (qint64 v = 0; v < functions[j].valueCount; ++v)
            names.append(v < functions[j].names.size() ? functions[j].names.at(int(v))
                                                       : QStringLiteral("F%1.%2").arg(j + 1).arg(v + 1));
        functionVariables.append(names);
    }

    // With header times {100: 0.5, 200: 1.0}, code 200 gives 1.0. A code without an entry is used
    // as the time itself, so -1 gives -1.0.
    const auto timeOf = [&headerTimes](qint64 code) { return headerTimes.value(code, double(code)); };

    // Counted once before the loop, so blocks added below do not shift it. Appending to four
    // blocks turns file index 0 into block number 4, named "Block 5".
    const qint64 blockOffset = append ? GetItemIdsOfKind(0).size() : 0;
    for (qint64 b : blockIndices) {
        if (b < 0 || b >= blockDims.size()) {
            CDebugLog::Instance()->Log(
                QStringLiteral("PLOT3D: block index %1 is outside the %2 blocks of %3; no block is made")
                    .arg(b)
                    .arg(blockDims.size())
                    .arg(gridFileName),
                0);
            continue;
        }
        const qint64 blockNumber = b + blockOffset;
        const IVector3D &dims = blockDims[int(b)];
        // An append always makes new blocks; otherwise a block that survived the cleanup is reused
        // and keeps its id.
        qint64 blockId = append ? -1 : FindBlockIdByFileIndex(blockNumber);
        const bool existed = blockId != -1;
        if (!existed) {
            blockId = AddBlock(blockNumber, dims);
            if (blockId == -1)
                continue;
            if (CItem *block = GetItem(blockId, -1))
                block->SetNamePart(QStringLiteral("Block %1").arg(blockNumber + 1), 0);
        }

        for (int i = 0; i < grid.files.size(); ++i) {
            const double time = timeOf(grid.timeCodes[i]);
            // The step is added even when the file is skipped below, because a load that is not an
            // append has just cleared the time-step table.
            AddTimeStep(time, grid.timeCodes[i]);
            if (existed && loadedGrids.contains(grid.files[i]))
                continue;
            // The file is addressed with b, the block's place in this file, not with blockNumber,
            // which differs once blocks have been appended.
            grids->AddStructuredGridFile(simulationId, blockId, 0, grid.files[i], b, time, dims, kLowestIndex);
            for (int v = 0; v < gridVariables.size(); ++v)
                solutions->AddSolutionFile(simulationId, blockId, variableId(gridVariables[v]), grid.files[i], b, v,
                                           time, dims, kLowestIndex, false);
        }
        // A saved block keeps its place on grids registered afresh.
        if (existed) {
            if (auto *block = dynamic_cast<CBlock *>(GetItem(blockId, -1)))
                block->PlaceGrid();
        }
        for (int i = 0; i < q.files.size(); ++i) {
            const double time = timeOf(q.timeCodes[i]);
            AddTimeStep(time, q.timeCodes[i]);
            // Only a reused block may skip a file. A new block has nothing registered yet,
            // whatever the first block already holds.
            if (existed && loadedSolutions.contains(q.files[i]))
                continue;
            for (int v = 0; v < qVariables.size(); ++v)
                solutions->AddSolutionFile(simulationId, blockId, variableId(qVariables[v]), q.files[i], b, v, time,
                                           dims, kLowestIndex, false);
        }
        for (int j = 0; j < functions.size(); ++j) {
            const SRecordFiles &files = functions[j].files;
            for (int k = 0; k < files.files.size(); ++k) {
                const double time = timeOf(files.timeCodes[k]);
                AddTimeStep(time, files.timeCodes[k]);
                if (existed && loadedSolutions.contains(files.files[k]))
                    continue;
                const QStringList &names = functionVariables[j];
                for (int v = 0; v < names.size(); ++v)
                    solutions->AddSolutionFile(simulationId, blockId, variableId(names[v]), files.files[k], b, v,
                                               time, dims, kLowestIndex, false);
            }
        }
    }

    // A full load replaces the stored keys, which ReloadData later reads to prepare its records,
    // so they must describe what was just loaded. Directory is filled in only when empty, so an
    // earlier choice survives.
    if (!append) {
        SetBool(QStringLiteral("IsReadTransient"), readTransient, true);
        SetString(QStringLiteral("GridFile"), gridFileName, QString());
        SetGridFileList(grid.files);
        if (GetDirectory().isEmpty())
            SetString(QStringLiteral("Directory"), QFileInfo(gridFileName).absolutePath(), QString());
        SetInt64List(QStringLiteral("GridFileIndexList"), blockIndices, QVector<qint64>());
        SetString(QStringLiteral("QFile"), qFileName, QString());
        SetQFileList(q.files);
        SetFunctionFileList(functionFileNames);
        SetFunctionVariableNames(functionNames);
    } else {
        SetGridFileList(GetGridFileList() + grid.files);
        SetQFileList(GetQFileList() + q.files);
    }

    CreateConservativeDerivedVariables(QString());

    CSimulationManager *simulations = CSimulationManager::Instance();
    // Taken after all steps are in the table. Only viewers whose time is still -1 are moved to it,
    // so a reload leaves the time a viewer already shows.
    const double firstTime = GetTimeAtStep(0.0);
    const QList<qint64> viewers = simulations->GetViewersOfSimulation(simulationId);
    for (qint64 viewerId : viewers) {
        if (simulations->GetSimulationTime(viewerId, simulationId, true) == -1.0)
            simulations->SetSimulationTime(viewerId, simulationId, firstTime);
    }
    const QList<CItem *> blocks = GetItemsOfKind(0);
    for (CItem *block : blocks)
        block->CreateSelectables(-1);
    const QList<qint64> allViewers = simulations->GetViewerIds();
    for (qint64 viewerId : allViewers) {
        const SelectableList selectables = CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId);
        for (ISelectable *selectable : selectables)
            selectable->InvalidateDrawables();
    }
    CWidgetManager::Instance()->SuspendSimulationViewerUpdates(simulationId, false);

    // Stale variables can be judged only now, when all files are registered. Filters and analysis
    // items follow after that, so they are restored against the final set of blocks and variables.
    CVariableManager::Instance()->RemoveStaleFileVariables(simulationId);
    RestoreDataFilterBytes(filterBytes, allViewers, kRestoreVersion);
    RestoreAnalyzeItemBytes(analyzeBytes, kRestoreVersion);
    simulations->SlotSimulationTransientChanged(simulationId);
    return true;
}

bool CPlot3DSimulation::ReloadData()
{
    // The source gets the stored file names and indices and hands back full records. Its own
    // transient flag, not the stored one, goes into LoadData, and append is false so that matching
    // blocks are reused.
    std::unique_ptr<IPlot3DRecordSource> source = CreatePlot3DRecordSource();
    if (!source) {
        CDebugLog::Instance()->Log(QStringLiteral("PLOT3D: no file records can be prepared for the reload"), 0);
        return false;
    }
    source->SetSingleFiles(GetGridFile(), GetGridFileIndexList(), GetQFile(), GetFunctionFileList(),
                           GetFunctionVariableNames(), IsReadTransient());
    return LoadData(source->GetGridRecord(), source->GetQRecord(), source->GetFunctionRecords(),
                    source->IsReadTransient(), false);
}
