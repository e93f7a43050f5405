#pragma once
// Plain geometry values used everywhere: double and integer triples and
// quadruples, the row-major 4x4 affine matrix, and small triangle helpers.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cmath>

class QDataStream;
class QMatrix4x4;

// A point or vector in double precision.
struct DVector3D
{
    double x;
    double y;
    double z;

    DVector3D() : x(0.0), y(0.0), z(0.0) {}
    DVector3D(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    // Widens the three floats of a single-precision vector, in x, y, z order.
    static DVector3D FromFloats(float ax, float ay, float az)
    {
        return DVector3D(static_cast<double>(ax), static_cast<double>(ay), static_cast<double>(az));
    }

    // Exact comparison; a NaN component never compares equal.
    bool operator==(const DVector3D &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const DVector3D &o) const { return !(*this == o); }

    DVector3D operator+(const DVector3D &o) const { return DVector3D(x + o.x, y + o.y, z + o.z); }
    DVector3D operator-(const DVector3D &o) const { return DVector3D(x - o.x, y - o.y, z - o.z); }
    DVector3D &operator+=(const DVector3D &o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    DVector3D operator*(double s) const { return DVector3D(x * s, y * s, z * s); }
    // Divides a span into n equal steps; n = 0 follows the floating-point rules.
    DVector3D operator/(qint64 n) const
    {
        const double d = static_cast<double>(n);
        return DVector3D(x / d, y / d, z / d);
    }

    // Flips the sign bit of each component, so 0.0 becomes -0.0.
    DVector3D Negate() const { return DVector3D(-x, -y, -z); }

    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    // A copy of unit length; the zero vector stays zero.
    DVector3D Normalized() const
    {
        const double len = Length();
        if (len == 0.0)
            return DVector3D();
        return DVector3D(x / len, y / len, z / len);
    }

    // In place; a zero vector or a NaN length leaves the vector unchanged.
    void Normalize()
    {
        const double len = Length();
        if (len > 0.0) {
            x /= len;
            y /= len;
            z /= len;
        }
    }

    // Signed distance from the plane through origin with unit normal direction.
    double DistanceAlong(const DVector3D &origin, const DVector3D &direction) const
    {
        return (x - origin.x) * direction.x + (y - origin.y) * direction.y + (z - origin.z) * direction.z;
    }
};

inline double DotProduct(const DVector3D &a, const DVector3D &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline DVector3D CrossProduct(const DVector3D &a, const DVector3D &b)
{
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A triple of 64-bit integers: grid indices i, j, k, index ranges, counts.
struct IVector3D
{
    qint64 x;
    qint64 y;
    qint64 z;

    IVector3D() : x(0), y(0), z(0) {}
    IVector3D(qint64 ax, qint64 ay, qint64 az) : x(ax), y(ay), z(az) {}

    // Truncates each component toward zero.
    static IVector3D FromDVector3D(const DVector3D &v)
    {
        return IVector3D(static_cast<qint64>(v.x), static_cast<qint64>(v.y), static_cast<qint64>(v.z));
    }

    bool operator==(const IVector3D &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const IVector3D &o) const { return !(*this == o); }
    // Each integer widened to double and compared exactly.
    bool operator==(const DVector3D &o) const
    {
        return static_cast<double>(x) == o.x && static_cast<double>(y) == o.y && static_cast<double>(z) == o.z;
    }

    IVector3D operator+(const IVector3D &o) const { return IVector3D(x + o.x, y + o.y, z + o.z); }
    IVector3D operator-(const IVector3D &o) const { return IVector3D(x - o.x, y - o.y, z - o.z); }
};

// Four doubles; as a plane a*x + b*y + c*z + d = 0.
struct DVector4D
{
    double a;
    double b;
    double c;
    double d;

    DVector4D() : a(0.0), b(0.0), c(0.0), d(0.0) {}
    DVector4D(double aa, double ab, double ac, double ad) : a(aa), b(ab), c(ac), d(ad) {}

    bool operator==(const DVector4D &o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
    bool operator!=(const DVector4D &o) const { return !(*this == o); }
};

// Four 64-bit integers.
struct IVector4D
{
    qint64 a;
    qint64 b;
    qint64 c;
    qint64 d;

    IVector4D() : a(0), b(0), c(0), d(0) {}
    IVector4D(qint64 aa, qint64 ab, qint64 ac, qint64 ad) : a(aa), b(ab), c(ac), d(ad) {}

    bool operator==(const IVector4D &o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
    bool operator!=(const IVector4D &o) const { return !(*this == o); }
};

// A 4x4 affine transform, row-major (m[4*r + c]), translation in m[3], m[7],
// m[11]. Points are column vectors. Rotate, Scale and Translate multiply the
// new factor on the left, so each acts after what the matrix already does.
struct DMatrix4x4
{
    double m[16];

    DMatrix4x4() { SetIdentity(); }

    // Same mathematical matrix as the Qt one (which stores column by column).
    static DMatrix4x4 FromQMatrix4x4(const QMatrix4x4 &q);

    void SetIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }

    // Exact test; any NaN makes it false, -0.0 counts as 0.0.
    bool IsIdentity() const
    {
        for (int i = 0; i < 16; ++i) {
            if (!(m[i] == ((i % 5 == 0) ? 1.0 : 0.0)))
                return false;
        }
        return true;
    }

    bool operator==(const DMatrix4x4 &o) const
    {
        for (int i = 0; i < 16; ++i) {
            if (!(m[i] == o.m[i]))
                return false;
        }
        return true;
    }
    bool operator!=(const DMatrix4x4 &o) const { return !(*this == o); }

    // this x other.
    DMatrix4x4 Multiply(const DMatrix4x4 &other) const
    {
        DMatrix4x4 r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * row + k] * other.m[4 * k + col];
                r.m[4 * row + col] = sum;
            }
        }
        return r;
    }

    // Affine map of a point; row 3 is ignored.
    DVector3D Map(const DVector3D &p) const
    {
        return DVector3D(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                         m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                         m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
    void MapInPlace(DVector3D &p) const { p = Map(p); }

    // Right-handed rotation by angle (radians) about axis, applied after this.
    void Rotate(double angle, const DVector3D &axis);
    // Uniform scaling applied after this.
    void Scale(double s);
    // Per-axis scaling applied after this.
    void Scale(const DVector3D &v);
    // Translation applied after this.
    void Translate(const DVector3D &v);

    // The 16 elements in storage order, each in 'g' format with 10 digits.
    QString ToString() const;
};

// x, y, z joined by separator, each in 'g' format with 6 digits.
QString FormatDVector3D(const DVector3D &v, const QString &separator);

double TriangleArea(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2);
// Correct for a planar convex quadrilateral given in cyclic order.
double QuadArea(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, const DVector3D &p3);
// Unit normal of a triangle; a degenerate triangle leaves the zero cross product.
void CrossOfEdges(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, DVector3D &n);
// Unit normal of a quadrilateral from its two diagonals.
void QuadNormal(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2, const DVector3D &p3,
                DVector3D &n);

QDataStream &operator<<(QDataStream &s, const DVector3D &v);
QDataStream &operator>>(QDataStream &s, DVector3D &v);
QDataStream &operator<<(QDataStream &s, const IVector3D &v);
QDataStream &operator>>(QDataStream &s, IVector3D &v);
QDataStream &operator<<(QDataStream &s, const DVector4D &v);
QDataStream &operator>>(QDataStream &s, DVector4D &v);
QDataStream &operator<<(QDataStream &s, const IVector4D &v);
QDataStream &operator>>(QDataStream &s, IVector4D &v);
QDataStream &operator<<(QDataStream &s, const DMatrix4x4 &m);
QDataStream &operator>>(QDataStream &s, DMatrix4x4 &m);

// Plain values whose default is all-zero bytes: lists of them grow and fill by memcpy and memset.
Q_DECLARE_TYPEINFO(DVector3D, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(IVector3D, Q_PRIMITIVE_TYPE);

Q_DECLARE_METATYPE(DVector3D)
Q_DECLARE_METATYPE(IVector3D)
