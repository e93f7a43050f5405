/*
 * Builds and composes 4x4 transforms, measures triangles and quadrilaterals, and streams the plain
 * geometry values. Rotate, Scale and Translate each fill an identity matrix with one factor and
 * store factor x current, so a chain of calls acts on a point in call order. The stream operators
 * write bare components without count or tag, so a writer and its reader must keep the same order.
 */
#include "core/geometry.h"

#include <QDataStream>
#include <QMatrix4x4>

DMatrix4x4 DMatrix4x4::FromQMatrix4x4(const QMatrix4x4 &q)
{
    DMatrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r.m[4 * row + col] = static_cast<double>(q(row, col));
    }
    return r;
}

void DMatrix4x4::Rotate(double angle, const DVector3D &axis)
{
    // The formula needs a unit axis, so any nonzero length is accepted. A quarter turn about z
    // gives c = 0, s = 1, t = 1, hence m[1] = -1 and m[4] = 1, and (1, 0, 0) goes to (0, 1, 0).
    const DVector3D u = axis.Normalized();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = u.x;
    const double y = u.y;
    const double z = u.z;

    DMatrix4x4 r;
    r.m[0] = t * x * x + c;
    r.m[1] = t * x * y - s * z;
    r.m[2] = t * x * z + s * y;
    r.m[4] = t * x * y + s * z;
    r.m[5] = t * y * y + c;
    r.m[6] = t * y * z - s * x;
    r.m[8] = t * x * z - s * y;
    r.m[9] = t * y * z + s * x;
    r.m[10] = t * z * z + c;
    *this = r.Multiply(*this);
}

void DMatrix4x4::Scale(double s)
{
    Scale(DVector3D(s, s, s));
}

void DMatrix4x4::Scale(const DVector3D &v)
{
    DMatrix4x4 f;
    f.m[0] = v.x;
    f.m[5] = v.y;
    f.m[10] = v.z;
    *this = f.Multiply(*this);
}

void DMatrix4x4::Translate(const DVector3D &v)
{
    // Order matters: Scale(2) followed by Translate by 1 along x takes x = 3 to 7, while the
    // reverse order takes it to 8.
    DMatrix4x4 f;
    f.m[3] = v.x;
    f.m[7] = v.y;
    f.m[11] = v.z;
    *this = f.Multiply(*this);
}

QString DMatrix4x4::ToString() const
{
    // Ten digits do not hold a double's full precision, so the text cannot restore the exact
    // matrix.
    QString text = QString::number(m[0], 'g', 10);
    for (int i = 1; i < 16; ++i) {
        text += QLatin1Char(',');
        text += QString::number(m[i], 'g', 10);
    }
    return text;
}

QString FormatDVector3D(const DVector3D &v, const QString &separator)
{
    // The multi-argument form never re-substitutes inside inserted text.
    return QStringLiteral("%2%1%3%1%4")
        .arg(separator, QString::number(v.x, 'g', 6), QString::number(v.y, 'g', 6),
             QString::number(v.z, 'g', 6));
}

double TriangleArea(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2)
{
    return 0.5 * CrossProduct(p1 - p0, p2 - p0).Length();
}

double QuadArea(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, const DVector3D &p3)
{
    return TriangleArea(p0, p1, p2) + TriangleArea(p0, p2, p3);
}

void CrossOfEdges(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, DVector3D &n)
{
    n = CrossProduct(p1 - p0, p2 - p0);
    n.Normalize();
}

void QuadNormal(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, const DVector3D &p3,
                DVector3D &n)
{
    // For corners in cyclic order this points to the same side as CrossOfEdges on the first three:
    // the unit square gives (1, -1, 0) x (1, 1, 0) = (0, 0, 2), normalized to +z.
    n = CrossProduct(p1 - p3, p2 - p0);
    n.Normalize();
}

// The readers leave the target unchanged when the stream runs short or is
// corrupt, so a caller that checks the status never sees half a value.

QDataStream &operator<<(QDataStream &s, const DVector3D &v)
{
    return s << v.x << v.y << v.z;
}

QDataStream &operator>>(QDataStream &s, DVector3D &v)
{
    DVector3D r;
    // A failed read leaves an error status that later reads do not clear, so one test after the
    // last component covers them all.
    s >> r.x >> r.y >> r.z;
    if (s.status() == QDataStream::Ok)
        v = r;
    return s;
}

QDataStream &operator<<(QDataStream &s, const IVector3D &v)
{
    return s << v.x << v.y << v.z;
}

QDataStream &operator>>(QDataStream &s, IVector3D &v)
{
    IVector3D r;
    s >> r.x >> r.y >> r.z;
    if (s.status() == QDataStream::Ok)
        v = r;
    return s;
}

QDataStream &operator<<(QDataStream &s, const DVector4D &v)
{
    return s << v.a << v.b << v.c << v.d;
}

QDataStream &operator>>(QDataStream &s, DVector4D &v)
{
    DVector4D r;
    s >> r.a >> r.b >> r.c >> r.d;
    if (s.status() == QDataStream::Ok)
        v = r;
    return s;
}

QDataStream &operator<<(QDataStream &s, const IVector4D &v)
{
    return s << v.a << v.b << v.c << v.d;
}

QDataStream &operator>>(QDataStream &s, IVector4D &v)
{
    IVector4D r;
    s >> r.a >> r.b >> r.c >> r.d;
    if (s.status() == QDataStream::Ok)
        v = r;
    return s;
}

QDataStream &operator<<(QDataStream &s, const DMatrix4x4 &m)
{
    for (double v : m.m)
        s << v;
    return s;
}

QDataStream &operator>>(QDataStream &s, DMatrix4x4 &m)
{
    DMatrix4x4 r;
    for (double &v : r.m)
        s >> v;
    if (s.status() == QDataStream::Ok)
        m = r;
    return s;
}
