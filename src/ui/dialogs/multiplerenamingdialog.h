#pragma once
// The dialog in which the user renames a list of things in one go (the
// variables of a PLOT3D function file, for one): one editable row per name,
// no name left empty, and OK only once every name is unique.

#include <QDialog>
#include <QStringList>

#include <memory>

class QTableWidgetItem;

namespace Ui
{
class CMultipleRenamingDialog;
}

// Callers set the window title, the headline and the names, run the dialog
// through the dialog runner and read GetNames when it was accepted. There is
// no Cancel button: Escape and the window's close button reject.
class CMultipleRenamingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CMultipleRenamingDialog(QWidget *parent = nullptr);
    ~CMultipleRenamingDialog() override;

    void SetTitle(const QString &title);
    void SetNames(const QStringList &names);
    // One name per row, in row order.
    QStringList GetNames() const { return m_names; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pTable_itemChanged(QTableWidgetItem *item);

private:
    std::unique_ptr<Ui::CMultipleRenamingDialog> m_ui;
    bool m_updating = false;
    QStringList m_names;
};

// An editor of names for the grid layer's name questions: the renaming
// dialog with that window title and headline, run through the dialog runner;
// false when the user rejects it. Without a runner (the batch road) nobody
// can answer, so the names are kept as they came.
bool EditNamesInRenamingDialog(const QString &title, const QString &heading, QStringList &names);
