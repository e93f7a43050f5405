// The Kelvo batch commands as a script sees them: the real program run on
// files in a temporary directory, its exit code, output and files checked.

#include "../../view/gltestsupport.h"
#include "kelvofilebytes.h"
#include "kelvofixture.h"

#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvopreferences.h"
#include "modules/kelvo/model/resourceloaders.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The path of the built program. VORNA_BINARY_DIR is a string literal supplied by the build,
// joined with the rest at compile time. initTestCase() checks that the program is there.
const QString kBatchVorna = QStringLiteral(VORNA_BINARY_DIR "/src/app/vorna");
const QString kBatchMach = QStringLiteral("Flow.Mach");
const QString kBatchUsage = QStringLiteral("Usage: vorna Kelvo");
// A fallback for GetDouble() that no test stores. Getting it back proves that the key is not in
// the file, where a fallback such as 0 could be mistaken for a stored value.
constexpr double kBatchAbsent = -12345.0;

// What one run of the program left behind. The defaults describe a program that did not start: not
// finished, and with an exit code that no test expects.
struct SBatchRun
{
    bool finished = false;
    // Also -1 when the program crashed or had to be killed.
    int exitCode = -1;
    QString out;
    QString err;
};

// The child's clock of the input file header, for the same file made here.
QDateTime g_batchClock;
// SetExportClock() is given a plain function, which cannot carry a value of its own, so the time
// travels through g_batchClock. Set that before the export.
QDateTime BatchClock()
{
    return g_batchClock;
}

// An unreadable file gives the same empty bytes as an empty one. Two absent files would compare
// equal, so callers first make sure that the files exist.
QByteArray BatchReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held and gives false on a short write as well. The file is closed on
// return, so the program started next finds all the bytes.
bool BatchWriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A simulation file with the simulation's data and no look.
bool BatchWriteSimulation(const QString &path, const CKelvoSimulation &simulation)
{
    // The same layout that createSavesEmptySimulation() compares the program's own file with, so
    // the files laid here are of the kind the program itself writes.
    return BatchWriteAll(path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulation.Save(), QByteArray(),
                                                         KelvoFileBytes::DefaultCameraBytes(), DVector3D()));
}

// Starts from the default matrix, the identity, and sets the last column of a matrix stored by
// rows. The entries 3, 7 and 11 are the shifts along x, y and z.
DMatrix4x4 BatchTranslation(double x, double y, double z)
{
    DMatrix4x4 matrix;
    matrix.m[3] = x;
    matrix.m[7] = y;
    matrix.m[11] = z;
    return matrix;
}

// The matrix line of a join list: sixteen numbers with blanks between them. Seventeen significant
// digits bring each double back exactly, so a joined transform can be compared without a
// tolerance.
QString BatchMatrixLine(const DMatrix4x4 &matrix)
{
    QStringList parts;
    for (double value : matrix.m)
        parts << QString::number(value, 'g', 17);
    return parts.join(QLatin1Char(' '));
}
} // namespace

// Each test lays files in its own temporary folder, runs the program on them with Run(), and reads
// the results back with Load() in this process. The first argument picks the command: 2 writes the
// input file, 3 creates a simulation, 4 sets flow conditions, 8 prints a digest and 9 joins
// simulations.
class TestKelvoBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void argumentRules_data();
    void argumentRules();
    void inputFileAsTheWindowWritesIt_data();
    void inputFileAsTheWindowWritesIt();
    void inputFileFailures_data();
    void inputFileFailures();
    void createSavesEmptySimulation();
    void createFailsOnUnwritablePath();
    void flowConditionsSavedBack();
    void flowConditionsFailWhenUnwritable();
    void digestWithoutZones();
    void digestIgnoresItemOrder();
    void joinMovesSecondFile();
    void joinReportsAndSkips();
    void joinKeepsEachIntegratorOnItsZone();
    void joinListFailures_data();
    void joinListFailures();

private:
    SBatchRun Run(const QStringList &arguments) const;
    QString Path(const QString &name) const { return m_directory->filePath(name); }
    // A saved simulation with one zone per (file, index, transform) row.
    QString WriteZones(const QString &name, const QList<std::tuple<QString, qint64, DMatrix4x4>> &zones) const;
    // The simulation the file holds, read here; null when it cannot be read.
    CKelvoSimulation *Load(const QString &path) const;
    void WriteChildPreferences(bool splitInputFile) const;

    // Started only when the tests have no DISPLAY of their own. One server then lasts for all of
    // them.
    QProcess m_xvfb;
    QString m_display;
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    std::unique_ptr<CKelvoModule> m_module;
    std::unique_ptr<QTemporaryDir> m_directory;
    // The child's configuration home. It is new for each test, so the settings of the person
    // running the tests do not reach the program.
    std::unique_ptr<QTemporaryDir> m_configDirectory;
};

// Does once what the tests share: checks the program, loads the lists and finds a display. A
// failure here stops the whole run, since no test can do without them.
void TestKelvoBatch::initTestCase()
{
    QVERIFY2(QFileInfo(kBatchVorna).isExecutable(), qPrintable(kBatchVorna));
    // The lists the program loads when its modules start: the export names
    // only the output values they know.
    LoadOutputParameterHelp();
    LoadLogParameterHelp();
    LoadZultComponents();
    // The program needs an OpenGL context even for its batch road.
    m_display = qEnvironmentVariable("DISPLAY");
    if (m_display.isEmpty()) {
        // With -displayfd the server picks a free display number and writes it to the given
        // descriptor, here 1, its standard output. Test runs side by side therefore do not fight
        // over one number.
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        QVERIFY2(m_xvfb.waitForStarted(), "Xvfb is needed");
        QByteArray number;
        // The number may come in pieces, so reading goes on until the line end. The wait gives up
        // after 20 seconds without output, or when the server ends, and the check below then
        // fails.
        while (!number.contains('\n') && m_xvfb.waitForReadyRead(20000))
            number += m_xvfb.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "Xvfb gave no display");
        // The output "99\n" becomes the display name ":99".
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
}

void TestKelvoBatch::cleanupTestCase()
{
    // Not running when a display was there from the start. Otherwise the server is asked to end
    // and waited for, so it does not outlive the tests.
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }
}

// The environment is made before the module, and cleanup() takes them down the other way round.
// Both folders are new for each row, so a listing shows only what that row wrote.
void TestKelvoBatch::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>(false);
    m_module = std::make_unique<CKelvoModule>();
    m_directory = std::make_unique<QTemporaryDir>();
    m_configDirectory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid() && m_configDirectory->isValid());
}

// The order matters: viewer and pending deletions first, then the folders, the module, and last
// the environment the others were built on.
void TestKelvoBatch::cleanup()
{
    // inputFileAsTheWindowWritesIt() changes this preference in the test process. It is put back
    // here, because a failed check leaves that test early.
    SetIsSplitInputFile(true);
    CSimulationManager::Instance()->RemoveViewer(-1);
    // Objects given to deleteLater() would otherwise wait for an event loop and could be destroyed
    // after the module and the environment. Sending these events now destroys them while both
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_directory.reset();
    m_configDirectory.reset();
    m_module.reset();
    m_environment.reset();
}

// Runs the program with "Kelvo" and the given arguments and waits for its end. A program that does
// not start, hangs or crashes is no error here: it comes back as finished false or exit code -1,
// and the test decides. Relative paths in the arguments lead into the temporary folder.
SBatchRun TestKelvoBatch::Run(const QStringList &arguments) const
{
    QProcessEnvironment env = GLChildEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configDirectory->path());
    // As a desktop session has it, so that Qt does not warn on stderr; and
    // the leak checker's list of the suppressions it used is no output of
    // the program's.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_configDirectory->path());
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    // Added after the options already set, with a colon between, so that those keep working.
    lsan += (lsan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("print_suppressions=0");
    env.insert(QStringLiteral("LSAN_OPTIONS"), lsan);
    QProcess process;
    process.setProcessEnvironment(env);
    // A file the program makes from a relative name lands in the temporary folder, where
    // argumentRules() would see it.
    process.setWorkingDirectory(m_directory->path());
    process.start(kBatchVorna, QStringList{QStringLiteral("Kelvo")} + arguments);
    SBatchRun run;
    if (!process.waitForStarted())
        return run;
    // Two minutes is the limit for a hanging program. It is then killed and waited for, so that
    // its output can still be read below.
    run.finished = process.waitForFinished(120000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // The exit code means something only after a normal end. A crash or a kill must not pass for a
    // code of the program's own.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Each zone has 2 x 2 x 2 points and the same name, since the tests tell zones apart by grid file
// and transform. An empty list gives a good file without zones. The result is the path, or an
// empty string when a zone could not be made or the file not written, so callers check it.
QString TestKelvoBatch::WriteZones(const QString &name,
                                   const QList<std::tuple<QString, qint64, DMatrix4x4>> &zones) const
{
    CKelvoSimulation simulation;
    for (const auto &zone : zones) {
        CZone *made = KelvoFixture::AddGridZone(simulation, QStringLiteral("zone"), IVector3D(2, 2, 2),
                                                std::get<0>(zone), std::get<1>(zone));
        if (!made)
            return QString();
        made->SetGridTransform(std::get<2>(zone));
    }
    const QString path = Path(name);
    return BatchWriteSimulation(path, simulation) ? path : QString();
}

// Reads the file with the module in this process, the same way for files laid here and files the
// program wrote. The simulation is looked up in the simulation manager, and callers do not delete
// it.
CKelvoSimulation *TestKelvoBatch::Load(const QString &path) const
{
    const qint64 id = m_module->LoadSimulationFile(path, -1, 1, QString());
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
}

// Sets the split preference for the child only, by laying the settings file it reads from its
// configuration home. Call it before Run(). For exports made in this process SetIsSplitInputFile()
// is the switch.
void TestKelvoBatch::WriteChildPreferences(bool splitInputFile) const
{
    CDataPack record;
    record.SetBool(QStringLiteral("KELVO.IsSplitInputFile"), splitInputFile, true);
    QSettings settings(m_configDirectory->filePath(QStringLiteral("QUELTA/VORNA.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("data"), record.Save());
    // Puts the settings on disk now, so that they are there before the program starts.
    settings.sync();
}

void TestKelvoBatch::argumentRules_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usage");

    // The row names count the program and the word "Kelvo" as well: "six" is those two and the
    // four texts listed here.
    QTest::newRow("one argument after the name") << QStringList{"2"} << 1 << true;
    QTest::newRow("code 2 without mode") << QStringList{"2", "a.vorna"} << 1 << true;
    // Code 4 needs four values after the file, as in flowConditionsSavedBack(). Here it gets two.
    QTest::newRow("code 4 with four values missing") << QStringList{"4", "a.vorna", "1", "2"} << 1 << true;
    QTest::newRow("code 0 without name") << QStringList{"0", "a.vorna"} << 1 << true;
    QTest::newRow("code 1 without file") << QStringList{"1"} << 1 << true;
    QTest::newRow("code 5 without name") << QStringList{"5", "run"} << 1 << true;
    QTest::newRow("code 5 with six") << QStringList{"5", "run", "name", "extra"} << 1 << true;
    QTest::newRow("code 9 with six") << QStringList{"9", "out.vorna", "list", "extra"} << 1 << true;
    QTest::newRow("ten") << QStringList{"10", "a", "b"} << 1 << true;
    QTest::newRow("negative") << QStringList{"-1", "a", "b"} << 1 << true;
    // Text that is no number counts as code 0, which needs more than the one file given here. The
    // row therefore ends like the row for code 0.
    QTest::newRow("text is code 0, too few") << QStringList{"open", "a.vorna"} << 1 << true;
    // Codes 6 and 7 end well without doing anything, whatever follows them, and print no usage.
    QTest::newRow("six") << QStringList{"6"} << 0 << false;
    QTest::newRow("seven with more") << QStringList{"7", "a", "b"} << 0 << false;
}

// The usage text belongs on the error output, so standard output stays empty in each row. No file
// may appear either, although some rows name one, such as "out.vorna".
void TestKelvoBatch::argumentRules()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, usage);
    const SBatchRun run = Run(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err.contains(kBatchUsage), usage);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files), QStringList());
}

void TestKelvoBatch::inputFileAsTheWindowWritesIt_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("combined") << 0 << false << QStringList{"input"};
    // The command follows the user's split preference in mode 0. Modes 1 and 2 ask for a single
    // part and give one file.
    QTest::newRow("combined, split") << 0 << true << QStringList{"input_geometry", "input_solver"};
    QTest::newRow("geometry") << 1 << false << QStringList{"input_geometry"};
    QTest::newRow("solver") << 2 << false << QStringList{"input_solver"};
}

// Lets the program write the input file, then makes the same export in this process and compares
// the files byte by byte. No expected text is needed, so the test holds when a writer's wording
// changes on both sides.
void TestKelvoBatch::inputFileAsTheWindowWritesIt()
{
    QFETCH(int, mode);
    QFETCH(bool, split);
    QFETCH(QStringList, files);
    // A directory name beyond ASCII: arguments are decoded, not truncated.
    QVERIFY(QDir(m_directory->path()).mkdir(QString::fromUtf8("fl\u00fcgel")));
    const QString path = WriteZones(QString::fromUtf8("fl\u00fcgel/wing.vorna"),
                                    {{Path(QStringLiteral("wing.xyz")), 0, BatchTranslation(1.0, 2.0, 3.0)}});
    QVERIFY(!path.isEmpty());
    // Has to happen before the program starts. The same choice is made for this process further
    // down.
    WriteChildPreferences(split);

    const SBatchRun run = Run({QStringLiteral("2"), path, QString::number(mode)});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Success is quiet: nothing for the user to read, no traces, no warnings
    // from the shut-down.
    QCOMPARE(run.err, QString());
    // The command takes no output path. It writes "input" beside the simulation file.
    QDir written = QFileInfo(path).absoluteDir();
    QStringList present = written.entryList(QStringList{QStringLiteral("input*")}, QDir::Files, QDir::Name);
    QCOMPARE(present, files);

    // The window's export of the same file at the child's minute.
    const QByteArray first = BatchReadAll(written.filePath(files.first()));
    // The program uses the real time, so its minute is read from the header and used again here.
    // Taking the time in this process could give the next minute.
    const QRegularExpression created(QStringLiteral("Created on (\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d)"));
    const QRegularExpressionMatch stamp = created.match(QString::fromUtf8(first));
    QVERIFY(stamp.hasMatch());
    // Qt reads a two-digit year such as 26 as 1926. That does no harm, because the header writes
    // only the last two digits again.
    g_batchClock = QDateTime::fromString(stamp.captured(1), QStringLiteral("dd.MM.yy hh:mm"));
    QVERIFY(g_batchClock.isValid());
    // Without this the export below could make one file where the program made two.
    SetIsSplitInputFile(split);
    CKelvoSimulation *simulation = Load(path);
    QVERIFY(simulation);
    simulation->SetExportClock(&BatchClock);
    // A folder of its own, so that this export does not overwrite the files it is compared with.
    // The base name stays "input", which gives the same endings.
    const QString here = Path(QStringLiteral("here"));
    QVERIFY(QDir(m_directory->path()).mkdir(QStringLiteral("here")));
    QVERIFY(simulation->ExportInputFile(QDir(here).filePath(QStringLiteral("input")), mode, {}, false, false));
    for (const QString &file : files)
        QCOMPARE(BatchReadAll(written.filePath(file)), BatchReadAll(QDir(here).filePath(file)));
}

void TestKelvoBatch::inputFileFailures_data()
{
    // "message" is the title the error must carry and "named" the path it must mention. For the
    // last row that is the output file, since the simulation itself could be read.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("blockOutput");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("named");

    QTest::newRow("no such file") << "missing.vorna" << false << "Open Simulation" << "missing.vorna";
    QTest::newRow("not a simulation") << "junk.vorna" << false << "Open Simulation" << "junk.vorna";
    QTest::newRow("output cannot be written") << "wing.vorna" << true << "Write File" << "input";
}

void TestKelvoBatch::inputFileFailures()
{
    QFETCH(QString, file);
    QFETCH(bool, blockOutput);
    QFETCH(QString, message);
    QFETCH(QString, named);
    // Laid in each row, as is wing.vorna below. Only missing.vorna is not made.
    QVERIFY(BatchWriteAll(Path(QStringLiteral("junk.vorna")), QByteArray("not a simulation")));
    QVERIFY(!WriteZones(QStringLiteral("wing.vorna"), {}).isEmpty());
    // A directory where the file should go cannot be replaced by it.
    if (blockOutput)
        QVERIFY(QDir(m_directory->path()).mkpath(QStringLiteral("input")));
    // The program must aim at the plain name "input", the one the directory blocks. A split export
    // would write input_solver and input_geometry and get past it.
    WriteChildPreferences(false);

    const SBatchRun run = Run({QStringLiteral("2"), Path(file), QStringLiteral("0")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // One line, and it names the file it is about.
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY2(run.err.contains(Path(named)), qPrintable(run.err));
    // Holds for both cases: no file was made where there was none, and the blocking directory is
    // still no file.
    QVERIFY(!QFileInfo(Path(QStringLiteral("input"))).isFile());
}

// The new file is checked through what it loads as, then as a whole. Since the expected bytes are
// built from the loaded simulation, this also shows that loading and saving again changes nothing.
void TestKelvoBatch::createSavesEmptySimulation()
{
    const QString path = Path(QStringLiteral("new.vorna"));
    const SBatchRun run = Run({QStringLiteral("3"), path});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());

    CKelvoSimulation *simulation = Load(path);
    QVERIFY(simulation);
    QVERIFY(simulation->GetItemsOfKind(CKelvoItem::kZoneKind).isEmpty());
    // No argument follows the path in this run, and the group stays empty.
    QVERIFY(simulation->GetOSGroup().isEmpty());
    // The whole file: the simulation's bytes, no look, the default camera
    // and the zero rotation point.
    const QByteArray expected =
        KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulation->Save(), simulation->WriteDisplayState(-1),
                                  KelvoFileBytes::DefaultCameraBytes(), DVector3D());
    QCOMPARE(BatchReadAll(path), expected);
}

// The folders in the path do not exist and the command does not make them. It is run with the
// further argument that the test above leaves out.
void TestKelvoBatch::createFailsOnUnwritablePath()
{
    const QString path = Path(QStringLiteral("no/such/dir/new.vorna"));
    const SBatchRun run = Run({QStringLiteral("3"), path, QStringLiteral("staff")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Save Simulation")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(path));
}

void TestKelvoBatch::flowConditionsSavedBack()
{
    CKelvoSimulation source;
    source.GetSolver().SetDouble(kBatchMach, 2.5, 0.4);
    source.GetSolver().SetDouble(QStringLiteral("Flow.Beta"), 7.0, 0.0);
    const QString path = Path(QStringLiteral("flow.vorna"));
    QVERIFY(BatchWriteSimulation(path, source));

    // The four values are alpha, beta, mach and height. 999999 stands for "leave as it is", so
    // beta must keep the 7 stored above. A height also switches the standard atmosphere on.
    const SBatchRun run = Run({QStringLiteral("4"), path, QStringLiteral("3.5"), QStringLiteral("999999"),
                               QStringLiteral("0.4"), QStringLiteral("11000")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    CKelvoSimulation *simulation = Load(path);
    QVERIFY(simulation);
    const CSolver &solver = simulation->GetSolver();
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Alpha"), kBatchAbsent), 3.5);
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Beta"), kBatchAbsent), 7.0);
    // 0.4 is the default Mach number, and a value equal to its default is not kept. Setting it
    // therefore removes the stored 2.5, and the read gives the fallback.
    QCOMPARE(solver.GetDouble(kBatchMach, kBatchAbsent), kBatchAbsent);
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Height"), kBatchAbsent), 11000.0);
    QCOMPARE(solver.GetBool(QStringLiteral("Flow.UseISA"), false), true);

    // Unset height: neither it nor the atmosphere switch is touched.
    CKelvoSimulation plain;
    const QString plainPath = Path(QStringLiteral("plain.vorna"));
    QVERIFY(BatchWriteSimulation(plainPath, plain));
    // With all four values left out the command must still succeed, and the file must gain neither
    // of the two height settings.
    const SBatchRun unset = Run({QStringLiteral("4"), plainPath, QStringLiteral("999999"), QStringLiteral("999999"),
                                 QStringLiteral("999999"), QStringLiteral("999999")});
    QVERIFY2(unset.exitCode == 0, qPrintable(unset.err));
    CKelvoSimulation *reread = Load(plainPath);
    QVERIFY(reread);
    QCOMPARE(reread->GetSolver().GetDouble(QStringLiteral("Flow.Height"), kBatchAbsent), kBatchAbsent);
    QCOMPARE(reread->GetSolver().GetBool(QStringLiteral("Flow.UseISA"), false), false);
}

// Two failures with different titles: a file that cannot be opened, and one that is read well but
// cannot be saved. In the second case the old file must survive untouched.
void TestKelvoBatch::flowConditionsFailWhenUnwritable()
{
    const SBatchRun missing = Run({QStringLiteral("4"), Path(QStringLiteral("missing.vorna")), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("Open Simulation")), qPrintable(missing.err));

    // A read-only directory: the save file cannot be made beside the file.
    QVERIFY(QDir(m_directory->path()).mkdir(QStringLiteral("locked")));
    const QString path = Path(QStringLiteral("locked/flow.vorna"));
    CKelvoSimulation source;
    QVERIFY(BatchWriteSimulation(path, source));
    const QByteArray before = BatchReadAll(path);
    // The file itself stays writable and only its folder is locked, so the failure comes from
    // making a new file there.
    QFile::setPermissions(Path(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(Path(QStringLiteral("locked"))).isWritable()) {
        // Unlocked before the skip, because QSKIP returns from the test and the temporary folder
        // can only be removed when its contents can be deleted.
        QFile::setPermissions(Path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("running with rights that ignore permissions");
    }
    const SBatchRun run = Run({QStringLiteral("4"), path, QStringLiteral("1"), QStringLiteral("1"),
                               QStringLiteral("1"), QStringLiteral("1")});
    // Done before the checks for the same reason: a failed one would leave the folder locked.
    QFile::setPermissions(Path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Save Simulation")), qPrintable(run.err));
    QCOMPARE(BatchReadAll(path), before);
}

void TestKelvoBatch::digestWithoutZones()
{
    const QString path = WriteZones(QStringLiteral("empty.vorna"), {});
    QVERIFY(!path.isEmpty());
    const SBatchRun run = Run({QStringLiteral("8"), path});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Hand-laid: length 9, the letters, a zero byte, a zero count.
    const QByteArray input = QByteArray::fromHex("00000009") + QByteArray("HashData", 8) + QByteArray(1, '\0') +
                             QByteArray::fromHex("00000000");
    QCOMPARE(run.out, QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex()) +
                          QStringLiteral("\n"));
}

// The same two zones are saved in both orders and must give one digest, so the entries are sorted
// before hashing. The names differ only in the case of one letter, which makes the kind of sorting
// matter.
void TestKelvoBatch::digestIgnoresItemOrder()
{
    // A third has no short decimal form, so it shows where the digits are cut: 0.3333333333.
    const DMatrix4x4 moved = BatchTranslation(0.1, -2.0, 1.0 / 3.0);
    const std::tuple<QString, qint64, DMatrix4x4> body{QStringLiteral("/grids/body.xyz"), 2, moved};
    const std::tuple<QString, qint64, DMatrix4x4> Body{QStringLiteral("/grids/Body.xyz"), 0, DMatrix4x4()};
    const QString forward = WriteZones(QStringLiteral("forward.vorna"), {body, Body});
    const QString backward = WriteZones(QStringLiteral("backward.vorna"), {Body, body});
    QVERIFY(!forward.isEmpty() && !backward.isEmpty());

    // Upper case sorts first; the transform with ten significant digits.
    QByteArray input;
    QDataStream out(&input, QIODevice::WriteOnly);
    // Length 9 for eight letters: the closing zero of the literal is hashed too.
    out.writeBytes("HashData", 9);
    // An entry is the grid file, the zone's index in it and the sixteen matrix numbers:
    // "/grids/body.xyz", "2" and "1,0,0,0.1,...", with dots between the three parts. The count of
    // entries comes first.
    out << qint32(2) << QStringLiteral("/grids/Body.xyz.0.1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1")
        << QStringLiteral("/grids/body.xyz.2.1,0,0,0.1,0,1,0,-2,0,0,1,0.3333333333,0,0,0,1");
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex()) + QStringLiteral("\n");

    for (const QString &path : {forward, backward}) {
        const SBatchRun run = Run({QStringLiteral("8"), path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, expected);
    }
}

// A join list has two lines for each simulation, its path and then the matrix that moves it. The
// first file here stays in place and the second is shifted by 5 along x and -1 along z.
void TestKelvoBatch::joinMovesSecondFile()
{
    const QString first = WriteZones(QStringLiteral("first.vorna"), {{QStringLiteral("/g/a.xyz"), 0, DMatrix4x4()}});
    const QString second = WriteZones(QStringLiteral("second.vorna"), {{QStringLiteral("/g/b.xyz"), 1, DMatrix4x4()}});
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // CR LF line ends, as a list written on another system has.
    const QByteArray list = (first + QStringLiteral("\r\n") + BatchMatrixLine(DMatrix4x4()) + QStringLiteral("\r\n") +
                             second + QStringLiteral("\r\n") + BatchMatrixLine(BatchTranslation(5.0, 0.0, -1.0)) +
                             QStringLiteral("\r\n"))
                                .toUtf8();
    QVERIFY(BatchWriteAll(Path(QStringLiteral("list.txt")), list));

    const QString joined = Path(QStringLiteral("joined.vorna"));
    const SBatchRun run = Run({QStringLiteral("9"), joined, Path(QStringLiteral("list.txt"))});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("VORNA finished joining simulations\n"));

    CKelvoSimulation *simulation = Load(joined);
    QVERIFY(simulation);
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    // The zones keep the order of the list, which is why they can be checked by position.
    QCOMPARE(zones.size(), 2);
    QCOMPARE(zones.at(0)->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), QStringLiteral("/g/a.xyz"));
    QVERIFY(zones.at(0)->GetGridTransform().IsIdentity());
    QCOMPARE(zones.at(1)->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), QStringLiteral("/g/b.xyz"));
    // This zone had no transform of its own, so the result must be exactly the matrix from the
    // list.
    QCOMPARE(zones.at(1)->GetGridTransform(), BatchTranslation(5.0, 0.0, -1.0));
}

// Four entries, of which one is good: a matrix with fifteen numbers, a file that is not there, the
// good one, and a path without a matrix line. Each bad entry is skipped with a report and the join
// goes on.
void TestKelvoBatch::joinReportsAndSkips()
{
    const QString good = WriteZones(QStringLiteral("good.vorna"), {{QStringLiteral("/g/a.xyz"), 0, DMatrix4x4()}});
    QVERIFY(!good.isEmpty());
    const QString missing = Path(QStringLiteral("missing.vorna"));
    const QString badMatrix = Path(QStringLiteral("bad.vorna"));
    const QString odd = Path(QStringLiteral("odd.vorna"));
    const QString identity = BatchMatrixLine(DMatrix4x4());
    // bad.vorna and odd.vorna are not made either, yet they are reported for their matrix and not
    // as files that cannot be opened.
    const QStringList lines{badMatrix, QStringLiteral("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0"), // fifteen numbers
                            missing, identity, good, identity, odd};
    QVERIFY(BatchWriteAll(Path(QStringLiteral("list.txt")), lines.join(QLatin1Char('\n')).toUtf8()));

    const QString joined = Path(QStringLiteral("joined.vorna"));
    const SBatchRun run = Run({QStringLiteral("9"), joined, Path(QStringLiteral("list.txt"))});
    QVERIFY(run.finished);
    // Skipped entries do not count as failure: the exit code is 0 with one of four files joined.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("Invalid matrix for simulation %1. Skipping file\n"
                                     "Invalid matrix for simulation %2. Skipping file\n"
                                     "VORNA finished joining simulations\n")
                          .arg(badMatrix, odd));
    // The unreadable file is reported on the error output, while the matrix reports go to standard
    // output with the closing line.
    QVERIFY2(run.err.contains(QStringLiteral("Import Simulation Items")), qPrintable(run.err));
    CKelvoSimulation *simulation = Load(joined);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetItemsOfKind(CKelvoItem::kZoneKind).size(), 1);
}

// The same file joined twice, the second time moved: each copy's force
// integrator sums over its own copy of the zone.
void TestKelvoBatch::joinKeepsEachIntegratorOnItsZone()
{
    auto *source =
        dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_module->NewSimulation()));
    QVERIFY(source);
    const CZone *zone =
        KelvoFixture::AddGridZone(*source, QStringLiteral("ogrid"), IVector3D(2, 2, 2), QStringLiteral("/g/a.xyz"), 0);
    auto *integrator = dynamic_cast<CIntegrator *>(
        source->GetItem(source->CreateItem(CKelvoItem::kIntegratorKind, -1, false, -1, -1, 0), -1));
    QVERIFY(zone && integrator);
    integrator->SetNamePart(QStringLiteral("cylforce"), 0);
    // Side 2 is jmin, so j stays at 1 while i and k cover the face of the 2 x 2 x 2 zone.
    integrator->SetSubject(integrator->AddSubject(), zone->GetItemId(), 2, IVector3D(1, 1, 1), IVector3D(2, 1, 2));
    const QString file = Path(QStringLiteral("cyl.vorna"));
    QVERIFY(BatchWriteSimulation(file, *source));
    const QStringList lines{file, BatchMatrixLine(DMatrix4x4()), file, BatchMatrixLine(BatchTranslation(0.0, 0.0, 10.0))};
    // The lines are joined without a line end after the last one, so the list also shows that an
    // unfinished last line is read.
    QVERIFY(BatchWriteAll(Path(QStringLiteral("list.txt")), lines.join(QLatin1Char('\n')).toUtf8()));

    const QString joined = Path(QStringLiteral("joined.vorna"));
    const SBatchRun run = Run({QStringLiteral("9"), joined, Path(QStringLiteral("list.txt"))});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    CKelvoSimulation *simulation = Load(joined);
    QVERIFY(simulation);
    const QString input = Path(QStringLiteral("input"));
    // The check goes through an export because that gives the copies unique names: "ogrid" and
    // "ogrid_Id2", "cylforce" and "cylforce_Id2". In the simulation both copies have the same
    // name.
    QVERIFY(simulation->ExportInputFile(input, 0, {}, true, false));
    const QString text = QString::fromUtf8(BatchReadAll(input));
    for (const QString &copy : {QString(), QStringLiteral("_Id2")}) {
        // arg() replaces both "%1" with the same ending, so an integrator only matches when its
        // own copy of the zone follows it. "cylforce_Id2" above plain "ogrid" would fail.
        const QRegularExpression block(QStringLiteral("-force cylforce%1 \\w+ \n\togrid%1 jmin ").arg(copy));
        QVERIFY2(text.contains(block), qPrintable(block.pattern() + QLatin1Char('\n') + text));
    }
}

void TestKelvoBatch::joinListFailures_data()
{
    QTest::addColumn<bool>("listExists");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    // The "%1" stands for the path of the list, known only once the temporary folder exists.
    QTest::newRow("unreadable list") << false << 1 << "Failed to open file %1\n";
    QTest::newRow("empty list") << true << 0 << "VORNA finished joining simulations\n";
}

// A list that cannot be read is an error and leaves no joined file. An empty list is valid and
// gives a simulation without items.
void TestKelvoBatch::joinListFailures()
{
    QFETCH(bool, listExists);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const QString list = Path(QStringLiteral("list.txt"));
    if (listExists)
        QVERIFY(BatchWriteAll(list, QByteArray()));
    const QString joined = Path(QStringLiteral("joined.vorna"));
    const SBatchRun run = Run({QStringLiteral("9"), joined, list});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    // Only one row has a placeholder. arg() on a text without one makes Qt print a warning.
    QCOMPARE(run.out, out.contains(QStringLiteral("%1")) ? out.arg(list) : out);
    QCOMPARE(QFileInfo::exists(joined), listExists);
    if (listExists) {
        CKelvoSimulation *simulation = Load(joined);
        QVERIFY(simulation);
        QCOMPARE(simulation->GetItemCount(), 0);
    } else {
        // The failure is told on the error output as well as on standard output.
        QVERIFY2(run.err.contains(QStringLiteral("Failed to open file")), qPrintable(run.err));
    }
}

QTEST_MAIN(TestKelvoBatch)
#include "tst_kelvobatch.moc"
