// A Fenro run prepared on this computer: the run directory's "save", "plot"
// and "log" made one level deep, "inputfile" the bytes an export writes,
// no machine file, and every failure in the order the user meets it; the
// solver started with its count and input file argument; and the batch
// road, where the run dialog and the stop menu end cancelled at once.

#include "../dorva/runcontrolfixture.h"

#include "core/services/process.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

const qint64 kFenroRunViewer = 211;
const QString kFenroFakeSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_fenro");
constexpr int kFenroRunWaitMs = 60000;

QByteArray FenroRunRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFenroRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void preparation();
    void preparationFailures_data();
    void preparationFailures();
    void refusedInputFile();
    void localStartAndContinue();
    void startIntoAMissingDirectory();
    void batchRoadsEndCancelled();

private:
    QString RunPath(const QString &name) const { return m_runDirectory + QLatin1Char('/') + name; }
    CProcess *Process() const { return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId()); }
    QStringList Boxes() const;
    bool WaitUntilNotRunning() const;

    CRunEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroRun::initTestCase()
{
    InitializeUiResources();
    qRegisterMetaType<QProcess::ProcessState>();
}

void TestFenroRun::init()
{
    qputenv("FAKESOLVER_INTERVAL_MS", "20");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runDirectory = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_simulation = new CFenroSimulation;
    GiveTablesAStartPoint(m_simulation->GetSolver());
    // A fixed stamp, so the run's input file and an export a minute apart match.
    m_simulation->SetInputFileClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33)); });
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroRunViewer});
    const qint64 id = m_simulation->CreateItem(CFenroSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CFenroUnsBlock *>(m_simulation->GetItem(id, -1));
    QVERIFY(block);
    block->SetNamePart(QStringLiteral("Shield"), 0);
    block->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("grids/Shield.cgns")));
    block->AddBC(QStringLiteral("hot_wall"), 0, false);
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), m_runDirectory, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kFenroFakeSolver, QString());
    m_simulation->SetInt64(QStringLiteral("Run.ProcessCount"), 3, 1);
    m_environment.window.activeViewer = kFenroRunViewer;
    m_environment.window.activeSimulation = m_shown->SimulationId();
    m_environment.prompt.ClearTranscript();
}

void TestFenroRun::cleanup()
{
    if (CProcess *process = Process()) {
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            WaitUntilNotRunning();
        }
    }
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

QStringList TestFenroRun::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_environment.prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

bool TestFenroRun::WaitUntilNotRunning() const
{
    QElapsedTimer timer;
    timer.start();
    while (Process()->GetState() != QProcess::NotRunning && timer.elapsed() < kFenroRunWaitMs)
        QTest::qWait(10);
    return Process()->GetState() == QProcess::NotRunning;
}

void TestFenroRun::preparation()
{
    // What a run left stays: an existing "save" counts as made, its data
    // are kept; an old input file is replaced.
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("save"))));
    QVERIFY(WriteBytes(RunPath(QStringLiteral("save/Shield.sav")), "iterations 4\n"));
    QVERIFY(WriteBytes(RunPath(QStringLiteral("inputfile")), "old"));

    QVERIFY(m_simulation->PrepareRunDirectory());

    for (const char *name : {"save", "plot", "log"})
        QVERIFY2(QFileInfo(RunPath(QLatin1String(name))).isDir(), name);
    QCOMPARE(FenroRunRead(RunPath(QStringLiteral("save/Shield.sav"))), QByteArray("iterations 4\n"));
    QVERIFY(m_simulation->ExportInputFile(m_dir->filePath(QStringLiteral("exported")), false));
    const QByteArray input = FenroRunRead(RunPath(QStringLiteral("inputfile")));
    QCOMPARE(input, FenroRunRead(m_dir->filePath(QStringLiteral("exported"))));
    QVERIFY(input.contains("--uns\n\t-name Shield\n"));
    // A local run has no machine file, whatever its count.
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("machinefile"))));
    QVERIFY(Boxes().isEmpty());
}

void TestFenroRun::preparationFailures_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("made");
    // A file where a directory belongs stops the preparation at that name.
    QTest::newRow("a file named save") << QStringLiteral("save") << QStringLiteral("save") << QStringList();
    QTest::newRow("a file named plot: log not tried")
        << QStringLiteral("plot") << QStringLiteral("plot") << QStringList{QStringLiteral("save")};
    QTest::newRow("a file named log") << QStringLiteral("log") << QStringLiteral("log")
                                      << QStringList{QStringLiteral("save"), QStringLiteral("plot")};
    // The run directory itself is never made: its "save" fails.
    QTest::newRow("no run directory") << QString() << QStringLiteral("save") << QStringList();
}

void TestFenroRun::preparationFailures()
{
    QFETCH(QString, blocker);
    QFETCH(QString, failing);
    QFETCH(QStringList, made);
    if (blocker.isEmpty())
        QVERIFY(QDir(m_runDirectory).removeRecursively());
    else
        QVERIFY(WriteBytes(RunPath(blocker), "a file"));

    QVERIFY(!m_simulation->StartRun());

    QCOMPARE(Boxes(),
             QStringList{QStringLiteral("Create Directory: Failed to create directory %1").arg(RunPath(failing))});
    QCOMPARE(m_environment.prompt.Transcript().first().icon, PromptIcon_Critical);
    for (const QString &name : {QStringLiteral("save"), QStringLiteral("plot"), QStringLiteral("log")})
        QCOMPARE(QFileInfo(RunPath(name)).isDir(), made.contains(name));
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("inputfile"))));
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
}

void TestFenroRun::refusedInputFile()
{
    QVERIFY(QDir().mkdir(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(!m_simulation->StartRun());
    const QStringList boxes = Boxes();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.last(),
             QStringLiteral("Input File: Failed to create input file %1").arg(RunPath(QStringLiteral("inputfile"))));
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("fakesolver.args"))));
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
}

void TestFenroRun::localStartAndContinue()
{
    QSignalSpy states(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged);
    QVERIFY(WriteBytes(RunPath(QStringLiteral("fenro.ins")), "stop\n"));
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitUntilNotRunning());
    QVERIFY(Process()->GetErrorString().isEmpty());
    QCOMPARE(FenroRunRead(RunPath(QStringLiteral("fakesolver.args"))),
             QByteArray("3\n--f inputfile\ncwd ") + QFile::encodeName(QDir(m_runDirectory).canonicalPath()) + '\n');
    QVERIFY(QFileInfo(RunPath(QStringLiteral("save/Shield.sav"))).isFile());
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.first().at(0).toLongLong(), m_shown->SimulationId());

    // Continued: the suffix stays inside the one argument.
    m_simulation->SetContinueRun(true);
    QVERIFY(m_simulation->StartRun());
    QVERIFY(WaitUntilNotRunning());
    // The stand-in goes on only from the first block's saved data.
    QTRY_VERIFY_WITH_TIMEOUT(CSimulationManager::Instance()
                                 ->GetProcessOutput(m_shown->SimulationId())
                                 .join(QLatin1Char('\n'))
                                 .contains(QStringLiteral("continuing 3 processes, block Shield")),
                             kFenroRunWaitMs);
    QCOMPARE(FenroRunRead(RunPath(QStringLiteral("fakesolver.args"))).split('\n').mid(0, 2),
             (QList<QByteArray>{"3", "--f inputfile --solve -load.path ./save/"}));
    QVERIFY(Boxes().isEmpty());
}

// A typed working directory that is not made yet is refused: nothing runs,
// nothing is written beside the simulation file. Once made, the run lands
// there.
void TestFenroRun::startIntoAMissingDirectory()
{
    auto module = std::make_unique<CFenroModule>();
    module->Initialize();
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    const QString caseFolder = m_dir->filePath(QStringLiteral("case"));
    QVERIFY(QDir().mkdir(caseFolder));
    m_simulation->SetFilePath(caseFolder + QStringLiteral("/shield.vorna"));
    const QString typed = m_dir->filePath(QStringLiteral("runA"));
    QString shown;
    QueueTypedDirectoryStart(runner, typed, shown);
    module->StartRunAction()->trigger();
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Working Directory: Please set a valid working directory")});
    QCOMPARE(shown, typed);
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QVERIFY(!QFileInfo::exists(typed));
    QVERIFY(QDir(caseFolder).isEmpty());
    QVERIFY(QDir(m_runDirectory).isEmpty());

    QVERIFY(QDir().mkdir(typed));
    // The stand-in stops at once when asked to beforehand.
    QVERIFY(WriteBytes(typed + QStringLiteral("/fenro.ins"), "stop\n"));
    m_environment.prompt.ClearTranscript();
    QueueTypedDirectoryStart(runner, typed, shown);
    module->StartRunAction()->trigger();
    QVERIFY(WaitUntilNotRunning());
    QVERIFY(Boxes().isEmpty());
    QCOMPARE(Process()->GetWorkingDirectory(), typed);
    QVERIFY(QFileInfo(typed + QStringLiteral("/fakesolver.args")).isFile());
    QVERIFY(QDir(caseFolder).isEmpty());
    DeleteRunModule(module);
}

void TestFenroRun::batchRoadsEndCancelled()
{
    auto module = std::make_unique<CFenroModule>();
    module->Initialize();
    CDialogRunnerScope none(nullptr);

    // No one answers the run dialog: nothing starts, nothing is written.
    module->SlotStartRun();
    QCOMPARE(Process()->GetState(), QProcess::NotRunning);
    QVERIFY(QDir(m_runDirectory).isEmpty());

    // No one answers the stop menu: the run goes on.
    QVERIFY(m_simulation->StartRun());
    QTRY_COMPARE_WITH_TIMEOUT(Process()->GetState(), QProcess::Running, kFenroRunWaitMs);
    module->SlotStopRun();
    QCOMPARE(Process()->GetState(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(RunPath(QStringLiteral("fenro.ins"))));
    QVERIFY(Boxes().isEmpty());
    DeleteRunModule(module);
}

QTEST_MAIN(TestFenroRun)
#include "tst_fenrorun.moc"
