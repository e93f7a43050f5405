/*
 * Lets the user edit a data filter's numeric ranges as table rows, working on copies of its column
 * ids and ranges. SetDataFilter fills two parallel lists, RefreshTable draws them, and Add and
 * Remove change both lists together and redraw. Text typed into the cells reaches the range list
 * only when OK reads the table back, so table row i, column id i and range i must stay in step.
 */
#include "ui/dialogs/rangefilterdialog.h"

#include "ui_rangefilterdialog.h"

#include "analysis/analyzeitem.h"
#include "analysis/filters/datafilter.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/runner/dialogrunner.h"

#include <QSet>
#include <QtMath>
#include <QTableWidgetItem>

#include <algorithm>

namespace
{
// Where a column's range is missing.
const QPointF kMissingColumnRange(1.0, 0.0);

QTableWidgetItem *RangeBoundItem(double value)
{
    // Six significant digits: 1234567 shows as 1.23457e+06, a form that ReadRangeBound can parse
    // again.
    auto *item = new QTableWidgetItem(QString::number(value, 'g', 6));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return item;
}

// Empty or unreadable text is no bound, and neither is "nan", which no
// sample value could ever lie within.
bool ReadRangeBound(const QTableWidgetItem *item, double &value)
{
    if (!item || item->text().isEmpty())
        return false;
    bool ok = false;
    value = item->text().toDouble(&ok);
    return ok && !qIsNaN(value);
}
} // namespace

CRangeFilterDialog::CRangeFilterDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CRangeFilterDialog>())
{
    // setupUi connects the on_<widget>_<signal> slots by name, so renaming a slot or a widget
    // breaks the link without a compile error.
    m_ui->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

CRangeFilterDialog::~CRangeFilterDialog() = default;

bool CRangeFilterDialog::SetDataFilter(qint64 dataFilterId)
{
    const CDataFilter *filter = AnalysisFilterById(dataFilterId);
    if (!filter)
        return false;
    m_dataFilterId = dataFilterId;
    m_columnIds = filter->GetRangeFilterColumnIds();
    const QVector<QPointF> &ranges = filter->GetRangeFilterRanges();
    m_ranges.clear();
    // The ranges may be fewer than the columns; value() then fills the gap and keeps both lists
    // equally long. The filler {1, 0} has its minimum above its maximum, so OK refuses the row
    // until the user enters a real range.
    for (int i = 0; i < m_columnIds.size(); ++i)
        m_ranges.append(ranges.value(i, kMissingColumnRange));
    RefreshTable();
    return true;
}

void CRangeFilterDialog::RefreshTable()
{
    const CDataFilter *filter = AnalysisFilterById(m_dataFilterId);
    QTableWidget *table = m_ui->m_pRangeTable;
    table->setRowCount(m_columnIds.size());
    for (int i = 0; i < m_columnIds.size(); ++i) {
        const qint64 column = m_columnIds.at(i);
        auto *name = new QTableWidgetItem();
        // If the filter is gone, the rows still appear with their ranges, only without name and
        // icon.
        if (filter) {
            name->setIcon(filter->GetColumnIcon(column));
            name->setText(filter->GetColumnName(column));
        }
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        const QPointF range = m_ranges.value(i, kMissingColumnRange);
        QTableWidgetItem *const cells[] = {name, RangeBoundItem(range.x()), RangeBoundItem(range.y())};
        for (int c = 0; c < 3; ++c) {
            ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cells[c], false);
            // The table owns the item from here and deletes the one it replaces.
            table->setItem(i, c, cells[c]);
        }
    }
}

void CRangeFilterDialog::on_m_pAddB_clicked()
{
    const CDataFilter *filter = AnalysisFilterById(m_dataFilterId);
    if (!filter)
        return;
    const QVector<qint64> numeric = filter->GetNumericColumnIds();
    QStringList names;
    QVector<QIcon> icons;
    for (const qint64 column : numeric) {
        names.append(filter->GetColumnName(column));
        icons.append(filter->GetColumnIcon(column));
    }
    CDataSourceDialog dialog(this);
    dialog.setWindowIcon(QIcon(QStringLiteral(":/images/preferences.png")));
    dialog.SetDataList(numeric, names, icons, QStringList(), QPoint(0, -1), m_columnIds);
    dialog.SetLabelled(false);
    // Set last: the labelled fill above writes a hint into the window title.
    const QString title = QStringLiteral("Add Range-Filter Parameter(s)");
    dialog.SetTitle(title);
    dialog.setWindowTitle(title);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog ran an event loop: the filter may have gone meanwhile.
    filter = AnalysisFilterById(m_dataFilterId);
    if (!filter)
        return;
    for (const qint64 column : dialog.GetSelection(0)) {
        // Also catches an id repeated within the selection, since each accepted id is appended
        // before the next is tested.
        if (m_columnIds.contains(column))
            continue;
        m_columnIds.append(column);
        m_ranges.append(filter->GetColumnRange(column, true));
    }
    RefreshTable();
}

void CRangeFilterDialog::on_m_pRemoveB_clicked()
{
    // selectedItems returns cells, so a fully selected row turns up three times; the set reduces
    // it to one index.
    QSet<int> rowSet;
    for (const QTableWidgetItem *item : m_ui->m_pRangeTable->selectedItems())
        rowSet.insert(item->row());
    if (rowSet.isEmpty())
        return;
    QVector<int> rows(rowSet.cbegin(), rowSet.cend());
    std::sort(rows.begin(), rows.end());
    // From the highest row down, because a removal shifts the rows after it. With rows 1 and 3
    // selected, removing 1 first would move the other to 2, and index 3 would then hit its
    // neighbour.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows.at(i);
        if (row < m_columnIds.size())
            m_columnIds.remove(row);
        if (row < m_ranges.size())
            m_ranges.remove(row);
    }
    RefreshTable();
}

void CRangeFilterDialog::on_m_pOKB_clicked()
{
    const QTableWidget *table = m_ui->m_pRangeTable;
    for (int i = 0; i < table->rowCount() && i < m_columnIds.size(); ++i) {
        double minimum = 0.0;
        double maximum = 0.0;
        // Equal bounds pass, so 2 to 2 is a valid range, while 3 to 2 is refused.
        const bool valid = ReadRangeBound(table->item(i, 1), minimum) && ReadRangeBound(table->item(i, 2), maximum)
                           && !(maximum < minimum);
        if (!valid) {
            const QTableWidgetItem *name = table->item(i, 0);
            Prompt::Critical(nullptr, QStringLiteral("Invalid Range"),
                             QStringLiteral("%1: %2").arg(name ? name->text() : QString(),
                                                          QStringLiteral("The entered range is not valid")));
            // The dialog stays open for a correction. Rows above the bad one are already stored,
            // but callers read the ranges only after acceptance.
            return;
        }
        if (i < m_ranges.size())
            m_ranges[i] = QPointF(minimum, maximum);
    }
    accept();
}

void CRangeFilterDialog::on_m_pCancelB_clicked()
{
    reject();
}
