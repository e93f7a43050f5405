// The start of a Kelvo run with real processes: the argument list the
// stand-in solver receives, the run directory it runs in, the terminal
// output a fresh start empties and a continued one keeps, a start while
// running, the refusals that leave the process untouched and a solver that
// dies at once.

#include "kelvofixture.h"

#include "core/services/process.h"
#include "frame/simulationmanager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Any viewer id would do, as long as it is the one handed to CShown in init().
const qint64 kStartRunViewer = 91;
const QString kStartRunFake = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
// An upper limit, not a delay: the waits end as soon as their condition holds, so the full minute
// is spent only when something fails.
constexpr int kStartRunWaitMs = 60000;

// A file that cannot be opened reads as empty. The callers compare with contents that are not
// empty, so a missing file still fails the test.
QByteArray StartRunBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The file is closed when the function returns, so the bytes
// are out of QFile's buffer before a start looks at them.
bool WriteStartRunFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The manager's signal carries the simulation id first and the state second. Filtering by id keeps
// other simulations out, and plain ints let the result be compared with a literal list.
QVector<int> StartRunStates(const QSignalSpy &spy, qint64 simulationId)
{
    QVector<int> states;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toLongLong() == simulationId)
            states.append(int(arguments.at(1).value<QProcess::ProcessState>()));
    }
    return states;
}
} // namespace

class TestKelvoStartRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithArgumentList_data();
    void startsWithArgumentList();
    void freshStartEmptiesOutputContinuedKeeps();
    void startWhileRunningChangesNothing();
    void refusals_data();
    void refusals();
    void refusesWithoutRunObject();
    void solverDyingAtOnceEndsStopped();

private:
    CProcess *Process() const;
    QString Output() const;
    // Waits until the run of the simulation reached state 0 after a start.
    bool WaitForEnd(QSignalSpy &spy) const;

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // Not owned here: init() hands the object to CShown, and cleanup() clears the pointer as soon
    // as m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_simulationDirectory;
    QString m_record;
};

void TestKelvoStartRun::initTestCase()
{
    qRegisterMetaType<QProcess::ProcessState>();
    QVERIFY2(QFile::exists(kStartRunFake), qPrintable(kStartRunFake));
}

void TestKelvoStartRun::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kStartRunViewer});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The path is normalised because the tests compare it as text with the process's working
    // directory and the recorded one. The extra level keeps the record file and the "run"
    // directory out of the simulation's own directory.
    m_simulationDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("case")));
    QVERIFY(QDir().mkdir(m_simulationDirectory));
    QVERIFY(KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("Wing"), IVector3D(3, 4, 2),
                                      QStringLiteral("/data/Wing.x"), 0));
    // The directory of this file is where the solver runs when no working directory is set.
    m_simulation->SetFilePath(QDir(m_simulationDirectory).filePath(QStringLiteral("case.kvs")));
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kStartRunFake, QString());
    m_record = m_dir->filePath(QStringLiteral("record.txt"));
    qputenv("FAKEKELVO_RECORD", QFile::encodeName(m_record));
    qputenv("FAKEKELVO_INTERVAL_MS", "20");
    qputenv("FAKEKELVO_ITERATIONS", "3");
    // The tests and their helpers use Process() without a null check, so a missing process has to
    // stop the test here.
    QVERIFY(Process());
}

void TestKelvoStartRun::cleanup()
{
    // m_shown is null when init() failed early. A process still running is normal after
    // startWhileRunningChangesNothing, whose run is far too long to finish by itself.
    if (CProcess *process = m_shown ? Process() : nullptr) {
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kStartRunWaitMs);
        }
    }
    // The variables belong to the test process and would otherwise outlive this test.
    qunsetenv("FAKEKELVO_RECORD");
    qunsetenv("FAKEKELVO_INTERVAL_MS");
    qunsetenv("FAKEKELVO_ITERATIONS");
    // The simulation goes before the environment it was set up in. The temporary directory goes
    // last, when no run or simulation uses its files any more.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

CProcess *TestKelvoStartRun::Process() const
{
    return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId());
}

QString TestKelvoStartRun::Output() const
{
    // Joined into one string, so the tests can use contains, count and startsWith on the whole
    // output.
    return CSimulationManager::Instance()->GetProcessOutput(m_shown->SimulationId()).join(QLatin1Char('\n'));
}

// The last recorded state decides, so the spy must exist before the start and must be cleared
// between runs: a NotRunning left from an earlier run would end the wait at once. No state yet
// means the run has not begun, not that it has ended.
bool TestKelvoStartRun::WaitForEnd(QSignalSpy &spy) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartRunWaitMs) {
        const QVector<int> states = StartRunStates(spy, m_shown->SimulationId());
        if (!states.isEmpty() && states.last() == int(QProcess::NotRunning))
            return true;
        // Runs the event loop until the next signal or for 200 ms. The states are then read again
        // from the whole spy, so one that arrived earlier is not missed.
        spy.wait(200);
    }
    return false;
}

void TestKelvoStartRun::startsWithArgumentList_data()
{
    QTest::addColumn<qint64>("boards");
    QTest::addColumn<qint64>("cores");
    QTest::addColumn<bool>("continued");
    QTest::addColumn<QString>("workingDirectory"); // "<own>": a directory of its own
    QTest::addColumn<QStringList>("expected");

    // The two numbers after -parallel are the boards and then the cores per board. A continued run
    // places its restart arguments before them.
    const QStringList fresh{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                            QStringLiteral("2"), QStringLiteral("8")};
    const QStringList continued{QStringLiteral("-f"),        QStringLiteral("input_file"), QStringLiteral("-sim"),
                                QStringLiteral("load"),      QStringLiteral("./restart/"), QStringLiteral("-parallel"),
                                QStringLiteral("2"),         QStringLiteral("8")};
    const QStringList unset{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                            QStringLiteral("1"), QStringLiteral("1")};
    // "<own>" is a marker because Qt Test calls the data function before init(), when m_dir does
    // not exist yet. startsWithArgumentList() replaces it with a real path.
    QTest::newRow("fresh, own directory") << qint64(2) << qint64(8) << false << QStringLiteral("<own>") << fresh;
    QTest::newRow("continued") << qint64(2) << qint64(8) << true << QStringLiteral("<own>") << continued;
    // -1 tells the test not to call the setters, so the 1 and 1 expected are what the simulation
    // uses when neither count was set. Without a working directory the run takes place beside the
    // simulation file.
    QTest::newRow("counts unset, no directory") << qint64(-1) << qint64(-1) << false << QString() << unset;
}

void TestKelvoStartRun::startsWithArgumentList()
{
    QFETCH(qint64, boards);
    QFETCH(qint64, cores);
    QFETCH(bool, continued);
    QFETCH(QString, workingDirectory);
    QFETCH(QStringList, expected);

    QString runDirectory = m_simulationDirectory;
    if (workingDirectory == QLatin1String("<own>")) {
        // Given relative to the current directory's absolute form: the
        // recorded one must be absolute all the same.
        runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("run")));
        QVERIFY(QDir().mkdir(runDirectory));
        workingDirectory = runDirectory;
    }
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), workingDirectory, QString());
    if (boards > 0)
        m_simulation->SetBoardCount(boards);
    if (cores > 0)
        m_simulation->SetCorePerBoardCount(cores);
    m_simulation->SetContinueRun(continued);
    // The solver must run in its directory without the application changing its own, which is
    // compared again at the end.
    const QString currentBefore = QDir::currentPath();

    // Made before the start, because Starting can be signalled while StartRun() is still
    // executing.
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(m_simulation->StartRun());
    QCOMPARE(Process()->GetServerId(), qint64(-1));
    QCOMPARE(Process()->GetWorkingDirectory(), runDirectory);
    QVERIFY(WaitForEnd(states));
    // The full list is compared, so a state signalled twice or out of order fails as well.
    QCOMPARE(StartRunStates(states, m_shown->SimulationId()),
             (QVector<int>{int(QProcess::Starting), int(QProcess::Running), int(QProcess::NotRunning)}));

    // The record holds one argument per line and then the working directory. Skipping empty parts
    // drops the one after the final line break.
    const QStringList recorded =
        QString::fromLocal8Bit(StartRunBytes(m_record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // For the first row this is -f, input_file, -parallel, 2, 8 and then "cwd " with the path of
    // the "run" directory.
    QCOMPARE(recorded, expected + QStringList{QStringLiteral("cwd ") + runDirectory});
    QVERIFY(QFile::exists(QDir(runDirectory).filePath(QStringLiteral("input_file"))));
    QCOMPARE(QDir::currentPath(), currentBefore);
    QVERIFY2(!Output().contains(QStringLiteral("fakesolver_kelvo: expected")), qPrintable(Output()));
}

void TestKelvoStartRun::freshStartEmptiesOutputContinuedKeeps()
{
    const qint64 id = m_shown->SimulationId();
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForEnd(states));
    // Polled rather than checked once, so the test does not depend on the last output arriving
    // before the state change.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("iteration 3 residual")), kStartRunWaitMs);

    // A continued start keeps the first run's lines and appends.
    m_simulation->SetContinueRun(true);
    // Without this the NotRunning of the first run would still be in the spy, and WaitForEnd()
    // would return before the second run ended.
    states.clear();
    QVERIFY(m_simulation->StartRun());
    // Checked before the event loop runs again, so the line found here must come from the first
    // run.
    QVERIFY(Output().contains(QStringLiteral("iteration 3 residual")));
    QVERIFY(WaitForEnd(states));
    // One line from each run: the second run appended to the output of the first.
    QTRY_COMPARE_WITH_TIMEOUT(Output().count(QStringLiteral("iteration 3 residual")), 2, kStartRunWaitMs);

    // A fresh start empties the output and says so.
    m_simulation->SetContinueRun(false);
    states.clear();
    // Made after the two earlier runs, so its first entry belongs to the fresh start.
    QSignalSpy changed(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);
    QVERIFY(m_simulation->StartRun());
    // No event loop has run since StartRun() returned, so the emptying and its signal must both
    // have happened inside the call.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.first().at(0).toLongLong(), id);
    QVERIFY2(!Output().contains(QStringLiteral("iteration")), qPrintable(Output()));
    QVERIFY(WaitForEnd(states));
    // Back to one, although three runs have now printed this line.
    QTRY_COMPARE_WITH_TIMEOUT(Output().count(QStringLiteral("iteration 3 residual")), 1, kStartRunWaitMs);
}

void TestKelvoStartRun::startWhileRunningChangesNothing()
{
    // Replaces the 3 from init(), so that the solver is still busy when the second start comes.
    // cleanup() kills it.
    qputenv("FAKEKELVO_ITERATIONS", "100000");
    QVERIFY(m_simulation->StartRun());
    // Output from the solver proves that the first run is really under way before anything else is
    // touched.
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("iteration 1 residual")), kStartRunWaitMs);
    const QString input = QDir(m_simulationDirectory).filePath(QStringLiteral("input_file"));
    // Marks the input file: a second start that exported again would overwrite this text.
    QVERIFY(WriteStartRunFile(input, "left as it is\n"));

    QSignalSpy changed(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);
    const QString before = Output();
    // A fresh start is the kind that empties the output, so this setting would expose a second
    // start that went ahead.
    m_simulation->SetContinueRun(false);
    // Starting while running counts as success, not as a refusal.
    QVERIFY(m_simulation->StartRun());
    QCOMPARE(StartRunBytes(input), QByteArray("left as it is\n"));
    // Only the beginning is compared, because the running solver may have added lines in the
    // meantime.
    QVERIFY(Output().startsWith(before));
    QCOMPARE(Process()->GetState(), QProcess::Running);
}

void TestKelvoStartRun::refusals_data()
{
    // A key that refusals() turns into the actual fault. Each row spoils one thing in the
    // otherwise valid set-up from init().
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("title"); // the box shown, none when empty
    QTest::addColumn<QString>("text");

    QTest::newRow("never saved") << QStringLiteral("unsaved") << QString() << QString();
    QTest::newRow("no solver") << QStringLiteral("empty solver") << QString() << QString();
    QTest::newRow("solver missing") << QStringLiteral("missing solver") << QString() << QString();
    QTest::newRow("solver not executable")
        << QStringLiteral("plain solver") << QStringLiteral("Invalid Solver")
        << QStringLiteral("Please select the desired solver to run");
    QTest::newRow("solver is a directory") << QStringLiteral("directory solver") << QStringLiteral("Invalid Solver")
                                           << QStringLiteral("Please select the desired solver to run");
    QTest::newRow("blank in solver path")
        << QStringLiteral("blank solver") << QStringLiteral("Invalid Path")
        << QStringLiteral("The entered KELVO solver path should not contain any spaces");
    QTest::newRow("restart is a file") << QStringLiteral("restart file") << QString() << QString();
    // Not beside the simulation file instead: the dialog refuses it first.
    QTest::newRow("working directory missing") << QStringLiteral("missing directory") << QString() << QString();
    // The export says why it could not write; the start adds nothing.
    QTest::newRow("input file unwritable") << QStringLiteral("input unwritable") << QStringLiteral("Write File")
                                           << QString();
}

void TestKelvoStartRun::refusals()
{
    QFETCH(QString, fault);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QDir directory(m_simulationDirectory);
    const QString solverKey = QStringLiteral("Run.SolverPath");
    if (fault == QLatin1String("unsaved")) {
        m_simulation->SetFilePath(QString());
    } else if (fault == QLatin1String("empty solver")) {
        m_simulation->SetString(solverKey, QString(), QString());
    } else if (fault == QLatin1String("missing solver")) {
        m_simulation->SetString(solverKey, directory.filePath(QStringLiteral("no-solver")), QString());
    } else if (fault == QLatin1String("plain solver")) {
        const QString plain = directory.filePath(QStringLiteral("solver.txt"));
        QVERIFY(WriteStartRunFile(plain, "#!/bin/sh\n"));
        // Without execute permission the file exists but cannot be run, which sets this row apart
        // from the missing solver.
        QVERIFY(QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        m_simulation->SetString(solverKey, plain, QString());
    } else if (fault == QLatin1String("directory solver")) {
        // A directory normally carries execute permission too, so looking at permissions alone
        // would accept it.
        m_simulation->SetString(solverKey, m_simulationDirectory, QString());
    } else if (fault == QLatin1String("blank solver")) {
        const QString copy = directory.filePath(QStringLiteral("fake solver"));
        // QFile::copy keeps the permissions, so the copy can be executed and the blank in its name
        // is the only thing wrong.
        QVERIFY(QFile::copy(kStartRunFake, copy));
        m_simulation->SetString(solverKey, copy, QString());
    } else if (fault == QLatin1String("restart file")) {
        QVERIFY(WriteStartRunFile(directory.filePath(QStringLiteral("restart")), "not a directory"));
    } else if (fault == QLatin1String("input unwritable")) {
        // A directory with the input file's name makes opening it for writing fail even for a user
        // whom file permissions do not stop.
        QVERIFY(directory.mkdir(QStringLiteral("input_file")));
    } else if (fault == QLatin1String("missing directory")) {
        m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), directory.filePath(QStringLiteral("runA")),
                                QString());
    }
    // Listed after the fault is laid, so its own files are already counted and a difference later
    // can come only from the start.
    const QStringList entriesBefore = directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QSignalSpy changed(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);
    QVERIFY(!m_simulation->StartRun());
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    // Still empty, so the refusal came before the process was given a directory to run in.
    QCOMPARE(Process()->GetWorkingDirectory(), QString());
    QVERIFY(states.isEmpty());
    QVERIFY(changed.isEmpty());
    QVERIFY(!QFile::exists(m_record));
    if (fault == QLatin1String("missing directory"))
        QCOMPARE(directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entriesBefore);

    const QList<CScriptedPromptService::SAsked> &asked = m_environment->prompt.Transcript();
    if (title.isEmpty()) {
        // value(0) and not first(): the message is built even when the check passes, and the list
        // is then empty. value() returns a default entry in that case.
        QVERIFY2(asked.isEmpty(), qPrintable(asked.value(0).title));
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().icon, PromptIcon_Critical);
        QCOMPARE(asked.first().title, title);
        // A row without a text leaves the wording open and checks the icon and the title alone.
        if (!text.isEmpty())
            QCOMPARE(asked.first().text, text);
    }
}

void TestKelvoStartRun::refusesWithoutRunObject()
{
    // Never shown: no process belongs to it.
    CTestKelvoSimulation alone;
    // The file path and the solver are valid, so the missing process is what makes the start
    // refuse. No input file may have been written by then.
    alone.SetFilePath(QDir(m_simulationDirectory).filePath(QStringLiteral("alone.kvs")));
    alone.SetString(QStringLiteral("Run.SolverPath"), kStartRunFake, QString());
    QVERIFY(!alone.GetProcess());
    QVERIFY(!alone.StartRun());
    QVERIFY(!QFile::exists(QDir(m_simulationDirectory).filePath(QStringLiteral("input_file"))));
}

void TestKelvoStartRun::solverDyingAtOnceEndsStopped()
{
    // No zone: the stand-in refuses the input file and ends at once.
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind))
        m_simulation->RemoveItem(item->GetItemId(), -1);
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    // The start succeeds because the process could be launched. That the solver rejects its input
    // shows up only later, in the state and the output.
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitForEnd(states));
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QVERIFY(!m_simulation->IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(Output().contains(QStringLiteral("fakesolver_kelvo: input_file is missing")),
                             kStartRunWaitMs);
}

QTEST_MAIN(TestKelvoStartRun)
#include "tst_kelvostartrun.moc"
