// The phantom drawables: their shape setters, the lists they compile part
// by part and the upload of their parts' buffers.

#include "doubles/barekinds.h"
#include "doubles/gltrace.h"

#include "drawables/phantomdrawable.h"
#include "view/shaderprogram.h"

#include <QtTest>

namespace
{
// A shape of no points whose parts a test fills by hand; it shows outlines,
// as a drawable starts out.
class CNoShape : public CPhantomDrawable
{
public:
    CNoShape(qint64 simulationId, qint64 viewerId, qint64 itemId)
        : CPhantomDrawable(simulationId, viewerId, itemId, 0)
    {
        // BuildOutlineList does nothing while outlines are off, so the outline tests and
        // zeroPartsCompileOnlyAttributes rely on this call.
        SetDisplayType(DisplayType_Outline);
    }
    int GetUCount(int) const override { return 0; }
    int GetVCount(int) const override { return 0; }
    // No part is reported missing, whatever its number, so the parts a test fills by hand are not
    // left out.
    bool HasPart(int) const override { return true; }
    void ComputePoint(DVector3D &out, int, int, int) const override { out = DVector3D(); }
};

class CTestPhantom : public CBare<CNoShape>
{
public:
    // Opens the parts to the tests for writing. The part must exist already, so SetPartCount comes
    // first.
    SPhantomPart &Part(int part) { return m_parts[part]; }
};

// One triangle part: vertex 1 lies on the outline.
void FillTriangle(SPhantomPart &part)
{
    // The three positions and the three normals all differ, so a recorded call can be traced back
    // to one vertex.
    part.positions = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 2, 0)};
    part.normals = {DVector3D(0, 0, 1), DVector3D(0, 1, 0), DVector3D(1, 0, 0)};
    part.outlineFlags = {0.0f, 1.0f, 0.0f};
    // The strip returns to vertex 0 to close the triangle. The index sets hold 4, 3 and 2 entries,
    // so two sets that were swapped would show up in the counts.
    part.wireframeIndices = {0, 1, 2, 0};
    part.triangleIndices = {0, 1, 2};
    // Vertex 2 is in the outline indices although its outline flag is 0. The two are separate
    // data: the outline list goes by the indices, the wireframe list by the flags.
    part.outlineIndices = {1, 2};
}

// What opens the list the recorder hands out first.
const QStringList kOpenFirstList{QStringLiteral("glGenLists 1, 101"), QStringLiteral("glNewList 101, 4864")};
// This is also the normal of vertex 0 in FillTriangle, which is why the shaded trace can use it
// for one of its vertices.
const QString kFlatNormal = QStringLiteral("glVertexAttrib3f 1, 0, 0, 1");
} // namespace

class TestPhantomDrawable : public QObject
{
    Q_OBJECT

private slots:
    void sizeSettersInvalidateOnChange_data();
    void sizeSettersInvalidateOnChange();
    void cylinderPairsInvalidatePerChangedValue_data();
    void cylinderPairsInvalidatePerChangedValue();
    void partCountKeepsFirstParts();
    void fanNormalAndParts_data();
    void fanNormalAndParts();
    void fanSamePointsChangeNothing();

    void nodeListSendsEveryPosition();
    void outlineListFollowsOutlineIndices();
    void outlineListNeedsTheSetting();
    void wireframeListCarriesOutlineFlags();
    void wireframeListNeedsShadedOrWireframe();
    void shadedListSendsNormalPerVertex();
    void noProgramCompilesNothing();
    void zeroPartsCompileOnlyAttributes();
    void uploadPartsFillsEachModel();
    void zeroPartsUploadNothing();
};

void TestPhantomDrawable::sizeSettersInvalidateOnChange_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("invalidations");
    // 0 A, 1 B, 2 ellipse span, 3 cylinder span; all start at 0.
    for (int setter = 0; setter < 4; ++setter) {
        // The value equals the starting 0.0, so the setter must notice that nothing changes and
        // leave the geometry valid.
        QTest::addRow("setter %d unchanged", setter) << setter << 0.0 << 0;
        // A negative size is stored as given; the test reads the same -2.5 back, with no clamping.
        QTest::addRow("setter %d changed", setter) << setter << -2.5 << 1;
    }
}

void TestPhantomDrawable::sizeSettersInvalidateOnChange()
{
    QFETCH(int, setter);
    QFETCH(double, value);
    QFETCH(int, invalidations);
    // Both drawables are made for each row, but the switch touches one of them. The other stays at
    // zero, so the sum at the end is the count of the one under test.
    CBare<CEllipseDrawable> ellipse;
    CBare<CCylinderDrawable> cylinder;
    switch (setter) {
    case 0:
        ellipse.SetA(value);
        QCOMPARE(ellipse.GetA(), value);
        break;
    case 1:
        ellipse.SetB(value);
        QCOMPARE(ellipse.GetB(), value);
        break;
    case 2:
        ellipse.SetEllipseSpan(value);
        QCOMPARE(ellipse.GetEllipseSpan(), value);
        break;
    default:
        cylinder.SetSpan(value);
        QCOMPARE(cylinder.GetSpan(), value);
        break;
    }
    QCOMPARE(ellipse.m_invalidations + cylinder.m_invalidations, invalidations);
}

void TestPhantomDrawable::cylinderPairsInvalidatePerChangedValue_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("invalidations");
    // Each row starts from the pair (1, 2), and the same four cases run for both pairs.
    for (bool second : {false, true}) {
        const char *pair = second ? "R1" : "R0";
        QTest::addRow("%s equal", pair) << second << 1.0 << 2.0 << 0;
        QTest::addRow("%s first changed", pair) << second << 3.0 << 2.0 << 1;
        QTest::addRow("%s second changed", pair) << second << 1.0 << 4.0 << 1;
        // The two values are compared one by one, so changing both from (1, 2) to (3, 4)
        // invalidates twice and not once.
        QTest::addRow("%s both changed", pair) << second << 3.0 << 4.0 << 2;
    }
}

void TestPhantomDrawable::cylinderPairsInvalidatePerChangedValue()
{
    QFETCH(bool, second);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, invalidations);
    CBare<CCylinderDrawable> cylinder;
    const auto set = [&](const QPair<double, double> &pair) {
        second ? cylinder.SetSecondValuePair(pair) : cylinder.SetValuePair(pair);
    };
    set(qMakePair(1.0, 2.0));
    // Going from the initial (0, 0) to (1, 2) has invalidated already; the counter starts again so
    // that the row's own change is measured.
    cylinder.m_invalidations = 0;
    set(qMakePair(first, last));
    QCOMPARE(cylinder.m_invalidations, invalidations);
    QCOMPARE(second ? cylinder.GetSecondValuePair() : cylinder.GetValuePair(), qMakePair(first, last));
    // The other pair is left alone.
    QCOMPARE(second ? cylinder.GetValuePair() : cylinder.GetSecondValuePair(), qMakePair(0.0, 0.0));
}

void TestPhantomDrawable::partCountKeepsFirstParts()
{
    CTestPhantom phantom;
    phantom.SetPartCount(2);
    FillTriangle(phantom.Part(1));
    phantom.SetPartCount(3);
    // Growing from two parts to three keeps the filled part 1 and appends an empty one. Going back
    // to two removes the part at the end, so the triangle survives both steps.
    QCOMPARE(phantom.GetParts().size(), 3);
    QCOMPARE(phantom.GetParts()[1].positions.size(), 3);
    QVERIFY(phantom.GetParts()[2].positions.isEmpty());
    phantom.SetPartCount(2);
    QCOMPARE(phantom.GetPartCount(), 2);
    QCOMPARE(phantom.GetParts()[1].triangleIndices, QVector<uint>({0, 1, 2}));
    // No change test: the same count invalidates again.
    phantom.m_invalidations = 0;
    // Callers that set the count repeatedly therefore pay for a rebuild each time, unlike with the
    // size setters.
    phantom.SetPartCount(2);
    QCOMPARE(phantom.m_invalidations, 1);
}

void TestPhantomDrawable::fanNormalAndParts_data()
{
    QTest::addColumn<QVector<DVector3D>>("points");
    QTest::addColumn<DVector3D>("normal");
    // The normal the fan has before the row's points are set. Rows with too few points expect to
    // find it again.
    const DVector3D before(0, 0, 1);
    // (p2 - p0) x (p1 - p0): the order the outline runs decides the side.
    QTest::newRow("counter-clockwise in xy")
        << QVector<DVector3D>{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}} << DVector3D(0, 0, -1);
    // Here p2 - p0 = (2, 0, 0) and p1 - p0 = (0, 3, 0); their cross product (0, 0, 6) is scaled to
    // length one.
    QTest::newRow("clockwise in xy") << QVector<DVector3D>{{0, 0, 0}, {0, 3, 0}, {2, 0, 0}} << DVector3D(0, 0, 1);
    // (0, 4, 0) x (0, 0, 5) = (20, 0, 0), scaled to (1, 0, 0). The fourth point has no say, as the
    // first three fix the normal.
    QTest::newRow("in yz, four points")
        << QVector<DVector3D>{{1, 0, 0}, {1, 0, 5}, {1, 4, 0}, {1, 9, 9}} << DVector3D(1, 0, 0);
    // (2, 2, 2) x (1, 1, 1) is the zero vector. It has no direction to scale, and it must come out
    // as zero and not as NaN.
    QTest::newRow("collinear gives zero") << QVector<DVector3D>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}} << DVector3D();
    // Three points are needed for the two edges. With fewer, the normal is left as it was, though
    // the points and parts do change.
    QTest::newRow("two points keep the old normal") << QVector<DVector3D>{{0, 0, 0}, {1, 0, 0}} << before;
    QTest::newRow("no points keep the old normal") << QVector<DVector3D>{} << before;
}

void TestPhantomDrawable::fanNormalAndParts()
{
    QFETCH(QVector<DVector3D>, points);
    QFETCH(DVector3D, normal);
    CBare<CFanDrawable> fan;
    // A first outline that leaves the normal (0, 0, 1).
    fan.SetPoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}, {6, 6, 6}});
    // (1, 0, 0) x (0, 1, 0) = (0, 0, 1). The check makes sure the rows that keep the old normal
    // start from the value they expect.
    QCOMPARE(fan.GetNormal(), DVector3D(0, 0, 1));
    fan.m_invalidations = 0;
    fan.SetPoints(points);
    QCOMPARE(fan.GetNormal(), normal);
    // The fan has two parts more than points: three points make 5 parts, and an empty outline
    // still leaves 2.
    QCOMPARE(fan.GetPartCount(), points.size() + 2);
    QCOMPARE(fan.GetParts().size(), points.size() + 2);
    QCOMPARE(fan.GetPoints(), points);
    // Points, normal and part count may each invalidate, so the exact number is left open; at
    // least one is required.
    QVERIFY(fan.m_invalidations > 0);
}

void TestPhantomDrawable::fanSamePointsChangeNothing()
{
    CBare<CFanDrawable> fan;
    const QVector<DVector3D> points{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    fan.SetPoints(points);
    // Nothing is uploaded in this test, so the flag is set by hand. Otherwise it could not show
    // that the second SetPoints leaves it alone.
    fan.MarkGeometryUpToDate();
    fan.m_invalidations = 0;
    fan.SetPoints(QVector<DVector3D>(points));
    QCOMPARE(fan.m_invalidations, 0);
    QVERIFY(fan.IsGeometryUpToDate());
    // One point moved is a change.
    fan.SetPoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 1e-12}});
    // A shift of 1e-12 in one coordinate is enough, so the points are not compared with a coarse
    // tolerance.
    QVERIFY(fan.m_invalidations > 0);
}

void TestPhantomDrawable::nodeListSendsEveryPosition()
{
    CRecordingGLFunctions gl;
    // Not passed to anything, yet needed: the list builders compile only while a surface program
    // exists, as noProgramCompilesNothing shows. Removing this seemingly idle variable would empty
    // the trace.
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(2);
    phantom.Part(0).positions = {DVector3D(1, 2, 3)};
    // 0.1 has no exact float form. The position is narrowed on its way into glVertex3f, so the
    // trace has to expect double(0.1f) and not 0.1.
    phantom.Part(1).positions = {DVector3D(4, 5, 6), DVector3D(0.1, 0, 0)};
    gl.ClearCalls();
    phantom.BuildNodeList();
    // The outline flag and the normal are set once, ahead of the first part, and hold for the
    // whole list. Each part then gets its own glBegin and glEnd.
    const QStringList expected = kOpenFirstList + QStringList{
                                               QStringLiteral("glVertexAttrib1f 4, 0"),
                                               kFlatNormal,
                                               QStringLiteral("glBegin 0"),
                                               QStringLiteral("glVertex3f 1, 2, 3"),
                                               QStringLiteral("glEnd"),
                                               QStringLiteral("glBegin 0"),
                                               QStringLiteral("glVertex3f 4, 5, 6"),
                                               QStringLiteral("glVertex3f %1, 0, 0").arg(double(0.1f)),
                                               QStringLiteral("glEnd"),
                                               QStringLiteral("glEndList"),
                                           };
    QCOMPARE(GLTrace(gl), expected);
    // The name the recorder handed out must end up in the slot, since drawing finds the list
    // through it.
    QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Nodes), 101u);
}

void TestPhantomDrawable::outlineListFollowsOutlineIndices()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(1);
    FillTriangle(phantom.Part(0));
    gl.ClearCalls();
    phantom.BuildOutlineList();
    // The flag is 1 for the entire outline and is sent once. The vertices follow the outline
    // indices 1 and 2, so vertex 0 does not appear.
    const QStringList expected = kOpenFirstList + QStringList{
                                               kFlatNormal,
                                               QStringLiteral("glVertexAttrib1f 4, 1"),
                                               QStringLiteral("glBegin 3"),
                                               QStringLiteral("glVertex3f 1, 0, 0"),
                                               QStringLiteral("glVertex3f 0, 2, 0"),
                                               QStringLiteral("glEnd"),
                                               QStringLiteral("glEndList"),
                                           };
    QCOMPARE(GLTrace(gl), expected);
    QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Outline), 101u);
}

void TestPhantomDrawable::outlineListNeedsTheSetting()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(1);
    FillTriangle(phantom.Part(0));
    // A list is compiled first, so that the second call has something it could wrongly replace or
    // delete.
    phantom.BuildOutlineList();
    const quint32 held = phantom.GetDisplayList(CDrawable::DisplayList_Outline);
    QVERIFY(held != CDrawable::kNoList);
    phantom.SetDrawOutlines(false);
    gl.ClearCalls();
    phantom.BuildOutlineList();
    // With outlines off the builder returns before any GL call. The old list keeps its name and is
    // neither freed nor recompiled.
    QVERIFY(gl.Calls().isEmpty());
    QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Outline), held);
}

void TestPhantomDrawable::wireframeListCarriesOutlineFlags()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetDrawWireframe(true);
    phantom.SetPartCount(1);
    FillTriangle(phantom.Part(0));
    gl.ClearCalls();
    phantom.BuildWireframeList();
    // The flag goes before its vertex, because glVertex takes the attributes current at that
    // moment. The indices 0, 1, 2, 0 give the flags 0, 1, 0, 0, the closing vertex repeating that
    // of the first.
    const QStringList expected = kOpenFirstList + QStringList{
                                               kFlatNormal,
                                               QStringLiteral("glBegin 3"),
                                               QStringLiteral("glVertexAttrib1f 4, 0"),
                                               QStringLiteral("glVertex3f 0, 0, 0"),
                                               QStringLiteral("glVertexAttrib1f 4, 1"),
                                               QStringLiteral("glVertex3f 1, 0, 0"),
                                               QStringLiteral("glVertexAttrib1f 4, 0"),
                                               QStringLiteral("glVertex3f 0, 2, 0"),
                                               QStringLiteral("glVertexAttrib1f 4, 0"),
                                               QStringLiteral("glVertex3f 0, 0, 0"),
                                               QStringLiteral("glEnd"),
                                               QStringLiteral("glEndList"),
                                           };
    QCOMPARE(GLTrace(gl), expected);
    QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Wireframe), 101u);
}

void TestPhantomDrawable::wireframeListNeedsShadedOrWireframe()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    // The two low bits of the counter choose the settings: 0 neither, 1 shaded, 2 wireframe, 3
    // both. A new phantom each round keeps a list from the round before out of the slot.
    for (int shown = 0; shown < 4; ++shown) {
        CTestPhantom phantom;
        phantom.SetGLFunctions(&gl);
        phantom.SetDrawShaded(shown & 1);
        phantom.SetDrawWireframe(shown & 2);
        phantom.SetPartCount(1);
        FillTriangle(phantom.Part(0));
        gl.ClearCalls();
        phantom.BuildWireframeList();
        // Shaded alone is enough, because a shaded drawable is drawn through its wireframe list
        // when only lines are wanted.
        QCOMPARE(gl.CountOf("glNewList"), shown ? 1 : 0);
        QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Wireframe) != CDrawable::kNoList, shown != 0);
    }
}

void TestPhantomDrawable::shadedListSendsNormalPerVertex()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(1);
    FillTriangle(phantom.Part(0));
    // An order other than 0, 1, 2 shows that the list follows the indices and not the order in
    // which the vertices are stored.
    phantom.Part(0).triangleIndices = {2, 0, 1};
    gl.ClearCalls();
    phantom.BuildShadedList();
    // Vertices 2, 0 and 1 come with their own normals (1, 0, 0), (0, 0, 1) and (0, 1, 0), each
    // sent before its position. The outline flag is 0 throughout, so faces are not marked as
    // outline.
    const QStringList expected = kOpenFirstList + QStringList{
                                               QStringLiteral("glVertexAttrib1f 4, 0"),
                                               QStringLiteral("glBegin 4"),
                                               QStringLiteral("glVertexAttrib3f 1, 1, 0, 0"),
                                               QStringLiteral("glVertex3f 0, 2, 0"),
                                               kFlatNormal,
                                               QStringLiteral("glVertex3f 0, 0, 0"),
                                               QStringLiteral("glVertexAttrib3f 1, 0, 1, 0"),
                                               QStringLiteral("glVertex3f 1, 0, 0"),
                                               QStringLiteral("glEnd"),
                                               QStringLiteral("glEndList"),
                                           };
    QCOMPARE(GLTrace(gl), expected);
    QCOMPARE(phantom.GetDisplayList(CDrawable::DisplayList_Shaded), 101u);
}

void TestPhantomDrawable::noProgramCompilesNothing()
{
    CRecordingGLFunctions gl;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    // Wireframe is switched on so that the missing program is the one thing that can hold back the
    // wireframe list.
    phantom.SetDrawWireframe(true);
    phantom.SetPartCount(1);
    FillTriangle(phantom.Part(0));
    gl.ClearCalls();
    phantom.BuildNodeList();
    phantom.BuildOutlineList();
    phantom.BuildWireframeList();
    phantom.BuildShadedList();
    // Not even glGenLists may run: a name generated without a list to fill would be lost. The
    // slots below must therefore still say kNoList.
    QVERIFY(gl.Calls().isEmpty());
    for (int slot = 0; slot < CDrawable::DisplayList_Count; ++slot)
        QCOMPARE(phantom.GetDisplayList(slot), CDrawable::kNoList);
}

void TestPhantomDrawable::zeroPartsCompileOnlyAttributes()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    // With this setting on, and outlines on from the constructor, none of the four builders is
    // held back by a display setting. SetPartCount is not called, so the phantom keeps its initial
    // zero parts.
    phantom.SetDrawWireframe(true);
    gl.ClearCalls();
    phantom.BuildNodeList();
    phantom.BuildOutlineList();
    phantom.BuildWireframeList();
    phantom.BuildShadedList();
    QCOMPARE(gl.CountOf("glNewList"), 4);
    QCOMPARE(gl.CountOf("glEndList"), 4);
    QCOMPARE(gl.CountOf("glBegin"), 0);
    QCOMPARE(gl.CountOf("glVertex3f"), 0);
    // What remains is the opening and closing of the lists and the attributes set ahead of the
    // parts. glGenLists is named separately because it ends in Lists and so fails the List test.
    for (const SGLCall &call : gl.Calls())
        QVERIFY2(call.name.startsWith("glVertexAttrib") || call.name.endsWith("List") || call.name == "glGenLists",
                 call.name.constData());
}

void TestPhantomDrawable::uploadPartsFillsEachModel()
{
    CRecordingGLFunctions gl;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(2);
    FillTriangle(phantom.Part(0));
    // Part 1 has indices but no positions: nothing of it is sent.
    phantom.Part(1).triangleIndices = {0, 1, 2};
    // Indices and normals without positions describe no vertex, so the part must be skipped as a
    // whole and its model stay empty.
    phantom.Part(1).normals = {DVector3D(0, 0, 1)};
    gl.ClearCalls();
    phantom.UploadParts();
    // The upload marks the geometry as up to date even though one of the two parts had nothing to
    // send.
    QVERIFY(phantom.IsGeometryUpToDate());
    QVERIFY(phantom.GetPartModel(0).HasGeometry());
    QVERIFY(!phantom.GetPartModel(1).HasGeometry());

    // Kept are the location, component count, type and stride; argument 3, the normalized flag, is
    // passed over. The strides are those of tightly packed data: 3 * 8 = 24 bytes for doubles and
    // 4 for a float.
    QStringList pointers;
    for (const SGLCall &call : gl.CallsNamed("glVertexAttribPointer"))
        pointers << QStringLiteral("%1 %2 %3 %4").arg(call.numbers[0]).arg(call.numbers[1]).arg(call.numbers[2]).arg(call.numbers[4]);
    // Positions and normals as three doubles, outline flags as one float.
    QCOMPARE(pointers, QStringList({QStringLiteral("0 3 5130 24"), QStringLiteral("1 3 5130 24"),
                                    QStringLiteral("4 1 5126 4")}));
    // Target, byte size and usage. Three vertices take 3 * 24 = 72 bytes for positions and again
    // for normals, and 3 * 4 = 12 for flags. Indices take 4 bytes each: 16, 12 and 8 for 4, 3 and
    // 2 of them.
    QStringList sizes;
    for (const SGLCall &call : gl.CallsNamed("glBufferData"))
        sizes << QStringLiteral("%1 %2 %3").arg(call.numbers[0]).arg(call.numbers[1]).arg(call.numbers[2]);
    // Vertex data, then index sets 0, 1 and 2, all static.
    QCOMPARE(sizes, QStringList({QStringLiteral("34962 72 35044"), QStringLiteral("34962 72 35044"),
                                 QStringLiteral("34962 12 35044"), QStringLiteral("34963 16 35044"),
                                 QStringLiteral("34963 12 35044"), QStringLiteral("34963 8 35044")}));
    // Set 0 is the wireframe, 1 the triangles and 2 the outline. Drawing picks its indices by
    // these numbers, so the order of upload must not change.
    const CSurfaceRawModel &model = phantom.GetPartModel(0);
    QCOMPARE(model.GetIndexCount(0), 4);
    QCOMPARE(model.GetIndexCount(1), 3);
    QCOMPARE(model.GetIndexCount(2), 2);
    // Part 1 was given three triangle indices, but since it was skipped its model reports none.
    QCOMPARE(phantom.GetPartModel(1).GetIndexCount(1), 0);
}

void TestPhantomDrawable::zeroPartsUploadNothing()
{
    CRecordingGLFunctions gl;
    CTestPhantom phantom;
    phantom.SetGLFunctions(&gl);
    phantom.SetPartCount(3);
    // Parts are made and dropped again, so the test also covers models left over from a larger
    // count: they must not be uploaded.
    phantom.SetPartCount(0);
    gl.ClearCalls();
    phantom.UploadParts();
    QVERIFY(gl.Calls().isEmpty());
    // An empty shape counts as built. Otherwise it would ask for a rebuild again and again with
    // nothing to send.
    QVERIFY(phantom.IsGeometryUpToDate());
}

// GL calls are recorded and not executed, so these tests need neither a window nor a GUI
// application. As in the draw tests, the moc output follows because the test class is defined
// here.
QTEST_GUILESS_MAIN(TestPhantomDrawable)
#include "tst_phantomdrawable.moc"
