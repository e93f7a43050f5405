/*
 * Shows columns as checkable rows and records the picked ones, in order, in one id list per step.
 * The current step's list decides and the tree only mirrors it: a click changes the list, then
 * RefreshTickMarks redraws ticks, labels and title from it. Rows are rebuilt from the parallel id,
 * name and icon lists. Columns have to be in place before a preselection is applied, because its
 * ids are checked against them. The code's own changes to rows raise the same signal as a click,
 * so m_refreshing is held true while rows are updated.
 */
#include "ui/dialogs/datasourcedialog.h"

#include "ui_datasourcedialog.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafilter.h"
#include "core/dataproperty.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QScopedValueRollback>

#include <algorithm>

CDataSourceDialog::CDataSourceDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CDataSourceDialog>())
{
    m_ui->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // The step list has to exist before the first RebuildTree, whose refresh reads
    // CurrentSelection and so indexes m_selections.
    SetStepCount(1);
    RebuildTree();
}

CDataSourceDialog::~CDataSourceDialog() = default;

void CDataSourceDialog::SetDataFilter(qint64 dataFilterId, bool numericOnly)
{
    const CDataFilter *filter = AnalysisFilterById(dataFilterId);
    if (!filter)
        return;
    m_columnIds = numericOnly ? filter->GetNumericColumnIds() : filter->GetColumnIds();
    m_columnNames.clear();
    m_columnIcons.clear();
    for (const qint64 id : qAsConst(m_columnIds)) {
        m_columnNames.append(filter->GetColumnName(id));
        m_columnIcons.append(filter->GetColumnIcon(id));
    }
    RebuildTree();
}

bool CDataSourceDialog::SetAnalyzeItem(qint64 itemId, const QVector<qint64> &preselection)
{
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    const CAnalyzeItem *item = manager ? manager->GetAnalyzeItem(itemId) : nullptr;
    if (!item)
        return false;
    SetStepCount(int(item->GetIdListCount()));
    m_labels = item->GetCoordinateNames();
    const QPoint range = item->GetCoordinateCountRange();
    m_minimum = range.x();
    m_maximum = range.y();
    m_labelled = true;
    ApplyPreselection(0, preselection);
    m_ui->m_pUndoB->show();
    return true;
}

bool CDataSourceDialog::SetDataSource(CDataSource source)
{
    return SetAnalyzeItem(source.GetOwnerId(), source.GetIdLists().value(0));
}

void CDataSourceDialog::SetDataList(const QVector<qint64> &ids, const QStringList &names,
                                    const QVector<QIcon> &icons, const QStringList &labels, const QPoint &range,
                                    const QVector<qint64> &preselection)
{
    m_columnIds = ids;
    m_columnNames = names;
    m_columnIcons = icons;
    RebuildTree();
    // Going down to one step also puts m_step at 0, so ApplyPreselection below refreshes the rows
    // with the new labels and range. The refresh inside RebuildTree still used the old ones.
    SetStepCount(1);
    m_minimum = range.x();
    m_maximum = range.y();
    m_labels = labels;
    m_labelled = true;
    ApplyPreselection(0, preselection);
    m_ui->m_pUndoB->hide();
}

void CDataSourceDialog::SetLabelled(bool labelled)
{
    m_labelled = labelled;
    RefreshTickMarks();
}

// ---- The user's edits ---------------------------------------------------------

void CDataSourceDialog::on_m_pDataTree_itemChanged(QTreeWidgetItem *row, int)
{
    if (m_refreshing || !row)
        return;
    const int index = m_rows.indexOf(row);
    if (index < 0)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const qint64 id = m_rowIds.at(index);
    const QVector<qint64> &chosen = CurrentSelection();
    const int count = chosen.size();
    // The new state comes from the selection, not from the row's check box: a chosen row is
    // unticked, another is ticked if there is room. With a maximum of 2 and two ids chosen, a
    // third row gives 2 < 2, so its tick is taken back at once.
    bool ticked = false;
    if (!chosen.contains(id))
        ticked = count < m_maximum || m_maximum == -1 || m_maximum == 1;
    // A single choice: the new row replaces the old one.
    if (m_maximum == 1)
        CurrentSelection().clear();
    ApplyState(row, id, ticked);
    RefreshTickMarks();
}

void CDataSourceDialog::on_m_pFilterE_textChanged(const QString &text)
{
    // Filtering only hides rows; a hidden row that was chosen stays in the selection. The match is
    // against the text shown, which can include a role label.
    for (QTreeWidgetItem *row : qAsConst(m_rows))
        row->setHidden(!text.isEmpty() && !row->text(0).contains(text, Qt::CaseInsensitive));
}

void CDataSourceDialog::on_m_pOKB_clicked()
{
    if (CurrentSelection().size() < m_minimum) {
        Prompt::Critical(nullptr, QStringLiteral("No Selection"), QStringLiteral("Not enough data was selected"));
        return;
    }
    if (m_step >= m_selections.size() - 1)
        accept();
    else
        MoveToStep(m_step + 1);
}

void CDataSourceDialog::on_m_pUndoB_clicked()
{
    // With nothing chosen, Undo goes back one step, where the earlier picks are still stored; on
    // step 0 it does nothing.
    if (CurrentSelection().isEmpty()) {
        if (m_step > 0)
            MoveToStep(m_step - 1);
        return;
    }
    if (!m_labelled)
        return;
    CurrentSelection().removeLast();
    RefreshTickMarks();
}

void CDataSourceDialog::on_m_pCancelB_clicked()
{
    reject();
}

// ---- Steps, rows and tick marks -----------------------------------------------

void CDataSourceDialog::SetStepCount(int count)
{
    // Every dialog has a step to choose in, whatever an item answers.
    count = std::max(count, 1);
    while (m_selections.size() < count)
        m_selections.append(QVector<qint64>());
    // A smaller count drops the selections of the later steps, so m_step is then pulled back into
    // range: from step 2 down to a count of 1, min(2, 0) gives 0.
    m_selections.resize(count);
    m_step = std::min(m_step, count - 1);
}

void CDataSourceDialog::ApplyPreselection(int step, QVector<qint64> preselection)
{
    // Only unknown ids at the end are dropped; one in the middle stays, so later ids keep their
    // positions. With columns 1, 2, 3 a preselection of 2, 9, 3, 8 becomes 2, 9, 3.
    while (!preselection.isEmpty() && !m_columnIds.contains(preselection.last()))
        preselection.removeLast();
    m_selections[step] = preselection;
    if (step == m_step)
        RefreshTickMarks();
}

void CDataSourceDialog::MoveToStep(int step)
{
    m_step = step;
    if (m_title.isEmpty())
        m_title = windowTitle();
    setWindowTitle(QStringLiteral("%1 %2").arg(m_title).arg(step + 1));
    RebuildTree();
}

void CDataSourceDialog::RebuildTree()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // Clearing the tree deletes its items, so m_rows must be emptied along with it or it would
    // hold dangling pointers.
    m_ui->m_pDataTree->clear();
    m_rows.clear();
    m_rowIds.clear();
    for (int i = 0; i < m_columnIds.size(); ++i) {
        auto *row = new QTreeWidgetItem();
        row->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        row->setIcon(0, m_columnIcons.value(i));
        row->setText(0, m_columnNames.value(i));
        // The plain name, from which the labels are rebuilt.
        row->setData(0, Qt::StatusTipRole, m_columnNames.value(i));
        row->setCheckState(0, Qt::Unchecked);
        ApplyFontIncreaseToTreeItem(*CPreferences::Instance(), row, false);
        m_ui->m_pDataTree->addTopLevelItem(row);
        m_rows.append(row);
        m_rowIds.append(m_columnIds.at(i));
    }
    // New rows start out visible, so the filter text already typed has to be applied again.
    on_m_pFilterE_textChanged(m_ui->m_pFilterE->text());
    RefreshTickMarks();
}

void CDataSourceDialog::RefreshTickMarks()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const QVector<qint64> &chosen = CurrentSelection();
    for (int i = 0; i < m_rows.size(); ++i) {
        QTreeWidgetItem *row = m_rows.at(i);
        const qint64 id = m_rowIds.at(i);
        QStringList labels;
        // A preselection may hold an id more than once, and the row then carries each role: 5, 5
        // with labels X and Y shows "name (X,Y)".
        for (int p = 0; p < chosen.size(); ++p) {
            if (chosen.at(p) == id)
                labels.append(PositionLabel(p));
        }
        row->setCheckState(0, labels.isEmpty() ? Qt::Unchecked : Qt::Checked);
        const QString name = row->data(0, Qt::StatusTipRole).toString();
        if (m_labelled && !labels.isEmpty())
            row->setText(0, QStringLiteral("%1 (%2)").arg(name, labels.join(QLatin1Char(','))));
        else
            row->setText(0, name);
    }
    if (!m_labelled)
        return;
    const int count = chosen.size();
    // The hint names the role the next pick will fill: one id chosen of at most two, with labels X
    // and Y, gives " - Y". A count never equals -1, so without a limit the hint always shows.
    const QString hint = count != m_maximum ? QStringLiteral(" - %1").arg(PositionLabel(count)) : QString();
    setWindowTitle(m_title + hint);
}

// Unticking removes just the first occurrence of the id. A row held twice is therefore ticked
// again by the caller's refresh and needs a second click to go.
void CDataSourceDialog::ApplyState(QTreeWidgetItem *row, qint64 id, bool ticked)
{
    QVector<qint64> &chosen = CurrentSelection();
    if (m_maximum > 0 && chosen.size() == m_maximum && ticked)
        return;
    row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    if (ticked && !chosen.contains(id))
        chosen.append(id);
    else if (!ticked)
        chosen.removeOne(id);
}

QString CDataSourceDialog::PositionLabel(int position) const
{
    return position < m_labels.size() ? m_labels.at(position) : QString::number(position + 1);
}
