// Kelvo run directories in the program's main window (scripted questions
// and menus, run directories written by the stand-in solver): "Analyze..."
// opening one as a simulation, the reload that reads the steps written
// since or rebuilds everything while keeping views, data filters and
// charts and then offers the display files, a reload that fails, and a run
// followed while it goes on.

#include "../../core/analysisstoredoubles.h"
#include "kelvowindowfixture.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace
{
const QString kRunDirSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
// Used for the live preferences and again by SavedRecentDirectory for the stored ones, so both
// look at the same entry.
const QString kRunDirRecentKey = QStringLiteral("IO.RecentDirectory");
// The line the scripted runner's transcript gets for the reload menu: both entries in menu order,
// parted by a bar. Tests compare it whole, so a renamed or reordered entry shows up here.
const QString kRunDirMenu = QStringLiteral("menu: Load additional transient data|Reload all simulations' data");
constexpr int kRunDirWaitMs = 60000;
// Viewer id with no pane of its own in the window. cleanup() removes it after every test, whether
// or not the test added it.
constexpr qint64 kRunDirSecondViewer = 4711;

// Keeps every file question it is asked, then answers from the queue.
class CRunDirPromptService : public CScriptedPromptService
{
public:
    // The request is stored before the base class answers, so it is kept even when the queue is
    // empty. Tests need the whole request because they check the mode and the start directory as
    // well as the title.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        fileRequests.append(request);
        return CScriptedPromptService::AskFiles(request);
    }
    QList<SPromptFiles> fileRequests;
};

QProcessEnvironment RunDirFakeEnvironment(int iterations, int intervalMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FAKEKELVO_RECORD"));
    environment.remove(QStringLiteral("FAKEKELVO_ERROR_CELL"));
    environment.insert(QStringLiteral("FAKEKELVO_ITERATIONS"), QString::number(iterations));
    environment.insert(QStringLiteral("FAKEKELVO_INTERVAL_MS"), QString::number(intervalMs));
    return environment;
}

// A fresh run gives "-f input_file -parallel 1 1"; a continued one has "-sim load ./restart/" in
// the middle. The paths are relative, so the process must be started with the run directory as its
// working directory.
QStringList RunDirFakeArguments(bool continued)
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("input_file")};
    if (continued)
        arguments += QStringList{QStringLiteral("-sim"), QStringLiteral("load"), QStringLiteral("./restart/")};
    return arguments + QStringList{QStringLiteral("-parallel"), QStringLiteral("1"), QStringLiteral("1")};
}

// The steps of which both outputs, grid and functions, are written whole.
int RunDirStepFiles(const QString &directory)
{
    const QDir run(directory);
    // The smaller count wins: with three .xyzb files and two .nam files the result is 2, because
    // the third step still lacks its function file. A directory that does not exist lists nothing
    // and gives 0.
    return qMin(run.entryList({QStringLiteral("*.xyzb")}, QDir::Files).size(),
                run.entryList({QStringLiteral("*.nam")}, QDir::Files).size());
}

// Per zone of the simulation, its name, whether it is shown in the viewer
// and how it is drawn.
QStringList RunDirLook(const CKelvoSimulation &simulation, qint64 viewerId)
{
    QStringList look;
    // The entries follow the order in which the simulation lists its zones, so two looks are equal
    // only if the zones also come in the same order.
    for (const CItem *zone : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        // Visibility and display type belong to a zone's selectable in one viewer, which is why
        // the same zone can give different entries for two viewers. A zone without one there is
        // listed as "none" instead of being dropped, so the list keeps its length.
        const ISelectable *selectable = zone->GetSelectable(viewerId);
        if (!selectable) {
            look.append(QStringLiteral("%1 none").arg(zone->GetNamePart(0)));
            continue;
        }
        // Gives entries such as "zone0 shown 2", the last part being the display type's number.
        look.append(QStringLiteral("%1 %2 %3")
                        .arg(zone->GetNamePart(0), selectable->IsVisible(false) ? QStringLiteral("shown")
                                                                                : QStringLiteral("hidden"))
                        .arg(selectable->GetDisplayType()));
    }
    return look;
}

// Replaces what the file held before. A short write counts as failure, so true means that every
// byte was accepted.
bool RunDirWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, the same as an empty file; callers have to notice
// it by what they then fail to find.
QByteArray RunDirReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestKelvoModuleRunDir : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void openRunDirectory_data();
    void openRunDirectory();
    void openRefused_data();
    void openRefused();
    void reloadChoices_data();
    void reloadChoices();
    void reloadRefused_data();
    void reloadRefused();
    void fullReloadKeepsEachViewersLook();
    void fullReloadOffersDisplayFilesOnceViewsAreBack();
    void failedReloadLeavesEverything_data();
    void failedReloadLeavesEverything();
    void secondReloadWhileTheFirstWaits();
    void closedWhileTheReloadWaits();
    void followsARunningSolver();

private:
    CKelvoModule *Module() const { return KelvoWindowFixture::Module(); }
    // Gives null both for an id without a simulation and for a simulation of another module. Tests
    // use the null to see that a simulation has been closed.
    CKelvoSimulation *Simulation(qint64 id) const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }
    // Asked of the window at each call, so it follows the active viewer instead of remembering the
    // one at start.
    qint64 Viewer() const { return m_window->GetActiveViewerId(); }
    // A run directory below the test's folder with the input file of a
    // two-zone simulation whose outputs are written at every step, or
    // else at the end and when the instruction file asks.
    QString PrepareRun(const QString &name, bool everyStep = true);
    // Has the running stand-in write one more step; false when it does not
    // within the wait.
    bool DumpStep(const QString &directory);
    // Runs the stand-in there to its end; continued goes on from its last
    // step.
    bool RunFake(const QString &directory, bool continued, int iterations);
    // A run directory with the stand-in run for the steps.
    QString WriteRun(const QString &name, int steps);
    // The run directory opened as a given path in the active viewer.
    CKelvoSimulation *Open(const QString &directory, qint64 *id);
    QString SavedRecentDirectory() const;
    // "Analyze..." → Kelvo in the window.
    bool Analyze();

    // Owns the main window for the whole run of the program; m_window only points into it and must
    // be cleared with it.
    std::unique_ptr<KelvoWindowFixture::CWindow> m_fixture;
    CMainWindow *m_window = nullptr;
    // Prompt::Install() gets a bare pointer and ownership stays here, so the service has to be
    // uninstalled before it is destroyed.
    std::unique_ptr<CRunDirPromptService> m_prompts;
    std::unique_ptr<CScriptedDialogRunner> m_menus;
    // Directs dialogs and menus to m_menus while it lives. It is declared after the runner and
    // reset before it, so it never outlives the object it refers to.
    std::unique_ptr<CDialogRunnerScope> m_menuScope;
    // Stands in for the stores of data filters and charts. Its filters and items stay null until a
    // reload hands them bytes, which lets tests tell "never reached" from "restored".
    std::unique_ptr<CRecordingAnalysisStoreDouble> m_stores;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The shapes written to m_gridFile. They also serve as the expected zone dimensions after a
    // run directory is opened.
    QVector<SP3dBlock> m_blocks;
    QString m_gridFile;
    // Every request DumpStep() has made in the current test. The instruction file is written from
    // the whole list each time.
    QStringList m_dumps;
};

void TestKelvoModuleRunDir::initTestCase()
{
    QVERIFY2(QFile::exists(kRunDirSolver), qPrintable(kRunDirSolver));
    InitializeUiResources();
    // The scripted service is in place before the window is built, so a question asked during
    // construction is answered by the script and does not block the run. init() replaces it for
    // each test.
    m_prompts = std::make_unique<CRunDirPromptService>();
    Prompt::Install(m_prompts.get());
    m_fixture = std::make_unique<KelvoWindowFixture::CWindow>();
    QVERIFY(m_fixture->IsValid());
    m_window = m_fixture->window.get();
}

void TestKelvoModuleRunDir::cleanupTestCase()
{
    m_window = nullptr;
    m_fixture.reset();
}

void TestKelvoModuleRunDir::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompts = std::make_unique<CRunDirPromptService>();
    Prompt::Install(m_prompts.get());
    m_menus = std::make_unique<CScriptedDialogRunner>();
    m_menuScope = std::make_unique<CDialogRunnerScope>(m_menus.get());
    // Two different texts, so that a mix-up of filters and charts in a reload would show in the
    // comparisons.
    m_stores = std::make_unique<CRecordingAnalysisStoreDouble>(QByteArrayLiteral("pressure along the chord"),
                                                               QByteArrayLiteral("lift chart"));
    // The first file question of a process picks its start directory differently from later ones.
    // Without this reset, the directory expected in openRunDirectory() would depend on which tests
    // ran before.
    FileQuestion::ResetFirstQuestion();
    // Clears what an earlier test or an earlier run of the program may have stored, so that each
    // test begins without a recent directory.
    CPreferences::Instance()->SetString(kRunDirRecentKey, QString(), QString());
    m_dumps.clear();
    // The blocks differ in every extent but none is repeated as a whole, 3x4x2 against 2x3x3, so
    // zones read in the wrong order fail the dimension check.
    m_blocks = {MakeP3dBlock(3, 4, 2, 11), MakeP3dBlock(2, 3, 3, 12)};
    m_gridFile = m_dir->filePath(QStringLiteral("zones.x"));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_gridFile, BuildPlot3D(variant, m_blocks)));
}

void TestKelvoModuleRunDir::cleanup()
{
    // Teardown goes from users to what they use: simulations are closed while the prompts, the
    // menus and the grid files still exist, and only then are those taken away.
    KelvoWindowFixture::CloseSimulations();
    CSimulationManager::Instance()->RemoveViewer(kRunDirSecondViewer);
    // Grids cached from this test's files are dropped before the directory holding the files is
    // deleted at the end.
    CGridManager::Instance()->ClearCaches();
    CPreferences::Instance()->SetString(kRunDirRecentKey, QString(), QString());
    m_stores.reset();
    // The scope goes before the runner it points to.
    m_menuScope.reset();
    m_menus.reset();
    // Uninstalled first, so that no pointer to the destroyed service remains behind.
    Prompt::Install(nullptr);
    m_prompts.reset();
    m_dir.reset();
}

// Builds a set-up simulation in the window, lets it write its run directory and closes it again,
// so that a test starts with files only. An empty string means failure at any of these steps.
QString TestKelvoModuleRunDir::PrepareRun(const QString &name, bool everyStep)
{
    // The cleaned path is what tests later compare with the simulation's "Directory" text,
    // character by character. The name may hold subdirectories, as in "runs/run12"; mkpath()
    // creates them all.
    const QString directory = QDir::cleanPath(m_dir->filePath(name));
    if (!QDir().mkpath(directory))
        return QString();
    const qint64 id = KelvoWindowFixture::ActiveSimulationWithZones(Viewer(), m_blocks, 2, m_gridFile, false);
    CKelvoSimulation *simulation = Simulation(id);
    if (!simulation)
        return QString();
    CSolver &solver = simulation->GetSolver();
    // With everyStep false the loop body never runs and the outputs keep their default settings;
    // followsARunningSolver() needs this so that steps appear only on request.
    for (qint64 output = 0; everyStep && output < solver.GetOutputCount(); ++output) {
        // Settings are addressed by the output's id, not by its index in the loop.
        const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(output));
        solver.SetInt64(base + QStringLiteral("WriteEvery"), 2, 1);
        solver.SetInt64(base + QStringLiteral("WriteEveryAmount"), 1, 1);
    }
    // The result is kept until after the closing below, so the helper simulation goes away even
    // when preparing fails.
    const bool prepared = simulation->PrepareRunDirectoryAt(directory);
    CSimulationManager::Instance()->CloseSimulationInViewer(id, Viewer());
    // Objects given to deleteLater() live until the event loop handles them. Handling them here
    // makes sure the helper simulation is gone before the test lists the simulations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return prepared ? directory : QString();
}

bool TestKelvoModuleRunDir::RunFake(const QString &directory, bool continued, int iterations)
{
    QProcess fake;
    fake.setProcessEnvironment(RunDirFakeEnvironment(iterations, 0));
    fake.setWorkingDirectory(directory);
    fake.start(kRunDirSolver, RunDirFakeArguments(continued));
    // False on a timeout and also when the program could not be started. The second wait after
    // kill() collects the process before its QProcess is destroyed.
    if (!fake.waitForFinished(kRunDirWaitMs)) {
        fake.kill();
        fake.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is checked separately.
    // The solver's error output goes to the test log, since the caller sees only false.
    if (fake.exitStatus() != QProcess::NormalExit || fake.exitCode() != 0) {
        qWarning("%s", fake.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool TestKelvoModuleRunDir::DumpStep(const QString &directory)
{
    // Counted before the request is written; a step finished right after the write would otherwise
    // be taken as an old one and the wait would run out.
    const int written = RunDirStepFiles(directory);
    // The stand-in obeys a file that changed: each request differs from
    // the one before.
    m_dumps.append(QStringLiteral("p3d\n"));
    // The file grows with each request: first "p3d", then "p3d" twice, and so on. Writing the same
    // single line again would leave the contents unchanged.
    if (!RunDirWriteFile(QDir(directory).filePath(QStringLiteral("kelvo.ins")), m_dumps.join(QString()).toLatin1()))
        return false;
    // qWaitFor() keeps handling events between its polls, so the window stays alive meanwhile. The
    // count rises only when both files of the step are there.
    if (!QTest::qWaitFor([&]() { return RunDirStepFiles(directory) > written; }, kRunDirWaitMs))
        return false;
    // One request must give exactly one step. A run that also writes steps by itself is caught
    // here instead of upsetting the step counts later in the test.
    return RunDirStepFiles(directory) == written + 1;
}

// The solver is started only if the directory could be prepared. An empty string reports failure
// of either part.
QString TestKelvoModuleRunDir::WriteRun(const QString &name, int steps)
{
    const QString directory = PrepareRun(name);
    return !directory.isEmpty() && RunFake(directory, false, steps) ? directory : QString();
}

// Sets the id even when opening fails and the result is null. The path is passed in, so no
// directory question is asked.
CKelvoSimulation *TestKelvoModuleRunDir::Open(const QString &directory, qint64 *id)
{
    *id = Module()->OpenSolutionDirectory(directory, -1);
    CKelvoSimulation *simulation = Simulation(*id);
    if (simulation)
        CSimulationManager::Instance()->SetActiveSimulation(Viewer(), *id);
    // Whatever was asked during opening is forgotten, so that tests can count only the prompts of
    // the reload that follows.
    m_prompts->ClearTranscript();
    return simulation;
}

QString TestKelvoModuleRunDir::SavedRecentDirectory() const
{
    // A separate object loaded from storage, not the shared instance. It shows that the directory
    // was really saved and would be there at the next start of the program.
    CPreferences saved;
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    return saved.GetString(kRunDirRecentKey, QString());
}

// Finds the entry by its text and triggers it. True only says that the entry existed; whether a
// simulation was opened is for the caller to check. Answers to the questions it raises must be
// queued beforehand.
bool TestKelvoModuleRunDir::Analyze()
{
    QToolButton *button = m_window->GetAnalyzeButton();
    if (!button)
        return false;
    for (QAction *action : button->actions()) {
        if (action->text().contains(QStringLiteral("Kelvo"), Qt::CaseInsensitive)) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// "recent" names a directory below the test's folder; "gone" is one that is stored as recent but
// no longer exists. In the last row a recent directory exists but must not matter, because no
// question is asked.
void TestKelvoModuleRunDir::openRunDirectory_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("recent");
    QTest::addColumn<bool>("recentOffered");

    QTest::newRow("asked, no recent directory") << true << QString() << false;
    QTest::newRow("asked, recent directory offered") << true << QStringLiteral("earlier") << true;
    QTest::newRow("asked, stale recent directory") << true << QStringLiteral("gone") << false;
    QTest::newRow("given") << false << QStringLiteral("earlier") << false;
}

void TestKelvoModuleRunDir::openRunDirectory()
{
    QFETCH(bool, asked);
    QFETCH(QString, recent);
    QFETCH(bool, recentOffered);
    // Nested on purpose: the simulation is to be named after the last part of the path only, here
    // "run12-Kelvo".
    const QString directory = WriteRun(QStringLiteral("runs/run12"), 3);
    QVERIFY(!directory.isEmpty());
    QString recentPath;
    if (!recent.isEmpty()) {
        recentPath = QDir::cleanPath(m_dir->filePath(recent));
        QVERIFY(QDir().mkpath(recentPath));
        // The directory is created and then removed, leaving a stored path that points nowhere.
        if (recent == QLatin1String("gone"))
            QVERIFY(QDir(recentPath).removeRecursively());
        CPreferences::Instance()->SetString(kRunDirRecentKey, recentPath, QString());
    }
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();
    if (asked) {
        // The trailing slash must not survive: the "Directory" setting, the tool tip and the
        // recent directory are all compared below with the path without it.
        m_prompts->QueueFiles({directory + QLatin1Char('/')});
        QVERIFY(Analyze());
    } else {
        const qint64 id = Module()->OpenSolutionDirectory(directory + QLatin1Char('/'), -1);
        QVERIFY(id >= 0);
        CSimulationManager::Instance()->SetActiveSimulation(Viewer(), id);
    }

    const QList<qint64> after = CSimulationManager::Instance()->GetSimulationIds();
    QCOMPARE(after.size(), before.size() + 1);
    // Relies on the manager listing the newest simulation last; the size check before it shows
    // that exactly one was added.
    const qint64 id = after.last();
    QCOMPARE(CSimulationManager::Instance()->GetActiveSimulationId(Viewer()), id);
    CKelvoSimulation *simulation = Simulation(id);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetName(), QStringLiteral("run12-Kelvo"));
    QCOMPARE(simulation->GetMode(), CKelvoSimulation::kAnalysisMode);
    QCOMPARE(simulation->GetString(QStringLiteral("Directory"), QString()), directory);
    QCOMPARE(simulation->GetToolTip(), directory);
    QVERIFY(!QApplication::overrideCursor());

    // The zones with their grids, and one time step per step written.
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    for (int z = 0; z < zones.size(); ++z) {
        auto *zone = dynamic_cast<CZone *>(zones.at(z));
        QVERIFY(zone);
        QCOMPARE(zone->GetDimensions(), IVector3D(m_blocks.at(z).i, m_blocks.at(z).j, m_blocks.at(z).k));
        // Fetching a grid shows that the files can be read, not just that zones exist. Each grid
        // obtained is given back through DisposeGrid().
        IGrid *grid = CGridManager::Instance()->GetGrid(id, zone->GetItemId(), zone->GetSecondaryKey(),
                                                         simulation->GetTimeAtStep(1.0));
        QVERIFY(grid);
        CGridManager::Instance()->DisposeGrid(grid);
    }
    QCOMPARE(simulation->GetTimeStepCount(), qint64(RunDirStepFiles(directory)));
    // The equality alone would also hold for a directory with no steps, 0 against 0, so a lower
    // limit from the three iterations is checked too.
    QVERIFY(simulation->GetTimeStepCount() >= 3);

    QCOMPARE(CPreferences::Instance()->GetString(kRunDirRecentKey, QString()), directory);
    // The shared instance was checked on the line before; this one checks the stored copy.
    QCOMPARE(SavedRecentDirectory(), directory);
    QCOMPARE(m_prompts->fileRequests.size(), asked ? 1 : 0);
    if (asked) {
        const SPromptFiles &request = m_prompts->fileRequests.first();
        QCOMPARE(request.mode, PromptFile_Directory);
        QCOMPARE(request.title, QStringLiteral("Select KELVO solution directory"));
        // Without a recent directory the first question of the process
        // opens in the working directory.
        QCOMPARE(request.directory, recentOffered ? recentPath : QDir::currentPath());
    }
}

// An empty title stands for a refusal without a message. The transcript then holds only the
// directory question, otherwise the question and the error.
void TestKelvoModuleRunDir::openRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");

    QTest::newRow("cancelled") << "cancelled" << QString();
    QTest::newRow("no echo") << "no echo" << QStringLiteral("Analyze Error");
    QTest::newRow("closed while the cursor waits") << "closed" << QString();
}

void TestKelvoModuleRunDir::openRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    const QString directory = WriteRun(QStringLiteral("run7"), 1);
    QVERIFY(!directory.isEmpty());
    const QString recent = QDir::cleanPath(m_dir->filePath(QStringLiteral("recent")));
    QVERIFY(QDir().mkpath(recent));
    // A known value that no row opens, so any change to the recent directory by a refused opening
    // is noticed.
    CPreferences::Instance()->SetString(kRunDirRecentKey, recent, QString());
    if (kind == QLatin1String("no echo"))
        QVERIFY(QFile::remove(QDir(directory).filePath(QStringLiteral("global.log"))));
    // The cancelled row leaves the queue empty, which the scripted service answers like a user who
    // chose nothing.
    if (kind != QLatin1String("cancelled"))
        m_prompts->QueueFiles({directory});
    CSimulationManager *manager = CSimulationManager::Instance();
    const QList<qint64> before = manager->GetSimulationIds();
    if (kind == QLatin1String("closed")) {
        // The tab goes while the wait cursor lets the event loop run.
        QTimer::singleShot(0, [manager, before, this]() {
            // Only simulations that were not there before are closed, so the timer hits just the
            // one being opened, whose id the test cannot know yet.
            for (qint64 id : manager->GetSimulationIds()) {
                if (!before.contains(id))
                    manager->CloseSimulationInViewer(id, Viewer());
            }
        });
    }

    // The empty path makes the module ask for a directory. For the "closed" row the timer set
    // above fires inside this call, once the event loop gets to run.
    QCOMPARE(Module()->OpenSolutionDirectory(QString(), -1), qint64(-1));

    // A closed simulation may still be waiting for its deferred deletion; that is carried out
    // before the list of ids is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(manager->GetSimulationIds(), before);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(CPreferences::Instance()->GetString(kRunDirRecentKey, QString()), recent);
    const auto &asked = m_prompts->Transcript();
    QCOMPARE(asked.size(), title.isEmpty() ? 1 : 2);
    if (!title.isEmpty()) {
        QCOMPARE(asked.last().title, title);
        QCOMPARE(asked.last().icon, PromptIcon_Critical);
        QVERIFY2(asked.last().text.contains(QStringLiteral("global.log")), qPrintable(asked.last().text));
    }
}

// "result" is what the menu call returns and "grows" whether the new steps must be in the
// simulation afterwards. With a single step held there is no choice to offer, so the first row
// expects a full reload without a menu.
void TestKelvoModuleRunDir::reloadChoices_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("grows");

    QTest::newRow("one step: full, unasked") << 1 << QString() << true << true;
    QTest::newRow("several: dismissed") << 3 << QString() << false << false;
    QTest::newRow("several: additional") << 3 << QStringLiteral("Load additional transient data") << true << true;
    QTest::newRow("several: full") << 3 << QStringLiteral("Reload all simulations' data") << true << true;
}

void TestKelvoModuleRunDir::reloadChoices()
{
    QFETCH(int, steps);
    QFETCH(QString, entry);
    QFETCH(bool, result);
    QFETCH(bool, grows);
    const QString directory = WriteRun(QStringLiteral("run"), steps);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    CKelvoSimulation *simulation = Open(directory, &id);
    QVERIFY(simulation);
    const qint64 held = simulation->GetTimeStepCount();
    QCOMPARE(held, qint64(RunDirStepFiles(directory)));
    const QVector<qint64> zoneIds = simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind);
    // The solver goes on for two steps.
    QVERIFY(RunFake(directory, true, 2));
    // The continued run adds to the files already there: with 3 steps held, 5 must now lie in the
    // directory while the open simulation still knows 3.
    QCOMPARE(RunDirStepFiles(directory), int(held) + 2);
    // Without a queued entry the scripted menu counts as dismissed.
    if (!entry.isEmpty())
        m_menus->QueueMenuEntry(entry);

    QCOMPARE(Module()->CreateTransientDataMenu(id), result);

    QCOMPARE(m_menus->Transcript(), steps > 1 ? QStringList{kRunDirMenu} : QStringList());
    QCOMPARE(m_menus->PendingSteps(), 0);
    QVERIFY(!QApplication::overrideCursor());
    // The same object as before: a full reload rebuilds the contents inside the simulation and
    // does not replace it, so pointers to the simulation itself stay usable.
    QCOMPARE(Simulation(id), simulation);
    QCOMPARE(simulation->GetTimeStepCount(), grows ? held + 2 : held);
    // Only the number of zones is compared, not their ids, so the test does not require that a
    // rebuilt zone keeps its id.
    QCOMPARE(simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind).size(), zoneIds.size());
    // Only a full reload goes through the data filters and charts.
    const bool full = result && entry != QLatin1String("Load additional transient data");
    QCOMPARE(m_stores->filters, full ? QByteArrayLiteral("pressure along the chord") : QByteArray());
    QCOMPARE(m_stores->items, full ? QByteArrayLiteral("lift chart") : QByteArray());
    if (grows) {
        // The new steps' grids are there to be read.
        const CItem *zone = simulation->GetItemsOfKind(CKelvoItem::kZoneKind).first();
        IGrid *grid = CGridManager::Instance()->GetGrid(id, zone->GetItemId(), zone->GetSecondaryKey(),
                                                         simulation->GetTimeAtStep(double(held + 2)));
        QVERIFY(grid);
        CGridManager::Instance()->DisposeGrid(grid);
    }
}

void TestKelvoModuleRunDir::reloadRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("set-up simulation") << "set-up";
    QTest::newRow("no simulation") << "none";
}

void TestKelvoModuleRunDir::reloadRefused()
{
    QFETCH(QString, kind);
    // An id that belongs to no simulation, used as it is by the "no simulation" row.
    qint64 id = 987654;
    if (kind == QLatin1String("set-up")) {
        id = KelvoWindowFixture::ActiveSimulationWithZones(Viewer(), m_blocks, 1, m_gridFile, false);
        QVERIFY(id >= 0);
    }
    // The saved bytes cover the whole set-up simulation. Comparing them at the end shows that the
    // refusal changed nothing in it.
    const QByteArray before = Simulation(id) ? Simulation(id)->Save() : QByteArray();

    QVERIFY(!Module()->CreateTransientDataMenu(id));

    QVERIFY(m_menus->Transcript().isEmpty());
    QVERIFY(m_prompts->Transcript().isEmpty());
    // Tests for null, not for empty: null means the filter store was never touched.
    QVERIFY(m_stores->filters.isNull());
    if (Simulation(id))
        QCOMPARE(Simulation(id)->Save(), before);
}

void TestKelvoModuleRunDir::fullReloadKeepsEachViewersLook()
{
    const QString directory = WriteRun(QStringLiteral("run"), 2);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    CKelvoSimulation *simulation = Open(directory, &id);
    QVERIFY(simulation);
    CSimulationManager *manager = CSimulationManager::Instance();
    // The simulation is now in two viewers at once, so the reload has two separate looks to keep.
    manager->AddSimulationToViewer(id, kRunDirSecondViewer, -1);
    const QList<qint64> viewers{Viewer(), kRunDirSecondViewer};
    QCOMPARE(manager->GetViewersOfSimulation(id).size(), 2);
    // Each pane shows another zone, the second one in wireframe.
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    for (int v = 0; v < viewers.size(); ++v) {
        for (int z = 0; z < zones.size(); ++z) {
            ISelectable *selectable = zones.at(z)->GetSelectable(viewers.at(v));
            QVERIFY(selectable);
            // Zone index against viewer index: the first viewer shows only zone0 and the second
            // only zone1. A reload that copied one viewer's look to the other would be caught.
            selectable->SetVisible(z == v, false);
            if (v == 1)
                selectable->SetDisplayType(1, false);
        }
    }
    const QStringList looks[2] = {RunDirLook(*simulation, viewers.at(0)), RunDirLook(*simulation, viewers.at(1))};
    // Pins down the starting looks as text, so that the comparison after the reload cannot pass
    // just because both viewers look alike.
    QCOMPARE(looks[0], (QStringList{QStringLiteral("zone0 shown 2"), QStringLiteral("zone1 hidden 2")}));
    QCOMPARE(looks[1], (QStringList{QStringLiteral("zone0 hidden 1"), QStringLiteral("zone1 shown 1")}));
    QVERIFY(RunFake(directory, true, 2));
    m_menus->QueueMenuEntry(QStringLiteral("Reload all simulations' data"));

    QVERIFY(Module()->CreateTransientDataMenu(id));

    QCOMPARE(simulation->GetTimeStepCount(), qint64(4));
    // Fetched again because the pointers in "zones" may refer to items the reload has replaced.
    const QList<CItem *> reloaded = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(reloaded.size(), 2);
    for (int v = 0; v < viewers.size(); ++v) {
        QCOMPARE(RunDirLook(*simulation, viewers.at(v)), looks[v]);
    }
    // The filters and charts each go back to the views they were in.
    QCOMPARE(m_stores->filters, QByteArrayLiteral("pressure along the chord"));
    // Viewers are passed as an old and a new list. A reload leaves the viewers in place, so both
    // lists must match the manager's own.
    QCOMPARE(m_stores->oldViewers, manager->GetViewerIds());
    QCOMPARE(m_stores->newViewers, manager->GetViewerIds());
    QCOMPARE(m_stores->filterVersion, 1.7);
    QCOMPARE(m_stores->items, QByteArrayLiteral("lift chart"));
    QCOMPARE(m_stores->itemVersion, 1.7);
}

void TestKelvoModuleRunDir::fullReloadOffersDisplayFilesOnceViewsAreBack()
{
    const QString directory = WriteRun(QStringLiteral("run"), 2);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    CKelvoSimulation *simulation = Open(directory, &id);
    QVERIFY(simulation);
    // The user's look: the first zone hidden, the second in wireframe.
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    // Both zones are set away from the look other tests find after opening, so views that were
    // merely reset would not pass.
    zones.at(0)->GetSelectable(Viewer())->SetVisible(false, false);
    zones.at(1)->GetSelectable(Viewer())->SetVisible(true, false);
    zones.at(1)->GetSelectable(Viewer())->SetDisplayType(1, false);
    const QStringList look = RunDirLook(*simulation, Viewer());
    QCOMPARE(look, (QStringList{QStringLiteral("zone0 hidden 2"), QStringLiteral("zone1 shown 1")}));
    // A display file in the run directory is what brings up the dialog; in reloadChoices(), which
    // has none, the transcript ends with the menu.
    QVERIFY(RunDirWriteFile(QDir(directory).filePath(QStringLiteral("2026-03-01~09-00-00~analyze.disp")),
                            QByteArrayLiteral(R"({"version": 1.0, "viewportDisp": {"meshBlocks": []}})")));
    UiDialogRegistration::RegisterDialogs();
    m_menus->QueueMenuEntry(QStringLiteral("Reload all simulations' data"));
    QStringList lookWhenOffered;
    // Starts with the value that fails the test, so the check also fails if the dialog never
    // appears.
    bool waitCursorWhenOffered = true;
    // Runs at the moment the dialog would open, in the middle of the reload call, and records what
    // the user would see then. Rejecting it means no display file is applied, so the look must
    // still be the same at the end.
    m_menus->QueueDialog([&](QDialog &) {
        lookWhenOffered = RunDirLook(*simulation, Viewer());
        waitCursorWhenOffered = QApplication::overrideCursor() != nullptr;
        return int(QDialog::Rejected);
    });

    QVERIFY(Module()->CreateTransientDataMenu(id));

    // The order matters: the menu comes first and the display file question follows the reload.
    QCOMPARE(m_menus->Transcript(), (QStringList{kRunDirMenu, QStringLiteral("dialog: Select Display File")}));
    // The choice was made against the view as the user left it.
    QCOMPARE(lookWhenOffered, look);
    QVERIFY(!waitCursorWhenOffered);
    QCOMPARE(RunDirLook(*simulation, Viewer()), look);
}

void TestKelvoModuleRunDir::failedReloadLeavesEverything_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("echo gone") << "gone" << QStringLiteral("global.log not found");
    QTest::newRow("malformed boundary condition") << "malformed"
                                                  << QStringLiteral("Failed to extract boundary condition data");
}

void TestKelvoModuleRunDir::failedReloadLeavesEverything()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // A single step makes the reload a full one without a menu, so nothing needs to be queued and
    // only the error reaches the prompts.
    const QString directory = WriteRun(QStringLiteral("run"), 1);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    CKelvoSimulation *simulation = Open(directory, &id);
    QVERIFY(simulation);
    // Items read back from bytes keep their grid file also as the relative
    // name: the state a rollback gives, taken as the start.
    QVERIFY(simulation->RestoreItemsAndSolver(simulation->SaveItemsAndSolver()));
    // Taken only after the restore, which may have replaced the items.
    ISelectable *shown = simulation->GetItemsOfKind(CKelvoItem::kZoneKind).first()->GetSelectable(Viewer());
    QVERIFY(shown);
    shown->SetVisible(true, false);
    const QByteArray items = simulation->SaveItemsAndSolver();
    const QStringList look = RunDirLook(*simulation, Viewer());
    const qint64 steps = simulation->GetTimeStepCount();
    const double time = simulation->GetTimeAtStep(1.0);
    const QString echoPath = QDir(directory).filePath(QStringLiteral("global.log"));
    if (kind == QLatin1String("gone")) {
        QVERIFY(QFile::remove(echoPath));
    } else {
        // A boundary condition whose range runs backwards.
        QByteArray echo = RunDirReadFile(echoPath);
        // Finds the zone header and then the end of its line, so the text goes in at the start of
        // the following line. A header that is missing from an empty file gives -1 and stops the
        // test here.
        const int at = echo.indexOf('\n', echo.indexOf("# zone size:"));
        QVERIFY(at >= 0);
        echo.insert(at + 1, "# jmax; i=3,1; noslip\n");
        QVERIFY(RunDirWriteFile(echoPath, echo));
    }

    QVERIFY(!Module()->CreateTransientDataMenu(id));

    QCOMPARE(Simulation(id), simulation);
    QVERIFY(!QApplication::overrideCursor());
    // Equal bytes mean that items and solver settings are back exactly as they were, not just that
    // the number of zones is right.
    QCOMPARE(simulation->SaveItemsAndSolver(), items);
    QCOMPARE(RunDirLook(*simulation, Viewer()), look);
    QCOMPARE(simulation->GetTimeStepCount(), steps);
    QCOMPARE(simulation->GetTimeAtStep(1.0), time);
    // The zones read their grids again.
    for (CItem *zone : simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        // Uses the time noted before the failed reload, so it also shows that the old time still
        // leads to a readable grid.
        IGrid *grid = CGridManager::Instance()->GetGrid(id, zone->GetItemId(), zone->GetSecondaryKey(), time);
        QVERIFY(grid);
        CGridManager::Instance()->DisposeGrid(grid);
    }
    // Filters and charts are handed back on the failing path too; leaving that out would lose them
    // although the simulation survives.
    QCOMPARE(m_stores->filters, QByteArrayLiteral("pressure along the chord"));
    QCOMPARE(m_stores->items, QByteArrayLiteral("lift chart"));
    const auto &asked = m_prompts->Transcript();
    // One message for one failure: Open() cleared the transcript, so anything more would come from
    // the reload.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QVERIFY2(asked.first().text.contains(message), qPrintable(asked.first().text));
}

void TestKelvoModuleRunDir::secondReloadWhileTheFirstWaits()
{
    const QString directory = WriteRun(QStringLiteral("run"), 1);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    QVERIFY(Open(directory, &id));
    // Three states: -1 if the timer never fired, 0 if the inner reload was refused and 1 if it was
    // accepted. The check for 0 therefore also proves that the inner call took place.
    int inner = -1;
    int innerFilters = -1;
    // Asked for again while the first reload's wait cursor runs the loop.
    QTimer::singleShot(0, [this, id, &inner, &innerFilters]() {
        innerFilters = m_stores->filters.isNull() ? 0 : 1;
        inner = Module()->CreateTransientDataMenu(id) ? 1 : 0;
    });

    QVERIFY(Module()->CreateTransientDataMenu(id));

    QCOMPARE(inner, 0);
    // The refused one ran before the first had read anything.
    QCOMPARE(innerFilters, 0);
    QVERIFY(!QApplication::overrideCursor());
    // Once done, it can be asked again.
    QVERIFY(Module()->CreateTransientDataMenu(id));
}

void TestKelvoModuleRunDir::closedWhileTheReloadWaits()
{
    const QString directory = WriteRun(QStringLiteral("run"), 1);
    QVERIFY(!directory.isEmpty());
    qint64 id = -1;
    QVERIFY(Open(directory, &id));
    // Closes the simulation from inside the reload's own wait. After that wait the module has to
    // look the simulation up again and not go on with a pointer it already holds.
    QTimer::singleShot(0, [this, id]() { CSimulationManager::Instance()->CloseSimulationInViewer(id, Viewer()); });

    QVERIFY(!Module()->CreateTransientDataMenu(id));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Simulation(id));
    // Null shows that the reload gave up before it came to filters and charts.
    QVERIFY(m_stores->filters.isNull());
    QVERIFY(!QApplication::overrideCursor());
}

void TestKelvoModuleRunDir::followsARunningSolver()
{
    // Passing false leaves writing to requests, so the number of steps at each point of the test
    // is exactly known.
    const QString directory = PrepareRun(QStringLiteral("live"), false);
    QVERIFY(!directory.isEmpty());
    QProcess fake;
    // Far more iterations than the test needs, with a pause between them, so that the run is ended
    // by the "stop" request further down and not by reaching its last step.
    fake.setProcessEnvironment(RunDirFakeEnvironment(100000, 20));
    fake.setWorkingDirectory(directory);
    fake.start(kRunDirSolver, RunDirFakeArguments(false));
    QVERIFY(fake.waitForStarted(kRunDirWaitMs));
    // A failing QVERIFY returns from the function at once; the guard then still ends the solver.
    // After the regular stop the process is no longer running and the guard does nothing.
    const auto stopFake = qScopeGuard([&fake]() {
        if (fake.state() != QProcess::NotRunning) {
            fake.kill();
            fake.waitForFinished();
        }
    });
    // The echo file must exist before the directory can be opened; the openRefused() row without
    // it ends in an error.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(directory).filePath(QStringLiteral("global.log"))), kRunDirWaitMs);
    QVERIFY(DumpStep(directory));
    QVERIFY(DumpStep(directory));

    // "Analyze..." while the solver runs.
    m_prompts->QueueFiles({directory});
    QVERIFY(Analyze());
    const qint64 id = CSimulationManager::Instance()->GetActiveSimulationId(Viewer());
    CKelvoSimulation *simulation = Simulation(id);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetMode(), CKelvoSimulation::kAnalysisMode);
    // Two steps were requested and two are read, although the solver is still running and has
    // computed more iterations than it has written.
    QCOMPARE(simulation->GetTimeStepCount(), qint64(2));
    ISelectable *shown = simulation->GetItemsOfKind(CKelvoItem::kZoneKind).last()->GetSelectable(Viewer());
    QVERIFY(shown);
    shown->SetVisible(true, false);
    const QStringList look = RunDirLook(*simulation, Viewer());
    // Zone0 was left as opening made it, zone1 was shown by the line above. This mixed look must
    // survive both kinds of reload below.
    QCOMPARE(look, (QStringList{QStringLiteral("zone0 hidden 2"), QStringLiteral("zone1 shown 2")}));

    // Two more steps written while the simulation is open.
    QVERIFY(DumpStep(directory));
    QVERIFY(DumpStep(directory));
    m_menus->QueueMenuEntry(QStringLiteral("Load additional transient data"));
    QVERIFY(Module()->CreateTransientDataMenu(id));
    // 2 steps held plus 2 written since. The additional load must not count the first two again.
    QCOMPARE(simulation->GetTimeStepCount(), qint64(4));
    QCOMPARE(RunDirLook(*simulation, Viewer()), look);

    // Stopped: the last step is written too.
    QVERIFY(RunDirWriteFile(QDir(directory).filePath(QStringLiteral("kelvo.ins")), "stop\n"));
    QVERIFY(fake.waitForFinished(kRunDirWaitMs));
    QCOMPARE(fake.exitCode(), 0);
    QCOMPARE(RunDirStepFiles(directory), 5);
    m_menus->QueueMenuEntry(QStringLiteral("Reload all simulations' data"));
    QVERIFY(Module()->CreateTransientDataMenu(id));
    QCOMPARE(simulation->GetTimeStepCount(), qint64(5));
    QCOMPARE(RunDirLook(*simulation, Viewer()), look);
    QCOMPARE(m_menus->Transcript(), (QStringList{kRunDirMenu, kRunDirMenu}));
    // Nothing asked but the directory, nothing refused.
    QCOMPARE(m_prompts->Transcript().size(), 1);
    QCOMPARE(m_prompts->Transcript().first().title, QStringLiteral("Select KELVO solution directory"));
}

QTEST_MAIN(TestKelvoModuleRunDir)
#include "tst_kelvomodulerundir.moc"
