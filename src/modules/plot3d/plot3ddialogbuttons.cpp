// The row buttons of the PLOT3D file dialog: choosing, replacing and
// deleting file sets, Q files and function files.

#include "modules/plot3d/plot3ddialog.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "ui/dialogs/gridchoosers.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace
{
// The file choosers start in the folder stored under this preference and write it back after each
// choice, so all file kinds share one starting folder.
const QString kRecentDirectoryPreference = QStringLiteral("IO.RecentDirectory");
const QString kGridFileCaption = QStringLiteral("Select Grid File");
const QString kGridFileFilter = QStringLiteral("Grid Files (*.x *.xyz *.xyzb);; All Files (*)");
const QString kFunctionFileCaption = QStringLiteral("Select file");
const QString kFunctionFileFilter = QStringLiteral("Function Files (*.f);; All Files(*)");
} // namespace

// A set row's code carries the set id, not its position, because positions move when a set is
// deleted. With ids 4, 5 and 6, deleting 5 leaves the button that carries 6 valid: SetPosition now
// gives 1 instead of 2. Function rows carry the position itself, so each change to the function
// list has to rebuild the rows.
void CPlot3DDialog::SlotPushButtonClicked(QPoint rowCode, qlonglong button)
{
    const int kind = rowCode.x();
    const int index = rowCode.y();
    switch (kind) {
    case RowKind_DisplayFile:
        ApplyDisplayFile();
        return;
    case RowKind_FieldView:
        ApplyFieldViewRestart();
        return;
    case RowKind_GridFile:
        if (index == -1) {
            if (button == 0)
                AddFileSet();
            return;
        }
        // An id without a set gives -1, which must not reach the list accesses in the methods
        // below.
        if (SetPosition(index) < 0)
            return;
        // Button 0 deletes and button 1 chooses a replacement; any other position does nothing. Q
        // and function rows follow the same order.
        if (button == 0)
            DeleteFileSet(SetPosition(index));
        else if (button == 1)
            ReplaceGridFile(SetPosition(index));
        return;
    case RowKind_QFile:
        if (SetPosition(index) < 0)
            return;
        if (button == 0)
            RemoveQFile(SetPosition(index));
        else if (button == 1)
            ChooseQFile(SetPosition(index));
        return;
    case RowKind_FunctionFile:
        if (index == -1) {
            if (button == 0)
                AddFunctionFile();
            return;
        }
        // The methods called below index the list without a check of their own, so the range is
        // settled here.
        if (index < 0 || index >= m_functionRecords.size())
            return;
        if (button == 0)
            DeleteFunctionFile(index);
        else if (button == 1)
            ReplaceFunctionFile(index);
        return;
    default:
        return;
    }
}

QString CPlot3DDialog::ChooseFile(const QString &caption, const QString &filter)
{
    CPreferences *preferences = CPreferences::Instance();
    const QString recent = preferences->GetString(kRecentDirectoryPreference, QString());
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = caption;
    // A folder that is gone leaves the start to the first-question rule.
    request.directory = !recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QString();
    request.filter = filter;
    const QString path = FileQuestion::AskOne(nullptr, request);
    if (path.isEmpty())
        return path;
    // Stored only after a choice, so cancelling leaves the last folder in place. The folder is
    // kept rather than the file, and saved at once.
    preferences->SetString(kRecentDirectoryPreference, QFileInfo(path).absolutePath(), QString());
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    return path;
}

CDataPack CPlot3DDialog::ChooseRoleFile(const QString &caption, const QString &filter, Plot3DFileRole_e role)
{
    const QString path = ChooseFile(caption, filter);
    if (path.isEmpty())
        return CDataPack();
    const CDataPack record = Plot3DFileRecords::Describe(path, role);
    // The default is true: a record that lacks the flag passes, and only an explicit false is
    // refused.
    if (!record.GetBool(QStringLiteral("IsValid"), true)) {
        Prompt::Critical(nullptr, QStringLiteral("Invalid file"),
                         QStringLiteral("The selected file could not be identified"));
        return CDataPack();
    }
    return record;
}

// Works on its own record and assigns the caller's only as the last step, so a false return leaves
// the caller's record as it was.
bool CPlot3DDialog::ChooseGridFile(CDataPack &grid)
{
    CDataPack chosen = ChooseRoleFile(kGridFileCaption, kGridFileFilter, Plot3DFileRole_Grid);
    const QString path = Plot3DFileRecords::FileName(chosen);
    // An empty name covers both a cancelled chooser and a refused file; the refusal was already
    // shown.
    if (path.isEmpty())
        return false;
    const QVector<qint64> blocks = SelectGridsToImport(path);
    if (blocks.isEmpty())
        return false;
    // The picked blocks travel inside the grid record, so later steps need no separate list.
    chosen.SetInt64List(QStringLiteral("FileIndexList"), blocks, QVector<qint64>());
    grid = chosen;
    return true;
}

void CPlot3DDialog::AddFileSet()
{
    CDataPack grid;
    if (!ChooseGridFile(grid))
        return;
    m_gridRecords.append(grid);
    // The empty record keeps the Q list parallel to the grid list; the set has no Q file yet.
    m_qRecords.append(CDataPack());
    AddSetRows(grid, CDataPack());
    UpdateTransientBox();
}

// Grid records, Q records, set ids and tree items are matched by position, so all four lose the
// same entry here. The position must come from a successful SetPosition.
void CPlot3DDialog::DeleteFileSet(int position)
{
    m_gridRecords.removeAt(position);
    // The Q list may be shorter than the grid list, and removeAt needs an existing index.
    if (position < m_qRecords.size())
        m_qRecords.removeAt(position);
    m_setIds.removeAt(position);
    // The tree takes the set's Q and function rows with it.
    delete m_setItems.takeAt(position);
    UpdateTransientBox();
}

void CPlot3DDialog::ReplaceGridFile(int position)
{
    CDataPack grid;
    if (!ChooseGridFile(grid))
        return;
    // The set's Q file stays; OK checks it against the new grid.
    m_gridRecords[position] = grid;
    if (QLineEdit *edit = FileEdit(m_setItems.at(position)))
        edit->setText(Plot3DFileRecords::Summary(grid, Plot3DFileRole_Grid));
    UpdateTransientBox();
}

void CPlot3DDialog::ChooseQFile(int position)
{
    const CDataPack q = ChooseRoleFile(QStringLiteral("Select Q File"), QStringLiteral("Q Files (*.q);; All Files(*)"),
                                       Plot3DFileRole_Q);
    if (Plot3DFileRecords::FileName(q).isEmpty())
        return;
    // Fills up a short Q list so that the assignment below has an element to hit: for position 2
    // and an empty list, three empty records are added, giving indices 0 to 2.
    while (m_qRecords.size() <= position)
        m_qRecords.append(CDataPack());
    m_qRecords[position] = q;
    // The first child of a set's item is its Q row.
    if (QLineEdit *edit = FileEdit(m_setItems.at(position)->child(0)))
        edit->setText(Plot3DFileRecords::Summary(q, Plot3DFileRole_Q));
    UpdateTransientBox();
}

void CPlot3DDialog::RemoveQFile(int position)
{
    // The record is blanked, not taken out; removing it would pair the Q files of later sets with
    // the wrong grids.
    if (position < m_qRecords.size())
        m_qRecords[position] = CDataPack();
    if (QLineEdit *edit = FileEdit(m_setItems.at(position)->child(0)))
        edit->clear();
    UpdateTransientBox();
}

void CPlot3DDialog::AddFunctionFile()
{
    CDataPack function = ChooseRoleFile(kFunctionFileCaption, kFunctionFileFilter, Plot3DFileRole_Function);
    const QString path = Plot3DFileRecords::FileName(function);
    if (path.isEmpty())
        return;
    // Paths are compared as exact text, and before the names are asked for, so a duplicate costs
    // the user no typing.
    for (const CDataPack &existing : qAsConst(m_functionRecords)) {
        if (Plot3DFileRecords::FileName(existing) == path) {
            Prompt::Critical(nullptr, QStringLiteral("Function Exists"),
                             QStringLiteral("The selected function file was already selected"));
            return;
        }
    }
    const QStringList names = AskVariableNames(path, QStringList());
    // Without names the file is dropped, so a record never enters the list here without its
    // variable names.
    if (names.isEmpty())
        return;
    function.SetStringList(QStringLiteral("VariableNameList"), names, QStringList());
    m_functionRecords.append(function);
    // Function files apply to every set, so the rows of all sets are built anew, not just one.
    RebuildSetRows();
    UpdateTransientBox();
}

void CPlot3DDialog::ReplaceFunctionFile(int position)
{
    CDataPack function = ChooseRoleFile(kFunctionFileCaption, kFunctionFileFilter, Plot3DFileRole_Function);
    const QString path = Plot3DFileRecords::FileName(function);
    if (path.isEmpty())
        return;
    const QStringList names = AskVariableNames(path, QStringList());
    // Until both the file and its names are given, the old record stays in place.
    if (names.isEmpty())
        return;
    function.SetStringList(QStringLiteral("VariableNameList"), names, QStringList());
    m_functionRecords[position] = function;
    RebuildSetRows();
    UpdateTransientBox();
}

void CPlot3DDialog::DeleteFunctionFile(int position)
{
    // Later files move down by one: with three files, deleting position 0 turns position 1 into 0.
    // The rebuild gives the remaining rows codes that match.
    m_functionRecords.removeAt(position);
    RebuildSetRows();
    UpdateTransientBox();
}
