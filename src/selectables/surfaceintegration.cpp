// Integration over the cell faces of a surface selectable: a scalar and
// the flux it weights, and pressure and viscous forces with their moments,
// split into slabs along a direction.
//
// On a block face the normal is turned by the block's handedness, so that a
// left-handed block gives what the same block written right-handed gives:
// the flux counts toward increasing index and the force's normal points
// into the block. An interior surface has no outside and keeps the normal
// of its corners as it is.

#include "selectables/surfaceselectable.h"

#include "core/services/memoryitem.h"
#include "core/triangulation.h"
#include "drawables/surfacedrawable.h"
#include "grid/gridaxis.h"
#include "grid/gridhandedness.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every fetch in CFetched::Field asks for this same range, so solution values are read with the
// block's own indices whatever part of it the surface covers.
const IVector3D kWholeBlockFirst(1, 1, 1);
const IVector3D kWholeBlockLast(32000, 32000, 32000);

// Sutherland's law for air.
double SutherlandViscosity(double temperature)
{
    // The product is T to the power 1.5, so T is in kelvin and must not be negative: the root
    // would give NaN, which IntegrateForce keeps out by testing T first. At T = 300 the result is
    // about 1.85e-05.
    return std::sqrt(temperature) * temperature * 1.458e-06 / (temperature + 110.3);
}

// A variable's solution and whether it lives on the nodes.
struct SFaceField
{
    IStructredSolution *solution = nullptr;
    bool vertex = true;

    // A field without a solution reads as 0, here and in CornerMean, so a velocity component that
    // was not given simply adds nothing.
    double At(const IVector3D &index) const { return solution ? solution->GetValueAt(index) : 0.0; }
    double CornerMean(const IVector3D (&corners)[4]) const
    {
        if (!solution)
            return 0.0;
        return 0.25 * (solution->GetValueAt(corners[0]) + solution->GetValueAt(corners[1])
                       + solution->GetValueAt(corners[2]) + solution->GetValueAt(corners[3]));
    }
};

// Everything a call fetched; handed back however the call ends.
class CFetched
{
public:
    CFetched(qint64 simulationId, qint64 itemId, double time)
        : m_simulationId(simulationId), m_itemId(itemId), m_time(time)
    {
    }
    // Grid and field pointers handed out by this object end with it, so no SFaceField may be used
    // after its CFetched has gone out of scope.
    ~CFetched() { DisposeAll(m_held); }
    // A copy would hold the same pointers and dispose of them a second time.
    CFetched(const CFetched &) = delete;
    CFetched &operator=(const CFetched &) = delete;

    IGrid *Grid()
    {
        IGrid *grid = CGridManager::Instance()->GetItemGrid(m_simulationId, m_itemId, m_time);
        m_held.append(grid);
        return grid;
    }
    // Vertex location for an id of -1 or one that names no variable.
    SFaceField Field(qint64 variableId)
    {
        SFaceField field;
        if (variableId == -1)
            return field;
        const IVariable *variable = CVariableManager::Instance()->GetVariable(variableId);
        field.vertex = !variable || variable->GetLocation() == VariableLocation_Vertex;
        ISolution *solution = CSolutionManager::Instance()->GetSolution(variableId, m_simulationId, m_itemId, m_time,
                                                                       kWholeBlockFirst, kWholeBlockLast);
        // The solution is recorded before the cast: one that is not structured leaves the field
        // empty but still has to be handed back.
        m_held.append(solution);
        field.solution = dynamic_cast<IStructredSolution *>(solution);
        return field;
    }
    // A simulation without a blanking variable at this location gives an empty field, which the
    // callers treat as nothing blanked.
    SFaceField Blanking(int location)
    {
        const IVariable *variable = CVariableManager::Instance()->FindVariableByLocation(m_simulationId, location);
        return variable ? Field(variable->GetId()) : SFaceField();
    }

private:
    qint64 m_simulationId;
    qint64 m_itemId;
    double m_time;
    QVector<IDisposable *> m_held;
};

// The cell faces of a surface: direction d, layer p, the in-plane range.
struct SFaceWalk
{
    // The range is in node indices with both ends included. The components of start and end along
    // d are not used; the layer comes from p alone.
    int d = 0;
    int d1 = 1;
    int d2 = 2;
    qint64 p = 1;
    IVector3D start;
    IVector3D end;

    // Node (a, b) of the layer, a along d1 and b along d2.
    IVector3D Node(qint64 layer, qint64 a, qint64 b) const
    {
        IVector3D index;
        IndexComponent(index, d) = layer;
        IndexComponent(index, d1) = a;
        IndexComponent(index, d2) = b;
        return index;
    }
    // The corners go around the quad, first along d1, then along d2. This order fixes the sign of
    // the normal, and IntegrateForce relies on it when it splits the face into triangles 0-1-2 and
    // 0-2-3. The pair (i1, i2) names the corner with the low index along d1 and the high one along
    // d2.
    void Corners(qint64 layer, qint64 i1, qint64 i2, IVector3D (&corners)[4]) const
    {
        corners[0] = Node(layer, i1, i2 - 1);
        corners[1] = Node(layer, i1 + 1, i2 - 1);
        corners[2] = Node(layer, i1 + 1, i2);
        corners[3] = Node(layer, i1, i2);
    }
    bool HasFaces() const
    {
        // A range that is a single node wide in either direction encloses no cell face.
        return IndexComponent(start, d1) < IndexComponent(end, d1)
               && IndexComponent(start, d2) < IndexComponent(end, d2);
    }
    template <typename Visit>
    void ForEachFace(Visit visit) const
    {
        // The first index stops one short of the end and the second starts one late, matching
        // Corners, which reaches to i1 + 1 and back to i2 - 1. A range of 1 to 4 by 1 to 3 visits
        // i1 = 1, 2, 3 with i2 = 2, 3, that is 6 faces.
        for (qint64 i1 = IndexComponent(start, d1); i1 < IndexComponent(end, d1); ++i1)
            for (qint64 i2 = IndexComponent(start, d2) + 1; i2 <= IndexComponent(end, d2); ++i2)
                visit(i1, i2);
    }
};

SFaceWalk MakeFaceWalk(const CSurfaceSelectable &surface)
{
    SFaceWalk walk;
    walk.d = surface.GetDirection();
    // The in-plane directions follow d cyclically, so the corner order has the same sense for all
    // three directions. For d = 1 they are 2 and 0.
    walk.d1 = (walk.d + 1) % 3;
    walk.d2 = (walk.d + 2) % 3;
    walk.p = surface.GetPosition(walk.d);
    walk.start = surface.GetRangeStart();
    walk.end = surface.GetRangeEnd();
    return walk;
}

// A face's corner points, area, unit normal and centre.
struct SFaceGeometry
{
    DVector3D P[4];
    double area = 0.0;
    DVector3D normal;
    DVector3D centre;
};

SFaceGeometry FaceGeometry(IGrid *grid, const IVector3D (&corners)[4])
{
    SFaceGeometry face;
    for (int k = 0; k < 4; ++k)
        grid->GetPoint(corners[k], face.P[k]);
    face.area = QuadArea(face.P[0], face.P[1], face.P[2], face.P[3]);
    QuadNormal(face.P[0], face.P[1], face.P[2], face.P[3], face.normal);
    // The mean of the four corner points, which need not be the area centroid of a skewed quad.
    // Moments and slab centroids are built on it.
    face.centre = (face.P[0] + face.P[1] + face.P[2] + face.P[3]) * 0.25;
    return face;
}

// -1 for a surface on a block face of a left-handed block, else 1: the
// factor that makes the corners' normal of such a face point the way it
// does on a right-handed block.
double BlockFaceTurn(IGrid &grid, const SFaceWalk &walk)
{
    // The layer is compared with the grid's own first and last index. Handedness is only looked up
    // for a block face that has faces to integrate; any result other than left keeps the normal.
    const bool blockFace =
        walk.p == AxisOf(grid.GetFirstIndex(), walk.d) || walk.p == AxisOf(grid.GetLastIndex(), walk.d);
    if (!blockFace || !walk.HasFaces())
        return 1.0;
    return FindGridHandedness(grid) == GridHandedness_Left ? -1.0 : 1.0;
}

bool AnyCornerBlanked(const SFaceField &blanking, const IVector3D (&corners)[4])
{
    if (!blanking.solution)
        return false;
    for (const IVector3D &corner : corners) {
        // A node is kept only when its value is exactly 1. Written as a negated equality, the test
        // also counts NaN as blanked.
        if (!(blanking.solution->GetValueAt(corner) == 1.0))
            return true;
    }
    return false;
}
} // namespace

// Each face contributes its area, its normal weighted by area and scalar, and the normal velocity
// weighted the same way. An unusable scalar or a missing grid returns early with only the time
// set.
SScalarIntegral CSurfaceSelectable::IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time)
{
    SScalarIntegral result;
    result.time = time;
    if (scalarId == -1 || !CVariableManager::Instance()->GetVariable(scalarId))
        return result;

    CFetched fetched(GetSimulationId(), GetItemId(), time);
    IGrid *grid = fetched.Grid();
    const SFaceField scalar = fetched.Field(scalarId);
    if (!grid || !scalar.solution)
        return result;
    // Velocity is optional: without it the flux stays 0 while area and integral are still summed.
    const SFaceField velocity[3] = {fetched.Field(uId), fetched.Field(vId), fetched.Field(wId)};
    const SFaceField nodeBlanking = fetched.Blanking(VariableLocation_Vertex);
    const SFaceField cellBlanking = fetched.Blanking(VariableLocation_CellCentre);

    const SFaceWalk walk = MakeFaceWalk(*this);
    // The cells on either side of the surface.
    IVector3D lower;
    IVector3D upper;
    // Node layer p lies between cell layers p - 1 and p. For a cell-centred scalar on 33 node
    // layers, p = 10 gives cells 9 and 10, while the clamps make both cells 1 at p = 1 and both 32
    // at p = 33.
    IndexComponent(lower, walk.d) = std::max<qint64>(walk.p - 1, 1);
    IndexComponent(upper, walk.d) = std::min(walk.p, IndexComponent(scalar.solution->GetIndexMax(), walk.d));
    const double turn = BlockFaceTurn(*grid, walk);

    walk.ForEachFace([&](qint64 i1, qint64 i2) {
        IVector3D corners[4];
        walk.Corners(walk.p, i1, i2, corners);
        if (AnyCornerBlanked(nodeBlanking, corners))
            return;
        IndexComponent(lower, walk.d1) = IndexComponent(upper, walk.d1) = i1;
        // The face spans i2 - 1 to i2, and a cell carries the index of its low corner.
        IndexComponent(lower, walk.d2) = IndexComponent(upper, walk.d2) = i2 - 1;
        const bool upperHole = cellBlanking.solution && !(cellBlanking.solution->GetValueAt(upper) == 1.0);
        const bool lowerHole = cellBlanking.solution && !(cellBlanking.solution->GetValueAt(lower) == 1.0);
        // A cell value takes the other side's cell when one side is a hole.
        const IVector3D &a = upperHole ? lower : upper;
        // When only the lower cell is a hole, both references name the upper one, so the half sum
        // in faceValue returns that cell's value undiminished.
        const IVector3D &b = lowerHole ? upper : lower;
        const auto faceValue = [&](const SFaceField &field) {
            // The choice is made per field, so a nodal scalar can be combined with cell-centred
            // velocities.
            if (field.vertex)
                return field.CornerMean(corners);
            return 0.5 * (field.At(a) + field.At(b));
        };

        const SFaceGeometry face = FaceGeometry(grid, corners);
        const DVector3D N = face.normal * turn;
        const double s = faceValue(scalar);
        const DVector3D v(faceValue(velocity[0]), faceValue(velocity[1]), faceValue(velocity[2]));
        const double weight = face.area * s;
        // The area stays unweighted; only integral and flux carry the scalar. With area 0.5, s = 2
        // and a normal velocity of 3, the flux grows by 3.
        result.area += face.area;
        result.integral += N * weight;
        result.flux += DotProduct(v, N) * weight;
    });
    return result;
}

// The count offsets bound count - 1 slabs, each with its own record. Every face's force and moment
// is computed once, then shared out among the slabs by the area that falls into each.
QVector<SForceRecord> CSurfaceSelectable::IntegrateForce(const DVector3D &direction,
                                                         const QPair<double, double> &range, int count,
                                                         const DVector3D &referencePoint, qint64 pressureId,
                                                         qint64 uId, qint64 vId, qint64 wId, qint64 temperatureId,
                                                         qint64 factorId, double time)
{
    if (count < 2)
        return QVector<SForceRecord>();
    QVector<SForceRecord> records = ConstructForceRecords(count - 1);
    for (SForceRecord &record : records) {
        record.selectableId = GetSelectableId();
        record.time = time;
    }
    QVector<double> offsets(count);
    // A range of 0 to 10 with count 5 gives 0, 2.5, 5, 7.5 and 10, hence four slabs.
    for (int k = 0; k < count; ++k)
        offsets[k] = double(k) / double(count - 1) * (range.second - range.first) + range.first;
    QVector<double> slabAreas(count - 1);
    // Without a direction there is nothing to split along, so the whole surface goes into the
    // first record.
    const bool zeroDirection = DotProduct(direction, direction) == 0.0;

    const SFaceWalk walk = MakeFaceWalk(*this);
    // N points from the wall toward its off-wall layer: into the block.
    const bool firstLayer = walk.p == 1;
    // The neighbouring node layer and the cell layer between it and the surface. Position 1 uses
    // node layer 2 and cell 1; position 33 uses node layer 32 and cell 32. An interior surface is
    // treated like a last layer and looks toward lower indices.
    const qint64 offWall = firstLayer ? 2 : walk.p - 1;
    const qint64 adjacentCell = firstLayer ? 1 : walk.p - 1;

    CFetched fetched(GetSimulationId(), GetItemId(), time);
    IGrid *grid = fetched.Grid();
    const SFaceField pressure = fetched.Field(pressureId);
    // The records returned here already carry the selectable's id and the time. A missing pressure
    // does not stop the call: it reads as 0, and areas and viscous forces are still summed.
    if (!grid)
        return records;
    const SFaceField nodeBlanking = fetched.Blanking(VariableLocation_Vertex);
    const SFaceField cellBlanking = fetched.Blanking(VariableLocation_CellCentre);
    const SFaceField factor = fetched.Field(factorId);
    const SFaceField velocity[3] = {fetched.Field(uId), fetched.Field(vId), fetched.Field(wId)};
    const SFaceField temperature = fetched.Field(temperatureId);
    // In a block with one node layer in this direction, the surface at 1 would look for layer 2;
    // the range test then drops the viscous part and keeps pressure.
    const bool viscous = temperature.solution && IndexComponent(grid->GetFirstIndex(), walk.d) <= offWall
                         && offWall <= IndexComponent(grid->GetLastIndex(), walk.d);
    // The two signs multiply: the last layer of a left-handed block gets -1 times -1, so its
    // corner normal is used unchanged.
    const double sign = (firstLayer ? 1.0 : -1.0) * BlockFaceTurn(*grid, walk);

    walk.ForEachFace([&](qint64 i1, qint64 i2) {
        IVector3D corners[4];
        walk.Corners(walk.p, i1, i2, corners);
        const IVector3D cell = walk.Node(adjacentCell, i1, i2 - 1);
        if (AnyCornerBlanked(nodeBlanking, corners)
            || (cellBlanking.solution && !(cellBlanking.solution->GetValueAt(cell) == 1.0)))
            return;

        const SFaceGeometry face = FaceGeometry(grid, corners);
        const DVector3D N = face.normal * sign;
        const double p = pressure.vertex ? pressure.CornerMean(corners) : pressure.At(cell);
        double f = 1.0;
        // The factor is optional and defaults to 1. It scales area, forces and moments alike.
        if (factor.solution)
            f = factor.vertex ? factor.CornerMean(corners) : factor.At(cell);
        const DVector3D r = face.centre - referencePoint;
        const DVector3D A = N * (face.area * f);
        const DVector3D Ma = CrossProduct(r, A);
        // N points into the block and pressure pushes the surface the other way, hence the minus
        // sign.
        const DVector3D Fp = N * (-p * face.area * f);
        const DVector3D Mp = CrossProduct(r, Fp);

        DVector3D Fv;
        DVector3D Mv;
        if (viscous) {
            IVector3D outer[4];
            walk.Corners(offWall, i1, i2, outer);
            const auto offWallValue = [&](const SFaceField &field) {
                // Nodal data is averaged over the off-wall layer's corners; cell data comes from
                // the adjacent cell.
                return field.vertex ? field.CornerMean(outer) : field.At(cell);
            };
            const DVector3D u(offWallValue(velocity[0]), offWallValue(velocity[1]), offWallValue(velocity[2]));
            const double T = offWallValue(temperature);
            DVector3D outerCentre;
            for (const IVector3D &index : outer)
                outerCentre += grid->GetPoint(index);
            const double h = (outerCentre * 0.25 - face.centre).Length();
            // A collapsed off-wall layer or a temperature below zero has no
            // meaningful shear; it would poison the slab with inf or NaN.
            if (h > 0.0 && T >= 0.0) {
                // N has unit length, so this removes the normal part of the velocity whichever way
                // N points: u = (3, 4, 0) with N = (0, 1, 0) leaves (3, 0, 0). The surface itself
                // is taken to be at rest, so the shear is viscosity times this velocity over h.
                const DVector3D tangential = u - N * DotProduct(u, N);
                Fv = tangential * (SutherlandViscosity(T) * face.area * f / h);
                Mv = CrossProduct(r, Fv);
            }
        }

        // The buffer is reused for each face and both triangle calls add to it; without the reset,
        // earlier faces would be counted again.
        std::fill(slabAreas.begin(), slabAreas.end(), 0.0);
        if (zeroDirection) {
            slabAreas[0] = face.area;
        } else {
            AccumulateAreaPerSlab(count, direction, offsets.constData(), slabAreas.data(), face.P[0], face.P[1],
                                  face.P[2]);
            AccumulateAreaPerSlab(count, direction, offsets.constData(), slabAreas.data(), face.P[0], face.P[2],
                                  face.P[3]);
        }
        for (int k = 0; k < count - 1; ++k) {
            const double a = slabAreas[k];
            // This also keeps a face of zero area away from the division below.
            if (a == 0.0)
                continue;
            // A face of area 4 with 1 in one slab and 3 in the next gives them 0.25 and 0.75 of
            // its force. Moments are shared the same way, with the lever arm of the whole face's
            // centre.
            const double share = a / face.area;
            SForceRecord &record = records[k];
            record.area += a * f;
            record.areaVector += A * share;
            record.areaMoment += Ma * share;
            record.pressureForce += Fp * share;
            record.pressureMoment += Mp * share;
            record.viscousForce += Fv * share;
            record.viscousMoment += Mv * share;
            record.centroid += face.centre * (a * f);
        }
    });
    for (SForceRecord &record : records) {
        // The centroid was summed with the same weights as the area, so dividing gives the mean. A
        // slab that no face reached is left at zero instead of being divided by zero.
        if (record.area > 0.0)
            record.centroid = record.centroid * (1.0 / record.area);
    }
    return records;
}
