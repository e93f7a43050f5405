#pragma once
// What the point, line, point-cloud and curve kinds share: the projected
// bounds of their points and the description of a picked primitive.

#include "core/geometry.h"
#include "drawables/drawableuniforms.h"
#include "view/shaderprogram.h"

#include <QMatrix4x4>
#include <QString>

class CGLItem;

namespace PointGeometry
{
// Grows min..max by each of count points, in single precision, mapped by
// matrix.
void ExtendProjected(const QMatrix4x4 &matrix, const DVector3D *points, int count, DVector3D &min, DVector3D &max);

// The first point of item (left alone for none); IJK (0, 0, 0), no name,
// no value (DBL_MAX), no text.
void DescribeFirstPoint(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                        double &value, QString &valueText);

// The picked point and the IJK given to the first vertex of item's
// primitive; false, with nothing written, for no primitive of a known kind.
bool ReadPick(const CGLItem *item, DVector3D &point, IVector3D &ijk);
// The same, and the value a picked point carries (DBL_MAX for a line or a
// triangle, whose vertices carry none).
bool ReadPick(const CGLItem *item, DVector3D &point, IVector3D &ijk, double &pointValue);

// The program of kind with the kind's uniforms applied and the wireframe
// colour as its constant colour; null, with nothing sent, without one.
template <typename Kind>
CSurfaceShaderProgram *SetUpProgram(Kind &kind)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(kind);
    if (program) {
        kind.ApplyUniforms();
        program->SetConstColor(kind.GetWireframeColor());
    }
    return program;
}
} // namespace PointGeometry
