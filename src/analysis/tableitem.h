#pragma once
// CTableItem: the custom table. It lists the samples of one or more data
// filters, one block of rows per data source, each source choosing the
// filter columns it shows in the item's columns. The item keeps no table
// data: it answers how many columns there are and what their headers say,
// holds the table's display settings and handles the sources' "SelectData"
// and "UnifyData" buttons. Its widgets build the rows from the filters.
//
// The base of the integration, distribution and work tables.

#include "analysis/analyzeitem.h"

#include <QString>

class CTableItem : public CAnalyzeItem
{
    Q_OBJECT

public:
    // The number of column properties of the item and of each source.
    static constexpr qint64 MaximumColumnCount = 50;
    // The column-list entry of a source that shows nothing in that column.
    static constexpr qint64 NoColumn = 999999;

    // registerNow: the derived kinds register at the end of their own
    // constructors.
    explicit CTableItem(bool registerNow = true);
    ~CTableItem() override;

    qint64 GetMaximumColumnCount() const { return MaximumColumnCount; }
    // The longest column list among the sources; 0 without sources.
    qint64 GetColumnCount() const;
    // The custom "Column%1", else the column name the first source showing
    // a column there gives, else "Column <column + 1>".
    QString GetColumnHeader(qint64 column) const;

    // Property names of item column c: "Column0" ... "Column49".
    static QString ColumnPropertyName(qint64 column);
    // The filter column id a source shows in item column c; NoColumn when none.
    static qint64 ColumnIdOfSource(const CDataSource &source, qint64 column);

    void BuildGraphicsProperties() override;
    // The widget the registered maker makes for the item's type.
    CAnalyzeItemWidget *GetWidget(int index) override;
    QPoint GetCoordinateCountRange() const override;
    bool IsChartItem() const override;
    bool IsNumericDataOnly() const override;
    void OnDataSourcesChanged() override;
    bool BuildDataProperties(CDataSource &source) override;
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override;

private:
    void SelectData(qint64 index);
    void UnifyData(qint64 index);
    // The name of the filter column the source shows in item column c; empty
    // when it shows none or its filter is gone.
    static QString SourceColumnName(const CDataSource &source, qint64 column);
};
