// The surface selectables' plane cuts: the grid's cut over the surface's box.

#include "selectables/planeintersectorgrid.h"
#include "selectables/surfaceselectable.h"

namespace
{
// Only the position in the surface's own direction enters the box; the other two components of the
// position triple are ignored.
SIndexBox BoxOf(const CSurfaceSelectable &surface)
{
    const int direction = surface.GetDirection();
    return SurfaceIndexBox(direction, surface.GetPosition(direction), surface.GetRangeStart(),
                           surface.GetRangeEnd());
}
} // namespace

void CSurfaceSelectable::CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points,
                                      QVector<IVector3D> &nodesA, QVector<IVector3D> &nodesB,
                                      QVector<double> &weights, QVector<IVector3D> &triangles,
                                      CPolygonList &polylines, QVector<qint64> &nodePoints) const
{
    // The braces bundle the caller's containers by position, so their order must stay that of the
    // bundle CutSurfaceWithPlane takes.
    CutSurfaceWithPlane(GetSimulationId(), GetItemId(), time, BoxOf(*this), plane,
                        {points, nodesA, nodesB, weights, triangles, polylines, nodePoints});
}

// Measured over the same box as CutWithPlane, so the range describes the part of the grid that is
// cut.
QPair<double, double> CSurfaceSelectable::GetRangeAlongNormal(const DVector3D &normal, double time) const
{
    return SurfaceRangeAlongNormal(GetSimulationId(), GetItemId(), time, BoxOf(*this), normal);
}
