#pragma once
// Helpers of the solution value ranges: the unset pair, the test for it and
// the fast scans of stored values for their first smallest and largest value.

#include <QPointF>
#include <QtGlobal>

#include <limits>

class ISolution;

// The range of a solution that holds no value: (largest double, its negative).
inline QPointF UnsetSolutionRange()
{
    const double big = std::numeric_limits<double>::max();
    return QPointF(big, -big);
}

// Whether reads of the solution may run on several threads at once: not
// those of the derived kinds, which keep one scratch per object.
bool ReadsFromSeveralThreads(const ISolution *solution);

// Equal within a relative 1e-12, or within 1e-12 when either is 0.
bool RangeValuesEqual(double a, double b);
// Whether range equals the unset pair by RangeValuesEqual, minimum and
// maximum each, so that a pair that went through a text or a float copy
// still counts as unset.
bool IsUnsetSolutionRange(const QPointF &range);

// The first smallest and the first largest value of a scan in storage order
// (strict comparisons; NaN never replaces). A minimum that no value was
// taken for stays the largest double at index 0, a maximum its negative.
struct SValueExtremes
{
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    qint64 minimumAt = 0;
    qint64 maximumAt = 0;
};

// Extremes of floats, compared as the widened doubles.
SValueExtremes FindValueExtremes(const float *values, qint64 count);
// Extremes of doubles compared through their nearest floats: the extremes
// found are those floats, widened back.
SValueExtremes FindValueExtremesThroughFloat(const double *values, qint64 count);

// Extremes of value(0) .. value(count - 1) compared as they are.
template <typename Value>
SValueExtremes FindValueExtremes(qint64 count, Value value)
{
    SValueExtremes e;
    for (qint64 m = 0; m < count; ++m) {
        const double v = value(m);
        if (v < e.minimum) {
            e.minimum = v;
            e.minimumAt = m;
        }
        if (v > e.maximum) {
            e.maximum = v;
            e.maximumAt = m;
        }
    }
    return e;
}
