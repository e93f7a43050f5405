/*
 * Lets the user edit a list of names in a table and hands them back only when no two are equal.
 * SetNames puts the list into both m_names and the cells; each edit then flows from its cell into
 * m_names, which is what the OK check and GetNames read. EditNamesInRenamingDialog wraps the whole
 * run for callers and changes their list only on acceptance.
 */
#include "ui/dialogs/multiplerenamingdialog.h"

#include "ui_multiplerenamingdialog.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "ui/runner/dialogrunner.h"

#include <QScopedValueRollback>
#include <QTableWidgetItem>

CMultipleRenamingDialog::CMultipleRenamingDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CMultipleRenamingDialog>())
{
    m_ui->setupUi(this);
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
CMultipleRenamingDialog::~CMultipleRenamingDialog() = default;

void CMultipleRenamingDialog::SetTitle(const QString &title)
{
    m_ui->m_pHeadlineT->setText(title);
}

void CMultipleRenamingDialog::SetNames(const QStringList &names)
{
    // Filling cells makes the table report changes; the flag keeps on_m_pTable_itemChanged from
    // taking them for edits.
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_names = names;
    QTableWidget *table = m_ui->m_pTable;
    table->setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        auto *item = new QTableWidgetItem(names.at(row));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
        table->setItem(row, 0, item);
    }
}

void CMultipleRenamingDialog::on_m_pTable_itemChanged(QTableWidgetItem *item)
{
    if (m_updating || !item)
        return;
    const int row = item->row();
    if (row < 0 || row >= m_names.size())
        return;
    if (!item->text().isEmpty()) {
        m_names[row] = item->text();
        return;
    }
    // A name can never become empty: the cell gets the stored one back.
    const QScopedValueRollback<bool> updating(m_updating, true);
    item->setText(m_names.at(row));
}

void CMultipleRenamingDialog::on_m_pOKB_clicked()
{
    for (int n = 0; n < m_names.size(); ++n) {
        // Searching only behind n is enough: with u, v, u the first u meets the one at index 2.
        // Case counts, so u and U may stand together.
        if (m_names.indexOf(m_names.at(n), n + 1) != -1) {
            Prompt::Critical(nullptr, QStringLiteral("Unique Names"), QStringLiteral("Please set unique name"));
            return;
        }
    }
    accept();
}

bool EditNamesInRenamingDialog(const QString &title, const QString &heading, QStringList &names)
{
    if (!DialogRunner::Installed())
        return true;
    CMultipleRenamingDialog dialog;
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.SetTitle(heading);
    dialog.SetNames(names);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return false;
    names = dialog.GetNames();
    return true;
}
