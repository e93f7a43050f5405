// A Fenro run's result folder read into a new Fenro simulation: through the
// run's echo file (its plot directory, its walls and its logs), the folder's
// layout files or its CGNS files with a flow solution. Every road is a row;
// every failure is told in its own words; the working directory stays where
// it was.

#include "fenroresultfixture.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "modules/fenro/fenrobcselectable.h"
#include "modules/fenro/fenrologitem.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// The simulation is shown in this viewer, and the tests ask for its current time and its boundary
// selectables under the same id.
const qint64 kFenroAnalysisViewer = 171;
// A successful analysis stores the folder under this key, and the folder question starts from it.
// The key outlives a single test, so cleanup empties it.
const QString kFenroAnalysisRecent = QStringLiteral("IO.RecentDirectory");
const QString kFenroAnalyzeError = QStringLiteral("Analyze Error");
// The echo road and the folder road ask the same thing with different opening sentences, so
// comparing the text also proves which road was taken.
const QString kFenroEchoQuestion = QStringLiteral(
    "This simulation contains multiple time steps.\n\nDoes this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");
const QString kFenroFolderQuestion = QStringLiteral(
    "This folder contains a transient simulation with multiple time steps.\n\n"
    "Does this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.");

// Notes where each file question starts.
class CFenroAnalysisQuestions : public CScriptedPromptService
{
public:
    QStringList AskFiles(const SPromptFiles &request) override
    {
        // The request is noted before it is passed on, as the tests need its start directory and
        // mode next to the scripted answer.
        directories.append(request.directory);
        modes.append(int(request.mode));
        return CScriptedPromptService::AskFiles(request);
    }
    // One entry per question in both lists, in the order asked.
    QStringList directories;
    QList<int> modes;
};

QStringList FenroAnalysisBCNames(const CUnsBlock *block)
{
    // The names come in the order of GetBCIds, which the tests expect to be by name: inlet, side,
    // wall. The types in wallsFromEcho are collected in the same id order and rely on it.
    QStringList names;
    for (qint64 id : block->GetBCIds())
        names << block->GetBCName(id);
    return names;
}
} // namespace

// Qt Test calls init before and cleanup after each test function and each data row, so every row
// starts with an empty folder and a new simulation. The prompt, the preferences and the solution
// and variable managers live on between rows and have to be reset by hand.
class TestFenroAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesTheSimulation();
    void missingFolder();
    void folderQuestion_data();
    void folderQuestion();
    void echoInSubFolder();
    void plotDirectoryNotFound_data();
    void plotDirectoryNotFound();
    void layoutRoads_data();
    void layoutRoads();
    void layoutListingNothing_data();
    void layoutListingNothing();
    void cgnsRoads_data();
    void cgnsRoads();
    void longBCName_data();
    void longBCName();
    void wallsFromEcho_data();
    void wallsFromEcho();
    void logItems();

private:
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }
    QList<qint64> Times() const;
    // An index past the end gives a null pointer, and the cast keeps it null, so callers check the
    // result with QVERIFY before using it.
    CFenroUnsBlock *Block(int index) const
    {
        return dynamic_cast<CFenroUnsBlock *>(m_simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).value(index));
    }
    QVector<double> TemperatureAt(double time) const;
    // "run/plot/" as the plot directory of the echo file "run/log/run.echo".
    bool WriteEcho(const QByteArray &sections) const
    {
        // The prefix is relative to the run directory, not to log/. Its last part, "plot", is a
        // file stem and only the folder before it matters: tests put files named heat-... there
        // and they are still found. The given sections follow the plot section, so a row can add
        // its own log or bc records.
        return QDir(m_dir->path()).mkpath(QStringLiteral("plot"))
               && FenroResultFixture::WriteText(Path(QStringLiteral("log/run.echo")),
                                                "--plot\n\t-name plot\n\t-prefix ./plot/plot\n" + sections);
    }

    QTemporaryDir m_config;
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted in this class. Cleanup reads the id while the simulation is still shown and
    // clears the pointer after m_shown has gone.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // The working directory at the start of the row, compared again in cleanup.
    QString m_workingDirectory;
};

void TestFenroAnalysis::initTestCase()
{
    // Saved preferences go to a store of this test's own.
    QVERIFY(m_config.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before the first QSettings object is made, because setPath does not affect
    // objects that already exist. Both formats are redirected, so either one ends up in the
    // temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestFenroAnalysis::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CFenroSimulation;
    // Showing the simulation gives it a viewer, without which the checks of the current time and
    // of the boundary selectables would have nothing to ask.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroAnalysisViewer});
    // The prompt service is shared by all rows, and many checks count its questions exactly, so
    // what an earlier row asked must not remain.
    m_environment.prompt.ClearTranscript();
    m_workingDirectory = QDir::currentPath();
}

void TestFenroAnalysis::cleanup()
{
    // No road may move the process: relative paths elsewhere depend on it.
    QCOMPARE(QDir::currentPath(), m_workingDirectory);
    // Read first, because the simulation is not touched any more once m_shown is reset, while the
    // managers below still need the id.
    const qint64 simulationId = m_simulation->GetSimulationId();
    m_shown.reset();
    // Solutions and variables are kept in process-wide managers under the simulation's id, so they
    // are removed explicitly and not left for the next row.
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    m_simulation = nullptr;
    m_dir.reset();
    // Otherwise the folder of this row, deleted just above, would remain the recent directory of
    // the next one.
    CPreferences::Instance()->SetString(kFenroAnalysisRecent, QString(), QString());
}

QList<qint64> TestFenroAnalysis::Times() const
{
    // Steps count from 1. Times are cut to whole numbers, which loses nothing here because the
    // file names used carry whole numbers only.
    QList<qint64> times;
    for (int step = 1; step <= m_simulation->GetTimeStepCount(); ++step)
        times.append(qint64(m_simulation->GetTimeAtStep(step)));
    return times;
}

QVector<double> TestFenroAnalysis::TemperatureAt(double time) const
{
    QVector<double> values;
    // Looked up anew on each call by the variable's name within this simulation.
    const qint64 variableId =
        CVariableManager::Instance()->FindVariable(SimulationId(), QStringLiteral("Temperature"), 1);
    ISolution *solution = CSolutionManager::Instance()->GetSolution(variableId, SimulationId(), 1, time,
                                                                    IVector3D(1, 1, 1), IVector3D(1, 1, 1));
    // No solution at this time gives an empty list, so the comparison in the caller fails and
    // shows the difference instead of crashing.
    if (!solution)
        return values;
    // Eight values, to be compared as a whole with the fixture's Temperatures for the code the
    // file was written with.
    for (int n = 0; n < 8; ++n)
        values.append(solution->GetValue(n));
    // The values are copied out before this, since the solution must not be read after Dispose.
    solution->Dispose();
    return values;
}

void TestFenroAnalysis::namesTheSimulation()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("nose cap")));
    const QString folder = Path(QStringLiteral("nose cap"));
    // The file name has no step number, so its time is 0, while its values are those of code 4.
    // Reading them at time 0.0 below shows that time comes from the name and not from the content.
    QVERIFY(FenroResultFixture::WriteResult(folder + QStringLiteral("/heat.cgns"), 4));

    QVERIFY(m_simulation->AnalyzeResultFolder(folder, true));

    QCOMPARE(m_simulation->GetName(), QStringLiteral("nose cap-Fenro"));
    QCOMPARE(m_simulation->GetToolTip(), folder);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QString()), folder);
    // A second preferences object loads from the store, so the check proves that the folder was
    // saved and not merely kept in memory.
    CPreferences saved;
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(saved.GetString(kFenroAnalysisRecent, QString()), folder);
    // The one item is the block: without an echo file there are no logs to add.
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QVERIFY(Block(0));
    QVERIFY(!m_simulation->HasLoadedResults());
    QCOMPARE(TemperatureAt(0.0), FenroResultFixture::Temperatures(4));
    QVERIFY(Asked().isEmpty());
}

void TestFenroAnalysis::missingFolder()
{
    QVERIFY(WriteBytes(Path(QStringLiteral("plain.txt")), "x"));
    // The second name exists but is a plain file, so a check for mere existence would not be
    // enough to refuse it.
    for (const QString &name : {QStringLiteral("gone"), QStringLiteral("plain.txt")}) {
        // Both names run within one test function, and init clears the transcript only once,
        // before the first.
        m_environment.prompt.ClearTranscript();
        QVERIFY(!m_simulation->AnalyzeResultFolder(Path(name), true));
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().icon, PromptIcon_Critical);
        QCOMPARE(Asked().first().title, kFenroAnalyzeError);
        QCOMPARE(Asked().first().text, QStringLiteral("Failed to open folder"));
        QCOMPARE(m_simulation->GetItemCount(), 0);
    }
}

void TestFenroAnalysis::folderQuestion_data()
{
    // The recent directory is set in every row; this column only decides whether it exists on
    // disk.
    QTest::addColumn<bool>("recentExists");
    QTest::addColumn<bool>("firstQuestion");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("batch");
    QTest::newRow("recent directory") << true << false << true << false;
    QTest::newRow("recent directory gone, first question") << false << true << true << false;
    QTest::newRow("recent directory gone, later question") << false << false << true << false;
    QTest::newRow("cancelled") << true << false << false << false;
    QTest::newRow("batch run asks nobody") << true << false << true << true;
}

void TestFenroAnalysis::folderQuestion()
{
    QFETCH(bool, recentExists);
    QFETCH(bool, firstQuestion);
    QFETCH(bool, answered);
    QFETCH(bool, batch);
    const QString recent = Path(QStringLiteral("recent"));
    if (recentExists)
        QVERIFY(QDir().mkdir(recent));
    CPreferences::Instance()->SetString(kFenroAnalysisRecent, recent, QString());
    // The flag is not part of the simulation or of the prompt, so each row sets it one way or the
    // other and does not rely on what ran before.
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    else
        FileQuestion::ClearFirstQuestion();
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("run/heat.cgns")), 1));

    CFenroAnalysisQuestions questions;
    IPromptService *previous = Prompt::Install(&questions);
    // An empty list stands for a cancelled question. The batch row queues a valid folder too, so a
    // question asked by mistake would lead to a successful analysis and fail the checks.
    questions.QueueFiles(answered ? QStringList{Path(QStringLiteral("run"))} : QStringList());
    const bool analysed = m_simulation->AnalyzeResultFolderDialog(true);
    // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
    // installed pointer would then refer to a local object that is gone.
    Prompt::Install(previous);

    QCOMPARE(analysed, answered && !batch);
    if (batch) {
        QVERIFY(questions.Transcript().isEmpty());
    } else {
        QCOMPARE(questions.Transcript().size(), 1);
        QCOMPARE(questions.Transcript().first().title, QStringLiteral("Select Fvlayout root files folder"));
        QCOMPARE(questions.modes, QList<int>{int(PromptFile_Directory)});
        // The start directory has three cases: the recent one if it exists, else the working
        // directory for the first question, else an empty path, which leaves the choice to the
        // dialog.
        const QString start = recentExists ? recent : (firstQuestion ? QDir::currentPath() : QString());
        QCOMPARE(questions.directories, QStringList{start});
    }
    // A cancelled or batch run must leave the simulation's default name alone.
    QCOMPARE(m_simulation->GetName(), analysed ? QStringLiteral("run-Fenro") : QStringLiteral("Fenro"));
}

void TestFenroAnalysis::echoInSubFolder()
{
    // The run directory holds plot/ and log/; the echo file lies in log/,
    // so its "./plot/" is the run directory's.
    QVERIFY(WriteEcho(QByteArray()));
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("plot/plot-t3.cgns")), 3));
    QVERIFY(FenroResultFixture::WriteLayout(Path(QStringLiteral("plot/plot-t3.fvlayout")), {"plot-t3.cgns"}));
    // A plot folder inside log/ would be the wrong one.
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("log/plot/plot-t9.cgns")), 9));
    // This decoy is a complete result at step 9. Resolving "./plot/" against the echo's own folder
    // would give the times {9} instead of {3}.
    QVERIFY(FenroResultFixture::WriteLayout(Path(QStringLiteral("log/plot/plot-t9.fvlayout")), {"plot-t9.cgns"}));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    QCOMPARE(Times(), QList<qint64>{3});
    QCOMPARE(TemperatureAt(3.0), FenroResultFixture::Temperatures(3));
    QVERIFY(Asked().isEmpty());
}

void TestFenroAnalysis::plotDirectoryNotFound_data()
{
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("prefix names a missing folder") << QByteArray("--plot\n\t-prefix ./missing/plot\n")
                                                  << "./missing/plot" << "missing";
    // This echo has no plot section at all, so both places in the message stay empty.
    QTest::newRow("prefix resolves to nothing") << QByteArray("--uns\n\t-name Box\n") << "" << "";
}

void TestFenroAnalysis::plotDirectoryNotFound()
{
    QFETCH(QByteArray, echo);
    QFETCH(QString, prefix);
    QFETCH(QString, resolved);
    QVERIFY(FenroResultFixture::WriteText(Path(QStringLiteral("log/run.echo")), echo));
    // Results beside the echo do not stand in for the missing plot folder.
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("heat.cgns")), 1));

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, kFenroAnalyzeError);
    // The resolved path names the folder without the file stem: "./missing/plot" gives the run
    // directory plus "missing". An empty name needs its own case, as absoluteFilePath would turn
    // it into the run directory itself.
    const QString resolvedPath = resolved.isEmpty() ? QString() : QDir(m_dir->path()).absoluteFilePath(resolved);
    QCOMPARE(Asked().first().text, QStringLiteral("Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'")
                                       .arg(prefix, resolvedPath));
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestFenroAnalysis::layoutRoads_data()
{
    QTest::addColumn<bool>("echoRoad");
    QTest::addColumn<QStringList>("layouts");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QList<qint64>>("times");
    // The grids of the block: the first layout's, and one per later step of
    // a moving grid.
    QTest::addColumn<int>("grids");
    const QStringList one{"heat-t5.fvlayout"};
    // The step number follows "-t" in one name and ".t" in the other, and both have to be
    // understood.
    const QStringList two{"heat-t10.fvlayout", "heat.t20.fvlayout"};
    const QStringList unnumbered{"first.fvlayout", "second.fvlayout"};
    for (bool echoRoad : {true, false}) {
        const char *road = echoRoad ? "echo" : "folder";
        // With a single layout there is no question, whichever road is taken, and its grids are
        // the only ones.
        QTest::addRow("%s: one layout, moving without a question", road)
            << echoRoad << one << int(PromptButton_None) << false << QList<qint64>{5} << 1;
        QTest::addRow("%s: two layouts, Yes: moving", road)
            << echoRoad << two << int(PromptButton_Yes) << false << QList<qint64>{10, 20} << 2;
        // Both times are added, but the second layout brings only its solution: two steps, one
        // grid.
        QTest::addRow("%s: two layouts, No: the first grids only", road)
            << echoRoad << two << int(PromptButton_No) << false << QList<qint64>{10, 20} << 1;
        QTest::addRow("%s: batch run takes No", road)
            << echoRoad << two << int(PromptButton_None) << true << QList<qint64>{10, 20} << 1;
        // Neither name has digits, so both layouts fall on step 0: one time. As Yes was answered,
        // the second still adds its grid, which makes two.
        QTest::addRow("%s: layouts without digits share step 0", road)
            << echoRoad << unnumbered << int(PromptButton_Yes) << false << QList<qint64>{0} << 2;
    }
}

void TestFenroAnalysis::layoutRoads()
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
    for (int n = 0; n < layouts.size(); ++n) {
        // The result files carry no step number, so the times can only come from the layout names.
        // For the unnumbered pair, times has one entry and value(1, 0) falls back to 0, so both
        // files hold the values of code 0.
        const QString result = QStringLiteral("result%1.cgns").arg(n);
        QVERIFY(FenroResultFixture::WriteResult(Path(plot + result), times.value(n, 0)));
        QVERIFY(FenroResultFixture::WriteLayout(Path(plot + layouts.at(n)), {result}));
    }
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    // Rows that expect no question queue no answer.
    if (answer != PromptButton_None)
        m_environment.prompt.QueueButton(PromptButton_e(answer));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    if (layouts.size() > 1 && !batch) {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().icon, PromptIcon_Question);
        QCOMPARE(Asked().first().title, QStringLiteral("Transient Simulation"));
        QCOMPARE(Asked().first().text, echoRoad ? kFenroEchoQuestion : kFenroFolderQuestion);
    } else {
        QVERIFY(Asked().isEmpty());
    }
    QCOMPARE(Times(), times);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CFenroUnsBlock *block = Block(0);
    QVERIFY(block);
    QCOMPARE(FenroAnalysisBCNames(block), (QStringList{"inlet", "side", "wall"}));
    QCOMPARE(CGridManager::Instance()->GetItemGridNames(SimulationId(), block->GetItemId()).size(), grids);
    // Skipped for the unnumbered layouts, where two files share one time and the lists differ in
    // size.
    if (times.size() == layouts.size()) {
        for (qint64 code : times)
            QCOMPARE(TemperatureAt(double(code)), FenroResultFixture::Temperatures(code));
    }
    // Once all steps are read the view stands at the first one, not at the last one added.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kFenroAnalysisViewer, SimulationId(), true),
             double(times.first()));
}

void TestFenroAnalysis::layoutListingNothing_data()
{
    QTest::addColumn<bool>("echoRoad");
    QTest::newRow("echo") << true;
    QTest::newRow("folder") << false;
}

void TestFenroAnalysis::layoutListingNothing()
{
    QFETCH(bool, echoRoad);
    const QString plot = echoRoad ? QStringLiteral("plot/") : QString();
    // The echo names a log whose file does exist, so the item count of 0 below shows that a failed
    // analysis adds no logs either.
    if (echoRoad)
        QVERIFY(WriteEcho("--log\n\t-name convergence\n\t-prefix ./log/convergence\n"));
    QVERIFY(FenroResultFixture::WriteText(Path(QStringLiteral("log/convergence.log")),
                                          FenroResultFixture::LogTable({1.0})));
    // A layout file is present but lists no CGNS file. The analysis fails here without a message
    // and does not fall back to searching for CGNS files.
    QVERIFY(FenroResultFixture::WriteLayout(Path(plot + QStringLiteral("heat-t4.fvlayout")), {}));

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // Its time was added before it failed, and stays; nothing else came.
    QCOMPARE(Times(), QList<qint64>{4});
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QVERIFY(Asked().isEmpty());
}

void TestFenroAnalysis::cgnsRoads_data()
{
    QTest::addColumn<bool>("echoRoad");
    // Files with a flow solution; "grid.cgns" without one is always there.
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("logs");
    // The %1 is filled in by the test with the plot directory's absolute path, which is known only
    // once the row's temporary folder exists. The "(2)" in the other messages is the number of
    // files in "several".
    const QString noneEcho =
        QStringLiteral("Failed to analyze simulation. No CGNS files with Flow Solution found in plot directory '%1'");
    const QString severalEcho = QStringLiteral("Failed to analyze simulation. Multiple CGNS files (2) with Flow "
                                               "Solution exist in '%1'. Cannot determine which to use.");
    const QString noneFolder = QStringLiteral("Failed to analyze simulation. No fvlayout files found and no CGNS "
                                              "files with non-empty Flow Solution in '%1'");
    const QString severalFolder = QStringLiteral("Failed to analyze simulation. No fvlayout files found and "
                                                 "multiple CGNS files (2) with Flow Solution exist in '%1'. "
                                                 "Cannot determine which to use.");
    // Listed out of order and with both separators, so the expected 10, 20, 30 shows that the
    // steps are sorted by number.
    const QStringList series{"heat-t30.cgns", "heat.t10.cgns", "heat-t20.cgns"};
    const QStringList several{"a.cgns", "b.cgns"};
    const QList<qint64> noTimes;
    QTest::newRow("echo: none") << true << QStringList() << false << noneEcho << noTimes << 0;
    // The only row that expects a log item. The echo names the same log in the series row, yet no
    // log is added there.
    QTest::newRow("echo: one at time 0, logs added") << true << QStringList{"a.cgns"} << true << QString()
                                                     << QList<qint64>{0} << 1;
    QTest::newRow("echo: numbered series, no logs") << true << series << true << QString()
                                                    << QList<qint64>{10, 20, 30} << 0;
    QTest::newRow("echo: several unnumbered") << true << several << false << severalEcho << noTimes << 0;
    QTest::newRow("folder: none") << false << QStringList() << false << noneFolder << noTimes << 0;
    QTest::newRow("folder: one at time 0") << false << QStringList{"a.cgns"} << true << QString()
                                           << QList<qint64>{0} << 0;
    QTest::newRow("folder: numbered series") << false << series << true << QString() << QList<qint64>{10, 20, 30}
                                             << 0;
    QTest::newRow("folder: several unnumbered") << false << several << false << severalFolder << noTimes << 0;
}

void TestFenroAnalysis::cgnsRoads()
{
    QFETCH(bool, echoRoad);
    QFETCH(QStringList, results);
    QFETCH(bool, analysed);
    QFETCH(QString, message);
    QFETCH(QList<qint64>, times);
    QFETCH(int, logs);
    const QString plotDirectory = echoRoad ? Path(QStringLiteral("plot")) : m_dir->path();
    QVERIFY(QDir().mkpath(plotDirectory));
    if (echoRoad)
        QVERIFY(WriteEcho("--log\n\t-name convergence\n\t-prefix ./log/convergence.log\n"));
    // Written on both roads, but on the folder road no echo names it, so the file alone must not
    // become a log item.
    QVERIFY(FenroResultFixture::WriteText(Path(QStringLiteral("log/convergence.log")),
                                          FenroResultFixture::LogTable({1.0e-2, 1.0e-3})));
    // A CGNS file without a flow solution must not be counted: otherwise the rows with one result
    // would fail as having several, and those with none would find one.
    QVERIFY(WriteCgns(plotDirectory + QStringLiteral("/grid.cgns"), {BoxZone()}));
    for (const QString &name : results) {
        // A numbered file carries its step's values, the others those of 7.
        qint64 code = 7;
        // "heat-t" or "heat.t" is 6 characters and ".cgns" is 5, hence 11. For "heat-t30.cgns", 13
        // long, mid(6, 2) gives "30".
        if (name.startsWith(QLatin1String("heat")))
            code = name.mid(6, name.size() - 11).toLongLong();
        QVERIFY(FenroResultFixture::WriteResult(plotDirectory + QLatin1Char('/') + name, code));
    }
    const bool isSeries = times.size() > 1;
    // Yes means a moving grid. Only a series asks; the other rows queue nothing.
    if (isSeries)
        m_environment.prompt.QueueButton(PromptButton_Yes);

    QCOMPARE(m_simulation->AnalyzeResultFolder(m_dir->path(), true), analysed);

    if (!message.isEmpty()) {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().icon, PromptIcon_Critical);
        QCOMPARE(Asked().first().title, kFenroAnalyzeError);
        QCOMPARE(Asked().first().text, message.arg(QDir(plotDirectory).absolutePath()));
    } else if (isSeries) {
        QCOMPARE(Asked().size(), 1);
        QCOMPARE(Asked().first().text, echoRoad ? kFenroEchoQuestion : kFenroFolderQuestion);
    } else {
        QVERIFY(Asked().isEmpty());
    }
    QCOMPARE(Times(), times);
    // Only the numbered series marks results as loaded. A single unnumbered file leaves it false
    // even though its solution can be read.
    QCOMPARE(m_simulation->HasLoadedResults(), isSeries);
    QCOMPARE(m_simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).size(), analysed ? 1 : 0);
    QCOMPARE(m_simulation->GetItemsOfKind(CFenroSimulation::kLogKind).size(), logs);
    if (isSeries) {
        for (qint64 code : times)
            QCOMPARE(TemperatureAt(double(code)), FenroResultFixture::Temperatures(code));
    } else if (analysed) {
        QCOMPARE(TemperatureAt(0.0), FenroResultFixture::Temperatures(7));
        // One step at 0: the view shows it.
        QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kFenroAnalysisViewer, SimulationId(), true),
                 0.0);
    }
}

void TestFenroAnalysis::longBCName_data()
{
    QTest::addColumn<bool>("layouts");
    // Both rows use the same two result files. The layouts only decide whether they are read
    // through layout files or as a numbered series.
    QTest::newRow("layout files") << true;
    QTest::newRow("numbered series") << false;
}

void TestFenroAnalysis::longBCName()
{
    QFETCH(bool, layouts);
    // The 4.x copies of a run whose first step names a boundary with 33
    // characters.
    const QString first = Path(QStringLiteral("heat-t1.cgns"));
    QByteArray boundary;
    QVERIFY(FenroResultFixture::WriteHdfResult(first, 1, &boundary));
    // CGNS limits names to 32 characters, so 33 is the shortest that is too long. The file is
    // written with a valid name first and the boundary node renamed afterwards.
    QVERIFY(FenroResultFixture::RenameNode(first, boundary, QByteArray(33, 'b')));
    // The second step keeps its short names, so the failure can come only from the first.
    QVERIFY(FenroResultFixture::WriteHdfResult(Path(QStringLiteral("heat-t2.cgns")), 2));
    if (layouts) {
        QVERIFY(FenroResultFixture::WriteLayout(Path(QStringLiteral("heat-t1.fvlayout")), {"heat-t1.cgns"}));
        QVERIFY(FenroResultFixture::WriteLayout(Path(QStringLiteral("heat-t2.fvlayout")), {"heat-t2.cgns"}));
    }
    m_environment.prompt.QueueButton(PromptButton_No);

    QVERIFY(!m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // The transient question comes first and the error second, so the names are checked only after
    // the user has answered.
    QCOMPARE(Asked().size(), 2);
    QCOMPARE(Asked().at(1).icon, PromptIcon_Critical);
    QCOMPARE(Asked().at(1).title, QStringLiteral("Invalid BC Names"));
    QVERIFY(Asked().at(1).text.contains(QString(33, QLatin1Char('b'))));
    QCOMPARE(m_simulation->GetItemCount(), 0);
    // Only a layout adds its step before its names are checked.
    QCOMPARE(Times(), layouts ? QList<qint64>{1} : QList<qint64>());
}

void TestFenroAnalysis::wallsFromEcho_data()
{
    // The box's boundaries are "wall", "inlet" and "side".
    QTest::addColumn<QByteArray>("records");
    // Types in name order: inlet, side, wall; 0 Wall, 4 none.
    QTest::addColumn<QList<qint64>>("types");
    QTest::newRow("no records: the name rule") << QByteArray() << QList<qint64>{4, 4, 0};
    // "NoSlip_Isothermal" counts as a wall despite its capitals and its ending, so inlet becomes
    // 0. The wall boundary has no record and keeps 0 by its name.
    QTest::newRow("noslip of any case is a wall")
        << QByteArray("--bc\n\t-name inlet\n\t-type NoSlip_Isothermal\n") << QList<qint64>{0, 4, 0};
    // A record outweighs the name in both directions: wall turns into 4 through "symmetry", side
    // into 0 through "ablating-WALL", and inlet without a record stays 4.
    QTest::newRow("the echo's type over the name")
        << QByteArray("--bc\n\t-name wall\n\t-type symmetry\n--bc\n\t-name side\n\t-type ablating-WALL\n")
        << QList<qint64>{4, 0, 4};
    // Side ends as 4 from "axis", the second of its two records.
    QTest::newRow("a later record of a name wins")
        << QByteArray("--bc\n\t-name side\n\t-type impermeable\n--bc\n\t-name side\n\t-type axis\n")
        << QList<qint64>{4, 4, 0};
}

void TestFenroAnalysis::wallsFromEcho()
{
    QFETCH(QByteArray, records);
    QFETCH(QList<qint64>, types);
    QVERIFY(WriteEcho(records));
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("plot/plot-t1.cgns")), 1));
    // The layout makes this a run with one step, so no question is asked and the boundaries come
    // from this one file.
    QVERIFY(FenroResultFixture::WriteLayout(Path(QStringLiteral("plot/plot-t1.fvlayout")), {"plot-t1.cgns"}));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    const CFenroUnsBlock *block = Block(0);
    QVERIFY(block);
    QCOMPARE(FenroAnalysisBCNames(block), (QStringList{"inlet", "side", "wall"}));
    QList<qint64> found;
    for (qint64 id : block->GetBCIds()) {
        found.append(block->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), 0));
        // Every boundary shows the Fenro types; the walls are shown.
        const QList<CUnstructuredBCSelectable *> shown = block->GetBCSelectables(kFenroAnalysisViewer, id);
        // The size is checked before first() is called, which must not be used on an empty list.
        QCOMPARE(shown.size(), 1);
        QVERIFY(dynamic_cast<CFenroBCSelectable *>(shown.first()));
    }
    QCOMPARE(found, types);
}

void TestFenroAnalysis::logItems()
{
    // Four records: one with name and prefix, one without a name, one whose folder does not exist
    // and one without a prefix. The last two must add nothing and raise no message.
    QVERIFY(WriteEcho("--log\n\t-name convergence\n\t-prefix ./log/convergence\n"
                      "--log\n\t-prefix ./log/heating.dat\n"
                      "--log\n\t-name Gone\n\t-prefix ./nowhere/gone\n"
                      "--log\n\t-name Nothing\n"));
    QVERIFY(WriteBytes(Path(QStringLiteral("log/convergence.log")), FenroResultFixture::LogTable({1.0, 0.5, 0.25})));
    // The prefix "convergence" covers each file whose name begins with it, so this one becomes an
    // item of its own, with the same item name and its own two rows.
    QVERIFY(WriteBytes(Path(QStringLiteral("log/convergence.log.1")), FenroResultFixture::LogTable({2.0, 1.5})));
    // Another case: not one of the prefix's files.
    QVERIFY(WriteBytes(Path(QStringLiteral("log/Convergence.old")), FenroResultFixture::LogTable({9.0})));
    QVERIFY(WriteBytes(Path(QStringLiteral("log/heating.dat")), FenroResultFixture::LogTable({3.0})));
    // Without a result the analysis would fail and no logs would be added at all.
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("plot/heat.cgns")), 1));

    QVERIFY(m_simulation->AnalyzeResultFolder(m_dir->path(), true));

    // Keyed by file name, so the comparison does not depend on the order in which the items were
    // added.
    QMap<QString, QPair<QString, int>> logs; // file name -> (item name, rows)
    for (CItem *item : m_simulation->GetItemsOfKind(CFenroSimulation::kLogKind)) {
        const auto *log = dynamic_cast<CFenroLogItem *>(item);
        QVERIFY(log);
        // The prefixes in the echo are relative, but an item has to store the full path, as
        // nothing changes the working directory to the run's.
        QVERIFY(QFileInfo(log->GetLogFileName()).isAbsolute());
        logs.insert(QFileInfo(log->GetLogFileName()).fileName(), {log->GetNamePart(0), log->GetLogRowCount()});
    }
    QMap<QString, QPair<QString, int>> expected;
    expected.insert(QStringLiteral("convergence.log"), {QStringLiteral("convergence"), 3});
    expected.insert(QStringLiteral("convergence.log.1"), {QStringLiteral("convergence"), 2});
    // The record has no name, so the item takes that of its file without the extension.
    expected.insert(QStringLiteral("heating.dat"), {QStringLiteral("heating"), 1});
    QCOMPARE(logs, expected);
    QVERIFY(Asked().isEmpty());
}

// As the test class lives in this source file, its moc output is included below it.
QTEST_MAIN(TestFenroAnalysis)
#include "tst_fenroanalysis.moc"
