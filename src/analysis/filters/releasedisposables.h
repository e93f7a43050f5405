#pragma once
// ReleaseDisposables: the grids and solutions one computation fetches,
// handed back to their managers when the computation leaves its scope,
// whichever way it leaves.

#include "core/services/memoryitem.h"

#include <QVector>

class ReleaseDisposables
{
public:
    ReleaseDisposables() = default;
    ~ReleaseDisposables() { DisposeAll(m_items); }
    ReleaseDisposables(const ReleaseDisposables &) = delete;
    ReleaseDisposables &operator=(const ReleaseDisposables &) = delete;

    // Null is kept out.
    void Add(IDisposable *item)
    {
        if (item)
            m_items.append(item);
    }
    const QVector<IDisposable *> &Items() const { return m_items; }

private:
    QVector<IDisposable *> m_items;
};
