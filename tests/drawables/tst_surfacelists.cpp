// The display lists and stage uploads of sections, ISO surfaces, structured
// surfaces, boundaries and multi-line drawables, as recorded call sequences
// on the recording GL facade.

#include "doubles/gltrace.h"
#include "kindprobe.h"

#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/drawablesources.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/linedrawables.h"
#include "drawables/surfacedrawable.h"
#include "drawables/unsbcdrawable.h"
#include "view/rawmodel.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// GL type code expected in the thresholds pointer call. uploadsMarkTheirStage compares it with a
// three-component attribute of 24 bytes per vertex, so thresholds must reach the buffer as doubles
// while values go up as floats.
constexpr GLenum kDouble = 0x140A;

// The normal has length 2 on purpose for the comparison in sectionArrowsNeedThePlane: the trace
// there expects 0, 0, 1 in attribute 1, so a raw copy of this vector would fail the test.
class CSurfaceListsPlaneCut : public IDrawablePlaneCut
{
public:
    QVector<qint64> GetSubjectSelectableIds() const override { return {}; }
    DVector3D GetPlaneNormal() const override { return DVector3D(0, 0, 2); }
};

// A structured surface whose arrays a test lays out.
class CSurfaceProbe : public CKindProbe<CSurfaceDrawable>
{
public:
    CSurfaceProbe()
        : CKindProbe<CSurfaceDrawable>(1, 2, 3, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(2, 2, 1))
    {
    }
    // Plays the part that assigning to Arrays() plays for the other kinds, because here the arrays
    // are separate members. Two of them go by other names: outlineFlags lands in m_borderFlags and
    // arrowCoords in m_surfaceCoords. Every array is replaced, so filling from a default
    // SSurfaceListArrays empties the surface.
    void Fill(const SSurfaceListArrays &a)
    {
        m_positions = a.positions;
        m_normals = a.normals;
        m_values = a.values;
        m_thresholds = a.thresholds;
        m_borderFlags = a.outlineFlags;
        m_vectors = a.vectors;
        m_surfaceCoords = a.arrowCoords;
        m_wireIndices = a.wireframeIndices;
        m_triangleIndices = a.triangleIndices;
        m_outlineIndices = a.outlineIndices;
    }
};

// n vertices along x with values 10 + i, thresholds (i, 0, 1) and every
// other array one entry per vertex.
SSurfaceListArrays Strip(int n)
{
    // The numbers differ per vertex so that a recorded call shows which vertex it came from:
    // vertex 2 has value 12, threshold (2, 0, 1), vector (0, 0, 2) and arrow coordinate (2, 4, 7).
    // The normals are all equal. The index arrays stay empty, and a test that needs them sets its
    // own.
    SSurfaceListArrays a;
    for (int i = 0; i < n; ++i) {
        a.positions << DVector3D(i, 0, 0);
        a.normals << DVector3D(0, 1, 0);
        a.values << float(10 + i);
        a.thresholds << DVector3D(i, 0, 1);
        a.outlineFlags << float(i % 2);
        a.vectors << DVector3D(0, 0, i);
        a.arrowCoords << DVector3D(i, 2 * i, 7);
    }
    return a;
}

// The positions sent with glVertex3f, as their x.
QVector<double> VertexXs(const CRecordingGLFunctions &gl)
{
    QVector<double> xs;
    for (const SGLCall &call : gl.CallsNamed("glVertex3f"))
        xs << call.numbers[0];
    return xs;
}

// The values of one generic attribute, in order.
QVector<QVector<double>> Attributes(const CRecordingGLFunctions &gl, int location)
{
    // The name prefix catches the 1f and 3f forms alike, and also glVertexAttribPointer, whose
    // first number is a location too. A test that uploads before it builds a list must therefore
    // clear the record in between. The location itself is cut off, so t[0] is the first component
    // sent.
    QVector<QVector<double>> values;
    for (const SGLCall &call : gl.Calls()) {
        if (call.name.startsWith("glVertexAttrib") && call.numbers.value(0) == location)
            values << call.numbers.mid(1);
    }
    return values;
}

// One kind with its arrays behind a uniform face.
struct SListKind
{
    // Owns the probe that the three functions below reach through a raw pointer, so they may be
    // called only while this drawable is alive. Returning the struct by value is fine, since
    // moving the unique_ptr leaves the probe at the same address.
    std::unique_ptr<CDrawable> drawable;
    std::function<void(const SSurfaceListArrays &)> fill;
    std::function<void(CRawModel &)> uploadValues;
    std::function<void(CRawModel &)> uploadThresholds;
};

// Serves the kinds that expose their arrays through Arrays(). The lambdas need the probe's
// concrete type, because the fill and upload calls are made on it and not on CDrawable, so they
// capture it before ownership passes to the struct as a base pointer.
template <typename Kind>
SListKind MakeSurfaceLike()
{
    auto *probe = new CKindProbe<Kind>(1, 2, 3);
    SListKind kind;
    kind.fill = [probe](const SSurfaceListArrays &a) { probe->Arrays() = a; };
    kind.uploadValues = [probe](CRawModel &m) { probe->UploadValues(m); };
    kind.uploadThresholds = [probe](CRawModel &m) { probe->UploadThresholds(m); };
    kind.drawable.reset(probe);
    return kind;
}

// Any name that matches none of the three comparisons yields the structured surface. The data
// tables pass "surface" for it, but a misspelt kind would end up here as well without an error.
SListKind MakeListKind(const QString &name)
{
    if (name == QLatin1String("section"))
        return MakeSurfaceLike<CCoordinateSurfaceDrawable>();
    if (name == QLatin1String("ISO surface"))
        return MakeSurfaceLike<CISOSurface>();
    if (name == QLatin1String("boundary"))
        return MakeSurfaceLike<CUnsBCDrawable>();
    auto *probe = new CSurfaceProbe;
    SListKind kind;
    kind.fill = [probe](const SSurfaceListArrays &a) { probe->Fill(a); };
    kind.uploadValues = [probe](CRawModel &m) { probe->UploadValues(m); };
    kind.uploadThresholds = [probe](CRawModel &m) { probe->UploadThresholds(m); };
    kind.drawable.reset(probe);
    return kind;
}
} // namespace

// Each test builds a drawable on the shared recorder m_gl, asks it for a list or an upload, and
// compares the recorded calls with the expected ones. Qt Test runs init before and cleanup after
// every test function and data row, so no row sees the calls of an earlier one. The drawables are
// never handed m_program; that it exists is enough, and noProgramNoList shows that nothing is
// recorded once it is gone.
class TestSurfaceLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sectionArrowsNeedThePlane();
    void contourLineWidth_data();
    void contourLineWidth();
    void surfaceNodes_data();
    void surfaceNodes();
    void surfaceFacesTakeTheirLowestHoleValue();
    void boundaryArrowsOutOfStep_data();
    void boundaryArrowsOutOfStep();
    void multiLineWithoutLinesOnlySetsState();
    void tubeRadius_data();
    void tubeRadius();
    void uploadsMarkTheirStage_data();
    void uploadsMarkTheirStage();
    void isoThresholdUploadKeepsPreparedTriples();
    void everyListSetsItsFirstValue();
    void noProgramNoList();

private:
    CRecordingGLFunctions m_gl;
    std::unique_ptr<CSurfaceShaderProgram> m_program;
};

// The record is cleared last, so a test starts from zero calls whatever came before. Tests that
// compare whole traces or expect no calls at all depend on this.
void TestSurfaceLists::init()
{
    m_program = std::make_unique<CSurfaceShaderProgram>();
    m_gl.ClearCalls();
}

void TestSurfaceLists::cleanup()
{
    m_program.reset();
}

// Without a plane cut the build must leave both the record and the list slot untouched; with one,
// the same arrays give a complete list.
void TestSurfaceLists::sectionArrowsNeedThePlane()
{
    CKindProbe<CCoordinateSurfaceDrawable> section(1, 2, 3);
    section.SetGLFunctions(&m_gl);
    section.Arrays() = Strip(2);
    // Arrow 0 corner 0, arrow 1 corner 1.
    section.Arrays().wireframeIndices = {0, 6};
    section.BuildVectorList();
    QCOMPARE(m_gl.Calls().size(), 0);
    QCOMPARE(section.GetDisplayList(CDrawable::DisplayList_Vectors), CDrawable::kNoList);

    CSurfaceListsPlaneCut cut;
    section.SetPlaneCut(&cut);
    section.BuildVectorList();
    const quint32 list = section.GetDisplayList(CDrawable::DisplayList_Vectors);
    QVERIFY(list != CDrawable::kNoList);
    // The list number is read back from the drawable, so the trace does not depend on which
    // numbers the recorder hands out.
    const QString id = QString::number(list);
    // An arrow has five corners, so index 6 is arrow 6 / 5 = 1, corner 6 % 5 = 1. Attribute 6
    // carries the arrow coordinate with its third component replaced by the corner: (1, 2, 7) is
    // sent as 1, 2, 1, and the 7 from Strip never shows. Attributes come before glVertex3f because
    // that call emits the vertex with whatever is current.
    QCOMPARE(GLTrace(m_gl), QStringList({
                                "glGenLists 1, " + id,
                                "glNewList " + id + ", 4864",
                                "glVertexAttrib1f 4, 0",
                                "glVertexAttrib3f 1, 0, 0, 1",
                                "glBegin 1",
                                "glVertexAttrib1f 2, 10",
                                "glVertexAttrib3f 5, 0, 0, 0",
                                "glVertexAttrib3f 3, 0, 0, 1",
                                "glVertexAttrib3f 6, 0, 0, 0",
                                "glVertex3f 0, 0, 0",
                                "glVertexAttrib1f 2, 11",
                                "glVertexAttrib3f 5, 0, 0, 1",
                                "glVertexAttrib3f 3, 1, 0, 1",
                                "glVertexAttrib3f 6, 1, 2, 1",
                                "glVertex3f 1, 0, 0",
                                "glEnd",
                                "glEndList",
                            }));
}

void TestSurfaceLists::contourLineWidth_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("section") << QStringLiteral("section") << true;
    QTest::newRow("ISO surface") << QStringLiteral("ISO surface") << false;
}

// Both kinds get the thickness 2.5, but only the section may record it in its list. The
// static_cast in the else branch relies on the data table naming no kinds other than these two.
void TestSurfaceLists::contourLineWidth()
{
    QFETCH(QString, kind);
    QFETCH(bool, recorded);
    SListKind probe = MakeListKind(kind);
    probe.drawable->SetGLFunctions(&m_gl);
    probe.drawable->SetLineThickness(2.5);
    probe.fill(Strip(4));
    if (auto *section = dynamic_cast<CCoordinateSurfaceDrawable *>(probe.drawable.get()))
        section->BuildContourList();
    else
        static_cast<CISOSurface *>(probe.drawable.get())->BuildContourList();
    const QStringList trace = GLTrace(m_gl);
    QCOMPARE(trace.filter(QStringLiteral("glLineWidth")), recorded ? QStringList{"glLineWidth 2.5"} : QStringList());
    // Entries 0 and 1 are glGenLists and glNewList, so the width has to be the first thing inside
    // the list, ahead of the vertices it applies to.
    if (recorded)
        QCOMPARE(trace.value(2), QStringLiteral("glLineWidth 2.5"));
    // The positions in order, paired into segments.
    QCOMPARE(trace.filter(QStringLiteral("glBegin")), QStringList{"glBegin 1"});
    QCOMPARE(VertexXs(m_gl), QVector<double>({0, 1, 2, 3}));
}

void TestSurfaceLists::surfaceNodes_data()
{
    QTest::addColumn<bool>("outlines");
    QTest::addColumn<QVector<double>>("xs");
    QTest::newRow("outline vertices, one named twice") << true << QVector<double>({0, 1, 1, 3});
    QTest::newRow("wireframe vertices") << false << QVector<double>({2, 0});
}

// The outline switch decides which index array supplies the points. They follow that array as it
// stands: {2, 0} is not sorted, and the repeated 1 in {0, 1, 1, 3} is drawn twice.
void TestSurfaceLists::surfaceNodes()
{
    QFETCH(bool, outlines);
    QFETCH(QVector<double>, xs);
    CSurfaceProbe surface;
    surface.SetGLFunctions(&m_gl);
    SSurfaceListArrays a = Strip(4);
    a.outlineIndices = {0, 1, 1, 3};
    a.wireframeIndices = {2, 0};
    surface.Fill(a);
    surface.SetDrawOutlines(outlines);
    surface.BuildNodeList();
    // Mode 0 is GL_POINTS. Going through value(0) makes a missing glBegin a failed comparison and
    // not an out-of-range access.
    QCOMPARE(m_gl.CallsNamed("glBegin").value(0).numbers, QVector<double>{0});
    QCOMPARE(VertexXs(m_gl), xs);
}

void TestSurfaceLists::surfaceFacesTakeTheirLowestHoleValue()
{
    CSurfaceProbe surface;
    surface.SetGLFunctions(&m_gl);
    surface.SetDrawShaded(true);
    SSurfaceListArrays a = Strip(9);
    // The first six indices form one face of two triangles, whose lowest value is 0.2, found at
    // vertex 1. The remaining three form a group of their own with 0.4 as the lowest, at vertex 7.
    // The minimum of the first group must not leak into the second.
    const double holes[9] = {0.5, 0.2, 0.9, 0.9, 0.3, 0.7, 0.8, 0.4, 0.6};
    for (int i = 0; i < 9; ++i)
        a.thresholds[i].z = holes[i];
    // One whole face and a trailing group of three.
    a.triangleIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    surface.Fill(a);
    surface.BuildShadedList();
    QVector<double> thirds;
    QVector<double> firsts;
    for (const QVector<double> &t : Attributes(m_gl, 3)) {
        firsts << t[0];
        // Both sides are rounded to float before comparing, because glVertexAttrib3f takes floats
        // and 0.2 as a double is not equal to 0.2f.
        thirds << double(float(t[2]));
    }
    const double low = double(0.2f);
    const double trailing = double(0.4f);
    QCOMPARE(thirds, QVector<double>({low, low, low, low, low, low, trailing, trailing, trailing}));
    // The other components stay each vertex's own.
    QCOMPARE(firsts, QVector<double>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(VertexXs(m_gl).size(), 9);
}

// Each row names the one array that loses its last entry; the empty name leaves all of them at ten
// entries and is the case that draws.
void TestSurfaceLists::boundaryArrowsOutOfStep_data()
{
    QTest::addColumn<QString>("shortArray");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("vectors") << QStringLiteral("vectors") << false;
    QTest::newRow("normals") << QStringLiteral("normals") << false;
    QTest::newRow("arrow coordinates") << QStringLiteral("arrowCoords") << false;
    QTest::newRow("values") << QStringLiteral("values") << false;
    QTest::newRow("thresholds") << QStringLiteral("thresholds") << false;
    QTest::newRow("in step") << QString() << true;
}

void TestSurfaceLists::boundaryArrowsOutOfStep()
{
    QFETCH(QString, shortArray);
    QFETCH(bool, drawn);
    CKindProbe<CUnsBCDrawable> boundary(1, 2, 3);
    boundary.SetGLFunctions(&m_gl);
    boundary.SetBCName(QStringLiteral("wall"));
    SSurfaceListArrays a = Strip(10);
    // With five corners per arrow, 0 and 1 belong to arrow 0 while 45 and 46 belong to arrow 9,
    // the last of ten. An array cut to nine entries has nothing for arrow 9, so reading it would
    // run past the end.
    a.wireframeIndices = {0, 1, 45, 46};
    if (shortArray == QLatin1String("vectors"))
        a.vectors.removeLast();
    else if (shortArray == QLatin1String("normals"))
        a.normals.removeLast();
    else if (shortArray == QLatin1String("arrowCoords"))
        a.arrowCoords.removeLast();
    else if (shortArray == QLatin1String("values"))
        a.values.removeLast();
    else if (shortArray == QLatin1String("thresholds"))
        a.thresholds.removeLast();
    boundary.Arrays() = a;
    if (!drawn) {
        // The expected warning has to be registered before the build, and the test fails if it
        // does not arrive. The pattern accepts optional quotes around the text, since QDebug puts
        // them around a streamed QString, and the escape keeps punctuation in the message literal.
        const QString message = QStringLiteral(
            "CUnsBCDrawable: vector arrays are out of step with the 10 arrow vertices of BC 'wall' - not drawing them");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\"?%1\"?$").arg(QRegularExpression::escape(message))));
    }
    boundary.BuildVectorList();
    QCOMPARE(boundary.GetDisplayList(CDrawable::DisplayList_Vectors) != CDrawable::kNoList, drawn);
    // A refused build must not even reserve a list number, so the check happens before the list is
    // opened.
    QCOMPARE(m_gl.CountOf("glGenLists"), drawn ? 1 : 0);
    if (drawn) {
        // Arrows 0 and 9 with their own normals.
        QCOMPARE(VertexXs(m_gl), QVector<double>({0, 0, 9, 9}));
        // Strip gives all vertices the same normal, so the values could not tell them apart; the
        // count is compared instead, one call for each of the four vertices.
        QCOMPARE(Attributes(m_gl, 1).size(), 4);
    }
}

// A drawable with no lines still gets a list, holding the default attributes and the line state
// but no glBegin. The pushed mask covers the enable, colour buffer, hint and line groups, which
// are the ones the smoothing, blending and width calls change, so glPopAttrib puts all of them
// back for whatever is drawn next.
void TestSurfaceLists::multiLineWithoutLinesOnlySetsState()
{
    CKindProbe<CMultiLineDrawable> lines(1, 2, 3);
    lines.SetGLFunctions(&m_gl);
    lines.SetLineThickness(3.0);
    lines.BuildLineList();
    const QString id = QString::number(lines.GetDisplayList(CDrawable::DisplayList_Wireframe));
    QCOMPARE(GLTrace(m_gl), QStringList({
                                "glGenLists 1, " + id,
                                "glNewList " + id + ", 4864",
                                "glVertexAttrib1f 4, 0",
                                "glVertexAttrib3f 1, 0, 0, 1",
                                "glPushAttrib " + QString::number(0x2000 | 0x4000 | 0x8000 | 0x4),
                                "glEnable 2848",
                                "glHint 3154, 4354",
                                "glEnable 3042",
                                "glBlendFunc 770, 771",
                                "glLineWidth 3",
                                "glPopAttrib",
                                "glEndList",
                            }));
}

// The rows fix the divisor at 40000: 4 * 20000 / 40000 = 2. A thickness of 0 is taken as 2, giving
// 2 * 20000 / 40000 = 1. A zero scale would give radius 0, and the expected result is the lower
// bound 0.000001.
void TestSurfaceLists::tubeRadius_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("radius");
    QTest::newRow("zero length scale") << 2.0 << 0.0 << 0.000001;
    QTest::newRow("thickness times scale over divisor") << 4.0 << 20000.0 << 2.0;
    QTest::newRow("no thickness counts as 2") << 0.0 << 20000.0 << 1.0;
}

void TestSurfaceLists::tubeRadius()
{
    QFETCH(double, thickness);
    QFETCH(double, scale);
    QFETCH(double, radius);
    CKindProbe<CMultiLineDrawable> lines(1, 2, 3);
    lines.SetGLFunctions(&m_gl);
    lines.SetLineThickness(thickness);
    lines.SetDrawTubes(true);
    // A single point is skipped, but its value still counts.
    LineList polylines;
    polylines << QVector<SLinePoint>{{DVector3D(5, 5, 5), {1, 0}}}
              << QVector<SLinePoint>{{DVector3D(0, 0, 0), {1, 0}}, {DVector3D(1, 0, 0), {1, 0}}};
    lines.SetLines(polylines);
    // Setting the lines measures them; the length scale is then chosen.
    lines.SetTubeLengthScale(scale);
    // Values run over the points of all polylines in sequence: 5 belongs to the lone point, 6 and
    // 7 to the two ends of the segment. If skipping the lone point did not also step past its
    // value, the tube would start at 5, which the checks at the end rule out.
    lines.SetValues({5.0f, 6.0f, 7.0f});
    lines.BuildLineList();
    // The skipped polyline keeps its entry, a single 0, so arc lengths stay aligned with the
    // polylines by index.
    QCOMPARE(lines.GetArcLengths(), QVector<QVector<double>>({{0.0}, {0.0, 1.0}}));
    const QVector<SGLCall> vertices = m_gl.CallsNamed("glVertex3f");
    // Two rings of twelve sides: 24 triangles.
    QCOMPARE(vertices.size(), 72);
    for (const SGLCall &v : vertices) {
        // The segment lies on the x axis from 0 to 1, so a ring vertex has x 0 or 1 and its
        // distance from the axis is the length of (y, z). The lone point at (5, 5, 5) would fail
        // here if it were drawn.
        QVERIFY(v.numbers[0] == 0.0 || v.numbers[0] == 1.0);
        const double distance = std::hypot(v.numbers[1], v.numbers[2]);
        // The tolerance scales with the radius: a fixed 1e-5 would accept nearly anything for the
        // smallest radius, 0.000001.
        QVERIFY2(std::fabs(distance - radius) <= radius * 1e-5, qPrintable(QString::number(distance)));
    }
    QVector<double> values;
    for (const QVector<double> &v : Attributes(m_gl, 2))
        values << v[0];
    QVERIFY(!values.contains(5.0));
    QVERIFY(values.contains(6.0) && values.contains(7.0));
    // Tubes are triangles, so the smoothing and width state recorded for plain lines must stay out
    // of this list.
    QCOMPARE(m_gl.CountOf("glPushAttrib"), 0);
}

void TestSurfaceLists::uploadsMarkTheirStage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("geometry");
    QTest::addColumn<bool>("empty");
    // Four kinds by three cases give twelve rows. The last case keeps the geometry but leaves the
    // arrays empty, which separates the two reasons for uploading nothing.
    for (const QString kind : {"section", "ISO surface", "surface", "boundary"}) {
        QTest::addRow("%s with geometry", qPrintable(kind)) << kind << true << false;
        QTest::addRow("%s without geometry", qPrintable(kind)) << kind << false << false;
        QTest::addRow("%s without arrays", qPrintable(kind)) << kind << true << true;
    }
}

// A stage counts as done even when there was nothing to send; otherwise a model without geometry
// or a drawable without arrays would stay out of date after each upload.
void TestSurfaceLists::uploadsMarkTheirStage()
{
    QFETCH(QString, kind);
    QFETCH(bool, geometry);
    QFETCH(bool, empty);
    SListKind probe = MakeListKind(kind);
    probe.fill(empty ? SSurfaceListArrays() : Strip(3));
    CRawModel model(&m_gl);
    model.SetHasGeometry(geometry);
    QVERIFY(!probe.drawable->IsValuesUpToDate() && !probe.drawable->IsThresholdUpToDate());
    probe.uploadValues(model);
    probe.uploadThresholds(model);
    QVERIFY(probe.drawable->IsValuesUpToDate());
    QVERIFY(probe.drawable->IsThresholdUpToDate());
    const QVector<SGLCall> pointers = m_gl.CallsNamed("glVertexAttribPointer");
    if (!geometry || empty) {
        QCOMPARE(pointers.size(), 0);
        return;
    }
    QCOMPARE(pointers.size(), 2);
    // Location, component count, type, normalised flag and stride are compared; the sixth
    // argument, the offset, is left out. Values come first because they are uploaded first, and
    // locations 2 and 3 are the ones the display lists use for the same data.
    QCOMPARE(pointers[0].numbers.mid(0, 5), QVector<double>({2, 1, GL_FLOAT, 0, 4}));
    QCOMPARE(pointers[1].numbers.mid(0, 5), QVector<double>({3, 3, kDouble, 0, 24}));
    const QVector<SGLCall> data = m_gl.CallsNamed("glBufferData");
    QCOMPARE(data.size(), 2);
    // The second number is the size in bytes: three vertices take 3 * 4 = 12 for the values and 3
    // * 24 = 72 for the thresholds.
    QCOMPARE(data[0].numbers[1], 3.0 * 4);
    QCOMPARE(data[1].numbers[1], 3.0 * 24);
}

// In contrast to the structured surface, the lowest third component is not spread over the face:
// the 0 of the middle vertex stays its own and its neighbours keep 1. The first components 0.5,
// 0.25 and 0.75 are exact as floats, so no rounding is needed in the comparison.
void TestSurfaceLists::isoThresholdUploadKeepsPreparedTriples()
{
    CKindProbe<CISOSurface> iso(1, 2, 3);
    iso.SetGLFunctions(&m_gl);
    iso.SetDrawShaded(true);
    SSurfaceListArrays a = Strip(3);
    a.thresholds = {DVector3D(0.5, 0, 1), DVector3D(0.25, 0, 0), DVector3D(0.75, 0, 1)};
    a.triangleIndices = {0, 1, 2};
    iso.Arrays() = a;
    CRawModel model(&m_gl);
    model.SetHasGeometry(true);
    iso.UploadThresholds(model);
    // The prepared triples go up as they are and stay for the lists.
    QCOMPARE(iso.Arrays().thresholds, a.thresholds);
    QCOMPARE(m_gl.CallsNamed("glBufferData").value(0).numbers.value(1), 3.0 * 24);
    // The upload has recorded a glVertexAttribPointer for location 3, which Attributes would
    // otherwise return ahead of the triples from the list.
    m_gl.ClearCalls();
    iso.BuildShadedList();
    QCOMPARE(Attributes(m_gl, 3), QVector<QVector<double>>({{0.5, 0, 1}, {0.25, 0, 0}, {0.75, 0, 1}}));
}

void TestSurfaceLists::everyListSetsItsFirstValue()
{
    // Two lists of the same value: the second may replay after any other
    // list, so it sets the value again.
    CKindProbe<CUnsBCDrawable> boundary(1, 2, 3);
    boundary.SetGLFunctions(&m_gl);
    SSurfaceListArrays a = Strip(2);
    a.values = {4.0f, 4.0f};
    a.wireframeIndices = {0, 1};
    boundary.Arrays() = a;
    boundary.BuildNodeList();
    boundary.BuildNodeList();
    // Two vertices in two lists make four points but just two value calls: within a list the
    // second 4 equals the current value and is not sent again, while the next list starts without
    // that knowledge.
    QCOMPARE(Attributes(m_gl, 2), QVector<QVector<double>>({{4.0}, {4.0}}));
}

// Removing the program by hand is compatible with cleanup, which resets an already empty pointer.
// The line drawable has no lines, yet with a program it would still record its state calls, so
// zero calls here do come from the missing program.
void TestSurfaceLists::noProgramNoList()
{
    m_program.reset();
    CKindProbe<CCoordinateSurfaceDrawable> section(1, 2, 3);
    CSurfaceProbe surface;
    CKindProbe<CMultiLineDrawable> lines(1, 2, 3);
    // The element type is spelled out because the three addresses have different pointer types,
    // from which no common list type can be deduced.
    for (CDrawable *d : std::initializer_list<CDrawable *>{&section, &surface, &lines}) {
        d->SetGLFunctions(&m_gl);
        d->SetDrawShaded(true);
    }
    section.Arrays() = Strip(3);
    surface.Fill(Strip(3));
    section.BuildShadedList();
    section.BuildNodeList();
    surface.BuildShadedList();
    surface.BuildNodeList();
    lines.BuildLineList();
    lines.BuildNodeList();
    QCOMPARE(m_gl.Calls().size(), 0);
    // All slots are checked, not just those built above, so a list stored under a different slot
    // would be noticed too.
    for (CDrawable *d : std::initializer_list<CDrawable *>{&section, &surface, &lines}) {
        for (int slot = 0; slot < CDrawable::DisplayList_Count; ++slot)
            QCOMPARE(d->GetDisplayList(slot), CDrawable::kNoList);
    }
}

// Runs on a QCoreApplication, which suffices because the GL calls go to the recorder and no window
// is opened. The moc include after it is needed since the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestSurfaceLists)
#include "tst_surfacelists.moc"
