// Block face edges: their points, normals and inward vectors, polyline
// lookup and whether faces of two blocks continue each other.

#include "core/services/preferences.h"
#include "grid/structuredblock.h"

#include "gridtestutil.h"

#include <QtTest>

#include <cmath>

namespace {

const double kDefaultLimit = 0.5235987755982988;

// Block A: x 0..4, y 0..3, z 0..2 on a unit lattice.
std::unique_ptr<CGridDoublePrecision> BlockA()
{
    return MakeBlock(IVector3D(5, 4, 3), Lattice(1.0));
}

// Block B beyond x = 4. shape 0: abutting, same y; 1: y from 1 to 2 only;
// 2: y shifted to 2..5; 3: its k-low face rises at 45 degrees; 4: far away.
std::unique_ptr<CGridDoublePrecision> BlockB(int shape)
{
    const qint64 nj = shape == 1 ? 2 : 4;
    return MakeBlock(IVector3D(5, nj, 3), [shape](qint64 i, qint64 j, qint64 k) {
        const double s = double(i - 1);
        const double h = double(k - 1);
        const double y = shape == 1 ? double(j) : (shape == 2 ? double(j + 1) : double(j - 1));
        if (shape == 3)
            return DVector3D(4.0 + s - 0.5 * h, y, s + 0.5 * h);
        if (shape == 4)
            return DVector3D(40.0 + s, y, h);
        return DVector3D(4.0 + s, y, h);
    });
}

void SetAngleLimit(double limit)
{
    CPreferences::Instance()->SetDouble(QStringLiteral("Data.AngleLimit"), limit, kDefaultLimit);
}

} // namespace

class TestFaceEdges : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetAngleLimit(kDefaultLimit); }

    void edgeData()
    {
        // A warped k-low face: z = 0.1 * i * i * j.
        auto grid = MakeBlock(IVector3D(5, 4, 3), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(i, j, double(k - 1) + 0.1 * double(i * i * j));
        });
        // Face 4 (k low), edge 0: runs along i at j = 1.
        const QVector<DVector3D> &points = *grid->GetFaceEdgePoints(4, 0);
        const QVector<DVector3D> &normals = *grid->GetFaceEdgeNormals(4, 0);
        const QVector<DVector3D> &inward = *grid->GetFaceEdgeInwardVectors(4, 0);
        QCOMPARE(points.size(), 5);
        QCOMPARE(normals.size(), 5);
        QCOMPARE(inward.size(), 5);
        for (int t = 0; t < 5; ++t) {
            const qint64 i = t + 1;
            QCOMPARE(points[t], grid->GetPoint(IVector3D(i, 1, 1)));
            QCOMPARE(inward[t], grid->GetPoint(IVector3D(i, 2, 1)) - grid->GetPoint(IVector3D(i, 1, 1)));
            QVERIFY(qAbs(normals[t].Length() - 1.0) < 1e-6);
        }
        // The last point has no cell after it and takes the one before.
        QCOMPARE(normals[4], normals[3]);
        QVERIFY(!(normals[3] == normals[2]));
        QCOMPARE(*grid->GetFaceEdgeBoxMin(4, 0), DVector3D(1, 1, 0.1));
        QCOMPARE(*grid->GetFaceEdgeBoxMax(4, 0), DVector3D(5, 1, 2.5));

        // Edge 2 of the same face lies at the last j and looks back.
        QCOMPARE(grid->GetFaceEdgeInwardVectors(4, 2)->at(0), grid->GetPoint(IVector3D(1, 3, 1)) - grid->GetPoint(IVector3D(1, 4, 1)));

        // Built once: a moved point shows only after the flags are cleared.
        grid->SetPoint(0, DVector3D(-7, 1, 0));
        QCOMPARE(grid->GetFaceEdgePoints(4, 0)->at(0), DVector3D(1, 1, 0.1));
        grid->ClearFaceFlags();
        QCOMPARE(grid->GetFaceEdgePoints(4, 0)->at(0), DVector3D(-7, 1, 0));
        QCOMPARE(grid->GetFaceEdgeBoxMin(4, 0)->x, -7.0);

        QVERIFY(!grid->GetFaceEdgePoints(6, 0));
        QVERIFY(!grid->GetFaceEdgeNormals(0, 4));
    }

    // A grid's edges are kept only once asked for: clearing before that is
    // harmless, and an edge handed out stays where it is while the others
    // are built.
    void edgesAskedForLate()
    {
        auto grid = BlockA();
        grid->ClearFaceFlags();
        const QVector<DVector3D> *first = grid->GetFaceEdgePoints(4, 0);
        QVERIFY(first);
        QCOMPARE(first->size(), 5);
        QCOMPARE(first->at(4), grid->GetPoint(IVector3D(5, 1, 1)));
        for (int face = 0; face < 6; ++face) {
            for (qint64 edge = 0; edge < 4; ++edge)
                QVERIFY(grid->GetFaceEdgePoints(face, edge));
        }
        QCOMPARE(grid->GetFaceEdgePoints(4, 0), first);
        QCOMPARE(first->at(4), grid->GetPoint(IVector3D(5, 1, 1)));
    }

    void boxesOverlap_data()
    {
        QTest::addColumn<DVector3D>("otherMin");
        QTest::addColumn<DVector3D>("otherMax");
        QTest::addColumn<bool>("overlap");
        // Face 0 edge 1 of block A: x = 0, y = 0, z 0..2.
        QTest::newRow("same") << DVector3D(0, 0, 0) << DVector3D(0, 0, 2) << true;
        QTest::newRow("touching within 1e-9") << DVector3D(-1, 0, 2 + 5e-10) << DVector3D(0, 0, 3) << true;
        QTest::newRow("gap of 1e-8") << DVector3D(-1, 0, 2 + 1e-8) << DVector3D(0, 0, 3) << false;
        QTest::newRow("apart in y") << DVector3D(0, 1, 0) << DVector3D(0, 2, 2) << false;
    }

    void boxesOverlap()
    {
        auto grid = BlockA();
        QCOMPARE(*grid->GetFaceEdgeBoxMax(0, 1), DVector3D(0, 0, 2));
        QFETCH(DVector3D, otherMin);
        QFETCH(DVector3D, otherMax);
        QTEST(grid->FaceEdgeBoxesOverlap(0, 1, otherMin, otherMax), "overlap");
    }

    void polylineIndex_data()
    {
        QTest::addColumn<QVector<DVector3D>>("polyline");
        QTest::addColumn<DVector3D>("point");
        QTest::addColumn<qint64>("index");
        const QVector<DVector3D> line = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 2, 0),
                                         DVector3D(3, 2, 0)};
        QTest::newRow("first vertex") << line << DVector3D(0, 0, 0) << qint64(0);
        QTest::newRow("midpoint of segment 2") << line << DVector3D(2, 2, 0) << qint64(2);
        QTest::newRow("inside segment 1") << line << DVector3D(1, 0.5, 0) << qint64(1);
        QTest::newRow("inner vertex ends the segment before") << line << DVector3D(1, 2, 0) << qint64(1);
        QTest::newRow("last vertex ends the last segment") << line << DVector3D(3, 2, 0) << qint64(2);
        QTest::newRow("1e-6 off") << line << DVector3D(2, 2 + 1e-6, 0) << qint64(-1);
        QTest::newRow("beyond the end") << line << DVector3D(3.5, 2, 0) << qint64(-1);
        QTest::newRow("one-point polyline") << QVector<DVector3D>{DVector3D(1, 2, 3)} << DVector3D(1, 2, 3)
                                            << qint64(0);
        QTest::newRow("empty polyline") << QVector<DVector3D>() << DVector3D(1, 2, 3) << qint64(-1);
    }

    void polylineIndex()
    {
        CGridDoublePrecision grid;
        QFETCH(DVector3D, point);
        QFETCH(QVector<DVector3D>, polyline);
        QTEST(grid.FindPolylineIndex(point, polyline), "index");
    }

    void facesMatch_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("match");
        QTest::newRow("abutting, coplanar") << 0 << kDefaultLimit << true;
        QTest::newRow("other edge shorter") << 1 << kDefaultLimit << true;
        QTest::newRow("partial overlap") << 2 << kDefaultLimit << true;
        QTest::newRow("45 degrees at pi/6") << 3 << kDefaultLimit << false;
        QTest::newRow("45 degrees at pi/4") << 3 << M_PI / 4 << true;
        QTest::newRow("45 degrees at pi/3") << 3 << M_PI / 3 << true;
        QTest::newRow("far apart") << 4 << kDefaultLimit << false;
    }

    void facesMatch()
    {
        QFETCH(int, shape);
        QFETCH(double, limit);
        SetAngleLimit(limit);
        auto a = BlockA();
        auto b = BlockB(shape);
        // A's k-low face along its last i, B's along its first i.
        // Matching is symmetric.
        QTEST(a->FaceEdgesMatch(4, 3, b.get(), 4, 1), "match");
        QTEST(b->FaceEdgesMatch(4, 1, a.get(), 4, 3), "match");
    }

    void faceDoesNotMatchItself()
    {
        auto a = BlockA();
        auto copy = BlockA();
        // Same edge, same side: the inward vectors agree.
        QVERIFY(!a->FaceEdgesMatch(4, 3, copy.get(), 4, 3));
        QVERIFY(!a->FaceEdgesMatch(4, 3, nullptr, 4, 1));
    }

    // Normals of parallel single-precision faces give |cos| slightly above 1.
    void nearlyParallelSinglePrecisionFaces()
    {
        auto tilt = [](double x0) {
            auto g = std::make_unique<CGridSinglePrecision>();
            g->Init(QStringLiteral("s"), 1, IVector3D(4, 3, 2), IVector3D(1, 1, 1), true);
            g->AllocateCoordinates(24);
            for (qint64 n = 0; n < 24; ++n) {
                const IVector3D p = g->GetIJK(n);
                const double s = x0 + 0.1 * double(p.x - 1);
                g->SetPoint(n, DVector3D(s, 0.3 * double(p.y), 0.7 * s + 0.3 * double(p.y) + double(p.z - 1)));
            }
            return g;
        };
        auto a = tilt(0.0);
        auto b = tilt(0.3);
        QVERIFY(a->FaceEdgesMatch(4, 3, b.get(), 4, 1));
    }
};

QTEST_GUILESS_MAIN(TestFaceEdges)
#include "tst_faceedges.moc"
