// A Kelvo run with real processes: a saved two-zone simulation prepares its
// run directory (a blank and quotes in its name, blanks in the grid path),
// the stand-in solver is started there through the simulation's process,
// stops on its instruction file and continues from its restart files; the
// run read back into a new simulation with the same zones, grid blocks and
// boundary conditions; and the stand-in's own refusals.

#include "kelvofixture.h"

#include "../../grid/plot3dtestfile.h"

#include "core/services/process.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/items/zone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The second simulation in exportRunAndImport is shown under this number plus one, so the two can
// be open side by side.
const qint64 kKelvoRunViewer = 89;
// VORNA_BINARY_DIR has to be defined by the build as a string literal, because it is joined to the
// rest of the path by literal concatenation.
const QString kFakeKelvo = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
constexpr int kRunWaitMs = 60000;

// A file that cannot be opened reads as empty. This lets WaitForFileText poll for a file that the
// solver has yet to create.
QByteArray KelvoRunBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so earlier content is replaced. A short write counts as failure, and the
// file is closed when the function returns.
bool WriteKelvoRunFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Polls (processing events) until the file holds the text.
bool WaitForFileText(const QString &path, const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kRunWaitMs) {
        // The file is read again from the start on each pass, so text that is already there
        // returns at once without a wait.
        if (KelvoRunBytes(path).contains(text))
            return true;
        // qWait keeps the event loop turning, which the process's signals and output need while
        // the test waits here.
        QTest::qWait(20);
    }
    return false;
}

// Searches everything the spy has recorded, not just the latest entry, so a state the process has
// already left still counts. The state is the signal's second argument.
bool SawState(const QSignalSpy &spy, QProcess::ProcessState state)
{
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(1).value<QProcess::ProcessState>() == state)
            return true;
    }
    return false;
}

// Because SawState looks at the whole history, the spy must be new or cleared before each run.
// Otherwise a NotRunning left from an earlier run would end the wait at once.
bool WaitForState(QSignalSpy &spy, QProcess::ProcessState state)
{
    QElapsedTimer timer;
    timer.start();
    // The history is checked before waiting, since spy.wait only returns early for a new emission.
    // The 200 ms slices let the overall limit be checked between signals.
    while (!SawState(spy, state) && timer.elapsed() < kRunWaitMs)
        spy.wait(200);
    return SawState(spy, state);
}
} // namespace

class TestKelvoRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startStopAndContinue();
    void exportRunAndImport();
    void fakeRefuses_data();
    void fakeRefuses();

private:
    CProcess *Process() const;
    // Starts the stand-in in the prepared run directory and stops it once
    // it has echoed its set-up.
    bool RunUntilEchoed();
    // What the simulation's process printed so far, lines joined.
    QString Output() const;
    QStringList RecordedArguments() const;

    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted by this class: cleanup only sets it to null once m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Holds the run directory, the grid file and the record, so it has to outlive any process
    // started in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    QString m_gridFile;
    QString m_record;
};

void TestKelvoRun::initTestCase()
{
    // QSignalSpy can store the state argument of SignalStateChanged only if its type is known to
    // the meta-type system.
    qRegisterMetaType<QProcess::ProcessState>();
    QVERIFY2(QFile::exists(kFakeKelvo), qPrintable(kFakeKelvo));
}

// Runs before each test function and each data row, so every one gets its own directory, grid file
// and simulation.
void TestKelvoRun::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kKelvoRunViewer});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("kelvo run's \"first\"")));
    QVERIFY(QDir().mkdir(m_runDirectory));
    QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("grid files"))));
    m_gridFile = QDir::cleanPath(m_dir->filePath(QStringLiteral("grid files/two zones.x")));
    SP3dVariant variant;
    variant.marker = 4;
    // The block sizes must agree with dims below. The last arguments, 5 and 6, are repeated as 5 +
    // z in exportRunAndImport to rebuild the same points for comparison.
    QVERIFY(WriteBytes(m_gridFile, BuildPlot3D(variant, {MakeP3dBlock(3, 4, 2, 5), MakeP3dBlock(2, 6, 3, 6)})));
    const QStringList names{QStringLiteral("Wing"), QStringLiteral("Flap")};
    const IVector3D dims[2] = {IVector3D(3, 4, 2), IVector3D(2, 6, 3)};
    // The block index is counted from zero here, while the solver's echo counts from one: zone 0
    // appears there as ":1" and zone 1 as ":2".
    for (int z = 0; z < 2; ++z)
        QVERIFY(KelvoFixture::AddGridZone(*m_simulation, names.at(z), dims[z], m_gridFile, z));
    // Saved beside its run: the run directory is the simulation file's.
    m_simulation->SetFilePath(QDir(m_runDirectory).filePath(QStringLiteral("case.kvs")));
    // Kept outside the run directory, so it does not mix with the files of the run.
    m_record = m_dir->filePath(QStringLiteral("record.txt"));
    qputenv("FAKEKELVO_RECORD", QFile::encodeName(m_record));
    qputenv("FAKEKELVO_INTERVAL_MS", "20");
    // fakeRefuses limits the iterations through this variable; the other tests must start without
    // that limit.
    qunsetenv("FAKEKELVO_ITERATIONS");
    QVERIFY(Process());
}

void TestKelvoRun::cleanup()
{
    // A failed check leaves a test function early, possibly with the solver still running. It is
    // killed before its simulation and directory are taken away. Process() dereferences m_shown,
    // hence the test for null first.
    if (CProcess *process = m_shown ? Process() : nullptr) {
        if (process->GetState() != QProcess::NotRunning) {
            process->Kill();
            QTRY_COMPARE_WITH_TIMEOUT(process->GetState(), QProcess::NotRunning, kRunWaitMs);
        }
    }
    qunsetenv("FAKEKELVO_RECORD");
    qunsetenv("FAKEKELVO_INTERVAL_MS");
    qunsetenv("FAKEKELVO_ITERATIONS");
    // The shown simulation goes before the environment it was created in, and the directory goes
    // last.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

CProcess *TestKelvoRun::Process() const
{
    return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId());
}

QString TestKelvoRun::Output() const
{
    return CSimulationManager::Instance()->GetProcessOutput(m_shown->SimulationId()).join(QLatin1Char('\n'));
}

// A missing record gives an empty list. Skipping empty parts drops the piece after the final
// newline: "-f\ninput_file\n" yields two entries, not three.
QStringList TestKelvoRun::RecordedArguments() const
{
    return QString::fromLocal8Bit(KelvoRunBytes(m_record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestKelvoRun::startStopAndContinue()
{
    CProcess *process = Process();
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QCOMPARE(process->GetWorkingDirectory(), m_runDirectory);
    const QDir run(m_runDirectory);

    const QStringList first{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                            QStringLiteral("1"), QStringLiteral("2")};
    // The spy is connected before the start because Starting can pass at once.
    QSignalSpy states(process, &CProcess::SignalStateChanged);
    QVERIFY(process->StartLocal(kFakeKelvo, first, process->GetWorkingDirectory()));
    QVERIFY(WaitForState(states, QProcess::Starting));
    QVERIFY(WaitForState(states, QProcess::Running));
    // The "cwd " line comes last in the record, so the arguments are already there when it
    // appears.
    QVERIFY(WaitForFileText(m_record, "cwd "));
    QCOMPARE(RecordedArguments(), first + QStringList{QStringLiteral("cwd ") + m_runDirectory});

    // The stand-in found both zones' blocks through the path with blanks.
    const QString log = run.filePath(QStringLiteral("global.log"));
    // The newline keeps "iteration 10" from matching. Once the first iteration is logged, the
    // set-up echo before it can be read.
    QVERIFY(WaitForFileText(log, "iteration 1\n"));
    const QByteArray echo = KelvoRunBytes(log);
    const QByteArray gridLine = "# grid file: " + QFile::encodeName(m_gridFile);
    QVERIFY(echo.contains("# zone Wing\n# zone size: 3 x 4 x 2\n" + gridLine + ":1\n"));
    QVERIFY(echo.contains("# zone Flap\n# zone size: 2 x 6 x 3\n" + gridLine + ":2\n"));
    QVERIFY(echo.indexOf("# Execution H-hour:") < echo.indexOf("##### Execution #####"));

    QVERIFY(WriteKelvoRunFile(run.filePath(QStringLiteral("kelvo.ins")), "stop\n"));
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY(QFile::exists(run.filePath(QStringLiteral("restart/fake.load"))));
    const QString output = Output();
    QVERIFY2(output.contains(QStringLiteral("iteration 1 residual")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("fakesolver_kelvo: expected")), qPrintable(output));

    // A continued run: the restart words arrive as three arguments.
    QVERIFY(QFile::remove(run.filePath(QStringLiteral("kelvo.ins"))));
    // With the old record in place, the wait for "cwd " below would succeed at once on the first
    // run's lines.
    QVERIFY(QFile::remove(m_record));
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    // Preparing the directory again must leave the restart files alone, or there would be nothing
    // to continue from.
    QVERIFY(QFile::exists(run.filePath(QStringLiteral("restart/fake.load"))));
    const QStringList continued{QStringLiteral("-f"),        QStringLiteral("input_file"), QStringLiteral("-sim"),
                                QStringLiteral("load"),      QStringLiteral("./restart/"), QStringLiteral("-parallel"),
                                QStringLiteral("1"),         QStringLiteral("2")};
    // Forgets the first run's Running and NotRunning, which would otherwise satisfy both waits
    // below.
    states.clear();
    QVERIFY(process->StartLocal(kFakeKelvo, continued, process->GetWorkingDirectory()));
    QVERIFY(WaitForState(states, QProcess::Running));
    QVERIFY(WaitForFileText(m_record, "cwd "));
    QCOMPARE(RecordedArguments(), continued + QStringList{QStringLiteral("cwd ") + m_runDirectory});
    QVERIFY(WriteKelvoRunFile(run.filePath(QStringLiteral("kelvo.ins")), "stop\n"));
    QVERIFY(WaitForState(states, QProcess::NotRunning));
    QVERIFY2(!Output().contains(QStringLiteral("fakesolver_kelvo: expected")), qPrintable(Output()));
    // The continued execution follows the first in the same echo.
    QCOMPARE(KelvoRunBytes(log).count("# Execution H-hour:"), 2);
}

// Needs a prepared run directory without an earlier global.log, since an old "iteration 1" line
// would end the wait too soon. The log stays behind for the import to read.
bool TestKelvoRun::RunUntilEchoed()
{
    CProcess *process = Process();
    QSignalSpy states(process, &CProcess::SignalStateChanged);
    const QStringList arguments{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                                QStringLiteral("1"), QStringLiteral("1")};
    if (!process->StartLocal(kFakeKelvo, arguments, process->GetWorkingDirectory()))
        return false;
    const QDir run(process->GetWorkingDirectory());
    if (!WaitForFileText(run.filePath(QStringLiteral("global.log")), "iteration 1\n"))
        return false;
    return WriteKelvoRunFile(run.filePath(QStringLiteral("kelvo.ins")), "stop\n") &&
           WaitForState(states, QProcess::NotRunning);
}

void TestKelvoRun::exportRunAndImport()
{
    // Conditions the input file writes and the echo gives back: a no-slip
    // wall that is no force surface on part of a J face, a Riemann far field
    // on a whole I face.
    const QList<CItem *> zones = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    auto *wing = dynamic_cast<CZone *>(zones.at(0));
    auto *flap = dynamic_cast<CZone *>(zones.at(1));
    const qint64 wall = wing->AddBC(2, 0, false);
    wing->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(wall), 1, -1);
    // Set to false because the comparison below reads the flag with true as its fallback, so a
    // flag lost on the way would show up.
    wing->SetBool(QStringLiteral("BC.%1.IsForce").arg(wall), false, true);
    // The zone has 3 points in i, and the range takes 2 to 3, which leaves out i = 1 and makes
    // this a partial face. The far field gets no range of its own.
    wing->SetBCRange(wall, IVector3D(2, 1, 1), IVector3D(3, 4, 2));
    const qint64 farField = flap->AddBC(1, 1, false);
    flap->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(farField), 0, -1);

    // The conditions have to be in place by now, as this step writes the input file that the
    // solver echoes.
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunUntilEchoed());

    auto *imported = new CTestKelvoSimulation;
    imported->SetMode(CKelvoSimulation::kAnalysisMode);
    CShown shownImport(imported, {kKelvoRunViewer + 1});
    imported->SetString(QStringLiteral("Directory"), m_runDirectory, QString());
    QVERIFY(imported->ImportRunDirectory(true));
    // The import must ask or report nothing. value(0) gives a default entry when the transcript is
    // empty, where at(0) would be out of range.
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
             qPrintable(m_environment->prompt.Transcript().value(0).text));

    const QList<CItem *> read = imported->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(read.size(), zones.size());
    for (int z = 0; z < zones.size(); ++z) {
        auto *before = dynamic_cast<CZone *>(zones.at(z));
        auto *after = dynamic_cast<CZone *>(read.at(z));
        QVERIFY(after);
        QCOMPARE(after->GetNamePart(0), before->GetNamePart(0));
        QCOMPARE(after->GetDimensions(), before->GetDimensions());
        QCOMPARE(after->GetGridAbsoluteFileName(), m_gridFile);
        QCOMPARE(after->GetGridFileIndex(), before->GetGridFileIndex());
        QCOMPARE(after->GetGridIssue(), qint64(-1));
        // The registered block is the zone's block of the file.
        IGrid *grid = CGridManager::Instance()->GetItemGrid(shownImport.SimulationId(), after->GetItemId(), 0.0);
        QVERIFY(grid);
        // Rebuilds the block that init wrote: zone 0 uses 5 and zone 1 uses 6.
        const SP3dBlock block = MakeP3dBlock(after->GetDimensions().x, after->GetDimensions().y,
                                             after->GetDimensions().z, unsigned(5 + z));
        // The last point depends on all three dimensions: index 23 for 3 x 4 x 2, and 35 for 2 x 6
        // x 3.
        const qint64 last = block.Points() - 1;
        const DVector3D point = grid->GetPoint(last);
        // Released before the comparisons, because a failing QCOMPARE returns from the function
        // and would skip it.
        grid->Dispose();
        QCOMPARE(point.x, block.xyz[0][size_t(last)]);
        QCOMPARE(point.y, block.xyz[1][size_t(last)]);
        QCOMPARE(point.z, block.xyz[2][size_t(last)]);

        const QVector<qint64> beforeIds = before->GetBCIds();
        const QVector<qint64> afterIds = after->GetBCIds();
        QCOMPARE(afterIds.size(), beforeIds.size());
        // The ids belong to their own zone object and may differ, so conditions are paired by
        // position.
        for (int b = 0; b < beforeIds.size(); ++b) {
            const qint64 was = beforeIds.at(b);
            const qint64 is = afterIds.at(b);
            QCOMPARE(after->GetBCType(is), before->GetBCType(was));
            QCOMPARE(after->GetBCSubType(is), before->GetBCSubType(was));
            // Only a wall carries its force flag through the file.
            if (before->GetBCType(was) == 0) {
                QCOMPARE(after->GetBool(QStringLiteral("BC.%1.IsForce").arg(is), true),
                         before->GetBool(QStringLiteral("BC.%1.IsForce").arg(was), true));
            }
            QCOMPARE(after->GetBCFaceIndex(is), before->GetBCFaceIndex(was));
            QCOMPARE(after->GetBCStart(is), before->GetBCStart(was));
            QCOMPARE(after->GetBCEnd(is), before->GetBCEnd(was));
        }
    }
}

// In these rows, exit code 2 goes with an unusable input file, 3 with wrong arguments and 0 with a
// completed run. An empty input means that no file is written at all.
void TestKelvoRun::fakeRefuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QStringList plain{QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                            QStringLiteral("1"), QStringLiteral("1")};
    QTest::newRow("input file missing") << QByteArray() << plain << 2;
    QTest::newRow("no zone loaded") << QByteArray("-body new body_Wing external\n-bc jmin wall\n") << plain << 2;
    QTest::newRow("no parallel words") << QByteArray("-zone newp3d /g.x 1 Wing\n")
                                       << QStringList{QStringLiteral("-f"), QStringLiteral("input_file")} << 3;
    // The directory after "-sim load" is left out, so "-parallel" stands where the third restart
    // word belongs.
    QTest::newRow("restart words cut") << QByteArray("-zone newp3d /g.x 1 Wing\n")
                                       << QStringList{QStringLiteral("-f"), QStringLiteral("input_file"),
                                                      QStringLiteral("-sim"), QStringLiteral("load"),
                                                      QStringLiteral("-parallel"), QStringLiteral("1"),
                                                      QStringLiteral("1")}
                                       << 3;
    QTest::newRow("one iteration") << QByteArray("-zone newp3d /g.x 1 Wing\n") << plain << 0;
}

void TestKelvoRun::fakeRefuses()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QDir run(m_runDirectory);
    QVERIFY(run.mkdir(QStringLiteral("restart")));
    if (!input.isEmpty())
        QVERIFY(WriteKelvoRunFile(run.filePath(QStringLiteral("input_file")), input));
    // Must be set before the start, since the child inherits the environment as it is then. One
    // iteration lets the accepted row end without a stop instruction.
    qputenv("FAKEKELVO_ITERATIONS", "1");
    QProcess fake;
    fake.setWorkingDirectory(m_runDirectory);
    fake.start(kFakeKelvo, arguments);
    QVERIFY(fake.waitForFinished(kRunWaitMs));
    // The exit code only has meaning after a normal exit, so this is checked first.
    QCOMPARE(fake.exitStatus(), QProcess::NormalExit);
    QCOMPARE(fake.exitCode(), exitCode);
    // A refusal must leave neither restart file nor log behind; only the row with exit code 0
    // produces both.
    QCOMPARE(QFile::exists(run.filePath(QStringLiteral("restart/fake.load"))), exitCode == 0);
    QCOMPARE(QFile::exists(run.filePath(QStringLiteral("global.log"))), exitCode == 0);
}

QTEST_MAIN(TestKelvoRun)
#include "tst_kelvorun.moc"
