// The point drawables and the unit spheres: placing a point, uploading it,
// replacing a cloud's points with and without a mask.

#include "doubles/barekinds.h"

#include "drawables/pointdrawable.h"
#include "view/recordinggl.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace
{
qint64 PickItemCount(const SGLPickNode *node)
{
    if (!node)
        return 0;
    return node->items.size() + PickItemCount(node->below) + PickItemCount(node->on) + PickItemCount(node->above);
}

const CGLItem *FirstItem(const SGLPickNode *node)
{
    if (!node)
        return nullptr;
    if (!node->items.isEmpty())
        return node->items.first();
    for (const SGLPickNode *child : {node->below, node->on, node->above}) {
        if (const CGLItem *item = FirstItem(child))
            return item;
    }
    return nullptr;
}
} // namespace

class TestPointDrawable : public QObject
{
    Q_OBJECT

private slots:
    void sphereSizes_data();
    void sphereSizes();
    void spheresAreBuiltOnce();
    void setPointTwiceLeavesOnePickPoint();
    void uploadPointSendsPointAndNormal();
    void maskedPointsKeepMarkedOnes_data();
    void maskedPointsKeepMarkedOnes();
    void setPointsReplacesAndInvalidates();
    void identityLeavesBoxUntouched_data();
    void identityLeavesBoxUntouched();
};

void TestPointDrawable::sphereSizes_data()
{
    QTest::addColumn<bool>("fine");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("indices");
    QTest::newRow("fine") << true << 425 << 2304;
    QTest::newRow("coarse") << false << 91 << 432;
}

void TestPointDrawable::sphereSizes()
{
    QFETCH(bool, fine);
    QFETCH(int, vertices);
    QFETCH(int, indices);
    const SUnitSphereMesh &mesh = GetUnitSphereMesh(fine);
    QCOMPARE(mesh.vertexCount, vertices);
    QCOMPARE(mesh.vertices.size(), 6 * vertices);
    QCOMPARE(mesh.indices.size(), indices);
    for (uint index : mesh.indices)
        QVERIFY(index < uint(vertices));
    for (int v = 0; v < vertices; ++v) {
        const float *p = mesh.vertices.constData() + 6 * v;
        // On the unit sphere, the normal repeating the position.
        QVERIFY(std::abs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0f) < 1e-5f);
        QCOMPARE(p[3], p[0]);
        QCOMPARE(p[4], p[1]);
        QCOMPARE(p[5], p[2]);
    }
    // Row 0 is the south pole (y = -1), the last row the north pole.
    QVERIFY(std::abs(mesh.vertices[1] + 1.0f) < 1e-6f);
    QVERIFY(std::abs(mesh.vertices[6 * (vertices - 1) + 1] - 1.0f) < 1e-6f);
    // The first band's first triangle: (0, n, n + 1) with n columns a row.
    const uint n = uint(fine ? 25 : 13);
    QCOMPARE(mesh.indices.mid(0, 6), QVector<uint>({0, n, n + 1, 0, n + 1, 1}));
}

void TestPointDrawable::spheresAreBuiltOnce()
{
    const SUnitSphereMesh &fine = GetUnitSphereMesh(true);
    const float *data = fine.vertices.constData();
    QCOMPARE(&GetUnitSphereMesh(true), &fine);
    QCOMPARE(GetUnitSphereMesh(true).vertices.constData(), data);
    QVERIFY(&GetUnitSphereMesh(false) != &fine);
}

void TestPointDrawable::setPointTwiceLeavesOnePickPoint()
{
    CBare<CPointDrawable> point;
    point.SetPoint(DVector3D(1, 2, 3));
    const DVector3D there(-4, 0.5, 1e6);
    point.SetPoint(there);
    QCOMPARE(PickItemCount(point.GetPickTree()), qint64(1));
    QVERIFY(point.IsPointChanged());
    QCOMPARE(point.GetPoint(), there);
    const DVector3D margin(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
    QCOMPARE(point.GetBoundsMin(), there - margin);
    QCOMPARE(point.GetBoundsMax(), there + margin);
    QCOMPARE(point.GetPickTree()->boxMin, there - margin);
    const CGLItem *item = FirstItem(point.GetPickTree());
    QVERIFY(item);
    const auto *pick = dynamic_cast<const CGLPoint *>(item);
    QVERIFY(pick);
    QCOMPARE(pick->GetPosition(), there);
    QCOMPARE(pick->GetIJK(), IVector3D(1, 1, 1));
    QCOMPARE(pick->GetValue(), 999999.0);
}

void TestPointDrawable::uploadPointSendsPointAndNormal()
{
    CRecordingGLFunctions gl;
    CBare<CPointDrawable> point;
    point.SetGLFunctions(&gl);
    point.SetPoint(DVector3D(1, 2, 3));
    point.UploadPoint();
    QVERIFY(!point.IsPointChanged());
    QVERIFY(point.IsGeometryUpToDate());
    QVERIFY(point.GetModel() && point.GetModel()->HasGeometry());
    QStringList pointers;
    for (const SGLCall &call : gl.CallsNamed("glVertexAttribPointer"))
        pointers << QStringLiteral("%1 %2 %3 %4").arg(call.numbers[0]).arg(call.numbers[1]).arg(call.numbers[2]).arg(call.numbers[4]);
    QCOMPARE(pointers, QStringList({QStringLiteral("0 3 5130 24"), QStringLiteral("1 3 5130 24")}));
    for (const SGLCall &call : gl.CallsNamed("glBufferData"))
        QCOMPARE(call.numbers[1], 24.0);
}

void TestPointDrawable::maskedPointsKeepMarkedOnes_data()
{
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<QVector<int>>("kept");
    QTest::newRow("all zero") << QByteArray(4, '\0') << QVector<int>{};
    QTest::newRow("all set") << QByteArray(4, '\1') << QVector<int>{0, 1, 2, 3};
    QTest::newRow("any non-zero byte counts") << QByteArray("\0\xff\0\x02", 4) << QVector<int>{1, 3};
    // A short mask is read no further than it goes.
    QTest::newRow("short mask") << QByteArray("\1\0", 2) << QVector<int>{0};
    QTest::newRow("no mask") << QByteArray() << QVector<int>{};
    QTest::newRow("long mask") << QByteArray("\0\0\0\1\1\1", 6) << QVector<int>{3};
}

void TestPointDrawable::maskedPointsKeepMarkedOnes()
{
    QFETCH(QByteArray, mask);
    QFETCH(QVector<int>, kept);
    const QVector<DVector3D> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    CBare<CPointCloudDrawable> cloud;
    cloud.SetPoints({{9, 9, 9}});
    cloud.MarkGeometryUpToDate();
    cloud.m_invalidations = 0;
    // Only the bytes of the mask are readable, so overruns show under the
    // address checker.
    const QByteArray exact(mask.constData(), mask.size());
    cloud.SetMaskedPoints(points, exact);
    QVector<DVector3D> expected;
    for (int index : kept)
        expected << points[index];
    QCOMPARE(cloud.GetPoints(), expected);
    QCOMPARE(cloud.m_invalidations, 1);
    QVERIFY(!cloud.IsGeometryUpToDate());
}

void TestPointDrawable::setPointsReplacesAndInvalidates()
{
    CBare<CPointCloudDrawable> cloud;
    const QVector<DVector3D> points{{1, 2, 3}, {4, 5, 6}};
    cloud.SetPoints(points);
    QCOMPARE(cloud.GetPoints(), points);
    cloud.m_invalidations = 0;
    cloud.SetPoints(cloud.GetPoints());
    QCOMPARE(cloud.GetPoints(), points);
    QCOMPARE(cloud.m_invalidations, 1);
}

void TestPointDrawable::identityLeavesBoxUntouched_data()
{
    QTest::addColumn<DVector3D>("minimum");
    QTest::addColumn<DVector3D>("maximum");
    QTest::newRow("ordinary") << DVector3D(-1, -2, -3) << DVector3D(1, 2, 3);
    QTest::newRow("inverted") << DVector3D(DBL_MAX, DBL_MAX, DBL_MAX) << DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
}

void TestPointDrawable::identityLeavesBoxUntouched()
{
    QFETCH(DVector3D, minimum);
    QFETCH(DVector3D, maximum);
    CBare<CPointDrawable> point;
    point.SetPoint(DVector3D(0, 0, 0));
    DVector3D min = minimum;
    DVector3D max = maximum;
    point.TransformBox(STransform(), min, max);
    QCOMPARE(min, minimum);
    QCOMPARE(max, maximum);
}

QTEST_GUILESS_MAIN(TestPointDrawable)
#include "tst_pointdrawable.moc"
