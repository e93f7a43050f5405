// A 3D pane on a real display: its headline's words, the split requests, the
// analysis menu, the link gate between panes, expanding, the saved camera as
// JSON and bytes, and a grabbed frame with the headline over the scene.

#include "gltestsupport.h"
#include "squaredrawable.h"
#include "viewdoubles.h"

#include "core/services/preferences.h"
#include "view/oglviewer.h"
#include "view/opengldrawer.h"

#include <QAbstractButton>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace
{
// Drives COglViewer panes the way a user or the main window would: by clicking the form's buttons,
// triggering its menu actions and emitting the view's signals, then reading spies, the headline's
// widgets and the camera of the COpenGLDrawer inside. Requests such as splitting, expanding and
// closing leave the pane as signals carrying its id, so the tests play the part that receives
// them. The JSON and byte tests pass the camera and the rotation point from one pane to another.
// Shader programs, preferences and the simulation manager are process-wide; initTestCase sets up
// the first two before a pane is made.
constexpr int kTimeoutMs = 60000;
constexpr qint64 kGlOglViewerViewer = 41;

// Expected matrices come from this same call with the same angle, in degrees, so they match
// exactly and need no tolerance.
QMatrix4x4 Turned(float angle)
{
    QMatrix4x4 matrix;
    matrix.rotate(angle, 0.0f, 1.0f, 0.0f);
    return matrix;
}
} // namespace

class TestGlOglViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headlineWordsAndState();
    void tips_data();
    void tips();
    void splitSlots_data();
    void splitSlots();
    void analysisActionsGiveTheirType();
    void analysisMenusGroupTypesByKind();
    void timeHistoryFollowsTimeSteps();
    void linkGatesBothDirections();
    void expandTwiceRestores();
    void activeLook();
    void jsonRotationPoint_data();
    void jsonRotationPoint();
    void jsonRoundTrip();
    void stateRoundTrip();
    void grabbedPaneShowsHeadlineOverScene();
};

void TestGlOglViewer::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    // The spies keep the split arguments only once their types are known.
    qRegisterMetaType<Qt::Orientation>();
    qRegisterMetaType<ViewSplit_e>();
    CShaderManager::Instance()->CreatePrograms();
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestGlOglViewer::headlineWordsAndState()
{
    // The first three arguments are the viewer id, the pane id that its signals carry, and the
    // number shown in the headline.
    COglViewer pane(kGlOglViewerViewer, 3, 12, true, 0);
    QCOMPARE(pane.objectName(), QStringLiteral("COglViewer"));
    QCOMPARE(pane.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(pane.Form().m_pViewName->text(), QStringLiteral("12"));
    QVERIFY(pane.IsLinked());
    QVERIFY(!pane.IsExpanded());
    QCOMPARE(pane.GetViewerType(), 0);
    QCOMPARE(pane.GetView()->GetViewerId(), kGlOglViewerViewer);
    // A new pane's view counts as active before SetActive is ever called.
    QVERIFY(pane.GetView()->IsActive());
    pane.SetViewNumber(7);
    QCOMPARE(pane.Form().m_pViewName->text(), QStringLiteral("7"));
    pane.SetViewerId(kGlOglViewerViewer + 1);
    QCOMPARE(pane.GetView()->GetViewerId(), kGlOglViewerViewer + 1);
    // Copy, Instance, Empty and the two kind submenus in each split menu.
    const QList<QAction *> actions = pane.GetHorizontalSplitMenu()->actions();
    QCOMPARE(actions.size(), 5);
    // The menu runs Empty, Instance, Copy, against the order of the kind numbers 0 to 2 that
    // splitSlots_data gives them.
    QCOMPARE(actions.at(0), pane.Form().actionHEmpty);
    QCOMPARE(actions.at(1), pane.Form().actionHInstance);
    QCOMPARE(actions.at(2), pane.Form().actionHCopy);
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Table"));
    QCOMPARE(actions.at(4)->text(), QStringLiteral("Plot"));
    QCOMPARE(actions.at(4)->menu()->actions().size(), 3);
    QCOMPARE(pane.Form().m_pSplitHB->menu(), pane.GetHorizontalSplitMenu());
    QCOMPARE(pane.Form().m_pSplitVB->menu(), pane.GetVerticalSplitMenu());
}

void TestGlOglViewer::tips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");
    QTest::newRow("split v") << "m_pSplitVB" << "Split vertically" << "Split window vertically";
    QTest::newRow("split h") << "m_pSplitHB" << "Split horizontally" << "Split window horizontally";
    // Texts are compared character by character, so the blank at the end of "Link window " counts.
    QTest::newRow("link") << "m_pLinkViewB" << "Link window "
                          << "Link window view transformation and transient data display between all linked "
                             "windows";
    QTest::newRow("expand") << "m_pExpandViewB" << "Maximize" << "Maximze window";
    QTest::newRow("close") << "m_pCloseViewB" << "Close" << "Close window";
    QTest::newRow("marker") << "m_pActiveWindowMarker" << "Active Window" << "";
}

void TestGlOglViewer::tips()
{
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);
    COglViewer pane(kGlOglViewerViewer, 1, 1, false, 0);
    auto *widget = pane.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), toolTip);
    QCOMPARE(widget->statusTip(), statusTip);
    // Buttons show no text and are 24 pixels square. For a widget that is no button the cast gives
    // null and the tips are all that is checked.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->size(), QSize(24, 24));
    }
}

void TestGlOglViewer::splitSlots_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("kind");
    // Orientation and kind are written as plain numbers, 1 and 2 being Qt::Horizontal and
    // Qt::Vertical, so reordering ViewSplit_e makes a row fail.
    QTest::newRow("h copy") << "actionHCopy" << 1 << 0;
    QTest::newRow("h instance") << "actionHInstance" << 1 << 1;
    QTest::newRow("h empty") << "actionHEmpty" << 1 << 2;
    QTest::newRow("h plotter") << "actionHPlotter" << 1 << 3;
    QTest::newRow("v copy") << "actionVCopy" << 2 << 0;
    QTest::newRow("v instance") << "actionVInstance" << 2 << 1;
    QTest::newRow("v empty") << "actionVEmpty" << 2 << 2;
    QTest::newRow("v plotter") << "actionVPlotter" << 2 << 3;
}

void TestGlOglViewer::splitSlots()
{
    QFETCH(QString, action);
    QFETCH(int, orientation);
    QFETCH(int, kind);
    COglViewer pane(kGlOglViewerViewer, 9, 1, false, 0);
    // SignalSplit carries pane id, orientation, kind and analysis type. It is emitted during
    // trigger(), so the spy can be read straight away without an event loop.
    QSignalSpy spy(&pane, &COglViewer::SignalSplit);
    // Triggering the action reaches the slot connected by its name.
    pane.findChild<QAction *>(action)->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), 9LL);
    QCOMPARE(int(spy.at(0).at(1).value<Qt::Orientation>()), orientation);
    QCOMPARE(int(spy.at(0).at(2).value<ViewSplit_e>()), kind);
    QCOMPARE(spy.at(0).at(3).toLongLong(), 0LL);
}

void TestGlOglViewer::analysisActionsGiveTheirType()
{
    COglViewer pane(kGlOglViewerViewer, 4, 1, false, 0);
    QCOMPARE(pane.GetHorizontalAnalysisActions().size(), 8);
    QCOMPARE(pane.GetVerticalAnalysisActions().size(), 8);
    QSignalSpy spy(&pane, &COglViewer::SignalSplit);
    // An action's place in the list is its type: the one at 4 sends 4, the one at 2 sends 2. The
    // kind, 3, is the same as the plotter actions send.
    pane.GetHorizontalAnalysisActions().at(4)->trigger();
    pane.GetVerticalAnalysisActions().at(2)->trigger();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(int(spy.at(0).at(1).value<Qt::Orientation>()), 1);
    QCOMPARE(int(spy.at(0).at(2).value<ViewSplit_e>()), 3);
    QCOMPARE(spy.at(0).at(3).toLongLong(), 4LL);
    QCOMPARE(int(spy.at(1).at(1).value<Qt::Orientation>()), 2);
    QCOMPARE(spy.at(1).at(3).toLongLong(), 2LL);
    QCOMPARE(pane.GetHorizontalAnalysisActions().at(6)->text(), QStringLiteral("Time History"));
}

void TestGlOglViewer::analysisMenusGroupTypesByKind()
{
    COglViewer pane(kGlOglViewerViewer, 4, 1, false, 0);
    // Types 0-3 and 7 are tables, 4-6 plots: each sits in its kind's submenu.
    const QVector<QString> kinds = {"Table", "Table", "Table", "Table", "Plot", "Plot", "Plot", "Table"};
    const QList<QAction *> actions = pane.GetHorizontalAnalysisActions();
    QCOMPARE(actions.size(), kinds.size());
    for (int type = 0; type < actions.size(); ++type) {
        // associatedWidgets lists the widgets an action has been added to, so exactly one holder
        // means the type sits in a submenu and not in the split menu as well.
        const QList<QWidget *> holders = actions.at(type)->associatedWidgets();
        QCOMPARE(holders.size(), 1);
        auto *submenu = qobject_cast<QMenu *>(holders.first());
        QVERIFY(submenu);
        QCOMPARE(submenu->title(), kinds.at(type));
    }
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Force / Moment Integration"));
    QCOMPARE(actions.at(7)->text(), QStringLiteral("Work Table"));
}

void TestGlOglViewer::timeHistoryFollowsTimeSteps()
{
    CViewScene scene(kGlOglViewerViewer);
    const qint64 simulationId = scene.AddSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    CSimulationManager::Instance()->SetActiveSimulation(kGlOglViewerViewer, simulationId);
    // One step is no history: the action stays off until there are two.
    simulation->AddTimeStep(0.0, 0);
    COglViewer pane(kGlOglViewerViewer, 5, 1, false, 0);
    QAction *horizontal = pane.GetHorizontalAnalysisActions().at(6);
    QAction *vertical = pane.GetVerticalAnalysisActions().at(6);
    // Emitting aboutToShow runs what opening the menu would run, without a popup on the display.
    // Either menu's signal updates both lists: the horizontal one's here, the vertical one's
    // further down.
    emit pane.GetHorizontalSplitMenu()->aboutToShow();
    QVERIFY(!horizontal->isEnabled());
    QVERIFY(!vertical->isEnabled());
    QVERIFY(pane.GetHorizontalAnalysisActions().at(5)->isEnabled());
    simulation->AddTimeStep(1.0, 0);
    // Adding a step changes nothing by itself; the actions are brought up to date only when a menu
    // is about to open.
    QVERIFY(!horizontal->isEnabled());
    emit pane.GetVerticalSplitMenu()->aboutToShow();
    QVERIFY(horizontal->isEnabled());
    QVERIFY(vertical->isEnabled());
}

void TestGlOglViewer::linkGatesBothDirections()
{
    COglViewer first(kGlOglViewerViewer, 1, 1, true, 0);
    // A different viewer id, so the link is seen to work between panes of different viewers. Both
    // panes start linked, although one is given true and the other false as fourth argument.
    COglViewer second(kGlOglViewerViewer + 5, 2, 2, false, 0);
    for (COglViewer *pane : {&first, &second}) {
        pane->resize(200, 200);
        pane->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&second, kTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return second.GetView()->GetCamera().GetWidgetWidth() > 0; }, kTimeoutMs));
    // What the main window does: pass an outgoing operation on to every
    // other linked pane.
    const QList<COglViewer *> panes = {&first, &second};
    for (COglViewer *pane : panes) {
        connect(pane, &COglViewer::SignalCameraChangeOut, this,
                [panes](qint64 from, CameraOperator_e op, SCameraOperator record) {
                    // Skipping the sender's id keeps an operation from coming back to the pane it
                    // left. The list is captured by value; it holds plain pointers, and both panes
                    // live to the end of the test.
                    for (COglViewer *other : panes) {
                        if (other->GetPaneId() != from && other->IsLinked())
                            emit other->SignalCameraChangeIn(op, record);
                    }
                });
    }
    SCameraOperator record;
    record.matrix = Turned(30.0f);
    // Emitting the view's own signal takes the place of a mouse drag. The calls from pane to pane
    // are direct, so the other camera can be checked on the next line.
    emit first.GetView()->SignalCameraChange(CameraOperator_SetViewMatrix, record);
    QCOMPARE(second.GetView()->GetCamera().GetViewMatrix(), Turned(30.0f));

    // Unlinking the sender keeps its operations to itself.
    first.Form().m_pLinkViewB->click();
    QVERIFY(!first.IsLinked());
    // A new angle, so that a leak would show against the 30 degrees the second camera holds.
    record.matrix = Turned(50.0f);
    QSignalSpy out(&first, &COglViewer::SignalCameraChangeOut);
    emit first.GetView()->SignalCameraChange(CameraOperator_SetViewMatrix, record);
    QCOMPARE(out.count(), 0);
    QCOMPARE(second.GetView()->GetCamera().GetViewMatrix(), Turned(30.0f));
    // ...and it no longer receives those of the others.
    const QMatrix4x4 before = first.GetView()->GetCamera().GetViewMatrix();
    emit second.GetView()->SignalCameraChange(CameraOperator_SetViewMatrix, record);
    QCOMPARE(first.GetView()->GetCamera().GetViewMatrix(), before);
    // The button's icon follows the link state; a second click links again.
    QCOMPARE(first.Form().m_pLinkViewB->property("iconName").toString(), QStringLiteral("unlink"));
    first.Form().m_pLinkViewB->click();
    QCOMPARE(first.Form().m_pLinkViewB->property("iconName").toString(), QStringLiteral("link"));
}

void TestGlOglViewer::expandTwiceRestores()
{
    COglViewer pane(kGlOglViewerViewer, 6, 1, false, 0);
    QSignalSpy spy(&pane, &COglViewer::SignalExpand);
    QSignalSpy closed(&pane, &COglViewer::SignalClose);
    pane.Form().m_pExpandViewB->click();
    // The icon names what the next click would do, and SignalExpand carries the state just
    // entered: true, then false.
    QCOMPARE(pane.Form().m_pExpandViewB->property("iconName").toString(), QStringLiteral("collapsewindow"));
    pane.Form().m_pExpandViewB->click();
    QCOMPARE(pane.Form().m_pExpandViewB->property("iconName").toString(), QStringLiteral("expandwindow"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(spy.at(1).at(1).toBool(), false);
    QCOMPARE(spy.at(1).at(0).toLongLong(), 6LL);
    pane.Form().m_pCloseViewB->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toLongLong(), 6LL);
}

void TestGlOglViewer::activeLook()
{
    COglViewer pane(kGlOglViewerViewer, 8, 1, false, 0);
    QSignalSpy activated(&pane, &COglViewer::SignalActivated);
    QCOMPARE(pane.Form().m_pFrame->lineWidth(), 0);
    // isHidden rather than isVisible: the pane is never shown, so every child would count as not
    // visible whatever its own flag.
    QVERIFY(pane.Form().m_pActiveWindowMarker->isHidden());
    QCOMPARE(pane.Form().m_pHeadlineFrame->styleSheet(), COglViewer::InactiveStyleSheet());
    // With the second argument true the frame and the headline take the active look, but the
    // marker stays hidden and the view inactive. With false the marker appears and the view
    // becomes active too.
    pane.SetActive(true, true);
    QCOMPARE(pane.Form().m_pFrame->lineWidth(), 3);
    QCOMPARE(pane.Form().m_pHeadlineFrame->styleSheet(), COglViewer::ActiveStyleSheet());
    QVERIFY(pane.Form().m_pActiveWindowMarker->isHidden());
    QVERIFY(!pane.GetView()->IsActive());
    pane.SetActive(true, false);
    QVERIFY(!pane.Form().m_pActiveWindowMarker->isHidden());
    QVERIFY(pane.GetView()->IsActive());
    // The view's signal has no arguments; the pane sends its own one on with its pane id added.
    emit pane.GetView()->SignalActivated();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toLongLong(), 8LL);
}

void TestGlOglViewer::jsonRotationPoint_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<DVector3D>("expected");
    // A missing key keeps the point the view had; an array with fewer than three numbers gives the
    // origin, not a mix of 1, 2 and the old 6.
    QTest::newRow("missing") << QJsonObject() << DVector3D(4, 5, 6);
    QTest::newRow("short") << QJsonObject{{"rotationPoint", QJsonArray{1, 2}}} << DVector3D(0, 0, 0);
    QTest::newRow("full") << QJsonObject{{"rotationPoint", QJsonArray{1, 2, 3}}} << DVector3D(1, 2, 3);
}

void TestGlOglViewer::jsonRotationPoint()
{
    QFETCH(QJsonObject, json);
    QFETCH(DVector3D, expected);
    COglViewer pane(kGlOglViewerViewer, 1, 1, false, 0);
    pane.GetView()->RestoreRotationPoint(DVector3D(4, 5, 6));
    // The stamp is read after the start value is set; loading may change the point but not the
    // stamp.
    const qint64 stamp = pane.GetView()->GetRotationPointStamp();
    QVERIFY(pane.LoadViewFromJson(json));
    QCOMPARE(pane.GetView()->GetRotationPoint(), expected);
    QCOMPARE(pane.GetView()->GetRotationPointStamp(), stamp);
}

void TestGlOglViewer::jsonRoundTrip()
{
    COglViewer source(kGlOglViewerViewer, 1, 1, false, 0);
    COglViewer target(kGlOglViewerViewer, 2, 2, false, 0);
    for (COglViewer *pane : {&source, &target}) {
        // Equal sizes, so the window needs no refitting between the panes. The wait for a camera
        // size matters too, because a state set earlier would only be held back.
        pane->resize(300, 200);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane, kTimeoutMs));
        QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->GetCamera().GetWidgetWidth() > 0; }, kTimeoutMs));
    }
    // Starting from the pane's own state keeps rect and size valid for this widget; only the view
    // and the centre change.
    SViewState state = source.GetViewState();
    state.view = Turned(40.0f);
    state.centre = QPointF(1.5, -0.5);
    source.SetViewState(state, -1);
    source.GetView()->SetRotationPoint(DVector3D(7, 8, 9));
    const QJsonObject json = source.SaveViewToJson();
    QVERIFY(json.value("camera").isObject());
    QCOMPARE(json.value("rotationPoint").toArray(), (QJsonArray{7.0, 8.0, 9.0}));
    QVERIFY(target.LoadViewFromJson(json));
    QCOMPARE(target.GetView()->GetCamera().GetViewMatrix(), Turned(40.0f));
    QCOMPARE(target.GetView()->GetCamera().GetWindow().Centre(), QPointF(1.5, -0.5));
    QCOMPARE(target.GetView()->GetRotationPoint(), DVector3D(7, 8, 9));
}

void TestGlOglViewer::stateRoundTrip()
{
    COglViewer source(kGlOglViewerViewer, 1, 1, false, 0);
    COglViewer target(kGlOglViewerViewer, 2, 2, false, 0);
    for (COglViewer *pane : {&source, &target}) {
        pane->resize(300, 200);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane, kTimeoutMs));
        QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->GetCamera().GetWidgetWidth() > 0; }, kTimeoutMs));
    }
    SViewState state = source.GetViewState();
    state.view = Turned(-20.0f);
    source.SetViewState(state, -1);
    source.GetView()->SetRotationPoint(DVector3D(-1, 0.5, 2));
    const QByteArray bytes = source.SaveState();
    // A byte array holding the view state, then three doubles.
    QDataStream in(bytes);
    QByteArray viewBytes;
    double x = 0, y = 0, z = 0;
    in >> viewBytes >> x >> y >> z;
    // Status Ok rules out too few bytes and atEnd rules out any extra, which pins the layout.
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(x, -1.0);
    QCOMPARE(z, 2.0);
    // The view state has a stream of its own inside the byte array, so it can be read apart from
    // the point.
    QDataStream viewIn(viewBytes);
    SViewState read;
    viewIn >> read;
    QCOMPARE(read.view, Turned(-20.0f));

    QVERIFY(target.LoadState(bytes));
    QCOMPARE(target.GetView()->GetCamera().GetViewMatrix(), Turned(-20.0f));
    QCOMPARE(target.GetView()->GetRotationPoint(), DVector3D(-1, 0.5, 2));
    // Cut short: what is there is taken, the rest stays.
    QVERIFY(target.LoadState(bytes.left(bytes.size() - 8)));
    // Eight bytes are the last double, so x and y are read and z is missing; z keeps the 2 it had
    // from the full load.
    QCOMPARE(target.GetView()->GetRotationPoint(), DVector3D(-1, 0.5, 2));
    QVERIFY(target.LoadState(QByteArray()));
    QCOMPARE(target.GetView()->GetCamera().GetViewMatrix(), Turned(-20.0f));
}

void TestGlOglViewer::grabbedPaneShowsHeadlineOverScene()
{
    CViewScene scene(kGlOglViewerViewer);
    const qint64 simulation = scene.AddSimulation();
    CPreferences &preferences = *CPreferences::Instance();
    // The axes could cross the pixels probed below. The setting is process-wide, so it is put back
    // at the end.
    preferences.SetBool(QStringLiteral("Display.ShowAxes"), false, true);
    preferences.ApplyDisplayPreferences();
    COglViewer pane(kGlOglViewerViewer, 1, 1, true, 0);
    pane.resize(400, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane, kTimeoutMs));
    COpenGLDrawer *view = pane.GetView();
    QVERIFY(QTest::qWaitFor([view] { return view->GetCamera().GetWidgetWidth() > 0; }, kTimeoutMs));
    // The view fills the pane: the headline floats over it.
    QCOMPARE(view->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(pane.Form().m_pHeadlineFrame->geometry().topLeft(), QPoint(0, 0));
    QVERIFY(view->width() >= 390);
    // The drawable is made with the view's context current. Being declared after the scene and the
    // pane, it is destroyed before them, with the context made current again after the grab.
    view->makeCurrent();
    CSquareDrawable square("square", kGlOglViewerViewer, simulation, nullptr, QRectF(-0.5, -0.5, 1.0, 1.0), 0.0f,
                           QColor(0, 0, 255));
    view->SetViewState([&] {
        SViewState state = view->GetViewState();
        state.centre = QPointF(0.0, 0.0);
        // Four units across a view about 400 pixels wide make 100 pixels per unit, so the square
        // covers about 50 pixels on each side of the centre.
        state.size = QSizeF(4.0, 4.0);
        return state;
    }(), -1);
    const QImage frame = pane.grab().toImage();
    view->makeCurrent();
    const QPoint centre = view->mapTo(&pane, QPoint(view->width() / 2, view->height() / 2));
    QVERIFY(PixelIs(frame, centre.x(), centre.y(), QColor(0, 0, 255)));
    // The headline's blue gradient covers the view's top-left corner.
    const QPoint label = pane.Form().m_pViewName->mapTo(&pane, QPoint(1, 1));
    QVERIFY(frame.pixelColor(label) != frame.pixelColor(view->mapTo(&pane, QPoint(view->width() - 5, 5))));
    // A quarter of the width is one unit to the right, outside the square's half unit.
    QVERIFY(!PixelIs(frame, centre.x() + view->width() / 4, centre.y(), QColor(0, 0, 255)));
    preferences.SetBool(QStringLiteral("Display.ShowAxes"), true, true);
    preferences.ApplyDisplayPreferences();
}

VORNA_GL_TEST_MAIN(TestGlOglViewer)
#include "tst_gl_oglviewer.moc"
