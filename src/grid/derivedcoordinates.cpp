/*
 * Hands out whole x, y and z arrays of a view's points, filled together in one pass over the
 * source. A request is served from the current set if its state and count match; otherwise a new
 * set is filled without the lock and swapped in under it, and the old arrays move to the retired
 * list.
 */
#include "grid/derivedcoordinates.h"

#include <QMutexLocker>

#include <new>

template<typename T>
T *CDerivedCoordinates::Get(SSet<T> &current, std::vector<std::unique_ptr<T[]>> &retired, int axis, quint64 state,
                            qint64 count, const PointSource &source)
{
    if (axis < 0 || axis > 2 || count <= 0)
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // An axis left null by a failed allocation counts as a miss, so asking for it builds all
        // three again.
        if (current.axes[axis] && current.state == state && current.count == count)
            return current.axes[axis].get();
    }

    // Built outside the lock: reading the points may load the grid below
    // through the memory manager.
    SSet<T> fresh;
    fresh.state = state;
    fresh.count = count;
    for (int n = 0; n < 3; ++n) {
        // The requested axis takes memory first: for axis 2 the order is 2, 0, 1.
        const int a = (axis + n) % 3;
        fresh.axes[a].reset(new (std::nothrow) T[size_t(count)]);
        if (!fresh.axes[a] && a == axis)
            return nullptr;
    }
    T *x = fresh.axes[0].get();
    T *y = fresh.axes[1].get();
    T *z = fresh.axes[2].get();
    DVector3D p;
    for (qint64 n = 0; n < count; ++n) {
        p = DVector3D();
        source(n, p);
        if (x)
            x[n] = T(p.x);
        if (y)
            y[n] = T(p.y);
        if (z)
            z[n] = T(p.z);
    }

    QMutexLocker lock(&m_mutex);
    if (current.axes[axis] && current.state == state && current.count == count)
        return current.axes[axis].get(); // another thread was quicker; ours was never handed out
    // Callers may still hold these pointers; without the move, the assignment below would free
    // them.
    for (auto &old : current.axes) {
        if (old)
            retired.push_back(std::move(old));
    }
    current = std::move(fresh);
    return current.axes[axis].get();
}

float *CDerivedCoordinates::GetFloat(int axis, quint64 state, qint64 count, const PointSource &source)
{
    return Get(m_float, m_retiredFloat, axis, state, count, source);
}

double *CDerivedCoordinates::GetDouble(int axis, quint64 state, qint64 count, const PointSource &source)
{
    return Get(m_double, m_retiredDouble, axis, state, count, source);
}

void CDerivedCoordinates::Release()
{
    QMutexLocker lock(&m_mutex);
    m_float = SSet<float>();
    m_double = SSet<double>();
    m_retiredFloat.clear();
    m_retiredDouble.clear();
}
