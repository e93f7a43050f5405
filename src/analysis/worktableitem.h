#pragma once
// CWorkTableItem: the table that accompanies a chart item and lists the
// chart's data as a table. It takes over the chart's data sources and their
// columns, copies the chart's number format and digits, is named after the
// chart and goes when the chart goes. Nothing can be dropped on it: its
// sources come only from the chart.
//
// Its reference carries the chart's random key, so that a saved work table
// finds the companion made for its restored chart.

#include "analysis/tableitem.h"

#include <QByteArray>
#include <QString>

class CWorkTableItem : public CTableItem
{
    Q_OBJECT

public:
    // Registers itself and follows the chart of that id from here on.
    explicit CWorkTableItem(qint64 chartId);
    ~CWorkTableItem() override;

    qint64 GetChartId() const { return m_chartId; }

    // The table's settings, then the chart's format and digits.
    void BuildGraphicsProperties() override;
    // qint64 type 7, then the chart's random key (-1 without a chart).
    QByteArray GetReference() const override;
    bool IsReference(const QByteArray &reference) const override;
    qint64 GetLinkedItemId() const override;
    // No menu.
    void FillContextMenu() override;
    bool HasFixedDataSources() const override;
    // "LinkData" switched on, or missing, copies every chart column list.
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

public slots:
    void SlotAnalyzeItemDeleted(qint64 id);
    void SlotAnalyzeItemNameChanged(qint64 id);
    void SlotAnalyzeItemDataSourceCountChanged(qint64 id);
    void SlotDataSourceDataIdChanged(qint64 id, qint64 index);
    void SlotAnalyzeItemPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &name,
                                                const QString &parameter);

private:
    CAnalyzeItem *Chart() const;
    // "Work Table: <chart's display name>", "None" without a chart.
    void UpdateName();
    // The chart's Y value of the setting, else its X value; false when
    // neither is set.
    static bool ChartSetting(const CAnalyzeItem &chart, const QString &setting, qint64 &value);
    // Format and digits from the chart, where it sets them.
    void TakeChartFormat();

    qint64 m_chartId;
};
