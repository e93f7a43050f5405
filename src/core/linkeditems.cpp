// Link groups of a simulation: items of one kind whose grids have the same
// shape share their linked data (the bytes of CItem::SaveExtraData).

#include "core/simulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/unifydata.h"

#include <QCoreApplication>
#include <QSet>

namespace
{
// The items the ids name, each once, in the order given.
QList<CItem *> ItemsOf(const ISimulation &simulation, const QVector<qint64> &itemIds)
{
    QList<CItem *> items;
    for (qint64 id : itemIds) {
        // An id that finds no item is skipped, so the result can be shorter than the list of ids.
        CItem *item = simulation.GetItem(id, -1);
        if (item && !items.contains(item))
            items.append(item);
    }
    return items;
}

// New linked data: the item's selectables are made again in every viewer and
// their drawables rebuilt.
void TakeLinkedData(CItem *target, const CItem *source)
{
    // The data goes in before the selectables are made, so that they are created from the new
    // settings rather than the old ones.
    target->LoadExtraData(source);
    target->CreateSelectables(-1);
    if (IDocumentHost *host = DocumentHost::Get()) {
        for (ISelectable *s : host->GetSelectablesOfSubItem(-1, target->GetSimulationId(), target->GetItemId(), -1))
            s->InvalidateDrawables();
    }
}
} // namespace

// An empty signature matches nothing; without that check, items that have no grid signature would
// all count as having the same grid.
QList<CItem *> ISimulation::FindItemsWithGridSignature(qint64 kind, const QByteArray &signature)
{
    QList<CItem *> found;
    if (signature.isEmpty())
        return found;
    for (CItem *item : GetItemsOfKind(kind)) {
        if (item->GetGridSignature() == signature)
            found.append(item);
    }
    return found;
}

// An unknown id gives an empty list, while an item without a grid signature gives a list of just
// itself.
QList<CItem *> ISimulation::FindItemsWithSameGrid(qint64 itemId)
{
    CItem *item = GetItem(itemId, -1);
    if (!item)
        return QList<CItem *>();
    const QByteArray signature = item->GetGridSignature();
    if (signature.isEmpty())
        return QList<CItem *>{item};
    return FindItemsWithGridSignature(item->GetKind(), signature);
}

QList<CItem *> ISimulation::FindItemsWithShapeSignature(qint64 kind, const QByteArray &signature, bool linkedOnly)
{
    QList<CItem *> found;
    if (signature.isEmpty())
        return found;
    for (CItem *item : GetItemsOfKind(kind)) {
        if (linkedOnly && !item->IsLinked())
            continue;
        if (item->GetShapeSignature() == signature)
            found.append(item);
    }
    return found;
}

// With linkedOnly, an unlinked item is answered with itself alone, even when linked items share
// its shape. Callers therefore test for a group size of at least 2 before they treat the result as
// a group.
QList<CItem *> ISimulation::FindItemsWithSameShape(qint64 itemId, bool linkedOnly)
{
    CItem *item = GetItem(itemId, -1);
    if (!item)
        return QList<CItem *>();
    const QByteArray signature = item->GetShapeSignature();
    if ((linkedOnly && !item->IsLinked()) || signature.isEmpty())
        return QList<CItem *>{item};
    return FindItemsWithShapeSignature(item->GetKind(), signature, linkedOnly);
}

// Compares each given item with the items of its kind and shape that are linked or also given.
// With A and B given and an unlinked C of the same shape, C may differ without breaking the
// agreement. Items with no shape signature or no extra data are passed over.
bool ISimulation::LinkedDataAgree(const QVector<qint64> &itemIds)
{
    const QList<CItem *> given = ItemsOf(*this, itemIds);
    for (CItem *item : given) {
        const QByteArray signature = item->GetShapeSignature();
        const QByteArray data = item->SaveExtraData();
        if (signature.isEmpty() || data.isEmpty())
            continue;
        const QList<CItem *> group = FindItemsWithShapeSignature(item->GetKind(), signature, false);
        if (group.size() < 2)
            continue;
        for (CItem *other : group) {
            if (other != item && (other->IsLinked() || given.contains(other)) && other->SaveExtraData() != data)
                return false;
        }
    }
    return true;
}

// Returns false only when the user declines to unify differing data, and then no flag has changed.
// Unlinking skips the comparison and never asks.
bool ISimulation::LinkItems(const QVector<qint64> &itemIds, bool link)
{
    if (link && !LinkedDataAgree(itemIds)) {
        const CItem *first = itemIds.isEmpty() ? nullptr : GetItem(itemIds.first(), -1);
        SPromptChoice choice;
        choice.title = QCoreApplication::translate("ISimulation", "Link Items: %1")
                           .arg(first ? first->GetNamePart(0) : QString());
        choice.label = QCoreApplication::translate(
            "ISimulation", "The data between the linked items must match. What would you like to do?");
        choice.items = QStringList{QCoreApplication::translate("ISimulation", "Cancel link"),
                                   QCoreApplication::translate("ISimulation", "Unify items to group"),
                                   QCoreApplication::translate("ISimulation", "Unify group to items")};
        choice.current = 0;
        choice.icon = QStringLiteral(":/Icons/linked_item.png");
        const SPromptChoiceAnswer answer = Prompt::Choice(this, choice);
        // Index 0 is the cancel entry, so it ends here just as a dismissed prompt does; 1 and 2
        // are the two directions of unification.
        if (!answer.accepted || (answer.index != 1 && answer.index != 2))
            return false;
        UnifyLinkedItems(itemIds, answer.index == 1);
    }
    // The flags are set only after the unification, which tells joining items from existing group
    // members by their still being unlinked.
    for (CItem *item : ItemsOf(*this, itemIds))
        item->SetLinked(link);
    return true;
}

// Makes the data of each joining item's shape group equal, taking it from the group when
// itemsToGroup is set and from the item otherwise. Members that are neither linked nor given keep
// their data.
void ISimulation::UnifyLinkedItems(const QVector<qint64> &itemIds, bool itemsToGroup)
{
    const QList<CItem *> given = ItemsOf(*this, itemIds);
    // The unlinked items are the ones joining a group. When every given item
    // is linked already (checking a loaded group), the first one stands for
    // them, so that the chosen unification still happens.
    QList<CItem *> joining;
    for (CItem *item : given) {
        if (!item->IsLinked())
            joining.append(item);
    }
    if (joining.isEmpty() && !given.isEmpty())
        joining.append(given.first());
    for (CItem *item : joining) {
        const QByteArray signature = item->GetShapeSignature();
        if (signature.isEmpty())
            continue;
        const QList<CItem *> group = FindItemsWithShapeSignature(item->GetKind(), signature, false);
        if (group.size() < 2)
            continue;
        // The item stays the source when the group has no linked member yet. So if A and B, both
        // unlinked, join with data 1 and 2, A's pass gives B data 1 and B's pass then finds
        // nothing to change: the first given item wins.
        const CItem *source = item;
        if (itemsToGroup) {
            for (const CItem *member : group) {
                if (member->IsLinked()) {
                    source = member;
                    break;
                }
            }
        }
        const QByteArray data = source->SaveExtraData();
        for (CItem *other : group) {
            if (other != source && (other->IsLinked() || given.contains(other)) && other->SaveExtraData() != data)
                TakeLinkedData(other, source);
        }
    }
}

// Pushes an edited item's data to the linked items of its kind and shape, without asking.
void ISimulation::PropagateLinkedData(qint64 itemId)
{
    // Only linked items follow an edit: an unlinked item of the same shape
    // keeps its own settings.
    const CItem *item = GetItem(itemId, -1);
    if (!item || !item->IsLinked())
        return;
    const QList<CItem *> group = FindItemsWithSameShape(itemId, true);
    if (group.size() < 2)
        return;
    const QByteArray data = item->SaveExtraData();
    if (data.isEmpty())
        return;
    for (CItem *other : group) {
        // Members that already hold the same bytes are left alone, which spares them the
        // rebuilding of their selectables.
        if (other != item && other->SaveExtraData() != data)
            TakeLinkedData(other, item);
    }
}

// Runs the linked ones among the items through LinkItems again, which asks only if their data
// differ. If the user cancels, all of them lose their link, so no linked group is left with
// differing data. With no linked item the empty list agrees at once and nothing is asked.
void ISimulation::VerifyLinkedItems(const QVector<qint64> &itemIds)
{
    QVector<qint64> linked;
    for (const CItem *item : ItemsOf(*this, itemIds)) {
        if (item->IsLinked())
            linked.append(item->GetItemId());
    }
    if (LinkItems(linked, true))
        return;
    for (CItem *item : ItemsOf(*this, linked))
        item->SetLinked(false);
}

void ISimulation::CheckAllLinkedGroups()
{
    QSet<const CItem *> seen;
    // The loop walks a copy of the list because prompts and data loads run inside it.
    const QList<CItem *> items = m_items;
    for (const CItem *item : items) {
        if (seen.contains(item))
            continue;
        const QList<CItem *> group = FindItemsWithSameShape(item->GetItemId(), true);
        QVector<qint64> ids;
        for (const CItem *member : group) {
            // Marking every member keeps a group from being checked, and the user from being
            // asked, once per member.
            seen.insert(member);
            ids.append(member->GetItemId());
        }
        seen.insert(item);
        if (group.size() > 1)
            VerifyLinkedItems(ids);
    }
}

// The count passed in includes the item itself, so 3 occurrences read as 2 in the question. No is
// the default button, so data is overwritten only on a deliberate Yes.
SPromptMessage UnifyData::Question(const CItem &item, int occurrences)
{
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = QCoreApplication::translate("UnifyData", "Unify Data");
    question.text = QCoreApplication::translate("UnifyData",
                                                "Would you like to unify the data of '%1' with its %2 occurrence(s)?")
                        .arg(item.GetFullName())
                        .arg(occurrences - 1);
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    return question;
}

// Unlike PropagateLinkedData, this ignores the link flags: each listed item whose data differ is
// overwritten. The list may contain the item itself, which is skipped, and an item without extra
// data changes nothing.
void UnifyData::CopyToOccurrences(const CItem &item, const QList<CItem *> &occurrences)
{
    const QByteArray settings = item.SaveExtraData();
    if (settings.isEmpty())
        return;
    for (CItem *other : occurrences) {
        if (other != &item && other->SaveExtraData() != settings)
            TakeLinkedData(other, &item);
    }
}
