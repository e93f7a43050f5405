// The stencils a sample takes from a source surface: barycentric weights and
// their clamping, the triangle search and the nearest-point fallback.

#include "analysis/filters/surfacestencils.h"

#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
// The right triangle a (0, 0, 0), b (2, 0, 0), c (0, 2, 0).
const DVector3D kStencilA(0, 0, 0);
const DVector3D kStencilB(2, 0, 0);
const DVector3D kStencilC(0, 2, 0);

bool StencilNear(double a, double b)
{
    return std::fabs(a - b) <= 1e-12;
}

// Two triangles over the unit square, split along its diagonal, at z = 0.
QVector<DVector3D> SquarePoints()
{
    return {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)};
}

QVector<SSourceTriangle> SquareTriangles()
{
    return {SSourceTriangle{0, 1, 2, -1}, SSourceTriangle{0, 2, 3, -1}};
}

// The stencils by the plain rules, one triangle and one point at a time,
// with the free functions: what the builder must give to the last bit.
SSampleStencils PlainStencils(const QVector<DVector3D> &points, const QVector<SSourceTriangle> &triangles,
                              const QVector<DVector3D> &samples)
{
    SSampleStencils out;
    const qint64 n = points.size();
    const auto usable = [&](qint64 j) {
        const SSourceTriangle &t = triangles.at(int(j));
        return t.a >= 0 && t.b >= 0 && t.c >= 0 && t.a < n && t.b < n && t.c < n;
    };
    qint64 previous = -1;
    for (int i = 0; i < samples.size(); ++i) {
        const DVector3D &p = samples.at(i);
        TriangleStencil stencil;
        double wb = 0, wc = 0, wa = 0;
        const auto corner = [&](qint64 k) { return points.at(int(k)); };
        if (i >= 1 && previous >= 0 && usable(previous)) {
            const SSourceTriangle &t = triangles.at(int(previous));
            if (ComputeBarycentric(p, corner(t.a), corner(t.b), corner(t.c), wb, wc, wa))
                stencil = TriangleStencil{previous, wb, wc, wa, true};
        }
        double best = std::numeric_limits<double>::max();
        for (qint64 j = 0; !stencil.found && j < triangles.size(); ++j) {
            if (!usable(j))
                continue;
            const SSourceTriangle &t = triangles.at(int(j));
            if (ComputeBarycentric(p, corner(t.a), corner(t.b), corner(t.c), wb, wc, wa)) {
                stencil = TriangleStencil{j, wb, wc, wa, true};
                break;
            }
        }
        if (!stencil.found) {
            TriangleStencil nearest;
            for (qint64 j = 0; j < triangles.size(); ++j) {
                if (!usable(j))
                    continue;
                const SSourceTriangle &t = triangles.at(int(j));
                ComputeBarycentric(p, corner(t.a), corner(t.b), corner(t.c), wb, wc, wa);
                if (wa == 0.0 && wb == 0.0 && wc == 0.0)
                    continue;
                const double d2 = ClosestPointOnTriangle(p, corner(t.a), corner(t.b), corner(t.c), wb, wc, wa);
                if (d2 < best) {
                    best = d2;
                    nearest = TriangleStencil{j, wb, wc, wa, true};
                }
            }
            stencil = nearest;
        }
        if (stencil.found)
            previous = stencil.triangle;
        out.triangles.append(stencil);
        QVector<SPointWeight> weights;
        bool exact = false;
        if (!stencil.found && n > 0) {
            std::vector<std::pair<double, qint64>> order;
            for (qint64 k = 0; k < n; ++k) {
                const DVector3D d = points.at(int(k)) - p;
                order.push_back({d.x * d.x + d.y * d.y + d.z * d.z, k});
            }
            std::sort(order.begin(), order.end());
            double sum = 0.0;
            for (qint64 k = 0; k < std::min<qint64>(n, 4); ++k) {
                if (order[size_t(k)].first < 1e-12) {
                    exact = true;
                    weights = {SPointWeight{order[size_t(k)].second, 1.0}};
                    break;
                }
                weights.append(SPointWeight{order[size_t(k)].second, 1.0 / std::sqrt(order[size_t(k)].first)});
                sum += weights.last().weight;
            }
            if (!exact && sum > 0.0) {
                for (SPointWeight &w : weights)
                    w.weight /= sum;
            }
        }
        out.points.append(weights);
        out.exact.append(exact);
    }
    return out;
}

// A grid of cells x cells quads over [0, 1]^2, each split along its
// diagonal from (i, j) to (i + 1, j + 1) and placed in space by place;
// appended after the points and triangles already there.
void AppendStencilGrid(int cells, const std::function<DVector3D(double, double)> &place,
                       QVector<DVector3D> &points, QVector<SSourceTriangle> &triangles)
{
    const qint64 base = points.size();
    const int n = cells + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points << place(double(i) / cells, double(j) / cells);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const qint64 v00 = base + qint64(j) * n + i, v10 = v00 + 1, v01 = v00 + n, v11 = v01 + 1;
            triangles << SSourceTriangle{v00, v10, v11, -1} << SSourceTriangle{v00, v11, v01, -1};
        }
}

// The test surfaces by name.
void MakeStencilSurface(const QString &kind, QVector<DVector3D> &points, QVector<SSourceTriangle> &triangles)
{
    const auto flat = [](double x, double y) { return DVector3D(x, y, 0); };
    if (kind == QLatin1String("plane")) {
        AppendStencilGrid(16, flat, points, triangles);
    } else if (kind == QLatin1String("wavy")) {
        AppendStencilGrid(24, [](double x, double y) { return DVector3D(x, y, 0.2 * std::sin(5 * x) * std::cos(4 * y)); },
                          points, triangles);
    } else if (kind == QLatin1String("folded")) {
        // A sheet folded back over itself, a copy lifted above it and one
        // standing almost upright: several triangles lie over most samples,
        // in an order unlike the line's.
        AppendStencilGrid(10, [](double x, double y) { return DVector3D(x, y, 0.3 + 0.1 * x); }, points, triangles);
        AppendStencilGrid(10, [](double x, double y) { return DVector3D(1.0 - 0.8 * x, y, 0.35 + 0.3 * x); }, points,
                          triangles);
        AppendStencilGrid(12, flat, points, triangles);
        AppendStencilGrid(6, [](double x, double y) { return DVector3D(0.5 + 0.02 * y, x, y); }, points, triangles);
        std::reverse(triangles.begin() + triangles.size() / 3, triangles.end());
    } else if (kind == QLatin1String("degenerate")) {
        AppendStencilGrid(12, flat, points, triangles);
        for (int j = 0; j < triangles.size(); j += 5) {
            SSourceTriangle &t = triangles[j];
            if (j % 3 == 0)
                t.c = t.a; // no area
            else if (j % 3 == 1)
                t.c = points.size(); // a corner past the points
            else
                t = SSourceTriangle{0, 1, 2, -1}; // three points on one line
        }
    } else if (kind == QLatin1String("slivers")) {
        // Long triangles a few millionths wide, |D| just above 1e-12.
        for (int k = 0; k < 40; ++k) {
            const double y = 0.025 * k;
            const qint64 base = points.size();
            points << DVector3D(0, y, 0) << DVector3D(1, y + 1e-3, 0) << DVector3D(0.5, y + 3e-6, 0);
            triangles << SSourceTriangle{base, base + 1, base + 2, -1};
        }
        AppendStencilGrid(4, flat, points, triangles);
    } else if (kind == QLatin1String("far away")) {
        AppendStencilGrid(16, [](double x, double y) { return DVector3D(1e6 + x, -3e5 + y, 2e4 + 0.1 * x * y); },
                          points, triangles);
    }
}

// Samples as the solution filter lays them out between two points.
QVector<DVector3D> StencilLine(const DVector3D &point1, const DVector3D &point2, int count)
{
    QVector<DVector3D> samples;
    for (int i = 0; i < count; ++i) {
        const double s = count < 2 ? 0.0 : double(i) / double(count - 1);
        samples << point1 * (1.0 - s) + point2 * s;
    }
    return samples;
}

// The first difference between two sets of stencils, bit for bit, or an
// empty text.
QString StencilDifference(const SSampleStencils &built, const SSampleStencils &plain)
{
    if (built.triangles.size() != plain.triangles.size())
        return QStringLiteral("sizes differ");
    for (int i = 0; i < built.triangles.size(); ++i) {
        const TriangleStencil &a = built.triangles.at(i);
        const TriangleStencil &b = plain.triangles.at(i);
        if (a.found != b.found || a.triangle != b.triangle || a.wa != b.wa || a.wb != b.wb || a.wc != b.wc)
            return QStringLiteral("sample %1: triangle %2 vs %3").arg(i).arg(a.triangle).arg(b.triangle);
        if (built.exact.at(i) != plain.exact.at(i) || built.points.at(i).size() != plain.points.at(i).size())
            return QStringLiteral("sample %1: point stencils differ").arg(i);
        for (int e = 0; e < built.points.at(i).size(); ++e) {
            if (built.points.at(i).at(e).point != plain.points.at(i).at(e).point
                || built.points.at(i).at(e).weight != plain.points.at(i).at(e).weight)
                return QStringLiteral("sample %1: point %2 differs").arg(i).arg(e);
        }
    }
    return QString();
}

// Sets the global pool's size for a scope.
class CStencilPoolSize
{
public:
    explicit CStencilPoolSize(int threads) : m_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~CStencilPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_saved); }
    CStencilPoolSize(const CStencilPoolSize &) = delete;
    CStencilPoolSize &operator=(const CStencilPoolSize &) = delete;

private:
    int m_saved;
};
} // namespace

class TestSurfaceStencils : public QObject
{
    Q_OBJECT

private slots:
    void barycentric_data();
    void barycentric();
    void clamped_data();
    void clamped();
    void degenerateTriangleGivesZeroWeights();
    void nearestPoints_data();
    void nearestPoints();
    void samplesOnAPatchFindTheirTriangle();
    void sampleBesideThePatchTakesTheNearestTriangle();
    void degenerateTriangleNeverWinsTheNearestSearch();
    void lowestIndexWinsATie();
    void trianglesWithIndicesOutsideAreSkipped();
    void sameAsAPlainScan_data();
    void sameAsAPlainScan();
    void sameAsAPlainScanAlongALine_data();
    void sameAsAPlainScanAlongALine();
    void sameOnOneThreadAndOnMany_data();
    void sameOnOneThreadAndOnMany();
    void previousTriangleKeepsASampleALowerOneAlsoHolds();
    void secondBuildIsLikeAFirst();
    void nearestPointsSameAsASort_data();
    void nearestPointsSameAsASort();
};

void TestSurfaceStencils::barycentric_data()
{
    QTest::addColumn<DVector3D>("p");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<double>("wa");
    QTest::addColumn<double>("wb");
    QTest::addColumn<double>("wc");
    QTest::newRow("centroid") << DVector3D(2.0 / 3, 2.0 / 3, 0) << true << 1.0 / 3 << 1.0 / 3 << 1.0 / 3;
    QTest::newRow("inside") << DVector3D(0.5, 0.25, 0) << true << 0.625 << 0.25 << 0.125;
    QTest::newRow("above the plane projects") << DVector3D(0.5, 0.25, 7) << true << 0.625 << 0.25 << 0.125;
    QTest::newRow("vertex b") << DVector3D(2, 0, 0) << true << 0.0 << 1.0 << 0.0;
    QTest::newRow("just outside tolerance") << DVector3D(1, -1e-5, 0) << false << 0.5 + 5e-6 << 0.5 << -5e-6;
    QTest::newRow("within tolerance") << DVector3D(1, -1e-7, 0) << true << 0.5 + 5e-8 << 0.5 << -5e-8;
    QTest::newRow("beyond edge bc") << DVector3D(2, 2, 0) << false << -1.0 << 1.0 << 1.0;
}

void TestSurfaceStencils::barycentric()
{
    QFETCH(DVector3D, p);
    QFETCH(bool, inside);
    QFETCH(double, wa);
    QFETCH(double, wb);
    QFETCH(double, wc);
    double b = -9, c = -9, a = -9;
    QCOMPARE(ComputeBarycentric(p, kStencilA, kStencilB, kStencilC, b, c, a), inside);
    QVERIFY2(StencilNear(a, wa) && StencilNear(b, wb) && StencilNear(c, wc),
             qPrintable(QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(c)));
    // The weights rebuild the projection of P.
    const DVector3D q = kStencilA * a + kStencilB * b + kStencilC * c;
    QVERIFY(StencilNear(q.x, p.x) && StencilNear(q.y, p.y));
}

void TestSurfaceStencils::clamped_data()
{
    QTest::addColumn<DVector3D>("p");
    QTest::addColumn<double>("wa");
    QTest::addColumn<double>("wb");
    QTest::addColumn<double>("wc");
    QTest::addColumn<double>("distance");
    // Beside the middle of edge b-c.
    QTest::newRow("beside bc") << DVector3D(1.5, 1.5, 0) << 0.0 << 0.5 << 0.5 << 0.5;
    QTest::newRow("inside, off the plane") << DVector3D(0.5, 0.5, 2) << 0.5 << 0.25 << 0.25 << 4.0;
    // wb < 0: onto edge a-c by wa / (wa + wc), which is not the foot of the
    // perpendicular (0, 1, 0).
    QTest::newRow("beside ac") << DVector3D(-1, 1, 0) << 2.0 / 3 << 0.0 << 1.0 / 3 << 10.0 / 9;
    // wc < 0: onto edge a-b by wa / (wa + wb).
    QTest::newRow("beside ab") << DVector3D(1, -1, 0) << 2.0 / 3 << 1.0 / 3 << 0.0 << 10.0 / 9;
    // Past vertex b: wa < 0 and wc < 0; wa decides, and t = wb / (wb + wc)
    // is limited to 1, giving the vertex b.
    QTest::newRow("past b, wa first") << DVector3D(4, -1, 0) << 0.0 << 1.0 << 0.0 << 5.0;
    // Past a: wb and wc both negative, wa > 1; wb decides (wa / (wa + wc)
    // above 1 is limited to 1).
    QTest::newRow("past a, wb first") << DVector3D(-1, -1, 0) << 1.0 << 0.0 << 0.0 << 2.0;
}

void TestSurfaceStencils::clamped()
{
    QFETCH(DVector3D, p);
    QFETCH(double, wa);
    QFETCH(double, wb);
    QFETCH(double, wc);
    QFETCH(double, distance);
    double b = 0, c = 0, a = 0;
    const double d2 = ClosestPointOnTriangle(p, kStencilA, kStencilB, kStencilC, b, c, a);
    QVERIFY2(StencilNear(a, wa) && StencilNear(b, wb) && StencilNear(c, wc),
             qPrintable(QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(c)));
    QVERIFY2(StencilNear(d2, distance), qPrintable(QString::number(d2)));
}

void TestSurfaceStencils::degenerateTriangleGivesZeroWeights()
{
    // Three points on one line: no area, so |D| is zero.
    double b = 5, c = 5, a = 5;
    QVERIFY(!ComputeBarycentric(DVector3D(1, 0, 0), DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0), b,
                                c, a));
    QCOMPARE(a, 0.0);
    QCOMPARE(b, 0.0);
    QCOMPARE(c, 0.0);
    // A tiny but true triangle (|D| about 1e-16) is degenerate as well.
    QVERIFY(!ComputeBarycentric(DVector3D(0, 0, 0), DVector3D(0, 0, 0), DVector3D(1e-4, 0, 0),
                                DVector3D(0, 1e-4, 0), b, c, a));
}

void TestSurfaceStencils::nearestPoints_data()
{
    QTest::addColumn<QVector<DVector3D>>("points");
    QTest::addColumn<DVector3D>("sample");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QVector<qint64>>("indices");
    QTest::addColumn<QVector<double>>("weights");
    QTest::newRow("distances 1 and 3")
        << QVector<DVector3D>{DVector3D(3, 0, 0), DVector3D(0, 1, 0)} << DVector3D(0, 0, 0) << false
        << QVector<qint64>{1, 0} << QVector<double>{0.75, 0.25};
    QTest::newRow("within 1e-6 of a node")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0)}
        << DVector3D(1 + 5e-7, 0, 0) << true << QVector<qint64>{1} << QVector<double>{1.0};
    QTest::newRow("just beyond 1e-6")
        << QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(1, 0, 0)} << DVector3D(1, 2e-6, 0) << false
        << QVector<qint64>{1, 0} << QVector<double>{1.0 / 2e-6 / (1.0 / 2e-6 + 1.0), 1.0 / (1.0 / 2e-6 + 1.0)};
    QTest::newRow("a point that is not a number is never taken")
        << QVector<DVector3D>{DVector3D(std::numeric_limits<double>::quiet_NaN(), 0, 0), DVector3D(3, 0, 0),
                              DVector3D(0, 1, 0)}
        << DVector3D(0, 0, 0) << false << QVector<qint64>{2, 1} << QVector<double>{0.75, 0.25};
    // Only the four nearest of six count.
    QTest::newRow("four of six")
        << QVector<DVector3D>{DVector3D(10, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 2, 0), DVector3D(0, 0, 4),
                              DVector3D(9, 9, 9), DVector3D(-8, 0, 0)}
        << DVector3D(0, 0, 0) << false << QVector<qint64>{1, 2, 3, 5}
        << QVector<double>{8.0 / 15, 4.0 / 15, 2.0 / 15, 1.0 / 15};
}

void TestSurfaceStencils::nearestPoints()
{
    QFETCH(QVector<DVector3D>, points);
    QFETCH(DVector3D, sample);
    QFETCH(bool, exact);
    QFETCH(QVector<qint64>, indices);
    QFETCH(QVector<double>, weights);
    const QVector<SSourceTriangle> none;
    const SSampleStencils stencils = CSurfaceStencilBuilder(points, none).Build({sample});
    QCOMPARE(stencils.triangles.size(), 1);
    QVERIFY(!stencils.triangles[0].found);
    QCOMPARE(stencils.exact[0], exact);
    const QVector<SPointWeight> &stencil = stencils.points[0];
    QCOMPARE(stencil.size(), indices.size());
    for (int i = 0; i < stencil.size(); ++i) {
        QCOMPARE(stencil[i].point, indices[i]);
        QVERIFY2(std::fabs(stencil[i].weight - weights[i]) <= 1e-12, qPrintable(QString::number(stencil[i].weight)));
    }
}

void TestSurfaceStencils::samplesOnAPatchFindTheirTriangle()
{
    const QVector<DVector3D> points = SquarePoints();
    const QVector<SSourceTriangle> triangles = SquareTriangles();
    const SSampleStencils stencils = CSurfaceStencilBuilder(points, triangles)
                                         .Build({DVector3D(0.75, 0.25, 0), DVector3D(0.25, 0.75, 0),
                                                 DVector3D(0.8, 0.1, 0)});
    QCOMPARE(stencils.triangles[0].triangle, qint64(0));
    QCOMPARE(stencils.triangles[1].triangle, qint64(1));
    QCOMPARE(stencils.triangles[2].triangle, qint64(0));
    for (const TriangleStencil &stencil : stencils.triangles) {
        QVERIFY(stencil.found);
        QVERIFY(StencilNear(stencil.wa + stencil.wb + stencil.wc, 1.0));
    }
    // (0.25, 0.75) in a (0,0), c (1,1), d (0,1): wb for c is 0.25, wc for d 0.5.
    QVERIFY(StencilNear(stencils.triangles[1].wb, 0.25));
    QVERIFY(StencilNear(stencils.triangles[1].wc, 0.5));
    QVERIFY(stencils.points[0].isEmpty());
}

// The sample after one inside triangle 0 steps past its edge: the nearest
// triangle is still triangle 0, not the far one.
void TestSurfaceStencils::sampleBesideThePatchTakesTheNearestTriangle()
{
    const QVector<DVector3D> points{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0),
                                    DVector3D(10, 0, 0), DVector3D(11, 0, 0), DVector3D(10, 1, 0)};
    const QVector<SSourceTriangle> triangles{SSourceTriangle{0, 1, 2, -1}, SSourceTriangle{3, 4, 5, -1}};
    const SSampleStencils stencils =
        CSurfaceStencilBuilder(points, triangles).Build({DVector3D(0.2, 0.2, 0), DVector3D(-0.5, 0.2, 0)});
    QCOMPARE(stencils.triangles[1].triangle, qint64(0));
    QVERIFY(stencils.triangles[1].found);
    QVERIFY(StencilNear(stencils.triangles[1].wb, 0.0));
    QVERIFY(StencilNear(stencils.triangles[1].wc, 0.2 / 1.5));
    QVERIFY(StencilNear(stencils.triangles[1].wa, 1.3 / 1.5));
}

void TestSurfaceStencils::degenerateTriangleNeverWinsTheNearestSearch()
{
    // Triangle 0 has no area and lies far away; its zero weights would put
    // it at the origin, right beside the sample.
    const QVector<DVector3D> points{DVector3D(5, 5, 5), DVector3D(6, 6, 6), DVector3D(7, 7, 7),
                                    DVector3D(10, 0, 0), DVector3D(11, 0, 0), DVector3D(10, 1, 0)};
    const QVector<SSourceTriangle> triangles{SSourceTriangle{0, 1, 2, -1}, SSourceTriangle{3, 4, 5, -1}};
    const SSampleStencils stencils = CSurfaceStencilBuilder(points, triangles).Build({DVector3D(0.1, 0, 0)});
    QCOMPARE(stencils.triangles[0].triangle, qint64(1));
    QVERIFY(StencilNear(stencils.triangles[0].wa, 1.0));

    // Only degenerate triangles: no triangle, the nearest points instead.
    const QVector<SSourceTriangle> flat{SSourceTriangle{0, 1, 2, -1}};
    const SSampleStencils fallback = CSurfaceStencilBuilder(points, flat).Build({DVector3D(0.1, 0, 0)});
    QVERIFY(!fallback.triangles[0].found);
    QCOMPARE(fallback.points[0].size(), 4);
}

void TestSurfaceStencils::lowestIndexWinsATie()
{
    // Below the square all three clamp to a squared distance of 1.0625.
    const QVector<DVector3D> points = SquarePoints();
    const QVector<SSourceTriangle> triangles{SSourceTriangle{0, 1, 2, -1}, SSourceTriangle{0, 1, 2, -1},
                                             SSourceTriangle{0, 1, 3, -1}};
    const SSampleStencils stencils = CSurfaceStencilBuilder(points, triangles).Build({DVector3D(0.5, -1, 0)});
    QCOMPARE(stencils.triangles[0].triangle, qint64(0));
    QVERIFY(StencilNear(stencils.triangles[0].wa, 0.25));

    // Inside triangles 1 and 2: the first in index order holds it.
    const QVector<SSourceTriangle> overlapping{SSourceTriangle{1, 2, 3, -1}, SSourceTriangle{0, 1, 3, -1},
                                               SSourceTriangle{0, 1, 2, -1}};
    const SSampleStencils inside = CSurfaceStencilBuilder(points, overlapping).Build({DVector3D(0.6, 0.05, 0)});
    QCOMPARE(inside.triangles[0].triangle, qint64(1));
}

void TestSurfaceStencils::trianglesWithIndicesOutsideAreSkipped()
{
    const QVector<DVector3D> points = SquarePoints();
    const QVector<SSourceTriangle> triangles{SSourceTriangle{0, 1, 9, -1}, SSourceTriangle{-1, 1, 2, -1},
                                             SSourceTriangle{0, 2, 3, -1}};
    const SSampleStencils stencils = CSurfaceStencilBuilder(points, triangles).Build({DVector3D(0.9, 0.1, 0)});
    QCOMPARE(stencils.triangles[0].triangle, qint64(2));
}

void TestSurfaceStencils::sameAsAPlainScan_data()
{
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<int>("triangleCount");
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("points only") << 500 << 0 << 3u;
    QTest::newRow("fewer points than four") << 3 << 0 << 4u;
    QTest::newRow("a wavy sheet") << 400 << 700 << 5u;
    QTest::newRow("scattered triangles") << 300 << 90 << 6u;
}

// Random surfaces and samples, some on nodes, some off the surface: the
// builder's prepared triangles and its point tree change nothing.
void TestSurfaceStencils::sameAsAPlainScan()
{
    QFETCH(int, pointCount);
    QFETCH(int, triangleCount);
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QVector<DVector3D> points;
    for (int k = 0; k < pointCount; ++k) {
        const double x = unit(random) * 4.0, y = unit(random) * 4.0;
        points << DVector3D(x, y, 0.3 * std::sin(x) * std::cos(y) + 0.05 * unit(random));
    }
    QVector<SSourceTriangle> triangles;
    std::uniform_int_distribution<qint64> pick(0, pointCount - 1);
    for (int j = 0; j < triangleCount; ++j)
        triangles << SSourceTriangle{pick(random), pick(random), pick(random), -1};
    if (triangleCount > 0)
        triangles << SSourceTriangle{0, 0, 1, -1} << SSourceTriangle{0, 1, pointCount, -1};
    QVector<DVector3D> samples;
    for (int i = 0; i < 60; ++i) {
        const double s = double(i) / 59.0;
        samples << DVector3D(-0.5 + 5.0 * s, 0.2 + 3.0 * s, (i % 3 - 1) * 0.4);
    }
    samples << points.first() << points.last();

    const SSampleStencils built = CSurfaceStencilBuilder(points, triangles).Build(samples);
    const SSampleStencils plain = PlainStencils(points, triangles, samples);
    const QString difference = StencilDifference(built, plain);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSurfaceStencils::sameAsAPlainScanAlongALine_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<DVector3D>("point1");
    QTest::addColumn<DVector3D>("point2");
    QTest::addColumn<int>("count");
    // Past both ends of the patch: the samples there clamp, with ties
    // between the triangles around a corner.
    QTest::newRow("plane, across") << "plane" << DVector3D(-0.2, 0.1, 0.05) << DVector3D(1.2, 0.93, 0.05) << 700;
    QTest::newRow("plane, along the diagonal edges") << "plane" << DVector3D(0, 0, 0) << DVector3D(1, 1, 0) << 333;
    QTest::newRow("plane, along a grid line") << "plane" << DVector3D(-0.1, 0.5, 0) << DVector3D(1.1, 0.5, 0) << 401;
    QTest::newRow("plane, along the boundary") << "plane" << DVector3D(0, 0, 0) << DVector3D(1, 0, 0) << 97;
    QTest::newRow("plane, through it upright") << "plane" << DVector3D(0.33, 0.41, -1) << DVector3D(0.33, 0.41, 1)
                                               << 50;
    QTest::newRow("plane, beside every triangle")
        << "plane" << DVector3D(-0.5, -0.3, 0) << DVector3D(1.5, -0.2, 0.3) << 300;
    QTest::newRow("plane, far above") << "plane" << DVector3D(0.1, 0.2, 40) << DVector3D(0.8, 0.7, 60) << 200;
    QTest::newRow("plane, one sample") << "plane" << DVector3D(0.3, 0.6, 0) << DVector3D(0.9, 0.1, 0) << 1;
    QTest::newRow("plane, two samples") << "plane" << DVector3D(0.3, 0.6, 0) << DVector3D(1.9, 0.1, 0) << 2;
    QTest::newRow("plane, both ends at one point") << "plane" << DVector3D(0.4, 0.4, 0) << DVector3D(0.4, 0.4, 0)
                                                   << 20;
    // Along the bottom edge, just where its weight meets the tolerance of
    // -1e-6: whether a sample is inside is down to rounding.
    QTest::newRow("plane, beside the bottom edge at the tolerance")
        << "plane" << DVector3D(0.01, -1e-6 / 16, 0) << DVector3D(0.99, -1e-6 / 16, 0) << 3000;
    QTest::newRow("wavy, across above and below")
        << "wavy" << DVector3D(0.05, 0.02, 0.5) << DVector3D(0.93, 0.97, -0.4) << 2000;
    QTest::newRow("wavy, on and off the edge")
        << "wavy" << DVector3D(-0.3, 0.2, 0) << DVector3D(1.3, 0.25, 0) << 900;
    QTest::newRow("folded, across") << "folded" << DVector3D(0.02, 0.03, 0.1) << DVector3D(0.97, 0.9, 0.6) << 800;
    QTest::newRow("folded, beyond") << "folded" << DVector3D(-0.4, 0.5, 0.2) << DVector3D(1.6, 0.45, 0.2) << 500;
    QTest::newRow("degenerate triangles") << "degenerate" << DVector3D(-0.1, 0.05, 0) << DVector3D(1.1, 0.95, 0)
                                          << 600;
    QTest::newRow("slivers, across") << "slivers" << DVector3D(0.02, -0.05, 0) << DVector3D(0.9, 1.05, 0) << 3000;
    QTest::newRow("slivers, along one") << "slivers" << DVector3D(0, 0.025, 0) << DVector3D(1, 0.026, 0) << 1000;
    QTest::newRow("far from the origin")
        << "far away" << DVector3D(1e6 - 0.1, -3e5 + 0.2, 2e4) << DVector3D(1e6 + 1.1, -3e5 + 0.7, 2e4 + 0.1)
        << 1500;
}

// Samples on a straight line, laid out as the filter lays them out: the
// runs worked out along the line and the tree of the nearest search give
// the scan's stencils to the last bit.
void TestSurfaceStencils::sameAsAPlainScanAlongALine()
{
    QFETCH(QString, surface);
    QFETCH(DVector3D, point1);
    QFETCH(DVector3D, point2);
    QFETCH(int, count);
    QVector<DVector3D> points;
    QVector<SSourceTriangle> triangles;
    MakeStencilSurface(surface, points, triangles);
    QVERIFY(!triangles.isEmpty());
    const QVector<DVector3D> samples = StencilLine(point1, point2, count);
    const SSampleStencils built = CSurfaceStencilBuilder(points, triangles).Build(samples);
    const SSampleStencils plain = PlainStencils(points, triangles, samples);
    const QString difference = StencilDifference(built, plain);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSurfaceStencils::sameOnOneThreadAndOnMany_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<DVector3D>("point1");
    QTest::addColumn<DVector3D>("point2");
    QTest::addColumn<int>("threads");
    struct SLine
    {
        const char *name;
        const char *surface;
        DVector3D point1, point2;
    };
    // Overlapping sheets in an order unlike the line's (a sample's lowest
    // holding triangle and the one a single thread meets first lie in
    // different parts of the triangles), misses that need the nearest
    // search, and a surface with unusable triangles.
    const SLine lines[] = {
        {"folded, across", "folded", DVector3D(0.02, 0.03, 0.1), DVector3D(0.97, 0.9, 0.6)},
        {"folded, beyond", "folded", DVector3D(-0.4, 0.5, 0.2), DVector3D(1.6, 0.45, 0.2)},
        {"wavy, on and off the edge", "wavy", DVector3D(-0.3, 0.2, 0), DVector3D(1.3, 0.25, 0)},
        {"plane, beside every triangle", "plane", DVector3D(-0.5, -0.3, 0), DVector3D(1.5, -0.2, 0.3)},
        {"degenerate triangles", "degenerate", DVector3D(-0.1, 0.05, 0), DVector3D(1.1, 0.95, 0)},
        // The plane's points without its triangles: nearest points only.
        {"points only", "plane points", DVector3D(-0.3, 0.1, 0.2), DVector3D(1.2, 0.8, -0.1)},
    };
    for (const SLine &line : lines) {
        for (int threads : {2, 7})
            QTest::addRow("%s, %d threads", line.name, threads)
                << QString::fromLatin1(line.surface) << line.point1 << line.point2 << threads;
    }
}

// The triangle search, the nearest searches and the nearest search's tree
// run on the pool: the stencils on many threads are those on one, to the
// last bit.
void TestSurfaceStencils::sameOnOneThreadAndOnMany()
{
    QFETCH(QString, surface);
    QFETCH(DVector3D, point1);
    QFETCH(DVector3D, point2);
    QFETCH(int, threads);
    QVector<DVector3D> points;
    QVector<SSourceTriangle> triangles;
    const bool pointsOnly = surface == QLatin1String("plane points");
    MakeStencilSurface(pointsOnly ? QStringLiteral("plane") : surface, points, triangles);
    if (pointsOnly)
        triangles.clear();
    const QVector<DVector3D> samples = StencilLine(point1, point2, 900);
    SSampleStencils single;
    {
        const CStencilPoolSize pool(1);
        single = CSurfaceStencilBuilder(points, triangles).Build(samples);
    }
    const CStencilPoolSize pool(threads);
    const SSampleStencils many = CSurfaceStencilBuilder(points, triangles).Build(samples);
    const QString difference = StencilDifference(many, single);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Every sample has a stencil: the comparison was not of empty ones.
    for (int i = 0; i < many.triangles.size(); ++i)
        QVERIFY(many.triangles.at(i).found || !many.points.at(i).isEmpty());
}

// Triangles 0 and 1 overlap; the first sample lies in triangle 1 only, the
// second in both: it stays with triangle 1, the previous sample's.
void TestSurfaceStencils::previousTriangleKeepsASampleALowerOneAlsoHolds()
{
    const QVector<DVector3D> points{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0),
                                    DVector3D(-1, 0, 0)};
    const QVector<SSourceTriangle> triangles{SSourceTriangle{0, 1, 2, -1}, SSourceTriangle{3, 1, 2, -1}};
    const SSampleStencils stencils =
        CSurfaceStencilBuilder(points, triangles).Build({DVector3D(-0.2, 0.1, 0), DVector3D(0.2, 0.1, 0),
                                                         DVector3D(0.3, 0.1, 0)});
    QCOMPARE(stencils.triangles[0].triangle, qint64(1));
    QCOMPARE(stencils.triangles[1].triangle, qint64(1));
    QCOMPARE(stencils.triangles[2].triangle, qint64(1));
    // Alone, the second sample takes the lowest index.
    QCOMPARE(CSurfaceStencilBuilder(points, triangles).Build({DVector3D(0.2, 0.1, 0)}).triangles[0].triangle,
             qint64(0));
}

// What one line needed of the surface is not kept for the next: a builder
// used twice gives what a new one gives.
void TestSurfaceStencils::secondBuildIsLikeAFirst()
{
    QVector<DVector3D> points;
    QVector<SSourceTriangle> triangles;
    MakeStencilSurface(QStringLiteral("plane"), points, triangles);
    const QVector<DVector3D> first = StencilLine(DVector3D(0.2, 0.3, 0), DVector3D(1.05, 0.4, 0), 100);
    const QVector<DVector3D> second = StencilLine(DVector3D(1.5, -0.5, 0), DVector3D(1.6, 1.5, 0), 100);
    const CSurfaceStencilBuilder builder(points, triangles);
    builder.Build(first);
    const QString difference =
        StencilDifference(builder.Build(second), CSurfaceStencilBuilder(points, triangles).Build(second));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSurfaceStencils::nearestPointsSameAsASort_data()
{
    QTest::addColumn<QString>("cloud");
    QTest::newRow("scattered in a box") << "box";
    QTest::newRow("flat") << "flat";
    QTest::newRow("on a line") << "line";
    // Every point three times and on a lattice: ties everywhere, which go
    // to the lower index.
    QTest::newRow("repeated lattice") << "lattice";
    QTest::newRow("a dense cluster and a few far away") << "cluster";
    QTest::newRow("one point") << "one";
    QTest::newRow("a point at infinity") << "infinite";
}

// Without triangles, every sample's nearest points (inside the cloud, on its
// points, far outside) are those of sorting all points by distance, then
// index.
void TestSurfaceStencils::nearestPointsSameAsASort()
{
    QFETCH(QString, cloud);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QVector<DVector3D> points;
    if (cloud == QLatin1String("box")) {
        for (int k = 0; k < 3000; ++k)
            points << DVector3D(unit(random), 2 * unit(random), 0.5 * unit(random));
    } else if (cloud == QLatin1String("flat")) {
        for (int k = 0; k < 3000; ++k)
            points << DVector3D(unit(random), unit(random), 0.25);
    } else if (cloud == QLatin1String("line")) {
        for (int k = 0; k < 500; ++k)
            points << DVector3D(3 * unit(random), 1, -2);
    } else if (cloud == QLatin1String("lattice")) {
        for (int copy = 0; copy < 3; ++copy)
            for (int k = 0; k < 343; ++k)
                points << DVector3D(0.1 * (k % 7), 0.1 * (k / 7 % 7), 0.1 * (k / 49));
    } else if (cloud == QLatin1String("cluster")) {
        for (int k = 0; k < 2000; ++k)
            points << DVector3D(1e-4 * unit(random), 1e-4 * unit(random), 1e-4 * unit(random));
        points << DVector3D(50, 0, 0) << DVector3D(0, -40, 3) << DVector3D(7, 7, 7);
    } else if (cloud == QLatin1String("one")) {
        points << DVector3D(0.5, 0.5, 0.5);
    } else if (cloud == QLatin1String("infinite")) {
        for (int k = 0; k < 300; ++k)
            points << DVector3D(unit(random), unit(random), unit(random));
        points[50].x = std::numeric_limits<double>::infinity();
    }
    QVector<DVector3D> samples;
    for (int i = 0; i < 150; ++i)
        samples << DVector3D(-1 + 4 * unit(random), -1 + 4 * unit(random), -1 + 2 * unit(random));
    for (int i = 0; i < points.size(); i += std::max(1, points.size() / 40))
        samples << points.at(i) << points.at(i) + DVector3D(0.05, 0, 0);
    samples << DVector3D(1e3, -1e3, 1e3) << DVector3D(0.3, 0.2, 0.1);
    const QVector<SSourceTriangle> none;
    const SSampleStencils built = CSurfaceStencilBuilder(points, none).Build(samples);
    const SSampleStencils plain = PlainStencils(points, none, samples);
    const QString difference = StencilDifference(built, plain);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestSurfaceStencils)
#include "tst_surfacestencils.moc"
