// The scatter chart: the points and rings of each source as the filters
// hold them, fits and explicit ranges against the item's properties, tick
// steps, titles, label formats, themes, click selection and what reaches
// the screen.

#include "../../analysis/dropdoubles.h"
#include "core/namelists.h"
#include "frame/itempanelpayload.h"
#include "scatterchartrig.h"

#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

#include <QImage>
#include <QScreen>
#include <QSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// The points come out in the order of the sample list, not sorted, so a comparison with a series
// also checks the order in which the chart keeps its points.
QVector<QPointF> PointsOf(const QVector<double> &xs, const QVector<double> &ys, const QVector<int> &samples)
{
    QVector<QPointF> points;
    for (int s : samples)
        points.append(QPointF(xs.at(s), ys.at(s)));
    return points;
}

// What the view paints into its window now (the view is a shown window).
QImage RenderView(CChartView &view)
{
    // Pending events run first so that queued layout and range changes are in place; repaint then
    // paints at once instead of queueing, and the grab reads the window's pixels.
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    return view.screen()->grabWindow(view.winId()).toImage();
}

// In how many of the four directions from the centre a pixel between the
// two distances is pure blue.
int RingPixels(const QImage &image, const QPointF &centre, int from, int to)
{
    // A direction counts once at most, because the inner loop stops at its first blue pixel: the
    // result runs from 0 to 4, and 4 means the ring was met on every side.
    int found = 0;
    for (const QPoint direction : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        for (int r = from; r <= to; ++r) {
            const QColor c(image.pixel(centre.toPoint() + direction * r));
            // The limits leave room for blended edge pixels, yet still turn away white, grey and
            // black.
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                ++found;
                break;
            }
        }
    }
    return found;
}

// A drag of the item panel's rows of those selectables.
std::unique_ptr<QMimeData> SelectablesDrag(const QVector<qint64> &selectableIds)
{
    // Viewer 3 and simulation 4 match the numbers given to the CDropSurface doubles in
    // dropsGoToTheItem. The three lists run in parallel, one entry per selectable, and the same id
    // serves as item and selectable.
    SItemPanelPayload payload;
    payload.viewerId = 3;
    payload.simulationId = 4;
    for (const qint64 id : selectableIds) {
        payload.itemIds.append(id);
        payload.masks.append(8);
        payload.selectableIds.append(id);
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    return mime;
}

// Whether the chart took the drag event.
bool SendDrag(CScatter2DChart &chart, QEvent::Type type, const QMimeData &mime)
{
    QGraphicsSceneDragDropEvent event(type);
    event.setMimeData(&mime);
    event.setPossibleActions(Qt::CopyAction);
    event.setProposedAction(Qt::CopyAction);
    // The event starts with no drop action, so a copy action found afterwards must have been set
    // by the chart.
    event.setDropAction(Qt::IgnoreAction);
    chart.scene()->sendEvent(&chart, &event);
    // A QEvent starts out accepted, so acceptance alone proves little for a drag that enters:
    // there the chart must also have chosen the copy action. For a drop, acceptance is enough.
    return event.isAccepted() && (type != QEvent::GraphicsSceneDragEnter || event.dropAction() == Qt::CopyAction);
}

// Looks at every third pixel of every third row, about a ninth of the image. A surface of one flat
// colour gives 1; details smaller than three pixels can be missed.
int DistinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}
} // namespace

// A slot ending in _data feeds its rows to the slot of the same name. Tests that need a chart
// build their own CScatterChartRig, so no filter, item or axis range carries over from one test or
// row to the next.
class TestScatter2DChart : public QObject
{
    Q_OBJECT

private slots:
    void niceStep_data();
    void niceStep();
    void tickStepsOfARange_data();
    void tickStepsOfARange();
    void fitAroundTheData_data();
    void fitAroundTheData();
    void paddedRange_data();
    void paddedRange();
    void degenerateDataKeepsTheAxesFew_data();
    void degenerateDataKeepsTheAxesFew();
    void lockedAxisKeepsItsRange();
    void typedRangeNeedsMinBelowMax();
    void seriesHoldTheRemainingValidSamples();
    void onlyTwoColumnsArePlotted_data();
    void onlyTwoColumnsArePlotted();
    void growingAndShrinkingFilter();
    void normalisedValuesFollowTheRemainingSamples();
    void selectionUpdatesTheRings();
    void visibilityUpdatesWithoutNormalising();
    void clickSelectsEverySampleOnTheSpot();
    void labelFormats_data();
    void labelFormats();
    void tickTexts_data();
    void tickTexts();
    void titles_data();
    void titles();
    void themeKeepsTheSourceColours();
    void sourcePropertiesReachTheSeries();
    void pixelsShowPointsAndRings();
    void suspendedPaintingDrawsNothing();
    void writesBackAfterTheItemIsGone();
    void dropsGoToTheItem();
};

// A step is 1, 2, 5 or 10 times a power of ten. For 4200 the leading part 4.2 goes to 5, which
// gives 5000; for 0.0123 the part 1.23 goes to 1, which gives 0.01.
void TestScatter2DChart::niceStep_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("step");
    QTest::newRow("2.4") << 2.4 << 2.0;
    QTest::newRow("3") << 3.0 << 5.0;
    QTest::newRow("7") << 7.0 << 10.0;
    // This row and the next hold the boundary between 1 and 2: 1.5 already rounds up, 1.49 still
    // rounds down.
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("1.49") << 1.49 << 1.0;
    QTest::newRow("0.0123") << 0.0123 << 0.01;
    QTest::newRow("4200") << 4200.0 << 5000.0;
    // Zero and negative input have no power of ten to scale by and get the fixed step 0.25, so a
    // caller always has a positive step.
    QTest::newRow("0") << 0.0 << 0.25;
    QTest::newRow("-1") << -1.0 << 0.25;
}

void TestScatter2DChart::niceStep()
{
    QFETCH(double, x);
    QFETCH(double, step);
    QCOMPARE(CScatter2DChart::NiceStep(x), step);
}

// The anchor is the multiple of the interval at or below the minimum. From -3 with interval 2 it
// is -4, not -2: the rounding goes down, not towards zero. From 4 it is 4 itself.
void TestScatter2DChart::tickStepsOfARange_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("interval");
    QTest::addColumn<double>("anchor");
    QTest::newRow("width 12 from 1") << 1.0 << 12.0 << 2.0 << 0.0;
    QTest::newRow("width 12 from -3") << -3.0 << 12.0 << 2.0 << -4.0;
    QTest::newRow("width 12 from 4") << 4.0 << 12.0 << 2.0 << 4.0;
    QTest::newRow("width 0.5 from 0.33") << 0.33 << 0.5 << 0.1 << 0.3;
}

void TestScatter2DChart::tickStepsOfARange()
{
    QFETCH(double, min);
    QFETCH(double, width);
    QFETCH(double, interval);
    QFETCH(double, anchor);
    CScatterChartRig rig;
    QtCharts::QValueAxis *axis = rig.chart->GetXAxis();
    rig.chart->SetAxisRange(axis, min, min + width);
    QCOMPARE(axis->tickInterval(), interval);
    // An absolute tolerance, because 0.3 reached as a multiple of 0.1 may differ in its last bits.
    QVERIFY(qAbs(axis->tickAnchor() - anchor) < 1e-12);

    // A range the view makes takes the same steps on its way back.
    axis->setRange(min - 100.0, min - 100.0 + width);
    QCOMPARE(axis->tickInterval(), interval);
    // The anchor must again lie less than one interval below the minimum. In the first row the
    // range now starts at -99, so the anchor is -100. An anchor left at the old place would fail
    // here.
    QVERIFY(axis->tickAnchor() <= axis->min() && axis->tickAnchor() > axis->min() - interval);
}

// A spread gets 5% of its width on both sides: 0 to 10 becomes -0.5 to 10.5. Equal values have no
// width, so half their size is used: 4 gives 2 to 6. At zero that would be nothing, hence the
// fixed half unit, and without points the axis shows 0 to 1.
void TestScatter2DChart::fitAroundTheData_data()
{
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<QPointF>("range");
    QTest::newRow("all at 4") << QVector<double>{4, 4, 4} << QPointF(2, 6);
    QTest::newRow("all at 0") << QVector<double>{0, 0} << QPointF(-0.5, 0.5);
    QTest::newRow("all at -4") << QVector<double>{-4} << QPointF(-6, -2);
    QTest::newRow("spread 0 to 10") << QVector<double>{0, 10, 5} << QPointF(-0.5, 10.5);
    QTest::newRow("no points") << QVector<double>{} << QPointF(0, 1);
}

void TestScatter2DChart::fitAroundTheData()
{
    QFETCH(QVector<double>, xs);
    QFETCH(QPointF, range);
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    // The y values are all 1 and as many as the x values, so the rows differ in x alone.
    rig.AddSource(rig.AddFilter(xs, QVector<double>(xs.size(), 1.0)));
    QCOMPARE(rig.XRange(), range);
    // The fit is also written back to the item, as text of up to ten significant digits; what the
    // user reads in the properties must agree with the axis.
    QCOMPARE(rig.Text("XMin"), QString::number(range.x(), 'g', 10));
    QCOMPARE(rig.Text("XMax"), QString::number(range.y(), 'g', 10));
}

void TestScatter2DChart::paddedRange_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<QPointF>("range"); // when fitted

    QTest::newRow("spread 0 to 10") << 0.0 << 10.0 << true << QPointF(-0.5, 10.5);
    QTest::newRow("one value") << 4.0 << 4.0 << true << QPointF(2, 6);
    QTest::newRow("one negative value") << -4.0 << -4.0 << true << QPointF(-6, -2);
    QTest::newRow("zero") << 0.0 << 0.0 << true << QPointF(-0.5, 0.5);
    // Half of 1e-17 would be a width too small to show, so values this close to zero are fitted as
    // zero itself.
    QTest::newRow("a hair off zero") << 1e-17 << 1e-17 << true << QPointF(-0.5, 0.5);
    QTest::newRow("a spread too small near zero") << 0.0 << 1e-12 << true << QPointF(-0.5, 0.5);
    // The ends differ by a trillionth of their size, which ten digits can't express. They count as
    // one value and get half of 1e6 on both sides.
    QTest::newRow("equal to ten digits") << 1e6 << 1e6 + 1e-6 << true << QPointF(5e5, 1.5e6);
    // These are the start values of a search for the lowest and highest that met no sample: the
    // lowest lies above the highest, and there is nothing to fit.
    QTest::newRow("no samples") << DBL_MAX << -DBL_MAX << false << QPointF();
    QTest::newRow("NaN") << nan << nan << false << QPointF();
    QTest::newRow("NaN above") << 0.0 << nan << false << QPointF();
    QTest::newRow("infinite above") << 0.0 << inf << false << QPointF();
    QTest::newRow("infinite below") << -inf << 0.0 << false << QPointF();
    // Both ends are finite, but their difference 2e308 overflows to infinity.
    QTest::newRow("width beyond doubles") << -1e308 << 1e308 << false << QPointF();
    // Padding by half the value would reach 2.55e308, beyond the largest double, so even a single
    // finite value can be refused.
    QTest::newRow("no room to pad") << 1.7e308 << 1.7e308 << false << QPointF();
}

// Whatever the data, the range that reaches an axis is finite and wide
// enough for the axis to tell its ends apart, or none reaches it.
void TestScatter2DChart::paddedRange()
{
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(bool, fitted);
    QFETCH(QPointF, range);
    // Start values that no row expects, so that a refused fit can be seen to leave both outputs
    // untouched.
    double min = -7.0;
    double max = 7.0;
    QCOMPARE(CScatter2DChart::PaddedRange(lowest, highest, min, max), fitted);
    if (!fitted) {
        QCOMPARE(QPointF(min, max), QPointF(-7, 7));
        return;
    }
    QVERIFY(CScatter2DChart::HasShowableWidth(min, max));
    // The tolerance grows with the expected value but doesn't fall below 1e-12: an end at 5e5 may
    // be off by 5e-7, one at -0.5 by 1e-12.
    QVERIFY2(qAbs(min - range.x()) <= 1e-12 * qMax(1.0, qAbs(range.x())), qPrintable(QString::number(min, 'g', 17)));
    QVERIFY2(qAbs(max - range.y()) <= 1e-12 * qMax(1.0, qAbs(range.y())), qPrintable(QString::number(max, 'g', 17)));
}

void TestScatter2DChart::degenerateDataKeepsTheAxesFew_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<QVector<double>>("ys");
    QTest::newRow("every x equal") << QVector<double>{0.0, 0.0, 0.0} << QVector<double>{1, 2, 3};
    QTest::newRow("every x a hair off zero") << QVector<double>{1e-17, 1e-17} << QVector<double>{1, 2};
    QTest::newRow("one sample") << QVector<double>{3.0} << QVector<double>{-2.0};
    QTest::newRow("no sample") << QVector<double>{} << QVector<double>{};
    // No pair here has two finite coordinates: x = 1 meets an infinite y, and x = 2 a NaN. The
    // values 1 and 2 look usable on their own, but the sample can't be plotted.
    QTest::newRow("NaN and infinite values") << QVector<double>{nan, 1.0, inf, -inf, 2.0}
                                             << QVector<double>{1.0, inf, 3.0, 4.0, nan};
    QTest::newRow("only NaN") << QVector<double>{nan, nan} << QVector<double>{nan, 1.0};
}

// Each source is fitted and a second one attached after it, as a rebuild
// does: the axes keep finite ranges an axis can show and a handful of ticks
// (an axis that took a new series' range at a tiny tick spacing made
// billions).
void TestScatter2DChart::degenerateDataKeepsTheAxesFew()
{
    QFETCH(QVector<double>, xs);
    QFETCH(QVector<double>, ys);
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter(xs, ys));
    rig.AddSource(rig.AddFilter({5.0, 6.0}, {7.0, 8.0}));
    // The series leave the chart before the source leaves the item, while index 1 still means the
    // same source on both sides. Source 0 is then rebuilt alone.
    rig.chart->RemoveSourceSeries(1);
    rig.item->RemoveDataSource(1);
    rig.chart->RebuildSourceSeries(0, true);
    for (QtCharts::QValueAxis *axis : {rig.chart->GetXAxis(), rig.chart->GetYAxis()}) {
        QVERIFY(CScatter2DChart::HasShowableWidth(axis->min(), axis->max()));
        // The width over the interval approximates the number of ticks. An interval of zero makes
        // it infinite and a NaN fails both comparisons, so broken axes are caught here as well.
        const double ticks = (axis->max() - axis->min()) / axis->tickInterval();
        QVERIFY2(ticks >= 1.0 && ticks <= 20.0, qPrintable(QString::number(ticks)));
    }
    // Every point plotted is finite and lies inside the axes.
    for (const QPointF &p : rig.DataPoints(0)) {
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        QVERIFY(p.x() >= rig.XRange().x() && p.x() <= rig.XRange().y());
        QVERIFY(p.y() >= rig.YRange().x() && p.y() <= rig.YRange().y());
    }
}

void TestScatter2DChart::lockedAxisKeepsItsRange()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    // The lock is set before any source exists, so the fit that comes with the first source
    // already has to respect it.
    rig.Set("LockX", QStringLiteral("1"));
    const QPointF before = rig.XRange();
    CTableDataFilter *filter = rig.AddFilter({10, 20, 30}, {1, 2, 3});
    rig.AddSource(filter);
    QCOMPARE(rig.XRange(), before);
    // The lock covers x alone: y is fitted as usual, 1 to 3 with 5% of 2 on both sides.
    QCOMPARE(rig.YRange(), QPointF(0.9, 3.1));

    rig.Set("XMin", QStringLiteral("5"));
    rig.Set("XMax", QStringLiteral("50"));
    // While the axis is locked, a typed range doesn't move it either, although 5 to 50 would be
    // valid.
    QCOMPARE(rig.XRange(), before);
    // A single typed end replaces that end; the other stays where the fit put it.
    rig.Set("YMin", QStringLiteral("-1"));
    QCOMPARE(rig.YRange(), QPointF(-1, 3.1));

    // The view still zooms a locked axis, and the item hears of it.
    const QPoint centre = rig.chart->plotArea().center().toPoint();
    // An angle delta of 120 is one notch of a common mouse wheel. The event goes to the viewport,
    // which is where a graphics view receives its wheel events.
    QWheelEvent wheel(QPointF(centre), QPointF(rig.view->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(rig.view->viewport(), &wheel);
    const QPointF zoomed = rig.XRange();
    // One notch shrinks the width to nine tenths. The width is compared rather than the ends, so
    // the test doesn't depend on how the zoom is centred.
    QVERIFY(qAbs((zoomed.y() - zoomed.x()) - 0.9 * (before.y() - before.x())) < 1e-9);
    // The lock holds back fits and typed values, not the way back: the texts of the item follow
    // the zoomed axis.
    QCOMPARE(rig.Text("XMin"), QString::number(zoomed.x(), 'g', 10));
    QCOMPARE(rig.Text("XMax"), QString::number(zoomed.y(), 'g', 10));

    // Unlocked again, the typed range holds.
    rig.Set("LockX", QStringLiteral("0"));
    rig.Set("XMin", QStringLiteral("5"));
    rig.Set("XMax", QStringLiteral("50"));
    QCOMPARE(rig.XRange(), QPointF(5, 50));
}

void TestScatter2DChart::typedRangeNeedsMinBelowMax()
{
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    rig.AddSource(rig.AddFilter({0, 10}, {0, 1}));
    // The data 0 to 10 are fitted to -0.5 to 10.5, and the rows of typed values below are measured
    // against that maximum.
    const QPointF fitted = rig.XRange();
    // Equal to the maximum is refused too: the range would have no width.
    rig.Set("XMin", QStringLiteral("10.5"));
    QCOMPARE(rig.XRange(), fitted);
    rig.Set("XMin", QStringLiteral("20"));
    QCOMPARE(rig.XRange(), fitted);
    // Text that doesn't parse leaves the axis alone; it isn't read as 0, which would be a valid
    // minimum here.
    rig.Set("XMin", QStringLiteral("not a number"));
    QCOMPARE(rig.XRange(), fitted);
    // The refused entries left no trace: a valid minimum still combines with the fitted maximum of
    // 10.5.
    rig.Set("XMin", QStringLiteral("2"));
    QCOMPARE(rig.XRange(), QPointF(2, fitted.y()));
}

void TestScatter2DChart::seriesHoldTheRemainingValidSamples()
{
    const double none = kDataFilterNoValue;
    const double largest = std::numeric_limits<double>::max();
    // Sample 3 has no x and sample 4 has the largest double as y. Both are left out although they
    // remain in the filter: a point there would ruin the fit.
    const QVector<double> xs{0, 1, 2, none, 4, 5, 6, 7};
    const QVector<double> ys{10, 11, 12, 13, largest, 15, 16, 17};
    CScatterChartRig rig;
    CTableDataFilter *filter = rig.AddFilter(xs, ys);
    filter->KeepSamples({0, 1, 2, 3, 4, 6, 7}, false); // 5 doesn't remain
    // Four samples are selected, but 4 has no valid y and 5 is hidden, so rings are due at 1 and 7
    // alone. A ring needs a plotted point beneath it.
    filter->SelectSamples({1, 4, 5, 7}, -1);
    const qint64 index = rig.AddSource(filter);

    QCOMPARE(rig.DataPoints(index), PointsOf(xs, ys, {0, 1, 2, 6, 7}));
    // The list maps a point's place in the series to its sample: the point at place 3 is sample 6.
    // Points and list must change together.
    QCOMPARE(rig.chart->GetPlottedSamples(index), (QVector<qint64>{0, 1, 2, 6, 7}));
    QCOMPARE(rig.RingPoints(index), PointsOf(xs, ys, {1, 7}));
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{1, 7}));
    // The count covers all samples read, including those not plotted. It marks where the next
    // append starts, so counting the five points instead would read samples twice.
    QCOMPARE(rig.chart->GetBuiltSampleCount(index), qint64(8));

    QtCharts::QScatterSeries *data = rig.chart->GetDataSeries(index);
    QtCharts::QScatterSeries *rings = rig.chart->GetSelectionSeries(index);
    QCOMPARE(data->pen().style(), Qt::NoPen);
    QCOMPARE(data->brush().color(), rig.item->GetDataSource(0).GetPropertyColor("Color", Qt::black));
    QCOMPARE(data->markerSize(), 7.0);
    QCOMPARE(data->name(), filter->GetDisplayName());
    QCOMPARE(rings->pen().color(), QColor(Qt::red));
    QCOMPARE(rings->pen().widthF(), 2.0);
    QCOMPARE(rings->brush().style(), Qt::NoBrush);
    // A ring is 6 wider than the marker, here 7 + 6, so that it stays visible around the point.
    QCOMPARE(rings->markerSize(), 13.0);
    QVERIFY(!rings->useOpenGL() && !data->pointLabelsVisible());
    const QList<QtCharts::QAbstractSeries *> series = rig.chart->series();
    // Series added later are drawn on top, so the rings must follow the data or the points would
    // cover them.
    QVERIFY(series.indexOf(data) < series.indexOf(rings));
    // The rings are a second series of the same source; with their legend markers hidden, the
    // source has a single entry.
    for (QtCharts::QLegendMarker *marker : rig.chart->legend()->markers(rings))
        QVERIFY(!marker->isVisible());
}

void TestScatter2DChart::onlyTwoColumnsArePlotted_data()
{
    QTest::addColumn<QVector<qint64>>("columns");
    QTest::addColumn<bool>("plotted");
    QTest::newRow("one") << QVector<qint64>{0} << false;
    QTest::newRow("two") << QVector<qint64>{0, 1} << true;
    QTest::newRow("three") << QVector<qint64>{0, 1, 2} << false;
    QTest::newRow("none") << QVector<qint64>{} << false;
}

void TestScatter2DChart::onlyTwoColumnsArePlotted()
{
    QFETCH(QVector<qint64>, columns);
    QFETCH(bool, plotted);
    CScatterChartRig rig;
    CTableDataFilter *filter = rig.AddFilter({1, 2}, {3, 4});
    // Both samples are selected so that the series of rings has a reason to exist; its absence
    // then follows from the number of columns.
    filter->SelectSamples({0, 1}, -1);
    const qint64 index = rig.AddSource(filter, columns);
    // A source without exactly two columns still gets an index, but both getters return null for
    // it, so callers have to check.
    QCOMPARE(rig.chart->GetDataSeries(index) != nullptr, plotted);
    QCOMPARE(rig.chart->GetSelectionSeries(index) != nullptr, plotted);
}

void TestScatter2DChart::growingAndShrinkingFilter()
{
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    CTableDataFilter *filter = rig.AddFilter({0, 1, 2, 3}, {0, 1, 2, 3});
    // The double holds four values per column but offers the first two, which lets the test make
    // the filter grow without changing its values.
    filter->SetTable(2);
    const qint64 index = rig.AddSource(filter);
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{0, 0}, {1, 1}}));

    // Growth only reads the new samples.
    filter->SetTable(4);
    filter->valueReads = 0;
    // The record of the last read is cleared so that what is checked next can come from the append
    // alone.
    filter->lastRange = QPoint();
    // The argument is the new total, not the number of samples to add: with 2 built and 4 given,
    // samples 2 and 3 are read.
    rig.chart->AppendSourceSamples(index, 4);
    QCOMPARE(filter->lastRange, QPoint(2, 3));
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    QCOMPARE(rig.XRange(), QPointF(-0.05, 1.05)); // appending doesn't refit

    // Fewer samples than built: new values, rebuilt and refitted.
    filter->AddColumn(0, QStringLiteral("x/c"), {5, 7, 9});
    filter->AddColumn(1, QStringLiteral("Cp"), {5, 7, 9});
    filter->SetTable(3);
    // A total of 3 below the 4 already built can't be an append. The old points are thrown away,
    // since the values behind them may have changed as they did here.
    rig.chart->AppendSourceSamples(index, 3);
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{5, 5}, {7, 7}, {9, 9}}));
    QCOMPARE(rig.chart->GetBuiltSampleCount(index), qint64(3));
    // Unlike an append, the rebuild fits again: 5 to 9 with 5% of 4 on both sides.
    QCOMPARE(rig.XRange(), QPointF(4.8, 9.2));
}

void TestScatter2DChart::normalisedValuesFollowTheRemainingSamples()
{
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    CTableDataFilter *filter = rig.AddFilter({2, 4, 6, 10}, {1, 2, 3, 4});
    const qint64 index = rig.AddSource(filter);
    rig.Set("NormalizeX", QStringLiteral("1"));
    // A value becomes its distance from the lowest divided by the spread: with 2 to 10, 4 gives 2
    // / 8 = 0.25. The y values are untouched.
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{0, 1}, {0.25, 2}, {0.5, 3}, {1, 4}}));
    QCOMPARE(rig.XRange(), QPointF(-0.05, 1.05));

    // Hiding samples rescales to what remains.
    filter->KeepSamples({0, 1, 2}, false);
    // Without the 10 the spread is 2 to 6, so 4 moves from 0.25 to 0.5. Hiding one sample changes
    // the points of the others, and removing its point alone would leave them wrong.
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{0, 1}, {0.5, 2}, {1, 3}}));
    QCOMPARE(rig.chart->GetPlottedSamples(index), (QVector<qint64>{0, 1, 2}));

    rig.Set("NormalizeX", QStringLiteral("0"));
    QCOMPARE(rig.DataPoints(index), (QVector<QPointF>{{2, 1}, {4, 2}, {6, 3}}));
    // Back to the raw values, with the hidden sample still out: 2 to 6 and 5% of 4 on both sides.
    QCOMPARE(rig.XRange(), QPointF(1.8, 6.2));
}

void TestScatter2DChart::selectionUpdatesTheRings()
{
    CScatterChartRig rig;
    const QVector<double> xs{0, 1, 2, 3, 4};
    CTableDataFilter *filter = rig.AddFilter(xs, xs);
    filter->SelectSamples({3}, -1);
    const qint64 index = rig.AddSource(filter);
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{3}));

    // A selection made through the filter reaches the rings without any call to the chart; the old
    // ring at 3 has to go.
    filter->SelectSamples({0, 2, 4}, 5);
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{0, 2, 4}));
    QCOMPARE(rig.RingPoints(index), PointsOf(xs, xs, {0, 2, 4}));

    // One sample at a time: kept entries keep their place, new ones go last.
    filter->SelectedFlags()[2] = false;
    filter->SelectedFlags()[1] = true;
    // The flags were changed directly, so the chart has to be told sample by sample. From 0, 2, 4
    // the first call takes out 2 and leaves 0, 4; the second appends 1.
    rig.chart->UpdateSourceSelection(index, 2);
    rig.chart->UpdateSourceSelection(index, 1);
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{0, 4, 1}));
    QCOMPARE(rig.RingPoints(index), PointsOf(xs, xs, {0, 4, 1}));
    // Five samples are built, 0 to 4, so neither 5 nor -2 has a point or a ring to change.
    rig.chart->UpdateSourceSelection(index, 5); // beyond what was built
    rig.chart->UpdateSourceSelection(index, -2);

    filter->SelectSamples({}, -1);
    QVERIFY(rig.RingPoints(index).isEmpty());
    QVERIFY(rig.chart->GetSelectedPlottedSamples(index).isEmpty());
}

void TestScatter2DChart::visibilityUpdatesWithoutNormalising()
{
    CScatterChartRig rig;
    rig.chart->ApplySettings();
    const QVector<double> xs{0, 1, 2, 3, 4};
    // The last sample has no y value, so it stays off the chart even while the filter keeps it.
    const QVector<double> ys{5, 6, 7, 8, kDataFilterNoValue};
    CTableDataFilter *filter = rig.AddFilter(xs, ys);
    filter->SelectSamples({1, 3}, -1);
    const qint64 index = rig.AddSource(filter);

    // Without normalising, the other points keep their values, so the hidden one can be taken out
    // in place. Its ring must go with it.
    filter->KeepSamples({0, 2, 3, 4}, false);
    QCOMPARE(rig.chart->GetPlottedSamples(index), (QVector<qint64>{0, 2, 3}));
    QCOMPARE(rig.DataPoints(index), PointsOf(xs, ys, {0, 2, 3}));
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{3}));
    QCOMPARE(rig.RingPoints(index), PointsOf(xs, ys, {3}));
    // The axes follow what remains visible: 0 to 3 with 5% of 3 on both sides.
    QCOMPARE(rig.XRange(), QPointF(-0.15, 3.15));

    // A sample that remains again goes to the end, ring and all.
    // The filter drops the selection of what it hides; flag one back.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{3}));
    filter->SelectedFlags()[1] = true;
    // An empty list lifts the restriction instead of hiding everything: sample 1 comes back, while
    // 4 stays out for want of a value.
    filter->KeepSamples({}, false);
    // The returning sample goes to the end of the list and of the series alike. Code that goes
    // from a point to its sample must use this list and not assume ascending order.
    QCOMPARE(rig.chart->GetPlottedSamples(index), (QVector<qint64>{0, 2, 3, 1}));
    QCOMPARE(rig.DataPoints(index), PointsOf(xs, ys, {0, 2, 3, 1}));
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(index), (QVector<qint64>{3, 1}));
    QCOMPARE(rig.RingPoints(index), PointsOf(xs, ys, {3, 1}));
}

void TestScatter2DChart::clickSelectsEverySampleOnTheSpot()
{
    CScatterChartRig rig;
    CTableDataFilter *shared = rig.AddFilter({0, 1, 2}, {0, 1, 2});
    CTableDataFilter *other = rig.AddFilter({5, 6}, {5, 6});
    // The second filter starts with a selection so that the click can be seen to clear filters it
    // doesn't hit.
    other->SelectSamples({0, 1}, -1);
    const qint64 first = rig.AddSource(shared);
    rig.AddSource(other);
    // The same filter again, its samples shifted so that sample 2 lies where
    // the first source shows sample 1.
    shared->AddColumn(3, QStringLiteral("x shifted"), {-1, 0, 1});
    const qint64 shifted = rig.AddSource(shared, {3, 1});
    // Only x is shifted so far: sample 2 lies at (1, 2), beside the point that will be clicked.
    // The source is therefore replaced by one that shifts y too.
    QCOMPARE(rig.DataPoints(shifted).at(2), QPointF(1, 2));
    shared->AddColumn(4, QStringLiteral("y shifted"), {-1, 0, 1});
    // As with any removal, first the series and then the item's source, so that the index stays
    // valid for both calls.
    rig.chart->RemoveSourceSeries(shifted);
    rig.item->RemoveDataSource(shifted);
    const qint64 overlapping = rig.AddSource(shared, {3, 4});
    QCOMPARE(rig.DataPoints(overlapping).at(2), QPointF(1, 1));

    QSignalSpy selections(shared, &CDataFilter::SignalSampleSelected);
    // The signal is emitted directly, with a position in axis values, so no window or mouse event
    // is needed.
    emit rig.chart->GetDataSeries(first)->clicked(QPointF(1, 1));
    // Sample 1 is found through the first source and sample 2 through the overlapping one. Both
    // belong to the same filter, so the hits are joined; setting them source by source would keep
    // the last alone.
    QCOMPARE(shared->GetSelectedSamples(), (QVector<qint64>{1, 2}));
    QVERIFY(other->GetSelectedSamples().isEmpty());
    // One signal although the filter feeds two sources: it is updated once per click, not once per
    // source.
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.at(0).at(2).toLongLong(), qint64(-1));
    // The rings come back through the filters' signals.
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(first), (QVector<qint64>{1, 2}));
    QCOMPARE(rig.chart->GetSelectedPlottedSamples(overlapping), (QVector<qint64>{1, 2}));
    // Source 1 shows the other filter, whose two rings disappeared with its selection.
    QVERIFY(rig.RingPoints(1).isEmpty());

    // A spot without points clears every filter of the chart.
    emit rig.chart->GetDataSeries(first)->clicked(QPointF(0.5, 0.7));
    // The position (0.5, 0.7) lies between the points, so no sample matches and the result is an
    // empty selection, not an unchanged one.
    QVERIFY(shared->GetSelectedSamples().isEmpty());
}

// The expected texts are printf formats: the digits become the precision, and the kind picks G, f
// or E. With G the digits count significant figures, with f and E the decimals.
void TestScatter2DChart::labelFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("concise") << "0" << "3" << "%.3G";
    QTest::newRow("numerical") << "1" << "3" << "%.3f";
    QTest::newRow("scientific") << "2" << "3" << "%.3E";
    // An empty or unknown kind falls back to concise but keeps its own digits, here 5 and in the
    // next row 0.
    QTest::newRow("empty reads as concise") << "" << "5" << "%.5G";
    QTest::newRow("unknown reads as concise") << "7" << "0" << "%.0G";
}

void TestScatter2DChart::labelFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    CScatterChartRig rig;
    rig.Set("XFormat", format);
    rig.Set("XDigits", digits);
    rig.chart->ApplySettings();
    QCOMPARE(rig.chart->GetXAxis()->labelFormat(), expected);
    // A change alone rebuilds the formats too.
    rig.Set("YFormat", format);
    rig.Set("YDigits", digits);
    // No second ApplySettings comes before this check: setting the properties must be enough.
    QCOMPARE(rig.chart->GetYAxis()->labelFormat(), expected);
}

void TestScatter2DChart::tickTexts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // Empty: only that the texts differ and none shows rounding noise.
    QTest::addColumn<QStringList>("expected");
    // The width 1.1 takes steps of 0.2, so the first tick is -0.4, as -0.6 lies outside. Adding up
    // steps of 0.2 can miss zero by about 1e-16, which must read as 0 and not as a tiny power of
    // ten.
    QTest::newRow("concise across zero") << "0" << "3" << -0.55 << 0.55
                                         << QStringList{"-0.4", "-0.2", "0", "0.2", "0.4"};
    QTest::newRow("numerical across zero") << "1" << "2" << -0.55 << 0.55
                                           << QStringList{"-0.40", "-0.20", "0.00", "0.20", "0.40"};
    QTest::newRow("scientific across zero")
        << "2" << "2" << -0.55 << 0.55 << QStringList{"-4.00E-01", "-2.00E-01", "0.00E+00", "2.00E-01", "4.00E-01"};
    // Three significant digits can't write 1000 in full, so G changes to an exponent, while 500
    // still fits.
    QTest::newRow("large values") << "0" << "3" << -1100.0 << 1100.0
                                  << QStringList{"-1E+03", "-500", "0", "500", "1E+03"};
    // With three digits all ticks between 1 and 1.001 would read 1. The texts need more digits
    // than the user asked for to differ.
    QTest::newRow("close ticks read apart") << "0" << "3" << 1.0 << 1.001 << QStringList();
    // One decimal would turn every tick between -0.013 and 0.013 into zero.
    QTest::newRow("few decimals, close ticks") << "1" << "1" << -0.013 << 0.013 << QStringList();
}

void TestScatter2DChart::tickTexts()
{
    QFETCH(QString, format);
    QFETCH(QString, digits);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QStringList, expected);
    CScatterChartRig rig;
    rig.Set("XFormat", format);
    rig.Set("XDigits", digits);
    rig.chart->ApplySettings();
    // The range is set on the axis itself, as the view does it, so the texts have to follow the
    // axis and not a call to the chart.
    rig.chart->GetXAxis()->setRange(min, max);
    // The ticks the axis shows are the texts the program wrote.
    auto *axis = qobject_cast<QtCharts::QCategoryAxis *>(rig.chart->GetXAxis());
    QVERIFY(axis);
    const QStringList texts = axis->categoriesLabels();
    if (!expected.isEmpty()) {
        QCOMPARE(texts, expected);
        return;
    }
    QVERIFY(texts.size() >= 3);
    // A set drops duplicates, so equal sizes mean that no two ticks read alike.
    QCOMPARE(QSet<QString>(texts.cbegin(), texts.cend()).size(), texts.size());
    // More digits must not go too far: 1.0002 takes six characters, whereas a text with rounding
    // noise would run well past eight.
    for (const QString &text : texts)
        QVERIFY2(text.size() <= 8, qPrintable(text));
}

void TestScatter2DChart::titles_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QStringList>("typed"); // title, x label, y label
    QTest::addColumn<QStringList>("shown");
    // Without typed texts the labels are the column names, and the title is put together as y
    // against x.
    QTest::newRow("from the columns") << true << QStringList{"", "", ""} << QStringList{"Cp vs. x/c", "x/c", "Cp"};
    // The title is built from the labels shown, so typed labels appear in it as well.
    QTest::newRow("typed labels") << true << QStringList{"", "s", "F"} << QStringList{"F vs. s", "s", "F"};
    // The reverse doesn't hold: a typed title leaves the labels to the columns.
    QTest::newRow("typed title") << true << QStringList{"Wing", "", ""} << QStringList{"Wing", "x/c", "Cp"};
    // With neither a source nor typed texts, the plain letters X and Y stand in, so the title
    // isn't left blank.
    QTest::newRow("no source") << false << QStringList{"", "", ""} << QStringList{"Y vs. X", "X", "Y"};
}

void TestScatter2DChart::titles()
{
    QFETCH(bool, withSource);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    CScatterChartRig rig;
    if (withSource)
        rig.AddSource(rig.AddFilter({1}, {2}));
    rig.Set("Title", typed.at(0));
    rig.Set("XLabel", typed.at(1));
    rig.Set("YLabel", typed.at(2));
    rig.chart->UpdateTitles();
    QCOMPARE(rig.chart->title(), shown.at(0));
    QCOMPARE(rig.chart->GetXAxis()->titleText(), shown.at(1));
    QCOMPARE(rig.chart->GetYAxis()->titleText(), shown.at(2));
}

void TestScatter2DChart::themeKeepsTheSourceColours()
{
    CScatterChartRig rig;
    CTableDataFilter *filter = rig.AddFilter({0, 1, 2}, {0, 1, 2});
    filter->SelectSamples({1}, -1);
    const qint64 index = rig.AddSource(filter);
    const QColor colour = rig.item->GetDataSource(0).GetPropertyColor("Color", Qt::black);
    // The property stores the theme's place in the list of names, so the test looks the number up
    // instead of relying on the order.
    rig.Set("Theme", QString::number(GetChartThemeNames().indexOf(QStringLiteral("Dark"))));
    QCOMPARE(rig.chart->theme(), QtCharts::QChart::ChartThemeDark);
    // Deletions that the change may have posted run first, so the checks see the series that stay.
    FlushDeferredDeletes();
    // Qt Charts gives the series of a chart new colours when its theme changes, so the source's
    // colour has to be put back afterwards.
    QCOMPARE(rig.chart->GetDataSeries(index)->brush().color(), colour);
    QCOMPARE(rig.chart->GetSelectionSeries(index)->pen().color(), QColor(Qt::red));
    QCOMPARE(rig.DataPoints(index).size(), 3);
}

void TestScatter2DChart::sourcePropertiesReachTheSeries()
{
    CScatterChartRig rig;
    CTableDataFilter *filter = rig.AddFilter({0, 1}, {0, 1});
    filter->SelectSamples({1}, -1);
    const qint64 index = rig.AddSource(filter);
    // A reference, because the change must reach the item's own source and not a copy.
    CDataSource &source = rig.item->GetDataSourceRef(int(index));
    source.SetPropertyValue(QStringLiteral("MarkerSize"), QStringLiteral("12"));
    QCOMPARE(rig.chart->GetDataSeries(index)->markerSize(), 12.0);
    // The ring follows the marker size and keeps its margin: 12 + 6 = 18.
    QCOMPARE(rig.chart->GetSelectionSeries(index)->markerSize(), 18.0);
    source.SetPropertyColor(QStringLiteral("Color"), QColor(10, 200, 30));
    QCOMPARE(rig.chart->GetDataSeries(index)->brush().color(), QColor(10, 200, 30));
    // The ring colour belongs to the item and not to a source, so it is set on the rig.
    rig.Set("SelectColor", QStringLiteral("blue"));
    QCOMPARE(rig.chart->GetSelectionSeries(index)->pen().color(), QColor(Qt::blue));
}

void TestScatter2DChart::pixelsShowPointsAndRings()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    rig.chart->legend()->hide();
    // RingPixels counts blue pixels alone, so the rings are made blue to stand apart from the red
    // default.
    rig.Set("SelectColor", QStringLiteral("blue"));
    CTableDataFilter *filter = rig.AddFilter({0, 10, 20}, {0, 20, 10});
    filter->SelectSamples({2}, -1);
    const qint64 index = rig.AddSource(filter);
    rig.item->GetDataSourceRef(int(index)).SetPropertyValue(QStringLiteral("MarkerSize"), QStringLiteral("12"));
    const QColor colour = rig.item->GetDataSource(int(index)).GetPropertyColor("Color", Qt::black);
    QtCharts::QScatterSeries *data = rig.chart->GetDataSeries(index);
    const QImage image = RenderView(*rig.view);

    // The position on the chart is used directly as a pixel of the grabbed view.
    const QPointF plain = rig.chart->mapToPosition(QPointF(10, 20), data);
    QCOMPARE(QColor(image.pixel(plain.toPoint())), colour);
    const QPointF selected = rig.chart->mapToPosition(QPointF(20, 10), data);
    // The ring has no brush, so the selected point keeps its own colour in the middle.
    QCOMPARE(QColor(image.pixel(selected.toPoint())), colour);
    // A ring of diameter 12 + 6 around the selected point only.
    QCOMPARE(RingPixels(image, selected, 5, 11), 4);
    // The ring's radius is 9 with a pen 2 wide, so it covers about 8 to 10 pixels from the centre.
    // Blue within 4 pixels would mean a filled ring.
    QCOMPARE(RingPixels(image, selected, 0, 4), 0);
    QCOMPARE(RingPixels(image, plain, 0, 11), 0);
}

void TestScatter2DChart::suspendedPaintingDrawsNothing()
{
    CScatterChartRig rig;
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get(), 60000));
    rig.chart->ApplySettings();
    CTableDataFilter *filter = rig.AddFilter({0, 10}, {0, 10});
    // The second sample is held back so that it can arrive as an append once the view is shown.
    filter->SetTable(1);
    rig.AddSource(filter);
    // The batch of new points is built while the view paints nothing.
    QVector<bool> suspendedWhileReplacing;
    // The series emits this signal inside the replacement itself, so the lambda reads the flag in
    // the middle of the batch, when it can't be seen from outside.
    QObject::connect(rig.chart->GetDataSeries(0), &QtCharts::QXYSeries::pointsReplaced, rig.chart,
                     [&] { suspendedWhileReplacing.append(rig.view->m_paintingSuspended); });
    filter->SetTable(2);
    rig.chart->AppendSourceSamples(0, 2);
    // One entry, and it is true: the points were replaced in a single step, with painting
    // suspended.
    QCOMPARE(suspendedWhileReplacing, QVector<bool>{true});
    // The flag must be lifted again when the batch ends, or the view would stay empty.
    QVERIFY(!rig.view->m_paintingSuspended);

    rig.view->m_paintingSuspended = true;
    QCOMPARE(DistinctColours(RenderView(*rig.view)), 1);

    // The append left the axes fitted to the single point (0, 0), from -0.5 to 0.5, so (10, 10) is
    // still outside. This fit brings it in; nothing of it shows until painting resumes.
    rig.chart->FitAxes();
    QCOMPARE(DistinctColours(RenderView(*rig.view)), 1);
    rig.view->m_paintingSuspended = false;
    const QImage image = RenderView(*rig.view);
    QVERIFY(DistinctColours(image) > 2);
    const QColor colour = rig.item->GetDataSource(0).GetPropertyColor("Color", Qt::black);
    // The point appended earlier is now visible in its source's colour, so nothing done while
    // painting was suspended got lost.
    const QPoint point = rig.chart->mapToPosition(QPointF(10, 10), rig.chart->GetDataSeries(0)).toPoint();
    QCOMPARE(QColor(image.pixel(point)), colour);
}

void TestScatter2DChart::writesBackAfterTheItemIsGone()
{
    CScatterChartRig rig;
    rig.AddSource(rig.AddFilter({0, 1}, {0, 1}));
    const qint64 id = rig.item->GetId();
    rig.items->DeleteAnalyzeItem(id);
    // Runs the posted deletions, so that the item is really gone for the calls below and not just
    // marked for deletion.
    FlushDeferredDeletes();
    // Nothing to read or write: the chart only follows the view.
    rig.chart->GetXAxis()->setRange(3, 4);
    // With no item there are no sources to fit, so the range of 3 to 4 set through the axis must
    // stay. The series already built are still there, as the click below shows.
    rig.chart->FitAxes();
    rig.chart->ApplySettings();
    rig.chart->RebuildSourceSeries(0, true);
    emit rig.chart->GetDataSeries(0)->clicked(QPointF(1, 1));
    // None of the calls moved the axis back to the data, which would have been -0.05 to 1.05.
    QCOMPARE(rig.XRange(), QPointF(3, 4));
}

void TestScatter2DChart::dropsGoToTheItem()
{
    CScatterChartRig rig;
    QVERIFY(rig.chart->acceptDrops());
    // The two doubles differ in id and in the last list; the first can be dropped on this item,
    // the second can't.
    CDropSurface line(121, 4, 3, {0});
    CDropSurface volume(122, 4, 3, {3});
    const std::unique_ptr<QMimeData> usable = SelectablesDrag({121});
    const std::unique_ptr<QMimeData> unusable = SelectablesDrag({122});
    // The text spells a usable id, but without the item panel's own format it must not be taken
    // for a drag from there.
    QMimeData text;
    text.setText(QStringLiteral("121"));
    QVERIFY(SendDrag(*rig.chart, QEvent::GraphicsSceneDragEnter, *usable));
    QVERIFY(!SendDrag(*rig.chart, QEvent::GraphicsSceneDragEnter, *unusable));
    QVERIFY(!SendDrag(*rig.chart, QEvent::GraphicsSceneDragEnter, text));

    SendDrag(*rig.chart, QEvent::GraphicsSceneDrop, *usable);
    // One drop arrived, holding one selectable. The drags that merely entered added nothing to the
    // list.
    QCOMPARE(rig.item->dropped, (QVector<QVector<qint64>>{{121}}));

    // The deferred deletions aren't flushed here, unlike in the test before, because the item's
    // list of drops is read once more below.
    rig.items->DeleteAnalyzeItem(rig.item->GetId());
    QVERIFY(!SendDrag(*rig.chart, QEvent::GraphicsSceneDragEnter, *usable));
    QVERIFY(!SendDrag(*rig.chart, QEvent::GraphicsSceneDrop, *usable));
    // Still the one drop from before: the refused drop didn't reach the item.
    QCOMPARE(rig.item->dropped.size(), 1);
}

// The macro supplies the application object that charts and views need. The generated moc code is
// included below it because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestScatter2DChart)
#include "tst_scatter2dchart.moc"
