// The solution filter's samples: the line between the two points with its
// stencils over the source surface, the item's grid after a load, and the
// values read through the stencils.

#include "analysis/filters/solutiondatafilter.h"

#include "analysis/filters/arclengths.h"
#include "analysis/filters/releasedisposables.h"
#include "analysis/filters/solutionreadcache.h"
#include "core/dataproperty.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/pointdrawable.h"
#include "drawables/unsbcdrawable.h"
#include "grid/gridmanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/igrid.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Get passes these corners with every request. They are not part of the cache key, so a request
// with other corners would share an entry with these; keep the pair the same for all.
const IVector3D kSamplingCornerA(1, 1, 1);
const IVector3D kSamplingCornerB(32000, 32000, 32000);
// The top of the "NumSamples" spin box.
constexpr qint64 kMaxLineSamples = 10000;

// The value at a cut edge end: (i, j, k) of a structured solution, the node
// number in the first component otherwise.
double SamplingNodeValue(ISolution &solution, const IVector3D &node)
{
    if (auto *structured = dynamic_cast<IStructredSolution *>(&solution))
        return structured->GetValueAt(node);
    return solution.GetValue(node.x);
}
} // namespace

// A null result is stored too, so a missing solution is asked for once per read and not once per
// sample. Callers may use the pointer only while the cache lives.
ISolution *CSolutionReadCache::Get(qint64 variableId, qint64 itemId, double time)
{
    // 0.0 and -0.0 are one time.
    const double t = time == 0.0 ? 0.0 : time;
    // The time is compared by its bits so that equality and hash agree. Even a NaN time then finds
    // its own entry, where a comparison of doubles would miss it and fetch again.
    SKey key{variableId, itemId, 0};
    std::memcpy(&key.timeBits, &t, sizeof key.timeBits);
    const auto found = m_solutions.constFind(key);
    if (found != m_solutions.constEnd())
        return found.value();
    ISolution *solution = CSolutionManager::Instance()->GetSolution(variableId, m_simulationId, itemId, time,
                                                                    kSamplingCornerA, kSamplingCornerB);
    m_held.Add(solution);
    m_solutions.insert(key, solution);
    return solution;
}

// ---- The line ------------------------------------------------------------------

const CPlaneIntersector *CSolutionDataFilter::SourceCut() const
{
    // Null when nothing is selected or the selection is not a coordinate surface. The lookup is
    // made anew on each call, so no pointer to the intersector is kept between reads.
    if (GetSelectableId() == -1)
        return nullptr;
    const auto *section = dynamic_cast<const CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, GetSelectableId()));
    return section ? section->GetIntersector() : nullptr;
}

// Takes the geometry of the first drawable that yields any points. Node ids come back only from a
// boundary surface; for the other kinds the vector stays empty and SampleLine numbers the points
// itself. The source members must be empty on entry, since points already there would end the
// search at the first drawable.
void CSolutionDataFilter::CollectSourceGeometry(QVector<qint64> &extractedNodeIds)
{
    ISelectable *source = GetSelectableId() == -1
                              ? nullptr
                              : CSelectableManager::Instance()->GetSelectable(-1, -1, GetSelectableId());
    if (!source)
        return;
    for (IDrawable *drawable : source->GetDrawables(false)) {
        if (!drawable)
            continue;
        if (auto *cloud = dynamic_cast<CPointCloudDrawable *>(drawable)) {
            cloud->Prepare();
            // A cloud brings no triangles, so samples over it are read from their nearest points
            // alone.
            m_sourcePoints = cloud->GetPoints();
        } else if (auto *boundary = dynamic_cast<CUnsBCDrawable *>(drawable)) {
            QVector<DVector3D> points;
            QVector<qint64> nodeIds;
            QVector<qint64> triangles;
            boundary->ExtractTriangles(points, nodeIds, triangles, -DBL_MAX);
            if (!points.isEmpty()) {
                m_sourcePoints = points;
                extractedNodeIds = nodeIds;
                // The bound drops an incomplete triple at the end: 7 indices give the triangles at
                // 0 and 3. The last field is -1 because only a coordinate surface has numbered
                // blocks.
                for (int t = 0; t + 2 < triangles.size(); t += 3)
                    m_sourceTriangles.append(SSourceTriangle{triangles.at(t), triangles.at(t + 1),
                                                             triangles.at(t + 2), -1});
            }
        } else if (dynamic_cast<CCoordinateSurfaceDrawable *>(drawable)) {
            // Tells LineValue that source indices count through the blocks of the cut and are not
            // nodes of the filter's item.
            m_coordinateSurfaceSource = true;
            if (const CPlaneIntersector *cut = SourceCut()) {
                const QVector<QVector<DVector3D>> &points = cut->GetPoints();
                const QVector<QVector<IVector3D>> &triangles = cut->GetTriangles();
                for (int k = 0; k < points.size(); ++k) {
                    // Taken before the block is appended, to turn its local indices into indices
                    // of the joined array. After a block of 100 points, index 7 of the next
                    // becomes 107; GetCoordinateSurfaceValue undoes this when it reads a value.
                    const qint64 offset = m_sourcePoints.size();
                    m_sourcePoints += points.at(k);
                    if (k < triangles.size()) {
                        for (const IVector3D &t : triangles.at(k))
                            m_sourceTriangles.append(SSourceTriangle{t.x + offset, t.y + offset, t.z + offset, k});
                    }
                }
            }
        }
        // Stopping here keeps the points of two drawables apart, so the triangle indices refer to
        // one point array.
        if (!m_sourcePoints.isEmpty())
            return;
    }
}

// Spaces the samples evenly between the two points, builds their stencils over the source surface
// once, and repeats both for each sample time. Clearing the intersection curve is what sends
// SampleValue to LineValue for these samples.
void CSolutionDataFilter::SampleLine()
{
    m_arcLengths.clear();
    m_intersectionCurve.clear();
    if (!m_point1Set || !m_point2Set) {
        m_samplePoints.clear();
        m_sampleIds.clear();
        m_sourceTriangles.clear();
        m_stencils = SSampleStencils();
        SetTotalSamples(0);
        return;
    }
    // A count from a file beyond what the sheet offers would only exhaust
    // memory.
    const qint64 count = std::min<qint64>(GetPropertyInt(QStringLiteral("NumSamples"), 100), kMaxLineSamples);
    CollectSampleTimes();

    m_samplePoints.clear();
    m_sampleIds.clear();
    // The source must be emptied before CollectSourceGeometry, which appends the blocks of a cut
    // and takes any points present as a sign to stop.
    m_sourcePoints.clear();
    m_sourceNodeIds.clear();
    m_sourceTriangles.clear();
    m_stencils = SSampleStencils();
    m_coordinateSurfaceSource = false;

    QVector<qint64> extractedNodeIds;
    CollectSourceGeometry(extractedNodeIds);
    // Extracted ids count only when there is one for each point; otherwise a point's index serves
    // as its node id.
    if (!extractedNodeIds.isEmpty() && extractedNodeIds.size() == m_sourcePoints.size()) {
        m_sourceNodeIds = extractedNodeIds;
    } else {
        m_sourceNodeIds.resize(m_sourcePoints.size());
        for (int k = 0; k < m_sourceNodeIds.size(); ++k)
            m_sourceNodeIds[k] = k;
    }

    const qint64 n = std::max<qint64>(count, 0);
    m_samplePoints.reserve(int(n));
    for (qint64 i = 0; i < n; ++i) {
        // Both ends are samples: n = 5 gives 0, 0.25, 0.5, 0.75 and 1. A single sample sits on the
        // first point, which also avoids dividing by zero.
        const double s = n < 2 ? 0.0 : double(i) / double(n - 1);
        m_samplePoints.append(m_point1 * (1.0 - s) + m_point2 * s);
        m_sampleIds.append(i);
    }
    // Done before the samples are repeated, so the search over the surface runs for one time's
    // samples only.
    m_stencils = CSurfaceStencilBuilder(m_sourcePoints, m_sourceTriangles, m_nearestCount).Build(m_samplePoints);
    m_samplesPerTime = m_samplePoints.size();

    // LineValue looks up stencils by the full sample number, without folding it into a block, so
    // all three stencil arrays must grow along with the points.
    const int copies = m_sampleTimes.size();
    if (copies > 1) {
        const QVector<DVector3D> points = m_samplePoints;
        const QVector<qint64> ids = m_sampleIds;
        const SSampleStencils stencils = m_stencils;
        for (int k = 1; k < copies; ++k) {
            m_samplePoints += points;
            m_sampleIds += ids;
            m_stencils.triangles += stencils.triangles;
            m_stencils.points += stencils.points;
            m_stencils.exact += stencils.exact;
        }
    }

    const qint64 total = m_samplePoints.size();
    SetTotalSamples(total);
    RemainingFlags().fill(true, int(total));
    SelectedFlags().fill(false, int(total));
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), total);
    RecountSamples(-1, true);
    UpdateDrawables();
    emit SignalSampleDataChanged(GetId());
}

// ---- After a load --------------------------------------------------------------

void CSolutionDataFilter::SampleWholeItem()
{
    // While SampleIntersection writes the sample count it holds m_busy up, so a load handler
    // reached from that write cannot replace the curve's samples with the whole item's.
    if (m_busy)
        return;
    m_arcLengths.clear();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation || !simulation->GetItem(GetItemId(), -1))
        return;
    // The item as its view shows it now (-1.0, no particular time, when the
    // view does not follow the simulation's time): the grid of that time, and
    // the samples at that time.
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    ReleaseDisposables held;
    IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, time);
    held.Add(grid);
    if (!grid)
        return;
    // A nonzero DataPosition gives one sample per cell. Those keep the point (0, 0, 0), since
    // coordinates are read for grid points only.
    const bool cells = GetPropertyInt(QStringLiteral("DataPosition"), 0) != 0;
    const qint64 n = std::max<qint64>(cells ? grid->GetCellCount() : grid->GetPointCount(), 0);
    // There is a single time, so the one block spans all samples and a sample's number is also its
    // point or cell index.
    m_sampleTimes = {time};
    m_samplesPerTime = n;
    m_sampleIds.clear();
    m_samplePoints.fill(DVector3D(0, 0, 0), int(n));
    m_sampleIds.resize(int(n));
    for (qint64 i = 0; i < n; ++i) {
        m_sampleIds[int(i)] = i;
        if (!cells)
            grid->GetCoordinates(i, m_samplePoints[int(i)]);
    }
    SetTotalSamples(n);
    RemainingFlags().fill(true, int(n));
    SelectedFlags().fill(false, int(n));
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), n);
    RecountSamples(-1, true);
    emit SignalSampleDataChanged(GetId());
}

// ---- Values --------------------------------------------------------------------

double CSolutionDataFilter::GetCoordinateSurfaceValue(const CPlaneIntersector &cut, qint64 k, qint64 variableId,
                                                      qint64 simulationId, qint64 viewerId, qint64 fallbackItemId,
                                                      double time)
{
    // The cache lives for this one value, so the solution is fetched anew on each call. To read
    // many values, call the other overload with a shared cache.
    CSolutionReadCache cache(simulationId);
    return GetCoordinateSurfaceValue(cut, k, variableId, simulationId, viewerId, fallbackItemId, time, cache);
}

// Here k counts through the points of all the cut's blocks joined in order, as
// CollectSourceGeometry lays them out. The block decides which item's solution is read, and the
// two nodes and the weight stored for the point give the value.
double CSolutionDataFilter::GetCoordinateSurfaceValue(const CPlaneIntersector &cut, qint64 k, qint64 variableId,
                                                      qint64 simulationId, qint64 viewerId, qint64 fallbackItemId,
                                                      double time, CSolutionReadCache &cache)
{
    const QVector<QVector<DVector3D>> &points = cut.GetPoints();
    const QVector<qint64> &subjects = cut.GetItems();
    int j = 0;
    qint64 local = k;
    qint64 before = 0;
    // With blocks of 100 and 50 points, k = 107 ends in block 1 at local index 7. A k past the
    // end, say 200, leaves j at 0 and local at 200, which the range check below turns into no
    // value.
    for (int s = 0; s < points.size(); ++s) {
        if (before + points.at(s).size() > k) {
            j = s;
            local = k - before;
            break;
        }
        before += points.at(s).size();
    }
    const qint64 subjectId = j >= 0 && j < subjects.size() ? subjects.at(j) : -1;
    const ISelectable *subject = CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, subjectId);
    // Each block can come from a different item; the fallback serves when its subject cannot be
    // found.
    const qint64 itemId = subject ? subject->GetItemId() : fallbackItemId;
    ISolution *solution = cache.Get(variableId, itemId, time);
    if (!solution || j >= points.size() || local < 0 || local >= points.at(j).size())
        return kDataFilterNoValue;
    // For a block that has no entry, value(j) gives an empty vector, which the size check then
    // rejects. Binding the returned temporaries to const references keeps them alive to the end of
    // the method.
    const QVector<IVector3D> &first = cut.GetNodesA().value(j);
    const QVector<IVector3D> &second = cut.GetNodesB().value(j);
    const QVector<double> &factors = cut.GetWeights().value(j);
    if (local >= first.size() || local >= second.size() || local >= factors.size())
        return kDataFilterNoValue;
    // The weight belongs to the first node, unlike the factor of a curve point, which belongs to
    // its second. Values of 20 at the first and 10 at the second with f = 0.25 give 12.5.
    const double f = factors.at(int(local));
    return (1.0 - f) * SamplingNodeValue(*solution, second.at(int(local)))
           + f * SamplingNodeValue(*solution, first.at(int(local)));
}

// Tries the sample's triangle first and its nearest points after that. On a coordinate surface
// each source point is itself interpolated on the cut; on other sources it is a node of the
// filter's item.
double CSolutionDataFilter::LineValue(qint64 sample, qint64 variableId, double time,
                                      CSolutionReadCache &cache) const
{
    const int s = int(sample);
    const CPlaneIntersector *cut = m_coordinateSurfaceSource ? SourceCut() : nullptr;
    const auto g = [&](qint64 k) {
        return GetCoordinateSurfaceValue(*cut, k, variableId, GetSimulationId(), GetViewerId(), GetItemId(), time,
                                         cache);
    };
    // Not fetched for a cut, where each block may need the solution of another item and g gets it
    // through the same cache.
    ISolution *solution = cut ? nullptr : cache.Get(variableId, GetItemId(), time);
    const auto nodeOf = [this](qint64 k) { return k >= 0 && k < m_sourceNodeIds.size() ? m_sourceNodeIds.at(int(k)) : -1; };
    // With corner values a = 10, b = 20, c = 40 and weights 0.5, 0.25, 0.25 the result is 20. If
    // the solution or a node is missing, control falls through to the nearest points; the builder
    // leaves that list empty for a sample with a triangle, so the result is no value.
    if (s < m_stencils.triangles.size() && m_stencils.triangles.at(s).found) {
        const TriangleStencil &stencil = m_stencils.triangles.at(s);
        const SSourceTriangle &t = m_sourceTriangles.at(int(stencil.triangle));
        if (cut)
            return stencil.wb * g(t.b) + stencil.wa * g(t.a) + stencil.wc * g(t.c);
        const qint64 a = nodeOf(t.a), b = nodeOf(t.b), c = nodeOf(t.c);
        if (solution && a >= 0 && b >= 0 && c >= 0)
            return stencil.wb * solution->GetValue(b) + stencil.wa * solution->GetValue(a)
                   + stencil.wc * solution->GetValue(c);
    }
    const QVector<SPointWeight> &points =
        s < m_stencils.points.size() ? m_stencils.points.at(s) : QVector<SPointWeight>();
    if (points.isEmpty())
        return kDataFilterNoValue;
    // The builder marks a sample exact when it practically coincides with a source point, and then
    // stores that one point, so its value is read without weighting.
    const bool exact = s < m_stencils.exact.size() && m_stencils.exact.at(s);
    if (cut) {
        if (exact)
            return g(points.first().point);
        double sum = 0.0;
        for (const SPointWeight &entry : points)
            sum += g(entry.point) * entry.weight;
        return sum;
    }
    if (!solution)
        return kDataFilterNoValue;
    // The weights are inverse distances scaled to add up to one: points at distances 1 and 3 weigh
    // 0.75 and 0.25, so values 10 and 30 give 15.
    double sum = 0.0;
    for (const SPointWeight &entry : points) {
        const qint64 node = nodeOf(entry.point);
        if (node < 0)
            continue;
        if (exact)
            return solution->GetValue(node);
        sum += solution->GetValue(node) * entry.weight;
    }
    return sum;
}
