#pragma once
// The distance along a line of sample points.

#include "core/geometry.h"

#include <QVector>

// The running length of the straight steps from point to point, restarting
// at 0 wherever the key changes (keys empty: one line). Empty when there are
// no points or when the keys are given but not one per point.
QVector<double> ComputeArcLengths(const QVector<DVector3D> &points, const QVector<qint64> &keys);
