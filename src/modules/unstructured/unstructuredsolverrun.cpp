// The unstructured solver simulation's run directory and solver start, and
// the overrides the close, save, delete and edit roads of the kind rely on.

#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/services/process.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/solverfiles/model/recordscopes.h"
#include "remote/remotecommandline.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/dialogs/issuesdialog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace
{
// Keys of the run settings in the simulation's own data. PrepareRunDirectory and StartRun read the
// same ones, so both must agree on a changed key, and files saved earlier hold the old one.
const QString kRunIsRemote = QStringLiteral("Run.IsRemoteServer");
const QString kRunDirectory = QStringLiteral("Run.WorkingDirectory");
const QString kRunSolverPath = QStringLiteral("Run.SolverPath");
const QString kRunProcessCount = QStringLiteral("Run.ProcessCount");
const QString kRunParallelMethod = QStringLiteral("Run.ParallelMethod");
// The same key that ExportInputFile reads for its default folder; it is separate from the working
// directory of a run.
const QString kSimulationDirectory = QStringLiteral("Directory");
// The leading blank is needed, as the text is appended directly to "--f inputfile". The path is
// relative to the working directory, where PrepareRunDirectory makes "save".
const QString kContinueSuffix = QStringLiteral(" --solve -load.path ./save/");
// The parallel method whose runs need no machine file.
constexpr qint64 kMethodWithoutMachineFile = 1;

QString RunText(const char *text)
{
    return QCoreApplication::translate("CUnstructuredSolverSimulation", text);
}

// Makes the one directory (its parent must exist); an existing one counts.
bool MakeLocalRunDirectory(const QString &path)
{
    // A plain file of that name is not a directory, so it goes on to mkdir, which then fails and
    // is reported by the caller.
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path);
}
} // namespace

// ------------------------------------------------------------ the run

QString CUnstructuredSolverSimulation::RemoteRunCommandLine(const QString &directory, const QString &launcher,
                                                            qint64 count, const QString &solverArguments)
{
    // The count is a number and needs no check. For the directory /w, launcher /opt/s, count 4 and
    // arguments "--f inputfile" the line is, quoting aside, cd -- /w && exec /opt/s 4 machinefile
    // --f inputfile. The "--" keeps a directory that begins with a dash from being read as an
    // option, and exec puts the solver in the shell's place. An empty result tells the caller that
    // a word cannot be quoted.
    const QStringList words{directory, launcher, solverArguments};
    for (const QString &word : words) {
        if (!RemoteCommandLine::IsQuotable(word))
            return QString();
    }
    // "&&": a directory that cannot be entered runs nothing, rather than the
    // solver in the account's home.
    return QStringLiteral("cd -- %1 && exec %2 %3 machinefile %4")
        .arg(RemoteCommandLine::QuoteWord(directory), RemoteCommandLine::QuoteWord(launcher),
             RemoteCommandLine::QuoteWord(QString::number(count)), RemoteCommandLine::QuoteWord(solverArguments));
}

// Works in a fixed order: connection, directories, input file, machine file. The first failure
// ends it with false, and what was made before stays on disk, which a later attempt accepts for
// local directories.
bool CUnstructuredSolverSimulation::PrepareRunDirectory()
{
    const bool remote = GetBool(kRunIsRemote, false);
    const QString directory = GetString(kRunDirectory, QString());
    // Declared ahead of the lambda, which holds it by reference and so sees the connection that is
    // made later. For a local run it stays null, and every failure is shown.
    std::unique_ptr<IRemoteConnection> connection;
    // After a wait the user cancelled, the failures that follow are his choice.
    const auto fail = [&connection](const QString &title, const QString &text) {
        if (!connection || !connection->WasCancelled())
            Prompt::Critical(nullptr, title, text);
        return false;
    };
    if (remote) {
        // Servers no longer configured are not tried: nothing is written.
        const qint64 serverId = GetFirstRemoteServerId();
        connection = RemoteConnections::Create();
        // The order of the tests matters: a negative id or a null connection has to be ruled out
        // before Connect is called.
        if (serverId < 0 || !connection || !connection->Connect(serverId))
            return fail(RunText("Connection"), RunText("Failed to connect to remote server"));
    }

    // Only these subdirectories are made. For a local run the working directory itself must exist
    // already, since mkdir creates a single level.
    for (const char *name : {"save", "plot", "log"}) {
        const QString path = QStringLiteral("%1/%2").arg(directory, QLatin1String(name));
        const bool made = remote ? connection->CreateDirectory(path, false) : MakeLocalRunDirectory(path);
        if (!made)
            return fail(RunText("Create Directory"), RunText("Failed to create directory %1").arg(path));
    }

    const QString input = QStringLiteral("%1/inputfile").arg(directory);
    bool inputWritten = false;
    if (remote) {
        // The remote file is built in memory and sent as a whole, so nothing is sent when
        // WriteInputFile fails.
        QByteArray bytes;
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        if (WriteInputFile(stream)) {
            // Moves the stream's buffered text into the byte array; without it the file sent could
            // be cut short or empty.
            stream.flush();
            inputWritten = connection->WriteRemoteFile(bytes, input) == 1;
        }
    } else {
        inputWritten = ExportInputFile(input, false);
    }
    if (!inputWritten)
        return fail(RunText("Input File"), RunText("Failed to create input file %1").arg(input));

    // A local run gets no machine file. The method defaults to 0, so a remote run without the
    // setting writes one, and only method 1 skips it.
    if (remote && GetInt64(kRunParallelMethod, 0) != kMethodWithoutMachineFile) {
        const QString machine = QStringLiteral("%1/machinefile").arg(directory);
        const QByteArray bytes = WriteMachineFile();
        // Empty contents count as a failure and are not sent.
        if (bytes.isEmpty() || connection->WriteRemoteFile(bytes, machine) != 1)
            return fail(RunText("Machine File"), RunText("Failed to create machine file %1").arg(machine));
    }
    return true;
}

bool CUnstructuredSolverSimulation::StartRun()
{
    auto *process = dynamic_cast<CProcess *>(GetProcess());
    if (!process)
        return false;
    // A second start is a success that touches nothing. This has to come before
    // PrepareRunDirectory, which would rewrite the input file under the running solver.
    if (IsRunning())
        return true;
    if (!PrepareRunDirectory())
        return false;

    const bool remote = GetBool(kRunIsRemote, false);
    // The server id and the working directory stay with the process, where SlotInstructRun later
    // reads them to find the instruction file; -1 stands for a local run.
    process->SetServerId(remote ? GetFirstRemoteServerId() : -1);
    const QString directory = GetString(kRunDirectory, QString());
    process->SetWorkingDirectory(directory);
    const qint64 count = remote ? GetRemoteProcessCount() : GetInt64(kRunProcessCount, 1);
    // A new run gets "--f inputfile", a continued one "--f inputfile --solve -load.path ./save/".
    // In the local start below the whole text is one single argument, not split at the blanks.
    const QString solverArguments =
        QStringLiteral("--f inputfile%1").arg(m_continueRun ? kContinueSuffix : QString());
    const QString solverPath = GetString(kRunSolverPath, QString());

    // A continued run keeps the earlier output and adds to it. The clearing waits until the
    // preparation succeeded, so a failed attempt does not lose the old output.
    if (!m_continueRun)
        CSimulationManager::Instance()->ClearProcessOutput(GetSimulationId());
    if (remote) {
        const QString line = RemoteRunCommandLine(directory, solverPath, count, solverArguments);
        if (line.isEmpty()) {
            Prompt::Critical(nullptr, RunText("Run"),
                             RunText("The run directory or solver path cannot be passed to the server: "
                                     "it holds a line break"));
            return false;
        }
        return process->StartCommandLine(line);
    }
    // A start that failed at once is told through the process's output.
    return process->Start(solverPath, {QString::number(count), solverArguments});
}

QDateTime CUnstructuredSolverSimulation::InputFileCreationTime() const
{
    // A clock set on the simulation replaces the system time, which makes the time in a written
    // file repeatable.
    return m_inputFileClock ? m_inputFileClock() : QDateTime::currentDateTime();
}

// ------------------------------------------------------------ close and save

QByteArray CUnstructuredSolverSimulation::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Two byte arrays, first the base simulation and then the solver record. Load reads them in
    // this order, so neither the order nor the number can change without breaking saved files.
    out << ISimulation::Save() << GetSolverRecord().Save();
    return bytes;
}

bool CUnstructuredSolverSimulation::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray simulationBytes;
    QByteArray solverBytes;
    in >> simulationBytes >> solverBytes;
    if (in.status() != QDataStream::Ok)
        return false;
    // The solver bytes are tried first so that a bad record changes nothing.
    CDataPack check;
    if (!check.Load(solverBytes, version))
        return false;
    // When the base class refuses its part, the solver record has not been touched yet.
    if (!ISimulation::Load(simulationBytes, version))
        return false;
    CDataPack &solver = GetSolverRecord();
    solver.Load(solverBytes, version);
    // The loaded record brings the id it was saved with, so it is overwritten with the present
    // one; doing this before the load would be undone by it.
    solver.SetInt64(QStringLiteral("#SimulationId"), GetSimulationId(), -1);

    // Each block finds its grid file; what it cannot find is an issue the
    // user resolves or accepts. A run that cannot ask leaves the issues on
    // the blocks and says which files they are.
    for (CItem *item : GetItemsOfKind(-1))
        item->RegisterGrid();
    if (!ResolveGridIssuesUntilAccepted(GetSimulationId(), true)) {
        for (CItem *item : GetItemsOfKind(-1)) {
            // Only the issue values 0 and 1 are logged; items with any other value are passed
            // over.
            if (item->GetGridIssue() == 0 || item->GetGridIssue() == 1)
                qWarning("Simulation '%s': grid of '%s' unresolved (%s)", qPrintable(GetName()),
                         qPrintable(item->GetFullName()),
                         qPrintable(item->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString())));
        }
    }
    // Comes after the grids were registered and the issues dealt with. Unresolved grids do not
    // make the load fail.
    BuildSelectables(-1, -1);
    return true;
}

QString CUnstructuredSolverSimulation::ConfirmClose() const
{
    return UnsavedOrRunningQuestion();
}

QIcon CUnstructuredSolverSimulation::GetIcon() const
{
    return QIcon(QStringLiteral(":/Icons/analyze.png"));
}

QByteArray CUnstructuredSolverSimulation::WriteDataReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The cast fixes the width at eight bytes, because MatchesDataReference reads a qint64; a
    // narrower type would shift the fields behind it.
    out << qint64(GetModuleId()) << GetFilePath() << GetString(kSimulationDirectory, QString());
    return bytes;
}

bool CUnstructuredSolverSimulation::MatchesDataReference(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    qint64 moduleId = -1;
    QString path;
    QString directory;
    in >> moduleId;
    if (in.status() != QDataStream::Ok || moduleId != GetModuleId())
        return false;
    in >> path;
    // The status is checked after each field, because a read past the end leaves an empty string,
    // which would otherwise equal the empty path of a simulation never saved.
    if (in.status() != QDataStream::Ok || path != GetFilePath())
        return false;
    in >> directory;
    return in.status() == QDataStream::Ok && directory == GetString(kSimulationDirectory, QString());
}

void CUnstructuredSolverSimulation::SetDirectory(const QString &directory)
{
    SetString(kSimulationDirectory, directory, QString());
}

double CUnstructuredSolverSimulation::GetSolutionTime(double code) const
{
    const double step = GetSolverRecord().GetDouble(QStringLiteral("Steps.TimeStep"), 0.1);
    // With the default step of 0.1 the code 20 is the time 2.0. A step of zero or less gives no
    // usable product, so the time stored for the code is taken instead.
    return step > 0.0 ? code * step : GetTimeAtTimeCode(code);
}

// ------------------------------------------------------------ items

void CUnstructuredSolverSimulation::RemoveItem(qint64 itemId, qint64 secondaryKey)
{
    // The base class goes first, and the requests are dropped only if the item is really gone
    // afterwards; an item that remains keeps them.
    ISimulation::RemoveItem(itemId, secondaryKey);
    if (!GetItem(itemId, -1))
        RecordScopes::RemoveItemRequests(GetSolverRecord(), itemId);
}

void CUnstructuredSolverSimulation::ActivateSelection(qint64 viewerId)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    const QList<ISelectable *> selected = manager->GetSelectedSelectables(viewerId, GetSimulationId(), -1);
    // Acts as a double click on the one selected object; with none or several selected nothing
    // happens.
    if (selected.size() == 1)
        emit manager->SignalSelectableDoubleClicked(selected);
}

void CUnstructuredSolverSimulation::DuplicateSelection(qint64 viewerId)
{
    const QList<ISelectable *> blocks =
        CSelectableManager::Instance()->GetSelectedSelectables(viewerId, GetSimulationId(), 1);
    // The mask 1 above is the block bit. The ids are collected before the first copy is made, so
    // the loop does not depend on the selection while items are added.
    const QVector<qint64> ids = GetTopItemIdsOfSelectables(blocks);
    if (ids.isEmpty())
        return;
    for (qint64 id : ids)
        DuplicateItem(id, false);
    // One refresh after the loop serves all the copies.
    RefreshItems();
}

