// Registering a run's result files: which names belong to an output and at
// which step, the block match, the variables made and reused, the zone
// dimension fix, the viewers' first time, and files that lie.

#include "runresultsfixture.h"
#include "model/solverlinesfixture.h"
#include "../../core/warningscope.h"

#include "frame/simulationmanager.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/model/dumpprefix.h"

#include <QtTest>

namespace
{
using namespace RunResultsFixture;

// 12 and 8 points. The two differ in i alone, which is enough for a block matched with the wrong
// zone to show up.
const IVector3D kFirstDims(3, 2, 2);
const IVector3D kSecondDims(2, 2, 2);

// Steps count from 1 up to and including GetTimeStepCount(), so a simulation without steps gives
// an empty list.
QVector<double> TimesOf(const ISimulation &simulation)
{
    QVector<double> times;
    for (qint64 step = 1; step <= simulation.GetTimeStepCount(); ++step)
        times.append(simulation.GetTimeAtStep(double(step)));
    return times;
}

// Whether a captured debug-log line holds the text (the capture quotes it).
bool Logged(const QString &text)
{
    const QStringList &lines = CDebugLogCapture::Lines();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(text); });
}

// The usual output of these tests, with Z1 as block 0 and Z2 as block 1. A test using it looks its
// variables up at the same location, 1 by default.
SKelvoRunOutput TwoZoneOutput(int location = 1)
{
    return Output(QStringLiteral("global_c"), location, {QStringLiteral("Z1"), QStringLiteral("Z2")},
                  {kFirstDims, kSecondDims});
}
} // namespace

// Each test builds a CRun, adds zones, writes files into its folder, calls RegisterRunFiles and
// then asks the managers what was registered. The first three pairs need no run and test the
// naming helpers directly.
class TestRunResults : public QObject
{
    Q_OBJECT

private slots:
    void nameForms_data();
    void nameForms();
    void suffixKinds_data();
    void suffixKinds();
    void prefixBisection_data();
    void prefixBisection();
    void filesByNameAndStep_data();
    void filesByNameAndStep();
    void outputNameExtendingAnotherFile();
    void outputsReadFromTheEcho();
    void nameFilesByParameterForm_data();
    void nameFilesByParameterForm();
    void outputWithoutZonesRegistersNothing();
    void gridBlocksMatch_data();
    void gridBlocksMatch();
    void qBlocksMatchWithoutLogging();
    void variablesCreatedOnceAndDumpPrefixed();
    void errorCodeLineGivesUnlistedByteVariable_data();
    void errorCodeLineGivesUnlistedByteVariable();
    void registeredValuesReadBack();
    void levelsByStepWhateverTheNameOrder();
    void zoneDimensionFix_data();
    void zoneDimensionFix();
    void runFolderKeepsTheTerminalQuiet();
    void viewersWithoutTimeShowFirstLevel();
    void badNameFiles_data();
    void badNameFiles();
    void lyingHeaders_data();
    void lyingHeaders();

private:
    KelvoFixture::CEnvironment *m_environment = nullptr;

private slots:
    // Called by QtTest before each test function and data row. The environment has to exist before
    // a test makes its CRun, and cleanup() deletes it after that local CRun is gone.
    void init() { m_environment = new KelvoFixture::CEnvironment; }
    void cleanup()
    {
        delete m_environment;
        m_environment = nullptr;
    }
};

// A name belongs if it is the pattern itself or goes on with a dash. The step is read from the
// digits at its end, -1 if there are none, and the form is exact only for the bare pattern or a
// dash followed by nothing but digits.
void TestRunResults::nameForms_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("belongs");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<bool>("exact");

    QTest::newRow("pattern alone") << "global_c" << "global_c" << true << qint64(-1) << true;
    QTest::newRow("step after dash") << "global_c-100" << "global_c" << true << qint64(100) << true;
    QTest::newRow("underscore") << "global_c_old" << "global_c" << false << qint64(-1) << false;
    QTest::newRow("text before step") << "global_c-a7" << "global_c" << true << qint64(7) << false;
    QTest::newRow("dash later") << "global_cx-1" << "global_c" << false << qint64(-1) << false;
    QTest::newRow("dash only") << "global_c-" << "global_c" << true << qint64(-1) << false;
    QTest::newRow("pattern digits stay") << "out2" << "out2" << true << qint64(-1) << true;
    QTest::newRow("pattern digits and step") << "out2-5" << "out2" << true << qint64(5) << true;
    QTest::newRow("leading zeros") << "global_c-007" << "global_c" << true << qint64(7) << true;
    // Of the 23 digits the last 19 are read, 5678901234567890123, because 20 would no longer fit a
    // qint64. The 1234 left over stands between dash and step, so the form is not exact.
    QTest::newRow("tail too long for an integer")
        << "global_c-12345678901234567890123" << "global_c" << true << qint64(5678901234567890123LL) << false;
}

void TestRunResults::nameForms()
{
    QFETCH(QString, baseName);
    QFETCH(QString, pattern);
    const KelvoRunFiles::SNameForm form = KelvoRunFiles::ReadNameForm(baseName, pattern);
    QTEST(form.belongs, "belongs");
    // The step and exact columns are not compared for a foreign name, so their values in those
    // rows are only fillers.
    if (!form.belongs)
        return;
    QTEST(form.step, "step");
    QTEST(form.exact, "exact");
}

// The kind is a number from 0 to 3, and -1 marks a suffix that is not taken up by itself. Case
// counts. Function data has no kind because it is reached through its nam file, as badNameFiles()
// shows.
void TestRunResults::suffixKinds_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("kind");
    QTest::newRow("nam") << "nam" << 0;
    QTest::newRow("q") << "q" << 1;
    QTest::newRow("xyzb") << "xyzb" << 2;
    QTest::newRow("xyz") << "xyz" << 3;
    QTest::newRow("upper case") << "Q" << -1;
    QTest::newRow("function data") << "f" << -1;
}

void TestRunResults::suffixKinds()
{
    QFETCH(QString, suffix);
    QTEST(KelvoRunFiles::KindOfSuffix(suffix), "kind");
}

void TestRunResults::prefixBisection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // Must be sorted by character code, as the bisection relies on it: upper case before lower
    // case, and '-' before '_', which puts "global_c-200" ahead of "global_c_old".
    const QStringList run{"A", "RESCUED-global_c-100", "global_c", "global_c-100", "global_c-200", "global_c_old",
                          "global_n", "global_n-100", "zeta"};
    QTest::newRow("middle") << run << "global_c" << QStringList{"global_c", "global_c-100", "global_c-200", "global_c_old"};
    QTest::newRow("dump prefix") << run << "RESCUED-global_c" << QStringList{"RESCUED-global_c-100"};
    QTest::newRow("last") << run << "zeta" << QStringList{"zeta"};
    QTest::newRow("first") << run << "A" << QStringList{"A"};
    QTest::newRow("none, sorts after all") << run << "zz" << QStringList();
    QTest::newRow("none, sorts first") << run << "0" << QStringList();
    // The prefix would sort between "global_c_old" and "global_n", so the search ends inside the
    // list on a name that does not match.
    QTest::newRow("none, between") << run << "global_d" << QStringList();
    QTest::newRow("case differs") << run << "GLOBAL_c" << QStringList();
    QTest::newRow("empty list") << QStringList() << "global_c" << QStringList();
    QTest::newRow("one name") << QStringList{"global_c"} << "global_c" << QStringList{"global_c"};
    QTest::newRow("two names, second") << QStringList{"a", "b"} << "b" << QStringList{"b"};
}

void TestRunResults::prefixBisection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, prefix);
    QStringList found;
    // Both bounds are inclusive, so an empty list is searched from 0 to -1. Without a match the
    // result may be the list's size or the index of some other name; either way the loop collects
    // nothing. It must not be negative, because at() is called with it.
    for (int n = FindFirstWithPrefix(prefix, names, 0, names.size() - 1);
         n < names.size() && names.at(n).startsWith(prefix); ++n)
        found.append(names.at(n));
    QTEST(found, "expected");
}

// "global_c.q" has no step, so it passes every minimum and adds no time. The minimum of 150 drops
// step 100 both from the files and from the times.
void TestRunResults::filesByNameAndStep_data()
{
    QTest::addColumn<qint64>("minStep");
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::addColumn<QVector<double>>("expectedTimes");

    QTest::newRow("every step") << qint64(0) << QStringList{"global_c.q", "global_c-100.q", "global_c-200.q"}
                                << QVector<double>{100.0, 200.0, 300.0};
    QTest::newRow("from 150") << qint64(150) << QStringList{"global_c.q", "global_c-200.q"}
                              << QVector<double>{200.0, 300.0};
}

void TestRunResults::filesByNameAndStep()
{
    QFETCH(qint64, minStep);
    QFETCH(QStringList, expectedFiles);
    QFETCH(QVector<double>, expectedTimes);

    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    run.AddZone(QStringLiteral("Z2"), kSecondDims);
    // All valid Q files: only their names decide. "-300.Q" is listed but of
    // no kind, so it gives a time and nothing else.
    for (const char *name : {"global_c.q", "global_c-100.q", "global_c-200.q", "global_c_old.q", "global_c-a7.q",
                             "global_c-300.Q", "other-100.q"})
        QVERIFY(run.WriteQ(QString::fromLatin1(name), {kFirstDims, kSecondDims}));

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), minStep, {TwoZoneOutput()}));

    // Left out are "global_c_old.q", which does not belong, "global_c-a7.q", which is not an exact
    // name, and "other-100.q" of another output. Step 7 is missing from the times for the same
    // reason.
    QCOMPARE(run.RegisteredFiles(first), QSet<QString>(expectedFiles.begin(), expectedFiles.end()));
    QCOMPARE(TimesOf(*run.simulation), expectedTimes);
    // The first and the last of the five Q variables stand for the set; Variable() gives -1 for
    // one that does not exist.
    QVERIFY(run.Variable(QStringLiteral("R"), 1) != -1);
    QVERIFY(run.Variable(QStringLiteral("RE"), 1) != -1);
}

void TestRunResults::outputNameExtendingAnotherFile()
{
    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    run.AddZone(QStringLiteral("Z2"), kSecondDims);
    // By file name "wing-tip-100.q" sorts before "wing.q" ('-' before '.'),
    // while by base name "wing" sorts before "wing-tip-100": the search for
    // the output's files must not be thrown off by the other order.
    for (const char *name : {"a-1.q", "b-1.q", "wing-tip-100.q", "wing.q", "wingA.q", "wingB.q", "wingC.q",
                             "wingD.q"})
        QVERIFY(run.WriteQ(QString::fromLatin1(name), {kFirstDims, kSecondDims}));
    // In file name order the match is at index 2 and "wing.q" at index 3. A bisection over the
    // eight base names that probes index 3 reads "wing", takes it as sorting before "wing-tip" and
    // turns right, away from the match.
    const SKelvoRunOutput output = Output(QStringLiteral("wing-tip"), 1, {QStringLiteral("Z1"), QStringLiteral("Z2")},
                                          {kFirstDims, kSecondDims});

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    QCOMPARE(run.RegisteredFiles(first), QSet<QString>{QStringLiteral("wing-tip-100.q")});
    QCOMPARE(TimesOf(*run.simulation), QVector<double>{100.0});
}

void TestRunResults::outputsReadFromTheEcho()
{
    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    run.AddZone(QStringLiteral("Z2"), kSecondDims);
    QVERIFY(run.WriteQ(QStringLiteral("global_c-100.q"), {kFirstDims, kSecondDims}));
    QVERIFY(run.WriteQ(QStringLiteral("other-100.q"), {kFirstDims, kSecondDims}));
    // The zone lines give index ranges, not sizes: i=1,3 ; j=1,2 ; k=1,2 is 3 x 2 x 2 points, the
    // dimensions of Z1, and the ranges of Z2 give 2 x 2 x 2.
    run.simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), QStringLiteral("###### Out ######"),
                                  QStringLiteral("#  p3d:global_c ; node ; do.overwrite ; x ; y ; 0:end:100"),
                                  QStringLiteral("#  zone:Z1 ; i=1,3 ; j=1,2 ; k=1,2"),
                                  QStringLiteral("#  zone:Z2 ; i=1,2 ; j=1,2 ; k=1,2"), QStringLiteral("#############")});

    // No outputs are passed here, so they have to come from the echo lines set above.
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0));

    // "other-100.q" has the right blocks too and is left out only because the echo names no such
    // output.
    QCOMPARE(run.RegisteredFiles(first), QSet<QString>{QStringLiteral("global_c-100.q")});
    QCOMPARE(TimesOf(*run.simulation), QVector<double>{100.0});
}

// Without a parameter list text before the step is accepted. A combined output with a list needs
// the exact form. A separated one needs its parameter after the dash, then nothing or a single
// character and the step: "Mach_100" passes and "Mach__100" does not.
void TestRunResults::nameFilesByParameterForm_data()
{
    QTest::addColumn<bool>("hasParameterList");
    QTest::addColumn<bool>("isCombined");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("no list, text before step") << false << true << "global_c-a7" << true;
    QTest::newRow("combined, text before step") << true << true << "global_c-a7" << false;
    QTest::newRow("combined, exact") << true << true << "global_c-100" << true;
    QTest::newRow("separated, parameter and step") << true << false << "global_c-Mach_100" << true;
    QTest::newRow("separated, parameter alone") << true << false << "global_c-Mach" << true;
    QTest::newRow("separated, other parameter") << true << false << "global_c-Rho_100" << false;
    QTest::newRow("separated, two characters before step") << true << false << "global_c-Mach__100" << false;
    QTest::newRow("separated, exact without parameter") << true << false << "global_c-100" << false;
}

void TestRunResults::nameFilesByParameterForm()
{
    QFETCH(bool, hasParameterList);
    QFETCH(bool, isCombined);
    QFETCH(QString, baseName);
    QFETCH(bool, accepted);

    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    // The block has the zone's dimensions and the one name is the output's parameter, so the form
    // of the file name alone decides the result.
    QVERIFY(run.WriteFunction(baseName, {QStringLiteral("Mach")},
                              {MakeSolBlock(kDoubleFunction, kFirstDims.x, kFirstDims.y, kFirstDims.z, 5, 1)}));
    SKelvoRunOutput output = Output(QStringLiteral("global_c"), 2, {QStringLiteral("Z1")}, {kFirstDims});
    output.hasParameterList = hasParameterList;
    output.isCombined = isCombined;
    output.parameters = QStringList{QStringLiteral("Mach")};

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    const QSet<QString> expected = accepted ? QSet<QString>{baseName + QStringLiteral(".f")} : QSet<QString>();
    QCOMPARE(run.RegisteredFiles(zone), expected);
    // A refused file leaves no trace among the variables either: Mach exists at location 2 only if
    // the file was accepted.
    QCOMPARE(run.Variable(QStringLiteral("Mach"), 2) != -1, accepted);
}

void TestRunResults::outputWithoutZonesRegistersNothing()
{
    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    QVERIFY(run.WriteQ(QStringLiteral("global_c-100.q"), {kFirstDims}));
    QVERIFY(run.WriteQ(QStringLiteral("RESCUED-global_c-100.q"), {kFirstDims}));
    // No zone of the simulation is called "Missing", although the dimensions would fit the files.
    const SKelvoRunOutput output = Output(QStringLiteral("global_c"), 1, {QStringLiteral("Missing")}, {kFirstDims});

    // Nothing to register is not a failure. Unlike a file whose blocks mismatch, an output without
    // any known zone adds no time step and no variables.
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    QVERIFY(run.RegisteredFiles(zone).isEmpty());
    QCOMPARE(run.simulation->GetTimeStepCount(), qint64(0));
    QCOMPARE(run.Variable(QStringLiteral("R"), 1), qint64(-1));
}

// The %1 stands for the file's absolute path, known only once the run folder exists. The amount of
// 2 in the match line is not the file's own block count, as it is the same for the file with one
// block.
void TestRunResults::gridBlocksMatch_data()
{
    QTest::addColumn<QVector<IVector3D>>("fileDims");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("every block") << QVector<IVector3D>{kFirstDims, kSecondDims} << true
                                 << QStringList{"XYZB dims MATCH for %1, ePosition=1, nFileZoneAmount=2"};
    QTest::newRow("fewer blocks") << QVector<IVector3D>{kFirstDims} << true
                                  << QStringList{"XYZB dims MATCH for %1, ePosition=1, nFileZoneAmount=2"};
    QTest::newRow("first differs")
        << QVector<IVector3D>{IVector3D(4, 2, 2), kSecondDims} << false
        << QStringList{"XYZB dims mismatch for %1: file has 2 zones, expected 2 zones, ePosition=1",
                       "  file dim[0]=4 2 2, expected dim[0]=3 2 2"};
    // Block 1 is 2 2 3 where 2 2 2 is expected, yet the detail line shows block 0, whose two sides
    // agree. That line is therefore no hint as to which block differs.
    QTest::newRow("second differs")
        << QVector<IVector3D>{kFirstDims, IVector3D(2, 2, 3)} << false
        << QStringList{"XYZB dims mismatch for %1: file has 2 zones, expected 2 zones, ePosition=1",
                       "  file dim[0]=3 2 2, expected dim[0]=3 2 2"};
}

void TestRunResults::gridBlocksMatch()
{
    QFETCH(QVector<IVector3D>, fileDims);
    QFETCH(bool, matches);
    QFETCH(QStringList, logged);

    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    const qint64 second = run.AddZone(QStringLiteral("Z2"), kSecondDims);
    QVERIFY(run.WriteGrid(QStringLiteral("global_c-100.xyz"), fileDims));
    // The log lines carry the absolute path, so the relative parts are resolved before the texts
    // are compared.
    const QString path = QFileInfo(run.Path(QStringLiteral("global_c-100.xyz"))).absoluteFilePath();

    // Has to exist before the files are registered, as the lines checked below are written during
    // that call.
    CDebugLogCapture log;
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {TwoZoneOutput()}));

    // arg() is called only for lines with a place marker, since QString::arg() warns when there is
    // nothing to replace.
    for (const QString &line : logged)
        QVERIFY2(Logged(line.contains(QLatin1String("%1")) ? line.arg(path) : line),
                 qPrintable(CDebugLogCapture::Lines().join(QLatin1Char('\n'))));
    const QSet<QString> expected = matches ? QSet<QString>{QStringLiteral("global_c-100.xyz")} : QSet<QString>();
    // One differing block turns the whole file away, also for the zone whose own block fits.
    QCOMPARE(run.RegisteredFiles(first), expected);
    // Zones beyond the file's blocks are registered unchecked.
    QCOMPARE(run.RegisteredFiles(second), expected);
    QCOMPARE(run.Variable(QStringLiteral("X"), 1) != -1, matches);
    // The time level comes with the accepted name, matched or not.
    QCOMPARE(TimesOf(*run.simulation), QVector<double>{100.0});
    if (matches) {
        // A match must yield a grid that can be fetched for the zone at the step from the file
        // name. The test disposes of the grid it was given.
        IGrid *grid = CGridManager::Instance()->GetItemGrid(run.Id(), first, 100.0);
        QVERIFY(grid);
        grid->Dispose();
    }
}

void TestRunResults::qBlocksMatchWithoutLogging()
{
    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    run.AddZone(QStringLiteral("Z2"), kSecondDims);
    // Here block 0 is 4 2 2 instead of 3 2 2. The file written next holds one block for an output
    // of two zones, which is still a match, as it is for grids.
    QVERIFY(run.WriteQ(QStringLiteral("global_c-100.q"), {IVector3D(4, 2, 2), kSecondDims}));
    QVERIFY(run.WriteQ(QStringLiteral("global_c-200.q"), {kFirstDims}));

    CDebugLogCapture log;
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {TwoZoneOutput()}));

    QCOMPARE(run.RegisteredFiles(first), QSet<QString>{QStringLiteral("global_c-200.q")});
    // Solution files that mismatch are skipped without a word, whereas a grid in the same state
    // logs its dimensions.
    for (const QString &line : CDebugLogCapture::Lines())
        QVERIFY2(!line.contains(QLatin1String("global_c-100.q")), qPrintable(line));
}

void TestRunResults::variablesCreatedOnceAndDumpPrefixed()
{
    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    const SKelvoRunOutput output = Output(QStringLiteral("global_c"), 2, {QStringLiteral("Z1")}, {kFirstDims});
    // Taken from the constant the registering code shares, so the file names and the variable
    // names below follow it.
    const QString dump = QLatin1String(kKelvoDumpPrefix);
    QVERIFY(run.WriteQ(QStringLiteral("global_c-100.q"), {kFirstDims}));
    QVERIFY(run.WriteQ(dump + QStringLiteral("global_c-100.q"), {kFirstDims}));
    QVERIFY(run.WriteGrid(QStringLiteral("global_c-100.xyzb"), {kFirstDims}));

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    // The same quantity from a prefixed file becomes a variable of its own, named with the prefix.
    // Sharing one id would mix the values of both files at step 100.
    const qint64 plain = run.Variable(QStringLiteral("R"), 2);
    const qint64 prefixed = run.Variable(dump + QStringLiteral("R"), 2);
    QVERIFY(plain != -1);
    QVERIFY(prefixed != -1);
    QVERIFY(plain != prefixed);
    // At the output's location only.
    QCOMPARE(run.Variable(QStringLiteral("R"), 1), qint64(-1));
    // The xyzb grid brings the Hole variable, which has to be marked as blanking; the coordinate X
    // from the same file must not be.
    const IVariable *hole = CVariableManager::Instance()->GetVariable(run.Variable(QStringLiteral("Hole"), 2));
    QVERIFY(hole);
    QVERIFY(hole->IsBlanking());
    QVERIFY(hole->IsFileVariable());
    QVERIFY(!hole->IsFlagA());
    QVERIFY(!CVariableManager::Instance()->GetVariable(run.Variable(QStringLiteral("X"), 2))->IsBlanking());
    // All three files have step 100 and none replaces another: the two Q files feed different
    // variables, and the grid is registered apart from the solutions.
    QCOMPARE(run.RegisteredFiles(zone), (QSet<QString>{QStringLiteral("global_c-100.q"),
                                                      dump + QStringLiteral("global_c-100.q"),
                                                      QStringLiteral("global_c-100.xyzb")}));

    // A second pass over a new step reuses every variable.
    const int variableCount = CVariableManager::Instance()->GetVariableCount();
    QVERIFY(run.WriteQ(QStringLiteral("global_c-200.q"), {kFirstDims}));
    // The minimum of 150 leaves the files of step 100 out of this pass.
    QVERIFY(run.simulation->RegisterRunFiles(QString(), 150, {output}) == true);
    QCOMPARE(CVariableManager::Instance()->GetVariableCount(), variableCount);
    QCOMPARE(run.Variable(QStringLiteral("R"), 2), plain);
}

// The line is recognised whatever its case and also with other words around it.
void TestRunResults::errorCodeLineGivesUnlistedByteVariable_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("lower case") << "vorna.err";
    QTest::newRow("upper case within text") << "cell VORNA.ERR flags";
    QTest::newRow("mixed case") << "Vorna.Err";
}

void TestRunResults::errorCodeLineGivesUnlistedByteVariable()
{
    QFETCH(QString, line);
    CRun run;
    run.AddZone(QStringLiteral("Z1"), kFirstDims);
    // Set "Directory" so the empty log path finds the run.
    run.simulation->SetString(QStringLiteral("Directory"), run.dir.path(), QString());
    // Two names for the two functions of the block, with the special line second, so that an
    // ordinary variable from the same file can be compared with it.
    QVERIFY(run.WriteFunction(QStringLiteral("global_c"), {QStringLiteral("Mach"), line},
                              {MakeSolBlock(kDoubleFunction, kFirstDims.x, kFirstDims.y, kFirstDims.z, 3, 2)}));
    const SKelvoRunOutput output = Output(QStringLiteral("global_c"), 2, {QStringLiteral("Z1")}, {kFirstDims});

    QVERIFY(run.simulation->RegisterRunFiles(QString(), 0, {output}));

    // The variable gets this fixed name however the line is written in the file.
    const IVariable *error = CVariableManager::Instance()->GetVariable(run.Variable(QStringLiteral("VORNA.ERR"), 2));
    QVERIFY(error);
    QVERIFY(!error->IsListed());
    // No second variable under the text of the line itself. For "vorna.err" only the case differs
    // from the fixed name, so this also needs a lookup that tells case apart.
    QCOMPARE(run.Variable(line, 2), qint64(-1));
    // Being unlisted is a matter of that one line; its neighbour in the file stays listed.
    const IVariable *mach = CVariableManager::Instance()->GetVariable(run.Variable(QStringLiteral("Mach"), 2));
    QVERIFY(mach);
    QVERIFY(mach->IsListed());
}

void TestRunResults::registeredValuesReadBack()
{
    CRun run;
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    const qint64 second = run.AddZone(QStringLiteral("Z2"), kSecondDims);
    // The blocks differ in size and in content, so reading the wrong one for a zone would give
    // other values.
    const QVector<SSolBlock> blocks{MakeSolBlock(kDoubleQ, kFirstDims.x, kFirstDims.y, kFirstDims.z, 31),
                                    MakeSolBlock(kDoubleQ, kSecondDims.x, kSecondDims.y, kSecondDims.z, 32)};
    QVERIFY(run.Write(QStringLiteral("global_c-100.q"), BuildSolutionFile(SSolFileVariant{kDoubleQ}, blocks)));

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {TwoZoneOutput()}));

    // Block j of the file is the j-th zone of the output; component c the
    // c-th of R to RE.
    const QStringList names{"R", "RU", "RV", "RW", "RE"};
    const QVector<qint64> zones{first, second};
    for (int j = 0; j < zones.size(); ++j) {
        for (int c = 0; c < names.size(); ++c) {
            // The range starts at the zone's first point, so indices in the result are those of
            // the file. Its upper corner lies far beyond the 3 or 2 points of a zone and leaves
            // the zone's own size as the limit.
            ISolution *solution = CSolutionManager::Instance()->GetSolution(
                run.Variable(names.at(c), 1), run.Id(), zones.at(j), 100.0, IVector3D(1, 1, 1),
                IVector3D(32000, 32000, 32000));
            QVERIFY(solution);
            // For the first zone the offset is 1 + 3 + 3 * 2 = 10 of 0 to 11, for the second 1 + 2
            // + 2 * 2 = 7, its last point.
            const SSolBlock &block = blocks.at(j);
            // Point (2, 2, 2) in the file's i-fastest order.
            const size_t linear = size_t(1 + block.i + block.i * block.j);
            auto *values = dynamic_cast<IStructredSolution *>(solution);
            QVERIFY(values);
            // GetValueAt() counts points from 1 while the array counts from 0, which is why point
            // (2, 2, 2) adds one of each stride.
            QCOMPARE(values->GetValueAt(IVector3D(2, 2, 2)), block.arrays[size_t(c)][linear]);
            // Each turn of the loop fetches a solution of its own, so each one is disposed of
            // here.
            solution->Dispose();
        }
    }
}

void TestRunResults::levelsByStepWhateverTheNameOrder()
{
    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    const SKelvoRunOutput output = Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z1")}, {kFirstDims});
    const QString dump = QLatin1String(kKelvoDumpPrefix);
    // Listed as "-0200", "-1000", "-200": name order is not step order, and
    // two names give step 200, of which the one listed last is kept.
    const QVector<std::pair<QString, unsigned>> qFiles{{QStringLiteral("global_c-0200.q"), 51u},
                                                       {QStringLiteral("global_c-1000.q"), 52u},
                                                       {QStringLiteral("global_c-200.q"), 53u}};
    // Keeps what went into each file under its name, so the values read back tell which of the two
    // files for step 200 was kept.
    QMap<QString, SSolBlock> written;
    for (const auto &file : qFiles) {
        const SSolBlock block = MakeSolBlock(kDoubleQ, kFirstDims.x, kFirstDims.y, kFirstDims.z, file.second);
        QVERIFY(run.Write(file.first, BuildSolutionFile(SSolFileVariant{kDoubleQ}, {block})));
        written.insert(file.first, block);
    }
    // Grids share a zone's levels whatever their prefix: the prefixed one
    // comes later and is kept.
    for (const QString &name : QStringList{QStringLiteral("global_c-1000.xyz"), QStringLiteral("global_c-200.xyz"),
                                           dump + QStringLiteral("global_c-200.xyz")})
        QVERIFY(run.WriteGrid(name, {kFirstDims}));

    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    // Two levels from three Q files, in the order of the step numbers: "-0200" and "-200" share
    // one, and 200 comes before 1000 although its name is listed later.
    QCOMPARE(TimesOf(*run.simulation), (QVector<double>{200.0, 1000.0}));
    QStringList gridFiles;
    for (const QString &path : CGridManager::Instance()->GetItemGridNames(run.Id(), zone))
        gridFiles.append(QFileInfo(path).fileName());
    // The prefixed grid has replaced the plain one at step 200. For variables the prefix keeps the
    // files apart, but a zone has one grid per level.
    QCOMPARE(gridFiles, (QStringList{dump + QStringLiteral("global_c-200.xyz"), QStringLiteral("global_c-1000.xyz")}));

    // 600 is no level of its own and has no file: it lies halfway, (600 - 200) / (1000 - 200) =
    // 0.5, so both neighbours count the same.
    const QVector<std::pair<double, QString>> expected{{200.0, QStringLiteral("global_c-200.q")},
                                                       {1000.0, QStringLiteral("global_c-1000.q")},
                                                       {600.0, QString()}};
    for (const auto &level : expected) {
        ISolution *solution = CSolutionManager::Instance()->GetSolution(
            run.Variable(QStringLiteral("RV"), 1), run.Id(), zone, level.first, IVector3D(1, 1, 1),
            IVector3D(32000, 32000, 32000));
        QVERIFY(solution);
        auto *values = dynamic_cast<IStructredSolution *>(solution);
        QVERIFY(values);
        // Offset 1 + 3 + 3 * 2 = 10 is point (2, 2, 2). Array 2, used below, is the third of R,
        // RU, RV, which is the variable asked for.
        const size_t linear = size_t(1 + kFirstDims.x + kFirstDims.x * kFirstDims.y);
        // Between two levels the values are blended half and half.
        const double value = level.second.isEmpty()
                                 ? 0.5 * (written.value(QStringLiteral("global_c-200.q")).arrays[2][linear] +
                                          written.value(QStringLiteral("global_c-1000.q")).arrays[2][linear])
                                 : written.value(level.second).arrays[2][linear];
        QCOMPARE(values->GetValueAt(IVector3D(2, 2, 2)), value);
        solution->Dispose();
    }
}

// Two results that do not depend on each other: issues 0 and 1 are cleared to -1 while 2 and 3
// stay, and the zone is updated exactly when its stored dimensions differ from the file's.
void TestRunResults::zoneDimensionFix_data()
{
    QTest::addColumn<qint64>("issue");
    QTest::addColumn<IVector3D>("storedDims");
    QTest::addColumn<qint64>("expectedIssue");
    QTest::addColumn<bool>("updated");

    QTest::newRow("issue 0, equal") << qint64(0) << kFirstDims << qint64(-1) << false;
    QTest::newRow("issue 1, equal") << qint64(1) << kFirstDims << qint64(-1) << false;
    QTest::newRow("issue 2, equal") << qint64(2) << kFirstDims << qint64(2) << false;
    QTest::newRow("issue 0, differing") << qint64(0) << IVector3D(7, 7, 7) << qint64(-1) << true;
    QTest::newRow("issue 3, differing") << qint64(3) << IVector3D(7, 7, 7) << qint64(3) << true;
}

void TestRunResults::zoneDimensionFix()
{
    QFETCH(qint64, issue);
    QFETCH(IVector3D, storedDims);
    QFETCH(qint64, expectedIssue);
    QFETCH(bool, updated);

    CRun run;
    run.AddZone(QStringLiteral("Z0"), kSecondDims);
    // The stored dimensions do not decide the block match. That compares the file with the
    // dimensions the output lists, so a zone kept as 7 7 7 does not turn the file away.
    const qint64 zoneId = run.AddZone(QStringLiteral("Z1"), storedDims);
    CItem *zone = run.simulation->GetItem(zoneId, -1);
    zone->SetGridIssue(issue);
    // Marker values: a zone that needs no update must keep both this name and the index 5.
    zone->SetString(QStringLiteral("Grid.AbsoluteFileName"), QStringLiteral("kept.xyz"), QString());
    zone->SetInt64(QStringLiteral("Grid.FileIndex"), 5, -1);
    // The zone is the output's second, so block 1 of the file.
    QVERIFY(run.WriteGrid(QStringLiteral("global_c.xyz"), {kSecondDims, kFirstDims}));
    // The dimensions follow the order of the zone names, and the same order picks the file's
    // blocks.
    const SKelvoRunOutput output =
        Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z0"), QStringLiteral("Z1")}, {kSecondDims, kFirstDims});

    CDebugLogCapture log;
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    const QString path = QFileInfo(run.Path(QStringLiteral("global_c.xyz"))).absoluteFilePath();
    QCOMPARE(zone->GetGridIssue(), expectedIssue);
    // Holds in each row: either the zone had these dimensions from the start or it took them from
    // block 1.
    QCOMPARE(zone->GetDimensions(), kFirstDims);
    QCOMPARE(zone->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()),
             updated ? path : QStringLiteral("kept.xyz"));
    // The index counts blocks from 0, so the output's second zone gets 1. Name and index change
    // together, as one without the other would point to the wrong block.
    QCOMPARE(zone->GetInt64(QStringLiteral("Grid.FileIndex"), -1), updated ? qint64(1) : qint64(5));
    // Written whether or not an update follows, and with the dimensions the zone had before it: 7
    // 7 7 in the differing rows, not the corrected ones.
    QVERIFY(Logged(QStringLiteral("CELLCENTER-FIX: zone %1 issue=%2, zoneDim=%3 %4 %5, fileDim=3 2 2")
                               .arg(zoneId)
                               .arg(issue)
                               .arg(storedDims.x)
                               .arg(storedDims.y)
                               .arg(storedDims.z)));
    // The second line must be there for an update and must be absent without one.
    QCOMPARE(Logged(QStringLiteral("CELLCENTER-FIX: updated zone dim to 3 2 2, file=%1").arg(path)), updated);
}

// Opening a run folder whose grids fix a zone's dimensions, match and
// mismatch: the steps are traces and the skipped file a note of the debug
// log, none of them for standard error.
void TestRunResults::runFolderKeepsTheTerminalQuiet()
{
    CRun run;
    run.AddZone(QStringLiteral("Z0"), kSecondDims);
    const qint64 zoneId = run.AddZone(QStringLiteral("Z1"), IVector3D(7, 7, 7));
    QVERIFY(run.WriteGrid(QStringLiteral("global_c-100.xyz"), {kSecondDims, kFirstDims}));
    // Block 0 is 3 2 2 where the output expects 2 2 2 for Z0, so this file is skipped while the
    // one for step 100 matches.
    QVERIFY(run.WriteGrid(QStringLiteral("global_c-200.xyz"), {kFirstDims, kFirstDims}));
    const SKelvoRunOutput output =
        Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z0"), QStringLiteral("Z1")}, {kSecondDims, kFirstDims});

    // Started after the files are written, so that it covers the registering and the checks but
    // not the setup.
    const CTerminalScope terminal;
    QVERIFY(run.simulation->RegisterRunFiles(run.LogPath(), 0, {output}));

    // Shows that the fix really ran; without it an empty terminal would prove nothing. The same
    // goes for the one file registered below.
    QCOMPARE(run.simulation->GetItem(zoneId, -1)->GetDimensions(), kFirstDims);
    QCOMPARE(run.RegisteredFiles(zoneId), QSet<QString>{QStringLiteral("global_c-100.xyz")});
    QVERIFY2(CTerminalScope::Lines().isEmpty(), qPrintable(CTerminalScope::Lines().join(QLatin1Char('\n'))));
}

void TestRunResults::viewersWithoutTimeShowFirstLevel()
{
    const qint64 plain = 711;
    const qint64 timed = 712;
    CRun run({plain, timed});
    run.AddZone(QStringLiteral("Z1"), kFirstDims);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // A level that exists before any file is registered, and earlier than both of the files'
    // steps.
    run.simulation->AddTimeStep(50.0, 50);
    simulations->SetSimulationTime(timed, run.Id(), 50.0);
    // A time of -1 means the viewer has none yet. Only such a viewer may be moved by the
    // registering.
    QCOMPARE(simulations->GetSimulationTime(plain, run.Id(), true), -1.0);
    // Step 200 is written before step 100, so the order of writing does not match the order of the
    // levels.
    QVERIFY(run.WriteQ(QStringLiteral("global_c-200.q"), {kFirstDims}));
    QVERIFY(run.WriteQ(QStringLiteral("global_c-100.q"), {kFirstDims}));

    QVERIFY(run.simulation->RegisterRunFiles(
        run.LogPath(), 0, {Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z1")}, {kFirstDims})}));

    // The first level of the whole simulation is 50, not the 100 of the earliest new file.
    QCOMPARE(simulations->GetSimulationTime(plain, run.Id(), true), 50.0);
    // A viewer that already had a time keeps it.
    QCOMPARE(simulations->GetSimulationTime(timed, run.Id(), true), 50.0);
}

void TestRunResults::badNameFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("registered");

    // The length is given because the first byte is zero, where a plain C string would end. The 7
    // bytes make two lines, one for each function of the data file. Unreadable names are still
    // names, so the file is registered.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\n\x01\x02\n", 7) << qint64(0) << true;
    QTest::newRow("empty") << QByteArray() << qint64(0) << false;
    // 104857600 bytes without a line end, too much to be taken for a name. The size column is 0
    // where the content is to stay as written.
    QTest::newRow("100 MB line") << QByteArray("Mach") << qint64(100) * 1024 * 1024 << false;
}

void TestRunResults::badNameFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(bool, registered);

    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    QVERIFY(run.Write(QStringLiteral("global_c-100.nam"), content));
    if (size > 0) {
        // Sparse: one line of that many bytes without a disk to match.
        QFile file(run.Path(QStringLiteral("global_c-100.nam")));
        // Growing the file keeps "Mach" at its start and adds no line end after it.
        QVERIFY(file.resize(size));
    }
    // The data file is sound and fits the zone, so the state of the nam file alone decides whether
    // it is registered.
    QVERIFY(run.Write(QStringLiteral("global_c-100.f"),
                      BuildSolutionFile(SSolFileVariant{kDoubleFunction},
                                        {MakeSolBlock(kDoubleFunction, kFirstDims.x, kFirstDims.y, kFirstDims.z, 8, 2)})));

    // Returns true also for the rows refused: one bad nam file does not make the whole pass fail.
    QVERIFY(run.simulation->RegisterRunFiles(
        run.LogPath(), 0, {Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z1")}, {kFirstDims})}));

    QCOMPARE(run.RegisteredFiles(zone).contains(QStringLiteral("global_c-100.f")), registered);
}

void TestRunResults::lyingHeaders_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    // A block count of 2^31 - 1 in a file of a few bytes.
    QByteArray hugeCount;
    {
        // The file starts with a complete record, the count between two length markers of 4. The
        // second record announces 12 bytes, three integers of 4, and has no closing marker.
        SP3dVariant variant;
        variant.marker = 4;
        CP3dBytes out(variant);
        out.Marker(4);
        out.Int(0x7fffffff, 4);
        out.Marker(4);
        out.Marker(12);
        // These are the zone's own dimensions, 3 2 2, so the first block alone would match and the
        // file has to be refused for its count or its missing rest.
        out.Int(3, 4);
        out.Int(2, 4);
        out.Int(2, 4);
        hugeCount = out.Bytes();
    }
    QTest::newRow("q, huge block count") << "global_c-100.q" << hugeCount;
    QTest::newRow("grid, huge block count") << "global_c-100.xyz" << hugeCount;
    QTest::newRow("grid, text") << "global_c-100.xyz" << QByteArray("not a grid at all\n");
    QTest::newRow("grid, empty") << "global_c-100.xyz" << QByteArray();
    // Six bytes are the opening marker and half of the 4-byte count, so the header ends in the
    // middle of a number.
    QTest::newRow("q, cut in its header") << "global_c-100.q" << hugeCount.left(6);
}

void TestRunResults::lyingHeaders()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kFirstDims);
    QVERIFY(run.Write(fileName, bytes));

    // A file that cannot be read is passed over and the call still succeeds. With the huge count
    // it also has to return without making room for 2147483647 blocks.
    QVERIFY(run.simulation->RegisterRunFiles(
        run.LogPath(), 0, {Output(QStringLiteral("global_c"), 1, {QStringLiteral("Z1")}, {kFirstDims})}));

    // A header that gives no block matches no zone.
    QVERIFY(run.RegisteredFiles(zone).isEmpty());
}

QTEST_MAIN(TestRunResults)
#include "tst_runresults.moc"
