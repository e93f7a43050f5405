#pragma once
// Unstructured blocks keep no shape signature of their own yet: a test
// simulation of kind TSimulation in which every linked block shares the one
// grid file, as linked blocks of one grid do, so that the linked blocks of
// a kind form one link group.

#include "core/item.h"

#include <QList>

template<typename TSimulation>
class TUnsLinkedSimulation : public TSimulation
{
public:
    using TSimulation::TSimulation;

    QList<CItem *> FindItemsWithSameShape(qint64 itemId, bool linkedOnly) override
    {
        CItem *item = this->GetItem(itemId, -1);
        if (!item)
            return QList<CItem *>();
        if (!item->IsLinked() || !linkedOnly)
            return QList<CItem *>{item};
        QList<CItem *> group;
        for (CItem *other : this->GetItemsOfKind(item->GetKind())) {
            if (other->IsLinked())
                group.append(other);
        }
        return group;
    }
};
