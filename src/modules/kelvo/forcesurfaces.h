#pragma once
// The surfaces over which a Kelvo run sums its forces: per zone, planar
// polygons in a raw file "A.force" (integers and doubles in this machine's
// byte order, no record markers) or a text file "A.force.fmt". The files
// come from the solver: every count in them is read, never trusted.

#include "core/geometry.h"

#include <QStringList>
#include <QVector>

class QIODevice;

struct SForceSurfaces
{
    QVector<QVector<DVector3D>> polygons;
    // Three corner numbers per triangle, into the polygon's points.
    QVector<QVector<qint64>> triangles;
    QStringList labels;

    bool IsEmpty() const { return polygons.isEmpty(); }
    // Fills the triangles of the polygons added since the last call, on the
    // thread pool.
    void TriangulateAdded();
};

namespace KelvoForceFiles
{
// Face records until a short read or a face outside 0 to 5.
void ReadUnformatted(QIODevice &device, SForceSurfaces &surfaces);
// Vertex lines "[x, y, z]" and "#" label lines.
void ReadFormatted(QIODevice &device, SForceSurfaces &surfaces);
// The triangles of a planar polygon given in 3-D.
QVector<qint64> Triangulate(const QVector<DVector3D> &polygon);
// Whether a zone name can be a file name in the run directory: not empty,
// no directory separator, no "..".
bool IsPlainFileName(const QString &name);
} // namespace KelvoForceFiles
