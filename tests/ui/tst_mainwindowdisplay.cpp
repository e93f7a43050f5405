/*
 * Plays the user's part on the main window's display commands and checks what reaches the
 * selectables, the undo stack and the panes. Recording selectables write each setter call as a
 * line of text into one shared log, while counters on the window and its panes show refreshes and
 * redraws. Each test starts from a fresh scene built by init() and torn down in a fixed order by
 * cleanup(). Questions the window asks are answered by handlers queued on a scripted dialog runner
 * beforehand, so a handler has to be queued before the command that opens its dialog. Undo works
 * because the simulation double snapshots and restores the display types and opacities that the
 * selectables keep.
 */
#include "tst_mainwindowdoubles.h"

#include "core/colormaps/colormap.h"
#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/framedocumenthost.h"
#include "ui/dialogs/viewersimulationdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/sliderwithvalue.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QColorDialog>
#include <QDataStream>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace
{

// Writes every call of a display setter into a shared log ("<item> <call>
// <value> <children>") and keeps display type, colours, opacity and thickness
// so that a simulation's snapshot sees them.
class CRecordingSelectable : public CDrawnSelectable
{
public:
    // The log is held by reference, so it has to outlive the selectable. Several selectables share
    // one log, which is what lets the tests check the order of calls across items and not only
    // within one.
    CRecordingSelectable(QStringList &log, qint64 viewerId, qint64 simulationId, qint64 itemId)
        : CDrawnSelectable(viewerId, simulationId, itemId), m_log(log)
    {
    }

    void SetDisplayType(int type, bool children) override
    {
        // Stored as well as logged: the simulation's snapshot compares and restores this value,
        // and without it a type change would leave no undo step.
        displayType = type;
        Note(QStringLiteral("type %1").arg(type), children);
    }
    int GetDisplayType() const override { return displayType; }
    void SetVisible(bool visible, bool children) override { Note(QStringLiteral("visible %1").arg(visible), children); }
    void SetNodeVisible(bool visible, bool children) override
    {
        Note(QStringLiteral("nodes %1").arg(visible), children);
    }
    void SetDisplayOnNodes(bool onNodes, bool children) override
    {
        Note(QStringLiteral("onNodes %1").arg(onNodes), children);
    }
    void SetShowHoles(bool show, bool children) override { Note(QStringLiteral("holes %1").arg(show), children); }
    void SetGeometricColor(bool geometric, bool children) override
    {
        Note(QStringLiteral("geometric %1").arg(geometric), children);
    }
    void SetShadeColor(const QColor &color, bool children) override
    {
        shade = color;
        Note(QStringLiteral("shade %1").arg(color.name()), children);
    }
    void SetWireframeColor(const QColor &color, bool children) override
    {
        wireframe = color;
        Note(QStringLiteral("wireframe %1").arg(color.name()), children);
    }
    void SetLineThickness(double thickness, bool children) override
    {
        drawable.SetLineThickness(thickness);
        Note(QStringLiteral("thickness %1").arg(thickness), children);
    }
    double GetLineThickness() const override { return drawable.GetLineThickness(); }
    void SetAlphaPercent(qint64 percent, bool children) override
    {
        // Percent of opacity, not of transparency: 70 becomes an alpha of 0.7. The log keeps the
        // whole number as passed, so expected lines need no floating-point text.
        drawable.SetAlphaValue(double(percent) / 100.0);
        Note(QStringLiteral("alpha %1").arg(percent), children);
    }

    int displayType = 2;
    QColor shade;
    QColor wireframe;

private:
    // Builds one log line from the item id, the call with its value, and the children flag as 1 or
    // 0. SetDisplayType(4, true) on item 10 gives "10 type 4 1". The tests compare these lines
    // literally, so a change of format here breaks their expectations.
    void Note(const QString &call, bool children)
    {
        m_log.append(QStringLiteral("%1 %2 %3").arg(GetItemId()).arg(call).arg(children ? 1 : 0));
    }

    QStringList &m_log;
};

// Its display state is the display type and the opacity of each of its
// selectables in the view (-1 for those without a drawable), so undo steps
// appear and restore as the real simulations' do.
class CDisplayTypeSimulation : public CFakeSimulation
{
public:
    using CFakeSimulation::CFakeSimulation;

    // Writes one record per selectable: id, display type, alpha. ReadDisplayState() reads the same
    // three fields in the same order and widths, so the two have to change together. A property
    // left out here, such as colour or thickness, cannot make two snapshots differ and is not
    // brought back by an undo.
    QByteArray WriteDisplayState(qint64 viewerId) override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectableList(viewerId, GetSimulationId())) {
            const auto *recording = dynamic_cast<const CRecordingSelectable *>(selectable);
            out << selectable->GetSelectableId() << qint32(selectable->GetDisplayType())
                << (recording ? recording->drawable.GetAlphaValue() : -1.0);
        }
        return bytes;
    }
    // Applies the records one by one and reports whether the stream was read without error. Types
    // go through SetDisplayType(), so an undo adds "type" lines to the log; alpha is put straight
    // on the drawable and adds none. The children flag is false because each selectable has a
    // record of its own.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double) override
    {
        QDataStream in(bytes);
        // The whole record is read before the lookup, so skipping a selectable that has since gone
        // leaves the stream at the start of the next record.
        while (!in.atEnd()) {
            qint64 id = -1;
            qint32 type = 0;
            double alpha = -1.0;
            in >> id >> type >> alpha;
            ISelectable *s = CSelectableManager::Instance()->GetSelectable(viewerId, GetSimulationId(), id);
            if (!s)
                continue;
            s->SetDisplayType(type, false);
            if (auto *recording = dynamic_cast<CRecordingSelectable *>(s); recording && alpha >= 0.0)
                recording->drawable.SetAlphaValue(alpha);
        }
        // A record cut short fails here, but the records before it have been applied by then.
        return in.status() == QDataStream::Ok;
    }
};

// Counts the control refreshes and mirror-toolbar syncs the commands ask for.
class CMainWindowDisplayCountingWindow : public CMainWindow
{
public:
    // Calls of the two virtual functions made while the CMainWindow constructor runs do not reach
    // the overrides below, so both counters stand at 0 once construction is over.
    CMainWindowDisplayCountingWindow() : CMainWindow(nullptr, RecordingServices()) {}
    int controlRefreshes = 0;
    int mirrorSyncs = 0;

protected:
    // The base version is not called: the request is counted and no control is brought up to date.
    // Tests that need a control's state have to set it themselves.
    void UpdateControls() override { ++controlRefreshes; }
    void SyncMirrorToolbar() override { ++mirrorSyncs; }
};

// The display-extension dialog as the window sees it: told its view and
// simulation before it runs.
class CScopedDialog : public QDialog, public IViewerSimulationDialog
{
public:
    explicit CScopedDialog(QWidget *parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Display Extension")); }
    void SetViewerAndSimulation(qint64 viewerId, qint64 simulationId) override
    {
        // Journalled when the window hands over the ids, which lets a test check both the values
        // and that the hand-over took place.
        Journal().append(QStringLiteral("scoped %1 %2").arg(viewerId).arg(simulationId));
    }
};

// Destroys at once the objects that were given to deleteLater(). Otherwise they would wait for an
// event loop and could outlive the test that made them.
void MainWindowDisplayFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using MainWindowDisplayCommand = std::function<void(CMainWindow &)>;

// One command and the trace it should leave. The expected call is the middle part of a log line
// only; the item id and the children flag are added by the test that uses the row.
struct SCommandRow
{
    const char *name;
    MainWindowDisplayCommand run;
    QString call;
};

// Built once and shared, so that family() checks each command with a selection and
// nothingSelectedDoesNothing() runs the same list without one. A new row is picked up by both. Its
// position matters too: family_data() derives the children flag from the row's index.
const QVector<SCommandRow> &CommandRows()
{
    static const QVector<SCommandRow> rows{
        {"Outline", [](CMainWindow &w) { w.SlotOutlineDisplay(); }, QStringLiteral("type 0")},
        {"Wireframe", [](CMainWindow &w) { w.SlotWireframeDisplay(); }, QStringLiteral("type 1")},
        {"Shaded", [](CMainWindow &w) { w.SlotShadedDisplay(); }, QStringLiteral("type 2")},
        {"Shaded & Wireframe", [](CMainWindow &w) { w.SlotShadedWireframeDisplay(); }, QStringLiteral("type 3")},
        {"Contour", [](CMainWindow &w) { w.SlotContourDisplay(); }, QStringLiteral("type 4")},
        {"Nodes", [](CMainWindow &w) { w.SlotNodeDisplay(); }, QStringLiteral("type 5")},
        {"Vector", [](CMainWindow &w) { w.SlotVectorDisplay(); }, QStringLiteral("type 6")},
        {"Show", [](CMainWindow &w) { w.SlotShow(); }, QStringLiteral("visible 1")},
        {"Hide", [](CMainWindow &w) { w.SlotHide(); }, QStringLiteral("visible 0")},
        {"Show Nodes", [](CMainWindow &w) { w.SlotShowNodes(); }, QStringLiteral("nodes 1")},
        {"Hide Nodes", [](CMainWindow &w) { w.SlotHideNodes(); }, QStringLiteral("nodes 0")},
        {"Show Holes", [](CMainWindow &w) { w.SlotShowHoles(); }, QStringLiteral("holes 1")},
        {"Hide Holes", [](CMainWindow &w) { w.SlotHideHoles(); }, QStringLiteral("holes 0")},
        {"Grid On Nodes", [](CMainWindow &w) { w.SlotGridOnNode(); }, QStringLiteral("onNodes 1")},
        {"Grid On Cell Center", [](CMainWindow &w) { w.SlotGridOnCellCenter(); }, QStringLiteral("onNodes 0")},
        {"Geometry Color", [](CMainWindow &w) { w.SlotGeometryColor(); }, QStringLiteral("geometric 1")},
        {"Scalar Color", [](CMainWindow &w) { w.SlotScalarColor(); }, QStringLiteral("geometric 0")},
        {"Line thickness 4.5", [](CMainWindow &w) { w.ApplyLineThicknessToSelection(4.5); },
         QStringLiteral("thickness 4.5")},
        // The window's colours start default-constructed (invalid).
        {"Shade colour", [](CMainWindow &w) { w.ApplyColorToSelection(false); }, QStringLiteral("shade #000000")},
        {"Wireframe colour", [](CMainWindow &w) { w.ApplyColorToSelection(true); },
         QStringLiteral("wireframe #000000")},
    };
    return rows;
}

} // namespace

// Qt Test runs the private slots. A slot whose name ends in _data supplies the rows for the slot
// named before it, and init() and cleanup() surround each row, not just each test function. State
// that lives in singletons or in the members below therefore carries over unless init() resets it.
class TestMainWindowDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void family_data();
    void family();
    void nothingSelectedDoesNothing();
    void undoRestoresDisplayTypes();
    void transparencyFromToolbar();
    void transparencySliderUndoSteps_data();
    void transparencySliderUndoSteps();
    void transparencySliderHiddenWhileHeldEndsTheStep();
    void rainbow();
    void colourDialogs();
    void transparencyDialog_data();
    void transparencyDialog();
    void transparencyDialogFollowsTargetsByIdentity();
    void lineThicknessQuestion_data();
    void lineThicknessQuestion();
    void demotion();
    void displayExtensionAndAngleLimit();

private:
    // A window with one simulation active in viewer 1 and selectables of
    // items 10, 11 and 12 there, the first two selected.
    void MakeScene();

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    // Installed once by address and kept for the whole run, so its transcript grows from test to
    // test. Tests compare against a size taken beforehand or look at the last entry.
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    std::unique_ptr<CMainWindowDisplayCountingWindow> m_window;
    // Created afresh by MakeScene() and handed to the simulation manager; the test class does not
    // delete it.
    CDisplayTypeSimulation *m_simulation = nullptr;
    // Owned here and deleted in cleanup(). A test that deletes one itself has to take it out of
    // the vector first, or it would be deleted twice.
    QVector<CRecordingSelectable *> m_selectables;
    QStringList m_log;
};

void TestMainWindowDisplay::initTestCase()
{
    InitializeUiResources();
    // Checked first, since the paths set below would be useless without the folder. A failure here
    // makes Qt Test skip the test functions.
    QVERIFY(m_settingsDir.isValid());
    // Keeps the user's own settings out of the tests and the tests out of theirs. Existing
    // QSettings objects keep the path they were made with, so this has to come before the first
    // window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    m_previousHost = DocumentHost::Install(&m_host);
}

void TestMainWindowDisplay::init()
{
    Journal().clear();
    WindowSettings().clear();
    m_log.clear();
    // Preferences sit in a singleton, and rainbow() and lineThicknessQuestion() change these two.
    // Setting them again before each test keeps the result independent of the order in which tests
    // run.
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 2.0, 2.0);
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), SColormap::DefaultIndex,
                                       SColormap::DefaultIndex);
    MakeScene();
}

void TestMainWindowDisplay::cleanup()
{
    // The selectables go first, while their simulation and view still exist. The viewers follow
    // and then the window, and the deferred deletes are flushed last so that they include those
    // the window's destruction posts.
    qDeleteAll(m_selectables);
    m_selectables.clear();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    MainWindowDisplayFlushDeferredDeletes();
    // A handler still queued means the window did not ask a question the test counted on. That
    // fails here even if the test's own checks passed.
    QCOMPARE(m_runner.PendingSteps(), 0);
}

void TestMainWindowDisplay::MakeScene()
{
    m_window = std::make_unique<CMainWindowDisplayCountingWindow>();
    m_simulation = new CDisplayTypeSimulation(QStringLiteral("wing"));
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, 1);
    // The display commands work on the active simulation of the view, so without this they would
    // have no target.
    CSimulationManager::Instance()->SetActiveSimulation(1, simulationId);
    // BuildSelectables made two plain ones; these come after them.
    for (const qint64 item : {10, 11, 12}) {
        m_selectables.append(new CRecordingSelectable(m_log, 1, simulationId, item));
        // Items 10 and 11 are selected and 12 is not. Item 12 is there to show that a command
        // keeps to the selection, and to be picked up where an empty selection means everything.
        m_selectables.last()->m_selected = item != 12;
    }
}

void TestMainWindowDisplay::family_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("applyToChildren");
    for (int r = 0; r < CommandRows().size(); ++r) {
        // Alternates the children flag so that both settings are covered without doubling the
        // rows. Row 0, Outline, runs with it on and expects "10 type 0 1"; row 1, Wireframe, runs
        // with it off and expects "10 type 1 0".
        QTest::addRow("%s", CommandRows()[r].name) << r << (r % 2 == 0);
    }
}

// Runs one command on the standard scene and requires the complete log to be two lines, item 10
// then item 11. A stray call on item 12, a repeated call or a changed order all fail the same
// comparison.
void TestMainWindowDisplay::family()
{
    QFETCH(int, row);
    QFETCH(bool, applyToChildren);
    const SCommandRow &command = CommandRows()[row];
    m_window->GetApplyToChildrenAction()->setChecked(applyToChildren);
    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    // Building the window and the scene may already have caused redraws and refreshes, so only the
    // difference made by the command is checked.
    const int redraws = pane->immediateRedraws;
    const int refreshes = m_window->controlRefreshes;
    // A display type the selectables already have is still handed on.
    command.run(*m_window);

    const QString children = applyToChildren ? QStringLiteral("1") : QStringLiteral("0");
    QCOMPARE(m_log, QStringList({QStringLiteral("10 %1 %2").arg(command.call, children),
                                 QStringLiteral("11 %1 %2").arg(command.call, children)}));
    QCOMPARE(pane->immediateRedraws, redraws + 1);
    QCOMPARE(m_window->controlRefreshes, refreshes + 1);
    // The depth counts changes still open on the simulation. If a command left one open, later
    // commands would fall into the same undo step.
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    // Null means that no override cursor is left on the application's stack, so a busy cursor set
    // during the command has been taken off again.
    QVERIFY(!QApplication::overrideCursor());
}

// Runs the commands one after another with an empty selection and checks at the end that none left
// a trace. Transparency is not among them, because there an empty selection stands for all
// selectables of the active simulation.
void TestMainWindowDisplay::nothingSelectedDoesNothing()
{
    for (CRecordingSelectable *selectable : qAsConst(m_selectables))
        selectable->m_selected = false;
    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    // Both kinds of redraw are added up, so a command cannot pass by scheduling a redraw in place
    // of doing it at once.
    const int redraws = pane->immediateRedraws + pane->scheduledRedraws;
    const int questions = m_runner.Transcript().size();
    for (const SCommandRow &command : CommandRows())
        command.run(*m_window);
    m_window->SlotRainbowColor();
    m_window->SlotLineThickness();
    QVERIFY(m_log.isEmpty());
    QCOMPARE(pane->immediateRedraws + pane->scheduledRedraws, redraws);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(m_window->controlRefreshes, 0);
    // No question was asked.
    QCOMPARE(m_runner.Transcript().size(), questions);
}

void TestMainWindowDisplay::undoRestoresDisplayTypes()
{
    // Set directly on the fields, which makes no log line and no undo step. The two types differ
    // so that the undo has to restore each item's own value and not one value common to both.
    m_selectables[0]->displayType = 2;
    m_selectables[1]->displayType = 5;
    m_window->SlotContourDisplay();
    QCOMPARE(m_selectables[0]->displayType, 4);
    QCOMPARE(m_selectables[1]->displayType, 4);
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    m_simulation->Undo();
    QCOMPARE(m_selectables[0]->displayType, 2);
    QCOMPARE(m_selectables[1]->displayType, 5);
    // Item 12 was not selected. The snapshot covers it too, so this shows that restoring leaves
    // its type as it was.
    QCOMPARE(m_selectables[2]->displayType, 2);

    // Setting what is already there changes nothing and leaves no step.
    m_window->SlotShadedDisplay();
    // The first call is a real change, since the undo has put item 11 back to 5, and takes the
    // count from 0 to 1. The second finds both items at 2, so the snapshots match and the count
    // stays at 1.
    m_window->SlotShadedDisplay();
    QCOMPARE(m_simulation->GetUndoCount(), 1);
}

void TestMainWindowDisplay::transparencyFromToolbar()
{
    // A selectable of another simulation in the same view is never touched.
    auto *other = new CDisplayTypeSimulation(QStringLiteral("tail"));
    const qint64 otherId = CSimulationManager::Instance()->AddSimulation(other, 1);
    // Makes the first simulation the active one explicitly, so the commands below do not depend on
    // what adding a second one does to the active simulation.
    CSimulationManager::Instance()->SetActiveSimulation(1, m_simulation->GetSimulationId());
    QStringList otherLog;
    // A local object, gone before cleanup() removes the viewers. Its log is declared before it and
    // is therefore destroyed after it, which keeps the reference inside it valid.
    CRecordingSelectable foreign(otherLog, 1, otherId, 20);
    foreign.m_selected = true;

    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    const int redraws = pane->immediateRedraws;
    m_window->GetApplyToChildrenAction()->setChecked(true);
    // This call takes opacity, which arrives at the selectables unchanged: 70 is logged as "alpha
    // 70". The slider further down counts the other way.
    m_window->ApplyTransparencyToSelection(70);
    QCOMPARE(m_log, QStringList({"10 alpha 70 1", "11 alpha 70 1"}));
    QCOMPARE(pane->immediateRedraws, redraws + 1);

    // Nothing selected: everything of the active simulation in the view.
    m_log.clear();
    for (CRecordingSelectable *selectable : qAsConst(m_selectables))
        selectable->m_selected = false;
    m_window->ApplyTransparencyToSelection(25);
    QCOMPARE(m_log, QStringList({"10 alpha 25 1", "11 alpha 25 1", "12 alpha 25 1"}));
    QVERIFY(otherLog.isEmpty());
    // Each value set is an undo step of its own.
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));

    // The toolbar's slider gives transparency: moving it applies at once.
    m_log.clear();
    // The slider's 30 is transparency and becomes an opacity of 100 - 30 = 70. The selection is
    // still empty, so item 12 is included.
    m_window->GetToolBarWidgets().transparencySlider->setValue(30);
    QCOMPARE(m_log, QStringList({"10 alpha 70 1", "11 alpha 70 1", "12 alpha 70 1"}));
    QCOMPARE(m_simulation->GetUndoCount(), 3);
    m_log.clear();
    // The value held already: handed on again, no step.
    m_window->SlotTransparency();
    QCOMPARE(m_log, QStringList({"10 alpha 70 1", "11 alpha 70 1", "12 alpha 70 1"}));
    QCOMPARE(m_simulation->GetUndoCount(), 3);
}

void TestMainWindowDisplay::transparencySliderUndoSteps_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("transparency");
    // A drag is one step however many values it passes; a key or a wheel
    // notch sets one value each.
    QTest::newRow("drag") << "drag" << 1 << 100;
    // Each key press moves the slider by 1 and is a step of its own, so two presses end at 2 with
    // two steps. The wheel row moves by 3 in one go, Qt's usual three lines per notch, and counts
    // as one step.
    QTest::newRow("two Right keys") << "keys" << 2 << 2;
    QTest::newRow("wheel notch") << "wheel" << 1 << 3;
}

void TestMainWindowDisplay::transparencySliderUndoSteps()
{
    QFETCH(QString, gesture);
    QFETCH(int, steps);
    QFETCH(int, transparency);

    // An earlier, unrelated step that Undo must leave alone.
    m_window->SlotContourDisplay();
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    m_log.clear();

    CSliderWithValue *slider = m_window->GetToolBarWidgets().transparencySlider;
    // The drag uses pixel positions, so the slider needs a known size and has to be on screen
    // before events are sent.
    slider->resize(200, 30);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider));
    if (gesture == QLatin1String("drag")) {
        // Filled in by hand because the slider's own function for it is protected. The style uses
        // it to tell where the handle is; the press has to land there to take hold of the slider,
        // as a press beside it would count as a click in the groove.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        const QPoint handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
        // sendEvent() delivers the event before it returns, so the slider's state can be checked
        // right after each call.
        const auto send = [slider](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(slider, &event);
        };
        send(QEvent::MouseButtonPress, handle, Qt::LeftButton);
        QVERIFY(slider->isSliderDown());
        // The last position lies 20 pixels beyond the right edge. The slider stops at its maximum
        // there, which gives exactly 100 whatever width the style gives the handle.
        for (const int x : {50, 100, 150, slider->width() + 20})
            send(QEvent::MouseMove, QPoint(x, handle.y()), Qt::LeftButton);
        // The press opened a change and the moves so far have not closed it. That is what gathers
        // the whole drag into one undo step.
        QCOMPARE(m_simulation->GetChangeDepth(), qint64(1));
        send(QEvent::MouseButtonRelease, QPoint(slider->width() + 20, handle.y()), Qt::NoButton);
        // Each value passed logs one line for item 10 and one for item 11. More than 6 lines means
        // more than three values were applied while dragging, not just the last one on release.
        QVERIFY(m_log.size() > 3 * 2);
    } else if (gesture == QLatin1String("keys")) {
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
    } else {
        const QPoint centre = slider->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel.
        QWheelEvent wheel(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    }
    slider->hide();
    QCOMPARE(slider->value(), transparency);
    // Transparency turned back into alpha: the drag's 100 gives 0.0, the two keys' 2 gives 0.98
    // and the wheel's 3 gives 0.97.
    const double alpha = double(100 - transparency) / 100.0;
    QCOMPARE(m_selectables[0]->drawable.GetAlphaValue(), alpha);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    QCOMPARE(m_simulation->GetUndoCount(), 1 + steps);

    // Undo takes back the last value set, the whole drag at once.
    m_window->SlotUndo();
    // With one step the undo returns to fully opaque. After two key presses only the second is
    // undone, which leaves a transparency of 1 and so an alpha of 0.99.
    const double before = steps == 1 ? 1.0 : 0.99;
    QCOMPARE(m_selectables[0]->drawable.GetAlphaValue(), before);
    // Type 4 comes from the contour command at the start. If the undo had gone one step too far,
    // the type would be back at 2.
    QCOMPARE(m_selectables[0]->displayType, 4);
    QCOMPARE(m_simulation->GetUndoCount(), steps);
}

void TestMainWindowDisplay::transparencySliderHiddenWhileHeldEndsTheStep()
{
    CSliderWithValue *slider = m_window->GetToolBarWidgets().transparencySlider;
    slider->resize(200, 30);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider));
    // At value 0 the handle sits at the left end, so a press at x = 5 takes hold of it without
    // moving it.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 15), slider->mapToGlobal(QPoint(5, 15)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QVERIFY(slider->isSliderDown());
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(1));
    // The menu holding it closes before the button comes up.
    slider->hide();
    // Hiding has to let go of the slider and close the change, because no release event will
    // follow. An open change would swallow the commands that come after.
    QVERIFY(!slider->isSliderDown());
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    m_window->SlotContourDisplay();
    // Exactly one step, the contour command's own. Holding the slider without moving it changed no
    // value and so left no step behind.
    QCOMPARE(m_simulation->GetUndoCount(), 1);
}

void TestMainWindowDisplay::rainbow()
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), 3, SColormap::DefaultIndex);
    m_selectables[2]->m_selected = true;
    // Switched on to show that this command ignores it: the expected lines end in 0, since a
    // colour passed on to children would run over the separate colours handed out here.
    m_window->GetApplyToChildrenAction()->setChecked(true);
    m_window->SlotRainbowColor();

    SColormap colormap;
    colormap.index = 3;
    QStringList expected;
    for (int k = 0; k < 3; ++k) {
        // With n targets, target k gets the colour at k / n, here 0, 1/3 and 2/3, so the upper end
        // of the map is not reached. The index is the one set in the preference above, which ties
        // the result to that preference.
        const QString name = colormap.GetColor(k / 3.0).name();
        expected << QStringLiteral("%1 wireframe %2 0").arg(10 + k).arg(name)
                 << QStringLiteral("%1 shade %2 0").arg(10 + k).arg(name);
        QCOMPARE(m_selectables[k]->shade, colormap.GetColor(k / 3.0));
    }
    QCOMPARE(m_log, expected);
    // Three different colours: the map is really sampled at three places.
    QVERIFY(m_selectables[0]->shade != m_selectables[1]->shade);
    QVERIFY(m_selectables[1]->shade != m_selectables[2]->shade);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

void TestMainWindowDisplay::colourDialogs()
{
    // Accepted: the colour is kept and applied; the next question starts there.
    QColor startedAt;
    // The handler stands in for the user. It runs inside the slot that opens the dialog, so the
    // locals it captures by reference are still alive, and what it returns is the dialog's result.
    m_runner.QueueDialog([&startedAt](QDialog &dialog) {
        auto &colours = static_cast<QColorDialog &>(dialog);
        startedAt = colours.currentColor();
        Q_ASSERT(colours.testOption(QColorDialog::DontUseNativeDialog));
        colours.setCurrentColor(QColor(10, 200, 30));
        return int(QDialog::Accepted);
    });
    m_window->SlotShadedColor();
    // No colour has been chosen yet, and the window's invalid start colour appears in the dialog
    // as black.
    QCOMPARE(startedAt, QColor(Qt::black));
    QCOMPARE(m_window->GetLastShadeColor(), QColor(10, 200, 30));
    // 10, 200, 30 in hexadecimal is 0a, c8, 1e.
    QCOMPARE(m_log, QStringList({"10 shade #0ac81e 0", "11 shade #0ac81e 0"}));

    m_runner.QueueDialog([&startedAt](QDialog &dialog) {
        startedAt = static_cast<QColorDialog &>(dialog).currentColor();
        return int(QDialog::Rejected);
    });
    m_log.clear();
    m_window->SlotShadedColor();
    QCOMPARE(startedAt, QColor(10, 200, 30));
    QVERIFY(m_log.isEmpty());
    // Cancelling keeps the earlier choice, so the next question would start from it again.
    QCOMPARE(m_window->GetLastShadeColor(), QColor(10, 200, 30));

    // The wireframe colour is a colour of its own.
    m_runner.QueueDialog([&startedAt](QDialog &dialog) {
        auto &colours = static_cast<QColorDialog &>(dialog);
        startedAt = colours.currentColor();
        colours.setCurrentColor(QColor(255, 0, 255));
        return int(QDialog::Accepted);
    });
    m_window->SlotWireframeColor();
    // Black again although a shade colour has been chosen by now, so the two colours are
    // remembered separately.
    QCOMPARE(startedAt, QColor(Qt::black));
    QCOMPARE(m_log, QStringList({"10 wireframe #ff00ff 0", "11 wireframe #ff00ff 0"}));
    QCOMPARE(m_window->GetLastShadeColor(), QColor(10, 200, 30));
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

void TestMainWindowDisplay::transparencyDialog_data()
{
    QTest::addColumn<double>("firstAlpha");
    QTest::addColumn<bool>("selection");
    // The dialog starts at the transparency of the first target. An alpha of 1.0 gives 0, and
    // 0.745 gives 25.5, shown as 26. A first target without a drawable gives 0, even though item
    // 10 has an alpha of 0.3 in that row.
    QTest::addColumn<int>("initial");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("opaque, selection") << 1.0 << true << 0 << QStringList{"10", "11"};
    QTest::newRow("a half rounds up") << 0.745 << true << 26 << QStringList{"10", "11"};
    // The simulation's own two plain selectables come first and have no drawables.
    QTest::newRow("nothing selected: everything, the first without drawables")
        << 0.3 << false << 0 << QStringList{"10", "11", "12"};
}

void TestMainWindowDisplay::transparencyDialog()
{
    QFETCH(double, firstAlpha);
    QFETCH(bool, selection);
    QFETCH(int, initial);
    QFETCH(QStringList, targets);
    m_selectables[0]->drawable.SetAlphaValue(firstAlpha);
    if (!selection) {
        for (CRecordingSelectable *selectable : qAsConst(m_selectables))
            selectable->m_selected = false;
    }
    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    const int scheduled = pane->scheduledRedraws;

    QString title;
    int startSlider = -1;
    int startSpin = -1;
    QStringList afterForty;
    int spinAfterForty = -1;
    int sliderAfterSpin = -1;
    QStringList *log = &m_log;
    // Goes through the dialog as a user would: move the slider, type into the spin box, press the
    // button. Values are only collected here and compared after the slot returns, because a
    // failing QCOMPARE would leave just the handler.
    m_runner.QueueDialog([&](QDialog &dialog) {
        title = dialog.windowTitle();
        auto *slider = dialog.findChild<QSlider *>();
        auto *spin = dialog.findChild<QSpinBox *>();
        Q_ASSERT(slider && spin);
        startSlider = slider->value();
        startSpin = spin->value();
        Q_ASSERT(spin->suffix() == QStringLiteral("%") && spin->maximum() == 100 && slider->maximum() == 100);
        slider->setValue(40);
        // A copy taken while the dialog is still open, which shows that moving the slider is
        // applied at once and does not wait for the dialog to be accepted.
        afterForty = *log;
        spinAfterForty = spin->value();
        // Set through the spin box this time, to check that the slider follows. The two controls
        // drive each other, and the exact log further down shows that one change still reaches
        // each target only once.
        spin->setValue(100);
        sliderAfterSpin = slider->value();
        QTest::mouseClick(dialog.findChild<QPushButton *>(), Qt::LeftButton);
        return dialog.result();
    });
    m_window->SlotGlobalTransparency();

    QCOMPARE(title, QStringLiteral("Transparency"));
    QCOMPARE(startSlider, initial);
    QCOMPARE(startSpin, initial);
    QStringList expected;
    for (const QString &item : targets)
        expected << QStringLiteral("%1 alpha 60 0").arg(item);
    QCOMPARE(afterForty, expected);
    QCOMPARE(spinAfterForty, 40);
    QCOMPARE(sliderAfterSpin, 100);
    for (const QString &item : targets)
        expected << QStringLiteral("%1 alpha 0 0").arg(item);
    // Both passes in full: a transparency of 40 as "alpha 60", then 100 as "alpha 0". The flag is
    // 0 because the apply-to-children action is off in this test.
    QCOMPARE(m_log, expected);
    QCOMPARE(m_selectables[0]->drawable.GetAlphaValue(), 0.0);
    // The slider's two values, and the step that closes after the dialog.
    QCOMPARE(pane->scheduledRedraws, scheduled + 3);
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: Transparency"));
    // Whatever the slider went through in the dialog is one undo step.
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    m_simulation->Undo();
    // The undo goes back to the alpha from before the dialog, not to the 0.6 it passed on the way.
    QCOMPARE(m_selectables[0]->drawable.GetAlphaValue(), firstAlpha);
}

void TestMainWindowDisplay::transparencyDialogFollowsTargetsByIdentity()
{
    // A target deleted while the dialog is open is left alone afterwards.
    CRecordingSelectable *doomed = m_selectables.takeAt(1);
    // The deletion happens after the dialog has been set up for items 10 and 11 and before the
    // slider moves. Targets remembered as pointers would now include a deleted object, so the
    // window has to look them up again by id.
    m_runner.QueueDialog([doomed](QDialog &dialog) {
        delete doomed;
        dialog.findChild<QSlider *>()->setValue(50);
        return int(QDialog::Accepted);
    });
    m_window->SlotGlobalTransparency();
    QCOMPARE(m_log, QStringList({"10 alpha 50 0"}));

}

void TestMainWindowDisplay::lineThicknessQuestion_data()
{
    QTest::addColumn<bool>("firstHasDrawable");
    QTest::addColumn<bool>("accept");
    // The thickness the question should start from, before the dialog rounds it to one decimal.
    QTest::addColumn<double>("start");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the first one's thickness, accepted")
        << true << true << 3.0 << QStringList{"10 thickness 4.5 0", "11 thickness 4.5 0"};
    QTest::newRow("cancelled: nothing changes") << true << false << 3.0 << QStringList();
    // 2.3 read at single precision.
    QTest::newRow("no drawable: the preference") << false << true << double(2.3f) << QStringList{"11 thickness 4.5 0"};
}

void TestMainWindowDisplay::lineThicknessQuestion()
{
    QFETCH(bool, firstHasDrawable);
    QFETCH(bool, accept);
    QFETCH(double, start);
    QFETCH(QStringList, calls);
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 2.3, 2.0);
    // The two items and the preference hold 3.0, 1.5 and 2.3, all different, so the value shown
    // tells which of them was used.
    m_selectables[0]->drawable.SetLineThickness(3.0);
    m_selectables[1]->drawable.SetLineThickness(1.5);
    // The simulation's own plain selectables, without drawables, come first
    // in the manager's order.
    if (!firstHasDrawable) {
        // Item 10 gives up its place to a selectable without a drawable. The targets are then that
        // one and item 11, which is why only item 11 appears in the expected calls.
        m_selectables[0]->m_selected = false;
        const SelectableList &all =
            CSelectableManager::Instance()->GetSelectableList(1, m_simulation->GetSimulationId());
        auto *bare = dynamic_cast<CFakeSelectable *>(all.first());
        // Confirms that the first in the list really is a plain selectable without drawables;
        // otherwise this row would not be testing the fallback to the preference.
        QVERIFY(bare && bare->GetDrawables(false).isEmpty());
        bare->m_selected = true;
    }

    double shownStart = -1.0;
    QString label;
    QString title;
    int decimals = -1;
    double minimum = -1.0;
    double maximum = -1.0;
    m_runner.QueueDialog([&](QDialog &dialog) {
        auto &question = static_cast<QInputDialog &>(dialog);
        shownStart = question.doubleValue();
        label = question.labelText();
        title = question.windowTitle();
        decimals = question.doubleDecimals();
        minimum = question.doubleMinimum();
        maximum = question.doubleMaximum();
        // Set in the cancelled row as well, so the empty log there shows that an entered value is
        // dropped and not merely that none was entered.
        question.setDoubleValue(4.5);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    m_window->SlotLineThickness();

    QCOMPARE(title, QStringLiteral("Line Thickness"));
    QCOMPARE(label, QStringLiteral("Enter line thickness:"));
    QCOMPARE(decimals, 1);
    QCOMPARE(minimum, 0.1);
    QCOMPARE(maximum, 10.0);
    // The dialog shows one decimal.
    QCOMPARE(shownStart, std::round(start * 10.0) / 10.0);
    QCOMPARE(m_log, calls);
}

void TestMainWindowDisplay::demotion()
{
    // The split adds a second view, so the checks below can tell a mode given to all views from
    // one given to a single view.
    m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    QCOMPARE(m_window->GetOglViewers().size(), 2);
    int redraws = 0;
    for (IOglPane *pane : m_window->GetOglViewers())
        redraws += AsRecording(pane)->immediateRedraws + AsRecording(pane)->scheduledRedraws;
    // Each command with the mode the panes should hold afterwards. None comes last so that its 0
    // has to replace the 1 set before it.
    const QVector<std::pair<std::function<void()>, int>> steps{
        {[this] { m_window->SlotDemotionBoundingBox(); }, 2},
        {[this] { m_window->SlotDemotionWireframe(); }, 1},
        {[this] { m_window->SlotDemotionNone(); }, 0},
    };
    for (const auto &step : steps) {
        step.first();
        for (IOglPane *pane : m_window->GetOglViewers())
            QCOMPARE(AsRecording(pane)->demotionMode, step.second);
    }
    int redrawsAfter = 0;
    for (IOglPane *pane : m_window->GetOglViewers())
        redrawsAfter += AsRecording(pane)->immediateRedraws + AsRecording(pane)->scheduledRedraws;
    // Choosing a mode only stores it in the panes: no redraw follows, and the simulation records
    // no undo step.
    QCOMPARE(redrawsAfter, redraws);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
}

void TestMainWindowDisplay::displayExtensionAndAngleLimit()
{
    // Without their dialogs the commands end doing nothing.
    const int questions = m_runner.Transcript().size();
    m_window->SlotDisplayExtension();
    m_window->SlotAngleLimit();
    QCOMPARE(m_window->mirrorSyncs, 0);
    QCOMPARE(m_runner.Transcript().size(), questions);

    // Dialogs are looked up by class name. Registering a factory under the name is enough for the
    // same command, which did nothing above, to open a dialog now.
    DialogFactories::Register(QStringLiteral("CDisplayExtensionDialog"),
                              [](QWidget *parent) { return std::make_unique<CScopedDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CAngleLimitDialog"), [](QWidget *parent) {
        auto dialog = std::make_unique<QDialog>(parent);
        dialog->setWindowTitle(QStringLiteral("Angle Limit"));
        return dialog;
    });
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    m_window->SlotDisplayExtension();
    // The dialog was given view 1 and the active simulation there, exactly once.
    QCOMPARE(Journal().filter(QStringLiteral("scoped")),
             QStringList({QStringLiteral("scoped 1 %1").arg(m_simulation->GetSimulationId())}));
    // The mirror toolbar is synced after the display extension dialog, as that dialog was
    // accepted. The angle limit command leaves the count at 1.
    QCOMPARE(m_window->mirrorSyncs, 1);

    m_window->SlotAngleLimit();
    QCOMPARE(m_runner.Transcript().mid(questions), QStringList({"dialog: Display Extension", "dialog: Angle Limit"}));
    QCOMPARE(m_window->mirrorSyncs, 1);
    QVERIFY(m_log.isEmpty());
    // The registry outlives the test, so empty factories are put back to return both names to the
    // state the first half of this test relies on.
    DialogFactories::Register(QStringLiteral("CDisplayExtensionDialog"), DialogFactory());
    DialogFactories::Register(QStringLiteral("CAngleLimitDialog"), DialogFactory());
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestMainWindowDisplay)
#include "tst_mainwindowdisplay.moc"
