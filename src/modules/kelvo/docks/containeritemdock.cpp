/*
 * Binds a dock to one or several containers of a simulation and edits the items inside when
 * exactly one is bound. A double click notes the ids for their simulation, makes them current and
 * calls RefreshAll, which the derived dock supplies; SetActiveSimulation brings noted ids back
 * later. Containers are kept as ids and looked up again on each use, since items can vanish in
 * between. m_insideCells and m_insideIds run in parallel and turn table cells back into child ids,
 * so they must change together. A derived dock has to call SetInsideTable before anything touches
 * the table.
 */
#include "modules/kelvo/docks/containeritemdock.h"

#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/docks/droppeditems.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/dialogs/checklist.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScopedValueRollback>

namespace
{
// Simulations of another module are ignored on a double click and close the dock when they become
// active.
constexpr qint64 kContainerKelvoModuleId = 0;
}

CContainerItemDock::CContainerItemDock(const SContainerKind &kind, QWidget *parent)
    : CDockWidget(parent), m_kind(kind)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetFlagA(false);
    SetSimulationAvailable(true);
}

// Meant to be called once, from the derived constructor after its form exists; a second call with
// the same table would connect the signals twice. The id 0 set here is what the drop, delete and
// mouse slots compare with.
void CContainerItemDock::SetInsideTable(CTableWidget *table, QAction *selectItems, QAction *modifyInside)
{
    m_insideTable = table;
    m_selectItems = selectItems;
    m_modifyInside = modifyInside;
    connect(table, &CTableWidget::SignalDeleteItem, this, &CContainerItemDock::SlotDeleteItem);
    connect(table, &CTableWidget::SignalMouseRelease, this, &CContainerItemDock::SlotMouseRelease);
    table->SetMimeDataHandler(this);
    table->SetTableId(0);
}

// ---------------------------------------------------------------- lookups

ISimulation *CContainerItemDock::FindSimulation() const
{
    // The id -1 means that the dock is bound to no simulation.
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

CItem *CContainerItemDock::SingleContainer() const
{
    ISimulation *simulation = FindSimulation();
    // Several bound containers give null here as well, which turns off each action on the items
    // inside.
    if (!simulation || m_currentIds.size() != 1)
        return nullptr;
    CItem *item = simulation->GetItem(m_currentIds.first(), -1);
    // A noted id may name another kind of item once the simulation's ids
    // are taken again.
    return item && item->GetSelectableType() == m_kind.mask ? item : nullptr;
}

bool CContainerItemDock::IsResultsOnly() const
{
    // With no simulation, or one of another class, the cast gives null and the answer is false.
    const auto *kelvo = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    return kelvo && kelvo->IsAnalysisMode();
}

QString CContainerItemDock::TitleText() const
{
    if (m_currentIds.size() > 1)
        return tr("%1: Multiple Selection").arg(m_kind.titleWord);
    const CItem *container = SingleContainer();
    // Both texts go into one arg call, which replaces them in a single pass, so a name that itself
    // contains "%2" stays as it is.
    return container ? tr("%1: %2").arg(m_kind.titleWord, container->GetFullName())
                     : tr("%1: Not Selected").arg(m_kind.titleWord);
}

void CContainerItemDock::UpdateTitle()
{
    setWindowTitle(TitleText());
}

QVector<qint64> CContainerItemDock::InsideIdsOf(const QList<QTableWidgetItem *> &cells) const
{
    QVector<qint64> ids;
    for (QTableWidgetItem *cell : cells) {
        // Looks the cell up by pointer and not by row, because sorting moves rows while the lists
        // keep the order in which they were filled. Unknown cells and repeated ids are dropped.
        const int at = m_insideCells.indexOf(cell);
        if (at >= 0 && !ids.contains(m_insideIds.at(at)))
            ids.append(m_insideIds.at(at));
    }
    return ids;
}

// ---------------------------------------------------------------- table

void CContainerItemDock::ClearInside()
{
    // Deletes the cells, so the pointers in m_insideCells are dead from here on and both lists are
    // emptied right after.
    m_insideTable->setRowCount(0);
    m_insideCells.clear();
    m_insideIds.clear();
}

void CContainerItemDock::RefreshInside()
{
    m_insideCells.clear();
    m_insideIds.clear();
    ISimulation *simulation = FindSimulation();
    const CItem *container = SingleContainer();
    // Without a single container the list is empty, so the loop below, which uses simulation
    // untested, does not run.
    const QVector<qint64> children = container ? container->GetChildIds(-1, false) : QVector<qint64>();
    m_insideTable->setRowCount(children.size());
    // With sorting on, each setItem could move its row at once and the next cell would land on the
    // wrong one.
    m_insideTable->setSortingEnabled(false);
    m_insideTable->setEnabled(container != nullptr);
    // Stays null when the kind asks for no row icons, and the cells then go without.
    const IModuleInterface *module =
        simulation && m_kind.rowIcons ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
    // Counts the rows filled and not the children, so a child whose item can't be found does not
    // use up a row.
    int row = 0;
    for (const qint64 childId : children) {
        const CItem *child = simulation->GetItem(childId, -1);
        if (!child)
            continue;
        auto *cell = new QTableWidgetItem(child->GetFullName());
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
        if (module)
            cell->setIcon(module->GetCategoryIcon(child->GetSelectableType()));
        m_insideTable->setItem(row++, 0, cell);
        m_insideIds.append(childId);
        m_insideCells.append(cell);
    }
    m_insideTable->setSortingEnabled(true);
    m_insideTable->setRowCount(row);
}

void CContainerItemDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

// ---------------------------------------------------------------- children

void CContainerItemDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    CItem *container = SingleContainer();
    if (!container || tableId != 0)
        return;
    QVector<qint64> added;
    for (const qint64 id : DroppedItemIds(data, m_simulationId, m_kind.dropMasks)) {
        // Leaves out items already inside as well as ids that occur twice in the dropped data.
        if (!m_insideIds.contains(id) && !added.contains(id))
            added.append(id);
    }
    // Returns before a change is opened, so a drop that brings nothing new makes no undo step.
    if (added.isEmpty())
        return;
    {
        const CSimulationChange change(FindSimulation());
        // The container refuses an item that holds it; an item taken in
        // leaves its previous parent.
        for (const qint64 id : added)
            container->AddChild(id, false);
        // Reads the children back from the container instead of adding the dropped ids to the
        // table, so an item the container refused does not appear.
        RefreshInside();
    }
}

void CContainerItemDock::SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId)
{
    CItem *container = SingleContainer();
    if (!container || tableId != 0 || IsResultsOnly())
        return;
    m_insideTable->clearSelection();
    // The ids are taken while the cells still exist; the refill at the end replaces the cells.
    const QVector<qint64> removed = InsideIdsOf(cells);
    if (removed.isEmpty())
        return;
    {
        const CSimulationChange change(FindSimulation());
        for (const qint64 id : removed)
            container->RemoveChild(id);
    }
    RefreshAll();
}

void CContainerItemDock::SlotMouseRelease(Qt::MouseButton button, qlonglong tableId)
{
    if (button != Qt::RightButton || tableId != 0 || !SingleContainer() || IsResultsOnly())
        return;
    QMenu menu;
    // Selecting needs marked rows, while modifying works on the whole list and stays available.
    // The derived dock connects both actions to SelectInsideItems and ModifyInside.
    m_selectItems->setEnabled(!m_insideTable->selectedItems().isEmpty());
    menu.addAction(m_selectItems);
    menu.addAction(m_modifyInside);
    DialogRunner::Popup(menu, QCursor::pos());
}

void CContainerItemDock::SelectInsideItems()
{
    if (!FindSimulation())
        return;
    // The table selection is turned into item ids first and then becomes the selection in the
    // active viewer.
    const QVector<qint64> ids = InsideIdsOf(m_insideTable->selectedItems());
    CSelectableManager::Instance()->SetSelection(CWidgetManager::Instance()->GetActiveViewerId(), m_simulationId,
                                                 ids);
}

void CContainerItemDock::ModifyInside()
{
    ISimulation *simulation = FindSimulation();
    const CItem *container = SingleContainer();
    if (!simulation || !container)
        return;
    // Simulation, ids and viewer are noted before the dialog. The first two show afterwards
    // whether the dock still shows the same containers; the viewer id must be the same for turning
    // items into selectables and back.
    const qint64 simulationId = m_simulationId;
    const QVector<qint64> currentIds = m_currentIds;
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    QVector<qint64> offeredChildren;
    for (const qint64 kind : m_kind.offeredKinds)
        offeredChildren += container->GetChildIds(kind, false);

    CCheckList dialog(nullptr);
    dialog.setWindowTitle(tr("%1: %2").arg(m_kind.titleWord, container->GetFullName()));
    // The children of the offered kinds are handed over as selectables of this viewer, so the
    // dialog knows which items are inside already.
    dialog.SetItems(true, simulationId, viewerId, m_kind.dialogHeadline, m_kind.offeredMasks,
                    simulation->GetSelectableIds(offeredChildren, viewerId), {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have taken the container or moved the dock on.
    CItem *edited = SingleContainer();
    // If the binding differs in any way, the ticks belong to another container and are dropped.
    if (!edited || m_simulationId != simulationId || m_currentIds != currentIds)
        return;
    // Fetched again because the pointer from before the dialog may no longer be valid.
    simulation = FindSimulation();
    const QVector<qint64> ticked = simulation->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
    m_insideTable->clearSelection();
    {
        const CSimulationChange change(simulation);
        // Walks over a copy, so the loop stays valid should a removal lead to RefreshInside, which
        // clears and refills m_insideIds.
        for (const qint64 id : QVector<qint64>(m_insideIds)) {
            if (ticked.contains(id))
                continue;
            const CItem *child = simulation->GetItem(id, -1);
            // Children the dialog never listed were not the user's to untick.
            if (m_kind.keepsUnofferedChildren && child && !m_kind.offeredKinds.contains(child->GetKind()))
                continue;
            edited->RemoveChild(id);
        }
        // Only the differences are written. With 3, 5 and 8 inside and 5 and 9 ticked, the loop
        // above removes 3 and 8, this one adds 9, and 5 is left alone.
        for (const qint64 id : ticked) {
            if (!m_insideIds.contains(id))
                edited->AddChild(id, false);
        }
        RefreshInside();
    }
}

// ---------------------------------------------------------------- binding

void CContainerItemDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // Wraps the single selectable in a list, so both kinds of double click take the same path.
    if (selectable && selectable->GetMask() == m_kind.mask)
        SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

void CContainerItemDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kContainerKelvoModuleId)
        return;
    QVector<qint64> ids;
    for (const ISelectable *selectable : selectables) {
        // One selectable of another kind or a null drops the whole double click. Nothing has been
        // changed by then, as the binding is written after the loop.
        if (!selectable || selectable->GetMask() != m_kind.mask)
            return;
        ids.append(selectable->GetItemId());
    }
    emit SignalCloseExcept(this);
    // Noted for each accepted double click, so SetActiveSimulation can bring these ids back after
    // the user has been in another simulation.
    NoteShown(simulationId, ids);
    // The comparison includes the order, so 3, 5 followed by 5, 3 counts as a new binding and
    // refills the form. The same list again just shows the dock and moves the focus.
    if (simulationId != m_simulationId || ids != m_currentIds) {
        m_simulationId = simulationId;
        m_currentIds = ids;
        RefreshAll();
    }
    show();
    NameField()->setFocus(Qt::OtherFocusReason);
}

void CContainerItemDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // Ids only: the selectable is on its way out.
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kContainerKelvoModuleId)
        return;
    const qint64 itemId = selectable->GetItemId();
    // Comes before the test for the container's kind, because an item inside is usually of another
    // kind and would not get past it.
    if (simulationId == m_simulationId && m_insideIds.contains(itemId))
        RefreshInside();
    if (selectable->GetMask() != m_kind.mask)
        return;
    // Noted lists are kept for inactive simulations too, so a deletion there must be taken out as
    // well, or the id would come back on the next switch.
    const int index = m_notedSimulationIds.indexOf(simulationId);
    if (index < 0 || !m_notedLists.at(index).contains(itemId))
        return;
    m_notedLists[index].removeAll(itemId);
    // Copied before ForgetNoted removes the list it comes from.
    const QVector<qint64> remaining = m_notedLists.at(index);
    if (remaining.isEmpty())
        ForgetNoted(simulationId);
    if (simulationId != m_simulationId)
        return;
    // If 3 and 5 were bound and 3 is deleted, 5 remains as the single container and its items are
    // shown again. If nothing remains, the binding goes back to -1.
    m_currentIds = remaining;
    if (remaining.isEmpty())
        m_simulationId = -1;
    RefreshAll();
}

void CContainerItemDock::CloseDock()
{
    // Must come before the id is reset, because ForgetNoted ignores -1 and the list would stay
    // noted. Once forgotten, the containers do not return when the simulation becomes active
    // again.
    ForgetNoted(m_simulationId);
    m_simulationId = -1;
    m_currentIds.clear();
    m_insideIds.clear();
    m_insideCells.clear();
    hide();
}

void CContainerItemDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = simulationId == -1 ? -1 : m_notedSimulationIds.indexOf(simulationId);
    // A simulation with nothing noted leaves the dock unbound, with no ids from the previous one
    // left behind.
    m_simulationId = index < 0 ? -1 : simulationId;
    m_currentIds = index < 0 ? QVector<qint64>() : m_notedLists.at(index);
    RefreshAll();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Tests the id passed in, not m_simulationId, which is -1 for a simulation that has nothing
    // noted but is still one this dock can serve.
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           simulations->GetSimulationModuleId(simulationId) == kContainerKelvoModuleId);
    if (!IsSimulationAvailable())
        CloseDock();
}

void CContainerItemDock::NoteShown(qint64 simulationId, const QVector<qint64> &ids)
{
    const int index = m_notedSimulationIds.indexOf(simulationId);
    if (index >= 0) {
        // Each simulation has one entry, so a new double click replaces its former list.
        m_notedLists[index] = ids;
        return;
    }
    m_notedSimulationIds.append(simulationId);
    m_notedLists.append(ids);
}

void CContainerItemDock::ForgetNoted(qint64 simulationId)
{
    const int index = simulationId == -1 ? -1 : m_notedSimulationIds.indexOf(simulationId);
    if (index < 0)
        return;
    // Both lists lose the same index; removing from one alone would assign the later ids to the
    // wrong simulation.
    m_notedSimulationIds.remove(index);
    m_notedLists.remove(index);
}
