// The streamline animation's arithmetic on plain arrays: the clock, where a
// streak starts and ends on its line, the single sphere's lap, the tube
// divisor per module and the tube frames. No GL.

#include "drawables/streamlineanimation.h"
#include "drawables/tubedrawing.h"

#include <QtTest>

#include <cmath>

using namespace StreamlineAnimation;

namespace
{
// Cumulative lengths of a polyline.
QVector<double> ArcOf(const QVector<DVector3D> &points)
{
    // The first entry stays 0 and the loop starts at 1, so an empty list gives an empty result. A
    // repeated point has the same length as the one before it.
    QVector<double> arc(points.size(), 0.0);
    for (int i = 1; i < points.size(); ++i)
        arc[i] = arc[i - 1] + (points[i] - points[i - 1]).Length();
    return arc;
}

// The streak as the plain walk from the line's first point finds it.
QVector<DVector3D> WalkedStreak(const QVector<DVector3D> &points, const QVector<double> &arc, double s0, double s1)
{
    QVector<DVector3D> out;
    int j = 0;
    const int n = points.size();
    // Stops at the first point at or beyond s0. If there is none, the streak starts past the end
    // and is empty.
    while (j < n && arc[j] < s0)
        ++j;
    if (j == n)
        return out;
    // When s0 falls exactly on a later point, that point is added here and again by the loop. At
    // s0 = 0 there is no segment before it, so the first point appears once.
    if (j >= 1 && s0 > arc[j - 1])
        out << PointAt(points, OnSegment(arc.constData(), j - 1, j, s0));
    for (; j < n; ++j) {
        // The cut needs a point before j. As arc[0] is 0, it cannot happen at j = 0 while s1 is
        // not negative. An s1 equal to the full length never gets here, and the streak ends with
        // the line's last point.
        if (arc[j] > s1) {
            out << PointAt(points, OnSegment(arc.constData(), j - 1, j, s1));
            break;
        }
        out << points[j];
    }
    return out;
}

bool MultiLineDrawableAnimationNear(const DVector3D &a, const DVector3D &b, double tolerance = 1e-12)
{
    // The bound is included, so a tolerance of 0 asks for equal points and can still succeed.
    return (a - b).Length() <= tolerance;
}

// Segments of 1, 2 and 1, each along another axis, give arc lengths 0, 1, 3, 4. A point cut from
// the line can be read off directly: 2 along is (1, 1, 0).
const QVector<DVector3D> kLine{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 1}};
} // namespace

// Tests the steps behind one animated frame as free functions, each slot with its own input. The
// speed gives a period, and the clock turns period and step into a spacing and an offset.
// CutStreak then takes the piece between two arc lengths out of a line. ComputeTubeFrames supplies
// the directions a tube is built around. The same speed and period, 8 and 19, run through the
// clock and sphere rows, so a change to the period rule shows in all of them.
class TestMultiLineDrawableAnimation : public QObject
{
    Q_OBJECT

private slots:
    void period_data();
    void period();
    void clock_data();
    void clock();
    void shortLineStillGetsStreaks();
    void locate_data();
    void locate();
    void streak_data();
    void streak();
    void streakMatchesTheWalkFromTheStart();
    void sphereLap_data();
    void sphereLap();
    void tubeDivisor_data();
    void tubeDivisor();
    void framesStayOrthonormalAlongAHelix();
    void steepStartTakesTheXAxis_data();
    void steepStartTakesTheXAxis();
};

void TestMultiLineDrawableAnimation::period_data()
{
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<qint64>("period");
    // The rows follow 27 - speed with a floor of 2: 27 - 8 = 19, 27 - 24 = 3, and from 25 on the
    // result stays at 2.
    QTest::newRow("default") << qint64(8) << qint64(19);
    QTest::newRow("slowest") << qint64(0) << qint64(27);
    QTest::newRow("last above the floor") << qint64(24) << qint64(3);
    QTest::newRow("25 reaches the floor") << qint64(25) << qint64(2);
    QTest::newRow("faster stays there") << qint64(100) << qint64(2);
}

void TestMultiLineDrawableAnimation::period()
{
    QFETCH(qint64, speed);
    QFETCH(qint64, period);
    QCOMPARE(Period(speed), period);
}

void TestMultiLineDrawableAnimation::clock_data()
{
    QTest::addColumn<qint64>("streaks");
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<bool>("downstream");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("length");
    QTest::addColumn<qint64>("phase");
    QTest::addColumn<double>("offset");
    // Longest line 38, speed 8: period 19.
    QTest::newRow("defaults at rest") << qint64(50) << qint64(40) << qint64(0) << true << 0.76 << 0.456 << qint64(0)
                                      << 0.0;
    // Zero must not become a divisor, so it gives the spacing of one streak, 38, and a length of
    // 0.6 x 38 = 22.8.
    QTest::newRow("no streaks count as one") << qint64(0) << qint64(40) << qint64(0) << true << 38.0 << 22.8
                                             << qint64(0) << 0.0;
    // The offset is the spacing times phase over period: 38 x 5 / 19 = 10. Upstream takes it from
    // the spacing, 38 - 10 = 28.
    QTest::newRow("downstream step 5") << qint64(1) << qint64(0) << qint64(5) << true << 38.0 << 38.0 << qint64(5)
                                       << 10.0;
    QTest::newRow("upstream step 5") << qint64(1) << qint64(0) << qint64(5) << false << 38.0 << 38.0 << qint64(5)
                                     << 28.0;
    // Step 24 is one period of 19 and 5 more, so phase and offset equal those of step 5.
    QTest::newRow("a whole period later") << qint64(1) << qint64(0) << qint64(24) << true << 38.0 << 38.0
                                          << qint64(5) << 10.0;
    // Phase 0 gives 38 - 0 = 38, which is not wrapped to 0.
    QTest::newRow("upstream at rest runs a full spacing") << qint64(1) << qint64(0) << qint64(19) << false << 38.0
                                                          << 38.0 << qint64(0) << 38.0;
    // The phase has to stay within 0 to 18. The % operator of C++ would leave -1 here; the
    // expected phase is 18, and 38 x 18 / 19 = 36.
    QTest::newRow("negative step wraps") << qint64(1) << qint64(0) << qint64(-1) << true << 38.0 << 38.0
                                         << qint64(18) << 36.0;
}

void TestMultiLineDrawableAnimation::clock()
{
    QFETCH(qint64, streaks);
    QFETCH(qint64, gap);
    QFETCH(qint64, step);
    QFETCH(bool, downstream);
    QFETCH(double, spacing);
    QFETCH(double, length);
    QFETCH(qint64, phase);
    QFETCH(double, offset);
    const SClock clock = MakeClock(38.0, streaks, gap, 8, step, downstream);
    QCOMPARE(clock.period, qint64(19));
    QCOMPARE(clock.spacing, spacing);
    QVERIFY(std::fabs(clock.streakLength - length) < 1e-12);
    QCOMPARE(clock.phase, phase);
    // An absolute tolerance, because QCOMPARE's relative one has no slack around the expected 0 of
    // the rows at rest.
    QVERIFY2(std::fabs(clock.offset - offset) < 1e-12, qPrintable(QString::number(clock.offset)));
}

void TestMultiLineDrawableAnimation::shortLineStillGetsStreaks()
{
    // Streaks -1, 0 and 1 on a line shorter than one spacing.
    QCOMPARE(StreakLimit(0.5, 2.0), qint64(2));
    QCOMPARE(StreakLimit(5.0, 2.0), qint64(4));
}

void TestMultiLineDrawableAnimation::locate_data()
{
    QTest::addColumn<QVector<double>>("arc");
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<double>("t");
    const QVector<double> arc{0.0, 1.0, 3.0, 4.0};
    QTest::newRow("start") << arc << 0.0 << 0 << 1 << 0.0;
    // The second segment runs from 1 to 3, so t = (2.5 - 1) / (3 - 1) = 0.75.
    QTest::newRow("inside the second segment") << arc << 2.5 << 1 << 2 << 0.75;
    // An inner point belongs to the segment that starts there, with t = 0. The last point starts
    // none, so it is the end of the final segment, with t = 1.
    QTest::newRow("on an inner point") << arc << 3.0 << 2 << 3 << 0.0;
    QTest::newRow("end") << arc << 4.0 << 2 << 3 << 1.0;
    // Both ends of this segment have the same arc length. The fraction must come out as 0, not as
    // a division by zero.
    QTest::newRow("zero-length segment") << QVector<double>{0.0, 2.0, 2.0} << 2.0 << 1 << 2 << 0.0;
    QTest::newRow("line of no length") << QVector<double>{0.0, 0.0} << 0.0 << 0 << 1 << 0.0;
}

void TestMultiLineDrawableAnimation::locate()
{
    QFETCH(QVector<double>, arc);
    QFETCH(double, s);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(double, t);
    const SLocation where = Locate(arc.constData(), arc.size(), s);
    QCOMPARE(where.lo, lo);
    QCOMPARE(where.hi, hi);
    QCOMPARE(where.t, t);
    const float values[] = {1.0f, 3.0f, 5.0f, 9.0f};
    // Four values fit only the arcs of four points, so the two short rows leave this check out.
    // For s = 2.5 it is 3 x 0.25 + 5 x 0.75 = 4.5.
    if (arc.size() == 4)
        QCOMPARE(ValueAt(values, where), float(values[lo] * (1.0 - t) + values[hi] * t));
}

void TestMultiLineDrawableAnimation::streak_data()
{
    // kLine's arc lengths are 0, 1, 3, 4.
    QTest::addColumn<double>("s0");
    QTest::addColumn<double>("s1");
    QTest::addColumn<QVector<DVector3D>>("expected");
    QTest::newRow("from 0 begins with the first point")
        << 0.0 << 2.0 << QVector<DVector3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    QTest::newRow("to the end ends with the last point")
        << 2.0 << 4.0 << QVector<DVector3D>{{1, 1, 0}, {1, 2, 0}, {1, 2, 1}};
    // No point of the line lies between 1.5 and 2.5, so only the two cut ends are returned.
    QTest::newRow("inside one segment") << 1.5 << 2.5 << QVector<DVector3D>{{1, 0.5, 0}, {1, 1.5, 0}};
    // The point at s0 comes before the line's own point there.
    QTest::newRow("starting on a point") << 1.0 << 3.5
                                         << QVector<DVector3D>{{1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 0.5}};
    QTest::newRow("whole line") << 0.0 << 4.0 << kLine;
}

void TestMultiLineDrawableAnimation::streak()
{
    QFETCH(double, s0);
    QFETCH(double, s1);
    QFETCH(QVector<DVector3D>, expected);
    const QVector<double> arc = ArcOf(kLine);
    // Ten times each point's arc length, so a correctly interpolated value at s is simply 10 x s.
    const float values[] = {0.0f, 10.0f, 30.0f, 40.0f};
    QVector<DVector3D> points;
    QVector<float> streakValues;
    CutStreak(kLine, values, arc.constData(), kLine.size(), s0, s1, points, streakValues);
    QCOMPARE(points, expected);
    // The values follow the arc length along this line: ten per unit.
    QCOMPARE(streakValues.size(), points.size());
    QCOMPARE(streakValues.first(), float(10.0 * s0));
    QCOMPARE(streakValues.last(), float(10.0 * s1));
    // Without values the value list stays empty.
    CutStreak(kLine, nullptr, arc.constData(), kLine.size(), s0, s1, points, streakValues);
    QVERIFY(streakValues.isEmpty());
}

void TestMultiLineDrawableAnimation::streakMatchesTheWalkFromTheStart()
{
    // An uneven line with a repeated point: the bisected start gives the
    // same streaks as walking from point 0.
    QVector<DVector3D> line;
    // A fixed seed gives the same uneven line on every run. The unsigned arithmetic wraps by
    // definition, and the upper 24 bits divided by 2^24 give steps from 0 up to but not including
    // 1.
    quint32 seed = 7;
    DVector3D p(0, 0, 0);
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double step = double(seed >> 8) / double(1u << 24);
        p = p + DVector3D(step, 0.3 * step, i % 7 == 0 ? 0.0 : 0.1);
        line << p;
        // Adds the same point twice, which makes one segment of no length for the search to cope
        // with.
        if (i == 50)
            line << p;
    }
    const QVector<double> arc = ArcOf(line);
    const double length = arc.last();
    QVector<DVector3D> points;
    QVector<float> noValues;
    for (int k = 0; k < 97; ++k) {
        const double s0 = length * k / 97.0;
        // Streaks of 1.3 to 6.5 percent of the line. The last start is at 96/97, so without the
        // cap some would reach past the end.
        const double s1 = std::min(length, s0 + length * 0.013 * (1 + k % 5));
        CutStreak(line, nullptr, arc.constData(), line.size(), s0, s1, points, noValues);
        const QVector<DVector3D> walked = WalkedStreak(line, arc, s0, s1);
        QCOMPARE(points.size(), walked.size());
        // Tolerance 0: the quicker search for the start may not change even the rounding of a
        // point.
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(MultiLineDrawableAnimationNear(points[i], walked[i], 0.0));
    }
}

void TestMultiLineDrawableAnimation::sphereLap_data()
{
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<bool>("downstream");
    QTest::addColumn<double>("fraction");
    QTest::newRow("start") << qint64(8) << qint64(0) << true << 0.0;
    // A lap takes eight periods, 8 x 19 = 152 ticks at speed 8, so 76 is half of it and 456
    // exactly three laps.
    QTest::newRow("half way") << qint64(8) << qint64(76) << true << 0.5;
    QTest::newRow("back at the start after 152") << qint64(8) << qint64(152) << true << 0.0;
    QTest::newRow("and after 3 x 152") << qint64(8) << qint64(456) << true << 0.0;
    QTest::newRow("one tick short of a lap") << qint64(8) << qint64(151) << true << 151.0 / 152.0;
    // 38 / 152 is a quarter of a lap, and running backwards turns it into 1 - 0.25 = 0.75.
    QTest::newRow("upstream runs backwards") << qint64(8) << qint64(38) << false << 0.75;
    // Speed 30 is at the floor period of 2, so a lap is 8 x 2 = 16 ticks and tick 20 is 4 into the
    // second lap.
    QTest::newRow("fastest lap is 16") << qint64(30) << qint64(20) << true << 0.25;
}

void TestMultiLineDrawableAnimation::sphereLap()
{
    QFETCH(qint64, speed);
    QFETCH(qint64, step);
    QFETCH(bool, downstream);
    QFETCH(double, fraction);
    QCOMPARE(SphereFraction(step, Period(speed), downstream), fraction);
}

void TestMultiLineDrawableAnimation::tubeDivisor_data()
{
    QTest::addColumn<qint64>("module");
    QTest::addColumn<double>("divisor");
    // The divisor goes under the tube radius, so modules 0, 1 and 7 get tubes ten times as thick
    // as the others. The last row is the case of a drawable with simulation -1.
    QTest::newRow("module 0") << qint64(0) << 4000.0;
    QTest::newRow("module 1") << qint64(1) << 4000.0;
    QTest::newRow("module 7") << qint64(7) << 4000.0;
    QTest::newRow("module 2") << qint64(2) << 40000.0;
    QTest::newRow("module 6") << qint64(6) << 40000.0;
    QTest::newRow("no simulation") << qint64(-1) << 40000.0;
}

void TestMultiLineDrawableAnimation::tubeDivisor()
{
    QFETCH(qint64, module);
    QFETCH(double, divisor);
    QCOMPARE(TubeDivisor(module), divisor);
}

void TestMultiLineDrawableAnimation::framesStayOrthonormalAlongAHelix()
{
    QVector<DVector3D> helix;
    for (int i = 0; i < 400; ++i) {
        // Steps of 0.05 radians over 400 points make a little more than three turns, enough for an
        // error carried from frame to frame to build up and show.
        const double a = 0.05 * i;
        helix << DVector3D(std::cos(a), std::sin(a), 0.02 * i);
    }
    QVector<DVector3D> tangents, normals, binormals;
    ComputeTubeFrames(helix.constData(), helix.size(), tangents, normals, binormals);
    QCOMPARE(normals.size(), helix.size());
    for (int i = 0; i < helix.size(); ++i) {
        // Three unit lengths and three zero dot products together make each frame orthonormal.
        QVERIFY(std::fabs(tangents[i].Length() - 1.0) < 1e-9);
        QVERIFY(std::fabs(normals[i].Length() - 1.0) < 1e-9);
        QVERIFY(std::fabs(binormals[i].Length() - 1.0) < 1e-9);
        QVERIFY(std::fabs(DotProduct(tangents[i], normals[i])) < 1e-9);
        QVERIFY(std::fabs(DotProduct(tangents[i], binormals[i])) < 1e-9);
        QVERIFY(std::fabs(DotProduct(normals[i], binormals[i])) < 1e-9);
        // Carried, not re-chosen: consecutive normals barely turn.
        if (i > 0)
            QVERIFY(DotProduct(normals[i], normals[i - 1]) > 0.99);
    }
}

void TestMultiLineDrawableAnimation::steepStartTakesTheXAxis_data()
{
    QTest::addColumn<DVector3D>("direction");
    QTest::addColumn<DVector3D>("normal");
    QTest::newRow("along y") << DVector3D(0, 1, 0) << DVector3D(1, 0, 0);
    QTest::newRow("down y") << DVector3D(0, -1, 0) << DVector3D(1, 0, 0);
    // The normal is normally based on the y axis, but a line almost parallel to y would leave next
    // to nothing of it across the line. From |y| = 0.9 on the x axis is used, the limit included.
    // The square root completes the direction to unit length.
    QTest::newRow("|y| just 0.9") << DVector3D(0, 0.9, std::sqrt(1 - 0.81)) << DVector3D(1, 0, 0);
    QTest::newRow("along z takes y") << DVector3D(0, 0, 1) << DVector3D(0, 1, 0);
    QTest::newRow("along x takes y") << DVector3D(1, 0, 0) << DVector3D(0, 1, 0);
}

void TestMultiLineDrawableAnimation::steepStartTakesTheXAxis()
{
    QFETCH(DVector3D, direction);
    QFETCH(DVector3D, normal);
    // The start is away from the origin and the segment is 2 long, so the frame must depend on the
    // direction alone.
    const DVector3D points[] = {DVector3D(2, 3, 4), DVector3D(2, 3, 4) + direction * 2.0};
    QVector<DVector3D> tangents, normals, binormals;
    ComputeTubeFrames(points, 2, tangents, normals, binormals);
    QVERIFY(MultiLineDrawableAnimationNear(normals[0], normal, 1e-12));
    // The order of the cross product fixes the side: for a line along y it is (0, 1, 0) x (1, 0,
    // 0) = (0, 0, -1).
    QVERIFY(MultiLineDrawableAnimationNear(binormals[0], CrossProduct(tangents[0], normal), 1e-12));
}

QTEST_GUILESS_MAIN(TestMultiLineDrawableAnimation)
#include "tst_multilinedrawableanimation.moc"
