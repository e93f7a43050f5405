/*
 * Shows an item's data sources in one table, a block of rows for each source and a row for each
 * sample, and keeps the table's selection and the filters' selection in step. FillRows takes a
 * block's rows out, appends new ones at the end and lets sorting place them. Each block holds its
 * cells in sample order, while the marker cell in column 0 tells which block and sample a row
 * belongs to. EnsureRowMap builds the sample-to-row lists from these markers and must run before
 * they are read. While a CRefreshing guard lives, selection changes are not sent to the filters.
 */
#include "ui/analysis/tableitemwidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafilter.h"
#include "analysis/tableitem.h"
#include "core/numbertext.h"
#include "ui/analysis/numbertablewidgetitem.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include "ui_tableitemwidget.h"

#include <QAction>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelection>
#include <QMenu>
#include <QPalette>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const QString kCellValue = QStringLiteral("Value");
const QString kMarkerText = QString(QChar(0x25CF));
// Stands for a missing number: FormatNumber compares with it exactly and shows "-", and FillRows
// uses it for samples beyond the values it received.
constexpr double kTableNoValue = 999999.0;

// The font is the "Value" parameter of the item's "Font" property. An item without that property
// gets the default font.
QFont ItemFont(const CAnalyzeItem &item)
{
    const int index = item.IndexOfProperty(QStringLiteral("Font"));
    if (index < 0)
        return QFont();
    return item.GetProperties().at(index).GetFont(kCellValue, QFont());
}

// Black is the answer for a missing item or an index outside the item's sources, so callers need
// no check of their own.
QColor SourceColor(const CAnalyzeItem *item, qint64 index)
{
    if (!item || index < 0 || index >= item->GetDataSourceCount())
        return QColor(Qt::black);
    return item->GetDataSource(int(index)).GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black));
}
} // namespace

// Marks the widget as changing the table itself and holds back painting;
// both are put back as they were on every way out.
class CTableItemWidget::CRefreshing
{
public:
    // The earlier states are read in the initializer list, before the body changes them. That lets
    // guards nest: an inner one puts back "refreshing, updates off", and only the outermost opens
    // the table again.
    explicit CRefreshing(CTableItemWidget &widget)
        : m_widget(widget)
        , m_wasRefreshing(widget.m_refreshing)
        , m_widgetUpdates(widget.updatesEnabled())
        , m_tableUpdates(widget.GetTable()->updatesEnabled())
    {
        m_widget.m_refreshing = true;
        m_widget.setUpdatesEnabled(false);
        m_widget.GetTable()->setUpdatesEnabled(false);
    }
    ~CRefreshing()
    {
        m_widget.GetTable()->setUpdatesEnabled(m_tableUpdates);
        m_widget.setUpdatesEnabled(m_widgetUpdates);
        // The flag goes back last, so whatever switching the updates on sets off still counts as
        // the table's own change.
        m_widget.m_refreshing = m_wasRefreshing;
    }
    CRefreshing(const CRefreshing &) = delete;
    CRefreshing &operator=(const CRefreshing &) = delete;

private:
    CTableItemWidget &m_widget;
    bool m_wasRefreshing;
    bool m_widgetUpdates;
    bool m_tableUpdates;
};

CTableItemWidget::CTableItemWidget(qint64 itemId, QWidget *parent)
    : CAnalyzeItemWidget(itemId, parent)
    , m_form(std::make_unique<Ui::CTableItemWidget>())
{
    m_form->setupUi(this);
    CTableWidget *table = m_form->m_pTable;

    table->setContextMenuPolicy(Qt::CustomContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &CTableItemWidget::SlotCustomContextMenuRequested);
    connect(this, &QWidget::customContextMenuRequested, this, &CTableItemWidget::SlotCustomContextMenuRequested);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The selection looks the same when the table has no focus.
    QPalette palette = table->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    table->setPalette(palette);

    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
                &CTableItemWidget::SlotAnalyzeItemPropertyParameterChanged);
        connect(manager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
                &CTableItemWidget::SlotDataSourcePropertyParameterChanged);
    }
    connect(table, &CTableWidget::SignalDoubleClicked, this, &CTableItemWidget::SlotDoubleClicked);

    // Whatever moves rows makes the sample-to-row map stale.
    const auto stale = [this] { m_rowMapValid = false; };
    QAbstractItemModel *model = table->model();
    // A sort reports itself as a layout change. None of these signals gets out while the model's
    // signals are blocked, so code that places marker cells under such a block has to clear
    // m_rowMapValid itself.
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    setAcceptDrops(true);
}

// Without the disconnect, the lambdas connected in the constructor would write m_rowMapValid after
// that member is gone.
CTableItemWidget::~CTableItemWidget()
{
    // The table outlives this part of the widget and empties its model.
    disconnect(m_form->m_pTable->model(), nullptr, this, nullptr);
}

CTableWidget *CTableItemWidget::GetTable() const
{
    return m_form->m_pTable;
}

qint64 CTableItemWidget::GetBlockRowCount(qint64 index) const
{
    return HasBlock(index) ? m_blocks.at(int(index)).RowCount() : 0;
}

// Gives -1 for an unknown block, a sample outside the block and a sample that has no row. The
// answer holds only until rows move again, so it should not be kept across a sort or a refill.
int CTableItemWidget::GetTableRow(qint64 index, qint64 sample) const
{
    if (!HasBlock(index) || sample < 0 || sample >= m_blocks.at(int(index)).RowCount())
        return -1;
    EnsureRowMap();
    return m_blocks.at(int(index)).rows.value(int(sample), -1);
}

CNumberTableWidgetItem *CTableItemWidget::GetBlockCell(qint64 index, qint64 sample, int column) const
{
    if (!HasBlock(index))
        return nullptr;
    const SBlock &block = m_blocks.at(int(index));
    if (sample < 0 || sample >= block.RowCount() || column < 0 || column >= block.width)
        return nullptr;
    // Cells lie sample after sample, each with width entries: with width 4, column 1 of sample 2
    // is entry 2 * 4 + 1 = 9. The order does not change when the table is sorted.
    return block.cells.at(int(sample) * block.width + column);
}

// Walks the table once and notes for each sample the row its marker cell is in now. It is const
// because it only refreshes cached data, and it costs nothing while the map is valid.
void CTableItemWidget::EnsureRowMap() const
{
    if (m_rowMapValid)
        return;
    // Markers carry the block's key and not its index, because removing a source moves the later
    // blocks down by one while their cells stay untouched.
    QHash<qint64, int> blockOfKey;
    for (int b = 0; b < m_blocks.size(); ++b) {
        blockOfKey.insert(m_blocks.at(b).key, b);
        const SBlock &block = m_blocks.at(b);
        // Every sample starts at -1, which stays for those whose marker is not found in the table.
        block.rows.fill(-1, int(block.RowCount()));
        block.mappedRows = 0;
    }
    const CTableWidget *table = m_form->m_pTable;
    const int rowCount = table->rowCount();
    for (int row = 0; row < rowCount; ++row) {
        const QTableWidgetItem *first = table->item(row, 0);
        // The type is checked before the static cast, since a row may have no cell in column 0 or
        // one of another class.
        if (!first || first->type() != CNumberTableWidgetItem::Type)
            continue;
        const auto *marker = static_cast<const CNumberTableWidgetItem *>(first);
        const int b = blockOfKey.value(marker->GetBlockKey(), -1);
        if (b < 0)
            continue;
        const SBlock &block = m_blocks.at(b);
        if (marker->GetSample() >= 0 && marker->GetSample() < block.rows.size()) {
            int &mapped = block.rows[int(marker->GetSample())];
            // Counts samples and not rows: a sample met a second time does not raise the count,
            // though its later row wins. The selection handler compares this count with the
            // block's rows to learn whether every sample has a row.
            block.mappedRows += mapped < 0 ? 1 : 0;
            mapped = row;
        }
    }
    m_rowMapValid = true;
}

// Whole numbers ignore the item's format and digits: 3.0 goes out with 'g' and 6 under any
// setting. Infinity takes that way too, as it equals its own floor. Otherwise format 1 gives 'f',
// 2 gives 'E' and any other value 'G', so 2.5 with format 1 and 3 digits is passed on as 'f' with
// 3.
QString CTableItemWidget::FormatNumber(double value, qint64 format, int digits)
{
    if (value == kTableNoValue)
        return QStringLiteral("-");
    if (std::floor(value) == value)
        return DisplayNumberText(value, 'g', 6);
    const char letter = format == 2 ? 'E' : (format == 1 ? 'f' : 'G');
    return DisplayNumberText(value, letter, digits);
}

// ---- Notifications of the item ---------------------------------------------------

void CTableItemWidget::Refresh()
{
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    m_form->m_pTable->setFont(ItemFont(*item));
    // Sources that already have a block keep it and get their rows filled again, so calling this
    // twice does not double the rows.
    for (qint64 index = 0; index < item->GetDataSourceCount(); ++index)
        OnDataSourceAdded(index);
}

void CTableItemWidget::OnDataSourceAdded(qint64 index)
{
    if (index < 0)
        return;
    // Blocks follow the item's sources index for index, so gaps are filled: if index 2 comes
    // first, blocks 0, 1 and 2 are made, and the first two stay empty until their own turn. Keys
    // only count up and are not given out again, so a marker cannot match a later block.
    while (qint64(m_blocks.size()) <= index) {
        SBlock block;
        block.key = m_nextBlockKey++;
        m_blocks.append(block);
    }
    RefreshHeaders();
    FillRows(index);
}

void CTableItemWidget::OnDataSourceRemoved(qint64 index)
{
    if (!HasBlock(index))
        return;
    // The rows have to go while the index still names this block. Erasing the block afterwards
    // moves the later ones down, as the item's sources have moved.
    RemoveRows(index);
    m_blocks.remove(int(index));
    RefreshHeaders();
}

void CTableItemWidget::OnDataSourceChanged(qint64 index)
{
    if (!HasBlock(index))
        return;
    FillRows(index);
    RefreshHeaders();
}

void CTableItemWidget::OnSampleCountChanged(qint64 index, qint64)
{
    // The count passed in is not used; FillRows asks the filter for its total and builds the block
    // anew.
    FillRows(index);
}

void CTableItemWidget::OnSampleDataChanged(qint64 index)
{
    FillRows(index);
}

void CTableItemWidget::OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64 sender)
{
    // Replaces the selection of the whole table, rows of other blocks included.
    SelectSampleRows(index, samples, sender, QItemSelectionModel::ClearAndSelect);
}

void CTableItemWidget::OnSampleSelectionChanged(qint64 index, qint64 sample, qint64 sender)
{
    // A change whose sender is this item began in this table, which shows it already. Applying it
    // again would only disturb the selection.
    if (sender == GetItemId() || !HasBlock(index))
        return;
    const qint64 m = SelectableSampleCount(index);
    if (m == 0 || sample >= m)
        return;
    const CDataFilter *filter = GetDataFilterOfSource(index);
    if (!filter)
        return;
    const bool scroll = AutoScroll();
    CRefreshing refreshing(*this);
    EnsureRowMap();
    const SBlock &block = m_blocks.at(int(index));
    // Sample -1 stands for the whole source: the filter is asked about every sample of the block,
    // and the result replaces the table's selection. Any other sample adds or removes just its own
    // row.
    if (sample == -1) {
        QVector<int> rows;
        for (qint64 s = 0; s < block.RowCount(); ++s) {
            const int row = block.rows.value(int(s), -1);
            if (row >= 0 && filter->IsSampleSelected(int(s)))
                rows.append(row);
        }
        ApplySelection(rows, QItemSelectionModel::ClearAndSelect, scroll);
        return;
    }
    if (sample < 0)
        return;
    const int row = block.rows.value(int(sample), -1);
    if (row < 0 || block.width < 1)
        return;
    // By index: a cell's own setSelected searches the table for it.
    const QItemSelectionModel::SelectionFlags flags =
        filter->IsSampleSelected(int(sample)) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    QAbstractItemModel *model = m_form->m_pTable->model();
    // The block and the table may differ in width, so the narrower one counts: width 4 in a table
    // of 3 columns gives last column 2.
    const int last = qMin(block.width, m_form->m_pTable->columnCount()) - 1;
    m_form->m_pTable->selectionModel()->select(QItemSelection(model->index(row, 0), model->index(row, last)), flags);
    if (scroll)
        m_form->m_pTable->scrollTo(model->index(row, 0), QAbstractItemView::EnsureVisible);
}

void CTableItemWidget::OnSampleVisibleChanged(qint64 index, qint64 sample)
{
    // Sample -1 is spelled out as every sample of the block. For an unknown block the list stays
    // empty and the other overload returns at once.
    if (sample != -1) {
        OnSampleVisibleChanged(index, QVector<qint64>{sample});
        return;
    }
    QVector<qint64> every;
    if (HasBlock(index)) {
        every.reserve(int(m_blocks.at(int(index)).RowCount()));
        for (qint64 s = 0; s < m_blocks.at(int(index)).RowCount(); ++s)
            every.append(s);
    }
    OnSampleVisibleChanged(index, every);
}

void CTableItemWidget::OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples)
{
    if (!HasBlock(index))
        return;
    const CDataFilter *filter = GetDataFilterOfSource(index);
    if (!filter || filter->GetTotalSamples() == 0)
        return;
    CRefreshing refreshing(*this);
    EnsureRowMap();
    const SBlock &block = m_blocks.at(int(index));
    CTableWidget *table = m_form->m_pTable;
    QVector<int> hidden;
    for (qint64 s : samples) {
        if (s < 0 || s >= block.RowCount())
            continue;
        const int row = block.rows.value(int(s), -1);
        if (row < 0)
            continue;
        // The samples passed in only say where to look; whether a row is shown is read from the
        // filter.
        const bool visible = filter->IsSampleVisible(int(s));
        table->setRowHidden(row, !visible);
        if (!visible)
            hidden.append(row);
    }
    // A hidden row must not stay selected. The guard is still alive here, so deselecting these
    // rows is not reported to the filter.
    if (!hidden.isEmpty())
        table->selectionModel()->select(RowRuns(hidden), QItemSelectionModel::Deselect);
}

// ---- Rows --------------------------------------------------------------------------

void CTableItemWidget::RefreshHeaders()
{
    const CTableItem *item = qobject_cast<const CTableItem *>(GetItem());
    if (!item)
        return;
    CTableWidget *table = m_form->m_pTable;
    const qint64 count = item->GetColumnCount();
    // One column more than the item has, for the marker in column 0: 3 item columns make 4 table
    // columns. An item without columns gives none at all, not even the marker's.
    const int columns = count == 0 ? 0 : int(count) + 1;
    {
        CRefreshing refreshing(*this);
        const int before = table->columnCount();
        // Order matters around setColumnCount. Shrinking makes the table delete the cells of the
        // dropped columns, so the blocks let go of those pointers first. Growing needs the new
        // columns in place before PadBlocks can put cells into them.
        if (columns < before)
            TrimBlocks(columns);
        table->setColumnCount(columns);
        if (columns > before)
            PadBlocks(columns);
        // Rows without cells could never be found again to be removed.
        if (columns == 0)
            table->setRowCount(0);
        if (columns > 0) {
            QStringList headers{QStringLiteral(" ")};
            for (qint64 c = 0; c < count; ++c)
                headers.append(item->GetColumnHeader(c));
            table->setHorizontalHeaderLabels(headers);
        }
    }
    table->resizeColumnsToContents();
}

// Only the blocks' pointers are rearranged; nothing is deleted here, since the table still owns
// the cells and drops them itself. Going from width 4 to 3, the cells of sample 1 move from
// entries 4 to 6 to entries 3 to 5.
void CTableItemWidget::TrimBlocks(int columns)
{
    for (SBlock &block : m_blocks) {
        if (block.width <= columns)
            continue;
        const qint64 rows = block.RowCount();
        QVector<CNumberTableWidgetItem *> kept;
        if (columns > 0) {
            kept.reserve(int(rows) * columns);
            for (qint64 s = 0; s < rows; ++s) {
                for (int t = 0; t < columns; ++t)
                    kept.append(block.cells.at(int(s) * block.width + t));
            }
        }
        // Without columns the rows have no cells left at all.
        block.cells = kept;
        block.width = columns;
        if (columns == 0) {
            block.rows.clear();
            block.mappedRows = 0;
        }
    }
}

// Gives rows that already exist a "-" cell in each new column, so that a block's cells keep the
// layout of sample times width until its source is filled again.
void CTableItemWidget::PadBlocks(int columns)
{
    CTableWidget *table = m_form->m_pTable;
    const bool sorting = table->isSortingEnabled();
    bool started = false;
    for (SBlock &block : m_blocks) {
        // A block of width 0 has no rows to pad, and one that is wide enough stays as it is.
        if (block.width == 0 || block.width >= columns)
            continue;
        if (!started) {
            // The map is needed to know where each sample's new cells go. It is built once, which
            // is enough because no row moves while sorting is off.
            EnsureRowMap();
            // Sorted insertion would move rows under the loop.
            table->setSortingEnabled(false);
            started = true;
        }
        QAbstractItemModel *model = table->model();
        // Keeps the model from announcing every single cell. The returned earlier state is put
        // back afterwards, so an outer block would survive.
        const bool blocked = model->blockSignals(true);
        const qint64 rows = block.RowCount();
        QVector<CNumberTableWidgetItem *> cells;
        cells.reserve(int(rows) * columns);
        for (qint64 s = 0; s < rows; ++s) {
            for (int t = 0; t < block.width; ++t)
                cells.append(block.cells.at(int(s) * block.width + t));
            const int row = block.rows.value(int(s), -1);
            for (int t = block.width; t < columns; ++t) {
                auto *cell = new CNumberTableWidgetItem;
                cell->SetTextCell(QStringLiteral("-"));
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                if (row >= 0)
                    table->setItem(row, t, cell);
                cells.append(cell);
            }
        }
        model->blockSignals(blocked);
        block.cells = cells;
        block.width = columns;
    }
    // Switching sorting on sorts the table at once, so it waits until all blocks are padded.
    if (started)
        table->setSortingEnabled(sorting);
}

void CTableItemWidget::RemoveRows(qint64 index)
{
    if (!HasBlock(index))
        return;
    // Taking rows out may leave sorting off, and as nothing is filled in here it is switched on
    // again right away.
    TakeBlockRows(index);
    m_form->m_pTable->setSortingEnabled(true);
}

// Removes a block's rows and deletes their cells but keeps the block itself, empty and of width 0.
// If any rows were there, sorting is off on return and the caller has to switch it on again.
void CTableItemWidget::TakeBlockRows(qint64 index)
{
    EnsureRowMap();
    SBlock &block = m_blocks[int(index)];
    // Copies are taken and the block is emptied before the table is touched, so that code run by
    // the removal finds a block without rows and not pointers to cells about to be deleted.
    const QVector<CNumberTableWidgetItem *> cells = block.cells;
    const QVector<int> rowOfSample = block.rows;
    const int width = block.width;
    const int blockRows = int(block.RowCount());
    block.cells.clear();
    block.rows.clear();
    block.mappedRows = 0;
    block.width = 0;
    QVector<int> rows;
    rows.reserve(blockRows);
    for (int s = 0; s < blockRows; ++s) {
        const int row = rowOfSample.value(s, -1);
        if (row >= 0)
            rows.append(row);
    }
    // Nothing of this block is in the table, so sorting has not been touched.
    if (rows.isEmpty())
        return;

    CTableWidget *table = m_form->m_pTable;
    table->setSortingEnabled(false);
    // Selected rows going away must not reach the filters as a new selection.
    CRefreshing refreshing(*this);
    // The cells leave the table first and are deleted in the order they
    // were made: deleted in a sorted table's row order, each one lies
    // elsewhere in memory and freeing them grows much faster than the rows.
    QVector<QTableWidgetItem *> taken;
    taken.reserve(cells.size());
    QAbstractItemModel *model = table->model();
    const bool blocked = model->blockSignals(true);
    const int columns = qMin(width, table->columnCount());
    // Column by column, the order in which FillRows creates them.
    for (int t = 0; t < columns; ++t) {
        for (int s = 0; s < blockRows; ++s) {
            const int row = rowOfSample.value(s, -1);
            CNumberTableWidgetItem *cell = cells.at(s * width + t);
            // A cell is taken only if the table still holds that very cell at that place, so one
            // put there by other code is not deleted with the block.
            if (row >= 0 && cell && table->item(row, t) == cell)
                taken.append(table->takeItem(row, t));
        }
    }
    model->blockSignals(blocked);

    std::sort(rows.begin(), rows.end());
    // Rows without a gap go in one call: 4, 5, 6 gives 6 - 4 + 1 = 3, the number of rows. Rows 4,
    // 6, 9 give 6 against 3 and take the other way.
    if (rows.last() - rows.first() + 1 == rows.size())
        model->removeRows(rows.first(), rows.size());
    else
        KeepRowsExcept(rows);
    // The taken cells belong to no table any more, so they have to be deleted here.
    qDeleteAll(taken);
}

// Expects sorting to be off and a CRefreshing guard to be alive, as in TakeBlockRows. Otherwise
// the cells put back could move during the loop, and the selection changes on the way would reach
// the filters.
void CTableItemWidget::KeepRowsExcept(const QVector<int> &removed)
{
    // Rows scattered by a sort: each run removed on its own would move all
    // rows below it, so the kept rows are laid out again once instead,
    // with their cells, hidden flags, selection and current cell.
    CTableWidget *table = m_form->m_pTable;
    QAbstractItemModel *model = table->model();
    QItemSelectionModel *selectionModel = table->selectionModel();
    const int rowCount = table->rowCount();
    const int columns = table->columnCount();

    // keptAbove[r]: the kept rows above row r, which is where a kept row r goes.
    QVector<int> keptAbove(rowCount + 1, 0);
    {
        QVector<bool> goes(rowCount, false);
        for (const int row : removed)
            goes[row] = true;
        // With 5 rows of which 1 and 3 go, the list becomes 0, 1, 1, 2, 2, 3: row 4 moves to row
        // 2, and the last entry is the number of rows kept.
        for (int row = 0; row < rowCount; ++row)
            keptAbove[row + 1] = keptAbove.at(row) + (goes.at(row) ? 0 : 1);
    }
    const int keptCount = keptAbove.at(rowCount);
    const auto isKept = [&keptAbove](int row) { return keptAbove.at(row + 1) > keptAbove.at(row); };

    // A range of rows keeps its kept rows, which stay next to each other.
    struct SRange
    {
        int top, bottom, left, right;
    };
    QVector<SRange> selected;
    for (const QItemSelectionRange &range : selectionModel->selection()) {
        // In the same example a range over rows 1 to 3 gets top 1 and bottom 2 - 1 = 1, which is
        // where row 2 goes. A range with no kept row ends with bottom below top and is dropped.
        const int top = keptAbove.at(qBound(0, range.top(), rowCount));
        const int bottom = keptAbove.at(qBound(0, range.bottom() + 1, rowCount)) - 1;
        if (top <= bottom)
            selected.append({top, bottom, range.left(), range.right()});
    }
    // The current cell is noted as numbers, because its index becomes invalid when the rows are
    // removed. If its own row goes, no current cell is restored.
    const QModelIndex current = selectionModel->currentIndex();
    const bool currentKept = current.isValid() && isKept(current.row());
    const int currentRow = currentKept ? keptAbove.at(current.row()) : -1;
    const int currentColumn = current.column();
    QVector<int> hidden;
    QVector<QTableWidgetItem *> cells;
    cells.reserve(keptCount * columns);
    const bool blocked = model->blockSignals(true);
    // The kept cells are taken out so that clearing the table does not delete them. A place
    // without a cell is stored as null, which keeps the list at columns entries for each row.
    for (int row = 0; row < rowCount; ++row) {
        if (!isKept(row))
            continue;
        if (table->isRowHidden(row))
            hidden.append(keptAbove.at(row));
        for (int column = 0; column < columns; ++column)
            cells.append(table->takeItem(row, column));
    }
    model->blockSignals(blocked);

    // The cells left are the removed rows': they go with them.
    model->removeRows(0, rowCount);
    // The removal and this call run with the earlier signal state restored, since the view and the
    // selection model have to learn that rows went and came.
    table->setRowCount(keptCount);
    model->blockSignals(true);
    for (int row = 0; row < keptCount; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (QTableWidgetItem *cell = cells.at(row * columns + column))
                table->setItem(row, column, cell);
        }
    }
    model->blockSignals(blocked);
    // The hidden flags went with the old rows and have to be set again on the new ones.
    for (const int row : qAsConst(hidden))
        table->setRowHidden(row, true);
    QItemSelection selection;
    for (const SRange &range : qAsConst(selected))
        selection.append(
            QItemSelectionRange(model->index(range.top, range.left), model->index(range.bottom, range.right)));
    if (!selection.isEmpty())
        selectionModel->select(selection, QItemSelectionModel::Select);
    // NoUpdate moves the current cell without touching the selection just restored.
    if (currentKept)
        selectionModel->setCurrentIndex(model->index(currentRow, currentColumn), QItemSelectionModel::NoUpdate);
}

// Rebuilds one block from its filter: fetch the columns, append the rows, hide the invisible
// samples, sort, then select again. If the item, the source or the filter is missing, the block is
// left empty.
void CTableItemWidget::FillRows(qint64 index)
{
    if (!HasBlock(index))
        return;
    // Comes first because the new rows take their width from the table's column count.
    RefreshHeaders();
    // Sorting stays off until the block is back.
    TakeBlockRows(index);

    const CAnalyzeItem *item = GetItem();
    const qint64 format = item ? item->GetPropertyInt(QStringLiteral("Format"), 0) : 0;
    // Digits default to 5 and are held between 0 and 99, so -3 becomes 0 and 120 becomes 99.
    const int digits = item ? int(qBound(qint64(0), item->GetPropertyInt(QStringLiteral("Digits"), 5), qint64(99))) : 5;
    if (!item || index >= item->GetDataSourceCount()) {
        // The old rows are already gone at this point, so leaving early still has to switch
        // sorting on again.
        m_form->m_pTable->setSortingEnabled(true);
        return;
    }
    const CDataSource source = item->GetDataSource(int(index));
    const QColor color = source.GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black));
    // Only the first id list is used. A source without one gives an empty list, and all its
    // columns then show "-".
    const QVector<qint64> columnIds = source.GetIdLists().value(0);
    CTableWidget *table = m_form->m_pTable;
    const CDataFilter *filter = AnalysisFilterById(source.GetDataFilterId());
    if (!filter) {
        table->setSortingEnabled(true);
        return;
    }

    const int width = table->columnCount();
    // Rows without columns would hold no cell to find them by again.
    const qint64 total = width > 0 ? qMax(qint64(0), filter->GetTotalSamples()) : 0;
    // The limit is 33554431 rows, with which n * width still fits an int for up to 64 columns.
    const int n = int(qMin(total, qint64(INT_MAX / 64)));
    SBlock &block = m_blocks[int(index)];
    QVector<qint64> visible;
    {
        // Sorting may still be on here, since TakeBlockRows leaves it alone when the block was
        // empty. With it on, each cell placed could move its row and r0 + s would no longer be the
        // row of sample s.
        table->setSortingEnabled(false);
        CRefreshing refreshing(*this);
        const int r0 = table->rowCount();
        table->setRowCount(r0 + n);

        block.width = width;
        // Sized in full and set to null beforehand, because the loops below fill it column by
        // column and not in the order of its entries.
        block.cells = QVector<CNumberTableWidgetItem *>(n * width, nullptr);
        const QBrush marker(color);
        QAbstractItemModel *model = table->model();
        // One cell at a time would tell the view of every cell; it learns of
        // the whole block when painting resumes.
        const bool blocked = model->blockSignals(true);
        for (int s = 0; s < n && width > 0; ++s) {
            auto *cell = new CNumberTableWidgetItem;
            cell->SetNumber(filter->GetId());
            cell->setText(kMarkerText);
            cell->setForeground(marker);
            // Marker cells cannot be selected, which is why the selection handler looks at column
            // 1 to find selected rows.
            cell->setFlags(Qt::ItemIsEnabled);
            // This is what EnsureRowMap reads to find the row again after sorting; a row whose
            // marker lacks it cannot be mapped.
            cell->SetSampleOfRow(block.key, s);
            table->setItem(r0 + s, 0, cell);
            block.cells[s * width] = cell;
        }
        // First and last sample, both included: 10 samples give 0 to 9.
        const QPoint range(0, n - 1);
        for (int t = 1; t < width; ++t) {
            // Table column 1 shows the first id of the list, because column 0 is the marker. A
            // list shorter than the table gives NoColumn for the rest, and those cells show "-".
            const qint64 id = columnIds.value(t - 1, CTableItem::NoColumn);
            const bool numeric = id != CTableItem::NoColumn && filter->IsNumericColumn(id);
            QVector<double> values;
            QStringList texts;
            // A column is fetched in one call for all samples, not cell by cell. The result may be
            // shorter than n, so the loop below checks the size before each read.
            if (n > 0 && numeric)
                values = filter->GetColumnValuesInRange(id, range, false);
            else if (n > 0 && id != CTableItem::NoColumn)
                texts = filter->GetColumnTextsInRange(id, range, false);
            for (int s = 0; s < n; ++s) {
                auto *cell = new CNumberTableWidgetItem;
                if (numeric) {
                    const double x = s < values.size() ? values.at(s) : kTableNoValue;
                    cell->SetNumber(x);
                    cell->setText(FormatNumber(x, format, digits));
                } else {
                    cell->SetTextCell(s < texts.size() ? texts.at(s) : QStringLiteral("-"));
                }
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                table->setItem(r0 + s, t, cell);
                block.cells[s * width + t] = cell;
            }
        }
        model->blockSignals(blocked);

        // Has to happen before sorting is switched on, while sample s is still in row r0 + s.
        for (int s = 0; s < n; ++s) {
            if (filter->IsSampleVisible(s))
                visible.append(s);
            else
                table->setRowHidden(r0 + s, true);
        }
        // The markers were placed with the model's signals blocked, so the map is declared stale
        // by hand.
        m_rowMapValid = false;
        table->setSortingEnabled(true);
        table->setFont(ItemFont(*item));
    }
    // All visible samples are offered, and SelectSampleRows picks those the filter has selected.
    // Select without clearing leaves the rows of other blocks alone, and the sender -1 keeps the
    // call from passing as the table's own change.
    SelectSampleRows(index, visible, -1, QItemSelectionModel::Select);
    table->resizeColumnsToContents();
}

// ---- Selection ---------------------------------------------------------------------

qint64 CTableItemWidget::SelectableSampleCount(qint64 index) const
{
    if (!HasBlock(index))
        return 0;
    const CDataFilter *filter = GetDataFilterOfSource(index);
    if (!filter)
        return 0;
    // Block and filter can differ in size until the block is filled again, and a sample must exist
    // in both: 10 rows and 8 samples give 8.
    return qMin(m_blocks.at(int(index)).RowCount(), filter->GetTotalSamples());
}

bool CTableItemWidget::AutoScroll() const
{
    const CAnalyzeItem *item = GetItem();
    return item && item->GetPropertyBool(QStringLiteral("AutoScrollToSelection"), true);
}

// Turns rows into as few ranges as possible, each across all columns: 7, 3, 4, 4, 5 becomes 3 to 5
// and 7 to 7. The list is taken by value because it is sorted and freed of duplicates here.
QItemSelection CTableItemWidget::RowRuns(QVector<int> rows) const
{
    QItemSelection selection;
    const QAbstractItemModel *model = m_form->m_pTable->model();
    const int last = m_form->m_pTable->columnCount() - 1;
    if (rows.isEmpty() || last < 0)
        return selection;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int start = 0;
    while (start < rows.size()) {
        int end = start;
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        selection.append(QItemSelectionRange(model->index(rows.at(start), 0), model->index(rows.at(end), last)));
        start = end + 1;
    }
    return selection;
}

void CTableItemWidget::ApplySelection(const QVector<int> &rows, QItemSelectionModel::SelectionFlags flags,
                                      bool scroll)
{
    CTableWidget *table = m_form->m_pTable;
    if (!rows.isEmpty() && scroll) {
        // The rows may come in sample order, which after a sort is not row order, so the topmost
        // row is searched for.
        const int lowest = *std::min_element(rows.begin(), rows.end());
        table->scrollTo(table->model()->index(lowest, 0), QAbstractItemView::EnsureVisible);
    }
    const QItemSelection selection = RowRuns(rows);
    // An empty selection combined with a clearing flag means that nothing is selected any more.
    if (selection.isEmpty() && (flags & QItemSelectionModel::Clear))
        table->selectionModel()->clearSelection();
    else
        table->selectionModel()->select(selection, flags);
}

void CTableItemWidget::SelectSampleRows(qint64 index, const QVector<qint64> &samples, qint64 sender,
                                        QItemSelectionModel::SelectionFlags flags)
{
    if (sender == GetItemId() || !HasBlock(index))
        return;
    const qint64 m = SelectableSampleCount(index);
    const bool scroll = AutoScroll();
    const CDataFilter *filter = GetDataFilterOfSource(index);
    CRefreshing refreshing(*this);
    EnsureRowMap();
    const SBlock &block = m_blocks.at(int(index));
    QVector<int> rows;
    for (qint64 s : samples) {
        // The filter has the last word: a sample on the list that it does not report as selected
        // is skipped, and so is one beyond what block and filter share.
        if (s < 0 || s >= m || !filter || !filter->IsSampleSelected(int(s)))
            continue;
        const int row = block.rows.value(int(s), -1);
        if (row >= 0)
            rows.append(row);
    }
    ApplySelection(rows, flags, scroll);
}

// The name follows Qt's on_object_signal pattern, by which setupUi connects slots, so the slot and
// the table's object name have to change together.
void CTableItemWidget::on_m_pTable_itemSelectionChanged()
{
    // Changes made under a CRefreshing guard come from the filters or from a refill and must not
    // be sent back to them.
    if (m_refreshing)
        return;
    CTableWidget *table = m_form->m_pTable;
    if (table->columnCount() < 2)
        return;
    // Rows with a selected cell in table column 1.
    const QItemSelection selection = table->selectionModel()->selection();
    const int rowCount = table->rowCount();
    bool anyRow = false;
    bool everyRow = false;
    for (const QItemSelectionRange &range : selection) {
        if (range.left() > 1 || range.right() < 1)
            continue;
        const int top = qMax(0, range.top());
        const int end = qMin(range.bottom() + 1, rowCount);
        anyRow = anyRow || top < end;
        // Only a single range over all rows counts: with 10 rows, one from 0 to 9. The same rows
        // split over two ranges go the longer way below, with the same samples as result.
        everyRow = everyRow || (top == 0 && end == rowCount && rowCount > 0);
    }
    EnsureRowMap();
    // A selection of no row or of every row goes over as ranges, which the
    // filter takes without visiting each sample, whatever the table's size.
    QVector<bool> selectedRows;
    int selectedCount = 0;
    for (int b = 0; b < m_blocks.size(); ++b) {
        const SBlock &block = m_blocks.at(b);
        CDataFilter *filter = GetDataFilterOfSource(b);
        if (!filter)
            continue;
        const int blockRows = int(block.RowCount());
        if (block.width < 2 || !anyRow || blockRows == 0) {
            // No ranges means that this filter has nothing selected. The item's id goes along as
            // sender, so the notice that comes back is ignored in SelectSampleRows and
            // OnSampleSelectionChanged.
            filter->SelectSampleRanges(QVector<QPoint>(), GetItemId());
            continue;
        }
        // The short way is right only if each sample of the block has a row and the filter has at
        // least that many samples; otherwise the range would name samples that are not selected or
        // do not exist.
        if (everyRow && block.mappedRows == blockRows && blockRows <= filter->GetTotalSamples()) {
            filter->SelectSampleRanges({QPoint(0, blockRows - 1)}, GetItemId());
            continue;
        }
        // Built for the first block that needs it and then shared by the others. With this flag
        // for each row, a sample is tested by one lookup and not by searching all ranges.
        if (selectedRows.isEmpty()) {
            selectedRows.fill(false, rowCount);
            for (const QItemSelectionRange &range : selection) {
                if (range.left() > 1 || range.right() < 1)
                    continue;
                const int top = qMax(0, range.top());
                const int end = qMin(range.bottom() + 1, rowCount);
                if (top < end) {
                    std::fill(selectedRows.begin() + top, selectedRows.begin() + end, true);
                    selectedCount += end - top;
                }
            }
        }
        QVector<qint64> samples;
        // Ranges may overlap, so the count bounds the samples from above.
        samples.reserve(qMin(selectedCount, blockRows));
        for (int s = blockRows - 1; s >= 0; --s) {
            const int row = block.rows.value(s, -1);
            if (row >= 0 && selectedRows.at(row))
                samples.append(s);
        }
        filter->SelectSamples(samples, GetItemId());
    }
}

// ---- Item and source properties ------------------------------------------------------

void CTableItemWidget::ApplyFont()
{
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    const QFont font = ItemFont(*item);
    m_form->m_pTable->setFont(font);
    // The header keeps a font of its own here, so it is set as well before the columns are
    // measured again.
    m_form->m_pTable->horizontalHeader()->setFont(font);
    m_form->m_pTable->resizeColumnsToContents();
}

void CTableItemWidget::ApplyCellColors(bool background)
{
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    const QColor color = item->GetPropertyColor(
        background ? QStringLiteral("BackgroundColor") : QStringLiteral("ForegroundColor"), QColor(Qt::black));
    const QBrush brush(color);
    CRefreshing refreshing(*this);
    for (const SBlock &block : qAsConst(m_blocks)) {
        for (int i = 0; i < block.cells.size(); ++i) {
            CNumberTableWidgetItem *cell = block.cells.at(i);
            if (!cell)
                continue;
            // The background covers the whole row, but the text color leaves the markers out, as
            // they show the source's color. With width 4 these are entries 0, 4, 8, where i % 4 is
            // 0.
            if (background)
                cell->setBackground(color);
            else if (i % block.width != 0)
                cell->setForeground(brush);
        }
    }
}

void CTableItemWidget::SlotAnalyzeItemPropertyParameterChanged(qint64 id, const QString &name,
                                                               const QString &parameter)
{
    // The manager's signal is not limited to this item, and only the parameter "Value" affects
    // what the cells show.
    if (id != GetItemId() || parameter != kCellValue)
        return;
    const CTableItem *item = qobject_cast<const CTableItem *>(GetItem());
    if (!item)
        return;
    if (name.startsWith(QLatin1String("Column"))) {
        bool ok = false;
        // "Column2" gives 2 and so table column 3, behind the marker. A name whose rest is not a
        // number, or a column the table does not have, is ignored.
        const int column = name.mid(6).toInt(&ok);
        CTableWidget *table = m_form->m_pTable;
        if (ok && column >= 0 && column + 1 < table->columnCount())
            table->setHorizontalHeaderItem(column + 1, new QTableWidgetItem(item->GetColumnHeader(column)));
    } else if (name == QLatin1String("Font")) {
        ApplyFont();
    } else if (name == QLatin1String("BackgroundColor")) {
        ApplyCellColors(true);
    } else if (name == QLatin1String("Format") || name == QLatin1String("Digits")) {
        // The texts are made when the rows are filled, so a new format or number of digits needs
        // every block filled again.
        for (qint64 index = 0; index < qint64(m_blocks.size()); ++index)
            OnDataSourceChanged(index);
    } else if (name == QLatin1String("ForegroundColor")) {
        ApplyCellColors(false);
    }
}

void CTableItemWidget::SlotDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &name,
                                                              const QString &parameter)
{
    if (id != GetItemId() || !HasBlock(index) || parameter != kCellValue || name != QLatin1String("Color"))
        return;
    const QBrush brush(SourceColor(GetItem(), index));
    CRefreshing refreshing(*this);
    const SBlock &block = m_blocks.at(int(index));
    // Steps from marker to marker: with width 4 it visits entries 0, 4, 8. The step is at least 1,
    // so the loop cannot stand still.
    for (int i = 0; i < block.cells.size(); i += qMax(1, block.width)) {
        if (CNumberTableWidgetItem *marker = block.cells.at(i))
            marker->setForeground(brush);
    }
}

void CTableItemWidget::SlotDoubleClicked()
{
    if (CAnalyzeItem *item = GetItem())
        emit item->SignalItemActivated(item->GetId());
}

// ---- Context menu ----------------------------------------------------------------------

bool CTableItemWidget::HasSelectedVisibleSample() const
{
    // One source whose filter reports a selected sample is enough. The context menu uses this to
    // enable its last entry.
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return false;
    for (qint64 index = 0; index < item->GetDataSourceCount(); ++index) {
        const CDataFilter *filter = GetDataFilterOfSource(index);
        if (filter && !filter->GetSelectedSamples().isEmpty())
            return true;
    }
    return false;
}

void CTableItemWidget::ShowOnlySelected()
{
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    // A filter two sources read is restricted once: its selection is
    // cleared on the way.
    QSet<qint64> done;
    for (qint64 index = 0; index < item->GetDataSourceCount(); ++index) {
        CDataFilter *filter = GetDataFilterOfSource(index);
        if (!filter || done.contains(filter->GetId()))
            continue;
        // On a second pass the selection would already be cleared, and the list below would hold
        // nothing but -1 in place of the samples just kept.
        done.insert(filter->GetId());
        QVector<qint64> kept = filter->GetSelectedSamples();
        // KeepSamples is not called with an empty list: a filter without a selection gets the
        // single entry -1.
        if (kept.isEmpty())
            kept.append(-1);
        filter->KeepSamples(kept, false);
        filter->SetSampleSelected(-1, false, -1);
        // The filters' signals may have taken the item with them.
        item = GetItem();
        if (!item)
            return;
    }
}

void CTableItemWidget::SlotCustomContextMenuRequested(const QPoint &)
{
    // The menu lives on the stack, so its actions exist only until Popup returns.
    QMenu menu(this);
    QAction *copy = menu.addAction(QIcon(QStringLiteral(":/Icons/copy.png")), QStringLiteral("Copy Text"));
    connect(copy, &QAction::triggered, m_form->m_pTable, &CTableWidget::CopySelectionToClipboard);
    QAction *resize =
        menu.addAction(QIcon(QStringLiteral(":/Icons/zoom_extent.png")), QStringLiteral("Resize columns to contents"));
    connect(resize, &QAction::triggered, m_form->m_pTable, &QTableView::resizeColumnsToContents);
    menu.addSeparator();
    QAction *only = menu.addAction(QIcon(QStringLiteral(":/Icons/table.png")), QStringLiteral("Show only selected"));
    only->setEnabled(HasSelectedVisibleSample());
    connect(only, &QAction::triggered, this, &CTableItemWidget::ShowOnlySelected);
    menu.addSeparator();
    // The cursor's position is used because the slot serves both the table and the widget, and the
    // position passed in is relative to whichever of them sent it.
    DialogRunner::Popup(menu, QCursor::pos());
}

// ---- Maker -----------------------------------------------------------------------------

void RegisterTableItemWidgetMakers()
{
    // A null item gives no widget, and the new widget is handed only the item's id.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_CustomTable, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
        return item ? new CTableItemWidget(item->GetId()) : nullptr;
    });
    // The integration and distribution tables are tables like any other.
    for (const int type : {AnalyzeItem_FluxIntegration, AnalyzeItem_ForceIntegration,
                           AnalyzeItem_ForceDistributionTable}) {
        SetAnalyzeItemWidgetMaker(type, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
            return item ? new CTableItemWidget(item->GetId()) : nullptr;
        });
    }
}
