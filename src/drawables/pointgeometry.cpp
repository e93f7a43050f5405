/*
 * Holds the stateless helpers the point-like drawables share: one widens projected bounds, the
 * others turn a picked primitive into a position and its grid index. The picking helpers try
 * point, line and triangle in turn and read the first vertex. A null item matches none of them,
 * because dynamic_cast of null yields null.
 */
#include "drawables/pointgeometry.h"

#include "view/picking/glpicknode.h"

#include <QVector3D>

#include <algorithm>
#include <cfloat>

namespace PointGeometry
{
void ExtendProjected(const QMatrix4x4 &matrix, const DVector3D *points, int count, DVector3D &min, DVector3D &max)
{
    for (int i = 0; i < count; ++i) {
        // QMatrix4x4::map also divides by w, so a perspective matrix gives projected coordinates.
        const QVector3D p = matrix.map(QVector3D(float(points[i].x), float(points[i].y), float(points[i].z)));
        // Only widens what the caller passes in, so min and max must be seeded first; a count of 0
        // leaves them alone.
        min = DVector3D(std::min(min.x, double(p.x())), std::min(min.y, double(p.y())), std::min(min.z, double(p.z())));
        max = DVector3D(std::max(max.x, double(p.x())), std::max(max.y, double(p.y())), std::max(max.z, double(p.z())));
    }
}

void DescribeFirstPoint(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                        double &value, QString &valueText)
{
    if (const auto *p = dynamic_cast<const CGLPoint *>(item))
        point = p->GetPosition();
    else if (const auto *l = dynamic_cast<const CGLLine *>(item))
        point = l->GetA();
    else if (const auto *t = dynamic_cast<const CGLTriangle *>(item))
        point = t->GetA();
    ijk = IVector3D(0, 0, 0);
    variableName.clear();
    value = DBL_MAX;
    valueText.clear();
}

bool ReadPick(const CGLItem *item, DVector3D &point, IVector3D &ijk)
{
    if (const auto *p = dynamic_cast<const CGLPoint *>(item)) {
        point = p->GetPosition();
        ijk = p->GetIJK();
        return true;
    }
    if (const auto *l = dynamic_cast<const CGLLine *>(item)) {
        point = l->GetA();
        ijk = l->GetAttributeA();
        return true;
    }
    if (const auto *t = dynamic_cast<const CGLTriangle *>(item)) {
        point = t->GetA();
        ijk = t->GetAttributeA();
        return true;
    }
    return false;
}

bool ReadPick(const CGLItem *item, DVector3D &point, IVector3D &ijk, double &pointValue)
{
    // Set before the type is known, so it is written even when the function returns false.
    pointValue = DBL_MAX;
    if (const auto *p = dynamic_cast<const CGLPoint *>(item))
        pointValue = p->GetValue();
    return ReadPick(item, point, ijk);
}
} // namespace PointGeometry
