#pragma once
// Six tetrahedra filling the unit cube of a lattice m points wide whose
// lowest node is base, as the unstructured benchmarks lay out their grids.

#include "grid/celltypes.h"
#include "grid/unstructuredgrid.h"

#include <QtGlobal>

// Writes the six cells at records[cell] and their nodes from nodes on;
// returns the node storage past them and advances cell.
inline qint64 *AddCubeTetrahedra(qint64 base, qint64 m, qint64 *nodes, SCellRecord *records, qint64 &cell)
{
    static const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    const qint64 step[3] = {1, m, m * m};
    for (const auto &a : axes) {
        const int c = 3 - a[0] - a[1];
        nodes[0] = base;
        nodes[1] = base + step[a[0]];
        nodes[2] = base + step[a[0]] + step[a[1]];
        nodes[3] = base + step[a[0]] + step[a[1]] + step[c];
        records[cell++] = SCellRecord{nodes, 4, CGNS_CODE_TETRA_4, 0};
        nodes += 4;
    }
    return nodes;
}
