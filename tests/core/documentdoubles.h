/*
 * Lets document host code run against an in-memory host whose answers come from maps and whose
 * notifications are kept in lists. The host owns the selectables, which link to each other by
 * plain pointers, so deletion has to go through it to clear those links. The test simulation makes
 * probe items, which give out recognisable display states and record what is loaded into them or
 * told to them. Simulations and processes belong to the test, and the host only points at them.
 */
#pragma once
// Test doubles of the managers, selectables and solver process behind the
// document host, and a small simulation whose factory makes plain items.

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "hexfixture.h"
#include "plaindoubles.h"

#include <QMap>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

// Parent and children hold each other by plain pointer, and SetParent and AddChild keep both sides
// in step. The casts assume that every linked selectable is a CFakeSelectable; any other type here
// would be undefined behaviour.
class CFakeSelectable : public CPlainSelectable
{
public:
    CFakeSelectable(qint64 id, qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId)
        : CPlainSelectable(id, simulationId, viewerId, itemId, mask)
    {
    }

    void SetSelected(bool selected) override { m_selected = selected; }
    bool IsSelected() const override { return m_selected; }
    ISelectable *GetParent() const override { return m_parent; }
    // Moves between the parents' child lists, as the real ones do.
    void SetParent(ISelectable *parent, bool) override
    {
        // Without this return, setting the same parent again would take the child out and append
        // it at the end, changing the order.
        if (parent == m_parent)
            return;
        if (auto *old = static_cast<CFakeSelectable *>(m_parent))
            old->m_children.removeAll(this);
        // Set before AddChild, which then finds the parent already right and only appends the
        // child. A null parent just detaches.
        m_parent = parent;
        if (parent)
            parent->AddChild(this, false);
    }
    // Adopts the child, as the real ones do.
    void AddChild(ISelectable *child, bool) override
    {
        // Adding the same child twice leaves one entry.
        if (!m_children.contains(child))
            m_children.append(child);
        auto *c = static_cast<CFakeSelectable *>(child);
        // Reached when AddChild is called directly: if c belongs to A and B adopts it, A loses c
        // from its list before c points to B.
        if (c->m_parent != this) {
            if (auto *old = static_cast<CFakeSelectable *>(c->m_parent))
                old->m_children.removeAll(child);
            c->m_parent = this;
        }
    }
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    void SetDisplayType(int displayType, bool) override { m_displayType = displayType; }

    bool m_selected = false;
    ISelectable *m_parent = nullptr;
    QList<ISelectable *> m_children;
    int m_displayType = -1;
    // Set by CFakeHost::Add alone. CloneForViewer uses it unchecked, so a selectable made directly
    // cannot be cloned.
    class CFakeHost *m_host = nullptr;
};

// The test sets the state; Kill puts it to 0 and counts, so a second kill shows even though the
// state no longer changes.
class CFakeProcess : public ISolverProcess
{
public:
    int GetProcessState() const override { return m_state; }
    void Kill() override
    {
        ++m_kills;
        m_state = 0;
    }
    int m_state = 0;
    int m_kills = 0;
};

class CFakeHost : public CInstalledHost
{
public:

    ISimulation *GetSimulation(qint64 simulationId) const override { return m_simulations.value(simulationId); }
    QList<qint64> GetViewersOfSimulation(qint64 simulationId) const override
    {
        // A copy is sorted, so callers get ascending ids while the map keeps the order the test
        // gave.
        QList<qint64> viewers = m_viewers.value(simulationId);
        std::sort(viewers.begin(), viewers.end());
        return viewers;
    }
    void EmitSimulationNameChanged(qint64 simulationId) override { m_nameChanges.append(simulationId); }
    ISolverProcess *GetProcess(qint64 simulationId) const override { return m_processes.value(simulationId); }

    QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask, bool) const override
    {
        QList<ISelectable *> list;
        for (const auto &s : m_selectables) {
            // A viewer or mask of -1 matches any; the simulation id has no such value. Otherwise
            // all bits of the selectable's mask must lie within the one asked for: mask 6 finds
            // selectables of 2, 4 and 6, but not 1 or 3.
            if ((viewerId == -1 || s->m_viewerId == viewerId) && s->m_simulationId == simulationId &&
                (mask == -1 || (s->m_mask & mask) == s->m_mask))
                list.append(s.get());
        }
        return list;
    }
    QList<ISelectable *> GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                 qint64 mask) const override
    {
        QList<ISelectable *> list;
        // Takes the viewer and mask rules, with their -1, from GetSelectables and narrows the
        // result to one item.
        for (ISelectable *s : GetSelectables(viewerId, simulationId, mask, false)) {
            if (s->GetItemId() == itemId)
                list.append(s);
        }
        return list;
    }
    ISelectable *GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const override
    {
        return FindSelectable(m_selectables, viewerId, simulationId, selectableId);
    }
    void DeleteSelectable(ISelectable *selectable, bool) override
    {
        // The id is noted first, because the erase below destroys the selectable and the caller's
        // pointer with it.
        m_deleted.append(selectable->GetSelectableId());
        for (const auto &s : m_selectables) {
            // Links from the remaining selectables are cleared before the erase, or they would
            // dangle. The children are not deleted with their parent; they stay in the host
            // without one.
            if (s->m_parent == selectable)
                s->m_parent = nullptr;
            s->m_children.removeAll(selectable);
        }
        m_selectables.erase(std::remove_if(m_selectables.begin(), m_selectables.end(),
                                           [selectable](const std::unique_ptr<CFakeSelectable> &s) {
                                               return s.get() == selectable;
                                           }),
                            m_selectables.end());
    }
    void UpdateSelectable(ISelectable *selectable) override { m_updated.append(selectable->GetSelectableId()); }
    ISelectable *CreateItemSelectable(qint64 type, qint64 simulationId, qint64 viewerId, qint64 itemId) override
    {
        // The type serves as the selectable's mask, so it is what later mask queries compare.
        return Add(type, simulationId, viewerId, itemId);
    }
    void UpdateViewer(qint64 viewerId, bool, bool updateControls) override
    {
        m_viewerUpdates.append(viewerId);
        Q_UNUSED(updateControls)
    }

    CFakeSelectable *Add(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId)
    {
        // Ids start at 0 and only rise, so a deleted selectable's id is not given out again.
        // Separate allocations keep earlier pointers valid when the vector grows.
        m_selectables.push_back(std::make_unique<CFakeSelectable>(m_nextId++, mask, simulationId, viewerId, itemId));
        m_selectables.back()->m_host = this;
        return m_selectables.back().get();
    }
    int SelectableCount() const { return static_cast<int>(m_selectables.size()); }

    QMap<qint64, ISimulation *> m_simulations;
    QMap<qint64, QList<qint64>> m_viewers;
    QMap<qint64, ISolverProcess *> m_processes;
    QList<qint64> m_nameChanges;
    QList<qint64> m_deleted;
    QList<qint64> m_updated;
    QList<qint64> m_viewerUpdates;
    std::vector<std::unique_ptr<CFakeSelectable>> m_selectables;
    qint64 m_nextId = 0;
};

inline ISelectable *CFakeSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // Defined down here because it needs the complete CFakeHost. The copy is a new selectable in
    // the same host, with its own id; parent, children, selected flag and display type start at
    // their defaults.
    CFakeSelectable *copy = m_host->Add(m_mask, m_simulationId, viewerId, itemId);
    copy->m_main = m_main;
    return copy;
}

// An item whose display state and shape signature are given by the test, and
// that records what its dependencies tell it.
class CProbeItem : public CItem
{
public:
    QByteArray SaveDisplayState(qint64 viewerId) const override
    {
        // Names both item and viewer, such as "state of 3 in 7", so a test can tell whose state
        // ended up where.
        return QByteArray("state of ") + QByteArray::number(GetItemId()) + " in " + QByteArray::number(viewerId);
    }
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override
    {
        // A second load for the same viewer replaces the first, and the version kept is that of
        // the latest load for any viewer.
        m_loadedStates.insert(viewerId, bytes);
        m_loadedVersion = version;
        return true;
    }
    QByteArray GetShapeSignature() override
    {
        // Empty means that no signature was set, so the item falls back to CItem's; an empty
        // signature cannot be forced this way.
        return m_fixedSignature.isEmpty() ? CItem::GetShapeSignature() : m_fixedSignature;
    }
    void OnDependedItemChanged(qint64 itemId, qint32 code) override { m_heard.append(qMakePair(itemId, code)); }
    void FlipGridAxis(int axis) override { m_flips.append(axis); }

    QMap<qint64, QByteArray> m_loadedStates;
    double m_loadedVersion = 0.0;
    QByteArray m_fixedSignature;
    QList<QPair<qint64, qint32>> m_heard;
    QList<int> m_flips;
};

// Kinds 0 to 9 are known; kind 9 refuses to be made, as a factory may.
class CTestSimulation : public CPlainSimulation
{
public:
    explicit CTestSimulation(qint64 moduleId = 0) : CPlainSimulation(moduleId) {}
    // Deletes the items while this object is still a full CTestSimulation, before the base
    // destructor runs.
    ~CTestSimulation() override { DeleteAllItems(); }

    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        // Kinds outside 0 to 8 give -1 with nothing made or inserted, so the item count stays as
        // it was.
        if (kind < 0 || kind > 8)
            return -1;
        auto *item = new CProbeItem;
        item->SetKind(kind);
        item->SetSubKind(subKind);
        // With -1 the simulation gives the next id; any other value is taken as it is, without a
        // check here that it is free.
        item->SetItemId(itemId == -1 ? GetNextItemId() : itemId);
        item->SetSecondaryKey(secondaryKey);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, listIndex);
        // Comes last, when the item has its ids and is already in the simulation.
        if (createSelectables)
            item->CreateSelectables(-1);
        return item->GetItemId();
    }
    // Also null when the item found is not a CProbeItem.
    CProbeItem *Probe(qint64 itemId, qint64 key = -1) const { return dynamic_cast<CProbeItem *>(GetItem(itemId, key)); }
    // An index outside the list gives null instead of failing.
    CItem *ItemAt(int index) const { return GetItemsOfKind(-1).value(index); }

};

// Reads a fixture of hex digits below the item data folder.
inline QByteArray ReadItemHexFixture(const QString &name)
{
    return ReadHexFile(QStringLiteral(VORNA_TEST_DATA_DIR "/item/") + name);
}
