#pragma once
// What the stages of the structured surface share: handing back what a
// stage fetched, the hole test, the chunking of the parallel stage loops and
// the merging of their partial bounds.

#include "drawables/chunkbounds.h"
#include "drawables/surfacedrawable.h"

#include "core/geometry.h"
#include "core/services/memoryitem.h"
#include "core/services/preferences.h"
#include "core/transform.h"
#include "grid/coordinatereader.h"

#include <algorithm>
#include <cfloat>

namespace SurfaceStages
{
// The index box that asks for the solution of a whole block.
const IVector3D kWholeBlockFirst(1, 1, 1);
const IVector3D kWholeBlockLast(32000, 32000, 32000);
// The value a pick point made from the vertex stream carries.
constexpr double kNoPickValue = 999999.0;
// Lattice rows per task of the stage loops. Each row writes its own slice
// of arrays sized beforehand, so the result is that of one pass in order.
constexpr qint64 kRowsPerTask = 16;
// Pick primitives made per task.
constexpr qint64 kPickItemsPerTask = 65536;

// Every stage ends here, whatever the path out.
struct SHeldGuard
{
    HeldList &held;
    ~SHeldGuard() { DisposeAll(held); }
};

// A hole is any value other than exactly 1, NaN included.
inline bool IsHole(double value)
{
    return !(value == 1.0);
}

inline DVector3D Placed(const DVector3D &point, const STransform &transform)
{
    return transform.isIdentity ? point : transform.matrix.Map(point);
}

// With display lists every stage writes one vertex per lattice point.
inline qint64 VerticesPerPoint(qint64 requested)
{
    return CPreferences::Instance()->GetUseDisplayLists() ? 1 : requested;
}

// The positions of lattice points as GetPointInto gives them, read straight
// from the block's arrays where the display grid's points are its nodes and
// the grid offers them.
class CLatticePointReader
{
public:
    CLatticePointReader(CSurface &surface, IGrid *grid, double tolerance);
    void Get(qint64 u, qint64 v, DVector3D &out) const;

private:
    CSurface &m_surface;
    IGrid *m_grid;
    double m_tolerance;
    IVector3D m_dims;
    IVector3D m_minIndex;
    SCoordinateReader m_nodes;
};

// The surface normals of a U x V lattice of points, point (u, v) read at
// positions[stride p] and its normal written to the stride elements from
// normals[stride p], p = (u - 1) V + (v - 1): the two triangles of the cell
// at or before the point, summed and made unit length. Needs U, V >= 2.
void FillLatticeNormals(const DVector3D *positions, qint64 stride, qint64 U, qint64 V, DVector3D *normals);
} // namespace SurfaceStages
