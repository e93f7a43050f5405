// Integrals and extremes over the triangles of a plane cut, with the values
// at the cut points interpolated along the grid edges they lie on.

#include "selectables/planeintersector.h"

#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/triangulation.h"
#include "frame/simulationmanager.h"
#include "selectables/nodalfetch.h"
#include "solution/variables/variable.h"

#include <algorithm>

namespace
{
// The cut points of one item and the edge each lies on.
struct SItemCut
{
    // The four lists run in parallel: index p names the same cut point in each. They are
    // references into the intersector's own lists, so a cut must not be kept across a new
    // intersection.
    const QVector<DVector3D> &points;
    const QVector<IVector3D> &nodesA;
    const QVector<IVector3D> &nodesB;
    const QVector<double> &weights;

    bool Passes(const SNodalField &blanking, qint64 p) const
    {
        // Both ends of the edge must pass, even when the weight puts the point wholly on one of
        // them.
        return blanking.Passes(nodesA.at(int(p))) && blanking.Passes(nodesB.at(int(p)));
    }
    bool Passes(const SNodalField &blanking, const IVector3D &triangle) const
    {
        // The triangle holds three indices of cut points, not node indices as nodesA and nodesB
        // do. One failing corner drops the whole triangle; it is not clipped.
        return Passes(blanking, triangle.x) && Passes(blanking, triangle.y) && Passes(blanking, triangle.z);
    }
    double ValueAt(const SNodalField &field, qint64 p) const
    {
        // The weight is the share of node A. With w = 0.25, 8 at A and 4 at B, the value is 0.25 *
        // 8 + 0.75 * 4 = 5.
        const double w = weights.at(int(p));
        return w * field.At(nodesA.at(int(p))) + (1.0 - w) * field.At(nodesB.at(int(p)));
    }
    double Mean(const SNodalField &field, const IVector3D &triangle) const
    {
        // For a field linear over the triangle, this mean times the area is the exact integral.
        // Products of two means, as in the flux, are only approximate.
        return (ValueAt(field, triangle.x) + ValueAt(field, triangle.y) + ValueAt(field, triangle.z)) / 3.0;
    }
    double Area(const IVector3D &triangle) const
    {
        return TriangleArea(points.at(int(triangle.x)), points.at(int(triangle.y)), points.at(int(triangle.z)));
    }
};
} // namespace

// Filter shared by both integrations: null means that the entry is skipped. The argument is a
// position in m_items and must be in range, not a selectable id.
const ISelectable *CPlaneIntersector::IntegrableSelectable(int itemIndex) const
{
    // m_items and m_itemIds are parallel, so the same position gives the selectable and its item.
    const qint64 selectableId = m_items.at(itemIndex);
    const ISelectable *selectable = selectableId == -1 ? nullptr : Selectable(selectableId);
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    const CItem *item = simulation ? simulation->GetItem(m_itemIds.at(itemIndex), -1) : nullptr;
    if (!selectable || !item || item->GetGridType() == 0 || !selectable->IsMainSelectable())
        return nullptr;
    return selectable;
}

// Reads the cut as it stands. Unlike the integrations it neither sets the time nor cuts pending
// items, so the lists must have been brought up to date before the call.
SExtremeInfo CPlaneIntersector::FindExtremes(qint64 variableId) const
{
    SExtremeInfo result(m_ownerId);
    if (!IsKnownVariable(variableId))
        return result;
    const int location = LocationOfVariable(variableId);
    CNodalFetch fetch(m_simulationId, m_time);
    for (int i = 0; i < m_items.size(); ++i) {
        const qint64 selectableId = m_items.at(i);
        const qint64 itemId = m_itemIds.at(i);
        // This is looser than IntegrableSelectable: a selectable that is not a main one takes part
        // too, provided its item has a grid.
        if (selectableId == -1 || !Selectable(selectableId) || itemId == -1 || !fetch.ItemGrid(itemId))
            continue;
        const SNodalField field = fetch.Field(variableId, itemId);
        if (!field)
            continue;
        const SNodalField blanking = fetch.Blanking(location, itemId);
        const SItemCut cut{m_points.at(i), m_nodesA.at(i), m_nodesB.at(i), m_weights.at(i)};
        for (const IVector3D &triangle : m_triangles.at(i)) {
            // Corners shared by several triangles are offered repeatedly, which cannot change an
            // extreme. Cut points that belong to no triangle are not offered. The node reported is
            // the A end of the edge, whatever the weight.
            for (const qint64 p : {triangle.x, triangle.y, triangle.z}) {
                if (cut.Passes(blanking, p))
                    result.OfferAtNode(cut.ValueAt(field, p), cut.points.at(int(p)), cut.nodesA.at(int(p)),
                                       selectableId);
            }
        }
    }
    return result;
}

SScalarIntegral CPlaneIntersector::IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time)
{
    // The time is set before the pending items are cut, and the fetch below reads m_time, so the
    // cut points and the field values belong together.
    SetTime(time);
    IntersectPendingItems();
    SScalarIntegral result;
    // The time is kept as the surfaces keep it.
    result.time = time;
    if (!CSimulationManager::Instance()->GetSimulation(m_simulationId) || !IsKnownVariable(scalarId))
        return result;
    const int location = LocationOfVariable(scalarId);
    // The unit normal keeps the integral and the flux independent of the length of m_normal.
    const DVector3D normal = m_normal.Normalized();
    const qint64 componentIds[3] = {uId, vId, wId};

    CNodalFetch fetch(m_simulationId, m_time);
    for (int i = 0; i < m_items.size(); ++i) {
        // A selectable deleted while still cut drops out; the others still count.
        if (!IntegrableSelectable(i))
            continue;
        const qint64 itemId = m_itemIds.at(i);
        const SNodalField scalar = fetch.Field(scalarId, itemId);
        if (!scalar || m_points.at(i).isEmpty())
            continue;
        // A component with an unknown id, or without a field on this item, stays an empty field.
        // It is then left out of the vector, while area and integral are still summed.
        SNodalField components[3];
        for (int c = 0; c < 3; ++c) {
            if (IsKnownVariable(componentIds[c]))
                components[c] = fetch.Field(componentIds[c], itemId);
        }
        const SNodalField blanking = fetch.Blanking(location, itemId);
        const SItemCut cut{m_points.at(i), m_nodesA.at(i), m_nodesB.at(i), m_weights.at(i)};
        for (const IVector3D &triangle : m_triangles.at(i)) {
            if (!cut.Passes(blanking, triangle))
                continue;
            const double s = cut.Mean(scalar, triangle);
            DVector3D vector;
            for (int c = 0; c < 3; ++c) {
                if (components[c])
                    (c == 0 ? vector.x : c == 1 ? vector.y : vector.z) = cut.Mean(components[c], triangle);
            }
            const double a = cut.Area(triangle);
            // With area 2, mean scalar 3, normal (0, 0, 1) and mean vector (1, 0, 4), this adds 2
            // to the area, (0, 0, 6) to the integral and 2 * 3 * 4 = 24 to the flux.
            result.area += a;
            result.integral += normal * (a * s);
            result.flux += a * s * DotProduct(vector, normal);
        }
    }
    return result;
}

QVector<SForceRecord> CPlaneIntersector::IntegrateForce(const DVector3D &direction,
                                                        const QPair<double, double> &range, int count,
                                                        const DVector3D &referencePoint, qint64 pressureId,
                                                        qint64 uId, qint64 vId, qint64 wId, qint64 temperatureId,
                                                        qint64 factorId, double time)
{
    // The cut carries no viscous terms.
    Q_UNUSED(uId)
    Q_UNUSED(vId)
    Q_UNUSED(wId)
    Q_UNUSED(temperatureId)
    SetTime(time);
    // The cut is brought up to date even when the count turns out too small for any record.
    IntersectPendingItems();
    if (count < 2)
        return QVector<SForceRecord>();
    // The count is that of the boundaries, so there is one slab, and one record, fewer.
    QVector<SForceRecord> records = ConstructForceRecords(count - 1);
    for (SForceRecord &record : records) {
        record.selectableId = m_ownerId;
        record.time = time;
    }
    if (!CSimulationManager::Instance()->GetSimulation(m_simulationId))
        return records;
    // Without pressure the cut carries no force at all, not even its area.
    if (!IsKnownVariable(pressureId)) {
        for (SForceRecord &record : records)
            record.lacksPressure = true;
        return records;
    }

    // A range of 0 to 10 with count 5 gives 0, 2.5, 5, 7.5 and 10, hence four slabs. The check for
    // count < 2 above keeps the divisor from being zero.
    QVector<double> boundaries(count);
    for (int b = 0; b < count; ++b)
        boundaries[b] = range.first + (range.second - range.first) * double(b) / double(count - 1);
    QVector<double> slabAreas(count - 1);
    // A zero direction gives no axis to sort along, so each triangle then goes whole into the
    // first record.
    const bool zeroDirection = direction == DVector3D(0.0, 0.0, 0.0);
    const DVector3D normal = m_normal.Normalized();

    CNodalFetch fetch(m_simulationId, m_time);
    for (int i = 0; i < m_items.size(); ++i) {
        if (!IntegrableSelectable(i) || m_points.at(i).isEmpty())
            continue;
        const qint64 itemId = m_itemIds.at(i);
        const SNodalField pressure = fetch.Field(pressureId, itemId);
        if (!pressure)
            continue;
        // Without a factor field every triangle of the item counts with factor 1.0.
        const SNodalField factor = IsKnownVariable(factorId) ? fetch.Field(factorId, itemId) : SNodalField();
        // Node blanking, whatever the pressure's location.
        const SNodalField blanking = fetch.Blanking(VariableLocation_Vertex, itemId);
        const SItemCut cut{m_points.at(i), m_nodesA.at(i), m_nodesB.at(i), m_weights.at(i)};
        for (const IVector3D &triangle : m_triangles.at(i)) {
            if (!cut.Passes(blanking, triangle))
                continue;
            const double p = cut.Mean(pressure, triangle);
            const double f = factor ? cut.Mean(factor, triangle) : 1.0;
            const DVector3D &p0 = cut.points.at(int(triangle.x));
            const DVector3D &p1 = cut.points.at(int(triangle.y));
            const DVector3D &p2 = cut.points.at(int(triangle.z));
            const double a = TriangleArea(p0, p1, p2);
            const DVector3D centre = (p0 + p1 + p2) * (1.0 / 3.0);
            const DVector3D areaVector = normal * (a * f);
            // Pressure pushes against the normal. With p = 100, a = 2, f = 1 and normal (0, 0, 1),
            // the force is (0, 0, -200) while the area vector is (0, 0, 2).
            const DVector3D force = normal * (-p * a * f);
            const DVector3D moment = CrossProduct(centre - referencePoint, force);
            const DVector3D areaMoment = CrossProduct(centre - referencePoint, areaVector);

            // The buffer serves all triangles, so it is cleared first; a share left from the
            // previous triangle would be booked again.
            std::fill(slabAreas.begin(), slabAreas.end(), 0.0);
            if (zeroDirection)
                slabAreas[0] = a;
            else
                AccumulateAreaPerSlab(count, direction, boundaries.constData(), slabAreas.data(), p0, p1, p2);
            for (int k = 0; k < count - 1; ++k) {
                const double share = slabAreas.at(k);
                // With a zero direction, this also keeps a triangle of zero area from reaching the
                // division below.
                if (share == 0.0)
                    continue;
                // A triangle of area 2 with shares 0.5 and 1.5 gives its slabs 0.25 and 0.75 of
                // its force and moment. The moment is that about the centre of the whole triangle,
                // not of each piece.
                const double fraction = share / a;
                SForceRecord &record = records[k];
                record.areaVector += areaVector * fraction;
                record.areaMoment += areaMoment * fraction;
                record.pressureForce += force * fraction;
                record.pressureMoment += moment * fraction;
                // Until the loop at the end, the centroid holds a sum of centres weighted by area,
                // so it takes the share and not the fraction.
                record.centroid += centre * share;
                record.area += share;
            }
        }
    }
    for (SForceRecord &record : records) {
        // A slab that no triangle reached has no area to divide by and keeps its initial centroid.
        if (record.area > 0.0)
            record.centroid = record.centroid * (1.0 / record.area);
    }
    return records;
}
