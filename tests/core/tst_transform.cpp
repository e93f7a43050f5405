/*
 * Checks a transform record that keeps a row-major double matrix together with a transposed copy,
 * a single-precision Qt copy and an identity flag, and also the free functions that rotate points.
 * Most tests apply one step to a known placement, compare mapped points with values worked out by
 * hand, and then confirm that the copies and the flag still follow the matrix. Steps are
 * pre-multiplied, so a new one acts after whatever the matrix already holds. The last tests pin
 * the hash text and the streamed size.
 */
#include "core/transform.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const double kPi = 3.14159265358979323846;

// Compares each coordinate by absolute difference, with the limit included. A NaN coordinate makes
// its comparison false, so it never counts as near.
bool TransformNear(const DVector3D &a, const DVector3D &b, double tol = 1e-12)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// A placement that is neither symmetric nor trivial.
DMatrix4x4 General()
{
    // With a skew axis, unequal scales and a move, a swapped row and column or a wrong order of
    // steps changes the mapped points.
    DMatrix4x4 m;
    m.Rotate(0.7, DVector3D(1.0, -2.0, 0.5));
    m.Scale(DVector3D(1.5, 0.5, 2.0));
    m.Translate(DVector3D(3.0, -1.0, 4.0));
    return m;
}

// Checks the invariant that the copies follow the matrix.
void CheckDerived(const STransform &t)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // For r = 0 and c = 3 this compares transposed[12] with m[3], the x translation.
            QCOMPARE(t.transposed[c * 4 + r], t.matrix.m[r * 4 + c]);
            // The double is rounded to float first, because the Qt copy can hold no more than
            // that.
            QCOMPARE(t.qMatrix(r, c), static_cast<float>(t.matrix.m[r * 4 + c]));
        }
    }
    QCOMPARE(t.isIdentity, t.matrix.IsIdentity());
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The slots build their own records and share no state.
class TestTransform : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord();
    void identityFlag_data();
    void identityFlag();
    void derivedCopies();
    void updateDerivedLeavesFlag();
    void preMultiplyOrder();
    void preTranslateAndBack_data();
    void preTranslateAndBack();
    void uniformScaleAbout_data();
    void uniformScaleAbout();
    void perAxisScaleAbout();
    void quarterTurns_data();
    void quarterTurns();
    void rotatePointAboutAxis_data();
    void rotatePointAboutAxis();
    void preRotate_data();
    void preRotate();
    void preRotateIdentityFlag();
    void preMirror_data();
    void preMirror();
    void axisRotationMatrix();
    void hashString();
    void streaming();
};

void TestTransform::defaultRecord()
{
    STransform t;
    QVERIFY(t.isIdentity);
    QVERIFY(t.qMatrix.isIdentity());
    CheckDerived(t);

    int calls = 0;
    // An identity record skips the callback, so the count must stay at 0.
    t.ApplyGL([&calls](const double *) { ++calls; });
    QCOMPARE(calls, 0);

    STransform moved(General());
    QVERIFY(!moved.isIdentity);
    CheckDerived(moved);
    const double *handed = nullptr;
    moved.ApplyGL([&](const double *values) {
        ++calls;
        handed = values;
    });
    QCOMPARE(calls, 1);
    // Column-major: the translation sits in elements 12, 13, 14.
    QCOMPARE(handed[12], moved.matrix.m[3]);
    QCOMPARE(handed[13], moved.matrix.m[7]);
    QCOMPARE(handed[14], moved.matrix.m[11]);

    // The test looks at the matrix itself, not at a stale flag.
    STransform stale;
    // Writing to the matrix directly leaves the flag true, and UpdateDerived refreshes only the
    // copies. The callback must still run, which takes the count from 1 to 2.
    stale.matrix.m[3] = 1.0;
    stale.UpdateDerived();
    QVERIFY(stale.isIdentity);
    stale.ApplyGL([&calls](const double *) { ++calls; });
    QCOMPARE(calls, 2);
}

void TestTransform::identityFlag_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("identity");
    // Elements are numbered row by row: 5 is on the diagonal, 2 is row 0 column 2, 9 is row 2
    // column 1 and 7 is row 1 column 3. The identity test has no tolerance, so 1e-15 fails it; NaN
    // equals nothing, while -0.0 equals 0.0.
    QTest::newRow("identity") << 5 << 1.0 << true;
    QTest::newRow("1e-15 off") << 2 << 1e-15 << false;
    QTest::newRow("NaN") << 9 << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("negative zero") << 7 << -0.0 << true;
}

void TestTransform::identityFlag()
{
    QFETCH(int, element);
    QFETCH(double, value);
    QFETCH(bool, identity);

    DMatrix4x4 m;
    m.m[element] = value;
    QCOMPARE(STransform(m).isIdentity, identity);
    // Starts from a record whose flag is false, so the identity rows prove that the setter can
    // raise it again.
    STransform t(General());
    t.SetFromMatrix(m);
    QCOMPARE(t.isIdentity, identity);
    // Through Qt's single-precision matrix: 1e-15 is lost in float
    // rounding only when added to 1, not when standing alone.
    QMatrix4x4 q;
    q(element / 4, element % 4) = static_cast<float>(value);
    t.SetFromQMatrix(q);
    QCOMPARE(t.isIdentity, identity);
}

void TestTransform::derivedCopies()
{
    STransform t(General());
    CheckDerived(t);
    // Qt maps points with the float copy like the double matrix does.
    const DVector3D p(0.25, -3.0, 1.5);
    // These coordinates are exact in float, so the 1e-5 tolerance only has to absorb rounding in
    // the matrix copy and in the mapping.
    const QVector3D q = t.qMatrix.map(QVector3D(0.25f, -3.0f, 1.5f));
    QVERIFY(TransformNear(t.matrix.Map(p), DVector3D::FromFloats(q.x(), q.y(), q.z()), 1e-5));

    t.SetFromQMatrix(QMatrix4x4());
    QVERIFY(t.isIdentity);
    CheckDerived(t);
}

void TestTransform::updateDerivedLeavesFlag()
{
    STransform t;
    t.matrix = General();
    t.UpdateDerived();
    QVERIFY(t.isIdentity); // left to the caller
    // Only the copy is compared here, because CheckDerived would also demand a flag that matches
    // the matrix.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            QCOMPARE(t.transposed[c * 4 + r], t.matrix.m[r * 4 + c]);
    }
}

void TestTransform::preMultiplyOrder()
{
    DMatrix4x4 scale;
    scale.Scale(2.0);
    DMatrix4x4 move;
    move.Translate(DVector3D(1.0, 2.0, 3.0));

    STransform t(scale);
    t.PreMultiply(STransform(move)); // the move acts after the scale
    // The scale takes (1,1,1) to (2,2,2), then the move gives (3,4,5).
    QCOMPARE(t.matrix.Map(DVector3D(1, 1, 1)), DVector3D(3, 4, 5));
    CheckDerived(t);

    STransform u(move);
    // The return value tells whether the product is the identity. Here the move comes first, so
    // (1,1,1) goes to (2,3,4) and then to (4,6,8).
    QVERIFY(!u.PreMultiplyMatrix(scale));
    QCOMPARE(u.matrix.Map(DVector3D(1, 1, 1)), DVector3D(4, 6, 8));
    CheckDerived(u);

    DMatrix4x4 inverseScale;
    inverseScale.Scale(0.5);
    STransform v(scale);
    // 0.5 times 2 is exactly 1 in doubles, so the exact identity test can succeed.
    QVERIFY(v.PreMultiplyMatrix(inverseScale));
    QVERIFY(v.isIdentity);
}

void TestTransform::preTranslateAndBack_data()
{
    QTest::addColumn<DVector3D>("v");
    QTest::newRow("zero") << DVector3D(0, 0, 0);
    QTest::newRow("exact") << DVector3D(1.0, -2.5, 4.0);
    QTest::newRow("large and fractional") << DVector3D(0.1, 0.2, 1e20);
}

void TestTransform::preTranslateAndBack()
{
    QFETCH(DVector3D, v);

    STransform t;
    t.PreTranslate(v);
    QCOMPARE(t.isIdentity, v == DVector3D());
    QCOMPARE(t.matrix.m[3], v.x);
    QCOMPARE(t.matrix.m[7], v.y);
    QCOMPARE(t.matrix.m[11], v.z);
    CheckDerived(t);
    // From the identity, v + (-v) is exact.
    t.PreTranslate(v.Negate());
    QVERIFY(t.isIdentity);
    CheckDerived(t);

    // 0.1 + 0.2 - 0.3 is not exactly zero, and the flag says so.
    STransform offset;
    // In doubles 0.1 + 0.2 is slightly above 0.3, so about 5.6e-17 remains in the x translation.
    offset.PreTranslate(DVector3D(0.1, 0.0, 0.0));
    offset.PreTranslate(DVector3D(0.2, 0.0, 0.0));
    offset.PreTranslate(DVector3D(-0.3, 0.0, 0.0));
    QVERIFY(offset.matrix.m[3] != 0.0);
    QVERIFY(!offset.isIdentity);
}

void TestTransform::uniformScaleAbout_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<DVector3D>("centre");
    QTest::addColumn<bool>("changes");
    // The uniform overload leaves the matrix as it was for 1, 0, negative and NaN factors. The
    // per-axis overload tested further down does apply 0 and -1.
    QTest::newRow("one") << 1.0 << DVector3D(1, 2, 3) << false;
    QTest::newRow("zero") << 0.0 << DVector3D(1, 2, 3) << false;
    QTest::newRow("negative") << -2.0 << DVector3D(0, 0, 0) << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << DVector3D(0, 0, 0) << false;
    QTest::newRow("two about origin") << 2.0 << DVector3D(0, 0, 0) << true;
    QTest::newRow("two about centre") << 2.0 << DVector3D(1, -2, 3) << true;
    QTest::newRow("half about centre") << 0.5 << DVector3D(-4, 0.5, 10) << true;
}

void TestTransform::uniformScaleAbout()
{
    QFETCH(double, factor);
    QFETCH(DVector3D, centre);
    QFETCH(bool, changes);

    const DMatrix4x4 old = General();
    STransform t(old);
    t.ScaleAbout(factor, centre);
    if (!changes) {
        QCOMPARE(t.matrix, old);
        return;
    }
    CheckDerived(t);
    // Every point moves away from the centre by the factor.
    const DVector3D probes[] = {DVector3D(0, 0, 0), DVector3D(1, 2, 3), DVector3D(-5, 0.5, 7)};
    for (const DVector3D &p : probes) {
        const DVector3D before = old.Map(p);
        // With factor 2 and centre (1,-2,3), a point at (4,0,3) must land on (7,2,3).
        const DVector3D expected = centre + (before - centre) * factor;
        QVERIFY(TransformNear(t.matrix.Map(p), expected, 1e-12));
    }
    if (centre == DVector3D()) {
        // About the origin: the product is exactly diag(f) x old.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(t.matrix.m[i], old.m[i] * factor);
    }
}

void TestTransform::perAxisScaleAbout()
{
    const DMatrix4x4 old = General();
    const DVector3D centre(1.25, -2.0, 0.75);

    STransform unit(old);
    unit.ScaleAbout(DVector3D(1, 1, 1), centre);
    for (int i = 0; i < 16; ++i)
        QVERIFY(std::fabs(unit.matrix.m[i] - old.m[i]) < 1e-14);
    CheckDerived(unit);

    // A zero factor flattens that axis onto the centre's plane.
    STransform flat(old);
    // The y factor 0 gives y = -2 + 0 * (y + 2) = -2 for each probe, while x keeps its old value.
    flat.ScaleAbout(DVector3D(1, 0, 1), centre);
    const DVector3D probes[] = {DVector3D(0, 0, 0), DVector3D(3, -1, 2), DVector3D(-5, 8, 0.5)};
    for (const DVector3D &p : probes) {
        const DVector3D q = flat.matrix.Map(p);
        QVERIFY(std::fabs(q.y - centre.y) < 1e-12);
        QVERIFY(std::fabs(q.x - old.Map(p).x) < 1e-12);
    }

    // Negative factors mirror through the centre, applied as given.
    STransform mirrored;
    mirrored.ScaleAbout(DVector3D(-1, 1, 1), DVector3D(2, 0, 0));
    // x becomes 2 - (5 - 2) = -1; y and z have factor 1 and stay.
    QCOMPARE(mirrored.matrix.Map(DVector3D(5, 1, 1)), DVector3D(-1, 1, 1));

    // Per-axis factors of 1 about the origin restore the identity flag.
    STransform id;
    // Forced to false so that the check below proves the call works the flag out again.
    id.isIdentity = false;
    id.ScaleAbout(DVector3D(1, 1, 1), DVector3D(0, 0, 0));
    QVERIFY(id.isIdentity);
}

void TestTransform::quarterTurns_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<DVector3D>("v");
    QTest::addColumn<DVector3D>("turned");
    QTest::newRow("x: y to z") << 0 << DVector3D(0, 1, 0) << DVector3D(0, 0, 1);
    QTest::newRow("x: general") << 0 << DVector3D(1, 2, 3) << DVector3D(1, -3, 2);
    QTest::newRow("y: z to x") << 1 << DVector3D(0, 0, 1) << DVector3D(1, 0, 0);
    QTest::newRow("y: general") << 1 << DVector3D(1, 2, 3) << DVector3D(3, 2, -1);
    QTest::newRow("z: x to y") << 2 << DVector3D(1, 0, 0) << DVector3D(0, 1, 0);
    // A quarter turn only swaps coordinates and changes signs, so decimals that are inexact in
    // binary come through without rounding.
    QTest::newRow("z: general") << 2 << DVector3D(1.1, 2.2, 3.3) << DVector3D(-2.2, 1.1, 3.3);
    QTest::newRow("other axis") << 3 << DVector3D(1, 2, 3) << DVector3D(1, 2, 3);
    QTest::newRow("negative axis") << -1 << DVector3D(1, 2, 3) << DVector3D(1, 2, 3);
}

void TestTransform::quarterTurns()
{
    QFETCH(int, axis);
    QFETCH(DVector3D, v);
    QFETCH(DVector3D, turned);

    // Compared without a tolerance, unlike the trigonometric version below, where the cosine of
    // pi/2 comes out near 6e-17 instead of 0.
    QCOMPARE(RotateQuarterTurn(axis, v), turned);
    DVector3D w = v;
    for (int i = 0; i < 4; ++i)
        w = RotateQuarterTurn(axis, w);
    QCOMPARE(w, v);
    // Agrees with the trigonometric rotation about the same axis.
    if (axis >= 0 && axis <= 2)
        QVERIFY(TransformNear(RotatePointAboutAxis(kPi / 2.0, axis, v), turned, 1e-12));
}

void TestTransform::rotatePointAboutAxis_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("axis");
    QTest::addColumn<DVector3D>("p");
    QTest::addColumn<DVector3D>("expected");
    const double h = std::sqrt(0.5);
    // Turning (1, 0) in the y-z plane by 45 degrees gives its cosine and sine, and both equal h.
    QTest::newRow("x by 45 degrees") << kPi / 4 << 0 << DVector3D(5, 1, 0) << DVector3D(5, h, h);
    QTest::newRow("y by 180 degrees") << kPi << 1 << DVector3D(1, 2, 3) << DVector3D(-1, 2, -3);
    QTest::newRow("z by -90 degrees") << -kPi / 2 << 2 << DVector3D(1, 0, 7) << DVector3D(0, -1, 7);
    // An axis outside 0 to 2 returns the point unchanged, whatever the angle.
    QTest::newRow("bad axis") << 1.0 << 5 << DVector3D(1, 2, 3) << DVector3D(1, 2, 3);
}

void TestTransform::rotatePointAboutAxis()
{
    QFETCH(double, angle);
    QFETCH(int, axis);
    QFETCH(DVector3D, p);
    QFETCH(DVector3D, expected);
    QVERIFY(TransformNear(RotatePointAboutAxis(angle, axis, p), expected, 1e-12));
}

void TestTransform::preRotate_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<DVector3D>("axis");
    QTest::addColumn<DVector3D>("p");
    QTest::addColumn<DVector3D>("expected");
    QTest::newRow("z by 90 degrees, right-handed") << kPi / 2 << DVector3D(0, 0, 1) << DVector3D(1, 0, 5)
                                                   << DVector3D(0, 1, 5);
    // The axis is normalised: its length does not change the turn.
    QTest::newRow("long x axis") << kPi / 2 << DVector3D(7, 0, 0) << DVector3D(0, 1, 0) << DVector3D(0, 0, 1);
    // A quarter turn about -y is a turn of -90 degrees about y, which takes x to z instead of to
    // -z.
    QTest::newRow("reversed y axis") << kPi / 2 << DVector3D(0, -2, 0) << DVector3D(1, 0, 0)
                                     << DVector3D(0, 0, 1);
    // A third of a turn about the diagonal cycles the coordinates.
    QTest::newRow("diagonal by 120 degrees") << 2 * kPi / 3 << DVector3D(1, 1, 1) << DVector3D(1, 2, 3)
                                             << DVector3D(3, 1, 2);
}

void TestTransform::preRotate()
{
    QFETCH(double, angle);
    QFETCH(DVector3D, axis);
    QFETCH(DVector3D, p);
    QFETCH(DVector3D, expected);

    STransform t;
    t.PreRotate(angle, axis);
    QVERIFY(TransformNear(t.matrix.Map(p), expected, 1e-12));
    QVERIFY(!t.isIdentity);
    CheckDerived(t);

    // Pre-multiplied: the turn acts after a placement already there.
    STransform moved;
    // The probe is shifted back by (1,0,0), so the move restores p before the turn acts. In the
    // opposite order the first row would map (0,0,5) to (1,0,5) and not to (0,1,5).
    moved.PreTranslate(DVector3D(1, 0, 0));
    moved.PreRotate(angle, axis);
    QVERIFY(TransformNear(moved.matrix.Map(p - DVector3D(1, 0, 0)), expected, 1e-12));
}

void TestTransform::preRotateIdentityFlag()
{
    STransform none;
    // The sine of 0 is exactly 0 and the cosine exactly 1, so the flag survives.
    none.PreRotate(0.0, DVector3D(0, 0, 1));
    QVERIFY(none.isIdentity);
    CheckDerived(none);

    // A full turn is not exactly the identity in doubles, and the flag says so.
    STransform full;
    // The sine of the double nearest to 2 pi is about -2.4e-16, which leaves small nonzero
    // elements off the diagonal.
    full.PreRotate(2 * kPi, DVector3D(1, 2, 3));
    QVERIFY(!full.matrix.IsIdentity());
    QVERIFY(!full.isIdentity);
}

void TestTransform::preMirror_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<DVector3D>("expected");
    QTest::newRow("x") << 0 << DVector3D(-1, 2, 3);
    QTest::newRow("y") << 1 << DVector3D(1, -2, 3);
    QTest::newRow("z") << 2 << DVector3D(1, 2, -3);
    QTest::newRow("below the axes") << -1 << DVector3D(1, 2, 3);
    QTest::newRow("above the axes") << 3 << DVector3D(1, 2, 3);
}

void TestTransform::preMirror()
{
    QFETCH(int, axis);
    QFETCH(DVector3D, expected);
    const bool reflects = axis >= 0 && axis <= 2;

    STransform t;
    t.PreMirror(axis);
    QCOMPARE(t.matrix.Map(DVector3D(1, 2, 3)), expected);
    QCOMPARE(t.isIdentity, !reflects);
    CheckDerived(t);

    // The reflection acts after a move already in the matrix.
    STransform moved;
    moved.PreTranslate(DVector3D(10, 20, 30));
    moved.PreMirror(axis);
    const DVector3D shifted = moved.matrix.Map(DVector3D(0, 0, 0));
    // The origin is first moved to (10,20,30) and then reflected, giving (-10,20,30) for axis 0.
    // Reflecting first would leave the origin in place and end at (10,20,30).
    QCOMPARE(shifted, reflects ? DVector3D(axis == 0 ? -10 : 10, axis == 1 ? -20 : 20, axis == 2 ? -30 : 30)
                               : DVector3D(10, 20, 30));

    // A second reflection in the same plane gives the identity back exactly.
    t.PreMirror(axis);
    // Holds for the out-of-range axes too, as those never changed the record.
    QVERIFY(t.isIdentity);
    CheckDerived(t);
}

void TestTransform::axisRotationMatrix()
{
    const DVector3D axes[] = {DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        STransform t;
        t.PreRotate(0.3, axes[axis]);
        // Ties the free function to PreRotate: on an identity record both must give equal matrices
        // for the same axis and angle.
        QCOMPARE(AxisRotationMatrix(axis, 0.3), t.matrix);
    }
    QVERIFY(AxisRotationMatrix(3, 0.3).IsIdentity());
    QVERIFY(AxisRotationMatrix(-1, 0.3).IsIdentity());
}

void TestTransform::hashString()
{
    // Reference digests computed outside this code base (MD5 chained over
    // the column-major elements at six significant digits).
    const STransform identity;
    // Pins the text itself, so a change in number format, element order or chaining makes this
    // fail.
    QCOMPARE(identity.ToHashString(), QStringLiteral("922399e06eaffff5359d44849782d0cb"));

    DMatrix4x4 m;
    m.Scale(2.0);
    m.Translate(DVector3D(1.0, 2.0, 3.5));
    const STransform t(m);
    const QString hash = t.ToHashString();
    QCOMPARE(hash, QStringLiteral("b5590c460e06a47b847c287bfb5afe8d"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(hash).hasMatch());
    QCOMPARE(STransform(m).ToHashString(), hash);

    // Agreement to six digits gives the same text, a larger change does not.
    DMatrix4x4 close = m;
    close.m[3] += 1e-9;
    QCOMPARE(STransform(close).ToHashString(), hash);
    DMatrix4x4 apart = m;
    apart.m[3] += 1e-3;
    QVERIFY(STransform(apart).ToHashString() != hash);
    // Moving a value to another element changes the text too.
    DMatrix4x4 swapped = m;
    // Elements 3 and 7 hold the x and y translations, which differ here, so the swap really alters
    // the matrix.
    std::swap(swapped.m[3], swapped.m[7]);
    QVERIFY(STransform(swapped).ToHashString() != hash);
}

void TestTransform::streaming()
{
    const STransform t(General());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << t;
    }
    // 16 values of 8 bytes make 128. The copies and the flag are not in the stream, so reading has
    // to rebuild them.
    QCOMPARE(bytes.size(), 128); // only the sixteen doubles

    STransform back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, t);
    // The record began as an identity, so a false flag shows that reading updated it.
    QVERIFY(!back.isIdentity);
    CheckDerived(back);

    STransform untouched(General());
    // 100 bytes hold twelve whole doubles and half of the thirteenth, so the read fails partway.
    // The record must keep its old matrix, copies and flag, and not end up with a mix of old and
    // new elements.
    QDataStream shortIn(bytes.left(100));
    shortIn >> untouched;
    QCOMPARE(shortIn.status(), QDataStream::ReadPastEnd);
    QCOMPARE(untouched, t);
    CheckDerived(untouched);
}

QTEST_GUILESS_MAIN(TestTransform)
#include "tst_transform.moc"
