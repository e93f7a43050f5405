#pragma once
// The control colours of the predefined colormaps, from which their colour
// tables are resampled.

#include <QVector>

// One map's control points as three parallel channel lists (0 to 255 each),
// point 0 first.
struct SColormapPoints
{
    QVector<qint64> red;
    QVector<qint64> green;
    QVector<qint64> blue;

    int Count() const { return red.size(); }
    void Append(qint64 r, qint64 g, qint64 b);
};

// The control points of map index (0 to 17, the order of GetColormapNames);
// empty lists for any other index.
SColormapPoints GetColormapControlPoints(int index);
