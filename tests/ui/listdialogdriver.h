#pragma once
// Drives the program's list dialog from a dialog-runner step the way a user
// does: reads what its table shows, selects rows and presses its buttons.

#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace ListDialogDriver
{
inline QTableWidget *Table(QDialog &dialog)
{
    return dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
}

// The texts of one column, top to bottom; "<none>" for a cell without an item.
inline QStringList Column(QDialog &dialog, int column = 0)
{
    QStringList texts;
    QTableWidget *table = Table(dialog);
    for (int row = 0; table && row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        texts.append(item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

inline QStringList ToolTips(QDialog &dialog)
{
    QStringList tips;
    QTableWidget *table = Table(dialog);
    for (int row = 0; table && row < table->rowCount(); ++row)
        tips.append(table->item(row, 0) ? table->item(row, 0)->toolTip() : QString());
    return tips;
}

// The rows shown bold, top to bottom.
inline QVector<int> BoldRows(QDialog &dialog)
{
    QVector<int> rows;
    QTableWidget *table = Table(dialog);
    for (int row = 0; table && row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->font().bold())
            rows.append(row);
    }
    return rows;
}

// The rows with a selected cell, ascending.
inline QVector<int> SelectedRows(QDialog &dialog)
{
    QVector<int> rows;
    for (const QModelIndex &index : Table(dialog)->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

inline QVector<int> HiddenRows(QDialog &dialog)
{
    QVector<int> rows;
    QTableWidget *table = Table(dialog);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            rows.append(row);
    }
    return rows;
}

inline QString Header(QDialog &dialog, int column = 0)
{
    const QTableWidgetItem *item = Table(dialog)->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// Selects exactly these rows, as Control-clicks on them would.
inline void Pick(QDialog &dialog, const QVector<int> &rows)
{
    QTableWidget *table = Table(dialog);
    table->clearSelection();
    for (int row : rows) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

inline void PressOK(QDialog &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
}

inline void PressCancel(QDialog &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
}

// The check box a command added, or null.
inline QCheckBox *CheckBox(QDialog &dialog)
{
    return dialog.findChild<QCheckBox *>();
}
} // namespace ListDialogDriver
