#pragma once
// One undo step held open across events, as while a slider or a legend is
// dragged: opened on the press, closed on the release.

#include <QtGlobal>

// The simulation is found again by id when the step ends: one closed during
// the drag took its open step along. Destroying the holder ends the step.
class CHeldSimulationChange
{
public:
    CHeldSimulationChange() = default;
    ~CHeldSimulationChange();
    CHeldSimulationChange(const CHeldSimulationChange &) = delete;
    CHeldSimulationChange &operator=(const CHeldSimulationChange &) = delete;

    // Ends the step held before, then opens one of the simulation; nothing
    // is held for an id that is not open.
    void Begin(qint64 simulationId);
    void End();
    bool IsHeld() const { return m_simulationId != -1; }

private:
    qint64 m_simulationId = -1;
};
