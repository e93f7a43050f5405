// The time-history chart over a real time-history filter on a transient
// block: its fitted axes, the curves without data and their notice, the
// right axis of two scalars, the range properties it writes and reads, the
// locks, panning and wheel zoom, and the pixels of its curves.

#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/timehistoryfixture.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "analysis/timehistoryitem.h"
#include "frame/framedocumenthost.h"
#include "ui/analysis/timehistorychart.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

namespace
{
constexpr qint64 kChartViewer = 7701;

// The value is captured by copy, so the returned function stays valid after this call. It ignores
// the step and the node and gives a flat curve.
HistoryFieldFunction ConstantField(double value)
{
    return [value](int, qint64, qint64, qint64) { return value; };
}

// 10, 20, 30 over the steps at node (1, 1, 1); more elsewhere.
double RampField(int step, qint64 i, qint64 j, qint64 k)
{
    // Steps count from 0 and node indices from 1. Step 2 at node (1, 1, 1) gives 10 * 3 + 0 = 30,
    // while step 0 at node (2, 1, 1) gives 10 + 100 = 110, so reading the wrong node shows up in
    // the fitted range.
    return 10.0 * (step + 1) + 100.0 * double(i - 1 + j - 1 + k - 1);
}

// Carries the minimum as x and the maximum as y, the form in which the data rows state their
// expected ranges.
QPointF RangeOf(const QtCharts::QValueAxis *axis)
{
    return QPointF(axis->min(), axis->max());
}

// Sent directly: a test move through the cursor reaches no widget offscreen.
void DragTo(QWidget *viewport, const QPoint &position, Qt::MouseButtons buttons)
{
    // A move is not caused by a button, so the button argument is NoButton and the held ones go
    // into the buttons argument. The global position is mapped from the same viewport.
    QMouseEvent move(QEvent::MouseMove, position, viewport->mapToGlobal(position), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

// The second argument is the expected range, and the tolerance scales with it. For a bound of 205
// it is about 2e-7. Below 1 it stays at 1e-9, so that an expected 0 does not demand an exact
// match.
bool Near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) <= 1e-9 * qMax(1.0, qAbs(b.x())) && qAbs(a.y() - b.y()) <= 1e-9 * qMax(1.0, qAbs(b.y()));
}
} // namespace

// Each test gets fresh managers and one time-history item from init. A test that needs data calls
// MakeFilter, then hands the filter to a chart of its own on the stack. The chart writes ranges to
// the item only in tests that give it the item's id.
class TestTimeHistoryChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newChart();
    void labelFormats_data();
    void labelFormats();
    void timeAxisFit_data();
    void timeAxisFit();
    void valueAxisFit_data();
    void valueAxisFit();
    void curvesWithoutDataAreNamed();
    void twoScalarsUseTheRightAxis();
    void rangesWrittenWithTenDigits();
    void lockedAxesStay();
    void storedRangesApply_data();
    void storedRangesApply();
    void middleButtonPans();
    void wheelZooms();
    void curvesInPaletteColours();
    void noFilterChangesNothing();

private:
    // A time-history item on a fresh block with one point picked at node
    // (1, 1, 1); the filter reads the first field.
    CTimeHistoryDataFilter *MakeFilter(const QVector<double> &times, const QVector<SHistoryField> &fields);

    // Installed by address for the whole run, so it is a plain member that lives as long as the
    // test object.
    CFrameDocumentHost m_host;
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CHistoryFixture> m_fixture;
    // Not owned here: the item is made by the manager in m_items, and cleanup drops this pointer
    // once that manager is gone.
    CTimeHistoryItem *m_item = nullptr;
};

// Runs once, before the first init, so the document host is in place when managers, items and
// filters are made.
void TestTimeHistoryChart::initTestCase()
{
    DocumentHost::Install(&m_host);
}

// Takes the address back while m_host is still alive, so no pointer to it stays installed after
// the test object ends.
void TestTimeHistoryChart::cleanupTestCase()
{
    DocumentHost::Install(nullptr);
}

// The filter manager comes before the item manager, which is built on a pointer to it. The maker
// must be set before CreateAnalyzeItem asks for a time-history item.
void TestTimeHistoryChart::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_items->SetItemMaker(AnalyzeItem_TimeHistory, [] { return new CTimeHistoryItem(true); });
    m_item = qobject_cast<CTimeHistoryItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory));
}

// The items go first, then the filters, then the fixture, so that the block outlives the filters
// that read it. Flushing on both sides of the item manager's end runs the pending deletes while
// filters and fixture still exist.
void TestTimeHistoryChart::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_fixture.reset();
    m_keys.reset();
    m_item = nullptr;
}

// Builds the block from the times and fields, lets the item make its own filter by adding the
// block's face, and finds that filter through the id in the item's first source. It returns null
// when no filter of this type is found, so callers verify the result before using it.
CTimeHistoryDataFilter *TestTimeHistoryChart::MakeFilter(const QVector<double> &times,
                                                         const QVector<SHistoryField> &fields)
{
    // Replaces the fixture of the test, so a second call within one test would take the block away
    // from the first filter.
    m_fixture = std::make_unique<CHistoryFixture>(kChartViewer, times, fields);
    m_item->AddData({m_fixture->FaceId()}, DataFilter_TimeHistory);
    auto *filter = qobject_cast<CTimeHistoryDataFilter *>(AnalysisFilterById(m_item->GetDataSourceFilterId(0)));
    if (!filter)
        return nullptr;
    // Reads the first field's variable, or -1 if the fixture has none, rather than indexing an
    // empty list.
    filter->SetSelectedScalar(m_fixture->variables.value(0, -1));
    // This position picks node (1, 1, 1), where RampField gives 10, 20 and 30.
    filter->AddPoint(DVector3D(0, 0, 0));
    return filter;
}

// The state before any filter is set: default titles, the plain number format, the right axis off
// and no curves.
void TestTimeHistoryChart::newChart()
{
    CTimeHistoryChart chart;
    QCOMPARE(chart.GetXAxis()->titleText(), QStringLiteral("Time"));
    QCOMPARE(chart.GetYAxis()->titleText(), QStringLiteral("Value"));
    QCOMPARE(chart.GetXAxis()->labelFormat(), QStringLiteral("%g"));
    QVERIFY(!chart.GetRightAxis()->isVisible());
    QCOMPARE(chart.rubberBand(), QtCharts::QChartView::RectangleRubberBand);
    QCOMPARE(chart.contextMenuPolicy(), Qt::CustomContextMenu);
    // Asks for isHidden because the chart is never shown here. A child of a window that is not
    // shown reports isVisible as false whatever its own state is.
    QVERIFY(chart.GetNoticeLabel()->isHidden());
    QVERIFY(chart.GetSeries().isEmpty());
}

// The digits count only for formats 1 and 2. Format 0 with 5 digits still gives %g, and the
// unknown format 7 falls back to it as well.
void TestTimeHistoryChart::labelFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("concise") << 0 << 5 << QStringLiteral("%g");
    QTest::newRow("numerical") << 1 << 4 << QStringLiteral("%.4f");
    QTest::newRow("scientific") << 2 << 2 << QStringLiteral("%.2e");
    QTest::newRow("unknown") << 7 << 2 << QStringLiteral("%g");
}

// The same pair goes to both axes, so a setter that reached the wrong axis or only one of them
// would leave the other with its old format.
void TestTimeHistoryChart::labelFormats()
{
    QFETCH(int, format);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    CTimeHistoryChart chart;
    chart.SetXFormat(format, digits);
    chart.SetYFormat(format, digits);
    QCOMPARE(chart.GetXAxis()->labelFormat(), expected);
    QCOMPARE(chart.GetYAxis()->labelFormat(), expected);
}

// The lower bound is 0 although the data start later, and the upper one lies 5 % of the data's
// span above the last value. Times 100 to 200 give 200 + 0.05 * 100 = 205, and indexes 1 to 3 give
// 3 + 0.05 * 2 = 3.1.
void TestTimeHistoryChart::timeAxisFit_data()
{
    QTest::addColumn<int>("timeVariable");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QPointF>("range");
    QTest::newRow("physical time 100 to 200") << 2 << QStringLiteral("Physical Time") << QPointF(0, 205);
    // Indexes and step codes both run 1, 2, 3 here.
    QTest::newRow("time index") << 0 << QStringLiteral("Time Index") << QPointF(0, 3.1);
    QTest::newRow("time step") << 1 << QStringLiteral("Time Step") << QPointF(0, 3.1);
}

void TestTimeHistoryChart::timeAxisFit()
{
    QFETCH(int, timeVariable);
    QFETCH(QString, title);
    QFETCH(QPointF, range);
    CTimeHistoryDataFilter *filter = MakeFilter({100.0, 150.0, 200.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    // Chosen before the filter reaches the chart, as SetDataFilter is what builds the curves, the
    // titles and the ranges.
    filter->SetTimeVariable(timeVariable);
    CTimeHistoryChart chart;
    chart.SetDataFilter(filter);
    QCOMPARE(chart.GetXAxis()->titleText(), title);
    QCOMPARE(chart.GetYAxis()->titleText(), QStringLiteral("P"));
    QCOMPARE(chart.GetSeries().size(), 1);
    // The message prints the actual bounds, which a bare failed check would not show.
    QVERIFY2(Near(RangeOf(chart.GetXAxis()), range),
             qPrintable(QStringLiteral("%1 %2").arg(chart.GetXAxis()->min()).arg(chart.GetXAxis()->max())));
}

// A varying curve gets 5 % of its span on both sides: 10 to 30 gives 9 to 31. A constant has no
// span, so the margin is 10 % of its size without the sign: 5 gives 4.5 to 5.5, and -20 gives -22
// to -18. Zero has no size either and gets a fixed 0.001 each way, which keeps the axis from
// collapsing.
void TestTimeHistoryChart::valueAxisFit_data()
{
    QTest::addColumn<double>("constant");
    QTest::addColumn<bool>("ramp");
    QTest::addColumn<QPointF>("range");
    QTest::newRow("ramp 10 to 30") << 0.0 << true << QPointF(9, 31);
    QTest::newRow("constant 5") << 5.0 << false << QPointF(4.5, 5.5);
    QTest::newRow("constant -20") << -20.0 << false << QPointF(-22, -18);
    QTest::newRow("constant 0") << 0.0 << false << QPointF(-0.001, 0.001);
}

// The constant is used only when the ramp flag is false, so the 0.0 in the ramp row has no effect.
void TestTimeHistoryChart::valueAxisFit()
{
    QFETCH(double, constant);
    QFETCH(bool, ramp);
    QFETCH(QPointF, range);
    CTimeHistoryDataFilter *filter = MakeFilter(
        {0.0, 1.0, 2.0}, {{QStringLiteral("P"), ramp ? HistoryFieldFunction(RampField) : ConstantField(constant)}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    chart.SetDataFilter(filter);
    QVERIFY2(Near(RangeOf(chart.GetYAxis()), range),
             qPrintable(QStringLiteral("%1 %2").arg(chart.GetYAxis()->min()).arg(chart.GetYAxis()->max())));
}

// A curve that is zero throughout counts as having no data, just like one that was never set, so
// the notice must name both, in series order.
void TestTimeHistoryChart::curvesWithoutDataAreNamed()
{
    // Point 1 reads zeros; point 2 lies off the face, in no cell: unset.
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), ConstantField(0.0)}});
    QVERIFY(filter);
    filter->AddPoint(DVector3D(1, 1, 0));
    CTimeHistoryChart chart;
    chart.resize(640, 400);
    // The chart has to be on screen because Qt holds back resize events for hidden widgets, and
    // the notice is checked again after a resize below.
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart, 60000));
    chart.SetDataFilter(filter);
    QCOMPARE(chart.GetSeries().size(), 2);
    QLabel *notice = chart.GetNoticeLabel();
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QStringLiteral("No data available for: %1, %2")
                                 .arg(filter->GetSeriesName(0), filter->GetSeriesName(1)));
    // Centred across the chart, 10 pixels from its top.
    QCOMPARE(notice->pos(), QPoint((chart.width() - notice->width()) / 2, 10));
    // Drawn anyway, flat.
    QCOMPARE(chart.GetSeries().at(0)->count(), 3);

    // The notice must move with the new width. Going from 640 to 800 shifts its centred position
    // by 80 pixels.
    chart.resize(800, 400);
    QCOMPARE(notice->pos(), QPoint((chart.width() - notice->width()) / 2, 10));
}

// With one point picked, two scalars give two curves. The first belongs to the left axis and the
// second to the right one, each axis taking its title and its range from its own scalar.
void TestTimeHistoryChart::twoScalarsUseTheRightAxis()
{
    CTimeHistoryDataFilter *filter =
        MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}, {QStringLiteral("Q"), ConstantField(-7.0)}});
    QVERIFY(filter);
    // The mode is switched before the scalars are added. The scalar that MakeFilter selected does
    // not add a third curve.
    filter->SetPlotMode(1);
    filter->AddScalar(m_fixture->variables.at(0));
    filter->AddScalar(m_fixture->variables.at(1));
    CTimeHistoryChart chart;
    chart.SetDataFilter(filter);
    QCOMPARE(chart.GetSeries().size(), 2);
    QVERIFY(chart.GetRightAxis()->isVisible());
    QCOMPARE(chart.GetYAxis()->titleText(), QStringLiteral("P"));
    QCOMPARE(chart.GetRightAxis()->titleText(), QStringLiteral("Q"));
    QVERIFY(chart.GetSeries().at(0)->attachedAxes().contains(chart.GetYAxis()));
    QVERIFY(chart.GetSeries().at(1)->attachedAxes().contains(chart.GetRightAxis()));
    // Being attached to the right axis is not enough. A curve tied to the left one as well would
    // not be placed by the right axis alone.
    QVERIFY(!chart.GetSeries().at(1)->attachedAxes().contains(chart.GetYAxis()));
    QVERIFY(Near(RangeOf(chart.GetYAxis()), QPointF(9, 31)));
    // The constant rule again: 10 % of 7 is 0.7, so -7 gives -7.7 to -6.3. The left range stays 9
    // to 31, untouched by the second scalar.
    QVERIFY(Near(RangeOf(chart.GetRightAxis()), QPointF(-7.7, -6.3)));

    // The chart is given the same filter again to pick up the change. It must go back to one curve
    // on the left axis and hide the right one, keeping nothing of the earlier layout.
    filter->RemoveScalar(m_fixture->variables.at(1));
    chart.SetDataFilter(filter);
    QCOMPARE(chart.GetSeries().size(), 1);
    QVERIFY(!chart.GetRightAxis()->isVisible());
    QVERIFY(chart.GetSeries().at(0)->attachedAxes().contains(chart.GetYAxis()));
}

// A third does not end in decimal, which makes the rounding visible: 1/3 plus 10 % is 0.36666...,
// stored as 0.3666666667. Numbers that need fewer digits are stored short, as with 2.1.
void TestTimeHistoryChart::rangesWrittenWithTenDigits()
{
    CTimeHistoryDataFilter *filter =
        MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), ConstantField(1.0 / 3.0)}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    // The id is set before the filter, since the fit made by SetDataFilter is what writes the
    // ranges into the item.
    chart.SetItemId(m_item->GetId());
    chart.SetDataFilter(filter);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMin"), QString()), QStringLiteral("0"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMax"), QString()), QStringLiteral("2.1"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMin"), QString()),
             QString::number(chart.GetYAxis()->min(), 'g', 10));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMax"), QString()), QStringLiteral("0.3666666667"));
}

// A lock must hold against all three ways the ranges could move here: the fit to a new filter, the
// wheel and the drag. None of them may write to the item either.
void TestTimeHistoryChart::lockedAxesStay()
{
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    chart.resize(640, 400);
    chart.SetItemId(m_item->GetId());
    chart.SetLockX(true);
    chart.SetLockY(true);
    // Ranges that the data, 0 to 2 in time and 10 to 30 in value, would not lead to, so a fit
    // despite the lock would be seen.
    chart.GetXAxis()->setRange(-3, 3);
    chart.GetYAxis()->setRange(-4, 4);
    chart.SetDataFilter(filter);
    QVERIFY(Near(RangeOf(chart.GetXAxis()), QPointF(-3, 3)));
    QVERIFY(Near(RangeOf(chart.GetYAxis()), QPointF(-4, 4)));

    // An angle of 120 is one notch of a common wheel. The same event zooms an unlocked chart in
    // wheelZooms.
    QWheelEvent wheel(QPointF(320, 200), chart.mapToGlobal(QPoint(320, 200)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart.viewport(), &wheel);
    QTest::mousePress(chart.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 200));
    DragTo(chart.viewport(), QPoint(340, 180), Qt::MiddleButton);
    QTest::mouseRelease(chart.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(340, 180));
    // The item still holds the values it was created with, 0 for each minimum and 1 for each
    // maximum, although the axes were set to other ranges.
    for (const char *key : {"XMin", "XMax", "YMin", "YMax"})
        QCOMPARE(m_item->GetPropertyString(QLatin1String(key), QString()),
                 QString::fromLatin1(key).endsWith(QLatin1String("Min")) ? QStringLiteral("0") : QStringLiteral("1"));

    // Only X locked: Y is written, X is not.
    chart.SetLockY(false);
    // Setting the filter again fits the unlocked Y axis to 9 to 31 and stores it, while XMax keeps
    // its 1.
    chart.SetDataFilter(filter);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMax"), QString()), QStringLiteral("1"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMax"), QString()), QStringLiteral("31"));
}

// The X pair is taken only as a whole. If one bound is empty or no number, or the maximum is not
// above the minimum, the axis keeps the 0 to 1 it had, even when the other bound is valid.
void TestTimeHistoryChart::storedRangesApply_data()
{
    QTest::addColumn<QString>("xMin");
    QTest::addColumn<QString>("xMax");
    QTest::addColumn<QPointF>("xRange");
    QTest::newRow("numbers") << QStringLiteral("-2.5") << QStringLiteral("7") << QPointF(-2.5, 7);
    QTest::newRow("not a number") << QStringLiteral("a") << QStringLiteral("7") << QPointF(0, 1);
    QTest::newRow("empty") << QString() << QStringLiteral("7") << QPointF(0, 1);
    QTest::newRow("maximum not above") << QStringLiteral("7") << QStringLiteral("7") << QPointF(0, 1);
}

void TestTimeHistoryChart::storedRangesApply()
{
    QFETCH(QString, xMin);
    QFETCH(QString, xMax);
    QFETCH(QPointF, xRange);
    CTimeHistoryChart chart;
    // Both axes start from a known range, so that a refused pair can be told from an applied one.
    chart.GetXAxis()->setRange(0, 1);
    chart.GetYAxis()->setRange(0, 1);
    m_item->SetPropertyValue(QStringLiteral("XMin"), xMin);
    m_item->SetPropertyValue(QStringLiteral("XMax"), xMax);
    m_item->SetPropertyValue(QStringLiteral("YMin"), QStringLiteral("-1e3"));
    m_item->SetPropertyValue(QStringLiteral("YMax"), QStringLiteral("2e3"));
    // Without an item nothing is read.
    chart.ApplyStoredRanges();
    QVERIFY(Near(RangeOf(chart.GetYAxis()), QPointF(0, 1)));
    chart.SetItemId(m_item->GetId());
    // The lock does not stop stored ranges: the row of valid numbers expects -2.5 to 7 with X
    // locked.
    chart.SetLockX(true);
    chart.ApplyStoredRanges();
    QVERIFY(Near(RangeOf(chart.GetXAxis()), xRange));
    // Y is judged apart from X, so its range is applied in the rows where the X pair is refused
    // too. Exponent notation is read as a number.
    QVERIFY(Near(RangeOf(chart.GetYAxis()), QPointF(-1000, 2000)));
}

// A drag with the middle button shifts both ranges without changing their width, shows a closed
// hand while the button is down, and stores the new ranges in the item.
void TestTimeHistoryChart::middleButtonPans()
{
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    chart.resize(640, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart, 60000));
    chart.SetItemId(m_item->GetId());
    // The fit happens here, so the starting ranges can only be read after this line.
    chart.SetDataFilter(filter);
    const QPointF before = RangeOf(chart.GetXAxis());
    const QPointF yBefore = RangeOf(chart.GetYAxis());
    QTest::mousePress(chart.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(chart.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    // Moves 50 pixels left and 30 down from the press point. With a move along both directions,
    // one drag tests both axes.
    DragTo(chart.viewport(), QPoint(250, 230), Qt::MiddleButton);
    QTest::mouseRelease(chart.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(250, 230));
    QCOMPARE(chart.viewport()->cursor().shape(), Qt::ArrowCursor);
    const QPointF after = RangeOf(chart.GetXAxis());
    // Dragged left and down: the view moves to larger times and larger values.
    QVERIFY(after.x() > before.x());
    // Panning must not zoom: the minimum and the maximum move by the same amount.
    QVERIFY(qAbs((after.y() - after.x()) - (before.y() - before.x())) < 1e-9);
    QVERIFY(RangeOf(chart.GetYAxis()).x() > yBefore.x());
    // The item must hold the range after the drag, in the same ten-digit form the fit uses.
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMin"), QString()), QString::number(after.x(), 'g', 10));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMax"), QString()),
             QString::number(chart.GetYAxis()->max(), 'g', 10));
}

// One notch forward divides the span by 1.1 and one notch back divides it by 0.9. The two do not
// cancel: a span of 2.1 goes to about 1.909 and then to about 2.121, so the second check compares
// with the zoomed span and not with the first one.
void TestTimeHistoryChart::wheelZooms()
{
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    chart.resize(640, 400);
    chart.SetItemId(m_item->GetId());
    chart.SetDataFilter(filter);
    const double span = chart.GetXAxis()->max() - chart.GetXAxis()->min();
    QWheelEvent in(QPointF(320, 200), chart.mapToGlobal(QPoint(320, 200)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart.viewport(), &in);
    // An accepted event is not passed on to a parent widget, which might otherwise scroll as well.
    QVERIFY(in.isAccepted());
    const double zoomedIn = chart.GetXAxis()->max() - chart.GetXAxis()->min();
    QVERIFY(qAbs(zoomedIn - span / 1.1) < 1e-9 * span);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMax"), QString()),
             QString::number(chart.GetXAxis()->max(), 'g', 10));
    QWheelEvent out(QPointF(320, 200), chart.mapToGlobal(QPoint(320, 200)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart.viewport(), &out);
    QVERIFY(qAbs((chart.GetXAxis()->max() - chart.GetXAxis()->min()) - zoomedIn / 0.9) < 1e-9 * span);
}

// Checks the colours twice, first on the series' pens and then in the painted picture, since a
// curve with the right pen could still be missing from the plot.
void TestTimeHistoryChart::curvesInPaletteColours()
{
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    filter->AddPoint(DVector3D(2, 2, 0));
    CTimeHistoryChart chart;
    chart.resize(640, 400);
    // Legend markers would carry the curves' colours too and add to the count below, so only the
    // curves are left to supply those pixels.
    chart.SetShowLegend(false);
    chart.SetShowGrid(false);
    // A broad line keeps a core of the exact colour even where its edges are blended with the
    // background.
    chart.SetLineWidth(6);
    chart.SetDataFilter(filter);
    QCOMPARE(chart.GetSeries().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(chart.GetSeries().at(i)->pen().color(), filter->GetSeriesColor(i));
        QCOMPARE(chart.GetSeries().at(i)->pen().width(), 6);
    }
    // In this format each pixel reads as opaque, just as QColor::rgb gives its value, so the two
    // can be compared directly.
    const QImage frame = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 2; ++i) {
        const QRgb colour = filter->GetSeriesColor(i).rgb();
        int hits = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                hits += frame.pixel(x, y) == colour;
        // The threshold is far below what a six-pixel line across the plot covers, yet above a few
        // stray pixels of the same colour.
        QVERIFY2(hits > 50, qPrintable(QStringLiteral("curve %1: %2 pixels").arg(i).arg(hits)));
    }

    // A new width must reach the curves already drawn, without the filter being set again.
    chart.SetLineWidth(3);
    for (const QtCharts::QLineSeries *series : chart.GetSeries())
        QCOMPARE(series->pen().width(), 3);
}

// A null filter is ignored and the curve stays. Only ClearCurves empties the plot, and it must do
// so both in the chart's own list and in the underlying QChart, or a curve would stay drawn that
// the list no longer knows.
void TestTimeHistoryChart::noFilterChangesNothing()
{
    CTimeHistoryDataFilter *filter = MakeFilter({0.0, 1.0, 2.0}, {{QStringLiteral("P"), RampField}});
    QVERIFY(filter);
    CTimeHistoryChart chart;
    chart.SetDataFilter(filter);
    chart.SetDataFilter(nullptr);
    QCOMPARE(chart.GetSeries().size(), 1);
    chart.ClearCurves();
    QVERIFY(chart.GetSeries().isEmpty());
    QVERIFY(chart.chart()->series().isEmpty());
}

QTEST_MAIN(TestTimeHistoryChart)
#include "tst_timehistorychart.moc"
