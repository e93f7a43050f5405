/*
 * Drives a real main window through its camera actions, shortcuts, point picks and context menu,
 * and checks what reaches its 3-D panes. Before each test, init() builds a fresh window on cleared
 * settings and cleanup() tears it down, while the test module, the prompt service and the dialog
 * runner stay installed for the whole run. Panes are recording doubles: Record() connects to a
 * pane's incoming camera signal and files the operations under the pane's pointer in m_sent, which
 * tests read after firing an action. Tests about linked panes first call MakeThreePanes() and then
 * unlink panes with ClickLink().
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/mouseclickreceiver.h"
#include "ui/mainwindow/cameracommands.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <map>

namespace
{
// Hands out one toolbar and adds two entries to a pane's context menu,
// noting the simulation it was asked for.
class CContextModule : public CPlainModule
{
public:
    CContextModule(int id, const QString &name) : CPlainModule(id, name) {}

    QVector<QToolBar *> GetToolBars() const override
    {
        // The pointer turns null when the toolbar is destroyed, and the module then offers no
        // toolbar instead of a dangling one.
        return toolBar ? QVector<QToolBar *>{toolBar.data()} : QVector<QToolBar *>();
    }
    QVector<int> GetToolBarAreas() const override { return {Qt::TopToolBarArea}; }
    void FillContextMenu(QMenu *menu, qint64 simulationId) override
    {
        askedFor = simulationId;
        menu->addAction(QStringLiteral("Solve"));
        menu->addAction(QStringLiteral("Monitor"));
    }

    // Made anew by init() and deleted by cleanup(). Being a QPointer, it notices if the window has
    // already deleted the toolbar as its child.
    QPointer<QToolBar> toolBar;
    // -2 means that FillContextMenu() was not called. It has to differ from -1, which
    // contextMenu() uses for "no simulation".
    qint64 askedFor = -2;
};

// One camera operation as a pane received it. The operator is kept as an int so that it can be
// compared with the plain numbers in the data rows.
struct SSentOperation
{
    int op;
    SCameraOperator record;
};

// A receiver that is no QObject, and one that is.
class CPlainReceiver : public IMouseClickReceiver
{
public:
    // Only x is kept, so each pick in the tests carries its own x value to be told apart.
    void PointPicked(DVector3D point, IVector3D) override { picks.append(point.x); }
    QVector<double> picks;
};

// Writes to a list owned by the test, so the picks can still be read after the receiver has been
// deleted.
class CObjectReceiver : public QObject, public IMouseClickReceiver
{
public:
    explicit CObjectReceiver(QVector<double> *picks) : m_picks(picks) {}
    void PointPicked(DVector3D point, IVector3D) override { m_picks->append(point.x); }

private:
    QVector<double> *m_picks;
};

// A dock that asks for picks by signal, the way a real dock reaches the window, instead of by a
// direct call to the window's slot. Its list also belongs to the test and outlives the dock.
class CPickingDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CPickingDock(QVector<double> *picks) : m_picks(picks) { setObjectName(QStringLiteral("PickingDock")); }
    void PointPicked(DVector3D point, IVector3D) override { m_picks->append(point.x); }
    void AskForPicks() { emit SignalMouseClickReceiver(this); }

private:
    QVector<double> *m_picks;
};

// Carries out deletions posted with deleteLater() at once, for all objects, as the tests do not
// return to the event loop between their steps.
void MainWindowCameraFlush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds a pure rotation. The QMatrix4x4 constructor takes its values row by row, so the arguments
// read as the matrix is written on paper, with no translation.
QMatrix4x4 FromRows(const QVector3D &r0, const QVector3D &r1, const QVector3D &r2)
{
    return QMatrix4x4(r0.x(), r0.y(), r0.z(), 0.0f, r1.x(), r1.y(), r1.z(), 0.0f, r2.x(), r2.y(), r2.z(), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

// Makes a view state that is recognisable by one number: 3.0 gives the centre (3, -3). Two states
// built from different numbers compare unequal.
SViewState MainWindowCameraCamera(double centre)
{
    SViewState state;
    state.centre = QPointF(centre, -centre);
    return state;
}

const QString kAxisKey = QStringLiteral("Display.RotationAxisVisibility");
} // namespace

// Lets the enum travel through a QVariant, which addColumn() and QFETCH need for the "action"
// columns.
Q_DECLARE_METATYPE(CMainWindow::Action_e)

class TestMainWindowCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void align_data();
    void align();
    void alignRejectsInvalidAxisOrSign_data();
    void alignRejectsInvalidAxisOrSign();
    void rotate90_data();
    void rotate90();
    void rotate90RejectsInvalidDirection_data();
    void rotate90RejectsInvalidDirection();
    void zoomFitAndReset_data();
    void zoomFitAndReset();
    void targets_data();
    void targets();
    void commandsNeedActivePane_data();
    void commandsNeedActivePane();
    void paneCameraChangeReachesOtherLinkedPanes();
    void cameraSlots();
    void cameraSlotShortcuts();
    void zoomBox();
    void rotationAxisVisibility_data();
    void rotationAxisVisibility();
    void defaultView();
    void picksReachLatestReceiver();
    void destroyedReceiverGetsNoPick_data();
    void destroyedReceiverGetsNoPick();
    void contextMenu_data();
    void contextMenu();

private:
    // Looks the pane up by its present id on each call, so it no longer finds a pane whose id a
    // test has changed.
    CRecordingPane *Pane(qint64 paneId) const { return AsRecording(m_window->GetOglViewer(paneId)); }
    // Splits pane 1 into three panes (ids 1, 2, 3) and records what each receives.
    void MakeThreePanes();
    // Starts recording a pane. Calling it again for the same pane has no effect.
    void Record(CRecordingPane *pane);
    void ClearRecords();
    void Trigger(CMainWindow::Action_e which) { m_window->GetAction(which)->trigger(); }
    QVector<int> Ops(qint64 paneId) const;

    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    CContextModule *m_module = nullptr;
    std::unique_ptr<CMainWindow> m_window;
    // Keyed by pane pointer and not by id, so a record stays reachable when the pane gets another
    // id.
    std::map<CRecordingPane *, QVector<SSentOperation>> m_sent;
};

void TestMainWindowCamera::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Has to come before settings are opened, since QSettings objects that already exist keep
    // their path. It points user settings at the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    ModuleList &modules = GetModuleRegistry().Modules();
    // The module list must start empty: contextMenu() relies on module 2 being registered and
    // module 5 not.
    QVERIFY(modules.isEmpty());
    m_module = new CContextModule(2, QStringLiteral("Two"));
    modules << m_module;
}

void TestMainWindowCamera::init()
{
    // Without this, state saved by an earlier test's window could be restored into the new one.
    WindowSettings().clear();
    // The preferences object outlives the window, so the axis visibility is put back to 1 before
    // each test.
    CPreferences::Instance()->SetInt64(kAxisKey, 1, 1);
    CPreferences::Instance()->ApplyDisplayPreferences();
    // The toolbar must exist before the window is built, because the window gets it through
    // GetToolBars().
    m_module->toolBar = new QToolBar(QStringLiteral("Module Tools"));
    // Qt's saveState() and restoreState() identify a toolbar by its object name.
    m_module->toolBar->setObjectName(QStringLiteral("ModuleTools"));
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->ShowRestored();
    // Emptied before the new pane is recorded: that pane may lie at the address of an earlier one,
    // and Record() would then take it as already connected.
    m_sent.clear();
    Record(Pane(1));
}

void TestMainWindowCamera::cleanup()
{
    // The window goes first, then the deletions it may have posted, and only then the toolbar. If
    // the window took the toolbar with it, the pointer is null and the delete does nothing.
    m_window.reset();
    MainWindowCameraFlush();
    delete m_module->toolBar.data();
    // The simulation manager is shared by the whole run, so viewers left in it would carry their
    // simulations into the next test.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

void TestMainWindowCamera::Record(CRecordingPane *pane)
{
    // A second connection would record each operation twice.
    if (m_sent.count(pane))
        return;
    // Creates an empty entry at once. Tests read with at(), which throws for a missing key, and a
    // pane that received nothing must still read as an empty list.
    m_sent[pane];
    connect(pane, &CRecordingPane::SignalCameraChangeIn, this,
            [this, pane](CameraOperator_e op, SCameraOperator record) { m_sent[pane].append({int(op), record}); });
}

// Splitting pane 1 adds pane 2, and splitting pane 2 adds pane 3. The new panes start out linked,
// so a test that wants one left out must call ClickLink() on it.
void TestMainWindowCamera::MakeThreePanes()
{
    m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
    m_window->SlotViewerSplit(2, Qt::Vertical, ViewSplit_Empty, 0);
    MainWindowCameraFlush();
    QCOMPARE(m_window->GetOglViewers().size(), 3);
    for (qint64 id = 1; id <= 3; ++id)
        Record(Pane(id));
    // Drops what the splits themselves sent, so that a test counts only the operations of its own
    // action.
    ClearRecords();
}

// Also empties the list of fits kept in each pane. It follows the stored pointers, so the recorded
// panes must still be alive.
void TestMainWindowCamera::ClearRecords()
{
    for (auto &entry : m_sent) {
        entry.second.clear();
        entry.first->fits.clear();
    }
}

// Returns the operators in the order received. The pane must have been recorded before, or at()
// throws.
QVector<int> TestMainWindowCamera::Ops(qint64 paneId) const
{
    QVector<int> ops;
    for (const SSentOperation &sent : m_sent.at(Pane(paneId)))
        ops.append(sent.op);
    return ops;
}

// The rows of each matrix are the world directions that point right, up and towards the viewer.
// For X Positive, world Y (0, 1, 0) maps to (1, 0, 0), screen right, and world X maps to (0, 0,
// 1), towards the viewer. In each case the third row is the cross product of the first two, so no
// view is mirrored.
void TestMainWindowCamera::align_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    QTest::addColumn<QMatrix4x4>("expected");
    QTest::newRow("X Positive") << CMainWindow::Action_AlignXPositive
                                << FromRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    QTest::newRow("X Negative") << CMainWindow::Action_AlignXNegative
                                << FromRows({0, -1, 0}, {0, 0, 1}, {-1, 0, 0});
    QTest::newRow("Y Positive") << CMainWindow::Action_AlignYPositive
                                << FromRows({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    QTest::newRow("Y Negative") << CMainWindow::Action_AlignYNegative
                                << FromRows({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    QTest::newRow("Z Positive") << CMainWindow::Action_AlignZPositive
                                << FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    QTest::newRow("Z Negative") << CMainWindow::Action_AlignZNegative
                                << FromRows({1, 0, 0}, {0, -1, 0}, {0, 0, -1});
}

void TestMainWindowCamera::align()
{
    QFETCH(CMainWindow::Action_e, action);
    QFETCH(QMatrix4x4, expected);
    Trigger(action);
    // The reference shows exactly one operation: an alignment must not send a fit or a zoom along
    // with the matrix.
    const QVector<SSentOperation> &sent = m_sent.at(Pane(1));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().op, int(CameraOperator_SetViewMatrix));
    QCOMPARE(sent.first().record.matrix, expected);
    QCOMPARE(sent.first().record.zoomSteps, 1.0);
}

void TestMainWindowCamera::alignRejectsInvalidAxisOrSign_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<qint64>("sign");
    QTest::addColumn<QString>("warning");
    const QString badSign =
        QStringLiteral("AlignAxis: invalid axis sign %1. Must be AXIS_SIGN_POSITIVE or AXIS_SIGN_NEGATIVE.");
    const QString badAxis = QStringLiteral("AlignAxis: invalid axis %1. Must be AXIS_X, AXIS_Y or AXIS_Z.");
    QTest::newRow("sign 0") << int(AXIS_X) << qint64(0) << badSign.arg(0);
    QTest::newRow("sign 2") << int(AXIS_Y) << qint64(2) << badSign.arg(2);
    // The value is 4294967297, whose low 32 bits are 1. Narrowed to int before the check it would
    // pass as a valid sign, so this row demands a check on the full 64 bits.
    QTest::newRow("sign beyond int") << int(AXIS_Z) << qint64(1) + (qint64(1) << 32)
                                     << badSign.arg(qint64(1) + (qint64(1) << 32));
    // The axis rows carry the valid signs 1 and -1, so the axis is the only thing to reject.
    QTest::newRow("axis -1") << -1 << qint64(1) << badAxis.arg(-1);
    QTest::newRow("axis 3") << 3 << qint64(-1) << badAxis.arg(3);
    // The sign is looked at first.
    QTest::newRow("both") << 5 << qint64(0) << badSign.arg(0);
}

void TestMainWindowCamera::alignRejectsInvalidAxisOrSign()
{
    QFETCH(int, axis);
    QFETCH(qint64, sign);
    QFETCH(QString, warning);
    QMatrix4x4 matrix;
    // Starts from a translation and not from the identity, so that a call which resets the matrix
    // before it rejects the input is noticed.
    matrix.translate(1.0f, 2.0f, 3.0f);
    const QMatrix4x4 before = matrix;
    // Must be set up before the call. The test also fails if the announced warning does not
    // arrive.
    QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());
    AlignAxis(matrix, axis, sign);
    QCOMPARE(matrix, before);
}

// Take +90: the quarter turn about X has the rows (1, 0, 0), (0, 0, -1), (0, 1, 0). The view's
// first row (0, 1, 0) times it picks the second of these, (0, 0, -1), and the view's second row
// (0, 0, 1) picks the third, (0, 1, 0).
void TestMainWindowCamera::rotate90_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    QTest::addColumn<QMatrix4x4>("expected");
    // The active view looks along +X and is moved by (2, 3, 4): a quarter
    // turn about X applied on the right keeps the third row and the move.
    QMatrix4x4 plus = FromRows({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    QMatrix4x4 minus = FromRows({0, 0, 1}, {0, -1, 0}, {1, 0, 0});
    for (QMatrix4x4 *matrix : {&plus, &minus})
        matrix->setColumn(3, QVector4D(2, 3, 4, 1));
    QTest::newRow("+90") << CMainWindow::Action_RotatePlus90 << plus;
    QTest::newRow("-90") << CMainWindow::Action_RotateMinus90 << minus;
}

void TestMainWindowCamera::rotate90()
{
    QFETCH(CMainWindow::Action_e, action);
    QFETCH(QMatrix4x4, expected);
    MakeThreePanes();
    Pane(3)->ClickLink();
    SViewState state;
    state.view = FromRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    state.view.setColumn(3, QVector4D(2, 3, 4, 1));
    Pane(1)->SetCamera(state);
    // Pane 2 gets a camera of its own, yet both linked panes must receive the same matrix, which
    // is worked out from the active pane 1.
    Pane(2)->SetCamera(MainWindowCameraCamera(5.0));
    m_window->SlotViewerActivated(1);

    Trigger(action);
    for (const qint64 id : {1, 2}) {
        const QVector<SSentOperation> &sent = m_sent.at(Pane(id));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().op, int(CameraOperator_SetViewMatrix));
        // Compared with a tolerance, as the product is computed in floats. The message names the
        // pane, because the check runs in a loop.
        QVERIFY2(qFuzzyCompare(sent.first().record.matrix, expected), qPrintable(QString::number(id)));
    }
    QVERIFY(m_sent.at(Pane(3)).isEmpty());
}

void TestMainWindowCamera::rotate90RejectsInvalidDirection_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("0") << 0;
    QTest::newRow("2") << 2;
    // The argument is a direction of +1 or -1 and not an angle, so -90 has to be refused as well.
    QTest::newRow("-90") << -90;
}

void TestMainWindowCamera::rotate90RejectsInvalidDirection()
{
    QFETCH(int, direction);
    SCameraOperator operation;
    // The translation differs from both the identity and the view passed in, so writing either of
    // them to the operation would show.
    operation.matrix.translate(1.0f, 0.0f, 0.0f);
    const QMatrix4x4 before = operation.matrix;
    QTest::ignoreMessage(QtWarningMsg, "Invalid rotation direction. Must be +1 or -1.");
    RotateView90(operation, FromRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), direction);
    QCOMPARE(operation.matrix, before);
}

// The operators are written as plain enum values, so renumbering the enum breaks these rows. Zoom
// In and Zoom Out share operator 5 and differ in the sign of the steps. Reset View must send two
// operations in this order: 1, then the 6 that Zoom To Fit sends.
void TestMainWindowCamera::zoomFitAndReset_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    QTest::addColumn<QVector<int>>("ops");
    QTest::addColumn<double>("zoomSteps");
    QTest::newRow("Zoom In") << CMainWindow::Action_ZoomIn << QVector<int>{5} << 1.0;
    QTest::newRow("Zoom Out") << CMainWindow::Action_ZoomOut << QVector<int>{5} << -1.0;
    QTest::newRow("Zoom To Fit") << CMainWindow::Action_ZoomToFit << QVector<int>{6} << 1.0;
    QTest::newRow("Zoom To Selection") << CMainWindow::Action_ZoomToSelection << QVector<int>{7} << 1.0;
    QTest::newRow("Reset View") << CMainWindow::Action_ResetView << QVector<int>{1, 6} << 1.0;
}

void TestMainWindowCamera::zoomFitAndReset()
{
    QFETCH(CMainWindow::Action_e, action);
    QFETCH(QVector<int>, ops);
    QFETCH(double, zoomSteps);
    Trigger(action);
    QCOMPARE(Ops(1), ops);
    // A default-built record supplies the expected values of the fields that these commands must
    // leave alone.
    const SCameraOperator defaults;
    for (const SSentOperation &sent : m_sent.at(Pane(1))) {
        // Only the zoom steps, or the matrix of the Z-positive view, are set;
        // the latter is the identity.
        QCOMPARE(sent.record.zoomSteps, zoomSteps);
        QCOMPARE(sent.record.matrix, QMatrix4x4());
        QCOMPARE(sent.record.panX, defaults.panX);
        QCOMPARE(sent.record.angle, defaults.angle);
        QCOMPARE(sent.record.zoomPoint, defaults.zoomPoint);
        QCOMPARE(sent.record.zoomRect, defaults.zoomRect);
    }
}

void TestMainWindowCamera::targets_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<QVector<qint64>>("moved");
    // Panes 1 and 2 are linked, pane 3 is not; Action_Count stands for
    // loading camera slot 1.
    const QVector<QPair<QByteArray, CMainWindow::Action_e>> actions{
        {"align", CMainWindow::Action_AlignYNegative},
        {"zoom", CMainWindow::Action_ZoomIn},
        {"fit", CMainWindow::Action_ZoomToFit},
        {"rotate", CMainWindow::Action_RotatePlus90},
        {"camera load", CMainWindow::Action_Count}};
    for (const auto &action : actions) {
        QTest::newRow(QByteArray(action.first + ", unlinked active").constData())
            << action.second << qint64(3) << QVector<qint64>{3};
        QTest::newRow(QByteArray(action.first + ", linked active").constData())
            << action.second << qint64(2) << QVector<qint64>{1, 2};
    }
}

// A command given to an unlinked active pane stays there, while one given to a linked pane reaches
// the whole linked group. With pane 2 active, panes 1 and 2 must move and pane 3 must not.
void TestMainWindowCamera::targets()
{
    QFETCH(CMainWindow::Action_e, action);
    QFETCH(qint64, active);
    QFETCH(QVector<qint64>, moved);
    MakeThreePanes();
    Pane(3)->ClickLink();
    m_window->SlotViewerActivated(active);
    // Action_Count names no action, so it must not reach Trigger(). The pane's camera goes into
    // the first slot and is loaded back.
    if (action == CMainWindow::Action_Count) {
        Pane(active)->SetCamera(MainWindowCameraCamera(7.0));
        m_window->GetCameraSaveActions().at(0)->trigger();
        m_window->GetCameraLoadActions().at(0)->trigger();
    } else {
        Trigger(action);
    }
    for (qint64 id = 1; id <= 3; ++id) {
        const bool expected = moved.contains(id);
        if (action == CMainWindow::Action_Count) {
            // A load leaves one entry, -1, in the fits of each pane it reaches, and none
            // elsewhere. With pane 2 active, the state check matters for pane 1, since pane 2 had
            // that camera already.
            QCOMPARE(Pane(id)->fits, expected ? QVector<qint64>{-1} : QVector<qint64>());
            if (expected)
                QCOMPARE(Pane(id)->GetViewState(), MainWindowCameraCamera(7.0));
        } else {
            QCOMPARE(m_sent.at(Pane(id)).isEmpty(), !expected);
        }
    }
}

void TestMainWindowCamera::commandsNeedActivePane_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    for (const CMainWindow::Action_e action :
         {CMainWindow::Action_AlignXPositive, CMainWindow::Action_RotatePlus90, CMainWindow::Action_RotateMinus90,
          CMainWindow::Action_ResetView, CMainWindow::Action_ZoomIn, CMainWindow::Action_ZoomToFit,
          CMainWindow::Action_ZoomToSelection})
        QTest::newRow(QByteArray::number(int(action)).constData()) << action;
}

void TestMainWindowCamera::commandsNeedActivePane()
{
    QFETCH(CMainWindow::Action_e, action);
    // The window's active pane id names no 3-D pane any more.
    Pane(1)->SetPaneId(9);
    m_window->GetAction(action)->trigger();
    m_window->GetCameraSaveActions().at(1)->trigger();
    // Pane(1) would find nothing after the change of id, so the pane is taken from the window's
    // list. Its record is still there under the same pointer.
    QVERIFY(m_sent.at(AsRecording(m_window->GetOglViewers().first())).isEmpty());
    // With no active pane there was no camera to save, so the slot stays empty and its load action
    // disabled.
    QVERIFY(!m_window->GetCameraLoadActions().at(1)->isEnabled());
}

// The window passes a pane's own camera change on to the rest of its linked group, with the record
// unaltered. The sender must not get its change back, and the unlinked pane 3 must not hear of it.
void TestMainWindowCamera::paneCameraChangeReachesOtherLinkedPanes()
{
    MakeThreePanes();
    Pane(3)->ClickLink();
    SCameraOperator record;
    record.panX = 0.25;
    emit Pane(1)->SignalCameraChangeOut(1, CameraOperator_Pan, record);
    QVERIFY(m_sent.at(Pane(1)).isEmpty());
    QVERIFY(m_sent.at(Pane(3)).isEmpty());
    QCOMPARE(Ops(2), QVector<int>{int(CameraOperator_Pan)});
    QCOMPARE(m_sent.at(Pane(2)).first().record.panX, 0.25);
}

void TestMainWindowCamera::cameraSlots()
{
    MakeThreePanes();
    // Every pane unlinked: a load reaches the active pane only.
    for (qint64 id = 1; id <= 3; ++id)
        Pane(id)->ClickLink();
    const QVector<QAction *> &saves = m_window->GetCameraSaveActions();
    const QVector<QAction *> &loads = m_window->GetCameraLoadActions();
    QCOMPARE(saves.size(), 4);
    QCOMPARE(loads.size(), 4);

    // A load action stays disabled until its slot holds a camera.
    for (QAction *load : loads)
        QVERIFY(!load->isEnabled());

    Pane(1)->SetCamera(MainWindowCameraCamera(3.0));
    m_window->SlotViewerActivated(1);
    saves.at(2)->trigger();
    QVERIFY(loads.at(2)->isEnabled());
    // Saving to the third slot must not enable the others.
    for (const int other : {0, 1, 3})
        QVERIFY(!loads.at(other)->isEnabled());

    // The slot keeps its state when the pane's camera moves on.
    Pane(1)->SetCamera(MainWindowCameraCamera(4.0));
    m_window->SlotViewerActivated(2);
    loads.at(2)->trigger();
    // 3.0 and not 4.0: the slot holds the camera as it was when saved, not a link to pane 1.
    QCOMPARE(Pane(2)->GetViewState(), MainWindowCameraCamera(3.0));
    QCOMPARE(Pane(2)->fits, QVector<qint64>{-1});
    QCOMPARE(Pane(1)->GetViewState(), MainWindowCameraCamera(4.0));
    QVERIFY(Pane(3)->fits.isEmpty());

    // A slot's trigger that comes from no camera action does nothing.
    m_window->SlotLoadCamera();
    QCOMPARE(Pane(2)->fits, QVector<qint64>{-1});
}

void TestMainWindowCamera::cameraSlotShortcuts()
{
    // The shortcuts live while a visible bar carries the actions.
    QToolBar bar;
    m_window->addToolBar(&bar);
    bar.addActions(QList<QAction *>::fromVector(m_window->GetCameraSaveActions()));
    bar.addActions(QList<QAction *>::fromVector(m_window->GetCameraLoadActions()));
    // Qt serves window shortcuts only in the active window, so the test waits up to 60 seconds for
    // activation before it sends keys.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), 60000));

    Pane(1)->SetCamera(MainWindowCameraCamera(2.0));
    // Slot 3 is still empty, so its load action is disabled and the key must leave the pane alone.
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::AltModifier);
    QVERIFY(Pane(1)->fits.isEmpty());

    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
    QVERIFY(m_window->GetCameraLoadActions().at(1)->isEnabled());
    QVERIFY(!m_window->GetCameraLoadActions().at(2)->isEnabled());
    // The camera is moved away first, so that the return to 2.0 can only come from the load.
    Pane(1)->SetCamera(MainWindowCameraCamera(6.0));
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::AltModifier);
    QCOMPARE(Pane(1)->GetViewState(), MainWindowCameraCamera(2.0));
    QCOMPARE(Pane(1)->fits, QVector<qint64>{-1});
    // Takes the bar out of the layout without deleting it. The bar is a local object that ends
    // here, while the window lives on until cleanup().
    m_window->removeToolBar(&bar);
}

void TestMainWindowCamera::zoomBox()
{
    MakeThreePanes();
    m_window->SlotViewerActivated(2);
    QAction *zoomBox = m_window->GetZoomBoxAction();
    zoomBox->trigger();
    QVERIFY(zoomBox->isChecked());
    // The mode goes to the active pane alone, even though all three panes are linked.
    QCOMPARE(Pane(2)->GetMouseMode(), OglMouseMode_ZoomBox);
    QCOMPARE(Pane(1)->GetMouseMode(), OglMouseMode_Normal);
    zoomBox->trigger();
    QCOMPARE(Pane(2)->GetMouseMode(), OglMouseMode_Normal);

    // The pane leaves the mode on its own (a finished box): the action follows.
    zoomBox->trigger();
    // The pane's mode is changed before the change is announced, since the window looks at the
    // mode when it hears the announcement.
    emit Pane(2)->SignalModeIn(OglMouseMode_Normal);
    emit Pane(2)->SignalModeOut(OglMouseMode_Normal);
    QVERIFY(!zoomBox->isChecked());
    // The argument is not what counts: the active pane's mode is.
    emit Pane(1)->SignalModeOut(OglMouseMode_ZoomBox);
    QVERIFY(!zoomBox->isChecked());
}

// "stored" tells whether the key must be present afterwards. The value 1 is the default, so
// choosing Always has to leave the key absent.
void TestMainWindowCamera::rotationAxisVisibility_data()
{
    QTest::addColumn<CMainWindow::Action_e>("action");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("Hide") << CMainWindow::Action_RotationAxisHide << true << 0;
    QTest::newRow("Always") << CMainWindow::Action_RotationAxisAlways << false << 1;
    QTest::newRow("On Rotation") << CMainWindow::Action_RotationAxisOnRotation << true << 2;
}

void TestMainWindowCamera::rotationAxisVisibility()
{
    QFETCH(CMainWindow::Action_e, action);
    QFETCH(bool, stored);
    QFETCH(int, value);
    MakeThreePanes();
    CPreferences *preferences = CPreferences::Instance();
    // Start from another value than the one chosen.
    preferences->SetInt64(kAxisKey, value == 0 ? 2 : 0, 1);
    preferences->ApplyDisplayPreferences();
    QVector<int> redraws;
    for (qint64 id = 1; id <= 3; ++id)
        redraws.append(Pane(id)->immediateRedraws + Pane(id)->scheduledRedraws);

    Trigger(action);
    // A key that is absent reads as the default given.
    QCOMPARE(preferences->GetInt64(kAxisKey, -7) != -7, stored);
    QCOMPARE(preferences->GetInt64(kAxisKey, 1), qint64(value));
    QCOMPARE(preferences->GetRotationAxisVisibility(), value);
    for (qint64 id = 1; id <= 3; ++id)
        QVERIFY(Pane(id)->immediateRedraws + Pane(id)->scheduledRedraws > redraws.at(int(id - 1)));
    QVERIFY(!WindowSettings().contains(QStringLiteral("data")));
}

// Default View puts docks and toolbars back in their places but keeps what is open or closed. One
// dock is moved, one is floated and one is left closed to show both halves of that rule.
void TestMainWindowCamera::defaultView()
{
    CDockWidget *moved = m_window->GetMainDock(CMainWindow::Dock_Translate);
    CDockWidget *floated = m_window->GetMainDock(CMainWindow::Dock_Scale);
    CDockWidget *closed = m_window->GetMainDock(CMainWindow::Dock_Rotate);
    QToolBar *toolBar = m_module->toolBar;
    QCOMPARE(m_window->dockWidgetArea(moved), Qt::RightDockWidgetArea);
    QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);

    m_window->addDockWidget(Qt::LeftDockWidgetArea, moved);
    moved->show();
    floated->show();
    floated->setFloating(true);
    m_window->addToolBar(Qt::BottomToolBarArea, toolBar);
    QCOMPARE(m_window->dockWidgetArea(moved), Qt::LeftDockWidgetArea);

    m_window->GetAction(CMainWindow::Action_DefaultView)->trigger();
    QCOMPARE(m_window->dockWidgetArea(moved), Qt::RightDockWidgetArea);
    QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);
    QVERIFY(!floated->isFloating());
    QVERIFY(moved->isVisible());
    QVERIFY(floated->isVisible());
    QVERIFY(!closed->isVisible());
}

void TestMainWindowCamera::picksReachLatestReceiver()
{
    CPlainReceiver first;
    CPlainReceiver second;
    CRecordingPane *pane = Pane(1);

    // Nobody waits: the pick is dropped and the mode stays.
    emit pane->SignalPointSelected(DVector3D(1.0, 0.0, 0.0), IVector3D());
    QCOMPARE(pane->GetMouseMode(), OglMouseMode_Normal);

    m_window->SlotMouseClickReceiver(&first);
    QCOMPARE(pane->GetMouseMode(), OglMouseMode_PointPick);
    m_window->SlotMouseClickReceiver(&second);
    emit pane->SignalPointSelected(DVector3D(2.0, 0.0, 0.0), IVector3D());
    // A pick does not use up the receiver: point picking stays on until the receiver is replaced
    // or withdrawn.
    emit pane->SignalPointSelected(DVector3D(3.0, 0.0, 0.0), IVector3D());
    QCOMPARE(first.picks, QVector<double>());
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(second.picks, (QVector<double>{2.0, 3.0}));

    // A null receiver ends point picking. It also has to come before the local receivers go out of
    // scope, as they are no QObjects and cannot announce their end.
    m_window->SlotMouseClickReceiver(nullptr);
    QCOMPARE(pane->GetMouseMode(), OglMouseMode_Normal);
    emit pane->SignalPointSelected(DVector3D(4.0, 0.0, 0.0), IVector3D());
    QCOMPARE(second.picks, (QVector<double>{2.0, 3.0}));
}

void TestMainWindowCamera::destroyedReceiverGetsNoPick_data()
{
    QTest::addColumn<bool>("dock");
    QTest::newRow("dock") << true;
    QTest::newRow("object") << false;
}

// A receiver may be deleted while it still waits for picks, either as a dock that asked by signal
// or as a plain QObject handed to the slot. Later picks must then be dropped and the pane must be
// back in its normal mode.
void TestMainWindowCamera::destroyedReceiverGetsNoPick()
{
    QFETCH(bool, dock);
    QVector<double> picks;
    CRecordingPane *pane = Pane(1);
    if (dock) {
        auto *picking = new CPickingDock(&picks);
        // As the window connects the docks it registers.
        QVERIFY(ConnectDock(picking, m_window.get(), nullptr));
        picking->AskForPicks();
        QCOMPARE(pane->GetMouseMode(), OglMouseMode_PointPick);
        emit pane->SignalPointSelected(DVector3D(1.0, 0.0, 0.0), IVector3D());
        // Deleted directly and not with deleteLater(), so that it is already gone when the next
        // pick is sent.
        delete picking;
    } else {
        auto *receiver = new CObjectReceiver(&picks);
        m_window->SlotMouseClickReceiver(receiver);
        emit pane->SignalPointSelected(DVector3D(1.0, 0.0, 0.0), IVector3D());
        delete receiver;
    }
    QCOMPARE(picks, QVector<double>{1.0});

    // Reaching freed memory here is what the sanitizer build would catch.
    emit pane->SignalPointSelected(DVector3D(2.0, 0.0, 0.0), IVector3D());
    QCOMPARE(picks, QVector<double>{1.0});
    QCOMPARE(pane->GetMouseMode(), OglMouseMode_Normal);

    // The next receiver is served as usual.
    CPlainReceiver next;
    m_window->SlotMouseClickReceiver(&next);
    emit pane->SignalPointSelected(DVector3D(3.0, 0.0, 0.0), IVector3D());
    QCOMPARE(next.picks, QVector<double>{3.0});
    // Withdrawn before the local receiver ends, because the window itself lives on until
    // cleanup().
    m_window->SlotMouseClickReceiver(nullptr);
}

void TestMainWindowCamera::contextMenu_data()
{
    QTest::addColumn<int>("moduleId");
    QTest::addColumn<QString>("entries");
    const QString common = QStringLiteral("Display||Align||Transform||Show / Hide Legend");
    QTest::newRow("module entries") << 2 << QStringLiteral("Solve|Monitor||") + common;
    QTest::newRow("module not registered") << 5 << common;
    // -1 makes the test add no simulation at all, so there is no module to ask for entries.
    QTest::newRow("no simulation") << -1 << common;
}

void TestMainWindowCamera::contextMenu()
{
    QFETCH(int, moduleId);
    QFETCH(QString, entries);
    qint64 simulationId = -1;
    if (moduleId >= 0) {
        CSimulationManager *simulations = CSimulationManager::Instance();
        // The simulation is put into viewer 1 and made active there, which ties it to the pane
        // whose menu is opened.
        simulationId = simulations->AddSimulation(new CFakeSimulation(QStringLiteral("wing"), moduleId), 1);
        simulations->SetActiveSimulation(1, simulationId);
    }
    // The module serves all the tests, so the answer of an earlier row has to be wiped.
    m_module->askedFor = -2;
    QMenu *alignMenu = nullptr;
    QPointer<QMenu> shown;
    // Queued before the signal, as the menu runs while the signal is being emitted. The script
    // notes the menu and its Align submenu, and returning null means that no entry was chosen.
    m_runner.QueueMenu([&](QMenu &menu) -> QAction * {
        shown = &menu;
        for (QAction *action : menu.actions()) {
            if (action->text() == QStringLiteral("Align"))
                alignMenu = action->menu();
        }
        return nullptr;
    });
    emit Pane(1)->SignalPopupMenu();

    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("menu: ") + entries);
    // Only the row with module 2 asks the module, and with the id just added. For 5 and -1 the
    // mark of -2 must remain.
    QCOMPARE(m_module->askedFor, moduleId == 2 ? simulationId : qint64(-2));
    QVERIFY(alignMenu);
    // The same action object, not a copy: the submenu is the window's own and shares its enabled
    // state and connections.
    QCOMPARE(alignMenu->actions().first(), m_window->GetAction(CMainWindow::Action_AlignXPositive));
    // The menu is gone once it has run; the window's own menus live on.
    QVERIFY(!shown);
    QCOMPARE(alignMenu->actions().first()->text(), QStringLiteral("X Positive"));
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included below it
// because classes with Q_OBJECT are declared in this source file itself.
QTEST_MAIN(TestMainWindowCamera)
#include "tst_mainwindowcamera.moc"
