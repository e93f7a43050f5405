#pragma once
// The general dialog for picking rows of a table: display files, components,
// zones, parameters, the blocks of a grid file. Commands reach it through the
// dialog factories under kListDialogName.

#include "ui/dialogs/listdialoginterface.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QTableWidgetItem;

namespace Ui
{
class CListDialog;
}

// Callers fill a one- or multi-column table, choose single or extended
// selection, may show the filter line and add one check box, run the dialog
// through the dialog runner and, once it was accepted, read the rows chosen.
class CListDialog : public QDialog, public IListDialog
{
    Q_OBJECT

public:
    explicit CListDialog(QWidget *parent = nullptr);
    ~CListDialog() override;

    void SetColumnCount(int count);
    void SetHeaderLabel(const QString &label) override;
    void SetHeaderLabels(const QStringList &labels);
    // Call once per column, with lists of one length, to fill several.
    void SetRows(const QStringList &texts, int column, bool noDisplayRow) override;
    void SetRowsWithCurrent(QStringList &paths, QStringList &names, const QString &currentPath) override;
    // The times go to a second column headed "Written".
    void SetFileRows(const QStringList &paths, const QStringList &names, const QStringList &times,
                     int markedRow) override;
    // Exactly the listed rows, whole rows each; rows the table lacks are
    // skipped.
    void SelectRows(const QVector<int> &rows) override;
    void SetSelectionMode(int mode) override;
    void SetFilterEnabled(bool visible, bool caseSensitive);
    void SetCancelText(const QString &text) override;
    // Puts the check box beside the buttons; a second call replaces it.
    void SetCheckBox(const QString &text, bool checked) override;
    bool IsCheckBoxChecked() const override;
    // The rows chosen on OK in the order the table reports its selected
    // items, each once; empty until OK is pressed.
    QVector<int> GetSelectedRows() const override { return m_selectedRows; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pFilterE_textChanged(const QString &text);

private:
    // A table item with the font operation the dialog's rows take.
    QTableWidgetItem *NewItem(const QString &text) const;
    // With several columns: each but the last as wide as its texts, the
    // dialog widened (within the screen) so that the last one shows its
    // texts too, and what still does not fit wrapped onto more lines.
    void FitColumns();

    QVector<int> m_selectedRows;
    bool m_filterCaseSensitive = false;
    std::unique_ptr<Ui::CListDialog> m_ui;
    QPointer<QCheckBox> m_checkBox;
};
