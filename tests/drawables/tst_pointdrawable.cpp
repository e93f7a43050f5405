// The point drawables and the unit spheres: placing a point, uploading it,
// replacing a cloud's points with and without a mask, and drawing both
// kinds through the recording GL facade.

#include "doubles/barekinds.h"
#include "doubles/gltrace.h"
#include "doubles/recordedprogram.h"

#include "drawables/pointdrawable.h"
#include "view/recordinggl.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace
{
// Counts the items of the whole tree, adding a node's own to those of its three subtrees. An empty
// subtree is null and counts as 0.
qint64 PickItemCount(const SGLPickNode *node)
{
    if (!node)
        return 0;
    return node->items.size() + PickItemCount(node->below) + PickItemCount(node->on) + PickItemCount(node->above);
}

// Depth first search: a node's own items come before those of its subtrees. The result is null
// when the tree holds no item at all.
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

// Gathers the point items of the whole tree and passes over items of other types. They come in
// tree order, not in the order the cloud holds its points, and the pointers belong to the tree, so
// they are good only until it is rebuilt.
void CollectPoints(const SGLPickNode *node, QVector<const CGLPoint *> &points)
{
    if (!node)
        return;
    for (const CGLItem *item : node->items) {
        if (const auto *point = dynamic_cast<const CGLPoint *>(item))
            points << point;
    }
    for (const SGLPickNode *child : {node->below, node->on, node->above})
        CollectPoints(child, points);
}

// The point kind as it is, its GL calls going to gl.
struct SPoint
{
    // The drawable draws through gl later on, so gl has to outlive it. The tests declare the
    // recorder first for that reason.
    explicit SPoint(IGLFunctions &gl) { point.SetGLFunctions(&gl); }
    CPointDrawable point{1, 2, 3};
};

// A cloud whose item is moved by (10, 20, 30).
class CPlacedCloud : public CPointCloudDrawable
{
public:
    // The GL functions are set at once, so the cloud can be prepared and drawn straight after
    // construction. gl must outlive the cloud.
    CPlacedCloud(const QVector<DVector3D> &points, IGLFunctions &gl) : CPointCloudDrawable(points, 1, 2, 3)
    {
        SetGLFunctions(&gl);
    }
    // Replaces the lookup of an item, so the test needs no simulation to get a moved cloud.
    STransform GetItemTransform() const override
    {
        STransform transform;
        transform.PreTranslate(DVector3D(10, 20, 30));
        // A transform flagged as identity may be skipped without a look at its matrix, as
        // identityLeavesBoxUntouched shows for boxes, so the flag has to agree with the
        // translation.
        transform.isIdentity = false;
        return transform;
    }
};

// The numbers of the calls named name, one list per call.
QVector<QVector<double>> NumbersOf(const CRecordingGLFunctions &gl, const QByteArray &name)
{
    // The lists keep the order of the calls, and a name that was never called gives an empty
    // result. Tests can therefore compare number and order of the calls in one go.
    QVector<QVector<double>> numbers;
    for (const SGLCall &call : gl.CallsNamed(name))
        numbers << call.numbers;
    return numbers;
}
} // namespace

// Runs both point drawables against a recording GL and checks the calls they leave behind, next to
// their bounds, pick trees and dirty flags. Most drawing tests follow the cycle of the paint code:
// set points, Prepare for clouds, then Draw. Whether display lists are used and the render scale
// are shared settings, so cleanup restores them after each test.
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

    void cleanup();
    void newPointSitsAtTheOrigin();
    void pointDraw_data();
    void pointDraw();
    void pointUploadsOnlyWhenMoved();
    void pointLegendAndProjectedBounds();
    void emptyCloud_data();
    void emptyCloud();
    void cloudPickingInWorldCoordinates();
    void cloudPointSize_data();
    void cloudPointSize();
    void cloudListBatchesShareTheirEnds();
    void cloudListCompiledOnce();
    void cloudBuffers();
    void cloudDirtiness_data();
    void cloudDirtiness();
    void cloudProjectedBoundsInSinglePrecision();
};

void TestPointDrawable::sphereSizes_data()
{
    QTest::addColumn<bool>("fine");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("indices");
    // 425 vertices are 17 rows of 25 columns, which bound 16 * 24 quads of six indices each, 2304
    // in all. The coarse sphere has 7 rows of 13 and 6 * 12 quads, hence 91 and 432.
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
    // Each vertex takes six floats, the position and then the normal.
    QCOMPARE(mesh.vertices.size(), 6 * vertices);
    QCOMPARE(mesh.indices.size(), indices);
    // An index past the last vertex would make a draw read beyond the vertex data.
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
    // Entry 6 * (vertices - 1) is where the last vertex begins, and + 1 picks its y.
    QVERIFY(std::abs(mesh.vertices[6 * (vertices - 1) + 1] - 1.0f) < 1e-6f);
    // The first band's first triangle: (0, n, n + 1) with n columns a row.
    const uint n = uint(fine ? 25 : 13);
    // The first quad joins columns 0 and 1 of rows 0 and 1. On the fine sphere it is cut into (0,
    // 25, 26) and (0, 26, 1), so both triangles share the diagonal from 0 to 26.
    QCOMPARE(mesh.indices.mid(0, 6), QVector<uint>({0, n, n + 1, 0, n + 1, 1}));
}

// The meshes are shared: the same reference must come back for the same fineness. The data pointer
// is compared too, because filling the same object anew would keep its address but not its buffer.
void TestPointDrawable::spheresAreBuiltOnce()
{
    const SUnitSphereMesh &fine = GetUnitSphereMesh(true);
    const float *data = fine.vertices.constData();
    QCOMPARE(&GetUnitSphereMesh(true), &fine);
    QCOMPARE(GetUnitSphereMesh(true).vertices.constData(), data);
    QVERIFY(&GetUnitSphereMesh(false) != &fine);
}

// Moving a point must replace its pick entry. If the old one stayed in the tree, the point could
// still be picked where it no longer is.
void TestPointDrawable::setPointTwiceLeavesOnePickPoint()
{
    CBare<CPointDrawable> point;
    point.SetPoint(DVector3D(1, 2, 3));
    const DVector3D there(-4, 0.5, 1e6);
    point.SetPoint(there);
    QCOMPARE(PickItemCount(point.GetPickTree()), qint64(1));
    QVERIFY(point.IsPointChanged());
    QCOMPARE(point.GetPoint(), there);
    // The box is widened by DBL_EPSILON each way. At z = 1e6 neighbouring doubles are about
    // 1.2e-10 apart, so the margin vanishes there; the expected corners go through the same
    // rounding and still match.
    const DVector3D margin(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
    QCOMPARE(point.GetBoundsMin(), there - margin);
    QCOMPARE(point.GetBoundsMax(), there + margin);
    // The root of the pick tree has to carry the same widened box as the bounds.
    QCOMPARE(point.GetPickTree()->boxMin, there - margin);
    const CGLItem *item = FirstItem(point.GetPickTree());
    QVERIFY(item);
    const auto *pick = dynamic_cast<const CGLPoint *>(item);
    QVERIFY(pick);
    QCOMPARE(pick->GetPosition(), there);
    // A single point is filed with fixed numbers, not with its place in a grid. GetLegendText does
    // not pass them on, as pointLegendAndProjectedBounds checks.
    QCOMPARE(pick->GetIJK(), IVector3D(1, 1, 1));
    QCOMPARE(pick->GetValue(), 999999.0);
}

// UploadPoint is called directly here, without a draw around it, and must clear the changed flag
// and mark the geometry as up to date.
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
    // The lengths are spelled out because these literals contain zero bytes, at which a plain C
    // string would end. 0xff is negative where char is signed, so a mask byte has to be tested
    // against 0 and not for being greater.
    QTest::newRow("any non-zero byte counts") << QByteArray("\0\xff\0\x02", 4) << QVector<int>{1, 3};
    // A short mask is read no further than it goes.
    QTest::newRow("short mask") << QByteArray("\1\0", 2) << QVector<int>{0};
    // An empty mask marks nothing, so it keeps no point; it does not stand for the whole cloud.
    QTest::newRow("no mask") << QByteArray() << QVector<int>{};
    // Bytes 3, 4 and 5 are set, but there are only four points, so index 3 alone is kept.
    QTest::newRow("long mask") << QByteArray("\0\0\0\1\1\1", 6) << QVector<int>{3};
}

// Starts with a point that is in none of the expected results, so a setter that appends instead of
// replacing shows up even where no point is kept.
void TestPointDrawable::maskedPointsKeepMarkedOnes()
{
    QFETCH(QByteArray, mask);
    QFETCH(QVector<int>, kept);
    const QVector<DVector3D> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    CBare<CPointCloudDrawable> cloud;
    cloud.SetPoints({{9, 9, 9}});
    cloud.MarkGeometryUpToDate();
    // The first SetPoints has invalidated the cloud already. Clearing the flag and the counter
    // leaves only what SetMaskedPoints does to be measured.
    cloud.m_invalidations = 0;
    // Only the bytes of the mask are readable, so overruns show under the
    // address checker.
    const QByteArray exact(mask.constData(), mask.size());
    cloud.SetMaskedPoints(points, exact);
    QVector<DVector3D> expected;
    for (int index : kept)
        expected << points[index];
    QCOMPARE(cloud.GetPoints(), expected);
    // One invalidation for the whole call, however many points the mask keeps, and also when it
    // keeps none.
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
    // Hands the cloud its own list. A setter that emptied its points before copying the argument
    // could lose them here. The same points still count as a change and invalidate once.
    cloud.SetPoints(cloud.GetPoints());
    QCOMPARE(cloud.GetPoints(), points);
    QCOMPARE(cloud.m_invalidations, 1);
}

void TestPointDrawable::identityLeavesBoxUntouched_data()
{
    QTest::addColumn<DVector3D>("minimum");
    QTest::addColumn<DVector3D>("maximum");
    QTest::newRow("ordinary") << DVector3D(-1, -2, -3) << DVector3D(1, 2, 3);
    // This is the empty box. Taking the minimum and maximum over its corners again would turn it
    // into one that spans everything, so under the identity it has to pass through as it is.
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

void TestPointDrawable::cleanup()
{
    // Tests such as cloudPointSize and cloudListCompiledOnce do not choose between lists and
    // buffers themselves; they rely on this value and on a render scale of 1 unless they set their
    // own.
    UseDisplayLists(true);
    CPreferences::Instance()->SetRenderScale(1.0);
}

// The constructor already does the work of SetPoint for the origin: there is one pick entry, the
// box has its margin and the point waits to be uploaded. A size of -1 means that none was chosen.
void TestPointDrawable::newPointSitsAtTheOrigin()
{
    CPointDrawable point(1, 2, 3);
    QVERIFY(point.IsPointChanged());
    QCOMPARE(point.GetPoint(), DVector3D(0, 0, 0));
    QCOMPARE(point.GetBoundsMax(), DVector3D(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON));
    QCOMPARE(PickItemCount(point.GetPickTree()), qint64(1));
    QCOMPARE(point.GetPointSize(), -1.0);
}

void TestPointDrawable::pointDraw_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<double>("scale");
    // Read from the preferences and not written as a number, so the rows hold for any preferred
    // size.
    const double preferred = double(CPreferences::Instance()->GetPointSize());
    QTest::addColumn<double>("sent");
    QTest::newRow("unset takes the preference") << -1.0 << true << 2.0 << 2.0 * preferred;
    // Only a negative size falls back to the preference. Zero is sent as 0, unlike in a cloud,
    // where it counts as unset.
    QTest::newRow("zero is a size of its own") << 0.0 << true << 2.0 << 0.0;
    // The size sent is the own size times the render scale, 3 * 2 = 6.
    QTest::newRow("own size, buffers") << 3.0 << false << 2.0 << 6.0;
    QTest::newRow("unset, buffers") << -1.0 << false << 1.0 << preferred;
}

// Draws one point by immediate calls or from buffers and checks what both have in common (size,
// colour, depth testing) before the part that differs.
void TestPointDrawable::pointDraw()
{
    QFETCH(double, size);
    QFETCH(bool, lists);
    QFETCH(double, scale);
    QFETCH(double, sent);
    UseDisplayLists(lists);
    CPreferences::Instance()->SetRenderScale(scale);
    SRecordedProgram recorded;
    SPoint marker(recorded.gl);
    CPointDrawable &point = marker.point;
    point.SetPoint(DVector3D(1, 2, 3));
    point.SetWireframeColor(QColor(255, 0, 0));
    point.SetPointSize(size);
    point.Draw(false);

    const CRecordingGLFunctions &gl = recorded.gl;
    // The whole list is compared, so a second glPointSize would fail as well.
    QCOMPARE(NumbersOf(gl, "glPointSize"), QVector<QVector<double>>({{sent}}));
    // The first number is the location of the uniform, followed by red, green, blue and alpha as
    // fractions: 255 becomes 1.
    const QVector<double> color{double(recorded.program.GetLocation(SurfaceUniform_ConstColor)), 1, 0, 0, 1};
    QVERIFY(NumbersOf(gl, "glUniform4f").contains(color));
    // The point lies between depth testing going off and on again.
    const QStringList trace = GLTrace(gl);
    const int off = trace.indexOf(QStringLiteral("glDisable %1").arg(GL_DEPTH_TEST));
    const int on = trace.indexOf(QStringLiteral("glEnable %1").arg(GL_DEPTH_TEST));
    QVERIFY(off >= 0);
    // Depth testing must come back on as the very last call, or whatever is drawn next would lose
    // it.
    QCOMPARE(on, trace.size() - 1);
    const QStringList drawn = trace.mid(off + 1, on - off - 1);
    if (lists) {
        // Mode 0 is GL_POINTS. On this road the coordinates go straight into the call, so nothing
        // is uploaded.
        QCOMPARE(drawn, QStringList({QStringLiteral("glBegin 0"), QStringLiteral("glVertex3f 1, 2, 3"),
                                     QStringLiteral("glEnd")}));
        QCOMPARE(gl.CountOf("glBufferData"), 0);
    } else {
        QVERIFY(drawn.contains(QStringLiteral("glDrawArrays 0, 0, 1")));
        // One buffer holds the position and the other the normal.
        QCOMPARE(gl.CountOf("glBufferData"), 2);
        QVERIFY(!point.IsPointChanged());
        QVERIFY(point.IsGeometryUpToDate());
    }
}

// The first draw uploads two buffers and the second reuses them. Only a new SetPoint leads to
// another upload, which brings the count to 4.
void TestPointDrawable::pointUploadsOnlyWhenMoved()
{
    UseDisplayLists(false);
    SRecordedProgram recorded;
    SPoint marker(recorded.gl);
    marker.point.Draw(false);
    marker.point.Draw(false);
    QCOMPARE(recorded.gl.CountOf("glBufferData"), 2);
    QCOMPARE(recorded.gl.CountOf("glDrawArrays"), 2);
    marker.point.SetPoint(DVector3D(5, 5, 5));
    marker.point.Draw(false);
    QCOMPARE(recorded.gl.CountOf("glBufferData"), 4);
}

void TestPointDrawable::pointLegendAndProjectedBounds()
{
    CRecordingGLFunctions gl;
    SPoint marker(gl);
    // The offset of 1e-12 survives in a double but not in a float, whose steps near 1 are about
    // 1.2e-7. That tells the legend, which keeps it, from the projected bounds, which lose it.
    const DVector3D there(1.0 + 1e-12, -2, 4);
    marker.point.SetPoint(there);
    DVector3D point;
    // The values handed in differ from the expected ones, so each is seen to be overwritten and
    // not just left alone.
    IVector3D ijk(7, 7, 7);
    QString name = QStringLiteral("x");
    double value = 0.0;
    QString text = QStringLiteral("y");
    marker.point.GetLegendText(FirstItem(marker.point.GetPickTree()), point, ijk, name, value, text);
    QCOMPARE(point, there);
    QCOMPARE(ijk, IVector3D(0, 0, 0));
    QVERIFY(name.isEmpty() && text.isEmpty());
    QCOMPARE(value, DBL_MAX);

    QMatrix4x4 view;
    view.scale(2.0f);
    // The box starts as the origin alone, and the point maps to (2, -4, 8). It can only grow, so a
    // corner coordinate the point does not pass stays 0.
    DVector3D min(0, 0, 0);
    DVector3D max(0, 0, 0);
    marker.point.ExtendProjectedBounds(min, max, view);
    // Mapped in single precision: the tiny offset is gone.
    QCOMPARE(min, DVector3D(0, -4, 0));
    QCOMPARE(max, DVector3D(2, 0, 8));
}

void TestPointDrawable::emptyCloud_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("display lists") << true;
    QTest::newRow("buffers") << false;
}

// An empty cloud has to become clean without any drawing call. If it stayed dirty because there
// was nothing to upload or compile, it would be prepared again at every paint.
void TestPointDrawable::emptyCloud()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    SRecordedProgram recorded;
    CPointCloudDrawable cloud({}, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    QVERIFY(cloud.IsDirty());
    cloud.Prepare();
    // No point has touched the box, so the minimum keeps its starting value.
    QCOMPARE(cloud.GetBoundsMin().x, DBL_MAX);
    cloud.Draw(false);
    QVERIFY(cloud.IsGeometryUpToDate());
    QVERIFY(!cloud.IsDirty());
    QCOMPARE(recorded.gl.CountOf("glNewList"), 0);
    QCOMPARE(recorded.gl.CountOf("glCallList"), 0);
    QCOMPARE(recorded.gl.CountOf("glBegin"), 0);
    QCOMPARE(recorded.gl.CountOf("glDrawArrays"), 0);
    QCOMPARE(cloud.GetDisplayList(CDrawable::DisplayList_Nodes), CDrawable::kNoList);
    if (!lists) {
        // The model object is made even without points, but it holds no geometry to draw.
        QVERIFY(cloud.GetModel());
        QVERIFY(!cloud.GetModel()->HasGeometry());
    }
}

void TestPointDrawable::cloudPickingInWorldCoordinates()
{
    CRecordingGLFunctions gl;
    const QVector<DVector3D> points{{0, 0, 0}, {1, 2, 3}, {-1, 5, 0.5}};
    CPlacedCloud cloud(points, gl);
    cloud.Prepare();
    // A cloud given no values gets one 0 for each point.
    QCOMPARE(cloud.GetValues(), QVector<float>(3, 0.0f));
    // The smallest coordinates are (-1, 0, 0) and the largest (1, 5, 3); moved by (10, 20, 30)
    // they give these corners. Unlike for a single point, no margin is added.
    QCOMPARE(cloud.GetBoundsMin(), DVector3D(9, 20, 30));
    QCOMPARE(cloud.GetBoundsMax(), DVector3D(11, 25, 33));
    QVector<const CGLPoint *> picks;
    CollectPoints(cloud.GetPickTree(), picks);
    QCOMPARE(picks.size(), points.size());
    for (const CGLPoint *pick : picks) {
        // The tree does not keep the order of the cloud, so the entry itself has to say which
        // point it stands for: the index is filed in x, with y and z at 0.
        const int i = pick->GetIJK().x;
        QVERIFY(i >= 0 && i < points.size());
        QCOMPARE(pick->GetIJK(), IVector3D(i, 0, 0));
        QCOMPARE(pick->GetPosition(), points[i] + DVector3D(10, 20, 30));
    }
    // The legend tells the point, never the index.
    DVector3D point;
    IVector3D ijk(1, 1, 1);
    QString name;
    double value = 0.0;
    QString text;
    cloud.GetLegendText(picks.last(), point, ijk, name, value, text);
    QCOMPARE(point, picks.last()->GetPosition());
    QCOMPARE(ijk, IVector3D(0, 0, 0));
    QCOMPARE(value, DBL_MAX);
}

void TestPointDrawable::cloudPointSize_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<QVector<double>>("sent");
    // The factor 2 is the render scale that cloudPointSize sets; the two must be changed together.
    const double preferred = 2.0 * double(CPreferences::Instance()->GetPointSize());
    // The set-up sends the own size as it is, the draw scales it.
    QTest::newRow("own size") << 8.0 << QVector<double>{8.0, 16.0};
    // Zero counts as unset here, so the preferred size is sent once and the own size never.
    QTest::newRow("zero keeps the preferred size") << 0.0 << QVector<double>{preferred};
    QTest::newRow("unset keeps the preferred size") << -1.0 << QVector<double>{preferred};
}

// The sizes are compared in the order they were sent, because the last one before the points are
// drawn is the one in force: 16 for an own size of 8.
void TestPointDrawable::cloudPointSize()
{
    QFETCH(double, size);
    QFETCH(QVector<double>, sent);
    CPreferences::Instance()->SetRenderScale(2.0);
    SRecordedProgram recorded;
    CPointCloudDrawable cloud({{1, 1, 1}}, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    cloud.SetPointSize(size);
    cloud.Prepare();
    cloud.Draw(false);
    QVector<double> sizes;
    for (const QVector<double> &numbers : NumbersOf(recorded.gl, "glPointSize"))
        sizes << numbers[0];
    QCOMPARE(sizes, sent);
}

void TestPointDrawable::cloudListBatchesShareTheirEnds()
{
    SRecordedProgram recorded;
    QVector<DVector3D> points;
    for (int i = 0; i < 7; ++i)
        points << DVector3D(i, 0, 0);
    CPointCloudDrawable cloud(points, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    // Called directly with a batch size of 3, so that seven points are enough for two batches.
    // Each takes its three points and the first of the next: 0 to 3, then 3 to 6. Point 3 is sent
    // twice.
    cloud.BuildPointList(3);
    const QVector<QVector<double>> compiled = NumbersOf(recorded.gl, "glNewList");
    QCOMPARE(compiled.size(), 1);
    // The list number comes from the recording, so the test does not depend on how the recorder
    // hands out numbers.
    const int list = int(compiled[0][0]);
    // 4864 is GL_COMPILE: the calls are stored in the list and not drawn at once.
    QStringList expected{QStringLiteral("glGenLists 1, %1").arg(list), QStringLiteral("glNewList %1, 4864").arg(list),
                         QStringLiteral("glVertexAttrib1f 4, 0"), QStringLiteral("glBegin 0")};
    for (int i : {0, 1, 2, 3})
        expected << QStringLiteral("glVertex3f %1, 0, 0").arg(i);
    expected << QStringLiteral("glEnd") << QStringLiteral("glBegin 0");
    for (int i : {3, 4, 5, 6})
        expected << QStringLiteral("glVertex3f %1, 0, 0").arg(i);
    expected << QStringLiteral("glEnd") << QStringLiteral("glEndList");
    QCOMPARE(GLTrace(recorded.gl), expected);
    QCOMPARE(cloud.GetDisplayList(CDrawable::DisplayList_Nodes), quint32(list));
}

void TestPointDrawable::cloudListCompiledOnce()
{
    SRecordedProgram recorded;
    CPointCloudDrawable cloud({{1, 2, 3}, {4, 5, 6}}, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    cloud.Prepare();
    // Taken after Prepare, so only what the draws change is counted: the first compiles the list
    // and raises the version by one, the second leaves it.
    const qint64 version = cloud.GetStateVersion();
    cloud.Draw(false);
    cloud.Draw(false);
    QCOMPARE(cloud.GetStateVersion(), version + 1);
    QCOMPARE(recorded.gl.CountOf("glNewList"), 1);
    QCOMPARE(recorded.gl.CountOf("glBegin"), 1);
    QCOMPARE(recorded.gl.CountOf("glVertex3f"), 2);
    const double list = NumbersOf(recorded.gl, "glNewList")[0][0];
    // Each draw calls the list, including the one that compiled it, and both use the same number.
    QCOMPARE(NumbersOf(recorded.gl, "glCallList"), QVector<QVector<double>>(2, {list}));
    // New points: the old list goes, a new one comes.
    cloud.SetPoints({{7, 8, 9}});
    cloud.Prepare();
    cloud.Draw(false);
    QCOMPARE(NumbersOf(recorded.gl, "glDeleteLists"), QVector<QVector<double>>({{list, 1.0}}));
    QCOMPARE(recorded.gl.CountOf("glNewList"), 2);
}

// The same cloud drawn twice from buffers, where the points are uploaded as doubles and their
// values as single floats.
void TestPointDrawable::cloudBuffers()
{
    UseDisplayLists(false);
    SRecordedProgram recorded;
    CPointCloudDrawable cloud({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    cloud.Prepare();
    cloud.Draw(false);
    cloud.Draw(false);
    QStringList pointers;
    for (const QVector<double> &n : NumbersOf(recorded.gl, "glVertexAttribPointer"))
        pointers << QStringLiteral("%1 %2 %3 %4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[4]);
    // Attribute 0 has three GL_DOUBLE components with a stride of 24, and attribute 4 has one
    // GL_FLOAT with a stride of 4.
    QCOMPARE(pointers, QStringList({QStringLiteral("0 3 5130 24"), QStringLiteral("4 1 5126 4")}));
    // Three points of three 8 byte doubles make 72 bytes. value() gives 0 when the call is
    // missing, so the comparison fails instead of reading past the end.
    QCOMPARE(NumbersOf(recorded.gl, "glBufferData").value(0).value(1), 72.0);
    QCOMPARE(NumbersOf(recorded.gl, "glDrawArrays"), QVector<QVector<double>>(2, {double(GL_POINTS), 0, 3}));
    // Unlit points.
    QVERIFY(NumbersOf(recorded.gl, "glUniform1f")
                .contains(QVector<double>{double(recorded.program.GetLocation(SurfaceUniform_EnableLight)), 0.0}));
    QCOMPARE(recorded.gl.CountOf("glNewList"), 0);
}

void TestPointDrawable::cloudDirtiness_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<bool>("spheres");
    QTest::newRow("points from lists") << true << false;
    QTest::newRow("points from buffers") << false << false;
    // The list setting is on in this row as well, yet spheres are drawn on a road of their own.
    QTest::newRow("spheres") << true << true;
}

// Goes twice through Prepare and Draw, since the second round shows that a cloud also becomes
// clean again after an invalidation and not only after it was made.
void TestPointDrawable::cloudDirtiness()
{
    QFETCH(bool, lists);
    QFETCH(bool, spheres);
    UseDisplayLists(lists);
    SRecordedProgram recorded;
    CPointCloudDrawable cloud({{1, 2, 3}}, 1, 2, 3);
    cloud.SetGLFunctions(&recorded.gl);
    cloud.SetDrawSpheres(spheres);
    QVERIFY(cloud.IsDirty());
    cloud.Prepare();
    cloud.Draw(false);
    // Drawn once, it stays clean until something changes: no road
    // prepares again at every paint.
    QVERIFY(!cloud.IsDirty());
    cloud.InvalidateGeometry();
    QVERIFY(cloud.IsDirty());
    cloud.Prepare();
    cloud.Draw(false);
    QVERIFY(!cloud.IsDirty());
    // Changing the road redraws the geometry.
    cloud.SetDrawSpheres(!spheres);
    QVERIFY(cloud.IsDirty());
}

void TestPointDrawable::cloudProjectedBoundsInSinglePrecision()
{
    CRecordingGLFunctions gl;
    CPlacedCloud cloud({{0, 0, 0}, {1, 1e-9, -2}}, gl);
    QMatrix4x4 view;
    view.translate(1.0f, 0.0f, 0.0f);
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // Prepare has not been called: the projected bounds come straight from the points and the
    // item's transform.
    cloud.ExtendProjectedBounds(min, max, view);
    // The points move by the item and then by the view, to (11, 20, 30) and (12, 20, 28); each
    // corner takes its coordinates from both.
    QCOMPARE(min, DVector3D(11, 20, 28));
    // 20 + 1e-9 is 20 in single precision.
    QCOMPARE(max, DVector3D(12, 20, 30));
}

// Runs without a GUI application. The drawing goes to recorders, so neither a window nor a GL
// context is needed.
QTEST_GUILESS_MAIN(TestPointDrawable)
#include "tst_pointdrawable.moc"
