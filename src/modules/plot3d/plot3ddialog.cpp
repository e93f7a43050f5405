/*
 * Lets the user see and confirm the files of a read: sets of a grid and a Q file, function files
 * shared by the sets, a restart file and a display file. The record lists are the data and the
 * tree rows only show them, so a change to the records is followed by RebuildSetRows and
 * UpdateTransientBox, as in PrepareDataFiles. Grid and Q records correspond by position, while row
 * buttons carry a set id that SetPosition turns into that position. OK checks the sets before
 * accepting, unless a restart or display file is applied to data already read.
 */
#include "modules/plot3d/plot3ddialog.h"

#include "ui_plot3ddialog.h"

#include "core/prompt.h"
#include "grid/plot3dnames.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "ui/dialogs/multiplerenamingdialog.h"
#include "ui/widgets/propertyeditor.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace
{
const QString kAddIcon = QStringLiteral(":/Icons/200-add.png");
const QString kDeleteIcon = QStringLiteral(":/Icons/Delete.png");
const QString kBrowseIcon = QStringLiteral(":/Icons/Browse.png");

QLabel *BoldRowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The record as a file set shows it: a copy, or an empty record past the end.
CDataPack DialogRecordAt(const QList<CDataPack> &records, int position)
{
    return position >= 0 && position < records.size() ? records.at(position) : CDataPack();
}

// The first record with, for two or more, every record's file in order.
CDataPack DialogFirstWithNames(const QList<CDataPack> &records)
{
    CDataPack first = DialogRecordAt(records, 0);
    // A single record gets no list; with grids a and b, a's record is returned with the list a, b.
    if (records.size() >= 2) {
        QStringList names;
        for (const CDataPack &record : records)
            names.append(Plot3DFileRecords::FileName(record));
        first.SetStringList(QStringLiteral("FileNameList"), names, QStringList());
    }
    return first;
}
} // namespace

CPlot3DDialog::CPlot3DDialog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CPlot3DDialog>())
{
    m_ui->setupUi(this);
    // The form's entries only show what the rows hold.
    m_ui->m_pTreeWidget->clear();
    BuildFixedRows();
    m_ui->m_pTreeWidget->header()->hide();
    m_ui->m_pTransientCB->hide();
}

CPlot3DDialog::~CPlot3DDialog() = default;

// Rows ----------------------------------------------------------------------

CCustomDataWidget *CPlot3DDialog::MakeRow(QTreeWidgetItem *item, const QPoint &code)
{
    auto *row = new CCustomDataWidget;
    // The cell tells a clicked row's kind in x and which one in y: the set id for grid and Q rows,
    // the list index for function rows, -1 for headings.
    row->SetCell(code);
    connect(row, &CCustomDataWidget::SignalPushButton_clicked, this, &CPlot3DDialog::SlotPushButtonClicked);
    // The item has to be in the tree by now, which its parent argument sees to; the tree then owns
    // the row.
    m_ui->m_pTreeWidget->setItemWidget(item, 0, row);
    return row;
}

QLineEdit *CPlot3DDialog::AddFileEdit(CCustomDataWidget *row, const QString &text)
{
    auto *edit = new QLineEdit(text);
    row->AddLineEditWidget(edit, QString(), 999999);
    // The rows show the records: nothing is typed or cleared here.
    edit->setReadOnly(true);
    edit->setClearButtonEnabled(false);
    return edit;
}

void CPlot3DDialog::AddButton(CCustomDataWidget *row, const QString &iconPath)
{
    row->AddPushButton(QString(), QIcon(iconPath));
}

QLineEdit *CPlot3DDialog::FileEdit(QTreeWidgetItem *item) const
{
    QWidget *row = item ? m_ui->m_pTreeWidget->itemWidget(item, 0) : nullptr;
    return row ? row->findChild<QLineEdit *>() : nullptr;
}

void CPlot3DDialog::BuildFixedRows()
{
    QTreeWidget *tree = m_ui->m_pTreeWidget;

    m_pSetsItem = new QTreeWidgetItem(tree);
    CCustomDataWidget *sets = MakeRow(m_pSetsItem, QPoint(RowKind_GridFile, -1));
    sets->AddWidget(BoldRowLabel(QStringLiteral("Grid, Solution, and Function Files")));
    AddButton(sets, kAddIcon);

    auto *fieldView = new QTreeWidgetItem(tree);
    CCustomDataWidget *fieldViewRow = MakeRow(fieldView, QPoint(RowKind_FieldView, -1));
    fieldViewRow->AddWidget(BoldRowLabel(QStringLiteral("FieldView Restart")));
    AddButton(fieldViewRow, kBrowseIcon);
    m_pFieldViewFileItem = new QTreeWidgetItem(fieldView);
    AddFileEdit(MakeRow(m_pFieldViewFileItem, QPoint(RowKind_FieldView, 0)), QString());

    auto *display = new QTreeWidgetItem(tree);
    CCustomDataWidget *displayRow = MakeRow(display, QPoint(RowKind_DisplayFile, -1));
    displayRow->AddWidget(BoldRowLabel(QStringLiteral("Display File")));
    AddButton(displayRow, kBrowseIcon);
    m_pDisplayFileItem = new QTreeWidgetItem(display);
    AddFileEdit(MakeRow(m_pDisplayFileItem, QPoint(RowKind_DisplayFile, 0)), QString());

    auto *noDataRead = new QTreeWidgetItem(tree);
    m_pNoDataReadCB = new QCheckBox(QStringLiteral("No Data Read"));
    m_pNoDataReadCB->setToolTip(QStringLiteral("Apply the FieldView Restart or Display File on top of the "
                                               "simulation's existing data, without re-reading grid/Q files"));
    // The box sits in the tree without a row around it, so it sends no cell code; its state is
    // read when OK is pressed.
    tree->setItemWidget(noDataRead, 0, m_pNoDataReadCB);

    tree->expandAll();
}

void CPlot3DDialog::AddSetRows(const CDataPack &grid, const CDataPack &q)
{
    // Counts up from the last id rather than from the number of sets, so with ids 1 and 3 the next
    // is 4 and does not repeat 3.
    const qint64 setId = m_setIds.isEmpty() ? 1 : m_setIds.last() + 1;

    auto *setItem = new QTreeWidgetItem(m_pSetsItem);
    CCustomDataWidget *setRow = MakeRow(setItem, QPoint(RowKind_GridFile, int(setId)));
    setRow->AddLabel(QStringLiteral("Grid:"));
    AddFileEdit(setRow, Plot3DFileRecords::Summary(grid, Plot3DFileRole_Grid));
    AddButton(setRow, kDeleteIcon);
    AddButton(setRow, kBrowseIcon);

    auto *qItem = new QTreeWidgetItem(setItem);
    CCustomDataWidget *qRow = MakeRow(qItem, QPoint(RowKind_QFile, int(setId)));
    qRow->AddLabel(QStringLiteral("Q:"));
    AddFileEdit(qRow, Plot3DFileRecords::Summary(q, Plot3DFileRole_Q));
    AddButton(qRow, kDeleteIcon);
    AddButton(qRow, kBrowseIcon);

    auto *functionsItem = new QTreeWidgetItem(setItem);
    CCustomDataWidget *functionsRow = MakeRow(functionsItem, QPoint(RowKind_FunctionFile, -1));
    functionsRow->AddLabel(QStringLiteral("Function Files"));
    AddButton(functionsRow, kAddIcon);
    // The function files belong to all sets, so each set repeats the whole list, and n is the same
    // record in each.
    for (int n = 0; n < m_functionRecords.size(); ++n) {
        auto *functionItem = new QTreeWidgetItem(functionsItem);
        CCustomDataWidget *functionRow = MakeRow(functionItem, QPoint(RowKind_FunctionFile, n));
        functionRow->AddLabel(QStringLiteral("F:"));
        AddFileEdit(functionRow, Plot3DFileRecords::Summary(m_functionRecords.at(n), Plot3DFileRole_Function));
        AddButton(functionRow, kDeleteIcon);
        AddButton(functionRow, kBrowseIcon);
    }

    functionsItem->setExpanded(true);
    setItem->setExpanded(true);
    // These two lists grow together and in the order of the grid records, which is what lets
    // SetPosition return a record position.
    m_setIds.append(setId);
    m_setItems.append(setItem);
}

void CPlot3DDialog::RebuildSetRows()
{
    // The tree takes the rows' widgets with their items.
    qDeleteAll(m_setItems);
    // The items are gone, so their pointers must go too; with the ids cleared, numbering starts
    // again at 1.
    m_setItems.clear();
    m_setIds.clear();
    // The grid records decide how many sets there are; a set past the end of the Q list shows an
    // empty Q record.
    for (int n = 0; n < m_gridRecords.size(); ++n)
        AddSetRows(m_gridRecords.at(n), DialogRecordAt(m_qRecords, n));
    m_ui->m_pTreeWidget->expandAll();
}

void CPlot3DDialog::UpdateTransientBox()
{
    // Grid, Q and function records are searched together for time codes. Five codes give "Read
    // transient data (5 files)", none hides the box.
    const QVector<qint64> codes =
        Plot3DFileRecords::SeriesTimeCodes(m_gridRecords + m_qRecords + m_functionRecords);
    m_ui->m_pTransientCB->setText(QStringLiteral("Read transient data (%1 files)").arg(codes.size()));
    m_ui->m_pTransientCB->setVisible(!codes.isEmpty());
}

void CPlot3DDialog::ShowAppliedFile(QTreeWidgetItem *fileItem, const QString &path)
{
    QLineEdit *edit = FileEdit(fileItem);
    if (!edit)
        return;
    edit->setText(QFileInfo(path).fileName());
    edit->setToolTip(path);
}

int CPlot3DDialog::SetPosition(qint64 setId) const
{
    // Gives -1 for an id that has no set, so check before using it as an index.
    return m_setIds.indexOf(setId);
}

// Files ---------------------------------------------------------------------

void CPlot3DDialog::SetSingleFiles(const QString &gridFile, const QVector<qint64> &gridBlockIndices,
                                   const QString &qFile, const QStringList &functionFiles,
                                   const QList<QStringList> &functionVariableNames, bool readTransient)
{
    // An empty path becomes an empty list, since a list holding one empty path would make a set.
    PrepareDataFiles(gridFile.isEmpty() ? QStringList() : QStringList{gridFile}, gridBlockIndices,
                     qFile.isEmpty() ? QStringList() : QStringList{qFile}, functionFiles, functionVariableNames,
                     readTransient);
}

void CPlot3DDialog::PrepareDataFiles(const QStringList &gridFiles, const QVector<qint64> &gridFileIndices,
                                     const QStringList &qFiles, const QStringList &functionFiles,
                                     const QList<QStringList> &functionVariableNames, bool readTransient)
{
    m_gridRecords.clear();
    m_qRecords.clear();
    m_setIds.clear();
    for (int n = 0; n < gridFiles.size(); ++n) {
        CDataPack grid = Plot3DFileRecords::Describe(gridFiles.at(n), Plot3DFileRole_Grid);
        // The chosen blocks apply to the first grid only; the others keep whatever index list
        // Describe gave them.
        if (n == 0)
            grid.SetInt64List(QStringLiteral("FileIndexList"), gridFileIndices, QVector<qint64>());
        m_gridRecords.append(grid);
        // Past the end of the list, value gives an empty path. An empty record is then added,
        // because leaving it out would pair later Q files with the wrong grids.
        const QString qFile = qFiles.value(n);
        m_qRecords.append(qFile.isEmpty() ? CDataPack() : Plot3DFileRecords::Describe(qFile, Plot3DFileRole_Q));
    }

    m_functionRecords.clear();
    for (int n = 0; n < functionFiles.size(); ++n) {
        CDataPack function = Plot3DFileRecords::Describe(functionFiles.at(n), Plot3DFileRole_Function);
        if (!function.GetBool(QStringLiteral("IsValid"), true))
            continue;
        // Names are looked up by the position in functionFiles, not in the records, so a file left
        // out above does not shift the names of the next.
        const QStringList names = AskVariableNames(functionFiles.at(n), functionVariableNames.value(n));
        if (names.isEmpty())
            continue;
        function.SetStringList(QStringLiteral("VariableNameList"), names, QStringList());
        m_functionRecords.append(function);
    }

    m_readTransient = readTransient;
    m_ui->m_pTransientCB->setChecked(readTransient);
    RebuildSetRows();
    UpdateTransientBox();
}

void CPlot3DDialog::SetPreviousFiles(const QString &displayFile, const QString &fieldViewRestartFile)
{
    // Shows the names only: m_displayFilePath and m_fieldViewApplied do not change, so these files
    // alone do not let OK skip the check of the file sets.
    if (!displayFile.isEmpty())
        ShowAppliedFile(m_pDisplayFileItem, displayFile);
    if (!fieldViewRestartFile.isEmpty())
        ShowAppliedFile(m_pFieldViewFileItem, fieldViewRestartFile);
}

QStringList CPlot3DDialog::AskVariableNames(const QString &path, const QStringList &names) const
{
    const CSolutionFileProbe probe;
    // Passes on the known names, a probe for the file and the dialog for editing them; an empty
    // result makes PrepareDataFiles leave the file out.
    return GetFunctionVariableNames(path, names, &probe, &EditNamesInRenamingDialog);
}

CDataPack CPlot3DDialog::GetGridRecord() const
{
    return DialogFirstWithNames(m_gridRecords);
}

CDataPack CPlot3DDialog::GetQRecord() const
{
    // A set without a Q file still adds its name entry, so the list matches the grids' by
    // position.
    return DialogFirstWithNames(m_qRecords);
}

bool CPlot3DDialog::IsNoDataRead() const
{
    return m_pNoDataReadCB && m_pNoDataReadCB->isChecked();
}

// OK and Cancel -------------------------------------------------------------

bool CPlot3DDialog::CheckFileSets() const
{
    // The first set must have a usable grid; a later set without a grid name is passed over below,
    // together with its Q file.
    if (m_gridRecords.isEmpty() || !Plot3DFileRecords::IsUsable(m_gridRecords.first())) {
        Prompt::Critical(nullptr, QStringLiteral("Grid File"), QStringLiteral("Please select a valid grid file"));
        return false;
    }
    const QString invalidTitle = QStringLiteral("Invalid File");
    const QString invalidText = QStringLiteral("The file %1 is not valid");
    for (int n = 0; n < m_gridRecords.size(); ++n) {
        const CDataPack &grid = m_gridRecords.at(n);
        const QString gridFile = Plot3DFileRecords::FileName(grid);
        if (gridFile.isEmpty())
            continue;
        if (!grid.GetBool(QStringLiteral("IsValid"), true)) {
            Prompt::Critical(nullptr, invalidTitle, invalidText.arg(gridFile));
            return false;
        }
        const QVector<qint64> indices = grid.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>());
        if (indices.isEmpty()) {
            Prompt::Critical(nullptr, QStringLiteral("Grid File"),
                             QStringLiteral("Please select the blocks for %1").arg(gridFile));
            return false;
        }
        // A display file can hand in an index below 0 (a non-number reads
        // as -1); no block has it, any more than one past the last.
        if (!Plot3DFileRecords::PicksExistingBlocks(grid)) {
            Prompt::Critical(nullptr, Plot3DFileRecords::BadBlockIndexTitle(),
                             Plot3DFileRecords::BadBlockIndexText(gridFile));
            return false;
        }

        const CDataPack q = DialogRecordAt(m_qRecords, n);
        const QString qFile = Plot3DFileRecords::FileName(q);
        // A Q file is optional, so a grid alone passes.
        if (qFile.isEmpty())
            continue;
        if (!q.GetBool(QStringLiteral("IsValid"), true)) {
            Prompt::Critical(nullptr, invalidTitle, invalidText.arg(qFile));
            return false;
        }
        // Every block counts, not only the picked ones: the Q file is read
        // by the grid file's block numbers.
        const QString dimensions = QStringLiteral("GridDimList");
        // Dimension lists missing from both records compare equal, as both default to empty.
        if (q.GetInt64List(dimensions, QVector<qint64>()) != grid.GetInt64List(dimensions, QVector<qint64>())) {
            Prompt::Critical(nullptr, QStringLiteral("Dimensions Mismatch"),
                             QStringLiteral("Q file %1 does not match its grid file").arg(qFile));
            return false;
        }
    }
    return true;
}

// Connected by its name when setupUi runs, so renaming the slot or the button cuts the connection.
void CPlot3DDialog::on_m_pOKB_clicked()
{
    // Applied on top of the data already read: no file set is read.
    if (IsNoDataRead() && (m_fieldViewApplied || !m_displayFilePath.isEmpty())) {
        accept();
        return;
    }
    if (!CheckFileSets())
        return;
    // Asks isHidden because isVisible is also false while the dialog itself is not shown. A hidden
    // box may still be checked from PrepareDataFiles, and that must not count.
    m_readTransient = !m_ui->m_pTransientCB->isHidden() && m_ui->m_pTransientCB->isChecked();
    accept();
}

void CPlot3DDialog::on_m_pCancelB_clicked()
{
    reject();
}
