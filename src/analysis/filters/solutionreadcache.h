#pragma once
// The solutions one read of filter values fetches: each (variable, item,
// time) once, handed back to the solution manager when the read ends.

#include "analysis/filters/releasedisposables.h"

#include <QHash>
#include <QVector>

#include <cstring>
#include <tuple>

class ISolution;

class CSolutionReadCache
{
public:
    explicit CSolutionReadCache(qint64 simulationId) : m_simulationId(simulationId) {}
    CSolutionReadCache(const CSolutionReadCache &) = delete;
    CSolutionReadCache &operator=(const CSolutionReadCache &) = delete;

    // The solution of the variable on the item at time over the whole item;
    // null when there is none.
    ISolution *Get(qint64 variableId, qint64 itemId, double time);

private:
    struct SKey
    {
        qint64 variableId;
        qint64 itemId;
        quint64 timeBits;
        bool operator==(const SKey &o) const
        {
            return variableId == o.variableId && itemId == o.itemId && timeBits == o.timeBits;
        }
    };
    friend uint qHash(const SKey &key, uint seed)
    {
        return ::qHash(key.timeBits, ::qHash(key.itemId, ::qHash(key.variableId, seed)));
    }

    qint64 m_simulationId;
    QHash<SKey, ISolution *> m_solutions;
    ReleaseDisposables m_held;
};
