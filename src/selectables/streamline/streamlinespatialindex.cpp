/*
 * Holds one cell index for a simulation and builds it on the global thread pool. The index object
 * is stored before its job starts, so a stored index may still be unfilled; whoever reads it first
 * goes through the ensure step, which waits for the job. That step also compares the stored index
 * with the simulation's present grid and falls back to building on the calling thread.
 */
#include "selectables/streamline/streamlinespatialindex.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/igrid.h"
#include "selectables/streamline/cellspatialindex.h"

#include <QThreadPool>
#include <QtConcurrent>

CStreamlineSpatialIndex::CStreamlineSpatialIndex(qint64 simulationId) : m_simulationId(simulationId) {}

CStreamlineSpatialIndex::~CStreamlineSpatialIndex()
{
    // The job captures this object and works on its index, so it must end before the members are
    // destroyed.
    WaitForBuild();
}

bool CStreamlineSpatialIndex::WaitForBuild()
{
    try {
        // Rethrows what the job threw; catching it here also keeps it from leaving the destructor.
        m_build.waitForFinished();
    } catch (...) {
        return false;
    }
    return true;
}

void CStreamlineSpatialIndex::StartSpatialIndexBuild()
{
    if (m_index)
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation)
        return;
    auto index = std::make_unique<SCellSpatialIndex>();
    if (!FindUnstructuredGridItem(*index, simulation, m_simulationId) || index->grid->GetCellCount() < 1)
        return;
    // Must precede the launch, because the job builds whatever this member holds.
    m_index = std::move(index);
    m_build = QtConcurrent::run(QThreadPool::globalInstance(), [this] { RebuildSpatialIndex(); });
}

void CStreamlineSpatialIndex::RebuildSpatialIndex()
{
    if (m_index)
        m_index->Build();
}

bool CStreamlineSpatialIndex::EnsureSpatialIndex()
{
    if (!WaitForBuild())
        return false;
    if (m_index) {
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
        if (!simulation)
            return false;
        // The temporary hands its grid back when it goes.
        SCellSpatialIndex current;
        const bool found = FindUnstructuredGridItem(current, simulation, m_simulationId);
        // Dropping the index lets the next call start a new build; with a matching one kept, that
        // call returns at once.
        if (!found || current.grid != m_index->grid || current.itemId != m_index->itemId)
            m_index.reset();
    }
    StartSpatialIndexBuild();
    if (!WaitForBuild())
        return false;
    if (m_index) {
        // No boxes means the build gave nothing usable, so one more attempt follows on this
        // thread.
        if (!m_index->cellBoxes.empty())
            return m_index->grid != nullptr;
        m_index.reset();
    }
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation)
        return false;
    auto index = std::make_unique<SCellSpatialIndex>();
    if (!FindUnstructuredGridItem(*index, simulation, m_simulationId))
        return false;
    index->Build();
    if (index->cellBoxes.empty())
        return false;
    m_index = std::move(index);
    return m_index->grid != nullptr;
}
