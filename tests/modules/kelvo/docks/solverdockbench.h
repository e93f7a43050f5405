#pragma once
// A Kelvo simulation shown in one viewer and a solver dock (or a test
// subclass of it) not yet pointed at it, for the life of a test case.

#include "../kelvofixture.h"
#include "../kelvotestsimulation.h"

#include "modules/kelvo/docks/solverdatadock.h"

#include <memory>

namespace KelvoFixture
{
template <class Dock>
class CSolverDockBench
{
public:
    explicit CSolverDockBench(qint64 viewerId)
        : m_environment(std::make_unique<CEnvironment>(false)), m_simulation(new CTestKelvoSimulation),
          m_shown(std::make_unique<CShown>(m_simulation, QList<qint64>{viewerId})), m_dock(std::make_unique<Dock>())
    {
    }
    ~CSolverDockBench()
    {
        m_dock.reset();
        m_shown.reset();
    }
    CSolverDockBench(const CSolverDockBench &) = delete;
    CSolverDockBench &operator=(const CSolverDockBench &) = delete;

    Dock &GetDock() { return *m_dock; }
    CTestKelvoSimulation &GetSimulation() { return *m_simulation; }
    // Points the dock at the simulation.
    void Point() { m_dock->SetSimulation(m_shown->SimulationId()); }

private:
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<Dock> m_dock;
};
} // namespace KelvoFixture
