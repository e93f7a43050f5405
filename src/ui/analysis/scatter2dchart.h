#pragma once
// CScatter2DChart: the chart of the chart items. Each data source of the
// item is one scatter series (its X column against its Y column), the
// selected samples a second series of rings around their points. The axes
// follow the item's properties, and every range change made in the view is
// written back into them, so the property dock and the chart agree. A click
// on a point selects the samples drawn there in their data filters.
//
// The chart keeps its item's id and finds the item and the filters again at
// each use; an operation whose item or filter is gone does nothing.

#include "ui/analysis/chart.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

#include <vector>

class CAnalyzeItem;
class CDataFilter;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;

namespace QtCharts
{
class QScatterSeries;
class QValueAxis;
} // namespace QtCharts

class CScatter2DChart : public CChart
{
    Q_OBJECT

public:
    explicit CScatter2DChart(qint64 itemId, QGraphicsItem *parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());
    // Takes out every series, the last source first, and deletes them later.
    ~CScatter2DChart() override;

    qint64 GetItemId() const { return m_itemId; }
    void SetItemId(qint64 itemId) { m_itemId = itemId; }
    bool IsFitEnabled() const { return m_fitEnabled; }
    void SetFitEnabled(bool enabled) { m_fitEnabled = enabled; }

    QtCharts::QValueAxis *GetXAxis() const { return m_xAxis; }
    QtCharts::QValueAxis *GetYAxis() const { return m_yAxis; }
    // Null before the source's first point (ring); out of range: null.
    QtCharts::QScatterSeries *GetDataSeries(qint64 index) const;
    QtCharts::QScatterSeries *GetSelectionSeries(qint64 index) const;
    // The sample each point shows, in point order; empty out of range.
    QVector<qint64> GetPlottedSamples(qint64 index) const;
    QVector<qint64> GetSelectedPlottedSamples(qint64 index) const;
    qint64 GetBuiltSampleCount(qint64 index) const;
    qint64 GetSourceListCount() const { return qint64(m_sources.size()); }

    bool HandlesViewEvents() const override;
    // Activates the item.
    void OnViewMouseDoubleClick(QMouseEvent *event) override;

    virtual void AddSourceSeries(qint64 index);
    virtual void RemoveSourceSeries(qint64 index);
    virtual void RebuildSourceSeries(qint64 index, bool fit);
    // Plots the samples from the built count up to sampleCount - 1; fewer
    // samples than built rebuilds the source.
    virtual void AppendSourceSamples(qint64 index, qint64 sampleCount);
    virtual void OnSourceSamplesSelected(qint64 index, QVector<qint64> samples);
    // sample -1: every built sample.
    virtual void UpdateSourceSelection(qint64 index, qint64 sample);
    virtual void OnSourceVisibilityChanged(qint64 index, QVector<qint64> samples);
    virtual void UpdateSourceVisibility(qint64 index, qint64 sample);

    // Flips, label formats, theme and explicit ranges, all from the item.
    void ApplySettings();
    void FitAxes();
    void UpdateTitles();
    void ApplyAxisRanges();
    void SetAxisRange(QtCharts::QValueAxis *axis, double min, double max);
    void UpdateTickSteps(QtCharts::QValueAxis *axis);
    // 1, 2, 5 or 10 times a power of ten; 0.25 for x <= 0.
    static double NiceStep(double x);
    // The axis range for data from lowest to highest: 5 % of the width
    // added at each end; for data without a width an axis can show (one
    // value, or values equal to ten digits) the value in the middle with
    // half its size, 0.5 for a value near 0, at each side. False, min and
    // max untouched, for no data (lowest above highest, or NaN), a bound or
    // a width that is not finite, or values too close to the largest double
    // to pad.
    static bool PaddedRange(double lowest, double highest, double &min, double &max);
    // Finite, with a finite width, and min below max by enough for an axis
    // to tell the two apart (relative to their size).
    static bool HasShowableWidth(double min, double max);
    // "%.<digits><letter>": f for format 1, E for 2, G otherwise.
    static QString LabelFormat(qint64 format, qint64 digits);

public slots:
    void SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64 index, const QString &key,
                                                const QString &parameter);
    void SlotPointClicked(const QPointF &point);
    void SlotRangeChanged(qreal min, qreal max);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // What the chart built of one data source. The position maps give, per
    // built sample, its place in the matching series (-1: not there), so
    // that selection and visibility updates need no search.
    struct SSourceSeries
    {
        qint64 builtCount = 0;
        QVector<qint64> plotted;
        QVector<qint64> selected;
        QtCharts::QScatterSeries *data = nullptr;
        QtCharts::QScatterSeries *selection = nullptr;
        QVector<int> plottedPosition;
        QVector<int> selectedPosition;
    };
    // Properties of the item and the source that shape new series.
    struct SSeriesLook
    {
        QColor color;
        double markerSize = 0.0;
        QColor selectColor;
        QString name;
    };

    CAnalyzeItem *Item() const;
    bool HasSource(qint64 index) const { return index >= 0 && index < qint64(m_sources.size()); }
    SSeriesLook LookOf(const CAnalyzeItem &item, qint64 index) const;
    QtCharts::QScatterSeries *MakeDataSeries(const SSeriesLook &look);
    QtCharts::QScatterSeries *MakeSelectionSeries(const SSeriesLook &look);
    void AttachSeries(QtCharts::QScatterSeries *series);
    void DropSeries(QtCharts::QScatterSeries *&series);
    static void IndexPositions(const QVector<qint64> &samples, qint64 count, QVector<int> &positions);
    void ApplyLabelFormats(const CAnalyzeItem &item);
    void ApplyTheme(const CAnalyzeItem &item);
    // The axis's current bound for an empty or unreadable text.
    static double ParseBound(const QString &text, double current);
    void SetPaintingSuspended(bool suspended);

    qint64 m_itemId;
    bool m_rangeGuard = false;
    bool m_fitEnabled = true;
    std::vector<SSourceSeries> m_sources;
    QtCharts::QValueAxis *m_xAxis = nullptr;
    QtCharts::QValueAxis *m_yAxis = nullptr;
};
