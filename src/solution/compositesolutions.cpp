/*
 * Answers structured-solution reads by passing them on: to a storage made on demand for a file, to
 * one of several blocks, to a grid's points, or to two solutions whose answers are blended. A mask
 * gives fixed neutral answers until its MakeReady has run; the other three classes pass MakeReady
 * on to what they hold. Those three also hand back what they took over in their destructors,
 * through its Dispose. Their own Dispose deletes the object, so they have to be created with new
 * and not touched afterwards.
 */
#include "solution/compositesolutions.h"

#include "grid/igrid.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionio.h"
#include "solution/storedsolution.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace {

// Compares pointers and keeps the order of first appearance. Duplicates within more are dropped
// too, since the growing list is searched for each entry.
void AppendOnce(QVector<ISolution *> &list, const QVector<ISolution *> &more)
{
    for (ISolution *s : more) {
        if (!list.contains(s))
            list.append(s);
    }
}

} // namespace

// ------------------------------------------------------------- CSolutionMask

CSolutionMask::CSolutionMask() = default;

// The storage is null when MakeReady never made one, and deleting null does nothing.
CSolutionMask::~CSolutionMask()
{
    delete m_storage.load();
}

// An empty factory clears an earlier one and brings back the file reader. MakeReady reads the
// factory when it makes the storage, so a later call has no effect on a storage already made.
void CSolutionMask::SetReaderFactory(SolutionReaderFactory factory)
{
    m_readerFactory = factory ? std::make_unique<const SolutionReaderFactory>(std::move(factory)) : nullptr;
}

// Makes the storage at most once. The name, indices, dimensions and id have to be set on the mask
// before, because they are handed on here.
void CSolutionMask::MakeReady()
{
    QMutexLocker locker(&m_readyMutex);
    // Checked under the lock: a thread that waited while another made the storage finds it ready
    // and leaves, instead of making a second one.
    if (IsReady())
        return;
    const int code = DetectSolutionFormat(m_name);
    // Precision is 1 for double and 0 for single. A format code of 0 gives single precision
    // without asking for the format's precision.
    m_precision = code != 0 && IsDoublePrecisionSolutionFormat(code) ? 1 : 0;
    SolutionReaderFactory factory = m_readerFactory ? *m_readerFactory : MakeSolutionFileReaderFactory();
    CSolution *storage = nullptr;
    if (m_precision == 0) {
        // The cast gives both branches of the conditional the common type CSolution *; the two
        // storage classes do not convert to each other.
        storage = m_byteData ? static_cast<CSolution *>(new CSolutionByteSinglePrecision(factory))
                             : new CSolutionSinglePrecision(factory);
    } else {
        storage = m_byteData ? static_cast<CSolution *>(new CSolutionByteDoublePrecision(factory))
                             : new CSolutionDoublePrecision(factory);
    }
    storage->Init(m_name, m_blockIndex, m_fieldIndex, m_dimensions, m_startIndex);
    storage->SetId(GetId());
    // Published last, after Init and SetId. The release store pairs with the acquire load in
    // Storage(), so a reader that sees the pointer also sees the finished storage without taking
    // the mutex.
    m_storage.store(storage, std::memory_order_release);
    // Cleared only after the storage is published, so that IsReady does not turn true through this
    // flag while reads would still find no storage.
    m_mayCreate.store(false);
}

bool CSolutionMask::IsReady() const
{
    return Storage() != nullptr || !m_mayCreate.load();
}

// Gives the storage once it exists and the mask itself before, so a caller that keeps the result
// from before MakeReady holds the mask.
ISolution *CSolutionMask::GetBaseSolution()
{
    CSolution *s = Storage();
    return s ? static_cast<ISolution *>(s) : this;
}

qint64 CSolutionMask::GetMemoryItemId() const
{
    const CSolution *s = Storage();
    return s ? s->GetMemoryItemId() : -1;
}

// Each read loads the storage pointer once into a local and uses that for both the test and the
// call. Without storage, reads by value give zero.
DVector3D CSolutionMask::GetVector(const qint64 &index)
{
    CSolution *s = Storage();
    return s ? s->GetVector(index) : DVector3D();
}

// Unlike the read by value, this leaves out untouched when there is no storage. CInterpSolution
// relies on out having a value beforehand.
void CSolutionMask::GetVector(const qint64 &index, DVector3D &out)
{
    if (CSolution *s = Storage())
        s->GetVector(index, out);
}

double CSolutionMask::GetValue(const qint64 &index)
{
    CSolution *s = Storage();
    return s ? s->GetValue(index) : 0.0;
}

DVector3D CSolutionMask::GetVectorAt(const IVector3D &point)
{
    CSolution *s = Storage();
    return s ? s->GetVectorAt(point) : DVector3D();
}

DVector3D CSolutionMask::GetPointVector(const IVector3D &point)
{
    CSolution *s = Storage();
    return s ? s->GetPointVector(point) : DVector3D();
}

DVector3D CSolutionMask::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    CSolution *s = Storage();
    return s ? s->GetVectorAt(i, j, k) : DVector3D();
}

void CSolutionMask::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    if (CSolution *s = Storage())
        s->GetVectorAt(point, out);
}

void CSolutionMask::GetPointVector(const IVector3D &point, DVector3D &out)
{
    if (CSolution *s = Storage())
        s->GetPointVector(point, out);
}

void CSolutionMask::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (CSolution *s = Storage())
        s->GetVectorAt(i, j, k, out);
}

double CSolutionMask::GetValueAt(const IVector3D &point)
{
    CSolution *s = Storage();
    return s ? s->GetValueAt(point) : 0.0;
}

double CSolutionMask::GetPointValue(const IVector3D &point)
{
    CSolution *s = Storage();
    return s ? s->GetPointValue(point) : 0.0;
}

double CSolutionMask::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    CSolution *s = Storage();
    return s ? s->GetValueAt(i, j, k) : 0.0;
}

// Without storage the range is 0 to 1 for each component, and compute has no effect.
QPointF CSolutionMask::GetRange(int component, bool compute)
{
    CSolution *s = Storage();
    return s ? s->GetRange(component, compute) : QPointF(0.0, 1.0);
}

// Without storage the range is dropped, not kept for later.
void CSolutionMask::SetRange(int component, const QPointF &range)
{
    if (CSolution *s = Storage())
        s->SetRange(component, range);
}

IVector3D CSolutionMask::GetDimensions() const
{
    const CSolution *s = Storage();
    return s ? s->GetDimensions() : IVector3D(0, 0, 0);
}

void CSolutionMask::SetDimensions(const IVector3D &dimensions)
{
    if (CSolution *s = Storage())
        s->SetDimensions(dimensions);
}

IVector3D CSolutionMask::GetStartIndex() const
{
    const CSolution *s = Storage();
    return s ? s->GetStartIndex() : IVector3D(0, 0, 0);
}

// Before the storage exists the mask reports an index range of the single point (1, 1, 1), yet
// Contains and HasValueAt are false there. Test those before trusting a value.
bool CSolutionMask::HasIndexRange() const
{
    const CSolution *s = Storage();
    return s ? s->HasIndexRange() : true;
}

IVector3D CSolutionMask::GetIndexMin() const
{
    const CSolution *s = Storage();
    return s ? s->GetIndexMin() : IVector3D(1, 1, 1);
}

IVector3D CSolutionMask::GetIndexMax() const
{
    const CSolution *s = Storage();
    return s ? s->GetIndexMax() : IVector3D(1, 1, 1);
}

bool CSolutionMask::Contains(qint64 i, qint64 j, qint64 k) const
{
    const CSolution *s = Storage();
    return s && s->Contains(i, j, k);
}

bool CSolutionMask::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    const CSolution *s = Storage();
    return s && s->HasValueAt(i, j, k);
}

IVector3D CSolutionMask::GetMinPosition(int component)
{
    CSolution *s = Storage();
    return s ? s->GetMinPosition(component) : IVector3D(1, 1, 1);
}

IVector3D CSolutionMask::GetMaxPosition(int component)
{
    CSolution *s = Storage();
    return s ? s->GetMaxPosition(component) : IVector3D(1, 1, 1);
}

void CSolutionMask::ComputeRanges()
{
    if (CSolution *s = Storage())
        s->ComputeRanges();
}

// Lists the storage and not the mask, so two masks are told apart by their storages. The list is
// empty until MakeReady has run.
QVector<ISolution *> CSolutionMask::GetSourceSolutions()
{
    CSolution *s = Storage();
    return s ? QVector<ISolution *>{s} : QVector<ISolution *>();
}

// ------------------------------------------------------------- CSolutionPack

CSolutionPack::CSolutionPack(const QVector<IStructredSolution *> &parts) : m_parts(parts)
{
    const qint64 big = std::numeric_limits<qint32>::max();
    IVector3D start(big, big, big);
    IVector3D upper(0, 0, 0);
    m_precision = 0;
    for (IStructredSolution *part : m_parts) {
        const IVector3D s = part->GetStartIndex();
        // The last index is inclusive, hence the minus one here and the plus one in the
        // dimensions. Parts starting at (1, 1, 1) and (5, 1, 1), each of 5 x 4 x 3 points, end at
        // (5, 4, 3) and (9, 4, 3), so the box starts at (1, 1, 1) and has 9 x 4 x 3 points.
        const IVector3D e = s + part->GetDimensions() - IVector3D(1, 1, 1);
        start = IVector3D(std::min(start.x, s.x), std::min(start.y, s.y), std::min(start.z, s.z));
        upper = IVector3D(std::max(upper.x, e.x), std::max(upper.y, e.y), std::max(upper.z, e.z));
        // One double precision part makes the whole pack double.
        if (part->GetPrecision() == 1)
            m_precision = 1;
    }
    // Held in a local across Init and written back, so the precision found from the parts stands
    // whatever Init sets.
    const int precision = m_precision;
    Init(QString(), 0, 0, upper - start + IVector3D(1, 1, 1), start);
    m_precision = precision;
    BuildIndex();
}

CSolutionPack::~CSolutionPack()
{
    for (IStructredSolution *part : qAsConst(m_parts))
        part->Dispose();
}

void CSolutionPack::Dispose()
{
    delete this;
}

void CSolutionPack::MakeReady()
{
    for (IStructredSolution *part : qAsConst(m_parts))
        part->MakeReady();
}

// An empty pack counts as ready.
bool CSolutionPack::IsReady() const
{
    return std::all_of(m_parts.begin(), m_parts.end(), [](IStructredSolution *p) { return p->IsReady(); });
}

namespace {

qint64 Component(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

// Tries the three axes in turn and keeps the slabs of the one with the smallest total. If no axis
// stays within the limit, m_bounds remains empty, and PartAt takes that as the sign to scan all
// parts.
void CSolutionPack::BuildIndex()
{
    // Slabs along the axis whose slabs hold the fewest candidates in all;
    // beyond 16 candidates per part on average the index would cost more
    // than it saves, and every part stays a candidate.
    const int n = m_parts.size();
    if (n < 2)
        return;
    QVector<IVector3D> lows(n);
    QVector<IVector3D> highs(n);
    for (int p = 0; p < n; ++p) {
        lows[p] = m_parts[p]->GetIndexMin();
        highs[p] = m_parts[p]->GetIndexMax();
    }
    qint64 bestTotal = std::numeric_limits<qint64>::max();
    for (int axis = 0; axis < 3; ++axis) {
        QVector<qint64> bounds;
        bounds.reserve(2 * n);
        for (int p = 0; p < n; ++p) {
            bounds.append(Component(lows[p], axis));
            // The high index is inclusive and slabs are half-open, so a part ends one past it. On
            // one axis, parts covering 1..5 and 5..9 give the bounds 1, 5, 6, 10 and the slabs [1,
            // 5), [5, 6) and [6, 10).
            bounds.append(Component(highs[p], axis) + 1);
        }
        std::sort(bounds.begin(), bounds.end());
        // Parts that share an edge give equal bounds; dropping the repeats avoids empty slabs.
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        const int slabs = bounds.size() - 1;
        // Per slab, the parts spanning it: a difference array of counts first.
        QVector<int> count(slabs + 1, 0);
        QVector<int> firstSlab(n);
        QVector<int> endSlab(n);
        for (int p = 0; p < n; ++p) {
            // The search finds an exact match, because each part's own edges are among the bounds.
            // In the example the first part spans slabs 0 to 1 and the second 1 to 2, with endSlab
            // one past the last.
            firstSlab[p] = int(std::lower_bound(bounds.begin(), bounds.end(), Component(lows[p], axis)) - bounds.begin());
            endSlab[p] =
                int(std::lower_bound(bounds.begin(), bounds.end(), Component(highs[p], axis) + 1) - bounds.begin());
        }
        qint64 total = 0;
        for (int p = 0; p < n; ++p)
            total += std::max(0, endSlab[p] - firstSlab[p]);
        // The total is 4 in the example, against a limit of 32 for two parts. On equal totals the
        // earlier axis stays. The limit also keeps the total small before it is cast to int below.
        if (total >= bestTotal || total > 16 * qint64(n))
            continue;
        bestTotal = total;
        // Counts go one place to the right, so that the running sum turns them into start offsets.
        // The example's counts 1, 2, 1 are stored as 0, 1, 2, 1 and become 0, 1, 3, 4.
        QVector<int> start(slabs + 1, 0);
        for (int p = 0; p < n; ++p) {
            for (int s = firstSlab[p]; s < endSlab[p]; ++s)
                ++start[s + 1];
        }
        for (int s = 0; s < slabs; ++s)
            start[s + 1] += start[s];
        // A copy serves as the write position of each slab, since start itself is still needed as
        // the offsets.
        QVector<int> fill = start;
        QVector<int> parts(static_cast<int>(total));
        // Parts are entered in ascending order, so each slab keeps the list order and PartAt finds
        // the same first part as a full scan would. The example gives 0, 0, 1, 1: slab 1 holds
        // both parts.
        for (int p = 0; p < n; ++p) {
            for (int s = firstSlab[p]; s < endSlab[p]; ++s)
                parts[fill[s]++] = p;
        }
        m_axis = axis;
        m_bounds = bounds;
        m_slabStart = start;
        m_slabParts = parts;
    }
}

// The slabs only narrow the candidates along one axis; HasValueAt still decides on the full point.
// Where parts overlap, the earliest in the list answers, and a part without a value there is
// passed over for the next.
IStructredSolution *CSolutionPack::PartAt(qint64 i, qint64 j, qint64 k) const
{
    if (m_bounds.isEmpty()) {
        for (IStructredSolution *part : m_parts) {
            if (part->HasValueAt(i, j, k))
                return part;
        }
        return nullptr;
    }
    const qint64 c = m_axis == 0 ? i : (m_axis == 1 ? j : k);
    // Finds the first bound above c; the slab is the one before it. With the bounds 1, 5, 6, 10, c
    // = 5 finds the bound 6 at place 2 and so slab 1.
    const auto it = std::upper_bound(m_bounds.begin(), m_bounds.end(), c);
    const int slab = int(it - m_bounds.begin()) - 1;
    // A coordinate below the first bound gives slab -1, and one at or beyond the last bound gives
    // the number of slabs; neither lies in a part.
    if (slab < 0 || slab >= m_bounds.size() - 1)
        return nullptr;
    for (int n = m_slabStart[slab]; n < m_slabStart[slab + 1]; ++n) {
        IStructredSolution *part = m_parts[m_slabParts[n]];
        if (part->HasValueAt(i, j, k))
            return part;
    }
    return nullptr;
}

// The index counts through the pack's box, not through a part. It is turned into (i, j, k) first
// and then into the found part's own linear index, because the same point has different numbers in
// the two. Points of the box that no part covers read as zero.
DVector3D CSolutionPack::GetVector(const qint64 &index)
{
    const IVector3D p = IndexToIJK(index);
    IStructredSolution *part = PartAt(p.x, p.y, p.z);
    return part ? part->GetVector(part->GetLinearIndex(p.x, p.y, p.z)) : DVector3D();
}

// At a point that no part covers, out keeps the caller's value.
void CSolutionPack::GetVector(const qint64 &index, DVector3D &out)
{
    const IVector3D p = IndexToIJK(index);
    if (IStructredSolution *part = PartAt(p.x, p.y, p.z))
        part->GetVector(part->GetLinearIndex(p.x, p.y, p.z), out);
}

double CSolutionPack::GetValue(const qint64 &index)
{
    const IVector3D p = IndexToIJK(index);
    IStructredSolution *part = PartAt(p.x, p.y, p.z);
    return part ? part->GetValue(part->GetLinearIndex(p.x, p.y, p.z)) : 0.0;
}

DVector3D CSolutionPack::GetVectorAt(const IVector3D &point)
{
    IStructredSolution *part = PartAt(point.x, point.y, point.z);
    return part ? part->GetVectorAt(point) : DVector3D();
}

DVector3D CSolutionPack::GetPointVector(const IVector3D &point)
{
    IStructredSolution *part = PartAt(point.x, point.y, point.z);
    return part ? part->GetPointVector(point) : DVector3D();
}

DVector3D CSolutionPack::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    IStructredSolution *part = PartAt(i, j, k);
    return part ? part->GetVectorAt(i, j, k) : DVector3D();
}

void CSolutionPack::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    if (IStructredSolution *part = PartAt(point.x, point.y, point.z))
        part->GetVectorAt(point, out);
}

void CSolutionPack::GetPointVector(const IVector3D &point, DVector3D &out)
{
    if (IStructredSolution *part = PartAt(point.x, point.y, point.z))
        part->GetPointVector(point, out);
}

void CSolutionPack::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (IStructredSolution *part = PartAt(i, j, k))
        part->GetVectorAt(i, j, k, out);
}

double CSolutionPack::GetValueAt(const IVector3D &point)
{
    IStructredSolution *part = PartAt(point.x, point.y, point.z);
    return part ? part->GetValueAt(point) : 0.0;
}

double CSolutionPack::GetPointValue(const IVector3D &point)
{
    IStructredSolution *part = PartAt(point.x, point.y, point.z);
    return part ? part->GetPointValue(point) : 0.0;
}

double CSolutionPack::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    IStructredSolution *part = PartAt(i, j, k);
    return part ? part->GetValueAt(i, j, k) : 0.0;
}

// The box may have gaps between the parts, so lying within it is not enough for a value.
bool CSolutionPack::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return PartAt(i, j, k) != nullptr;
}

void CSolutionPack::ComputeRanges()
{
    std::array<QPointF, 3> ranges;
    std::array<IVector3D, 3> minPositions;
    std::array<IVector3D, 3> maxPositions;
    for (int c = 0; c < 3; ++c) {
        ranges[c] = UnsetSolutionRange();
        minPositions[c] = m_startIndex;
        maxPositions[c] = m_startIndex;
        for (IStructredSolution *part : qAsConst(m_parts)) {
            // Asks each part to compute its range if needed, so this can be costly on the first
            // call.
            const QPointF r = part->GetRange(c, true);
            // The comparisons are strict: on equal extremes the first part's position stays, and a
            // NaN bound is not taken. A component that no part improves keeps the start index as
            // its position.
            if (r.x() < ranges[c].x()) {
                ranges[c].setX(r.x());
                minPositions[c] = part->GetMinPosition(c);
            }
            if (r.y() > ranges[c].y()) {
                ranges[c].setY(r.y());
                maxPositions[c] = part->GetMaxPosition(c);
            }
        }
    }
    StoreRanges(ranges, minPositions, maxPositions);
}

// Flattens the parts into their own sources; a source shared by several parts is listed once.
QVector<ISolution *> CSolutionPack::GetSourceSolutions()
{
    QVector<ISolution *> sources;
    for (IStructredSolution *part : qAsConst(m_parts))
        AppendOnce(sources, part->GetSourceSolutions());
    return sources;
}

// ------------------------------------------------------------- CSolutionGrid

CSolutionGrid::CSolutionGrid(IGrid *grid) : m_grid(grid)
{
    Init(grid->GetName(), grid->GetBlockIndex(), 0, grid->GetDimensions(), grid->GetMinIndex());
}

// The grid is handed back through Dispose and not deleted, so the grid decides what that means.
CSolutionGrid::~CSolutionGrid()
{
    m_grid->Dispose();
}

void CSolutionGrid::Dispose()
{
    delete this;
}

void CSolutionGrid::MakeReady()
{
    m_grid->MakeReady();
}

bool CSolutionGrid::IsReady() const
{
    return m_grid->IsReady();
}

int CSolutionGrid::GetPrecision() const
{
    return m_grid->GetPrecision();
}

qint64 CSolutionGrid::GetMemoryItemId() const
{
    return m_grid->GetMemoryItemId();
}

DVector3D CSolutionGrid::GetVector(const qint64 &index)
{
    return m_grid->GetPoint(index);
}

void CSolutionGrid::GetVector(const qint64 &index, DVector3D &out)
{
    m_grid->GetPoint(index, out);
}

// A scalar read gives x alone; y and z are reached only through the vector reads.
double CSolutionGrid::GetValue(const qint64 &index)
{
    return m_grid->GetPoint(index).x;
}

DVector3D CSolutionGrid::GetVectorAt(const IVector3D &point)
{
    return m_grid->GetPoint(point);
}

DVector3D CSolutionGrid::GetPointVector(const IVector3D &point)
{
    return m_grid->GetPoint(point);
}

DVector3D CSolutionGrid::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return m_grid->GetPoint(i, j, k);
}

void CSolutionGrid::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    m_grid->GetPoint(point, out);
}

void CSolutionGrid::GetPointVector(const IVector3D &point, DVector3D &out)
{
    m_grid->GetPoint(point, out);
}

void CSolutionGrid::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    m_grid->GetPoint(i, j, k, out);
}

double CSolutionGrid::GetValueAt(const IVector3D &point)
{
    return m_grid->GetPoint(point).x;
}

double CSolutionGrid::GetPointValue(const IVector3D &point)
{
    return m_grid->GetPoint(point).x;
}

double CSolutionGrid::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return m_grid->GetPoint(i, j, k).x;
}

// The components are the coordinates, so component 0 is the range of x and matches the scalar
// reads.
QPointF CSolutionGrid::GetRange(int component, bool compute)
{
    return m_grid->GetCoordinateRange(component, compute);
}

void CSolutionGrid::SetRange(int component, const QPointF &range)
{
    m_grid->SetCoordinateRange(component, range);
}

bool CSolutionGrid::Contains(qint64 i, qint64 j, qint64 k) const
{
    return m_grid->Contains(i, j, k);
}

// Each index inside the grid has a point, so having a value and being contained are the same here.
bool CSolutionGrid::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return m_grid->Contains(i, j, k);
}

IVector3D CSolutionGrid::GetMinPosition(int component)
{
    return m_grid->GetMinimumIJK(component);
}

IVector3D CSolutionGrid::GetMaxPosition(int component)
{
    return m_grid->GetMaximumIJK(component);
}

void CSolutionGrid::ComputeRanges()
{
    m_grid->ComputeCoordinateRanges();
}

// ----------------------------------------------------------- CInterpSolution

CInterpSolution::CInterpSolution(IStructredSolution *first, IStructredSolution *second, double weight)
    : m_first(first), m_second(second), m_weight(weight), m_complement(1.0 - weight)
{
    Init(QString(), 0, 0, first->GetDimensions(), first->GetStartIndex());
    // Marked as double whatever the two solutions are, since the blend is computed in double.
    m_precision = 1;
}

CInterpSolution::~CInterpSolution()
{
    m_first->Dispose();
    m_second->Dispose();
}

void CInterpSolution::Dispose()
{
    delete this;
}

void CInterpSolution::MakeReady()
{
    m_first->MakeReady();
    m_second->MakeReady();
}

bool CInterpSolution::IsReady() const
{
    return m_first->IsReady() && m_second->IsReady();
}

// A side that has no value and answers zero still takes its share, which pulls the result towards
// zero. HasValueAt tells whether both sides have one.
DVector3D CInterpSolution::GetVector(const qint64 &index)
{
    return Blend(m_first->GetVector(index), m_second->GetVector(index));
}

void CInterpSolution::GetVector(const qint64 &index, DVector3D &out)
{
    // Both sides start from the caller's value, because a read may leave its output untouched.
    // With weight 0.25, out at 2 and only the first side writing 8, the result is 0.25 * 8 + 0.75
    // * 2 = 3.5. The other reads into out work the same way.
    DVector3D a = out;
    DVector3D b = out;
    m_first->GetVector(index, a);
    m_second->GetVector(index, b);
    out = Blend(a, b);
}

double CInterpSolution::GetValue(const qint64 &index)
{
    return Blend(m_first->GetValue(index), m_second->GetValue(index));
}

DVector3D CInterpSolution::GetVectorAt(const IVector3D &point)
{
    return Blend(m_first->GetVectorAt(point), m_second->GetVectorAt(point));
}

DVector3D CInterpSolution::GetPointVector(const IVector3D &point)
{
    return Blend(m_first->GetPointVector(point), m_second->GetPointVector(point));
}

DVector3D CInterpSolution::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return Blend(m_first->GetVectorAt(i, j, k), m_second->GetVectorAt(i, j, k));
}

void CInterpSolution::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    DVector3D a = out;
    DVector3D b = out;
    m_first->GetVectorAt(point, a);
    m_second->GetVectorAt(point, b);
    out = Blend(a, b);
}

void CInterpSolution::GetPointVector(const IVector3D &point, DVector3D &out)
{
    DVector3D a = out;
    DVector3D b = out;
    m_first->GetPointVector(point, a);
    m_second->GetPointVector(point, b);
    out = Blend(a, b);
}

void CInterpSolution::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    DVector3D a = out;
    DVector3D b = out;
    m_first->GetVectorAt(i, j, k, a);
    m_second->GetVectorAt(i, j, k, b);
    out = Blend(a, b);
}

double CInterpSolution::GetValueAt(const IVector3D &point)
{
    return Blend(m_first->GetValueAt(point), m_second->GetValueAt(point));
}

double CInterpSolution::GetPointValue(const IVector3D &point)
{
    return Blend(m_first->GetPointValue(point), m_second->GetPointValue(point));
}

double CInterpSolution::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return Blend(m_first->GetValueAt(i, j, k), m_second->GetValueAt(i, j, k));
}

IVector3D CInterpSolution::GetDimensions() const
{
    return m_first->GetDimensions();
}

// Passed to both, so that a linear index keeps meaning the same point in each.
void CInterpSolution::SetDimensions(const IVector3D &dimensions)
{
    m_first->SetDimensions(dimensions);
    m_second->SetDimensions(dimensions);
}

IVector3D CInterpSolution::GetStartIndex() const
{
    return m_first->GetStartIndex();
}

bool CInterpSolution::HasIndexRange() const
{
    return m_first->HasIndexRange();
}

IVector3D CInterpSolution::GetIndexMin() const
{
    return m_first->GetIndexMin();
}

IVector3D CInterpSolution::GetIndexMax() const
{
    return m_first->GetIndexMax();
}

// A blend needs both sides, so a point that only one of them has counts as having no value.
bool CInterpSolution::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return m_first->HasValueAt(i, j, k) && m_second->HasValueAt(i, j, k);
}

// The first solution's sources come first; one used by both sides appears once.
QVector<ISolution *> CInterpSolution::GetSourceSolutions()
{
    QVector<ISolution *> sources = m_first->GetSourceSolutions();
    AppendOnce(sources, m_second->GetSourceSolutions());
    return sources;
}
