/*
 * Starts vorna and the entry probe as child processes and judges each run by its exit code,
 * standard output and standard error. The probe serves where a test must see inside the entry,
 * since its module and its window print what they receive; vorna itself serves where its real
 * modules, window or usage text matter. Nearly every test goes through Run, which waits for the
 * child and collects the results, and checks that the run finished before it looks at the rest.
 * The tests share no state, so a row can be run alone.
 */
#include "../view/gltestsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace
{

const QString kVorna = QStringLiteral(VORNA_BINARY_DIR "/src/app/vorna");
const QString kProbe = QStringLiteral(VORNA_BINARY_DIR "/tests/app/vorna_entry_probe");

// The defaults describe a program that could not be started: not finished, exit code -1 and no
// output.
struct SRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end, or kills it after timeoutMs. It reports through SRun and does not
// fail the test itself, so callers have to check finished first.
SRun Run(const QString &program, const QStringList &arguments,
         const QProcessEnvironment &env = GLChildEnvironment(), int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    SRun run;
    if (!process.waitForStarted())
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        // A killed child is waited for as well, so that the QProcess is not destroyed while its
        // program still runs and the output written so far can still be read.
        process.kill();
        process.waitForFinished();
    }
    // A child ended by a signal has no exit code of its own. It gets -1, which lies outside the 0
    // to 255 a normal exit can give, so a crash is not mistaken for a result.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString kNotFound = QStringLiteral("Failed to locate the given module\n");

} // namespace

class TestGlEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unknownModule_data();
    void unknownModule();
    void registeredModuleRunsItsEntry_data();
    void registeredModuleRunsItsEntry();
    void batchResultIsExitCode_data();
    void batchResultIsExitCode();
    void batchGetsArgumentsUnchanged();
    void escapedExceptionIsAFailure_data();
    void escapedExceptionIsAFailure();
    void modulesInitialiseOnce();
    void interactiveRoad_data();
    void interactiveRoad();
    void interactiveWindowStaysOpen();
    void servicesOfEachRoad_data();
    void servicesOfEachRoad();
    void missingOpenGlIsAFailure_data();
    void missingOpenGlIsAFailure();
    void usageOnly_data();
    void usageOnly();
};

// When a check fails here Qt Test skips the test functions, so a missing binary or display is
// reported once and not as a failure of each row.
void TestGlEntry::initTestCase()
{
    QVERIFY2(QFileInfo(kVorna).isExecutable(), qPrintable(kVorna));
    QVERIFY2(QFileInfo(kProbe).isExecutable(), qPrintable(kProbe));
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the entry needs an X display");
}

// Module names are matched exactly, with case and blanks counting. Each row has at least two
// arguments, because a single unknown one would be taken as a file to open.
void TestGlEntry::unknownModule_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("lower case") << QStringList{"kelvo", "run"};
    QTest::newRow("trailing blank") << QStringList{"Kelvo ", "run"};
    QTest::newRow("leading blank") << QStringList{" CGNS", "x"};
    QTest::newRow("empty name") << QStringList{"", "x"};
    QTest::newRow("unknown with more arguments") << QStringList{"Zult", "a", "b", "c"};
}

void TestGlEntry::unknownModule()
{
    QFETCH(QStringList, arguments);
    const SRun run = Run(kVorna, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(kNotFound), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void TestGlEntry::registeredModuleRunsItsEntry_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("Kelvo") << QStringList{"Kelvo", "run"};
    // QProcess passes each list element as one argument without a shell, so the blank stays inside
    // the module's name.
    QTest::newRow("name with blank") << QStringList{"CGNS Structured", "x", "y"};
}

void TestGlEntry::registeredModuleRunsItsEntry()
{
    // A module without a batch mode of its own answers 1, and it was found:
    // no lookup failure is reported.
    QFETCH(QStringList, arguments);
    const SRun run = Run(kVorna, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.err.contains(kNotFound), qPrintable(run.err));
}

// The rows reach from 0 to 255, the largest exit status a process can hand to its parent here. The
// value 1 is not among them, as a failed lookup answers with it too.
void TestGlEntry::batchResultIsExitCode_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("0") << "0";
    QTest::newRow("3") << "3";
    QTest::newRow("42") << "42";
    QTest::newRow("255") << "255";
}

void TestGlEntry::batchResultIsExitCode()
{
    QFETCH(QString, code);
    const SRun run = Run(kProbe, {"Probe", "exit", code});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, code.toInt());
    QVERIFY2(!run.err.contains(kNotFound), qPrintable(run.err));
}

void TestGlEntry::batchGetsArgumentsUnchanged()
{
    const QStringList arguments{"Probe", "args", QStringLiteral("/tmp/Ünïcødé 路径/sim.vorna"), "--x", ""};
    const SRun run = Run(kProbe, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.out.split(QLatin1Char('\n'));
    // The probe ends each argument with a newline, so split gives one empty piece after the last.
    // The final argument is empty as well and has its own blank line: five arguments and the
    // program's path make six lines, and split returns seven pieces.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), arguments.size() + 1);
    // The first line is the program's own path, which depends on the build directory, so just its
    // file name is compared.
    QCOMPARE(QFileInfo(lines.takeFirst()).fileName(), QStringLiteral("vorna_entry_probe"));
    QCOMPARE(lines, arguments);
}

void TestGlEntry::escapedExceptionIsAFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("standard exception") << "throw" << "probe failure";
    // The probe throws an int here, which carries no text, so a general message is expected in
    // place of the exception's own.
    QTest::newRow("other type") << "throw-other" << "Unhandled exception";
}

void TestGlEntry::escapedExceptionIsAFailure()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    const SRun run = Run(kProbe, {"Probe", command});
    QVERIFY(run.finished);
    // The exact code is left open, and the -1 of an abnormal end would pass too; the text on
    // standard error shows that the exception was reported.
    QVERIFY2(run.exitCode != 0, qPrintable(QString::number(run.exitCode)));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestGlEntry::modulesInitialiseOnce()
{
    // The batch entry initialises the modules again, as one that builds a
    // main window does; the module must have been initialised once only.
    const SRun run = Run(kProbe, {"Probe", "initialize"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // The probe prints its count after asking for the initialisation a second time. A 2 would mean
    // that the second call reached the module again.
    QCOMPARE(run.out, QStringLiteral("1\n"));
}

void TestGlEntry::interactiveRoad_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no argument") << QStringList() << "shown\n";
    QTest::newRow("plain path") << QStringList{"/tmp/a.vorna"} << "shown\nopen:/tmp/a.vorna\n";
    QTest::newRow("non-ASCII path") << QStringList{QStringLiteral("/tmp/Ünïcødé 路径/sim ü.vorna")}
                                    << QStringLiteral("shown\nopen:/tmp/Ünïcødé 路径/sim ü.vorna\n");
    // A name that is none of the program's modules is a file to open, even
    // where a probe module of that name is registered.
    QTest::newRow("name of no module of the program") << QStringList{"Probe"} << "shown\nopen:Probe\n";
}

// The probe's window quits the event loop through a zero timer, so the run ends by itself. The
// whole output is compared, which also fixes the order: the window is shown before the path is
// opened.
void TestGlEntry::interactiveRoad()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const SRun run = Run(kProbe, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

// This needs vorna itself, because the probe's window quits at once. Here waitForFinished
// returning false after three seconds is the good case.
void TestGlEntry::interactiveWindowStaysOpen()
{
    QProcess process;
    process.setProcessEnvironment(GLChildEnvironment());
    process.start(kVorna, QStringList());
    QVERIFY(process.waitForStarted());
    // The event loop keeps running until the window is closed.
    QVERIFY(!process.waitForFinished(3000));
    // waitForFinished also returns false on an error, so the state confirms that the process is
    // really alive.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

// The expected texts hold the lines of PrintServices in its order, so a line added or moved there
// has to be changed here in each block. The host, filters and items lines are the same on both
// roads; the other eight differ.
void TestGlEntry::servicesOfEachRoad_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Questions on the interactive road open dialogs; a batch run must never
    // wait for an answer.
    QTest::newRow("interactive") << QStringList{"?services"}
                                 << "shown\nopen:?services\nprompts: dialogs\nbusy: dialog\nhost: frame\n"
                                    "dialogs: widgets\nprogress: dialog\nPLOT3D files: dialog\nlists: dialog\n"
                                    "choices: dialog\nfilters: manager\nitems: manager\nfilter dialogs: widgets\n";
    QTest::newRow("batch") << QStringList{"Probe", "services"}
                           << "prompts: other\nbusy: none\nhost: frame\ndialogs: none\nprogress: silent\n"
                              "PLOT3D files: none\nlists: none\nchoices: other\nfilters: manager\nitems: manager\n"
                              "filter dialogs: none\n";
    // A batch command that ends in a window: the entry's window, questions
    // on the batch side until the command hands them over, on it again once
    // the session has ended; the dialogs stay registered.
    QTest::newRow("batch session") << QStringList{"Probe", "session"}
                                   << "no main window\n"
                                      "prompts: other\nbusy: none\nhost: frame\ndialogs: none\nprogress: silent\n"
                                      "PLOT3D files: none\nlists: none\nchoices: other\nfilters: manager\n"
                                      "items: manager\nfilter dialogs: none\n"
                                      "prompts: dialogs\nbusy: dialog\nhost: frame\ndialogs: widgets\n"
                                      "progress: dialog\nPLOT3D files: dialog\nlists: dialog\nchoices: dialog\n"
                                      "filters: manager\nitems: manager\nfilter dialogs: widgets\n"
                                      "prompts: other\nbusy: none\nhost: frame\ndialogs: none\nprogress: silent\n"
                                      "PLOT3D files: dialog\nlists: dialog\nchoices: other\nfilters: manager\n"
                                      "items: manager\nfilter dialogs: none\n";
    // A dialog opened on the batch road is answered at once.
    QTest::newRow("batch dialog") << QStringList{"Probe", "colour"} << "no colour\n";
}

void TestGlEntry::servicesOfEachRoad()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const SRun run = Run(kProbe, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

void TestGlEntry::missingOpenGlIsAFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // The command would return 0 if it were reached, so a failing exit code shows that the missing
    // context stopped the run before the module's entry.
    QTest::newRow("batch road") << kProbe << QStringList{"Probe", "exit", "0"};
    QTest::newRow("interactive road") << kProbe << QStringList();
    QTest::newRow("vorna batch") << kVorna << QStringList{"Kelvo", "run"};
}

void TestGlEntry::missingOpenGlIsAFailure()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QProcessEnvironment env = GLChildEnvironment();
    // Tells Qt's xcb platform plugin to load no GL integration, so no context can be created
    // although the display is there. The setting is made in the child's environment alone.
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    const SRun run = Run(program, arguments, env);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode != 0, qPrintable(QString::number(run.exitCode)));
    QVERIFY2(run.err.contains(QStringLiteral("Failed to create the OpenGL context")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("shown")));
}

// Help, and a module's name alone, print what can be run on standard
// output and end with 0 at once: no window, no file opened under the name,
// no display needed.
void TestGlEntry::usageOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    const QString kelvoUsage = QStringLiteral("Usage: vorna Kelvo <command> <arguments...>");
    const QStringList program{"vorna <simulation file>", "vorna <module> <command> <arguments...>",
                              "Modules: Kelvo, PLOT3D, Dorva, Fenro, CGNS, CGNS Structured, CGNS Unstructured",
                              kelvoUsage, "  8 <simulation file>"};
    QTest::newRow("--help") << QStringList{"--help"} << program << QStringList();
    // The first argument decides: the "Kelvo" after it does not narrow the text to that module.
    QTest::newRow("-h, with more after it") << QStringList{"-h", "Kelvo"} << program << QStringList();
    // The list of modules belongs to the program's general help, so its absence shows that the
    // module's own usage was printed.
    QTest::newRow("Kelvo alone") << QStringList{"Kelvo"}
                                 << QStringList{kelvoUsage, "  9 <simulation file> <list file>"}
                                 << QStringList{"Modules:"};
    QTest::newRow("a module without commands")
        << QStringList{"CGNS Structured"} << QStringList{"The module CGNS Structured has no batch commands."}
        << QStringList{kelvoUsage};
}

void TestGlEntry::usageOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    QProcessEnvironment env = GLChildEnvironment();
    // With no DISPLAY an X connection cannot be opened, so a normal end shows that the usage is
    // printed before one is needed.
    env.remove(QStringLiteral("DISPLAY"));
    const SRun run = Run(kVorna, arguments, env, 30000);
    QVERIFY2(run.finished, "the program did not end by itself");
    QCOMPARE(run.exitCode, 0);
    // Standard error has to stay empty, so even a warning printed beside the right text fails the
    // row.
    QCOMPARE(run.err, QString());
    for (const QString &part : printed)
        QVERIFY2(run.out.contains(part), qPrintable(run.out));
    for (const QString &part : notPrinted)
        QVERIFY2(!run.out.contains(part), qPrintable(run.out));
}

// The test process opens no window and needs no GUI application; the children connect to the
// display themselves.
QTEST_GUILESS_MAIN(TestGlEntry)
#include "tst_gl_entry.moc"
