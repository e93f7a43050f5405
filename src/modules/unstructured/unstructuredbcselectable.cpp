/*
 * Finds the faces of one named boundary in the block's grid at a given time, then cuts them with a
 * plane or measures their extent along a normal. FindBoundaryFaces serves both operations and
 * keeps the grid held while its faces are read. The extent goes through NodesOf, which caches the
 * distinct node numbers under m_nodeMutex, and is then computed in chunks that are merged at the
 * end. The texts take another path: they look the block up through the simulation manager.
 */
#include "modules/unstructured/unstructuredbcselectable.h"

#include "core/item.h"
#include "core/parallelranges.h"
#include "core/simulation.h"
#include "drawables/unsbcdrawable.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "grid/unstructuredgrid.h"
#include "modules/unstructured/unstructuredgridunder.h"
#include "selectables/planeintersectorgrid.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace
{
// Lowest above highest cannot come from real nodes, so a caller can tell this pair from a measured
// range.
const QPair<double, double> kNoBCRange(1.0, 0.0);
// Nodes one range task takes: below two of them the calling thread does it all.
constexpr qint64 kRangeChunk = 1 << 18;
// Faces one marking task takes.
constexpr qint64 kFaceChunk = 1 << 16;

// The block's grid at time and, in it, the faces of the boundary named name.
struct SBoundaryFaces
{
    HeldGrid grid;
    // Points into a list reached through the grid, so it may be read only while the grid member of
    // the same struct is still held.
    const QVector<QVector<qint64>> *faces = nullptr;
};

bool FindBoundaryFaces(qint64 simulationId, qint64 itemId, double time, const QString &name, SBoundaryFaces &found)
{
    if (name.isEmpty())
        return false;
    found.grid.reset(CGridManager::Instance()->GetItemGrid(simulationId, itemId, time));
    if (!found.grid)
        return false;
    IGrid *base = found.grid->GetBaseGrid();
    const QStringList *names = base->GetBoundaryNameList(true);
    QVector<QVector<QVector<qint64>>> *lists = base->GetBoundaryElementList(true);
    // Names and face lists are matched by index, and the first of equal names wins. The size check
    // covers a grid that has fewer face lists than names.
    const int index = names ? names->indexOf(name) : -1;
    if (index < 0 || !lists || index >= lists->size())
        return false;
    found.faces = &lists->at(index);
    return true;
}

template <typename T>
void TrimToCount(QVector<T> &list, qint64 count)
{
    // A negative count is treated as zero, so the list ends up empty.
    list.resize(count > 0 ? int(count) : 0);
}

struct SValueRange
{
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
};
} // namespace

CUnstructuredBCSelectable::CUnstructuredBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId,
                                                     qint64 itemId, qint64 bcIndex, const QString &displayName)
    : CSelectable(mask, simulationId, viewerId, itemId, false), m_bcIndex(bcIndex), m_displayName(displayName)
{
    SetColumnCount(2);
    auto *drawable = new CUnsBCDrawable(simulationId, viewerId, itemId, displayName);
    AddOwnDrawable(drawable);
    drawable->SetDisplayType(DisplayType_Wireframe);
    SetMask(mask);
    SetCanCalculatePlaneIntersection(true);
    SetMainSelectable(true);
}

CUnstructuredBCSelectable::~CUnstructuredBCSelectable() = default;

// The block is looked up by id at each call and no pointer is kept, so a removed block cannot
// leave a dangling one behind.
const CItem *CUnstructuredBCSelectable::Block() const
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    return simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
}

// Being static, it can be called while a derived constructor is still working out the display name
// it passes to this base.
QString CUnstructuredBCSelectable::BCNameOf(qint64 simulationId, qint64 itemId, qint64 bcIndex)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    const CItem *block = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    return block ? block->GetBCName(bcIndex) : QString();
}

QString CUnstructuredBCSelectable::GetStatusbarString() const
{
    const CItem *block = Block();
    if (!block)
        return QString();
    // The two-argument arg fills both places in one pass, so a boundary name that itself contains
    // "%2" is left as it is.
    return QStringLiteral("Face %1 [%2]")
        .arg(block->GetBCName(GetBCIndex()), BCTypeText(block->GetBCType(GetBCIndex())));
}

QString CUnstructuredBCSelectable::GetColumnText(qint64 column) const
{
    const CItem *block = Block();
    if (!block)
        return QString();
    if (column == 0)
        return block->GetBCName(GetBCIndex());
    if (column == 1)
        return BCTypeText(block->GetBCType(GetBCIndex()));
    return QString();
}

void CUnstructuredBCSelectable::CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points,
                                             QVector<IVector3D> &nodesA, QVector<IVector3D> &nodesB,
                                             QVector<double> &weights, QVector<IVector3D> &triangles,
                                             CPolygonList &polylines, QVector<qint64> &nodePoints) const
{
    SBoundaryFaces found;
    if (!FindBoundaryFaces(GetSimulationId(), GetItemId(), time, m_displayName, found))
        return;
    // The incoming sizes are passed as capacities, so lists that a caller reuses serve as storage
    // for the next cut. The filled lengths come back separately in count and nodeCount.
    qint64 capacity = points.size();
    qint64 count = 0;
    qint64 nodeCapacity = nodePoints.size();
    qint64 nodeCount = 0;
    // The cut appends its polygons: these lists hold this cut only.
    triangles.resize(0);
    polylines.Clear();
    // When there is no unstructured grid underneath, count stays 0 and the lists all come out
    // empty.
    if (CUnstructuredGrid *grid = UnstructuredGridUnder(found.grid.get())) {
        const double coefficients[4] = {plane.a, plane.b, plane.c, plane.d};
        // The cut only reads the faces; the grid keeps them.
        auto *faces = const_cast<QVector<QVector<qint64>> *>(found.faces);
        grid->IntersectPolygons(coefficients, &points, &nodesA, &nodesB, &weights, &triangles, &polylines,
                                &nodePoints, faces, &capacity, &count, &nodeCapacity, &nodeCount, nullptr, nullptr,
                                nullptr, nullptr, nullptr, found.grid.get());
    }
    // The lists may be longer than what was filled, so each is cut back to its count; the four
    // point lists share one count and stay parallel.
    TrimToCount(points, count);
    TrimToCount(nodesA, count);
    TrimToCount(nodesB, count);
    TrimToCount(weights, count);
    TrimToCount(nodePoints, nodeCount);
    if (count <= 0) {
        triangles.resize(0);
        polylines.Clear();
    }
}

QPair<double, double> CUnstructuredBCSelectable::GetRangeAlongNormal(const DVector3D &normal, double time) const
{
    SBoundaryFaces found;
    if (!FindBoundaryFaces(GetSimulationId(), GetItemId(), time, m_displayName, found) || found.faces->isEmpty())
        return kNoBCRange;
    const SGridCoordinateAccess access(found.grid.get());
    const CUnstructuredGrid *grid = UnstructuredGridUnder(found.grid.get());
    // Holding the shared pointer keeps this list alive even if another thread replaces the cached
    // one during the pass.
    const std::shared_ptr<const SNodeList> list =
        NodesOf(*found.faces, grid, grid ? grid->GetGeometryStamp() : 0, access.pointCount);
    const QVector<qint64> &nodes = list->nodes;
    if (nodes.isEmpty())
        return kNoBCRange;

    const qint64 count = nodes.size();
    // Rounds up so that a last partial chunk gets its slot: 600000 nodes in chunks of 262144 make
    // 3.
    const qint64 chunks = (count + kRangeChunk - 1) / kRangeChunk;
    std::vector<SValueRange> partial(static_cast<size_t>(chunks));
    ForEachRange(count, kRangeChunk, [&](qint64 first, qint64 last) {
        SValueRange range;
        const qint64 *node = nodes.constData();
        // Tested once per chunk instead of once per node; both loops compute the same dot product
        // and differ only in how the coordinates are read.
        if (access.direct) {
            for (qint64 n = first; n < last; ++n) {
                const qint64 p = node[n];
                const double value = normal.x * access.x[p] + normal.y * access.y[p] + normal.z * access.z[p];
                // The running value must stay the first argument: a NaN then fails the comparison
                // and leaves the range unchanged.
                range.lowest = std::min(range.lowest, value);
                range.highest = std::max(range.highest, value);
            }
        } else {
            for (qint64 n = first; n < last; ++n) {
                const DVector3D point = access.Point(node[n]);
                const double value = normal.x * point.x + normal.y * point.y + normal.z * point.z;
                range.lowest = std::min(range.lowest, value);
                range.highest = std::max(range.highest, value);
            }
        }
        // Each task writes just the slot of its own chunk, so no lock is needed. This relies on
        // first being a multiple of kRangeChunk.
        partial[size_t(first / kRangeChunk)] = range;
    });
    SValueRange range;
    for (const SValueRange &part : partial) {
        range.lowest = std::min(range.lowest, part.lowest);
        range.highest = std::max(range.highest, part.highest);
    }
    return {range.lowest, range.highest};
}

std::shared_ptr<const CUnstructuredBCSelectable::SNodeList>
CUnstructuredBCSelectable::NodesOf(const QVector<QVector<qint64>> &faces, const void *grid, quint64 geometryStamp,
                                   qint64 pointCount) const
{
    // Held during the whole build, so a second caller waits and then finds the finished list
    // instead of building it again.
    QMutexLocker lock(&m_nodeMutex);
    // Without a concrete grid there is no stamp to tell a change: no reuse.
    const bool reusable = grid && m_nodes && m_nodes->faces == &faces && m_nodes->grid == grid
                          && m_nodes->geometryStamp == geometryStamp && m_nodes->faceCount == faces.size()
                          && m_nodes->pointCount == pointCount;
    // The addresses and counts could still match after a change made in place; the geometry stamp
    // is what reveals it.
    if (reusable)
        return m_nodes;
    auto list = std::make_shared<SNodeList>();
    list->faces = &faces;
    list->grid = grid;
    list->geometryStamp = geometryStamp;
    list->faceCount = faces.size();
    list->pointCount = pointCount;
    // A node outside the grid's points has no position: it is left out.
    // Faces are marked and the marks gathered in chunks on the pool; the
    // list comes out ascending whatever the number of threads.
    const qint64 points = std::max<qint64>(pointCount, 0);
    // The array starts zeroed. The marks are atomic because faces in different tasks can share a
    // node; relaxed order is enough, as tasks only ever store 1 and the marks are read after this
    // pass has ended.
    const auto used = std::make_unique<std::atomic<unsigned char>[]>(size_t(points));
    ForEachRange(faces.size(), kFaceChunk, [&](qint64 first, qint64 last) {
        for (qint64 f = first; f < last; ++f) {
            for (const qint64 node : faces.at(int(f))) {
                if (node >= 0 && node < points)
                    used[size_t(node)].store(1, std::memory_order_relaxed);
            }
        }
    });
    const qint64 chunks = (points + kRangeChunk - 1) / kRangeChunk;
    std::vector<qint64> offsets(size_t(chunks) + 1, 0);
    ForEachRange(points, kRangeChunk, [&](qint64 first, qint64 last) {
        qint64 marked = 0;
        for (qint64 node = first; node < last; ++node)
            marked += used[size_t(node)].load(std::memory_order_relaxed);
        // The count of chunk c is stored at c + 1, so that the running sum turns offsets[c] into
        // the chunk's first output position. Counts 3, 0, 5 become 0, 3, 3, 8: the third chunk
        // writes positions 3 to 7, and the last entry is the total.
        offsets[size_t(first / kRangeChunk) + 1] = marked;
    });
    for (size_t c = 1; c < offsets.size(); ++c)
        offsets[c] += offsets[c - 1];
    // Capped because the list is sized by an int; the check against total below then stops the
    // writing at the cap.
    list->nodes.resize(int(std::min<qint64>(offsets.back(), std::numeric_limits<int>::max())));
    const qint64 total = list->nodes.size();
    // Taken once before the tasks start, so that no task calls the non-const data() and risks a
    // detach. The offsets give each task its own stretch to write.
    qint64 *out = list->nodes.data();
    ForEachRange(points, kRangeChunk, [&](qint64 first, qint64 last) {
        qint64 at = offsets[size_t(first / kRangeChunk)];
        for (qint64 node = first; node < last && at < total; ++node) {
            if (used[size_t(node)].load(std::memory_order_relaxed))
                out[at++] = node;
        }
    });
    m_nodes = list;
    return m_nodes;
}
