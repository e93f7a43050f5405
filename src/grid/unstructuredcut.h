#pragma once
// Plane cuts of unstructured cells and boundary polygons: one polygon per
// crossed cell, its vertices on the cell's edges.

#include "core/geometry.h"
#include "grid/drawvariables.h"
#include "grid/unstructuredgrid.h"

#include <QVector>

#include <atomic>
#include <memory>
#include <type_traits>
#include <vector>

class CGrid;
class IGrid;

// Asks for large pages for a buffer not yet touched; a hint only.
void AdviseCutScratch(void *data, size_t bytes);

// Where a cut writes: the caller's lists, as IGrid::IntersectPlane hands them over.
struct SCutOutput
{
    QVector<DVector3D> *points = nullptr;
    QVector<IVector3D> *firstEnds = nullptr;
    QVector<IVector3D> *secondEnds = nullptr;
    QVector<double> *weights = nullptr;
    QVector<IVector3D> *triangles = nullptr;
    CPolygonList *polygons = nullptr;
    QVector<qint64> *ownedIndices = nullptr; // null: owned indices are not collected
    qint64 capacity = 0;   // 3 x the edges of the crossed cells (or sides of the crossed polygons)
    qint64 count = 0;      // vertices written
    qint64 ownedCount = 0; // distinct points among them
};

// Where a cut reads point coordinates: the grid's own double arrays when it
// has them (fast, read straight), else a grid's point accessor by node number.
struct SCutPointSource
{
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    qint64 count = 0;          // points in the arrays
    IGrid *grid = nullptr;     // accessor for nodes outside the arrays, or for every node without arrays
    // The grid's geometry stamp when the arrays are its own and it keeps
    // one; 0 keeps nothing derived from the geometry between cuts.
    quint64 geometryStamp = 0;
};

// Scratch elements left unset when made, so that the first touch of their
// pages happens in the threads that fill them; large ones are advised for
// large pages. Growing does not keep the contents.
template <typename T>
class TCutScratch
{
public:
    T *data() const { return m_data.get(); }
    qint64 size() const { return m_size; }
    void Grow(qint64 size)
    {
        if (size <= m_size)
            return;
        m_data.reset(new T[size_t(size)]);
        m_size = size;
        AdviseCutScratch(m_data.get(), size_t(size) * sizeof(T));
    }

private:
    static_assert(std::is_trivially_default_constructible<T>::value, "elements are left unset");
    std::unique_ptr<T[]> m_data;
    qint64 m_size = 0;
};

// Scratch memory of cell cuts, kept between cuts of one grid so that a
// repeated cut touches no fresh pages. One cut uses it at a time.
class CUnstructuredCutWorkspace
{
public:
    struct SCrossedCell
    {
        qint64 cell;
        qint64 vertices;
    };
    struct SKey
    {
        qint64 a;
        qint64 b;
    };
    struct SRange
    {
        qint64 begin = 0;
        qint64 end = 0;
        qint64 edges = 0;    // edges of the crossed cells
        qint64 vertices = 0; // polygon vertices
        qint64 triangles = 0;
        qint64 vertexBase = 0; // vertices, polygons and triangles of the ranges before
        qint64 polygonBase = 0;
        qint64 triangleBase = 0;
        qint64 ownedBase = 0; // owned vertices of the ranges before, when the ranges write their own
        std::vector<SCrossedCell> cells; // crossed cells giving a polygon, in cell order
        std::vector<SEdgeCrossing> crossings; // their polygons' vertices, one polygon after another
        std::vector<qint64> runs;             // runs of BoxCells cells the plane may cross
        std::vector<SKey> keys;               // the distinct-point key of each of its vertices
        std::vector<qint32> firstOfKey;       // open-addressing set of the range's first vertex of each key
        std::vector<qint32> firstVertices;    // those first vertices (counted from the range's first) in order; then the owned ones among them
        std::vector<qint32> firstSlots;       // the slot of the shared set each of those first vertices went to
        bool keysEntered = false;             // its first vertices went into the shared set during the scan
    };
    // Bounds of the nodes of one run of BoxCells consecutive cells, widened
    // outwards to float. A run whose box lies wholly on one side of the plane
    // has no crossed cell and is passed over.
    struct SCellBox
    {
        float lo[3];
        float hi[3];
    };
    // A run's box kept in steps of its group's frame, rounded outwards: the
    // boxes every cut reads take half the memory float bounds would. A low
    // step above the high one marks a run without bounds, always scanned.
    struct SRunBox
    {
        quint16 lo[3];
        quint16 hi[3];
    };
    static constexpr quint16 RunSteps = 65535;
    // GroupRuns consecutive runs: the frame bounds their bounded runs' boxes.
    // A group whose runs all have bounds and whose frame lies on one side of
    // the plane is passed over whole; an open group (split between ranges,
    // or without one bounded run) is scanned whole.
    enum GroupState_e : quint8 { ClosedGroup, GroupWithOpenRuns, OpenGroup };
    struct SGroupBox
    {
        SCellBox frame;
        GroupState_e state;
    };
    // What the boxes were built from.
    struct SBoxSource
    {
        quint64 stamp = 0;
        const SCellRecord *records = nullptr;
        qint64 cells = 0;
        const double *x = nullptr;
        const double *y = nullptr;
        const double *z = nullptr;
        qint64 points = 0;
        bool operator==(const SBoxSource &o) const
        {
            return stamp == o.stamp && records == o.records && cells == o.cells && x == o.x && y == o.y
                && z == o.z && points == o.points;
        }
    };
    static constexpr qint64 BoxCells = 8;
    static constexpr qint64 BlockRuns = 8; // runs a block box holds, in the same steps
    static constexpr qint64 GroupRuns = 64;

    std::vector<SRange> ranges;
    // Open-addressing set of vertex keys, filled by all threads at once: a
    // slot holds the smallest vertex of its key seen so far, as its range
    // and its place in it (low bits), under a tag from the key's hash (high
    // bits), FreeSlot when free.
    static constexpr quint64 FreeSlot = ~quint64(0);
    TCutScratch<std::atomic<quint64>> keySlots;
    bool keySlotsClear = false; // every slot free, as the last cut left them
    std::vector<qint64> rangesWithVertices; // the ranges that wrote vertices
    // Boxes are built by the second cut of a geometry and used from then on:
    // the first cut of a geometry (the first of a process, or one after the
    // points moved) classifies cells by the plane sides of the points, which
    // reads far less than bounding every cell.
    TCutScratch<SRunBox> boxes;
    TCutScratch<SRunBox> blocks; // the union of BlockRuns run boxes, open with any of them
    TCutScratch<SGroupBox> groups;
    qint64 boxCount = 0;
    SBoxSource boxSource;  // stamp 0: no boxes
    SBoxSource seenSource; // the geometry the last cut without boxes saw
    TCutScratch<quint8> sides; // per point: bit 0 on or below the plane, bit 1 on or above
};

// The plane cut itself. The crossing points are made by the grid's
// EdgeCrossing, so that every grid weighs crossings alike.
class CUnstructuredPlaneCut
{
public:
    // Cells per parallel range; the output does not depend on it.
    static constexpr qint64 DefaultRangeCells = 1 << 16;

    CUnstructuredPlaneCut(const CGrid &crossingGrid, const double plane[4], const SCutPointSource &source,
                          qint64 rangeCells = DefaultRangeCells);

    // Cuts cells 0 .. cellCount - 1, in parallel over cell ranges; the output
    // is the same as a single pass in cell order would give.
    void CutCells(const SCellRecord *records, qint64 cellCount, CUnstructuredCutWorkspace &work,
                  SCutOutput &out) const;
    // Cuts polygons given by their node numbers, crossings kept in side order.
    void CutPolygons(const QVector<QVector<qint64>> &polygons, SCutOutput &out) const;

private:
    struct SCellContext;
    // The first nodes of a cell record, their points and plane values.
    struct SCellNodes
    {
        qint64 node[8];
        DVector3D point[8];
        double value[8];
    };
    void ScanRange(const SCellContext &context, CUnstructuredCutWorkspace::SRange &range) const;
    // The plane sides of points [begin, end) of the source arrays.
    void ClassifyPoints(qint64 begin, qint64 end, quint8 *sides) const;
    // Classifies cells [begin, end) and collects the polygons of the crossed
    // ones; with a box, also bounds the cells' nodes into it; with sides,
    // classifies by the points' plane sides.
    template <bool BuildBox, bool UseSides>
    void ScanCells(const SCellContext &context, qint64 begin, qint64 end, CUnstructuredCutWorkspace::SRange &range,
                   CUnstructuredCutWorkspace::SCellBox *box) const;
    // Fetches a group's boxes ahead of its tests.
    void PrefetchBoxes(const SCellContext &context, qint64 group) const;
    // Fetches what scanning a run of cells reads ahead of the scan.
    void PrefetchRecords(const SCellContext &context, qint64 run) const;
    void PrefetchNodes(const SCellContext &context, qint64 run) const;
    void PrefetchPoints(const SCellContext &context, qint64 run) const;
    // True when every point in the box lies strictly on one side of the plane.
    bool BoxOnOneSide(const CUnstructuredCutWorkspace::SCellBox &box) const;
    // Scans the cells of a group wholly in the range, bounding its runs.
    void BuildGroupBoxes(const SCellContext &context, qint64 group, CUnstructuredCutWorkspace::SRange &range) const;
    // Appends the sorted section points of a crossed cell and returns their
    // count; none when its record has no usable edges.
    qint64 CellPolygon(const SCellContext &context, const SCellRecord &record, qint64 type, const SCellNodes &cell,
                       std::vector<SEdgeCrossing> &crossings) const;
    DVector3D Point(qint64 node) const;
    // How a vertex is held in the shared key set: its range in the bits
    // above localBits, its place in the range below; the tag above both.
    struct SVertexCode
    {
        int localBits = 0;
        quint64 placeMask = 0; // range and place bits; never all set by a vertex
        quint64 Place(qint64 range, qint64 local) const { return (quint64(range) << localBits) | quint64(local); }
    };
    static SVertexCode VertexCodeFor(qint64 rangeCount, qint64 rangeCells, qint64 maxEdges);
    // The set of distinct-point keys grown for vertexCount vertices; returns
    // whether it grew (its new slots are unset).
    bool PrepareKeySet(CUnstructuredCutWorkspace &work, qint64 vertexCount) const;
    // Keys the range's vertices from its staged crossings and lists its
    // first vertex of each key.
    void KeyRange(CUnstructuredCutWorkspace::SRange &range) const;
    // Enters the range's first vertices into the shared set.
    void EnterKeys(CUnstructuredCutWorkspace &work, size_t mask, const SVertexCode &code, qint64 rangeIndex) const;
    // The first vertex of each distinct point among the vertices written, in
    // vertex order: the ranges that wrote vertices (returns their count), the
    // owned ones of one of them, then all of them written out.
    qint64 ListRangesWithVertices(CUnstructuredCutWorkspace &work, qint64 rangeCount, qint64 vertexCount) const;
    void KeepOwned(CUnstructuredCutWorkspace &work, const SVertexCode &code, qint64 rangeIndex) const;
    void WriteOwned(const CUnstructuredCutWorkspace &work, QVector<qint64> &owned) const;
    double Value(const DVector3D &p) const { return m_plane[0] * p.x + m_plane[1] * p.y + m_plane[2] * p.z + m_plane[3]; }

    const CGrid &m_grid;
    double m_plane[4];
    SCutPointSource m_source;
    qint64 m_rangeCells;
};
