/*
 * Feeds the simulation from its result folder through folder-wide helpers, and lets the
 * convergence items outlive a removal of all items.
 */
#include "modules/cgns/cgnsunstructsimulation.h"

#include "core/item.h"
#include "modules/unstructured/unstructuredselection.h"

CCgnsUnstructSimulation::CCgnsUnstructSimulation()
    : TCgnsSimulation<CDorvaSimulation>(kModuleId, kConvergenceItemKind, kConvergenceSelectableType)
{
    // Always made from a result folder.
    SetSimulationOrigin(UnstructuredSelection::kOriginResults);
}

SCgnsReferenceState CCgnsUnstructSimulation::GetCgnsReferenceState(const QString &folder) const
{
    return GetFolderReferenceState(folder);
}

QVector<SCgnsConvergenceHistory> CCgnsUnstructSimulation::GetCgnsConvergenceHistories(const QString &folder) const
{
    return GetFolderConvergenceHistories(folder);
}

void CCgnsUnstructSimulation::LoadConvergenceHistories(const QString &folder)
{
    SetConvergenceHistories(GetCgnsConvergenceHistories(folder));
}

void CCgnsUnstructSimulation::RemoveItemsOfKind(qint64 kind)
{
    if (kind != -1) {
        CDorvaSimulation::RemoveItemsOfKind(kind);
        return;
    }
    // Kind -1 stands for every item, so the convergence items are taken out of the list first; the
    // base call would otherwise remove them too. They return at the end of the list, in the order
    // they were taken.
    QList<CItem *> kept;
    for (const CItem *item : GetItemsOfKind(GetConvergenceItemKind())) {
        if (CItem *taken = TakeItemAt(IndexOfItem(item->GetItemId(), item->GetSecondaryKey())))
            kept.append(taken);
    }
    CDorvaSimulation::RemoveItemsOfKind(-1);
    for (CItem *item : qAsConst(kept))
        InsertItem(item, GetItemCount());
}
