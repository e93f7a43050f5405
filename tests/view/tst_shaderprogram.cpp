// Shader programs on the recording GL functions: the uniform cache, the
// locations, the manager's registry and the preferences sent to programs.

#include "core/services/preferences.h"
#include "view/recordinggl.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// A program whose calls go to gl, with its uniform locations resolved.
template <typename Program>
std::unique_ptr<Program> MakeProgram(CRecordingGLFunctions &gl)
{
    // The program works through this pointer, so gl must outlive it. Declaring gl before the
    // program, as the tests do, gives that order of destruction.
    auto program = std::make_unique<Program>();
    program->SetGLFunctions(&gl);
    program->ResolveUniformLocations();
    // Resolving leaves a glUseProgram and the location queries in the log. Dropping them lets a
    // test count uploads from zero; the locations stay resolved.
    gl.ClearCalls();
    return program;
}

// Differs from the identity for whatever x is passed, since y and z move by 2 and 3, so it can
// serve as the second value after a default QMatrix4x4.
QMatrix4x4 Translation(float x)
{
    QMatrix4x4 matrix;
    matrix.translate(x, 2.0f, 3.0f);
    return matrix;
}

QMatrix3x3 Zero3()
{
    // A default QMatrix3x3 is the identity, so the zeros have to be filled in.
    QMatrix3x3 matrix;
    matrix.fill(0.0f);
    return matrix;
}

QMatrix3x3 Scale3(float s)
{
    // Starts from the identity. The entry at row 2, column 1 has no mirror at row 1, column 2, so
    // Scale3(1) still differs from the identity and a transposed copy would not compare equal.
    QMatrix3x3 matrix;
    matrix(0, 0) = s;
    matrix(2, 1) = 0.5f;
    return matrix;
}

// One uniform set per draw: how it is sent and a setter for two values.
struct SCachedUniform
{
    const char *name;
    SurfaceUniform_e uniform;
    // The name the upload is recorded under. Switches are sent as floats, so they name glUniform1f
    // too.
    QByteArray glFunction;
    // With second false it sets the starting value, often a zero or identity that a cache could
    // mistake for already sent. With true it must set a different value, or there would be no
    // further upload to see.
    std::function<void(CSurfaceShaderProgram &, bool second)> set;
};

const QVector<SCachedUniform> &CachedUniforms()
{
    // A local static is built on the first call, so the returned reference stays good for later
    // tests. The colour map has two rows: one flips the bool, the other keeps it true and moves
    // the last number from 1 to 2, which a cache comparing the bool alone would miss.
    static const QVector<SCachedUniform> uniforms = {
        {"view matrix", SurfaceUniform_ViewMatrix, "glUniformMatrix4fv",
         [](CSurfaceShaderProgram &p, bool s) { p.SetViewMatrix(s ? Translation(1) : QMatrix4x4()); }},
        {"projection matrix", SurfaceUniform_ProjectionMatrix, "glUniformMatrix4fv",
         [](CSurfaceShaderProgram &p, bool s) { p.SetProjectionMatrix(s ? Translation(2) : QMatrix4x4()); }},
        {"model matrix", SurfaceUniform_ModelMatrix, "glUniformMatrix4fv",
         [](CSurfaceShaderProgram &p, bool s) { p.SetModelMatrix(s ? Translation(3) : QMatrix4x4()); }},
        {"normal matrix", SurfaceUniform_NormalMatrix, "glUniformMatrix3fv",
         [](CSurfaceShaderProgram &p, bool s) { p.SetNormalMatrix(s ? Scale3(2) : QMatrix3x3()); }},
        {"threshold matrix", SurfaceUniform_ThresholdMatrix, "glUniformMatrix3fv",
         [](CSurfaceShaderProgram &p, bool s) { p.SetThresholdMatrix(s ? Scale3(1) : Zero3()); }},
        {"constant colour", SurfaceUniform_ConstColor, "glUniform4f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetConstColor(s ? QColor(Qt::red) : QColor(Qt::black)); }},
        {"alpha", SurfaceUniform_AlphaValue, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetAlphaValue(s ? 0.5f : 0.0f); }},
        {"light", SurfaceUniform_EnableLight, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetEnableLight(s ? 1.0f : 0.0f); }},
        {"colour map", SurfaceUniform_ColorMap, "glUniform3f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetColorMap(s, 0.0, 1.0); }},
        {"colour map range", SurfaceUniform_ColorMap, "glUniform3f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetColorMap(true, 0.0, s ? 2.0 : 1.0); }},
        {"selected", SurfaceUniform_Selected, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetSelected(s); }},
        {"highlighted", SurfaceUniform_Highlighted, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetHighlighted(s); }},
        {"preview", SurfaceUniform_IsPreview, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetIsPreview(s); }},
        {"vector plane", SurfaceUniform_VecPlane, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetVecPlane(s ? 3.0f : 0.0f); }},
        {"vector head", SurfaceUniform_VecHeadScale, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetVecHeadScale(s ? 0.3f : 0.0f); }},
        {"vector body", SurfaceUniform_VecBodyScale, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetVecBodyScale(s ? 2.0f : 0.0f); }},
        {"vector skip", SurfaceUniform_VecSkip, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetVecSkip(s ? 2.0f : 0.0f); }},
        {"outline only", SurfaceUniform_HighlightOutlineOnly, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetHighlightOutlineOnly(s); }},
        {"mask mode", SurfaceUniform_MaskMode, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetMaskMode(s); }},
        {"outline select mode", SurfaceUniform_OutlineSelectMode, "glUniform1f",
         [](CSurfaceShaderProgram &p, bool s) { p.SetOutlineSelectMode(s); }},
    };
    return uniforms;
}

// The locations the uploads named function went to.
QVector<int> UploadLocations(const CRecordingGLFunctions &gl, const QByteArray &function)
{
    // The first recorded number of an upload is its location. value(0) gives 0 for a call without
    // numbers, and 0 is a valid location as well.
    QVector<int> locations;
    for (const SGLCall &call : gl.CallsNamed(function))
        locations.append(int(call.numbers.value(0)));
    return locations;
}
} // namespace

// Constructing a program registers it with the one shared CShaderManager and destroying it removes
// it. Each test therefore keeps its programs local, or a leftover would hold its id in the tests
// that follow.
class TestShaderProgram : public QObject
{
    Q_OBJECT

private slots:
    void locationsReadInOrderWithProgramBound();
    void cacheSendsOnlyChanges_data();
    void cacheSendsOnlyChanges();
    void matrixAndColourUploads();
    void missingLocationSendsNothing();
    void normalMatrixKeptForDrawables();
    void silhouetteUniforms();
    void managerKeepsFirstProgramPerId();
    void managerForgetsDestroyedProgram();
    void applyPreferences();
    void applyPreferencesWithoutVectorProgram();
};

void TestShaderProgram::locationsReadInOrderWithProgramBound()
{
    CRecordingGLFunctions gl;
    // Built by hand, because MakeProgram would clear the very calls this test examines.
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    program.ResolveUniformLocations();
    const QVector<SGLCall> &calls = gl.Calls();
    QCOMPARE(calls.size(), 1 + SurfaceUniform_Count);
    QCOMPARE(calls.first().name, QByteArray("glUseProgram"));
    // The names stand in enumerator order, since entry i is compared with query i. A new uniform
    // needs its name at the matching position here.
    const QByteArrayList expected = {
        "u_nanColor",    "u_highlightColor", "u_selectColor",  "u_outlineColor",   "u_previewColor",
        "u_highlightOutlineOnly", "u_useOutlineColor", "u_maskMode", "u_maskColor", "u_outlineSelectMode",
        "u_viewMatrix",  "u_projectionMatrix", "u_normalMatrix", "u_modelMatrix", "u_constColor",
        "u_alphaValue",  "u_enableLight",    "u_colorMap",     "u_thresholdMatrix", "u_selected",
        "u_highlighted", "u_isPreview",      "u_vecPlane",     "u_vecHeadScale",   "u_vecBodyScale",
        "u_vecSkip"};
    for (int i = 0; i < SurfaceUniform_Count; ++i) {
        QCOMPARE(calls.at(1 + i).name, QByteArray("glGetUniformLocation"));
        QCOMPARE(calls.at(1 + i).text, expected.at(i));
        // With this recorder a location equals its enumerator's value, for example 0 for
        // u_nanColor and 10 for u_viewMatrix. The tests below build on that when they expect an
        // enumerator as the first number of an upload.
        QCOMPARE(program.GetLocation(SurfaceUniform_e(i)), i);
    }
}

void TestShaderProgram::cacheSendsOnlyChanges_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < CachedUniforms().size(); ++i)
        QTest::newRow(CachedUniforms().at(i).name) << i;
}

// Runs once per table row and follows the call count: false sends (1), false again does not (1),
// true sends (2), true again does not (2), false sends (3).
void TestShaderProgram::cacheSendsOnlyChanges()
{
    QFETCH(int, index);
    const SCachedUniform &uniform = CachedUniforms().at(index);
    CRecordingGLFunctions gl;
    auto program = MakeProgram<CSurfaceShaderProgram>(gl);
    const int location = program->GetLocation(uniform.uniform);

    // The first value goes out even when it is the usual default.
    uniform.set(*program, false);
    QCOMPARE(UploadLocations(gl, uniform.glFunction), QVector<int>{location});
    uniform.set(*program, false);
    // Counting the whole log, not just the named function, also shows that a setter adds no
    // glUseProgram of its own.
    QCOMPARE(gl.Calls().size(), 1);
    uniform.set(*program, true);
    uniform.set(*program, true);
    uniform.set(*program, false);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments.
    QCOMPARE(UploadLocations(gl, uniform.glFunction), (QVector<int>{location, location, location}));
    QCOMPARE(gl.Calls().size(), 3);

    // A reset forgets the locations (nothing can be sent) and the values.
    gl.ClearCalls();
    program->ResetUniformCache();
    QCOMPARE(program->GetLocation(uniform.uniform), -1);
    uniform.set(*program, true);
    QCOMPARE(gl.Calls().size(), 0);
    program->ResolveUniformLocations();
    gl.ClearCalls();
    // The same value was set a moment ago while the location was -1. It has to go out now, so a
    // call that could send nothing must not count its value as sent.
    uniform.set(*program, true);
    QCOMPARE(UploadLocations(gl, uniform.glFunction), QVector<int>{location});
}

void TestShaderProgram::matrixAndColourUploads()
{
    CRecordingGLFunctions gl;
    auto program = MakeProgram<CSurfaceShaderProgram>(gl);

    QMatrix4x4 projection;
    // The window is off centre, so the fourth column holds -(5 - 3) / (5 + 3) = -0.25 for x and
    // about -0.33 for y. A transposed upload would move these to the fourth row and fail.
    projection.ortho(-3.0f, 5.0f, -1.0f, 2.0f, -2000.0f, 2000.0f);
    program->SetProjectionMatrix(projection);
    const SGLCall matrix = gl.CallsNamed("glUniformMatrix4fv").value(0);
    // Numbers 0 to 2 are the location, a matrix count of 1 and a transpose flag of false; the 16
    // elements follow.
    QCOMPARE(matrix.numbers.mid(0, 3), (QVector<double>{double(SurfaceUniform_ProjectionMatrix), 1.0, 0.0}));
    QVector<double> columnMajor;
    for (int i = 0; i < 16; ++i)
        columnMajor.append(projection.constData()[i]);
    QCOMPARE(matrix.numbers.mid(3), columnMajor);

    // Column k of the threshold matrix is what the shader reads as
    // threshold component k: enabled, minimum, maximum.
    QMatrix3x3 threshold = Zero3();
    // Indices are (row, column), so these three fill column 1. Sent column by column, it takes
    // places 3 to 5 of the nine, where 1, 0.25 and 0.75 are expected.
    threshold(0, 1) = 1.0f;
    threshold(1, 1) = 0.25f;
    threshold(2, 1) = 0.75f;
    program->SetThresholdMatrix(threshold);
    const SGLCall thresholdCall = gl.CallsNamed("glUniformMatrix3fv").value(0);
    QCOMPARE(thresholdCall.numbers.mid(3), (QVector<double>{0, 0, 0, 1, 0.25, 0.75, 0, 0, 0}));

    // 51 / 255 is 0.2 and 102 / 255 is 0.4. The expected values are floats widened to double
    // because glUniform4f takes floats.
    program->SetConstColor(QColor(255, 0, 51, 102));
    const SGLCall colour = gl.CallsNamed("glUniform4f").value(0);
    QCOMPARE(colour.numbers, (QVector<double>{double(SurfaceUniform_ConstColor), 1.0, 0.0, 0.2f, 0.4f}));

    program->SetColorMap(true, -2.5, 7.0);
    QCOMPARE(gl.CallsNamed("glUniform3f").value(0).numbers,
             (QVector<double>{double(SurfaceUniform_ColorMap), 1.0, -2.5, 7.0}));
}

void TestShaderProgram::missingLocationSendsNothing()
{
    // Never resolved: every location is -1.
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram unresolved;
    unresolved.SetGLFunctions(&gl);
    for (const SCachedUniform &uniform : CachedUniforms())
        uniform.set(unresolved, true);
    unresolved.SetNanColor(Qt::red);
    unresolved.SetUseOutlineColor(true);
    QCOMPARE(gl.Calls().size(), 0);

    // The linker left one uniform out.
    CRecordingGLFunctions other;
    // Has to come before MakeProgram, which resolves the locations. GL answers -1 for a name that
    // is not an active uniform.
    other.SetUniformLocation("u_alphaValue", -1);
    auto program = MakeProgram<CVectorShaderProgram>(other);
    QCOMPARE(program->GetLocation(SurfaceUniform_AlphaValue), -1);
    program->SetAlphaValue(0.5f);
    // A second, different value, so the silence comes from the missing location and not from the
    // cache.
    program->SetAlphaValue(0.25f);
    QCOMPARE(other.Calls().size(), 0);
    program->SetEnableLight(1.0f);
    QCOMPARE(other.Calls().size(), 1);
}

void TestShaderProgram::normalMatrixKeptForDrawables()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    QCOMPARE(program.GetNormalMatrix(), QMatrix3x3());
    // Kept even where nothing can be sent.
    program.SetNormalMatrix(Scale3(4.0f));
    QCOMPARE(program.GetNormalMatrix(), Scale3(4.0f));
    QCOMPARE(gl.Calls().size(), 0);
}

void TestShaderProgram::silhouetteUniforms()
{
    CRecordingGLFunctions gl;
    CSilhouetteShaderProgram program;
    program.SetGLFunctions(&gl);
    QCOMPARE(program.GetLocation(SilhouetteUniform_Thickness), -1);
    program.ResolveUniformLocations();
    QByteArrayList names;
    for (const SGLCall &call : gl.CallsNamed("glGetUniformLocation"))
        names.append(call.text);
    QCOMPARE(names, (QByteArrayList{"u_maskTexture", "u_texelSize", "u_thickness", "u_highlightColor",
                                    "u_selectColor"}));
    gl.ClearCalls();
    // Unlike the surface uniforms in the table, the thickness is not cached: setting 10 twice
    // gives the two uploads counted below.
    program.SetThickness(10.0f);
    program.SetThickness(10.0f);
    program.SetTexelSize(0.5f, 0.25f);
    program.SetMaskTexture(3);
    program.SetSelectColor(QColor(255, 0, 255));
    QCOMPARE(gl.CallsNamed("glUniform1f").size(), 2);
    QCOMPARE(gl.CallsNamed("glUniform1f").value(0).numbers,
             (QVector<double>{double(SilhouetteUniform_Thickness), 10.0}));
    QCOMPARE(gl.CallsNamed("glUniform2f").value(0).numbers,
             (QVector<double>{double(SilhouetteUniform_TexelSize), 0.5, 0.25}));
    QCOMPARE(gl.CallsNamed("glUniform1i").value(0).numbers,
             (QVector<double>{double(SilhouetteUniform_MaskTexture), 3.0}));
    QCOMPARE(gl.CallsNamed("glUniform4f").value(0).numbers,
             (QVector<double>{double(SilhouetteUniform_SelectColor), 1.0, 0.0, 1.0, 1.0}));
}

void TestShaderProgram::managerKeepsFirstProgramPerId()
{
    CShaderManager *manager = CShaderManager::Instance();
    CSurfaceShaderProgram first;
    // The surface id is already held by first, so this program stays unregistered until it gets id
    // 7 below.
    CSurfaceShaderProgram second;
    CSilhouetteShaderProgram silhouette;
    QCOMPARE(manager->GetProgram(ShaderProgram_Surface), &first);
    QCOMPARE(manager->GetProgram(ShaderProgram_Silhouette), &silhouette);
    QCOMPARE(manager->GetProgram(ShaderProgram_Vector), nullptr);
    QCOMPARE(manager->GetProgram(4), nullptr);
    QCOMPARE(manager->GetProgram(0), nullptr);
    // An explicit registration under a taken id is ignored too.
    manager->Register(ShaderProgram_Silhouette, &second);
    QCOMPARE(manager->GetProgram(ShaderProgram_Silhouette), &silhouette);
    manager->Register(7, &second);
    QCOMPARE(manager->GetProgram(7), &second);
}

void TestShaderProgram::managerForgetsDestroyedProgram()
{
    CShaderManager *manager = CShaderManager::Instance();
    auto vector = std::make_unique<CVectorShaderProgram>();
    QCOMPARE(manager->GetProgram(ShaderProgram_Vector), vector.get());
    // Destruction has to clear the manager's entry, or the next lookup would return a dangling
    // pointer.
    vector.reset();
    QCOMPARE(manager->GetProgram(ShaderProgram_Vector), nullptr);
    // Programs that never built count as built only once linked: with no
    // context nothing links.
    CSurfaceShaderProgram unbuilt;
    // The variable unbuilt is not used by name, but its constructor registered it, which gives
    // BuildAll a program that cannot link.
    QVERIFY(!manager->BuildAll());
}

void TestShaderProgram::applyPreferences()
{
    CPreferences preferences;
    preferences.SetColor(QStringLiteral("Color.HighlightColor"), QColor(10, 20, 30), QColor(Qt::white));
    preferences.SetBool(QStringLiteral("Basic.UseOutlineColor"), false, true);
    preferences.ApplyDisplayPreferences();

    CRecordingGLFunctions surfaceGl;
    CRecordingGLFunctions vectorGl;
    auto surface = MakeProgram<CSurfaceShaderProgram>(surfaceGl);
    auto vector = MakeProgram<CVectorShaderProgram>(vectorGl);
    CShaderManager::Instance()->ApplyPreferences(preferences);

    // Builds the numbers expected of a glUniform4f call: the location, then the four components
    // narrowed to float as GL receives them.
    auto colour = [](SurfaceUniform_e uniform, const QColor &c) {
        return QVector<double>{double(uniform), float(c.redF()), float(c.greenF()), float(c.blueF()),
                               float(c.alphaF())};
    };
    for (const CRecordingGLFunctions *gl : {&surfaceGl, &vectorGl}) {
        const QVector<SGLCall> &calls = gl->Calls();
        QCOMPARE(calls.size(), 7);
        // glUniform calls act on the program in use, so each program has to be bound before its
        // values are sent.
        QCOMPARE(calls.at(0).name, QByteArray("glUseProgram"));
        QCOMPARE(calls.at(1).numbers, colour(SurfaceUniform_HighlightColor, QColor(10, 20, 30)));
        QCOMPARE(calls.at(2).numbers, colour(SurfaceUniform_SelectColor, preferences.GetSelectColor()));
        QCOMPARE(calls.at(3).numbers, colour(SurfaceUniform_OutlineColor, preferences.GetOutlineColor()));
        QCOMPARE(calls.at(4).numbers, colour(SurfaceUniform_NanColor, QColor(255, 102, 178, 255)));
        QCOMPARE(calls.at(5).numbers, colour(SurfaceUniform_PreviewColor, preferences.GetPreviewColor()));
        QCOMPARE(calls.at(6).name, QByteArray("glUniform1f"));
        QCOMPARE(calls.at(6).numbers, (QVector<double>{double(SurfaceUniform_UseOutlineColor), 0.0}));
    }
}

void TestShaderProgram::applyPreferencesWithoutVectorProgram()
{
    CRecordingGLFunctions gl;
    auto surface = MakeProgram<CSurfaceShaderProgram>(gl);
    // No vector program is alive here, so the manager has to pass over the missing entry and still
    // serve the surface program. The preferences are a temporary that dies with this statement, so
    // the uploads must happen inside the call.
    CShaderManager::Instance()->ApplyPreferences(CPreferences());
    QCOMPARE(gl.Calls().size(), 7);
    QCOMPARE(gl.Calls().at(6).numbers, (QVector<double>{double(SurfaceUniform_UseOutlineColor), 1.0}));
}

// Runs on a QCoreApplication without a GUI, so there is no GL context and the recorder stands in
// for one.
QTEST_GUILESS_MAIN(TestShaderProgram)
#include "tst_shaderprogram.moc"
