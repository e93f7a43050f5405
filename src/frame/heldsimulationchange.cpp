/*
 * Pairs BeginChange with a later EndChange on the same simulation, keeping only its id in between.
 */
#include "frame/heldsimulationchange.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"

CHeldSimulationChange::~CHeldSimulationChange()
{
    End();
}

void CHeldSimulationChange::Begin(qint64 simulationId)
{
    End();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return;
    simulation->BeginChange();
    m_simulationId = simulationId;
}

void CHeldSimulationChange::End()
{
    if (m_simulationId == -1)
        return;
    const qint64 simulationId = m_simulationId;
    // Cleared before EndChange runs, so that a nested call to End finds nothing held and cannot
    // close the step twice.
    m_simulationId = -1;
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId))
        simulation->EndChange(false);
}
