// The streamline dock's picks in the 3-D view: a seed where the click lands
// (snapped to the computational plane's nodes or to the seeding surface's
// cut), refused on boundary conditions, or the row of the streamline drawn
// nearest to the click.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/item.h"
#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/streamline/zonepointlocation.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/streamlinepick.h"
#include "ui/mainwindow/oglpane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
// A squared distance, so it can be compared with distance2 without a root: 400 means 20 in the
// units of the projected mouse position.
constexpr double kPickRowTolerance2 = 400.0;

double PickDot(const DVector3D &a, const DVector3D &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Left squared because its callers mostly look for the nearest point, and squares sort in the same
// order as distances.
double PickDistance2(const DVector3D &a, const DVector3D &b)
{
    const DVector3D d(a.x - b.x, a.y - b.y, a.z - b.z);
    return PickDot(d, d);
}

DVector3D PickAlong(const DVector3D &origin, const DVector3D &direction, double t)
{
    return DVector3D(origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t);
}

// The boundary conditions' selectable mask by module; 0 for none.
qint64 BoundaryConditionMask(qint64 moduleId)
{
    switch (moduleId) {
    case 0:
        return 16;
    case 2:
    case 3:
    case 8:
        return 2;
    case 7:
        return 128;
    default:
        return 0;
    }
}

// Any direction other than 0 or 1 reads z, so callers clamp the direction first.
qint64 PickIndexOf(const IVector3D &v, int direction)
{
    return direction == 0 ? v.x : direction == 1 ? v.y : v.z;
}

// Builds an index from three axis and value pairs in any order. The axes must be a permutation of
// 0, 1 and 2: axis 1 with 5, axis 2 with 7 and axis 0 with 3 give (3, 5, 7).
IVector3D PickIndex(int a, qint64 ia, int b, qint64 ib, int c, qint64 ic)
{
    qint64 v[3] = {0, 0, 0};
    v[a] = ia;
    v[b] = ib;
    v[c] = ic;
    return IVector3D(v[0], v[1], v[2]);
}
} // namespace

void CStreamlineDataDock::on_m_pChoosePointsB_stateChanged(int state)
{
    if (state != Qt::Unchecked) {
        // At most one of the two pick modes is on.
        if (m_form->m_pPickStreamlineB->isChecked())
            m_form->m_pPickStreamlineB->setChecked(false);
        AskForPicks();
    } else {
        EndPicking();
    }
}

// Sends a pick to the mode that is on. In seed mode the point is first resolved by the seeding
// method, then checked against the zones, and only then added. Both modes ask for another pick
// afterwards, so picking continues until its box is cleared.
void CStreamlineDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickState == kNotPicking) {
        EndPicks();
        return;
    }
    if (m_form->m_pPickStreamlineB->isChecked()) {
        PickStreamlineAtMouse();
        AskForPicks();
        return;
    }

    DVector3D seed;
    // Stays -1 unless the seeding method knows the zone, and then the seed is added by position
    // alone.
    qint64 zoneId = -1;
    QString message;
    ISimulation *simulation = CurrentSimulation();
    if (!ResolvePickedSeed(point, seed, zoneId, message)) {
        // An empty message means a plain miss, such as a click beside the plane, which is passed
        // over silently.
        if (!message.isEmpty())
            Tell(simulation, PromptIcon_Warning, tr("Seed not added"), message);
    } else if (!IsPointInsideAnyZone(seed)) {
        Tell(simulation, PromptIcon_Warning, tr("Seed not added"),
             tr("The picked point (%1, %2, %3) is outside every zone \u2014 no cell contains it, so it can't be "
                "integrated. Seed not added.")
                 .arg(seed.x, 0, 'g', 6)
                 .arg(seed.y, 0, 'g', 6)
                 .arg(seed.z, 0, 'g', 6));
    } else {
        {
            // The refresh the new seed raises leaves the seeding page alone.
            const CRefreshScope refreshing(*this);
            CStreamlineSelectable *streamline = GetCurrentStreamline();
            bool located = false;
            if (streamline && zoneId >= 0 && simulation && IsStructured(simulation)) {
                const SDockBinding &current = GetCurrent();
                const double time =
                    CSimulationManager::Instance()->GetSimulationTime(current.viewerId, current.simulationId, false);
                CItem *zone = simulation->GetItem(zoneId, -1);
                const IVector3D d = zone ? zone->GetDimensions() : IVector3D();
                // A cell needs two nodes in each direction, so a zone that is flat in any of them
                // is not searched and the seed is added by position.
                if (zone && d.x >= 2 && d.y >= 2 && d.z >= 2) {
                    const SZoneIndexBox box{0, d.x - 1, 0, d.y - 1, 0, d.z - 1};
                    const qint64 cell = CZoneCellSearch::FindCell(zone, seed.x, seed.y, seed.z, box, time);
                    if (cell >= 0 && cell < kNoCell) {
                        // The cell number counts i fastest, then j, then k, with the node
                        // dimensions as strides, and the stored indices start at 1. With
                        // dimensions 5, 4, 3 a plane holds 20, so cell 27 leaves a rest of 7 and
                        // becomes (3, 2, 2).
                        const qint64 plane = d.x * d.y;
                        const qint64 rest = cell % plane;
                        streamline->AddSeedInZone(
                            seed, zoneId, IVector3D(rest % d.x + 1, rest / d.x + 1, cell / plane + 1));
                        located = true;
                    }
                }
            }
            // Covers the cases without a cell index: no zone known, an unstructured simulation, a
            // flat zone or a search that found nothing.
            if (streamline && !located)
                streamline->AddSeed(seed);
        }
        // Called once the refresh scope has ended, to bring the table up to date explicitly.
        RefreshSeedTable();
    }
    if (m_form->m_pChoosePointsB->isChecked())
        AskForPicks();
}

// Works from the mouse position in the pane rather than the picked 3-D point, so a click near a
// thin line still counts. The nearest line over all streamlines of the current simulation in this
// view wins.
void CStreamlineDataDock::PickStreamlineAtMouse()
{
    IOglPane *pane = FindCurrentPane();
    SPaneProjection projection;
    if (!pane || !pane->ViewWidget() || !pane->GetViewProjection(projection))
        return;
    const SDockBinding current = GetCurrent();
    const SelectableList candidates =
        CSelectableManager::Instance()->GetSelectables(current.viewerId, current.simulationId, -1, false);
    ISelectable *best = nullptr;
    SNearestLine nearest;
    for (ISelectable *candidate : candidates) {
        if (!HasDataDockMask(candidate))
            continue;
        const auto *streamline = dynamic_cast<const CStreamlineSelectable *>(candidate);
        const CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
        if (!lines)
            continue;
        const SNearestLine found = StreamlinePick::FindNearestLine(lines->GetLines(), projection, projection.mouse);
        // A negative line means that nothing was found. The strict comparison keeps the earlier
        // candidate on a tie.
        if (found.line >= 0 && found.distance2 < nearest.distance2) {
            nearest = found;
            best = candidate;
        }
    }
    // The tolerance is tested once, on the overall winner, so a click far from every line changes
    // nothing.
    if (!best || nearest.distance2 > kPickRowTolerance2)
        return;
    // The dock moves to the picked streamline before the row is selected, because the line number
    // refers to that streamline's seeds.
    if (best->GetSelectableId() != current.selectableId)
        SlotSelectableDoubleClicked(best);
    SelectSeedRow(nearest.line, false);
}

bool CStreamlineDataDock::GetViewDirection(DVector3D &direction) const
{
    IOglPane *pane = FindCurrentPane();
    SPaneProjection projection;
    if (!pane || !pane->GetViewProjection(projection))
        return false;
    return StreamlinePick::ViewDirection(projection, direction);
}

// On success the point is set. The zone is set only by the plane and surface methods, so a free
// pick keeps the caller's value. On failure the message is filled only for a boundary condition.
bool CStreamlineDataDock::ResolvePickedSeed(const DVector3D &pick, DVector3D &point, qint64 &zoneId, QString &message)
{
    const int method = m_form->m_pSeedMethodCB->currentIndex();
    // Without a preview plane or a seeding surface, these methods fall through to the free pick
    // below.
    if (method == Seeding_ComputationalPlane && m_planePreview)
        return ResolveOnComputationalPlane(pick, point, zoneId);
    if (method == Seeding_CoordinateSurface && m_seedingSurface)
        return ResolveOnSeedingSurface(pick, point, zoneId);

    const ISelectable *picked = CSelectableManager::Instance()->GetPickedSelectable();
    const ISimulation *simulation = CurrentSimulation();
    if (picked && simulation) {
        const qint64 mask = BoundaryConditionMask(simulation->GetModuleId());
        // Masks are compared bit by bit, and a module with no boundary condition mask lets every
        // pick through.
        if (mask != 0 && (mask & picked->GetMask()) != 0) {
            // The cast only supplies a name for the message. A picked object of another kind is
            // refused just the same, without a name.
            const auto *surface = dynamic_cast<const CSurfaceSelectable *>(picked);
            const QString name = surface ? surface->GetLabel() : QString();
            message = name.isEmpty()
                          ? tr("That click landed on a boundary condition, which cannot hold a seed. Make the "
                               "blocks or faces visible and click inside the flow field, or use one of the other "
                               "seeding methods.")
                          : tr("That click landed on the boundary condition \"%1\", which cannot hold a seed. Make "
                               "the blocks or faces visible and click inside the flow field, or use one of the "
                               "other seeding methods.")
                                .arg(name);
            return false;
        }
    }
    point = pick;
    return true;
}

// Sends a ray along the view direction through the pick, finds the first cell face it meets on the
// previewed plane and snaps to that face's nearest node.
bool CStreamlineDataDock::ResolveOnComputationalPlane(const DVector3D &pick, DVector3D &point, qint64 &zoneId)
{
    DVector3D dir;
    if (!GetViewDirection(dir))
        return false;
    const ISimulation *simulation = CurrentSimulation();
    const CItem *zone = simulation ? simulation->GetItem(m_planePreviewZoneId, -1) : nullptr;
    if (!zone)
        return false;
    // From here on every way out has to call Dispose on the grid.
    IGrid *grid = CGridManager::Instance()->GetGrid(GetCurrent().simulationId, m_planePreviewZoneId, -1, -1.0);
    if (!grid)
        return false;
    // The plane is constant along c, while a and b are the other two axes in cyclic order: c = 1
    // gives a = 2 and b = 0.
    const int c = std::max(0, std::min(2, m_planePreview->GetDirection()));
    const int a = (c + 1) % 3;
    const int b = (c + 2) % 3;
    const IVector3D d = zone->GetDimensions();
    // Grid indices start at 1, so the plane's position is held between 1 and the zone's size along
    // c.
    const qint64 index = std::max<qint64>(
        std::min(PickIndexOf(d, c), PickIndexOf(m_planePreview->GetPositions(), c)), 1);
    const qint64 aStart = std::max<qint64>(PickIndexOf(m_planeLower, a), 1);
    const qint64 aEnd = std::min(PickIndexOf(d, a), PickIndexOf(m_planeUpper, a));
    const qint64 bStart = std::max<qint64>(PickIndexOf(m_planeLower, b), 1);
    const qint64 bEnd = std::min(PickIndexOf(d, b), PickIndexOf(m_planeUpper, b));
    // A face needs two nodes each way, so a window only one node wide has nothing to hit.
    if (aStart >= aEnd || bStart >= bEnd) {
        grid->Dispose();
        return false;
    }
    const double diagonal = std::sqrt(PickDistance2(m_seedingBoxMin, m_seedingBoxMax));
    // The ray starts two box diagonals behind the pick, so parts of the plane in front of the
    // picked point are met too. A diagonal of 10 gives a start 20 back, and an empty box falls
    // back to a fixed reach.
    const double reach = diagonal > 0.0 ? 2.0 * diagonal : 1e6;
    const DVector3D origin = PickAlong(pick, dir, -reach);

    double bestT = std::numeric_limits<double>::infinity();
    DVector3D corners[4];
    bool hit = false;
    // Both loops stop one short of the end because each face also reads the nodes at i + 1 and j +
    // 1.
    for (qint64 i = aStart; i < aEnd; ++i) {
        for (qint64 j = bStart; j < bEnd; ++j) {
            const DVector3D p1 = grid->GetPoint(PickIndex(a, i, b, j, c, index));
            const DVector3D p2 = grid->GetPoint(PickIndex(a, i + 1, b, j, c, index));
            const DVector3D p3 = grid->GetPoint(PickIndex(a, i, b, j + 1, c, index));
            const DVector3D p4 = grid->GetPoint(PickIndex(a, i + 1, b, j + 1, c, index));
            // The four nodes need not lie in one plane, so the face is tested as two triangles
            // that share the diagonal from p1 to p4.
            for (const auto &triangle : {std::array<DVector3D, 3>{p1, p2, p4}, std::array<DVector3D, 3>{p1, p4, p3}}) {
                double t = 0.0;
                // Keeping the smallest positive t selects the first face along the ray where a
                // curved plane is crossed more than once.
                if (IntersectRayTriangle(dir, origin, triangle[0], triangle[1], triangle[2], t) && t > 0.0 &&
                    t < bestT) {
                    bestT = t;
                    corners[0] = p1;
                    corners[1] = p2;
                    corners[2] = p3;
                    corners[3] = p4;
                    hit = true;
                }
            }
        }
    }
    // The corners were copied, so the grid is no longer needed for the snapping below.
    grid->Dispose();
    if (!hit)
        return false;
    const DVector3D landing = PickAlong(origin, dir, bestT);
    double nearest = std::numeric_limits<double>::infinity();
    for (const DVector3D &corner : corners) {
        const double d2 = PickDistance2(corner, landing);
        if (d2 < nearest) {
            nearest = d2;
            point = corner;
        }
    }
    // Knowing the zone lets PointPicked look up the cell and store its indices with the seed.
    zoneId = m_planePreviewZoneId;
    return true;
}

// Finds where the view line crosses the coordinate plane, then takes the nearest point of the
// surface's cut. The seed therefore lies on the drawn cut, not exactly under the click.
bool CStreamlineDataDock::ResolveOnSeedingSurface(const DVector3D &pick, DVector3D &point, qint64 &zoneId)
{
    DVector3D dir;
    if (!GetViewDirection(dir))
        return false;
    const int axis = m_form->m_pSSPlaneCB->currentIndex();
    // Axis 1 is y and axis 2 is z, and any other index counts as x.
    const DVector3D n(axis == 1 || axis == 2 ? 0.0 : 1.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
    const double position = m_form->m_pSSPlaneCurE->text().toDouble();
    const double along = PickDot(n, dir);
    // A view line parallel to the plane has no single crossing, and the division below would blow
    // up.
    if (std::fabs(along) < 1e-12)
        return false;
    // Solves for the step along the line that brings the coordinate to the plane's position. For z
    // = 5, a pick at z = 2 and a direction of -0.5 in z, t is 3 / -0.5 = -6, which lands on 5. A
    // negative t is fine, since the plane may lie on either side of the pick.
    const DVector3D h = PickAlong(pick, dir, (position - PickDot(n, pick)) / along);
    if (h.x < m_seedingBoxMin.x || h.x > m_seedingBoxMax.x || h.y < m_seedingBoxMin.y || h.y > m_seedingBoxMax.y ||
        h.z < m_seedingBoxMin.z || h.z > m_seedingBoxMax.z)
        return false;
    CPlaneIntersector *cut = m_seedingSurface->GetIntersector();
    if (!cut)
        return false;
    // The cut may not have been drawn yet.
    if (cut->CountPendingItems() > 0)
        cut->IntersectPendingItems();
    // Read after the pending items have been cut, so that their points take part in the search.
    const QVector<QVector<DVector3D>> &lists = cut->GetPoints();
    const QVector<qint64> &itemIds = cut->GetItemIds();
    double nearest = std::numeric_limits<double>::infinity();
    bool found = false;
    for (int list = 0; list < lists.size(); ++list) {
        for (const DVector3D &candidate : lists.at(list)) {
            const double d2 = PickDistance2(candidate, h);
            if (d2 < nearest) {
                nearest = d2;
                point = candidate;
                // The item ids run parallel to the point lists. A list without an id gives -1, and
                // the seed is then added without a zone.
                zoneId = list < itemIds.size() ? itemIds.at(list) : -1;
                found = true;
            }
        }
    }
    // False when the cut holds no points, with the point and zone left as the caller set them.
    return found;
}
