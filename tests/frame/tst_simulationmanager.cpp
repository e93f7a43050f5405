/*
 * Exercises the process-wide simulation manager with fake simulations: the ids it hands out, which
 * viewer shows what, the output and end of solver processes, settings kept per viewer and
 * simulation, item panels, and saving display files on close. The fakes write what happens to them
 * into a shared journal, signal spies record what the manager announces, and a scripted prompt
 * service answers its questions, so the cases compare these records with the expected order. A few
 * cases start real local programs and wait for them with a time limit. init() empties the journal
 * and installs a fresh prompt script, and cleanup() closes the viewers and flushes deferred
 * deletes, which lets ids start at 1 again in the next case.
 */
#include "doubles/managerdoubles.h"

#include "core/prompt.h"
#include "core/services/process.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

CSimulationManager *Manager()
{
    return CSimulationManager::Instance();
}

// Carries out waiting deferred deletes at once, since no event loop does so between two statements
// of a case. Checks that an object is gone have to call this first.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file that cannot be opened gives a text of its own, so that it is not mistaken for an empty
// file in a comparison.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Slots ending in _data supply the rows for the case of the same name, and init() and cleanup()
// run around each case and each row.
class TestSimulationManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsFollowTheLastOpen();
    void outputChunksBecomeLines_data();
    void outputChunksBecomeLines();
    void localRunThroughTheManager();
    void outputFromLocalProgram();
    void runEndsWithHowItEnded_data();
    void runEndsWithHowItEnded();
    void appendAndClearOutput();
    void outputIsBounded();
    void unknownIdsAreNeutral();
    void sharedSimulationSurvivesOneClose();
    void finalCloseEndsRunningProcess();
    void killEndsLocalProgram();
    void showingTwiceChangesNothing();
    void activeSimulation();
    void timeAndFollow();
    void copiesPerPair();
    void itemPanels();
    void removeViewerClosesItsSimulations();
    void askWithoutSimulationsAsksNothing();
    void askCancels_data();
    void askCancels();
    void askOnlyWhereADisplayFileGoes_data();
    void askOnlyWhereADisplayFileGoes();
    void chosenDisplayFileIsTheSimulationsOwn();
    void failedCopyIsReported();

private:
    // Installed by address, so it is a member that outlasts the single case. init() assigns a
    // fresh script to this same object before it installs it.
    CScriptedPromptService m_prompt;
};

void TestSimulationManager::init()
{
    // The close in cleanup() writes to the journal too, so entries of the case before would
    // otherwise stand in front of the new ones.
    Journal().clear();
    m_prompt = CScriptedPromptService();
    Prompt::Install(&m_prompt);
}

void TestSimulationManager::cleanup()
{
    const QList<qint64> viewers = Manager()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        Manager()->RemoveViewer(viewerId);
    // The factory set by itemPanels() refers to a local list of that case and must not stay
    // installed after it.
    Manager()->SetItemPanelFactory(nullptr);
    FlushDeletes();
    QVERIFY(Manager()->GetSimulationIds().isEmpty());
    QVERIFY(CSelectableManager::Instance()->GetSelectables(-1, -1, -1, false).isEmpty());
    Prompt::Install(nullptr);
}

// A new id is one more than the highest open id. After 1, 2, 3, closing 3 gives 3 again; closing 2
// then leaves 1 and 3 open, so the next is 4 and the gap is not filled.
void TestSimulationManager::idsFollowTheLastOpen()
{
    QCOMPARE(Manager()->AddSimulation(new CFakeSimulation("a"), 1), qint64(1));
    QCOMPARE(Manager()->AddSimulation(new CFakeSimulation("b"), 1), qint64(2));
    QCOMPARE(Manager()->AddSimulation(new CFakeSimulation("c"), 1), qint64(3));
    QCOMPARE(Manager()->GetSimulation(2)->GetSimulationId(), qint64(2));

    // Closing the newest gives its id to the next one.
    Manager()->CloseSimulationInViewer(3, 1);
    QCOMPARE(Manager()->AddSimulation(new CFakeSimulation("d"), 1), qint64(3));
    Manager()->CloseSimulationInViewer(2, 1);
    QCOMPARE(Manager()->AddSimulation(new CFakeSimulation("e"), 1), qint64(4));
    QCOMPARE(Manager()->GetSimulationIds(), (QList<qint64>{1, 3, 4}));
    QCOMPARE(Manager()->GetSimulation(3)->GetName(), QStringLiteral("d"));
}

// whileRunning holds the lines expected before the process ends, and lines those after it. They
// differ when the last chunk leaves a line without its end, which then waits for more text or for
// the end of the run.
void TestSimulationManager::outputChunksBecomeLines_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("whileRunning");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("line cut across chunks") << QList<QByteArray>{"ab", "c\n"} << QStringList{"abc"}
                                            << QStringList{"abc"};
    QTest::newRow("crlf") << QList<QByteArray>{"x\r\ny\n"} << QStringList{"x", "y"} << QStringList{"x", "y"};
    QTest::newRow("lone cr stays") << QList<QByteArray>{"x\ry\n"} << QStringList{"x\ry"} << QStringList{"x\ry"};
    QTest::newRow("empty line") << QList<QByteArray>{"x\n\ny"} << QStringList{"x", ""} << QStringList{"x", "", "y"};
    QTest::newRow("lone cr across chunks") << QList<QByteArray>{"x\r", "y"} << QStringList{} << QStringList{"x\ry"};
    QTest::newRow("empty chunk") << QList<QByteArray>{"", "z\n", ""} << QStringList{"z"} << QStringList{"z"};
    QTest::newRow("line ends only") << QList<QByteArray>{"\n\r\n"} << QStringList{"", ""} << QStringList{"", ""};
    // The carriage return arrives at the end of a chunk, when it is not yet known whether a line
    // feed follows. It must be held back and dropped once the line feed comes, or the line would
    // read "x\r".
    QTest::newRow("split crlf") << QList<QByteArray>{"x\r", "\ny"} << QStringList{"x"} << QStringList{"x", "y"};
}

void TestSimulationManager::outputChunksBecomeLines()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, whileRunning);
    QFETCH(QStringList, lines);

    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("run"), 1);
    CProcess *process = Manager()->GetProcess(id);
    QVERIFY(process);
    // The state is set by hand and no program runs; the chunks are fed in just as a running
    // program would deliver them.
    process->SetState(QProcess::Running);
    QSignalSpy output(Manager(), &CSimulationManager::SignalSimulationProcessReadyReadStandardOutput);
    QSignalSpy data(Manager(), &CSimulationManager::SignalSimulationProcessDataChanged);
    for (const QByteArray &chunk : chunks)
        process->ReceiveStandardOutput(chunk);
    QCOMPARE(Manager()->GetProcessOutput(id), whileRunning);
    // There is one signal per chunk, even for an empty chunk or one that completes no line.
    QCOMPARE(output.size(), chunks.size());
    QCOMPARE(data.size(), chunks.size());
    QCOMPARE(data.first().first().toLongLong(), id);

    // The end of the run makes the unfinished line whole, before the end is
    // announced.
    QStringList atTheEnd;
    QObject context;
    // Reads the output inside the state signal, at the moment a listener would. The local context
    // object ends the connection when the case returns, before the list written by the lambda
    // goes.
    connect(Manager(), &CSimulationManager::SignalSimulationProcessStateChanged, &context,
            [&]() { atTheEnd = Manager()->GetProcessOutput(id); });
    // Setting the state alone reports no exit code, so no closing line about the end of the run is
    // added here.
    process->SetState(QProcess::NotRunning);
    QCOMPARE(atTheEnd, lines);
    QCOMPARE(Manager()->GetProcessOutput(id), lines);
    // The end sends one more data signal only if it completed a waiting line. For the chunks "x\r"
    // and "\ny" that makes three: two for the chunks and one for "y".
    QCOMPARE(data.size(), chunks.size() + (lines == whileRunning ? 0 : 1));

    // Error output goes to the same lines through its own signal.
    QSignalSpy error(Manager(), &CSimulationManager::SignalSimulationProcessReadyReadStandardError);
    process->ReceiveStandardError("err\n");
    QCOMPARE(error.size(), 1);
    QCOMPARE(error.first().first().toLongLong(), id);
    QCOMPARE(Manager()->GetProcessOutput(id), lines + QStringList{"err"});
}

// The solver stand-in in a folder of its own, stopped by its instruction
// file; every state reaches the manager's listeners with the simulation's id.
void TestSimulationManager::localRunThroughTheManager()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("solver"), 1);
    CProcess *process = Manager()->GetProcess(id);
    process->SetWorkingDirectory(folder.path());
    QSignalSpy state(Manager(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(process->Start(QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_plain"),
                           {QStringLiteral("--interval-ms"), QStringLiteral("20"), QStringLiteral("--tail"),
                            QStringLiteral("last words")}));
    // Waiting for the second counted line makes sure that the pid, folder and first counted lines,
    // checked by position below, have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(Manager()->GetProcessOutput(id).contains(QStringLiteral("line 2")), 60000);
    const QStringList early = Manager()->GetProcessOutput(id);
    QVERIFY(early.first().startsWith(QStringLiteral("solver pid ")));
    // The temporary path may contain symbolic links, whereas the program reports the resolved
    // folder.
    QCOMPARE(early.at(1), QStringLiteral("solver cwd ") + QDir(folder.path()).canonicalPath());
    QCOMPARE(early.at(2), QStringLiteral("line 1"));

    QFile instructions(folder.filePath(QStringLiteral("solver.ins")));
    QVERIFY(instructions.open(QIODevice::WriteOnly));
    instructions.write("stop\n");
    // The text may still sit in the file object's buffer; closing puts it on disk, where the other
    // process can read it.
    instructions.close();
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, 60000);
    QList<int> states;
    for (const QList<QVariant> &signal : state) {
        QCOMPARE(signal.first().toLongLong(), id);
        states.append(signal.at(1).value<QProcess::ProcessState>());
    }
    // Each state is announced once and in this order. A repeated or missing signal would change
    // the list.
    QCOMPARE(states, (QList<int>{QProcess::Starting, QProcess::Running, QProcess::NotRunning}));
    const QStringList lines = Manager()->GetProcessOutput(id);
    // The line about the exit code has to come behind the program's own last words, so the
    // remaining output must be taken in before the end is noted.
    QCOMPARE(lines.mid(lines.size() - 3),
             (QStringList{"stopping", "last words", "The run ended with exit code 0"}));
}

void TestSimulationManager::outputFromLocalProgram()
{
    // The case needs a real printf program in the search path and is skipped where there is none.
    const QString printf = QStandardPaths::findExecutable(QStringLiteral("printf"));
    if (printf.isEmpty())
        QSKIP("no printf program");
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("local"), 1);
    CProcess *process = Manager()->GetProcess(id);
    QSignalSpy state(Manager(), &CSimulationManager::SignalSimulationProcessStateChanged);
    // The arguments reach the program as they are: no shell sees them.
    QVERIFY(process->StartLocal(printf, {QStringLiteral("one\\r\\n%s\\n"), QStringLiteral("$HOME;two")}, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, 60000);
    // printf itself turns the escapes into a carriage return and line feed, and the carriage
    // return is dropped with the line end. A shell would have replaced $HOME and cut the text at
    // the semicolon.
    QTRY_COMPARE_WITH_TIMEOUT(Manager()->GetProcessOutput(id),
                              (QStringList{"one", "$HOME;two", "The run ended with exit code 0"}), 60000);
    QVERIFY(state.size() >= 2);
    QCOMPARE(state.first().first().toLongLong(), id);
    QCOMPARE(state.last().at(1).value<QProcess::ProcessState>(), QProcess::NotRunning);
}

// Every run that ran ends its output with one line saying how it ended, so
// that a stop and a kill show in the terminal; one that never started has
// only its reason. "remote:<code>:<killed>" plays the remote road's report.
void TestSimulationManager::runEndsWithHowItEnded_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("last");

    QTest::newRow("stopped by its instruction file") << "stop" << "The run ended with exit code 0";
    QTest::newRow("killed") << "kill" << "The run was ended by signal 9";
    QTest::newRow("ends with an error") << "fail" << "The run ended with exit code 2";
    // An empty expected text marks the run that never started; the case then looks for the reason
    // of the failure and not for a closing line.
    QTest::newRow("never started") << "missing" << "";
    QTest::newRow("remote, its exit code") << "remote:3:0" << "The run ended with exit code 3";
    // The remote rows with code -1 differ only in the killed flag, which decides between a kill
    // and a lost connection.
    QTest::newRow("remote, killed") << "remote:-1:1" << "The run was killed (the server gave no exit code)";
    QTest::newRow("remote, connection gone") << "remote:-1:0"
                                             << "The run ended without an exit code (its connection closed)";
}

void TestSimulationManager::runEndsWithHowItEnded()
{
    QFETCH(QString, road);
    QFETCH(QString, last);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("solver"), 1);
    CProcess *process = Manager()->GetProcess(id);
    process->SetWorkingDirectory(folder.path());
    const QString solver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_plain");
    if (road.startsWith(QLatin1String("remote"))) {
        // "remote:-1:1" is split into the road, the exit code -1 and the flag 1 for killed.
        const QStringList parts = road.split(QLatin1Char(':'));
        process->SetState(QProcess::Running);
        process->ReceiveStandardOutput("line 1\n");
        // The report is given before the state changes to not running, so how the run ended is
        // already known when its end is handled.
        process->ReportRemoteEnd(parts.at(1).toInt(), parts.at(2) == QLatin1String("1"));
        process->SetState(QProcess::NotRunning);
    } else if (road == QLatin1String("missing")) {
        // Start() returns true even for a program that does not exist; the failure shows up
        // afterwards in the state and the output.
        QVERIFY(process->Start(folder.filePath(QStringLiteral("no-such-solver")), {}));
    } else {
        const QStringList options = road == QLatin1String("fail") ? QStringList{QStringLiteral("--no-such-option")}
                                                                  : QStringList{QStringLiteral("--interval-ms"),
                                                                                QStringLiteral("20")};
        QVERIFY(process->Start(solver, options));
        if (road != QLatin1String("fail")) {
            // The first counted line proves that the solver is up, so the kill or the stop meets a
            // running program and not one still starting.
            QTRY_VERIFY_WITH_TIMEOUT(Manager()->GetProcessOutput(id).contains(QStringLiteral("line 1")), 60000);
            if (road == QLatin1String("kill")) {
                process->Kill();
            } else {
                QFile instructions(folder.filePath(QStringLiteral("solver.ins")));
                QVERIFY(instructions.open(QIODevice::WriteOnly));
                instructions.write("stop\n");
            }
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, 60000);
    const QStringList lines = Manager()->GetProcessOutput(id);
    QVERIFY(!lines.isEmpty());
    if (last.isEmpty()) {
        // Only why it did not start, and nothing about an end.
        QVERIFY2(lines.last().startsWith(QStringLiteral("Failed to start")), qPrintable(lines.join('\n')));
        QVERIFY(lines.filter(QStringLiteral("The run")).isEmpty());
    } else {
        QCOMPARE(lines.last(), last);
        // Exactly one line may speak of the end, even though both the exit and the state change
        // pass through the process object.
        QCOMPARE(lines.filter(QStringLiteral("The run")).size(), 1);
    }
    // Told once: a later end of nothing adds no second line.
    process->SetState(QProcess::NotRunning);
    QCOMPARE(Manager()->GetProcessOutput(id), lines);
}

void TestSimulationManager::appendAndClearOutput()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("a"), 1);
    QSignalSpy data(Manager(), &CSimulationManager::SignalSimulationProcessDataChanged);
    Manager()->AppendProcessOutput(id, QStringLiteral("picked"));
    // No simulation has the id 77, so the text is kept nowhere, yet the data signal is still sent
    // with that id.
    Manager()->AppendProcessOutput(77, QStringLiteral("lost"));
    QCOMPARE(Manager()->GetProcessOutput(id), QStringList{"picked"});
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(1).first().toLongLong(), qint64(77));
    Manager()->ClearProcessOutput(id);
    Manager()->ClearProcessOutput(77);
    QVERIFY(Manager()->GetProcessOutput(id).isEmpty());
    // Two appends and two clears give four signals; clearing an unknown id is announced as well.
    QCOMPARE(data.size(), 4);

    // Clearing also drops what waits for its line end.
    CProcess *process = Manager()->GetProcess(id);
    process->SetState(QProcess::Running);
    process->ReceiveStandardOutput("half");
    Manager()->ClearProcessOutput(id);
    // The end of a run completes a waiting line, so "half" would show up here if the clear had
    // left it behind.
    process->SetState(QProcess::NotRunning);
    QVERIFY(Manager()->GetProcessOutput(id).isEmpty());

    // A reader that keeps up asks by running number and clear count.
    Manager()->AppendProcessOutput(id, QStringLiteral("one"));
    // A clear count of -1 matches no real one, so a reader that starts afresh gets the whole
    // output and knows that it replaces what it had.
    SProcessOutputPart part = Manager()->GetProcessOutputPart(id, -1, 0);
    QVERIFY(part.whole);
    QCOMPARE(part.lines, QStringList{"one"});
    Manager()->AppendProcessOutput(id, QStringLiteral("two"));
    // With the clear count and end number of the last answer, only the lines added since then come
    // back.
    part = Manager()->GetProcessOutputPart(id, part.clearCount, part.endNumber);
    QVERIFY(!part.whole);
    QCOMPARE(part.lines, QStringList{"two"});
    const qint64 cleared = part.clearCount;
    Manager()->ClearProcessOutput(id);
    // The clear in between made the reader's count out of date. It gets a whole answer with no
    // lines, which tells it to empty its view.
    part = Manager()->GetProcessOutputPart(id, cleared, part.endNumber);
    QVERIFY(part.whole);
    QVERIFY(part.lines.isEmpty());
    // An unknown id also gives a whole, empty answer, so a reader of a closed simulation drops its
    // old lines.
    part = Manager()->GetProcessOutputPart(77, 0, 0);
    QVERIFY(part.whole);
    QVERIFY(part.lines.isEmpty());
}

// A chatty solver: the newest lines stay, the first line says how many went.
void TestSimulationManager::outputIsBounded()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("chatty"), 1);
    CProcess *process = Manager()->GetProcess(id);
    // One and a half times the limit arrives in a single chunk, and half a limit of the newest
    // lines stays. With a limit of 1000, for example, 1500 lines go in, 500 stay, the marker
    // counts 1000 and the next line reads "1000".
    const int total = CProcessOutputLines::kDefaultMaxLines + CProcessOutputLines::kDefaultMaxLines / 2;
    QByteArray chunk;
    for (int i = 0; i < total; ++i)
        chunk.append(QByteArray::number(i)).append('\n');
    process->ReceiveStandardOutput(chunk);

    const QStringList lines = Manager()->GetProcessOutput(id);
    const int kept = CProcessOutputLines::kDefaultMaxLines / 2;
    QCOMPARE(lines.size(), kept + 1);
    QCOMPARE(lines.first(), CProcessOutputLines::DroppedMarker(total - kept));
    QCOMPARE(lines.at(1), QString::number(total - kept));
    QCOMPARE(lines.last(), QString::number(total - 1));
    // Clearing also forgets the count of dropped lines; otherwise the marker would stand in front
    // of "after".
    Manager()->ClearProcessOutput(id);
    Manager()->AppendProcessOutput(id, QStringLiteral("after"));
    QCOMPARE(Manager()->GetProcessOutput(id), QStringList{"after"});
}

// Queries for an unknown simulation or viewer return a neutral value such as null, -1, false or an
// empty list, and setters on an unknown pair do nothing.
void TestSimulationManager::unknownIdsAreNeutral()
{
    Manager()->AddSimulation(new CFakeSimulation("a", 2), 1);
    QCOMPARE(Manager()->GetSimulation(5), nullptr);
    QCOMPARE(Manager()->GetProcess(5), nullptr);
    // An unknown simulation reads as module id 9, while the open one gives back the 2 it was made
    // with.
    QCOMPARE(Manager()->GetSimulationModuleId(5), qint64(9));
    QCOMPARE(Manager()->GetSimulationModuleId(1), qint64(2));
    QCOMPARE(Manager()->FindSimulationByReference("zzz"), qint64(-1));
    QCOMPARE(Manager()->FindSimulationByReference("a"), qint64(1));
    QVERIFY(Manager()->GetProcessOutput(5).isEmpty());
    QVERIFY(Manager()->GetSimulationsInViewer(42).isEmpty());
    QVERIFY(Manager()->GetViewersOfSimulation(5).isEmpty());
    QCOMPARE(Manager()->GetActiveSimulationId(42), qint64(-1));
    QCOMPARE(Manager()->GetActiveSimulation(42), nullptr);
    QCOMPARE(Manager()->GetItemPanel(42, 1), nullptr);
    QCOMPARE(Manager()->IsTimeFollowed(42, 1), false);
    QCOMPARE(Manager()->GetSimulationTime(1, 5, true), -1.0);
    QVERIFY(Manager()->GetTransforms(42, 1).isEmpty());
    QCOMPARE(Manager()->GetPeriodicSettings(42, 1), SPeriodicSettings());
    Manager()->SetSimulationTime(42, 1, 3.0);
    Manager()->SetTimeFollowed(42, 1, false);
    Manager()->SetMirrorSettings(42, 1, SMirrorSettings());
    Manager()->CloseSimulationInViewer(5, 1);
    Manager()->CloseSimulationInViewer(1, 42);
    Manager()->RemoveViewer(42);
    Manager()->SlotItemPanelDeleted(42, 1);
    Manager()->SlotProcessStateChanged(0, QProcess::Running); // no sender: ignored
    Manager()->SlotProcessReadyReadStandardOutput(0);
    // None of the calls for viewer 42 may leave a viewer record behind, and none of the setters
    // may cause a refresh.
    QCOMPARE(Manager()->GetViewerIds(), QList<qint64>{1});
    QVERIFY(Journal().filter("refresh").isEmpty());
}

void TestSimulationManager::sharedSimulationSurvivesOneClose()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("s"), 1);
    // The copy builds the content for viewer 2 with viewer 1 as its source, which the journal
    // shows as "build s 2 1"; the first showing has no source and logs -1.
    Manager()->CopySimulationToViewer(id, 1, 2);
    Manager()->CopySimulationToViewer(id, 7, 3); // not shown in 7: nothing
    QCOMPARE(Manager()->GetViewersOfSimulation(id), (QList<qint64>{1, 2}));
    QCOMPARE(Journal(), (QStringList{"build s 1 -1", "build s 2 1"}));
    CSelectableManager *selectables = CSelectableManager::Instance();
    QPointer<CFakeSelectable> inFirst =
        static_cast<CFakeSelectable *>(selectables->GetSelectables(1, id, -1, false).first());
    QCOMPARE(selectables->GetSelectables(2, id, -1, false).size(), 2);

    // Viewer 2 still shows the simulation, so only the selectables of viewer 1 go. The simulation
    // stays open and is not written.
    Manager()->CloseSimulationInViewer(id, 1);
    FlushDeletes();
    QVERIFY(Manager()->GetSimulation(id));
    QVERIFY(inFirst.isNull());
    QVERIFY(selectables->GetSelectables(1, id, -1, false).isEmpty());
    QCOMPARE(selectables->GetSelectables(2, id, -1, false).size(), 2);
    QVERIFY(Journal().filter("write").isEmpty());
    QCOMPARE(Manager()->GetViewersOfSimulation(id), QList<qint64>{2});
    QCOMPARE(Manager()->GetViewerIds(), (QList<qint64>{1, 2})); // the empty record stays

    Manager()->CloseSimulationInViewer(id, 2);
    FlushDeletes();
    QCOMPARE(Manager()->GetSimulation(id), nullptr);
    // Skips the two build entries. The display file has to be written before the simulation is
    // destroyed, and only the close in its last viewer does either.
    QCOMPARE(Journal().mid(2), (QStringList{"write s", "destroy s"}));
    QVERIFY(selectables->GetSelectables(-1, -1, -1, false).isEmpty());
}

void TestSimulationManager::finalCloseEndsRunningProcess()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("long"), 1);
    // A second viewer makes the first close below one that is not final.
    Manager()->AddSimulationToViewer(id, 2, -1);
    QPointer<CProcess> process = Manager()->GetProcess(id);
    int kills = 0;
    // The handler takes the place of ending a program and counts the calls, so the case can set
    // the running state without starting anything.
    process->SetKillHandler([&kills]() { ++kills; });
    process->SetState(QProcess::Running);

    Manager()->CloseSimulationInViewer(id, 1);
    // A close in one viewer must not stop a solver whose simulation is still shown in another.
    QCOMPARE(kills, 0);
    Manager()->CloseSimulationInViewer(id, 2);
    QCOMPARE(kills, 1);
    FlushDeletes();
    QVERIFY(process.isNull());

    // A process that is not running is not killed.
    const qint64 idle = Manager()->AddSimulation(new CFakeSimulation("idle"), 1);
    Manager()->GetProcess(idle)->SetKillHandler([&kills]() { ++kills; });
    Manager()->CloseSimulationInViewer(idle, 1);
    QCOMPARE(kills, 1);
}

void TestSimulationManager::killEndsLocalProgram()
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (sleep.isEmpty())
        QSKIP("no sleep program");
    // The process is used without the manager here; starting, refusing a second start and killing
    // do not need a simulation.
    CProcess process;
    QVERIFY(process.StartLocal(sleep, {QStringLiteral("30")}, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::Running, 60000);
    // The numeric state matches the enum of QProcess, where not running is 0, starting is 1 and
    // running is 2.
    QCOMPARE(process.GetProcessState(), 2);
    // One object runs one program at a time, so a second start is refused while the first is
    // running.
    QVERIFY(!process.StartLocal(sleep, {QStringLiteral("1")}, QString()));
    process.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(process.GetState(), QProcess::NotRunning, 60000);
}

void TestSimulationManager::showingTwiceChangesNothing()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("s"), 1);
    // Showing a simulation again in the same viewer neither builds it again nor counts as another
    // use, so a single close still ends it.
    Manager()->AddSimulationToViewer(id, 1, -1);
    QCOMPARE(Journal().filter("build").size(), 1);
    // A simulation that is not open does not create the viewer record.
    Manager()->AddSimulationToViewer(99, 5, -1);
    QCOMPARE(Manager()->GetViewerIds(), QList<qint64>{1});
    // One close is final: the count was not raised.
    Manager()->CloseSimulationInViewer(id, 1);
    QCOMPARE(Manager()->GetSimulation(id), nullptr);
}

// A viewer starts without an active simulation, accepts only one that it shows, and goes back to
// -1 when that one is closed or -1 is set.
void TestSimulationManager::activeSimulation()
{
    const qint64 a = Manager()->AddSimulation(new CFakeSimulation("a"), 1);
    const qint64 b = Manager()->AddSimulation(new CFakeSimulation("b"), 2);
    QCOMPARE(Manager()->GetActiveSimulationId(1), qint64(-1));
    Manager()->SetActiveSimulation(1, b); // not shown there
    QCOMPARE(Manager()->GetActiveSimulationId(1), qint64(-1));
    Manager()->SetActiveSimulation(1, a);
    QCOMPARE(Manager()->GetActiveSimulation(1), Manager()->GetSimulation(a));
    Manager()->SetActiveSimulation(1, -1);
    QCOMPARE(Manager()->GetActiveSimulationId(1), qint64(-1));
    Manager()->SetActiveSimulation(1, a);
    Manager()->CloseSimulationInViewer(a, 1);
    QCOMPARE(Manager()->GetActiveSimulationId(1), qint64(-1));
}

// The last argument of GetSimulationTime() asks for the stored time whether or not it is followed.
// With false the answer is -1 while following is off, so 2.5 reads as -1 and as 2.5 in the two
// calls below.
void TestSimulationManager::timeAndFollow()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("t"), 1);
    QSignalSpy changed(Manager(), &CSimulationManager::SignalSimulationTimeChanged);
    QCOMPARE(Manager()->IsTimeFollowed(1, id), true);
    QCOMPARE(Manager()->GetSimulationTime(1, id, false), -1.0);
    QCOMPARE(Manager()->GetSimulationTime(1, id, true), -1.0);

    Manager()->SetSimulationTime(1, id, 2.5);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toLongLong(), qint64(1));
    QCOMPARE(changed.first().at(1).toLongLong(), id);
    QCOMPARE(Journal().filter("refresh").size(), 1);
    QCOMPARE(Manager()->GetSimulationTime(1, id, false), 2.5);
    // Setting the value already stored must cause neither a signal nor a refresh, and the same
    // holds for the follow flag at the end.
    Manager()->SetSimulationTime(1, id, 2.5);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(Journal().filter("refresh").size(), 1);

    Manager()->SetTimeFollowed(1, id, false);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(Journal().filter("refresh").size(), 2);
    QCOMPARE(Manager()->GetSimulationTime(1, id, false), -1.0);
    QCOMPARE(Manager()->GetSimulationTime(1, id, true), 2.5);
    Manager()->SetTimeFollowed(1, id, false);
    QCOMPARE(changed.size(), 2);
}

void TestSimulationManager::copiesPerPair()
{
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("c"), 1);
    QCOMPARE(Manager()->GetTransforms(1, id), TransformList{QMatrix4x4()});

    SMirrorSettings mirror;
    mirror.mirrorX = true;
    SPeriodicSettings periodic;
    periodic.periodicZ = true;
    periodic.sectorZ = 3;
    Manager()->SetMirrorSettings(1, id, mirror);
    Manager()->SetPeriodicSettings(1, id, periodic);
    // Mirroring in x gives 2 copies and the 3 sectors in z repeat them: 2 * 3 = 6 transforms.
    QCOMPARE(Manager()->GetTransforms(1, id).size(), 6);
    QCOMPARE(Manager()->GetTransforms(1, id), CSimulationManager::BuildPeriodicTransforms(mirror, periodic));
    QCOMPARE(Manager()->GetMirrorSettings(1, id), mirror);
    QCOMPARE(Journal().filter("refresh").size(), 2);

    // The older triple resets both settings, and the same triple again is no change.
    Manager()->SetDisplayExtension(1, id, DVector3D(2.0, 2.0, 6.0));
    Manager()->SetDisplayExtension(1, id, DVector3D(2.0, 2.0, 6.0));
    // Two refreshes came from the mirror and periodic setters and one from the first triple; the
    // second, equal triple adds none.
    QCOMPARE(Journal().filter("refresh").size(), 3);
    QCOMPARE(Manager()->GetTransforms(1, id).size(), 6);
    QCOMPARE(Manager()->GetMirrorSettings(1, id), SMirrorSettings());
    QCOMPARE(Manager()->GetPeriodicSettings(1, id), SPeriodicSettings());

    // Mirror settings alone, the stored periodic ones wait for their setter.
    Manager()->SetPeriodicSettings(1, id, periodic);
    // The order of the setters matters. The periodic setter combines its sectors with the stored
    // mirror, giving 6 transforms above, while the mirror setter, called last here, builds from
    // the mirror alone and gives 2.
    Manager()->SetMirrorSettings(1, id, mirror);
    QCOMPARE(Manager()->GetDisplayExtension(1, id), DVector3D());
    QCOMPARE(Manager()->GetTransforms(1, id).size(), 2);
    QCOMPARE(Manager()->GetPeriodicSettings(1, id), periodic);

    // Another viewer of the same simulation has its own copies.
    Manager()->AddSimulationToViewer(id, 2, 1);
    // The settings belong to the pair, so the new viewer starts with the single identity transform
    // although viewer 1 shows two copies.
    QCOMPARE(Manager()->GetTransforms(2, id), TransformList{QMatrix4x4()});
}

void TestSimulationManager::itemPanels()
{
    // The pointers turn null when a panel is destroyed, which lets the case see a deletion made by
    // the manager.
    QList<QPointer<CFakeItemPanel>> made;
    Manager()->SetItemPanelFactory([&made]() {
        auto *panel = new CFakeItemPanel;
        made.append(panel);
        return panel;
    });
    const qint64 id = Manager()->AddSimulation(new CFakeSimulation("p"), 1);
    Manager()->AddSimulationToViewer(id, 2, -1);
    // A panel is made for each pair of viewer and simulation, so one simulation in two viewers has
    // two.
    QCOMPARE(made.size(), 2);
    QCOMPARE(Manager()->GetItemPanel(1, id), made.at(0).data());
    QCOMPARE(made.at(0)->GetViewerId(), qint64(1));
    QCOMPARE(made.at(0)->GetSimulationId(), id);
    QCOMPARE(Journal().filter("panel reset").size(), 2);
    // The panel hears of the selectables made after it.
    QCOMPARE(made.at(0)->created.size(), 2);

    // A panel destroyed by its parent is never handed out or deleted again.
    delete made.at(1).data();
    QCOMPARE(Manager()->GetItemPanel(2, id), nullptr);
    // Making a selectable in the pair whose panel is gone must not reach the destroyed panel. The
    // close that follows also has to take this selectable away, or cleanup() would find it.
    new CFakeSelectable(2, id, 3);
    Manager()->CloseSimulationInViewer(id, 2);

    // A close deletes the pair's panel.
    Manager()->CloseSimulationInViewer(id, 1);
    QVERIFY(made.at(0).isNull());
}

void TestSimulationManager::removeViewerClosesItsSimulations()
{
    const qint64 a = Manager()->AddSimulation(new CFakeSimulation("a"), 1);
    const qint64 b = Manager()->AddSimulation(new CFakeSimulation("b"), 1);
    Manager()->AddSimulationToViewer(b, 2, -1);
    Manager()->RemoveViewer(1);
    QCOMPARE(Manager()->GetViewerIds(), QList<qint64>{2});
    QCOMPARE(Manager()->GetSimulation(a), nullptr);
    QVERIFY(Manager()->GetSimulation(b));
    // Skips three build entries: a and b in viewer 1, and b in viewer 2. Only a is written and
    // destroyed, since b is still shown in viewer 2.
    QCOMPARE(Journal().mid(3), (QStringList{"write a", "destroy a"}));
}

void TestSimulationManager::askWithoutSimulationsAsksNothing()
{
    // A result of true lets the caller go on closing, and with nothing open there is nothing to
    // ask.
    QVERIFY(Manager()->AskSaveDisplayFile(-1));
    QVERIFY(m_prompt.Transcript().isEmpty());
}

// A question is a button prompt or a file prompt. Cancelling any of them ends the whole round with
// false, and later simulations are not asked about.
void TestSimulationManager::askCancels_data()
{
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("questions");

    QTest::newRow("cancel first") << QList<int>{PromptButton_Cancel} << QStringList() << false << 1;
    QTest::newRow("close both") << QList<int>{PromptButton_Close, PromptButton_Close} << QStringList() << true << 2;
    // Saving opens the file prompt, which makes the second question. The empty name stands for
    // leaving it without a choice and counts as a cancel.
    QTest::newRow("save as without a name")
        << QList<int>{PromptButton_Save} << QStringList{QString()} << false << 2;
    QTest::newRow("close then cancel")
        << QList<int>{PromptButton_Close, PromptButton_Cancel} << QStringList() << false << 2;
}

void TestSimulationManager::askCancels()
{
    QFETCH(QList<int>, buttons);
    QFETCH(QStringList, files);
    QFETCH(bool, result);
    QFETCH(int, questions);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"one", "two"}) {
        auto *simulation = new CFakeSimulation(name);
        // Without an existing folder the simulation would be passed over and no question would
        // come up.
        simulation->SetDirectory(dir.path());
        Manager()->AddSimulation(simulation, 1);
    }
    for (const int button : buttons)
        m_prompt.QueueButton(static_cast<PromptButton_e>(button));
    for (const QString &file : files)
        m_prompt.QueueFiles(QStringList{file});
    QCOMPARE(Manager()->AskSaveDisplayFile(-1), result);
    // The number of questions shows where the round stopped, which the result alone does not.
    QCOMPARE(m_prompt.Transcript().size(), questions);
    QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("Close Simulation"));
    QCOMPARE(m_prompt.Transcript().first().text,
             QStringLiteral("Would you like to save 'one' display file with a different name?"));
}

// The question is asked only of a simulation with a folder to write its
// display file into: anywhere else the answer would change nothing.
void TestSimulationManager::askOnlyWhereADisplayFileGoes_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("questions");

    QTest::newRow("a folder") << "folder" << 1;
    QTest::newRow("no folder, as a new simulation") << "" << 0;
    QTest::newRow("a folder that is gone") << "folder/gone" << 0;
    QTest::newRow("a file, not a folder") << "file.cgns" << 0;
}

void TestSimulationManager::askOnlyWhereADisplayFileGoes()
{
    QFETCH(QString, directory);
    QFETCH(int, questions);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QFile file(dir.filePath("file.cgns"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto *simulation = new CFakeSimulation("one");
    // The row without a folder leaves the directory unset, as it is for a simulation that has not
    // been saved yet.
    if (!directory.isEmpty())
        simulation->SetDirectory(dir.filePath(directory));
    Manager()->AddSimulation(simulation, 1);

    QVERIFY(Manager()->AskSaveDisplayFile(-1));
    // AskSaveDisplayFile() returns true for each row, so only the number of questions tells
    // whether the simulation was passed over.
    QCOMPARE(m_prompt.Transcript().size(), questions);
}

void TestSimulationManager::chosenDisplayFileIsTheSimulationsOwn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime base = QDateTime::currentDateTime().addSecs(-100);
    // A stray newer display file in the same directory must not be taken.
    {
        QFile stray(dir.filePath("stray~analyze.disp"));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write("stray");
        stray.setFileTime(base.addSecs(50), QFileDevice::FileModificationTime);
    }
    auto *a = new CFakeSimulation("alpha");
    auto *b = new CFakeSimulation("beta");
    a->SetDirectory(dir.path());
    b->SetDirectory(dir.path());
    // The stamps lie at 10 seconds for alpha, 20 for beta and 50 for the stray file. Taking the
    // newest file of the folder would therefore pick the wrong one for alpha.
    a->m_stamp = base.addSecs(10);
    b->m_stamp = base.addSecs(20);
    const qint64 ida = Manager()->AddSimulation(a, 1);
    Manager()->AddSimulation(b, 1);

    const QString target = dir.filePath("chosen.disp");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new, so a copy that did not replace the file as a
        // whole would leave some of it at the end.
        old.write("old content that is longer");
    }
    // The answers are used in order: save for alpha, the name for its file, then close without
    // saving for beta.
    m_prompt.QueueButton(PromptButton_Save);
    m_prompt.QueueFiles(QStringList{target});
    m_prompt.QueueButton(PromptButton_Close);
    QVERIFY(Manager()->AskSaveDisplayFile(-1));
    QCOMPARE(m_prompt.Transcript().at(1).title, QStringLiteral("Save Display File"));

    // Asking only remembers the chosen names. The display files have to be written before they can
    // be copied, so the three steps must keep this order.
    Manager()->WriteDisplayFiles();
    QCOMPARE(Journal().filter("write"), (QStringList{"write alpha", "write beta"}));
    m_prompt.ClearTranscript();
    QVERIFY(Manager()->CopyChosenDisplayFiles());
    QVERIFY(m_prompt.Transcript().isEmpty());
    // The confirmed overwrite replaced the old file with alpha's own.
    QCOMPARE(ReadAll(target), QByteArray("alpha"));
    // Asking, writing and copying do not close the simulation; that is left to the caller.
    QVERIFY(Manager()->GetSimulation(ida));

    // The choices are used once.
    QFile::remove(target);
    // With no choice left there is nothing to copy, which counts as success and must not bring the
    // removed target back.
    QVERIFY(Manager()->CopyChosenDisplayFiles());
    QVERIFY(!QFile::exists(target));
}

void TestSimulationManager::failedCopyIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto *written = new CFakeSimulation("written");
    written->SetDirectory(dir.path());
    auto *silent = new CFakeSimulation("silent"); // writes nowhere: its folder goes
    const QString emptyDir = dir.filePath("empty");
    QVERIFY(QDir().mkpath(emptyDir));
    silent->SetDirectory(emptyDir);
    Manager()->AddSimulation(written, 1);
    Manager()->AddSimulation(silent, 1);

    m_prompt.QueueButton(PromptButton_Save);
    // The folder of this target does not exist, so the copy fails although the display file itself
    // is written.
    m_prompt.QueueFiles(QStringList{dir.filePath("no/such/dir/x.disp")});
    m_prompt.QueueButton(PromptButton_Save);
    m_prompt.QueueFiles(QStringList{dir.filePath("silent.disp")});
    QVERIFY(Manager()->AskSaveDisplayFile(-1));
    // The folder had to be there while the question was asked. Removing it before the write leaves
    // this simulation without a display file to copy.
    QVERIFY(QDir(emptyDir).removeRecursively());
    Manager()->WriteDisplayFiles();
    m_prompt.ClearTranscript();
    QVERIFY(!Manager()->CopyChosenDisplayFiles());
    // The first failure does not end the copying: each simulation gets its own warning with its
    // name, and the result is false.
    QCOMPARE(m_prompt.Transcript().size(), 2);
    QCOMPARE(m_prompt.Transcript().at(0).icon, PromptIcon_Warning);
    QVERIFY(m_prompt.Transcript().at(0).text.contains("'written'"));
    QVERIFY(m_prompt.Transcript().at(1).text.contains("'silent'"));
    // Where there was no source file, no target may be left behind, not even an empty one.
    QVERIFY(!QFile::exists(dir.filePath("silent.disp")));
}

QTEST_MAIN(TestSimulationManager)
#include "tst_simulationmanager.moc"
