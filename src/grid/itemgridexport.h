#pragma once
// Writes the grids of a simulation's items into one binary PLOT3D grid file,
// the export every module with structured items shares.

#include <QString>
#include <QVector>

// For each item in order its grid at the time (wholeItem: the item's whole
// grid, else its grid of inner id -1), handed to the grid writer in the
// format code; its result is the result. An item without a grid fails the
// export before anything is written (false, the item named in error and the
// debug log): leaving its block out would shift every later block onto the
// wrong item for a reader. Every grid fetched is handed back afterwards.
bool ExportItemGrids(qint64 simulationId, const QString &path, const QVector<qint64> &itemIds, int formatCode,
                     double time, bool wholeItem, QString *error = nullptr);
