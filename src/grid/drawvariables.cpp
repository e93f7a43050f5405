/*
 * Builds a one-entry variable list and supplies two steps for section polygons: the comparison
 * that orders crossings by angle and the fan that splits an ordered polygon.
 */
#include "grid/drawvariables.h"

SDrawVariableList CreateDrawVariableList(bool enabled, qint64 variableId, const QPointF &range)
{
    SDrawVariableList list;
    list.enabled = enabled;
    SDrawVariable entry;
    entry.variableId = variableId;
    entry.range = range;
    list.entries.append(entry);
    return list;
}

bool EdgeCrossingAngleLess(const SEdgeCrossingContext &context, const SEdgeCrossing &first,
                           const SEdgeCrossing &second)
{
    const DVector3D d1 = first.point - context.origin;
    const DVector3D d2 = second.point - context.origin;
    // Collinear points give zero and so false both ways, which a sort treats as equal.
    return DotProduct(CrossProduct(d1, d2), context.normal) > 0.0;
}

void FanTriangulate(const QVector<qint64> &polygon, QVector<IVector3D> &triangles)
{
    const int n = polygon.size();
    // Indices 4, 7, 9, 2 give (4, 7, 9) and (4, 9, 2).
    for (int k = 1; k + 1 < n; ++k)
        triangles.append(IVector3D(polygon[0], polygon[k], polygon[k + 1]));
}
