/*
 * Sums the straight steps between neighbouring points into a running distance; points at x = 0, 3,
 * 7, 8 with keys 1, 1, 2, 2 give 0, 3, 0, 1.
 */
#include "analysis/filters/arclengths.h"

QVector<double> ComputeArcLengths(const QVector<DVector3D> &points, const QVector<qint64> &keys)
{
    const int n = points.size();
    if (n == 0 || (!keys.isEmpty() && keys.size() != n))
        return QVector<double>();
    QVector<double> lengths(n, 0.0);
    double running = 0.0;
    for (int p = 1; p < n; ++p) {
        if (!keys.isEmpty() && keys.at(p) != keys.at(p - 1)) {
            running = 0.0;
        } else {
            running += (points.at(p) - points.at(p - 1)).Length();
        }
        lengths[p] = running;
    }
    return lengths;
}
