/*
 * Changes reach the chart by signal. Property changes pass through the item manager, while
 * selection and visibility changes come straight from a filter, by way of lambdas that turn the
 * filter's id into data source indexes. A test constructs the rig, makes a filter with AddFilter,
 * hands it to AddSource, then acts on the item or filter and reads the result back from the
 * chart's series and axes. The managers have to exist before the item and outlive the view, which
 * fixes both the member order and the teardown.
 */
#pragma once
// What the scatter chart tests share: an analysis item with the chart
// item's display properties, real filter and item managers, and a view
// showing a chart of the item, wired as the chart item's widget wires it.

#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "ui/analysis/chartview.h"
#include "ui/analysis/scatter2dchart.h"

#include <QApplication>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <memory>

// The display properties of a custom 2D chart item, with their first values.
class CScatterTestItem : public CAnalyzeItem
{
public:
    CScatterTestItem()
    {
        // Type and properties are set before Register, so the item is complete when it becomes
        // known. The virtual call made here runs this class's override, not one of a class derived
        // from it.
        SetType(AnalyzeItem_Custom2D);
        SetSupportedDataFilterTypes({0, 1, 4, 6, 7});
        BuildGraphicsProperties();
        Register();
    }

    void BuildGraphicsProperties() override
    {
        // The base properties come first and the rows below are added to them.
        CAnalyzeItem::BuildGraphicsProperties();
        const struct
        {
            const char *category;
            const char *key;
            int kind;
            const char *value;
        } rows[] = {
            {"Labels", "Title", DataPropertyLineEdit, ""},       {"Labels", "XLabel", DataPropertyLineEdit, ""},
            {"Labels", "YLabel", DataPropertyLineEdit, ""},      {"X Axis", "XMin", DataPropertyLineEdit, "0"},
            {"X Axis", "XMax", DataPropertyLineEdit, "1"},       {"X Axis", "XFormat", DataPropertyComboBox, "0"},
            {"X Axis", "XDigits", DataPropertySpinBox, "3"},     {"X Axis", "NormalizeX", DataPropertyCheckBox, "0"},
            {"X Axis", "LockX", DataPropertyCheckBox, "0"},      {"X Axis", "FlipX", DataPropertyCheckBox, "0"},
            {"Y Axis", "YMin", DataPropertyLineEdit, "0"},       {"Y Axis", "YMax", DataPropertyLineEdit, "1"},
            {"Y Axis", "YFormat", DataPropertyComboBox, ""},     {"Y Axis", "YDigits", DataPropertySpinBox, "3"},
            {"Y Axis", "NormalizeY", DataPropertyCheckBox, "0"}, {"Y Axis", "LockY", DataPropertyCheckBox, "0"},
            {"Y Axis", "FlipY", DataPropertyCheckBox, "0"},      {"Display", "Theme", DataPropertyComboBox, ""},
            {"Display", "SelectColor", DataPropertyColor, "red"},
        };
        for (const auto &row : rows) {
            // The key doubles as the label. Values are given as text whatever the editor kind, so
            // the spin box of XDigits starts from "3".
            SetProperty(CDataProperty(QString::fromLatin1(row.category), QString::fromLatin1(row.key),
                                      QString::fromLatin1(row.key), row.kind, QString::fromLatin1(row.value)));
        }
    }
    bool BuildDataProperties(CDataSource &source) override
    {
        // When the base refuses the source, the refusal is passed on and no marker size is added.
        if (!CAnalyzeItem::BuildDataProperties(source))
            return false;
        source.SetProperty(CDataProperty(QStringLiteral("Display"), QStringLiteral("MarkerSize"),
                                         QStringLiteral("Marker Size"), DataPropertySpinBox, QStringLiteral("7")));
        return true;
    }
    // Nothing is plotted from here: the rig's AddSource tells the chart about a new source itself.
    void OnDataSourcesChanged() override {}
    void DropMimeData(const QMimeData *mimeData) override { dropped.append(DecodeDropData(mimeData)); }

    // What each drop decoded to, in order.
    QVector<QVector<qint64>> dropped;
};

// Managers, one item and a 640 x 480 view showing its chart.
class CScatterChartRig
{
public:
    CScatterChartRig()
        : filters(std::make_unique<CDataFilterManager>())
        , items(std::make_unique<CAnalyzeItemManager>(filters.get()))
        , item(new CScatterTestItem)
        , view(std::make_unique<CChartView>())
        , chart(new CScatter2DChart(item->GetId()))
    {
        // The chart was built from the item's id, so the item has to be initialised ahead of it.
        view->SetChart(chart);
        view->resize(640, 480);
        QObject::connect(items.get(), &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, chart,
                         &CScatter2DChart::SlotAnalyzeItemPropertyParameterChanged);
        QObject::connect(items.get(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, chart,
                         &CScatter2DChart::SlotDataSourcePropertyParameterChanged);
    }
    ~CScatterChartRig()
    {
        // The view goes while both managers still exist, and the flush completes deletions it only
        // scheduled. The item manager follows, then the filter manager it was given a pointer to.
        view.reset();
        FlushDeferredDeletes();
        items.reset();
        filters.reset();
        FlushDeferredDeletes();
    }
    CScatterChartRig(const CScatterChartRig &) = delete;
    CScatterChartRig &operator=(const CScatterChartRig &) = delete;

    // A filter with the columns 0 (x) and 1 (y) over every sample; the
    // selection and visibility signals reach the chart as the widget passes
    // them on.
    CTableDataFilter *AddFilter(const QVector<double> &xs, const QVector<double> &ys)
    {
        // The sample count comes from xs alone, so ys must be as long. Column 2 repeats xs, which
        // gives a source a third column to choose.
        auto *filter = new CTableDataFilter(1, DataFilter_Tabular, true);
        filter->AddColumn(0, QStringLiteral("x/c"), xs);
        filter->AddColumn(1, QStringLiteral("Cp"), ys);
        filter->AddColumn(2, QStringLiteral("z"), xs);
        filter->SetTable(xs.size());
        const qint64 filterId = filter->GetId();
        // The lambdas copy these pointers and the id instead of capturing the rig. With the chart
        // as context object, Qt drops the connections when the chart is destroyed.
        CScatter2DChart *target = chart;
        CAnalyzeItem *owner = item;
        QObject::connect(filter, &CDataFilter::SignalSampleSelected, chart,
                         [target, owner, filterId](qint64, const QVector<qint64> &samples, qint64) {
                             // One filter can feed several sources, so each index is told. The
                             // lookup happens at signal time and therefore counts sources added
                             // after the filter.
                             for (qint64 i : owner->GetDataSourceIndexesOfFilter(filterId))
                                 target->OnSourceSamplesSelected(i, samples);
                         });
        // The signal is overloaded, and QOverload picks the form with two arguments.
        QObject::connect(filter, QOverload<qint64, const QVector<qint64> &>::of(&CDataFilter::SignalSampleVisibleChanged),
                         chart, [target, owner, filterId](qint64, const QVector<qint64> &samples) {
                             for (qint64 i : owner->GetDataSourceIndexesOfFilter(filterId))
                                 target->OnSourceVisibilityChanged(i, samples);
                         });
        return filter;
    }
    // Adds a source over the columns and has the chart plot it.
    qint64 AddSource(const CDataFilter *filter, const QVector<qint64> &columns = {0, 1})
    {
        CDataSource source(item->GetId(), filter->GetId());
        source.SetIdList(columns, 0);
        item->AddDataSource(source);
        // The new source is taken to be the last one: with two sources afterwards, its index is 1.
        const qint64 index = item->GetDataSourceCount() - 1;
        chart->AddSourceSeries(index);
        return index;
    }
    QVector<QPointF> DataPoints(qint64 index) const
    {
        // A source without a series gives an empty vector, the same as a series without points.
        QtCharts::QScatterSeries *series = chart->GetDataSeries(index);
        return series ? series->pointsVector() : QVector<QPointF>();
    }
    QVector<QPointF> RingPoints(qint64 index) const
    {
        QtCharts::QScatterSeries *series = chart->GetSelectionSeries(index);
        return series ? series->pointsVector() : QVector<QPointF>();
    }
    // The point is used as a pair: x() holds the minimum and y() the maximum.
    QPointF XRange() const { return {chart->GetXAxis()->min(), chart->GetXAxis()->max()}; }
    QPointF YRange() const { return {chart->GetYAxis()->min(), chart->GetYAxis()->max()}; }
    // The item's text of a property.
    QString Text(const char *key) const { return item->GetPropertyString(QString::fromLatin1(key), QString()); }
    void Set(const char *key, const QString &value) { item->SetPropertyValue(QString::fromLatin1(key), value); }

    // Members are initialised in this order: the item manager takes the filter manager's pointer,
    // and the chart takes the item's id.
    std::unique_ptr<CDataFilterManager> filters;
    std::unique_ptr<CAnalyzeItemManager> items;
    // The rig's destructor does not delete the item or the chart by these raw pointers.
    CScatterTestItem *item;
    std::unique_ptr<CChartView> view;
    CScatter2DChart *chart;
};
