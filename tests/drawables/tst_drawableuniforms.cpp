// The uniforms each drawable kind sets before drawing, through the real
// surface program over the recording GL facade: selection, opacity, sizes,
// vector glyphs, colormap, threshold and hole masks, model and normal
// matrices, and the program's cache that sends only what changed.

#include "doubles/selectiondoubles.h"
#include "kindprobe.h"
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/drawablesources.h"
#include "drawables/flatgeometrydrawable.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/linedrawable.h"
#include "drawables/linedrawables.h"
#include "drawables/phantomdrawable.h"
#include "drawables/pointdrawable.h"
#include "drawables/surfacedrawable.h"
#include "drawables/unsbcdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Viewer id given to every drawable, selectable, simulation and block built here, so that they all
// belong to one viewer.
constexpr qint64 kDrawableUniformsViewer = 41;

// Plane source for the section kind. The subjects are whatever the test puts in ids, and the
// normal is fixed at +Z.
class CPlaneCut : public IDrawablePlaneCut
{
public:
    QVector<qint64> GetSubjectSelectableIds() const override { return ids; }
    DVector3D GetPlaneNormal() const override { return DVector3D(0, 0, 1); }
    // Selectable ids, not item ids: thresholdMatrix stores 100 + item here, and 999 for a subject
    // that was not registered.
    QVector<qint64> ids;
};

// Subjects known by item only: nothing extracted, nothing pending.
class CSubjects : public IDrawableSubjects
{
public:
    QVector<qint64> GetSubjectItemIds() const override { return items; }
    SDrawableSubjectLists GetSubjectLists(int) const override { return SDrawableSubjectLists(); }
    qint64 CountPendingSubjects() const override { return 0; }
    void ComputePendingSubjects() override {}
    // Item ids, returned as they stand. The ISO surface rows fill this list where the section rows
    // fill CPlaneCut::ids.
    QVector<qint64> items;
};

// One kind behind a uniform face.
struct SKind
{
    // Owns the probe. The three functions below hold the same object by raw pointer, so they may
    // be called only while this pointer still holds it.
    std::unique_ptr<CDrawable> drawable;
    std::function<void()> apply;
    std::function<void(const QMatrix4x4 &)> setModel;
    std::function<void(double)> setTime;
};

// Builds a probe of the kind and wraps its calls in plain functions, so a test can drive any kind
// without naming its type. The constructor arguments are taken by value and passed on in order.
template <typename Kind, typename... Args>
SKind Make(Args... args)
{
    // The typed pointer is kept for the lambdas, because SKind stores only a CDrawable. Each
    // lambda copies the pointer, and returning the SKind moves the ownership without moving the
    // probe.
    auto *probe = new CKindProbe<Kind>(args...);
    SKind kind;
    kind.apply = [probe] { probe->ApplyUniforms(); };
    kind.setModel = [probe](const QMatrix4x4 &m) { probe->SetModel(m); };
    kind.setTime = [probe](double time) { probe->SetTimeCode(time); };
    kind.drawable.reset(probe);
    return kind;
}

// The kinds by name; the section and ISO surface take the sources given.
SKind MakeKind(const QString &name, qint64 simulationId, qint64 itemId, CPlaneCut *cut = nullptr,
               CSubjects *subjects = nullptr)
{
    // The names are those in the data tables. A name that matches no branch falls through to the
    // boundary kind at the end, so a misspelt row would test CUnsBCDrawable without any error.
    if (name == QLatin1String("cell pack"))
        return Make<CCellPackDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("section")) {
        // The cast below is unchecked. It holds because Make was given the same class on this
        // line, so the two must be changed together.
        SKind kind = Make<CCoordinateSurfaceDrawable>(simulationId, kDrawableUniformsViewer, itemId);
        static_cast<CCoordinateSurfaceDrawable *>(kind.drawable.get())->SetPlaneCut(cut);
        return kind;
    }
    if (name == QLatin1String("line"))
        return Make<CLineDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("curve"))
        return Make<CCurveDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("ISO surface")) {
        // With the default argument the subjects are null, which is the case
        // withoutSourcesStopAfterColormap asks for.
        SKind kind = Make<CISOSurface>(simulationId, kDrawableUniformsViewer, itemId);
        static_cast<CISOSurface *>(kind.drawable.get())->SetSubjects(subjects);
        return kind;
    }
    if (name == QLatin1String("multi-line"))
        return Make<CMultiLineDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("phantom"))
        return Make<CCylinderDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("point cloud"))
        return Make<CPointCloudDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("point"))
        return Make<CPointDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("polygon pack"))
        return Make<CPolygonPackDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    if (name == QLatin1String("region"))
        return Make<CRegionDrawable>(simulationId, kDrawableUniformsViewer, itemId);
    // The one kind with a longer constructor. Its last triple has the same values as the 3 x 3 x 1
    // node block of thresholdMatrix.
    if (name == QLatin1String("surface"))
        return Make<CSurfaceDrawable>(simulationId, kDrawableUniformsViewer, itemId, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                                      IVector3D(3, 3, 1));
    // Reached by "boundary", the only name in the tables without a branch of its own.
    return Make<CUnsBCDrawable>(simulationId, kDrawableUniformsViewer, itemId);
}

// Pairs each uniform with the key that the tests look up. Sent drops a uniform call whose location
// belongs to no entry, so a uniform has to be added here before a test can see it.
const QVector<QPair<SurfaceUniform_e, QByteArray>> &UniformNames()
{
    static const QVector<QPair<SurfaceUniform_e, QByteArray>> names = {
        {SurfaceUniform_Selected, "u_selected"},
        {SurfaceUniform_Highlighted, "u_highlighted"},
        {SurfaceUniform_HighlightOutlineOnly, "u_highlightOutlineOnly"},
        {SurfaceUniform_AlphaValue, "u_alphaValue"},
        {SurfaceUniform_EnableLight, "u_enableLight"},
        {SurfaceUniform_ConstColor, "u_constColor"},
        {SurfaceUniform_VecPlane, "u_vecPlane"},
        {SurfaceUniform_VecHeadScale, "u_vecHeadScale"},
        {SurfaceUniform_VecBodyScale, "u_vecBodyScale"},
        {SurfaceUniform_VecSkip, "u_vecSkip"},
        {SurfaceUniform_ColorMap, "u_colorMap"},
        {SurfaceUniform_ThresholdMatrix, "u_thresholdMatrix"},
        {SurfaceUniform_ModelMatrix, "u_modelMatrix"},
        {SurfaceUniform_NormalMatrix, "u_normalMatrix"},
    };
    return names;
}

// The values of each uniform sent, by name, and the other calls by GL name:
// the numbers after the location (and a matrix's count and transpose flag).
QMap<QByteArray, QVector<double>> Sent(const CRecordingGLFunctions &gl, const CSurfaceShaderProgram &program)
{
    // The map keeps one entry per name, and a later call replaces an earlier one. A test therefore
    // sees the last value sent; to know how often a call was made it has to count in the recorder.
    QMap<QByteArray, QVector<double>> sent;
    for (const SGLCall &call : gl.Calls()) {
        // Calls such as glPointSize have no location, so all their numbers are kept under the GL
        // name.
        if (!call.name.startsWith("glUniform")) {
            sent.insert(call.name, call.numbers);
            continue;
        }
        // A scalar call {location, 0.5} becomes {0.5}. A 3 x 3 matrix call has 12 numbers:
        // location, count, transpose flag and nine values, of which the nine remain.
        const int skip = call.name.startsWith("glUniformMatrix") ? 3 : 1;
        for (const auto &entry : UniformNames()) {
            // Locations are asked of the program, not assumed, so the tests do not depend on the
            // order in which they were handed out.
            if (program.GetLocation(entry.first) == GLint(call.numbers.value(0)))
                sent.insert(entry.second, call.numbers.mid(skip));
        }
    }
    return sent;
}

// Widens the floats to double, the type in which the recorder keeps its numbers, without changing
// a value. The order is that of constData, which Qt stores column by column.
QVector<double> MatrixNumbers(const float *data, int count)
{
    QVector<double> numbers;
    for (int i = 0; i < count; ++i)
        numbers << double(data[i]);
    return numbers;
}

// Nine values, the length Sent leaves of a 3 x 3 matrix call.
QVector<double> Numbers3(const QMatrix3x3 &m)
{
    return MatrixNumbers(m.constData(), 9);
}

// Sixteen values, the length Sent leaves of a 4 x 4 matrix call.
QVector<double> Numbers4(const QMatrix4x4 &m)
{
    return MatrixNumbers(m.constData(), 16);
}

// A uniform scale, used as a normal matrix that is easy to tell apart by its diagonal.
QMatrix3x3 Scale3(float s)
{
    // Qt constructs the matrix as identity, so only the diagonal has to be written; the other
    // elements are already zero.
    QMatrix3x3 m;
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}

// A registered selectable of the viewer standing for one item.
class CItemSelectable : public CFlagSelectable
{
public:
    // Registration happens in the constructor body, when the base already holds its ids. The
    // manager is given this very address, so the object must stay where it is while registered.
    CItemSelectable(qint64 id, qint64 simulationId, qint64 itemId) : CFlagSelectable(id, simulationId, kDrawableUniformsViewer, itemId)
    {
        CSelectableManager::Instance()->AddSelectable(this);
    }
    // The manager is a singleton that outlives the row. Without this step it would keep an entry
    // for a destroyed object, and the next row registers the same ids again.
    ~CItemSelectable() override { CSelectableManager::Instance()->DeleteSelectable(this, false); }
};
} // namespace

// A slot with a _data partner runs once per row. The simulation manager, selectable manager and
// preferences are shared by all rows, so a test that changes one of them puts it back before the
// next row starts.
class TestDrawableUniforms : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the host is in place before any drawable or
    // simulation is made.
    void initTestCase() { DocumentHost::Install(&m_host); }
    void kindTable_data();
    void kindTable();
    void unregisteredProgramMakesNoCall();
    void onlyChangesAreSent();
    void pointCloudSize_data();
    void pointCloudSize();
    void thresholdMatrix_data();
    void thresholdMatrix();
    void withoutSourcesStopAfterColormap_data();
    void withoutSourcesStopAfterColormap();

private:
    // A member rather than a local, because it was installed by address and has to last through
    // all the tests.
    CFrameDocumentHost m_host;

    // The surface program over gl with its uniforms resolved.
    static std::unique_ptr<CSurfaceShaderProgram> MakeProgram(CRecordingGLFunctions &gl)
    {
        // No test passes the program to a drawable. ApplyUniforms finds it by itself while it
        // exists, so the caller must hold the returned pointer until the last apply, even where it
        // looks unused.
        auto program = std::make_unique<CSurfaceShaderProgram>();
        program->SetGLFunctions(&gl);
        program->ResolveUniformLocations();
        // Resolving the locations goes through the recorder as well. Clearing afterwards lets a
        // test start from an empty record.
        gl.ClearCalls();
        return program;
    }
};

void TestDrawableUniforms::kindTable_data()
{
    QTest::addColumn<QString>("kind");
    // 0 never selected, 1 as the owner says, 2 as the simulation shows it.
    QTest::addColumn<int>("selection");
    // True if the kind keeps its own opacity while selected. It makes a difference only where the
    // selected flag is sent as 1; otherwise the opacity stays 0.5 in either case.
    QTest::addColumn<bool>("keepsAlpha");
    // True in exactly the rows whose selection is 2, the kinds that follow the simulation.
    QTest::addColumn<bool>("outlineOnly");
    QTest::addColumn<bool>("unlit");
    QTest::addColumn<bool>("pointSize");
    QTest::addColumn<bool>("lineWidth");
    QTest::addColumn<bool>("vectors");
    QTest::addColumn<bool>("colormap");
    // True if the kind ignores the model matrix it was given: it sends identity, together with the
    // normal matrix kept by the program.
    QTest::addColumn<bool>("identity");
    //                                    sel  alpha  outline unlit point  line   vector cmap   identity
    QTest::newRow("cell pack") << QStringLiteral("cell pack") << 1 << false << false << true << true << false << false << true << false;
    // Section and surface are the only rows that expect a line width.
    QTest::newRow("section") << QStringLiteral("section") << 2 << false << true << false << true << true << true << true << false;
    QTest::newRow("line") << QStringLiteral("line") << 1 << true << false << true << false << false << false << false << true;
    QTest::newRow("curve") << QStringLiteral("curve") << 1 << true << false << true << false << false << false << false << true;
    QTest::newRow("ISO surface") << QStringLiteral("ISO surface") << 2 << false << true << false << true << false << true << true
                                 << false;
    QTest::newRow("multi-line") << QStringLiteral("multi-line") << 2 << false << true << false << true << false << true << true
                                << false;
    QTest::newRow("phantom") << QStringLiteral("phantom") << 2 << false << true << false << true << false << false << false << false;
    QTest::newRow("point cloud") << QStringLiteral("point cloud") << 1 << false << false << false << true << false << false << false
                                 << true;
    // The owner is selected and hovered here too, yet the point sends 0 for both, so its
    // keepsAlpha value does not affect the result.
    QTest::newRow("point") << QStringLiteral("point") << 0 << true << false << true << false << false << false << false << true;
    QTest::newRow("polygon pack") << QStringLiteral("polygon pack") << 1 << false << false << false << true << false << false
                                  << false << false;
    // The only row whose selection is 2 that expects no point size.
    QTest::newRow("region") << QStringLiteral("region") << 2 << false << true << false << false << false << false << false << false;
    QTest::newRow("surface") << QStringLiteral("surface") << 2 << false << true << false << true << true << true << true << false;
    QTest::newRow("boundary") << QStringLiteral("boundary") << 2 << false << true << false << true << false << true << true << false;
}

void TestDrawableUniforms::kindTable()
{
    QFETCH(QString, kind);
    QFETCH(int, selection);
    QFETCH(bool, keepsAlpha);
    QFETCH(bool, outlineOnly);
    QFETCH(bool, unlit);
    QFETCH(bool, pointSize);
    QFETCH(bool, lineWidth);
    QFETCH(bool, vectors);
    QFETCH(bool, colormap);
    QFETCH(bool, identity);

    CRecordingGLFunctions gl;
    auto program = MakeProgram(gl);
    // Unequal scales make the inverse transpose differ from the matrix itself, so a kind that sent
    // the plain 3 x 3 part would be caught.
    const QMatrix4x4 view(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    const QMatrix3x3 kept = Scale3(5.0f);
    program->SetViewMatrix(view);
    // The 5 is kept by the program, and the 9 that follows is sent without being kept. Since the
    // last value sent differs from the kept one, a kind that draws with the kept matrix has to
    // send it again. Were 5 still the last value, the cache would swallow the call and the record
    // would hold no normal matrix.
    program->SetNormalMatrix(kept);
    // Another drawable's own normal matrix was sent last.
    program->SetNormalMatrix(Scale3(9.0f), false);
    gl.ClearCalls();

    // A simulation that hides selection and hover from the kinds that ask.
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(new CHidingSimulation, kDrawableUniformsViewer);
    CPlaneCut cut;
    CSubjects subjects;
    // Both sources are passed for every kind; MakeKind hands them only to the section and the ISO
    // surface.
    SKind probe = MakeKind(kind, simulationId, 3, &cut, &subjects);
    CDrawable &drawable = *probe.drawable;
    drawable.SetGLFunctions(&gl);
    CFlagSelectable owner(1, simulationId, kDrawableUniformsViewer, 3);
    // Both flags are raised on the owner, so a 0 in the record means that the kind did not take
    // the owner's word.
    owner.m_selected = true;
    owner.m_hovered = true;
    drawable.SetSelectable(&owner);
    drawable.SetAlphaValue(0.5);
    // A scalar variable together with non-geometric colour turns the colormap on. Every kind gets
    // both settings, so the kinds without a colormap show that they ignore them.
    drawable.SetScalarVariableId(7);
    drawable.SetGeometricColor(false);
    drawable.SetColormapRange(qMakePair(2.0, 6.0));
    // The vector settings also go to every kind, and only the rows marked vectors may send them.
    drawable.SetVectorPlane(1);
    drawable.SetVectorSkip(4);
    drawable.SetVectorHeadScale(2.0);
    drawable.SetVectorBodyScale(3.0);
    drawable.SetLineThickness(3.0);
    QMatrix4x4 model;
    // A translation alone changes the model matrix but not the normal matrix, so the two
    // expectations below stay independent.
    model.translate(1, 2, 3);
    probe.setModel(model);

    probe.apply();
    const QMap<QByteArray, QVector<double>> sent = Sent(gl, *program);

    // Only selection 1 yields 1. For 2 the hiding simulation overrules the owner, and for 0 the
    // kind does not ask.
    const double flag = selection == 1 ? 1.0 : 0.0;
    QCOMPARE(sent.value("u_selected"), QVector<double>{flag});
    QCOMPARE(sent.value("u_highlighted"), QVector<double>{flag});
    QCOMPARE(sent.value("u_alphaValue"), QVector<double>{flag == 1.0 && !keepsAlpha ? 1.0 : 0.5});
    // An empty vector stands for no call at all, since value() returns it for a missing key. A
    // sent zero is {0.0}, so "sent as 0" and "not sent" remain different results.
    QCOMPARE(sent.value("u_highlightOutlineOnly"), outlineOnly ? QVector<double>{0.0} : QVector<double>());
    QCOMPARE(sent.value("u_enableLight"), unlit ? QVector<double>{0.0} : QVector<double>());
    QCOMPARE(sent.value("glPointSize"), pointSize ? QVector<double>{8.0} : QVector<double>());
    QCOMPARE(sent.value("glLineWidth"), lineWidth ? QVector<double>{3.0} : QVector<double>());
    QCOMPARE(sent.value("u_vecPlane"), vectors ? QVector<double>{1.0} : QVector<double>());
    QCOMPARE(sent.value("u_vecHeadScale"), vectors ? QVector<double>{0.5} : QVector<double>());
    // The product is narrowed to float before it is compared, because the uniform travels as a
    // float and the vectors are compared exactly. Plain 0.003 as a double would not match.
    QCOMPARE(sent.value("u_vecBodyScale"), vectors ? QVector<double>{double(float(3.0 * 0.001))} : QVector<double>());
    QCOMPARE(sent.value("u_vecSkip"), vectors ? QVector<double>{4.0} : QVector<double>());
    // The range with the span's epsilon, as the drawable answers it.
    const QPair<double, double> range = drawable.GetEffectiveColormapRange();
    const QVector<double> colorMap = colormap ? QVector<double>({1.0, double(float(range.first)), double(float(range.second))})
                                              : QVector<double>(3, 0.0);
    // Every kind sends this uniform. Its first number switches the colormap on, the other two are
    // the range, and a kind without a colormap sends three zeros.
    QCOMPARE(sent.value("u_colorMap"), colorMap);
    // The colour table is a texture upload, outside the uniform cache, so it is counted by itself.
    QCOMPARE(gl.CountOf("glTexImage1D"), colormap ? 1 : 0);
    // The numbers follow the argument order of glTexImage1D, in which 1024 is the width of the
    // table.
    if (colormap)
        QCOMPARE(sent.value("glTexImage1D"), QVector<double>({0x0DE0, 0, 0x1907, 1024, 0, 0x1907, 0x1401}));
    // Thresholds off: the matrix is zero for every kind.
    QCOMPARE(sent.value("u_thresholdMatrix"), QVector<double>(9, 0.0));
    QCOMPARE(sent.value("u_modelMatrix"), Numbers4(identity ? QMatrix4x4() : model));
    // With the view scaled by 2, 3 and 4 and a model that only translates, the expected matrix has
    // 1/2, 1/3 and 1/4 on its diagonal. The identity kinds send the kept 5 instead of the 9 sent
    // last.
    QCOMPARE(sent.value("u_normalMatrix"), Numbers3(identity ? kept : (view * model).normalMatrix()));
    // The drawable's own normal matrix is not kept.
    QCOMPARE(program->GetNormalMatrix(), kept);
    // Compares two conditions, so it fails both when the cell pack sends no colour and when
    // another kind sends one.
    QCOMPARE(sent.value("u_constColor").isEmpty(), kind != QLatin1String("cell pack"));
    // These kinds set vertex attribute 4 to a constant 0 while applying their uniforms. It is not
    // a uniform, so both of its arguments appear under the GL name.
    const bool constantOutline = kind == QLatin1String("line") || kind == QLatin1String("curve")
                                 || kind == QLatin1String("point");
    QCOMPARE(sent.value("glVertexAttrib1f"), constantOutline ? QVector<double>({4, 0}) : QVector<double>());

    // The drawable goes first, while its owner and its simulation still exist. The simulation is
    // then closed because the manager would otherwise carry it into the next row.
    probe.drawable.reset();
    CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kDrawableUniformsViewer);
}

// The drawable has GL functions and a colormap to send, but no program exists. The count covers
// every GL call, so the point size and the colour table must be held back too.
void TestDrawableUniforms::unregisteredProgramMakesNoCall()
{
    CRecordingGLFunctions gl;
    CKindProbe<CUnsBCDrawable> drawable(1, kDrawableUniformsViewer, 3);
    drawable.SetGLFunctions(&gl);
    drawable.SetScalarVariableId(7);
    drawable.SetGeometricColor(false);
    drawable.ApplyUniforms();
    QCOMPARE(gl.Calls().size(), 0);
}

void TestDrawableUniforms::onlyChangesAreSent()
{
    CRecordingGLFunctions gl;
    auto program = MakeProgram(gl);
    CKindProbe<CUnsBCDrawable> first(1, kDrawableUniformsViewer, 3);
    CKindProbe<CUnsBCDrawable> second(1, kDrawableUniformsViewer, 3);
    // The list needs one element type, hence the casts to the common base. Both drawables get
    // equal settings, which the second apply depends on.
    for (CDrawable *drawable : {static_cast<CDrawable *>(&first), static_cast<CDrawable *>(&second)}) {
        drawable->SetScalarVariableId(7);
        drawable->SetGeometricColor(false);
    }
    first.ApplyUniforms();
    // Makes sure the first apply did send uniforms; otherwise the silence of the second would
    // prove nothing.
    QVERIFY(gl.CountOf("glUniform1f") > 0);
    gl.ClearCalls();
    // The cache is the program's: an equal drawable sends no uniform, only
    // the fixed-function sizes and the colormap table.
    second.ApplyUniforms();
    QStringList names;
    for (const SGLCall &call : gl.Calls())
        names << QString::fromLatin1(call.name);
    // Compares the whole list, so the order and the number of the calls count as well as their
    // names.
    QCOMPARE(names, QStringList({"glPointSize", "glTexImage1D"}));
    gl.ClearCalls();
    second.SetAlphaValue(0.25);
    second.ApplyUniforms();
    const QMap<QByteArray, QVector<double>> sent = Sent(gl, *program);
    // Opacity is the only setting changed since the last apply, so a second glUniform1f would mean
    // that the cache resent an equal value.
    QCOMPARE(gl.CountOf("glUniform1f"), 1);
    QCOMPARE(sent.value("u_alphaValue"), QVector<double>{0.25});
}

void TestDrawableUniforms::pointCloudSize_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("sent");
    // The preferred size is 8 pixels, at twice the render scale here.
    QTest::newRow("none") << -1.0 << 16.0;
    // Zero counts as unset, just like a negative size.
    QTest::newRow("zero") << 0.0 << 16.0;
    // A size of its own is sent as it is: 5 stays 5 and is not doubled by the render scale.
    QTest::newRow("own") << 5.0 << 5.0;
}

void TestDrawableUniforms::pointCloudSize()
{
    QFETCH(double, size);
    QFETCH(double, sent);
    CRecordingGLFunctions gl;
    auto program = MakeProgram(gl);
    CPreferences::Instance()->SetRenderScale(2.0);
    CKindProbe<CPointCloudDrawable> cloud(1, kDrawableUniformsViewer, 3);
    cloud.SetPointSize(size);
    cloud.ApplyUniforms();
    // Restored before the comparison, not after it. A failing QCOMPARE returns from the function
    // at once and would leave the scale at 2 for the tests that follow.
    CPreferences::Instance()->SetRenderScale(1.0);
    // value(0) gives an empty call if none was recorded, so a missing glPointSize fails the
    // comparison instead of reading past the end.
    QCOMPARE(gl.CallsNamed("glPointSize").value(0).numbers, QVector<double>{sent});
}

void TestDrawableUniforms::thresholdMatrix_data()
{
    QTest::addColumn<QString>("kind");
    // The item, or the subjects: selectables' items for a section, items
    // for an ISO surface.
    QTest::addColumn<QVector<qint64>>("items");
    QTest::addColumn<bool>("enable");
    // A key into the ids map of the test, or empty for no variable, which is passed on as -1.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("showHoles");
    QTest::addColumn<bool>("onNodes");
    // Used by the ISO surface only; the other kinds have no such setting.
    QTest::addColumn<QString>("isoVariable");
    // Expect the range in the first three numbers of the matrix.
    QTest::addColumn<bool>("threshold");
    // Expect ones in the last three numbers of the matrix.
    QTest::addColumn<bool>("holes");

    const QVector<qint64> solved{10};
    const QVector<qint64> unsolved{11};
    QTest::newRow("item solved") << QStringLiteral("boundary") << solved << true << QStringLiteral("p") << false << true << QStringLiteral("") << true << false;
    QTest::newRow("threshold off") << QStringLiteral("boundary") << solved << false << QStringLiteral("p") << false << true << QStringLiteral("") << false << false;
    QTest::newRow("no variable") << QStringLiteral("boundary") << solved << true << QStringLiteral("") << false << true << QStringLiteral("") << false << false;
    QTest::newRow("no solution for the item") << QStringLiteral("boundary") << unsolved << true << QStringLiteral("p") << false << true << QStringLiteral("")
                                              << false << false;
    QTest::newRow("cell pack item") << QStringLiteral("cell pack") << solved << true << QStringLiteral("p") << false << true << QStringLiteral("") << true << false;
    QTest::newRow("boundary has no hole mask") << QStringLiteral("boundary") << solved << false << QStringLiteral("") << true << true << QStringLiteral("") << false
                                               << false;
    QTest::newRow("surface range") << QStringLiteral("surface") << solved << true << QStringLiteral("p") << false << true << QStringLiteral("") << true << false;
    QTest::newRow("surface holes at nodes") << QStringLiteral("surface") << solved << false << QStringLiteral("") << true << true << QStringLiteral("") << false
                                            << true;
    QTest::newRow("surface holes hidden") << QStringLiteral("surface") << solved << false << QStringLiteral("") << false << true << QStringLiteral("") << false
                                          << false;
    // Item 10 has its blanking at the nodes only. Displayed at cells there is nothing to mask
    // with, so the holes stay off although they are asked for.
    QTest::newRow("surface cells without cell blanking") << QStringLiteral("surface") << solved << false << QStringLiteral("") << true << false
                                                         << QStringLiteral("") << false << false;
    QTest::newRow("section every subject") << QStringLiteral("section") << QVector<qint64>{10, 12} << true << QStringLiteral("p") << true << true
                                           << QStringLiteral("") << true << true;
    // One subject without the variable switches the threshold off for the whole section, although
    // item 10 has it.
    QTest::newRow("section one subject lacks it") << QStringLiteral("section") << QVector<qint64>{10, 11} << true << QStringLiteral("p") << false
                                                  << true << QStringLiteral("") << false << false;
    // The -1 becomes an id that no selectable has. A subject that cannot be found counts like one
    // without the variable.
    QTest::newRow("section subject gone") << QStringLiteral("section") << QVector<qint64>{10, -1} << true << QStringLiteral("p") << false << true
                                          << QStringLiteral("") << false << false;
    QTest::newRow("ISO every subject") << QStringLiteral("ISO surface") << QVector<qint64>{10, 12} << true << QStringLiteral("p") << false << true
                                       << QStringLiteral("") << true << false;
    // The drawable's own item is the first one, 12, which has the variable. The threshold goes off
    // because of the second subject, 11.
    QTest::newRow("ISO one subject lacks it") << QStringLiteral("ISO surface") << QVector<qint64>{12, 11} << true << QStringLiteral("p") << false
                                              << true << QStringLiteral("") << false << false;
    // Display on nodes is off, yet the mask applies: "p" lives at the nodes, and the location of
    // the ISO variable decides.
    QTest::newRow("ISO holes where the ISO variable lives") << QStringLiteral("ISO surface") << solved << false << QStringLiteral("") << true
                                                            << false << QStringLiteral("p") << false << true;
    QTest::newRow("ISO holes without a variable at nodes") << QStringLiteral("ISO surface") << solved << false << QStringLiteral("") << true
                                                           << false << QStringLiteral("") << false << true;
    // The reverse case: display on nodes is on, but "cp" lives at the cells, where there is no
    // blanking.
    QTest::newRow("ISO variable at cells") << QStringLiteral("ISO surface") << solved << false << QStringLiteral("") << true << true << QStringLiteral("cp")
                                           << false << false;
}

void TestDrawableUniforms::thresholdMatrix()
{
    QFETCH(QString, kind);
    QFETCH(QVector<qint64>, items);
    QFETCH(bool, enable);
    QFETCH(QString, variable);
    QFETCH(bool, showHoles);
    QFETCH(bool, onNodes);
    QFETCH(QString, isoVariable);
    QFETCH(bool, threshold);
    QFETCH(bool, holes);

    // Items 10 and 12 have "p" and the node blanking; 11 has neither.
    CSurfaceBlockFixture block(kDrawableUniformsViewer);
    QVERIFY(block.IsValid());
    // Three nodes each way leave two cells each way, which is why "cp" is added below with 2 x 2 x
    // 1.
    const IVector3D dims(3, 3, 1);
    const FieldFunction one = [](qint64, qint64, qint64) { return 1.0; };
    QMap<QString, qint64> ids;
    for (const qint64 item : {10, 12}) {
        const QVector<qint64> made =
            block.AddFields(item, dims, {{"p", VariableLocation_Vertex, false, one}, {"Hole", VariableLocation_Vertex, true, one}});
        QCOMPARE(made.size(), 2);
        // The second pass overwrites the first, so the id kept is the one made for item 12. The
        // rows on item 10 use it too and rely on one id serving both items.
        ids.insert("p", made[0]);
    }
    // Item 11 gets a field of another name, so it differs from the others by lacking "p", not by
    // having no data.
    ids.insert("other", block.AddFields(11, dims, {{"other", VariableLocation_Vertex, false, one}}).value(0));
    ids.insert("cp", block.AddFields(10, IVector3D(2, 2, 1), {{"cp", VariableLocation_CellCentre, false, one}}).value(0));

    CRecordingGLFunctions gl;
    auto program = MakeProgram(gl);
    CPlaneCut cut;
    // Held by pointer because each object registers its own address, which must not change as the
    // vector grows. Being declared before the probe, they are destroyed after it.
    QVector<std::shared_ptr<CItemSelectable>> selectables;
    for (const qint64 item : items) {
        // -1: a subject no longer in the manager.
        if (item == -1) {
            // The registered ids run from 110 to 112, so 999 belongs to no selectable.
            cut.ids << 999;
            continue;
        }
        selectables << std::make_shared<CItemSelectable>(100 + item, block.SimulationId(), item);
        cut.ids << 100 + item;
    }
    CSubjects subjects;
    subjects.items = items;
    // Takes the first item, so each row needs at least one, and its first must be a real item
    // rather than -1.
    SKind probe = MakeKind(kind, block.SimulationId(), items.first(), &cut, &subjects);
    CDrawable &drawable = *probe.drawable;
    probe.setTime(0.0);
    drawable.SetThresholdEnable(enable);
    drawable.SetThresholdVariableId(variable.isEmpty() ? -1 : ids.value(variable));
    // Both limits are exact in float, so they can be compared below without rounding.
    drawable.SetThresholdRange(qMakePair(0.25, 0.75));
    drawable.SetShowHoles(showHoles);
    drawable.SetDisplayOnNodes(onNodes);
    // The cast gives null for every other kind, which then skips the setting.
    if (auto *iso = dynamic_cast<CISOSurface *>(&drawable))
        iso->SetIsoVariableId(isoVariable.isEmpty() ? -1 : ids.value(isoVariable));

    probe.apply();
    const QVector<double> matrix = Sent(gl, *program).value("u_thresholdMatrix");
    // Checked first because a matrix that was not sent comes back empty, and the slices below
    // would then be misleading.
    QCOMPARE(matrix.size(), 9);
    // The first three numbers are the switch and the two limits, {1, 0.25, 0.75}, or zeros when
    // the threshold is off.
    QCOMPARE(matrix.mid(0, 3), threshold ? QVector<double>({1.0, 0.25, 0.75}) : QVector<double>(3, 0.0));
    // The middle three stay zero in every row, whatever is switched on.
    QCOMPARE(matrix.mid(3, 3), QVector<double>(3, 0.0));
    QCOMPARE(matrix.mid(6, 3), holes ? QVector<double>(3, 1.0) : QVector<double>(3, 0.0));
}

void TestDrawableUniforms::withoutSourcesStopAfterColormap_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("section without a plane cut") << QStringLiteral("section");
    QTest::newRow("ISO surface without an owner") << QStringLiteral("ISO surface");
}

void TestDrawableUniforms::withoutSourcesStopAfterColormap()
{
    QFETCH(QString, kind);
    CRecordingGLFunctions gl;
    auto program = MakeProgram(gl);
    // No sources are passed, so the section has a null plane cut and the ISO surface null
    // subjects.
    SKind probe = MakeKind(kind, 1, 3);
    probe.drawable->SetScalarVariableId(7);
    probe.drawable->SetGeometricColor(false);
    // Asked for on purpose. A threshold that is merely off still sends nine zeros, as kindTable
    // shows, so the missing matrix below means that the apply ended before that step.
    probe.drawable->SetThresholdEnable(true);
    probe.apply();
    const QMap<QByteArray, QVector<double>> sent = Sent(gl, *program);
    QVERIFY(sent.contains("u_colorMap"));
    QCOMPARE(gl.CountOf("glTexImage1D"), 1);
    QVERIFY(!sent.contains("u_thresholdMatrix"));
    // The matrices come after the threshold, so they must be missing as well.
    QVERIFY(!sent.contains("u_modelMatrix"));
    QVERIFY(!sent.contains("u_normalMatrix"));
}

// Runs without a GUI application, which is enough because the GL calls go to a recorder. The moc
// include below is needed since the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDrawableUniforms)
#include "tst_drawableuniforms.moc"
