/*
 * Ties an edit to a scope: the constructor opens a step and the destructor closes it, so an early
 * return closes it too. Both selection commands ask the simulation first, so a refusal opens no
 * step.
 */
#include "core/simulationchange.h"

#include "core/simulation.h"

CSimulationChange::CSimulationChange(ISimulation *simulation) : m_simulation(simulation)
{
    if (m_simulation)
        m_simulation->BeginChange();
}

CSimulationChange::~CSimulationChange()
{
    // False asks EndChange to keep the step, though it still drops one whose snapshot has not
    // changed.
    if (m_simulation)
        m_simulation->EndChange(false);
}

bool SimulationEdit::DeleteSelection(ISimulation *simulation, qint64 viewerId)
{
    if (!simulation || !simulation->CanDeleteSelection(viewerId))
        return false;
    const CSimulationChange change(simulation);
    simulation->DeleteSelection(viewerId);
    return true;
}

bool SimulationEdit::DuplicateSelection(ISimulation *simulation, qint64 viewerId)
{
    if (!simulation || !simulation->CanDuplicateSelection(viewerId))
        return false;
    const CSimulationChange change(simulation);
    simulation->DuplicateSelection(viewerId);
    return true;
}
