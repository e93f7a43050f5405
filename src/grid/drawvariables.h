#pragma once
// Small pieces shared by drawables and plane sections: the list of extra
// variables a drawable fetches, one edge crossing of a section, the angular
// order of a section polygon and its fan triangulation.

#include "core/geometry.h"

#include <QPointF>
#include <QVector>

// One variable a drawable fetches besides its main data.
struct SDrawVariable
{
    qint64 variableId = -1;
    QPointF range; // (min, max) travelling with the variable
};

struct SDrawVariableList
{
    bool enabled = false;
    QVector<SDrawVariable> entries;
};

// The list of a drawable's threshold settings: one entry (variableId, range).
SDrawVariableList CreateDrawVariableList(bool enabled, qint64 variableId, const QPointF &range);

// One point of a plane section: point = weight * P(nodeA) + (1 - weight) * P(nodeB).
struct SEdgeCrossing
{
    DVector3D point;
    qint64 nodeA = 0;
    qint64 nodeB = 0;
    double weight = 0.0;
};

// What the angular order of a section polygon is seen from.
struct SEdgeCrossingContext
{
    DVector3D origin;
    DVector3D normal;
};

// True when turning from (first - origin) to (second - origin) about the
// normal is counter-clockwise. Sorting the crossings after the first with
// the first as origin gives a cyclic order of a convex section.
bool EdgeCrossingAngleLess(const SEdgeCrossingContext &context, const SEdgeCrossing &first,
                           const SEdgeCrossing &second);

// Appends the triangles (p0, pk, pk+1) of a polygon of point indices; fewer
// than three indices give none.
void FanTriangulate(const QVector<qint64> &polygon, QVector<IVector3D> &triangles);
