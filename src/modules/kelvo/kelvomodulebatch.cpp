// The Kelvo batch commands: "vorna Kelvo <command> <arguments...>". Every
// command either ends with an exit code a script can trust or hands over to
// a window; every failure says why on standard error (the prompt seam logs
// there without a window) and no command waits for an answer. A command
// that ends in a window hands the questions to the user only once its file
// or run is open, so that an open that fails still reports on standard
// error.

#include "modules/kelvo/kelvomodule.h"

#include "core/services/preferences.h"
#include "ui/dock/dockwidget.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/docks/solverdatadock.h"
#include "ui/mainwindow/interactivesession.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace
{
// The program's "not set" value for numbers.
constexpr double kBatchUnsetValue = 999999.0;
constexpr int kBatchMatrixSize = 16;
constexpr qint64 kBatchViewer = -1;
constexpr int kBatchDataOnly = 1;
// Where the window keeps the user's preferences: batch commands honour them
// too, so that a file written here equals the window's.
const QString kBatchOrganisation = QStringLiteral("QUELTA");
const QString kBatchApplication = QStringLiteral("VORNA");

const char kBatchUsage[] =
    "Usage: vorna Kelvo <command> <arguments...>\n"
    "  0 <simulation file> <name> [<group>]          open the file in a window\n"
    "  1 <simulation file> [<group>]                 edit its solver settings in a window\n"
    "  2 <simulation file> <mode> [<group>]          write \"input\" beside the file (mode 0 combined, 1 geometry, 2 "
    "solver)\n"
    "  3 <simulation file> [<group>]                 create an empty simulation file\n"
    "  4 <simulation file> <alpha> <beta> <Mach> <height> [<group>]\n"
    "                                                set flow conditions (999999 leaves a value as it is)\n"
    "  5 <run directory> <name>                      open the run's results in a window\n"
    "  6, 7                                          nothing\n"
    "  8 <simulation file>                           print the digest of the zones' grid set-up\n"
    "  9 <simulation file> <list file>               join the simulations of the list into one file\n"
    "The optional group of commands 1, 2 and 4 has no lasting effect: the file's own group replaces it.\n";

void PrintTo(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

int FailWithUsage()
{
    PrintTo(stderr, CKelvoModule::CommandLineUsage());
    return 1;
}

int FailWith(const QString &message)
{
    PrintTo(stderr, message + QLatin1Char('\n'));
    return 1;
}

// Whether the number of arguments (program included) suits the command.
bool BatchArgumentsFit(int code, int count)
{
    switch (code) {
    case 0:
    case 2:
        return count >= 5;
    case 1:
    case 3:
        return count >= 4;
    case 4:
        return count >= 8;
    case 5:
    case 9:
        return count == 5;
    case 6:
    case 7:
    case 8:
        return count >= 3;
    default:
        return false;
    }
}

// One line of the list file without its line end (LF or CR LF).
QString ReadListLine(QFile &file)
{
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Sixteen numbers separated by single blanks, row by row; false otherwise.
bool ParseListMatrix(const QString &line, DMatrix4x4 &matrix)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != kBatchMatrixSize)
        return false;
    for (int i = 0; i < kBatchMatrixSize; ++i) {
        bool ok = false;
        matrix.m[i] = parts.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// The zones' grid set-up as texts in case-sensitive order; equal texts keep
// their item order.
QStringList SortedZoneTexts(const ISimulation &simulation)
{
    QStringList texts;
    for (const CItem *zone : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        const QString text = QStringLiteral("%1.%2.%3")
                                 .arg(zone->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()))
                                 .arg(zone->GetInt64(QStringLiteral("Grid.FileIndex"), -1))
                                 .arg(zone->GetGridTransform().ToString());
        auto position = texts.begin();
        while (position != texts.end() && QString::compare(*position, text, Qt::CaseSensitive) <= 0)
            ++position;
        texts.insert(position, text);
    }
    return texts;
}

// The application's interactive session for a command that ends in a
// window; null, with the reason on standard error, when there is none.
std::unique_ptr<IInteractiveSession> MakeBatchSession(bool withMainWindow)
{
    std::unique_ptr<IInteractiveSession> session = InteractiveSession::Make(withMainWindow);
    if (!session || (withMainWindow && !session->MainWindow())) {
        FailWith(QStringLiteral("This program cannot open a window for batch commands"));
        return nullptr;
    }
    return session;
}

// Hands the questions to the user and runs the event loop until the last
// window closes; the session and its window go before the loop's result is
// returned.
int RunBatchSession(std::unique_ptr<IInteractiveSession> session)
{
    session->HandOverToUser();
    const int result = QApplication::exec();
    session.reset();
    return result;
}

QByteArray ZoneDigest(const QStringList &texts)
{
    QByteArray input;
    QDataStream out(&input, QIODevice::WriteOnly);
    out << "HashData";
    out << static_cast<qint32>(texts.size());
    for (const QString &text : texts)
        out << text;
    return QCryptographicHash::hash(input, QCryptographicHash::Md5);
}
} // namespace

QString CKelvoModule::CommandLineUsage()
{
    return QString::fromLatin1(kBatchUsage);
}

int CKelvoModule::RunCommandLine(QApplication &, int, char **)
{
    // Qt has taken its own options out; these are the rest, decoded.
    const int result = RunBatchCommand(QCoreApplication::arguments());
    ReleaseUnadoptedDocks();
    // What the closed simulations left for the event loop goes now: no
    // loop runs after a batch command.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

void CKelvoModule::ReleaseUnadoptedDocks()
{
    for (QPointer<CDockWidget> &dock : m_kelvoDocks) {
        if (dock && !dock->parent())
            delete dock.data();
    }
}

int CKelvoModule::RunBatchCommand(const QStringList &arguments)
{
    const int count = arguments.size();
    if (count <= 2 || arguments.at(1) != GetName())
        return FailWithUsage();
    const int code = arguments.at(2).toInt();
    if (!BatchArgumentsFit(code, count))
        return FailWithUsage();
    CPreferences::Instance()->Load(kBatchOrganisation, kBatchApplication);
    const auto argument = [&arguments](int index) { return index < arguments.size() ? arguments.at(index) : QString(); };

    switch (code) {
    case 0:
        return BatchOpenInWindow(argument(3), argument(4), argument(5));
    case 1:
        return BatchEditSolverSettings(argument(3));
    case 2:
        return BatchWriteInputFile(argument(3), argument(4).toInt());
    case 3:
        return BatchCreateSimulation(argument(3), argument(4));
    case 4:
        return BatchSetFlowConditions(argument(3), argument(4).toDouble(), argument(5).toDouble(),
                                      argument(6).toDouble(), argument(7).toDouble());
    case 5:
        return BatchOpenRunDirectory(argument(3), argument(4));
    case 8:
        return BatchPrintDigest(argument(3));
    case 9:
        return BatchJoinSimulations(argument(3), argument(4));
    default:
        return 0;
    }
}

CKelvoSimulation *CKelvoModule::BatchLoad(const QString &path)
{
    const qint64 id = LoadSimulationFile(path, kBatchViewer, kBatchDataOnly, QString());
    CKelvoSimulation *simulation = id < 0 ? nullptr : FindKelvoSimulation(id);
    if (!simulation && id >= 0)
        FailWith(QStringLiteral("Failed to open simulation %1").arg(path));
    return simulation;
}

int CKelvoModule::BatchWriteInputFile(const QString &path, int mode)
{
    CKelvoSimulation *simulation = BatchLoad(path);
    if (!simulation)
        return 1;
    const QString output = QFileInfo(path).absoluteDir().absoluteFilePath(QStringLiteral("input"));
    // The message names the cause when the file cannot be written.
    const bool written = simulation->ExportInputFile(output, mode, QVector<qint64>(), false, true);
    CWidgetManager::Instance()->Quit(false);
    return written ? 0 : 1;
}

int CKelvoModule::BatchCreateSimulation(const QString &path, const QString &group)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(NewSimulation());
    if (!simulation)
        return FailWith(QStringLiteral("Failed to create a simulation"));
    simulation->SetOSGroup(group);
    simulation->SetBatchFlag(1);
    const bool saved = SaveSimulation(path, simulation->GetSimulationId());
    CWidgetManager::Instance()->Quit(false);
    return saved ? 0 : 1;
}

int CKelvoModule::BatchSetFlowConditions(const QString &path, double alpha, double beta, double mach, double height)
{
    CKelvoSimulation *simulation = BatchLoad(path);
    if (!simulation)
        return 1;
    CSolver &solver = simulation->GetSolver();
    const auto store = [&solver](const QString &key, double value, double defaultValue) {
        if (value != kBatchUnsetValue)
            solver.SetDouble(key, value, defaultValue);
    };
    store(QStringLiteral("Flow.Alpha"), alpha, 0.0);
    store(QStringLiteral("Flow.Beta"), beta, 0.0);
    store(QStringLiteral("Flow.Mach"), mach, 0.4);
    store(QStringLiteral("Flow.Height"), height, 0.0);
    if (height != kBatchUnsetValue)
        solver.SetBool(QStringLiteral("Flow.UseISA"), true, false);
    // Written back in place through a save file: a failed write keeps the
    // old file.
    const bool saved = SaveSimulation(path, simulation->GetSimulationId());
    CWidgetManager::Instance()->Quit(false);
    return saved ? 0 : 1;
}

int CKelvoModule::BatchPrintDigest(const QString &path)
{
    const CKelvoSimulation *simulation = BatchLoad(path);
    if (!simulation)
        return 1;
    const QByteArray digest = ZoneDigest(SortedZoneTexts(*simulation));
    CWidgetManager::Instance()->Quit(false);
    PrintTo(stdout, QString::fromLatin1(digest.toHex()) + QLatin1Char('\n'));
    return 0;
}

int CKelvoModule::BatchJoinSimulations(const QString &path, const QString &listPath)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(NewSimulation());
    if (!simulation)
        return FailWith(QStringLiteral("Failed to create a simulation"));
    simulation->SetBatchFlag(1);
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly)) {
        PrintTo(stdout, QStringLiteral("Failed to open file %1\n").arg(listPath));
        return FailWith(QStringLiteral("Failed to open file %1: %2").arg(listPath, list.errorString()));
    }
    while (!list.atEnd()) {
        const QString simulationPath = ReadListLine(list);
        DMatrix4x4 transform;
        if (!ParseListMatrix(ReadListLine(list), transform)) {
            PrintTo(stdout, QStringLiteral("Invalid matrix for simulation %1. Skipping file\n").arg(simulationPath));
            continue;
        }
        // A file that cannot be read is reported by the import and skipped.
        ImportSimulationItems(simulation->GetSimulationId(), simulationPath, false, transform);
    }
    const bool saved = SaveSimulation(path, simulation->GetSimulationId());
    CWidgetManager::Instance()->Quit(false);
    PrintTo(stdout, QStringLiteral("VORNA finished joining simulations\n"));
    return saved ? 0 : 1;
}

int CKelvoModule::BatchOpenInWindow(const QString &path, const QString &name, const QString &group)
{
    std::unique_ptr<IInteractiveSession> session = MakeBatchSession(true);
    if (!session)
        return 1;
    CMainWindow *window = session->MainWindow();
    window->ShowRestored();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const int before = simulations->GetSimulationIds().size();
    // As the window's own open: the file's module reads it. The questions
    // are still the batch side's, so a file that cannot be opened was
    // reported on standard error; a script must not be left waiting on an
    // empty window that would end with 0.
    window->SlotOpenSimulation(path);
    if (simulations->GetSimulationIds().size() <= before) {
        session.reset();
        return 1;
    }
    for (const qint64 id : simulations->GetSimulationIds()) {
        if (ISimulation *simulation = simulations->GetSimulation(id)) {
            simulation->SetName(name);
            simulation->SetOSGroup(group);
        }
    }
    return RunBatchSession(std::move(session));
}

int CKelvoModule::BatchEditSolverSettings(const QString &path)
{
    const CKelvoSimulation *simulation = BatchLoad(path);
    if (!simulation)
        return 1;
    auto *dock = qobject_cast<CSolverDataDock *>(GetSolverDock());
    if (!dock)
        return FailWith(QStringLiteral("The solver settings cannot be shown"));
    std::unique_ptr<IInteractiveSession> session = MakeBatchSession(false);
    if (!session)
        return 1;
    // No window adopted the dock on this road: it shows as a window of its
    // own, and closing it ends the program.
    dock->show();
    dock->SetActiveSimulation(kBatchViewer, simulation->GetSimulationId());
    dock->PrepareStandAlone([this, path](qint64 simulationId) { return SaveSimulation(path, simulationId); });
    return RunBatchSession(std::move(session));
}

int CKelvoModule::BatchOpenRunDirectory(const QString &directory, const QString &name)
{
    std::unique_ptr<IInteractiveSession> session = MakeBatchSession(true);
    if (!session)
        return 1;
    CMainWindow *window = session->MainWindow();
    window->ShowRestored();
    const qint64 id = OpenSolutionDirectory(directory, kBatchViewer);
    ISimulation *simulation = id < 0 ? nullptr : CSimulationManager::Instance()->GetSimulation(id);
    if (!simulation) {
        session.reset();
        return FailWith(QStringLiteral("Failed to open the run directory %1").arg(directory));
    }
    simulation->SetName(name);
    CSimulationManager::Instance()->SetActiveSimulation(GetActiveViewerId(), id);
    window->SlotActiveSimulationChanged();
    return RunBatchSession(std::move(session));
}
