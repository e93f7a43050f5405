#pragma once
// CStreamlineSpatialIndex: the cell index a streamline selectable keeps of
// its simulation's first unstructured zone, built in the background when the
// selectable is made and confirmed (or rebuilt) before each computation.

#include <QFuture>

#include <memory>

struct SCellSpatialIndex;

class CStreamlineSpatialIndex
{
public:
    explicit CStreamlineSpatialIndex(qint64 simulationId);
    // Waits for a running build.
    ~CStreamlineSpatialIndex();

    CStreamlineSpatialIndex(const CStreamlineSpatialIndex &) = delete;
    CStreamlineSpatialIndex &operator=(const CStreamlineSpatialIndex &) = delete;

    // Starts building an index of the first unstructured zone on the global
    // pool, unless there is one already or the simulation is gone.
    void StartSpatialIndexBuild();
    // Builds the index held, if any (the background job's body).
    void RebuildSpatialIndex();
    // Waits for the build, replaces an index of another grid or item, drops
    // one without boxes; whether a usable index is held.
    bool EnsureSpatialIndex();
    // Null when there is none; read only once EnsureSpatialIndex said true.
    const SCellSpatialIndex *GetIndex() const { return m_index.get(); }

private:
    // False when waiting raised an exception.
    bool WaitForBuild();

    qint64 m_simulationId;
    std::unique_ptr<SCellSpatialIndex> m_index;
    QFuture<void> m_build;
};
