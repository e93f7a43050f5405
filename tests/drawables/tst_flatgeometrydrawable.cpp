// The polygon-pack and region drawables: the lists they compile from their
// arrays, their buffer upload and the region's corners.

#include "doubles/barekinds.h"
#include "doubles/gltrace.h"

#include "drawables/flatgeometrydrawable.h"
#include "view/shaderprogram.h"

#include <QtTest>

namespace
{
// A unit square as two triangles, its edges as line pairs.
template <typename Kind>
class CFilled : public CBare<Kind>
{
public:
    // Vertices 2 and 3 have normals of their own, so a trace shows which vertex a normal was taken
    // from. The four line indices and six triangle indices differ in number, which tells the two
    // sets apart in the upload.
    void FillSquare()
    {
        // The arrays belong to a base that depends on the template parameter, so the compiler
        // finds them only through this->.
        this->m_positions = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)};
        this->m_normals = {DVector3D(0, 0, 1), DVector3D(0, 0, 1), DVector3D(0, 1, 0), DVector3D(1, 0, 0)};
        this->m_outlineFlags = {1.0f, 1.0f, 1.0f, 1.0f};
        this->m_wireframeIndices = {0, 1, 1, 2};
        this->m_triangleIndices = {0, 1, 2, 0, 2, 3};
    }
    // Empties the positions alone. Normals, flags and indices stay, so a test can show that
    // missing positions are enough to stop the upload.
    void Clear()
    {
        this->m_positions.clear();
    }
};

// Every expected trace starts with these calls. The recorder hands out 101 as its first list name,
// and the slot must hold that number afterwards.
const QStringList kFlatGeometryDrawableOpenFirstList{QStringLiteral("glGenLists 1, 101"), QStringLiteral("glNewList 101, 4864")};
// Constant attributes set before glBegin. Node and wireframe lists give no normal per vertex and
// draw with this one.
const QStringList kFlatAttributes{QStringLiteral("glVertexAttrib1f 4, 0"), QStringLiteral("glVertexAttrib3f 1, 0, 0, 1")};
} // namespace

class TestFlatGeometryDrawable : public QObject
{
    Q_OBJECT

private slots:
    void listsOfBothKinds_data();
    void listsOfBothKinds();
    void noPositionsCompileNothing();
    void noProgramCompilesNothing();
    void uploadSendsArraysAndIndexSets();
    void emptyRegionUploadsNothingOnce();
    void cornersInvalidateOnChange_data();
    void cornersInvalidateOnChange();
};

void TestFlatGeometryDrawable::listsOfBothKinds_data()
{
    QTest::addColumn<bool>("region");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("body");
    // Each position once, in array order, without an index set.
    const QStringList nodes = kFlatAttributes + QStringList{
        QStringLiteral("glBegin 0"), QStringLiteral("glVertex3f 0, 0, 0"), QStringLiteral("glVertex3f 1, 0, 0"),
        QStringLiteral("glVertex3f 1, 1, 0"), QStringLiteral("glVertex3f 0, 1, 0"), QStringLiteral("glEnd")};
    // Follows the index pairs 0-1 and 1-2, so vertex 1 appears twice.
    const QStringList wireframe = kFlatAttributes + QStringList{
        QStringLiteral("glBegin 1"), QStringLiteral("glVertex3f 0, 0, 0"), QStringLiteral("glVertex3f 1, 0, 0"),
        QStringLiteral("glVertex3f 1, 0, 0"), QStringLiteral("glVertex3f 1, 1, 0"), QStringLiteral("glEnd")};
    // Follows the triangle indices 0, 1, 2, 0, 2, 3. Each normal comes before its vertex, because
    // glVertex takes the attribute values current at that moment.
    const QStringList shaded{QStringLiteral("glVertexAttrib1f 4, 0"),
                             QStringLiteral("glBegin 4"),
                             QStringLiteral("glVertexAttrib3f 1, 0, 0, 1"),
                             QStringLiteral("glVertex3f 0, 0, 0"),
                             QStringLiteral("glVertexAttrib3f 1, 0, 0, 1"),
                             QStringLiteral("glVertex3f 1, 0, 0"),
                             QStringLiteral("glVertexAttrib3f 1, 0, 1, 0"),
                             QStringLiteral("glVertex3f 1, 1, 0"),
                             QStringLiteral("glVertexAttrib3f 1, 0, 0, 1"),
                             QStringLiteral("glVertex3f 0, 0, 0"),
                             QStringLiteral("glVertexAttrib3f 1, 0, 1, 0"),
                             QStringLiteral("glVertex3f 1, 1, 0"),
                             QStringLiteral("glVertexAttrib3f 1, 1, 0, 0"),
                             QStringLiteral("glVertex3f 0, 1, 0"),
                             QStringLiteral("glEnd")};
    // Both kinds share the three bodies, so a change to the list of one kind alone fails its rows.
    for (bool region : {false, true}) {
        const char *kind = region ? "region" : "polygon pack";
        QTest::addRow("%s nodes", kind) << region << 0 << int(CDrawable::DisplayList_Nodes) << nodes;
        QTest::addRow("%s wireframe", kind) << region << 1 << int(CDrawable::DisplayList_Wireframe) << wireframe;
        QTest::addRow("%s shaded", kind) << region << 2 << int(CDrawable::DisplayList_Shaded) << shaded;
    }
}

// Picks the builder by the picture number of the data table; any number other than 0 and 1 builds
// the shaded list.
template <typename Kind>
static void Build(Kind &drawable, int picture)
{
    switch (picture) {
    case 0:
        drawable.BuildNodeList();
        break;
    case 1:
        drawable.BuildWireframeList();
        break;
    default:
        drawable.BuildShadedList();
        break;
    }
}

void TestFlatGeometryDrawable::listsOfBothKinds()
{
    QFETCH(bool, region);
    QFETCH(int, picture);
    QFETCH(int, slot);
    QFETCH(QStringList, body);
    CRecordingGLFunctions gl;
    // Looks unused, but has to exist: without a program nothing is compiled, as
    // noProgramCompilesNothing checks.
    CSurfaceShaderProgram program;
    CFilled<CPolygonPackDrawable> pack;
    CFilled<CRegionDrawable> box;
    // The cast gives both arms one type, so the result refers to the chosen object and copies
    // nothing.
    CFlatGeometryDrawable &drawable = region ? static_cast<CFlatGeometryDrawable &>(box) : pack;
    // Called on the objects themselves, because FillSquare belongs to CFilled and cannot be
    // reached through the base reference.
    region ? box.FillSquare() : pack.FillSquare();
    drawable.SetGLFunctions(&gl);
    Build(drawable, picture);
    const QStringList expected = kFlatGeometryDrawableOpenFirstList + body + QStringList{QStringLiteral("glEndList")};
    QCOMPARE(GLTrace(gl), expected);
    QCOMPARE(drawable.GetDisplayList(slot), 101u);
}

void TestFlatGeometryDrawable::noPositionsCompileNothing()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    // Left unfilled while the program and the GL functions are there, so only the missing
    // positions can explain the empty trace.
    CFilled<CPolygonPackDrawable> pack;
    pack.SetGLFunctions(&gl);
    for (int picture = 0; picture < 3; ++picture)
        Build(pack, picture);
    QVERIFY(gl.Calls().isEmpty());
}

void TestFlatGeometryDrawable::noProgramCompilesNothing()
{
    CRecordingGLFunctions gl;
    CFilled<CRegionDrawable> box;
    box.FillSquare();
    box.SetGLFunctions(&gl);
    for (int picture = 0; picture < 3; ++picture)
        Build(box, picture);
    QVERIFY(gl.Calls().isEmpty());
    // No slot may hold a list name after an attempt that compiled nothing.
    for (int slot = 0; slot < CDrawable::DisplayList_Count; ++slot)
        QCOMPARE(box.GetDisplayList(slot), CDrawable::kNoList);
}

void TestFlatGeometryDrawable::uploadSendsArraysAndIndexSets()
{
    CRecordingGLFunctions gl;
    CFilled<CPolygonPackDrawable> pack;
    pack.FillSquare();
    pack.SetGLFunctions(&gl);
    pack.UploadGeometry();
    QVERIFY(pack.IsGeometryUpToDate());
    QVERIFY(pack.GetModel() && pack.GetModel()->HasGeometry());
    // Target and byte size of each buffer. Four positions of three 8-byte numbers make 96, and so
    // do the normals; four flags of 4 bytes make 16; the 4 and 6 indices of 4 bytes make 16 and
    // 24.
    QStringList sizes;
    for (const SGLCall &call : gl.CallsNamed("glBufferData"))
        sizes << QStringLiteral("%1 %2").arg(call.numbers[0]).arg(call.numbers[1]);
    // Positions, normals, outline flags, then index sets 0 and 1 only.
    QCOMPARE(sizes, QStringList({QStringLiteral("34962 96"), QStringLiteral("34962 96"), QStringLiteral("34962 16"),
                                 QStringLiteral("34963 16"), QStringLiteral("34963 24")}));
    QCOMPARE(pack.GetModel()->GetIndexCount(0), 4);
    QCOMPARE(pack.GetModel()->GetIndexCount(1), 6);
    // A set that was not uploaded reports a count of zero.
    QCOMPARE(pack.GetModel()->GetIndexCount(2), 0);

    // Emptied, the next upload sends nothing and the model no longer
    // claims geometry.
    pack.Clear();
    // Drops the calls of the first upload, so the check below sees only the second.
    gl.ClearCalls();
    pack.UploadGeometry();
    QVERIFY(gl.Calls().isEmpty());
    QVERIFY(!pack.GetModel()->HasGeometry());
}

void TestFlatGeometryDrawable::emptyRegionUploadsNothingOnce()
{
    CRecordingGLFunctions gl;
    CFilled<CRegionDrawable> box;
    box.SetGLFunctions(&gl);
    box.UploadGeometry();
    QVERIFY(gl.Calls().isEmpty());
    // No model is made for a region that had nothing to upload, whereas the emptied pack above
    // keeps its model without geometry.
    QVERIFY(box.GetModel() == nullptr);
    // The stage is up to date, so the draw pass does not ask again.
    QVERIFY(box.IsGeometryUpToDate());
}

void TestFlatGeometryDrawable::cornersInvalidateOnChange_data()
{
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    QTest::addColumn<int>("invalidations");
    QTest::newRow("same") << DVector3D(0, 0, 0) << DVector3D(1, 1, 1) << 0;
    QTest::newRow("start moved") << DVector3D(0, -1, 0) << DVector3D(1, 1, 1) << 1;
    QTest::newRow("end moved") << DVector3D(0, 0, 0) << DVector3D(1, 1, 2) << 1;
    // Both corners change in one call and count as one invalidation. The start lies beyond the end
    // here, and the getters must still return the corners as given, not sorted.
    QTest::newRow("both moved") << DVector3D(5, 5, 5) << DVector3D(-1, -1, -1) << 1;
}

void TestFlatGeometryDrawable::cornersInvalidateOnChange()
{
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    QFETCH(int, invalidations);
    CFilled<CRegionDrawable> box;
    box.SetCorners(DVector3D(0, 0, 0), DVector3D(1, 1, 1));
    // Setting the first corners may itself invalidate, so the counter restarts here and measures
    // only the second call.
    box.m_invalidations = 0;
    box.SetCorners(start, end);
    QCOMPARE(box.m_invalidations, invalidations);
    QCOMPARE(box.GetStart(), start);
    QCOMPARE(box.GetEnd(), end);
}

QTEST_GUILESS_MAIN(TestFlatGeometryDrawable)
#include "tst_flatgeometrydrawable.moc"
