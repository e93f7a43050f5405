#pragma once
// One undo step of a simulation around an edit made from the user interface,
// and the selection commands that every road (menu, toolbar, the Delete key
// of the item panel and of a 3-D view) runs as such a step.

#include <QtGlobal>

class ISimulation;

// One undo step of a simulation for the scope's life; a null simulation
// makes it do nothing, so an edit is then written without a step. Steps
// nest: only the outermost records.
class CSimulationChange
{
public:
    explicit CSimulationChange(ISimulation *simulation);
    ~CSimulationChange();
    CSimulationChange(const CSimulationChange &) = delete;
    CSimulationChange &operator=(const CSimulationChange &) = delete;

private:
    ISimulation *m_simulation;
};

namespace SimulationEdit
{
// Deletes (duplicates) the viewer's selection as one undo step; false, with
// nothing done, without a simulation or when it refuses the selection. The
// simulation asks its own questions.
bool DeleteSelection(ISimulation *simulation, qint64 viewerId);
bool DuplicateSelection(ISimulation *simulation, qint64 viewerId);
} // namespace SimulationEdit
