#pragma once
// Choosing blocks of a grid file in the list dialog.

#include <QString>
#include <QVector>

// The blocks of a grid file the user picks to import, as 0-based indices in
// the order the list reports them, every block offered and selected at
// first. Empty for an empty name, a file without blocks ("Grid File Error"),
// a cancelled or empty pick, and picked blocks of differing dimensionality
// ("Dimensionality Mismatch").
QVector<qint64> SelectGridsToImport(const QString &gridFileName);
