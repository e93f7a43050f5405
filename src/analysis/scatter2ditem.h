#pragma once
// CScatter2DItem: the custom 2D chart, one column of a data filter against
// another, with a data source per plotted data set. It holds the chart's
// display settings (labels, axis ranges, formats, locks, theme, selection
// colour) as properties, each source's X and Y columns and marker size, and
// handles the sources' "SelectData" and "UnifyData" buttons. The chart
// itself lives in the item's widgets.
//
// The base of the force distribution chart, which registers itself.

#include "analysis/analyzeitem.h"

#include <QString>
#include <QStringList>

class CScatter2DItem : public CAnalyzeItem
{
    Q_OBJECT

public:
    // registerNow: a derived kind registers at the end of its own constructor.
    explicit CScatter2DItem(bool registerNow = true);
    ~CScatter2DItem() override;

    // The choice texts of "XFormat" and "YFormat", stored as their index.
    static QStringList FormatNames();

    void BuildGraphicsProperties() override;
    // The widget the registered maker makes for the item's type.
    CAnalyzeItemWidget *GetWidget(int index) override;
    // The chart shows no menu.
    void FillContextMenu() override;
    QStringList GetCoordinateNames() const override;
    QPoint GetCoordinateCountRange() const override;
    void OnDataSourcesChanged() override;
    // "X", "Y" and "MarkerSize"; a filter that draws itself in the views
    // is shown, in the chart's first colour.
    bool BuildDataProperties(CDataSource &source) override;
    // Only the item's own sources reach the base.
    void OnDataSourcePropertyChanged(CDataSource *source, const QString &name, const QString &parameter) override;
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override;

private:
    void SelectData(qint64 index);
    void UnifyData(qint64 index);
    // The name of entry position of the source's column list 0; empty when
    // the entry or the filter is missing.
    static QString CoordinateName(const CDataSource &source, int position);
};
