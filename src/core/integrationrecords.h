#pragma once
// What the integrations over a selectable hand back: the scalar and flux
// integral of a surface, and one force record per slab of a force
// integration.

#include "core/geometry.h"

#include <QVector>
#include <QtGlobal>

struct SScalarIntegral
{
    double area = 0.0;
    // Sum of s A N over the faces.
    DVector3D integral;
    // Sum of s A (v . N) over the faces.
    double flux = 0.0;
    double time = 0.0;
};

// Sums, not coefficients: the filters apply the static pressure, the
// projection and the normalisation when a value is read. f is the factor
// variable's value (1 without one), n the face normal, r the face centre
// minus the pivot.
struct SForceRecord
{
    // Sum of f n dA.
    DVector3D areaVector;
    // Sum of r x (f n dA): what a static pressure adds to the moments.
    DVector3D areaMoment;
    // Sum of -f p n dA, and its moment.
    DVector3D pressureForce;
    DVector3D pressureMoment;
    DVector3D viscousForce;
    DVector3D viscousMoment;
    // A sum of centre x weighted area while integrating, the centroid after.
    DVector3D centroid;
    double area = 0.0;
    // The physical time the record belongs to.
    double time = 0.0;
    qint64 selectableId = -1;
    // A plane cut with no pressure variable to integrate: the record holds
    // no force, and its sums are not to be shown as zeros.
    bool lacksPressure = false;
};

// count records, each zero with selectable id -1.
inline QVector<SForceRecord> ConstructForceRecords(int count)
{
    return QVector<SForceRecord>(count > 0 ? count : 0);
}
