// The item panel towards the user: selection in both directions, clicks,
// keys, the view switch, the two buttons of the actions row and drag data.

#include "ui/itempanel/itempanel.h"

#include "core/displayfile.h"
#include "core/filequestion.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/services/progress.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/displayfileoffer.h"
#include "ui/itempanel/treerowselection.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/treewidget.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>

#include <algorithm>

namespace
{
const QString kDisplayFileTitle = QStringLiteral("Select Display File");
const QString kRecentDirectoryKey = QStringLiteral("IO.RecentDirectory");

// A null row counts as disabled, so handlers can pass on a row unchecked.
bool IsEnabledRow(const QTreeWidgetItem *row)
{
    return row && (row->flags() & Qt::ItemIsEnabled);
}
} // namespace

// ---------------------------------------------------------------- selection

bool CItemPanel::IsControlHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

// Without Control the visit covers what the manager lists for this viewer and simulation, so a
// selectable with no row here can be deselected too. With Control it covers only the panel's own
// entries, which leaves the selection of others as it was.
QList<ISelectable *> CItemPanel::SelectablesToVisit(bool control) const
{
    if (!control)
        return CSelectableManager::Instance()->GetSelectableList(GetViewerId(), GetSimulationId());
    QList<ISelectable *> own;
    own.reserve(m_entries.size());
    for (auto entry = m_entries.constBegin(); entry != m_entries.constEnd(); ++entry) {
        if (ISelectable *selectable = Resolve(entry.key()))
            own.append(selectable);
    }
    return own;
}

// Writes the verdict of chosen into the selectables, then makes both trees show it. The caller
// must have set m_updating, since the row changes below fire the trees' own handlers; it is
// cleared here. chosen gets a null row for a selectable without an entry.
void CItemPanel::ApplySelection(bool control,
                                const std::function<bool(ISelectable *, const QTreeWidgetItem *)> &chosen)
{
    QSet<const QTreeWidgetItem *> selectedRows;
    for (ISelectable *selectable : SelectablesToVisit(control)) {
        const auto id = m_idOfSelectable.constFind(selectable);
        const SEntry *entry = id == m_idOfSelectable.constEnd() ? nullptr : &m_entries[*id];
        const bool selected = chosen(selectable, entry ? entry->categoryRow : nullptr);
        selectable->SetSelected(selected);
        if (entry && selected) {
            // Both rows of an entry are noted, so a choice made in one tree shows in the other as
            // well.
            selectedRows.insert(entry->categoryRow);
            selectedRows.insert(entry->hierarchyRow);
        }
    }
    // Category rows lose their selection; a selected group row keeps it.
    SelectRowsWhere(m_ui.m_pCategoryTreeList, [&selectedRows](const QTreeWidgetItem *row) {
        // isSelected still gives the state before this call, because SelectRowsWhere asks about
        // its rows before it changes the selection.
        return selectedRows.contains(row) || (IsGroupRow(row) && row->isSelected());
    });
    SelectRowsWhere(m_ui.m_pHierarchyTreeList,
                    [&selectedRows](const QTreeWidgetItem *row) { return selectedRows.contains(row); });

    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
    UpdateCategoryCounts(-1);
    // Cleared before the signal goes out, so that a receiver that changes the row selection gets
    // the usual handling instead of being ignored.
    m_updating = false;
    emit CSelectableManager::Instance()->SignalSelectionChanged(GetViewerId(), GetSimulationId());
}

// Must run before ApplySelection, which overwrites the selected states read here. Ids are kept
// rather than pointers; NotifyDoubleClicked resolves them again and leaves out those that give
// nothing.
void CItemPanel::NoteSelectionBeforeChange()
{
    m_selectionBeforeChange.clear();
    for (const ISelectable *selectable :
         CSelectableManager::Instance()->GetSelectedSelectables(GetViewerId(), GetSimulationId(), -1))
        m_selectionBeforeChange.append(selectable->GetSelectableId());
    m_sinceSelectionChange.start();
}

void CItemPanel::on_m_pCategoryTreeList_itemSelectionChanged()
{
    if (m_updating)
        return;
    NoteSelectionBeforeChange();
    // Set before the other tree is cleared: its handler would otherwise run and clear the rows
    // just chosen here.
    m_updating = true;
    m_ui.m_pHierarchyTreeList->clearSelection();
    const bool control = IsControlHeld();
    ApplySelection(control, [control](ISelectable *, const QTreeWidgetItem *row) {
        if (!row)
            return false;
        // A selected parent takes its children along, so a child can be chosen without being
        // highlighted itself.
        const bool chosen = row->isSelected() || (row->parent() && row->parent()->isSelected());
        return chosen && (control || IsEnabledRow(row));
    });
}

void CItemPanel::on_m_pHierarchyTreeList_itemSelectionChanged()
{
    if (m_updating)
        return;
    NoteSelectionBeforeChange();
    m_updating = true;
    m_ui.m_pCategoryTreeList->clearSelection();
    const bool control = IsControlHeld();
    // The row passed in is the category one, so the hierarchy row is looked up by id. Unlike in
    // the category tree, a selected parent does not take its children along.
    ApplySelection(control, [this, control](ISelectable *selectable, const QTreeWidgetItem *) {
        const auto id = m_idOfSelectable.constFind(selectable);
        if (id == m_idOfSelectable.constEnd())
            return false;
        const QTreeWidgetItem *row = m_entries[*id].hierarchyRow;
        return row->isSelected() && (control || IsEnabledRow(row));
    });
}

void CItemPanel::on_m_pCategoryTreeList_itemClicked(QTreeWidgetItem *row, int column)
{
    Q_UNUSED(column)
    const int category = m_categoryRows.indexOf(row);
    // Only rows listed in m_categoryRows go on. m_categoryMasks must keep the same order, as the
    // index found in one is used in the other.
    if (category < 0)
        return;
    const qint64 mask = m_categoryMasks.at(category);
    const IModuleInterface *module = Module();
    const qint64 selectionMask = module ? module->GetDefaultMask(GetSimulationId()) : 0;
    if (!MaskWithin(mask, selectionMask))
        return;

    // The selection is not noted again here: the note taken at the selection change has to stay
    // for a double-click that follows.
    m_updating = true;
    m_ui.m_pHierarchyTreeList->clearSelection();
    const bool control = IsControlHeld();
    // The whole kind, hidden, grouped and disabled rows too; the rest keeps
    // what the selection change gave it.
    ApplySelection(control, [mask, control](ISelectable *selectable, const QTreeWidgetItem *categoryRow) {
        // The masks must be equal, not just overlap: for a category mask of 4, a selectable with
        // mask 6 falls through to the row test. Coming first, this also takes selectables that
        // have no category row.
        if (selectable->GetMask() == mask)
            return true;
        return categoryRow && categoryRow->isSelected() && (control || IsEnabledRow(categoryRow));
    });
}

// Works from the selectables to the rows, the opposite of ApplySelection, with m_updating keeping
// both tree handlers quiet. The flag ends up false whatever it was before, so this must not be
// called in the middle of another update.
void CItemPanel::UpdateSelection()
{
    m_updating = true;
    RefreshRegistration();
    SelectRowsWhere(m_ui.m_pCategoryTreeList,
                    [this](const QTreeWidgetItem *row) { return IsRowOfSelected(row, Tree_Category); });
    SelectRowsWhere(m_ui.m_pHierarchyTreeList,
                    [this](const QTreeWidgetItem *row) { return IsRowOfSelected(row, Tree_Hierarchy); });
    const QVector<qint64> masks = m_categoryMasks;
    for (const qint64 mask : masks)
        CountCategory(mask);
    m_updating = false;
}

// ---------------------------------------------------------------- clicks and keys

void CItemPanel::NotifyDoubleClicked(QTreeWidgetItem *row, qint64 treeId)
{
    if (!IsEnabledRow(row))
        return;
    const auto &rowIds = treeId == Tree_Category ? m_categoryRowIds : m_hierarchyRowIds;
    const auto id = rowIds.constFind(row);
    if (id == rowIds.constEnd())
        return;
    ISelectable *selectable = Resolve(*id);
    if (!selectable)
        return;
    CSelectableManager *manager = CSelectableManager::Instance();
    // With 3, 5 and 8 selected, the first press on 5 leaves 5 alone and notes the three ids. The
    // double-click then finds just 5 selected, the time not yet up and a note of several ids that
    // holds 5, so all three are selected again and passed on together.
    QList<ISelectable *> selection = manager->GetSelectedSelectables(GetViewerId(), GetSimulationId(), -1);
    // The first click of the double-click chose the row alone: within the
    // double-click time the selection it replaced comes back.
    const bool narrowed = selection == QList<ISelectable *>{selectable} && m_sinceSelectionChange.isValid() &&
                          m_sinceSelectionChange.elapsed() <= QApplication::doubleClickInterval() &&
                          m_selectionBeforeChange.size() > 1 && m_selectionBeforeChange.contains(*id);
    if (narrowed) {
        selection.clear();
        for (const qint64 before : qAsConst(m_selectionBeforeChange)) {
            if (ISelectable *s = Resolve(before)) {
                s->SetSelected(true);
                selection.append(s);
            }
        }
        // The rows follow through UpdateSelection, whose guard keeps the tree handlers from taking
        // a new note; the viewer and the signal are therefore seen to here.
        UpdateSelection();
        CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
        emit manager->SignalSelectionChanged(GetViewerId(), GetSimulationId());
    }
    // Spends the note: until the next selection change starts the timer, a further double-click
    // restores nothing.
    m_sinceSelectionChange.invalidate();
    // The list goes out only if the clicked selectable is part of it; one outside the selection,
    // or alone in it, is notified by itself.
    if (selection.size() > 1 && selection.contains(selectable))
        emit manager->SignalSelectableDoubleClicked(selection);
    else
        selectable->NotifyDoubleClicked();
}

void CItemPanel::on_m_pCategoryTreeList_itemDoubleClicked(QTreeWidgetItem *row, int column)
{
    Q_UNUSED(column)
    NotifyDoubleClicked(row, Tree_Category);
}

void CItemPanel::on_m_pHierarchyTreeList_itemDoubleClicked(QTreeWidgetItem *row, int column)
{
    Q_UNUSED(column)
    NotifyDoubleClicked(row, Tree_Hierarchy);
}

void CItemPanel::SlotMouseRelease(Qt::MouseButton button, qlonglong treeId)
{
    Q_UNUSED(treeId)
    if (button == Qt::RightButton)
        emit SignalPopupMenu();
}

// The rows handed in are not used: the deletion works on the viewer's selection, which the
// handlers above set from the rows.
void CItemPanel::SlotDeleteItem(QList<QTreeWidgetItem *> rows, qlonglong treeId)
{
    Q_UNUSED(rows)
    Q_UNUSED(treeId)
    SimulationEdit::DeleteSelection(Simulation(), GetViewerId());
}

void CItemPanel::SlotEnterPressed()
{
    ISimulation *simulation = Simulation();
    if (simulation && simulation->CanActivateSelection(GetViewerId()))
        simulation->ActivateSelection(GetViewerId());
}

// ---------------------------------------------------------------- views

void CItemPanel::ShowView(int page)
{
    // setChecked does not emit clicked, so setting the buttons here does not call back into their
    // slots. Page 0 is category and 1 hierarchy, the order in which CItemPanelForm adds them.
    m_ui.m_pTreeStack->setCurrentIndex(page);
    m_ui.m_pCategoryViewCB->setChecked(page == 0);
    m_ui.m_pHierarchyViewCB->setChecked(page == 1);
}

void CItemPanel::on_actionCategory_View_triggered()
{
    ShowView(0);
}

void CItemPanel::on_m_pCategoryViewCB_clicked()
{
    ShowView(0);
}

void CItemPanel::on_actionHierarchy_View_triggered()
{
    ShowView(1);
}

void CItemPanel::on_m_pHierarchyViewCB_clicked()
{
    ShowView(1);
}

// ---------------------------------------------------------------- actions row

void CItemPanel::on_m_pRefreshSimulationB_clicked()
{
    if (Simulation()) {
        if (IModuleInterface *module = Module())
            module->CreateTransientDataMenu(GetSimulationId());
    }
    CWidgetManager::Instance()->RefreshDockWidgets();
}

// An empty result has two readings, which cancelled tells apart: a stopped search, or nothing
// found, which includes an empty directory that is not searched at all.
QStringList CItemPanel::FindDisplayFiles(const QString &directory, bool &cancelled)
{
    cancelled = false;
    if (directory.isEmpty())
        return QStringList();
    const std::unique_ptr<IProgress> progress =
        Progress::Create(kDisplayFileTitle, QStringLiteral("Looking for display files..."), 0);
    return DisplayFile::FindAll(directory, *progress, &cancelled);
}

// Gives a path, or an empty string with skipped set when the dialog was not accepted. An empty
// string with skipped clear can mean that no list dialog could be had; the caller then simply
// stops.
QString CItemPanel::ChooseOfferedDisplayFile(const QString &directory, const QStringList &paths, const QString &current,
                                             bool &skipped) const
{
    skipped = false;
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    auto *list = dynamic_cast<IListDialog *>(dialog.get());
    if (!list)
        return QString();
    dialog->setWindowTitle(kDisplayFileTitle);
    list->SetCancelText(QStringLiteral("Skip"));
    // rowPaths ties the list's rows to their paths, so Chosen has to get the same list.
    const QStringList rowPaths = DisplayFileOffer::Fill(*list, directory, paths, current);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted) {
        skipped = true;
        return QString();
    }
    return DisplayFileOffer::Chosen(*list, rowPaths);
}

QString CItemPanel::AskDisplayFile(const QString &directory) const
{
    CPreferences *preferences = CPreferences::Instance();
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = kDisplayFileTitle;
    // The simulation's directory goes first; the remembered one only fills in for an empty one.
    request.directory = directory.isEmpty() ? preferences->GetString(kRecentDirectoryKey, QString()) : directory;
    request.filter = QStringLiteral("Display Files (*.disp);;All Files (*)");
    const QString path = FileQuestion::AskOne(preferences, request);
    if (path.isEmpty())
        return path;
    preferences->SetString(kRecentDirectoryKey, QFileInfo(path).absolutePath(), QString());
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    return path;
}

void CItemPanel::on_m_pDispFilesB_clicked()
{
    ISimulation *simulation = Simulation();
    if (!simulation)
        return;
    // The simulation may deal with the request itself; then nothing is searched or asked.
    if (simulation->HandleDisplayFilesRequest(GetViewerId())) {
        simulation->RefreshItems();
        return;
    }
    const QString directory = simulation->GetString(QStringLiteral("Directory"), QString());
    bool cancelled = false;
    const QStringList offered = FindDisplayFiles(directory, cancelled);
    // A cancelled search ends the whole request instead of falling through to the file question,
    // which is for a search that found nothing.
    if (cancelled)
        return;

    QString path;
    if (!offered.isEmpty()) {
        bool skipped = false;
        path = ChooseOfferedDisplayFile(directory, offered, simulation->GetDisplayFilePath(), skipped);
        if (skipped) {
            simulation->RefreshItems();
            CWidgetManager::Instance()->NotifyViewerChanged(GetViewerId());
            return;
        }
    } else {
        path = AskDisplayFile(directory);
    }
    if (path.isEmpty())
        return;
    {
        // One undo step for everything the file changes.
        const CSimulationChange change(simulation);
        simulation->LoadDisplayFile(path, GetViewerId());
    }
    // Placed after the block, so the change object is gone before the items are refreshed.
    simulation->RefreshItems();
}

// ---------------------------------------------------------------- drag data

QMimeData *CItemPanel::CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows)
{
    // The three lists run in parallel: a row without an id or a selectable is left out of all of
    // them. With no row left, the payload still names the viewer and the simulation.
    SItemPanelPayload payload;
    payload.viewerId = GetViewerId();
    payload.simulationId = GetSimulationId();
    const auto &rowIds = treeId == Tree_Category ? m_categoryRowIds : m_hierarchyRowIds;
    for (const QTreeWidgetItem *row : qAsConst(rows)) {
        const auto id = rowIds.constFind(row);
        if (id == rowIds.constEnd())
            continue;
        const ISelectable *selectable = Resolve(*id);
        if (!selectable)
            continue;
        payload.itemIds.append(selectable->GetItemId());
        payload.masks.append(selectable->GetMask());
        payload.selectableIds.append(selectable->GetSelectableId());
    }
    auto *data = new QMimeData;
    data->setData(QLatin1String(kItemPanelMimeType), WriteItemPanelPayload(payload));
    return data;
}

QMimeData *CItemPanel::CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells)
{
    Q_UNUSED(tableId)
    Q_UNUSED(cells)
    return new QMimeData;
}
