#pragma once
// CTableItemWidget: shows a table item as one table: a block of rows per
// data source of the item, a row per sample of the source's filter, a
// marker column in the source's colour and a column per item column. It
// formats the numbers as the item's "Format" and "Digits" ask, applies the
// item's colours and font, hides the rows of samples the filter does not
// show, keeps the table's row selection and the filters' sample selections
// in step both ways, sorts by any column and offers a context menu.
//
// It keeps its item's id and finds item, source and filter at every use.
// The blocks keep sample order whatever the sort; where each sample's row
// went is found again from the rows' first cells after the table moved
// rows, so no lookup searches the table.

#include "analysis/analyzeitemwidget.h"

#include <QItemSelectionModel>
#include <QPoint>
#include <QString>
#include <QVector>

#include <memory>

class CNumberTableWidgetItem;
class CTableWidget;
class QItemSelection;
namespace Ui
{
class CTableItemWidget;
}

class CTableItemWidget : public CAnalyzeItemWidget
{
    Q_OBJECT

public:
    explicit CTableItemWidget(qint64 itemId, QWidget *parent = nullptr);
    ~CTableItemWidget() override;

    CTableWidget *GetTable() const;
    // Blocks and the rows of each, for the views that drive the widget.
    qint64 GetBlockCount() const { return qint64(m_blocks.size()); }
    qint64 GetBlockRowCount(qint64 index) const;
    // The current table row of a sample of a block; -1 when there is none.
    int GetTableRow(qint64 index, qint64 sample) const;
    // The cell of a block's row in a table column; null when there is none.
    CNumberTableWidgetItem *GetBlockCell(qint64 index, qint64 sample, int column) const;

    void Refresh() override;
    void OnDataSourceAdded(qint64 index) override;
    void OnDataSourceRemoved(qint64 index) override;
    void OnDataSourceChanged(qint64 index) override;
    void OnSampleCountChanged(qint64 index, qint64 count) override;
    void OnSampleDataChanged(qint64 index) override;
    void OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64 sender) override;
    void OnSampleSelectionChanged(qint64 index, qint64 sample, qint64 sender) override;
    void OnSampleVisibleChanged(qint64 index, qint64 sample) override;
    void OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples) override;
    void RefreshHeaders() override;

    void RemoveRows(qint64 index);
    void FillRows(qint64 index);
    void SelectSampleRows(qint64 index, const QVector<qint64> &samples, qint64 sender,
                          QItemSelectionModel::SelectionFlags flags);

    // The cell text of a number: "-" for 999999, six significant digits for
    // a whole number, else the format letter ('G', 'f', 'E') at digits.
    static QString FormatNumber(double value, qint64 format, int digits);

public slots:
    void SlotCustomContextMenuRequested(const QPoint &position);
    void SlotAnalyzeItemPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &name,
                                                const QString &parameter);
    void SlotDoubleClicked();
    void on_m_pTable_itemSelectionChanged();

private:
    // One data source's rows: cell (s, t) is cells[s * width + t].
    struct SBlock
    {
        qint64 key = -1;
        int width = 0;
        QVector<CNumberTableWidgetItem *> cells;
        // Table row of each sample, valid while the row map is.
        mutable QVector<int> rows;
        // Samples with a row in the map.
        mutable int mappedRows = 0;
        qint64 RowCount() const { return width > 0 ? qint64(cells.size()) / width : 0; }
    };
    class CRefreshing;

    // Removes the block's rows and empties it; sorting is left off.
    void TakeBlockRows(qint64 index);
    // Removes the given rows (ascending, not one run) by laying out the
    // others again in one pass.
    void KeepRowsExcept(const QVector<int> &removed);
    bool HasBlock(qint64 index) const { return index >= 0 && index < qint64(m_blocks.size()); }
    // m: the smaller of the block's rows and the filter's samples.
    qint64 SelectableSampleCount(qint64 index) const;
    bool AutoScroll() const;
    void EnsureRowMap() const;
    // One range over every column per run of consecutive rows; rows sorted.
    QItemSelection RowRuns(QVector<int> rows) const;
    void ApplySelection(const QVector<int> &rows, QItemSelectionModel::SelectionFlags flags, bool scroll);
    // Cells of removed table columns are gone: the blocks forget them.
    void TrimBlocks(int columns);
    // New columns show nothing for the blocks built before them: "-".
    void PadBlocks(int columns);
    void ApplyCellColors(bool background);
    void ApplyFont();
    void ShowOnlySelected();
    bool HasSelectedVisibleSample() const;

    std::unique_ptr<Ui::CTableItemWidget> m_form;
    bool m_refreshing = false;
    QVector<SBlock> m_blocks;
    qint64 m_nextBlockKey = 0;
    mutable bool m_rowMapValid = false;
};

// Registers the custom table's widget maker with the analysis items.
void RegisterTableItemWidgetMakers();
