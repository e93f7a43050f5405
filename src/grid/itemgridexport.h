#pragma once
// Writes the grids of a simulation's items into one binary PLOT3D grid file,
// the export every module with structured items shares.

#include <QString>
#include <QVector>

// For each item in order its grid at the time (wholeItem: the item's whole
// grid, else its grid of inner id -1); items without a grid are left out.
// The grids go to the grid writer in the format code; its result is the
// result. Every grid fetched is handed back afterwards.
bool ExportItemGrids(qint64 simulationId, const QString &path, const QVector<qint64> &itemIds, int formatCode,
                     double time, bool wholeItem);
