// The chart view: what reaches its chart, wheel zoom about the cursor, pan
// with Shift and the left button beside the rubber band, the middle-button
// fit and the keys.

#include "scatterchartrig.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtCharts/QLogValueAxis>
#include <QtTest>

namespace
{
// Writes down every event its view hands it.
class CListeningChart : public CChart
{
public:
    // The answer to HandlesViewEvents() is fixed at construction, so a single class serves both
    // the chart that wants the view's events and the one that does not.
    explicit CListeningChart(bool listens)
        : m_listens(listens)
    {
    }
    // The handlers below record without looking at this answer. An entry in a chart that returns
    // false here therefore shows that the view forwarded an event without asking.
    bool HandlesViewEvents() const override { return m_listens; }
    void OnViewMousePress(QMouseEvent *) override { heard << QStringLiteral("press"); }
    void OnViewMouseDoubleClick(QMouseEvent *) override { heard << QStringLiteral("double"); }
    void OnViewMouseMove(QMouseEvent *) override { heard << QStringLiteral("move"); }
    void OnViewMouseRelease(QMouseEvent *) override { heard << QStringLiteral("release"); }
    void OnViewKeyPress(QKeyEvent *) override { heard << QStringLiteral("key"); }
    void OnViewKeyRelease(QKeyEvent *) override { heard << QStringLiteral("keyup"); }
    void OnViewWheel(QWheelEvent *) override { heard << QStringLiteral("wheel"); }

    // One list shared by the seven handlers, so a comparison checks the order of arrival as well
    // as which events came.
    QStringList heard;

private:
    bool m_listens;
};

void SendWheel(QWidget *viewport, const QPoint &at, const QPoint &angleDelta)
{
    // The pixel delta stays null and the step is carried by the angle delta alone. sendEvent()
    // delivers synchronously, so a caller can read the new axis ranges on its next line.
    QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

void SendMove(QWidget *viewport, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    // A move has no button that caused it, so that argument is NoButton, while the held left
    // button goes into the button state. Built by hand because the drag tests need both the held
    // button and the modifiers in the event.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
}

bool ChartViewNear(const QPointF &a, const QPointF &b, double tolerance)
{
    // Compares per coordinate and not by distance: the callers pass axis ranges, with the lower
    // end in x and the upper end in y, and both ends must lie within the tolerance.
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}
} // namespace

class TestChartView : public QObject
{
    Q_OBJECT

private slots:
    void setChartPreparesTheChart();
    void eventsReachAChartThatAsks_data();
    void eventsReachAChartThatAsks();
    void wheelZoomsAboutTheCursor_data();
    void wheelZoomsAboutTheCursor();
    void wheelOutsideThePlotOrOnOtherAxes();
    void shiftDragPansWithoutARubberBand();
    void plainDragZoomsToTheBand();
    void middleReleaseFitsRightReleaseZoomsOut();
    void keysZoomAndScroll_data();
    void keysZoomAndScroll();
    void doubleClickActivatesTheItem();
};

void TestChartView::setChartPreparesTheChart()
{
    CChartView view;
    QCOMPARE(view.rubberBand(), QtCharts::QChartView::RectangleRubberBand);
    QCOMPARE(view.viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    QVERIFY(!view.m_paintingSuspended);
    auto *chart = new CListeningChart(true);
    // A new QChart starts without animations, so they are switched on first. Otherwise the
    // NoAnimation check at the end would pass even if SetChart() left the option alone.
    chart->setAnimationOptions(QtCharts::QChart::AllAnimations);
    view.SetChart(chart);
    // The link is checked from both sides: the view's own getter, Qt's chart() and the chart's
    // pointer back to the view must agree.
    QCOMPARE(view.GetChart(), chart);
    QCOMPARE(view.chart(), chart);
    QCOMPARE(chart->GetChartView(), &view);
    QCOMPARE(chart->animationOptions(), QtCharts::QChart::NoAnimation);
}

void TestChartView::eventsReachAChartThatAsks_data()
{
    QTest::addColumn<bool>("listens");
    QTest::newRow("listening chart") << true;
    QTest::newRow("plain chart") << false;
}

void TestChartView::eventsReachAChartThatAsks()
{
    QFETCH(bool, listens);
    CChartView view;
    auto *chart = new CListeningChart(listens);
    view.SetChart(chart);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 60000));
    QWidget *viewport = view.viewport();
    const QPoint at(200, 150);
    // Mouse and wheel events go to the viewport, which is where a scroll area receives them; the
    // keys further down go to the view itself.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    SendMove(viewport, at + QPoint(5, 5), Qt::NoModifier);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 5));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    SendWheel(viewport, at, QPoint(0, 120));
    QTest::keyPress(&view, Qt::Key_A);
    QTest::keyRelease(&view, Qt::Key_A);
    // The names follow the order of the calls above. The double click counts as a lone "double",
    // with no press or release of its own.
    const QStringList all{"press", "move", "release", "double", "wheel", "key", "keyup"};
    // The plain chart must hear nothing at all, although it went through the same seven events.
    QCOMPARE(chart->heard, listens ? all : QStringList());
}

void TestChartView::wheelZoomsAboutTheCursor_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<QPointF>("cursorShare"); // of the plot area, from its top left
    QTest::addColumn<double>("factor");
    // The factor applies to the width of the range: one step in takes a range 10 wide to 9.
    QTest::newRow("in") << QPoint(0, 120) << QPointF(0.3, 0.6) << 0.9;
    // An angle of 15 expects the same 0.9 as 120, so the direction of the turn counts and not its
    // size.
    QTest::newRow("small step in") << QPoint(0, 15) << QPointF(0.8, 0.2) << 0.9;
    // Three notches in one event still make a single step out, and 1 / 0.9 is the exact inverse of
    // a step in: 9 wide goes back to 10.
    QTest::newRow("out") << QPoint(0, -360) << QPointF(0.5, 0.5) << 1.0 / 0.9;
    // With no vertical part the horizontal delta decides, and a positive one zooms in.
    QTest::newRow("horizontal only") << QPoint(120, 0) << QPointF(0.1, 0.9) << 0.9;
}

void TestChartView::wheelZoomsAboutTheCursor()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(QPointF, cursorShare);
    QFETCH(double, factor);
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10, 4}, {-2, 8, 3}));
    // Lets posted events run before the plot area and the ranges are read, since the expected
    // values are worked out from them.
    QCoreApplication::processEvents();
    const QRectF area = rig.chart->plotArea();
    // Rounded to a whole pixel because a QPoint is what SendWheel() takes. The checks below use
    // this rounded point and not cursorShare, so the rounding costs no accuracy.
    const QPoint at = (area.topLeft() + QPointF(cursorShare.x() * area.width(), cursorShare.y() * area.height()))
                          .toPoint();
    // Must be read before the wheel turns: the zoom changes the mapping from pixels to values.
    const QPointF under = rig.chart->mapToValue(at, rig.chart->GetDataSeries(0));
    // XRange() and YRange() give a range as a point, with the minimum in x() and the maximum in
    // y().
    const QPointF xBefore = rig.XRange();
    const QPointF yBefore = rig.YRange();

    SendWheel(rig.view->viewport(), at, angleDelta);
    const QPointF x = rig.XRange();
    const QPointF y = rig.YRange();
    QVERIFY(qAbs((x.y() - x.x()) - factor * (xBefore.y() - xBefore.x())) < 1e-7);
    QVERIFY(qAbs((y.y() - y.x()) - factor * (yBefore.y() - yBefore.x())) < 1e-7);
    // The value under the cursor sits at the same place of the plot area.
    QVERIFY(qAbs(x.x() + (at.x() - area.left()) / area.width() * (x.y() - x.x()) - under.x()) < 1e-7);
    // Pixel y grows downwards while values grow upwards, so the share is taken off the maximum. A
    // cursor 0.6 of the way down a range of 0 to 10 stands at 10 - 6 = 4.
    QVERIFY(qAbs(y.y() - (at.y() - area.top()) / area.height() * (y.y() - y.x()) - under.y()) < 1e-7);
    // The property dock sees the same range.
    QCOMPARE(rig.Text("XMin"), QString::number(x.x(), 'g', 10));
    QCOMPARE(rig.Text("YMax"), QString::number(y.y(), 'g', 10));
}

void TestChartView::wheelOutsideThePlotOrOnOtherAxes()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.AddSource(rig.AddFilter({0, 10}, {0, 10}));
    const QPointF x = rig.XRange();
    // A spot in the top left corner of the viewport, in the margin outside the plot area.
    SendWheel(rig.view->viewport(), QPoint(2, 2), QPoint(0, 120));
    QCOMPARE(rig.XRange(), x);

    // A chart with a logarithmic axis keeps Qt's own wheel handling.
    CChartView view;
    auto *chart = new CListeningChart(false);
    auto *xAxis = new QtCharts::QValueAxis;
    auto *yAxis = new QtCharts::QLogValueAxis;
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    xAxis->setRange(0, 10);
    // A logarithmic axis needs a range above zero, hence 1 and not 0 as its lower end.
    yAxis->setRange(1, 100);
    view.SetChart(chart);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, 60000));
    // The cursor is in the middle of the plot area this time, so its position cannot be what holds
    // the zoom back.
    SendWheel(view.viewport(), chart->plotArea().center().toPoint(), QPoint(0, 120));
    // The linear axis is the one checked: a logarithmic partner is enough to keep it from zooming
    // as well.
    QCOMPARE(xAxis->min(), 0.0);
    QCOMPARE(xAxis->max(), 10.0);
}

void TestChartView::shiftDragPansWithoutARubberBand()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10}, {0, 10}));
    QCoreApplication::processEvents();
    QWidget *viewport = rig.view->viewport();
    const QRectF area = rig.chart->plotArea();
    const QPointF x = rig.XRange();
    const QPointF y = rig.YRange();
    const QPoint from = area.center().toPoint();
    // Up is negative in pixels, so this is 40 to the right and 25 up.
    const QPoint to = from + QPoint(40, -25);

    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, from);
    // The hand has to show from the press on, before the mouse has moved.
    QCOMPARE(viewport->cursor().shape(), Qt::ClosedHandCursor);
    // An intermediate stop. The final shift must match the whole way of (40, -25), so a pan that
    // counted this part twice or dropped it would fail.
    SendMove(viewport, from + QPoint(10, -5), Qt::ShiftModifier);
    SendMove(viewport, to, Qt::ShiftModifier);
    const QRubberBand *band = rig.view->findChild<QRubberBand *>();
    // A view that has not created a band passes as well as one that keeps it hidden.
    QVERIFY(!band || !band->isVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, to);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

    // The content followed the mouse: 40 pixels right and 25 up.
    const double xShift = -40.0 * (x.y() - x.x()) / area.width();
    // Content that moves up brings lower values into view, so this shift is negative too. With a
    // range 10 wide over 250 pixels, 25 pixels make -1.
    const double yShift = -25.0 * (y.y() - y.x()) / area.height();
    // Both ends move by the same amount, which also proves that panning leaves the width
    // unchanged.
    QVERIFY(ChartViewNear(rig.XRange(), x + QPointF(xShift, xShift), 1e-7));
    QVERIFY(ChartViewNear(rig.YRange(), y + QPointF(yShift, yShift), 1e-7));
    QCOMPARE(rig.Text("XMin"), QString::number(rig.XRange().x(), 'g', 10));
    QCOMPARE(rig.Text("YMin"), QString::number(rig.YRange().x(), 'g', 10));
}

void TestChartView::plainDragZoomsToTheBand()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10}, {0, 10}));
    QWidget *viewport = rig.view->viewport();
    QtCharts::QAbstractSeries *series = rig.chart->GetDataSeries(0);
    const QRectF area = rig.chart->plotArea();
    const QPoint from = (area.topLeft() + QPointF(area.width() * 0.25, area.height() * 0.25)).toPoint();
    const QPoint to = (area.topLeft() + QPointF(area.width() * 0.75, area.height() * 0.5)).toPoint();
    // Both corners are turned into values before the drag, while the old ranges still hold;
    // afterwards the same pixels stand for other values.
    const QPointF corner = rig.chart->mapToValue(from, series);
    const QPointF otherCorner = rig.chart->mapToValue(to, series);

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    SendMove(viewport, to, Qt::NoModifier);
    const QRubberBand *band = rig.view->findChild<QRubberBand *>();
    // The counterpart to the Shift drag: without the modifier the band must be on screen during
    // the move.
    QVERIFY(band && band->isVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);

    // Two percent of the band's width leaves room for whole-pixel rounding: on a band 200 pixels
    // wide it is 4 pixels.
    const double xTolerance = (otherCorner.x() - corner.x()) * 0.02;
    QVERIFY(qAbs(rig.XRange().x() - corner.x()) < xTolerance);
    QVERIFY(qAbs(rig.XRange().y() - otherCorner.x()) < xTolerance);
    // The drag runs downwards, so the starting corner has the larger value and this difference is
    // positive. For the same reason the start gives the new maximum and the end the new minimum.
    const double yTolerance = (corner.y() - otherCorner.y()) * 0.02;
    QVERIFY(qAbs(rig.YRange().x() - otherCorner.y()) < yTolerance);
    QVERIFY(qAbs(rig.YRange().y() - corner.y()) < yTolerance);
}

void TestChartView::middleReleaseFitsRightReleaseZoomsOut()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10}, {0, 10}));
    QWidget *viewport = rig.view->viewport();
    const QPoint at = rig.chart->plotArea().center().toPoint();
    const QPointF fitted = rig.XRange();

    // No press comes first: the release of the right button alone must double the width, for
    // instance from 10 to 20.
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
    const QPointF zoomedOut = rig.XRange();
    QVERIFY(qAbs((zoomedOut.y() - zoomedOut.x()) - 2.0 * (fitted.y() - fitted.x())) < 1e-9);

    // Starts a pan and leaves it open. The middle release that follows must end it, restoring the
    // arrow cursor, as well as fit the range.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::mouseRelease(viewport, Qt::MiddleButton, Qt::NoModifier, at);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(rig.XRange(), fitted);
    QCOMPARE(rig.Text("XMax"), QString::number(fitted.y(), 'g', 10));
}

void TestChartView::keysZoomAndScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("widthFactor");
    QTest::addColumn<QPointF>("pixels"); // how far the shown range moves, in pixels
    QTest::newRow("plus") << int(Qt::Key_Plus) << 0.5 << QPointF();
    QTest::newRow("minus") << int(Qt::Key_Minus) << 2.0 << QPointF();
    QTest::newRow("left") << int(Qt::Key_Left) << 1.0 << QPointF(-10, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << 1.0 << QPointF(10, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << 1.0 << QPointF(0, 10);
    QTest::newRow("down") << int(Qt::Key_Down) << 1.0 << QPointF(0, -10);
    // A key without a meaning for the view must leave both ranges as they are.
    QTest::newRow("other") << int(Qt::Key_A) << 1.0 << QPointF();
}

void TestChartView::keysZoomAndScroll()
{
    QFETCH(int, key);
    QFETCH(double, widthFactor);
    QFETCH(QPointF, pixels);
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10}, {0, 10}));
    QCoreApplication::processEvents();
    const QRectF area = rig.chart->plotArea();
    const QPointF x = rig.XRange();
    const QPointF y = rig.YRange();
    // The value of one pixel, taken before the key is sent. On a plot 400 pixels wide showing 10
    // units it is 0.025, so an arrow key's 10 pixels move the range by 0.25.
    const double xPerPixel = (x.y() - x.x()) / area.width();
    const double yPerPixel = (y.y() - y.x()) / area.height();

    QTest::keyClick(rig.view.get(), Qt::Key(key));
    const QPointF xAfter = rig.XRange();
    const QPointF yAfter = rig.YRange();
    QVERIFY(qAbs((xAfter.y() - xAfter.x()) - widthFactor * (x.y() - x.x())) < 1e-7);
    QVERIFY(qAbs((yAfter.y() - yAfter.x()) - widthFactor * (y.y() - y.x())) < 1e-7);
    // Zooming moves the lower ends too, so the shift is checked just for the rows that keep the
    // width. There the lower end is enough, as the unchanged width fixes the upper one.
    if (widthFactor == 1.0) {
        QVERIFY(qAbs(xAfter.x() - (x.x() + pixels.x() * xPerPixel)) < 1e-6);
        QVERIFY(qAbs(yAfter.x() - (y.x() + pixels.y() * yPerPixel)) < 1e-6);
    }
}

void TestChartView::doubleClickActivatesTheItem()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    // The spy has to exist before the double click, as it records only signals sent after its
    // creation.
    QSignalSpy activated(rig.items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    QTest::mouseDClick(rig.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(!activated.isEmpty());
    // Looks at the first emission and its first argument, the item's id; further emissions would
    // not fail the test.
    QCOMPARE(activated.first().first().toLongLong(), rig.item->GetId());
}

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
