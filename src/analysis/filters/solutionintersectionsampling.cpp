// The solution filter's intersection samples: the curve where the chosen BC
// surface meets the chosen coordinate surface, and its values.

#include "analysis/filters/solutiondatafilter.h"

#include "analysis/filters/releasedisposables.h"
#include "analysis/filters/solutionreadcache.h"
#include "core/dataproperty.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "drawables/unsbcdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "solution/solution.h"

#include <QPoint>

#include <algorithm>
#include <climits>

namespace
{
// Clears the flag however the scope is left.
class CIntersectionGuard
{
public:
    // Raises the flag for as long as the guard lives. The destructor lowers it to false rather
    // than to its former value, so a guard may only be made while the flag is down, which the
    // check at the top of SampleIntersection ensures.
    explicit CIntersectionGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~CIntersectionGuard() { m_flag = false; }
    // A copy would lower the flag when it died, while the scope of the first guard was still
    // running.
    CIntersectionGuard(const CIntersectionGuard &) = delete;
    CIntersectionGuard &operator=(const CIntersectionGuard &) = delete;

private:
    bool &m_flag;
};
} // namespace

// Without a simulation the list holds just the viewer's current time. Both SampleLine and
// SampleIntersection call this before they lay out one block of samples per time.
void CSolutionDataFilter::CollectSampleTimes()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    m_sampleTimes.clear();
    if (simulation)
        m_sampleTimes = ComputeSampleTimes(*simulation);
    else
        m_sampleTimes.append(
            CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false));
}

// Returns false when a surface cannot be found or holds no triangles, and true with empty segments
// when both were read but do not meet. SampleIntersection relies on the difference: only the
// second case warns the user.
bool CSolutionDataFilter::CutChosenSurfaces(QVector<CurveSegment> &segments, SCutOrigin &origin) const
{
    const CSelectableManager *selectables = CSelectableManager::Instance();
    // A cast of null gives null, so an id that finds nothing and one of another kind of selectable
    // both leave the cut null.
    const auto *section = dynamic_cast<const CCoordinateSurfaceSelectable *>(
        selectables->GetSelectable(-1, -1, m_coordSurfSelectableId));
    const CPlaneIntersector *cut = section ? section->GetIntersector() : nullptr;
    ISelectable *bc = selectables->GetSelectable(-1, -1, m_bcSelectableId);
    if (!cut || !bc)
        return false;
    CUnsBCDrawable *boundary = nullptr;
    for (IDrawable *drawable : bc->GetDrawables(false)) {
        boundary = dynamic_cast<CUnsBCDrawable *>(drawable);
        if (boundary)
            break;
    }
    if (!boundary)
        return false;
    // The boundary as its view shows it now.
    origin.simulationId = boundary->GetSimulationId();
    origin.itemId = boundary->GetItemId();
    origin.time =
        CSimulationManager::Instance()->GetSimulationTime(boundary->GetViewerId(), boundary->GetSimulationId(), false);
    QVector<DVector3D> points;
    QVector<qint64> nodeIds;
    QVector<qint64> triangles;
    boundary->ExtractTriangles(points, nodeIds, triangles, origin.time);
    // Triangles come as index triples, so fewer than three indices hold none.
    if (points.isEmpty() || triangles.size() < 3)
        return false;
    // Each point's distance is worked out once, so triangles that share an edge by index cut it
    // from the same two numbers.
    const QVector<double> distances = IntersectionCurve::SignedDistances(points, cut->GetNormal(), cut->GetOffset());
    segments = IntersectionCurve::CutTriangles(points, nodeIds, triangles, distances);
    return true;
}

void CSolutionDataFilter::ReportNoIntersection() const
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QStringLiteral("No Intersection");
    message.text = QStringLiteral("No intersection found between the selected BC surface and coordinate surface.");
    message.buttons = PromptButton_Ok;
    message.defaultButton = PromptButton_Ok;
    // The simulation's record says whether this is a batch run.
    Prompt::Message(CSimulationManager::Instance()->GetSimulation(GetSimulationId()), message);
}

// With fromSampleCount the NumSamples property decides how many points the curve gets; without it
// the curve's own count is written into that property. Either way the curve is then repeated once
// per sample time and the copies are moved onto each time's grid.
void CSolutionDataFilter::SampleIntersection(bool fromSampleCount)
{
    // A call below that leads back here returns at once instead of clearing the arrays being
    // filled.
    if (m_computingIntersection)
        return;
    const CIntersectionGuard guard(m_computingIntersection);

    // Everything from the former sampling goes before the first early return, so a failed cut
    // leaves no old curve or stencils for SampleValue to read.
    m_arcLengths.clear();
    m_samplePoints.clear();
    m_sampleIds.clear();
    m_sourcePoints.clear();
    m_sourceNodeIds.clear();
    m_sourceTriangles.clear();
    m_stencils = SSampleStencils();
    m_intersectionCurve.clear();
    m_coordinateSurfaceSource = false;

    QVector<CurveSegment> segments;
    SCutOrigin origin;
    if (m_bcSelectableId == -1 || m_coordSurfSelectableId == -1 || !CutChosenSurfaces(segments, origin)) {
        SetTotalSamples(0);
        return;
    }
    if (segments.isEmpty()) {
        SetTotalSamples(0);
        ReportNoIntersection();
        emit SignalSampleDataChanged(GetId());
        return;
    }

    QVector<CurvePoint> curve = IntersectionCurve::Stitch(segments);
    CollectSampleTimes();

    const qint64 n = curve.size();
    const QString numSamples = QStringLiteral("NumSamples");
    // The upper bound is kept from falling below the lower one: a curve of 350 points gives 2 to
    // 350, one of a single point gives 2 to 2. The cap at INT_MAX comes before the cast because
    // QPoint holds ints.
    GetProperty(numSamples).SetPoint(QStringLiteral("Range"), QPoint(2, int(std::min<qint64>(std::max<qint64>(2, n), INT_MAX))),
                                     QPoint(2, 10000));
    if (!fromSampleCount) {
        // SampleWholeItem does nothing while m_busy is up. The former value is put back, so a
        // caller that had already raised it keeps it raised.
        const bool wasBusy = m_busy;
        m_busy = true;
        SetPropertyValue(numSamples, QString::number(n));
        m_busy = wasBusy;
        m_sampleCount = n;
    } else {
        m_sampleCount = GetPropertyInt(numSamples, n);
        // A count equal to the curve's own keeps the cut points with their uneven spacing.
        // Otherwise, with n = 350, a request for 100 resamples to 100, a request for 1 to 2, and a
        // request for 500 to 350 even steps.
        if (m_sampleCount != n && n > 1) {
            // The sheet offers at most the curve's own count; a larger one
            // from elsewhere is held to it.
            const qint64 m = std::min(std::max<qint64>(2, m_sampleCount), n);
            curve = IntersectionCurve::Resample(curve, m);
            m_sampleCount = m;
        }
    }
    m_intersectionCurve = curve;

    m_samplePoints.reserve(curve.size() * std::max(1, m_sampleTimes.size()));
    for (int k = 0; k < curve.size(); ++k) {
        m_samplePoints.append(curve.at(k).point);
        m_sampleIds.append(k);
    }
    // SampleValue takes the sample number modulo this to find the curve point, so it is read from
    // the curve itself: Resample hands a curve of no length back with its old count.
    m_samplesPerTime = curve.size();
    if (m_sampleTimes.size() > 1) {
        // The first block is set aside because appending the growing vector to itself would double
        // it each time. With 5 points and 3 times, sample 12 is point 2 of the third block.
        const QVector<DVector3D> points = m_samplePoints;
        const QVector<qint64> ids = m_sampleIds;
        for (int k = 1; k < m_sampleTimes.size(); ++k) {
            m_samplePoints += points;
            m_sampleIds += ids;
        }
    }
    // Needs all the blocks in place, since it addresses point k of time t as t * perTime + k, and
    // comes before the redraw so that the moved points are drawn.
    PlaceCurveCopies(origin);
    const qint64 total = m_samplePoints.size();
    SetTotalSamples(total);
    // Filling with a size also resizes, so both sets of flags match the new total before the
    // recount.
    RemainingFlags().fill(true, int(total));
    SelectedFlags().fill(false, int(total));
    KeptSamples().clear();
    RecountSamples(-1, true);
    UpdateDrawables();
    emit SignalSampleDataChanged(GetId());
}

// Moves each time's copy by as much as its cut edges have moved since the grid of the cut; the
// plane is not cut again. If an edge point goes from x = 2.0 to 2.3, a resampled point at 2.1 goes
// to 2.4.
void CSolutionDataFilter::PlaceCurveCopies(const SCutOrigin &origin)
{
    const int perTime = m_intersectionCurve.size();
    if (perTime == 0 || m_samplePoints.size() < perTime * m_sampleTimes.size())
        return;
    // The boundary drawable's own lookup, so that each time's copy stands on
    // the grid the simulation shows at that time.
    CGridManager *grids = CGridManager::Instance();
    // The grid of the cut is held for the whole method, unlike those of the single times, because
    // the loop compares each of them with it.
    ReleaseDisposables held;
    IGrid *cutGrid = grids->GetGrid(origin.simulationId, origin.itemId, -1, origin.time);
    held.Add(cutGrid);
    if (!cutGrid)
        return;
    // The point on a cut edge in the given grid: nodes at x = 0 and x = 4 with factor 0.25 give x
    // = 1. It fails when a node lies outside the grid, as can happen when the point count differs
    // between times, and the sample then stays where it is.
    const auto edgePoint = [](IGrid &grid, const CurvePoint &c, DVector3D &point) {
        const qint64 count = grid.GetPointCount();
        if (c.node1 < 0 || c.node2 < 0 || c.node1 >= count || c.node2 >= count)
            return false;
        point = grid.GetPoint(c.node1);
        if (c.node2 != c.node1)
            point = point * (1.0 - c.factor) + grid.GetPoint(c.node2) * c.factor;
        return true;
    };
    // A point keeps its offset from its cut edge, which a resampled point has.
    QVector<DVector3D> cutEdges(perTime);
    QVector<bool> onEdge(perTime, false);
    for (int k = 0; k < perTime; ++k)
        onEdge[k] = edgePoint(*cutGrid, m_intersectionCurve.at(k), cutEdges[k]);
    for (int t = 0; t < m_sampleTimes.size(); ++t) {
        const double time = m_sampleTimes.at(t);
        // The block for the time of the cut already stands where the cut put it.
        if (time == origin.time)
            continue;
        // One time's grid at a time: a long series need not fit in memory.
        ReleaseDisposables heldForTime;
        IGrid *grid = grids->GetGrid(origin.simulationId, origin.itemId, -1, time);
        heldForTime.Add(grid);
        // A grid shared by every time is the one the curve was cut from.
        if (!grid || grid == cutGrid)
            continue;
        for (int k = 0; k < perTime; ++k) {
            DVector3D edge;
            if (onEdge.at(k) && edgePoint(*grid, m_intersectionCurve.at(k), edge))
                m_samplePoints[t * perTime + k] += edge - cutEdges.at(k);
        }
    }
}

// Reads a curve sample from the two nodes of its cut edge. When there is no curve, as after
// SampleLine, the value comes through the stencils in LineValue.
double CSolutionDataFilter::SampleValue(qint64 sample, qint64 variableId, CSolutionReadCache &cache) const
{
    const double time = GetSampleTime(sample);
    // Folds the sample number into its time's block: with 40 points per time, sample 95 is point
    // 15 of the third block.
    const qint64 local = m_samplesPerTime > 0 ? sample % m_samplesPerTime : sample;
    if (m_intersectionCurve.isEmpty() || local < 0 || local >= m_intersectionCurve.size())
        return LineValue(sample, variableId, time, cache);
    const CurvePoint &c = m_intersectionCurve.at(int(local));
    const ISelectable *bc =
        m_bcSelectableId == -1 ? nullptr : CSelectableManager::Instance()->GetSelectable(-1, -1, m_bcSelectableId);
    // The curve's node ids belong to the boundary surface, so its item is the one to read; the
    // filter's own item stands in when that surface cannot be found.
    ISolution *solution = cache.Get(variableId, bc ? bc->GetItemId() : GetItemId(), time);
    if (!solution)
        return kDataFilterNoValue;
    const double u1 = solution->GetValue(c.node1);
    if (c.node1 == c.node2)
        return u1;
    // The factor is the share of node 2: values 10 and 20 with factor 0.25 give 12.5.
    return u1 * (1.0 - c.factor) + solution->GetValue(c.node2) * c.factor;
}
