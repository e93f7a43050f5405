/*
 * Builds CUnsBlock items on request and keeps them in the simulation's item list, so block code
 * can be tested without a full module. CreateItem hands back an id, and Block finds the block
 * again by that id. The remaining overrides return fixed values such as false or an empty object,
 * or have empty bodies.
 */
#pragma once
// A simulation whose item factory makes unstructured blocks (kind 0) and
// nothing else; its other operations do nothing. Blocks get their grid from
// a file through RegisterGrid.

#include "core/simulation.h"
#include "modules/unstructured/unsblock.h"

class CUnsTestSimulation : public ISimulation
{
public:
    CUnsTestSimulation() : ISimulation(2) {}
    // Deleting here, not in the base destructor, means virtual calls made meanwhile still reach
    // this class's overrides.
    ~CUnsTestSimulation() override { DeleteAllItems(); }

    qint64 CreateItem(qint64 kind, qint64, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        if (kind != 0)
            return -1;
        auto *block = new CUnsBlock;
        // An itemId of -1 asks for the next free id; another value, say 7, is used as given.
        const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
        block->SetItemId(id);
        block->SetSecondaryKey(secondaryKey);
        block->SetSimulationId(GetSimulationId());
        // The ids are set before the block enters the list, and selectables are made only once it
        // is there.
        InsertItem(block, listIndex);
        if (createSelectables)
            block->CreateSelectables(-1);
        return id;
    }
    // Null when there is no such item or it is not a CUnsBlock.
    CUnsBlock *Block(qint64 itemId) const { return dynamic_cast<CUnsBlock *>(GetItem(itemId, -1)); }

    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    double GetModuleScale() const override { return 1.0; }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void SelectAdjacent(qint64) override {}
    void ActivateSelection(qint64) override {}
    void DeleteSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
    bool CanActivateSelection(qint64) override { return false; }
    bool CanDeleteSelection(qint64) override { return false; }
    bool CanDuplicateSelection(qint64) override { return false; }
    bool CanTransformSelection(qint64) override { return false; }
};
