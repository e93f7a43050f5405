#pragma once
// CTimeHistoryItem: the chart of how scalar values at picked surface points
// evolve over the time steps of a transient simulation. One data source, fed
// by one time-history filter; the item keeps the chart's settings (labels,
// ranges, formats, locks, theme, legend, grid, line width) as properties.
// The widgets edit the points and scalars and draw the chart.

#include "analysis/analyzeitem.h"

class CTimeHistoryItem : public CAnalyzeItem
{
    Q_OBJECT

public:
    explicit CTimeHistoryItem(bool registerNow = true);
    ~CTimeHistoryItem() override;

    void BuildGraphicsProperties() override;
    CAnalyzeItemWidget *GetWidget(int index) override;
    void FillContextMenu() override;
    // Only the first id is used; a non-transient simulation is refused with
    // a warning. Replaces the single source.
    void AddData(const QVector<qint64> &selectableIds, int filterType) override;
    QStringList GetCoordinateNames() const override;
    QPoint GetCoordinateCountRange() const override;
    bool IsSingleDataSource() const override;
    bool IsChartItem() const override;
    bool HasFixedDataSources() const override;
    bool IsNumericDataOnly() const override;
    void OnDataSourcesChanged() override;
    bool BuildDataProperties(CDataSource &source) override;
    void OnDataSourcePropertyChanged(CDataSource *source, const QString &name, const QString &parameter) override;
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override;
    bool CanAcceptDrop(const QMimeData *mimeData) const override;
    void DropMimeData(const QMimeData *mimeData) override;
    // Surfaces of a transient simulation that can be sampled, in payload
    // order.
    QVector<qint64> DecodeDropData(const QMimeData *mimeData) const override;

private:
    void RemoveAllDataSources();
};
