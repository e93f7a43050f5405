#pragma once
// Whole coordinate arrays that a view grid builds from its own points, in
// float and double, each set tagged with the view state it was built for.

#include "core/geometry.h"

#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

// Arrays handed out stay valid until Release or destruction, whatever else
// happens meanwhile: a request in the other precision or for a changed
// state builds a new set and keeps the old one. So a thread that holds an
// array never sees it freed or refilled under it.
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
        quint64 state = 0;
        qint64 count = 0;
        std::unique_ptr<T[]> axes[3];
    };
    template<typename T>
    T *Get(SSet<T> &current, std::vector<std::unique_ptr<T[]>> &retired, int axis, quint64 state, qint64 count,
           const PointSource &source);

    QMutex m_mutex;
    SSet<float> m_float;
    SSet<double> m_double;
    std::vector<std::unique_ptr<float[]>> m_retiredFloat;
    std::vector<std::unique_ptr<double[]>> m_retiredDouble;
};
