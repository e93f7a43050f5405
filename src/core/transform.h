#pragma once
// The placement of a grid, item or drawable: a double matrix with its float
// and column-major copies and an exact identity flag that lets readers skip
// transforming altogether.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QString>

#include <functional>

class QDataStream;

struct STransform
{
    // True exactly when matrix passes DMatrix4x4::IsIdentity.
    bool isIdentity;
    DMatrix4x4 matrix;
    // matrix in single precision, for Qt and shader code.
    QMatrix4x4 qMatrix;
    // matrix column by column, the order the fixed-function GL calls expect.
    double transposed[16];

    STransform();
    explicit STransform(const DMatrix4x4 &m);

    // Refreshes qMatrix and transposed from matrix; isIdentity is the
    // caller's business here.
    void UpdateDerived();

    void SetFromMatrix(const DMatrix4x4 &m);
    void SetFromQMatrix(const QMatrix4x4 &q);

    // matrix := other.matrix x matrix (other acts after this one).
    void PreMultiply(const STransform &other);
    // matrix := m x matrix; returns the new identity flag.
    bool PreMultiplyMatrix(const DMatrix4x4 &m);
    // matrix := T(v) x matrix.
    void PreTranslate(const DVector3D &v);
    // matrix := R x matrix, R the right-handed rotation by angle (radians)
    // about axis (normalised first).
    void PreRotate(double angle, const DVector3D &axis);
    // matrix := D x matrix, D the reflection that negates coordinate axis
    // (0 x, 1 y, 2 z); any other axis changes nothing.
    void PreMirror(int axis);

    // Uniform scaling about centre, after the current transform. A factor of
    // 1 or one not greater than 0 changes nothing.
    void ScaleAbout(double factor, const DVector3D &centre);
    // Per-axis scaling about centre; every factor is applied as given.
    void ScaleAbout(const DVector3D &factors, const DVector3D &centre);

    // Hands transposed to multMatrix (the GL matrix multiply of the caller's
    // context) unless matrix is exactly the identity.
    void ApplyGL(const std::function<void(const double *)> &multMatrix) const;

    // 32 lower-case hex digits chained over the elements at six significant
    // digits: equal texts mean the same placement to that precision.
    QString ToHashString() const;

    bool operator==(const STransform &o) const { return matrix == o.matrix; }
    bool operator!=(const STransform &o) const { return !(*this == o); }

private:
    void Refresh();
};

// The right-handed rotation by angle (radians) about coordinate axis 0 (x),
// 1 (y) or 2 (z) through the origin; the identity for any other axis.
DMatrix4x4 AxisRotationMatrix(int axis, double angle);

// p rotated by angle (radians) about coordinate axis 0 (x), 1 (y) or 2 (z)
// through the origin; any other axis returns p unchanged.
DVector3D RotatePointAboutAxis(double angle, int axis, const DVector3D &p);

// v turned exactly by +90 degrees about coordinate axis 0, 1 or 2; any other
// axis returns v unchanged.
DVector3D RotateQuarterTurn(int axis, const DVector3D &v);

// Only the sixteen doubles of the matrix are stored; reading refreshes the
// copies and the flag.
QDataStream &operator<<(QDataStream &s, const STransform &t);
QDataStream &operator>>(QDataStream &s, STransform &t);

Q_DECLARE_METATYPE(STransform)
