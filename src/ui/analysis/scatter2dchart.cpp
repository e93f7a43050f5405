/*
 * Draws the data sources of one analysis item as scatter series, with a second series of rings for
 * a source's selected samples. Samples flow from the source's data filter through
 * AppendSourceSamples into both series; selection and visibility changes edit the built points in
 * place where they can and rebuild otherwise. The lists plotted and selected run parallel to the
 * points of the two series, and the position lists lead from a sample to its place there, so a
 * change must keep them in step. Ranges travel both ways between axes and item properties, with
 * m_rangeGuard breaking the loop.
 */
#include "ui/analysis/scatter2dchart.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafilter.h"
#include "core/dataproperty.h"
#include "core/namelists.h"
#include "ui/analysis/chartvalueaxis.h"
#include "ui/analysis/chartview.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMap>
#include <QPen>
#include <QWidget>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
const QString kScatterValue = QStringLiteral("Value");
// The marker size a new source of a chart item starts with.
constexpr double kScatterDefaultMarkerSize = 7.0;
// How much wider than its point a selection ring is drawn.
constexpr double kScatterRingGrowth = 6.0;
// Half widths at or below these (the first relative to the values'
// magnitude) are no spread an axis can show: Qt's value axis replaces a
// width it cannot tell from zero by the range of the next series attached.
constexpr double kSpreadOfItsOwn = 5e-11;
constexpr double kSmallestHalfWidth = 1e-9;

// NaN and infinite values have no place on an axis: they would stretch it
// without end.
bool IsPlottableValue(const QVector<double> &values, int at)
{
    // A position past the end counts as not plottable, so a column shorter than the range asked
    // for leaves samples out instead of being read beyond its end.
    if (at < 0 || at >= values.size())
        return false;
    const double v = values.at(at);
    // The largest double is finite, so isfinite alone would let it through.
    return std::isfinite(v) && v != kDataFilterNoValue && v != std::numeric_limits<double>::max();
}

// (v - min) / (max - min) over a column's remaining samples; unchanged for
// an axis that isn't normalised or a column without spread.
struct SScatterScale
{
    bool active = false;
    double min = 0.0;
    double width = 1.0;

    // For a column from 10 to 30, the value 15 becomes (15 - 10) / 20 = 0.25.
    double Apply(double v) const { return active ? (v - min) / width : v; }
};

SScatterScale ScaleOf(const CDataFilter &filter, qint64 column, bool normalise)
{
    SScatterScale scale;
    if (!normalise)
        return scale;
    const QPointF range = filter.GetColumnRange(column, true);
    // A column with a single value has equal bounds; leaving the scale inactive avoids a division
    // by zero.
    if (range.y() > range.x()) {
        scale.active = true;
        scale.min = range.x();
        scale.width = range.y() - range.x();
    }
    return scale;
}

// Keeps the entries whose flag is off; the flags are indexed by position.
template <typename T>
void DropMarked(QVector<T> &values, const QVector<bool> &drop)
{
    // Compacts in place and keeps the order: values 4, 5, 6 with the flags off, on, off end as 4,
    // 6. drop needs a flag for each value. Running the same flags over two parallel lists keeps
    // them matched.
    int kept = 0;
    for (int k = 0; k < values.size(); ++k) {
        if (!drop.at(k))
            values[kept++] = values.at(k);
    }
    values.resize(kept);
}
} // namespace

CScatter2DChart::CScatter2DChart(qint64 itemId, QGraphicsItem *parent, Qt::WindowFlags flags)
    : CChart(parent, flags)
    , m_itemId(itemId)
{
    m_xAxis = new CChartValueAxis(this);
    m_yAxis = new CChartValueAxis(this);
    for (QtCharts::QValueAxis *axis : {m_xAxis, m_yAxis}) {
        // An axis without width takes the range of the next series attached
        // to it; it never has one here, so the ticks stay as few as set.
        axis->setRange(0.0, 1.0);
        axis->setTickType(QtCharts::QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        // On the starting range this puts ticks at 0, 0.25, 0.5, 0.75 and 1.
        axis->setTickInterval(0.25);
    }
    addAxis(m_xAxis, Qt::AlignBottom);
    addAxis(m_yAxis, Qt::AlignLeft);

    // The axes show before there is any data.
    auto *placeholder = new QtCharts::QScatterSeries(this);
    // attachAxis works only once the series and the axis are both in the chart, so addAxis and
    // addSeries come first.
    addSeries(placeholder);
    placeholder->attachAxis(m_xAxis);
    placeholder->attachAxis(m_yAxis);
    placeholder->setVisible(false);

    // Connected after the ranges are set up, so that the starting values don't reach
    // SlotRangeChanged and get written into the item.
    connect(m_xAxis, &QtCharts::QValueAxis::rangeChanged, this, &CScatter2DChart::SlotRangeChanged);
    connect(m_yAxis, &QtCharts::QValueAxis::rangeChanged, this, &CScatter2DChart::SlotRangeChanged);
    setAcceptDrops(true);
}

CScatter2DChart::~CScatter2DChart()
{
    for (auto it = m_sources.rbegin(); it != m_sources.rend(); ++it) {
        DropSeries(it->selection);
        DropSeries(it->data);
    }
}

// ---- Lookups ---------------------------------------------------------------

CAnalyzeItem *CScatter2DChart::Item() const
{
    // Looked up by id on each call, because the item can be deleted while the chart still stands;
    // callers have to test for null.
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_itemId) : nullptr;
}

QtCharts::QScatterSeries *CScatter2DChart::GetDataSeries(qint64 index) const
{
    return HasSource(index) ? m_sources.at(size_t(index)).data : nullptr;
}

QtCharts::QScatterSeries *CScatter2DChart::GetSelectionSeries(qint64 index) const
{
    return HasSource(index) ? m_sources.at(size_t(index)).selection : nullptr;
}

QVector<qint64> CScatter2DChart::GetPlottedSamples(qint64 index) const
{
    return HasSource(index) ? m_sources.at(size_t(index)).plotted : QVector<qint64>();
}

QVector<qint64> CScatter2DChart::GetSelectedPlottedSamples(qint64 index) const
{
    return HasSource(index) ? m_sources.at(size_t(index)).selected : QVector<qint64>();
}

qint64 CScatter2DChart::GetBuiltSampleCount(qint64 index) const
{
    return HasSource(index) ? m_sources.at(size_t(index)).builtCount : 0;
}

// ---- View input --------------------------------------------------------------

bool CScatter2DChart::HandlesViewEvents() const
{
    // True makes the view call the OnView hooks, which OnViewMouseDoubleClick below depends on.
    return true;
}

void CScatter2DChart::OnViewMouseDoubleClick(QMouseEvent *)
{
    if (CAnalyzeItem *item = Item())
        emit item->SignalItemActivated(m_itemId);
}

void CScatter2DChart::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    CAnalyzeItem *item = Item();
    if (item && item->CanAcceptDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CScatter2DChart::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    CAnalyzeItem *item = Item();
    if (!item) {
        event->ignore();
        return;
    }
    item->DropMimeData(event->mimeData());
}

void CScatter2DChart::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QtCharts::QChart::mouseDoubleClickEvent(event);
    if (CAnalyzeItem *item = Item())
        emit item->SignalItemActivated(m_itemId);
}

// ---- Series ----------------------------------------------------------------

CScatter2DChart::SSeriesLook CScatter2DChart::LookOf(const CAnalyzeItem &item, qint64 index) const
{
    const CDataSource source = item.GetDataSource(int(index));
    SSeriesLook look;
    look.color = source.GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black));
    look.markerSize = source.GetPropertyDouble(QStringLiteral("MarkerSize"), kScatterDefaultMarkerSize);
    look.selectColor = item.GetPropertyColor(QStringLiteral("SelectColor"), QColor(Qt::black));
    // With the filter gone the name stays empty, while colours and size still come from the source
    // and the item.
    if (const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId()))
        look.name = filter->GetDisplayName();
    return look;
}

void CScatter2DChart::AttachSeries(QtCharts::QScatterSeries *series)
{
    // Attaching a series to an axis without a width it can show hands the
    // axis the series' range at the old tick spacing: ticks without end.
    for (QtCharts::QValueAxis *axis : {m_xAxis, m_yAxis}) {
        double min = 0.0;
        double max = 0.0;
        // An axis standing at 3 to 3, for example, is widened to 1.5 to 4.5 before the series
        // joins; a range that already has a width is left alone.
        if (!HasShowableWidth(axis->min(), axis->max()) && PaddedRange(axis->min(), axis->max(), min, max))
            SetAxisRange(axis, min, max);
    }
    series->setPointLabelsVisible(false);
    series->setUseOpenGL(false);
    addSeries(series);
    series->attachAxis(m_xAxis);
    series->attachAxis(m_yAxis);
    connect(series, &QtCharts::QXYSeries::clicked, this, &CScatter2DChart::SlotPointClicked);
}

QtCharts::QScatterSeries *CScatter2DChart::MakeDataSeries(const SSeriesLook &look)
{
    auto *series = new QtCharts::QScatterSeries(this);
    series->setName(look.name);
    AttachSeries(series);
    // After adding: the theme decorates a series as it joins the chart.
    series->setPen(Qt::NoPen);
    series->setBrush(look.color);
    series->setMarkerSize(look.markerSize);
    return series;
}

QtCharts::QScatterSeries *CScatter2DChart::MakeSelectionSeries(const SSeriesLook &look)
{
    auto *series = new QtCharts::QScatterSeries(this);
    AttachSeries(series);
    series->setPen(QPen(look.selectColor, 2.0, Qt::SolidLine));
    series->setBrush(Qt::NoBrush);
    // A marker of size 7 gets a ring of 13, so the ring stays visible around its point.
    series->setMarkerSize(look.markerSize + kScatterRingGrowth);
    // The rings repeat a source that the legend already lists. Their marker exists only after the
    // series has joined the chart, so it can't be hidden earlier.
    for (QtCharts::QLegendMarker *marker : legend()->markers(series))
        marker->setVisible(false);
    return series;
}

void CScatter2DChart::DropSeries(QtCharts::QScatterSeries *&series)
{
    if (!series)
        return;
    // removeSeries hands ownership back, so the series must be disposed of here. deleteLater waits
    // for the event loop, so a series whose own signal led here isn't destroyed while still
    // emitting. The caller's pointer becomes null, and a second drop does nothing.
    removeSeries(series);
    series->deleteLater();
    series = nullptr;
}

void CScatter2DChart::IndexPositions(const QVector<qint64> &samples, qint64 count, QVector<int> &positions)
{
    // Turns the list round, from position to sample into sample to position: samples 2, 0 with a
    // count of 4 give 1, -1, 0, -1. Here -1 means that the sample isn't in the list, and samples
    // outside the count are passed over.
    positions.fill(-1, int(count));
    for (int k = 0; k < samples.size(); ++k) {
        const qint64 s = samples.at(k);
        if (s >= 0 && s < count)
            positions[int(s)] = k;
    }
}

void CScatter2DChart::SetPaintingSuspended(bool suspended)
{
    CChartView *view = GetChartView();
    if (!view)
        return;
    // A plain switch, not a count: the first release ends the suspension even if calls were
    // nested. Paint events ignored in between aren't repeated, hence the update on release.
    view->m_paintingSuspended = suspended;
    if (!suspended)
        view->viewport()->update();
}

void CScatter2DChart::AddSourceSeries(qint64 index)
{
    if (index < 0)
        return;
    // Fills up with empty entries, so that an entry's place equals its source's index: index 2 on
    // an empty list makes three entries.
    while (qint64(m_sources.size()) <= index)
        m_sources.emplace_back();
    qint64 count = 0;
    CAnalyzeItem *item = Item();
    if (item && index < item->GetDataSourceCount()) {
        if (const CDataFilter *filter = AnalysisFilterById(item->GetDataSourceFilterId(index)))
            count = filter->GetTotalSamples();
    }
    AppendSourceSamples(index, count);
    // The first source's column names stand in for missing axis labels, so the titles depend on
    // it.
    if (index == 0)
        UpdateTitles();
    FitAxes();
}

void CScatter2DChart::RemoveSourceSeries(qint64 index)
{
    if (!HasSource(index))
        return;
    SSourceSeries &entry = m_sources[size_t(index)];
    DropSeries(entry.selection);
    DropSeries(entry.data);
    // Later entries move down by one: with 1 removed from 0, 1, 2, the old entry 2 answers to
    // index 1. The caller's indices must follow the same shift.
    m_sources.erase(m_sources.begin() + index);
}

void CScatter2DChart::RebuildSourceSeries(qint64 index, bool fit)
{
    CAnalyzeItem *item = Item();
    if (!item || index < 0 || index >= item->GetDataSourceCount())
        return;
    if (HasSource(index)) {
        SSourceSeries &entry = m_sources[size_t(index)];
        DropSeries(entry.selection);
        DropSeries(entry.data);
        // The fresh entry forgets the built samples and their positions, so that the append below
        // starts over and makes new series.
        entry = SSourceSeries();
    }
    const CDataFilter *filter = AnalysisFilterById(item->GetDataSourceFilterId(index));
    AppendSourceSamples(index, filter ? filter->GetTotalSamples() : 0);
    if (index == 0)
        UpdateTitles();
    // A theme change passes false here, since new colours leave the ranges as they are.
    if (fit)
        FitAxes();
}

void CScatter2DChart::AppendSourceSamples(qint64 index, qint64 sampleCount)
{
    // Equal counts mean there is nothing to append. Changes of selection or visibility among
    // samples already built come through the two Update methods instead.
    if (!HasSource(index) || m_sources.at(size_t(index)).builtCount == sampleCount)
        return;
    if (m_sources.at(size_t(index)).builtCount > sampleCount) {
        // The filter lost samples: what was built may show other data.
        RebuildSourceSeries(index, true);
        return;
    }
    CAnalyzeItem *item = Item();
    if (!item || index >= item->GetDataSourceCount())
        return;
    const CDataSource source = item->GetDataSource(int(index));
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    if (!filter)
        return;
    // value(0) gives an empty list when the source has none, so a source without columns also
    // stops at the size check. The first column is x, the second y.
    const QVector<qint64> columns = source.GetIdLists().value(0);
    if (columns.size() != 2)
        return;

    const SSeriesLook look = LookOf(*item, index);
    const SScatterScale xScale =
        ScaleOf(*filter, columns.at(0), item->GetPropertyBool(QStringLiteral("NormalizeX"), true));
    const SScatterScale yScale =
        ScaleOf(*filter, columns.at(1), item->GetPropertyBool(QStringLiteral("NormalizeY"), true));

    SSourceSeries &entry = m_sources[size_t(index)];
    const qint64 first = entry.builtCount;
    // The range includes both ends and starts at the first sample not yet built. The columns read
    // with it begin there too: with 100 samples built and 120 wanted, sample 105 sits at position
    // 5.
    const QPoint range{int(first), int(sampleCount - 1)};
    const QVector<double> xs = filter->GetColumnValuesInRange(columns.at(0), range, false);
    const QVector<double> ys = filter->GetColumnValuesInRange(columns.at(1), range, false);

    SetPaintingSuspended(true);
    // The points are gathered in copies and handed over by one replace, so the series announces
    // one change instead of one for each point.
    QVector<QPointF> dataPoints = entry.data ? entry.data->pointsVector() : QVector<QPointF>();
    QVector<QPointF> ringPoints = entry.selection ? entry.selection->pointsVector() : QVector<QPointF>();
    const int dataBefore = dataPoints.size();
    const int ringsBefore = ringPoints.size();
    for (qint64 s = first; s < sampleCount; ++s) {
        const int at = int(s - first);
        // A sample left out here still counts as built. Its plottedPosition stays -1, by which
        // UpdateSourceVisibility later recognises it as one it may add.
        if (!filter->IsSampleVisible(int(s)) || !IsPlottableValue(xs, at) || !IsPlottableValue(ys, at))
            continue;
        const QPointF point(xScale.Apply(xs.at(at)), yScale.Apply(ys.at(at)));
        dataPoints.append(point);
        // Appended together with the point: entry.plotted at k must name the sample of point k, or
        // a click would select the wrong sample.
        entry.plotted.append(s);
        if (filter->IsSampleSelected(int(s))) {
            ringPoints.append(point);
            entry.selected.append(s);
        }
    }
    // A series is made only when it gets its first point, so a source without plottable samples
    // has a null data pointer, which the other methods must allow for.
    if (dataPoints.size() > dataBefore) {
        if (!entry.data)
            entry.data = MakeDataSeries(look);
        entry.data->replace(dataPoints);
    }
    if (ringPoints.size() > ringsBefore) {
        if (!entry.selection)
            entry.selection = MakeSelectionSeries(look);
        entry.selection->replace(ringPoints);
    }
    entry.builtCount = sampleCount;
    // Both position lists get a slot for each built sample, plotted or not, so a sample from 0 to
    // builtCount - 1 can be looked up directly.
    IndexPositions(entry.plotted, sampleCount, entry.plottedPosition);
    IndexPositions(entry.selected, sampleCount, entry.selectedPosition);
    SetPaintingSuspended(false);
}

void CScatter2DChart::OnSourceSamplesSelected(qint64 index, QVector<qint64>)
{
    // The samples passed in aren't used: -1 compares all built samples with the filter's present
    // selection.
    UpdateSourceSelection(index, -1);
}

void CScatter2DChart::UpdateSourceSelection(qint64 index, qint64 sample)
{
    if (!HasSource(index))
        return;
    SSourceSeries &entry = m_sources[size_t(index)];
    // A sample at or past builtCount has no point yet; AppendSourceSamples gives it its ring, if
    // it is selected, when it gets there. -1 stands for all built samples.
    if (sample < -1 || sample >= entry.builtCount)
        return;
    CAnalyzeItem *item = Item();
    if (!item || index >= item->GetDataSourceCount())
        return;
    const CDataFilter *filter = AnalysisFilterById(item->GetDataSourceFilterId(index));
    // Rings copy their coordinates from the data points, so without a data series there is nothing
    // to ring.
    if (!filter || !entry.data)
        return;

    const qint64 first = sample < 0 ? 0 : sample;
    const qint64 last = sample < 0 ? entry.builtCount - 1 : sample;
    const QVector<QPointF> dataPoints = entry.data->pointsVector();
    QVector<QPointF> ringPoints = entry.selection ? entry.selection->pointsVector() : QVector<QPointF>();
    QVector<bool> drop(entry.selected.size(), false);
    bool dropped = false;
    QVector<qint64> added;
    for (qint64 s = first; s <= last; ++s) {
        // A sample without a point gets no ring, even when the filter has it selected.
        const int k = entry.plottedPosition.at(int(s));
        if (k < 0)
            continue;
        const int j = entry.selectedPosition.at(int(s));
        // Only differences count: a selected sample without a ring gets one, a ring whose sample
        // is no longer selected goes, and the rest stays. With no difference at all, the series
        // isn't touched or repainted.
        const bool selected = filter->IsSampleSelected(int(s));
        if (selected && j < 0) {
            added.append(s);
        } else if (!selected && j >= 0) {
            drop[j] = true;
            dropped = true;
        }
    }
    if (!dropped && added.isEmpty())
        return;

    SetPaintingSuspended(true);
    if (dropped) {
        // The same flags go over both lists, so that entry.selected at j still names the sample of
        // ring j.
        DropMarked(entry.selected, drop);
        DropMarked(ringPoints, drop);
    }
    for (qint64 s : added) {
        // The plotted point already carries the axis scaling; the filter's raw values would put
        // the ring elsewhere on a normalised axis.
        ringPoints.append(dataPoints.at(entry.plottedPosition.at(int(s))));
        entry.selected.append(s);
    }
    if (!entry.selection)
        entry.selection = MakeSelectionSeries(LookOf(*item, index));
    entry.selection->replace(ringPoints);
    // Dropping a ring moves the later ones, so the positions are worked out anew: with rings for
    // samples 3, 5, 8 and 5 dropped, sample 8 goes from position 2 to 1.
    IndexPositions(entry.selected, entry.builtCount, entry.selectedPosition);
    SetPaintingSuspended(false);
}

void CScatter2DChart::OnSourceVisibilityChanged(qint64 index, QVector<qint64>)
{
    UpdateSourceVisibility(index, -1);
}

void CScatter2DChart::UpdateSourceVisibility(qint64 index, qint64 sample)
{
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    // Hiding the sample with the largest value changes the scale of every other point in the
    // source, so one normalised axis is enough to rule out an edit in place.
    if (item->GetPropertyBool(QStringLiteral("NormalizeX"), true) ||
        item->GetPropertyBool(QStringLiteral("NormalizeY"), true)) {
        // The normalisation ranges follow the remaining samples.
        RebuildSourceSeries(index, true);
        return;
    }
    if (!HasSource(index) || index >= item->GetDataSourceCount())
        return;
    SSourceSeries &entry = m_sources[size_t(index)];
    if (sample < -1 || sample >= entry.builtCount || entry.builtCount < 1)
        return;
    const CDataSource source = item->GetDataSource(int(index));
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    const QVector<qint64> columns = source.GetIdLists().value(0);
    if (!filter || columns.size() != 2)
        return;

    const qint64 first = sample < 0 ? 0 : sample;
    const qint64 last = sample < 0 ? entry.builtCount - 1 : sample;
    const QPoint range{int(first), int(last)};
    const QVector<double> xs = filter->GetColumnValuesInRange(columns.at(0), range, false);
    const QVector<double> ys = filter->GetColumnValuesInRange(columns.at(1), range, false);

    QVector<bool> dropData(entry.plotted.size(), false);
    QVector<bool> dropRings(entry.selected.size(), false);
    bool dropped = false;
    QVector<qint64> added;
    for (qint64 s = first; s <= last; ++s) {
        const int k = entry.plottedPosition.at(int(s));
        const bool remaining = filter->IsSampleVisible(int(s));
        const int at = int(s - first);
        // A sample that remains but has no plottable value takes neither branch and stays out of
        // the chart.
        if (remaining && k < 0 && IsPlottableValue(xs, at) && IsPlottableValue(ys, at)) {
            added.append(s);
        } else if (!remaining && k >= 0) {
            // The flags are set by position in the lists, not by sample number: k for the point
            // and j for the ring, which differ as soon as some plotted samples aren't selected.
            dropData[k] = true;
            const int j = entry.selectedPosition.at(int(s));
            if (j >= 0)
                dropRings[j] = true;
            dropped = true;
        }
    }
    if (dropped || !added.isEmpty()) {
        SetPaintingSuspended(true);
        const SSeriesLook look = LookOf(*item, index);
        QVector<QPointF> dataPoints = entry.data ? entry.data->pointsVector() : QVector<QPointF>();
        QVector<QPointF> ringPoints = entry.selection ? entry.selection->pointsVector() : QVector<QPointF>();
        const int ringsBefore = ringPoints.size();
        bool ringsDropped = false;
        if (dropped) {
            // Dropping comes before adding, because the flags were sized and set for the lists as
            // they stood; appended entries would have no flag.
            DropMarked(entry.plotted, dropData);
            DropMarked(dataPoints, dropData);
            ringsDropped = dropRings.contains(true);
            if (ringsDropped) {
                DropMarked(entry.selected, dropRings);
                DropMarked(ringPoints, dropRings);
            }
        }
        for (qint64 s : added) {
            const int at = int(s - first);
            // The raw values are right here, since this point is reached only when neither axis is
            // normalised.
            const QPointF point(xs.at(at), ys.at(at));
            dataPoints.append(point);
            entry.plotted.append(s);
            if (filter->IsSampleSelected(int(s))) {
                ringPoints.append(point);
                entry.selected.append(s);
            }
        }
        if (!entry.data)
            entry.data = MakeDataSeries(look);
        entry.data->replace(dataPoints);
        // The size alone doesn't tell: one ring dropped and another added leave it unchanged, so
        // ringsDropped is tested too.
        if (ringsDropped || ringPoints.size() != ringsBefore) {
            if (!entry.selection)
                entry.selection = MakeSelectionSeries(look);
            entry.selection->replace(ringPoints);
        }
        IndexPositions(entry.plotted, entry.builtCount, entry.plottedPosition);
        IndexPositions(entry.selected, entry.builtCount, entry.selectedPosition);
        SetPaintingSuspended(false);
    }
    FitAxes();
}

// ---- Selection by click -------------------------------------------------------

void CScatter2DChart::SlotPointClicked(const QPointF &point)
{
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    QVector<qint64> order;
    QMap<qint64, QVector<qint64>> groups;
    // The item can have more sources than there are entries here, so m_sources is read only below
    // the smaller count.
    const qint64 count = qMin(item->GetDataSourceCount(), qint64(m_sources.size()));
    // Runs from the last source to the first, so filters are ordered by their last source: sources
    // on filters A, B, A give the order A, B.
    for (qint64 i = item->GetDataSourceCount() - 1; i >= 0; --i) {
        const qint64 filterId = item->GetDataSourceFilterId(i);
        if (!AnalysisFilterById(filterId))
            continue;
        // A filter gets its group even if none of its points match, so SelectSamples is called for
        // it as well, with an empty list.
        if (!groups.contains(filterId)) {
            groups.insert(filterId, QVector<qint64>());
            order.append(filterId);
        }
        if (i >= count || !m_sources.at(size_t(i)).data)
            continue;
        const SSourceSeries &entry = m_sources.at(size_t(i));
        QVector<qint64> &samples = groups[filterId];
        const QVector<QPointF> points = entry.data->pointsVector();
        // Several samples can lie on the clicked place, and all of them are taken. The contains
        // test keeps a sample from being listed twice when two sources share a filter.
        for (int k = 0; k < points.size() && k < entry.plotted.size(); ++k) {
            // Qt's fuzzy equality: the clicked point comes back from the series.
            if (points.at(k) == point && !samples.contains(entry.plotted.at(k)))
                samples.append(entry.plotted.at(k));
        }
    }
    // The groups are complete before the first call, because a selection that comes back through
    // OnSourceSamplesSelected changes the series and lists read above.
    for (qint64 filterId : order) {
        // A filter may go while another one's selection is announced.
        if (CDataFilter *filter = AnalysisFilterById(filterId))
            filter->SelectSamples(groups.value(filterId), -1);
    }
}

// ---- Titles, formats, theme ----------------------------------------------------

void CScatter2DChart::UpdateTitles()
{
    QString xLabel = QStringLiteral("X");
    QString yLabel = QStringLiteral("Y");
    QString title;
    if (const CAnalyzeItem *item = Item()) {
        xLabel = item->GetPropertyString(QStringLiteral("XLabel"), QString());
        yLabel = item->GetPropertyString(QStringLiteral("YLabel"), QString());
        title = item->GetPropertyString(QStringLiteral("Title"), QString());
        const CDataFilter *filter = nullptr;
        QVector<qint64> columns;
        if (item->GetDataSourceCount() > 0) {
            const CDataSource source = item->GetDataSource(0);
            filter = AnalysisFilterById(source.GetDataFilterId());
            columns = source.GetIdLists().value(0);
        }
        // The size check also covers an item without sources or a source without columns, where
        // the list is empty and the fallback is used.
        const auto columnName = [&](int position, const QString &fallback) {
            return filter && position < columns.size() ? filter->GetColumnName(columns.at(position)) : fallback;
        };
        if (xLabel.isEmpty())
            xLabel = columnName(0, QStringLiteral("X"));
        if (yLabel.isEmpty())
            yLabel = columnName(1, QStringLiteral("Y"));
    }
    // Built from the labels as resolved above: with no texts set and columns named a and b for x
    // and y, the title reads "b vs. a".
    if (title.isEmpty())
        title = QStringLiteral("%1 vs. %2").arg(yLabel, xLabel);
    setTitle(title);
    m_xAxis->setTitleText(xLabel);
    m_yAxis->setTitleText(yLabel);
}

QString CScatter2DChart::LabelFormat(qint64 format, qint64 digits)
{
    // Format 1 gives f, 2 gives E and all others G, so format 1 with 3 digits makes "%.3f".
    const QString letter = format == 1 ? QStringLiteral("f") : format == 2 ? QStringLiteral("E") : QStringLiteral("G");
    return QStringLiteral("%.") + QStringLiteral("%1%2").arg(digits).arg(letter);
}

void CScatter2DChart::ApplyLabelFormats(const CAnalyzeItem &item)
{
    m_xAxis->setLabelFormat(LabelFormat(item.GetPropertyInt(QStringLiteral("XFormat"), 999999),
                                        item.GetPropertyInt(QStringLiteral("XDigits"), 999999)));
    m_yAxis->setLabelFormat(LabelFormat(item.GetPropertyInt(QStringLiteral("YFormat"), 999999),
                                        item.GetPropertyInt(QStringLiteral("YDigits"), 999999)));
}

void CScatter2DChart::ApplyTheme(const CAnalyzeItem &item)
{
    const qint64 theme = item.GetPropertyInt(QStringLiteral("Theme"), 0);
    // A stored number outside the list of theme names falls back to theme 0 instead of being cast
    // as it is.
    const bool known = theme >= 0 && theme < GetChartThemeNames().size();
    setTheme(QtCharts::QChart::ChartTheme(known ? theme : 0));
}

void CScatter2DChart::ApplySettings()
{
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    m_xAxis->setReverse(item->GetPropertyBool(QStringLiteral("FlipX"), true));
    m_yAxis->setReverse(item->GetPropertyBool(QStringLiteral("FlipY"), true));
    ApplyLabelFormats(*item);
    ApplyTheme(*item);
    ApplyAxisRanges();
}

// ---- Property changes ------------------------------------------------------------

void CScatter2DChart::SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key,
                                                              const QString &parameter)
{
    // Other items' changes stop here, as do parameters of a property other than its value.
    if (itemId != m_itemId || parameter != kScatterValue)
        return;
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    if (key == QLatin1String("NormalizeX") || key == QLatin1String("NormalizeY")) {
        for (qint64 i = 0; i < qint64(m_sources.size()); ++i)
            RebuildSourceSeries(i, true);
        FitAxes();
    } else if (key == QLatin1String("Title") || key == QLatin1String("XLabel") || key == QLatin1String("YLabel")) {
        UpdateTitles();
    } else if (key == QLatin1String("XMin") || key == QLatin1String("XMax") || key == QLatin1String("YMin") ||
               key == QLatin1String("YMax")) {
        // FitAxes writes these same keys; the guard it holds makes ApplyAxisRanges return at once,
        // so a fit isn't applied a second time.
        ApplyAxisRanges();
    } else if (key == QLatin1String("FlipX")) {
        m_xAxis->setReverse(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("FlipY")) {
        m_yAxis->setReverse(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("XFormat") || key == QLatin1String("XDigits") ||
               key == QLatin1String("YFormat") || key == QLatin1String("YDigits")) {
        ApplyLabelFormats(*item);
    } else if (key == QLatin1String("Theme")) {
        ApplyTheme(*item);
        // The theme recoloured the series: the sources' own colours return.
        for (qint64 i = 0; i < item->GetDataSourceCount(); ++i)
            RebuildSourceSeries(i, false);
    } else if (key == QLatin1String("SelectColor")) {
        const QColor color = item->GetPropertyColor(key, QColor(Qt::black));
        for (const SSourceSeries &entry : m_sources) {
            if (entry.selection)
                entry.selection->setPen(QPen(color, 2.0, Qt::SolidLine));
        }
    }
}

void CScatter2DChart::SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64 index, const QString &key,
                                                             const QString &parameter)
{
    if (itemId != m_itemId || parameter != kScatterValue || !HasSource(index))
        return;
    CAnalyzeItem *item = Item();
    if (!item || index >= item->GetDataSourceCount())
        return;
    const CDataSource source = item->GetDataSource(int(index));
    const SSourceSeries &entry = m_sources.at(size_t(index));
    if (key == QLatin1String("MarkerSize")) {
        const double size = source.GetPropertyDouble(key, kScatterDefaultMarkerSize);
        if (entry.data)
            entry.data->setMarkerSize(size);
        // The ring keeps its distance from the marker: size 10 gives a ring of 16.
        if (entry.selection)
            entry.selection->setMarkerSize(size + kScatterRingGrowth);
    } else if (key == QLatin1String("Name")) {
        const QString name = source.GetPropertyString(key, QString());
        // A source whose name was cleared shows its index, such as [2].
        if (entry.data)
            entry.data->setName(name.isEmpty() ? QStringLiteral("[%1]").arg(index) : name);
    } else if (key == QLatin1String("Color")) {
        if (entry.data)
            entry.data->setBrush(source.GetPropertyColor(key, QColor(Qt::black)));
    }
}

// ---- Ranges ------------------------------------------------------------------------

double CScatter2DChart::NiceStep(double x)
{
    if (!(x > 0.0))
        return 0.25;
    // Splits x into a power of ten and a factor from 1 to 10, then rounds the factor to 1, 2, 5 or
    // 10. For 37 the magnitude is 10 and the fraction 3.7, giving 50; for 0.08 they are 0.01 and
    // 8, giving 0.1.
    const double magnitude = std::pow(10.0, std::floor(std::log10(x)));
    const double fraction = x / magnitude;
    if (fraction < 1.5)
        return magnitude;
    if (fraction < 3.0)
        return 2.0 * magnitude;
    if (fraction < 7.0)
        return 5.0 * magnitude;
    return 10.0 * magnitude;
}

bool CScatter2DChart::HasShowableWidth(double min, double max)
{
    // The axis counts its ticks over the width: it must be finite too.
    const double width = max - min;
    // The least width grows with the bounds: it is 1e-10 while both are within 1 of zero and 1e-4
    // near a million. Two finite bounds can still have an infinite difference, so the width is
    // checked on its own.
    return std::isfinite(min) && std::isfinite(max) && std::isfinite(width)
           && width > 2.0 * kSpreadOfItsOwn * std::max({1.0, std::fabs(min), std::fabs(max)});
}

bool CScatter2DChart::PaddedRange(double lowest, double highest, double &min, double &max)
{
    if (!std::isfinite(lowest) || !std::isfinite(highest) || !(lowest <= highest) || !std::isfinite(highest - lowest))
        return false;
    if (HasShowableWidth(lowest, highest)) {
        // A twentieth of the width is added at each side, so that the outermost points don't sit
        // on the frame: 0 to 10 becomes -0.5 to 10.5.
        const double pad = 0.05 * (highest - lowest);
        min = lowest - pad;
        max = highest + pad;
        // Near the largest double the padding can overflow; the range is then used without it.
        if (!HasShowableWidth(min, max)) {
            min = lowest;
            max = highest;
        }
        return true;
    }
    // No width the axis could show: the value sits in the middle, with half
    // its size at each side (0.5 for a value too close to 0 for that).
    const double centre = lowest / 2.0 + highest / 2.0;
    // Values all at 4 give a half width of 2 and the range 2 to 6; values all at 0 give -0.5 to
    // 0.5.
    const double half = std::fabs(centre) / 2.0 > kSmallestHalfWidth ? std::fabs(centre) / 2.0 : 0.5;
    const double paddedMin = centre - half;
    const double paddedMax = centre + half;
    // Values at the end of what doubles hold have no room for that.
    if (!HasShowableWidth(paddedMin, paddedMax))
        return false;
    // Written only on success, so a false result leaves the caller's values untouched.
    min = paddedMin;
    max = paddedMax;
    return true;
}

void CScatter2DChart::UpdateTickSteps(QtCharts::QValueAxis *axis)
{
    // Aims at about five intervals: for 3 to 14 the raw step 2.2 becomes 2, and the anchor is the
    // multiple of 2 at or below 3, which is 2. Ticks then fall on multiples of the step.
    double step = (axis->max() - axis->min()) / 5.0;
    step = step > 0.0 && std::isfinite(step) ? NiceStep(step) : 0.25;
    axis->setTickAnchor(std::floor(axis->min() / step) * step);
    axis->setTickInterval(step > 0.0 ? step : 1.0);
}

void CScatter2DChart::SetAxisRange(QtCharts::QValueAxis *axis, double min, double max)
{
    // PaddedRange makes a range showable before it comes here.
    if (!HasShowableWidth(min, max) || (axis->min() == min && axis->max() == max))
        return;
    const double step = NiceStep((max - min) / 5.0);
    // A wider interval first, so that the new range never asks for a flood
    // of ticks at the old spacing.
    axis->setTickInterval(std::max(step, axis->tickInterval()));
    axis->setRange(min, max);
    // The final step follows once the range is in place. Going from 0 to 1000 down to 0 to 1, the
    // interval stays 200 until the range has shrunk and only then becomes 0.2; in the other
    // direction, 0.2 on the wide range would have meant 5000 ticks.
    axis->setTickInterval(step);
    axis->setTickAnchor(std::floor(min / step) * step);
}

void CScatter2DChart::FitAxes()
{
    if (!m_fitEnabled)
        return;
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    // Held while axes and properties are written: SlotRangeChanged and ApplyAxisRanges both return
    // under it, so neither the new range nor the announced property starts another round.
    m_rangeGuard = true;
    const bool lockX = item->GetPropertyBool(QStringLiteral("LockX"), true);
    const bool lockY = item->GetPropertyBool(QStringLiteral("LockY"), true);
    // The bounds start the wrong way round, so that the first point sets all four. Without a
    // point, any stays false and neither axis nor property is touched.
    double xMin = std::numeric_limits<double>::max();
    double xMax = std::numeric_limits<double>::lowest();
    double yMin = xMin;
    double yMax = xMax;
    bool any = false;
    for (const SSourceSeries &entry : m_sources) {
        if (!entry.data)
            continue;
        // Measures the points as plotted, so normalised values count in their scaled form and
        // hidden samples don't count.
        for (const QPointF &p : entry.data->pointsVector()) {
            any = true;
            xMin = std::min(xMin, p.x());
            xMax = std::max(xMax, p.x());
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
    }
    const auto fit = [this, item](QtCharts::QValueAxis *axis, double lowest, double highest, const QString &minKey,
                                  const QString &maxKey) {
        double min = 0.0;
        double max = 0.0;
        if (PaddedRange(lowest, highest, min, max))
            SetAxisRange(axis, min, max);
        // Writes what the axis shows, not the range worked out: if no range could be made or
        // SetAxisRange turned it down, the item still agrees with the axis.
        item->SetPropertyDouble(minKey, axis->min());
        item->SetPropertyDouble(maxKey, axis->max());
    };
    if (any && !lockX)
        fit(m_xAxis, xMin, xMax, QStringLiteral("XMin"), QStringLiteral("XMax"));
    // The item may have gone while it announced the X range.
    if (any && !lockY && Item() == item)
        fit(m_yAxis, yMin, yMax, QStringLiteral("YMin"), QStringLiteral("YMax"));
    m_rangeGuard = false;
}

double CScatter2DChart::ParseBound(const QString &text, double current)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that is no number, the empty text included, keeps the current bound: "abc" with a
    // current bound of 3 gives 3.
    return ok ? value : current;
}

void CScatter2DChart::ApplyAxisRanges()
{
    if (m_rangeGuard)
        return;
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    const bool lockX = item->GetPropertyBool(QStringLiteral("LockX"), true);
    const bool lockY = item->GetPropertyBool(QStringLiteral("LockY"), true);
    m_rangeGuard = true;
    const auto apply = [this, item](QtCharts::QValueAxis *axis, const QString &minKey, const QString &maxKey,
                                    bool locked) {
        const double min = ParseBound(item->GetPropertyString(minKey, QString()), axis->min());
        const double max = ParseBound(item->GetPropertyString(maxKey, QString()), axis->max());
        // A new minimum above the present maximum is passed over, and the axis waits until the two
        // bounds fit together. A locked axis ignores the stored bounds.
        if (min < max && (min != axis->min() || max != axis->max()) && !locked)
            SetAxisRange(axis, min, max);
    };
    apply(m_xAxis, QStringLiteral("XMin"), QStringLiteral("XMax"), lockX);
    apply(m_yAxis, QStringLiteral("YMin"), QStringLiteral("YMax"), lockY);
    m_rangeGuard = false;
}

void CScatter2DChart::SlotRangeChanged(qreal min, qreal max)
{
    // Changes made by FitAxes and ApplyAxisRanges stop here. What goes on is a range set from
    // elsewhere, such as a wheel zoom, a pan or an arrow key, which needs new tick steps and has
    // to be stored in the item.
    if (m_rangeGuard)
        return;
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    // Both axes share this slot, so the sender tells which one changed; a direct call has no
    // sender and does nothing.
    auto *axis = qobject_cast<QtCharts::QValueAxis *>(sender());
    if (!axis)
        return;
    m_rangeGuard = true;
    UpdateTickSteps(axis);
    m_rangeGuard = false;
    const bool isX = axis == m_xAxis;
    item->SetPropertyDouble(isX ? QStringLiteral("XMin") : QStringLiteral("YMin"), min);
    // The first write may have taken the item.
    if (Item() == item)
        item->SetPropertyDouble(isX ? QStringLiteral("XMax") : QStringLiteral("YMax"), max);
}
