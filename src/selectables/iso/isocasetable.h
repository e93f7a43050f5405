#pragma once
// SIsoCaseTable: the triangles of an ISO surface inside a hexahedral cell
// for each of the 256 ways its eight corners can lie above or below the value.

#include <QVector>

// Corner c of the cell whose lowest node is (i, j, k) is (i + x, j + y, k + z)
// with c = x + 2y + 4z. Bit c of a case index is set when the ISO value is
// strictly greater than corner c's value. An entry list holds six corner
// numbers per triangle: three edges (a, b), interpolated from a towards b.
//
// One process-wide table, built before main and never changed afterwards,
// so any number of threads may read it without a lock.
struct SIsoCaseTable
{
    QVector<QVector<qint64>> entries;      // per case: the entry list
    QVector<qint64> baseConfigurations;    // per case: the base configuration (0..14) it came from
    QVector<const qint64 *> entryData;     // per case: the entry list's first element
    QVector<qint64> entryCounts;           // per case: corner numbers in the entry list (6 per triangle)
};

const SIsoCaseTable &GetIsoCaseTable();
// Fills table from the fifteen base configurations and the 48 symmetries of the cube.
void BuildIsoCaseTable(SIsoCaseTable &table);
