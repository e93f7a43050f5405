/*
 * Keeps a double matrix and the copies derived from it in step: each change writes matrix first
 * and then refreshes the float copy, the column-major copy and the identity flag. The Pre
 * operations multiply on the left, so they act after the placement already there. Code that writes
 * the public matrix directly has to bring the copies and the flag up to date itself.
 */
#include "core/transform.h"

#include <QCryptographicHash>
#include <QDataStream>

STransform::STransform()
    : isIdentity(true)
{
    Refresh();
}

STransform::STransform(const DMatrix4x4 &m)
    : isIdentity(false)
    , matrix(m)
{
    Refresh();
}

void STransform::UpdateDerived()
{
    float rowMajor[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Rows and columns swap here: m[3], m[7] and m[11] land in transposed[12], [13] and
            // [14].
            transposed[r * 4 + c] = matrix.m[c * 4 + r];
            rowMajor[r * 4 + c] = static_cast<float>(matrix.m[r * 4 + c]);
        }
    }
    // This constructor marks the matrix as general, so Qt takes no shortcut
    // based on an assumed special form.
    qMatrix = QMatrix4x4(rowMajor);
}

void STransform::Refresh()
{
    UpdateDerived();
    isIdentity = matrix.IsIdentity();
}

void STransform::SetFromMatrix(const DMatrix4x4 &m)
{
    matrix = m;
    Refresh();
}

void STransform::SetFromQMatrix(const QMatrix4x4 &q)
{
    matrix = DMatrix4x4::FromQMatrix4x4(q);
    Refresh();
}

void STransform::PreMultiply(const STransform &other)
{
    matrix = other.matrix.Multiply(matrix);
    Refresh();
}

bool STransform::PreMultiplyMatrix(const DMatrix4x4 &m)
{
    matrix = m.Multiply(matrix);
    Refresh();
    return isIdentity;
}

void STransform::PreTranslate(const DVector3D &v)
{
    DMatrix4x4 t;
    t.Translate(v);
    matrix = t.Multiply(matrix);
    Refresh();
}

void STransform::PreRotate(double angle, const DVector3D &axis)
{
    DMatrix4x4 r;
    r.Rotate(angle, axis);
    PreMultiplyMatrix(r);
}

void STransform::PreMirror(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    DMatrix4x4 d;
    // 5 * axis walks the diagonal of the 4x4 array: element 0, 5 or 10 for x, y or z.
    d.m[5 * axis] = -1.0;
    PreMultiplyMatrix(d);
}

void STransform::ScaleAbout(double factor, const DVector3D &centre)
{
    // Written as a negated comparison so that a NaN factor is turned away too.
    if (factor == 1.0 || !(factor > 0.0))
        return;
    ScaleAbout(DVector3D(factor, factor, factor), centre);
}

void STransform::ScaleAbout(const DVector3D &factors, const DVector3D &centre)
{
    // The centre is moved to the origin, scaled there and moved back. With centre (1, 0, 0) and
    // factor 2, x = 3 becomes 2, then 4, then 5.
    const bool atOrigin = (centre == DVector3D(0.0, 0.0, 0.0));
    if (!atOrigin)
        PreTranslate(centre.Negate());
    DMatrix4x4 s;
    s.Scale(factors);
    PreMultiplyMatrix(s);
    if (!atOrigin)
        PreTranslate(centre);
}

void STransform::ApplyGL(const std::function<void(const double *)> &multMatrix) const
{
    // Asks matrix itself and not isIdentity, which UpdateDerived leaves untouched.
    if (matrix.IsIdentity() || !multMatrix)
        return;
    multMatrix(transposed);
}

QString STransform::ToHashString() const
{
    QString s;
    // Each round hashes the previous digest together with the next element, so the order of the
    // elements counts.
    for (double v : transposed) {
        const QString t = s + QString::number(v, 'g', 6);
        s = QString::fromLatin1(
            QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    return s;
}

DMatrix4x4 AxisRotationMatrix(int axis, double angle)
{
    DMatrix4x4 m;
    if (axis < 0 || axis > 2)
        return m;
    DVector3D unit;
    if (axis == 0)
        unit.x = 1.0;
    else if (axis == 1)
        unit.y = 1.0;
    else
        unit.z = 1.0;
    m.Rotate(angle, unit);
    return m;
}

DVector3D RotatePointAboutAxis(double angle, int axis, const DVector3D &p)
{
    if (axis < 0 || axis > 2)
        return p;
    return AxisRotationMatrix(axis, angle).Map(p);
}

DVector3D RotateQuarterTurn(int axis, const DVector3D &v)
{
    // Swapping components avoids the rounding of sine and cosine: about z, (1, 2, 3) becomes
    // exactly (-2, 1, 3).
    switch (axis) {
    case 0:
        return DVector3D(v.x, -v.z, v.y);
    case 1:
        return DVector3D(v.z, v.y, -v.x);
    case 2:
        return DVector3D(-v.y, v.x, v.z);
    default:
        return v;
    }
}

QDataStream &operator<<(QDataStream &s, const STransform &t)
{
    return s << t.matrix;
}

QDataStream &operator>>(QDataStream &s, STransform &t)
{
    DMatrix4x4 m;
    s >> m;
    // A failed read leaves t as it was.
    if (s.status() == QDataStream::Ok)
        t.SetFromMatrix(m);
    return s;
}
