// A run's result folder opened as a Dorva simulation: through the run's echo
// file (plot directory, wall types, log files), the folder's layout files or
// its CGNS files, with every failure said in the fixed words and what was
// made before it kept.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/filequestion.h"
#include "modules/unstructured/results/echofile.h"
#include "core/services/preferences.h"
#include "modules/dorva/dorvalogitem.h"
#include "modules/unstructured/unsblock.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDir>
#include <QStandardPaths>

#include <hdf5.h>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace UnsFixture;

// Viewer of the simulation that init() makes. Tests that show another simulation beside it add 1,
// 2 or 3 to get a viewer of its own.
const qint64 kAnalysisViewer = 141;
const QString kAnalysisFakeSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_dorva");
// The dialog test sets this preference, an analysis writes it, and cleanup() empties it again.
const QString kAnalysisRecentKey = QStringLiteral("IO.RecentDirectory");
const QString kAnalyzeError = QStringLiteral("Analyze Error");
// Differs from kFolderQuestion in its first sentence, which lets a test tell by the text which
// road asked.
const QString kEchoQuestion = QStringLiteral(
    "This simulation contains multiple time steps.\n\nDoes this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");
const QString kFolderQuestion = QStringLiteral(
    "This folder contains a transient simulation with multiple time steps.\n\n"
    "Does this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");

// The pressure of point n at a step, distinct per step.
double AnalysisPressure(qint64 code, int n)
{
    // Step 10 gives 10.75 at point 3 and step 20 gives 20.75 there. Neighbouring steps can share a
    // value at different points (step 1 at point 4 and step 2 at point 0 are both 2.0), so compare
    // the same point. Quarters are exact in binary, so no rounding enters here.
    return double(code) + 0.25 * n;
}

// A box result with a vertex "Pressure" per zone.
bool WriteAnalysisResult(const QString &path, qint64 code, const QVector<SZone> &zones = {BoxZone()})
{
    // The grid is written and closed first; the file is then opened again in modify mode to add a
    // solution to each zone.
    if (!WriteCgns(path, zones))
        return false;
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_MODIFY, &fn) != 0)
        return false;
    bool ok = true;
    // CGNS counts zones from 1, so the loop runs from 1 up to and including the size. It ends at
    // the first zone that fails.
    for (int z = 1; ok && z <= zones.size(); ++z) {
        QVector<double> pressure;
        // A vertex field takes one value per point of its zone, and the library reads that many
        // from the array. A zone passed in must therefore have eight points, as the box has.
        for (int n = 0; n < 8; ++n)
            pressure.append(AnalysisPressure(code, n));
        int s = 0;
        int f = 0;
        ok = cg_sol_write(fn, 1, z, "FlowSolution", CGNS_ENUMV(Vertex), &s) == 0
             && cg_field_write(fn, 1, z, s, CGNS_ENUMV(RealDouble), "Pressure", pressure.constData(), &f) == 0;
    }
    // Closing comes before the test of ok, so the file is closed after a failed write as well.
    // Swapping the two would skip the close.
    return cg_close(fn) == 0 && ok;
}

// Makes the parent folder first, so a test can name "log/run.echo" before there is a "log". A
// folder that already exists is no failure.
bool WriteAnalysisText(const QString &path, const QByteArray &text)
{
    return QFileInfo(path).absoluteDir().mkpath(QStringLiteral(".")) && WriteBytes(path, text);
}

// A log table of the given residuals, one row per value.
QByteArray AnalysisLogTable(const QList<double> &residuals)
{
    // Three heading lines, then numbered rows starting at 1: the residuals 1.0e-2 and 1.0e-3
    // become "1    1.000e-02" and "2    1.000e-03", each after four blanks.
    QByteArray text = "# -----  ----------\n# iter   Residual\n# -----  ----------\n";
    for (int n = 0; n < residuals.size(); ++n)
        text += "    " + QByteArray::number(n + 1) + "    " + QByteArray::number(residuals.at(n), 'e', 3) + '\n';
    return text;
}

// Records where each file question starts and what it asks for.
class CAnalysisQuestionLog : public CScriptedPromptService
{
public:
    // Notes the request and then leaves the answer to the scripted service, so queued files and
    // the transcript work as usual.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        modes.append(int(request.mode));
        return CScriptedPromptService::AskFiles(request);
    }
    // Filled together with modes: entry n of both belongs to the same question.
    QStringList directories;
    QList<int> modes;
};

// Gives the group at path a stored name longer than the CGNS library writes.
bool RenameAnalysisNode(const QString &fileName, const QByteArray &path, const QByteArray &name)
{
    // Changes the "name" attribute of the HDF5 group and leaves the group's link alone, so the
    // group is still found under its old path afterwards.
    const hid_t file = H5Fopen(QFile::encodeName(fileName).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    const hid_t group = H5Gopen2(file, path.constData(), H5P_DEFAULT);
    // The attribute is removed and made anew because the size of its string type is fixed when it
    // is created, and the new name needs more room.
    bool ok = group >= 0 && H5Adelete(group, "name") >= 0;
    if (ok) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        // One byte more than the name, for the closing zero: a name of 33 characters gives a type
        // of 34 bytes.
        H5Tset_size(type, size_t(name.size()) + 1);
        const hid_t space = H5Screate(H5S_SCALAR);
        const hid_t attribute = H5Acreate2(group, "name", type, space, H5P_DEFAULT, H5P_DEFAULT);
        ok = attribute >= 0 && H5Awrite(attribute, type, name.constData()) >= 0;
        if (attribute >= 0)
            H5Aclose(attribute);
        H5Sclose(space);
        H5Tclose(type);
    }
    // Each handle opened above is closed before the file. HDF5 keeps a file open behind H5Fclose
    // while objects in it are still held, and the test is about to read it by other means.
    if (group >= 0)
        H5Gclose(group);
    // The close stands before ok for the same reason as in WriteAnalysisResult: it must happen
    // after a failure too.
    return H5Fclose(file) >= 0 && ok;
}

// A simulation that cannot make blocks.
class CNoBlockAnalysisSimulation : public CTestDorvaSimulation
{
public:
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        // Refuses blocks with -1, while other kinds, such as logs, are made as usual. An analysis
        // then gets as far as its steps without having an item to show for them.
        if (kind == kBlockKind)
            return -1;
        return CTestDorvaSimulation::CreateItem(kind, subKind, createSelectables, listIndex, itemId, secondaryKey);
    }
};

// Names in the order of the block's boundary ids. The tests compare whole lists, so they check
// that order as well, which is alphabetical in their expectations.
QStringList AnalysisBCNames(const CUnsBlock *block)
{
    QStringList names;
    for (qint64 id : block->GetBCIds())
        names << block->GetBCName(id);
    return names;
}
} // namespace

// Each test, and each row of a data-driven one, gets its own temporary folder and a fresh shown
// simulation from init(), and cleanup() takes them away again. The prompt service in m_environment
// lives for the whole class, so its transcript has to be cleared between tests. A typical test
// writes a run folder, queues the answers it expects to need, analyses the folder and then
// compares messages, steps, items and solutions.
class TestDorvaAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesTheSimulation();
    void missingFolder();
    void dialog_data();
    void dialog();
    void echoPlotDirectoryMissing_data();
    void echoPlotDirectoryMissing();
    void echoUnreadable();
    void layoutRoads_data();
    void layoutRoads();
    void layoutFailures_data();
    void layoutFailures();
    void layoutScansEveryFile();
    void layoutLongBCName();
    void layoutWithoutBlocks_data();
    void layoutWithoutBlocks();
    void cgnsRoads_data();
    void cgnsRoads();
    void withoutEchoStep();
    void wallsFromEcho_data();
    void wallsFromEcho();
    void logItems();
    void finishedRun();

private:
    // Valid between init() and cleanup(), while m_simulation is set.
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }
    QList<qint64> Times() const;
    CUnsBlock *Block(int index) const
    {
        // An index past the end gives a null item and the cast then gives null, so callers check
        // the result before using it.
        return dynamic_cast<CUnsBlock *>(m_simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).value(index));
    }
    // The pressure the simulation gives at a time, empty without one.
    QVector<double> PressureAt(double time) const;
    // The file of the grid the manager gives for the block at the time.
    static QString GridNameAt(const CUnsBlock *block, double time);
    // "plot/" as the plot directory of an echo file in "log/".
    bool WriteEcho(const QByteArray &sections) const
    {
        // The prefix is "./plot/" although the echo file lies in "log/": it is resolved from the
        // run folder, one level up. The caller's sections follow the plot section in the same
        // file.
        return QDir(m_dir->path()).mkpath(QStringLiteral("plot"))
               && WriteAnalysisText(Path(QStringLiteral("log/run.echo")), "--plot\n\t-prefix ./plot/\n" + sections);
    }

    QTemporaryDir m_config;
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted through this pointer. It is set anew by init(), handed to m_shown, and must not
    // be used once m_shown has been reset.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestDorvaAnalysis::initTestCase()
{
    // Saved preferences go to a throwaway store of this test's own: tests
    // running side by side must not read each other's.
    QVERIFY(m_config.isValid());
    // Has to come before preferences are first read or saved, because QSettings::setPath has no
    // effect on settings objects that already exist. Both formats are redirected, so it does not
    // matter which of them is in use.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestDorvaAnalysis::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestDorvaSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kAnalysisViewer});
    // Last, so that a test starts with an empty transcript whatever was asked before it or while
    // its simulation was being set up.
    m_environment.prompt.ClearTranscript();
}

void TestDorvaAnalysis::cleanup()
{
    // Taken before m_shown is reset, since the simulation cannot be asked for its id afterwards.
    // The solution and variable managers are shared by the whole process and keep their entries by
    // simulation id, so the entries are removed by hand.
    const qint64 simulationId = m_simulation->GetSimulationId();
    m_shown.reset();
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    m_simulation = nullptr;
    m_dir.reset();
    // The saved path points into the temporary folder just removed, so the next test must not find
    // it.
    CPreferences::Instance()->SetString(kAnalysisRecentKey, QString(), QString());
}

QList<qint64> TestDorvaAnalysis::Times() const
{
    // Steps count from 1. The step times used here are whole numbers, so turning them into qint64
    // loses nothing and allows exact comparison.
    QList<qint64> times;
    for (int step = 1; step <= m_simulation->GetTimeStepCount(); ++step)
        times.append(qint64(m_simulation->GetTimeAtStep(step)));
    return times;
}

QString TestDorvaAnalysis::GridNameAt(const CUnsBlock *block, double time)
{
    // Gives an empty string when there is no grid at that time, which matches none of the layout
    // paths the tests compare with.
    HeldGrid grid(CGridManager::Instance()->GetGrid(block->GetSimulationId(), block->GetItemId(),
                                                    block->GetSecondaryKey(), time));
    return grid ? grid->GetName() : QString();
}

QVector<double> TestDorvaAnalysis::PressureAt(double time) const
{
    QVector<double> values;
    const qint64 variableId = CVariableManager::Instance()->FindVariable(SimulationId(), QStringLiteral("Pressure"), 1);
    ISolution *solution = CSolutionManager::Instance()->GetSolution(variableId, SimulationId(), 1, time,
                                                                    IVector3D(1, 1, 1), IVector3D(1, 1, 1));
    // Without a solution the list stays empty, and value(n) in the callers then gives 0.0. None of
    // the pressures they expect is 0.0, so a missing solution fails the comparison instead of
    // passing unseen.
    if (!solution)
        return values;
    for (int n = 0; n < 8; ++n)
        values.append(solution->GetValue(n));
    // The values are copied into the list before the solution is given back, and it must not be
    // touched after this.
    solution->Dispose();
    return values;
}

void TestDorvaAnalysis::namesTheSimulation()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("wing run")));
    const QString folder = Path(QStringLiteral("wing run"));
    QVERIFY(WriteAnalysisResult(folder + QStringLiteral("/flow.cgns"), 3));

    // The folder name has a blank in it and is passed with a closing slash. The name, tool tip and
    // "Directory" value are expected without the slash, while the recent directory keeps the path
    // as it was given.
    QVERIFY(m_simulation->AnalyzeResultFolder(folder + QLatin1Char('/'), true));

    QCOMPARE(m_simulation->GetName(), QStringLiteral("wing run-Dorva"));
    QCOMPARE(m_simulation->GetToolTip(), folder);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QString()), folder);
    // A second preferences object loads the store from disk, which shows that the recent directory
    // was really saved and not just set in the shared instance.
    CPreferences saved;
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(saved.GetString(kAnalysisRecentKey, QString()), folder + QLatin1Char('/'));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(PressureAt(0.0).value(2), AnalysisPressure(3, 2));
    QVERIFY(Asked().isEmpty());
}

void TestDorvaAnalysis::missingFolder()
{
    QVERIFY(WriteBytes(Path(QStringLiteral("plain.txt")), "x"));
    // A path that does not exist and one that is a plain file must fail alike. The transcript is
    // cleared on each pass so that the count of one message belongs to that pass, and the name
    // stays "Dorva" because the failure comes before the simulation is renamed.
    for (const QString &name : {QStringLiteral("gone"), QStringLiteral("plain.txt")}) {
        m_environment.prompt.ClearTranscript();
        QVERIFY(!m_simulation->AnalyzeResultFolder(Path(name), true));
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().icon, PromptIcon_Critical);
        QCOMPARE(Asked().first().title, kAnalyzeError);
        QCOMPARE(Asked().first().text, QStringLiteral("Failed to open folder"));
        QCOMPARE(m_simulation->GetName(), QStringLiteral("Dorva"));
    }
}

void TestDorvaAnalysis::dialog_data()
{
    QTest::addColumn<bool>("recentExists");
    QTest::addColumn<bool>("firstQuestion");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("batch");
    QTest::newRow("recent directory, answered") << true << false << true << false;
    QTest::newRow("recent directory, cancelled") << true << false << false << false;
    QTest::newRow("no recent directory, first question") << false << true << true << false;
    QTest::newRow("no recent directory, later question") << false << false << true << false;
    // The row has a recent folder and a queued answer, so batch mode is the one thing that can
    // keep the analysis from happening.
    QTest::newRow("batch run: nobody answers") << true << false << true << true;
}

void TestDorvaAnalysis::dialog()
{
    QFETCH(bool, recentExists);
    QFETCH(bool, firstQuestion);
    QFETCH(bool, answered);
    QFETCH(bool, batch);
    const QString recent = Path(QStringLiteral("recent"));
    if (recentExists)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("recent")));
    // Set in every row. Where recentExists is false the preference names a folder that is not
    // there, which is how "no recent directory" is made.
    CPreferences::Instance()->SetString(kAnalysisRecentKey, recent, QString());
    // The first-question state belongs to the process and not to the simulation, so each row sets
    // it explicitly and does not depend on the rows run before.
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    else
        FileQuestion::ClearFirstQuestion();
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("run")));
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("run/flow.cgns")), 1));

    CAnalysisQuestionLog questions;
    // The service is a local variable, so the earlier one must be back in place before the checks:
    // a failing QCOMPARE returns at once and would leave the destroyed service installed.
    IPromptService *previous = Prompt::Install(&questions);
    // An empty list is the answer of a user who cancels.
    questions.QueueFiles(answered ? QStringList{Path(QStringLiteral("run"))} : QStringList());
    const bool analysed = m_simulation->AnalyzeResultFolderDialog(true);
    Prompt::Install(previous);

    QCOMPARE(analysed, answered && !batch);
    if (batch) {
        QVERIFY(questions.Transcript().isEmpty());
    } else {
        QCOMPARE(questions.Transcript().size(), 1);
        QCOMPARE(questions.Transcript().first().kind, QStringLiteral("files"));
        QCOMPARE(questions.Transcript().first().title, QStringLiteral("Select Fvlayout root files folder"));
        QCOMPARE(questions.modes, QList<int>{int(PromptFile_Directory)});
        // An existing recent folder wins. Without one, the first question starts in the current
        // directory and a later question gets an empty start.
        const QString start = recentExists ? recent : (firstQuestion ? QDir::currentPath() : QString());
        QCOMPARE(questions.directories, QStringList{start});
    }
    QCOMPARE(m_simulation->GetName(), analysed ? QStringLiteral("run-Dorva") : QStringLiteral("Dorva"));
    QCOMPARE(m_simulation->GetItemCount(), analysed ? 1 : 0);
}

void TestDorvaAnalysis::echoPlotDirectoryMissing_data()
{
    QTest::addColumn<QByteArray>("plotSection");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("resolved");
    // The last part of a prefix is the beginning of file names and not a folder: "./missing/flow"
    // resolves to the folder "missing", and "./afile/x" in the last row to "afile".
    QTest::newRow("prefix names a missing folder") << QByteArray("--plot\n\t-prefix ./missing/flow\n")
                                                  << "./missing/flow" << "missing";
    QTest::newRow("no plot prefix") << QByteArray("--uns\n\t-name b\n") << "" << "";
    QTest::newRow("prefix names a file") << QByteArray("--plot\n\t-prefix ./afile/x\n") << "./afile/x" << "afile";
}

void TestDorvaAnalysis::echoPlotDirectoryMissing()
{
    QFETCH(QByteArray, plotSection);
    QFETCH(QString, prefix);
    QFETCH(QString, resolved);
    QVERIFY(WriteAnalysisText(Path(QStringLiteral("log/run.echo")), plotSection));
    // Written for all rows, though it matters for the last: something exists at the resolved path
    // there, but it is not a folder.
    QVERIFY(WriteBytes(Path(QStringLiteral("afile")), "x"));
    // Layout files beside it do not stand in for the missing plot folder.
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("flow.cgns")), 1));
    QVERIFY(WriteBytes(Path(QStringLiteral("flow-t1.fvlayout")), "FIELDVIEW LAYOUT 1\nflow.cgns\n"));

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, kAnalyzeError);
    // The expected path is built from the run folder and not from "log/", where the echo file
    // lies. Without a prefix it stays empty, so the message shows two empty pairs of quotes.
    const QString resolvedPath = resolved.isEmpty() ? QString() : QDir(m_dir->path()).absoluteFilePath(resolved);
    QCOMPARE(Asked().first().text,
             QStringLiteral("Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'")
                 .arg(prefix, resolvedPath));
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    // Named before the failure, and so kept.
    QCOMPARE(m_simulation->GetName(), QFileInfo(m_dir->path()).fileName() + QStringLiteral("-Dorva"));
}

void TestDorvaAnalysis::echoUnreadable()
{
    // A folder named like an echo file is no echo file.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("log/bad.echo")));
    // The path is handed over directly, so the check does not depend on how a folder is searched
    // for its echo file.
    QVERIFY(!m_simulation->AnalyzeFromEchoFile(Path(QStringLiteral("log/bad.echo")), m_dir->path()));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, kAnalyzeError);
    QCOMPARE(Asked().first().text,
             QStringLiteral("Failed to parse echo file: %1").arg(Path(QStringLiteral("log/bad.echo"))));
}

void TestDorvaAnalysis::layoutRoads_data()
{
    QTest::addColumn<bool>("echoRoad");
    QTest::addColumn<QStringList>("layouts");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QList<qint64>>("times");
    // How many grids the block has: one of the import, one per later step
    // of a moving grid.
    QTest::addColumn<int>("grids");
    // The time is taken from the digits after the "t": "flow-t5" gives 5, and both "flow-t10" and
    // "flow.t20" are understood. Names without such digits give 0.
    const QStringList one{"flow-t5.fvlayout"};
    const QStringList two{"flow-t10.fvlayout", "flow.t20.fvlayout"};
    const QStringList unnumbered{"first.fvlayout", "second.fvlayout"};
    for (bool echoRoad : {true, false}) {
        const char *road = echoRoad ? "echo" : "folder";
        QTest::addRow("%s: one layout, no question, moving", road)
            << echoRoad << one << int(PromptButton_None) << false << QList<qint64>{5} << 1;
        QTest::addRow("%s: two layouts, moving", road)
            << echoRoad << two << int(PromptButton_Yes) << false << QList<qint64>{10, 20} << 2;
        QTest::addRow("%s: two layouts, static", road)
            << echoRoad << two << int(PromptButton_No) << false << QList<qint64>{10, 20} << 1;
        // No button is queued for this row because nothing may be asked. The outcome equals that
        // of the static row: two steps on one grid.
        QTest::addRow("%s: batch run takes No", road)
            << echoRoad << two << int(PromptButton_None) << true << QList<qint64>{10, 20} << 1;
        // Both layouts land on time 0, so there is one step, yet the grid is read twice and the
        // block ends up with two grids.
        QTest::addRow("%s: unnumbered layouts share time 0", road)
            << echoRoad << unnumbered << int(PromptButton_Yes) << false << QList<qint64>{0} << 2;
    }
}

void TestDorvaAnalysis::layoutRoads()
{
    QFETCH(bool, echoRoad);
    QFETCH(QStringList, layouts);
    QFETCH(int, answer);
    QFETCH(bool, batch);
    QFETCH(QList<qint64>, times);
    QFETCH(int, grids);
    const QString plot = echoRoad ? QStringLiteral("plot/") : QString();
    if (echoRoad)
        QVERIFY(WriteEcho(QByteArray()));
    // Each layout lists its own result, written with its step's values.
    QMap<qint64, QString> layoutAt;
    for (int n = 0; n < layouts.size(); ++n) {
        // For the unnumbered layouts times has a single entry, so the second layout takes the
        // default of 0 and gets the same code as the first.
        const qint64 code = times.value(n, 0);
        const QString result = QStringLiteral("result%1.cgns").arg(n);
        QVERIFY(WriteAnalysisText(Path(plot + layouts.at(n)), "FIELDVIEW LAYOUT 1\n" + result.toUtf8() + '\n'));
        QVERIFY(WriteAnalysisResult(Path(plot + result), code));
        // With two layouts at one time the later insert replaces the earlier, which leaves the
        // layout expected to hold, "second.fvlayout".
        layoutAt.insert(code, Path(plot + layouts.at(n)));
    }
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    // Queued just for the rows in which the question is expected.
    if (answer != PromptButton_None)
        m_environment.prompt.QueueButton(PromptButton_e(answer));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // The question depends on the number of layout files and not on the number of times: two
    // unnumbered layouts ask as well, although they make one step.
    if (layouts.size() > 1 && !batch) {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().title, QStringLiteral("Transient Simulation"));
        QCOMPARE(Asked().first().text, echoRoad ? kEchoQuestion : kFolderQuestion);
    } else {
        QVERIFY(Asked().isEmpty());
    }
    QCOMPARE(Times(), times);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CUnsBlock *block = Block(0);
    QVERIFY(block);
    QCOMPARE(AnalysisBCNames(block), (QStringList{"inlet", "side", "wall"}));
    const QStringList gridNames = CGridManager::Instance()->GetItemGridNames(SimulationId(), block->GetItemId());
    QCOMPARE(gridNames.size(), grids);
    // Every step has its own solution, whatever the grid.
    if (times.size() == layouts.size()) {
        for (qint64 code : times)
            QCOMPARE(PressureAt(double(code)).value(3), AnalysisPressure(code, 3));
    }
    // A moving grid's every step, the first too, stands on its own layout; a
    // static grid's steps all stand on the first. Of layouts sharing a time
    // the last read holds.
    const bool moving = grids > 1;
    // The map is sorted by time, so first() is the layout of the earliest step. With times 10 and
    // 20 a static grid gives "flow-t10.fvlayout" at both.
    for (qint64 code : times)
        QCOMPARE(GridNameAt(block, double(code)), moving ? layoutAt.value(code) : layoutAt.first());
    // The view shows the first time.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kAnalysisViewer, SimulationId(), true),
             double(times.first()));
}

void TestDorvaAnalysis::layoutFailures_data()
{
    QTest::addColumn<bool>("echoRoad");
    QTest::addColumn<QByteArray>("layoutText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("items");
    for (bool echoRoad : {true, false}) {
        const char *road = echoRoad ? "echo" : "folder";
        // An empty title stands for a failure without a message: the analysis returns false, makes
        // no item and says nothing.
        QTest::addRow("%s: a layout listing nothing", road)
            << echoRoad << QByteArray("FIELDVIEW LAYOUT 1\n") << QString() << 0;
        // The grid readers would refuse it: nothing could be drawn.
        QTest::addRow("%s: a layout without its first line", road)
            << echoRoad << QByteArray("a-t4.cgns\n") << QStringLiteral("Read File") << 0;
    }
}

void TestDorvaAnalysis::layoutFailures()
{
    QFETCH(bool, echoRoad);
    QFETCH(QByteArray, layoutText);
    QFETCH(QString, title);
    QFETCH(int, items);
    const QString plot = echoRoad ? QStringLiteral("plot/") : QString();
    if (echoRoad)
        QVERIFY(WriteEcho(QByteArray()));
    const QString layout = Path(plot + QStringLiteral("a-t4.fvlayout"));
    QVERIFY(WriteAnalysisText(layout, layoutText));
    // The result itself is sound and lies where the layout points, so the layout text is the sole
    // cause of the failure.
    QVERIFY(WriteAnalysisResult(Path(plot + QStringLiteral("a-t4.cgns")), 4));

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    QCOMPARE(m_simulation->GetItemCount(), items);
    if (title.isEmpty()) {
        QVERIFY(Asked().isEmpty());
    } else {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().title, title);
        // The refusal names the file it is about.
        QVERIFY2(Asked().first().text.contains(layout), qPrintable(Asked().first().text));
    }
    // The layout's time was added before it failed, and stays.
    QCOMPARE(Times(), QList<qint64>{4});
}

void TestDorvaAnalysis::layoutScansEveryFile()
{
    // The second partition of each step has a boundary the first lacks.
    SZone outlet = BoxZone();
    // Replaces the box's three boundaries by a single one, so the second partition has "outlet"
    // alone and the first has the other three. The block must show the union of both, four names
    // in alphabetical order.
    outlet.boundaries = {{"outlet", {{1, 2, 6, 5}}}};
    for (const char *step : {"1", "2"}) {
        const QString first = QStringLiteral("p1-%1.cgns").arg(QLatin1String(step));
        const QString second = QStringLiteral("p2-%1.cgns").arg(QLatin1String(step));
        QVERIFY(WriteAnalysisResult(Path(first), 1));
        QVERIFY(WriteAnalysisResult(Path(second), 1, {outlet}));
        QVERIFY(WriteBytes(Path(QStringLiteral("flow-t%1.fvlayout").arg(QLatin1String(step))),
                           "FIELDVIEW LAYOUT 1\n" + first.toUtf8() + '\n' + second.toUtf8() + '\n'));
    }
    // Two layouts raise the moving-grid question; No makes the steps share one grid.
    m_environment.prompt.QueueButton(PromptButton_No);

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(AnalysisBCNames(Block(0)), (QStringList{"inlet", "outlet", "side", "wall"}));
    QCOMPARE(Times(), (QList<qint64>{1, 2}));
}

void TestDorvaAnalysis::layoutLongBCName()
{
    // The long name is in the second partition of the second step only.
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("a.cgns")), 1));
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("b.cgns")), 2));
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("c.cgns")), 2));
    // One character more than the 32 that a CGNS node name may have, which is why the library
    // cannot write it and the attribute is changed through HDF5.
    const QByteArray longName(33, 'b');
    // The zone has two nodes called "inlet", one directly below it and one below "ZoneBC". Both
    // get the same long name so that they still agree with each other.
    QVERIFY(RenameAnalysisNode(Path(QStringLiteral("c.cgns")), "/Base/Box/inlet", longName));
    QVERIFY(RenameAnalysisNode(Path(QStringLiteral("c.cgns")), "/Base/Box/ZoneBC/inlet", longName));
    QVERIFY(WriteBytes(Path(QStringLiteral("flow-t1.fvlayout")), "FIELDVIEW LAYOUT 1\na.cgns\n"));
    QVERIFY(WriteBytes(Path(QStringLiteral("flow-t2.fvlayout")), "FIELDVIEW LAYOUT 1\nb.cgns\nc.cgns\n"));
    m_environment.prompt.QueueButton(PromptButton_No);

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // The first message is the moving-grid question and the second is the refusal.
    QCOMPARE(Asked().size(), 2);
    QCOMPARE(Asked().last().title, QStringLiteral("Invalid BC Names"));
    QVERIFY(Asked().last().text.contains(QString::fromLatin1(longName)));
    // The first step, when listed first, was made before the refusal.
    QVERIFY(m_simulation->GetItemCount() <= 1);
    // The test does not assume which layout is read first. If "flow-t1" comes first there are two
    // steps and its block is kept; if "flow-t2" comes first the analysis ends after one step,
    // before a block is made.
    QCOMPARE(m_simulation->GetItemCount(), m_simulation->GetTimeStepCount() == 2 ? 1 : 0);
}

void TestDorvaAnalysis::layoutWithoutBlocks_data()
{
    QTest::addColumn<bool>("echoRoad");
    QTest::newRow("echo road stops") << true;
    QTest::newRow("folder road goes on") << false;
}

void TestDorvaAnalysis::layoutWithoutBlocks()
{
    QFETCH(bool, echoRoad);
    const QString plot = echoRoad ? QStringLiteral("plot/") : QString();
    if (echoRoad)
        QVERIFY(WriteEcho(QByteArray()));
    // Two steps are needed to tell the roads apart, as one that stops at the first and one that
    // goes on would look alike with a single step.
    for (qint64 code : {1, 2}) {
        const QString result = QStringLiteral("r%1.cgns").arg(code);
        QVERIFY(WriteAnalysisResult(Path(plot + result), code));
        QVERIFY(WriteBytes(Path(plot + QStringLiteral("flow-t%1.fvlayout").arg(code)),
                           "FIELDVIEW LAYOUT 1\n" + result.toUtf8() + '\n'));
    }
    auto *simulation = new CNoBlockAnalysisSimulation;
    CShown shown(simulation, {kAnalysisViewer + 3});
    m_environment.prompt.QueueButton(PromptButton_No);

    // The echo road fails at the first step without blocks and leaves one step behind. The folder
    // road adds both steps and reports success even with no items.
    QCOMPARE(simulation->AnalyzeResultFolder(m_dir->path(), true), !echoRoad);

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Transient Simulation"));
    QCOMPARE(simulation->GetItemCount(), 0);
    QCOMPARE(simulation->GetTimeStepCount(), echoRoad ? qint64(1) : qint64(2));
    // cleanup() knows about m_simulation alone, so the shared managers are cleared here for the
    // extra simulation.
    CSolutionManager::Instance()->RemoveItemSolutions(simulation->GetSimulationId(), -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulation->GetSimulationId());
}

void TestDorvaAnalysis::cgnsRoads_data()
{
    QTest::addColumn<bool>("echoRoad");
    // Result files with a flow solution; "grid.cgns" without one is always
    // there.
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("logs");
    // The %1 in these messages is filled in by the test with the folder searched. The "(2)" is
    // fixed text and matches the two names in several.
    const QString noneEcho =
        QStringLiteral("Failed to analyze simulation. No CGNS files with Flow Solution found in plot directory '%1'");
    const QString severalEcho = QStringLiteral("Failed to analyze simulation. Multiple CGNS files (2) with Flow "
                                               "Solution exist in '%1'. Cannot determine which to use.");
    const QString noneFolder = QStringLiteral("Failed to analyze simulation. No fvlayout files found and no CGNS "
                                              "files with non-empty Flow Solution in '%1'");
    const QString severalFolder = QStringLiteral("Failed to analyze simulation. No fvlayout files found and "
                                                 "multiple CGNS files (2) with Flow Solution exist in '%1'. "
                                                 "Cannot determine which to use.");
    // Deliberately out of order and with both spellings, "-t" and ".t"; the steps are expected
    // sorted as 10, 20, 30.
    const QStringList series{"flow-t30.cgns", "flow.t10.cgns", "flow-t20.cgns"};
    const QStringList several{"a.cgns", "b.cgns"};
    const QList<qint64> noTimes;
    QTest::newRow("echo: none") << true << QStringList() << false << noneEcho << noTimes << 0;
    // A single result is one step: at the time code of its name, else at 0.
    QTest::newRow("echo: one, logs added") << true << QStringList{"a.cgns"} << true << QString()
                                           << QList<qint64>{0} << 1;
    // The echo file names a log in this row too, but on the series road no log item is expected;
    // it is the single result above that adds one.
    QTest::newRow("echo: series, no logs") << true << series << true << QString() << QList<qint64>{10, 20, 30} << 0;
    QTest::newRow("echo: several unnumbered") << true << several << false << severalEcho << noTimes << 0;
    QTest::newRow("folder: none") << false << QStringList() << false << noneFolder << noTimes << 0;
    QTest::newRow("folder: one") << false << QStringList{"a.cgns"} << true << QString() << QList<qint64>{0} << 0;
    QTest::newRow("folder: one numbered") << false << QStringList{"flow-t40.cgns"} << true << QString()
                                          << QList<qint64>{40} << 0;
    QTest::newRow("folder: series") << false << series << true << QString() << QList<qint64>{10, 20, 30} << 0;
    QTest::newRow("folder: several unnumbered") << false << several << false << severalFolder << noTimes << 0;
}

void TestDorvaAnalysis::cgnsRoads()
{
    QFETCH(bool, echoRoad);
    QFETCH(QStringList, results);
    QFETCH(bool, analysed);
    QFETCH(QString, message);
    QFETCH(QList<qint64>, times);
    QFETCH(int, logs);
    const QString plotDirectory = echoRoad ? Path(QStringLiteral("plot")) : m_dir->path();
    QVERIFY(QDir().mkpath(plotDirectory));
    if (echoRoad) {
        // Written for every echo row, so the logs column shows which outcomes take the log and not
        // which rows have one.
        QVERIFY(WriteEcho("--log\n\t-name Residuals\n\t-prefix ./log/residuals.log\n"));
        QVERIFY(WriteBytes(Path(QStringLiteral("log/residuals.log")), AnalysisLogTable({1.0e-2, 1.0e-3})));
    }
    // A grid without a flow solution must not be counted as a result: without it being passed
    // over, "one" would become "several" and "none" would become "one".
    QVERIFY(WriteCgns(plotDirectory + QStringLiteral("/grid.cgns"), {BoxZone()}));
    // Marks the values of results without a time in their name. It differs from their step time 0,
    // so the pressure check shows that the file's own data was read: 7 + 0.25 * 5 = 8.25 at point
    // 5.
    qint64 code = 7;
    for (const QString &name : results) {
        code = 7;
        const int t = name.lastIndexOf(QLatin1String("t"));
        // Cuts out the digits between the "t" and ".cgns". "flow-t30.cgns" has 13 characters with
        // the "t" at index 5, so 13 - 5 - 6 = 2 characters are taken from index 6: "30". The 6
        // covers the "t" and the five characters of ".cgns".
        if (name.startsWith(QLatin1String("flow")))
            code = name.mid(t + 1, name.size() - t - 6).toLongLong();
        QVERIFY(WriteAnalysisResult(plotDirectory + QLatin1Char('/') + name, code));
    }
    const bool isSeries = times.size() > 1;
    // Yes means a moving grid, and a series must still come out as a single block.
    if (isSeries)
        m_environment.prompt.QueueButton(PromptButton_Yes);

    QCOMPARE(m_simulation->AnalyzeResultFolder(m_dir->path(), true), analysed);

    if (message.isEmpty()) {
        if (isSeries) {
            QCOMPARE(Asked().size(), 1);
            QCOMPARE(Asked().first().title, QStringLiteral("Transient Simulation"));
            QCOMPARE(Asked().first().text, echoRoad ? kEchoQuestion : kFolderQuestion);
        } else {
            QVERIFY(Asked().isEmpty());
        }
    } else {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().icon, PromptIcon_Critical);
        QCOMPARE(Asked().first().title, kAnalyzeError);
        // The message is expected to carry the absolute path of the folder searched: "plot" on the
        // echo road and the run folder itself otherwise.
        QCOMPARE(Asked().first().text, message.arg(QDir(plotDirectory).absolutePath()));
    }
    QCOMPARE(Times(), times);
    QCOMPARE(m_simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).size(), analysed ? 1 : 0);
    QCOMPARE(m_simulation->GetItemsOfKind(CDorvaSimulation::kLogKind).size(), logs);
    if (isSeries) {
        for (qint64 code : times)
            QCOMPARE(PressureAt(double(code)).value(5), AnalysisPressure(code, 5));
    } else if (analysed) {
        // Here code still holds the value of the one file written, which is 7 for "a.cgns" and 40
        // for "flow-t40.cgns".
        QCOMPARE(PressureAt(double(times.value(0))).value(5), AnalysisPressure(code, 5));
    }
}

void TestDorvaAnalysis::withoutEchoStep()
{
    // Its plot folder is missing: read through the echo file, the folder
    // would fail.
    QVERIFY(WriteAnalysisText(Path(QStringLiteral("log/run.echo")), "--plot\n\t-prefix ./missing/\n"));
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("flow.cgns")), 2));
    QVERIFY(WriteBytes(Path(QStringLiteral("flow-t2.fvlayout")), "FIELDVIEW LAYOUT 1\nflow.cgns\n"));

    // With false as the second argument the echo file is left aside, and the folder's own layout
    // file gives the step at time 2.
    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), false));

    QVERIFY(Asked().isEmpty());
    QCOMPARE(Times(), QList<qint64>{2});
    QCOMPARE(m_simulation->GetItemCount(), 1);

    // Without layout files, its CGNS file.
    QVERIFY(QFile::remove(Path(QStringLiteral("flow-t2.fvlayout"))));
    // A new simulation is used because the first already has a step and a block, which would blur
    // the counts.
    CTestDorvaSimulation *second = new CTestDorvaSimulation;
    CShown shown(second, {kAnalysisViewer + 1});
    QVERIFY(second->AnalyzeResultFolder(m_dir->path(), false));
    QVERIFY(Asked().isEmpty());
    QCOMPARE(second->GetItemCount(), 1);
    CSolutionManager::Instance()->RemoveItemSolutions(second->GetSimulationId(), -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(second->GetSimulationId());
}

void TestDorvaAnalysis::wallsFromEcho_data()
{
    // The box's boundaries are "wall", "inlet" and "side".
    QTest::addColumn<QByteArray>("records");
    // Types in name order: inlet, side, wall.
    QTest::addColumn<QList<qint64>>("types");
    // Type 0 is a wall and 4 is not. Without records a boundary counts as a wall when its name
    // contains "wall", so just the last of the three gets 0.
    QTest::newRow("no records: the name rule") << QByteArray() << QList<qint64>{4, 4, 0};
    QTest::newRow("noslip type makes a wall of any name")
        << QByteArray("--bc\n\t-name inlet\n\t-type NoSlip_Adiabatic\n") << QList<qint64>{0, 4, 0};
    QTest::newRow("the echo's type over the name")
        << QByteArray("--bc\n\t-name wall\n\t-type farfield\n--bc\n\t-name side\n\t-type slipWall\n")
        << QList<qint64>{4, 0, 4};
    QTest::newRow("a later record wins")
        << QByteArray("--bc\n\t-name side\n\t-type inviscid\n--bc\n\t-name side\n\t-type outflow\n")
        << QList<qint64>{4, 4, 0};
}

void TestDorvaAnalysis::wallsFromEcho()
{
    QFETCH(QByteArray, records);
    QFETCH(QList<qint64>, types);
    QVERIFY(WriteEcho(records));
    // A single layout with a single result, so no question comes up and the wall types are all
    // that varies between the rows.
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("plot/flow-t1.cgns")), 1));
    QVERIFY(WriteBytes(Path(QStringLiteral("plot/flow-t1.fvlayout")), "FIELDVIEW LAYOUT 1\nflow-t1.cgns\n"));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    const CUnsBlock *block = Block(0);
    QVERIFY(block);
    QCOMPARE(AnalysisBCNames(block), (QStringList{"inlet", "side", "wall"}));
    QList<qint64> found;
    for (qint64 id : block->GetBCIds())
        found.append(block->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), 0));
    QCOMPARE(found, types);
}

void TestDorvaAnalysis::logItems()
{
    // The sections cover a prefix without a name, a name with a full file name, a prefix without
    // "./", a folder that does not exist and a section without a prefix. The last two give neither
    // an item nor a message.
    QVERIFY(WriteEcho("--log\n\t-prefix ./log/convergence\n"
                      "--log\n\t-name Forces\n\t-prefix ./log/forces.dat\n"
                      "--log\n\t-prefix log/mass.txt\n"
                      "--log\n\t-name Gone\n\t-prefix ./nowhere/gone\n"
                      "--log\n\t-name Nothing\n"));
    QVERIFY(WriteBytes(Path(QStringLiteral("log/convergence.log")), AnalysisLogTable({1.0, 0.5, 0.25})));
    // Also starts with the prefix "convergence", so one section gives two items.
    QVERIFY(WriteBytes(Path(QStringLiteral("log/convergence.log.1")), AnalysisLogTable({2.0, 1.5})));
    // Case-sensitive prefix: not a convergence log.
    QVERIFY(WriteBytes(Path(QStringLiteral("log/Convergence.old")), AnalysisLogTable({9.0})));
    QVERIFY(WriteBytes(Path(QStringLiteral("log/forces.dat")), AnalysisLogTable({3.0})));
    QVERIFY(WriteBytes(Path(QStringLiteral("log/mass.txt")), AnalysisLogTable({4.0, 5.0})));
    QVERIFY(WriteAnalysisResult(Path(QStringLiteral("plot/flow.cgns")), 1));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // Keyed by file name, so the order in which the items were made does not matter.
    QMap<QString, QPair<QString, int>> logs; // file name -> (item name, rows)
    for (CItem *item : m_simulation->GetItemsOfKind(CDorvaSimulation::kLogKind)) {
        const auto *log = dynamic_cast<CDorvaLogItem *>(item);
        QVERIFY(log);
        logs.insert(QFileInfo(log->GetLogFileName()).fileName(), {log->GetNamePart(0), log->GetLogRowCount()});
        QVERIFY(QFileInfo(log->GetLogFileName()).isAbsolute());
    }
    QMap<QString, QPair<QString, int>> expected;
    expected.insert(QStringLiteral("convergence.log"), {QStringLiteral("convergence"), 3});
    // Without a -name the item takes the file name less its last suffix: "convergence.log.1"
    // becomes "convergence.log". The Forces section has a name, and that is used instead.
    expected.insert(QStringLiteral("convergence.log.1"), {QStringLiteral("convergence.log"), 2});
    expected.insert(QStringLiteral("forces.dat"), {QStringLiteral("Forces"), 1});
    expected.insert(QStringLiteral("mass.txt"), {QStringLiteral("mass"), 2});
    QCOMPARE(logs, expected);
    QVERIFY(Asked().isEmpty());
}

void TestDorvaAnalysis::finishedRun()
{
    // A two-zone grid imported and run; every step the run saves is a copy
    // of a result of the same zones.
    const QVector<SZone> zones{BoxZone("Left"), BoxZone("Right")};
    const QString grid = Path(QStringLiteral("wing.cgns"));
    const QString result = Path(QStringLiteral("result.cgns"));
    QVERIFY(WriteCgns(grid, zones));
    QVERIFY(WriteAnalysisResult(result, 1, zones));
    const QString run = Path(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(run));
    // This simulation makes the run. Its folder is later opened by a second one, so what the
    // analysis finds is checked against what the run wrote.
    QVERIFY(m_simulation->ImportCgnsFile(grid));
    const QList<CItem *> imported = m_simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind);
    QCOMPARE(imported.size(), 2);
    // "side" becomes a wall only by its type in the run's echo.
    for (CItem *item : imported) {
        auto *block = dynamic_cast<CUnsBlock *>(item);
        for (qint64 id : block->GetBCIds()) {
            // Type 0 makes "side" a wall for the run. The name does not say so, which means the
            // analysis can learn it from the echo file alone.
            if (block->GetBCName(id) == QLatin1String("side"))
                block->SetBCType(id, 0);
        }
    }
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), run, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), kAnalysisFakeSolver, QString());
    // The fake solver is steered through the environment, so both variables must be set before
    // StartRun().
    qputenv("FAKESOLVER_INTERVAL_MS", "20");
    qputenv("FAKESOLVER_RESULT_CGNS", QFile::encodeName(result));
    const bool started = m_simulation->StartRun();
    // Removed as soon as the run has been started, and before the check, so that a failing check
    // does not leave it set for what runs later in this process.
    qunsetenv("FAKESOLVER_RESULT_CGNS");
    QVERIFY(started);
    // Waits for the layout of step 3 before asking the solver to stop, so the run is sure to have
    // several steps and the transient question must come.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(run + QStringLiteral("/plot")).entryList({"*-t3.fvlayout"}).size() == 1, 60000);
    // The run is ended through its instruction file in the working directory. More steps may be
    // saved before the solver reads it, so the final count is not known in advance.
    QVERIFY(WriteBytes(run + QStringLiteral("/dorva.ins"), "stop\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_simulation->IsRunning(), 60000);

    // The steps the run saved, and its own account of the walls.
    const QStringList saves = QDir(run + QStringLiteral("/save")).entryList({"*.sav"}, QDir::Files);
    QCOMPARE(saves.size(), 1);
    QFile save(run + QStringLiteral("/save/") + saves.first());
    QVERIFY(save.open(QIODevice::ReadOnly));
    // The second word of the save file is the number of iterations done. Without such a word
    // value(1) is empty, the number becomes 0 and the next check fails.
    const qint64 iterations = save.readAll().trimmed().split(' ').value(1).toLongLong();
    QVERIFY(iterations >= 3);
    QList<qint64> steps;
    for (qint64 n = 1; n <= iterations; ++n)
        steps.append(n);
    // One layout per iteration, which justifies expecting the analysis to give the steps 1 up to
    // iterations.
    QCOMPARE(QDir(run + QStringLiteral("/plot")).entryList({"*.fvlayout"}, QDir::Files).size(), int(iterations));
    SEchoFile echo;
    QVERIFY(echo.Read(FindNewestEchoFile(run)));
    // Filled in file order, so a later record for the same name replaces an earlier one, the rule
    // that wallsFromEcho() checks.
    QMap<QString, bool> echoWalls;
    for (const SEchoBoundaryCondition &condition : echo.boundaryConditions)
        echoWalls.insert(condition.name, condition.isWall);
    QVERIFY(echoWalls.value(QStringLiteral("side"), false));

    auto *analysed = new CTestDorvaSimulation;
    CShown shown(analysed, {kAnalysisViewer + 2});
    // Drops what the import and the run may have asked, so the count below covers the analysis
    // alone.
    m_environment.prompt.ClearTranscript();
    m_environment.prompt.QueueButton(PromptButton_No);
    QVERIFY(analysed->AnalyzeResultFolder(run, true));

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Transient Simulation"));
    QCOMPARE(analysed->GetName(), QStringLiteral("run-Dorva"));
    QList<qint64> times;
    for (int step = 1; step <= analysed->GetTimeStepCount(); ++step)
        times.append(qint64(analysed->GetTimeAtStep(step)));
    QCOMPARE(times, steps);
    const QList<CItem *> blocks = analysed->GetItemsOfKind(CDorvaSimulation::kBlockKind);
    QStringList blockNames;
    for (CItem *item : blocks) {
        const auto *block = dynamic_cast<CUnsBlock *>(item);
        QVERIFY(block);
        blockNames.append(block->GetNamePart(0));
        for (qint64 id : block->GetBCIds()) {
            const QString name = block->GetBCName(id);
            // Repeats the rule expected of the analysis: the echo's word on a boundary goes first,
            // and a boundary it does not mention is judged by its name.
            const bool wall = echoWalls.contains(name) ? echoWalls.value(name)
                                                       : name.contains(QLatin1String("WALL"), Qt::CaseInsensitive);
            QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), 0), qint64(wall ? 0 : 4));
        }
    }
    // Sorted because the test does not depend on the order in which the zones become blocks.
    blockNames.sort();
    QCOMPARE(blockNames, (QStringList{"Left", "Right"}));

    const QList<CItem *> logs = analysed->GetItemsOfKind(CDorvaSimulation::kLogKind);
    QCOMPARE(logs.size(), 1);
    const auto *log = dynamic_cast<CDorvaLogItem *>(logs.first());
    QVERIFY(log);
    QCOMPARE(log->GetNamePart(0), QStringLiteral("convergence"));
    QCOMPARE(QFileInfo(log->GetLogFileName()).fileName(), QStringLiteral("convergence.log"));
    // One row per iteration, numbered in the first column: a run of 5 iterations gives 5 rows from
    // "1" to "5". This ties the log to the count taken from the save file.
    const QList<QStringList> rows = log->GetLogRows();
    QCOMPARE(rows.size(), int(iterations));
    QCOMPARE(rows.first().value(0).trimmed(), QStringLiteral("1"));
    QCOMPARE(rows.last().value(0).trimmed(), QString::number(iterations));

    // For the second simulation alone; the one that made the run is cleared by cleanup().
    CSolutionManager::Instance()->RemoveItemSolutions(analysed->GetSimulationId(), -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(analysed->GetSimulationId());
}

QTEST_MAIN(TestDorvaAnalysis)
#include "tst_dorvaanalysis.moc"
