/*
 * Checks that the main window's tool bar fields, actions and dialogs stay in step with the
 * selected items. Fake selectables, a fake simulation and a fake module take the window's calls
 * and write them to a log or journal, which the tests compare with the expected calls, their order
 * and the resulting undo steps. A test selects items by writing their flags, refreshes the window
 * where it needs the fields filled, triggers a slot or widget, then reads the log, the fields and
 * the undo count. Every test starts from the window, simulation and variables that init() builds
 * and cleanup() takes down, while the module, prompt service, dialog runner and document host are
 * installed once for the whole run.
 */
#include "tst_mainwindowdoubles.h"

#include "core/annotation.h"
#include "core/colormaps/colormap.h"
#include "core/prompt.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/dialogs/variabledialog.h"
#include "ui/dialogs/variabledialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/multiplehandleslider.h"
#include "ui/widgets/rangesliders.h"

#include <QAction>
#include <QCheckBox>
#include <QDataStream>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Shared by CControlSimulation and CControlModule, which is how the window pairs the simulation
// with the module it asks. The masks test adds a simulation with module id 9 to have one that does
// not match.
constexpr int kMainWindowControlsModuleId = 4;
constexpr qint64 kMainWindowControlsViewer = 1;

// Visible and registered with the drawable manager, so that collecting a
// view's selectables finds its owner.
class COwnedDrawable : public CPlainDrawable
{
public:
    COwnedDrawable(qint64 id, qint64 simulationId, ISelectable *owner) : CPlainDrawable(id, kMainWindowControlsViewer, simulationId)
    {
        // The owner is still being constructed when this runs, because the drawable is one of its
        // members. The pointer may be stored here, but the owner's own overrides and log are not
        // ready to be used yet.
        SetSelectable(owner);
        SetVisible(true);
        CDrawableManager::Instance()->AddDrawable(kMainWindowControlsViewer, simulationId, this);
    }
    // The manager was given a raw pointer to this object, so the entry has to go before the memory
    // does.
    ~COwnedDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }
    QList<ISelectable *> GetSelectables(qint64 mask, bool) const override
    {
        // A mask of -1 skips the filter; with another value the owner is returned only when its
        // own mask passes. Without an owner the list is empty, so the drawable contributes nothing
        // to a pick.
        ISelectable *owner = GetSelectable();
        if (owner && (mask == -1 || CSelectableManager::PassesMask(owner->GetMask(), mask)))
            return {owner};
        return {};
    }
};

// Keeps the variable, threshold and colour settings the window hands it and
// writes each call into a shared log ("<item> <call> <value> <children>").
class CControlSelectable : public CFakeSelectable
{
public:
    // The drawable id is derived from the item id, so item 10 gets drawable 1010 and the three
    // items of a test do not collide. Since drawable is declared before m_log, it is built before
    // the log reference is bound, and nothing in its constructor may lead to Note().
    CControlSelectable(QStringList &log, qint64 simulationId, qint64 itemId)
        : CFakeSelectable(kMainWindowControlsViewer, simulationId, itemId), drawable(1000 + itemId, simulationId, this), m_log(log)
    {
    }
    QList<IDrawable *> GetDrawables(bool) const override
    {
        // The interface asks for mutable drawables from a const method, hence the cast. The list
        // points at a member, so it is valid only as long as this selectable lives.
        return {const_cast<COwnedDrawable *>(&drawable)};
    }

    void SetScalarVariableId(qint64 id, bool children) override
    {
        scalar = id;
        Note(QStringLiteral("scalar %1").arg(id), children);
    }
    qint64 GetScalarVariableId() const override { return scalar; }
    void SetVectorVariableId(qint64 id, bool children) override
    {
        vector = id;
        Note(QStringLiteral("vector %1").arg(id), children);
    }
    qint64 GetVectorVariableId() const override { return vector; }
    void SetThresholdVariableId(qint64 id, bool children) override
    {
        thresholdVariable = id;
        Note(QStringLiteral("thresholdVariable %1").arg(id), children);
    }
    qint64 GetThresholdVariableId() const override { return thresholdVariable; }
    void SetThresholdEnable(bool on, bool children) override
    {
        // The state is kept as an int with the numbering of Qt::CheckState, 0 for unchecked and 2
        // for checked, so that the refresh tests can compare it with what the box shows. The mixed
        // value 1 is never stored on an item; it arises only when selected items disagree.
        thresholdState = on ? 2 : 0;
        Note(QStringLiteral("thresholdOn %1").arg(on), children);
    }
    int GetThresholdEnable() const override { return thresholdState; }
    void SetThresholdRange(double low, double high, bool children) override
    {
        thresholdRange = qMakePair(low, high);
        Note(QStringLiteral("thresholdRange %1 %2").arg(low).arg(high), children);
    }
    QPair<double, double> GetThresholdRange() const override { return thresholdRange; }
    void SetColormap(const SColormap &map, bool children) override
    {
        colormap = map;
        Note(QStringLiteral("colormap %1 %2 %3").arg(map.index).arg(map.minimum).arg(map.maximum), children);
    }
    SColormap GetColormap() const override { return colormap; }
    int GetColormapIndex() const override { return colormap.index; }
    void SetColormapRange(double minimum, double maximum, bool children) override
    {
        colormap.SetRange(qMakePair(minimum, maximum));
        Note(QStringLiteral("colormapRange %1 %2").arg(minimum).arg(maximum), children);
    }
    void SetColormapBindToLocal(bool bind, bool children) override
    {
        colormap.bindToLocal = bind;
        Note(QStringLiteral("bind %1").arg(bind), children);
    }
    // Counted apart from the log, because filling a colormap dialog saves the map and tests use
    // this number to tell how many times the dialog was filled and from which items.
    void SaveColormap() override { ++colormapSaves; }
    CAnnotationColormap *GetAnnotationColormap() const override
    {
        return const_cast<CAnnotationColormap *>(&legend);
    }

    qint64 scalar = -1;
    qint64 vector = -1;
    qint64 thresholdVariable = -1;
    int thresholdState = 0;
    // A low bound above the high one marks an item without a threshold range. The window shows
    // empty but editable fields for this exact pair, as the row "one without range" expects.
    QPair<double, double> thresholdRange{1.0, 0.0};
    SColormap colormap;
    int colormapSaves = 0;
    CAnnotationColormap legend;
    COwnedDrawable drawable;

private:
    // The trailing figure tells whether the call was to reach the children. Item 10 receiving
    // SetScalarVariableId(7, true) gives the line "10 scalar 7 1".
    void Note(const QString &call, bool children)
    {
        m_log.append(QStringLiteral("%1 %2 %3").arg(GetItemId()).arg(call).arg(children ? 1 : 0));
    }

    // Refers to the fixture's list, shared by all items of a test, so the order of lines also
    // shows the order in which the window went from item to item. The list must outlive the
    // selectables.
    QStringList &m_log;
};

// Its display state is what its control selectables hold (their legends'
// visibility too), so undo steps appear and restore; the delete, duplicate
// and transform answers are set by the test.
class CControlSimulation : public CFakeSimulation
{
public:
    explicit CControlSimulation(const QString &name) : CFakeSimulation(name, kMainWindowControlsModuleId) {}

    // Undo compares and restores these bytes, so a setting counts as changed only if it is written
    // here. The colormap index and the save counter are left out: a change in them alone makes no
    // difference to the bytes, and reading them back does not touch them.
    QByteArray WriteDisplayState(qint64 viewerId) override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (CControlSelectable *s : Controls(viewerId)) {
            out << s->GetSelectableId() << s->scalar << s->vector << s->thresholdVariable
                << qint32(s->thresholdState) << s->thresholdRange.first << s->thresholdRange.second
                << s->colormap.minimum << s->colormap.maximum << s->colormap.bindToLocal << s->legend.IsVisible();
        }
        return bytes;
    }
    // Has to read the same fields in the same order and with the same widths as WriteDisplayState,
    // or every later field shifts. Records are matched to controls by position; the id is read
    // merely to step past it. The selectables of the viewer must therefore be the same, in the
    // same order, as when the bytes were written.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double) override
    {
        QDataStream in(bytes);
        const QList<CControlSelectable *> controls = Controls(viewerId);
        for (CControlSelectable *s : controls) {
            qint64 id = -1;
            qint32 state = 0;
            double minimum = 0.0;
            double maximum = 0.0;
            // Values that go through a setter are read into locals first. The threshold state
            // needs one as well, since it is written as a qint32.
            bool legendVisible = false;
            in >> id >> s->scalar >> s->vector >> s->thresholdVariable >> state >> s->thresholdRange.first >>
                s->thresholdRange.second >> minimum >> maximum >> s->colormap.bindToLocal >> legendVisible;
            s->legend.SetVisible(legendVisible);
            s->thresholdState = state;
            s->colormap.SetRange(qMakePair(minimum, maximum));
        }
        // A stream that ends too early leaves its status at something other than Ok, which reports
        // the failed read to the caller. By then some items may already hold new values.
        return in.status() == QDataStream::Ok;
    }
    bool CanDeleteSelection(qint64) override { return canDelete; }
    bool CanDuplicateSelection(qint64) override { return canDuplicate; }
    bool CanTransformSelection(qint64) override { return canTransform; }

    bool canDelete = false;
    bool canDuplicate = false;
    bool canTransform = false;

private:
    // The cast passes over selectables of other types, so only items that have the written fields
    // take part. Write and read both go through this list, which gives them the same order.
    QList<CControlSelectable *> Controls(qint64 viewerId) const
    {
        QList<CControlSelectable *> controls;
        for (ISelectable *s : CSelectableManager::Instance()->GetSelectableList(viewerId, GetSimulationId())) {
            if (auto *control = dynamic_cast<CControlSelectable *>(s))
                controls.append(control);
        }
        return controls;
    }
};

// Answers the save questions as told, offers three mask actions (the third
// hidden) and notes when it updates its actions, with what the window's
// controls showed at that moment.
class CControlModule : public CPlainModule
{
public:
    CControlModule() : CPlainModule(kMainWindowControlsModuleId, QStringLiteral("Controls"))
    {
        // The actions get no parent, so the module owns them and deletes them in its destructor.
        // They live across all tests of the run, which is why cleanup() has to uncheck them again.
        for (int k = 0; k < 3; ++k) {
            masks.append(new QAction(QStringLiteral("mask %1").arg(k)));
            masks.last()->setCheckable(true);
        }
        masks.last()->setVisible(false);
    }
    ~CControlModule() override { qDeleteAll(masks); }

    bool CanSaveSimulation(qint64) const override { return canSave; }
    bool CanSaveSimulationAs(qint64) const override { return canSaveAs; }
    QList<QAction *> GetMaskActions() const override { return masks; }
    qint64 GetDefaultMask(qint64) const override { return 1; }
    // Reads the scalar field at the moment of the call. If the window asked the module before
    // filling its fields, the bracketed text would be the old one and controlsFollowSelection
    // would fail. Between tests the window pointer is null and the text stays empty.
    void UpdateActions(qint64 viewerId, qint64 simulationId) override
    {
        QString shown;
        if (window)
            shown = window->GetToolBarWidgets().scalarFunction->text();
        Journal().append(QStringLiteral("actions %1 %2 [%3]").arg(viewerId).arg(simulationId).arg(shown));
    }

    bool canSave = false;
    bool canSaveAs = false;
    QList<QAction *> masks;
    CMainWindow *window = nullptr;
};

// A variable of a shape whose value range in every view is given.
class CRangedVariable : public IVariable
{
public:
    CRangedVariable(qint64 simulationId, const QString &name, int shape, const QPair<double, double> &range)
        : IVariable(simulationId, false)
    {
        // Name and shape are in place before the variable becomes known to the manager. Callers
        // keep just the id and remove the variable through the manager with it.
        SetName(name);
        SetShape(shape);
        Register();
        // Seeds the cache with the range, so that a lookup has an answer although the variable has
        // no data behind it. Applying "Pressure" as the threshold variable yields 2 to 8 from this
        // entry.
        ValueRangeCache().insert(ValueRangeKey(simulationId, -1.0, -1), range);
    }
};

// Reports its set-up in the journal and chooses the id the test gives it.
class CFakeVariableDialog : public QDialog, public IVariableDialog
{
public:
    explicit CFakeVariableDialog(qint64 chosen) : m_chosen(chosen) { setWindowTitle(QStringLiteral("Variables")); }
    // Each setter adds a line to the journal instead of acting on it, so a test can check both the
    // arguments and their order. Flags appear as 0 or 1.
    void SetShapeFilter(qint64 shape) override { Journal().append(QStringLiteral("shape %1").arg(shape)); }
    void SetSimulationId(qint64 id) override { Journal().append(QStringLiteral("simulation %1").arg(id)); }
    void SetManageMode(bool manage) override { Journal().append(QStringLiteral("manage %1").arg(manage)); }
    void SetNoneButtonVisible(bool visible) override { Journal().append(QStringLiteral("none %1").arg(visible)); }
    qint64 GetSelectedVariableId() const override { return m_chosen; }

private:
    qint64 m_chosen;
};

// Counts the control refreshes and exposes the threshold guard.
class CControlWindow : public CMainWindow
{
public:
    CControlWindow() : CMainWindow(nullptr, RecordingServices()) {}
    // Counts first and then does the normal refresh, so the window behaves as usual. Tests compare
    // the count before and after a step to show that no refresh happened in between.
    void UpdateControls() override
    {
        ++refreshes;
        CMainWindow::UpdateControls();
    }
    // Lets a test put the window in the state it has while it writes the threshold fields itself,
    // without having to catch it in the middle of a slot.
    void SetThresholdGuard(bool on) { m_thresholdGuard = on; }
    bool ThresholdGuard() const { return m_thresholdGuard; }
    int refreshes = 0;
};

// Notes whether the typed-name edits were silent when a message was shown.
class CEditWatchingPrompts : public CScriptedPromptService
{
public:
    // Samples the edits before passing the message on, since the blocking may end as soon as the
    // box is answered. One entry is added per message; it is true if either edit is blocked and
    // does not tell which one.
    PromptButton_e AskMessage(const SPromptMessage &message) override
    {
        if (window) {
            const SToolBarWidgets &widgets = window->GetToolBarWidgets();
            editsSilent.append(widgets.scalarFunction->signalsBlocked() || widgets.vectorFunction->signalsBlocked());
        }
        return CScriptedPromptService::AskMessage(message);
    }
    CMainWindow *window = nullptr;
    QList<bool> editsSilent;
};

// Counts how often it re-applied its module's mask.
class CMaskPanel : public CFakeItemPanel
{
public:
    // Replaces the work by a counter, so a test can tell one application of the masks from two,
    // which would look the same from the outside.
    void ApplyDefaultMask() override { ++applied; }
    int applied = 0;
};

// An object given to deleteLater() is destroyed when its DeferredDelete event is delivered, and no
// event loop of the application runs between the steps of a test. Delivering these events by hand,
// for all receivers, makes the destruction happen at a known point.
void MainWindowControlsFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using Pair = QPair<double, double>;

} // namespace

// Test slots come in pairs where a table is used: the _data slot fills the rows, and the slot of
// the same name runs once per row, with init() and cleanup() around each run. A row therefore
// never sees what the one before it changed.
class TestMainWindowControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controlsFollowSelection_data();
    void controlsFollowSelection();
    void actionsFollowSimulation_data();
    void actionsFollowSimulation();
    void applyFunction_data();
    void applyFunction();
    void applyFunctionUnknownVariable();
    void browse_data();
    void browse();
    void browseWithTheChooser_data();
    void browseWithTheChooser();
    void typedComparisonName();
    void typedName_data();
    void typedName();
    void sliderDrag_data();
    void sliderDrag();
    void typedBound_data();
    void typedBound();
    void thresholdGuard();
    void thresholdEnable();
    void colormapModeless();
    void colormapModelessChangeIsOneUndoStep_data();
    void colormapModelessChangeIsOneUndoStep();
    void colormapModal();
    void colourRanges_data();
    void colourRanges();
    void bindAndLegend();
    void vectorDialog();
    void masks();

private:
    CControlSelectable *Item(int k) const { return m_selectables.at(k); }
    const SToolBarWidgets &Widgets() const { return m_window->GetToolBarWidgets(); }
    void Select(const QVector<int> &which);

    // Keeps the settings written during the run in a directory that disappears with the fixture.
    QTemporaryDir m_settingsDir;
    // Installed as the service for the whole run, so its transcript and samples are cleared in
    // init() for each test.
    CEditWatchingPrompts m_prompts;
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
    // The host that was in place before the run, put back at the end.
    IDocumentHost *m_previousHost = nullptr;
    CControlModule *m_module = nullptr;
    // Owned here and destroyed in cleanup(), after the raw pointers that the module and the
    // prompts hold to it have been cleared.
    std::unique_ptr<CControlWindow> m_window;
    // Handed to the simulation manager when added. The fixture does not delete it; removing the
    // viewers in cleanup() ends its use.
    CControlSimulation *m_simulation = nullptr;
    QVector<CControlSelectable *> m_selectables;
    QStringList m_log;
    qint64 m_pressure = -1;
    qint64 m_mach = -1;
    qint64 m_velocity = -1;
};

// Settings paths and services are replaced before the first window exists, so that no window can
// start on the user's settings or open a box that waits for an answer. Both settings formats are
// redirected, as either may be the one in use.
void TestMainWindowControls::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    m_previousHost = DocumentHost::Install(&m_host);
    m_module = new CControlModule;
    GetModuleRegistry().Modules().append(m_module);
}

// The module leaves the registry before it is deleted, so the registry never lists a destroyed
// module.
void TestMainWindowControls::cleanupTestCase()
{
    GetModuleRegistry().Modules().removeAll(m_module);
    delete m_module;
    DocumentHost::Install(m_previousHost);
}

// Viewer 1 shows the active simulation with selectables of items 10, 11 and
// 12, none selected; its variables are the scalars "Pressure" (range 2 to 8)
// and "Mach" and the vector "Velocity".
void TestMainWindowControls::init()
{
    Journal().clear();
    WindowSettings().clear();
    m_log.clear();
    m_prompts.ClearTranscript();
    m_prompts.editsSilent.clear();
    // The module and the prompts learn of the window only after it is complete. A call to them
    // from inside the constructor finds a null pointer and leaves the window's fields alone.
    m_window = std::make_unique<CControlWindow>();
    m_module->window = m_window.get();
    m_prompts.window = m_window.get();
    m_simulation = new CControlSimulation(QStringLiteral("wing"));
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kMainWindowControlsViewer);
    CSimulationManager::Instance()->SetActiveSimulation(kMainWindowControlsViewer, simulationId);
    for (const qint64 item : {10, 11, 12})
        m_selectables.append(new CControlSelectable(m_log, simulationId, item));
    // Ids are assigned at run time, so tables refer to variables by name or by a placeholder
    // letter, and tests translate these into the ids kept here.
    m_pressure = (new CRangedVariable(simulationId, QStringLiteral("Pressure"), 0, {2.0, 8.0}))->GetId();
    m_mach = (new CRangedVariable(simulationId, QStringLiteral("Mach"), 0, {0.1, 3.0}))->GetId();
    m_velocity = (new CRangedVariable(simulationId, QStringLiteral("Velocity"), 1, {0.0, 1.0}))->GetId();
    // Cleared a second time because the set-up may leave lines of its own. Tests that read the
    // journal from its start, such as browse(), count on the first line coming from the step they
    // trigger.
    Journal().clear();
}

// Runs after each test, also after a failed one. Items go while the managers still know the
// viewers; then the back pointers are cleared before the window is destroyed, so that a callback
// during its destruction does not read it. The deferred deletes are flushed last, so no widget of
// one test survives into the next.
void TestMainWindowControls::cleanup()
{
    for (const qint64 id : {m_pressure, m_mach, m_velocity})
        CVariableManager::Instance()->RemoveVariable(id);
    qDeleteAll(m_selectables);
    m_selectables.clear();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_module->window = nullptr;
    m_prompts.window = nullptr;
    m_window.reset();
    MainWindowControlsFlushDeferredDeletes();
    for (QAction *mask : qAsConst(m_module->masks))
        mask->setChecked(false);
    // A dialog answer still queued means that the window did not open a dialog the test had
    // planned for.
    QCOMPARE(m_runner.PendingSteps(), 0);
}

// Takes positions in m_selectables, not item ids: Select({0, 2}) marks items 10 and 12 and unmarks
// item 11. The flags are written directly, so no selection signal is sent and the window learns of
// the change only at its next refresh or slot.
void TestMainWindowControls::Select(const QVector<int> &which)
{
    for (int k = 0; k < m_selectables.size(); ++k)
        m_selectables[k]->m_selected = which.contains(k);
}

// ---- The controls refresh ----

void TestMainWindowControls::controlsFollowSelection_data()
{
    QTest::addColumn<QVector<int>>("selected");
    // Item 12's settings where they differ from items 10 and 11.
    QTest::addColumn<bool>("thirdDiffers");
    QTest::addColumn<Pair>("firstRange");
    QTest::addColumn<QString>("scalar");
    QTest::addColumn<QString>("vector");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<Pair>("sliderRange");

    // The low bound has more digits than the field shows. The field is expected to read "0.12346",
    // five significant digits, while the slider keeps 0.123456789 in full.
    const Pair range(0.123456789, 5.0);
    QTest::newRow("none") << QVector<int>{} << false << range << QString() << QString() << int(Qt::Unchecked)
                          << QString() << QString() << false << Pair(0.0, 1.0);
    QTest::newRow("one") << QVector<int>{0} << false << range << "Pressure"
                         << "Velocity" << int(Qt::Checked) << "0.12346"
                         << "5" << true << range;
    QTest::newRow("two alike") << QVector<int>{0, 1} << false << range << "Pressure"
                               << "Velocity" << int(Qt::Checked) << "0.12346"
                               << "5" << true << range;
    // Shared threshold variable, differing state and range: marked, and
    // locked so that no one range is imposed on both.
    QTest::newRow("two differing") << QVector<int>{0, 2} << true << range << QString() << QString()
                                   << int(Qt::PartiallyChecked) << "-Multiple-"
                                   << "-Multiple-" << false << Pair(0.0, 1.0);
    // A single item can be mixed in itself. Its low bound 2 lies above the high bound 0, yet the
    // pair is not the 1 and 0 that mean no range, so the fields are marked and locked even though
    // just one item is selected.
    QTest::newRow("one mixed inside") << QVector<int>{0} << false << Pair(2.0, 0.0) << "Pressure"
                                      << "Velocity" << int(Qt::Checked) << "-Multiple-"
                                      << "-Multiple-" << false << Pair(0.0, 1.0);
    QTest::newRow("one without range") << QVector<int>{0} << false << Pair(1.0, 0.0) << "Pressure"
                                       << "Velocity" << int(Qt::Checked) << QString() << QString() << true
                                       << Pair(0.0, 1.0);
}

// Gives the items their settings, misplaces the slider on purpose and then refreshes once. What
// follows compares text, check state, enabled state and slider values with the row.
void TestMainWindowControls::controlsFollowSelection()
{
    QFETCH(QVector<int>, selected);
    QFETCH(bool, thirdDiffers);
    QFETCH(Pair, firstRange);
    QFETCH(QString, scalar);
    QFETCH(QString, vector);
    QFETCH(int, state);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(bool, editable);
    QFETCH(Pair, sliderRange);

    // All three items get the same settings, including those that are not selected. A row that
    // selects nothing therefore shows that the fields come from the selection and not from
    // whatever items exist.
    for (CControlSelectable *s : qAsConst(m_selectables)) {
        s->scalar = m_pressure;
        s->vector = m_velocity;
        s->thresholdVariable = m_pressure;
        s->thresholdState = 2;
        s->thresholdRange = firstRange;
    }
    if (thirdDiffers) {
        // The threshold variable is deliberately kept equal, so its name is still shown while
        // scalar and vector turn blank. That separates "same variable, different range" from
        // "different variable".
        Item(2)->scalar = m_mach;
        Item(2)->vector = -1;
        Item(2)->thresholdState = 0;
        Item(2)->thresholdRange = Pair(-3.0, 40.0);
    }
    Select(selected);
    // A slider far outside the new range would clamp its handles: still silent.
    CRangeSlider *slider = Widgets().thresholdSlider;
    slider->SetRange(Pair(100.0, 200.0));
    slider->SetHandleValue(0, 120.0);
    slider->SetHandleValue(1, 180.0);
    // The spy is attached after the slider was set up by hand, so that it counts signals from the
    // refresh alone.
    QSignalSpy handles(slider, &CMultipleHandleSlider::HandleChanged);

    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);

    QCOMPARE(Widgets().scalarFunction->text(), scalar);
    QCOMPARE(Widgets().vectorFunction->text(), vector);
    QCOMPARE(Widgets().thresholdVariable->text(), selected.isEmpty() ? QString() : QStringLiteral("Pressure"));
    QCOMPARE(int(Widgets().thresholdEnable->checkState()), state);
    QCOMPARE(Widgets().minThreshold->text(), minText);
    QCOMPARE(Widgets().maxThreshold->text(), maxText);
    QCOMPARE(slider->isEnabled(), editable);
    QCOMPARE(Widgets().minThreshold->isEnabled(), editable);
    QCOMPARE(Widgets().maxThreshold->isEnabled(), editable);
    // Index -1 and index 2 lie one step outside the two handles and give the ends of the slider's
    // range; 0 and 1 give the handles. For the row "one" both low values are 0.123456789 and both
    // high values are 5.
    QCOMPARE(slider->GetHandleValue(-1), sliderRange.first);
    QCOMPARE(slider->GetHandleValue(2), sliderRange.second);
    QCOMPARE(slider->GetHandleValue(0), sliderRange.first);
    QCOMPARE(slider->GetHandleValue(1), sliderRange.second);
    QCOMPARE(handles.count(), 0);
    // Refreshing hands nothing to the selectables.
    QVERIFY(m_log.isEmpty());

    const bool any = !selected.isEmpty();
    QCOMPARE(Widgets().scalarFunction->isEnabled(), any);
    QCOMPARE(Widgets().vectorFunction->isEnabled(), any);
    for (const CMainWindow::Action_e action :
         {CMainWindow::Action_BrowseScalar, CMainWindow::Action_BrowseVector, CMainWindow::Action_BrowseThreshold,
          CMainWindow::Action_LocalRange, CMainWindow::Action_GlobalRange, CMainWindow::Action_ColormapDialog,
          CMainWindow::Action_VectorDialog})
        QCOMPARE(m_window->GetAction(action)->isEnabled(), any);
    // The module's own refresh comes last, after the fields were filled.
    QCOMPARE(Journal().last(),
             QStringLiteral("actions %1 %2 [%3]").arg(kMainWindowControlsViewer).arg(m_simulation->GetSimulationId()).arg(scalar));
}

// The first row sets the flags without an active simulation, so it proves that a willing module
// and simulation do not enable anything on their own. In the last row one step is made and undone:
// 1 > 1 is false, so Undo is off, and 1 > 0 turns Redo on.
void TestMainWindowControls::actionsFollowSimulation_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("flags");
    QTest::addColumn<int>("undoSteps");
    QTest::addColumn<int>("undone");

    QTest::newRow("no simulation") << false << true << 0 << 0;
    QTest::newRow("nothing allowed") << true << false << 0 << 0;
    QTest::newRow("everything allowed, undo") << true << true << 1 << 0;
    QTest::newRow("redo only") << true << true << 1 << 1;
}

void TestMainWindowControls::actionsFollowSimulation()
{
    QFETCH(bool, active);
    QFETCH(bool, flags);
    QFETCH(int, undoSteps);
    QFETCH(int, undone);

    m_simulation->canDelete = m_simulation->canDuplicate = m_simulation->canTransform = flags;
    m_module->canSave = m_module->canSaveAs = flags;
    Select({0});
    for (int k = 0; k < undoSteps; ++k) {
        // The item has to change between the two calls, since the step is recognised by a
        // difference in the display state. The scalar goes from -1 to the id of "Mach", and Undo()
        // brings back -1.
        m_simulation->BeginChange();
        Item(0)->scalar = m_mach;
        m_simulation->EndChange(false);
    }
    for (int k = 0; k < undone; ++k)
        m_simulation->Undo();
    if (!active)
        CSimulationManager::Instance()->SetActiveSimulation(kMainWindowControlsViewer, -1);
    QCOMPARE(CSimulationManager::Instance()->GetActiveSimulation(kMainWindowControlsViewer) != nullptr, active);
    // Activating or clearing a simulation may itself refresh the actions. Emptying the journal
    // here leaves the refresh below as the single source of the lines counted at the end.
    Journal().clear();

    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);

    using W = CMainWindow;
    const auto enabled = [this](W::Action_e which) { return m_window->GetAction(which)->isEnabled(); };
    QCOMPARE(enabled(W::Action_Undo), active && undoSteps > undone);
    QCOMPARE(enabled(W::Action_Redo), active && undone > 0);
    QCOMPARE(enabled(W::Action_ExportSimulationRestart), active);
    QCOMPARE(enabled(W::Action_Save), active && flags);
    QCOMPARE(enabled(W::Action_SaveAs), active && flags);
    QCOMPARE(enabled(W::Action_Delete), active && flags);
    QCOMPARE(enabled(W::Action_Duplicate), active && flags);
    // "Mirror..." is hidden, and a hidden action always reads as disabled.
    for (const W::Action_e action : {W::Action_Translate, W::Action_Rotate, W::Action_Scale, W::Action_ResetTransform})
        QCOMPARE(enabled(action), active && flags);
    for (const W::Action_e action :
         {W::Action_SelectAll, W::Action_DeselectAll, W::Action_ToggleSelection, W::Action_SelectAdjacent})
        QCOMPARE(enabled(action), active);
    // Without a simulation nothing counts as selected and no module is asked.
    QCOMPARE(Widgets().scalarFunction->isEnabled(), active);
    QCOMPARE(Journal().filter(QStringLiteral("actions")).size(), active ? 1 : 0);
}

// ---- Variables ----

void TestMainWindowControls::applyFunction_data()
{
    // The kind is the number the window's command takes: 0 for the scalar, 1 for the vector and 2
    // for the threshold variable. In the expected calls, P and V stand for ids that exist only
    // once the test runs. An empty name means no variable, id -1.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("children");
    QTest::addColumn<QStringList>("calls");

    // Item 10 ranges 1 to 4, item 11 -2 to 3: the selection's range is -2 to 4.
    QTest::newRow("scalar") << 0 << "Pressure" << true
                            << QStringList{"scalar P", "bind 0", "colormap 17 -2 4"};
    QTest::newRow("scalar none") << 0 << "" << false << QStringList{"scalar -1", "bind 0", "colormap 17 -2 4"};
    QTest::newRow("vector") << 1 << "Velocity" << true << QStringList{"vector V"};
    QTest::newRow("vector none") << 1 << "" << false << QStringList{"vector -1"};
    QTest::newRow("threshold") << 2 << "Pressure" << false
                               << QStringList{"thresholdVariable P", "thresholdRange 2 8"};
    QTest::newRow("threshold none") << 2 << "" << true
                                    << QStringList{"thresholdVariable -1", "thresholdRange 0 100"};
}

// Sets two items to known values, applies one variable to them and checks the calls, the side
// effects on the window and that a single Undo() brings back the exact bytes from before.
void TestMainWindowControls::applyFunction()
{
    QFETCH(int, kind);
    QFETCH(QString, variable);
    QFETCH(bool, children);
    QFETCH(QStringList, calls);

    const QHash<QString, qint64> ids{{"Pressure", m_pressure}, {"Velocity", m_velocity}, {"", -1}};
    const qint64 id = ids.value(variable);
    Select({0, 1});
    Item(0)->m_range = Pair(1.0, 4.0);
    Item(1)->m_range = Pair(-2.0, 3.0);
    // Both items start from "Mach", so changing to "Pressure" or to none is a difference in either
    // scalar row. The row "threshold none" keeps variable -1, but its range moves from 1 and 0 to
    // 0 and 100, which is enough for an undo step.
    Item(0)->scalar = Item(1)->scalar = m_mach;
    // Every row changes something, so that it leaves an undo step.
    Item(0)->vector = Item(1)->vector = id == -1 ? m_velocity : -1;
    m_simulation->SetViewerScalarVariable(kMainWindowControlsViewer, m_mach);
    m_window->GetApplyToChildrenAction()->setChecked(children);
    // Starts checked, so that the scalar rows can see the box being unchecked together with the
    // items' flag.
    m_window->GetToolBarWidgets().bindToLocal->setCheckState(Qt::Checked);
    const QByteArray before = m_simulation->WriteDisplayState(kMainWindowControlsViewer);

    m_window->ApplyFunctionToSelection(kind, id);

    QStringList expected;
    // The outer loop is over calls, so the list reads as the first call for items 10 and 11, then
    // the second call for both. The letters are replaced after the line is complete, because the
    // pattern needs the space in front of the children figure to match.
    for (const QString &call : calls) {
        for (const int item : {10, 11}) {
            QString line = QStringLiteral("%1 %2 %3").arg(item).arg(call).arg(children ? 1 : 0);
            line.replace(QStringLiteral(" P "), QStringLiteral(" %1 ").arg(m_pressure));
            line.replace(QStringLiteral(" V "), QStringLiteral(" %1 ").arg(m_velocity));
            expected << line;
        }
    }
    // Per selectable the variable and its range go together.
    if (kind == 2) {
        // Turns "10 variable, 11 variable, 10 range, 11 range" into "10 variable, 10 range, 11
        // variable, 11 range" by exchanging the two middle lines.
        std::swap(expected[1], expected[2]);
    }
    QCOMPARE(m_log, expected);
    QVERIFY(!Item(2)->IsSelected() && Item(2)->scalar == -1);
    // The viewer's own scalar follows scalar commands only; for vector and threshold rows it must
    // still be "Mach".
    QCOMPARE(m_simulation->GetViewerScalarVariable(kMainWindowControlsViewer), kind == 0 ? id : m_mach);
    if (kind == 0)
        QCOMPARE(m_window->GetToolBarWidgets().bindToLocal->checkState(), Qt::Unchecked);
    // The window's own map is only copied.
    QCOMPARE(m_window->GetColormap().minimum, 0.0);
    QCOMPARE(m_window->GetColormap().maximum, 1.0);
    // All of it is one undo step.
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    m_simulation->Undo();
    QCOMPARE(m_simulation->WriteDisplayState(kMainWindowControlsViewer), before);
    // A wait cursor set for the operation must have been taken off again.
    QVERIFY(!QApplication::overrideCursor());
}

// The id lies far above those registered for this test. Such an id must leave no call, no undo
// step and no viewer variable behind, rather than being treated like -1, which is a valid choice
// of no variable.
void TestMainWindowControls::applyFunctionUnknownVariable()
{
    Select({0});
    m_window->ApplyFunctionToSelection(0, m_velocity + 1000);
    m_window->ApplyFunctionToSelection(2, m_velocity + 1000);
    // Nothing selected: nothing to do either.
    Select({});
    m_window->ApplyFunctionToSelection(0, m_pressure);
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(m_simulation->GetViewerScalarVariable(kMainWindowControlsViewer), qint64(-1));
}

// The simulation line is missing from the set-up lists because its id is known only at run time;
// browse() adds it. "none 1" is listed for scalars alone, as only that command asks for the None
// button.
void TestMainWindowControls::browse_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QString>("firstCall");

    QTest::newRow("scalar") << 0 << "Mach" << true << QStringList{"shape 0", "manage 0", "none 1"} << "scalar M";
    QTest::newRow("scalar None") << 0 << "" << true << QStringList{"shape 0", "manage 0", "none 1"}
                                 << "scalar -1";
    QTest::newRow("vector") << 1 << "Velocity" << true << QStringList{"shape 1", "manage 0"} << "vector V";
    QTest::newRow("threshold") << 2 << "Pressure" << true << QStringList{"shape 0", "manage 0"}
                               << "thresholdVariable P";
    QTest::newRow("cancelled") << 0 << "Mach" << false << QStringList{"shape 0", "manage 0", "none 1"} << "";
}

// Replaces the chooser by a fake that has already chosen, triggers the action and checks how the
// dialog was prepared and what was applied afterwards.
void TestMainWindowControls::browse()
{
    QFETCH(int, kind);
    QFETCH(QString, chosen);
    QFETCH(bool, accept);
    QFETCH(QStringList, setUp);
    QFETCH(QString, firstCall);

    const QHash<QString, qint64> ids{{"Pressure", m_pressure}, {"Mach", m_mach}, {"Velocity", m_velocity}, {"", -1}};
    const qint64 id = ids.value(chosen);
    const DialogFactory previous = DialogFactories::Register(
        QString::fromLatin1(kVariableDialogName),
        [id](QWidget *) { return std::unique_ptr<QDialog>(new CFakeVariableDialog(id)); });
    // The answer must be queued before the action is triggered, because the runner takes it while
    // trigger() is still running.
    m_runner.QueueDialog([accept](QDialog &) { return int(accept ? QDialog::Accepted : QDialog::Rejected); });
    Select({1});
    Item(1)->scalar = m_pressure;

    const CMainWindow::Action_e browsers[] = {CMainWindow::Action_BrowseScalar, CMainWindow::Action_BrowseVector,
                                              CMainWindow::Action_BrowseThreshold};
    m_window->GetAction(browsers[kind])->trigger();
    // Put back before the first check: a failing check returns from the test at once, and the fake
    // would then stay registered for the tests after it.
    DialogFactories::Register(QString::fromLatin1(kVariableDialogName), previous);

    // The shape goes before the simulation, which fills the list.
    QStringList expectedSetUp = setUp;
    // The scalar row now reads shape, simulation, manage, none. Only the beginning of the journal
    // is compared, as applying the variable may add lines after it.
    expectedSetUp.insert(1, QStringLiteral("simulation %1").arg(m_simulation->GetSimulationId()));
    QCOMPARE(Journal().mid(0, expectedSetUp.size()), expectedSetUp);
    if (!accept) {
        QVERIFY(m_log.isEmpty());
        return;
    }
    QString call = firstCall;
    call.replace(QStringLiteral(" M"), QStringLiteral(" %1").arg(m_mach))
        .replace(QStringLiteral(" V"), QStringLiteral(" %1").arg(m_velocity))
        .replace(QStringLiteral(" P"), QStringLiteral(" %1").arg(m_pressure));
    // The item selected is at position 1, so its id is 11, and the final 0 says that children were
    // not included. Choosing "Mach" must give "11 scalar", its id and 0 as the first line; the
    // colour calls come later.
    QCOMPARE(m_log.first(), QStringLiteral("11 %1 0").arg(call));
    // "None" still resets the colour range of the selection.
    if (kind == 0)
        QVERIFY(m_log.contains(QStringLiteral("11 bind 0 0")));
}

// Covers the same commands as browse_data(), but names rows of the actual chooser, so the letter
// in the last column is what a click on that row must lead to. "None" is a button there and not a
// row.
void TestMainWindowControls::browseWithTheChooser_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("firstCall");

    QTest::newRow("scalar") << 0 << "Mach"
                            << "scalar M";
    QTest::newRow("scalar None") << 0 << "None"
                                 << "scalar -1";
    QTest::newRow("vector") << 1 << "Velocity"
                            << "vector V";
    QTest::newRow("threshold") << 2 << "Pressure"
                               << "thresholdVariable P";
    // A variable of no simulation of its own, listed under "Compare".
    QTest::newRow("comparison") << 0 << "Delta"
                                << "scalar D";
}

// Runs the actual chooser and works it with mouse clicks, which covers the path from its list to
// the window that the fake dialog leaves out.
void TestMainWindowControls::browseWithTheChooser()
{
    QFETCH(int, kind);
    QFETCH(QString, row);
    QFETCH(QString, firstCall);

    // Belongs to no simulation, so it is given the id -1 and is not among the variables cleanup()
    // removes. The test takes it out itself, before any check can end the test early.
    const qint64 delta = (new CRangedVariable(-1, QStringLiteral("Delta"), 0, {0.0, 1.0}))->GetId();
    const DialogFactory previous =
        DialogFactories::Register(QString::fromLatin1(kVariableDialogName),
                                  [](QWidget *parent) { return std::make_unique<CVariableDialog>(parent); });
    QStringList listed;
    // Runs while the action is being triggered. It notes the listed names first, since the dialog
    // may be gone later, then clicks a button and returns the result that click gave the dialog.
    // The list is captured by reference, which holds because the step is used before this function
    // ends.
    m_runner.QueueDialog([row, &listed](QDialog &dialog) {
        auto *chooser = qobject_cast<CVariableDialog *>(&dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        for (QTreeWidgetItem *item : chooser->GetRowItems())
            listed << item->text(0);
        if (auto *none = dialog.findChild<QPushButton *>(QStringLiteral("m_pNoneB")); none && row == "None") {
            QTest::mouseClick(none, Qt::LeftButton);
            return dialog.result();
        }
        // Sets every row, not just the wanted one, so that a row preselected for the current
        // variable is cleared and exactly the named one is left.
        for (QTreeWidgetItem *item : chooser->GetRowItems())
            item->setSelected(item->text(0) == row);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return dialog.result();
    });
    Select({1});
    Item(1)->scalar = m_pressure;
    const CMainWindow::Action_e browsers[] = {CMainWindow::Action_BrowseScalar, CMainWindow::Action_BrowseVector,
                                              CMainWindow::Action_BrowseThreshold};
    m_window->GetAction(browsers[kind])->trigger();
    DialogFactories::Register(QString::fromLatin1(kVariableDialogName), previous);
    CVariableManager::Instance()->RemoveVariable(delta);

    QCOMPARE(m_runner.PendingSteps(), 0);
    // Only the shape the command takes is offered.
    listed.sort();
    // Sorted before comparing, so the order of the rows does not matter here. The vector command
    // offers only "Velocity"; the others offer the three scalars, "Delta" included.
    const QStringList expected = kind == 1 ? QStringList{"Velocity"} : QStringList{"Delta", "Mach", "Pressure"};
    QCOMPARE(listed, expected);
    QString call = firstCall;
    call.replace(QStringLiteral(" M"), QStringLiteral(" %1").arg(m_mach))
        .replace(QStringLiteral(" V"), QStringLiteral(" %1").arg(m_velocity))
        .replace(QStringLiteral(" P"), QStringLiteral(" %1").arg(m_pressure))
        .replace(QStringLiteral(" D"), QStringLiteral(" %1").arg(delta));
    QVERIFY(!m_log.isEmpty());
    QCOMPARE(m_log.first(), QStringLiteral("11 %1 0").arg(call));
}

void TestMainWindowControls::typedComparisonName()
{
    // The typed field finds a comparison variable as the chooser lists it.
    Select({0});
    const qint64 delta = (new CRangedVariable(-1, QStringLiteral("Delta"), 0, {0.0, 1.0}))->GetId();
    QLineEdit *edit = Widgets().scalarFunction;
    edit->setText(QStringLiteral("delta"));
    // setText() does not send this signal; it normally comes with Return or a loss of focus.
    // Sending it by hand stands for the user finishing the edit. The name is typed in lower case
    // to show that case is ignored for comparison variables as well.
    emit edit->editingFinished();
    CVariableManager::Instance()->RemoveVariable(delta);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(!m_log.isEmpty());
    QCOMPARE(m_log.first(), QStringLiteral("10 scalar %1 0").arg(delta));
}

// At most one of the last two columns is filled: a name either leads to a call or to a message.
// The row "empty" has neither, so clearing a field is silent and applies nothing.
void TestMainWindowControls::typedName_data()
{
    QTest::addColumn<bool>("vectorField");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("message");

    QTest::newRow("scalar, other case") << false << "pRESSURE"
                                        << "scalar Pressure" << QString();
    QTest::newRow("scalar, exact") << false << "Mach"
                                   << "scalar Mach" << QString();
    QTest::newRow("vector, lower case") << true << "velocity"
                                        << "vector Velocity" << QString();
    QTest::newRow("a vector in the scalar field")
        << false << "Velocity" << QString() << "This is not a valid value for the scalar.";
    QTest::newRow("a scalar in the vector field")
        << true << "Mach" << QString() << "This is not a valid value for the vector.";
    QTest::newRow("unknown") << false << "Swirl" << QString() << "This is not a valid value for the scalar.";
    QTest::newRow("empty") << true << "" << QString() << QString();
    // Near misses are offered in the same message, closest first.
    QTest::newRow("name without its source")
        << false << "Rho" << QString()
        << "This is not a valid value for the scalar. Did you mean \"Rho[Q]\" or \"RhoU[Q]\"?";
    QTest::newRow("two letters swapped") << false << "Mahc" << QString()
                                         << "This is not a valid value for the scalar. Did you mean \"Mach\"?";
    QTest::newRow("start of a name") << false << "pres" << QString()
                                     << "This is not a valid value for the scalar. Did you mean \"Pressure\"?";
    QTest::newRow("start of a vector") << true << "Velo" << QString()
                                       << "This is not a valid value for the vector. Did you mean \"Velocity\"?";
    QTest::newRow("a scalar's start in the vector field")
        << true << "Rho" << QString() << "This is not a valid value for the vector.";
}

// Types a name into one of the two fields, finishes the edit and checks either the first call or
// the single message.
void TestMainWindowControls::typedName()
{
    QFETCH(bool, vectorField);
    QFETCH(QString, text);
    QFETCH(QString, applied);
    QFETCH(QString, message);

    Select({0});
    // Names with their source, as the solution files give them.
    const qint64 simulationId = m_simulation->GetSimulationId();
    // Present in every row, so that the exact and the misspelt names are also looked up among
    // similar ones. "Rho" is the start of both; "Rho[Q]" needs fewer added letters than "RhoU[Q]"
    // and is offered first.
    const qint64 rho = (new CRangedVariable(simulationId, QStringLiteral("Rho[Q]"), 0, {1.0, 2.0}))->GetId();
    const qint64 rhoU = (new CRangedVariable(simulationId, QStringLiteral("RhoU[Q]"), 0, {1.0, 2.0}))->GetId();
    QLineEdit *edit = vectorField ? Widgets().vectorFunction : Widgets().scalarFunction;
    edit->setText(text);
    emit edit->editingFinished();
    CVariableManager::Instance()->RemoveVariable(rho);
    CVariableManager::Instance()->RemoveVariable(rhoU);

    if (message.isEmpty()) {
        QVERIFY(m_prompts.Transcript().isEmpty());
    } else {
        QCOMPARE(m_prompts.Transcript().size(), 1);
        QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
        QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Invalid Value"));
        QCOMPARE(m_prompts.Transcript().first().text, message);
        // The box would take the focus: the edit must not finish again.
        QCOMPARE(m_prompts.editsSilent, QList<bool>{true});
    }
    if (applied.isEmpty()) {
        QVERIFY(m_log.isEmpty());
    } else {
        const QHash<QString, qint64> ids{{"Pressure", m_pressure}, {"Mach", m_mach}, {"Velocity", m_velocity}};
        // "scalar Pressure" splits into the call and the variable name, and the name is then
        // replaced by its id. For item 10 the line must be "10 scalar", that id and 0.
        const QStringList parts = applied.split(QLatin1Char(' '));
        QCOMPARE(m_log.first(), QStringLiteral("10 %1 %2 0").arg(parts[0]).arg(ids.value(parts[1])));
    }
    // Whatever the outcome, the field must react to the next edit, so the blocking seen during the
    // message has to be lifted by now.
    QVERIFY(!edit->signalsBlocked());
}

// ---- Thresholds ----

void TestMainWindowControls::sliderDrag_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Pair>("applied");

    // The field shows 2.7183, but the items must receive 2.718281828: the value comes from the
    // handle and not from the rounded text.
    QTest::newRow("lower handle") << 0 << 2.718281828 << "2.7183" << Pair(2.718281828, 8.0);
    QTest::newRow("upper handle") << 1 << 6.5 << "6.5" << Pair(2.0, 6.5);
}

// Fills the fields from two equal items, moves one handle and checks that just the matching field
// changes while both items get the whole new range.
void TestMainWindowControls::sliderDrag()
{
    QFETCH(int, handle);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(Pair, applied);

    Select({0, 1});
    for (const int k : {0, 1}) {
        Item(k)->thresholdVariable = m_pressure;
        Item(k)->thresholdState = 2;
        Item(k)->thresholdRange = Pair(2.0, 8.0);
    }
    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);
    // Taken after the first refresh, so that the comparison at the end covers the drag alone.
    const int refreshes = m_window->refreshes;
    QLineEdit *edit = handle == 0 ? Widgets().minThreshold : Widgets().maxThreshold;
    QLineEdit *other = handle == 0 ? Widgets().maxThreshold : Widgets().minThreshold;
    const QString otherText = other->text();

    // A drag moves the handle and reports it.
    CRangeSlider *slider = Widgets().thresholdSlider;
    slider->SetHandleValue(handle, value);
    // Sent explicitly, since setting the value in code does not count on the slider reporting it
    // as a drag would.
    emit slider->HandleChanged(handle, value);

    QCOMPARE(edit->text(), shown);
    QCOMPARE(other->text(), otherText);
    QCOMPARE(Item(0)->thresholdRange, applied);
    QCOMPARE(Item(1)->thresholdRange, applied);
    // One thresholdRange call per selected item, and a single undo step for both together.
    QCOMPARE(m_log.size(), 2);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    // The redraw inside the slot does not refresh the fields it is writing.
    QCOMPARE(m_window->refreshes, refreshes);
    QVERIFY(!m_window->ThresholdGuard());
}

// A bound typed past the other one stops there: with 2 to 8, a minimum of 9 becomes 8, and a
// maximum of -1e3, which is -1000, becomes 2. Text that is not a number stays in the field and
// changes neither slider nor item.
void TestMainWindowControls::typedBound_data()
{
    QTest::addColumn<bool>("maxField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Pair>("handles");
    QTest::addColumn<bool>("applies");

    QTest::newRow("min inside") << false << "3.14159265" << "3.1416" << Pair(3.14159265, 8.0) << true;
    QTest::newRow("min above max") << false << "9" << "8" << Pair(8.0, 8.0) << true;
    QTest::newRow("max inside") << true << "4" << "4" << Pair(2.0, 4.0) << true;
    QTest::newRow("max below min") << true << "-1e3" << "2" << Pair(2.0, 2.0) << true;
    QTest::newRow("min not a number") << false << "abc" << "abc" << Pair(2.0, 8.0) << false;
    QTest::newRow("max empty") << true << "" << "" << Pair(2.0, 8.0) << false;
}

// Types one bound into a window filled from a range of 2 to 8, then compares field, slider and
// item with the row.
void TestMainWindowControls::typedBound()
{
    QFETCH(bool, maxField);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(Pair, handles);
    QFETCH(bool, applies);

    Select({0});
    Item(0)->thresholdVariable = m_pressure;
    Item(0)->thresholdState = 2;
    Item(0)->thresholdRange = Pair(2.0, 8.0);
    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);

    QLineEdit *edit = maxField ? Widgets().maxThreshold : Widgets().minThreshold;
    edit->setText(typed);
    emit edit->editingFinished();

    QCOMPARE(edit->text(), shown);
    const CRangeSlider *slider = Widgets().thresholdSlider;
    QCOMPARE(Pair(slider->GetHandleValue(0), slider->GetHandleValue(1)), handles);
    // Compared with the handles and not with the text: after typing 3.14159265 the field reads
    // 3.1416, but the item must hold the full number.
    QCOMPARE(Item(0)->thresholdRange, handles);
    QCOMPARE(m_log.size(), applies ? 1 : 0);
    QCOMPARE(m_simulation->GetUndoCount(), applies ? 1 : 0);
    QVERIFY(!m_window->ThresholdGuard());
}

// With the guard up, each of the four threshold slots must return without touching the items or
// the slider. This is what keeps the window's own writes to the fields from coming back as user
// input.
void TestMainWindowControls::thresholdGuard()
{
    Select({0});
    Item(0)->thresholdVariable = m_pressure;
    Item(0)->thresholdState = 2;
    Item(0)->thresholdRange = Pair(2.0, 8.0);
    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);
    const int refreshes = m_window->refreshes;

    m_window->SetThresholdGuard(true);
    m_window->SlotMinThresholdChanged(3.0);
    m_window->SlotMaxThresholdChanged(7.0);
    Widgets().minThreshold->setText(QStringLiteral("4"));
    m_window->SlotMinThresholdEditingFinished();
    Widgets().maxThreshold->setText(QStringLiteral("5"));
    m_window->SlotMaxThresholdEditingFinished();
    // A redraw asked for while the guard is up leaves the fields alone.
    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);
    m_window->SetThresholdGuard(false);

    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_window->refreshes, refreshes);
    // The typed 4 is still there and the handle is still at 2, so the edit was neither applied nor
    // overwritten from the item.
    QCOMPARE(Widgets().minThreshold->text(), QStringLiteral("4"));
    QCOMPARE(Widgets().thresholdSlider->GetHandleValue(0), 2.0);
}

// Items 10 and 12 share the variable but not the state, 2 against 0, which makes the box mixed at
// the start.
void TestMainWindowControls::thresholdEnable()
{
    Select({0, 2});
    Item(0)->thresholdVariable = Item(2)->thresholdVariable = m_pressure;
    Item(0)->thresholdState = 2;
    m_window->UpdateViewer(kMainWindowControlsViewer, true, true);
    QCheckBox *box = Widgets().thresholdEnable;
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);

    // A click on the mixed box turns thresholding on for both.
    box->click();
    QCOMPARE(m_log, QStringList({"10 thresholdOn 1 0", "12 thresholdOn 1 0"}));
    QCOMPARE(box->checkState(), Qt::Checked);
    QVERIFY(Widgets().thresholdSlider->isEnabled());
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    // Emptied so that the second click is judged by its own two calls. Turning thresholding off
    // must also lock the slider again.
    m_log.clear();
    box->click();
    QCOMPARE(m_log, QStringList({"10 thresholdOn 0 0", "12 thresholdOn 0 0"}));
    QCOMPARE(box->checkState(), Qt::Unchecked);
    QVERIFY(!Widgets().thresholdSlider->isEnabled());
}

// ---- Colormaps, legends and the vector dialog ----

void TestMainWindowControls::colormapModeless()
{
    // Nothing selected: everything pickable under the module's mask is.
    m_window->SlotColormap();
    CColormapDialog *dialog = m_window->GetColormapDialog();
    // Being visible without being modal, with the window as its parent, is what tells this variant
    // from the one in colormapModal(), which is run through the dialog runner without a parent.
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->parentWidget(), m_window.get());
    for (CControlSelectable *s : qAsConst(m_selectables)) {
        QVERIFY(s->IsSelected());
        QCOMPARE(s->colormapSaves, 1);
    }

    // Again while open: the same dialog, filled again.
    m_window->SlotColormap();
    QCOMPARE(m_window->GetColormapDialog(), dialog);
    QCOMPARE(Item(0)->colormapSaves, 2);
    QCOMPARE(m_window->findChildren<CColormapDialog *>().size(), 1);

    // A selection change fills it again from that selection.
    Item(1)->m_selected = false;
    // The flag above was written directly, so the signal must be sent by hand. Item 10 is saved a
    // third time, while item 11 stays at two because it is no longer selected.
    emit CSelectableManager::Instance()->SignalSelectionChanged(kMainWindowControlsViewer, m_simulation->GetSimulationId());
    QCOMPARE(Item(0)->colormapSaves, 3);
    QCOMPARE(Item(1)->colormapSaves, 2);

    // Closed: forgotten, and a selection change reaches nothing.
    QPointer<CColormapDialog> guard(dialog);
    dialog->close();
    MainWindowControlsFlushDeferredDeletes();
    QVERIFY(!guard);
    QVERIFY(!m_window->GetColormapDialog());
    emit CSelectableManager::Instance()->SignalSelectionChanged(kMainWindowControlsViewer, m_simulation->GetSimulationId());
    QCOMPARE(Item(0)->colormapSaves, 3);
}

// Two ways to alter the range in the open dialog: one finished edit, and a drag made of several
// mouse moves.
void TestMainWindowControls::colormapModelessChangeIsOneUndoStep_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("typed maximum") << "typed";
    QTest::newRow("handle dragged") << "drag";
}

// Places an older step in front, changes the range through the dialog and checks that the count
// grows from 1 to 2, and that a single undo removes just the newer one.
void TestMainWindowControls::colormapModelessChangeIsOneUndoStep()
{
    QFETCH(QString, change);

    // An earlier, unrelated step on another item.
    Select({2});
    m_window->SlotBindLocalRange(true);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    Select({0});
    // Written straight to the item, outside any change, so it sets the starting range of 0 to 10
    // without adding an undo step of its own.
    Item(0)->colormap.SetRange(qMakePair(0.0, 10.0));
    const SColormap before = Item(0)->colormap;

    m_window->SlotColormap();
    CColormapDialog *dialog = m_window->GetColormapDialog();
    QVERIFY(dialog);
    // The mouse positions below are computed from the slider's width, which is settled only once
    // the dialog has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    if (change == QLatin1String("typed")) {
        auto *maximum = dialog->findChild<QLineEdit *>(QStringLiteral("m_pMaxE"));
        maximum->setText(QStringLiteral("5"));
        emit maximum->editingFinished();
        QCOMPARE(Item(0)->colormap.maximum, 5.0);
    } else {
        auto *slider = dialog->findChild<CRangeSlider *>(QStringLiteral("m_pSlider"));
        CSliderHandle *handle = nullptr;
        for (CSliderHandle *candidate : slider->findChildren<CSliderHandle *>()) {
            // Handle 1 is the upper one, so moving left from its place lowers the maximum.
            if (candidate->GetIndex() == 1)
                handle = candidate;
        }
        QVERIFY(handle);
        const QPoint grip = handle->rect().center();
        // The press goes to the handle, in its own coordinates, and the moves go to the slider in
        // those of the slider. Each event also carries the matching global position.
        QMouseEvent press(QEvent::MouseButtonPress, grip, handle->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        // Three moves, to 60, 50 and 40 percent of the width. If each were recorded by itself, the
        // undo count would be 4 at the end instead of 2.
        for (const double along : {0.6, 0.5, 0.4}) {
            const QPoint at(int(slider->width() * along), slider->height() / 2);
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        // The change opened by the press is still open here. It must close with the release, which
        // happens at the place of the last move and so adds no further shift.
        QCOMPARE(m_simulation->GetChangeDepth(), qint64(1));
        const QPoint end(int(slider->width() * 0.4), slider->height() / 2);
        QMouseEvent release(QEvent::MouseButtonRelease, end, slider->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &release);
        // Only a difference is asked for, since the exact bound depends on the width the slider
        // got on this platform.
        QVERIFY(Item(0)->colormap.minimum != before.minimum || Item(0)->colormap.maximum != before.maximum);
    }
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    QCOMPARE(m_simulation->GetUndoCount(), 2);

    // Undo takes back the dialog's change alone; the dialog stays open.
    m_window->SlotUndo();
    QCOMPARE(Item(0)->colormap.minimum, before.minimum);
    QCOMPARE(Item(0)->colormap.maximum, before.maximum);
    // The older step, on item 12, must survive the undo.
    QVERIFY(Item(2)->colormap.bindToLocal);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    dialog->close();
    MainWindowControlsFlushDeferredDeletes();
}

// The dialog runs inside the slot, so what it saw can only be noted from within the queued step.
void TestMainWindowControls::colormapModal()
{
    Select({0});
    // The three starting values are the opposite of what is expected. If the queued step never
    // ran, the checks below would fail instead of passing by chance.
    int savesWhileRunning = -1;
    bool selectedWhileRunning = true;
    bool parentless = false;
    m_runner.QueueDialog([&](QDialog &dialog) {
        savesWhileRunning = Item(0)->colormapSaves;
        selectedWhileRunning = Item(0)->IsSelected();
        parentless = !dialog.parentWidget();
        // What the dialog applies while it runs.
        Item(0)->colormap.SetRange(Pair(-5.0, 5.0));
        return int(QDialog::Accepted);
    });
    m_window->SlotColormapDialog();
    QCOMPARE(savesWhileRunning, 1);
    QVERIFY(parentless);
    // Filled with the highlight taken off while it runs.
    QVERIFY(!selectedWhileRunning);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

// The row "local unknown" gives both items a range turned inside out, DBL_MAX to -DBL_MAX, from
// which no bounds can be formed; nothing may be applied then. In the global row the smallest low
// bound is 0.1 and the largest high bound is 8.
void TestMainWindowControls::colourRanges_data()
{
    QTest::addColumn<bool>("global");
    QTest::addColumn<Pair>("firstRange");
    QTest::addColumn<QString>("applied");

    QTest::newRow("local") << false << Pair(1.0, 4.0) << "-2 4";
    QTest::newRow("local unknown") << false << Pair(DBL_MAX, -DBL_MAX) << "";
    // Items 10 and 11 show Pressure (2 to 8) and Mach (0.1 to 3).
    QTest::newRow("global") << true << Pair(1.0, 4.0) << "0.1 8";
}

// Both commands must give every selected item the same joint range. The local one takes it from
// the items' own ranges, the global one from the ranges of the variables they show.
void TestMainWindowControls::colourRanges()
{
    QFETCH(bool, global);
    QFETCH(Pair, firstRange);
    QFETCH(QString, applied);

    Select({0, 1});
    Item(0)->m_range = firstRange;
    Item(1)->m_range = applied.isEmpty() ? firstRange : Pair(-2.0, 3.0);
    Item(0)->m_variables = {m_pressure};
    // The -1 stands for no variable. It must be passed over, so the global result stays 0.1 to 8.
    Item(1)->m_variables = {m_mach, -1};
    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    const int redraws = pane->immediateRedraws;

    global ? m_window->SlotGlobalRange() : m_window->SlotLocalRange();

    if (applied.isEmpty()) {
        QVERIFY(m_log.isEmpty());
        QCOMPARE(pane->immediateRedraws, redraws);
        QCOMPARE(m_simulation->GetUndoCount(), 0);
        return;
    }
    QCOMPARE(m_log, QStringList({QStringLiteral("10 colormapRange %1 0").arg(applied),
                                 QStringLiteral("11 colormapRange %1 0").arg(applied)}));
    // One redraw for the whole command, however many items it changed.
    QCOMPARE(pane->immediateRedraws, redraws + 1);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
}

// The bind command sets one value for all, while the legend command flips each item by itself.
// Items 10 and 12 start with different legends to make that visible, and item 11 is left
// unselected to show that it is spared.
void TestMainWindowControls::bindAndLegend()
{
    Select({0, 2});
    m_window->GetApplyToChildrenAction()->setChecked(true);
    for (const int k : {0, 1})
        Item(k)->legend.SetVisible(true);
    Item(2)->legend.SetVisible(false);
    CRecordingPane *pane = AsRecording(m_window->GetOglViewers().first());
    const int redraws = pane->immediateRedraws;

    m_window->GetToolBarWidgets().bindToLocal->click();
    QCOMPARE(m_log, QStringList({"10 bind 1 1", "12 bind 1 1"}));
    QCOMPARE(m_window->GetToolBarWidgets().bindToLocal->checkState(), Qt::Checked);
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    m_window->SlotToggleColormapLegend();
    QVERIFY(!Item(0)->legend.IsVisible());
    QVERIFY(Item(2)->legend.IsVisible());
    QVERIFY(Item(1)->legend.IsVisible());
    // One redraw for the bind and one for the legends.
    QCOMPARE(pane->immediateRedraws, redraws + 2);
    // Each is an undo step of its own: Undo takes back the legends alone,
    // then the flag.
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    m_window->SlotUndo();
    QVERIFY(Item(0)->legend.IsVisible());
    QVERIFY(!Item(2)->legend.IsVisible());
    QVERIFY(Item(0)->colormap.bindToLocal);
    m_window->SlotUndo();
    QVERIFY(!Item(0)->colormap.bindToLocal);
    QVERIFY(!Item(2)->colormap.bindToLocal);
}

// Registers a plain dialog under the name the window asks for and notes whether it was given a
// parent. "made 1" means that the parent was null.
void TestMainWindowControls::vectorDialog()
{
    const DialogFactory previous =
        DialogFactories::Register(QStringLiteral("CVectorDialog"), [](QWidget *parent) {
            Journal().append(QStringLiteral("made %1").arg(parent == nullptr));
            auto dialog = std::make_unique<QDialog>();
            dialog->setWindowTitle(QStringLiteral("Vectors"));
            return dialog;
        });
    Select({0});
    m_runner.QueueDialog([this](QDialog &) {
        // A depth of 1 shows that the change was opened before the dialog ran. Edits made inside
        // it thus fall into one step, even though this dialog ends as rejected.
        Journal().append(QStringLiteral("depth %1").arg(m_simulation->GetChangeDepth()));
        Item(0)->vector = m_velocity;
        return int(QDialog::Rejected);
    });
    m_window->SlotVectorDialog();
    DialogFactories::Register(QStringLiteral("CVectorDialog"), previous);

    QCOMPARE(Journal().mid(0, 2), QStringList({"made 1", "depth 1"}));
    // Whatever the button, what it changed is one undo step.
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

// ---- Masks ----

void TestMainWindowControls::masks()
{
    // Panels note when they re-apply their mask. Viewer 1 also shows a
    // simulation of another module; viewer 2, in a pane of its own, a second
    // simulation of the active one's module.
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Installed after init() has already added the first simulation, so only the two simulations
    // added below get a counting panel. It is removed again right after them.
    simulations->SetItemPanelFactory([] { return new CMaskPanel; });
    const qint64 other = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("other"), 9), kMainWindowControlsViewer);
    // Set again explicitly, so that the test does not depend on whether adding a simulation makes
    // it the active one.
    simulations->SetActiveSimulation(kMainWindowControlsViewer, m_simulation->GetSimulationId());
    m_window->SlotViewerSplit(m_window->GetActivePaneId(), Qt::Horizontal, ViewSplit_Empty, 0);
    const qint64 secondViewer = m_window->GetOglViewers().last()->GetViewerId();
    QVERIFY(secondViewer != kMainWindowControlsViewer);
    const qint64 same = simulations->AddSimulation(new CControlSimulation(QStringLiteral("tail")), secondViewer);
    simulations->SetItemPanelFactory(nullptr);
    m_window->SlotViewerActivated(m_window->GetOglViewers().first()->GetPaneId(), true);
    QCOMPARE(m_window->GetActiveViewerId(), kMainWindowControlsViewer);
    // Gives -1 if there is no panel, which keeps that case apart from a panel that never applied
    // its mask. The cast is unchecked, so it may be used only for the two simulations created with
    // the panel factory above.
    const auto applied = [simulations](qint64 viewerId, qint64 simulationId) {
        auto *panel = static_cast<CMaskPanel *>(simulations->GetItemPanel(viewerId, simulationId));
        return panel ? panel->applied : -1;
    };

    QList<QAction *> &masks = m_module->masks;
    QAction *toggle = m_window->GetAction(CMainWindow::Action_ToggleMasks);
    QCOMPARE(m_window->GetModuleMaskActions(), QVector<QAction *>(masks.begin(), masks.end()));
    // Activating the pane shows the module's widgets, which applies the
    // masks once already: count from there.
    const int before = applied(secondViewer, same);

    // Toggle Masks sets every visible mask action; the hidden one stays.
    toggle->trigger();
    // Two masks changed, yet the panel must apply them once. The count then goes up by one per
    // user action: before + 1 here, + 3 after two clicks on a single mask and + 4 after the last
    // toggle. The simulation of the other module stays at 0 throughout.
    QVERIFY(toggle->isChecked());
    QVERIFY(masks[0]->isChecked() && masks[1]->isChecked());
    QVERIFY(!masks[2]->isChecked());
    QCOMPARE(applied(secondViewer, same), before + 1);
    QCOMPARE(applied(kMainWindowControlsViewer, other), 0);

    // Unchecking one visible mask unchecks Toggle Masks.
    masks[1]->trigger();
    QVERIFY(!masks[1]->isChecked());
    QVERIFY(!toggle->isChecked());
    // Checked again: every visible one is checked; the hidden one does not count.
    masks[1]->trigger();
    QVERIFY(toggle->isChecked());
    QCOMPARE(applied(secondViewer, same), before + 3);

    toggle->trigger();
    QVERIFY(!masks[0]->isChecked() && !masks[1]->isChecked());
    QCOMPARE(applied(secondViewer, same), before + 4);
    QCOMPARE(applied(kMainWindowControlsViewer, other), 0);
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc output
// is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestMainWindowControls)
#include "tst_mainwindowcontrols.moc"
