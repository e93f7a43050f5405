/*
 * Shows rows in a table and keeps the numbers of those selected when the user presses OK. A caller
 * fills the table through one of three ways, plain texts for a column, paths with the current one
 * first, or files with their times, and may add a preselection, a filter and a check box before
 * running the dialog. Rows are known by their position in the table, so the fillers must keep that
 * position in step with the caller's lists. OK copies the selection into m_selectedRows and
 * accepts, while Cancel only rejects.
 */
#include "ui/dialogs/listdialog.h"

#include "ui_listdialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidgetItem>

CListDialog::CListDialog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CListDialog>())
{
    m_ui->setupUi(this);
    m_ui->m_pFilterE->hide();
    QTableWidget *table = m_ui->m_pTable;
    table->setColumnCount(1);
    // Callers name their column; until then it is not Qt's "1".
    table->setHorizontalHeaderLabels({QStringLiteral("Name")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->show();
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

CListDialog::~CListDialog() = default;

// The new item has no owner yet; each caller passes it on to the table, which then owns it.
QTableWidgetItem *CListDialog::NewItem(const QString &text) const
{
    auto *item = new QTableWidgetItem(text);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

void CListDialog::SetColumnCount(int count)
{
    m_ui->m_pTable->setColumnCount(qMax(0, count));
}

void CListDialog::SetHeaderLabel(const QString &label)
{
    m_ui->m_pTable->setHorizontalHeaderLabels({label});
}

void CListDialog::SetHeaderLabels(const QStringList &labels)
{
    m_ui->m_pTable->setHorizontalHeaderLabels(labels);
}

void CListDialog::SetRows(const QStringList &texts, int column, bool noDisplayRow)
{
    if (column < 0)
        return;
    QTableWidget *table = m_ui->m_pTable;
    // The table drops (and leaks) items set beyond its columns.
    if (column >= table->columnCount())
        table->setColumnCount(column + 1);
    // With the "No Display" row in place everything moves down by one: texts a and b land in rows
    // 1 and 2, and the selected rows count the same way.
    const int first = noDisplayRow ? 1 : 0;
    table->setRowCount(texts.size() + first);
    if (noDisplayRow)
        table->setItem(0, column, NewItem(QStringLiteral("No Display")));
    for (int i = 0; i < texts.size(); ++i)
        table->setItem(i + first, column, NewItem(texts.at(i)));
    // A single column needs no sharing of the width, so the dialog keeps its size then.
    if (table->columnCount() > 1)
        FitColumns();
}

void CListDialog::FitColumns()
{
    QTableWidget *table = m_ui->m_pTable;
    const int last = table->columnCount() - 1;
    for (int column = 0; column < last; ++column)
        table->resizeColumnToContents(column);
    // The stretched last column's own width is the table's to give: its
    // texts say what it needs.
    int lastWidth = table->horizontalHeader()->sectionSizeHint(last);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (const QTableWidgetItem *item = table->item(row, last))
            lastWidth = qMax(lastWidth, QFontMetrics(item->font()).horizontalAdvance(item->text()) +
                                            2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
    }
    // Adds up all that must fit side by side. With a frame of 1, a scroll bar of 16, a last column
    // of 200, a first of 120 and margins of 9 each, it comes to 2 + 16 + 200 + 120 + 18 = 356.
    int wanted = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + lastWidth;
    for (int column = 0; column < last; ++column)
        wanted += table->columnWidth(column);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    wanted += margins.left() + margins.right();
    const QScreen *screen = this->screen();
    // At most nine tenths of the screen's width: on 1920 pixels a wish for 2000 ends at 1728.
    // Without a screen the wish itself is the limit.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    // Only widens; a dialog that is already wide enough keeps its size.
    if (width() < wanted)
        resize(qMin(wanted, room), height());
    // A description wider than the screen's room goes on as many lines as it needs.
    table->setWordWrap(true);
    table->resizeRowsToContents();
    // Each SetRows on several columns comes through here, and the unique connection keeps repeated
    // calls from resizing the rows more than once per change. The rows have to follow because a
    // new column width wraps the texts differently.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, table, &QTableWidget::resizeRowsToContents,
            Qt::UniqueConnection);
}

// Reorders the caller's own lists, so that a row number still indexes them afterwards. For paths
// a, b, c with c current they become c, a, b; a current path not in the list is added in front,
// named by its file name. An empty current path changes nothing.
void CListDialog::SetRowsWithCurrent(QStringList &paths, QStringList &names, const QString &currentPath)
{
    if (!currentPath.isEmpty()) {
        const int at = paths.indexOf(currentPath);
        if (at > 0) {
            paths.move(at, 0);
            // The names may be fewer than the paths, and a move from beyond their end is not
            // allowed.
            if (at < names.size())
                names.move(at, 0);
        } else if (at < 0) {
            paths.prepend(currentPath);
            names.prepend(QFileInfo(currentPath).fileName());
        }
    }
    QTableWidget *table = m_ui->m_pTable;
    table->setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        QTableWidgetItem *item = NewItem(names.at(row));
        // A row without a path gets an empty tool tip, since value() answers an index past the end
        // with an empty string.
        item->setToolTip(paths.value(row));
        if (row == 0 && !currentPath.isEmpty()) {
            QFont font = item->font();
            font.setWeight(QFont::Bold);
            item->setFont(font);
        }
        table->setItem(row, 0, item);
    }
}

void CListDialog::SetFileRows(const QStringList &paths, const QStringList &names, const QStringList &times,
                              int markedRow)
{
    QTableWidget *table = m_ui->m_pTable;
    // The caption set earlier is read before the labels are replaced below, so the first column
    // keeps it.
    const QTableWidgetItem *firstItem = table->horizontalHeaderItem(0);
    const QString firstHeader = firstItem ? firstItem->text() : QString();
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({firstHeader, QStringLiteral("Written")});
    table->setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        QTableWidgetItem *name = NewItem(names.at(row));
        QTableWidgetItem *time = NewItem(times.value(row));
        name->setToolTip(paths.value(row));
        time->setToolTip(paths.value(row));
        // A number outside the rows, such as -1, marks none.
        if (row == markedRow) {
            for (QTableWidgetItem *item : {name, time}) {
                QFont font = item->font();
                font.setWeight(QFont::Bold);
                item->setFont(font);
            }
        }
        table->setItem(row, 0, name);
        table->setItem(row, 1, time);
    }
    // Wide enough for the names and times whole, without scrolling sideways.
    QHeaderView *header = table->horizontalHeader();
    // While the last section stretches, the header's length follows the table's width instead of
    // the texts. It is switched off for the measurement and on again after it.
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int needed = header->length() + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width()
                       + margins.left() + margins.right();
    header->setStretchLastSection(true);
    if (needed > width())
        resize(needed, height());
}

void CListDialog::SelectRows(const QVector<int> &rows)
{
    QTableWidget *table = m_ui->m_pTable;
    QItemSelectionModel *selection = table->selectionModel();
    // The new rows replace the earlier selection, so an empty list leaves nothing selected.
    selection->clearSelection();
    const QAbstractItemModel *model = table->model();
    for (int row : rows) {
        if (row < 0 || row >= table->rowCount() || table->columnCount() < 1)
            continue;
        // Select adds to what is already selected, which lets the rows of the loop add up, and
        // Rows extends each to all its columns.
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CListDialog::SetSelectionMode(int mode)
{
    // The number is cast to Qt's enum below, whose values run from 0 to 4; others leave the mode
    // as it was.
    if (mode < QAbstractItemView::NoSelection || mode > QAbstractItemView::ContiguousSelection)
        return;
    m_ui->m_pTable->setSelectionMode(QAbstractItemView::SelectionMode(mode));
}

void CListDialog::SetFilterEnabled(bool visible, bool caseSensitive)
{
    m_ui->m_pFilterE->setVisible(visible);
    // Read when the filter text changes next; rows already hidden or shown are not filtered again
    // here.
    m_filterCaseSensitive = caseSensitive;
}

void CListDialog::SetCancelText(const QString &text)
{
    m_ui->m_pCancelB->setText(text);
}

void CListDialog::SetCheckBox(const QString &text, bool checked)
{
    auto *checkBox = new QCheckBox(text, this);
    checkBox->setChecked(checked);
    ApplyFontIncrease(*CPreferences::Instance(), checkBox, false);
    QGridLayout *layout = m_ui->gridLayout;
    // removeItem only takes the entry out of the layout; the widget would stay a child of the
    // dialog. So the widget is deleted first, while the entry can still name it, and then the
    // entry itself.
    if (QLayoutItem *item = layout->itemAtPosition(2, 0)) {
        layout->removeItem(item);
        // An earlier check box goes with its place.
        delete item->widget();
        delete item;
    }
    layout->addWidget(checkBox, 2, 0);
    m_checkBox = checkBox;
}

bool CListDialog::IsCheckBoxChecked() const
{
    // Without a check box the answer is false.
    return m_checkBox && m_checkBox->isChecked();
}

void CListDialog::on_m_pOKB_clicked()
{
    m_selectedRows.clear();
    // The table answers with cells, so a selected row of two columns comes up twice and is kept
    // once. With nothing selected the dialog still accepts, with an empty list.
    const QList<QTableWidgetItem *> items = m_ui->m_pTable->selectedItems();
    for (const QTableWidgetItem *item : items) {
        if (!m_selectedRows.contains(item->row()))
            m_selectedRows.append(item->row());
    }
    accept();
}

void CListDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CListDialog::on_m_pFilterE_textChanged(const QString &text)
{
    QTableWidget *table = m_ui->m_pTable;
    if (table->columnCount() < 1 || table->rowCount() < 1)
        return;
    const Qt::CaseSensitivity sensitivity = m_filterCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Empty text shows every row. Otherwise one matching column is enough and ends the search,
        // and a cell without an item matches nothing.
        bool shown = text.isEmpty();
        for (int column = 0; !shown && column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            shown = item && item->text().contains(text, sensitivity);
        }
        // Hiding leaves the row's selection as it was.
        table->setRowHidden(row, !shown);
    }
}
