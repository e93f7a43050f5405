#pragma once
// A small simulation with a two-kind item factory and a document host that
// records what the simulation asks of the managers, for the persistence,
// undo and link-group tests.

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "plaindoubles.h"

#include <QMap>
#include <QSet>

#include <memory>
#include <vector>

// Linked data is the record's "Link.Data"; the signatures come from "Shape"
// and "Grid", so a test sets the groups it needs.
class CUndoTestItem : public CItem
{
public:
    // Like an item between two others, one with a "DependsOn" id leaves that
    // item's list of dependents when it goes.
    ~CUndoTestItem() override
    {
        const qint64 dependsOn = GetInt64(QStringLiteral("DependsOn"), -1);
        ISimulation *simulation = dependsOn == -1 ? nullptr : FindSimulation();
        if (CItem *item = simulation ? simulation->GetItem(dependsOn, -1) : nullptr)
            item->RemoveDependedItem(GetItemId());
    }
    // Stands for a kind whose own part of the bytes is bad: the base part
    // loads, then the load fails when the loaded record carries "RefuseLoad".
    bool Load(const QByteArray &bytes, double version) override
    {
        return CItem::Load(bytes, version) && !GetBool(QStringLiteral("RefuseLoad"), false);
    }
    QByteArray SaveExtraData() const override { return GetString(QStringLiteral("Link.Data"), QString()).toUtf8(); }
    bool LoadExtraData(const CItem *source) override
    {
        SetString(QStringLiteral("Link.Data"), QString::fromUtf8(source->SaveExtraData()), QString());
        return true;
    }
    QByteArray GetShapeSignature() override { return GetString(QStringLiteral("Shape"), QString()).toUtf8(); }
    QByteArray GetGridSignature() override { return GetString(QStringLiteral("Grid"), QString()).toUtf8(); }
};

class CUndoTestSimulation : public CPlainSimulation
{
public:
    CUndoTestSimulation() = default;
    ~CUndoTestSimulation() override { DeleteAllItems(); }

    // Kinds 1 and 2, sub-kinds 0 and 1; anything else is unknown.
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        ++m_factoryCalls;
        if ((kind != 1 && kind != 2) || (subKind != 0 && subKind != 1))
            return -1;
        auto *item = new CUndoTestItem;
        const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
        item->SetItemId(id);
        item->SetSecondaryKey(secondaryKey);
        item->SetKind(kind);
        item->SetSubKind(subKind);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, listIndex);
        if (createSelectables)
            item->CreateSelectables(-1);
        return id;
    }

    // The display state of a viewer is whatever was last written to it;
    // "refuse" is refused.
    QByteArray WriteDisplayState(qint64 viewerId) override { return m_display.value(viewerId); }
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double) override
    {
        if (bytes == "refuse")
            return false;
        m_display[viewerId] = bytes;
        return true;
    }

    // A new item of the kind with a "Value" and returns its id.
    qint64 Add(qint64 kind, const QString &value, qint64 itemId = -1, qint64 key = 0)
    {
        const qint64 id = CreateItem(kind, 0, false, -1, itemId, key);
        if (id != -1)
            GetItem(id, key)->SetString(QStringLiteral("Value"), value, QString());
        return id;
    }
    // True when no two items share an id and a key.
    bool IdentitiesUnique() const
    {
        QSet<QPair<qint64, qint64>> seen;
        for (const CItem *item : GetItemsOfKind(-1)) {
            if (seen.contains(qMakePair(item->GetItemId(), item->GetSecondaryKey())))
                return false;
            seen.insert(qMakePair(item->GetItemId(), item->GetSecondaryKey()));
        }
        return true;
    }

    QMap<qint64, QByteArray> m_display;
    int m_factoryCalls = 0;
};

class CUndoTestSelectable : public CPlainSelectable
{
public:
    CUndoTestSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId)
        : CPlainSelectable(id, simulationId, viewerId, itemId, 0)
    {
    }
};

class CUndoTestHost : public CInstalledHost
{
public:

    void Show(ISimulation *simulation, const QList<qint64> &viewers)
    {
        m_simulations[simulation->GetSimulationId()] = simulation;
        m_viewers[simulation->GetSimulationId()] = viewers;
    }

    ISimulation *GetSimulation(qint64 simulationId) const override { return m_simulations.value(simulationId); }
    QList<qint64> GetViewersOfSimulation(qint64 simulationId) const override { return m_viewers.value(simulationId); }
    void EmitSimulationNameChanged(qint64) override {}
    ISolverProcess *GetProcess(qint64) const override { return nullptr; }
    QList<ISelectable *> GetSelectables(qint64, qint64, qint64, bool) const override { return {}; }
    QList<ISelectable *> GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                 qint64) const override
    {
        QList<ISelectable *> found;
        for (const auto &s : m_selectables) {
            if ((viewerId == -1 || s->m_viewerId == viewerId) && s->m_simulationId == simulationId
                && s->m_itemId == itemId)
                found.append(s.get());
        }
        return found;
    }
    ISelectable *GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const override
    {
        return FindSelectable(m_selectables, viewerId, simulationId, selectableId);
    }
    void DeleteSelectable(ISelectable *selectable, bool) override
    {
        for (auto it = m_selectables.begin(); it != m_selectables.end(); ++it) {
            if (it->get() == selectable) {
                m_selectables.erase(it);
                return;
            }
        }
    }
    void UpdateSelectable(ISelectable *) override {}
    ISelectable *CreateItemSelectable(qint64, qint64 simulationId, qint64 viewerId, qint64 itemId) override
    {
        m_selectables.push_back(std::make_unique<CUndoTestSelectable>(++m_lastSelectableId, simulationId, viewerId, itemId));
        return m_selectables.back().get();
    }
    void UpdateViewer(qint64 viewerId, bool, bool) override { m_redrawnViewers.append(viewerId); }
    void UpdateUndoRedoActions() override { ++m_undoRedoUpdates; }

    // Drawable rebuilds over the item's selectables.
    int RefreshCount(qint64 simulationId, qint64 itemId) const
    {
        int count = 0;
        for (const auto &s : m_selectables) {
            if (s->m_simulationId == simulationId && s->m_itemId == itemId)
                count += s->m_refreshCount;
        }
        return count;
    }

    int m_undoRedoUpdates = 0;
    // The viewers asked to repaint, in order.
    QList<qint64> m_redrawnViewers;

private:
    QMap<qint64, ISimulation *> m_simulations;
    QMap<qint64, QList<qint64>> m_viewers;
    std::vector<std::unique_ptr<CUndoTestSelectable>> m_selectables;
    qint64 m_lastSelectableId = 0;
};
