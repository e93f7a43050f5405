#pragma once
// Finding the cell of a structured block that holds a point: a bisection of
// index ranges pruned by the bounding boxes of each range's face nodes, with
// trilinear (hexahedra) and triangle-pair (quadrilaterals of flat blocks)
// tests at the leaves; and a cached tree of the same ranges' boxes that
// gives the same answers without rescanning the faces.

#include "grid/boxbins.h"

#include <QtGlobal>

#include <atomic>
#include <vector>

// The node arrays of one block, flat index (k * nj + j) * ni + i.
struct SBlockCoordinates
{
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    qint64 ni = 0, nj = 0, nk = 0;
};

// An inclusive box of 0-based node indices.
struct SBlockRange
{
    qint64 i0 = 0, i1 = 0, j0 = 0, j1 = 0, k0 = 0, k1 = 0;
};

namespace BlockPointLocation
{
// The whole block; a direction of one node gives [0, 0].
SBlockRange WholeRange(qint64 ni, qint64 nj, qint64 nk);
// 0 <= lo <= hi < n in every direction.
bool IsRangeInside(const SBlockRange &range, qint64 ni, qint64 nj, qint64 nk);

// Barycentric test; edges and corners count as inside, no tolerance.
bool IsPointInTriangle2D(double px, double py, double ax, double ay, double bx, double by, double cx, double cy);
// Triangles (c0, c1, c2) and (c0, c2, c3) of the four corner indices.
bool IsPointInQuad2D(double x, double y, const qint64 corners[4], const double *xs, const double *ys);
// Inverts the trilinear map of the eight corners (i fastest) by at most 15
// Newton steps from the centre; inside within 1 + 1000 * 2^-52 per local
// direction. A singular cell holds nothing.
bool IsPointInHexahedron(double x, double y, double z, const qint64 corners[8], const double *xs, const double *ys,
                         const double *zs);
// The same test in three steps, so that a caller can keep the coefficients
// of a cell it tests again: the corner values (the eight x, then y, then z),
// the trilinear map's coefficients (eight per coordinate), the Newton steps.
void GatherCorners(const qint64 corners[8], const double *xs, const double *ys, const double *zs, double values[24]);
void TrilinearCoefficients(const double values[24], double coefficients[24]);
bool IsPointInTrilinearCell(double x, double y, double z, const double coefficients[24]);
} // namespace BlockPointLocation

// A hexahedron's trilinear map with the parts of the first Newton step (at
// the centre) that depend on the coefficients alone, so that a cell tested
// again starts one step in. The same arithmetic as the plain steps: the
// verdict is bit for bit the same.
struct STrilinearCell
{
    double coefficients[24];
    double centreMap[3];       // the map at the centre, before the point is subtracted
    double centreJacobian[3][3]; // row per coordinate
    double centreMinors[3];    // the minors of the Jacobian's first-row entries
    double centreDeterminant;
};

namespace BlockPointLocation
{
void PrepareTrilinearCell(const double values[24], STrilinearCell &cell);
bool IsPointInTrilinearCell(double x, double y, double z, const STrilinearCell &cell);

// The bisection itself, every box computed from the face nodes; the range
// must lie inside the block. A range that no split can shrink and that is
// no leaf holds no cell.
qint64 FindCellPlain(double x, double y, double z, const SBlockRange &range, const SBlockCoordinates &coordinates);
// The same answers, each box settled from as few face nodes as the point
// allows (the corners first, then one axis at a time).
qint64 FindCell(double x, double y, double z, const SBlockRange &range, const SBlockCoordinates &coordinates);
} // namespace BlockPointLocation

// The trilinear map of the last hexahedron remembered, keyed by the
// bits of its corner values, for points that stay in one cell. Readers take
// no lock: an odd or changed sequence number tells them the slot was being
// written; a writer that finds another one writing leaves the slot to it.
class CHexahedronMemo
{
public:
    // The cell remembered for exactly these corner values, if any.
    bool Find(const double values[24], STrilinearCell &cell) const;
    void Remember(const double values[24], const STrilinearCell &cell);

private:
    static constexpr int kCellValues = int(sizeof(STrilinearCell) / sizeof(double));
    std::atomic<quint64> m_sequence{0}; // 0: empty; odd: being written
    std::atomic<quint64> m_values[24] = {};
    std::atomic<quint64> m_cell[kCellValues] = {};
};

// The face-node boxes of the bisection's larger ranges over one whole block,
// in depth-first order; smaller ranges are bounded as the plain search does.
// Bins over the block's box list the subtrees a point can reach, so a
// search of the whole block starts near its answer instead of at the root.
class CBlockSearchTree
{
public:
    explicit CBlockSearchTree(const SBlockCoordinates &coordinates);

    // Whether coordinates are the arrays the tree was built from, with the
    // values it saw at the block's corners.
    bool Matches(const SBlockCoordinates &coordinates) const;
    // As FindCellPlain; the whole block's range uses the cached boxes, the
    // smaller ones are settled as FindCell does.
    qint64 FindCell(double x, double y, double z, const SBlockRange &range,
                    const SBlockCoordinates &coordinates) const;
    size_t GetNodeCount() const { return m_nodes.size(); }

    // A range's face box rounded outward to floats, half the memory of the
    // doubles: a point outside it is outside the exact box, and one within a
    // float step of a side is settled from the face nodes.
    struct alignas(32) SNode
    {
        float lo[3];
        float hi[3];
        qint32 lower = -1; // the cached children, -1 when not cached
        qint32 upper = -1;
    };

    // Whether the bins replace the walk down from the root.
    bool HasBins() const { return m_hasBins; }

private:
    // An exact box; empty when a low side exceeds its high side.
    struct SBox
    {
        double lo[3];
        double hi[3];
    };
    // A subtree the bins hand to the search: the range and its cached node.
    struct SPart
    {
        SBlockRange range;
        qint32 node = -1;
        qint32 nodeCount = 0; // the part's subtree, in a row from node
    };
    // A part listed in a bin, with the box that every box on the part's path
    // from the root, its own included, shares: the search reaches the part
    // exactly when the point lies in it. Kept per bin entry, next to the
    // part number, so a bin's boxes are read in one run; rounded outward to
    // floats (two entries a cache line), the exact box settles points within
    // a float step of a side.
    struct alignas(32) SBinEntry
    {
        float lo[3];
        float hi[3];
        qint32 part;
        qint32 node; // the part's, to fetch its subtree with the part
    };

    qint32 Build(const SBlockRange &range, const SBlockCoordinates &coordinates, SBox reach, bool collecting,
                 std::vector<SBox> &partBoxes);
    void BuildBins(const std::vector<SBox> &partBoxes);

    SBlockCoordinates m_coordinates;
    double m_cornerValues[24];
    std::vector<SNode> m_nodes;
    // The parts in depth-first order, and a uniform grid of bins over the
    // root's box listing, per bin and in that order, the parts whose shared
    // box meets it.
    std::vector<SPart> m_parts;
    SBox m_rootBox{};
    CBoxBins m_bins;
    std::vector<SBinEntry> m_binEntries; // m_bins' entries in its order
    std::vector<SBox> m_partBoxes;       // the exact shared box of each part
    bool m_hasBins = false;
};
