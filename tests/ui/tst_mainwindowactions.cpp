/*
 * Tests the main window's action table and what the window builds from it: menus, toolbuttons,
 * shortcuts, docks and the analysis window. Fake modules are registered once with fixed ids, and a
 * recording subclass of the window replaces command slots with notes of slot name and sender, so a
 * test triggers an action and reads what arrived. Because the window asks the modules for widgets
 * while it is built, a test must set up the registry and the fakes before it makes its window.
 * init() and cleanup() restore the registry and dispose of leftover widgets and viewers between
 * tests.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "ui/mainwindow/analysiswindow.h"
#include "ui/mainwindow/mainwindowactions.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QSet>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <map>

namespace
{
// A module that says yes to what the test asks and hands out the toolbars,
// docks, menus and actions it was given, as long as they live.
class CFakeModule : public CPlainModule
{
public:
    // The two flags are the module's answers to CanCreateSimulation() and CanAnalyze(), which the
    // window reads when it fills its New Simulation and Analyze buttons.
    CFakeModule(int id, const QString &name, bool creates, bool analyzes)
        : CPlainModule(id, name), m_creates(creates), m_analyzes(analyzes)
    {
    }
    // A widget the test made but no window took over has no other owner, so the module frees it
    // here at the latest.
    ~CFakeModule() override { Clear(); }

    bool CanCreateSimulation() const override { return m_creates; }
    bool CanAnalyze() const override { return m_analyzes; }
    QVector<QToolBar *> GetToolBars() const override { return Live(toolBars); }
    QVector<int> GetToolBarAreas() const override { return toolBarAreas; }
    QVector<QDockWidget *> GetDocks() const override { return Live(docks); }
    QVector<QMenu *> GetMenus() const override { return Live(menus); }
    // The interface wants a QList here and a QVector in the neighbouring getters, hence the copy.
    // The named local matters: begin() and end() must come from the same container.
    QList<QAction *> GetMaskActions() const override
    {
        const QVector<QAction *> live = Live(maskActions);
        return QList<QAction *>(live.begin(), live.end());
    }
    QVector<QAction *> GetImportActions() const override { return Live(importActions); }
    QVector<QAction *> GetExportActions() const override { return Live(exportActions); }

    // Frees what the test handed to this module and that still lives, then empties the lists so
    // the module can serve the next test. It may run repeatedly; the second time it finds nothing.
    void Clear()
    {
        // AllObjects() returns raw pointers gathered before the first delete, so nothing in the
        // lists may be the parent of another entry, or it would be deleted twice.
        for (QObject *object : AllObjects())
            delete object;
        toolBars.clear();
        toolBarAreas.clear();
        docks.clear();
        menus.clear();
        maskActions.clear();
        importActions.clear();
        exportActions.clear();
    }

    // Guarded pointers, because a window may take over a widget and delete it with itself. The
    // guard then turns null and Live() leaves the entry out, so neither a getter nor Clear()
    // touches a dead object.
    QVector<QPointer<QToolBar>> toolBars;
    // Runs parallel to toolBars: the area at index i belongs to the toolbar at index i, so a test
    // fills both lists with the same length and order.
    QVector<int> toolBarAreas;
    QVector<QPointer<QDockWidget>> docks;
    QVector<QPointer<QMenu>> menus;
    QVector<QPointer<QAction>> maskActions;
    QVector<QPointer<QAction>> importActions;
    QVector<QPointer<QAction>> exportActions;

private:
    // Copies the entries whose object still exists and keeps their order. With three guards of
    // which the second is null, the result holds the first and the third.
    template <typename T>
    static QVector<T *> Live(const QVector<QPointer<T>> &guarded)
    {
        QVector<T *> live;
        for (const QPointer<T> &object : guarded) {
            if (object)
                live.append(object.data());
        }
        return live;
    }
    QVector<QObject *> AllObjects() const
    {
        QVector<QObject *> all;
        for (QToolBar *object : Live(toolBars))
            all.append(object);
        for (QDockWidget *object : Live(docks))
            all.append(object);
        for (QMenu *object : Live(menus))
            all.append(object);
        // The three action lists share one type, so pointers to them can be looped over without
        // copying the lists.
        for (const auto *list : {&maskActions, &importActions, &exportActions}) {
            for (QAction *object : Live(*list))
                all.append(object);
        }
        return all;
    }

    bool m_creates;
    bool m_analyzes;
};

// One call of a recorded slot. The sender stays null when a test calls the slot directly instead
// of through a signal.
struct SHit
{
    // Slot name with its signature, as in "SlotUndo()", so that it compares equal to the slot text
    // of an action row.
    QString slot;
    QObject *sender = nullptr;
};

// Stringizes the name and joins "()" to it: RECORD(SlotUndo) overrides SlotUndo() and notes
// "SlotUndo()". The override keyword makes the build fail when the base class renames the slot or
// changes its parameters.
#define RECORD(name)                                                                                                   \
    void name() override { Hit(QStringLiteral(#name "()")); }

// The commands the window greys while no simulation is open or nothing is
// selected.
bool NeedsASimulation(int field)
{
    // Rows that belong to a list carry Action_Count as their field. That value is not in this set,
    // so recent-file and camera rows count as needing no simulation.
    static const QSet<int> fields{
        CMainWindow::Action_Save,           CMainWindow::Action_SaveAs,          CMainWindow::Action_ExportSimulationRestart,
        CMainWindow::Action_Undo,           CMainWindow::Action_Redo,            CMainWindow::Action_Duplicate,
        CMainWindow::Action_Delete,         CMainWindow::Action_Translate,       CMainWindow::Action_Rotate,
        CMainWindow::Action_Scale,          CMainWindow::Action_Mirror,          CMainWindow::Action_ResetTransform,
        CMainWindow::Action_SelectAll,      CMainWindow::Action_DeselectAll,     CMainWindow::Action_ToggleSelection,
        CMainWindow::Action_SelectAdjacent, CMainWindow::Action_BrowseScalar,    CMainWindow::Action_BrowseVector,
        CMainWindow::Action_BrowseThreshold, CMainWindow::Action_LocalRange,     CMainWindow::Action_GlobalRange,
        CMainWindow::Action_ColormapDialog, CMainWindow::Action_VectorDialog};
    return fields.contains(field);
}

// A window whose command slots note their name and the sender.
class CMainWindowActionsRecordingWindow : public CMainWindow
{
public:
    CMainWindowActionsRecordingWindow() : CMainWindow(nullptr, RecordingServices()) {}

    // These overrides do not call the base class, so triggering a command leaves only a hit
    // behind: no dialog, no file access, no change of state. Several tests can therefore trigger
    // commands freely.
    RECORD(SlotNewSimulation)
    RECORD(SlotAnalyzeSimulation)
    RECORD(SlotSaveSimulation)
    RECORD(SlotSaveAsSimulation)
    RECORD(SlotOpenSimulation)
    RECORD(SlotOpenRecentFiles)
    RECORD(SlotClearRecentFiles)
    RECORD(SlotImport)
    RECORD(SlotExport)
    RECORD(SlotPreferences)
    RECORD(SlotExit)
    RECORD(SlotImportSimulationRestart)
    RECORD(SlotImportCompleteRestart)
    RECORD(SlotExportSimulationRestart)
    RECORD(SlotExportCompleteRestart)
    RECORD(SlotExportScreenshot)
    RECORD(SlotExportDisplayState)
    RECORD(SlotUndo)
    RECORD(SlotRedo)
    RECORD(SlotDuplicate)
    RECORD(SlotDelete)
    RECORD(SlotTranslate)
    RECORD(SlotRotate)
    RECORD(SlotScale)
    RECORD(SlotMirror)
    RECORD(SlotResetTransform)
    RECORD(SlotZoomIn)
    RECORD(SlotZoomOut)
    RECORD(SlotZoomToFit)
    RECORD(SlotZoomToSelection)
    RECORD(SlotResetView)
    RECORD(SlotTerminalRun)
    RECORD(SlotAlignXPositive)
    RECORD(SlotAlignXNegative)
    RECORD(SlotAlignYPositive)
    RECORD(SlotAlignYNegative)
    RECORD(SlotAlignZPositive)
    RECORD(SlotAlignZNegative)
    RECORD(SlotRotatePlus90Deg)
    RECORD(SlotRotateMinus90Deg)
    RECORD(SlotSaveCamera)
    RECORD(SlotLoadCamera)
    RECORD(SlotDefaultView)
    RECORD(SlotSelectAll)
    RECORD(SlotDeselectAll)
    RECORD(SlotToggleSelection)
    RECORD(SlotSelectAdjacent)
    RECORD(SlotAngleLimit)
    RECORD(SlotShow)
    RECORD(SlotHide)
    RECORD(SlotRotationAxisHide)
    RECORD(SlotRotationAxisAlways)
    RECORD(SlotRotationAxisOnRotation)
    RECORD(SlotOutlineDisplay)
    RECORD(SlotWireframeDisplay)
    RECORD(SlotShadedDisplay)
    RECORD(SlotShadedWireframeDisplay)
    RECORD(SlotContourDisplay)
    RECORD(SlotNodeDisplay)
    RECORD(SlotVectorDisplay)
    RECORD(SlotGridOnNode)
    RECORD(SlotGridOnCellCenter)
    RECORD(SlotShowNodes)
    RECORD(SlotHideNodes)
    RECORD(SlotWireframeColor)
    RECORD(SlotLineThickness)
    RECORD(SlotShadedColor)
    RECORD(SlotRainbowColor)
    RECORD(SlotShowHoles)
    RECORD(SlotHideHoles)
    RECORD(SlotGeometryColor)
    RECORD(SlotScalarColor)
    RECORD(SlotTransparency)
    RECORD(SlotDisplayExtension)
    RECORD(SlotMirrorDisplayX)
    RECORD(SlotMirrorDisplayY)
    RECORD(SlotMirrorDisplayZ)
    RECORD(ApplyPeriodicMirror)
    RECORD(SlotDemotionNone)
    RECORD(SlotDemotionWireframe)
    RECORD(SlotDemotionBoundingBox)
    RECORD(SlotUnify)
    RECORD(SlotBrowseScalar)
    RECORD(SlotBrowseVector)
    RECORD(SlotBrowseThreshold)
    RECORD(SlotToggleMask)
    RECORD(SlotUpdateToggleMask)
    RECORD(SlotToggleColormapLegend)
    RECORD(SlotColormap)
    RECORD(SlotLocalRange)
    RECORD(SlotGlobalRange)
    RECORD(SlotColormapDialog)
    RECORD(SlotVectorDialog)
    RECORD(SlotGlobalTransparency)
    RECORD(SlotWhatsNew)
    RECORD(SlotAbout)

    void SlotZoomBox(bool) override { Hit(QStringLiteral("SlotZoomBox(bool)")); }
    // Keeps its own work: the analysis window follows it.
    void SlotShowAnalyzeWindow(bool visible) override
    {
        // The hit is noted before the base class runs, so it stands in the list ahead of hits the
        // base work might cause.
        Hit(QStringLiteral("SlotShowAnalyzeWindow(bool)"));
        CMainWindow::SlotShowAnalyzeWindow(visible);
    }
    // The two ids become part of the noted text, so a test sees swapped or lost arguments: ids 3
    // and 14 give "SlotSelectionChangedForUnify(3,14)".
    void SlotSelectionChangedForUnify(qlonglong viewerId, qlonglong simulationId) override
    {
        Hit(QStringLiteral("SlotSelectionChangedForUnify(%1,%2)").arg(viewerId).arg(simulationId));
    }

    // Calls in order of arrival. It starts empty, since virtual calls made while the CMainWindow
    // constructor runs do not reach these overrides. Tests clear it before a trigger when they
    // want to count that trigger alone.
    QVector<SHit> hits;

private:
    // sender() is valid only while a slot invoked by a signal is running. Hit() is called from
    // inside the slot, so it still sees the action that was triggered.
    void Hit(const QString &slot) { hits.append({slot, sender()}); }
};
#undef RECORD

// The action a table row made.
QAction *ActionOf(const CMainWindow &window, int row)
{
    const QVector<SActionRow> &actionRows = CMainWindow::ActionRows();
    const SActionRow &actionRow = actionRows.at(row);
    if (actionRow.field != CMainWindow::Action_Count)
        return window.GetAction(actionRow.field);
    int index = 0;
    for (int i = 0; i < row; ++i)
        index += actionRows.at(i).list == actionRow.list ? 1 : 0;
    // value() yields a null pointer when the window made fewer actions than the table has rows for
    // this list; actions() then fails on its null check instead of reading past the end.
    return (window.*actionRow.list).value(index);
}

// The label a menu entry or button shows for an action's text: "&&" is one
// "&", a single "&" only marks the mnemonic and is not shown.
QString ShownLabel(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // The pre-increment steps onto the second "&" and appends it; the loop then moves past
            // it, so it is not taken for the start of another pair.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                shown += text.at(++i);
            continue;
        }
        shown += text.at(i);
    }
    return shown;
}

// The menu's entries as indented lines: two blanks per level, "---" for a
// separator, a submenu's title followed by its entries as they are shown.
void Dump(const QList<QAction *> &actions, int depth, QStringList &lines)
{
    for (QAction *action : actions) {
        // At depth 2 the prefix is four blanks, which is the form the expected lists in menuBar()
        // are written in.
        const QString indent(2 * depth, QLatin1Char(' '));
        lines << indent + (action->isSeparator() ? QStringLiteral("---") : ShownLabel(action->text()));
        if (action->menu())
            Dump(action->menu()->actions(), depth + 1, lines);
    }
}

QStringList Dump(const QMenuBar *bar)
{
    QStringList lines;
    Dump(bar->actions(), 0, lines);
    return lines;
}

// Every action reachable from the menu bar, submenus included.
QSet<QAction *> MenuBarActions(const QList<QAction *> &actions)
{
    QSet<QAction *> all;
    for (QAction *action : actions) {
        all.insert(action);
        if (action->menu())
            all.unite(MenuBarActions(action->menu()->actions()));
    }
    return all;
}

// Keeps the raw texts, with "&" unprocessed, unlike Dump(). Use it where the labels contain no
// "&".
QStringList Texts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

QStringList Repeat(const QString &text, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << text;
    return lines;
}

// Runs the deletions requested through deleteLater(). Test functions do not return to an event
// loop in between, so without this call such objects would outlive the test that made them.
void MainWindowActionsFlushDeferredDeletes()
{
    // A null receiver covers the objects of this thread, and naming the event type makes Qt carry
    // out the deferred deletes here and now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test, and for a test
// with a _data() function around each of its rows. The modules live for the whole run; windows are
// local to a test, except the one that the rows of actions() share.
class TestMainWindowActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void trapTexts();
    void initialStates();
    void demotionIsExclusive();
    void selectionChangeReachesUnify();
    void shortcuts_data();
    void shortcuts();
    void menuBar();
    void moduleButtons_data();
    void moduleButtons();
    void moduleButtonsOpenOnPress();
    void addModuleWidgets();
    void analysisWindow();
    void shutdownDisposesActions();

private:
    std::unique_ptr<CMainWindowActionsRecordingWindow> MakeWindow() { return std::make_unique<CMainWindowActionsRecordingWindow>(); }
    // at() throws for an id that initTestCase() did not register, so a mistyped id cannot add an
    // empty entry to the map.
    CFakeModule *Module(int id) const { return m_modules.at(id); }

    // Stands in for the user's settings folder and is removed together with this object, so it has
    // to outlive the windows that read or write settings.
    QTemporaryDir m_settingsDir;
    // Prompt::Install() receives the address of this member.
    CScriptedPromptService m_prompts;
    // The rows of actions() read one window: a row only emits its action's
    // signal, which reaches the recording slot and changes no state.
    std::unique_ptr<CMainWindowActionsRecordingWindow> m_actionsWindow;
    // Finds the fakes by id, also while a test has taken one out of the registry. These are plain
    // pointers; the map does not own the modules.
    std::map<int, CFakeModule *> m_modules;
    // The registry's content as initTestCase() built it, used to undo what a test removed.
    ModuleList m_fullRegistry;
};

void TestMainWindowActions::initTestCase()
{
    // Icons are looked up by resource path, so the resources must be registered before the first
    // window is made.
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // setPath() does not affect QSettings objects that already exist, so it has to come before a
    // window opens its settings. Both formats are redirected, whichever the window uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);

    // Registry order differs from id order on purpose; the two CGNS variants
    // could do both and still never join the buttons.
    const struct
    {
        int id;
        const char *name;
        bool creates;
        bool analyzes;
    } table[] = {{6, "CGNS", false, true},  {0, "Kelvo", true, true},          {1, "PLOT3D", false, true},
                 {2, "Dorva", true, true},  {3, "Fenro", true, true},          {7, "CGNS Structured", true, true},
                 {8, "CGNS Unstructured", true, true}};
    // The registry is overwritten below, so a module already in it would be lost; the test also
    // relies on exact button and menu contents.
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    for (const auto &entry : table) {
        auto *module = new CFakeModule(entry.id, QString::fromLatin1(entry.name), entry.creates, entry.analyzes);
        m_modules[entry.id] = module;
        m_fullRegistry.append(module);
    }
    GetModuleRegistry().Modules() = m_fullRegistry;
}

void TestMainWindowActions::cleanupTestCase()
{
    // Needed when actions() was the last test to run: then no further init() drops the shared
    // window. It goes while the application object still exists, and the flush takes care of what
    // it queued for deletion.
    m_actionsWindow.reset();
    MainWindowActionsFlushDeferredDeletes();
}

void TestMainWindowActions::init()
{
    // init() also runs before each row of actions(), which is why that test is excluded here. For
    // the others the shared window goes first, so that the window a test makes is the only one
    // alive.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("actions"))
        m_actionsWindow.reset();
    GetModuleRegistry().Modules() = m_fullRegistry;
}

void TestMainWindowActions::cleanup()
{
    // The test's local window is destroyed by now. Widgets it queued for deletion go first; their
    // guards turn null, and Clear() below deletes just what is left.
    MainWindowActionsFlushDeferredDeletes();
    // The registry deletes what it holds at exit.
    GetModuleRegistry().Modules() = m_fullRegistry;
    // The modules are reused, so a toolbar or menu kept here would turn up in the next test's
    // window.
    for (auto &entry : m_modules)
        entry.second->Clear();
    // The simulation manager is shared by the whole process; viewers registered during this test
    // would otherwise still be there for the next one.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

void TestMainWindowActions::actions_data()
{
    QTest::addColumn<int>("row");
    const QVector<SActionRow> &actionRows = CMainWindow::ActionRows();
    for (int row = 0; row < actionRows.size(); ++row)
        QTest::addRow("%d %s", row, actionRows.at(row).text) << row;
}

void TestMainWindowActions::actions()
{
    QFETCH(int, row);
    const SActionRow &actionRow = CMainWindow::ActionRows().at(row);
    // Made on demand, so a single row can be run on its own and gets a window too.
    if (!m_actionsWindow)
        m_actionsWindow = MakeWindow();
    CMainWindowActionsRecordingWindow *window = m_actionsWindow.get();
    QAction *action = ActionOf(*window, row);
    QVERIFY(action);
    // No parent means Qt will not delete the action along with some widget; the window has to
    // dispose of it, which shutdownDisposesActions() checks.
    QVERIFY(!action->parent());
    // Table actions open the list in table order. shortcuts() depends on this when it uses a row
    // number as an index into GetAllActions().
    QCOMPARE(window->GetAllActions().indexOf(action), row);

    // The row's text is shown as it is, with no mnemonic ("Shaded & Wireframe").
    QCOMPARE(ShownLabel(action->text()), QString::fromUtf8(actionRow.text));
    QVERIFY2(QKeySequence::mnemonic(action->text()).isEmpty(), qPrintable(action->text()));
    if (actionRow.iconPath) {
        // Drawing a pixmap proves that the image behind the path loads; an icon object alone would
        // not show that.
        QVERIFY2(!action->icon().pixmap(16, 16).isNull(), actionRow.iconPath);
    } else {
        QVERIFY(action->icon().isNull());
    }
    // Compares whole lists, so the order of the keys counts too: the first one is what a menu
    // displays.
    QCOMPARE(action->shortcuts(), actionRow.shortcuts);
    QCOMPARE(action->isCheckable(), bool(actionRow.kind & ActionKind_Checkable));
    // The window's first refresh checks "Toggle Masks": no mask is unchecked.
    const bool checkedByRefresh = actionRow.field == CMainWindow::Action_ToggleMasks;
    QCOMPARE(action->isChecked(), checkedByRefresh || bool(actionRow.kind & ActionKind_Checked));
    QCOMPARE(action->isVisible(), !(actionRow.kind & ActionKind_Hidden));
    // Qt reports a hidden action as disabled too. The first refresh, with no
    // simulation and nothing selected, greys the commands that need them.
    QCOMPARE(action->isEnabled(),
             !(actionRow.kind & (ActionKind_Disabled | ActionKind_Hidden)) && !NeedsASimulation(actionRow.field));
    // Both sides are reduced to a bool, so the check works in two directions: a demotion row
    // outside the group fails, and so does another row inside it.
    QCOMPARE(action->actionGroup() == window->GetDemotionGroup(), bool(actionRow.kind & ActionKind_Demotion));
    // Without a tool tip of its own an action shows its text.
    const QString ownToolTip =
        actionRow.toolTip ? QString::fromUtf8(actionRow.toolTip) : QAction(action->text()).toolTip();
    QCOMPARE(action->toolTip(), ownToolTip);
    QVERIFY(action->statusTip().isEmpty());

    window->hits.clear();
    // Emits the signal instead of calling trigger(), which does nothing on a disabled action and
    // would flip a checkable one. This way disabled and hidden rows are tested as well, and the
    // shared window keeps its state for the next row.
    emit action->triggered(action->isChecked());
    if (!actionRow.slot) {
        QVERIFY(window->hits.isEmpty());
        return;
    }
    // Exactly one hit: a slot connected twice would leave two.
    QCOMPARE(window->hits.size(), 1);
    QCOMPARE(window->hits.first().slot, QString::fromLatin1(actionRow.slot));
    // The slots that share a row tell their entries apart by this.
    QCOMPARE(window->hits.first().sender, action);
}

void TestMainWindowActions::trapTexts()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    QCOMPARE(window->GetAction(CMainWindow::Action_RotatePlus90)->text(), QStringLiteral("+90[deg] Rotation"));
    QCOMPARE(window->GetAction(CMainWindow::Action_ToggleLegend)->text(), QStringLiteral("Show / Hide Legend"));
    // The long dash is built from its code point, so the comparison does not depend on how the
    // source file is encoded.
    QCOMPARE(window->GetAction(CMainWindow::Action_ZoomBox)->toolTip(),
             QStringLiteral("Zoom Box ") + QChar(0x2014) + QStringLiteral(" drag a rectangle to zoom to it"));
    QCOMPARE(window->GetAction(CMainWindow::Action_AnalyzeWindow)->toolTip(),
             QStringLiteral("Show / Hide Analyze Window"));

    // Repeated texts stay separate actions.
    QMap<QString, int> counts;
    // Counts exact texts over the whole list, so "Save As..." does not add to "Save".
    for (const QAction *action : window->GetAllActions())
        ++counts[action->text()];
    QCOMPARE(counts.value(QStringLiteral("Save")), 5);
    QCOMPARE(counts.value(QStringLiteral("Load")), 4);
    // Ten of these are the empty recent-file entries that initialStates() looks at; the eleventh
    // is a separate command with the same text.
    QCOMPARE(counts.value(QStringLiteral("None")), 11);
    QCOMPARE(counts.value(QStringLiteral("Wireframe")), 2);
    QCOMPARE(counts.value(QStringLiteral("Transparency")), 2);
    QCOMPARE(counts.value(QStringLiteral("Browse")), 3);
}

void TestMainWindowActions::initialStates()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    // Visibility and enabled state are read after the window is shown, so whatever showing it
    // changes is included in the result.
    window->ShowRestored();

    QCOMPARE(window->GetRecentFileActions().size(), 10);
    for (const QAction *action : window->GetRecentFileActions()) {
        QCOMPARE(action->text(), QStringLiteral("None"));
        QVERIFY(!action->isVisible());
    }
    QCOMPARE(window->GetCameraSaveActions().size(), 4);
    QCOMPARE(window->GetCameraLoadActions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The digit keys have consecutive codes, so adding i gives the next digit: i = 2 is Ctrl+3
        // for saving and Alt+3 for loading.
        QCOMPARE(window->GetCameraSaveActions().at(i)->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_1 + i));
        QCOMPARE(window->GetCameraLoadActions().at(i)->shortcut(), QKeySequence(Qt::ALT + Qt::Key_1 + i));
        QVERIFY(window->GetCameraSaveActions().at(i)->isEnabled());
        // A fresh window has no stored camera, so the load entries start disabled while the save
        // entries are ready.
        QVERIFY(!window->GetCameraLoadActions().at(i)->isEnabled());
    }
    // Made, placed, and still hidden once the window shows.
    QVERIFY(!window->GetAction(CMainWindow::Action_Mirror)->isVisible());
    QVERIFY(!window->GetAction(CMainWindow::Action_Transparency)->isVisible());
}

void TestMainWindowActions::demotionIsExclusive()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    QAction *none = window->GetAction(CMainWindow::Action_DemotionNone);
    QAction *wireframe = window->GetAction(CMainWindow::Action_DemotionWireframe);
    QAction *box = window->GetAction(CMainWindow::Action_DemotionBoundingBox);
    QVERIFY(window->GetDemotionGroup()->isExclusive());
    QCOMPARE(window->GetDemotionGroup()->checkedAction(), none);

    // The demotion slots are only recorded here, so the change of the checked entry comes from the
    // action group alone.
    wireframe->trigger();
    QCOMPARE(window->GetDemotionGroup()->checkedAction(), wireframe);
    QVERIFY(!none->isChecked());
    box->trigger();
    QCOMPARE(window->GetDemotionGroup()->checkedAction(), box);
    QVERIFY(!wireframe->isChecked());
    // Triggering the checked one keeps it checked.
    box->trigger();
    QVERIFY(box->isChecked());
    QCOMPARE(window->hits.last().slot, QStringLiteral("SlotDemotionBoundingBox()"));
}

void TestMainWindowActions::selectionChangeReachesUnify()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    // Emitted from the shared manager, not from the window, so this tests the connection made at
    // construction. The ids differ, so an exchange of the two would show in the text, and the
    // count of one rules out a double connection.
    emit CSelectableManager::Instance()->SignalSelectionChanged(3, 14);
    QCOMPARE(window->hits.size(), 1);
    QCOMPARE(window->hits.first().slot, QStringLiteral("SlotSelectionChangedForUnify(3,14)"));
}

void TestMainWindowActions::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("slot");

    // The column type is int, so the modifier flags are stored as numbers and turned back into
    // flags in shortcuts().
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Ctrl+Y redoes") << int(Qt::Key_Y) << ctrl << "SlotRedo()";
    QTest::newRow("Ctrl+Shift+Z redoes") << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier) << "SlotRedo()";
    QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << ctrl << "SlotUndo()";
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << ctrl << "SlotSaveSimulation()";
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << ctrl << "SlotOpenSimulation()";
    QTest::newRow("Ctrl+Q exits") << int(Qt::Key_Q) << ctrl << "SlotExit()";
    QTest::newRow("Ctrl+P grabs") << int(Qt::Key_P) << ctrl << "SlotExportScreenshot()";
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << ctrl << "SlotSelectAll()";
    QTest::newRow("Ctrl+T toggles") << int(Qt::Key_T) << ctrl << "SlotToggleSelection()";
    QTest::newRow("Ctrl+plus zooms in") << int(Qt::Key_Plus) << ctrl << "SlotZoomIn()";
    QTest::newRow("Ctrl+minus zooms out") << int(Qt::Key_Minus) << ctrl << "SlotZoomOut()";
    QTest::newRow("Alt+Z fits") << int(Qt::Key_Z) << alt << "SlotZoomToFit()";
    QTest::newRow("Alt+R resets") << int(Qt::Key_R) << alt << "SlotResetView()";
    // An empty slot name means that no slot may be reached. The camera load action behind Alt+1 is
    // disabled until a camera has been saved, and a disabled action ignores its shortcut.
    QTest::newRow("Alt+1 loads nothing yet") << int(Qt::Key_1) << alt << "";
}

void TestMainWindowActions::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, slot);

    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    window->ShowRestored();
    QApplication::setActiveWindow(window.get());
    // Qt delivers a window's shortcuts only while that window is active, so the key must wait for
    // activation. The limit is 60000 ms, one minute; normally the call returns much sooner.
    QVERIFY(QTest::qWaitForWindowActive(window.get(), 60000));
    // Menus show the first of Redo's keys.
    QCOMPARE(window->GetAction(CMainWindow::Action_Redo)->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Y));

    // As with a simulation open and something selected.
    const QVector<SActionRow> &rows = CMainWindow::ActionRows();
    for (int row = 0; row < rows.size(); ++row) {
        // Undoes just the greying of the first refresh, by setting the actions directly instead of
        // opening a simulation. Rows the table itself marks as disabled stay disabled.
        if (NeedsASimulation(rows.at(row).field) && !(rows.at(row).kind & ActionKind_Disabled))
            window->GetAllActions().at(row)->setEnabled(true);
    }
    QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QStringList reached;
    for (const SHit &hit : qAsConst(window->hits))
        reached << hit.slot;
    // The whole list is compared. If two enabled actions claimed the same key, Qt would treat it
    // as ambiguous and trigger neither, so the list would be empty and the row would fail.
    QCOMPARE(reached, slot.isEmpty() ? QStringList() : QStringList{slot});
}

void TestMainWindowActions::menuBar()
{
    // Modules without widgets of their own: the window's menus alone.
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    // Entries of the third level, hence six blanks. They are spliced in after the "Restart" line
    // of the Import menu.
    const QStringList restartImports{"      Simulation (Data and Display)", "      Simulation (Display only)",
                                     "      Complete (Data and Display)", "      Complete (Display only)"};
    QStringList expected;
    // Two orders to note: New Simulation lists its modules as Kelvo, Dorva, Fenro, while Analyze
    // puts PLOT3D and CGNS ahead of them. The ten "None" lines are hidden in the window but still
    // part of the menu.
    expected << "File"
             << "  New Simulation..."
             << "    Kelvo"
             << "    Dorva"
             << "    Fenro"
             << "  Save"
             << "  Save As..."
             << "  Open..."
             << "  Recent Files" << Repeat("    None", 10) << "    ---"
             << "    Clear Menu"
             << "  Analyze..."
             << "    PLOT3D"
             << "    CGNS"
             << "    Kelvo"
             << "    Dorva"
             << "    Fenro"
             << "  ---"
             << "  Import"
             << "    Restart" << restartImports << "  Export"
             << "    Restart"
             << "      Simulation"
             << "      Complete"
             << "    Screenshot"
             << "    Display State"
             << "  ---"
             << "  Preferences..."
             << "  ---"
             << "  Exit";
    expected << "Edit"
             << "  Undo"
             << "  Redo"
             << "  Duplicate"
             << "  Delete"
             << "  ---"
             << "  Transform"
             << "    Translate..."
             << "    Rotate..."
             << "    Scale..."
             << "    Mirror..."
             << "    Reset Transform";
    expected << "View"
             << "  Zoom"
             << "    Zoom In"
             << "    Zoom Out"
             << "    Zoom To Fit"
             << "    Zoom To Selection"
             << "    Reset View"
             << "  Align"
             << "    X Positive"
             << "    X Negative"
             << "    Y Positive"
             << "    Y Negative"
             << "    Z Positive"
             << "    Z Negative"
             << "    +90[deg] Rotation"
             << "    -90[deg] Rotation"
             << "  ---"
             << "  Toolbars"
             << "    File"
             << "    Edit"
             << "    Zoom"
             << "    Align"
             << "    Display"
             << "    Mirror"
             << "    Analyze"
             << "    Mask"
             << "    Threshold"
             << "  ---"
             << "  Terminal Output..."
             << "  Default View";
    // The separator closing the Mask submenu has nothing after it because no module brings mask
    // actions here; addModuleWidgets() shows them being added behind it.
    expected << "Selection"
             << "  Mask"
             << "    Toggle Masks"
             << "    ---"
             << "  ---"
             << "  Select All"
             << "  Toggle Selection"
             << "  Deselect All"
             << "  ---"
             << "  Angle Limit..."
             << "  Select Adjacent";
    expected << "Display"
             << "  Show"
             << "  Hide"
             << "  ---"
             << "  Outline"
             << "  Wireframe"
             << "  Shaded"
             << "  Shaded & Wireframe"
             << "  Contour"
             << "  Nodes"
             << "  Vector"
             << "  ---"
             << "  Grid On Nodes"
             << "  Grid On Cell Center"
             << "  ---"
             << "  Hide Nodes"
             << "  Show Nodes"
             << "  ---"
             << "  Mirror"
             << "    Mirror About X-Axis"
             << "    Mirror About Y-Axis"
             << "    Mirror About Z-Axis"
             << "    ---"
             << "    Periodic X-Axis"
             << "    Periodic Y-Axis"
             << "    Periodic Z-Axis"
             << "  ---"
             << "  Wireframe Color"
             << "  Line Thickness"
             << "  Shade Color"
             << "  Rainbow Color"
             << "  ---"
             << "  Show Holes"
             << "  Hide Holes"
             << "  ---"
             << "  Geometry"
             << "  Scalar"
             << "  ---"
             << "  Set Selected Item(s) Range"
             << "  Set Global Range"
             << "  Colormap Dialog"
             << "  Vector Dialog"
             << "  Unify"
             << "  ---"
             << "  Display Extension";
    expected << "Help"
             << "  What is new"
             << "  About";
    const QStringList actual = Dump(window->Form().menubar);
    // Compares up to the shorter length first, so the first differing line is reported by its
    // text. The size check afterwards catches entries missing or added at the end.
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());

    // The toolbars' and the context menu's actions stand in no menu.
    const QSet<QAction *> inMenus = MenuBarActions(window->Form().menubar->actions());
    QList<QAction *> outside;
    for (const CMainWindow::Action_e which :
         {CMainWindow::Action_Import, CMainWindow::Action_Export, CMainWindow::Action_ZoomBox,
          CMainWindow::Action_ApplyToChildren, CMainWindow::Action_BrowseScalar, CMainWindow::Action_BrowseVector,
          CMainWindow::Action_BrowseThreshold, CMainWindow::Action_Colormap, CMainWindow::Action_GlobalTransparency,
          CMainWindow::Action_AnalyzeWindow, CMainWindow::Action_DemotionNone, CMainWindow::Action_DemotionWireframe,
          CMainWindow::Action_DemotionBoundingBox, CMainWindow::Action_ToggleLegend,
          CMainWindow::Action_Transparency})
        outside << window->GetAction(which);
    for (const QVector<QAction *> *cameras : {&window->GetCameraSaveActions(), &window->GetCameraLoadActions()}) {
        for (QAction *action : *cameras)
            outside << action;
    }
    // Looks for the object itself. Searching by text would go wrong here, as a text such as
    // "Wireframe" belongs both to an action in a menu and to one outside.
    for (QAction *action : qAsConst(outside))
        QVERIFY2(!inMenus.contains(action), qPrintable(action->text()));
    // The window's own actions reach the menus as the very objects of the
    // table, so "Wireframe" in Display is the display mode, not the demotion.
    QVERIFY(inMenus.contains(window->GetAction(CMainWindow::Action_WireframeDisplay)));
    QVERIFY(inMenus.contains(window->GetAction(CMainWindow::Action_Mirror)));
    QVERIFY(window->GetModuleMaskActions().isEmpty());
    // With no module docks registered, the list holds exactly the window's own.
    QCOMPARE(window->GetRegisteredDocks().size(), int(CMainWindow::Dock_Count));
}

void TestMainWindowActions::moduleButtons_data()
{
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QStringList>("creators");
    QTest::addColumn<QStringList>("analyzers");

    // The analyzers' order is a rule of its own: PLOT3D (1), CGNS (6), Kelvo (0), Dorva (2), Fenro
    // (3) is neither the order of ids nor that of the registry, which starts with CGNS and Kelvo.
    QTest::newRow("every module") << QList<int>() << QStringList{"Kelvo", "Dorva", "Fenro"}
                                  << QStringList{"PLOT3D", "CGNS", "Kelvo", "Dorva", "Fenro"};
    QTest::newRow("no Dorva") << QList<int>{2} << QStringList{"Kelvo", "Fenro"}
                              << QStringList{"PLOT3D", "CGNS", "Kelvo", "Fenro"};
    QTest::newRow("no PLOT3D, no CGNS") << QList<int>{1, 6} << QStringList{"Kelvo", "Dorva", "Fenro"}
                                        << QStringList{"Kelvo", "Dorva", "Fenro"};
    // Only the two CGNS variants, which never join the buttons.
    QTest::newRow("no listed module") << QList<int>{0, 1, 2, 3, 6} << QStringList() << QStringList();
}

void TestMainWindowActions::moduleButtons()
{
    QFETCH(QList<int>, missing);
    QFETCH(QStringList, creators);
    QFETCH(QStringList, analyzers);

    // Has to happen before the window is made, because the buttons are filled at construction. The
    // module is only taken out of the list, not deleted, and cleanup() puts it back.
    for (const int id : missing)
        GetModuleRegistry().Modules().removeOne(Module(id));
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();

    QToolButton *create = window->GetNewSimulationButton();
    QToolButton *analyze = window->GetAnalyzeButton();
    QCOMPARE(create->text(), QStringLiteral("New Simulation..."));
    QCOMPARE(create->toolTip(), QStringLiteral("New Simulation..."));
    QCOMPARE(analyze->text(), QStringLiteral("Analyze..."));
    QCOMPARE(analyze->toolTip(), QStringLiteral("Analyze..."));
    QVERIFY(!create->icon().pixmap(16, 16).isNull());
    QVERIFY(!analyze->icon().pixmap(16, 16).isNull());
    QCOMPARE(Texts(create->actions()), creators);
    QCOMPARE(Texts(analyze->actions()), analyzers);

    // The File menu's submenus hold the buttons' own actions.
    const QList<QAction *> fileEntries = window->Form().menubar->actions().first()->menu()->actions();
    // Compares lists of pointers, so the submenu must hold the very actions of the button, in the
    // same order, and not copies with equal texts.
    QCOMPARE(fileEntries.first()->menu()->actions(), create->actions());
    // Position 5 follows from the File menu: New Simulation 0, Save 1, Save As 2, Open 3, Recent
    // Files 4, Analyze 5. A new entry above it shifts this index here and below.
    QCOMPARE(fileEntries.at(5)->text(), QStringLiteral("Analyze..."));
    QCOMPARE(fileEntries.at(5)->menu()->actions(), analyze->actions());
    // A button or submenu without entries cannot be opened.
    QCOMPARE(create->isEnabled(), !creators.isEmpty());
    QCOMPARE(fileEntries.first()->isEnabled(), !creators.isEmpty());
    QCOMPARE(analyze->isEnabled(), !analyzers.isEmpty());
    QCOMPARE(fileEntries.at(5)->isEnabled(), !analyzers.isEmpty());

    for (QToolButton *button : {create, analyze}) {
        const QString slot = button == create ? QStringLiteral("SlotNewSimulation()")
                                              : QStringLiteral("SlotAnalyzeSimulation()");
        for (QAction *entry : button->actions()) {
            // Module entries must be in the window's full list of actions as well;
            // shutdownDisposesActions() counts on finding them there.
            QVERIFY(window->GetAllActions().contains(entry));
            QVERIFY(entry->icon().isNull());
            QVERIFY(entry->shortcuts().isEmpty());
            window->hits.clear();
            entry->trigger();
            QCOMPARE(window->hits.size(), 1);
            QCOMPARE(window->hits.first().slot, slot);
            // The entries of a button share one slot, so the sender is what tells which module was
            // chosen.
            QCOMPARE(window->hits.first().sender, entry);
        }
    }
}

void TestMainWindowActions::moduleButtonsOpenOnPress()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    for (const QToolButton *button : {window->GetNewSimulationButton(), window->GetAnalyzeButton()}) {
        // InstantPopup opens the list on the press, without a delay and without a default action.
        // The mode is read instead of pressing the button, as an open popup would run its own
        // event loop and hold up the test.
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QVERIFY(!button->actions().isEmpty());
    }
}

void TestMainWindowActions::addModuleWidgets()
{
    // Dorva (id 2) and CGNS (id 6, first in the registry) bring widgets.
    CFakeModule *dorva = Module(2);
    // The widgets are made without a parent and handed to the fake module before the window
    // exists. Whatever the window does not delete with itself, cleanup() frees through the
    // module's guards.
    auto *top = new QToolBar(QStringLiteral("Dorva Run"));
    auto *left = new QToolBar(QStringLiteral("Dorva Blocks"));
    // The window's remembered layout finds toolbars by name.
    top->setObjectName(QStringLiteral("DorvaRun"));
    left->setObjectName(QStringLiteral("DorvaBlocks"));
    dorva->toolBars = {top, left};
    dorva->toolBarAreas = {Qt::TopToolBarArea, Qt::LeftToolBarArea};
    auto *dock = new CCountingDock(QStringLiteral("Dorva Dock"));
    dorva->docks = {dock};
    auto *dorvaMenu = new QMenu(QStringLiteral("Dorva"));
    dorva->menus = {dorvaMenu};
    auto *maskA = new QAction(QStringLiteral("Zones"));
    auto *maskB = new QAction(QStringLiteral("Boundaries"));
    dorva->maskActions = {maskA, maskB};
    auto *import = new QAction(QStringLiteral("Echo File..."));
    auto *exportAction = new QAction(QStringLiteral("Input File..."));
    dorva->importActions = {import};
    dorva->exportActions = {exportAction};
    auto *cgnsMenu = new QMenu(QStringLiteral("CGNS"));
    Module(6)->menus = {cgnsMenu};

    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    QCOMPARE(window->toolBarArea(top), Qt::TopToolBarArea);
    QCOMPARE(window->toolBarArea(left), Qt::LeftToolBarArea);
    // The module's dock is appended after the window's own, so indices of the built-in docks stay
    // as they are.
    QCOMPARE(window->GetRegisteredDocks().size(), int(CMainWindow::Dock_Count) + 1);
    QCOMPARE(window->GetRegisteredDocks().last(), dock);
    // The fake names no area for its dock, unlike for its toolbars, so the right side is the
    // window's choice.
    QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);

    QStringList titles;
    for (const QAction *action : window->Form().menubar->actions())
        titles << action->text();
    // Module menus stand between Display and Help. Dorva (2) comes before CGNS (6) although CGNS
    // is first in the registry, so the menus do not follow registry order.
    QCOMPARE(titles, QStringList({"File", "Edit", "View", "Selection", "Display", "Dorva", "CGNS", "Help"}));

    QCOMPARE(window->GetModuleMaskActions(), QVector<QAction *>({maskA, maskB}));
    const QList<QAction *> maskEntries = window->GetMaskMenu()->actions();
    // Four entries: the window's own toggle, the separator, and the two module actions in the
    // order the module gave them.
    QCOMPARE(maskEntries.size(), 4);
    QCOMPARE(maskEntries.at(0), window->GetAction(CMainWindow::Action_ToggleMasks));
    QVERIFY(maskEntries.at(1)->isSeparator());
    QCOMPARE(maskEntries.mid(2), QList<QAction *>({maskA, maskB}));
    window->hits.clear();
    // Triggering a module's mask action must let the window bring its "Toggle Masks" entry up to
    // date; the slot is reached once, with the module's action as sender.
    maskB->trigger();
    QCOMPARE(window->hits.size(), 1);
    QCOMPARE(window->hits.first().slot, QStringLiteral("SlotUpdateToggleMask()"));
    QCOMPARE(window->hits.first().sender, maskB);

    const QList<QAction *> imports = window->GetImportMenu()->actions();
    QCOMPARE(imports.size(), 2);
    QCOMPARE(imports.first()->text(), QStringLiteral("Restart"));
    QCOMPARE(imports.last(), import);
    const QList<QAction *> exports = window->GetExportMenu()->actions();
    // Module exports are added behind the window's own entries, so the built-in ones keep their
    // places.
    QCOMPARE(Texts(exports), QStringList({"Restart", "Screenshot", "Display State", "Input File..."}));
    QCOMPARE(exports.last(), exportAction);
}

void TestMainWindowActions::analysisWindow()
{
    const std::unique_ptr<CMainWindowActionsRecordingWindow> window = MakeWindow();
    CAnalysisWindow *analysis = window->GetAnalysisWindow();
    QAction *action = window->GetAction(CMainWindow::Action_AnalyzeWindow);
    // Without a parent it is a window of its own and not a part embedded in the main window.
    QVERIFY(!analysis->parent());
    QVERIFY(!analysis->isVisible());
    QCOMPARE(analysis->windowTitle(), QStringLiteral("Analyze Window"));
    const QImage expectedIcon = QIcon(QStringLiteral(":/Icons/analyzewindow.png")).pixmap(32, 32).toImage();
    // Two null images compare equal, so a missing resource would let the next check pass. The
    // comparison uses images because QIcon has no equality operator.
    QVERIFY(!expectedIcon.isNull());
    QCOMPARE(analysis->windowIcon().pixmap(32, 32).toImage(), expectedIcon);

    QSignalSpy toggles(action, &QAction::toggled);
    window->SlotShowAnalyzeWindow(false);
    // The analysis window is hidden already and the action unchecked, so asking for that state
    // again must not emit toggled().
    QCOMPARE(toggles.count(), 0);
    QVERIFY(!analysis->isVisible());

    window->SlotShowAnalyzeWindow(true);
    // Called directly, the slot checks the action itself. Doing so emits toggled() but not
    // triggered(), so the slot is not entered a second time.
    QCOMPARE(toggles.count(), 1);
    QVERIFY(action->isChecked());
    QVERIFY(analysis->isVisible());

    // The user's click has already set the check; the slot only follows with
    // the window.
    action->trigger();
    // trigger() unchecks the action, which is the second toggle, and then calls the slot. The slot
    // finds the check as it wants it, so no third toggle follows.
    QCOMPARE(toggles.count(), 2);
    QVERIFY(!action->isChecked());
    QVERIFY(!analysis->isVisible());
    QCOMPARE(window->hits.last().slot, QStringLiteral("SlotShowAnalyzeWindow(bool)"));
}

void TestMainWindowActions::shutdownDisposesActions()
{
    auto window = MakeWindow();
    // Guarded pointers taken while the window is alive; afterwards a null guard is the proof that
    // the action was deleted.
    QVector<QPointer<QAction>> actions;
    for (QAction *action : window->GetAllActions())
        actions.append(action);
    // 3 and 5 are the module entries of the New Simulation and Analyze buttons with the full
    // registry; 9 equals the number of entries menuBar() expects under Toolbars. A changed module
    // table or toolbar set changes this sum.
    QCOMPARE(actions.size(), CMainWindow::ActionRows().size() + 3 + 5 + 9);
    window.reset();
    // Also counts actions the window released through deleteLater(), which exist until this call.
    MainWindowActionsFlushDeferredDeletes();
    for (const QPointer<QAction> &action : qAsConst(actions))
        QVERIFY(!action);
}

// Creates the QApplication that widgets need and runs the test slots. The class with Q_OBJECT
// stands in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindowActions)
#include "tst_mainwindowactions.moc"
