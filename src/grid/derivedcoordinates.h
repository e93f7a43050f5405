#pragma once
// Whole coordinate arrays that a view grid builds from its own points, in
// float and double, each set tagged with the view state it was built for.

#include "core/geometry.h"

#include <QMap>
#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

// Arrays handed out stay valid until Release or destruction, whatever else
// happens meanwhile: a request in the other precision or for another state
// builds a set of its own and keeps the others, one set per state, so a
// thread that holds an array never sees it freed or refilled under it, and
// a view switching between a few states builds each of them once.
class CDerivedCoordinates
{
public:
    using PointSource = std::function<void(qint64 index, DVector3D &out)>;

    // The array of axis (0 x, 1 y, 2 z) for count points of the given
    // state; source gives point n. Null when count is not positive or the
    // requested axis cannot be allocated; a later axis that cannot be
    // allocated stays null.
    float *GetFloat(int axis, quint64 state, qint64 count, const PointSource &source);
    double *GetDouble(int axis, quint64 state, qint64 count, const PointSource &source);
    // Frees every array, current and superseded.
    void Release();

private:
    template<typename T>
    struct SSet
    {
        qint64 count = 0;
        std::shared_ptr<T> axes[3];
    };
    template<typename T>
    using SSets = QMap<quint64, SSet<T>>;
    template<typename T>
    T *Get(SSets<T> &sets, std::vector<std::shared_ptr<T>> &retired, int axis, quint64 state, qint64 count,
           const PointSource &source);

    QMutex m_mutex;
    SSets<float> m_float;
    SSets<double> m_double;
    // Arrays of a set that was rebuilt (another point count, or an axis
    // that could not be allocated before); kept until Release.
    std::vector<std::shared_ptr<float>> m_retiredFloat;
    std::vector<std::shared_ptr<double>> m_retiredDouble;
};
