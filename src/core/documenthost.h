#pragma once
// The calls that items and simulation documents make into the managers above
// them (simulations, selectables, windows) and the solver process they run.
// The frame installs one host; tests install a double.

#include <QList>
#include <QtGlobal>

class ISelectable;
class ISimulation;

// A drawable that shows a variable, and the viewer it is shown in.
struct SDrawableUse
{
    qint64 drawableId = -1;
    qint64 viewerId = -1;
};

// One simulation's solver process.
class ISolverProcess
{
public:
    virtual ~ISolverProcess() = default;
    // 0 not running, 1 starting, 2 running.
    virtual int GetProcessState() const = 0;
    virtual void Kill() = 0;
};

class IDocumentHost
{
public:
    virtual ~IDocumentHost() = default;

    // Simulation manager.
    // The open simulation with the id, null when none.
    virtual ISimulation *GetSimulation(qint64 simulationId) const = 0;
    // Every viewer showing the simulation, ascending.
    virtual QList<qint64> GetViewersOfSimulation(qint64 simulationId) const = 0;
    // Emits the manager's name-changed signal for the simulation.
    virtual void EmitSimulationNameChanged(qint64 simulationId) = 0;
    // The process kept for the simulation, null when the id is not open.
    virtual ISolverProcess *GetProcess(qint64 simulationId) const = 0;

    // Selectable manager. Viewer -1 concatenates over the viewers; mask -1 is
    // every selectable, -2 the module's default mask.
    virtual QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask,
                                                bool maskResolved) const = 0;
    virtual QList<ISelectable *> GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId,
                                                         qint64 mask) const = 0;
    virtual ISelectable *GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const = 0;
    virtual void DeleteSelectable(ISelectable *selectable, bool destroy) = 0;
    virtual void UpdateSelectable(ISelectable *selectable) = 0;

    // Selectables layer: a new item selectable, registered with the
    // selectable manager; null when none can be made.
    virtual ISelectable *CreateItemSelectable(qint64 selectableType, qint64 simulationId, qint64 viewerId,
                                              qint64 itemId) = 0;

    // Drawable manager. The drawables whose scalar or vector variable is the
    // id, viewer by viewer; none without drawables.
    virtual QList<SDrawableUse> GetDrawablesUsingVariable(qint64 variableId) const
    {
        Q_UNUSED(variableId)
        return {};
    }
    // Sets each of the drawable's scalar, vector and threshold variables that
    // is the variable id to -1.
    virtual void ReleaseDrawableVariable(qint64 drawableId, qint64 variableId)
    {
        Q_UNUSED(drawableId)
        Q_UNUSED(variableId)
    }
    // Marks all of the drawable's prepared data out of date.
    virtual void InvalidateDrawable(qint64 drawableId) { Q_UNUSED(drawableId) }

    // Widget manager: redraws the viewer's panes (-1 = all).
    virtual void UpdateViewer(qint64 viewerId, bool flag, bool updateControls) = 0;
    // Main window: enables Undo and Redo for the current simulation.
    virtual void UpdateUndoRedoActions() {}
    // Main window: a change of the simulation became an undo step; the open
    // docks show the record again.
    virtual void SimulationChanged(qint64 simulationId) { Q_UNUSED(simulationId) }
};

namespace DocumentHost
{
// Installs the host (not owned; null removes it) and returns the previous one.
IDocumentHost *Install(IDocumentHost *host);
// The installed host or null; without one, items find no simulation, no
// viewer and no selectable.
IDocumentHost *Get();
} // namespace DocumentHost
