#pragma once
// What the PLOT3D file dialog tests share: a prompt service that also notes
// where each file question starts, a list dialog that picks the rows a test
// step asks for, the dialog's rows found by their codes in tree order, and
// grid, Q and function files laid out byte by byte.

#include "../../solution/solutionfiletestutil.h"

#include "core/prompt.h"
#include "modules/plot3d/plot3ddialog.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/widgets/propertyeditor.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

namespace Plot3DDialogTest
{
// Scripted answers, and the start directory of every file question.
class CRecordingPrompt : public CScriptedPromptService
{
public:
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        return CScriptedPromptService::AskFiles(request);
    }
    // The messages asked, "title: text" each.
    QStringList Messages() const
    {
        QStringList messages;
        for (const SAsked &asked : Transcript()) {
            if (asked.kind == QLatin1String("message"))
                messages.append(asked.title + QStringLiteral(": ") + asked.text);
        }
        return messages;
    }
    // The titles of the file questions asked.
    QStringList FileQuestions() const
    {
        QStringList titles;
        for (const SAsked &asked : Transcript()) {
            if (asked.kind == QLatin1String("files"))
                titles.append(asked.title);
        }
        return titles;
    }

    QStringList directories;
};

// The list dialog as the block pick drives it: it keeps what it was given,
// and its selection is what it was told to select until a step picks rows.
class CPickingListDialog : public QDialog, public IListDialog
{
public:
    void SetHeaderLabel(const QString &label) override { header = label; }
    void SetSelectionMode(int mode) override { selectionMode = mode; }
    void SetRows(const QStringList &texts, int, bool) override { rows = texts; }
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    void SelectRows(const QVector<int> &selection) override { selected = selection; }
    QVector<int> GetSelectedRows() const override { return selected; }

    QString header;
    int selectionMode = -1;
    QStringList rows;
    QVector<int> selected;
};

// A dialog-runner step for the block pick: keeps the rows offered, picks
// the given rows (all when none are given) and accepts.
inline std::function<int(QDialog &)> PickBlocks(const QVector<int> &rows = {}, QStringList *offered = nullptr)
{
    return [rows, offered](QDialog &dialog) {
        auto *list = dynamic_cast<CPickingListDialog *>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        if (offered)
            *offered = list->rows;
        if (!rows.isEmpty())
            list->selected = rows;
        return int(QDialog::Accepted);
    };
}

inline QTreeWidget *Tree(QDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
}

// Every row widget in tree order.
inline QList<CCustomDataWidget *> Rows(QDialog &dialog)
{
    QList<CCustomDataWidget *> rows;
    QTreeWidget *tree = Tree(dialog);
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        if (auto *row = qobject_cast<CCustomDataWidget *>(tree->itemWidget(item, 0)))
            rows.append(row);
        for (int c = 0; c < item->childCount(); ++c)
            visit(item->child(c));
    };
    for (int t = 0; t < tree->topLevelItemCount(); ++t)
        visit(tree->topLevelItem(t));
    return rows;
}

// The row codes in tree order, "kind,index" each.
inline QStringList Codes(QDialog &dialog)
{
    QStringList codes;
    for (const CCustomDataWidget *row : Rows(dialog))
        codes.append(QStringLiteral("%1,%2").arg(row->GetCell().x()).arg(row->GetCell().y()));
    return codes;
}

// The nth row (in tree order) with the code; null when there is none.
inline CCustomDataWidget *Row(QDialog &dialog, int kind, int index, int nth = 0)
{
    for (CCustomDataWidget *row : Rows(dialog)) {
        if (row->GetCell() == QPoint(kind, index) && nth-- == 0)
            return row;
    }
    return nullptr;
}

// The text of the row's line edit; "<no row>" or "<no edit>" when missing.
inline QString RowText(QDialog &dialog, int kind, int index, int nth = 0)
{
    CCustomDataWidget *row = Row(dialog, kind, index, nth);
    if (!row)
        return QStringLiteral("<no row>");
    const QLineEdit *edit = row->findChild<QLineEdit *>();
    return edit ? edit->text() : QStringLiteral("<no edit>");
}

// The row's buttons in row order.
inline QList<QPushButton *> Buttons(CCustomDataWidget *row)
{
    return row ? row->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly) : QList<QPushButton *>();
}

// Clicks a button of the nth row with the code; false when there is none.
inline bool Click(QDialog &dialog, int kind, int index, int button, int nth = 0)
{
    const QList<QPushButton *> buttons = Buttons(Row(dialog, kind, index, nth));
    if (button < 0 || button >= buttons.size())
        return false;
    buttons.at(button)->click();
    return true;
}

inline QCheckBox *NoDataRead(QDialog &dialog)
{
    QTreeWidget *tree = Tree(dialog);
    return tree ? qobject_cast<QCheckBox *>(tree->itemWidget(tree->topLevelItem(3), 0)) : nullptr;
}

inline QCheckBox *TransientBox(QDialog &dialog)
{
    return dialog.findChild<QCheckBox *>(QStringLiteral("m_pTransientCB"));
}

inline void PressOK(QDialog &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
}

// A 3-D double multi-block PLOT3D grid with record markers.
inline bool WriteGrid(const QString &path, const QVector<IVector3D> &dims, unsigned seed = 1)
{
    QVector<SP3dBlock> blocks;
    for (const IVector3D &d : dims)
        blocks.append(MakeP3dBlock(d.x, d.y, d.z, seed++));
    SP3dVariant variant;
    variant.marker = 4;
    return WriteBytes(path, BuildPlot3D(variant, blocks));
}

// A 3-D double multi-block Q (code 49) or function (code 53) file.
inline bool WriteSolution(const QString &path, int code, const QVector<IVector3D> &dims, int functionValues = 3,
                          unsigned seed = 1)
{
    QVector<SSolBlock> blocks;
    for (const IVector3D &d : dims)
        blocks.append(MakeSolBlock(code, d.x, d.y, d.z, seed++, functionValues));
    SSolFileVariant variant;
    variant.code = code;
    return WriteBytes(path, BuildSolutionFile(variant, blocks));
}

constexpr int kQCode = 49;
constexpr int kFunctionCode = 53;
} // namespace Plot3DDialogTest
