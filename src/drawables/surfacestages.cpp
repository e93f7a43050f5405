// The preparation of a structured surface: the dirty test, the stage
// dispatch, the display grid, and the geometry, value and threshold stages,
// and the read-out of a picked point.

#include "drawables/pointgeometry.h"
#include "drawables/surfacedrawable.h"

#include "drawables/surfacestagesupport.h"
#include "drawables/vectorglyphs.h"
#include "view/picking/glpicknode.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/services/memoryitem.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/coordinatereader.h"
#include "grid/drawvariables.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "core/parallelranges.h"
#include "solution/solution.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "solution/workersolutions.h"

#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
using namespace SurfaceStages;

// The surface and the vector program.
constexpr int kSurfaceProgram = 2;
constexpr int kVectorProgram = 1;

// The smallest and largest value one task of rows has met, with their one-based lattice points.
// The limits start inverted, so the first value that counts replaces both, and a task that meets
// none leaves them as they are.
struct SLatticeExtremes
{
    double minValue = DBL_MAX;
    double maxValue = -DBL_MAX;
    qint64 minU = 0, minV = 0, maxU = 0, maxV = 0;
};

} // namespace

// Gives each lattice point the normal of the cell that starts at it. U and V must both be at least
// 2, since a cell needs two rows and two columns. With a stride above 1 the first copy of a point
// is read and the normal is written to all its copies. Tasks read positions across their borders
// but write only their own rows, so they do not disturb each other.
void SurfaceStages::FillLatticeNormals(const DVector3D *positions, qint64 stride, qint64 U, qint64 V,
                                       DVector3D *normals)
{
    const auto P = [positions, stride, V](qint64 ur, qint64 vr) -> const DVector3D & {
        return positions[stride * (ur * V + vr)];
    };
    ForEachRange(U, kRowsPerTask, [&](qint64 begin, qint64 end) {
        for (qint64 u = begin + 1; u <= end; ++u) {
            // The last row has no cell beyond it and takes the one before: with U = 4, rows 3 and
            // 4 both give ur = 2. Columns do the same.
            const qint64 ur = (u == U ? U - 1 : u) - 1;
            for (qint64 v = 1; v <= V; ++v) {
                const qint64 vr = (v == V ? V - 1 : v) - 1;
                const DVector3D &A = P(ur, vr);
                const DVector3D &B = P(ur + 1, vr);
                const DVector3D &C = P(ur, vr + 1);
                const DVector3D &D = P(ur + 1, vr + 1);
                // The cell is split into the triangles at A and at D. The edge orders make both
                // products point the same way on a flat cell, so adding them strengthens the
                // normal instead of cancelling it.
                DVector3D nA = CrossProduct(B - A, C - A);
                DVector3D nD = CrossProduct(C - D, B - D);
                // A triangle collapsed to a line or point has no direction and borrows the
                // other's. If both are collapsed, the normal stays zero.
                if (DotProduct(nA, nA) == 0.0)
                    nA = nD;
                if (DotProduct(nD, nD) == 0.0)
                    nD = nA;
                DVector3D normal = nA + nD;
                const double length = normal.Length();
                // The sum is scaled only after adding, so the larger triangle weighs more. A zero
                // sum is kept, as dividing by its length would give invalid numbers.
                if (length > 0.0)
                    normal = DVector3D(normal.x / length, normal.y / length, normal.z / length);
                DVector3D *w = normals + stride * ((u - 1) * V + (v - 1));
                for (qint64 k = 0; k < stride; ++k)
                    w[k] = normal;
            }
        }
    });
}

// Chooses how lattice points are read. Points that coincide with grid points, on a node display or
// a cell grid, are read by flat index through m_nodes; the rest go through the surface. The grid
// must not be null, and the surface's cell-grid flag must already be set by getDisplayGrid.
SurfaceStages::CLatticePointReader::CLatticePointReader(CSurface &surface, IGrid *grid, double tolerance)
    : m_surface(surface), m_grid(grid), m_tolerance(tolerance), m_dims(grid->GetDimensions()),
      m_minIndex(grid->GetMinIndex())
{
    if (surface.IsDisplayOnNodes() || surface.UsesCellGrid()) {
        const IVector3D first = surface.GetIJK(1, 1);
        // The flat index runs along x first, then y, then z. With dimensions 10, 8, 5 and a
        // minimum index of 1, 1, 1, the point 3, 2, 1 becomes (0 * 8 + 1) * 10 + 2 = 12.
        m_nodes.Attach(grid, m_dims, m_minIndex,
                       ((first.z - m_minIndex.z) * m_dims.y + (first.y - m_minIndex.y)) * m_dims.x
                           + (first.x - m_minIndex.x));
    }
}

void SurfaceStages::CLatticePointReader::Get(qint64 u, qint64 v, DVector3D &out) const
{
    // With no nodes to read from, the surface works out the point itself, using the item's
    // tolerance.
    if (m_nodes.count == 0) {
        bool ok = false;
        m_surface.GetPointInto(out, u, v, ok, m_grid, m_tolerance);
        return;
    }
    const IVector3D p = m_surface.GetIJK(u, v);
    m_nodes.Get(((p.z - m_minIndex.z) * m_dims.y + (p.y - m_minIndex.y)) * m_dims.x + (p.x - m_minIndex.x), out);
}

// Opens a geometry stage: keeps the item matrix for ExtendProjectedBounds, empties the bounds and
// notes which family the arrays now belong to. BuildGeometry calls it before looking for a grid,
// so a build that finds none still counts for its family and FamilyChanged does not ask for it
// again.
STransform CSurface::BeginStage(SurfaceFamily_e family)
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    m_arraysFamily = family;
    return transform;
}

// Turns the box found in the item's own coordinates into the placed one and hands it to the
// emptied pick tree. It must run before BuildPickTree, because it clears what the tree holds.
void CSurface::SettleBounds(const SChunkBounds &bounds, const STransform &transform)
{
    m_boundsMin = bounds.min;
    m_boundsMax = bounds.max;
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->ClearInParallel();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
}

CSurface::CSurface(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, kSurfaceProgram)
{
}

CSurface::~CSurface() = default;

bool CSurface::IsPolygonFamilyShown() const
{
    return IsDrawWireframe() || IsDrawShaded() || IsDrawOutlines() || IsDrawNodes();
}

// When several displays are switched on, polygons win over vectors and vectors over contours.
CSurface::SurfaceFamily_e CSurface::ShownFamily() const
{
    // The families share one set of arrays: only one is built and drawn.
    if (IsPolygonFamilyShown())
        return SurfaceFamily_Polygons;
    if (IsVectorsShown())
        return SurfaceFamily_Vectors;
    if (IsContoursShown())
        return SurfaceFamily_Contours;
    return SurfaceFamily_None;
}

int CSurface::GetShaderProgramId() const
{
    return ShownFamily() == SurfaceFamily_Vectors ? kVectorProgram : kSurfaceProgram;
}

// Tells whether the buffers of the shown family still have to be created. Display lists use no
// such buffers, so nothing is missing then.
bool CSurface::ModelMissing(SurfaceFamily_e family) const
{
    if (CPreferences::Instance()->GetUseDisplayLists())
        return false;
    switch (family) {
    case SurfaceFamily_Polygons:
        return m_shadedModel.NeedsCreate();
    case SurfaceFamily_Vectors:
        return m_vectorModel.NeedsCreate();
    case SurfaceFamily_Contours:
        return m_contourModel.NeedsCreate();
    default:
        return false;
    }
}

bool CSurface::FamilyChanged(SurfaceFamily_e family) const
{
    // Hiding everything is not a change: the arrays stay and can be used again when the same
    // family returns.
    return family != SurfaceFamily_None && family != m_arraysFamily;
}

// Asks without building what Prepare would find to do. The two must test the same conditions, or
// the surface would be prepared needlessly or stay out of date.
bool CSurface::IsDirty() const
{
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    const SurfaceFamily_e family = ShownFamily();
    // The times are compared exactly, so any step to another time makes the surface dirty,
    // whatever the stage flags say.
    if (t != m_timeCode || ModelMissing(family) || FamilyChanged(family))
        return true;
    switch (family) {
    case SurfaceFamily_Polygons:
        return !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate);
    case SurfaceFamily_Vectors:
        return !(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate);
    case SurfaceFamily_Contours:
        return ContourLinesStale();
    default:
        return false;
    }
}

// Rebuilds the stale stages of the shown family. Geometry comes before thresholds, because
// getDisplayGrid sets the cell-grid flag on which the size of the threshold lattice depends.
void CSurface::Prepare()
{
    const double t = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    const SurfaceFamily_e family = ShownFamily();
    // Flags switched one by one can show another family without clearing
    // a stage; its indices must never meet the arrays of the one before.
    if (t != m_timeCode || ModelMissing(family) || FamilyChanged(family)) {
        // After this no stage counts as current. The new time is stored before the builders run,
        // since their grid and solution requests use m_timeCode.
        InvalidateAll();
        m_timeCode = t;
    }
    // Up-to-date flags are set by the drawing once a stage is uploaded, so
    // a stage built but not drawn is built again here.
    switch (family) {
    case SurfaceFamily_Polygons:
        if (!m_geometryUpToDate)
            BuildGeometry();
        if (!m_valuesUpToDate)
            BuildValues(1);
        if (!m_thresholdUpToDate)
            BuildThresholds(1);
        break;
    case SurfaceFamily_Vectors:
        if (!m_geometryUpToDate)
            BuildVectorGeometry();
        // Five vertices a point, because an arrow has five corners and each may need its own copy
        // of the value. Thresholds and vectors are asked for with the same number so that the
        // arrays stay in step.
        if (!m_valuesUpToDate)
            BuildValues(5);
        if (!m_thresholdUpToDate)
            BuildThresholds(5);
        if (!m_vectorsUpToDate)
            BuildVectors(5);
        break;
    case SurfaceFamily_Contours: {
        // Asked before BuildValues, which may move the colour map bounds, so the answer describes
        // the surface as it was on entry.
        const bool linesStale = ContourLinesStale();
        if (!m_valuesUpToDate)
            BuildValues(1);
        if (linesStale)
            BuildContours();
        if (!m_thresholdUpToDate)
            BuildThresholds(1);
        break;
    }
    default:
        break;
    }
}

// Widens min and max by the surface as the view shows it. Each point is mapped by itself, which
// gives a tighter box than mapping the corners of the stored bounds. The caller supplies the
// starting box; it is extended, not reset.
void CSurface::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    const QMatrix4x4 matrix = view * m_itemMatrix;
    const auto extend = [&](const DVector3D &p) {
        const QVector3D q = matrix.map(QVector3D(float(p.x), float(p.y), float(p.z)));
        min = DVector3D(std::min(min.x, double(q.x())), std::min(min.y, double(q.y())), std::min(min.z, double(q.z())));
        max = DVector3D(std::max(max.x, double(q.x())), std::max(max.y, double(q.y())), std::max(max.z, double(q.z())));
    };
    // With outlines only the border points hold positions.
    if (IsDrawOutlines()) {
        for (quint32 index : m_outlineIndices) {
            if (int(index) < m_positions.size())
                extend(m_positions[int(index)]);
        }
        return;
    }
    for (const DVector3D &p : m_positions)
        extend(p);
}

// Finds the grid a stage draws on and records in m_usesCellGrid which kind it is; StageLattice and
// the point reader depend on that flag. A display off the nodes tries the cell grid first and
// falls back to grid 0. What is fetched goes into held, so the caller's list must outlast the use
// of the grid.
IGrid *CSurface::getDisplayGrid(HeldList &held)
{
    CGridManager *grids = CGridManager::Instance();
    const qint64 itemId = GetItemId();
    // Item -1 has no grid of its own: asking would fetch every item's.
    if (itemId == -1) {
        m_usesCellGrid = false;
        return nullptr;
    }
    // Which grid a stage drew on, and that none was there yet (a view that
    // draws before its load), are traces: written at a raised debug level.
    if (!IsDisplayOnNodes()) {
        IGrid *cellGrid = grids->GetGrid(GetSimulationId(), itemId, 1, m_timeCode);
        held.append(cellGrid);
        if (cellGrid) {
            m_usesCellGrid = true;
            CDebugLog::Instance()->Log(
                QStringLiteral("getDisplayGrid: found cell grid (subId=1) for item %1").arg(itemId), 2);
            return cellGrid;
        }
    }
    IGrid *grid = grids->GetGrid(GetSimulationId(), itemId, 0, m_timeCode);
    held.append(grid);
    m_usesCellGrid = false;
    if (!grid)
        CDebugLog::Instance()->Log(QStringLiteral("getDisplayGrid: subId=0 NULL for simId=%1 item=%2 timeCode=%3")
                                       .arg(GetSimulationId())
                                       .arg(itemId)
                                       .arg(QString::number(m_timeCode, 'g', 6)),
                                   1);
    return grid;
}

// The number of points a stage works on. A cell grid has one point fewer in each direction, so 11
// by 6 becomes 10 by 5.
CSurface::SStageLattice CSurface::StageLattice() const
{
    SStageLattice lattice;
    lattice.u = GetUCount();
    lattice.v = GetVCount();
    if (m_usesCellGrid) {
        lattice.u -= 1;
        lattice.v -= 1;
    }
    // Both counts are cleared together: left alone, two counts of -1 would multiply to one point.
    if (lattice.u < 0 || lattice.v < 0)
        lattice.u = lattice.v = 0;
    return lattice;
}

double CSurface::ItemTolerance() const
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    return item ? item->GetCellPointTolerance() : 0.0;
}

// Fetches a variable for the index box from first to last at the stage's time. The result is null
// for variable -1 and also when the solution found is not a structured one, so callers must expect
// null.
IStructredSolution *CSurface::FetchSolution(qint64 variableId, const IVector3D &first, const IVector3D &last,
                                            CWorkerSolutions &solutions)
{
    if (variableId == -1)
        return nullptr;
    return dynamic_cast<IStructredSolution *>(
        solutions.Fetch(SSolutionRequest{variableId, GetSimulationId(), GetItemId(), m_timeCode, first, last}));
}

// Fetches the variable that marks holes, at the vertices or cell centres to match the display.
// Null means that no point is treated as a hole. The lattice must not be empty, because its last
// point bounds the request.
IStructredSolution *CSurface::GetHoleSolution(const SStageLattice &lattice, CWorkerSolutions &solutions)
{
    if (!IsShowHoles())
        return nullptr;
    const IVariable *variable = CVariableManager::Instance()->FindVariableByLocation(
        GetSimulationId(), IsDisplayOnNodes() ? VariableLocation_Vertex : VariableLocation_CellCentre);
    if (!variable || variable->GetId() == -1)
        return nullptr;
    return FetchSolution(variable->GetId(), GetIJK(1, 1), GetIJK(lattice.u, lattice.v), solutions);
}

// Builds the positions, normals, flags, index sets, bounds and pick tree of the polygon pictures.
// A point (u, v) is stored at (u - 1) * V + (v - 1), the row-by-row numbering the index builders
// also use.
void CSurface::BuildGeometry()
{
    const STransform transform = BeginStage(SurfaceFamily_Polygons);
    const double tolerance = ItemTolerance();

    HeldList held;
    SHeldGuard guard{held};
    IGrid *grid = getDisplayGrid(held);
    const SStageLattice lattice = StageLattice();
    const qint64 count = lattice.Count();
    // Without a grid or points the arrays are emptied, so that nothing from an earlier build is
    // drawn.
    if (!grid || count == 0) {
        ClearDrawArrays(m_positions, m_wireIndices, m_triangleIndices, &m_outlineIndices);
        return;
    }
    m_positions.resize(int(count));
    m_normals.resize(int(count));
    m_surfaceCoords.resize(int(count));
    m_borderFlags.resize(int(count));
    QVector<char> holes(int(count), 0);
    CWorkerSolutions solutions;
    IStructredSolution *holeSolution = GetHoleSolution(lattice, solutions);

    const bool outlines = IsDrawOutlines();
    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    const CLatticePointReader points(*this, grid, tolerance);
    DVector3D *positions = m_positions.data();
    float *borderFlags = m_borderFlags.data();
    DVector3D *surfaceCoords = m_surfaceCoords.data();
    char *holeFlags = holes.data();
    // One box per task, so that workers share none. The division rounds up: if a task took 32
    // rows, 70 rows would need (70 + 31) / 32 = 3 boxes.
    std::vector<SChunkBounds> bounds(size_t((U + kRowsPerTask - 1) / kRowsPerTask));
    ForEachRangeReading(solutions, U, kRowsPerTask, [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        IStructredSolution *workerHoles = reader.Own(holeSolution);
        SChunkBounds &box = bounds[size_t(begin / kRowsPerTask)];
        for (qint64 u = begin + 1; u <= end; ++u) {
            for (qint64 v = 1; v <= V; ++v) {
                const qint64 i = (u - 1) * V + (v - 1);
                const bool border = u == 1 || u == U || v == 1 || v == V;
                // Inner points are not computed for outlines, which saves most of the work on a
                // large lattice. Their positions mean nothing then, so readers must go through the
                // outline indices.
                if (outlines && !border)
                    continue;
                points.Get(u, v, positions[i]);
                borderFlags[i] = border ? 1.0f : 0.0f;
                const bool hole = workerHoles && IsHole(GetValue(u, v, workerHoles));
                holeFlags[i] = hole ? 1 : 0;
                // A hole keeps its position, because the index sets still refer to it, but it does
                // not widen the bounds.
                if (!hole)
                    box.Extend(positions[i]);
                // One-based lattice coordinates, not grid indices. The pick items carry them, and
                // GetLegendText turns them into grid indices with GetIJK.
                surfaceCoords[i] = DVector3D(double(u), double(v), 0.0);
            }
        }
    });
    SChunkBounds whole;
    for (const SChunkBounds &box : bounds)
        whole.Merge(box);

    // Normals are worked out only for shading and only where there is at least one cell. Other
    // pictures get the constant normal that their display lists also use.
    if (IsDrawShaded() && U >= 2 && V >= 2)
        FillLatticeNormals(m_positions.constData(), 1, U, V, m_normals.data());
    else
        m_normals.fill(DVector3D(0.0, 0.0, 1.0));

    BuildSurfaceTriangles(U, V, m_triangleIndices);
    BuildSurfaceWireframe(U, V, m_wireIndices);
    BuildSurfaceOutline(U, V, m_outlineIndices);

    SettleBounds(whole, transform);
    BuildPickTree(transform, holes);
}

// Files the drawn primitives for picking. The number of items is known beforehand and item n is
// found by arithmetic, so tasks can fill any range. A 3 by 4 wireframe gives 12 points, 22 lines
// and 12 triangles: items 0 to 11, 12 to 33 and 34 to 45.
void CSurface::BuildPickTree(const STransform &transform, const QVector<char> &holes)
{

    // The primitives of the drawing order, as the vertex stream would file
    // them: the points, then the lines of the strip, then the triangles. A
    // mesh keeps its faces too, so that a click between its lines picks the
    // face there.
    const bool outlines = IsDrawOutlines();
    const QVector<quint32> &strip = outlines ? m_outlineIndices : m_wireIndices;
    const qint64 pointCount = outlines ? m_outlineIndices.size() : m_positions.size();
    // A strip of m indices makes m - 1 lines; the lower limit keeps an empty strip from giving -1.
    const qint64 lineCount = (IsDrawWireframe() || outlines) ? std::max(0, strip.size() - 1) : 0;
    const qint64 triangleCount = (IsDrawShaded() || IsDrawWireframe()) ? m_triangleIndices.size() / 3 : 0;
    const qint64 count = pointCount + lineCount + triangleCount;
    const qint64 owner = GetId();
    const DVector3D *positions = m_positions.constData();
    const DVector3D *coords = m_surfaceCoords.constData();
    const char *hidden = holes.constData();
    // The value stored is the lattice position (u, v, 0), which readers must still convert to a
    // grid index.
    const auto ijk = [&](quint32 k) { return IVector3D::FromDVector3D(coords[k]); };
    GetPickTree()->MakeInOrder(count, count, kPickItemsPerTask, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
        for (qint64 n = begin; n < end; ++n) {
            if (n < pointCount) {
                // Outline points are filed from the end of the strip back to its start: item 0
                // takes the last index.
                const quint32 k = outlines ? m_outlineIndices[int(pointCount - 1 - n)] : quint32(n);
                // Hidden points are filed with a flag instead of being left out, which keeps the
                // numbering of the items behind them.
                out[n] = make.New<CGLPoint>(owner, hidden[k] != 0, Placed(positions[k], transform), ijk(k), kNoPickValue);
            } else if (n < pointCount + lineCount) {
                // t is the far end of the segment: the first line item has t = 1 and joins strip
                // entries 0 and 1.
                const qint64 t = n - pointCount + 1;
                const quint32 a = strip[int(t - 1)];
                const quint32 b = strip[int(t)];
                // One hidden end hides the whole line, and likewise one hidden corner hides a
                // triangle.
                out[n] = make.New<CGLLine>(owner, hidden[a] != 0 || hidden[b] != 0, Placed(positions[a], transform),
                                     Placed(positions[b], transform), ijk(a), ijk(b));
            } else {
                const qint64 t = 3 * (n - pointCount - lineCount);
                const quint32 a = m_triangleIndices[int(t)];
                const quint32 b = m_triangleIndices[int(t + 1)];
                const quint32 c = m_triangleIndices[int(t + 2)];
                out[n] = make.New<CGLTriangle>(owner, hidden[a] != 0 || hidden[b] != 0 || hidden[c] != 0,
                                         Placed(positions[a], transform), Placed(positions[b], transform),
                                         Placed(positions[c], transform), ijk(a), ijk(b), ijk(c));
            }
        }
    });
}

// Writes the scalar value of each point, repeated n times, and finds the extremes with their
// points. Holes get a value but do not count for the extremes. With outlines just the border is
// read, so the extremes are those of the border.
void CSurface::BuildValues(qint64 verticesPerPoint)
{
    const qint64 n = VerticesPerPoint(verticesPerPoint);
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    const double tolerance = ItemTolerance();

    HeldList held;
    SHeldGuard guard{held};
    IGrid *grid = getDisplayGrid(held);
    const SStageLattice lattice = StageLattice();
    // The extremes stay inverted in this case, which marks that no value was found.
    if (!grid || lattice.Count() == 0)
        return;
    m_values.resize(int(n * lattice.Count()));
    CWorkerSolutions solutions;
    // The request spans the whole block, unlike the hole request, which covers just the surface.
    IStructredSolution *valueSolution =
        FetchSolution(GetScalarVariable(), kWholeBlockFirst, kWholeBlockLast, solutions);
    IStructredSolution *holeSolution = GetHoleSolution(lattice, solutions);

    const bool outlines = IsDrawOutlines();
    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    float *values = m_values.data();
    std::vector<SLatticeExtremes> extremes(size_t((U + kRowsPerTask - 1) / kRowsPerTask));
    ForEachRangeReading(solutions, U, kRowsPerTask, [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        IStructredSolution *workerValues = reader.Own(valueSolution);
        IStructredSolution *workerHoles = reader.Own(holeSolution);
        SLatticeExtremes &found = extremes[size_t(begin / kRowsPerTask)];
        for (qint64 u = begin + 1; u <= end; ++u) {
            float *w = values + n * (u - 1) * V;
            // The write position advances in the loop header, so the points skipped by continue
            // still keep their place in the array.
            for (qint64 v = 1; v <= V; ++v, w += n) {
                if (outlines && !(u == 1 || u == U || v == 1 || v == V))
                    continue;
                const double value = GetValue(u, v, workerValues);
                for (qint64 k = 0; k < n; ++k)
                    w[k] = float(value);
                if (workerHoles && IsHole(GetValue(u, v, workerHoles)))
                    continue;
                // Strict tests: ties keep the earlier point.
                if (value < found.minValue) {
                    found.minValue = value;
                    found.minU = u, found.minV = v;
                }
                if (value > found.maxValue) {
                    found.maxValue = value;
                    found.maxU = u, found.maxV = v;
                }
            }
        }
    });
    const SLatticeExtremes *minimum = nullptr;
    const SLatticeExtremes *maximum = nullptr;
    // The tasks are compared in row order, again with strict tests, so the result does not depend
    // on which worker finished first.
    for (const SLatticeExtremes &found : extremes) {
        if (found.minValue < m_minValue) {
            m_minValue = found.minValue;
            minimum = &found;
        }
        if (found.maxValue > m_maxValue) {
            m_maxValue = found.maxValue;
            maximum = &found;
        }
    }
    bool ok = false;
    // Only the two winning points are located, after the parallel part, so the loop needs to carry
    // no more than their lattice numbers.
    if (minimum)
        GetPointInto(m_minPoint, minimum->minU, minimum->minV, ok, grid, tolerance);
    if (maximum)
        GetPointInto(m_maxPoint, maximum->maxU, maximum->maxV, ok, grid, tolerance);
    SetColormapLocalRange(m_minValue, m_maxValue);
    // Bounds tied to the local range move only if some point counted; otherwise the inverted start
    // values would become the colour scale.
    if (IsColormapBindToLocal() && m_minValue != DBL_MAX)
        SetColormapBounds(m_minValue, m_maxValue);
}

// Writes for each point the triple the threshold test reads: the values of up to two threshold
// variables, then the hole value. The lattice must match that of the geometry.
void CSurface::BuildThresholds(qint64 verticesPerPoint)
{
    const qint64 n = VerticesPerPoint(verticesPerPoint);
    // The lattice of the geometry, so that every vertex finds its triple;
    // the cell-grid flag is the one the geometry stage left.
    const SStageLattice lattice = StageLattice();
    if (lattice.Count() == 0)
        return;
    m_thresholds.resize(int(n * lattice.Count()));

    CWorkerSolutions solutions;
    const IVector3D first = GetIJK(1, 1);
    const IVector3D last = GetIJK(lattice.u, lattice.v);
    // Rows stay null when the threshold is off or the list has fewer than two entries, and they
    // are passed on to GetValue like that.
    IStructredSolution *rows[2] = {nullptr, nullptr};
    if (IsThresholdEnable()) {
        const QPair<double, double> range = GetThresholdRange();
        const SDrawVariableList list =
            CreateDrawVariableList(true, GetThresholdVariable(), QPointF(range.first, range.second));
        for (int k = 0; k < 2 && k < list.entries.size(); ++k)
            rows[k] = FetchSolution(list.entries[k].variableId, first, last, solutions);
    }
    IStructredSolution *holeSolution = GetHoleSolution(lattice, solutions);

    const bool outlines = IsDrawOutlines();
    const qint64 U = lattice.u;
    const qint64 V = lattice.v;
    DVector3D *thresholds = m_thresholds.data();
    ForEachRangeReading(solutions, U, kRowsPerTask, [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        IStructredSolution *workerRows[2] = {reader.Own(rows[0]), reader.Own(rows[1])};
        IStructredSolution *workerHoles = reader.Own(holeSolution);
        for (qint64 u = begin + 1; u <= end; ++u) {
            DVector3D *w = thresholds + n * (u - 1) * V;
            for (qint64 v = 1; v <= V; ++v, w += n) {
                if (outlines && !(u == 1 || u == U || v == 1 || v == V))
                    continue;
                // Without a hole solution the third component is 1.0 everywhere, so the smallest
                // value EmitFaceGroups takes over a face is 1.0 too.
                const DVector3D triple(GetValue(u, v, workerRows[0]), GetValue(u, v, workerRows[1]),
                                       workerHoles ? GetValue(u, v, workerHoles) : 1.0);
                for (qint64 k = 0; k < n; ++k)
                    w[k] = triple;
            }
        }
    });
}

// Interpolates the scalar at a picked point inside a lattice cell. DBL_MAX means there is no such
// value: the item is not a triangle, contours are shown, the surface is not coloured by a scalar,
// or the cell or its solution cannot be found.
double CSurface::GetValueInCell(const CGLItem *item, const DVector3D &point)
{
    if (!item || item->GetType() != GLItemType_Triangle || IsContoursShown() || !IsScalarColored())
        return DBL_MAX;
    const auto &triangle = *static_cast<const CGLTriangle *>(item);
    double weights[3];
    if (!PickGeometry::TriangleWeights(point, triangle.GetA(), triangle.GetB(), triangle.GetC(), weights))
        return DBL_MAX;
    // The corners' surface coordinates place the point in its lattice cell.
    const IVector3D corners[3] = {triangle.GetAttributeA(), triangle.GetAttributeB(), triangle.GetAttributeC()};
    const qint64 u0 = std::min({corners[0].x, corners[1].x, corners[2].x});
    const qint64 v0 = std::min({corners[0].y, corners[1].y, corners[2].y});
    // The three corners must span exactly one cell, one step in u and one in v, and that cell must
    // lie inside the lattice. The interpolation below has no meaning for other triangles.
    if (std::max({corners[0].x, corners[1].x, corners[2].x}) != u0 + 1 ||
        std::max({corners[0].y, corners[1].y, corners[2].y}) != v0 + 1 || u0 < 1 || v0 < 1 ||
        u0 + 1 > GetUCount() || v0 + 1 > GetVCount())
        return DBL_MAX;
    // s and t are the point's place in the cell. Corners (3, 6), (4, 6) and (3, 5) with weights
    // 0.25, 0.5 and 0.25 give u0 = 3, v0 = 5, s = 0.5 and t = 0.75.
    double s = 0.0;
    double t = 0.0;
    for (int i = 0; i < 3; ++i) {
        s += weights[i] * double(corners[i].x - u0);
        t += weights[i] * double(corners[i].y - v0);
    }
    // Rounding in the weights can push a point on the cell's edge slightly outside; the limits
    // keep the result between the corner values.
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);

    const IVector3D a = GetIJK(u0, v0);
    const IVector3D b = GetIJK(u0 + 1, v0 + 1);
    // Grid indices may fall while u or v rises, so the box is ordered component by component
    // before the request.
    const IVector3D first(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const IVector3D last(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    CWorkerSolutions solutions;
    IStructredSolution *solution = FetchSolution(GetScalarVariable(), first, last, solutions);
    if (!solution)
        return DBL_MAX;
    const double f00 = GetValue(u0, v0, solution);
    const double f10 = GetValue(u0 + 1, v0, solution);
    const double f01 = GetValue(u0, v0 + 1, solution);
    const double f11 = GetValue(u0 + 1, v0 + 1, solution);
    // All four corners take part, not just the triangle's three, so both triangles of a cell agree
    // along their shared diagonal. With s = 0.5 and t = 0.75 the weights are 0.125, 0.125, 0.375
    // and 0.375.
    return (1.0 - s) * (1.0 - t) * f00 + s * (1.0 - t) * f10 + (1.0 - s) * t * f01 + s * t * f11;
}

// Fills the legend for a picked item. The name and text are emptied and the value set to DBL_MAX
// first, so an early return leaves no result from the pick before.
void CSurface::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                             double &value, QString &valueText)
{
    const bool contours = IsContoursShown();
    IVector3D uv;
    double stored = DBL_MAX;
    const bool known = PointGeometry::ReadPick(item, point, uv, stored);
    variableName.clear();
    valueText.clear();
    value = DBL_MAX;
    if (!known)
        return;
    // For contours uv holds a level number instead of a lattice position, so ijk is left as the
    // caller passed it.
    if (!contours)
        ijk = GetIJK(uv.x, uv.y);
    if (!IsScalarColored() && !contours)
        return;

    const qint64 variableId = GetScalarVariable();
    const IVariable *variable = variableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(variableId);
    if (variable)
        variableName = variable->GetName();
    if (contours) {
        value = stored;
        // A picked segment carries its level's number; its end points carry
        // the level's value.
        if (value == DBL_MAX) {
            const QPair<double, double> range = GetEffectiveColormapRange();
            const QVector<double> levels = ContourLevels(GetContourCount(), range.first, range.second);
            // The level number is checked against the levels computed now, as their count can
            // differ from that at the time of drawing. The detour through float gives the
            // single-precision figure, so 0.1 becomes about 0.1000000015.
            if (uv.x >= 0 && uv.x < levels.size())
                value = double(float(levels[int(uv.x)]));
        }
    } else {
        CWorkerSolutions solutions;
        // A request for a single grid point is enough here, since the pick already names a lattice
        // point.
        value = GetValue(uv.x, uv.y, FetchSolution(variableId, ijk, ijk, solutions));
    }
    if (!variable || !variable->IsItemReference())
        return;
    // The value is an item number whose sign is ignored and whose fraction is dropped, so -12.0
    // refers to item 12. The text below still shows the value with its sign.
    const qint64 referenced = qint64(std::fabs(value));
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *referencedItem = simulation ? simulation->GetItem(referenced, -1) : nullptr;
    valueText = referencedItem ? QStringLiteral(": %1 [%2]")
                                     .arg(referencedItem->GetFullName())
                                     .arg(QString::number(value, 'g', 6))
                               : QStringLiteral(": None");
}
