// The time-history filter's geometry: the candidates read from the source
// surface, each picked point tied to them (or to the surface's plane cut)
// once, values read through that tie at any time, and the candidates and
// points following a moving grid.

#include "analysis/filters/timehistorydatafilter.h"

#include "analysis/filters/releasedisposables.h"
#include "core/selectableinterface.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/pointdrawable.h"
#include "drawables/surfacedrawable.h"
#include "drawables/unsbcdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace
{
// These corners span indices 1 to 32000 in each direction. Both solution requests in GetPointValue
// pass them, so the request is the same whichever node is read afterwards.
const IVector3D kHistoryCornerA(1, 1, 1);
const IVector3D kHistoryCornerB(32000, 32000, 32000);
// This is a squared distance, so it corresponds to 1e-6 in the grid's own length unit. It is
// absolute and does not scale with the size of the model.
constexpr double kHistoryExactDistance2 = 1e-12;

// The root is left out because the searches only compare distances. LocatePoint takes it later,
// for the few candidates it turns into weights.
double HistoryDistance2(const DVector3D &a, const DVector3D &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The value at a cut edge end: (i, j, k) of a structured solution, the node
// number in the first component otherwise.
double HistoryNodeValue(ISolution &solution, const IVector3D &node)
{
    // The type of the solution decides how the triple is read. For an unstructured one only x
    // counts, and y and z are ignored.
    if (auto *structured = dynamic_cast<IStructredSolution *>(&solution))
        return structured->GetValueAt(node);
    return solution.GetValue(node.x);
}

// The weighted mean over the candidates that read(candidate, value) can
// read, with their weights scaled to sum to 1: a candidate that cannot be
// read must not pull the value towards 0. False when none can be read.
template <typename Value, typename Read>
bool HistoryWeightedMean(const STimeHistoryPointLocation &location, Read read, Value &mean)
{
    // The sum starts from Value{}, so a type used here must be zero when built that way and must
    // support addition and scaling by a double. GetPointValue uses it with double,
    // UpdatePointPositions with DVector3D.
    Value sum{};
    double weights = 0.0;
    for (int r = 0; r < location.candidates.size(); ++r) {
        Value value{};
        if (!read(location.candidates.at(r), value))
            continue;
        const double w = location.weights.value(r, 0.0);
        sum = sum + value * w;
        weights += w;
    }
    // Written as a negated test so that a NaN total is rejected along with zero. The caller's mean
    // is then left untouched, which is why callers must check the result.
    if (!(weights > 0.0))
        return false;
    // Example: weights 0.5, 0.3 and 0.2 with values 10 and 20, the third candidate unreadable. The
    // sum is 5 + 6 = 11 and the weights read are 0.8, so the mean is 13.75 rather than 11.
    mean = sum * (1.0 / weights);
    return true;
}
} // namespace

// The selectable is looked up by id on each call and no pointer is kept, so callers must handle
// null: no source id, no such selectable, or a source that is not a coordinate surface.
const CPlaneIntersector *CTimeHistoryDataFilter::SourceIntersector() const
{
    if (m_sourceSelectableId == -1)
        return nullptr;
    const auto *section = dynamic_cast<const CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, m_sourceSelectableId));
    return section ? section->GetIntersector() : nullptr;
}

// ---- Source set-up ----------------------------------------------------------------

void CTimeHistoryDataFilter::EnumerateFace(CSurfaceDrawable &surface, IGrid *grid)
{
    // Clearing comes before the grid test, so a missing grid leaves no candidates instead of those
    // of an earlier surface.
    m_candidatePositions.clear();
    m_candidateNodes.clear();
    m_candidateIJK.clear();
    if (!grid)
        return;
    const qint64 na = surface.GetUCount();
    const qint64 nb = surface.GetVCount();
    // Face indices start at 1, with a running fastest. The three lists grow together, so one index
    // c means the same node in all of them even when positions outside the grid are skipped.
    for (qint64 b = 1; b <= nb; ++b) {
        for (qint64 a = 1; a <= na; ++a) {
            const IVector3D ijk = surface.GetIJK(a, b);
            // Values are read at nodes, so the candidates are the nodes.
            if (!grid->Contains(ijk.x, ijk.y, ijk.z))
                continue;
            // Must come before the position is appended: the size is then this candidate's own
            // index, 0 for the first. Structured values are read through m_candidateIJK, not
            // through this number.
            m_candidateNodes.append(m_candidatePositions.size());
            m_candidatePositions.append(grid->GetPoint(ijk));
            m_candidateIJK.append(ijk);
        }
    }
}

void CTimeHistoryDataFilter::SetUpSource()
{
    m_coordinateSurface = false;
    m_structuredFace = false;
    m_candidatePositions.clear();
    m_candidateNodes.clear();
    m_candidateIJK.clear();
    const ISelectable *source =
        m_sourceSelectableId == -1 ? nullptr
                                   : CSelectableManager::Instance()->GetSelectable(-1, -1, m_sourceSelectableId);
    if (!source)
        return;
    // Points are picked where the view shows the surface now.
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    // The first drawable of a known kind settles the source and ends the search. The order of the
    // casts matters for a drawable that fits more than one of them, since the earlier branch wins.
    for (IDrawable *drawable : source->GetDrawables(false)) {
        if (dynamic_cast<CCoordinateSurfaceDrawable *>(drawable)) {
            // No candidates are gathered for a plane cut. The flag makes LocateAny search the
            // cut's own points instead.
            m_coordinateSurface = true;
            return;
        }
        if (auto *boundary = dynamic_cast<CUnsBCDrawable *>(drawable)) {
            QVector<DVector3D> points;
            QVector<qint64> nodes;
            QVector<qint64> triangles;
            boundary->ExtractTriangles(points, nodes, triangles, time);
            // Nodes and points are paired by index, so lists of different length are not used and
            // the surface is left without candidates.
            if (nodes.size() == points.size()) {
                m_candidatePositions = points;
                m_candidateNodes = nodes;
            }
            return;
        }
        if (auto *surface = dynamic_cast<CSurfaceDrawable *>(drawable)) {
            m_structuredFace = true;
            ReleaseDisposables held;
            IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, time);
            held.Add(grid);
            EnumerateFace(*surface, grid);
            return;
        }
        if (auto *cloud = dynamic_cast<CPointCloudDrawable *>(drawable)) {
            cloud->Prepare();
            m_candidatePositions = cloud->GetPoints();
            m_candidateNodes.resize(m_candidatePositions.size());
            // The cloud's points are numbered 0 to n - 1, and that number later serves as the node
            // index when values are read.
            std::iota(m_candidateNodes.begin(), m_candidateNodes.end(), qint64(0));
            return;
        }
    }
}

// ---- Location -----------------------------------------------------------------------

STimeHistoryPointLocation CTimeHistoryDataFilter::LocatePoint(const DVector3D &point) const
{
    // Ties the point to its nearest candidates, weighted by inverse distance. The stored numbers
    // are indices into the candidate lists, not node numbers, so they hold only while those lists
    // keep their order.
    STimeHistoryPointLocation location;
    const int n = m_candidatePositions.size();
    if (n == 0)
        return location;
    QVector<double> d2(n);
    QVector<int> order(n);
    for (int c = 0; c < n; ++c) {
        d2[c] = HistoryDistance2(m_candidatePositions.at(c), point);
        order[c] = c;
    }
    // A surface with fewer candidates than m_neighbourCount uses all it has. Only the first k
    // entries of order are sorted; the rest are in no particular order.
    const int k = int(std::min<qint64>(m_neighbourCount, n));
    std::partial_sort(order.begin(), order.begin() + k, order.end(),
                      [&d2](int a, int b) { return d2.at(a) < d2.at(b); });
    // The nearest candidate is first after the sort. Taking it alone when it practically coincides
    // with the point also keeps the division by distance below away from zero.
    if (d2.at(order.first()) < kHistoryExactDistance2) {
        location.candidates = {order.first()};
        location.weights = {1.0};
    } else {
        double sum = 0.0;
        for (int r = 0; r < k; ++r) {
            // Example: distances 1, 2, 4 and 4 give 1, 0.5, 0.25 and 0.25, which sum to 2. After
            // scaling the weights are 0.5, 0.25, 0.125 and 0.125.
            const double w = 1.0 / std::sqrt(d2.at(order.at(r)));
            location.candidates.append(order.at(r));
            location.weights.append(w);
            sum += w;
        }
        if (sum > 0.0) {
            for (double &w : location.weights)
                w /= sum;
        }
    }
    // Also true for a surface with a single candidate, however far the point is from it, because
    // its weight scales to 1.
    location.exact = location.candidates.size() == 1 && location.weights.first() == 1.0;
    return location;
}

STimeHistoryPointLocation CTimeHistoryDataFilter::LocateOnCut(const DVector3D &point) const
{
    STimeHistoryPointLocation location;
    const CPlaneIntersector *cut = SourceIntersector();
    if (!cut)
        return location;
    const QVector<QVector<DVector3D>> &items = cut->GetPoints();
    // The point snaps to the nearest cut point, with no blending between cut points. The strict
    // comparison keeps the first one found when distances are equal.
    double best = DBL_MAX;
    for (int i = 0; i < items.size(); ++i) {
        const QVector<DVector3D> &points = items.at(i);
        for (int j = 0; j < points.size(); ++j) {
            const double d2 = HistoryDistance2(points.at(j), point);
            if (d2 < best) {
                best = d2;
                location.cutItem = i;
                location.cutPoint = j;
            }
        }
    }
    if (location.cutItem < 0)
        return location;
    const int i = int(location.cutItem);
    const int j = int(location.cutPoint);
    // value(i) yields an empty list when the item has no entry, so the size test below fails and
    // exact stays false. GetPointValue gives no value for such a location.
    const QVector<IVector3D> first = cut->GetNodesA().value(i);
    const QVector<IVector3D> second = cut->GetNodesB().value(i);
    const QVector<double> weights = cut->GetWeights().value(i);
    if (j < first.size() && j < second.size() && j < weights.size()) {
        location.firstNode = first.at(j);
        location.secondNode = second.at(j);
        location.firstNodeWeight = weights.at(j);
        location.exact = true;
    }
    return location;
}

STimeHistoryPointLocation CTimeHistoryDataFilter::LocateAny(const DVector3D &point) const
{
    return m_coordinateSurface ? LocateOnCut(point) : LocatePoint(point);
}

// ---- Values -------------------------------------------------------------------------

double CTimeHistoryDataFilter::GetPointValue(qint64 point, qint64 variableId, double time) const
{
    if (point < 0 || point >= m_locations.size() || variableId < 1)
        return kDataFilterNoValue;
    const STimeHistoryPointLocation &location = m_locations.at(int(point));
    CSolutionManager *solutions = CSolutionManager::Instance();
    ReleaseDisposables held;

    if (m_coordinateSurface) {
        const CPlaneIntersector *cut = SourceIntersector();
        if (!cut || location.cutItem < 0 || location.cutPoint < 0 || location.cutItem >= cut->GetItems().size()
            || !location.exact)
            return kDataFilterNoValue;
        // cutItem is a position in the cut's lists. It leads to a selectable id and from there to
        // the item whose solution is read, which need not be the filter's own item.
        const qint64 subjectId = cut->GetItems().at(int(location.cutItem));
        const ISelectable *subject =
            subjectId < 0 ? nullptr
                          : CSelectableManager::Instance()->GetSelectable(GetViewerId(), GetSimulationId(), subjectId);
        if (!subject || subject->GetItemId() < 0)
            return kDataFilterNoValue;
        ISolution *solution = solutions->GetSolution(variableId, GetSimulationId(), subject->GetItemId(), time,
                                                     kHistoryCornerA, kHistoryCornerB);
        held.Add(solution);
        if (!solution)
            return kDataFilterNoValue;
        // The weight belongs to the first node. With w = 0.25 and end values 10 and 20 the result
        // is 2.5 + 15 = 17.5.
        const double w = location.firstNodeWeight;
        return w * HistoryNodeValue(*solution, location.firstNode)
               + (1.0 - w) * HistoryNodeValue(*solution, location.secondNode);
    }

    if (location.candidates.isEmpty())
        return kDataFilterNoValue;
    ISolution *solution = solutions->GetSolution(variableId, GetSimulationId(), GetItemId(), time, kHistoryCornerA,
                                                 kHistoryCornerB);
    held.Add(solution);
    if (!solution)
        return kDataFilterNoValue;

    if (m_structuredFace) {
        auto *structured = dynamic_cast<IStructredSolution *>(solution);
        if (!structured)
            return kDataFilterNoValue;
        const auto nodeOf = [this](qint64 c, IVector3D &ijk) {
            if (c < 0 || c >= m_candidateIJK.size())
                return false;
            ijk = m_candidateIJK.at(int(c));
            return true;
        };
        IVector3D ijk;
        if (location.exact)
            return nodeOf(location.candidates.first(), ijk) ? structured->GetValueAt(ijk) : kDataFilterNoValue;
        double mean = 0.0;
        const auto read = [&](qint64 c, double &value) {
            IVector3D node;
            if (!nodeOf(c, node))
                return false;
            value = structured->GetValueAt(node);
            return true;
        };
        return HistoryWeightedMean(location, read, mean) ? mean : kDataFilterNoValue;
    }

    // A candidate may carry a negative node number, meaning there is no node to read. It is left
    // out of the mean, and the remaining weights are rescaled.
    const auto usable = [this](qint64 c) {
        return c >= 0 && c < m_candidateNodes.size() && m_candidateNodes.at(int(c)) >= 0;
    };
    const qint64 first = location.candidates.first();
    // An exact point whose node is not usable falls through to the mean, which finds nothing to
    // read and so returns no value.
    if (location.exact && usable(first))
        return solution->GetValue(m_candidateNodes.at(int(first)));
    double mean = 0.0;
    const auto read = [&](qint64 c, double &value) {
        if (!usable(c))
            return false;
        value = solution->GetValue(m_candidateNodes.at(int(c)));
        return true;
    };
    // A record without a usable candidate has no value, not 0.
    return HistoryWeightedMean(location, read, mean) ? mean : kDataFilterNoValue;
}

// ---- Following a moving grid ---------------------------------------------------------

void CTimeHistoryDataFilter::UpdateCandidates()
{
    // A plane cut keeps no candidates, and other surfaces without node numbers have nothing to
    // look up in the grid.
    if (m_coordinateSurface || (!m_structuredFace && m_candidateNodes.isEmpty()))
        return;
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    ReleaseDisposables held;
    IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, time);
    held.Add(grid);
    if (!grid)
        return;
    if (m_structuredFace) {
        // Each candidate keeps its node, so the locations stay valid even
        // when the face itself has been moved since.
        for (int c = 0; c < m_candidateIJK.size() && c < m_candidatePositions.size(); ++c)
            m_candidatePositions[c] = grid->GetPoint(m_candidateIJK.at(c));
        return;
    }
    for (int c = 0; c < m_candidateNodes.size() && c < m_candidatePositions.size(); ++c) {
        // A candidate without a node keeps its last position.
        if (m_candidateNodes.at(c) >= 0)
            m_candidatePositions[c] = grid->GetPoint(m_candidateNodes.at(c));
    }
}

void CTimeHistoryDataFilter::UpdatePointPositions()
{
    if (m_points.isEmpty())
        return;
    const int count = std::min(m_points.size(), m_locations.size());
    if (m_coordinateSurface) {
        const CPlaneIntersector *cut = SourceIntersector();
        if (!cut)
            return;
        const QVector<QVector<DVector3D>> &items = cut->GetPoints();
        for (int p = 0; p < count; ++p) {
            const STimeHistoryPointLocation &location = m_locations.at(p);
            // A location that no longer fits the cut's lists is skipped, so its point stays where
            // it was.
            if (location.cutItem < 0 || location.cutPoint < 0 || location.cutItem >= items.size())
                continue;
            const QVector<DVector3D> &points = items.at(int(location.cutItem));
            if (location.cutPoint < points.size())
                m_points[p] = points.at(int(location.cutPoint));
        }
        UpdateMarkers();
        return;
    }
    const double time = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    ReleaseDisposables held;
    IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, time);
    held.Add(grid);
    if (!grid)
        return;
    for (int p = 0; p < count; ++p) {
        const STimeHistoryPointLocation &location = m_locations.at(p);
        if (location.candidates.isEmpty())
            continue;
        // Positions come straight from the grid, not from m_candidatePositions, so this does not
        // depend on UpdateCandidates having run. The weights fixed when the point was located are
        // reused, so point and value follow the same nodes.
        const auto read = [&](qint64 c, DVector3D &point) {
            if (m_structuredFace) {
                if (c < 0 || c >= m_candidateIJK.size())
                    return false;
                point = grid->GetPoint(m_candidateIJK.at(int(c)));
                return true;
            }
            if (c < 0 || c >= m_candidateNodes.size() || m_candidateNodes.at(int(c)) < 0)
                return false;
            point = grid->GetPoint(m_candidateNodes.at(int(c)));
            return true;
        };
        DVector3D moved(0.0, 0.0, 0.0);
        // A point none of whose candidates is on the grid stays where it was.
        if (HistoryWeightedMean(location, read, moved))
            m_points[p] = moved;
    }
    UpdateMarkers();
}
