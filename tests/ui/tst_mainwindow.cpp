/*
 * Exercises CMainWindow against recording doubles: windows are built on RecordingServices(), and
 * the fakes note their steps in one shared Journal(), whose string list the tests compare with the
 * expected order. Prompts and dialogs are answered from queues that a test fills before it calls
 * the window, so no call waits for a user. Stored window keys go through WindowSettings() into a
 * temporary directory, which lets one window write them and a second one read them back. The
 * journal, the settings, the preferences and the simulation manager outlive a single test, so
 * init() resets the first three and cleanup() empties the last.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/widgetmanager.h"
#include "ui/docks/terminaldockwidget.h"
#include "ui/docks/transformdatadock.h"
#include "ui/mainwindow/analysiswindow.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/tabwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// An accepted close has to store these three keys together; a refused close must leave all of them
// absent.
const QStringList kSettingsKeys{"mainwindowgeometry", "mainwindowstate", "mainwindowwindowedrect"};

// A simulation that has a question of its own before it closes and notes in
// the journal whether the window's keys were stored when it wrote its
// display file.
class CQuestioningSimulation : public CFakeSimulation
{
public:
    using CFakeSimulation::CFakeSimulation;
    // An empty question means the simulation has nothing to ask, so the close goes straight on to
    // the display file step.
    QString ConfirmClose() const override { return m_question; }
    // Looks at the settings at the moment of the call, so the order of writing and storing is kept
    // in the journal text itself. Only the geometry key is looked at.
    bool WriteDisplayFile(qint64) override
    {
        Journal().append(WindowSettings().contains(QStringLiteral("mainwindowgeometry"))
                             ? QStringLiteral("write %1 after keys").arg(m_name)
                             : QStringLiteral("write %1 before keys").arg(m_name));
        return true;
    }
    QString m_question;
};

// Lets shutdownOrder() see at which point of the teardown the window empties the store.
class CRecordingAnalyzeStore : public IAnalyzeItemStore
{
public:
    void RemoveAllItems() override { Journal().append(QStringLiteral("remove analysis items")); }
};

// Destroys objects released with deleteLater() at once. A test body does not return to the event
// loop between its steps, so without this call such objects would still exist when the test checks
// that they are gone.
void MainWindowFlushDeferredDeletes()
{
    // The null receiver stands for all objects, and the event type has to be named because
    // processEvents() leaves deferred deletions alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here, with init() and cleanup() around each
    // test. A slot ending in _data fills the table for its namesake, which then runs once for each
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void constructionOrder();
    void firstStart();
    void closeStoresGeometry();
    void closedMaximisedReopensMaximised();
    void invalidWindowedRectIsIgnored();
    void cancelledCloseKeepsWindow_data();
    void cancelledCloseKeepsWindow();
    void displayFilesWrittenBeforeKeys();
    void theme_data();
    void theme();
    void themeFiles();
    void updatePreferencesRedrawsAndAppliesShaders();
    void updatePreferencesThemeOnlyOnChange();
    void lineThickness_data();
    void lineThickness();
    void rejectedPreferencesChangeNothing();
    void docks_data();
    void docks();
    void dockRegisteredTwiceListedOnce();
    void closeBroadcast();
    void deletedSelectableReachesListeningDocks();
    void terminalRun();
    void statusMessageClipboard();
    void analyzeWindowToggle();
    void serviceDialogs_data();
    void serviceDialogs();
    void shutdownOrder();
    void secondWindowLetsGoOfItsParts();
    void shutdownThenDestroy();

private:
    // The caller owns the window, and destroying it also runs its shutdown. Tests that need the
    // window gone before their last checks therefore use reset() or an inner block.
    std::unique_ptr<CMainWindow> MakeWindow() { return std::make_unique<CMainWindow>(nullptr, RecordingServices()); }
    void CloseAllSimulations();

    // Has to live as long as the test object, since the settings paths and the installed services
    // point into its members.
    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    // Also held in the module registry; kept here so that init() can give the module a new dock
    // before each test.
    CJournalModule *m_dockModule = nullptr;
    // The window becomes the dock's parent and may destroy it. The guarded pointer then turns
    // null, and the delete in cleanup() does nothing.
    QPointer<CCountingDock> m_moduleDock;
};

void TestMainWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // setPath() works per format and does not affect QSettings objects that already exist, so both
    // formats are redirected before the first window is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);

    // Registry order differs from id order; id 12 is beyond the set-up loop.
    ModuleList &modules = GetModuleRegistry().Modules();
    // The journal comparison in constructionOrder() is exact, so a module registered earlier would
    // add entries and break it.
    QVERIFY(modules.isEmpty());
    m_dockModule = new CJournalModule(7, QStringLiteral("Seven"));
    modules << new CJournalModule(3, QStringLiteral("Three")) << new CJournalModule(0, QStringLiteral("Zero"))
            << m_dockModule << new CJournalModule(12, QStringLiteral("Twelve"));
}

// Everything here has to be in place before a test makes its window, because construction already
// reads the settings and the theme and takes the module's dock.
void TestMainWindow::init()
{
    Journal().clear();
    WindowSettings().clear();
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetInt64(QStringLiteral("GUI.Theme"), 0, 0);
    preferences->SetDouble(QStringLiteral("Display.LineThickness"), 2.0, 2.0);
    // The dock has no parent until a window registers it. Replacing the guarded list also drops
    // the pointer to the previous test's dock.
    m_moduleDock = new CCountingDock(QStringLiteral("ModuleDock"));
    m_dockModule->m_guardedDocks = {m_moduleDock.data()};
}

// The test's windows are local and already gone here. Simulations left behind are closed first,
// then pending deletions run, and only then is a dock deleted that no window took along.
void TestMainWindow::cleanup()
{
    CloseAllSimulations();
    MainWindowFlushDeferredDeletes();
    delete m_moduleDock.data();
}

void TestMainWindow::CloseAllSimulations()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

void TestMainWindow::constructionOrder()
{
    // Runs first: the modules are initialised once per process.
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // The registry holds 3, 0, 7, 12. Setup goes by ascending id and gives 0, 3, 7 without 12,
    // while initialisation follows the registry and gives 3, 0, 7, 12. The whole setup pass comes
    // before the first initialisation.
    QCOMPARE(Journal(), QStringList({"create programs", "setup 0", "setup 3", "setup 7", "init 3", "init 0",
                                     "init 7", "init 12", "panel reset"}));
    const QVector<CDockWidget *> &docks = window->GetRegisteredDocks();
    // Twelve docks of the window itself, at indices 0 to 11, plus the one from module 7, which is
    // appended after them.
    QCOMPARE(docks.size(), 13);
    QCOMPARE(docks.last(), m_moduleDock.data());
    QCOMPARE(m_moduleDock->parent(), window.get());
    // Once by the refresh for no active simulation, once by the closing of every dock.
    QCOMPARE(m_moduleDock->closes, 2);
    QCOMPARE(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow), window.get());
    // Construction alone does not show the window; tests that check the visibility of its parts
    // call ShowRestored() first.
    QVERIFY(!window->isVisible());
}

void TestMainWindow::firstStart()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    QVERIFY(window->isVisible());
    // init() has cleared the stored keys, so this is the built-in size. The same size is the
    // fallback for an unusable stored rectangle.
    QCOMPARE(window->size(), QSize(1093, 659));
    // The expected title contains the full version text, so it has to change together with the
    // title the window builds.
    QCOMPARE(window->windowTitle(), QStringLiteral("VORNA 2026.2.0-0"));
    QCOMPARE(window->GetOglViewers().size(), 1);
    IOglPane *pane = window->GetOglViewers().first();
    QCOMPARE(pane->GetPaneId(), qint64(1));
    QCOMPARE(pane->GetViewerId(), qint64(1));
    QCOMPARE(pane->GetViewNumber(), qint64(1));
    QVERIFY(pane->IsActive());
    QCOMPARE(window->GetRootSplitter()->widget(0), pane->Widget());

    const Ui_CMainWindow &form = window->Form();
    QCOMPARE(form.m_pSimulationTabList->count(), 1);
    // With no simulation the tab list is not empty but holds one placeholder tab.
    QCOMPARE(form.m_pSimulationTabList->tabText(0), QStringLiteral("No Simulation"));
    // The cast gives null unless the panel in the form is the fake one, so this also checks that
    // the window used the services it was given.
    auto *panel = dynamic_cast<CFakeItemPanel *>(form.m_pEmptyItemPanel);
    QVERIFY(panel);
    QVERIFY(!panel->isEnabled());
    QVERIFY(Journal().contains(QStringLiteral("panel reset")));
    QVERIFY(form.m_pSimulationItemPanel->isVisible());
    for (CDockWidget *dock : window->GetRegisteredDocks())
        QVERIFY2(!dock->isVisible(), qPrintable(dock->objectName()));
}

void TestMainWindow::closeStoresGeometry()
{
    std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    window->setGeometry(QRect(40, 50, 900, 600));
    QVERIFY(window->close());
    QSettings settings = WindowSettings();
    for (const QString &key : kSettingsKeys)
        QVERIFY2(settings.contains(key), qPrintable(key));
    // Compared with the geometry the window reports rather than the one requested, so a platform
    // that adjusts the request does not fail the test.
    QCOMPARE(settings.value(QStringLiteral("mainwindowwindowedrect")).toRect(), window->geometry());
    // With the first window gone, the next one can take its size only from the stored keys. Only
    // the size is compared afterwards, not the position.
    window.reset();

    const std::unique_ptr<CMainWindow> next = MakeWindow();
    QCOMPARE(next->geometry().size(), QSize(900, 600));
}

void TestMainWindow::closedMaximisedReopensMaximised()
{
    QRect normal;
    {
        // The inner block destroys this window before the second one is made; only the rectangle
        // in normal survives it.
        const std::unique_ptr<CMainWindow> window = MakeWindow();
        window->ShowRestored();
        window->setGeometry(QRect(30, 40, 800, 500));
        // Taken before maximising, because geometry() of a maximised window would give the
        // maximised rectangle.
        normal = window->geometry();
        window->showMaximized();
        QVERIFY(window->isMaximized());
        QVERIFY(window->close());
    }
    // The key must hold the windowed rectangle even though the window was maximised when it
    // closed; otherwise showNormal() on the next window would have nothing smaller to go back to.
    QCOMPARE(WindowSettings().value(QStringLiteral("mainwindowwindowedrect")).toRect(), normal);

    const std::unique_ptr<CMainWindow> next = MakeWindow();
    next->ShowRestored();
    QVERIFY(next->isMaximized());
    next->showNormal();
    QCOMPARE(next->geometry(), normal);
}

void TestMainWindow::invalidWindowedRectIsIgnored()
{
    // A width of -20 puts the right edge at 10 - 20 - 1 = -11, left of the left edge at 10, so
    // QRect::isValid() is false. The window must use its default size and replace the bad value
    // when it closes.
    WindowSettings().setValue(QStringLiteral("mainwindowwindowedrect"), QRect(10, 10, -20, 0));
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    QCOMPARE(window->size(), QSize(1093, 659));
    QVERIFY(window->close());
    QVERIFY(WindowSettings().value(QStringLiteral("mainwindowwindowedrect")).toRect().isValid());
}

// The answers are used up in order, one for each prompt, so asked equals the number of answers in
// each row. In the last row Yes gets past the simulation's question and Cancel then stops at the
// display file, which makes two prompts.
void TestMainWindow::cancelledCloseKeepsWindow_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("asked");

    QTest::newRow("cancel at the display file") << QString() << QList<int>{PromptButton_Cancel} << 1;
    QTest::newRow("no to the simulation's question")
        << QStringLiteral("The simulation has unsaved changes. Close it?") << QList<int>{PromptButton_No} << 1;
    QTest::newRow("yes, then cancel at the display file")
        << QStringLiteral("The solver still runs. Close it?") << QList<int>{PromptButton_Yes, PromptButton_Cancel}
        << 2;
}

void TestMainWindow::cancelledCloseKeepsWindow()
{
    QFETCH(QString, question);
    QFETCH(QList<int>, answers);
    QFETCH(int, asked);

    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    auto *simulation = new CQuestioningSimulation(QStringLiteral("wing"));
    simulation->m_question = question;
    // A folder to write a display file into: only then is it asked about.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    simulation->SetDirectory(folder.path());
    // The manager takes the simulation over and destroys it later, so the test does not delete it.
    // The 1 is the viewer id of the window's first pane.
    CSimulationManager::Instance()->AddSimulation(simulation, 1);
    for (const int answer : answers)
        m_prompts.QueueButton(PromptButton_e(answer));
    // Cleared just before the close, so that the transcript size counts only the prompts the close
    // itself raises.
    m_prompts.ClearTranscript();

    // close() returns false when the window refuses the close event. Nothing may have been stored
    // or written by then, even if an earlier question was answered with Yes.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(m_prompts.Transcript().size(), asked);
    if (!question.isEmpty())
        QCOMPARE(m_prompts.Transcript().first().text, question);
    for (const QString &key : kSettingsKeys)
        QVERIFY2(!WindowSettings().contains(key), qPrintable(key));
    // The entries are joined because contains() on a list matches whole entries, while this has to
    // catch both the "before keys" and the "after keys" form.
    QVERIFY(!Journal().join(QLatin1Char('\n')).contains(QStringLiteral("write wing")));
}

void TestMainWindow::displayFilesWrittenBeforeKeys()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    auto *simulation = new CQuestioningSimulation(QStringLiteral("wing"));
    simulation->m_question = QStringLiteral("Close anyway?");
    CSimulationManager::Instance()->AddSimulation(simulation, 1);
    m_prompts.QueueButton(PromptButton_Yes);
    m_prompts.QueueButton(PromptButton_Close);
    QVERIFY(window->close());
    // init() removed the keys, so this entry shows that they were still missing during the write;
    // the next check shows that they were stored afterwards.
    QVERIFY(Journal().contains(QStringLiteral("write wing before keys")));
    QVERIFY(WindowSettings().contains(QStringLiteral("mainwindowstate")));
}

// An empty resource means that no file is read and an empty style sheet is expected. Values 0 to 3
// are valid themes, with 7 and -1 as samples from beyond both ends.
void TestMainWindow::theme_data()
{
    QTest::addColumn<qint64>("theme");
    QTest::addColumn<QString>("resource");

    QTest::newRow("0: the window's own") << qint64(0) << QString();
    QTest::newRow("1: dark") << qint64(1) << QStringLiteral(":/qss/dark.qss");
    QTest::newRow("2: combinear") << qint64(2) << QStringLiteral(":/qss/combinear.qss");
    QTest::newRow("3: medize") << qint64(3) << QStringLiteral(":/qss/medize.qss");
    QTest::newRow("7: unchanged") << qint64(7) << QString();
    QTest::newRow("-1: unchanged") << qint64(-1) << QString();
}

void TestMainWindow::theme()
{
    QFETCH(qint64, theme);
    QFETCH(QString, resource);

    CPreferences::Instance()->SetInt64(QStringLiteral("GUI.Theme"), theme, 0);
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    QString expected;
    if (!resource.isEmpty()) {
        QFile file(resource);
        QVERIFY(file.open(QIODevice::ReadOnly));
        expected = QString::fromUtf8(file.readAll());
        // Without this check an empty resource file would match a window that had no theme
        // applied.
        QVERIFY(!expected.isEmpty());
    }
    QCOMPARE(window->styleSheet(), expected);
    for (CDockWidget *dock : window->GetRegisteredDocks())
        QCOMPARE(dock->styleSheet(), expected);
    // The analysis window has no parent to inherit a style sheet from, so the theme has to be set
    // on it separately.
    QCOMPARE(window->GetAnalysisWindow()->styleSheet(), expected);

    // Out of range keeps whatever the window has.
    window->setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    window->ApplyTheme();
    // Themes 0 and 7 both expect an empty sheet above, and the red marker tells them apart: 0 puts
    // the window's own empty sheet back, 7 leaves the marker in place.
    const bool inRange = theme >= 0 && theme <= 3;
    QCOMPARE(window->styleSheet(), inRange ? expected : QStringLiteral("QWidget { color: red; }"));
}

void TestMainWindow::themeFiles()
{
    QTemporaryDir dir;
    const QString withZero = dir.filePath(QStringLiteral("zero.qss"));
    QFile file(withZero);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first rule has 23 characters, the zero byte is one and the second rule has 24, which
    // makes 48. The length is passed because QByteArray would otherwise stop at the zero byte. The
    // loaded theme is expected to end there and keep only the blue rule.
    file.write(QByteArray("QLabel { color: blue; }\0QLabel { color: green; }", 48));
    file.close();

    const std::unique_ptr<CMainWindow> window = MakeWindow();
    const QString own = QStringLiteral("QWidget { margin: 1px; }");
    // Set before loading, because the window's current sheet is what fills the places without a
    // usable file.
    window->setStyleSheet(own);
    window->LoadThemes({QString(), dir.filePath(QStringLiteral("missing.qss")), withZero});
    // Each path's position is its theme number. The empty path 0 and the missing file 1 fall back
    // to the window's own sheet, 2 is read from the file, and 3, for which no path was given, also
    // gets the own sheet.
    QCOMPARE(window->GetThemes(), QStringList({own, own, QStringLiteral("QLabel { color: blue; }"), own}));
}

void TestMainWindow::updatePreferencesRedrawsAndAppliesShaders()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    CRecordingPane *pane = AsRecording(window->GetOglViewers().first());
    // Construction writes entries of its own, so the journal is cleared to leave only those of the
    // update.
    Journal().clear();
    window->SlotUpdatePreferences();
    QCOMPARE(Journal(), QStringList{"apply shader preferences"});
    QCOMPARE(pane->immediateRedraws, 1);
    QCOMPARE(pane->scheduledRedraws, 0);
}

void TestMainWindow::updatePreferencesThemeOnlyOnChange()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // Brings the window level with the preferences first. The second update then finds the same
    // theme and must leave the marker alone; setting the sheet again would wipe it out.
    window->SlotUpdatePreferences();
    const QString marker = QStringLiteral("QWidget { padding: 2px; }");
    window->setStyleSheet(marker);
    window->SlotUpdatePreferences();
    QCOMPARE(window->styleSheet(), marker);

    CPreferences::Instance()->SetInt64(QStringLiteral("GUI.Theme"), 1, 0);
    window->SlotUpdatePreferences();
    QCOMPARE(window->styleSheet(), window->GetThemes().at(1));
}

void TestMainWindow::lineThickness_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<bool>("applyToChildren");
    QTest::addColumn<double>("expectedParent");
    QTest::addColumn<double>("expectedChild");

    // Near 2.0 neighbouring single precision values lie about 0.0000002 apart, so 2.00000001
    // rounds to 2.0 and counts as no change. Children stay at 2.0 although the action is checked.
    QTest::newRow("equal in single precision") << 2.00000001 << true << 2.0 << 2.0;
    QTest::newRow("3.0 without children") << 3.0 << false << 3.0 << 2.0;
    QTest::newRow("3.0 with children") << 3.0 << true << 3.0 << 3.0;
}

void TestMainWindow::lineThickness()
{
    QFETCH(double, thickness);
    QFETCH(bool, applyToChildren);
    QFETCH(double, expectedParent);
    QFETCH(double, expectedChild);

    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // Makes 2.0 the thickness the window already knows, so the later update reacts only to the
    // value from the row.
    window->SlotUpdatePreferences();
    auto *simulation = new CFakeSimulation(QStringLiteral("wing"));
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, 1);
    CSimulationManager::Instance()->SetActiveSimulation(1, simulationId);
    auto *parent = new CDrawnSelectable(1, simulationId, 10);
    auto *child = new CDrawnSelectable(1, simulationId, 11, false);
    parent->children = {child};
    window->GetApplyToChildrenAction()->setChecked(applyToChildren);
    CRecordingPane *pane = AsRecording(window->GetOglViewers().first());
    // Both kinds of redraw are added up, so the check below does not depend on which kind the
    // window uses.
    const int redrawsBefore = pane->immediateRedraws + pane->scheduledRedraws;

    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), thickness, 2.0);
    window->SlotUpdatePreferences();

    QCOMPARE(parent->drawable.GetLineThickness(), expectedParent);
    QCOMPARE(child->drawable.GetLineThickness(), expectedChild);
    // The change depth must be back at zero on both paths, whether or not a thickness was applied.
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
    const bool applied = expectedParent != 2.0;
    // The preference redraw, then the viewer's own redraw of the change.
    QCOMPARE(pane->immediateRedraws + pane->scheduledRedraws - redrawsBefore, applied ? 2 : 1);
    // The test owns both selectables and deletes them while the window and its simulation still
    // exist.
    delete child;
    delete parent;
}

void TestMainWindow::rejectedPreferencesChangeNothing()
{
    // A plain QDialog is enough, since the queued functions below decide what the dialog does and
    // returns.
    DialogFactories::Register(QStringLiteral("CPreferencesDialog"),
                              [](QWidget *parent) { return std::make_unique<QDialog>(parent); });
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    const QString before = window->styleSheet();
    Journal().clear();
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    window->SlotPreferences();
    QCOMPARE(window->styleSheet(), before);
    // Applying preferences writes a shader entry even when nothing has changed, so an empty
    // journal proves that the update did not run after the rejection.
    QVERIFY(Journal().isEmpty());

    // OK stores the edited values and has the window apply them, as the
    // dialog's Apply does; the window's own pass then finds nothing new.
    CMainWindow *target = window.get();
    m_runner.QueueDialog([target](QDialog &) {
        CPreferences::Instance()->SetInt64(QStringLiteral("GUI.Theme"), 2, 0);
        target->SlotUpdatePreferences();
        return int(QDialog::Accepted);
    });
    window->SlotPreferences();
    QCOMPARE(window->styleSheet(), window->GetThemes().at(2));
    // One entry comes from the update inside the dialog and one from the window's own pass after
    // OK. The shader step does not depend on a change, unlike the theme.
    QCOMPARE(Journal(), QStringList({"apply shader preferences", "apply shader preferences"}));
    // An empty factory takes the place of the test's one, so that it does not stay registered for
    // later tests.
    DialogFactories::Register(QStringLiteral("CPreferencesDialog"), DialogFactory());
}

// The index serves both as the MainDock_e value and as the position in the registered list. In the
// closes column, false marks the docks that stay visible when CloseDock() is called: time and
// terminal.
void TestMainWindow::docks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("listens");
    QTest::addColumn<bool>("closes");

    const int right = Qt::RightDockWidgetArea;
    QTest::newRow("translate") << 0 << "Translate Items" << right << false << true;
    QTest::newRow("rotate") << 1 << "Rotate Items" << right << false << true;
    QTest::newRow("scale") << 2 << "Scale Items" << right << false << true;
    QTest::newRow("mirror") << 3 << "Mirror Items" << right << false << true;
    QTest::newRow("time") << 4 << "Time" << right << false << false;
    QTest::newRow("properties") << 5 << "Properties" << right << false << true;
    QTest::newRow("surface") << 6 << "Surface: Not Selected" << right << true << true;
    QTest::newRow("coordinate surface") << 7 << "Coordinate Surface: Not Selected" << right << true << true;
    QTest::newRow("streamline") << 8 << "Streamlines: Not Selected" << right << true << true;
    QTest::newRow("extreme point") << 9 << "Extreme Point: Not Selected" << right << true << true;
    QTest::newRow("ISO surface") << 10 << "ISO Surface: Not Selected" << right << true << true;
    QTest::newRow("terminal") << 11 << "Terminal Output" << int(Qt::BottomDockWidgetArea) << true << false;
}

void TestMainWindow::docks()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(int, area);
    QFETCH(bool, listens);
    QFETCH(bool, closes);

    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    CDockWidget *dock = window->GetRegisteredDocks().at(index);
    QCOMPARE(window->GetMainDock(CMainWindow::MainDock_e(index)), dock);
    QCOMPARE(dock->windowTitle(), title);
    QCOMPARE(int(window->dockWidgetArea(dock)), area);
    QCOMPARE(dock->HandlesSelectables(), listens);
    QCOMPARE(dock->parent(), window.get());
    // Docks start hidden, so without showing it first a dock that closes could not be told from
    // one that was never open.
    dock->show();
    dock->CloseDock();
    QCOMPARE(dock->isVisible(), !closes);
}

void TestMainWindow::dockRegisteredTwiceListedOnce()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    CDockWidget *surface = window->GetMainDock(CMainWindow::Dock_Surface);
    window->RegisterDockWidget(surface);
    QCOMPARE(window->GetRegisteredDocks().size(), 13);
    QCOMPARE(window->GetRegisteredDocks().count(surface), 1);
    QVERIFY(!surface->isVisible());

    // Still one relay: the broadcast reaches the other docks once.
    auto *dock = new CCountingDock(QStringLiteral("Extra"));
    window->RegisterDockWidget(dock);
    window->RegisterDockWidget(dock);
    // Read after both registrations, so that only the broadcast is counted. A second connection
    // for the same dock would give before + 2.
    const int before = dock->closes;
    emit surface->SignalCloseExcept(surface);
    QCOMPARE(dock->closes, before + 1);
}

void TestMainWindow::closeBroadcast()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    for (CDockWidget *dock : window->GetRegisteredDocks())
        dock->show();
    CDockWidget *keeper = window->GetMainDock(CMainWindow::Dock_Streamline);
    // The argument names the dock to spare. The others are asked to close, but time and terminal
    // ignore the request, so three docks remain visible.
    emit keeper->SignalCloseExcept(keeper);
    for (CDockWidget *dock : window->GetRegisteredDocks()) {
        const bool stays = dock == keeper || dock == window->GetMainDock(CMainWindow::Dock_Time) ||
                           dock == window->GetMainDock(CMainWindow::Dock_Terminal);
        QVERIFY2(dock->isVisible() == stays, qPrintable(dock->objectName()));
    }
}

void TestMainWindow::deletedSelectableReachesListeningDocks()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    CFakeSelectable selectable(1, 1, 5);
    auto *translate = static_cast<CTransformDataDock *>(window->GetMainDock(CMainWindow::Dock_Translate));
    translate->SetSelectables({&selectable});
    QCOMPARE(translate->GetSelectableIds(), QVector<qint64>{selectable.GetSelectableId()});
    // The window does not connect the transform docks, but they listen on
    // their own: a held selectable that goes away is dropped.
    emit CSelectableManager::Instance()->SignalSelectableDeleted(&selectable);
    QVERIFY(translate->GetSelectableIds().isEmpty());
}

void TestMainWindow::terminalRun()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    auto *terminal = static_cast<CTerminalDockWidget *>(window->GetMainDock(CMainWindow::Dock_Terminal));
    // Without an active simulation the call must do nothing: the terminal stays hidden and keeps
    // -1 as its simulation id.
    window->SlotTerminalRun();
    QVERIFY(!terminal->isVisible());
    QCOMPARE(terminal->GetSimulationId(), qint64(-1));

    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 id = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("wing")), 1);
    simulations->SetActiveSimulation(1, id);
    // The output arrives before the terminal is attached to this simulation, so the text check
    // shows that earlier output is filled in as well.
    simulations->AppendProcessOutput(id, QStringLiteral("step 1"));
    window->SlotTerminalRun();
    QVERIFY(terminal->isVisible());
    QCOMPARE(terminal->GetSimulationId(), id);
    QVERIFY(terminal->GetText().contains(QStringLiteral("step 1")));
}

void TestMainWindow::statusMessageClipboard()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    window->ShowRestored();
    // A known text makes an unwanted copy visible in the checks that follow.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    window->ShowStatusMessage(QStringLiteral("no alt"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("no alt"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    QTest::keyPress(window.get(), Qt::Key_Alt, Qt::AltModifier);
    // Even with Alt held, an empty message must not overwrite what the user has on the clipboard.
    window->ShowStatusMessage(QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    window->ShowStatusMessage(QStringLiteral("x = 1.5"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x = 1.5"));
    // Ends the Alt state, which would otherwise carry over into later key handling.
    QTest::keyRelease(window.get(), Qt::Key_Alt, Qt::NoModifier);
}

void TestMainWindow::analyzeWindowToggle()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    CAnalysisWindow *analysis = window->GetAnalysisWindow();
    QVERIFY(!analysis->isVisible());
    // Having no parent, the analysis window neither hides nor dies with the main window by itself;
    // the main window has to see to both.
    QVERIFY(!analysis->parent());
    window->SlotShowAnalyzeWindow(true);
    QVERIFY(analysis->isVisible());
    QVERIFY(window->GetAnalyzeWindowAction()->isChecked());
    // The action is checked by now, so triggering it unchecks it and hides the window. This covers
    // the direction opposite to the direct slot call above.
    window->GetAnalyzeWindowAction()->trigger();
    QVERIFY(!analysis->isVisible());
    QVERIFY(!window->GetAnalyzeWindowAction()->isChecked());
    window->SlotShowAnalyzeWindow(true);
    QVERIFY(window->close());
    QVERIFY(!analysis->isVisible());
}

void TestMainWindow::serviceDialogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("parented");

    QTest::newRow("about") << QStringLiteral("CAboutDialog") << true;
    QTest::newRow("what is new") << QStringLiteral("CWhatsNew") << false;
}

void TestMainWindow::serviceDialogs()
{
    QFETCH(QString, name);
    QFETCH(bool, parented);

    // A marker that is never dereferenced. It differs from null, so a factory that was not called
    // cannot pass for one called without a parent.
    QWidget *parentSeen = reinterpret_cast<QWidget *>(1);
    // The factory refers to a local variable, so it has to be unregistered before this function
    // returns.
    DialogFactories::Register(name, [&parentSeen, name](QWidget *parent) {
        parentSeen = parent;
        auto dialog = std::make_unique<QDialog>(parent);
        dialog->setWindowTitle(name);
        return dialog;
    });
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    int runs = 0;
    m_runner.QueueDialog([&runs](QDialog &) {
        ++runs;
        return int(QDialog::Accepted);
    });
    (name == QLatin1String("CAboutDialog") ? window->SlotAbout() : window->SlotWhatsNew());
    QCOMPARE(runs, 1);
    QCOMPARE(parentSeen, parented ? static_cast<QWidget *>(window.get()) : nullptr);
    // The runner is shared by the whole test class, so only the last transcript entry is sure to
    // belong to this call.
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: ") + name);
    DialogFactories::Register(name, DialogFactory());
}

void TestMainWindow::shutdownOrder()
{
    CRecordingAnalyzeStore store;
    // Set before the window is made and taken back at the end, because the store lives on this
    // function's stack.
    CWidgetManager::Instance()->SetAnalyzeItemStore(&store);
    auto window = MakeWindow();
    CSimulationManager::Instance()->AddSimulation(new CFakeSimulation(QStringLiteral("wing")), 1);
    const QPointer<CAnalysisWindow> analysis = window->GetAnalysisWindow();
    const QPointer<CDockWidget> dock = window->GetMainDock(CMainWindow::Dock_Time);
    const QPointer<QAction> action = window->GetZoomBoxAction();
    Journal().clear();

    window.reset();
    // The analysis items go first, while the simulation still exists; the display file is then
    // written before the simulation is destroyed.
    QCOMPARE(Journal(), QStringList({"remove analysis items", "write wing", "destroy wing"}));
    QVERIFY(!analysis);
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    QVERIFY(!CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    // The analysis window is expected to be gone right after the reset, while the dock and the
    // action are checked only once pending deletions have run.
    MainWindowFlushDeferredDeletes();
    QVERIFY(!dock);
    QVERIFY(!action);
    CWidgetManager::Instance()->SetAnalyzeItemStore(nullptr);
}

// The first window stays alive throughout, so the second must release its analysis window itself
// and not leave that to the end of the last window.
void TestMainWindow::secondWindowLetsGoOfItsParts()
{
    const std::unique_ptr<CMainWindow> first = MakeWindow();
    auto second = MakeWindow();
    const QPointer<CAnalysisWindow> analysis = second->GetAnalysisWindow();
    second.reset();
    QVERIFY(!analysis);
}

// The application shuts the window down and destroys it later, once the
// parts handed to the event loop are gone: they must not be let go twice.
void TestMainWindow::shutdownThenDestroy()
{
    auto window = MakeWindow();
    const QPointer<QAction> action = window->GetZoomBoxAction();
    window->Shutdown();
    MainWindowFlushDeferredDeletes();
    QVERIFY(!action);
    // The destructor runs after an explicit Shutdown() and must not touch the action and the other
    // parts already destroyed by the flush above.
    window.reset();
    MainWindowFlushDeferredDeletes();
    QVERIFY(!CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
