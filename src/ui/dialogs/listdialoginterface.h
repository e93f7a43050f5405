#pragma once
// What the commands that offer a list of files to choose from ask of the list
// dialog, which is made through the dialog factories under kListDialogName.

#include <QString>
#include <QStringList>
#include <QVector>

inline constexpr char kListDialogName[] = "CListDialog";

class IListDialog
{
public:
    virtual ~IListDialog() = default;

    virtual void SetHeaderLabel(const QString &label) = 0;
    // 1: single selection, 3: extended selection.
    virtual void SetSelectionMode(int mode) = 0;
    // One row per text in the column; with the no-display row, row 0 reads
    // "No Display" and text i lies in row i + 1.
    virtual void SetRows(const QStringList &texts, int column, bool noDisplayRow) = 0;
    virtual void SetCancelText(const QString &text) = 0;
    // One row per name with its path as tool tip. The current path goes to
    // the top (added when missing) and shows bold; the lists are changed in
    // place, so row indices refer to them afterwards.
    virtual void SetRowsWithCurrent(QStringList &paths, QStringList &names, const QString &currentPath) = 0;
    // One row per file in the order given: its name, beside it when it was
    // written, its path as tool tip; the marked row (-1: none) shows bold.
    virtual void SetFileRows(const QStringList &paths, const QStringList &names, const QStringList &times,
                             int markedRow)
    {
        Q_UNUSED(paths)
        Q_UNUSED(markedRow)
        SetRows(names, 0, false);
        SetRows(times, 1, false);
    }
    virtual void SelectRows(const QVector<int> &rows) = 0;
    // The selected rows once the dialog closed.
    virtual QVector<int> GetSelectedRows() const = 0;
    // A check box under the list, for commands that offer an option with the
    // choice; a dialog without one reads as unchecked.
    virtual void SetCheckBox(const QString &text, bool checked)
    {
        Q_UNUSED(text)
        Q_UNUSED(checked)
    }
    virtual bool IsCheckBoxChecked() const { return false; }
};
