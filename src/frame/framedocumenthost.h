#pragma once
// The frame's document host: what items and simulation documents ask of the
// managers above them, answered by the process-wide simulation, selectable,
// drawable and widget managers.

#include "core/documenthost.h"

#include <functional>

// Makes a registered item selectable (type mask, simulation, viewer, item).
using ItemSelectableFactory = std::function<ISelectable *(qint64, qint64, qint64, qint64)>;

class CFrameDocumentHost : public IDocumentHost
{
public:
    CFrameDocumentHost() = default;
    // Removes itself when it is still the installed host, so that nothing
    // reaches a destroyed host.
    ~CFrameDocumentHost() override;

    CFrameDocumentHost(const CFrameDocumentHost &) = delete;
    CFrameDocumentHost &operator=(const CFrameDocumentHost &) = delete;

    ISimulation *GetSimulation(qint64 simulationId) const override;
    QList<qint64> GetViewersOfSimulation(qint64 simulationId) const override;
    void EmitSimulationNameChanged(qint64 simulationId) override;
    ISolverProcess *GetProcess(qint64 simulationId) const override;

    QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask,
                                        bool maskResolved) const override;
    QList<ISelectable *> GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                 qint64 mask) const override;
    ISelectable *GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const override;
    void DeleteSelectable(ISelectable *selectable, bool destroy) override;
    void UpdateSelectable(ISelectable *selectable) override;

    // The item selectables live in a higher layer, which installs their
    // maker; without one no item selectable is made.
    void SetItemSelectableFactory(ItemSelectableFactory factory) { m_itemSelectableFactory = std::move(factory); }
    ISelectable *CreateItemSelectable(qint64 selectableType, qint64 simulationId, qint64 viewerId,
                                      qint64 itemId) override;

    QList<SDrawableUse> GetDrawablesUsingVariable(qint64 variableId) const override;
    void ReleaseDrawableVariable(qint64 drawableId, qint64 variableId) override;
    void InvalidateDrawable(qint64 drawableId) override;

    void UpdateViewer(qint64 viewerId, bool flag, bool updateControls) override;
    void UpdateUndoRedoActions() override;
    void SimulationChanged(qint64 simulationId) override;

private:
    ItemSelectableFactory m_itemSelectableFactory;
};
