/*
 * Works through the grid issues recorded on a simulation's items, one group at a time, a group
 * being the items that share an issue kind and a grid file. The items themselves are the list of
 * work: the buttons that settle an issue change them and call Rebuild, which shows the next group
 * or accepts the dialog. A second mode, for missing files without a simulation, uses the same form
 * and collects the answers in a map. The functions at the end run the dialog in a loop and count
 * the issues left on the items after each run.
 */
#include "ui/dialogs/issuesdialog.h"

#include "ui_issuesdialog.h"

#include "core/filequestion.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "ui/dialogs/gridchoosers.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QTableWidgetItem>

#include <algorithm>

namespace
{
// The stored index is 0-based, and -1 is the default read when an item has none.
const QString kIssueFileIndexKey = QStringLiteral("Grid.FileIndex");
const QString kIssueGridFileKey = QStringLiteral("Grid.AbsoluteFileName");

// The two values that count as an issue on an item. There -1 means no issue, whereas -1 passed as
// a kind to the functions below asks for either of the two.
constexpr qint64 kIssueNotFound = 0;
constexpr qint64 kIssueMismatch = 1;
constexpr int kItemsPage = 0;
constexpr int kItemPage = 1;
constexpr int kFileDimensionsColumn = 3;

bool IsKnownIssue(qint64 issue)
{
    return issue == kIssueNotFound || issue == kIssueMismatch;
}

// Kind -1 tests for a known issue instead of comparing, or it would match exactly the items that
// have none.
bool HasIssue(const CItem &item, qint64 issueKind)
{
    const qint64 issue = item.GetGridIssue();
    return issueKind == -1 ? IsKnownIssue(issue) : issue == issueKind;
}

// Keeps the order in which files first appear: items on a, b, a give a, b. Rebuild relies on this
// when it takes the first name as the next group.
QStringList GridFilesWithIssue(const ISimulation *simulation, qint64 issueKind)
{
    QStringList names;
    if (!simulation)
        return names;
    for (const CItem *item : simulation->GetItemsOfKind(-1)) {
        if (!HasIssue(*item, issueKind))
            continue;
        const QString name = item->GetString(kIssueGridFileKey, QString());
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// Structured grids show their three sizes, the others their point count.
QString IssueDimensionsText(qint64 gridType, qint64 i, qint64 j, qint64 k)
{
    if (gridType == 1)
        return QStringLiteral("(%1 x %2 x %3)").arg(i).arg(j).arg(k);
    return QStringLiteral("(%1 Points)").arg(i);
}

QString ItemDimensionsText(const CItem &item)
{
    const IVector3D d = item.GetDimensions();
    return IssueDimensionsText(item.GetGridType(), d.x, d.y, d.z);
}

// The item's own grid type picks the wording, so the file's sizes read in the same form as the
// item's and the two can be compared by eye.
QString FileDimensionsText(const CItem &item, const QString &gridFile)
{
    const SBlockSize block = GetBlockDimensions(gridFile, item.GetInt64(kIssueFileIndexKey, -1));
    return IssueDimensionsText(item.GetGridType(), block.i, block.j, block.k);
}

// Index 0 is shown as 1; an item without a stored index shows 0.
QString FileIndexText(const CItem &item)
{
    return QString::number(item.GetInt64(kIssueFileIndexKey, -1) + 1);
}

// Lifts every wait cursor the caller stacked for the dialog's run and puts
// them back afterwards.
class CLiftedOverrideCursors
{
public:
    CLiftedOverrideCursors()
    {
        // Override cursors belong to a GUI application; without one there is nothing to lift and
        // the list stays empty.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
            // The stack gives its top first, so prepending leaves the list bottom first and the
            // destructor can push it front to back. With Wait below Busy, Busy is popped first and
            // the list ends as Wait, Busy. The cursor is copied before the pop, which ends the
            // life of the one pointed to.
            m_cursors.prepend(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~CLiftedOverrideCursors()
    {
        for (const QCursor &cursor : qAsConst(m_cursors))
            QGuiApplication::setOverrideCursor(cursor);
    }
    // A copy would push the same cursors a second time when it is destroyed.
    CLiftedOverrideCursors(const CLiftedOverrideCursors &) = delete;
    CLiftedOverrideCursors &operator=(const CLiftedOverrideCursors &) = delete;

private:
    QList<QCursor> m_cursors;
};
} // namespace

CIssuesDialog::CIssuesDialog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CIssuesDialog>())
{
    m_ui->setupUi(this);
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // Setting the check box from code emits no clicked signal, so the slot that follows it does
    // not run and the details have to be hidden here too.
    m_ui->m_pDetailsCB->setChecked(false);
    m_ui->m_pDetailsStackWidget->setVisible(false);
    m_ui->m_pDiscardDisplayB->setVisible(false);
}

// Defaulted here because deleting the form through its unique_ptr needs the complete Ui type,
// which the header only declares.
CIssuesDialog::~CIssuesDialog() = default;

void CIssuesDialog::SetSimulationId(qint64 simulationId)
{
    m_simulationId = simulationId;
    // A grid regenerated under the same name must not show stale sizes.
    CGridFileCaches::Instance()->ClearBlockDimensions();
    // Comes after the clearing, since filling the details asks for block sizes again.
    Rebuild();
}

// Switches the dialog to its second mode: a non-empty m_missingFiles is what makes Browse locate a
// file instead of pointing items at another grid. Answers from an earlier list are dropped, and an
// empty list accepts at once.
void CIssuesDialog::SetMissingFiles(const QStringList &files)
{
    m_simulationId = -1;
    m_missingFiles = files;
    m_located.clear();
    // Files, not items: nothing to update, discard or decide item by item.
    for (QWidget *itemsOnly : {static_cast<QWidget *>(m_ui->m_pUpdateDimensionsB),
                               static_cast<QWidget *>(m_ui->m_pDiscardB), static_cast<QWidget *>(m_ui->m_pDiscardDisplayB),
                               static_cast<QWidget *>(m_ui->m_pDecideB), static_cast<QWidget *>(m_ui->m_pDetailsCB),
                               static_cast<QWidget *>(m_ui->m_pDetailsStackWidget)})
        itemsOnly->setVisible(false);
    m_ui->m_pBrowseB->setText(QStringLiteral("Browse for the moved file..."));
    RebuildMissingFile();
}

// The next file is the first without an entry in m_located, so a cancelled question shows the same
// file again, and a name listed twice needs one answer. For a, b, a with a located, b is shown
// next and the dialog accepts after it.
void CIssuesDialog::RebuildMissingFile()
{
    const auto unlocated = std::find_if(m_missingFiles.cbegin(), m_missingFiles.cend(),
                                        [this](const QString &file) { return !m_located.contains(file); });
    if (unlocated == m_missingFiles.cend()) {
        m_gridFile.clear();
        accept();
        return;
    }
    m_gridFile = *unlocated;
    setWindowTitle(QStringLiteral("File Not Found"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/cancel.png")));
    m_ui->m_pHeadlineT->setText(QStringLiteral("%1 was not found.").arg(QDir::toNativeSeparators(m_gridFile)));
    adjustSize();
}

void CIssuesDialog::LocateMissingFile()
{
    const QFileInfo missing(m_gridFile);
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = QStringLiteral("Locate %1").arg(missing.fileName());
    // For mesh.vrt the filter starts with "mesh.vrt (*.vrt)", which shows files of the same suffix
    // under the old name. Both strings go into one arg call, so a percent sign and digit in the
    // file name is not taken for a placeholder.
    request.filter = missing.suffix().isEmpty()
                         ? QStringLiteral("All Files (*)")
                         : QStringLiteral("%1 (*.%2);; All Files (*)").arg(missing.fileName(), missing.suffix());
    const QString located = FileQuestion::AskOne(nullptr, request);
    // Only an existing file is entered. A cancelled question or a folder leaves the map as it was,
    // and the file stays the current one.
    if (!located.isEmpty() && QFileInfo(located).isFile())
        m_located.insert(m_gridFile, QFileInfo(located).absoluteFilePath());
    RebuildMissingFile();
}

void CIssuesDialog::ShowDiscardDisplayButton()
{
    m_ui->m_pDiscardDisplayB->setVisible(true);
}

// Looked up by id on each call instead of keeping a pointer, because the simulation may be closed
// while a dialog runs. Callers have to expect null.
ISimulation *CIssuesDialog::Simulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

QStringList CIssuesDialog::GetGridFileNames(qint64 issueKind) const
{
    return GridFilesWithIssue(Simulation(), issueKind);
}

QVector<qint64> CIssuesDialog::GetItemIdsOfGridFile(const QString &gridFile, qint64 issueKind) const
{
    QVector<qint64> ids;
    const ISimulation *simulation = Simulation();
    if (!simulation)
        return ids;
    for (const CItem *item : simulation->GetItemsOfKind(-1)) {
        if (HasIssue(*item, issueKind) && item->GetString(kIssueGridFileKey, QString()) == gridFile)
            ids.append(item->GetItemId());
    }
    return ids;
}

void CIssuesDialog::Rebuild()
{
    ISimulation *simulation = Simulation();
    qint64 issueKind = -1;
    if (simulation) {
        if (!GetGridFileNames(kIssueNotFound).isEmpty())
            issueKind = kIssueNotFound;
        else if (!GetGridFileNames(kIssueMismatch).isEmpty())
            issueKind = kIssueMismatch;
    }
    if (issueKind == -1) {
        // Emptied so that no slot called later acts on the group that was just settled.
        m_gridFile.clear();
        m_itemIds.clear();
        accept();
        return;
    }

    // The kind was chosen because its list of files was not empty, and each file in it was named
    // by at least one item with that issue. So this list and the id list below both have a first
    // entry.
    m_gridFile = GetGridFileNames(issueKind).constFirst();
    m_itemIds = GetItemIdsOfGridFile(m_gridFile, issueKind);
    // Item by item, only the first of the group is kept. The others still carry their issue and
    // come up in later calls: of items 4, 7 and 9 this shows 4, and 7 once 4 is settled.
    if (m_itemByItem)
        m_itemIds.resize(1);
    // Also true for a group that has just one item by itself, which then gets the wording and the
    // details page for one item.
    const bool single = m_itemIds.size() == 1;
    const CItem *first = simulation->GetItem(m_itemIds.constFirst(), -1);
    const QString firstName = first ? first->GetFullName() : QString();

    if (issueKind == kIssueNotFound) {
        setWindowTitle(QStringLiteral("Grid Not Found"));
        setWindowIcon(QIcon(QStringLiteral(":/Icons/cancel.png")));
        m_ui->m_pHeadlineT->setText(single ? QStringLiteral("%1 grid was not found").arg(firstName)
                                           : QStringLiteral("%1 was not found. %2 items effected.")
                                                 .arg(m_gridFile)
                                                 .arg(m_itemIds.size()));
    } else {
        setWindowTitle(QStringLiteral("Dimension Mismatch"));
        setWindowIcon(QIcon(QStringLiteral(":/Icons/warning.png")));
        m_ui->m_pHeadlineT->setText(single ? QStringLiteral("%1 dimensions mismatch").arg(firstName)
                                           : QStringLiteral("%1 has different dimensions for %2 items.")
                                                 .arg(m_gridFile)
                                                 .arg(m_itemIds.size()));
    }

    // Taking over dimensions needs a file to read them from, so the button is offered for
    // mismatches only.
    m_ui->m_pUpdateDimensionsB->setVisible(issueKind == kIssueMismatch);
    m_ui->m_pUpdateDimensionsB->setText(single ? QStringLiteral("Update dimensions")
                                               : QStringLiteral("Update all dimensions"));
    m_ui->m_pDiscardB->setText(single ? QStringLiteral("Discard item") : QStringLiteral("Discard all items"));
    m_ui->m_pDecideB->setText(single ? QStringLiteral("Let me decide for each file...")
                                     : QStringLiteral("Let me decide for each item..."));

    // Filled even while the details are hidden, so the check box has only to show them.
    FillDetails(*simulation, issueKind);
    adjustSize();
}

// One item goes to a page of single fields, several go to the table. The fields and the column for
// the file's sizes are shown for a mismatch only, since a file that was not found has none to
// compare.
void CIssuesDialog::FillDetails(ISimulation &simulation, qint64 issueKind)
{
    const bool mismatch = issueKind == kIssueMismatch;
    const bool single = m_itemIds.size() == 1;
    m_ui->m_pDetailsStackWidget->setCurrentIndex(single ? kItemPage : kItemsPage);
    m_ui->m_pDetailsTable->setColumnHidden(kFileDimensionsColumn, !mismatch);
    m_ui->m_pDetailFileDimensionT->setVisible(mismatch);
    m_ui->m_pDetailFileDimensionE->setVisible(mismatch);

    if (single) {
        const CItem *item = simulation.GetItem(m_itemIds.constFirst(), -1);
        m_ui->m_pDetailFilePathE->setText(
            item ? QStringLiteral("%1 : %2").arg(m_gridFile, FileIndexText(*item)) : QString());
        m_ui->m_pDetailDimensionE->setText(item ? ItemDimensionsText(*item) : QString());
        m_ui->m_pDetailFileDimensionE->setText(item ? FileDimensionsText(*item, m_gridFile) : QString());
        return;
    }

    QTableWidget *table = m_ui->m_pDetailsTable;
    // Dropping to zero rows deletes the previous group's cells. Rows are then added one by one for
    // the items still found, so a removed item leaves no blank row.
    table->setRowCount(0);
    for (qint64 id : qAsConst(m_itemIds)) {
        const CItem *item = simulation.GetItem(id, -1);
        if (!item)
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        // The order here is the order of the columns; the file's sizes have to stay at index 3,
        // which kFileDimensionsColumn hides.
        const QStringList texts = {item->GetFullName(), FileIndexText(*item), ItemDimensionsText(*item),
                                   FileDimensionsText(*item, m_gridFile)};
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new QTableWidgetItem(texts.at(column));
            ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
            // The table owns the cell from here on.
            table->setItem(row, column, cell);
        }
    }
}

void CIssuesDialog::TakeBlock(CItem &item, const QVector<SBlockSize> &blocks, qint64 blockIndex)
{
    // Index 2 in a file of two blocks ends here. The item keeps its old dimensions, and a mismatch
    // becomes a not-found issue, so Rebuild brings the item up again under that heading.
    if (blockIndex < 0 || blockIndex >= blocks.size()) {
        item.SetGridIssue(kIssueNotFound);
        return;
    }
    const SBlockSize &block = blocks.at(int(blockIndex));
    item.SetDimensions(IVector3D(block.i, block.j, block.k));
    item.SetDescription(QStringLiteral("(%1 x %2 x %3)").arg(block.i).arg(block.j).arg(block.k));
    item.SetGridIssue(-1);
    item.ReloadGrid();
}

void CIssuesDialog::on_m_pDetailsCB_clicked(bool checked)
{
    m_ui->m_pDetailsStackWidget->setVisible(checked);
    adjustSize();
}

void CIssuesDialog::on_m_pUpdateDimensionsB_clicked()
{
    if (ISimulation *simulation = Simulation()) {
        // One reading serves the whole group. If it yields no blocks, every index lies outside and
        // TakeBlock marks the items as not found.
        const QVector<SBlockSize> blocks = ReadGridDimensions(m_gridFile);
        for (qint64 id : qAsConst(m_itemIds)) {
            if (CItem *item = simulation->GetItem(id, -1))
                TakeBlock(*item, blocks, item->GetInt64(kIssueFileIndexKey, -1));
        }
    }
    Rebuild();
}

void CIssuesDialog::on_m_pBrowseB_clicked()
{
    if (!m_missingFiles.isEmpty()) {
        LocateMissingFile();
        return;
    }
    ISimulation *simulation = Simulation();
    if (!simulation) {
        Rebuild();
        return;
    }
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = QStringLiteral("Select grid file");
    request.filter = QStringLiteral("Grid Files (*.xyz *.x *.vrt);; All Files (*)");
    const QString gridFile = FileQuestion::AskOne(simulation, request);
    // The questions run dialogs of their own: look the simulation up again.
    simulation = Simulation();
    if (gridFile.isEmpty() || !simulation) {
        Rebuild();
        return;
    }
    const QVector<SBlockSize> blocks = ReadGridDimensions(gridFile);
    if (blocks.isEmpty()) {
        Prompt::Critical(simulation, QStringLiteral("Invalid Grid File"),
                         QStringLiteral("The selected file is not a valid grid file"));
        Rebuild();
        return;
    }
    // Without item by item this stays -1 and each structured item keeps its stored index in the
    // new file, so index 2 takes the third block. Item by item, the user picks the block, and the
    // size (0, 0, 0) offers all of them whatever the item's old dimensions.
    qint64 chosen = -1;
    if (m_itemByItem) {
        chosen = SelectGridFromFile(gridFile, IVector3D(0, 0, 0));
        if (chosen < 0) {
            Rebuild();
            return;
        }
    }
    // Choosing a block may have run another dialog, so the pointer from before it is not used any
    // more.
    simulation = Simulation();
    for (qint64 id : qAsConst(m_itemIds)) {
        CItem *item = simulation ? simulation->GetItem(id, -1) : nullptr;
        if (!item)
            continue;
        // An unstructured block's file holds one grid.
        const qint64 blockIndex =
            item->GetGridType() == 2 ? 0 : (m_itemByItem ? chosen : item->GetInt64(kIssueFileIndexKey, -1));
        // Tested before anything is written: an item whose index the new file lacks keeps its old
        // file name and index and is only marked as not found.
        if (blockIndex < 0 || blockIndex >= blocks.size()) {
            item->SetGridIssue(kIssueNotFound);
            continue;
        }
        // The name and the index are set before TakeBlock, which ends by reloading the grid and
        // needs the item to point at the new file by then.
        item->SetGridAbsoluteFileName(gridFile);
        item->SetInt64(kIssueFileIndexKey, blockIndex, -1);
        TakeBlock(*item, blocks, blockIndex);
    }
    Rebuild();
}

void CIssuesDialog::on_m_pDiscardB_clicked()
{
    if (ISimulation *simulation = Simulation()) {
        for (qint64 id : qAsConst(m_itemIds)) {
            // The loop runs over stored ids, not over the simulation's own list, so removing items
            // does not disturb it. An id that is already gone is skipped.
            if (const CItem *item = simulation->GetItem(id, -1))
                simulation->RemoveItem(id, item->GetSecondaryKey());
        }
    }
    Rebuild();
}

void CIssuesDialog::on_m_pDecideB_clicked()
{
    // The choice holds for the groups that follow too, until the button is pressed again. No item
    // changes here; Rebuild shows the same file's group cut to one item or whole again.
    m_itemByItem = !m_itemByItem;
    Rebuild();
}

// Clears only the issue mark. File name, index and dimensions stay as they are and, unlike in
// TakeBlock, the grid is not read again.
void CIssuesDialog::on_m_pDiscardDisplayB_clicked()
{
    if (ISimulation *simulation = Simulation()) {
        for (qint64 id : qAsConst(m_itemIds)) {
            if (CItem *item = simulation->GetItem(id, -1))
                item->SetGridIssue(-1);
        }
    }
    Rebuild();
}

namespace
{
// The flag decides which answer ends the loop. When false, a rejection returns false and an
// accepted run goes round again while issues remain. When true, a rejection goes round again and
// an accepted run returns whether the issues are gone.
bool RunIssuesDialog(qint64 simulationId, bool offerDiscardDisplay, bool askAgainOnRejection)
{
    const auto issuesLeft = [simulationId] {
        return !GridFilesWithIssue(CSimulationManager::Instance()->GetSimulation(simulationId), -1).isEmpty();
    };
    if (!issuesLeft())
        return true;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kIssuesDialogName), nullptr);
    // Asks for this very class, so another dialog registered under the name counts as having none
    // and returns false.
    auto *issues = qobject_cast<CIssuesDialog *>(dialog.get());
    if (!issues)
        return false;
    issues->SetSimulationId(simulationId);
    if (offerDiscardDisplay)
        issues->ShowDiscardDisplayButton();
    // Lives until the function returns, so the cursors stay lifted across repeated runs and come
    // back on each of the returns below.
    const CLiftedOverrideCursors lifted;
    while (issuesLeft()) {
        // A rejected run (closed, escaped, or nobody to ask) ends the loop
        // unless the caller asks again; a batch run never gets here then.
        if (DialogRunner::Run(*issues) != QDialog::Accepted) {
            if (!askAgainOnRejection)
                return false;
        } else if (askAgainOnRejection) {
            return !issuesLeft();
        }
        // Reads the files afresh and shows the first group left before the dialog runs again.
        issues->SetSimulationId(simulationId);
    }
    return true;
}
} // namespace

bool ResolveGridIssues(qint64 simulationId, bool offerDiscardDisplay)
{
    return RunIssuesDialog(simulationId, offerDiscardDisplay, false);
}

bool ResolveGridIssuesUntilAccepted(qint64 simulationId, bool offerDiscardDisplay)
{
    // Nobody to ask: asking again would never end.
    if (!DialogRunner::Installed())
        return GridFilesWithIssue(CSimulationManager::Instance()->GetSimulation(simulationId), -1).isEmpty();
    return RunIssuesDialog(simulationId, offerDiscardDisplay, true);
}
