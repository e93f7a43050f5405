// Shaded spheres through the recording GL facade: the display-list road up
// to 4096 centres (lists compiled once, one model matrix and one list call
// a sphere, state given back), the batched client arrays above it, and the
// radius a point cloud asks for.

#include "doubles/barekinds.h"
#include "doubles/recordedprogram.h"

#include "drawables/pointdrawable.h"
#include "drawables/sphereglyphs.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// The list mode GL_COMPILE: commands are stored in the list and not executed while it is recorded.
constexpr GLenum kCompile = 0x1300;

// All centres differ, so no matrix repeats between neighbours. The coordinates are multiples of a
// quarter, small enough to convert to float without loss; index 2 gives (1, -0.5, 3).
QVector<DVector3D> Centres(int count)
{
    QVector<DVector3D> centres;
    for (int i = 0; i < count; ++i)
        centres << DVector3D(i * 0.5, -i * 0.25, 1.0 + i);
    return centres;
}

// The values cycle through 0 to 6, so each differs from the one before, also where 6 is followed
// by 0.
QVector<float> Values(int count)
{
    QVector<float> values;
    for (int i = 0; i < count; ++i)
        values << float(i % 7);
    return values;
}

// The model matrices sent, as matrices.
QVector<QMatrix4x4> ModelMatrices(const CRecordingGLFunctions &gl, const CSurfaceShaderProgram &program)
{
    QVector<QMatrix4x4> matrices;
    for (const SGLCall &call : gl.CallsNamed("glUniformMatrix4fv")) {
        // Other matrices go through the same GL call; the location in the first number picks out
        // the model matrix.
        if (int(call.numbers[0]) != program.GetLocation(SurfaceUniform_ModelMatrix))
            continue;
        float values[16];
        for (int k = 0; k < 16; ++k)
            values[k] = float(call.numbers[3 + k]);
        // The 16 floats follow location, count and transpose flag. GL takes them column by column,
        // while this QMatrix4x4 constructor reads rows, hence the transposition.
        matrices << QMatrix4x4(values).transposed();
    }
    return matrices;
}
} // namespace

// Every row gets its own recorder and program from init. The tests draw through them and then read
// the recorded calls, so anything set up beforehand that would be counted has to be cleared or
// kept off the recorder.
class TestSphereGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyDrawsNothing();
    void listRoad_data();
    void listRoad();
    void listsCompiledOncePerDetail();
    void equalMatricesAreNotSentAgain();
    void unknownValueIsNotSentBack();
    void withoutListsTheBatchesDraw();
    void batchedRoad_data();
    void batchedRoad();
    void cloudRadiusFollowsProjection_data();
    void cloudRadiusFollowsProjection();

private:
    // Owns the functions and the program that the two plain pointers below refer to; those are
    // valid from init until cleanup.
    std::unique_ptr<SRecordedProgram> m_recorded;
    CRecordingGLFunctions *m_gl = nullptr;
    CSurfaceShaderProgram *m_program = nullptr;
};

void TestSphereGlyphs::init()
{
    m_recorded = std::make_unique<SRecordedProgram>();
    m_gl = &m_recorded->gl;
    m_program = &m_recorded->program;
    QMatrix4x4 model;
    // A model matrix other than the identity shows whether spheres are placed relative to it and
    // whether it is put back.
    model.translate(1.0f, 2.0f, 3.0f);
    m_program->SetModelMatrix(model);
    // Drops the calls made by the setup, above all the matrix upload, which would add to the
    // counts in the tests.
    m_gl->ClearCalls();
}

void TestSphereGlyphs::cleanup()
{
    m_recorded.reset();
}

void TestSphereGlyphs::emptyDrawsNothing()
{
    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, {}, nullptr, 1.0, true);
    QVERIFY(m_gl->Calls().isEmpty());
}

void TestSphereGlyphs::listRoad_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withValues");
    QTest::addColumn<bool>("fine");
    QTest::newRow("one, fine") << 1 << false << true;
    QTest::newRow("three with values, coarse") << 3 << true << false;
    // The largest count that still takes the list road; the batched rows start one above it.
    QTest::newRow("4096 with values") << 4096 << true << true;
}

void TestSphereGlyphs::listRoad()
{
    QFETCH(int, count);
    QFETCH(bool, withValues);
    QFETCH(bool, fine);
    const QVector<DVector3D> centres = Centres(count);
    const QVector<float> values = Values(count);
    const QMatrix4x4 saved = m_program->GetModelMatrix();
    // Makes 0.25 the known current value without a GL call. It is not among the whole numbers of
    // Values, so the first sphere's 0 counts as a change and is sent.
    m_program->TakeCurrentValue(0.25f);
    const double radius = 0.5;

    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, centres, withValues ? values.constData() : nullptr, radius, fine);

    // The mesh in one list: a normal and a position for every index.
    const SUnitSphereMesh &mesh = GetUnitSphereMesh(fine);
    QCOMPARE(m_gl->CountOf("glGenLists"), 1);
    QCOMPARE(m_gl->CallsNamed("glNewList").value(0).numbers.value(1), double(kCompile));
    // Vertices inside the list are written out one per index, not one per mesh vertex.
    QCOMPARE(m_gl->CountOf("glVertex3f"), mesh.indices.size());
    QCOMPARE(m_gl->CallsNamed("glBegin").value(0).numbers, QVector<double>{double(GL_TRIANGLES)});
    const GLuint list = GLuint(m_gl->CallsNamed("glNewList")[0].numbers[0]);

    // Per sphere its matrix, then its value, then the list.
    const QVector<SGLCall> calls = m_gl->CallsNamed("glCallList");
    QCOMPARE(calls.size(), count);
    for (const SGLCall &call : calls)
        QCOMPARE(GLuint(call.numbers[0]), list);
    const QVector<QMatrix4x4> matrices = ModelMatrices(*m_gl, *m_program);
    // One upload per sphere and one to restore the matrix.
    QCOMPARE(matrices.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        // The unit sphere is scaled first, then moved to its centre, then put through the matrix
        // held before. Sphere 1 at (0.5, -0.25, 2) ends up at (1.5, 1.75, 5) with radius 0.5.
        QMatrix4x4 expected = saved;
        expected.translate(float(centres[i].x), float(centres[i].y), float(centres[i].z));
        expected.scale(float(radius));
        QCOMPARE(matrices[i], expected);
    }
    QCOMPARE(matrices.last(), saved);
    // The program's own record must agree with what was sent last, or later comparisons against it
    // would skip a needed upload.
    QCOMPARE(m_program->GetModelMatrix(), saved);

    QVector<double> sentValues;
    for (const SGLCall &call : m_gl->CallsNamed("glVertexAttrib1f")) {
        QCOMPARE(call.numbers[0], 2.0);
        sentValues << call.numbers[1];
    }
    if (withValues) {
        // Only changes are sent, then the value held before comes back.
        QVector<double> expected;
        // Replays the rule of sending changes: three spheres with 0, 1 and 2 send these three
        // values, and then 0.25 is restored.
        float last = 0.25f;
        for (float value : values) {
            if (value != last)
                expected << value;
            last = value;
        }
        expected << 0.25;
        QCOMPARE(sentValues, expected);
        QCOMPARE(m_program->GetCurrentValue(), 0.25f);
    } else {
        // Without values the attribute is left alone, so there is nothing to restore either.
        QVERIFY(sentValues.isEmpty());
    }
}

void TestSphereGlyphs::listsCompiledOncePerDetail()
{
    CSphereGlyphs glyphs;
    const QVector<DVector3D> centres = Centres(2);
    glyphs.Draw(*m_program, centres, nullptr, 1.0, true);
    glyphs.Draw(*m_program, centres, nullptr, 1.0, true);
    glyphs.Draw(*m_program, centres, nullptr, 1.0, false);
    glyphs.Draw(*m_program, centres, nullptr, 1.0, false);
    const QVector<SGLCall> compiled = m_gl->CallsNamed("glNewList");
    // Four draws need two lists, one for each level of detail, and the two centres per draw make
    // eight list calls.
    QCOMPARE(compiled.size(), 2);
    QVERIFY(compiled[0].numbers[0] != compiled[1].numbers[0]);
    QCOMPARE(m_gl->CountOf("glCallList"), 8);
    QCOMPARE(m_gl->CountOf("glVertex3f"), GetUnitSphereMesh(true).indices.size() + GetUnitSphereMesh(false).indices.size());

    // Other functions with no context current stand for another context.
    CRecordingGLFunctions other;
    // The same glyphs object has to compile again here, because list names belong to the context
    // they were made in.
    m_program->SetGLFunctions(&other);
    glyphs.Draw(*m_program, centres, nullptr, 1.0, true);
    // The local functions die with this test, while the program lives on until cleanup, so it must
    // get its first functions back.
    m_program->SetGLFunctions(m_gl);
    QCOMPARE(other.CountOf("glNewList"), 1);
}

void TestSphereGlyphs::equalMatricesAreNotSentAgain()
{
    // Two spheres at one place share one matrix upload.
    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, {DVector3D(1, 1, 1), DVector3D(1, 1, 1)}, nullptr, 2.0, false);
    // One upload serves both spheres and the second one restores the old matrix; without the
    // comparison there would be three.
    QCOMPARE(ModelMatrices(*m_gl, *m_program).size(), 2);
    QCOMPARE(m_gl->CountOf("glCallList"), 2);
}

void TestSphereGlyphs::unknownValueIsNotSentBack()
{
    // An unknown current value is held as NaN. There is then nothing to restore, so the sphere's 3
    // is the one value sent and the state stays unknown afterwards.
    m_program->ForgetCurrentValue();
    const float values[] = {3.0f};
    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, {DVector3D(0, 0, 0)}, values, 1.0, false);
    const QVector<SGLCall> sent = m_gl->CallsNamed("glVertexAttrib1f");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].numbers, QVector<double>({2.0, 3.0}));
    QVERIFY(std::isnan(m_program->GetCurrentValue()));
}

void TestSphereGlyphs::withoutListsTheBatchesDraw()
{
    CRecordingGLFunctions gl;
    // With the compatibility functions off there are no display lists, so even three spheres, far
    // below the limit, go through the batches.
    gl.SetCompatibilityFunctions(false);
    m_program->SetGLFunctions(&gl);
    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, Centres(3), nullptr, 1.0, false);
    m_program->SetGLFunctions(m_gl);
    QCOMPARE(gl.CountOf("glCallList"), 0);
    QCOMPARE(gl.CallsNamed("glDrawElements").value(0).numbers.value(1), double(3 * GetUnitSphereMesh(false).indices.size()));
}

void TestSphereGlyphs::batchedRoad_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withValues");
    QTest::addColumn<bool>("fine");
    QTest::newRow("4097, fine") << 4097 << false << true;
    QTest::newRow("4097 with values, coarse") << 4097 << true << false;
    // 8202 spheres split into 4096, 4096 and 10.
    QTest::newRow("three batches with values") << 2 * 4096 + 10 << true << false;
}

void TestSphereGlyphs::batchedRoad()
{
    QFETCH(int, count);
    QFETCH(bool, withValues);
    QFETCH(bool, fine);
    const QVector<DVector3D> centres = Centres(count);
    const QVector<float> values = Values(count);
    const QMatrix4x4 saved = m_program->GetModelMatrix();
    m_program->TakeCurrentValue(0.25f);
    const double radius = 0.125;

    CSphereGlyphs glyphs;
    glyphs.Draw(*m_program, centres, withValues ? values.constData() : nullptr, radius, fine);

    const SUnitSphereMesh &mesh = GetUnitSphereMesh(fine);
    QCOMPARE(m_gl->CountOf("glCallList"), 0);
    QCOMPARE(m_gl->CountOf("glGenLists"), 0);
    // Centres and radius are worked into the vertices themselves, so the model matrix is neither
    // changed nor restored.
    QVERIFY(ModelMatrices(*m_gl, *m_program).isEmpty());
    QCOMPARE(m_program->GetModelMatrix(), saved);

    // Client arrays: no buffer bound, positions and normals interleaved.
    QCOMPARE(m_gl->CallsNamed("glBindBuffer").value(0).numbers, QVector<double>({double(GL_ARRAY_BUFFER), 0.0}));
    const QVector<SGLCall> pointers = m_gl->CallsNamed("glVertexAttribPointer");
    // The pointers are set once for the whole draw, even with three batches: each batch refills
    // the same arrays.
    QCOMPARE(pointers.size(), withValues ? 3 : 2);
    // A vertex is six floats, so the stride is 24 bytes, and the normal starts 12 bytes after the
    // position.
    QCOMPARE(pointers[0].numbers.mid(0, 5), QVector<double>({0, 3, double(GL_FLOAT), 0, 24}));
    QCOMPARE(pointers[1].numbers.mid(0, 5), QVector<double>({1, 3, double(GL_FLOAT), 0, 24}));
    QCOMPARE(pointers[1].numbers[5] - pointers[0].numbers[5], 12.0);
    if (withValues)
        QCOMPARE(pointers[2].numbers.mid(0, 5), QVector<double>({2, 1, double(GL_FLOAT), 0, 4}));

    // Whole batches of 4096, the rest in the last.
    const QVector<SGLCall> draws = m_gl->CallsNamed("glDrawElements");
    // Division rounded up: 4097 gives 2 draws and 8202 gives 3.
    QCOMPARE(draws.size(), (count + 4095) / 4096);
    for (int b = 0; b < draws.size(); ++b) {
        const int spheres = std::min(4096, count - b * 4096);
        QCOMPARE(draws[b].numbers.mid(0, 3),
                 QVector<double>({double(GL_TRIANGLES), double(spheres * mesh.indices.size()), double(GL_UNSIGNED_INT)}));
    }

    // The arrays hold the last batch: sphere j at its centre, radius scaled,
    // its indices offset by j whole spheres, its value on every vertex.
    const int lastFirst = (draws.size() - 1) * 4096;
    // With 4097 spheres the last batch holds one, so the loop below checks sphere 0 twice; with
    // 8202 it holds ten and the loop checks 0 and 9.
    const int lastCount = count - lastFirst;
    // The recorder keeps addresses as numbers, which are turned back into pointers here. The
    // arrays must therefore still exist after Draw has returned.
    const auto *vertices = reinterpret_cast<const float *>(quintptr(pointers[0].numbers[5]));
    const auto *indices = reinterpret_cast<const quint32 *>(quintptr(draws.last().numbers[3]));
    for (int j : {0, lastCount - 1}) {
        const DVector3D &centre = centres[lastFirst + j];
        for (int v : {0, mesh.vertexCount / 2, mesh.vertexCount - 1}) {
            const float *out = vertices + 6 * (j * mesh.vertexCount + v);
            const float *unit = mesh.vertices.constData() + 6 * v;
            QCOMPARE(out[0], float(radius) * unit[0] + float(centre.x));
            QCOMPARE(out[1], float(radius) * unit[1] + float(centre.y));
            QCOMPARE(out[2], float(radius) * unit[2] + float(centre.z));
            // The normal is copied as it is, without the radius, so it keeps unit length.
            QCOMPARE(out[4], unit[4]);
        }
        // Sphere 9 adds nine times the vertex count to the mesh index, so that it refers to its
        // own copy of the vertices.
        QCOMPARE(indices[j * mesh.indices.size() + 5], mesh.indices[5] + quint32(j * mesh.vertexCount));
        if (withValues) {
            const auto *sent = reinterpret_cast<const float *>(quintptr(pointers[2].numbers[5]));
            // Values are repeated for each vertex; the last vertex of sphere j must still carry
            // that sphere's value. For sphere 8201 this is 4.
            QCOMPARE(sent[j * mesh.vertexCount + mesh.vertexCount - 1], values[lastFirst + j]);
        }
    }

    // Each array used must be switched off again, or later draws would read from these addresses.
    QStringList disabled;
    for (const SGLCall &call : m_gl->CallsNamed("glDisableVertexAttribArray"))
        disabled << QString::number(call.numbers[0]);
    QCOMPARE(disabled, withValues ? QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")})
                                     : QStringList({QStringLiteral("0"), QStringLiteral("1")}));
    // An array fed "a_value": what GL holds now is unknown.
    QCOMPARE(std::isnan(m_program->GetCurrentValue()), withValues);
}

void TestSphereGlyphs::cloudRadiusFollowsProjection_data()
{
    QTest::addColumn<float>("p00");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("radius");
    // The radius is 0.015 times the scale, divided by the size of the projection's first element:
    // scale 2 and element 4 give 0.0075, and -0.5 gives 0.03. An element too close to zero counts
    // as 1, so scale 3 gives 0.045.
    QTest::newRow("unit projection") << 1.0f << 1.0 << 0.015;
    QTest::newRow("zoomed in") << 4.0f << 2.0 << 0.0075;
    QTest::newRow("negative element") << -0.5f << 1.0 << 0.03;
    QTest::newRow("degenerate projection") << 1e-13f << 3.0 << 0.045;
}

void TestSphereGlyphs::cloudRadiusFollowsProjection()
{
    QFETCH(float, p00);
    QFETCH(double, scale);
    QFETCH(double, radius);
    QMatrix4x4 projection;
    projection(0, 0) = p00;
    m_program->SetProjectionMatrix(projection);
    // The identity keeps the expected matrix down to centre and radius.
    m_program->SetModelMatrix(QMatrix4x4());
    m_gl->ClearCalls();
    CBare<CPointCloudDrawable> cloud;
    cloud.SetGLFunctions(m_gl);
    const DVector3D centre(4, 5, 6);
    cloud.SetPoints({centre});
    cloud.SetDrawSpheres(true);
    cloud.SetSphereScale(scale);
    // The qualified name calls this class's own Draw directly, without virtual dispatch.
    cloud.CPointCloudDrawable::Draw(false);

    // The sphere's matrix, then the identity back.
    const QVector<QMatrix4x4> matrices = ModelMatrices(*m_gl, *m_program);
    QCOMPARE(matrices.size(), 2);
    QMatrix4x4 expected;
    expected.translate(4.0f, 5.0f, 6.0f);
    expected.scale(float(radius));
    // Compared with tolerance, since the radius is calculated before it is rounded to float.
    QVERIFY(qFuzzyCompare(matrices[0], expected));
    QCOMPARE(matrices[1], QMatrix4x4());
    QCOMPARE(m_gl->CountOf("glCallList"), 1);
    // Lit as spheres, in the wireframe colour rather than by value.
    QVector<double> light;
    for (const SGLCall &call : m_gl->CallsNamed("glUniform1f")) {
        if (int(call.numbers[0]) == m_program->GetLocation(SurfaceUniform_EnableLight))
            light << call.numbers[1];
    }
    // The last setting sent is the one in force for the spheres. Without any, value() returns 0
    // and the comparison fails instead of reading out of range.
    QCOMPARE(light.value(light.size() - 1), 2.0);
    QCOMPARE(m_gl->CallsNamed("glUniform3f").value(0).numbers.mid(1), QVector<double>({0, 0, 0}));
    QVERIFY(cloud.IsGeometryUpToDate());
    QVERIFY(!cloud.IsDirty());
}

// Runs with a QCoreApplication, so no window system is needed; the drawing goes to the recorder.
QTEST_GUILESS_MAIN(TestSphereGlyphs)
#include "tst_sphereglyphs.moc"
