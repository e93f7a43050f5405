#include "grid/celltypes.h"

namespace {

struct SCellTables
{
    QHash<int, qint64> cgnsMap;
    QVector<qint64> nodeCounts;
    QVector<qint64> edgeCounts;
    QVector<qint64> faceCounts;
    QVector<QVector<qint64>> edges;
    QVector<QVector<qint64>> faceEdges;
    QVector<QVector<qint64>> faceSizes;
    QVector<QVector<qint64>> faceNodes;
    QVector<QVector<qint64>> faceOffsets;
};

// Cell edge joining local nodes a and b (either orientation), -1 when none.
qint64 EdgeJoining(const QVector<qint64> &edges, qint64 a, qint64 b)
{
    for (int e = 0; e + 1 < edges.size(); e += 2) {
        if ((edges[e] == a && edges[e + 1] == b) || (edges[e] == b && edges[e + 1] == a))
            return e / 2;
    }
    return -1;
}

SCellTables BuildTables()
{
    SCellTables t;
    const int codes[CELL_TYPE_COUNT] = {CGNS_CODE_NODE,    CGNS_CODE_BAR_2,  CGNS_CODE_TRI_3,
                                        CGNS_CODE_QUAD_4,  CGNS_CODE_TETRA_4, CGNS_CODE_PYRA_5,
                                        CGNS_CODE_PENTA_6, CGNS_CODE_HEXA_8};
    for (int type = 0; type < CELL_TYPE_COUNT; ++type)
        t.cgnsMap.insert(codes[type], type);

    t.nodeCounts = {1, 2, 3, 4, 4, 5, 6, 8};

    // Edges in the order and orientation of the CGNS element conventions (E1 first).
    t.edges = {
        {},
        {0, 1},
        {0, 1, 1, 2, 2, 0},
        {0, 1, 1, 2, 2, 3, 3, 0},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 3, 2, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 4, 2, 4, 3, 4},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 4, 2, 5, 3, 4, 4, 5, 5, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 5, 5, 6, 6, 7, 7, 4},
    };

    // Faces as node loops in CGNS face order (F1 first); 2-D cells are their own face.
    const QVector<QVector<QVector<qint64>>> faces = {
        {},
        {},
        {{0, 1, 2}},
        {{0, 1, 2, 3}},
        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
        {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}},
        {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}, {0, 2, 1}, {3, 4, 5}},
        {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {0, 4, 7, 3}, {4, 5, 6, 7}},
    };

    for (int type = 0; type < CELL_TYPE_COUNT; ++type) {
        const QVector<qint64> &edges = t.edges[type];
        QVector<qint64> sizes, loops, offsets, faceEdges;
        for (const QVector<qint64> &face : faces[type]) {
            offsets.append(loops.size());
            sizes.append(face.size());
            loops += face;
            for (int i = 0; i < face.size(); ++i)
                faceEdges.append(EdgeJoining(edges, face[i], face[(i + 1) % face.size()]));
        }
        t.edgeCounts.append(edges.size() / 2);
        t.faceCounts.append(faces[type].size());
        t.faceSizes.append(sizes);
        t.faceNodes.append(loops);
        t.faceOffsets.append(offsets);
        t.faceEdges.append(faceEdges);
    }
    return t;
}

const SCellTables &Tables()
{
    static const SCellTables tables = BuildTables();
    return tables;
}

// Build the tables during static initialisation so that no thread ever races
// the first use (the local static above would be safe anyway).
[[maybe_unused]] const bool g_tablesBuilt = (Tables(), true);

} // namespace

QHash<int, qint64> GetCgnsCellTypeMap() { return Tables().cgnsMap; }

// Asked once per cell by the cell walks: a switch rather than a hash look-up.
qint64 CellTypeOfCgnsCode(int code)
{
    switch (code) {
    case CGNS_CODE_BAR_2: return CELL_BAR;
    case CGNS_CODE_TRI_3: return CELL_TRIANGLE;
    case CGNS_CODE_QUAD_4: return CELL_QUADRILATERAL;
    case CGNS_CODE_TETRA_4: return CELL_TETRAHEDRON;
    case CGNS_CODE_PYRA_5: return CELL_PYRAMID;
    case CGNS_CODE_PENTA_6: return CELL_PRISM;
    case CGNS_CODE_HEXA_8: return CELL_HEXAHEDRON;
    default: return CELL_NODE;
    }
}

const QVector<qint64> &GetCellNodeCounts() { return Tables().nodeCounts; }
const QVector<qint64> &GetCellEdgeCounts() { return Tables().edgeCounts; }
const QVector<qint64> &GetCellFaceCounts() { return Tables().faceCounts; }
const QVector<QVector<qint64>> &GetCellEdgeTable() { return Tables().edges; }
const QVector<QVector<qint64>> &GetCellFaceTable() { return Tables().faceEdges; }
const QVector<QVector<qint64>> &GetCellTopologyTable2() { return Tables().faceSizes; }
const QVector<QVector<qint64>> &GetCellTopologyTable3() { return Tables().faceNodes; }
const QVector<QVector<qint64>> &GetCellTopologyTable4() { return Tables().faceOffsets; }
