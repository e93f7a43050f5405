// The view's input on a real widget: key rotations and the custom angle
// prompt, zoom box and Escape, drag rotation, the wheel, Return and Delete,
// selectables that take input first, the cursor, hovering, click and box
// selection, measuring, the point report and Focus Rotation. The window
// shows eye 0..10 in both directions on 100 x 100 pixels, so pixel (px, py)
// is eye (px / 10, 10 - py / 10).

#include "gltestsupport.h"
#include "pickdoubles.h"

#include "core/annotation.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulationchange.h"
#include "frame/mainwindowinterface.h"
#include "frame/widgetmanager.h"
#include "view/opengldrawer.h"
#include "view/shadermanager.h"

#include <QApplication>
#include <QCursor>
#include <QDataStream>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Upper limit for the waits in Show(), in milliseconds. Both waits return as soon as their
// condition holds, so a large value costs time only when a window never appears.
constexpr int kGlViewInputTimeoutMs = 60000;
// One viewer id shared by the main window, the view, the scenes and the legend drawables. They
// have to agree on it, because the window answers with this id and the tests expect it back in the
// selection and refresh records.
constexpr qint64 kGlViewInputViewer = 77;

// Turns an eye position into the widget pixel that shows it, with y counted downwards: (2, 2)
// gives (20, 80) and (9.5, 9.5) gives (95, 5). Rounding instead of truncating keeps a product that
// falls a hair below a whole number from landing one pixel off. It holds only for the view state
// that Show() sets.
QPoint PixelOf(double x, double y)
{
    return QPoint(int(std::lround(x * 10.0)), int(std::lround((10.0 - y) * 10.0)));
}

// Main window that keeps what the view reports to it and ignores the other requests. One instance
// serves the whole run, so init() has to empty its three records before each test.
class CStatusWindow : public QWidget, public IMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return kGlViewInputViewer; }
    // Asks the simulation manager at each call, so the answer follows whichever scene the running
    // test has set up.
    qint64 GetActiveSimulationId(qint64 viewerId) const override
    {
        return CSimulationManager::Instance()->GetActiveSimulationId(viewerId);
    }
    // Keeps only the calls that ask for a refresh of the controls; a plain redraw request leaves
    // no trace. The list therefore shows both how often and for which viewer the controls were
    // refreshed.
    void UpdateViewer(qint64 viewerId, bool, bool refreshControls) override
    {
        if (refreshControls)
            controlRefreshes.append(viewerId);
    }
    void SetViewerUpdatesSuspended(qint64, bool) override {}
    void NotifyViewerChanged(qint64) override {}
    void NotifyViewerItemsChanged(qint64, qint64, qint64) override {}
    // Keeps the latest message only, so a test has to read it before the next input event that
    // reports something.
    void ShowStatusMessage(const QString &message) override { status = message; }
    void SlotTerminalRun() override { ++terminalRuns; }
    void EmitRefreshDockWidgets() override {}
    void SetActivePaneMouseMode(OglMouseMode_e) override {}
    void UpdateUndoRedoActions() override {}
    void Shutdown() override {}

    QString status;
    int terminalRuns = 0;
    // The viewers whose window controls were asked to follow a change.
    QVector<qint64> controlRefreshes;
};

// Counts the activations and deletions that reach the simulation. Nothing is really activated or
// deleted, so the same scene can take several key presses in a row.
class CCountingSimulation : public CSceneSimulation
{
public:
    void ActivateSelection(qint64) override { ++activations; }
    void DeleteSelection(qint64) override { ++deletions; }
    // Both permissions are granted without a look at the selection, so whether a count rises
    // depends on how the view handles the key and not on what is selected.
    bool CanActivateSelection(qint64) override { return true; }
    bool CanDeleteSelection(qint64) override { return true; }
    int activations = 0;
    int deletions = 0;
};
// A colour-bar legend of a fixed size at its position whose edit dialog
// answers as told.
class CEditableLegend : public CAnnotationColormap
{
public:
    // Visible from construction on, so that no test has to show the legend before the pointer can
    // hit it.
    CEditableLegend() { SetVisible(true); }
    // The rectangle follows the position, so a dragged legend is hit at its new place. At (10, 10)
    // it covers pixels 10 to 29 across and 10 to 49 down: (15, 20) is on it and (50, 50) is beside
    // it.
    QRect GetRect() const override { return QRect(GetPosition(), QSize(20, 40)); }
    void Paint(QPainter *) override {}
    // Counts the call and returns at once. A modal dialog here would stop the test inside the
    // double click that opened it.
    bool Edit() override
    {
        ++edits;
        return answer;
    }
    int edits = 0;
    bool answer = true;
};

// Its undo snapshot is one setting and the place of the legend it is given,
// so a step shows what a drag moved.
class CLegendPlaceSimulation : public CSceneSimulation
{
public:
    // Writes the setting first and the position second, the order in which RestoreSnapshot() reads
    // them. Without a legend a null point is written, so the layout stays the same and two
    // snapshots can be compared byte by byte.
    QByteArray CreateSnapshot() override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << setting << (legend ? legend->GetPosition() : QPoint());
        return bytes;
    }
    // Reads both values even when there is no legend to move, in step with CreateSnapshot(). The
    // result is false when the stream ran out before both were read.
    bool RestoreSnapshot(const QByteArray &snapshot) override
    {
        QDataStream in(snapshot);
        QPoint position;
        in >> setting >> position;
        if (legend)
            legend->SetPosition(position);
        return in.status() == QDataStream::Ok;
    }
    // Compares bytes with a fresh snapshot, so a state counts as unchanged when both the setting
    // and the legend's place are what they were, however they got there.
    bool IsCurrentState(const QByteArray &snapshot) override { return snapshot == CreateSnapshot(); }

    int setting = 0;
    // Not owned. The legend belongs to a drawable of the test, which has to set this back to null
    // before that drawable goes.
    CAnnotation *legend = nullptr;
};

// A drawable that brings its own legend. The legend is a member by value, so its address stays the
// same for the life of the drawable and can be compared with what the view says it holds.
class CGlViewInputLegendDrawable : public CLoggedDrawable
{
public:
    CGlViewInputLegendDrawable(qint64 simulationId, const QPoint &position)
        : CLoggedDrawable(QStringLiteral("legend"), kGlViewInputViewer, simulationId, nullptr, nullptr)
    {
        legend.SetPosition(position);
    }
    CAnnotationColormap *GetAnnotation() override { return &legend; }
    CEditableLegend legend;
};
} // namespace

class TestGlViewInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyRotation_data();
    void keyRotation();
    void customRotation();
    void zoomBoxDrag_data();
    void zoomBoxDrag();
    void escapeDuringBoxDrag();
    void dragRotationStopsAtPressPoint();
    void rotationReadsTheMouseEventsModifiers();
    void dragRotationRate_data();
    void dragRotationRate();
    void wheel_data();
    void wheel();
    void returnAndDeleteReachSimulation();
    void selectableTakesInputFirst();
    void cursorTable();
    void hoverKeepsCurrentAndToggles();
    void clickSelection();
    void boxSelection_data();
    void boxSelection();
    void measuring();
    void pointReportInPickMode();
    void focusRotationPrefersPickedPoint();
    void legendDraggedWithoutSelecting();
    void legendDragIsOneUndoStep();
    void legendDoubleClickEdits_data();
    void legendDoubleClickEdits();

private:
    void Show();
    // The move goes where the pointer is, as a real one does, so that it is
    // not taken for a stale one.
    void MoveTo(const QPoint &pixel);
    // A move with these buttons held, keeping the modifiers of the last
    // event.
    void DragTo(const QPoint &pixel, Qt::MouseButtons buttons);
    // Sets one of the two zoom preferences and applies it at once. cleanup() puts both back, so a
    // test need not do so itself.
    void SetPreference(const QString &key, bool value);

    // The view sits in a window of its own size, as in a pane.
    std::unique_ptr<QWidget> m_pane;
    // Child of m_pane and also owned here, so it has to be destroyed first: a pane that goes
    // before it would delete the child, and this pointer would then delete it again. The order of
    // the two members gives that order, and cleanup() keeps it too.
    std::unique_ptr<COpenGLDrawer> m_drawer;
    // Made once in initTestCase() and kept for all tests, because it is registered with the widget
    // manager as the main window.
    std::unique_ptr<CStatusWindow> m_window;
    CScriptedPromptService m_prompt;
    // The prompt service that was installed before init() put m_prompt in its place; cleanup()
    // hands it back.
    IPromptService *m_previousPrompt = nullptr;
};

// Runs once before the tests. A failed check here makes Qt Test leave out all of them, so without
// a display the run ends with one clear message and not with a failure for each test.
void TestGlViewInput::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    // The programs are created once, before the first view exists, and serve the views of all
    // tests.
    CShaderManager::Instance()->CreatePrograms();
    m_window = std::make_unique<CStatusWindow>();
    CWidgetManager::Instance()->RegisterWidget(m_window.get(), CWidgetManager::Widget_MainWindow);
}

// Runs before each test and each data row. The pane and the view are made anew, so that camera,
// mouse mode, held keys and hover state of one row cannot reach the next, while the window and the
// prompt service live on and are only emptied.
void TestGlViewInput::init()
{
    m_previousPrompt = Prompt::Install(&m_prompt);
    m_prompt.ClearTranscript();
    m_window->status.clear();
    m_window->terminalRuns = 0;
    m_window->controlRefreshes.clear();
    m_pane = std::make_unique<QWidget>();
    m_drawer = std::make_unique<COpenGLDrawer>(m_pane.get());
    m_drawer->SetViewerId(kGlViewInputViewer);
    m_drawer->SetActive(true);
    Show();
}

// Runs after a failed test as well, which is why the zoom preferences are put back here and not at
// the end of the wheel test. The view goes before its pane, and the earlier prompt service returns
// once no view is left to ask it.
void TestGlViewInput::cleanup()
{
    m_drawer.reset();
    m_pane.reset();
    Prompt::Install(m_previousPrompt);
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Basic.FlipZoomDirection"), false, false);
    preferences.SetBool(QStringLiteral("Basic.ZoomOnMouse"), true, true);
    preferences.ApplyDisplayPreferences();
}

// Brings the view to the scale that PixelOf() counts on. A failed check leaves only this method,
// but Qt Test notes the failure and then skips the test that init() was preparing.
void TestGlViewInput::Show()
{
    m_pane->resize(100, 100);
    m_pane->move(0, 0);
    m_drawer->setGeometry(0, 0, 100, 100);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get(), kGlViewInputTimeoutMs));
    // An exposed window is not enough: the camera must also have learned the widget's width. The
    // view state is set only afterwards, so that it is applied to a camera of the final size.
    QVERIFY(QTest::qWaitFor([&] { return m_drawer->GetCamera().GetWidgetWidth() == 100; }, kGlViewInputTimeoutMs));
    SViewState state;
    state.rect = QRect(0, 0, 100, 100);
    state.size = QSizeF(10.0, 10.0);
    // A centre of 5 and a size of 10 give a window from 5 - 10 / 2 = 0 to 5 + 10 / 2 = 10 in each
    // direction. On 100 pixels that makes one pixel 0.1 eye units.
    state.centre = QPointF(5.0, 5.0);
    m_drawer->SetViewState(state);
    const SOrthoWindow &window = m_drawer->GetCamera().GetWindow();
    // Left and top are the two edges from which PixelOf() counts. If they were off, the clicks of
    // later tests would miss their plates for no visible reason.
    QCOMPARE(window.left, 0.0);
    QCOMPARE(window.top, 10.0);
}

void TestGlViewInput::MoveTo(const QPoint &pixel)
{
    QCursor::setPos(m_drawer->mapToGlobal(pixel));
    // Handles events for 20 ms, so that a move caused by placing the real pointer arrives before
    // the one sent below, which then has the last word.
    QTest::qWait(20);
    DragTo(pixel, Qt::NoButton);
}

// Leaves the real pointer where it is and sends the move directly. The event is handled before the
// call returns, so the caller can check its effect on the next line.
void TestGlViewInput::DragTo(const QPoint &pixel, Qt::MouseButtons buttons)
{
    // A move is caused by no button, hence NoButton as the button of the event; those that are
    // held go into the buttons argument. During a drag that has to be the pressed button, or the
    // view would see a move without one.
    QMouseEvent event(QEvent::MouseMove, QPointF(pixel), QPointF(m_drawer->mapToGlobal(pixel)), Qt::NoButton, buttons,
                      QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(m_drawer.get(), &event);
}

void TestGlViewInput::SetPreference(const QString &key, bool value)
{
    CPreferences &preferences = *CPreferences::Instance();
    // The last argument is true for Basic.ZoomOnMouse and false for the other key, the same
    // pairing that cleanup() uses.
    preferences.SetBool(key, value, key == QStringLiteral("Basic.ZoomOnMouse"));
    preferences.ApplyDisplayPreferences();
}

// Two independent choices make four rows: Page Down turns the sign round and Control cuts the step
// from 45 to 5 degrees. Together they give -5.
void TestGlViewInput::keyRotation_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("pageDown");
    QTest::addColumn<double>("angle");
    QTest::newRow("plain") << int(Qt::NoModifier) << false << 45.0;
    QTest::newRow("page down") << int(Qt::NoModifier) << true << -45.0;
    QTest::newRow("page down with ctrl") << int(Qt::ControlModifier) << true << -5.0;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << false << 5.0;
}

void TestGlViewInput::keyRotation()
{
    QFETCH(int, modifiers);
    QFETCH(bool, pageDown);
    QFETCH(double, angle);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QSignalSpy changes(m_drawer.get(), &COpenGLDrawer::SignalCameraChange);
    // Control and Page Down are sent as key presses of their own, because the view keeps a list of
    // held keys. The 8 comes last, since it is the key that sets off the rotation.
    if (mods & Qt::ControlModifier)
        QTest::keyPress(m_drawer.get(), Qt::Key_Control, mods);
    if (pageDown)
        QTest::keyPress(m_drawer.get(), Qt::Key_PageDown, mods);
    QTest::keyPress(m_drawer.get(), Qt::Key_8, mods);
    // Exactly one change also shows that pressing Control or Page Down alone turned nothing.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).value<CameraOperator_e>(), CameraOperator_AxisRotate);
    const SCameraOperator record = changes.at(0).at(1).value<SCameraOperator>();
    QCOMPARE(record.axisRotationAxis, 1);
    QCOMPARE(record.axisRotationAngle, angle);
    // The view turned about its screen y axis by that angle.
    const QMatrix4x4 &view = m_drawer->GetCamera().GetViewMatrix();
    // The view starts unrotated, so after the turn the first element is the cosine of the angle:
    // about 0.70711 for 45 degrees and 0.99619 for 5. The matrix holds floats, hence the tolerance
    // of 1e-5.
    QVERIFY(std::abs(double(view(0, 0)) - std::cos(angle * M_PI / 180.0)) < 1e-5);
    // The cosine is the same for both directions and this check takes either sign of the sine, so
    // the matrix proves the size of the turn. Its direction is checked through the signed angle in
    // the record above.
    QVERIFY(std::abs(double(view(0, 2)) - std::sin(angle * M_PI / 180.0)) < 1e-5 ||
            std::abs(double(view(0, 2)) + std::sin(angle * M_PI / 180.0)) < 1e-5);
    // All three keys are released in every row, including those that were never pressed in it. A
    // release without a press must leave the list of held keys empty as well.
    QTest::keyRelease(m_drawer.get(), Qt::Key_8, Qt::NoModifier);
    QTest::keyRelease(m_drawer.get(), Qt::Key_PageDown, Qt::NoModifier);
    QTest::keyRelease(m_drawer.get(), Qt::Key_Control, Qt::NoModifier);
    QVERIFY(m_drawer->InputState().heldKeys.isEmpty());
}

// Page Up with 8 asks for the angle. The prompt is answered within the key press, so all effects
// are there when keyPress() returns. The first round runs without a queued answer, the second with
// one.
void TestGlViewInput::customRotation()
{
    QSignalSpy changes(m_drawer.get(), &COpenGLDrawer::SignalCameraChange);
    const QMatrix4x4 before = m_drawer->GetCamera().GetViewMatrix();
    QTest::keyPress(m_drawer.get(), Qt::Key_PageUp);
    QTest::keyPress(m_drawer.get(), Qt::Key_8);
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().at(0).kind, QStringLiteral("number"));
    QCOMPARE(m_prompt.Transcript().at(0).title, QStringLiteral("Custom Rotation"));
    QCOMPARE(m_prompt.Transcript().at(0).text, QStringLiteral("Angle [deg]"));
    // Cancelled (the default answer): nothing turns, the keys are forgotten.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), before);
    // No release has been sent so far, so the view itself dropped the keys. That is why Page Up
    // has to be pressed again for the second round.
    QVERIFY(m_drawer->InputState().heldKeys.isEmpty());

    SPromptNumberAnswer answer;
    answer.accepted = true;
    answer.value = 30.0;
    // Has to be queued before the keys are pressed, because the prompt takes its answer during the
    // press of 8.
    m_prompt.QueueNumber(answer);
    QTest::keyPress(m_drawer.get(), Qt::Key_PageUp);
    QTest::keyPress(m_drawer.get(), Qt::Key_8);
    // The spy was still empty after the cancelled round, so this single change belongs to the
    // accepted angle.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(1).value<SCameraOperator>().axisRotationAngle, 30.0);
}

// The rows stand on both sides of the limit. A box of 3 pixels is too small: nothing zooms and the
// view stays in zoom box mode. One of 4 pixels zooms and returns to normal mode, and -4 shows that
// the direction of the drag does not matter.
void TestGlViewInput::zoomBoxDrag_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");
    QTest::newRow("3 pixels") << 3 << int(OglMouseMode_ZoomBox);
    QTest::newRow("4 pixels") << 4 << int(OglMouseMode_Normal);
    QTest::newRow("4 pixels up and left") << -4 << int(OglMouseMode_Normal);
}

void TestGlViewInput::zoomBoxDrag()
{
    QFETCH(int, size);
    QFETCH(int, mode);
    m_drawer->SlotMode(OglMouseMode_ZoomBox);
    // Created after SlotMode(), so that the switch into zoom box mode is not counted and any
    // signal seen comes from the release.
    QSignalSpy modes(m_drawer.get(), &COpenGLDrawer::SignalMode);
    const double widthBefore = m_drawer->GetCamera().GetWindow().Width();
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    DragTo(QPoint(50 + size, 50 + size), Qt::LeftButton);
    // The width keeps its sign and equals the pixel distance: a drag from 50 to 46 gives -4. The
    // size limit therefore has to work on the absolute value.
    QCOMPARE(m_drawer->GetRubberBand().width(), size);
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50 + size, 50 + size));
    QCOMPARE(int(m_drawer->GetMouseMode()), mode);
    // Both sides are conditions: the window must have become narrower in the rows that end in
    // normal mode and must not have in the other.
    QCOMPARE(m_drawer->GetCamera().GetWindow().Width() < widthBefore, mode == OglMouseMode_Normal);
    QCOMPARE(modes.isEmpty(), mode == OglMouseMode_ZoomBox);
}

void TestGlViewInput::escapeDuringBoxDrag()
{
    m_drawer->SlotMode(OglMouseMode_ZoomBox);
    // Held on purpose, so that the check for an empty key list after Escape has something to
    // clear.
    QTest::keyPress(m_drawer.get(), Qt::Key_A);
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    DragTo(QPoint(40, 40), Qt::LeftButton);
    QSignalSpy modes(m_drawer.get(), &COpenGLDrawer::SignalMode);
    // Pressed while the left button is still down, so the box is given up in the middle of the
    // drag and not after it.
    QTest::keyPress(m_drawer.get(), Qt::Key_Escape);
    QCOMPARE(int(m_drawer->GetMouseMode()), int(OglMouseMode_Normal));
    QCOMPARE(modes.size(), 1);
    QVERIFY(m_drawer->InputState().heldKeys.isEmpty());
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
}

void TestGlViewInput::dragRotationStopsAtPressPoint()
{
    // Preset 0 rotates with the right button dragged and Control held.
    QTest::keyPress(m_drawer.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::mousePress(m_drawer.get(), Qt::RightButton, Qt::ControlModifier, QPoint(50, 50));
    // The offset is 0.2 of the view across and 0.1 down. At a sensitivity of 0.06 that is (0.04 +
    // 0.01) x 0.06 x 100 = 0.3 degrees per step.
    DragTo(QPoint(70, 60), Qt::RightButton);
    QVERIFY(m_drawer->IsInteractionTriggered(Interaction_Rotate));
    QVERIFY(m_drawer->GetCameraOperator().angle > 0.0);
    QMatrix4x4 before = m_drawer->GetCamera().GetViewMatrix();
    // Called directly to get one step without waiting for the timer. No events are handled between
    // the two readings of the matrix, so no other step can slip in between.
    m_drawer->SlotTimerUpdate();
    QVERIFY(m_drawer->GetCamera().GetViewMatrix() != before);
    // Back at the press point the button is still held, but nothing turns.
    DragTo(QPoint(50, 50), Qt::RightButton);
    // Read again because the view has turned since. At the press point both fractions are zero,
    // and with them the angle of a step.
    before = m_drawer->GetCamera().GetViewMatrix();
    m_drawer->SlotTimerUpdate();
    QCOMPARE(m_drawer->GetCamera().GetViewMatrix(), before);
    QTest::mouseRelease(m_drawer.get(), Qt::RightButton, Qt::ControlModifier, QPoint(50, 50));
    QTest::keyRelease(m_drawer.get(), Qt::Key_Control, Qt::NoModifier);
}

void TestGlViewInput::rotationReadsTheMouseEventsModifiers()
{
    // A field of another window has the focus and took the Control key; the
    // view learns of Control only from the mouse events themselves.
    QLineEdit field;
    field.show();
    field.setFocus();
    // Puts Control into each event itself. DragTo() would not do here, since it takes the
    // modifiers from the application, which knows nothing of Control in this test.
    const auto send = [this](QEvent::Type type, const QPoint &pixel, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pixel), QPointF(m_drawer->mapToGlobal(pixel)), button, buttons,
                          Qt::ControlModifier);
        QApplication::sendEvent(m_drawer.get(), &event);
    };
    // If the application reported Control as well, a view that asked the application and not the
    // event would pass too, and the test would prove nothing.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        QSKIP("the application already holds Control: nothing to tell apart");
    send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPoint(70, 60), Qt::NoButton, Qt::RightButton);
    QVERIFY(m_drawer->IsInteractionTriggered(Interaction_Rotate));
    const QMatrix4x4 before = m_drawer->GetCamera().GetViewMatrix();
    m_drawer->SlotTimerUpdate();
    QVERIFY(m_drawer->GetCamera().GetViewMatrix() != before);
    // A release names its button as the cause but no longer among those held, so the buttons are
    // empty here. The rotation must end with it although Control is still set in the event.
    send(QEvent::MouseButtonRelease, QPoint(70, 60), Qt::RightButton, Qt::NoButton);
    QVERIFY(!m_drawer->IsInteractionTriggered(Interaction_Rotate));
}

void TestGlViewInput::dragRotationRate_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<double>("sensitivity");
    QTest::addColumn<double>("degrees");
    // Degrees per step: (fx^2 + fy^2) x "Basic.MouseSensitivity" x 100, the
    // fractions of the 100-pixel view from the press point.
    QTest::newRow("a fifth across") << QPoint(70, 50) << 0.06 << 0.24;
    // 0.4 x 0.4 x 0.06 x 100 = 0.96. Twice the distance of the row above gives four times the
    // rate, because the distance enters squared.
    QTest::newRow("four tenths across, default") << QPoint(90, 50) << 0.06 << 0.96;
    // The fractions are 0.3 and 0.4, so (0.09 + 0.16) x 0.12 x 100 = 3.0. This row shows that both
    // directions add up and that the sensitivity is a plain factor.
    QTest::newRow("diagonal, twice as sensitive") << QPoint(80, 90) << 0.12 << 3.0;
}

void TestGlViewInput::dragRotationRate()
{
    QFETCH(QPoint, to);
    QFETCH(double, sensitivity);
    QFETCH(double, degrees);
    CPreferences &preferences = *CPreferences::Instance();
    // Kept so that it can be put back at the end; cleanup() resets only the two zoom preferences.
    const double previous = preferences.GetDouble(QStringLiteral("Basic.MouseSensitivity"), 0.06);
    preferences.SetDouble(QStringLiteral("Basic.MouseSensitivity"), sensitivity, 0.06);
    preferences.ApplyDisplayPreferences();
    QTest::mousePress(m_drawer.get(), Qt::RightButton, Qt::ControlModifier, QPoint(50, 50));
    // Built by hand to carry Control. No Control key is pressed in this test, so the modifiers
    // must come with the event.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(m_drawer->mapToGlobal(to)), Qt::NoButton,
                     Qt::RightButton, Qt::ControlModifier);
    QApplication::sendEvent(m_drawer.get(), &move);
    const double perStep = degrees;
    QVERIFY2(std::abs(m_drawer->GetCameraOperator().angle - perStep) < 1e-12,
             qPrintable(QStringLiteral("%1 degrees a step").arg(m_drawer->GetCameraOperator().angle, 0, 'g', 17)));
    // Held, the view steps every 10 ms, each step turning by that angle.
    const QMatrix4x4 before = m_drawer->GetCamera().GetViewMatrix();
    m_drawer->SlotTimerUpdate();
    QCOMPARE(m_drawer->GetTimerInterval(), 10);
    // Multiplying by the inverse of the earlier matrix leaves just the turn made by this one step,
    // whatever the orientation was before it.
    const QMatrix4x4 turned = m_drawer->GetCamera().GetViewMatrix() * before.inverted();
    // The trace of a rotation by angle t is 1 + 2 cos t, which gives the angle without knowing the
    // axis. It is always the size of the turn, never its direction.
    const double trace = double(turned(0, 0) + turned(1, 1) + turned(2, 2));
    // Rounding can push the cosine of a tiny angle slightly above 1, where acos gives no number,
    // hence the clamp.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, (trace - 1.0) / 2.0))) * 180.0 / M_PI;
    // Much wider than the 1e-12 used for the stored angle: the matrix holds floats, and near a
    // cosine of 1 a small rounding error becomes a far larger one in the angle. At 0.24 degrees
    // the cosine differs from 1 by only about 0.000009.
    QVERIFY2(std::abs(angle - perStep) < 1e-2, qPrintable(QStringLiteral("%1 degrees").arg(angle)));
    QTest::mouseRelease(m_drawer.get(), Qt::RightButton, Qt::ControlModifier, to);
    preferences.SetDouble(QStringLiteral("Basic.MouseSensitivity"), previous, 0.06);
    preferences.ApplyDisplayPreferences();
}

// Flipping changes the sign of the steps and leaves the zoom point alone. The pointer is at pixel
// (20, 20), which is eye (2, 8) because y runs the other way.
void TestGlViewInput::wheel_data()
{
    QTest::addColumn<bool>("flip");
    QTest::addColumn<bool>("onMouse");
    QTest::addColumn<double>("steps");
    QTest::addColumn<QPointF>("zoomPoint");
    QTest::newRow("default") << false << true << 1.0 << QPointF(2.0, 8.0);
    QTest::newRow("flipped") << true << true << -1.0 << QPointF(2.0, 8.0);
    // Here the record carries the marker kZoomPointCentre in both coordinates, not the position of
    // the pointer.
    QTest::newRow("about the centre") << false << false << 1.0 << QPointF(kZoomPointCentre, kZoomPointCentre);
}

void TestGlViewInput::wheel()
{
    QFETCH(bool, flip);
    QFETCH(bool, onMouse);
    QFETCH(double, steps);
    QFETCH(QPointF, zoomPoint);
    // Both preferences are set in each row, so no row depends on what another has left behind.
    SetPreference(QStringLiteral("Basic.FlipZoomDirection"), flip);
    SetPreference(QStringLiteral("Basic.ZoomOnMouse"), onMouse);
    QSignalSpy changes(m_drawer.get(), &COpenGLDrawer::SignalCameraChange);
    const QPoint at(20, 20);
    // An angle delta of 120 is one notch of an ordinary wheel and has to come out as one zoom
    // step. The pixel delta stays empty, so the notch is all the view has to go by.
    QWheelEvent event(QPointF(at), QPointF(m_drawer->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_drawer.get(), &event);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).value<CameraOperator_e>(), CameraOperator_ZoomStep);
    const SCameraOperator record = changes.at(0).at(1).value<SCameraOperator>();
    QCOMPARE(record.zoomSteps, steps);
    // The tolerance is a little more than one pixel, which is 0.1 eye units here, so it does not
    // matter whether the view counts from the edge or the middle of a pixel.
    QVERIFY(std::abs(record.zoomPoint.x() - zoomPoint.x()) < 0.11);
    QVERIFY(std::abs(record.zoomPoint.y() - zoomPoint.y()) < 0.11);
    // Show() made the window 10 wide. Positive steps zoom in and narrow it, negative ones widen
    // it.
    QCOMPARE(m_drawer->GetCamera().GetWindow().Width() < 10.0, steps > 0);
}

void TestGlViewInput::returnAndDeleteReachSimulation()
{
    // The pointer is kept beside the scene so that the counts can be read after the keys were
    // sent.
    auto *simulation = new CCountingSimulation;
    CPickScene scene(kGlViewInputViewer, simulation);
    // A click is a press and a release, so no key is held any more when Delete follows.
    QTest::keyClick(m_drawer.get(), Qt::Key_Return);
    QCOMPARE(simulation->activations, 1);
    QTest::keyClick(m_drawer.get(), Qt::Key_Delete);
    QCOMPARE(simulation->deletions, 1);
    // Not as the only key held.
    QTest::keyPress(m_drawer.get(), Qt::Key_A);
    // A is still down, so the view holds two keys at once. Neither shortcut may fire then, and
    // both counts stay at 1.
    QTest::keyClick(m_drawer.get(), Qt::Key_Delete);
    QTest::keyClick(m_drawer.get(), Qt::Key_Return);
    QTest::keyRelease(m_drawer.get(), Qt::Key_A);
    QCOMPARE(simulation->deletions, 1);
    QCOMPARE(simulation->activations, 1);
}

void TestGlViewInput::selectableTakesInputFirst()
{
    CPickScene scene(kGlViewInputViewer);
    CPickDrawable *plate = scene.AddPlate(QStringLiteral("plate"), 2, 2, 6, 6, 0);
    CPickSelectable *selectable = scene.SelectableOf(plate);
    // The pointer has to be over the plate first: the key is offered to the selectable under it.
    MoveTo(PixelOf(4, 4));
    QCOMPARE(m_drawer->GetHoverCandidates(), QVector<ISelectable *>{selectable});
    selectable->m_acceptsInput = true;
    QTest::keyPress(m_drawer.get(), Qt::Key_A);
    // The selectable got the press and took it, so the view must not note A as held as well.
    QCOMPARE(selectable->m_inputEvents, 1);
    QVERIFY(m_drawer->InputState().heldKeys.isEmpty());
    // Now the selectable declines, and the same key goes on to the view's own list. A was never
    // noted the first time, so no release is needed in between.
    selectable->m_acceptsInput = false;
    QTest::keyPress(m_drawer.get(), Qt::Key_A);
    QCOMPARE(m_drawer->InputState().heldKeys, QVector<int>{Qt::Key_A});
    QTest::keyRelease(m_drawer.get(), Qt::Key_A);
}

void TestGlViewInput::cursorTable()
{
    m_drawer->SlotMode(OglMouseMode_ZoomBox);
    m_drawer->UpdateCursor();
    QCOMPARE(m_drawer->cursor().shape(), Qt::CrossCursor);
    m_drawer->SlotMode(OglMouseMode_Normal);
    m_drawer->UpdateCursor();
    // The attribute tells a cursor that was taken back from one that was set. The shape alone
    // would not do, since a widget without its own cursor also reports the arrow it inherits.
    QVERIFY(!m_drawer->testAttribute(Qt::WA_SetCursor));
    // Select On Box: a left drag. Its pixmap is not in this build: an arrow.
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    DragTo(QPoint(20, 20), Qt::LeftButton);
    QVERIFY(m_drawer->IsInteractionTriggered(Interaction_SelectOnBox));
    QCOMPARE(m_drawer->cursor().shape(), Qt::ArrowCursor);
    // The shape is an arrow both with and without a cursor of its own; this shows that one was set
    // for the box.
    QVERIFY(m_drawer->testAttribute(Qt::WA_SetCursor));
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // No UpdateCursor() call comes before this check: the release itself has to give the cursor
    // back.
    QVERIFY(!m_drawer->testAttribute(Qt::WA_SetCursor));
}

void TestGlViewInput::hoverKeepsCurrentAndToggles()
{
    CPickScene scene(kGlViewInputViewer);
    CPickDrawable *a = scene.AddPlate(QStringLiteral("a"), 1, 1, 5, 5, 0);
    // The plates overlap from 3 to 5 in both directions. So (2, 2) hits a alone, while (4, 4) and
    // (4.5, 4.5) hit both.
    CPickDrawable *b = scene.AddPlate(QStringLiteral("b"), 3, 3, 9, 9, 1);
    CPickSelectable *selectableA = scene.SelectableOf(a);
    CPickSelectable *selectableB = scene.SelectableOf(b);
    MoveTo(PixelOf(2, 2));
    QCOMPARE(m_drawer->GetHoverCandidates(), QVector<ISelectable *>{selectableA});
    QVERIFY(selectableA->m_hovered);
    QCOMPARE(m_window->status, QStringLiteral("a"));
    MoveTo(PixelOf(4, 4));
    QCOMPARE(m_drawer->GetHoverCandidates(), (QVector<ISelectable *>{selectableA, selectableB}));
    // The current candidate is an index into the hover list. When b joins the list, a stays
    // current because it already was.
    QCOMPARE(m_drawer->GetCurrentCandidate(), qint64(0));
    QVERIFY(selectableA->m_hovered && !selectableB->m_hovered);
    // Space moves on to the next candidate under the resting pointer. Hover mark and status text
    // have to follow without a mouse move.
    QTest::keyClick(m_drawer.get(), Qt::Key_Space);
    QCOMPARE(m_drawer->GetCurrentCandidate(), qint64(1));
    QVERIFY(!selectableA->m_hovered && selectableB->m_hovered);
    QCOMPARE(m_window->status, QStringLiteral("b"));
    // Moving on over both keeps b; moving where only a is makes it current.
    MoveTo(PixelOf(4.5, 4.5));
    // The list is built anew by the move, yet the choice made with Space lasts as long as b is
    // among the hits.
    QCOMPARE(m_drawer->GetCurrentCandidate(), qint64(1));
    MoveTo(PixelOf(2, 2));
    // The list has shrunk to one entry, so the earlier index 1 no longer fits and the choice has
    // to fall back to a.
    QCOMPARE(m_drawer->GetHoverCandidates(), QVector<ISelectable *>{selectableA});
    QVERIFY(selectableA->m_hovered && !selectableB->m_hovered);
}

void TestGlViewInput::clickSelection()
{
    CPickScene scene(kGlViewInputViewer);
    CPickSelectable *a = scene.SelectableOf(scene.AddPlate(QStringLiteral("a"), 1, 1, 3, 3, 0));
    CPickSelectable *b = scene.SelectableOf(scene.AddPlate(QStringLiteral("b"), 6, 6, 8, 8, 0));
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
    MoveTo(PixelOf(2, 2));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(2, 2));
    QVERIFY(a->m_selected && !b->m_selected);
    // One click gives one signal and one refresh of the controls, although the selection may be
    // touched in several steps on the way.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toLongLong(), kGlViewInputViewer);
    QCOMPARE(m_window->controlRefreshes, QVector<qint64>{kGlViewInputViewer});
    // Ctrl adds b, then Ctrl on a takes a away alone.
    MoveTo(PixelOf(7, 7));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::ControlModifier, PixelOf(7, 7));
    QVERIFY(a->m_selected && b->m_selected);
    MoveTo(PixelOf(2, 2));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::ControlModifier, PixelOf(2, 2));
    QVERIFY(!a->m_selected && b->m_selected);
    // A plain click on empty space clears the selection.
    m_window->controlRefreshes.clear();
    MoveTo(PixelOf(5, 1));
    // Plate a ends at x = 3 and b starts at x = 6, so x = 5 lies between them.
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 1));
    QVERIFY(!a->m_selected && !b->m_selected);
    QCOMPARE(m_window->controlRefreshes, QVector<qint64>{kGlViewInputViewer});
}

// The same box is drawn in both rows. Without a modifier it takes what it touches, with Shift only
// what lies wholly inside, and b is the plate that tells the two apart.
void TestGlViewInput::boxSelection_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("bSelected");
    QTest::newRow("on box") << int(Qt::NoModifier) << true;
    QTest::newRow("in box") << int(Qt::ShiftModifier) << false;
}

void TestGlViewInput::boxSelection()
{
    QFETCH(int, modifiers);
    QFETCH(bool, bSelected);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    CPickScene scene(kGlViewInputViewer);
    CPickSelectable *a = scene.SelectableOf(scene.AddPlate(QStringLiteral("a"), 2, 2, 4, 4, 0));
    CPickSelectable *b = scene.SelectableOf(scene.AddPlate(QStringLiteral("b"), 5, 2, 9, 4, 0));
    CPickSelectable *c = scene.SelectableOf(scene.AddPlate(QStringLiteral("c"), 2, 7, 4, 9, 0));
    // Selected before the spy is created, so this change is not counted. It shows that a box
    // replaces the earlier selection and does not add to it.
    c->SetSelected(true);
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
    QSignalSpy modes(m_drawer.get(), &COpenGLDrawer::SignalMode);
    // Around a, across the left part of b.
    if (mods & Qt::ShiftModifier)
        QTest::keyPress(m_drawer.get(), Qt::Key_Shift, mods);
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, mods, PixelOf(1, 5));
    DragTo(PixelOf(3, 3), Qt::LeftButton);
    // The final box reaches from (1, 5) to (6, 1). It encloses a, cuts b, which runs from x = 5 to
    // 9, and stays below c, which starts at y = 7.
    DragTo(PixelOf(6, 1), Qt::LeftButton);
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, mods, PixelOf(6, 1));
    if (mods & Qt::ShiftModifier)
        QTest::keyRelease(m_drawer.get(), Qt::Key_Shift, Qt::NoModifier);
    QVERIFY(a->m_selected);
    QCOMPARE(b->m_selected, bSelected);
    QVERIFY(!c->m_selected);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(m_window->controlRefreshes, QVector<qint64>{kGlViewInputViewer});
}

void TestGlViewInput::measuring()
{
    CPickScene scene(kGlViewInputViewer);
    scene.AddPlate(QStringLiteral("plate"), 0, 0, 8, 8, 0);
    auto line = std::make_unique<CPickDrawable>(QStringLiteral("line"), -1, -1);
    CPickDrawable *measuringLine = line.get();
    // The view owns the line from here on. The plain pointer taken before the move is just for
    // looking and is good as long as the view keeps this line.
    m_drawer->SetMeasuringLine(std::move(line));
    QSignalSpy output(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);
    // Counted beforehand, because the check below is about lines that the press has added.
    const int linesBefore = CSimulationManager::Instance()->GetProcessOutput(scene.Simulation()).size();

    // Measure Distance: Alt and the left button.
    QTest::keyPress(m_drawer.get(), Qt::Key_Alt, Qt::AltModifier);
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::AltModifier, PixelOf(2, 2));
    // The first press sets both ends to the same point, so there is a complete line of length 0
    // from the start and the report needs no special case.
    QCOMPARE(m_drawer->GetMeasuringIndex(), qint64(0));
    QCOMPARE(m_drawer->GetMeasuringEnd(0), DVector3D(2, 2, 0));
    QCOMPARE(m_drawer->GetMeasuringEnd(1), DVector3D(2, 2, 0));
    QVERIFY(measuringLine->IsVisible());
    QCOMPARE(m_window->status, QStringLiteral("Distance: 0 [ΔX 0 , ΔY 0 , ΔZ 0]"));
    QCOMPARE(m_window->terminalRuns, 1);
    QCOMPARE(output.size(), 1);
    const QStringList lines = CSimulationManager::Instance()->GetProcessOutput(scene.Simulation());
    QVERIFY(lines.size() > linesBefore);
    QCOMPARE(lines.last(), QStringLiteral("plate IJK: (2, 2, 1), XYZ: (2, 2, 0)Pressure: 4, "
                                         "Distance from prev. point: 0 [ΔX 0 , ΔY 0 , ΔZ 0]"));
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::AltModifier, PixelOf(2, 2));

    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::AltModifier, PixelOf(6, 4));
    // The second press sets the other end and leaves the first in place.
    QCOMPARE(m_drawer->GetMeasuringIndex(), qint64(1));
    QCOMPARE(measuringLine->m_points[1], DVector3D(6, 4, 0));
    // From (2, 2) to (6, 4) the length is the square root of 16 + 4, about 4.47214. The
    // differences are first point minus second, hence -4 and -2.
    QCOMPARE(m_window->status, QStringLiteral("Distance: 4.47214 [ΔX -4 , ΔY -2 , ΔZ 0]"));
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::AltModifier, PixelOf(6, 4));
    QTest::keyRelease(m_drawer.get(), Qt::Key_Alt, Qt::NoModifier);
    // Released: the line goes.
    DragTo(PixelOf(5, 5), Qt::NoButton);
    // It takes a move to hide the line: the view sees in it that neither Alt nor the button is
    // held any more.
    QVERIFY(!measuringLine->IsVisible());
}

void TestGlViewInput::pointReportInPickMode()
{
    CPickScene scene(kGlViewInputViewer);
    scene.AddPlate(QStringLiteral("plate"), 0, 0, 8, 8, 0);
    m_drawer->SlotMode(OglMouseMode_PointPick);
    QSignalSpy points(m_drawer.get(), &COpenGLDrawer::SignalPointSelected);
    MoveTo(PixelOf(6, 2));
    // In this mode the status shows the picked point with its cell and value. In normal mode,
    // hovering gives the name alone.
    QCOMPARE(m_window->status, QStringLiteral("plate IJK: (4, 2, 1), XYZ: (6, 2, 0)     Pressure: 8"));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(6, 2));
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.at(0).at(0).value<DVector3D>(), DVector3D(6, 2, 0));
    QCOMPARE(points.at(0).at(1).value<IVector3D>(), IVector3D(4, 2, 1));
    // Nothing under the cursor: no report.
    MoveTo(PixelOf(9.5, 9.5));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(9.5, 9.5));
    // Still the one report from before: the plate ends at 8, so the click at (9.5, 9.5) hits
    // nothing and sends nothing.
    QCOMPARE(points.size(), 1);
}

void TestGlViewInput::focusRotationPrefersPickedPoint()
{
    CPickScene scene(kGlViewInputViewer);
    CPickDrawable *plate = scene.AddPlate(QStringLiteral("plate"), 0, 0, 8, 8, 0);
    scene.SelectableOf(plate)->SetSelected(true);
    MoveTo(PixelOf(6, 2));
    QTest::keyClick(m_drawer.get(), Qt::Key_F);
    // The plate is selected too, so its centre was available, but the point under the pointer
    // comes first.
    QCOMPARE(m_drawer->GetRotationPoint(), DVector3D(6, 2, 0));
    // Off the plate: the centre of the selection.
    MoveTo(PixelOf(9.5, 9.5));
    QTest::keyClick(m_drawer.get(), Qt::Key_F);
    // The plate reaches from 0 to 8 in both directions, so the centre of the selection is (4, 4).
    QCOMPARE(m_drawer->GetRotationPoint(), DVector3D(4, 4, 0));
    QVERIFY(m_drawer->InputState().heldKeys.isEmpty());
}

void TestGlViewInput::legendDraggedWithoutSelecting()
{
    CPickScene scene(kGlViewInputViewer);
    CPickSelectable *plate = scene.SelectableOf(scene.AddPlate(QStringLiteral("a"), 1, 1, 9, 9, 0));
    CGlViewInputLegendDrawable drawable(scene.Simulation(), QPoint(10, 10));
    QSignalSpy changed(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);

    // Press on the legend, drag it by (15, 7) in two steps, release over the plate.
    MoveTo(QPoint(15, 20));
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    // The pressed id names the drawable and the held pointer its annotation. Both are set by the
    // press, before any move, and both are cleared by the release, the id to -1.
    QCOMPARE(m_drawer->Annotations().GetPressed(), drawable.GetId());
    QCOMPARE(m_drawer->Annotations().GetHeld(), static_cast<CAnnotation *>(&drawable.legend));
    DragTo(QPoint(25, 24), Qt::LeftButton);
    DragTo(QPoint(30, 27), Qt::LeftButton);
    // The two moves add (10, 4) and (5, 3), so (10, 10) becomes (25, 17). The legend keeps its
    // distance to the pointer and does not jump to it with its corner.
    QCOMPARE(drawable.legend.GetPosition(), QPoint(25, 17));
    // Pixel (30, 27) is eye (3, 7.3), well inside the plate. A release that was also taken as a
    // click would select it.
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 27));
    QCOMPARE(m_drawer->Annotations().GetPressed(), qint64(-1));
    QVERIFY(!m_drawer->Annotations().GetHeld());
    // The release ended the drag only: the plate under it was not selected.
    QVERIFY(!plate->m_selected);
    QCOMPARE(changed.size(), 0);

    // Moves after the release leave the legend where it is; a press beside it
    // holds nothing and the release selects as usual.
    DragTo(QPoint(50, 50), Qt::NoButton);
    QCOMPARE(drawable.legend.GetPosition(), QPoint(25, 17));
    MoveTo(PixelOf(5, 5));
    // The legend now covers pixels 25 to 44 across, so (50, 50) is beside it and the click goes to
    // the plate.
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 5));
    QCOMPARE(m_drawer->Annotations().GetPressed(), qint64(-1));
    QVERIFY(!m_drawer->Annotations().GetHeld());
    QVERIFY(plate->m_selected);
}

void TestGlViewInput::legendDragIsOneUndoStep()
{
    auto *simulation = new CLegendPlaceSimulation;
    CPickScene scene(kGlViewInputViewer, simulation);
    CGlViewInputLegendDrawable drawable(scene.Simulation(), QPoint(10, 10));
    simulation->legend = &drawable.legend;
    // An earlier, unrelated step.
    {
        // The change lasts to the end of this block, where its destructor closes it and the new
        // setting becomes an undo step.
        const CSimulationChange change(simulation);
        simulation->setting = 1;
    }
    QCOMPARE(simulation->GetUndoCount(), 1);

    // A press and a release without a move leave no step.
    MoveTo(QPoint(15, 20));
    QTest::mouseClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    // The press on the legend may open a change, but the state is the same at the release, so no
    // step is kept and the depth is back at 0.
    QCOMPARE(simulation->GetUndoCount(), 1);
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));

    // The drag, however many moves, is one step.
    QTest::mousePress(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    DragTo(QPoint(25, 24), Qt::LeftButton);
    DragTo(QPoint(30, 27), Qt::LeftButton);
    // The change stays open while the button is held. Both moves fall into it, which is what makes
    // them one step.
    QCOMPARE(simulation->GetChangeDepth(), qint64(1));
    QTest::mouseRelease(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 27));
    QCOMPARE(drawable.legend.GetPosition(), QPoint(25, 17));
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
    QCOMPARE(simulation->GetUndoCount(), 2);

    // Undo puts the legend back and leaves the earlier step alone.
    simulation->Undo();
    // The snapshot taken at the press holds the old place together with setting 1. Restoring it
    // therefore moves the legend back and leaves the setting as it was.
    QCOMPARE(drawable.legend.GetPosition(), QPoint(10, 10));
    QCOMPARE(simulation->setting, 1);
    QCOMPARE(simulation->GetUndoCount(), 1);
    // The drawable was created after the scene and goes before it. Clearing the pointer keeps the
    // simulation from reaching a legend that no longer exists.
    simulation->legend = nullptr;
}

// An accepted dialog makes the view forget the held keys, a cancelled one leaves them as they
// were.
void TestGlViewInput::legendDoubleClickEdits_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("keysCleared");
    QTest::newRow("accepted") << true << true;
    QTest::newRow("cancelled") << false << false;
}

void TestGlViewInput::legendDoubleClickEdits()
{
    QFETCH(bool, answer);
    QFETCH(bool, keysCleared);
    CPickScene scene(kGlViewInputViewer);
    CPickSelectable *plate = scene.SelectableOf(scene.AddPlate(QStringLiteral("a"), 0, 0, 10, 10, 0));
    CGlViewInputLegendDrawable drawable(scene.Simulation(), QPoint(10, 10));
    drawable.legend.answer = answer;
    // Held during the double click to show what becomes of the key list. X itself is of no
    // importance.
    QTest::keyPress(m_drawer.get(), Qt::Key_X);
    QVERIFY(m_drawer->InputState().heldKeys.contains(Qt::Key_X));
    MoveTo(QPoint(15, 20));
    QTest::mouseDClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    // A double click consists of several presses and releases; the dialog must open once for all
    // of them.
    QCOMPARE(drawable.legend.edits, 1);
    QCOMPARE(m_drawer->InputState().heldKeys.contains(Qt::Key_X), !keysCleared);
    QTest::keyRelease(m_drawer.get(), Qt::Key_X);
    // A double click beside the legend opens no dialog.
    MoveTo(PixelOf(5, 5));
    QTest::mouseDClick(m_drawer.get(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 5));
    QCOMPARE(drawable.legend.edits, 1);
    // The plate fills the whole view, so the clicks that miss the legend reach it and select as
    // usual.
    QVERIFY(plate->m_selected);
}

VORNA_GL_TEST_MAIN(TestGlViewInput)
#include "tst_gl_viewinput.moc"
