// Cell types of unstructured grids and their process-wide topology tables.
#pragma once

#include <QHash>
#include <QVector>

// The eight cell shapes an unstructured grid knows; every other element kind
// (higher order, mixed, polyhedral) is treated as a node.
enum CellType_e
{
    CELL_NODE = 0,
    CELL_BAR = 1,
    CELL_TRIANGLE = 2,
    CELL_QUADRILATERAL = 3,
    CELL_TETRAHEDRON = 4,
    CELL_PYRAMID = 5,
    CELL_PRISM = 6,
    CELL_HEXAHEDRON = 7
};

constexpr int CELL_TYPE_COUNT = 8;

// CGNS ElementType_t codes of the linear elements the tables describe.
enum CgnsElementCode_e
{
    CGNS_CODE_NODE = 2,
    CGNS_CODE_BAR_2 = 3,
    CGNS_CODE_TRI_3 = 5,
    CGNS_CODE_QUAD_4 = 7,
    CGNS_CODE_TETRA_4 = 10,
    CGNS_CODE_PYRA_5 = 12,
    CGNS_CODE_PENTA_6 = 14,
    CGNS_CODE_HEXA_8 = 17,
    CGNS_CODE_MIXED = 20,
    CGNS_CODE_NGON_n = 22,
    CGNS_CODE_NFACE_n = 23
};

// Number of CGNS element type codes (0 to 56) a section table keeps per section.
constexpr int CGNS_ELEMENT_CODE_COUNT = 57;

// The tables are built on first use (thread-safe) and never change afterwards,
// so every thread may read them without a lock. Local node numbers are 0-based
// positions in a cell record; the order is the CGNS element convention.

// CGNS element code -> cell type, exactly the eight linear element codes.
QHash<int, qint64> GetCgnsCellTypeMap();
// Cell type of a CGNS element code; 0 (node) for any code the map lacks.
qint64 CellTypeOfCgnsCode(int code);

const QVector<qint64> &GetCellNodeCounts();
const QVector<qint64> &GetCellEdgeCounts();
const QVector<qint64> &GetCellFaceCounts();
// Per type: the edges as consecutive (first, second) local node pairs.
const QVector<QVector<qint64>> &GetCellEdgeTable();
// Per type: for each face, its sides as cell edge numbers, faces one after another.
const QVector<QVector<qint64>> &GetCellFaceTable();
// Per type: the node count of each face.
const QVector<QVector<qint64>> &GetCellTopologyTable2();
// Per type: the faces as local node loops, one after another.
const QVector<QVector<qint64>> &GetCellTopologyTable3();
// Per type: where each face starts in the type's face-node list.
const QVector<QVector<qint64>> &GetCellTopologyTable4();
