/*
 * Registers the contents of a result folder with a simulation: its time steps, the files behind
 * each solution variable and, for a moving grid, the grid of each step. Layout files that list
 * partitions take precedence over a numbered CGNS series, and RescanResults falls back to one
 * unnumbered CGNS file. RescanResults imports the blocks and reads the whole folder,
 * LoadNewTimeSteps adds only codes beyond the last known time, and ReloadData rebuilds the
 * selectables and resets what the viewers show. The number in a file name serves both as the
 * step's code and as its time.
 */
#include "modules/unstructured/unstructuredresults.h"

#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/gridrecords.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "modules/unstructured/bcnamecheck.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "modules/unstructured/unstructuredgridimport.h"
#include "modules/unstructured/unstructuredselection.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace
{
// The directory and the moving-grid flag are stored on the simulation, the grid file name on each
// block item. A renamed key would leave values stored under the old name unread.
const QString kResultDirectoryKey = QStringLiteral("Directory");
const QString kMovingGridKey = QStringLiteral("MovingGrid");
const QString kBlockGridFileKey = QStringLiteral("Grid.AbsoluteFileName");
// The unstructured simulations keep their blocks as items of kind 0.
constexpr qint64 kResultBlockKind = 0;
// Every result solution is registered under item key 1 and zone key 0.
constexpr qint64 kResultItemKey = 1;
constexpr qint64 kResultZoneKey = 0;
constexpr int kVertexLocation = 1;
// Fills both index arguments of the grid and solution registrations below.
const IVector3D kResultPlaceholderIndex(1, 1, 1);

constexpr int kResetDisplayType = 2;

// A whole-name match of pattern; false without one or when the number does
// not fit 64 bits.
bool MatchTimeCode(const QRegularExpression &pattern, const QString &fileName, qint64 *code)
{
    // The digits have to be the pattern's first group. The code is written only on success, so a
    // value the caller has preset survives a failed match.
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // Base 10 keeps leading zeros from being read as octal: 0010 gives 10.
    const qint64 value = match.captured(1).toLongLong(&ok, 10);
    if (!ok)
        return false;
    *code = value;
    return true;
}

// By name, so that every listing of a folder gives the same order.
QFileInfoList FilesOfFolder(const QString &directory, const QString &filter)
{
    // This is text order and not time order: t10 comes before t9.
    return QDir(directory).entryInfoList(QStringList{filter}, QDir::Files, QDir::Name);
}

QStringList ResultVariableNames(const QString &firstFile)
{
    // The coordinates take positions 0 to 2 and the file's scalars follow from 3. LoadResultSeries
    // passes the position on with each variable, so the order must not change.
    QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    names += CGridIO().GetScalarNames(firstFile);
    return names;
}

qint64 ResultVariableId(qint64 simulationId, const QString &name)
{
    // Looked up first, so that loading a further step reuses the variable instead of registering a
    // second one of the same name.
    const qint64 existing = CVariableManager::Instance()->FindVariable(simulationId, name, kVertexLocation);
    if (existing != -1)
        return existing;
    // The manager owns the variable once registered.
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(kVertexLocation);
    variable->SetFileVariable(true);
    variable->SetBlanking(false);
    variable->SetFlagA(false);
    return variable->GetId();
}

// A boundary condition stays shown when it is a wall of a block the
// simulation still holds.
void ResetBCSelectable(ISimulation &simulation, ISelectable *selectable)
{
    const auto *bc = dynamic_cast<CUnstructuredBCSelectable *>(selectable);
    const CItem *block = simulation.GetItem(selectable->GetItemId(), -1);
    if (!bc || !block) {
        selectable->SetVisible(false, false);
        return;
    }
    // The type is stored on the block under a key made from the condition's index, such as
    // BC.3.BCType for index 3. A missing value reads as a wall, so a condition without a stored
    // type is shown.
    const qint64 type = block->GetInt64(QStringLiteral("BC.%1.BCType").arg(bc->GetBCIndex()),
                                        UnstructuredGridImport::kWallType);
    const bool wall = type == UnstructuredGridImport::kWallType;
    selectable->SetVisible(wall, false);
    // Follows the reset type that ReloadData has just set, so a shown wall ends up with the
    // simulation's default instead.
    if (wall)
        simulation.SetDefaultDisplayType(selectable);
}

// The result blocks of the simulation, item id to zone: the zone is the
// block's secondary key, as the import made it.
QMap<qint64, qint64> ResultBlocks(const ISimulation &simulation)
{
    QMap<qint64, qint64> blocks;
    for (const CItem *item : simulation.GetItemsOfKind(kResultBlockKind))
        blocks.insert(item->GetItemId(), item->GetSecondaryKey());
    return blocks;
}

// Of the blocks, those whose grids carry no time: they stand on the one
// grid their import registered.
QSet<qint64> BlocksWithoutStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks)
{
    QSet<qint64> untimed;
    // Starts with all the blocks and strikes out those found with a time, so a block the record
    // does not mention counts as untimed too.
    for (auto block = blocks.cbegin(); block != blocks.cend(); ++block)
        untimed.insert(block.key());
    const CSimulationGrid record = CGridManager::Instance()->GetSimulationRecord(simulationId);
    // The ids and the grids are parallel lists: n means the same item in both.
    for (int n = 0; n < record.itemIds().size(); ++n) {
        // Passes over items that were not asked about and blocks already struck out.
        if (!untimed.contains(record.itemIds().at(n)))
            continue;
        for (const CInnerGrid &inner : record.itemGrids().at(n).innerGrids()) {
            const QVector<double> &times = inner.times();
            // A time of -1 marks a grid without one. A single inner grid with another time is
            // enough to strike the block out.
            if (std::any_of(times.cbegin(), times.cend(), [](double time) { return time != -1.0; })) {
                untimed.remove(record.itemIds().at(n));
                break;
            }
        }
    }
    return untimed;
}

// A moving grid's newly arrived step: a block that still stands on its
// import's grid gives it way to the step's, as the first step of an
// analysis does; the others add the step's grid to theirs.
void RegisterArrivedStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks, const QString &file,
                              qint64 timeCode)
{
    // Worked out before anything is registered, because the step's grids carry a time and would
    // change the answer. If block 5 is untimed and block 6 is not, 5 goes to first and has its
    // grid replaced, while 6 goes to later and gains one.
    const QSet<qint64> untimed = BlocksWithoutStepGrids(simulationId, blocks);
    QMap<qint64, qint64> first;
    QMap<qint64, qint64> later;
    for (auto block = blocks.cbegin(); block != blocks.cend(); ++block)
        (untimed.contains(block.key()) ? first : later).insert(block.key(), block.value());
    UnstructuredResults::RegisterFirstStepGrids(simulationId, first, file, timeCode);
    UnstructuredResults::RegisterStepGrids(simulationId, later, file, timeCode);
}

// Steps that stood on the import's grids (a moving grid analysed with one
// step) keep them at the first step's time, so that steps arriving now do
// not take their place there.
void TimeImportedGrids(const ISimulation &simulation, const QMap<qint64, qint64> &blocks)
{
    // Without a step there is no time to give. The grids stay untimed, and the first step to
    // arrive replaces them.
    if (simulation.GetTimeStepCount() == 0)
        return;
    const qint64 simulationId = simulation.GetSimulationId();
    const qint64 firstCode = qint64(simulation.GetTimeCodeAtStep(1.0));
    for (qint64 blockId : BlocksWithoutStepGrids(simulationId, blocks)) {
        const CItem *block = simulation.GetItem(blockId, -1);
        // The import's own file is registered again under the first step's code. A block whose
        // item is gone or that has no stored file name keeps its untimed grid.
        const QString file = block ? block->GetString(kBlockGridFileKey, QString()) : QString();
        if (!file.isEmpty())
            UnstructuredResults::RegisterFirstStepGrids(simulationId, {{blockId, blocks.value(blockId)}}, file,
                                                        firstCode);
    }
}
} // namespace

namespace UnstructuredResults
{
bool CgnsSeriesTimeCode(const QString &fileName, qint64 *code)
{
    // The t needs a hyphen or a dot before it: flow-t0012.cgns and flow.t12.cgns both give 12,
    // while flow_t12.cgns does not match. Being static, the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^.*[-.]t(\\d+)\\.cgns$"));
    return MatchTimeCode(pattern, fileName, code);
}

qint64 LayoutTimeCode(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.*[-.]t(\\d+)\\.fvlayout$"));
    qint64 code = 0;
    // A name without a usable number gives 0, the same code as t0, whereas CgnsSeriesTimeCode
    // reports a failure.
    return MatchTimeCode(pattern, fileName, &code) ? code : 0;
}

bool IsMovingGrid(const ISimulation &simulation)
{
    // A simulation without the flag counts as having a fixed grid.
    return simulation.GetBool(kMovingGridKey, false);
}

void SetMovingGrid(ISimulation &simulation, bool moving)
{
    simulation.SetBool(kMovingGridKey, moving, false);
}

bool LayoutsHaveSeveralTimes(const QFileInfoList &layouts)
{
    if (layouts.isEmpty())
        return false;
    // Comparing with the first is enough, since two different codes cannot both equal it. Codes 0,
    // 0, 5 give true; 5, 5 gives false.
    const qint64 first = LayoutTimeCode(layouts.first().fileName());
    return std::any_of(layouts.cbegin(), layouts.cend(),
                       [first](const QFileInfo &layout) { return LayoutTimeCode(layout.fileName()) != first; });
}

QMap<qint64, QString> FindCgnsTimeSeriesFiles(const QString &directory)
{
    QMap<qint64, QString> series;
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return series;
    for (const QFileInfo &file : FilesOfFolder(directory, QStringLiteral("*.cgns"))) {
        qint64 code = 0;
        // The map sorts by code, so callers walk the files in time order. Where two names carry
        // the same code, as a-t5.cgns and b-t5.cgns do, the later name replaces the earlier one.
        if (CgnsSeriesTimeCode(file.fileName(), &code))
            series.insert(code, file.absoluteFilePath());
    }
    return series;
}

QString ResultDirectory(const ISimulation &simulation)
{
    const QString directory = simulation.GetString(kResultDirectoryKey, QString());
    if (directory.isEmpty())
        return QString();
    const QFileInfo info(directory);
    // The stored path may name a file, whose folder is then used. A path that is neither a file
    // nor a folder gives an empty string.
    if (info.isFile())
        return info.absolutePath();
    return info.isDir() ? info.absoluteFilePath() : QString();
}

bool LoadResultSeries(ISimulation &simulation, const QStringList &files, const QString &stepName, qint64 timeCode)
{
    if (files.isEmpty())
        return false;
    const qint64 simulationId = simulation.GetSimulationId();
    const QStringList names = ResultVariableNames(files.first());
    CSolutionManager *solutions = CSolutionManager::Instance();
    // Each variable is registered once for the step, with all the files together. The names were
    // read from the first file only, so it stands for the others.
    for (int i = 0; i < names.size(); ++i) {
        const qint64 variableId = ResultVariableId(simulationId, names.at(i));
        solutions->AddUnstructuredSolutionFile(simulationId, kResultItemKey, variableId, files, stepName,
                                               kResultZoneKey, i, double(timeCode), kResultPlaceholderIndex,
                                               kResultPlaceholderIndex);
    }
    return true;
}

void RegisterStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks, const QString &file,
                       qint64 timeCode)
{
    CGridManager *grids = CGridManager::Instance();
    const double time = double(timeCode);
    for (auto block = blocks.cbegin(); block != blocks.cend(); ++block) {
        const qint64 zone = block.value();
        // The zone chooses the call: 2 is registered as block 2 of the file, while 0 or less
        // registers the file as one unstructured grid. Nothing is removed here;
        // RegisterFirstStepGrids does that beforehand where it is needed.
        if (zone > 0)
            grids->AddGridFileBlock(simulationId, block.key(), zone, file, zone, kResultPlaceholderIndex,
                                    kResultPlaceholderIndex, time);
        else
            grids->AddUnstructuredGridFile(simulationId, block.key(), zone, file, kResultPlaceholderIndex,
                                           kResultPlaceholderIndex, time);
    }
}

void RegisterFirstStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks, const QString &file,
                            qint64 timeCode)
{
    CGridManager *grids = CGridManager::Instance();
    // The order matters: the untimed transform is read while the old grids still exist, and set
    // again once the new ones are registered. Otherwise a placed block could lose its placement
    // with the grid that is removed.
    QMap<qint64, STransform> transforms;
    for (auto block = blocks.cbegin(); block != blocks.cend(); ++block) {
        transforms.insert(block.key(), grids->GetItemTransform(simulationId, block.key(), -1.0));
        grids->RemoveItemGrids(simulationId, block.key(), -1);
    }
    RegisterStepGrids(simulationId, blocks, file, timeCode);
    for (auto it = transforms.cbegin(); it != transforms.cend(); ++it)
        grids->SetItemTransform(simulationId, it.key(), it.value());
}

void LoadSeriesSteps(ISimulation &simulation, const QMap<qint64, QString> &series,
                     const QMap<qint64, qint64> &blocks, bool movingGrid)
{
    const qint64 simulationId = simulation.GetSimulationId();
    // A moving grid with a single step stays on the grid its import registered. TimeImportedGrids
    // gives that grid its time when further steps arrive later.
    const bool gridMoves = movingGrid && series.size() > 1;
    for (auto step = series.cbegin(); step != series.cend(); ++step) {
        const qint64 code = step.key();
        const QString &file = step.value();
        simulation.AddTimeStep(double(code), code);
        if (gridMoves) {
            // The first step takes the place of the import's grid and the later ones are added
            // beside it. Replacing at each step would leave only the last grid.
            if (step == series.cbegin())
                RegisterFirstStepGrids(simulationId, blocks, file, code);
            else
                RegisterStepGrids(simulationId, blocks, file, code);
        }
        LoadResultSeries(simulation, QStringList{file}, file, code);
    }
}

void ShowFirstTime(ISimulation &simulation)
{
    if (simulation.GetTimeStepCount() == 0)
        return;
    const double first = simulation.GetTimeAtStep(0.0);
    const qint64 simulationId = simulation.GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (qint64 viewerId : simulations->GetViewersOfSimulation(simulationId)) {
        // A time of -1 means the viewer has none yet; a viewer already standing at a time keeps
        // it.
        if (simulations->GetSimulationTime(viewerId, simulationId, true) == -1.0)
            simulations->SetSimulationTime(viewerId, simulationId, first);
    }
}

bool LoadNewTimeSteps(ISimulation &simulation)
{
    const QString directory = simulation.GetString(kResultDirectoryKey, QString());
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return false;
    // Without steps the limit is -1, so that code 0 still counts as new. If the last time is 20,
    // only codes from 21 up are loaded.
    const qint64 last = simulation.GetTimeStepCount() > 0 ? qint64(simulation.GetTimeRange().second) : -1;
    const qint64 simulationId = simulation.GetSimulationId();
    const bool moving = IsMovingGrid(simulation);
    // The blocks come from the existing items because no import runs here; a fixed grid does not
    // need them.
    const QMap<qint64, qint64> blocks = moving ? ResultBlocks(simulation) : QMap<qint64, qint64>();
    // Has to run before the first new step is registered. Otherwise a block still on its import's
    // grid would count as untimed, and the arriving step would replace the grid that the earlier
    // steps stand on.
    if (moving)
        TimeImportedGrids(simulation, blocks);

    bool loaded = false;
    const QFileInfoList layouts = FilesOfFolder(directory, QStringLiteral("*.fvlayout"));
    if (!layouts.isEmpty()) {
        for (const QFileInfo &layout : layouts) {
            const qint64 code = LayoutTimeCode(layout.fileName());
            // The layouts come in text order, so a known code does not mean that the rest are
            // known, and the loop goes on.
            if (code <= last)
                continue;
            const QString layoutPath = layout.absoluteFilePath();
            const QStringList files = ReadFvlayoutFile(layoutPath);
            // Checked before AddTimeStep, so a layout that lists no files adds no step here.
            if (files.isEmpty())
                continue;
            simulation.AddTimeStep(double(code), code);
            // As the analysis: the layout, every partition it lists.
            if (moving)
                RegisterArrivedStepGrids(simulationId, blocks, layoutPath, code);
            // The call stands left of the ||, since on the right it would be skipped once an
            // earlier step had loaded.
            loaded = LoadResultSeries(simulation, files, layoutPath, code) || loaded;
        }
        // A folder with layouts is settled here, even when none of them was new; its CGNS files
        // are not taken for a series.
        return loaded;
    }
    const QMap<qint64, QString> series = FindCgnsTimeSeriesFiles(directory);
    // Begins with the first code greater than last: with codes 0, 10, 20 and a last time of 10 it
    // starts at 20.
    for (auto step = series.upperBound(last); step != series.cend(); ++step) {
        simulation.AddTimeStep(double(step.key()), step.key());
        if (moving)
            RegisterArrivedStepGrids(simulationId, blocks, step.value(), step.key());
        loaded = LoadResultSeries(simulation, QStringList{step.value()}, step.value(), step.key()) || loaded;
    }
    return loaded;
}

bool RescanResults(ISimulation &simulation)
{
    const QString directory = ResultDirectory(simulation);
    if (directory.isEmpty())
        return false;

    const qint64 simulationId = simulation.GetSimulationId();
    const bool moving = IsMovingGrid(simulation);
    const QFileInfoList layouts = FilesOfFolder(directory, QStringLiteral("*.fvlayout"));
    if (!layouts.isEmpty()) {
        // The steps' grids as the first analysis registered them.
        const bool gridMoves = moving && LayoutsHaveSeveralTimes(layouts);
        CGridIO reader;
        QSet<QString> names;
        QMap<qint64, qint64> blocks;
        bool blocksMade = false;
        for (const QFileInfo &layout : layouts) {
            const qint64 code = LayoutTimeCode(layout.fileName());
            const QString layoutPath = layout.absoluteFilePath();
            const QStringList files = ReadFvlayoutFile(layoutPath);
            simulation.AddTimeStep(double(code), code);
            if (files.isEmpty())
                continue;
            // The names are gathered over all the partitions, because the import below is given
            // only the first file as its grid, and that need not hold every boundary.
            for (const QString &file : files)
                reader.ScanUnstructuredGridFile(file, names);
            // The first layout that lists files makes the blocks, and later ones reuse their ids
            // and zones. A second import would not belong to another step but to the same blocks.
            if (!blocksMade) {
                blocks = UnstructuredGridImport::ImportGridBoundaries(simulation, files.first(), layoutPath, names,
                                                                      QMap<QString, bool>());
                blocksMade = true;
                // When all the layouts share one time, the import's grid is kept, as
                // LoadSeriesSteps does for a single step.
                if (gridMoves)
                    RegisterFirstStepGrids(simulationId, blocks, layoutPath, code);
            } else if (moving) {
                RegisterStepGrids(simulationId, blocks, layoutPath, code);
            }
            LoadResultSeries(simulation, files, layoutPath, code);
        }
        ShowFirstTime(simulation);
        return true;
    }

    const QMap<qint64, QString> series = FindCgnsTimeSeriesFiles(directory);
    if (!series.isEmpty()) {
        // The map is sorted by code, so this is the earliest step; its file supplies the blocks
        // and boundaries for the whole series.
        const QString first = series.first();
        const QMap<qint64, qint64> blocks = UnstructuredGridImport::ImportGridBoundaries(
            simulation, first, first, QSet<QString>(), QMap<QString, bool>());
        LoadSeriesSteps(simulation, series, blocks, moving);
        ShowFirstTime(simulation);
        return true;
    }

    // A single unnumbered result: the newest file holding a flow solution.
    CGridIO reader;
    QString newest;
    QDateTime newestTime;
    for (const QFileInfo &file : FilesOfFolder(directory, QStringLiteral("*.cgns"))) {
        // Leaves out files that hold only a grid, which may be newer than the result itself.
        if (!reader.HasFlowSolution(file.absoluteFilePath()))
            continue;
        const QDateTime modified = file.lastModified();
        // The empty test admits the first candidate, while newestTime is not set yet. Of two files
        // with equal times the first by name stays, because only a strictly newer one replaces it.
        if (newest.isEmpty() || modified > newestTime) {
            newest = file.absoluteFilePath();
            newestTime = modified;
        }
    }
    if (newest.isEmpty())
        return false;
    // An unnumbered result is one step at time 0.
    UnstructuredGridImport::ImportGridBoundaries(simulation, newest, newest, QSet<QString>(), QMap<QString, bool>());
    simulation.AddTimeStep(0.0, 0);
    LoadResultSeries(simulation, QStringList{newest}, newest, 0);
    ShowFirstTime(simulation);
    return true;
}

bool ReloadData(ISimulation &simulation, bool recreateDerived, bool full)
{
    if (recreateDerived) {
        simulation.CreateConservativeDerivedVariables(QString());
        simulation.CreatePrimitiveDerivedVariables();
    }
    // Runs before the loop, so that the reset below also reaches selectables that have just been
    // built.
    simulation.BuildSelectables(-1, -1);

    const qint64 simulationId = simulation.GetSimulationId();
    CSelectableManager *selectables = CSelectableManager::Instance();
    for (qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId)) {
        // A copy: the list is the registry's own.
        const SelectableList shown = selectables->GetSelectableList(viewerId, simulationId);
        for (ISelectable *selectable : shown) {
            using namespace UnstructuredSelection;
            const qint64 mask = selectable->GetMask();
            // Logs are passed over in both modes, and streamlines keep their display type and
            // visibility unless the reload is full.
            if (mask == kLogMask || (mask == kStreamlineMask && !full))
                continue;
            selectable->SetDisplayType(kResetDisplayType, false);
            selectable->SetDrawContours(false, false);
            // The visibility of a boundary condition follows from its type in both modes, so full
            // is not consulted.
            if (mask == kBCMask) {
                ResetBCSelectable(simulation, selectable);
                continue;
            }
            // Without full, a shown ISO surface stays shown while a block is hidden; with full,
            // both are hidden.
            const bool keepsVisibility =
                mask == kCoordinateSurfaceMask || mask == kIsoSurfaceMask || mask == kExtremePointMask;
            if (full || !keepsVisibility)
                selectable->SetVisible(false, false);
        }
        // Comes after the viewer's selectables were reset, so that the reset cannot undo what this
        // sets.
        if (full)
            simulation.ChooseDisplayFile(viewerId);
    }
    return true;
}

bool CheckGridFileBCNames(const QString &fileName, const CDataPack *record)
{
    CGridIO reader;
    const QMap<qint64, QString> zones = UnstructuredGridImport::BlockZones(fileName);
    // A file without block zones is checked as a whole, with the names of all its boundaries in
    // one set.
    if (zones.isEmpty()) {
        QSet<QString> names;
        reader.ScanUnstructuredGridFile(fileName, names);
        return CheckBCNameLengths(names, record);
    }
    // Each zone starts with an empty set, so names from earlier zones do not enter its check. The
    // first zone that fails decides the result.
    for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone) {
        QSet<QString> names;
        reader.GetBoundaryNames(fileName, UnstructuredGridImport::kBlockBase, int(zone.key()), names);
        if (!CheckBCNameLengths(names, record))
            return false;
    }
    return true;
}
} // namespace UnstructuredResults
