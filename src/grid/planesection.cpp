// Plane sections of a structured block: whole index boxes that the plane
// misses are culled, the rest is split until it is one cell thick and then
// cut cell by cell. The side of the plane of every node is found once; the
// sub-boxes of the first splits are sectioned in parallel into outputs of
// their own and joined in the order of one recursive pass, so the result is
// the same for any number of threads.

#include "core/parallelranges.h"
#include "grid/coordinatereader.h"
#include "grid/drawvariables.h"
#include "grid/grid.h"
#include "grid/gridaxis.h"
#include "grid/gridpack.h"
#include "grid/interpgrid.h"
#include "grid/structuredblock.h"

#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

struct CGrid::SSectionOutput
{
    QVector<DVector3D> *points = nullptr;
    QVector<IVector3D> *firstEnds = nullptr;
    QVector<IVector3D> *secondEnds = nullptr;
    QVector<double> *weights = nullptr;
    QVector<IVector3D> *triangles = nullptr;
    CPolygonList *polygons = nullptr;
    QVector<qint64> *owned = nullptr;
    IVector3D origin;
    qint64 *capacity = nullptr;
    qint64 *count = nullptr;
    qint64 *ownedCapacity = nullptr;
    qint64 *ownedCount = nullptr;
    IGrid *source = nullptr;

    // Element storage, refreshed whenever the vectors grow.
    DVector3D *pointData = nullptr;
    IVector3D *firstData = nullptr;
    IVector3D *secondData = nullptr;
    double *weightData = nullptr;
    qint64 *ownedData = nullptr;

    // Grows the vectors to at least size entries and refreshes the storage.
    void ResizeParallel(qint64 size)
    {
        if (points->size() < size)
            points->resize(int(size));
        if (firstEnds->size() < size)
            firstEnds->resize(int(size));
        if (secondEnds->size() < size)
            secondEnds->resize(int(size));
        if (weights->size() < size)
            weights->resize(int(size));
        pointData = points->data();
        firstData = firstEnds->data();
        secondData = secondEnds->data();
        weightData = weights->data();
    }

    void ResizeOwned(qint64 size)
    {
        if (owned->size() < size)
            owned->resize(int(size));
        ownedData = owned->data();
    }

    void Append(const DVector3D &p, const IVector3D &first, const IVector3D &second, double w)
    {
        if (*count >= *capacity) {
            *capacity = *capacity == 0 ? 10 : *capacity * 2;
            ResizeParallel(*capacity);
        }
        const qint64 n = (*count)++;
        pointData[n] = p;
        firstData[n] = first;
        secondData[n] = second;
        weightData[n] = w;
    }

    void AppendOwned(qint64 index)
    {
        if (*ownedCount >= *ownedCapacity) {
            *ownedCapacity = *ownedCapacity == 0 ? 10 : *ownedCapacity * 2;
            ResizeOwned(*ownedCapacity);
        }
        ownedData[(*ownedCount)++] = index;
    }
};

namespace
{
// Sub-boxes sectioned in parallel: enough for the pool to balance uneven ones.
constexpr int kSectionTasks = 256;
// Below this many nodes a section runs on the calling thread alone.
constexpr qint64 kParallelNodes = 32768;

// Runs work(0) .. work(count - 1), on the pool when asked.
template <typename Work>
void ForEachIndex(int count, bool parallel, const Work &work)
{
    if (!parallel) {
        for (int n = 0; n < count; ++n)
            work(n);
        return;
    }
    ForEachRange(count, 1, [&work](qint64 begin, qint64 end) {
        for (qint64 n = begin; n < end; ++n)
            work(int(n));
    });
}

// The capacity the outputs grow to by the section's rule (10 from 0, then
// doubling) while size entries are written.
qint64 GrownCapacity(qint64 capacity, qint64 size)
{
    while (capacity < size)
        capacity = capacity == 0 ? 10 : capacity * 2;
    return capacity;
}

struct SSectionBox
{
    IVector3D from;
    IVector3D to;
};

// One sub-box's own output lists, kept between sections.
struct SSectionPart
{
    QVector<DVector3D> points;
    QVector<IVector3D> firstEnds;
    QVector<IVector3D> secondEnds;
    QVector<double> weights;
    QVector<IVector3D> triangles;
    CPolygonList polygons;
    QVector<qint64> owned;
    qint64 capacity = 0;
    qint64 count = 0;
    qint64 ownedCapacity = 0;
    qint64 ownedCount = 0;
};

using SPolygonIndices = QVarLengthArray<qint64, 16>;

// Appends polygon and its fan triangles.
void AppendSectionPolygon(const SPolygonIndices &polygon, CPolygonList &polygons, QVector<IVector3D> &triangles)
{
    polygons.Append(polygon.constData(), polygon.size());
    for (int k = 1; k + 1 < polygon.size(); ++k)
        triangles.append(IVector3D(polygon[0], polygon[k], polygon[k + 1]));
}

// The plane value of a point; the one formula for the side codes and the
// weights, so that both see the same doubles.
inline double PlaneValue(const double *plane, const DVector3D &p)
{
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// A plane value's side code: bit 0 for at most zero, bit 1 for at least
// zero. Codes combined by OR give both bits exactly when the values hold a
// zero or both signs; a NaN adds nothing.
constexpr unsigned char kBothSides = 3;
inline unsigned char SideOf(double value)
{
    return static_cast<unsigned char>((value <= 0.0 ? 1 : 0) | (value >= 0.0 ? 2 : 0));
}

// A box one cell thick along some axis is sectioned cell by cell.
bool IsSectionLeaf(const IVector3D &from, const IVector3D &to)
{
    const IVector3D e = to - from;
    return e.x == 1 || e.y == 1 || e.z == 1;
}

// Halves the box at the middle of its largest extent, the lower axis first on ties.
void SplitSectionBox(const IVector3D &from, const IVector3D &to, IVector3D &lowerTo, IVector3D &upperFrom)
{
    const IVector3D e = to - from;
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (AxisOf(e, a) > AxisOf(e, axis))
            axis = a;
    }
    const qint64 middle = (AxisOf(from, axis) + AxisOf(to, axis)) / 2;
    lowerTo = to;
    AxisOf(lowerTo, axis) = middle;
    upperFrom = from;
    AxisOf(upperFrom, axis) = middle;
}
// The n points from first, one cell's section, as one outline around the
// normal, into polygon (emptied first).
void OrderSectionPolygon(const DVector3D *points, qint64 first, qint64 n, const DVector3D &normal,
                         SPolygonIndices &polygon)
{
    const DVector3D *v = points + first;
    DVector3D centre;
    for (qint64 m = 0; m < n; ++m)
        centre += v[m];
    centre = centre / n;
    const DVector3D u = (v[0] - centre).Normalized();
    const DVector3D w = CrossProduct(normal, u).Normalized();

    // Sized from the count: a twisted cell can give more points than a
    // convex one ever does.
    const int size = int(n);
    QVarLengthArray<qint64, 16> order(size);
    QVarLengthArray<double, 16> s(size);
    QVarLengthArray<double, 16> t(size);
    for (qint64 m = 0; m < n; ++m) {
        order[int(m)] = m;
        s[int(m)] = DotProduct(v[m], u);
        t[int(m)] = DotProduct(v[m], w);
    }
    // Exchange sort: by s, ties by t.
    for (qint64 pass = 0; pass < n; ++pass) {
        for (qint64 m = 1; m < n; ++m) {
            const qint64 a = order[int(m - 1)];
            const qint64 b = order[int(m)];
            if (s[int(b)] < s[int(a)] || (s[int(b)] == s[int(a)] && t[int(b)] < t[int(a)]))
                std::swap(order[int(m - 1)], order[int(m)]);
        }
    }

    const qint64 left = order[0];
    const qint64 right = order[int(n - 1)];
    const DVector3D toRight = v[right] - v[left];
    QVarLengthArray<qint64, 16> upper;
    QVarLengthArray<qint64, 16> lower;
    for (qint64 m = 1; m < n; ++m) {
        if (n > 1 && m == n - 1)
            break;
        const qint64 x = order[int(m)];
        if (DotProduct(CrossProduct(v[x] - v[left], toRight), normal) >= 0.0)
            upper.append(x);
        else
            lower.append(x);
    }
    if (n > 1)
        upper.append(right);

    polygon.resize(0);
    for (int m = upper.size() - 1; m >= 0; --m)
        polygon.append(first + upper[m]);
    polygon.append(first + left);
    for (qint64 x : lower)
        polygon.append(first + x);
}
} // namespace

struct CGrid::SSectionScan
{
    const double *plane = nullptr;
    SCoordinateReader coordinates;
    // Layout of the grid's linear point index.
    IVector3D dims;
    IVector3D minIndex;
    // The side codes of the box's nodes' plane values, i fastest.
    const unsigned char *sides = nullptr;
    IVector3D from;
    qint64 rowLength = 0;
    qint64 layerLength = 0;

    qint64 Linear(const IVector3D &p) const
    {
        return ((p.z - minIndex.z) * dims.y + (p.y - minIndex.y)) * dims.x + (p.x - minIndex.x);
    }
    // The side codes (see SideOf) of the row of i at (j, k), from i on.
    const unsigned char *SideRow(qint64 i, qint64 j, qint64 k) const
    {
        return sides + (i - from.x) + (j - from.y) * rowLength + (k - from.z) * layerLength;
    }
};

struct CGrid::SSectionWorkspace
{
    std::vector<unsigned char> sides;
    std::vector<SSectionPart> parts;
};

int CGrid::IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                          QVector<IVector3D> *secondEnds, QVector<double> *weights, QVector<IVector3D> *triangles,
                          CPolygonList *polygons, QVector<qint64> *ownedIndices,
                          const IVector3D &origin, const IVector3D &from, const IVector3D &to, qint64 *capacity,
                          qint64 *count, qint64 *ownedCapacity, qint64 *ownedCount, DVector3D **pointStorage,
                          IVector3D **firstStorage, IVector3D **secondStorage, double **weightStorage,
                          qint64 **ownedStorage, IGrid *source)
{
    if (!plane || !points || !firstEnds || !secondEnds || !weights || !triangles || !polygons || !ownedIndices
        || !capacity || !count || !ownedCapacity || !ownedCount || *count < 0 || *ownedCount < 0)
        return 0;

    SSectionOutput out;
    out.points = points;
    out.firstEnds = firstEnds;
    out.secondEnds = secondEnds;
    out.weights = weights;
    out.triangles = triangles;
    out.polygons = polygons;
    out.owned = ownedIndices;
    out.origin = origin;
    out.capacity = capacity;
    out.count = count;
    out.ownedCapacity = ownedCapacity;
    out.ownedCount = ownedCount;
    out.source = source ? source : this;

    // The arrays must hold what the capacities claim before anything is
    // written at the counts.
    *capacity = std::max(*capacity, *count);
    *ownedCapacity = std::max(*ownedCapacity, *ownedCount);
    out.ResizeParallel(*capacity);
    out.ResizeOwned(*ownedCapacity);

    const IVector3D e = to - from;
    if (e.x >= 0 && e.y >= 0 && e.z >= 0 && !(e.x == 0 && e.y == 0 && e.z == 0)) {
        if (m_sectionMutex.tryLock()) {
            if (!m_sectionWorkspace)
                m_sectionWorkspace = std::make_shared<SSectionWorkspace>();
            Section(plane, out, from, to, *m_sectionWorkspace);
            m_sectionMutex.unlock();
        } else {
            SSectionWorkspace own;
            Section(plane, out, from, to, own);
        }
    }

    if (pointStorage)
        *pointStorage = out.pointData;
    if (firstStorage)
        *firstStorage = out.firstData;
    if (secondStorage)
        *secondStorage = out.secondData;
    if (weightStorage)
        *weightStorage = out.weightData;
    if (ownedStorage)
        *ownedStorage = out.ownedData;
    return 0;
}

void CGrid::Section(const double plane[4], SSectionOutput &out, const IVector3D &from, const IVector3D &to,
                    SSectionWorkspace &workspace)
{
    SSectionScan scan;
    scan.plane = plane;
    scan.dims = GetDimensions();
    scan.minIndex = GetMinIndex();
    scan.from = from;
    scan.rowLength = to.x - from.x + 1;
    scan.layerLength = scan.rowLength * (to.y - from.y + 1);
    const qint64 layers = to.z - from.z + 1;
    const qint64 nodes = scan.layerLength * layers;
    const bool parallel = nodes >= kParallelNodes;
    scan.coordinates.Attach(out.source, scan.dims, scan.minIndex, scan.Linear(from));

    // Every node's side of the plane once, by rows of i; the values
    // themselves are needed only at the cells the plane cuts.
    if (workspace.sides.size() < size_t(nodes))
        workspace.sides.resize(size_t(nodes));
    unsigned char *sides = workspace.sides.data();
    scan.sides = sides;
    const qint64 rows = nodes / scan.rowLength;
    const int rowChunks = int(std::min<qint64>(rows, 4 * kSectionTasks));
    const SCoordinateReader &coordinates = scan.coordinates;
    ForEachIndex(rowChunks, parallel, [&](int chunk) {
        const qint64 first = rows * chunk / rowChunks;
        const qint64 last = rows * (chunk + 1) / rowChunks;
        for (qint64 row = first; row < last; ++row) {
            const IVector3D start(from.x, from.y + row % (to.y - from.y + 1), from.z + row / (to.y - from.y + 1));
            const qint64 linear = scan.Linear(start);
            unsigned char *side = sides + row * scan.rowLength;
            if (coordinates.doubles[0] && linear >= 0 && linear + scan.rowLength <= coordinates.count) {
                // Straight from the block's arrays, in a loop that vectorises.
                const double *x = coordinates.doubles[0] + linear;
                const double *y = coordinates.doubles[1] + linear;
                const double *z = coordinates.doubles[2] + linear;
                for (qint64 i = 0; i < scan.rowLength; ++i)
                    side[i] = SideOf(PlaneValue(plane, DVector3D(x[i], y[i], z[i])));
                continue;
            }
            DVector3D p;
            for (qint64 i = 0; i < scan.rowLength; ++i) {
                coordinates.Get(linear + i, p);
                side[i] = SideOf(PlaneValue(plane, p));
            }
        }
    });

    // The first splits of the recursion, in its order: boxes the plane
    // misses drop out, boxes it hits give their two halves.
    std::vector<SSectionBox> boxes{{from, to}};
    std::vector<char> hits;
    while (parallel && boxes.size() < size_t(kSectionTasks)) {
        // The boxes of one level are tested side by side.
        hits.assign(boxes.size(), 0);
        ForEachIndex(int(boxes.size()), boxes.size() > 1, [&](int n) {
            const SSectionBox &box = boxes[size_t(n)];
            hits[size_t(n)] = !IsSectionLeaf(box.from, box.to) && SectionBoxHit(scan, box.from, box.to) ? 1 : 0;
        });
        std::vector<SSectionBox> next;
        next.reserve(2 * boxes.size());
        bool split = false;
        for (size_t n = 0; n < boxes.size(); ++n) {
            const SSectionBox &box = boxes[n];
            if (IsSectionLeaf(box.from, box.to)) {
                next.push_back(box);
                continue;
            }
            if (!hits[n])
                continue;
            IVector3D lowerTo, upperFrom;
            SplitSectionBox(box.from, box.to, lowerTo, upperFrom);
            next.push_back({box.from, lowerTo});
            next.push_back({upperFrom, box.to});
            split = true;
        }
        boxes.swap(next);
        if (!split)
            break;
    }

    // Each box into its own part, with indices counted from the part's start.
    const int partCount = int(boxes.size());
    if (workspace.parts.size() < boxes.size())
        workspace.parts.resize(boxes.size());
    ForEachIndex(partCount, parallel, [&](int n) {
        SSectionPart &part = workspace.parts[size_t(n)];
        part.count = 0;
        part.ownedCount = 0;
        part.capacity = part.points.size();
        part.ownedCapacity = part.owned.size();
        part.triangles.resize(0);
        part.polygons.Clear();
        SSectionOutput own;
        own.points = &part.points;
        own.firstEnds = &part.firstEnds;
        own.secondEnds = &part.secondEnds;
        own.weights = &part.weights;
        own.triangles = &part.triangles;
        own.polygons = &part.polygons;
        own.owned = &part.owned;
        own.origin = out.origin;
        own.capacity = &part.capacity;
        own.count = &part.count;
        own.ownedCapacity = &part.ownedCapacity;
        own.ownedCount = &part.ownedCount;
        own.source = out.source;
        own.ResizeParallel(part.capacity);
        own.ResizeOwned(part.ownedCapacity);
        SectionBox(scan, own, boxes[size_t(n)].from, boxes[size_t(n)].to);
    });

    // Joined where prefix sums put them.
    struct SOffsets
    {
        qint64 points, owned, triangles, polygons, indices;
    };
    std::vector<SOffsets> offsets(boxes.size() + 1);
    offsets[0] = {*out.count, *out.ownedCount, qint64(out.triangles->size()), out.polygons->Count(),
                  out.polygons->IndexCount()};
    for (int n = 0; n < partCount; ++n) {
        const SSectionPart &part = workspace.parts[size_t(n)];
        const SOffsets &at = offsets[size_t(n)];
        offsets[size_t(n) + 1] = {at.points + part.count, at.owned + part.ownedCount,
                                  at.triangles + part.triangles.size(), at.polygons + part.polygons.Count(),
                                  at.indices + part.polygons.IndexCount()};
    }
    const SOffsets &end = offsets.back();
    if (end.points > *out.capacity) {
        *out.capacity = GrownCapacity(*out.capacity, end.points);
        out.ResizeParallel(*out.capacity);
    }
    if (end.owned > *out.ownedCapacity) {
        *out.ownedCapacity = GrownCapacity(*out.ownedCapacity, end.owned);
        out.ResizeOwned(*out.ownedCapacity);
    }
    out.triangles->resize(int(end.triangles));
    const qint64 firstPolygon = out.polygons->Count();
    out.polygons->Reserve(end.polygons - firstPolygon, end.indices - out.polygons->IndexCount());
    IVector3D *triangleData = out.triangles->data();
    qint64 *indexData = out.polygons->IndexData();
    qint64 *offsetData = out.polygons->OffsetData();
    ForEachIndex(partCount, parallel, [&](int n) {
        SSectionPart &part = workspace.parts[size_t(n)];
        const SOffsets &at = offsets[size_t(n)];
        const qint64 shift = at.points;
        std::copy_n(part.points.constData(), part.count, out.pointData + at.points);
        std::copy_n(part.firstEnds.constData(), part.count, out.firstData + at.points);
        std::copy_n(part.secondEnds.constData(), part.count, out.secondData + at.points);
        std::copy_n(part.weights.constData(), part.count, out.weightData + at.points);
        for (qint64 m = 0; m < part.ownedCount; ++m)
            out.ownedData[at.owned + m] = part.owned[int(m)] + shift;
        for (int m = 0; m < part.triangles.size(); ++m) {
            const IVector3D &t = part.triangles[m];
            triangleData[at.triangles + m] = IVector3D(t.x + shift, t.y + shift, t.z + shift);
        }
        const qint64 *indices = part.polygons.Indices();
        for (qint64 m = 0; m < part.polygons.IndexCount(); ++m)
            indexData[at.indices + m] = indices[m] + shift;
        const qint64 *ends = part.polygons.Offsets() + 1;
        for (qint64 m = 0; m < part.polygons.Count(); ++m)
            offsetData[at.polygons + m + 1] = ends[m] + at.indices;
    });
    out.polygons->Commit(end.polygons - firstPolygon);
    *out.count = end.points;
    *out.ownedCount = end.owned;
}

bool CGrid::SectionBoxHit(const SSectionScan &scan, const IVector3D &from, const IVector3D &to)
{
    // Does the plane touch the points of the box's six faces: a value of
    // zero, or values of both signs? That is: do their side codes combine
    // to both bits? The order the points are read in does not matter, so
    // the corners go first (they decide most boxes the plane crosses) and
    // the faces are read by rows of i where they have them.
    unsigned char sides = 0;
    for (int c = 0; c < 8; ++c)
        sides |= *scan.SideRow(c & 1 ? to.x : from.x, c & 2 ? to.y : from.y, c & 4 ? to.z : from.z);
    if (sides == kBothSides)
        return true;
    const qint64 length = to.x - from.x + 1;
    const auto row = [&](qint64 j, qint64 k) {
        const unsigned char *side = scan.SideRow(from.x, j, k);
        unsigned char combined = 0;
        for (qint64 i = 0; i < length; ++i)
            combined |= side[i];
        sides |= combined;
        return sides == kBothSides;
    };
    // The faces of constant k and of constant j, row by row.
    for (const qint64 k : {from.z, to.z}) {
        for (qint64 j = from.y; j <= to.y; ++j) {
            if (row(j, k))
                return true;
        }
    }
    for (const qint64 j : {from.y, to.y}) {
        for (qint64 k = from.z; k <= to.z; ++k) {
            if (row(j, k))
                return true;
        }
    }
    // The faces of constant i, point by point along j.
    for (qint64 k = from.z; k <= to.z; ++k) {
        for (qint64 j = from.y; j <= to.y; ++j) {
            const unsigned char *side = scan.SideRow(from.x, j, k);
            sides |= side[0] | side[length - 1];
        }
        if (sides == kBothSides)
            return true;
    }
    return false;
}

void CGrid::SectionBox(const SSectionScan &scan, SSectionOutput &out, const IVector3D &from, const IVector3D &to)
{
    if (IsSectionLeaf(from, to)) {
        SectionCells(scan, out, from, to);
        return;
    }
    if (!SectionBoxHit(scan, from, to))
        return;
    IVector3D lowerTo, upperFrom;
    SplitSectionBox(from, to, lowerTo, upperFrom);
    SectionBox(scan, out, from, lowerTo);
    SectionBox(scan, out, upperFrom, to);
}

void CGrid::SectionCells(const SSectionScan &scan, SSectionOutput &out, const IVector3D &from, const IVector3D &to)
{
    const IVector3D e = to - from;
    const IVector3D step(e.x != 0 ? 1 : 0, e.y != 0 ? 1 : 0, e.z != 0 ? 1 : 0);
    const IVector3D last(std::max(to.x - 1, from.x), std::max(to.y - 1, from.y), std::max(to.z - 1, from.z));
    const double *plane = scan.plane;
    const DVector3D normal(plane[0], plane[1], plane[2]);
    const IVector3D &o = out.origin;

    IVector3D corner[8];
    DVector3D point[8];
    double value[8];
    for (qint64 i = from.x; i <= last.x; ++i) {
        for (qint64 j = from.y; j <= last.y; ++j) {
            for (qint64 k = from.z; k <= last.z; ++k) {
                // A corner on the plane counts on both sides: a cell with
                // all values of one strict sign adds nothing.
                unsigned char sides = 0;
                for (int q = 0; q < 2; ++q) {
                    for (int r = 0; r < 2; ++r) {
                        const unsigned char *side = scan.SideRow(i, j + q * step.y, k + r * step.z);
                        sides |= side[0] | side[step.x];
                    }
                }
                if (sides != kBothSides)
                    continue;
                for (int c = 0; c < 8; ++c) {
                    const int p = c >> 2, q = (c >> 1) & 1, r = c & 1;
                    corner[c] = IVector3D(i + p * step.x, j + q * step.y, k + r * step.z);
                    scan.coordinates.Get(scan.Linear(corner[c]), point[c]);
                    value[c] = PlaneValue(plane, point[c]);
                }

                const qint64 first = *out.count;
                for (int c = 0; c < 8; ++c) {
                    if (value[c] != 0.0)
                        continue;
                    bool seen = false;
                    for (qint64 n = first; n < *out.count && !seen; ++n)
                        seen = out.pointData[n] == point[c];
                    if (!seen)
                        out.Append(point[c], corner[c], corner[c], 1.0);
                }

                auto edge = [&](int lower, int upper, bool owned) {
                    const double alpha = value[lower];
                    const double beta = value[upper];
                    if (alpha == 0.0 || beta == 0.0 || (alpha < 0.0) == (beta < 0.0))
                        return;
                    const double w = InterpolationWeight(alpha, beta);
                    if (owned)
                        out.AppendOwned(*out.count);
                    out.Append(point[lower] * w + point[upper] * (1.0 - w), corner[lower], corner[upper], w);
                };
                for (int q = 0; q < 2; ++q)
                    for (int r = 0; r < 2; ++r)
                        edge(2 * q + r, 4 + 2 * q + r, (q == 1 || j == o.y) && (r == 1 || k == o.z));
                for (int p = 0; p < 2; ++p)
                    for (int r = 0; r < 2; ++r)
                        edge(4 * p + r, 4 * p + 2 + r, (p == 1 || i == o.x) && (r == 1 || k == o.z));
                for (int p = 0; p < 2; ++p)
                    for (int q = 0; q < 2; ++q)
                        edge(4 * p + 2 * q, 4 * p + 2 * q + 1, (p == 1 || i == o.x) && (q == 1 || j == o.y));

                const qint64 added = *out.count - first;
                if (added == 3) {
                    out.triangles->append(IVector3D(first, first + 1, first + 2));
                    const qint64 polygon[3] = {first, first + 1, first + 2};
                    out.polygons->Append(polygon, 3);
                } else if (added > 3) {
                    SPolygonIndices polygon;
                    OrderSectionPolygon(out.pointData, first, added, normal, polygon);
                    AppendSectionPolygon(polygon, *out.polygons, *out.triangles);
                }
            }
        }
    }
}

void CGrid::TriangulateSection(const DVector3D *points, qint64 first, qint64 n, const DVector3D &normal,
                               QVector<IVector3D> *triangles, CPolygonList *polygons)
{
    if (!points || n < 1 || !triangles || !polygons)
        return;
    SPolygonIndices polygon;
    OrderSectionPolygon(points, first, n, normal, polygon);
    AppendSectionPolygon(polygon, *polygons, *triangles);
}

SEdgeCrossing CGrid::EdgeCrossing(qint64 A, qint64 B, double valueA, double valueB, const DVector3D &pointA,
                                  const DVector3D &pointB) const
{
    SEdgeCrossing crossing;
    crossing.nodeA = A;
    crossing.nodeB = B;
    if (valueA >= -1e-9 && valueA <= 1e-9) {
        crossing.point = pointA;
        crossing.weight = 1.0;
    } else if (valueB >= -1e-9 && valueB <= 1e-9) {
        crossing.point = pointB;
        crossing.weight = 0.0;
    } else {
        const double w = InterpolationWeight(valueA, valueB);
        crossing.point = pointA * w + pointB * (1.0 - w);
        crossing.weight = w;
    }
    return crossing;
}

void CGrid::AddEdgeCrossing(const QPair<qint64, qint64> &edge, QVector<SEdgeCrossing> &crossings, double valueA,
                            double valueB, const DVector3D &pointA, const DVector3D &pointB) const
{
    crossings.append(EdgeCrossing(edge.first, edge.second, valueA, valueB, pointA, pointB));
}
