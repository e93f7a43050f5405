// An unstructured solver simulation made from a run's result folder: through
// the run's echo file (plot directory, wall types, log files), the folder's
// layout files or its CGNS files holding a flow solution. Everything the run wrote
// is outside input and only read; paths are joined to the folder or the
// plot directory, so the working directory never changes.

#include "modules/unstructured/unstructuredsolverresultseries.h"
#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/debuglog.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "modules/unstructured/bcnamecheck.h"
#include "modules/unstructured/results/echofile.h"
#include "modules/unstructured/unstructuredgridimport.h"
#include "modules/unstructured/unstructuredresults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
const QString kAnalysisRecentDirectory = QStringLiteral("IO.RecentDirectory");

const QString kEchoTransientQuestion = QStringLiteral(
    "This simulation contains multiple time steps.\n\nDoes this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");
const QString kFolderTransientQuestion = QStringLiteral(
    "This folder contains a transient simulation with multiple time steps.\n\n"
    "Does this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");

void ShowAnalyzeError(const CDataPack *record, const QString &text)
{
    Prompt::Critical(record, QCoreApplication::translate("CUnstructuredSolverSimulation", "Analyze Error"), text);
}

// A zone of the files the blocks come from that does not hold what it
// declares would give a block that draws nothing: the analysis is refused,
// naming the file, the zone and the cause.
bool GridZonesReadable(const CDataPack *record, const QStringList &files)
{
    for (const QString &file : files) {
        const QString unreadable = UnstructuredGridImport::UnreadableZoneText(file);
        if (!unreadable.isEmpty()) {
            ShowAnalyzeError(record, unreadable);
            return false;
        }
    }
    return true;
}

// Yes means every later step has its own grid; No (the default, and the
// answer of a batch run) keeps the first step's grids.
bool AskMovingGrid(const CDataPack *record, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Question;
    message.title = QStringLiteral("Transient Simulation");
    message.text = text;
    message.buttons = PromptButton_Yes | PromptButton_No;
    message.defaultButton = PromptButton_No;
    return Prompt::Message(record, message) == PromptButton_Yes;
}

// Files only, by name: the first layout gives the blocks, so the order must
// not depend on the file system.
QFileInfoList AnalysisFilesOf(const QString &directory, const QString &pattern)
{
    return QDir(directory).entryInfoList(QStringList{pattern}, QDir::Files, QDir::Name);
}

QStringList FlowSolutionFilesOf(const QString &directory)
{
    CGridIO reader;
    QStringList found;
    for (const QFileInfo &file : AnalysisFilesOf(directory, QStringLiteral("*.cgns"))) {
        if (reader.HasFlowSolution(file.absoluteFilePath()))
            found.append(file.absoluteFilePath());
    }
    return found;
}

// Why the first CGNS file of the folder that cannot be read is refused, on
// a line of its own; empty when every one of them reads.
QString UnreadableCgnsNote(const QString &directory)
{
    for (const QFileInfo &file : AnalysisFilesOf(directory, QStringLiteral("*.cgns"))) {
        QString error;
        if (!IsCgnsFile(file.absoluteFilePath(), &error))
            return QStringLiteral("\n") + error;
    }
    return QString();
}

// A later record of a name wins.
QMap<QString, bool> WallFlagsOf(const SEchoFile &echo)
{
    QMap<QString, bool> flags;
    for (const SEchoBoundaryCondition &condition : echo.boundaryConditions)
        flags.insert(condition.name, condition.isWall);
    return flags;
}

struct SLayoutRoad
{
    QString question;
    QMap<QString, bool> wallFlags;
    // The echo road stops when the first layout gives no block.
    bool needsBlocks = false;
};

// A time step per layout with the solutions of its files; the blocks come
// from the first layout. Every file of every layout is scanned for its
// boundary names and the names checked before anything of the layout is
// imported.
bool LoadLayoutSteps(CUnstructuredSolverSimulation &simulation, const QFileInfoList &layouts, const SLayoutRoad &road)
{
    // The first layout's partitions give the blocks: checked before the
    // question. An unreadable layout is told by the loop.
    QStringList firstFiles;
    if (!layouts.isEmpty() && ReadFvlayoutFile(layouts.first().absoluteFilePath(), &firstFiles, nullptr)
        && !GridZonesReadable(&simulation, firstFiles))
        return false;
    const bool moving = layouts.size() < 2 || AskMovingGrid(&simulation, road.question);
    UnstructuredResults::SetMovingGrid(simulation, moving);
    const qint64 simulationId = simulation.GetSimulationId();
    // The grid moves when a later step has a time of its own; layouts that
    // share the first step's time only give it their grid.
    const bool gridMoves = moving && UnstructuredResults::LayoutsHaveSeveralTimes(layouts);
    CGridIO reader;
    QSet<QString> names;
    QMap<qint64, qint64> blocks;
    bool first = true;
    for (const QFileInfo &layout : layouts) {
        const QString layoutPath = layout.absoluteFilePath();
        QStringList files;
        QString error;
        if (!ReadFvlayoutFile(layoutPath, &files, &error))
            Prompt::Critical(&simulation, QStringLiteral("Read File"), error);
        const qint64 code = UnstructuredResults::LayoutTimeCode(layout.fileName());
        simulation.AddTimeStep(double(code), code);
        if (files.isEmpty()) {
            if (error.isEmpty())
                CDebugLog::Instance()->Log(QStringLiteral("Result analysis: %1 lists no CGNS file").arg(layoutPath), 0);
            return false;
        }
        for (const QString &file : qAsConst(files))
            reader.ScanUnstructuredGridFile(file, names);
        if (!CheckBCNameLengths(names, &simulation))
            return false;
        if (first) {
            blocks = simulation.ImportGridBoundaries(files.first(), layoutPath, names, road.wallFlags);
            if (blocks.isEmpty() && road.needsBlocks)
                return false;
            first = false;
            if (gridMoves)
                UnstructuredResults::RegisterFirstStepGrids(simulationId, blocks, layoutPath, code);
        } else if (moving) {
            // The step's layout, as the first step's blocks read theirs:
            // every partition it lists, not only its first file.
            UnstructuredResults::RegisterStepGrids(simulationId, blocks, layoutPath, code);
        }
        simulation.LoadResultSeries(files, layoutPath, code);
    }
    return true;
}

// One result: a step at the time code its name carries, else at 0. False,
// with nothing made, when a zone of the file cannot be read.
bool LoadSingleResult(CUnstructuredSolverSimulation &simulation, const QString &file,
                      const QMap<QString, bool> &wallFlags)
{
    if (!GridZonesReadable(&simulation, {file}))
        return false;
    qint64 code = 0;
    if (!UnstructuredResults::CgnsSeriesTimeCode(QFileInfo(file).fileName(), &code))
        code = 0;
    simulation.ImportGridBoundaries(file, file, QSet<QString>(), wallFlags);
    simulation.AddTimeStep(double(code), code);
    simulation.LoadResultSeries(QStringList{file}, file, code);
    return true;
}

// Each log record names a file, or a prefix whose files in its folder are
// all logs of the run (a log rolled over into numbered files).
void AddEchoLogItems(CUnstructuredSolverSimulation &simulation, const SEchoFile &echo)
{
    for (const SEchoLog &log : echo.logs) {
        const QString &resolved = log.path;
        if (resolved.isEmpty())
            continue;
        const QFileInfo info(resolved);
        if (info.isFile()) {
            simulation.AddLogItem(log.name.isEmpty() ? info.baseName() : log.name, info.absoluteFilePath());
            continue;
        }
        const QDir folder = info.absoluteDir();
        if (!folder.exists())
            continue;
        const QString prefix = info.fileName();
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            if (file.fileName().startsWith(prefix, Qt::CaseSensitive))
                simulation.AddLogItem(log.name.isEmpty() ? file.completeBaseName() : log.name,
                                      file.absoluteFilePath());
        }
    }
}
} // namespace

bool CUnstructuredSolverSimulation::AnalyzeResultFolderDialog(bool useEchoFile)
{
    const QString recent = CPreferences::Instance()->GetString(kAnalysisRecentDirectory, QString());
    SPromptFiles request;
    request.mode = PromptFile_Directory;
    request.title = QStringLiteral("Select Fvlayout root files folder");
    // A folder that is gone leaves the start to the first-question rule.
    request.directory = !recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QString();
    const QString folder = FileQuestion::AskOne(this, request);
    if (folder.isEmpty())
        return false;
    return AnalyzeResultFolder(folder, useEchoFile);
}

bool CUnstructuredSolverSimulation::AnalyzeResultFolder(const QString &folder, bool useEchoFile)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetString(kAnalysisRecentDirectory, folder, QString());
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));

    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowAnalyzeError(this, QStringLiteral("Failed to open folder"));
        return false;
    }
    const QDir directory(folder);
    const QString path = directory.absolutePath();
    SetName(QStringLiteral("%1-%2").arg(directory.dirName(), m_kindName));
    SetToolTip(path);
    SetDirectory(path);

    if (useEchoFile) {
        const QString echo = FindNewestEchoFile(path);
        if (!echo.isEmpty())
            return AnalyzeFromEchoFile(echo, path);
    }
    if (!AnalysisFilesOf(path, QStringLiteral("*.fvlayout")).isEmpty())
        return AnalyzeFvlayoutFolder(path);
    return AnalyzeCgnsFolder(path);
}

bool CUnstructuredSolverSimulation::AnalyzeFromEchoFile(const QString &echoFile, const QString &folder)
{
    Q_UNUSED(folder)
    SEchoFile echo;
    if (!echo.Read(echoFile)) {
        ShowAnalyzeError(this, QStringLiteral("Failed to parse echo file: %1").arg(echoFile));
        return false;
    }
    const QString plotDirectory = echo.GetPlotDirectory();
    if (plotDirectory.isEmpty() || !QFileInfo(plotDirectory).isDir()) {
        ShowAnalyzeError(this, QStringLiteral("Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'")
                                   .arg(echo.plotPrefix, plotDirectory));
        return false;
    }
    const QMap<QString, bool> wallFlags = WallFlagsOf(echo);

    const QFileInfoList layouts = AnalysisFilesOf(plotDirectory, QStringLiteral("*.fvlayout"));
    if (!layouts.isEmpty()) {
        if (!LoadLayoutSteps(*this, layouts, SLayoutRoad{kEchoTransientQuestion, wallFlags, true}))
            return false;
    } else {
        const QStringList candidates = FlowSolutionFilesOf(plotDirectory);
        if (candidates.isEmpty()) {
            ShowAnalyzeError(this, QStringLiteral("Failed to analyze simulation. No CGNS files with Flow Solution "
                                                  "found in plot directory '%1'")
                                           .arg(plotDirectory) +
                                       UnreadableCgnsNote(plotDirectory));
            return false;
        }
        if (candidates.size() > 1) {
            const QMap<qint64, QString> series = UnstructuredResults::FindCgnsTimeSeriesFiles(plotDirectory);
            if (series.isEmpty()) {
                ShowAnalyzeError(this, QStringLiteral("Failed to analyze simulation. Multiple CGNS files (%1) with "
                                                      "Flow Solution exist in '%2'. Cannot determine which to use.")
                                           .arg(QString::number(candidates.size()), plotDirectory));
                return false;
            }
            if (!GridZonesReadable(this, {series.first()}))
                return false;
            // A series comes without the run's log items.
            return LoadCgnsResultSeries(*this, series, AskMovingGrid(this, kEchoTransientQuestion), wallFlags);
        }
        if (!LoadSingleResult(*this, candidates.first(), wallFlags))
            return false;
    }
    UnstructuredResults::ShowFirstTime(*this);
    AddEchoLogItems(*this, echo);
    return true;
}

bool CUnstructuredSolverSimulation::AnalyzeFvlayoutFolder(const QString &folder)
{
    const QFileInfoList layouts = AnalysisFilesOf(folder, QStringLiteral("*.fvlayout"));
    if (!LoadLayoutSteps(*this, layouts, SLayoutRoad{kFolderTransientQuestion, QMap<QString, bool>(), false}))
        return false;
    UnstructuredResults::ShowFirstTime(*this);
    return true;
}

bool CUnstructuredSolverSimulation::AnalyzeCgnsFolder(const QString &folder)
{
    const QStringList candidates = FlowSolutionFilesOf(folder);
    if (candidates.isEmpty()) {
        ShowAnalyzeError(this, QStringLiteral("Failed to analyze simulation. No fvlayout files found and no CGNS "
                                              "files with non-empty Flow Solution in '%1'")
                                       .arg(folder) +
                                   UnreadableCgnsNote(folder));
        return false;
    }
    if (candidates.size() == 1) {
        if (!LoadSingleResult(*this, candidates.first(), QMap<QString, bool>()))
            return false;
        UnstructuredResults::ShowFirstTime(*this);
        return true;
    }
    const QMap<qint64, QString> series = UnstructuredResults::FindCgnsTimeSeriesFiles(folder);
    if (series.isEmpty()) {
        ShowAnalyzeError(this, QStringLiteral("Failed to analyze simulation. No fvlayout files found and multiple "
                                              "CGNS files (%1) with Flow Solution exist in '%2'. Cannot determine "
                                              "which to use.")
                                   .arg(QString::number(candidates.size()), folder));
        return false;
    }
    if (!GridZonesReadable(this, {series.first()}))
        return false;
    return LoadCgnsResultSeries(*this, series, AskMovingGrid(this, kFolderTransientQuestion), QMap<QString, bool>());
}
