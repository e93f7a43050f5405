/*
 * Checks the vector and matrix types and the area, normal and formatting functions of
 * core/geometry.h, using Qt's QMatrix4x4 as a second opinion on composed transforms. Table-driven
 * tests come in pairs: a _data slot fills the rows, and the slot of the same name runs once per
 * row and fetches the columns by name. Transform chains are written as short operation strings,
 * which one helper applies to a DMatrix4x4 and another, in reverse, to a QMatrix4x4. The slots
 * share no member state, so each builds its own values and they may run alone or in any order.
 */
#include "core/geometry.h"

#include <QBuffer>
#include <QDataStream>
#include <QMatrix4x4>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Serves both as a test value and, in the composition table, as the mark for a row without an
// expected point.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kGeometryPi = 3.14159265358979323846;

// The tolerance is absolute and per component. A NaN in either vector makes a comparison false, so
// a NaN result fails the check instead of slipping through.
bool Near(const DVector3D &a, const DVector3D &b, double tol = 1e-12)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

QByteArray Hex(const char *hex)
{
    // fromHex skips characters that are not hex digits, so a typing slip shortens the result
    // without an error.
    return QByteArray::fromHex(hex);
}

// Applies a comma-separated list of operations: S (scale 2), s (scale 1,2,3),
// T (translate 1,2,3), R (quarter turn about z), X (rotate 1 rad about 1,1,1).
void Apply(DMatrix4x4 &m, const QString &ops)
{
    // Each operation must act after those before it: "S,T" takes (1,1,1) to (2,2,2) and then to
    // (3,4,5). An unknown letter is passed over silently here and in the Qt helper, so comparing
    // the two would not reveal a typo in a row.
    for (const QString &op : ops.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (op == QLatin1String("S"))
            m.Scale(2.0);
        else if (op == QLatin1String("s"))
            m.Scale(DVector3D(1.0, 2.0, 3.0));
        else if (op == QLatin1String("T"))
            m.Translate(DVector3D(1.0, 2.0, 3.0));
        else if (op == QLatin1String("R"))
            m.Rotate(kGeometryPi / 2.0, DVector3D(0.0, 0.0, 1.0));
        else if (op == QLatin1String("X"))
            m.Rotate(1.0, DVector3D(1.0, 1.0, 1.0));
    }
}

// The same operations on Qt's matrix, which multiplies on the right: to get
// "each acts after the previous ones" they must be applied in reverse.
QMatrix4x4 ApplyQtReversed(const QString &ops)
{
    QMatrix4x4 q;
    QStringList list = ops.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Qt's calls multiply on the right, so the operation applied last is the first to reach a
    // point. For "S,T" the loop translates, then scales, giving T * S, which again maps (1,1,1) to
    // (3,4,5).
    for (int i = list.size() - 1; i >= 0; --i) {
        const QString &op = list.at(i);
        // Qt wants floats and degrees where Apply passes doubles and radians: the quarter turn is
        // 90 here and pi / 2 there, and one radian becomes 180 / pi, about 57.3 degrees.
        if (op == QLatin1String("S"))
            q.scale(2.0f);
        else if (op == QLatin1String("s"))
            q.scale(1.0f, 2.0f, 3.0f);
        else if (op == QLatin1String("T"))
            q.translate(1.0f, 2.0f, 3.0f);
        else if (op == QLatin1String("R"))
            q.rotate(90.0f, 0.0f, 0.0f, 1.0f);
        else if (op == QLatin1String("X"))
            q.rotate(static_cast<float>(180.0 / kGeometryPi), 1.0f, 1.0f, 1.0f);
    }
    return q;
}

} // namespace

// Qt Test finds the tests through the private slots, so a new one must be declared here, and its
// table function must carry the same name followed by _data.
class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void composition_data();
    void composition();
    void multiplyIsRowTimesColumn();
    void mapIgnoresBottomRow();
    void identityTest_data();
    void identityTest();
    void matrixEqualityWithNaN();
    void rotateZeroAxis();
    void fromQMatrix();
    void toString_data();
    void toString();
    void vectorOperations();
    void truncationToInteger_data();
    void truncationToInteger();
    void normalizeAndNegate();
    void formatVector_data();
    void formatVector();
    void areasAndNormals_data();
    void areasAndNormals();
    void streamLayout();
    void streamTruncated_data();
    void streamTruncated();
};

void TestGeometry::composition_data()
{
    // Column names and types are matched with QFETCH at run time, not by the compiler, so a change
    // here needs the same change in composition().
    QTest::addColumn<QString>("ops");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<DVector3D>("expected");

    QTest::newRow("translate after scale") << "S,T" << DVector3D(1, 1, 1) << DVector3D(3, 4, 5);
    // The scale also doubles the offset: (1,1,1) moves to (2,3,4) and becomes (4,6,8).
    QTest::newRow("translate before scale") << "T,S" << DVector3D(1, 1, 1) << DVector3D(4, 6, 8);
    QTest::newRow("quarter turn alone") << "R" << DVector3D(1, 0, 0) << DVector3D(0, 1, 0);
    QTest::newRow("turn then move") << "R,T" << DVector3D(1, 1, 1) << DVector3D(0, 3, 4);
    // A quarter turn about z sends (x, y) to (-y, x), so (2,3,4) ends at (-3,2,4).
    QTest::newRow("move then turn") << "T,R" << DVector3D(1, 1, 1) << DVector3D(-3, 2, 4);
    QTest::newRow("per-axis scale then move") << "s,T" << DVector3D(1, 1, 1) << DVector3D(2, 4, 6);
    QTest::newRow("move then per-axis scale") << "T,s" << DVector3D(1, 1, 1) << DVector3D(2, 6, 12);
    // The mapped point of a general rotation is checked against Qt below.
    QTest::newRow("general chain") << "X,S,T,R,s" << DVector3D(0.3, -1.2, 2.5) << DVector3D(kNaN, 0, 0);
}

void TestGeometry::composition()
{
    QFETCH(QString, ops);
    QFETCH(DVector3D, point);
    QFETCH(DVector3D, expected);

    DMatrix4x4 m;
    Apply(m, ops);
    const DVector3D mapped = m.Map(point);
    // NaN in x marks a row with no hand-computed point. Near would fail on it, so such a row
    // relies on the comparison with Qt alone.
    if (!std::isnan(expected.x))
        QVERIFY2(Near(mapped, expected), qPrintable(FormatDVector3D(mapped, QStringLiteral(" "))));

    // The same transform from Qt's (right-multiplying) matrix, ops reversed.
    const QMatrix4x4 q = ApplyQtReversed(ops);
    const DMatrix4x4 fromQt = DMatrix4x4::FromQMatrix4x4(q);
    // Qt computes in float, which carries about seven digits, hence a far wider tolerance than the
    // default of Near. The message is the index of the element that differs.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(std::fabs(m.m[i] - fromQt.m[i]) < 1e-5, qPrintable(QString::number(i)));
    const QVector3D qp = q.map(QVector3D(float(point.x), float(point.y), float(point.z)));
    QVERIFY(Near(mapped, DVector3D::FromFloats(qp.x(), qp.y(), qp.z()), 1e-5));

    // Mapping in place has to read all three old components before it overwrites one; storing x
    // too early would spoil y and z.
    DVector3D inPlace = point;
    m.MapInPlace(inPlace);
    QCOMPARE(inPlace, mapped);
}

void TestGeometry::multiplyIsRowTimesColumn()
{
    DMatrix4x4 a;
    DMatrix4x4 b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = i + 1;
        // An uneven pattern with no symmetry, so that swapped operands or swapped rows and columns
        // change the product.
        b.m[i] = (i % 3) - 1.5 * (i % 5);
    }
    const DMatrix4x4 p = a.Multiply(b);
    // Element (1, 2) written out by hand: row 1 of a is 5..8, column 2 of b.
    const double e12 = 5 * b.m[2] + 6 * b.m[6] + 7 * b.m[10] + 8 * b.m[14];
    // Index 6 is 4 * 1 + 2, as elements are stored row by row. The sum is 5 * -1 + 6 * -1.5 + 7 *
    // 1 + 8 * -4 = -39.
    QCOMPARE(p.m[6], e12);
    // Mapping through the product is mapping through b, then a.
    DMatrix4x4 affineA = a;
    DMatrix4x4 affineB = b;
    // Map takes no notice of the bottom row, so mapping in two steps equals mapping through the
    // product only when both matrices end in 0, 0, 0, 1.
    affineA.m[12] = affineA.m[13] = affineA.m[14] = 0.0;
    affineA.m[15] = 1.0;
    affineB.m[12] = affineB.m[13] = affineB.m[14] = 0.0;
    affineB.m[15] = 1.0;
    const DVector3D p0(0.5, -2.0, 3.0);
    QVERIFY(Near(affineA.Multiply(affineB).Map(p0), affineA.Map(affineB.Map(p0)), 1e-10));
    // Shows that these two matrices do not commute; otherwise the check above could not tell a * b
    // from b * a.
    QVERIFY(!(affineA.Multiply(affineB) == affineB.Multiply(affineA)));
}

void TestGeometry::mapIgnoresBottomRow()
{
    DMatrix4x4 m;
    m.m[12] = 5.0;
    m.m[13] = -7.0;
    m.m[15] = 9.0; // no perspective divide
    m.m[3] = 10.0;
    // For this point the bottom row gives 5 - 14 + 0 + 9 = 0, so a divide by it would produce
    // infinities. Only the translation in m[3] shows, as 1 + 10 = 11.
    QCOMPARE(m.Map(DVector3D(1, 2, 3)), DVector3D(11, 2, 3));
}

void TestGeometry::identityTest_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("identity");

    QTest::newRow("untouched") << 0 << 1.0 << true;
    // -0.0 compares equal to 0.0, so a sign left over from arithmetic does not stop a matrix from
    // being the identity.
    QTest::newRow("negative zero off-diagonal") << 1 << -0.0 << true;
    QTest::newRow("negative zero translation") << 11 << -0.0 << true;
    QTest::newRow("1e-15 off the diagonal") << 4 << 1e-15 << false;
    // Doubles just above 1 are about 2.2e-16 apart, so this value differs from 1, and the test
    // must be exact with no tolerance.
    QTest::newRow("1e-15 on the diagonal") << 10 << 1.0 + 1e-15 << false;
    QTest::newRow("NaN on the diagonal") << 5 << kNaN << false;
    // The last element, which a loop ending too early would miss.
    QTest::newRow("NaN last") << 15 << kNaN << false;
    QTest::newRow("bottom row") << 12 << 1.0 << false;
}

void TestGeometry::identityTest()
{
    QFETCH(int, element);
    QFETCH(double, value);
    QFETCH(bool, identity);

    DMatrix4x4 m;
    m.m[element] = value;
    QCOMPARE(m.IsIdentity(), identity);
    // IsIdentity and comparison with a default matrix have to agree on every row, NaN included.
    QCOMPARE(m == DMatrix4x4(), identity);
    // Has to overwrite the changed element wherever it lies, the bottom row and NaN included.
    m.SetIdentity();
    QVERIFY(m.IsIdentity());
}

void TestGeometry::matrixEqualityWithNaN()
{
    DMatrix4x4 a;
    a.m[7] = kNaN;
    const DMatrix4x4 b = a;
    // NaN is unequal even to its own copy. A bytewise comparison would call these two matrices
    // equal.
    QVERIFY(!(a == b));
    QVERIFY(a != b);
    QVERIFY(!(DVector3D(kNaN, 0, 0) == DVector3D(kNaN, 0, 0)));
}

void TestGeometry::rotateZeroAxis()
{
    DMatrix4x4 m;
    m.Rotate(0.3, DVector3D(0, 1, 0));
    // Gives the matrix a translation as well as a rotation, so the checks below also cover the
    // last column.
    m.Translate(DVector3D(4, 5, 6));
    const DMatrix4x4 before = m;

    DMatrix4x4 unchanged = before;
    // With angle 0 the sine is 0 and the cosine 1, so even a zero axis must leave the matrix
    // exactly as it was.
    unchanged.Rotate(0.0, DVector3D(0, 0, 0));
    QCOMPARE(unchanged, before);

    DMatrix4x4 flipped = before;
    // With a zero axis only the cosine term of the rotation is left. At pi that is -1 on the
    // diagonal, which negates the top three rows, translation included, and leaves the bottom row
    // alone.
    flipped.Rotate(kGeometryPi, DVector3D(0, 0, 0));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            QVERIFY(std::fabs(flipped.m[4 * r + c] + before.m[4 * r + c]) < 1e-12);
    }
    QCOMPARE(flipped.m[15], 1.0);
}

void TestGeometry::fromQMatrix()
{
    QMatrix4x4 q;
    q.translate(1.0f, 2.0f, 3.0f);
    // Qt's operator() takes row, then column, but its storage runs by column. A raw copy of the
    // floats would put this value in m[3] and the translation in m[12] to m[14].
    q(3, 0) = 0.25f;
    const DMatrix4x4 m = DMatrix4x4::FromQMatrix4x4(q);
    QCOMPARE(m.m[3], 1.0);
    QCOMPARE(m.m[7], 2.0);
    QCOMPARE(m.m[11], 3.0);
    QCOMPARE(m.m[12], 0.25);
    QCOMPARE(m.m[0], 1.0);
    QCOMPARE(m.m[1], 0.0);
}

void TestGeometry::toString_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("identity") << 0 << 1.0 << "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1";
    // Ten significant digits would be 1.234567890e+11; the trailing zero is dropped.
    QTest::newRow("ten digits") << 3 << 123456789012.0 << "1,0,0,1.23456789e+11,0,1,0,0,0,0,1,0,0,0,0,1";
    QTest::newRow("small") << 7 << -1e-20 << "1,0,0,0,0,1,0,-1e-20,0,0,1,0,0,0,0,1";
    QTest::newRow("fraction") << 15 << 0.1 << "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,0.1";
}

void TestGeometry::toString()
{
    QFETCH(int, element);
    QFETCH(double, value);
    QFETCH(QString, expected);

    DMatrix4x4 m;
    m.m[element] = value;
    QCOMPARE(m.ToString(), expected);
}

void TestGeometry::vectorOperations()
{
    const DVector3D a(1.0, 2.0, 3.0);
    const DVector3D b(-4.0, 0.5, 2.0);
    QCOMPARE(a + b, DVector3D(-3.0, 2.5, 5.0));
    QCOMPARE(a - b, DVector3D(5.0, 1.5, 1.0));
    QCOMPARE(a * -2.0, DVector3D(-2.0, -4.0, -6.0));
    // The divisor is an integer but the division is done in double: 1 / 4 gives 0.25, not 0.
    QCOMPARE(a / qint64(4), DVector3D(0.25, 0.5, 0.75));
    DVector3D c = a;
    c += b;
    QCOMPARE(c, a + b);

    // An integer zero divisor follows floating-point rules too: infinity with the sign of the
    // component, and NaN for 0 / 0.
    const DVector3D byZero = DVector3D(1.0, -1.0, 0.0) / qint64(0);
    QVERIFY(std::isinf(byZero.x) && byZero.x > 0);
    QVERIFY(std::isinf(byZero.y) && byZero.y < 0);
    QVERIFY(std::isnan(byZero.z));

    QCOMPARE(DVector3D(3.0, 4.0, 12.0).Length(), 13.0);
    // Distance from the plane x = 2 along +x.
    QCOMPARE(DVector3D(5.0, 7.0, -1.0).DistanceAlong(DVector3D(2.0, 0.0, 0.0), DVector3D(1.0, 0.0, 0.0)), 3.0);
    // 0.1f widened to double is not the double 0.1, so the expected value has to go through float
    // as well.
    QCOMPARE(DVector3D::FromFloats(0.1f, 2.0f, -3.5f), DVector3D(double(0.1f), 2.0, -3.5));

    QCOMPARE(IVector3D(1, 2, 3) + IVector3D(10, -20, 30), IVector3D(11, -18, 33));
    QCOMPARE(IVector3D(1, 2, 3) - IVector3D(10, -20, 30), IVector3D(-9, 22, -27));
    QVERIFY(IVector3D(1, 2, 3) == DVector3D(1.0, 2.0, 3.0));
    // The integer side is widened for the comparison. Truncating 3.5 to 3 instead would make these
    // equal.
    QVERIFY(!(IVector3D(1, 2, 3) == DVector3D(1.0, 2.0, 3.5)));
    // 2^53 + 1 widens to 2^53.
    QVERIFY(IVector3D(9007199254740993LL, 0, 0) == DVector3D(9007199254740992.0, 0, 0));

    QCOMPARE(DVector4D(), DVector4D(0, 0, 0, 0));
    QVERIFY(DVector4D(1, 2, 3, 4) != DVector4D(1, 2, 3, 5));
    QCOMPARE(IVector4D(), IVector4D(0, 0, 0, 0));
    QVERIFY(IVector4D(1, 2, 3, 4) != IVector4D(1, 2, 0, 4));
}

void TestGeometry::truncationToInteger_data()
{
    QTest::addColumn<DVector3D>("in");
    QTest::addColumn<IVector3D>("out");
    // Rounding down would give -2 for -1.9, and rounding to nearest would give 2 for 1.9.
    QTest::newRow("toward zero") << DVector3D(1.9, -1.9, 0.5) << IVector3D(1, -1, 0);
    QTest::newRow("exact") << DVector3D(-7, 0, 123456789) << IVector3D(-7, 0, 123456789);
    QTest::newRow("negative small") << DVector3D(-0.999, -0.0, 2.999999) << IVector3D(0, 0, 2);
}

void TestGeometry::truncationToInteger()
{
    QFETCH(DVector3D, in);
    QFETCH(IVector3D, out);
    QCOMPARE(IVector3D::FromDVector3D(in), out);
}

void TestGeometry::normalizeAndNegate()
{
    QCOMPARE(DVector3D().Normalized(), DVector3D());
    // QCOMPARE cannot tell -0.0 from 0.0, so the sign is checked on its own.
    QVERIFY(!std::signbit(DVector3D().Normalized().x));
    DVector3D zero;
    zero.Normalize();
    QCOMPARE(zero, DVector3D());

    DVector3D nan(kNaN, 1.0, 1.0);
    nan.Normalize();
    // Only y is compared, because a vector holding NaN never equals another.
    QCOMPARE(nan.y, 1.0); // NaN length: left as it was

    DVector3D v(0.0, 3.0, -4.0);
    // The length is sqrt(9 + 16) = 5, hence 3 / 5 and -4 / 5.
    QVERIFY(Near(v.Normalized(), DVector3D(0.0, 0.6, -0.8), 1e-15));
    v.Normalize();
    QVERIFY(Near(v, DVector3D(0.0, 0.6, -0.8), 1e-15));

    const DVector3D neg = DVector3D().Negate();
    // Each zero must become -0.0. Computing 0.0 - x would give +0.0 instead.
    QVERIFY(std::signbit(neg.x) && std::signbit(neg.y) && std::signbit(neg.z));
    QCOMPARE(neg, DVector3D());
    QCOMPARE(DVector3D(1, -2, 3).Negate(), DVector3D(-1, 2, -3));
}

void TestGeometry::formatVector_data()
{
    QTest::addColumn<DVector3D>("v");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << DVector3D(1.5, 0, 1e-7) << " " << "1.5 0 1e-07";
    // Six significant digits: 100000 just fits and stays plain, while -1234567 needs seven and
    // turns to exponent form.
    QTest::newRow("six digits") << DVector3D(3.14159265, -1234567.0, 100000) << "," << "3.14159,-1.23457e+06,100000";
    // A separator that looks like a placeholder is inserted literally.
    QTest::newRow("percent separator") << DVector3D(1, 2, 3) << "%2" << "1%22%23";
}

void TestGeometry::formatVector()
{
    QFETCH(DVector3D, v);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // In the "%2" row the result is 1, %2, 2, %2, 3 run together. Filling in values one arg() call
    // at a time would take the separator for a placeholder.
    QCOMPARE(FormatDVector3D(v, separator), expected);
}

void TestGeometry::areasAndNormals_data()
{
    QTest::addColumn<DVector3D>("p0");
    QTest::addColumn<DVector3D>("p1");
    QTest::addColumn<DVector3D>("p2");
    QTest::addColumn<DVector3D>("p3");
    QTest::addColumn<double>("quadArea");
    QTest::addColumn<DVector3D>("normal");

    QTest::newRow("unit square xy") << DVector3D(0, 0, 0) << DVector3D(1, 0, 0) << DVector3D(1, 1, 0)
                                    << DVector3D(0, 1, 0) << 1.0 << DVector3D(0, 0, 1);
    // The order of the corners decides the sign: the first edge (0,0,3) crossed with the diagonal
    // (0,2,3) gives (-6,0,0), so the normal points along -x.
    QTest::newRow("rectangle yz clockwise") << DVector3D(0, 0, 0) << DVector3D(0, 0, 3) << DVector3D(0, 2, 3)
                                            << DVector3D(0, 2, 0) << 6.0 << DVector3D(-1, 0, 0);
    // Parallel sides of 4 and 2 at height 2 give (4 + 2) / 2 * 2 = 6.
    QTest::newRow("trapezoid") << DVector3D(0, 0, 5) << DVector3D(4, 0, 5) << DVector3D(3, 2, 5)
                               << DVector3D(1, 2, 5) << 6.0 << DVector3D(0, 0, 1);
    // With no area there is no direction, and the expected normal is zero rather than NaN.
    QTest::newRow("four identical points") << DVector3D(2, 2, 2) << DVector3D(2, 2, 2) << DVector3D(2, 2, 2)
                                           << DVector3D(2, 2, 2) << 0.0 << DVector3D(0, 0, 0);
}

void TestGeometry::areasAndNormals()
{
    QFETCH(DVector3D, p0);
    QFETCH(DVector3D, p1);
    QFETCH(DVector3D, p2);
    QFETCH(DVector3D, p3);
    QFETCH(double, quadArea);
    QFETCH(DVector3D, normal);

    QVERIFY(std::fabs(QuadArea(p0, p1, p2, p3) - quadArea) < 1e-12);
    // Cutting along the diagonal p0 to p2 must give the same total; for the trapezoid that is 4 +
    // 2.
    QVERIFY(std::fabs(TriangleArea(p0, p1, p2) + TriangleArea(p0, p2, p3) - quadArea) < 1e-12);
    // Starts with a value no row expects, so a function that returns without writing its result is
    // caught, above all for the identical points.
    DVector3D n(9, 9, 9);
    QuadNormal(p0, p1, p2, p3, n);
    QVERIFY(Near(n, normal));
    DVector3D t(9, 9, 9);
    // The result is expected at unit length: the raw cross product of the rectangle row would be 6
    // long.
    CrossOfEdges(p0, p1, p2, t);
    QVERIFY(Near(t, normal));
}

void TestGeometry::streamLayout()
{
    QByteArray bytes;
    {
        // The block ends the writing stream before the bytes are looked at.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        DMatrix4x4 m;
        m.m[3] = -2.0;
        out << DVector3D(1.0, 2.0, 3.0) << IVector3D(1, -1, 0x0102030405060708LL) << m;
    }
    // Pins the byte format, which stored data depends on: eight bytes per value, most significant
    // byte first. The last integer has eight different bytes, so a swapped order shows at once.
    QByteArray expected = Hex("3ff0000000000000" "4000000000000000" "4008000000000000"
                              "0000000000000001" "ffffffffffffffff" "0102030405060708");
    // The matrix follows row by row. Indices divisible by 5 are the diagonal, and index 3 holds
    // the -2.0 set above.
    for (int i = 0; i < 16; ++i) {
        if (i == 3)
            expected += Hex("c000000000000000");
        else
            expected += Hex(i % 5 == 0 ? "3ff0000000000000" : "0000000000000000");
    }
    QCOMPARE(bytes.toHex(), expected.toHex());

    QDataStream in(bytes);
    DVector3D v;
    IVector3D iv;
    DMatrix4x4 m;
    in >> v >> iv >> m;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(v, DVector3D(1.0, 2.0, 3.0));
    QCOMPARE(iv, IVector3D(1, -1, 0x0102030405060708LL));
    QCOMPARE(m.m[3], -2.0);
    // Proves that reading takes exactly as many bytes as writing produced; a leftover would shift
    // whatever follows in a stream.
    QVERIFY(in.atEnd());

    QByteArray four;
    {
        QDataStream out(&four, QIODevice::WriteOnly);
        out << DVector4D(1, 2, 3, 4) << IVector4D(-1, 2, -3, 4);
    }
    QCOMPARE(four.size(), 64);
    QDataStream in4(four);
    DVector4D d4;
    IVector4D i4;
    in4 >> d4 >> i4;
    QCOMPARE(d4, DVector4D(1, 2, 3, 4));
    QCOMPARE(i4, IVector4D(-1, 2, -3, 4));
}

void TestGeometry::streamTruncated_data()
{
    // Kind 0 is a DVector3D, 1 an IVector3D and 2 a matrix. They need 24, 24 and 128 bytes, so
    // each row falls short.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bytes");
    QTest::newRow("vector, empty") << 0 << 0;
    QTest::newRow("vector, two doubles") << 0 << 16;
    QTest::newRow("integer vector, half a value") << 1 << 20;
    QTest::newRow("matrix, fifteen doubles") << 2 << 120;
}

void TestGeometry::streamTruncated()
{
    QFETCH(int, kind);
    QFETCH(int, bytes);

    // The filler reads as values unlike those preset below, so a partial write would show.
    const QByteArray data(bytes, '\x40');
    QDataStream in(data);
    if (kind == 0) {
        DVector3D v(7, 8, 9);
        in >> v;
        // Reading is all or nothing: with 16 bytes x and y could be read, yet they must keep their
        // old values.
        QCOMPARE(v, DVector3D(7, 8, 9));
    } else if (kind == 1) {
        IVector3D v(7, 8, 9);
        in >> v;
        QCOMPARE(v, IVector3D(7, 8, 9));
    } else {
        DMatrix4x4 m;
        // Unlike the identity, so a reader that resets the matrix on failure is caught too.
        m.m[1] = 5.0;
        in >> m;
        QCOMPARE(m.m[1], 5.0);
        QCOMPARE(m.m[0], 1.0);
    }
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
