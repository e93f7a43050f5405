// The item panel towards the user: selection in both directions, category
// clicks, double-clicks, the right button, Delete and Return, the view
// switch, the refresh and display-file buttons and the drag payload.

#include "itempaneldoubles.h"
#include "listdialogdriver.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/progress.h"
#include "../analysis/analyzeitemdoubles.h"
#include "frame/itempanelpayload.h"
#include "frame/mainwindowinterface.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QDataStream>
#include <QDateTime>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Records what the panel asks of the main window.
class CRecordingMainWindow : public QWidget, public IMainWindow
{
    Q_OBJECT

public:
    // Answers -1 whatever the state, so the 5 that the tests expect in recorded calls cannot come
    // from here; it is the id held by the panel.
    qint64 GetActiveViewerId() const override { return -1; }
    qint64 GetActiveSimulationId(qint64) const override { return -1; }
    // The viewer id goes into the text, so a redraw of the wrong viewer fails the comparison as
    // plainly as a redraw left out. The two flags are dropped and no test can check them.
    void UpdateViewer(qint64 viewerId, bool, bool) override { calls.append(QStringLiteral("redraw %1").arg(viewerId)); }
    // Left empty: a test that compares the whole of `calls` says nothing about this call, nor
    // about the other empty overrides below.
    void SetViewerUpdatesSuspended(qint64, bool) override {}
    void NotifyViewerChanged(qint64 viewerId) override { calls.append(QStringLiteral("changed %1").arg(viewerId)); }
    void NotifyViewerItemsChanged(qint64, qint64, qint64) override {}
    void ShowStatusMessage(const QString &) override {}
    void SlotTerminalRun() override {}
    void EmitRefreshDockWidgets() override { calls.append(QStringLiteral("docks")); }
    void SetActivePaneMouseMode(OglMouseMode_e) override {}
    void UpdateUndoRedoActions() override {}
    void Shutdown() override {}

    // One list for the different kinds of call, so comparing it whole checks their order and that
    // nothing else was recorded. The window outlives the single test, so init() empties it, and
    // tests that compare it whole empty it again once the panel is built.
    QStringList calls;

public slots:
    // Not an override like the methods above. Being a slot, it can be reached by its name through
    // the meta-object, so renaming it or moving it out of the slots section can break a connection
    // without a compile error.
    void SlotPopupMenu() { calls.append(QStringLiteral("popup")); }
};

// A module that records the refresh of a simulation.
class CItemPanelCommandsRefreshingModule : public CPanelModule
{
public:
    // Appends instead of keeping the last id, so a module that is run twice for one click shows up
    // as two entries.
    bool CreateTransientDataMenu(qint64 simulationId) override
    {
        refreshed.append(simulationId);
        return true;
    }
    QVector<qint64> refreshed;
};

// Keeps the file questions it is asked.
class CRecordingPrompt : public CScriptedPromptService
{
public:
    // The request is stored before the scripted answer is fetched, so a test can look at the
    // question's directory, title and filter whether it was answered or cancelled.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        asked.append(request);
        return CScriptedPromptService::AskFiles(request);
    }
    QList<SPromptFiles> asked;
};

// Creates an empty file, with its folder first, so a path such as "a_sub/a.disp" works in a fresh
// temporary directory. A failed QVERIFY leaves this helper only; the calling test goes on, already
// marked as failed.
void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A file written on that day of March 2026.
void TouchOn(const QString &path, int day)
{
    // Touch() has closed its file again by the time it returns, and setFileTime() needs an open
    // one, hence the second open. The fixed hour of noon is what the "12:00:00" in the expected
    // time column comes from.
    Touch(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 3, day), QTime(12, 0)), QFileDevice::FileModificationTime));
}

// The rectangle is in viewport coordinates, so the point has to be sent to tree->viewport() and
// not to the tree. A row that is hidden or inside a collapsed parent has no rectangle, which is
// why the mouse tests show the panel and expand the tree where they aim at inner rows.
QPoint CenterOf(QTreeWidget *tree, QTreeWidgetItem *row)
{
    return tree->visualItemRect(row).center();
}

// What the view shows as selected, by the text of column 0. A selected category or group row would
// appear here with its counts, so comparing with leaf names also proves that no such row is
// selected. Sorted, because the order of selectedItems() is not the order on screen.
QStringList SelectedTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (const QTreeWidgetItem *row : tree->selectedItems())
        texts.append(row->text(0));
    texts.sort();
    return texts;
}

// What the objects themselves hold, whatever the trees show. Tests compare it with SelectedTexts()
// to tell a selection that reached the model from one that stayed in a view. It includes objects
// whose rows are filtered out.
QStringList SelectedSelectables(const CPanelFixture &f)
{
    QStringList texts;
    for (const auto &s : f.selectables) {
        if (s->IsSelected())
            texts.append(s->m_texts.value(0));
    }
    texts.sort();
    return texts;
}

// Press, release, double-click and release, as a user's double-click
// arrives (the test library's own leaves out the first release).
void DoubleClick(QTreeWidget *tree, const QPoint &at)
{
    QWidget *viewport = tree->viewport();
    // This is a full click, so the selection has already changed when the double-click event
    // arrives. doubleClickOnASelectionOpensItWhole() depends on that.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// Selects a row through the selection model, as a click does.
void SelectRow(QTreeWidget *tree, QTreeWidgetItem *row)
{
    // Select without Clear adds the row to what is already selected, unlike a plain mouse click,
    // which replaces it. Tests that call this twice expect the sum of both. It needs no visible
    // window, so the panel can stay hidden.
    tree->setCurrentItem(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Holds Control (or not) for what follows, the way a key press tells it.
void HoldControl(QWidget *widget, bool held)
{
    // The release carries NoModifier, so it leaves Control up whether or not a press came before.
    // A test can therefore call this with false at its end in both of its data rows.
    if (held)
        QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
    else
        QTest::keyRelease(widget, Qt::Key_Control, Qt::NoModifier);
}
} // namespace

// Each test builds its own panel, mostly through CPanelFixture, and acts on it through the trees,
// the buttons or the selection model. What happened is then read from three recorders: the
// scripted prompt, the scripted dialog runner and the main window, along with the calls list of
// the simulation double. These recorders are members shared by the tests and are put back to an
// empty state by init(), so the tests do not depend on the order in which they run.
class TestItemPanelCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: the first pair runs once for the whole class, init() and
    // cleanup() around each test and also around each data row of a test.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void selectingACategoryRowSelectsItsDirectRows();
    void selectingAGroupRowKeepsIt();
    void clickOnACategorySelectsTheWholeKind();
    void clickOutsideTheSelectionMaskAddsNothing();
    // A slot ending in _data supplies the rows for the slot of the same name without the ending.
    // Renaming one without the other leaves the test with no data to fetch.
    void disabledRowsNeedControl_data();
    void disabledRowsNeedControl();
    void selectingInOneViewMirrorsIntoTheOther();
    void updateSelectionDoesNotReenter();
    void rightButtonAsksForThePopupMenu_data();
    void rightButtonAsksForThePopupMenu();
    void doubleClickReachesTheSelectable_data();
    void doubleClickReachesTheSelectable();
    void doubleClickOnASelectionOpensItWhole();
    void deleteAndReturnAskTheSimulation_data();
    void deleteAndReturnAskTheSimulation();
    void viewSwitchShowsThePage();
    void refreshRunsTheModuleThenTheDocks_data();
    void refreshRunsTheModuleThenTheDocks();
    void displayFilesAreOfferedNewestFirst();
    void offeredDisplayFileAnswers_data();
    void offeredDisplayFileAnswers();
    void offeredDisplayFilesSkippedWithoutRunner();
    void withoutDisplayFilesTheFileQuestionAsks_data();
    void withoutDisplayFilesTheFileQuestionAsks();
    void cancelledSearchLoadsNothing();
    void simulationThatHandlesTheRequestOnlyRefreshes();
    void payloadHoldsTheSelectableRowsOnly();
    void draggedSurfacesDecodeOnAnAnalysisItem();
    void payloadReaderRefusesBadBytes_data();
    void payloadReaderRefusesBadBytes();

private:
    // Held by value and reset by assignment, so its address stays the same and the pointer given
    // to Prompt::Install() remains valid during a test.
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner so that it is destroyed before it; the scope holds a pointer to the
    // runner.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Must live as long as the class, since the settings paths set in initTestCase() point into
    // it. The directory is deleted together with this member.
    QTemporaryDir m_config;
    // The widget manager keeps the first main window it is given.
    std::unique_ptr<CRecordingMainWindow> m_window;
};

void TestItemPanelCommands::initTestCase()
{
    // Saved preferences go to a throwaway store of this test's own: tests
    // running side by side must not read each other's.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings::setPath() does not affect objects that already exist, so both formats are
    // redirected before the window is made and before init() first writes a preference.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    m_window = std::make_unique<CRecordingMainWindow>();
    CWidgetManager::Instance()->RegisterWidget(m_window.get(), CWidgetManager::Widget_MainWindow);
}

void TestItemPanelCommands::cleanupTestCase()
{
    // Done here and not in cleanup(), because the one registered window has to serve all the
    // tests.
    m_window.reset();
}

void TestItemPanelCommands::init()
{
    // A new value drops the questions and queued answers of the test before, including answers
    // that a failed test did not use up.
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    // The program's own list dialog offers the display files.
    UiDialogRegistration::RegisterDialogs();
    m_window->calls.clear();
    // withoutDisplayFilesTheFileQuestionAsks() stores temporary folders under this key that are
    // gone afterwards, so each test starts from an empty entry.
    CPreferences::Instance()->SetString(QStringLiteral("IO.RecentDirectory"), QString(), QString());
}

void TestItemPanelCommands::cleanup()
{
    // The scope goes first, so no runner of this test is installed while the rest is taken down.
    // It may be the scope without a runner that offeredDisplayFilesSkippedWithoutRunner() put in
    // its place.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    // Takes out the factory that cancelledSearchLoadsNothing() installs. It is done here because a
    // failing QCOMPARE returns from the test at once and would skip a reset at the test's end.
    Progress::InstallFactory(ProgressFactory());
    // The fixtures are local to the test functions and are gone by now. A selectable the manager
    // still knows would be counted in the panels of the tests that follow, so the leak is reported
    // at the test that caused it.
    QVERIFY(CSelectableManager::Instance()->GetSelectables(-1, -1, -1, false).isEmpty());
}

// Choosing a category row through the selection model hands the selection on to the rows below it.
// The category row itself drops out: otherwise SelectedTexts() would list "Zones (2 / 2)" beside
// "a1" and "a2". The object "b1" of the other kind stays out.
void TestItemPanelCommands::selectingACategoryRowSelectsItsDirectRows()
{
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("a1"));
    f.Add(kMaskA, QStringLiteral("a2"));
    f.Add(kMaskB, QStringLiteral("b1"));
    f.panel->ApplyDefaultMask();
    // Created after the fixture is filled, so signals from building the rows are not counted.
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
    m_window->calls.clear();

    SelectRow(f.CategoryTree(), f.CategoryTree()->topLevelItem(0));
    QCOMPARE(SelectedSelectables(f), (QStringList{"a1", "a2"}));
    QCOMPARE(SelectedTexts(f.CategoryTree()), (QStringList{"a1", "a2"}));
    QCOMPARE(SelectedTexts(f.HierarchyTree()), (QStringList{"a1", "a2"}));
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (2 / 2)"));
    // Two objects became selected and the category row was deselected, yet listeners hear of it
    // once, and the next check expects a single redraw too. One signal per row would make large
    // categories slow and show listeners half-finished selections.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_window->calls, QStringList{"redraw 5"});
    QCOMPARE(changed.at(0).at(0).toLongLong(), kViewerId);
    QCOMPARE(changed.at(0).at(1).toLongLong(), f.simulationId);
}

// Two objects named "wall" share one group row. Unlike a category row, the group row stays
// selected while its members are selected with it.
void TestItemPanelCommands::selectingAGroupRowKeepsIt()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    f.Add(kMaskA, QStringLiteral("wall"));
    f.Add(kMaskA, QStringLiteral("wall"));
    f.Add(kMaskA, QStringLiteral("inlet"));
    f.panel->ApplyDefaultMask();
    // The group stands at index 1 although "wall" was added first. The next check makes sure of
    // the row by its role, since its visible text carries counts that change with the selection.
    QTreeWidgetItem *wall = f.CategoryTree()->topLevelItem(0)->child(1);
    QCOMPARE(wall->data(0, CItemPanel::kGroupNameRole).toString(), QStringLiteral("wall"));
    SelectRow(f.CategoryTree(), wall);
    QCOMPARE(SelectedSelectables(f), (QStringList{"wall", "wall"}));
    QVERIFY(wall->isSelected());
    QCOMPARE(wall->text(0), QStringLiteral("wall (2 / 2)"));
}

// A mouse click on a category goes further than selecting its row through the model: it takes the
// objects of that kind even where their rows are disabled, filtered out or placed inside groups.
void TestItemPanelCommands::clickOnACategorySelectsTheWholeKind()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    f.Add(kMaskA, QStringLiteral("wall"));
    f.Add(kMaskA, QStringLiteral("inlet"));
    f.Add(kMaskB, QStringLiteral("other"));
    f.panel->ApplyDefaultMask();
    // One row filtered out, one disabled: the click takes them all the same.
    FindRow(f.CategoryTree(), QStringLiteral("inlet"))->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    // The filter text matches "wall" and not "inlet", so "inlet" is now both disabled and filtered
    // out. That it still ends up selected below is the point of the test.
    f.Filter()->setText(QStringLiteral("wal"));
    f.panel->show();
    // A mouse click needs rows that are laid out, so the test waits for the window. The minute is
    // an upper limit for slow machines; the call returns as soon as the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));

    CTreeWidget *tree = f.CategoryTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(tree, tree->topLevelItem(0)));
    QCOMPARE(SelectedSelectables(f), (QStringList{"inlet", "wall"}));
    QVERIFY(!tree->topLevelItem(0)->isSelected());
    // The trees list their shown rows only.
    QCOMPARE(SelectedTexts(f.HierarchyTree()), QStringList{"wall"});
    // The first number counts selected rows that are shown, the second the whole kind: both
    // objects are selected, but "inlet" is filtered out, so it reads 1 of 2.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Zones (1 / 2)"));
}

// The selection mask limits what a click can add. A click on the category outside it selects
// nothing, while the same click on the category inside it works.
void TestItemPanelCommands::clickOutsideTheSelectionMaskAddsNothing()
{
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("a1"));
    f.Add(kMaskB, QStringLiteral("b1"));
    // Has to be set before ApplyDefaultMask() for the panel to take it over.
    f.module.defaultMask = kMaskB;
    f.panel->ApplyDefaultMask();
    f.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);

    CTreeWidget *tree = f.CategoryTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(tree, tree->topLevelItem(0)));
    QCOMPARE(SelectedSelectables(f), QStringList());
    // The click still counts as a choice of the user and is announced once, even though it leaves
    // the selection empty.
    QCOMPARE(changed.count(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(tree, tree->topLevelItem(1)));
    QCOMPARE(SelectedSelectables(f), QStringList{"b1"});
}

void TestItemPanelCommands::disabledRowsNeedControl_data()
{
    QTest::addColumn<bool>("control");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("without Control") << false << QStringList{"on"};
    // "off" stands before "on" because the helpers return their lists sorted.
    QTest::newRow("with Control") << true << QStringList{"off", "on"};
}

void TestItemPanelCommands::disabledRowsNeedControl()
{
    QFETCH(bool, control);
    QFETCH(QStringList, selected);
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("on"));
    f.Add(kMaskA, QStringLiteral("off"));
    f.panel->ApplyDefaultMask();
    FindRow(f.CategoryTree(), QStringLiteral("off"))->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);

    // Control has to be down before the row is selected, because the panel reacts while
    // SelectRow() is still running.
    HoldControl(f.CategoryTree(), control);
    SelectRow(f.CategoryTree(), f.CategoryTree()->topLevelItem(0));
    // Released before the checks, since a failing check returns at once and would leave Control
    // held for the next data row.
    HoldControl(f.CategoryTree(), false);
    QCOMPARE(SelectedSelectables(f), selected);
    // The disabled flag was set on the category view's row alone, yet the hierarchy shows the same
    // selection: it mirrors the outcome and does not decide anew.
    QCOMPARE(SelectedTexts(f.HierarchyTree()), selected);
}

// A choice made in either tree reaches the objects and the other tree. The test walks through
// adding from the category view, adding from the hierarchy, removing a selected object and
// clearing.
void TestItemPanelCommands::selectingInOneViewMirrorsIntoTheOther()
{
    CPanelFixture f;
    CPanelSelectable *parent = f.Add(kMaskA, QStringLiteral("parent"));
    // The child belongs to another kind than its parent, so in the category view they sit under
    // different categories, while in the hierarchy one hangs below the other.
    f.Add(kMaskB, QStringLiteral("child"), 0, parent);
    f.Add(kMaskB, QStringLiteral("other"));
    f.panel->ApplyDefaultMask();
    SelectRow(f.CategoryTree(), f.CategoryTree()->topLevelItem(0));
    QCOMPARE(SelectedSelectables(f), QStringList{"parent"});

    // The hierarchy has no parent rule: the child row alone is chosen.
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
    SelectRow(f.HierarchyTree(), FindRow(f.HierarchyTree(), QStringLiteral("child")));
    QCOMPARE(SelectedSelectables(f), (QStringList{"child", "parent"}));
    QCOMPARE(SelectedTexts(f.CategoryTree()), (QStringList{"child", "parent"}));
    QCOMPARE(changed.count(), 1);

    // Removing a selected row is no choice of the user's.
    f.Remove(f.selectables.at(1).get());
    QCOMPARE(changed.count(), 1);
    // Index 1 is "child", as `selectables` follows the order of the Add() calls. Its removal
    // shrinks the selection without a signal, and "parent" stays selected.
    QCOMPARE(SelectedSelectables(f), QStringList{"parent"});

    // Selecting in the category view clears the hierarchy's own selection.
    f.CategoryTree()->clearSelection();
    QCOMPARE(SelectedSelectables(f), QStringList());
    QCOMPARE(SelectedTexts(f.HierarchyTree()), QStringList());
}

// UpdateSelection() carries the objects' state into both trees. Filling the trees changes their
// selection, which would normally count as a choice by the user, so the panel must ignore its own
// changes while it does this.
void TestItemPanelCommands::updateSelectionDoesNotReenter()
{
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("a"));
    f.Add(kMaskA, QStringLiteral("b"));
    f.Add(kMaskB, QStringLiteral("c"));
    f.panel->ApplyDefaultMask();
    // Written straight into the field, so the panel hears nothing until UpdateSelection() is
    // called below.
    f.selectables.at(1)->m_selected = true;
    f.selectables.at(2)->m_selected = true;
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
    m_window->calls.clear();
    f.panel->UpdateSelection();
    QCOMPARE(SelectedSelectables(f), (QStringList{"b", "c"}));
    QCOMPARE(SelectedTexts(f.CategoryTree()), (QStringList{"b", "c"}));
    QCOMPARE(SelectedTexts(f.HierarchyTree()), (QStringList{"b", "c"}));
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (1 / 2)"));
    // No signal and no redraw: the objects already had this state, and announcing it again could
    // send the caller round in a circle.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_window->calls, QStringList());
    // The flag is down again: the next user change is heard.
    SelectRow(f.CategoryTree(), FindRow(f.CategoryTree(), QStringLiteral("a")));
    QCOMPARE(changed.count(), 1);
    // "a" joins "b" and "c", because SelectRow() adds to the selection. This also shows that the
    // trees really held the two earlier rows.
    QCOMPARE(SelectedSelectables(f), (QStringList{"a", "b", "c"}));
}

void TestItemPanelCommands::rightButtonAsksForThePopupMenu_data()
{
    QTest::addColumn<bool>("hierarchy");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("popups");
    // The button travels as an int and is cast back in the test. The left button row proves that
    // the popup does not come from just any click.
    QTest::newRow("category, right") << false << int(Qt::RightButton) << 1;
    QTest::newRow("hierarchy, right") << true << int(Qt::RightButton) << 1;
    QTest::newRow("category, left") << false << int(Qt::LeftButton) << 0;
}

void TestItemPanelCommands::rightButtonAsksForThePopupMenu()
{
    QFETCH(bool, hierarchy);
    QFETCH(int, button);
    QFETCH(int, popups);
    CRecordingMainWindow &window = *m_window;
    CPanelFixture f;
    f.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));
    // The hierarchy tree lies on the second page of the stack, so that page is brought to the
    // front before the tree is clicked.
    if (hierarchy)
        f.panel->findChild<QRadioButton *>(QStringLiteral("m_pHierarchyViewCB"))->click();
    CTreeWidget *tree = hierarchy ? f.HierarchyTree() : f.CategoryTree();
    // The tree is empty here, as the fixture got no objects. The popup is therefore expected for a
    // click on bare background as well.
    QTest::mouseClick(tree->viewport(), Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    // Counts the one entry instead of comparing the whole list, so redraws recorded on the way do
    // not matter.
    QCOMPARE(window.calls.count(QStringLiteral("popup")), popups);
}

void TestItemPanelCommands::doubleClickReachesTheSelectable_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("hierarchy");
    QTest::addColumn<int>("notified");
    QTest::newRow("selectable row") << QStringLiteral("a") << false << 1;
    QTest::newRow("hierarchy row") << QStringLiteral("a") << true << 1;
    QTest::newRow("disabled row") << QStringLiteral("off") << false << 0;
    // Category and group rows are looked up by their full text with counts. "gate (0 / 1)" is the
    // group row, whereas plain "gate" would be the object's own row below it.
    QTest::newRow("category row") << QStringLiteral("Zones (0 / 2)") << false << 0;
    QTest::newRow("group row") << QStringLiteral("gate (0 / 1)") << false << 0;
}

void TestItemPanelCommands::doubleClickReachesTheSelectable()
{
    QFETCH(QString, row);
    QFETCH(bool, hierarchy);
    QFETCH(int, notified);
    CPanelFixture f;
    f.module.grouped = {kMaskB};
    f.Add(kMaskA, QStringLiteral("a"));
    f.Add(kMaskA, QStringLiteral("off"));
    f.Add(kMaskB, QStringLiteral("gate"));
    f.panel->ApplyDefaultMask();
    // Without Qt::ItemIsEnabled in the flags the row is disabled. Both trees are set, so the state
    // does not depend on which view a data row uses.
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(f.CategoryTree()), static_cast<QTreeWidget *>(f.HierarchyTree())})
        FindRow(tree, QStringLiteral("off"))->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    f.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));
    if (hierarchy)
        f.panel->findChild<QRadioButton *>(QStringLiteral("m_pHierarchyViewCB"))->click();
    // The signal has two overloads, one for a single selectable and one for a list, so the wanted
    // one must be named for the spy.
    QSignalSpy doubleClicked(CSelectableManager::Instance(),
                             QOverload<ISelectable *>::of(&CSelectableManager::SignalSelectableDoubleClicked));

    CTreeWidget *tree = hierarchy ? f.HierarchyTree() : f.CategoryTree();
    // Rows inside a collapsed parent have no rectangle to aim at.
    tree->expandAll();
    // Looked up before the double-click, because its first click selects rows and so changes the
    // counts in the texts being searched for. The check that follows keeps a missing row from
    // being used as a null pointer.
    QTreeWidgetItem *target = FindRow(tree, row);
    QVERIFY(target);
    DoubleClick(tree, CenterOf(tree, target));
    QCOMPARE(doubleClicked.count(), notified);
    // "a" was added first, so it is front(). The argument is read only when a signal is expected,
    // since the spy's list is empty otherwise.
    if (notified)
        QCOMPARE(doubleClicked.at(0).at(0).value<ISelectable *>(), static_cast<ISelectable *>(f.selectables.front().get()));
}

// With several rows selected, a double-click on one of them opens them all through the list
// overload. On a row outside the selection it opens that row through the single overload.
void TestItemPanelCommands::doubleClickOnASelectionOpensItWhole()
{
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("wall"));
    f.Add(kMaskA, QStringLiteral("inlet"));
    f.Add(kMaskA, QStringLiteral("outlet"));
    f.panel->ApplyDefaultMask();
    f.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));
    CTreeWidget *tree = f.CategoryTree();
    tree->expandAll();
    // Two rows chosen as a user does: a click, then a Control-click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(tree, FindRow(tree, QStringLiteral("wall"))));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, CenterOf(tree, FindRow(tree, QStringLiteral("outlet"))));
    QCOMPARE(SelectedSelectables(f), (QStringList{"outlet", "wall"}));
    // The spy stores signal arguments as QVariant, which needs the list type registered before the
    // spy for that overload is made.
    qRegisterMetaType<QList<ISelectable *>>();
    QSignalSpy one(CSelectableManager::Instance(),
                   QOverload<ISelectable *>::of(&CSelectableManager::SignalSelectableDoubleClicked));
    QSignalSpy several(CSelectableManager::Instance(),
                       QOverload<const QList<ISelectable *> &>::of(&CSelectableManager::SignalSelectableDoubleClicked));

    // The double-click's first click chooses the row alone; the whole
    // selection comes back and is what the docks are opened on.
    DoubleClick(tree, CenterOf(tree, FindRow(tree, QStringLiteral("outlet"))));
    // The single overload has to stay silent here, or listeners would open "outlet" twice: alone
    // and as part of the list.
    QCOMPARE(one.count(), 0);
    QCOMPARE(several.count(), 1);
    const auto opened = several.at(0).at(0).value<QList<ISelectable *>>();
    QStringList names;
    for (const ISelectable *s : opened)
        names.append(s->GetColumnText(0));
    // The order within the list is not part of what is tested.
    names.sort();
    QCOMPARE(names, (QStringList{"outlet", "wall"}));
    QCOMPARE(SelectedSelectables(f), (QStringList{"outlet", "wall"}));
    QCOMPARE(SelectedTexts(tree), (QStringList{"outlet", "wall"}));

    // A double-click on a row outside the selection opens that row alone.
    DoubleClick(tree, CenterOf(tree, FindRow(tree, QStringLiteral("inlet"))));
    QCOMPARE(one.count(), 1);
    // Still 1 from the first double-click: the earlier pair was replaced by "inlet" and is not
    // brought back this time.
    QCOMPARE(several.count(), 1);
    QCOMPARE(SelectedSelectables(f), QStringList{"inlet"});
}

void TestItemPanelCommands::deleteAndReturnAskTheSimulation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("calls");
    // The panel first asks whether the action is allowed and acts only on a yes, so a refusal
    // leaves just the question in the list.
    QTest::newRow("delete allowed") << int(Qt::Key_Delete) << true << QStringList{"can delete 5", "delete 5"};
    QTest::newRow("delete refused") << int(Qt::Key_Delete) << false << QStringList{"can delete 5"};
    QTest::newRow("return allowed") << int(Qt::Key_Return) << true << QStringList{"can open 5", "open 5"};
    QTest::newRow("return refused") << int(Qt::Key_Return) << false << QStringList{"can open 5"};
}

void TestItemPanelCommands::deleteAndReturnAskTheSimulation()
{
    QFETCH(int, key);
    QFETCH(bool, allowed);
    QFETCH(QStringList, calls);
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("a"));
    f.panel->ApplyDefaultMask();
    f.simulation->canDelete = allowed;
    f.simulation->canOpen = allowed;
    SelectRow(f.CategoryTree(), FindRow(f.CategoryTree(), QStringLiteral("a")));
    // A second reset must not make one key act twice.
    f.panel->Reset();
    f.Add(kMaskA, QStringLiteral("b"));
    f.panel->ApplyDefaultMask();
    SelectRow(f.CategoryTree(), FindRow(f.CategoryTree(), QStringLiteral("b")));
    // Drops what the resets and selections recorded, so the list below holds the effect of the key
    // alone.
    f.simulation->calls.clear();
    // Only the release is sent, so it is the release that the panel acts on.
    QTest::keyRelease(f.CategoryTree(), Qt::Key(key));
    // Comparing the whole list catches a handler connected twice: an allowed Delete would then
    // give "can delete 5", "delete 5" and the same pair again.
    QCOMPARE(f.simulation->calls, calls);
}

// Radio buttons and menu actions drive the same switch, where page 0 is the category view and page
// 1 the hierarchy. After the switches checked for it, the radio buttons agree with the page, also
// when an action caused it. The widgets are found by object name, so renaming one in the form
// breaks the lookup at run time.
void TestItemPanelCommands::viewSwitchShowsThePage()
{
    CPanelFixture f;
    auto *stack = f.panel->findChild<QStackedWidget *>(QStringLiteral("m_pTreeStack"));
    auto *category = f.panel->findChild<QRadioButton *>(QStringLiteral("m_pCategoryViewCB"));
    auto *hierarchy = f.panel->findChild<QRadioButton *>(QStringLiteral("m_pHierarchyViewCB"));
    hierarchy->click();
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(hierarchy->isChecked() && !category->isChecked());
    f.panel->findChild<QAction *>(QStringLiteral("actionCategory_View"))->trigger();
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(category->isChecked() && !hierarchy->isChecked());
    f.panel->findChild<QAction *>(QStringLiteral("actionHierarchy_View"))->trigger();
    QCOMPARE(stack->currentIndex(), 1);
    category->click();
    QCOMPARE(stack->currentIndex(), 0);
}

void TestItemPanelCommands::refreshRunsTheModuleThenTheDocks_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::newRow("with module") << true;
    QTest::newRow("without module") << false;
}

void TestItemPanelCommands::refreshRunsTheModuleThenTheDocks()
{
    QFETCH(bool, withModule);
    CRecordingMainWindow &window = *m_window;
    CItemPanelCommandsRefreshingModule module;
    // Registered before the panel is built and taken out right after the click. The module lives
    // on this function's stack, so the registry must not keep the pointer once a failing check
    // returns.
    if (withModule)
        GetModuleRegistry().Modules().append(&module);
    CPanelFixture f(false);
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pRefreshSimulationB"))->click();
    GetModuleRegistry().Modules().removeAll(&module);
    QCOMPARE(module.refreshed, withModule ? QVector<qint64>{f.simulationId} : QVector<qint64>());
    // The docks are refreshed once in both data rows, so the refresh does not depend on a module
    // being there.
    QCOMPARE(window.calls.count(QStringLiteral("docks")), 1);
}

// Checks the offer as the user sees it, through the program's real list dialog. Two rules meet
// here: the rows are sorted by time whatever folder they come from, while the preselected row is
// the newest file lying directly in the simulation's directory.
void TestItemPanelCommands::displayFilesAreOfferedNewestFirst()
{
    QTemporaryDir directory;
    // Another case's file in a sub-folder is the newest.
    TouchOn(directory.filePath("a.disp"), 1);
    TouchOn(directory.filePath("b.disp"), 2);
    TouchOn(directory.filePath("a_sub/a.disp"), 3);
    // A file with another ending, which must not turn up in the list.
    Touch(directory.filePath("notes.txt"));
    struct SShown
    {
        bool real = false;
        QString header;
        QString cancelText;
        int mode = -1;
        QStringList names;
        QStringList times;
        QString timeHeader;
        QStringList paths;
        QVector<int> bold;
        QVector<int> selected;
    } shown;
    // The dialog exists only while this callback runs, so its contents are copied into `shown` and
    // checked afterwards. QCOMPARE could not be used in here anyway: on failure it returns without
    // a value, and the callback returns an int.
    m_runner.QueueDialog([&shown](QDialog &dialog) {
        using namespace ListDialogDriver;
        const QTableWidgetItem *timeHeader = Table(dialog)->horizontalHeaderItem(1);
        // Filled by position, so the values must follow the order of the fields in SShown.
        shown = {dynamic_cast<CListDialog *>(&dialog) != nullptr,
                 Header(dialog),
                 dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text(),
                 int(Table(dialog)->selectionMode()),
                 Column(dialog),
                 Column(dialog, 1),
                 timeHeader ? timeHeader->text() : QString(),
                 ToolTips(dialog),
                 BoldRows(dialog),
                 SelectedRows(dialog)};
        PressCancel(dialog);
        return int(QDialog::Rejected);
    });
    CPanelFixture f;
    f.simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    // This path does not exist, so the current file has no time to sort by.
    f.simulation->SetDisplayFilePath(QStringLiteral("/elsewhere/current.disp"));
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();

    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Select Display File"});
    QVERIFY(shown.real);
    // Newest first, another case's with its folder, each beside the time it
    // was written; the current file bold (gone, so without a time, last);
    // this case's newest preselected.
    QCOMPARE(shown.names, (QStringList{"a_sub/a.disp", "b.disp", "a.disp", "current.disp"}));
    QCOMPARE(shown.times, (QStringList{"2026-03-03 12:00:00", "2026-03-02 12:00:00", "2026-03-01 12:00:00", ""}));
    QCOMPARE(shown.timeHeader, QStringLiteral("Written"));
    QCOMPARE(shown.paths, (QStringList{directory.filePath("a_sub/a.disp"), directory.filePath("b.disp"),
                                       directory.filePath("a.disp"), "/elsewhere/current.disp"}));
    QCOMPARE(shown.bold, QVector<int>{3});
    // Row 0, "a_sub/a.disp" of 3 March, is newer but lies in a sub-folder. Of the files directly
    // in the directory, "b.disp" of 2 March beats "a.disp" of 1 March, which gives row 1.
    QCOMPARE(shown.selected, QVector<int>{1});
    QCOMPARE(shown.header, QStringLiteral("Available Display Files"));
    QCOMPARE(shown.cancelText, QStringLiteral("Skip"));
    // 1 is QAbstractItemView::SingleSelection, so one file at most can be chosen.
    QCOMPARE(shown.mode, 1);
}

void TestItemPanelCommands::offeredDisplayFileAnswers_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("windowCalls");
    // Row 0 is picked here as well, which shows that Skip wins over a selected row: nothing is
    // loaded, but the simulation is refreshed and the viewer is told of a change.
    QTest::newRow("skip") << int(QDialog::Rejected) << QVector<int>{0} << QString() << QStringList{"refresh"}
                          << QStringList{"changed 5"};
    QTest::newRow("first row") << int(QDialog::Accepted) << QVector<int>{0} << QString()
                               << QStringList{"load <dir>/b.disp in 5", "refresh"} << QStringList();
    // Rows index the lists as the dialog left them: the current file from
    // elsewhere, gone, last.
    QTest::newRow("current elsewhere") << int(QDialog::Accepted) << QVector<int>{2} << QStringLiteral("/other/c.disp")
                                       << QStringList{"load /other/c.disp in 5", "refresh"} << QStringList();
    // OK without a row does less than Skip: no load, no refresh and no notice to the window.
    QTest::newRow("no row") << int(QDialog::Accepted) << QVector<int>() << QString() << QStringList()
                            << QStringList();
}

void TestItemPanelCommands::offeredDisplayFileAnswers()
{
    QFETCH(int, result);
    QFETCH(QVector<int>, rows);
    QFETCH(QString, current);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, windowCalls);
    QTemporaryDir directory;
    TouchOn(directory.filePath("a.disp"), 1);
    TouchOn(directory.filePath("b.disp"), 2);
    m_runner.QueueDialog([result, rows](QDialog &dialog) {
        ListDialogDriver::Pick(dialog, rows);
        if (result == QDialog::Accepted)
            ListDialogDriver::PressOK(dialog);
        else
            ListDialogDriver::PressCancel(dialog);
        // The same number is returned for both buttons, so what sets the data rows apart is the
        // button pressed and the rows picked, not this value.
        return int(QDialog::Rejected);
    });
    CRecordingMainWindow &window = *m_window;
    CPanelFixture f;
    f.simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    // With a current file from elsewhere the rows are b.disp, a.disp, c.disp, so index 2 in the
    // data is the current one. With an empty path there are just the first two.
    f.simulation->SetDisplayFilePath(current);
    window.calls.clear();
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();

    // The data rows are written before the temporary directory exists, so they carry a placeholder
    // that is filled in here.
    calls.replaceInStrings(QStringLiteral("<dir>"), directory.path());
    QCOMPARE(f.simulation->calls, calls);
    QCOMPARE(window.calls, windowCalls);
    // As long as display files were found, the file question is not asked, not even when the offer
    // is skipped.
    QVERIFY(m_prompt.asked.isEmpty());
}

// No runner, as in a batch run: the offer is skipped at once.
void TestItemPanelCommands::offeredDisplayFilesSkippedWithoutRunner()
{
    QTemporaryDir directory;
    Touch(directory.filePath("a.disp"));
    // The old scope gives its runner back first; the new one then installs none.
    m_runnerScope.reset();
    m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    CPanelFixture f;
    f.simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    m_window->calls.clear();
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();
    // The same outcome as the "skip" row of offeredDisplayFileAnswers(): refresh and notify, load
    // nothing.
    QCOMPARE(f.simulation->calls, QStringList{"refresh"});
    QCOMPARE(m_window->calls, QStringList{"changed 5"});
    QVERIFY(m_prompt.asked.isEmpty());
    QVERIFY(m_runner.Transcript().isEmpty());
}

void TestItemPanelCommands::withoutDisplayFilesTheFileQuestionAsks_data()
{
    QTest::addColumn<bool>("withDirectory");
    QTest::addColumn<bool>("answered");
    QTest::newRow("directory, answered") << true << true;
    QTest::newRow("directory, cancelled") << true << false;
    QTest::newRow("no directory, answered") << false << true;
    QTest::newRow("no directory, cancelled") << false << false;
}

// With nothing to offer, the panel falls back on the general file question. That question opens in
// the simulation's directory if there is one, else in the most recently used folder, and an answer
// makes its folder the recent one.
void TestItemPanelCommands::withoutDisplayFilesTheFileQuestionAsks()
{
    QFETCH(bool, withDirectory);
    QFETCH(bool, answered);
    QTemporaryDir directory;
    QTemporaryDir recent;
    QTemporaryDir chosen;
    // The directory holds a file, but no display file, so the search has something to pass over
    // and still comes back empty.
    Touch(directory.filePath("notes.txt"));
    const QString answer = chosen.filePath("picked.disp");
    CPreferences::Instance()->SetString(QStringLiteral("IO.RecentDirectory"), recent.path(), QString());
    // An empty list is how the scripted prompt answers when the user cancels.
    m_prompt.QueueFiles(answered ? QStringList{answer} : QStringList());
    CPanelFixture f;
    if (withDirectory)
        f.simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();

    QCOMPARE(m_prompt.asked.size(), 1);
    QCOMPARE(m_prompt.asked.at(0).directory, withDirectory ? directory.path() : recent.path());
    QCOMPARE(m_prompt.asked.at(0).title, QStringLiteral("Select Display File"));
    QCOMPARE(m_prompt.asked.at(0).filter, QStringLiteral("Display Files (*.disp);;All Files (*)"));
    const QString stored = CPreferences::Instance()->GetString(QStringLiteral("IO.RecentDirectory"), QString());
    // Only an answer moves the recent folder on; cancelling leaves it as it was.
    QCOMPARE(stored, answered ? chosen.path() : recent.path());
    const QStringList loaded{QStringLiteral("load %1 in %2").arg(answer).arg(kViewerId), QStringLiteral("refresh")};
    // Cancelling here leaves the simulation alone altogether, whereas skipping the offered list
    // still refreshes it.
    QCOMPARE(f.simulation->calls, answered ? loaded : QStringList());
    if (answered) {
        // Saved, not only set: a fresh record reads it back.
        CPreferences reread;
        // A record of its own reads from the store and not from the shared instance's memory, so a
        // value that was set but not saved would fail the next line. The store is the one
        // redirected in initTestCase().
        reread.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
        QCOMPARE(reread.GetString(QStringLiteral("IO.RecentDirectory"), QString()), chosen.path());
    }
}

void TestItemPanelCommands::cancelledSearchLoadsNothing()
{
    QTemporaryDir directory;
    // With files present, a search that ran to its end would open the offer, so the empty
    // transcript below shows that it was broken off.
    for (int i = 0; i < 600; ++i)
        Touch(directory.filePath(QStringLiteral("f%1.disp").arg(i)));
    Progress::InstallFactory([](const QString &, const QString &, qint64) {
        return std::unique_ptr<IProgress>(new CScriptedProgress(1));
    });
    CPanelFixture f;
    f.simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    f.panel->findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();
    QVERIFY(m_runner.Transcript().isEmpty());
    QVERIFY(m_prompt.asked.isEmpty());
    // Cancelling the search ends the whole request: no offer, no fallback question and no refresh,
    // unlike skipping the offer, which refreshes.
    QCOMPARE(f.simulation->calls, QStringList());
}

// A simulation may take over the request for display files. The panel then neither searches nor
// asks and goes straight on to the refresh. The objects are set up by hand here because the test
// needs its own simulation class.
void TestItemPanelCommands::simulationThatHandlesTheRequestOnlyRefreshes()
{
    class CHandlingSimulation : public CPanelSimulation
    {
    public:
        using CPanelSimulation::CPanelSimulation;
        bool HandleDisplayFilesRequest(qint64 viewerId) override
        {
            // Recorded in the same list as the inherited calls, so the check sees that the request
            // came before the refresh.
            calls.append(QStringLiteral("handle %1").arg(viewerId));
            return true;
        }
    };
    GetModuleRegistry().Modules().append(new CPanelModule);
    auto *simulation = new CHandlingSimulation(kModuleId);
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewerId);
    // A folder that does not exist holds no display files, so a panel that carried on by itself
    // would end up at the file question. That is what the check for no questions rules out.
    simulation->SetString(QStringLiteral("Directory"), QStringLiteral("/nonexistent"), QString());
    CItemPanel panel;
    panel.SetViewerId(kViewerId);
    panel.SetSimulationId(simulationId);
    panel.Reset();
    panel.findChild<QPushButton *>(QStringLiteral("m_pDispFilesB"))->click();
    // Checked before RemoveViewer(), after which the simulation pointer must not be used any more.
    QCOMPARE(simulation->calls, (QStringList{"handle 5", "refresh"}));
    QVERIFY(m_prompt.asked.isEmpty());
    CSimulationManager::Instance()->RemoveViewer(kViewerId);
    // No event loop runs at this point, so deletions posted with deleteLater() are carried out by
    // hand, before the module goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The module was appended last and is owned by this test, so it is the one taken back and
    // deleted. Anything that registers another module in between would break this pairing.
    delete GetModuleRegistry().Modules().takeLast();
}

// The payload carries the selected objects, not the rows. Of the four rows given, the category and
// the group row are dropped and the other two keep the order in which they were passed: "gate"
// before "a", although the tree shows them the other way round.
void TestItemPanelCommands::payloadHoldsTheSelectableRowsOnly()
{
    CPanelFixture f;
    f.module.grouped = {kMaskB};
    CPanelSelectable *a = f.Add(kMaskA, QStringLiteral("a"), 11);
    CPanelSelectable *gate = f.Add(kMaskB, QStringLiteral("gate"), 12);
    QTreeWidgetItem *group = f.CategoryTree()->topLevelItem(1)->child(0);
    const QList<QTreeWidgetItem *> rows{f.CategoryTree()->topLevelItem(0), FindRow(f.CategoryTree(), "gate"), group,
                                        FindRow(f.CategoryTree(), "a")};
    std::unique_ptr<QMimeData> data(f.panel->CreateMimeData(qint64(1), rows));

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // Written out by hand so the byte layout itself is pinned. It starts with three 8-byte
    // numbers, then come three lists, each a 4-byte count and 8 bytes per entry: 24 + 3 * (4 + 2 *
    // 8) = 84 bytes. The explicit integer types matter, as a different width shifts everything
    // after it.
    out << qint64(-1) << kViewerId << f.simulationId;
    out << qint32(2) << gate->GetItemId() << a->GetItemId();
    out << qint32(2) << kMaskB << kMaskA;
    out << qint32(2) << gate->GetSelectableId() << a->GetSelectableId();
    QCOMPARE(data->data(QLatin1String(kItemPanelMimeType)), expected);
    // This is the format Qt's own item views attach to a drag. It must be absent, or other item
    // views could accept the drop as plain rows.
    QVERIFY(!data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));

    SItemPanelPayload payload;
    QVERIFY(ReadItemPanelPayload(expected, payload));
    QCOMPARE(payload.selectableIds, (QVector<qint64>{gate->GetSelectableId(), a->GetSelectableId()}));

    // Hierarchy rows come through the hierarchy's map; tables give nothing.
    std::unique_ptr<QMimeData> hierarchyData(
        f.panel->CreateMimeData(qint64(0), QList<QTreeWidgetItem *>{FindRow(f.HierarchyTree(), "a")}));
    QVERIFY(ReadItemPanelPayload(hierarchyData->data(QLatin1String(kItemPanelMimeType)), payload));
    QCOMPARE(payload.masks, QVector<qint64>{kMaskA});
    std::unique_ptr<QMimeData> tableData(f.panel->CreateMimeData(qint64(0), QList<QTableWidgetItem *>()));
    // A table drag still gives a QMimeData object, but one without formats, so a target finds
    // nothing to accept.
    QVERIFY(tableData->formats().isEmpty());
}

// Takes a payload from the panel to the receiving side. The target accepts types 0 and 6: "wake"
// offers 3 and 0 and passes through 0, "wall" passes through 6, and "inlet" with 3 alone is left
// out.
void TestItemPanelCommands::draggedSurfacesDecodeOnAnAnalysisItem()
{
    CPanelFixture f;
    CPanelSelectable *wall = f.Add(kMaskA, QStringLiteral("wall"), 11);
    CPanelSelectable *wake = f.Add(kMaskA, QStringLiteral("wake"), 12);
    CPanelSelectable *inlet = f.Add(kMaskA, QStringLiteral("inlet"), 13);
    wall->analyzeFilterTypes = {6};
    wake->analyzeFilterTypes = {3, 0};
    inlet->analyzeFilterTypes = {3};
    std::unique_ptr<QMimeData> data(f.panel->CreateMimeData(
        qint64(1), QList<QTreeWidgetItem *>{FindRow(f.CategoryTree(), "wake"), FindRow(f.CategoryTree(), "inlet"),
                                            FindRow(f.CategoryTree(), "wall")}));

    // A chart that takes coordinate lines and tables; the inlet offers neither.
    CTestAnalyzeItem chart(AnalyzeItem_Custom2D, {0, 6}, false, false);
    // The ids come in the order of the dragged rows, "wake" before "wall", and not in the order of
    // the Add() calls.
    QCOMPARE(chart.DecodeDropData(data.get()), (QVector<qint64>{wake->GetSelectableId(), wall->GetSelectableId()}));
    QVERIFY(chart.CanAcceptDrop(data.get()));
    CTestAnalyzeItem history(AnalyzeItem_TimeHistory, {0, 6}, true, false);
    // The same data and the same accepted types, so the refusal comes from the item itself and not
    // from the payload.
    QVERIFY(!history.CanAcceptDrop(data.get()));
}

void TestItemPanelCommands::payloadReaderRefusesBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Builds a payload whose counts can disagree with what follows them. `values` is the number of
    // ids really written, `itemCount` the number claimed; the mask list and the last list hold one
    // value each, and the last list's count is correct.
    const auto payload = [](qint64 marker, qint32 itemCount, qint32 maskCount, int values) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << marker << qint64(1) << qint64(2) << itemCount;
        for (int i = 0; i < values; ++i)
            out << qint64(i);
        out << maskCount << qint64(4) << qint32(1) << qint64(9);
        return bytes;
    };
    QTest::newRow("empty") << QByteArray();
    // Complete and consistent apart from the marker, which is 7 where the panel writes -1, so
    // nothing but the marker can cause the refusal.
    QTest::newRow("wrong marker") << payload(7, 1, 1, 1);
    // Claims 2147483647 ids where 8 bytes of them follow. Reserving room by that count alone would
    // take about 17 GB, so the count has to be held against the bytes that are left.
    QTest::newRow("count beyond the bytes") << payload(-1, 0x7fffffff, 1, 1);
    QTest::newRow("negative count") << payload(-1, -1, 1, 1);
    // Two ids, but one mask and one selectable id. The bytes can be read to the end without error,
    // so only comparing the list lengths finds this.
    QTest::newRow("unequal lists") << payload(-1, 2, 1, 2);
    // The full payload is 60 bytes: 24 for the three leading numbers, 4 + 8 for the ids, 4 + 8 for
    // the masks and 4 + 8 for the last list. Cut at 40, it ends right after the mask count, with
    // the mask itself missing.
    QTest::newRow("truncated") << payload(-1, 1, 1, 1).left(40);
}

void TestItemPanelCommands::payloadReaderRefusesBadBytes()
{
    QFETCH(QByteArray, bytes);
    SItemPanelPayload payload;
    // A mark to see whether the reader touches the caller's payload. It must still be 42 after a
    // refusal, even where the leading numbers could be read before the error was found.
    payload.viewerId = 42;
    QVERIFY(!ReadItemPanelPayload(bytes, payload));
    QCOMPARE(payload.viewerId, qint64(42));
}

// Two classes with Q_OBJECT are defined in this source file, so the generated moc code has to be
// included after them.
QTEST_MAIN(TestItemPanelCommands)
#include "tst_itempanelcommands.moc"
