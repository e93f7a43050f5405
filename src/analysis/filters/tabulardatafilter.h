#pragma once
// CTabularDataFilter: the rows of a log item's table as samples. One sample
// per row, one column per table column, plus the line number (-17) and the
// header column. The table belongs to the item and is fetched anew at every
// call, so the filter follows a log that is read again; it keeps no copy.
// Range filters are saved by column name, so that they follow their column
// when a log's columns have moved.

#include "analysis/filters/datafilter.h"

class CItem;

class CTabularDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // The line-number column: sample s has the value s + 1.
    static constexpr qint64 LineColumn = -17;

    // For the selectable the user added; its viewer, simulation and item
    // become the sample source. The filter registers itself at once.
    CTabularDataFilter(qint64 selectableId, bool registerNow);
    // Made again from a saved record, for that viewer, simulation and item;
    // registered at once, and loaded by the caller.
    CTabularDataFilter(qint64 viewerId, qint64 simulationId, qint64 itemId);
    ~CTabularDataFilter() override;

    // Adds the sample source's simulation, item and file name.
    void BuildInfoProperties() override;
    void RecountSamples(qint64 limit, bool notify) override;
    QVector<qint64> GetColumnIds() const override;
    bool IsNumericColumn(qint64 column) const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;
    QStringList GetColumnTextsInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    QString GetText(qint64 sample, qint64 column) const override;
    // The id and the name of the table column (empty for other ids); back to
    // the index of the first column with that name now, -1 when none has it.
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;

    QByteArray Save() const override;
    // Range filters on columns that are gone are dropped; the kept samples
    // and the selection start empty, whatever was saved.
    bool Load(const QByteArray &bytes, double version) override;

    // Sizes the samples to the item's rows, keeps every sample again, clears
    // the selection and tells the readers that the data changed. Nothing
    // when the item is missing.
    void RefreshFromItem();

private:
    // The sample source's item; null when the simulation is not open or has
    // no such item.
    const CItem *FindItem() const;
};
