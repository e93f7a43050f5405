#pragma once
// Choosing blocks of a grid file in the list dialog.

#include "core/geometry.h"

#include <QString>
#include <QVector>

// The blocks of a grid file the user picks to import, as 0-based indices in
// the order the list reports them, every block offered and selected at
// first. Empty for an empty name, a file without blocks ("Grid File Error"),
// a cancelled or empty pick, and picked blocks of differing dimensionality
// ("Dimensionality Mismatch").
QVector<qint64> SelectGridsToImport(const QString &gridFileName);

// The block of a grid file with the wanted size, any block for (0, 0, 0), as
// a 0-based index: the only such block without asking, else the one the user
// picks in "Select Zone Grid". -1 for a file without such blocks, a cancelled
// or empty pick.
qint64 SelectGridFromFile(const QString &gridFileName, const IVector3D &wantedSize);
