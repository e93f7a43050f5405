/*
 * Drives the mirror and periodic controls of the main window's toolbar and checks what reaches the
 * simulation manager. Each test gets a new window with one fake simulation in viewer 1, and a
 * scripted prompt service answers questions and keeps a transcript of them. Settings are stored
 * directly or put into the widgets silently, then an action, spin box or slot makes the change,
 * and stored settings, transforms and widgets are compared. Copies are the product of the periodic
 * axes' sectors and 2 per mirrored axis, which decides whether a change applies, is asked about or
 * is refused.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/copytransforms.h"
#include "frame/simulationmanager.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Opens the toolbar refresh to the tests.
class CMirrorWindow : public CMainWindow
{
public:
    CMirrorWindow() : CMainWindow(nullptr, RecordingServices()) {}
    using CMainWindow::SyncMirrorToolbar;
};

// One bit per axis, so a data row can combine axes with |: X and Y together are 1 | 2 = 3.
constexpr int kMirrorX = 1;
constexpr int kMirrorY = 2;
constexpr int kMirrorZ = 4;

// Sets the three flags and leaves the offsets at the values the struct starts with; tests that
// need offsets fill them in afterwards.
SMirrorSettings Mirror(int flags)
{
    SMirrorSettings settings;
    settings.mirrorX = flags & kMirrorX;
    settings.mirrorY = flags & kMirrorY;
    settings.mirrorZ = flags & kMirrorZ;
    return settings;
}

// The %1 is filled with the number of copies. copyCount() tells this text from the refusal by its
// first word, so "This" has to stay at the start.
const QString kAskText =
    QStringLiteral("This configuration will generate %1 transforms, which may slow down rendering. Proceed anyway?");
// %1 takes the requested number of copies and %2 the limit, in that order of arg() calls.
const QString kRefuseText = QStringLiteral(
    "The requested sector configuration would generate %1 transforms, which exceeds the safety limit of %2. Reduce "
    "the sector count or disable one of the periodic axes.");
} // namespace

// QtTest runs the private slots: initTestCase() once, init() and cleanup() around each test and
// each data row. A slot ending in _data supplies the rows of the test with the same name.
class TestMainWindowMirror : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copyCount_data();
    void copyCount();
    void declinedMirrorIsTakenBack();
    void declinedSectorCountReturns();
    void declinedOffsetKeepsStoredCopies();
    void mirrorToggle();
    void offsets_data();
    void offsets();
    void syncWithoutSimulation();
    void syncShowsStoredSettingsWithoutApplying();

private:
    // The first viewer is the pane whose redraws are counted; the tests here do not split it.
    CRecordingPane *Pane() const { return AsRecording(m_window->GetOglViewers().first()); }
    QAction *Action(CMainWindow::Action_e which) const { return m_window->GetAction(which); }
    SMirrorSettings StoredMirror() const { return CSimulationManager::Instance()->GetMirrorSettings(1, m_simulationId); }
    SPeriodicSettings StoredPeriodic() const
    {
        return CSimulationManager::Instance()->GetPeriodicSettings(1, m_simulationId);
    }
    // Without mirror or periodic axes there is still one transform, so the count starts at 1 and
    // not at 0.
    int CopyCount() const { return CSimulationManager::Instance()->GetTransforms(1, m_simulationId).size(); }
    // Puts the toolbar's periodic part in a state without applying it.
    void SetToolbarPeriodic(const QVector<bool> &on, const QVector<int> &sectors);
    // The toolbar shows exactly the stored periodic settings.
    void VerifyToolbarShowsStored();

    QTemporaryDir m_settingsDir;
    // Installed by address in initTestCase(), so it has to live as long as prompts can be asked.
    // Declared before the window, it is also destroyed after it.
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMirrorWindow> m_window;
    qint64 m_simulationId = -1;
};

void TestMainWindowMirror::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Redirected before the first window is created, so that the tests neither read nor change the
    // settings of the user who runs them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
}

// The simulation has to be made active in viewer 1, as the toolbar commands work on the active
// simulation. The final sync makes the toolbar show its settings before a test starts.
void TestMainWindowMirror::init()
{
    Journal().clear();
    m_prompts.ClearTranscript();
    m_window = std::make_unique<CMirrorWindow>();
    m_simulationId = CSimulationManager::Instance()->AddSimulation(new CFakeSimulation(QStringLiteral("rotor")), 1);
    CSimulationManager::Instance()->SetActiveSimulation(1, m_simulationId);
    m_window->SyncMirrorToolbar();
}

// The simulation manager is a singleton that outlives the window, so its viewers are removed here;
// otherwise simulations of one test would show up in the next.
void TestMainWindowMirror::cleanup()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // Objects released with deleteLater() would otherwise wait for an event loop; delivering the
    // events here destroys them before the next init().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stands for earlier input that has not reached the manager yet. A test then triggers one action,
// and the window reads the whole periodic state from the widgets at once.
void TestMainWindowMirror::SetToolbarPeriodic(const QVector<bool> &on, const QVector<int> &sectors)
{
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    for (int axis = 0; axis < 3; ++axis) {
        // The axis is added to the X action, so the X, Y and Z actions must stay consecutive in
        // the enumeration.
        QAction *action = Action(CMainWindow::Action_e(CMainWindow::Action_PeriodicX + axis));
        // Without the blockers each setChecked() and setValue() would emit its signal, and a
        // half-prepared state could be applied or asked about. Both are released at the end of
        // each pass.
        const QSignalBlocker actionBlocker(action);
        action->setChecked(on[axis]);
        const QSignalBlocker spinBlocker(widgets.sectorCounts[axis]);
        widgets.sectorCounts[axis]->setValue(sectors[axis]);
    }
}

// A failed QCOMPARE returns from this helper only; the calling test is marked as failed but
// carries on with its next line.
void TestMainWindowMirror::VerifyToolbarShowsStored()
{
    const SPeriodicSettings stored = StoredPeriodic();
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    QCOMPARE(Action(CMainWindow::Action_PeriodicX)->isChecked(), stored.periodicX);
    QCOMPARE(Action(CMainWindow::Action_PeriodicY)->isChecked(), stored.periodicY);
    QCOMPARE(Action(CMainWindow::Action_PeriodicZ)->isChecked(), stored.periodicZ);
    // QCOMPARE needs both sides to have the same type, hence the cast of the spin box's int.
    QCOMPARE(qint64(widgets.sectorCounts[0]->value()), stored.sectorX);
    QCOMPARE(qint64(widgets.sectorCounts[1]->value()), stored.sectorY);
    QCOMPARE(qint64(widgets.sectorCounts[2]->value()), stored.sectorZ);
}

// The rows sit on both sides of two limits. Up to 512 copies apply without a question, more are
// asked about, and more than 16384 are refused outright. A row's count is 2 per mirrored axis
// times the sectors of its periodic axes.
void TestMainWindowMirror::copyCount_data()
{
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QVector<int>>("sectors"); // 0: the axis is off
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("stored");

    const int none = PromptButton_None;
    const int yes = PromptButton_Yes;
    const int no = PromptButton_No;
    const QString quiet;
    // Two mirrored axes and 128 sectors give 2 * 2 * 128 = 512, the largest count that is not
    // asked about; 129 sectors in the next rows give 516.
    QTest::newRow("512 applies unasked") << (kMirrorX | kMirrorY) << QVector<int>{0, 0, 128} << none << quiet << true;
    QTest::newRow("516 asked, yes") << (kMirrorX | kMirrorY) << QVector<int>{0, 0, 129} << yes
                                    << kAskText.arg(516) << true;
    QTest::newRow("516 asked, no") << (kMirrorX | kMirrorY) << QVector<int>{0, 0, 129} << no << kAskText.arg(516)
                                   << false;
    // Nobody answering takes the default, No.
    QTest::newRow("516 asked, default") << (kMirrorX | kMirrorY) << QVector<int>{0, 0, 129} << none
                                        << kAskText.arg(516) << false;
    // No mirror here: 30 * 20 = 600 copies come from the two periodic axes alone.
    QTest::newRow("two periodic axes multiply") << 0 << QVector<int>{30, 20, 0} << yes << kAskText.arg(600) << true;
    // Three mirrored axes give 8, and 8 * 512 * 4 = 16384 equals the limit, which is still allowed
    // after a Yes.
    QTest::newRow("16384 is still asked") << (kMirrorX | kMirrorY | kMirrorZ) << QVector<int>{512, 4, 0} << yes
                                          << kAskText.arg(16384) << true;
    // 8 * 1000 * 3 = 24000 is over the limit. No answer is queued, because a refusal offers no
    // choice.
    QTest::newRow("24000 refused") << (kMirrorX | kMirrorY | kMirrorZ) << QVector<int>{1000, 3, 0} << none
                                   << kRefuseText.arg(24000).arg(16384) << false;
    // One sector more than the row that is still asked: 8 * 512 * 5 = 20480.
    QTest::newRow("20480 refused") << (kMirrorX | kMirrorY | kMirrorZ) << QVector<int>{512, 5, 0} << none
                                   << kRefuseText.arg(20480).arg(16384) << false;
}

void TestMainWindowMirror::copyCount()
{
    QFETCH(int, mirror);
    QFETCH(QVector<int>, sectors);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, stored);

    // Stored directly in the manager, so the mirror part causes no question and the transcript
    // holds only what the periodic change asks.
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, Mirror(mirror));
    const SPeriodicSettings before = StoredPeriodic();
    // The last switched-on axis is switched on by the user; the rest is set beforehand.
    int last = 2;
    // Needs at least one axis with sectors in every row, or the index would run below 0. For {30,
    // 20, 0} it stops at 1, so periodic Y is the axis triggered below.
    while (sectors[last] == 0)
        --last;
    QVector<bool> on{sectors[0] > 0, sectors[1] > 0, sectors[2] > 0};
    on[last] = false;
    // An axis that is off gets 2 sectors in its spin box instead of 0; the expected settings
    // further down use the same qMax().
    SetToolbarPeriodic(on, {qMax(sectors[0], 2), qMax(sectors[1], 2), qMax(sectors[2], 2)});
    // With nothing queued the prompt service answers with the default button, which the "default"
    // row relies on.
    if (answer != PromptButton_None)
        m_prompts.QueueButton(PromptButton_e(answer));
    // Counted before the trigger, so that only the redraw of this change is compared.
    const int redraws = Pane()->immediateRedraws;

    Action(CMainWindow::Action_e(CMainWindow::Action_PeriodicX + last))->trigger();

    if (asked.isEmpty()) {
        QVERIFY(m_prompts.Transcript().isEmpty());
    } else {
        QCOMPARE(m_prompts.Transcript().size(), 1);
        const CScriptedPromptService::SAsked question = m_prompts.Transcript().first();
        QCOMPARE(question.title, QStringLiteral("Periodic Mirror"));
        QCOMPARE(question.text, asked);
        // The question begins with "This" and carries the question icon; the refusal begins with
        // "The" and carries the warning icon.
        QCOMPARE(question.icon, asked.startsWith(QStringLiteral("This")) ? PromptIcon_Question : PromptIcon_Warning);
    }
    // A declined or refused change has to leave the stored settings exactly as they were before
    // the trigger.
    SPeriodicSettings expected = before;
    if (stored) {
        expected.periodicX = sectors[0] > 0;
        expected.periodicY = sectors[1] > 0;
        expected.periodicZ = sectors[2] > 0;
        expected.sectorX = qMax(sectors[0], 2);
        expected.sectorY = qMax(sectors[1], 2);
        expected.sectorZ = qMax(sectors[2], 2);
    }
    QVERIFY(StoredPeriodic() == expected);
    // An applied change redraws the pane once, a rejected one not at all.
    QCOMPARE(Pane()->immediateRedraws, redraws + (stored ? 1 : 0));
    VerifyToolbarShowsStored();
    // The mirror settings are never touched by a periodic change.
    QVERIFY(StoredMirror() == Mirror(mirror));
}

void TestMainWindowMirror::declinedMirrorIsTakenBack()
{
    // Periodic Z on 129 sectors with mirror X alone: 258 copies.
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, Mirror(kMirrorX));
    SetToolbarPeriodic({false, false, false}, {4, 4, 129});
    Action(CMainWindow::Action_PeriodicZ)->trigger();
    // 2 * 129 = 258 stays below the question limit, so periodic Z applies silently.
    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(CopyCount(), 258);

    // Mirror Y would make 516: declined, the mirror flag goes back and the
    // copies stay as they were.
    m_prompts.QueueButton(PromptButton_No);
    Action(CMainWindow::Action_MirrorY)->trigger();
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().text, kAskText.arg(516));
    QVERIFY(StoredMirror() == Mirror(kMirrorX));
    QVERIFY(!Action(CMainWindow::Action_MirrorY)->isChecked());
    QCOMPARE(CopyCount(), 258);

    // Accepted: both are kept.
    m_prompts.QueueButton(PromptButton_Yes);
    // The declined attempt left the action unchecked, so this trigger switches mirror Y on again
    // instead of off.
    Action(CMainWindow::Action_MirrorY)->trigger();
    QVERIFY(StoredMirror() == Mirror(kMirrorX | kMirrorY));
    QVERIFY(Action(CMainWindow::Action_MirrorY)->isChecked());
    QCOMPARE(CopyCount(), 516);
}

void TestMainWindowMirror::declinedSectorCountReturns()
{
    // With X and Y mirrored each sector counts four times: 128 sectors make 512 copies and 129
    // make 516.
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, Mirror(kMirrorX | kMirrorY));
    SetToolbarPeriodic({false, false, false}, {4, 4, 128});
    Action(CMainWindow::Action_PeriodicZ)->trigger();
    QCOMPARE(StoredPeriodic().sectorZ, qint64(128));

    // One more sector through the spin box: asked, declined, shown back.
    QSpinBox *sectorsZ = m_window->GetToolBarWidgets().sectorCounts[2];
    // Queued before setValue(), because the question is asked and answered while the value change
    // is being handled.
    m_prompts.QueueButton(PromptButton_No);
    sectorsZ->setValue(129);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().text, kAskText.arg(516));
    QCOMPARE(sectorsZ->value(), 128);
    QCOMPARE(StoredPeriodic().sectorZ, qint64(128));
    QCOMPARE(CopyCount(), 512);

    m_prompts.QueueButton(PromptButton_Yes);
    sectorsZ->setValue(129);
    QCOMPARE(sectorsZ->value(), 129);
    QCOMPARE(StoredPeriodic().sectorZ, qint64(129));
    QCOMPARE(CopyCount(), 516);
}

void TestMainWindowMirror::declinedOffsetKeepsStoredCopies()
{
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, Mirror(kMirrorX | kMirrorY));
    SetToolbarPeriodic({false, false, false}, {4, 4, 129});
    m_prompts.QueueButton(PromptButton_Yes);
    Action(CMainWindow::Action_PeriodicZ)->trigger();
    QCOMPARE(CopyCount(), 516);

    // The offset is kept, the question comes again; a No must not leave the
    // copies of the mirror flags alone while the sectors are still stored.
    m_prompts.QueueButton(PromptButton_No);
    m_window->GetToolBarWidgets().mirrorOffsets[0]->setText(QStringLiteral("3"));
    // Setting the text from code does not emit editingFinished, so the test calls the slot itself.
    m_window->SlotMirrorOffsetChanged();
    // The first question came from switching on periodic Z, the second from the offset.
    QCOMPARE(m_prompts.Transcript().size(), 2);
    QCOMPARE(StoredMirror().offsetX, 3.0);
    QVERIFY(StoredPeriodic().periodicZ);
    QCOMPARE(CopyCount(), 516);
}

// Checks the look of the toolbar along with the settings: an offset field is enabled only while
// its own axis is mirrored, and the offset label while a mirror is on.
void TestMainWindowMirror::mirrorToggle()
{
    QAction *mirrorX = Action(CMainWindow::Action_MirrorX);
    QAction *mirrorY = Action(CMainWindow::Action_MirrorY);
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    QCOMPARE(CopyCount(), 1);

    mirrorX->trigger();
    QVERIFY(StoredMirror() == Mirror(kMirrorX));
    QCOMPARE(CopyCount(), 2);
    QVERIFY(mirrorX->isChecked());
    QCOMPARE(mirrorX->font().weight(), 75);
    QVERIFY(mirrorY->font().weight() != 75);
    QVERIFY(widgets.offsetLabel->isEnabled());
    QVERIFY(widgets.mirrorOffsets[0]->isEnabled());
    QVERIFY(!widgets.mirrorOffsets[1]->isEnabled());
    QVERIFY(!widgets.mirrorOffsets[2]->isEnabled());

    mirrorX->trigger();
    QVERIFY(StoredMirror() == Mirror(0));
    QCOMPARE(CopyCount(), 1);
    QVERIFY(!mirrorX->isChecked());
    // Switched off, the action goes back to the application font's weight.
    QCOMPARE(mirrorX->font().weight(), QApplication::font().weight());
    QVERIFY(!widgets.offsetLabel->isEnabled());
    QVERIFY(!widgets.mirrorOffsets[0]->isEnabled());
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// offsets() stores -1.5 for Y before typing, so the rows with unusable text expect -1.5 to stay.
void TestMainWindowMirror::offsets_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "2.5" << 2.5 << "2.5";
    QTest::newRow("exponent") << "1e3" << 1000.0 << "1000";
    // The offset is stored in full precision but shown with ten significant digits, so the field
    // reads 0.3. The next row rounds 123456789012 in the same way and drops the trailing zero.
    QTest::newRow("ten digits") << "0.30000000000000004" << 0.30000000000000004 << "0.3";
    QTest::newRow("large") << "123456789012" << 123456789012.0 << "1.23456789e+11";
    QTest::newRow("negative") << "-0.125" << -0.125 << "-0.125";
    // Not a number: the previous offset stays and is shown again.
    QTest::newRow("letters") << "abc" << -1.5 << "-1.5";
    QTest::newRow("empty") << "" << -1.5 << "-1.5";
    QTest::newRow("nan") << "nan" << -1.5 << "-1.5";
    QTest::newRow("comma") << "2,5" << -1.5 << "-1.5";
}

void TestMainWindowMirror::offsets()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);

    // Three different offsets, so that a field read for the wrong axis shows up in the comparison.
    SMirrorSettings settings = Mirror(kMirrorX | kMirrorZ);
    settings.offsetX = 7.0;
    settings.offsetY = -1.5;
    settings.offsetZ = 9.0;
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, settings);
    m_window->SyncMirrorToolbar();
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    // Each axis reads its own field.
    widgets.mirrorOffsets[0]->setText(QStringLiteral("x"));
    widgets.mirrorOffsets[1]->setText(typed);
    widgets.mirrorOffsets[2]->setText(QStringLiteral("4"));
    m_window->SlotMirrorOffsetChanged();

    // The unusable X text keeps 7 and does not stop Y and Z from being taken over in the same
    // call.
    QCOMPARE(StoredMirror().offsetX, 7.0);
    QCOMPARE(StoredMirror().offsetY, stored);
    QCOMPARE(StoredMirror().offsetZ, 4.0);
    QCOMPARE(widgets.mirrorOffsets[0]->text(), QStringLiteral("7"));
    QCOMPARE(widgets.mirrorOffsets[1]->text(), shown);
    QCOMPARE(widgets.mirrorOffsets[2]->text(), QStringLiteral("4"));
    // The flags are untouched; Y has no mirror, so its field stays disabled.
    QVERIFY(StoredMirror().mirrorX && !StoredMirror().mirrorY && StoredMirror().mirrorZ);
    QVERIFY(!widgets.mirrorOffsets[1]->isEnabled());
}

// First fills the toolbar with values that differ from its resting state, then closes the
// simulation, so the checks show that the sync really resets the widgets.
void TestMainWindowMirror::syncWithoutSimulation()
{
    SMirrorSettings settings = Mirror(kMirrorY);
    settings.offsetY = 2.0;
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, settings);
    SPeriodicSettings periodic;
    periodic.periodicX = true;
    periodic.sectorX = 6;
    CSimulationManager::Instance()->SetPeriodicSettings(1, m_simulationId, periodic);
    m_window->SyncMirrorToolbar();
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    QVERIFY(Action(CMainWindow::Action_MirrorY)->isChecked());
    QVERIFY(widgets.sectorsLabel->isEnabled());
    QVERIFY(widgets.sectorCounts[0]->isEnabled());
    QVERIFY(!widgets.sectorCounts[1]->isEnabled());
    QCOMPARE(widgets.sectorCounts[0]->value(), 6);

    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, 1);
    QCOMPARE(m_window->GetActiveSimulationId(1), qint64(-1));
    m_window->SyncMirrorToolbar();
    for (int axis = 0; axis < 3; ++axis) {
        QVERIFY(!Action(CMainWindow::Action_e(CMainWindow::Action_MirrorX + axis))->isChecked());
        QVERIFY(!Action(CMainWindow::Action_e(CMainWindow::Action_PeriodicX + axis))->isChecked());
        QCOMPARE(widgets.mirrorOffsets[axis]->text(), QStringLiteral("0"));
        QVERIFY(!widgets.mirrorOffsets[axis]->isEnabled());
        // The X spin box showed 6 just before, so 4 can only come from the reset.
        QCOMPARE(widgets.sectorCounts[axis]->value(), 4);
        QVERIFY(!widgets.sectorCounts[axis]->isEnabled());
    }
    QVERIFY(!widgets.offsetLabel->isEnabled());
    QVERIFY(!widgets.sectorsLabel->isEnabled());

    // The commands then only refresh the toolbar.
    Action(CMainWindow::Action_MirrorZ)->trigger();
    Action(CMainWindow::Action_PeriodicY)->trigger();
    // trigger() checks the action before its handler runs; finding it unchecked shows that the
    // refresh took the click back.
    QVERIFY(!Action(CMainWindow::Action_MirrorZ)->isChecked());
    QVERIFY(!Action(CMainWindow::Action_PeriodicY)->isChecked());
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestMainWindowMirror::syncShowsStoredSettingsWithoutApplying()
{
    // Stored above the question limit: showing them must not apply them
    // again, which would ask.
    SPeriodicSettings periodic;
    periodic.periodicY = true;
    // Periodic Y alone makes 900 copies and the mirror X set below doubles that to 1800, so
    // applying the settings again would bring up the question.
    periodic.sectorY = 900;
    CSimulationManager::Instance()->SetPeriodicSettings(1, m_simulationId, periodic);
    SMirrorSettings settings = Mirror(kMirrorX);
    settings.offsetX = 0.5;
    CSimulationManager::Instance()->SetMirrorSettings(1, m_simulationId, settings);
    const SToolBarWidgets &widgets = m_window->GetToolBarWidgets();
    // The spies watch the widgets that change during the sync. Zero signals together with new
    // values show that the toolbar is filled with its signals blocked.
    QSignalSpy edited(widgets.mirrorOffsets[0], &QLineEdit::textChanged);
    QSignalSpy spun(widgets.sectorCounts[1], QOverload<int>::of(&QSpinBox::valueChanged));
    QSignalSpy toggled(Action(CMainWindow::Action_PeriodicY), &QAction::toggled);
    const int redraws = Pane()->immediateRedraws;

    m_window->SyncMirrorToolbar();

    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(widgets.sectorCounts[1]->value(), 900);
    QVERIFY(Action(CMainWindow::Action_PeriodicY)->isChecked());
    QCOMPARE(widgets.mirrorOffsets[0]->text(), QStringLiteral("0.5"));
    QCOMPARE(edited.count(), 0);
    QCOMPARE(spun.count(), 0);
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(Pane()->immediateRedraws, redraws);
}

// Q_OBJECT in a .cpp file needs its .moc file included at the end, after the class is declared.
QTEST_MAIN(TestMainWindowMirror)
#include "tst_mainwindowmirror.moc"
