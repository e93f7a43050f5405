#pragma once
// CZoneNodeValues: the nodal velocity and hole flags of one structured zone
// as plain arrays that many trace jobs read at once. Solutions, formula-
// derived ones in particular, keep per-read state and cannot be read from
// several threads; this copy is filled from them a run of nodes at a time,
// under a lock, the first time a job reads a node of that run.

#include "core/geometry.h"

#include <QMutex>

#include <atomic>
#include <memory>

class IStructredSolution;

class CZoneNodeValues
{
public:
    // Consecutive flat nodes filled together.
    static constexpr qint64 kRun = 64;

    // The solutions are read at 1-based (i, j, k) over the nodes of a zone
    // of dimensions; a null component reads 0, a null hole field leaves
    // every node active. The solutions must outlive this object.
    CZoneNodeValues(IStructredSolution *u, IStructredSolution *v, IStructredSolution *w, IStructredSolution *hole,
                    const IVector3D &dimensions);
    CZoneNodeValues(const CZoneNodeValues &) = delete;
    CZoneNodeValues &operator=(const CZoneNodeValues &) = delete;

    // False when the arrays could not be allocated.
    bool IsValid() const { return m_velocity && m_active && m_slots; }

    // The (u, v, w) of the 0-based flat node i + ni * (j + nj * k), which
    // must lie in the zone.
    const double *Velocity(qint64 flat) { return &m_velocity[size_t(3 * Position(flat))]; }
    // Whether the node's hole value is 1.0 (a field node).
    bool IsActive(qint64 flat) { return m_active[size_t(Position(flat))] != 0; }

private:
    // Where the node's values are stored, its run filled first if need be.
    qint64 Position(qint64 flat)
    {
        const qint64 run = flat / kRun;
        const qint64 slot = m_slots[size_t(run)].load(std::memory_order_acquire);
        return (slot > 0 ? slot - 1 : Fill(run)) * kRun + flat % kRun;
    }
    // The run's slot, filled.
    qint64 Fill(qint64 run);
    qint64 Runs() const { return (m_count + kRun - 1) / kRun; }

    IStructredSolution *m_components[3];
    IStructredSolution *m_hole;
    qint64 m_ni, m_nj, m_count;
    // Runs are stored in slots in the order they are first read, so that
    // the pages written are packed rather than scattered over the zone; the
    // storage is left uninitialised, its untouched pages cost nothing.
    std::unique_ptr<double[]> m_velocity;
    std::unique_ptr<unsigned char[]> m_active;
    // Per run: its slot + 1 once filled (published with release), else 0.
    std::unique_ptr<std::atomic<qint64>[]> m_slots;
    qint64 m_used = 0;
    QMutex m_fill;
};
