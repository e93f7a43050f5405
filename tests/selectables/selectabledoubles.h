#pragma once
// Doubles for the selectable tests: a concrete selectable over the base, a
// drawable whose deletion can be watched, an item panel that counts its
// restylings, and a simulation whose item tree the test lays out.

#include "frame/drawablemanager.h"
#include "../core/plaindoubles.h"
#include "../frame/doubles/plaindrawable.h"
#include "core/item.h"
#include "frame/itempanel.h"
#include "selectables/selectable.h"

#include <QObject>

class CTestSelectable : public CSelectable
{
public:
    CTestSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow)
        : CSelectable(mask, simulationId, viewerId, itemId, registerNow)
    {
    }
    using CSelectable::AddOwnDrawable;

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
};

// Leaves the drawable manager and goes once control returns to the event
// loop when disposed of, as a real drawable does.
class CTrackedDrawable : public QObject, public CPlainDrawable
{
public:
    CTrackedDrawable(qint64 id, qint64 viewerId, qint64 simulationId) : CPlainDrawable(id, viewerId, simulationId) {}
    void Dispose() override
    {
        CDrawableManager::Instance()->RemoveDrawable(this);
        deleteLater();
    }
};

class CCountingPanel : public IItemPanel
{
public:
    void Reset() override {}
    void UpdateSelection() override {}
    void UpdateSelectable(ISelectable *) override { ++rowUpdates; }
    void UpdateRowFont(ISelectable *) override { ++fontUpdates; }
    void SlotSelectableCreated(ISelectable *) override {}
    void SlotSelectableDeleted(ISelectable *) override {}

    int rowUpdates = 0;
    int fontUpdates = 0;
};

// Items are added by id under a parent (-1 for none); the simulation's
// module makes none itself.
class CTreeSimulation : public CPlainSimulation
{
public:
    ~CTreeSimulation() override { DeleteAllItems(); }

    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    CItem *Add(qint64 itemId, qint64 parentId)
    {
        auto *item = new CItem;
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, -1);
        if (CItem *parent = GetItem(parentId, -1)) {
            parent->AddChild(itemId, true);
            item->SetParent(parentId, true);
        }
        return item;
    }
};
