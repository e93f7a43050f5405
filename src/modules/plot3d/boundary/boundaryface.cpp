/*
 * Answers which plane of a block a boundary is, from its face number when that is 0 to 5 and
 * otherwise from its index range, and lets boundaries be compared and hashed. The constant index
 * builds on the constant direction, so both agree on the plane.
 */
#include "modules/plot3d/boundary/boundaryface.h"

#include <QHash>

#include <initializer_list>

int SBoundaryFace::GetConstantDirection() const
{
    // Faces pair up by direction: 2 and 3 both give 1 (J).
    if (face >= 0 && face <= 5)
        return face / 2;
    // An interior plane keeps its place at its own index.
    if (isFace) {
        if (imin == imax)
            return 0;
        if (jmin == jmax)
            return 1;
        if (kmin == kmax)
            return 2;
    }
    return 0;
}

qint64 SBoundaryFace::GetConstantIndex() const
{
    if (!(face >= 0 && face <= 5) && !isFace)
        return 1;
    switch (GetConstantDirection()) {
    case 0:
        return imin;
    case 1:
        return jmin;
    default:
        return kmin;
    }
}

bool SBoundaryFace::operator==(const SBoundaryFace &o) const
{
    return typeIndex == o.typeIndex && gridNumber == o.gridNumber && name == o.name && imin == o.imin &&
           imax == o.imax && jmin == o.jmin && jmax == o.jmax && kmin == o.kmin && kmax == o.kmax &&
           imaxIsLast == o.imaxIsLast && jmaxIsLast == o.jmaxIsLast && kmaxIsLast == o.kmaxIsLast &&
           flipNormal == o.flipNormal && side == o.side && face == o.face && isFace == o.isFace &&
           label == o.label && visible == o.visible && detail == o.detail;
}

uint qHash(const SBoundaryFace &face, uint seed)
{
    // A field that operator== ignores must stay out of here, or equal faces would hash apart; the
    // reverse, as with visible, merely costs a collision.
    uint hash = seed;
    for (qint64 value : {face.typeIndex, face.gridNumber, face.imin, face.imax, face.jmin, face.jmax, face.kmin,
                         face.kmax, face.side, qint64(face.face)})
        hash = hash * 31 + qHash(value);
    return hash ^ qHash(face.name) ^ (qHash(face.label) * 7);
}
