// The passes of a viewer's scene on the recording GL functions: which
// drawables are drawn in which pass and order, under which copy transforms,
// with which state, and what is sent only when it changed.

#include "viewdoubles.h"

#include "core/services/preferences.h"
#include "view/recordinggl.h"
#include "view/scenepainter.h"
#include "view/shaderprogram.h"
#include "view/viewcamera.h"

#include <QtTest>

#include <memory>

namespace
{
// Fills a scene with drawables that log their draws, runs a painter over it and compares the log
// with the expected order. Draw hands the painter just the viewer id, so the scene must stay alive
// until it returns. A log entry also holds the number of GL calls recorded when its drawable was
// reached, and the helpers replay the calls before that index to find the state in force.
// Recorder, log and programs serve the whole run, so init resets them and cleanup restores the
// shared preferences.
constexpr qint64 kScenePainterViewer = 71;

// A program that binds without a link, its calls going to the recorder.
template <typename Base>
class TRecordedProgram : public Base
{
public:
    // The functions are set before the locations are resolved, so that the lookups can go to the
    // recorder. UniformCalls later matches calls by these locations.
    explicit TRecordedProgram(CRecordingGLFunctions &gl)
    {
        this->SetGLFunctions(&gl);
        this->ResolveUniformLocations();
    }
    // Reports success although nothing was linked, so that the painter goes on to its draws.
    bool Bind() override
    {
        this->Use();
        return true;
    }
};

QMatrix4x4 ScenePainterTranslation(float x, float y)
{
    QMatrix4x4 matrix;
    matrix.translate(x, y, 0.0f);
    return matrix;
}

// "name" for a draw in the depth-tested pass, "name+" in a pass on top.
QStringList Names(const QVector<SDrawRecord> &log)
{
    QStringList names;
    for (const SDrawRecord &draw : log)
        names << (draw.overlay ? draw.name + QLatin1Char('+') : draw.name);
    return names;
}
} // namespace

// Qt Test uses one object for the whole run. It calls initTestCase once, and init and cleanup
// around each test and each data row.
class TestScenePainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void displayTypeOrder();
    void translucentAfterOpaque();
    void selectionPasses_data();
    void selectionPasses();
    void selectionDrawnWithoutDepthTest();
    void emphasisedLineWidth_data();
    void emphasisedLineWidth();
    void copiesAndCulling();
    void noCopiesDrawNothing();
    void invisibleAndOtherProgramNotDrawn();
    void matricesSentOnlyWhenChanged();
    void missingProgramDrawsNothing();
    void measuringLineDrawnDashedOnTop_data();
    void measuringLineDrawnDashedOnTop();
    void boundingBoxes();

private:
    // Draws the surface program's passes of the scene.
    void Draw(int programId = ShaderProgram_Surface, IDrawable *measuringLine = nullptr);
    std::unique_ptr<CViewScene> MakeScene();
    // Whether the depth test was on when the call at index was reached.
    bool DepthTestAt(int callIndex) const;
    // The value of the last glLineWidth before index.
    double LineWidthAt(int callIndex) const;
    QVector<SGLCall> UniformCalls(SurfaceUniform_e uniform) const;
    void SetOutlineSelect(bool on);

    // Declared before the programs and so destroyed after them, since they were given its address.
    CRecordingGLFunctions m_gl;
    std::unique_ptr<TRecordedProgram<CSurfaceShaderProgram>> m_surface;
    std::unique_ptr<TRecordedProgram<CVectorShaderProgram>> m_vector;
    CViewCamera m_camera;
    // The drawables write here through a pointer handed out in MakeScene, so it has to outlive the
    // scene.
    QVector<SDrawRecord> m_log;
};

// There is no silhouette program among these, which missingProgramDrawsNothing depends on.
void TestScenePainter::initTestCase()
{
    m_surface = std::make_unique<TRecordedProgram<CSurfaceShaderProgram>>(m_gl);
    m_vector = std::make_unique<TRecordedProgram<CVectorShaderProgram>>(m_gl);
}

void TestScenePainter::init()
{
    m_log.clear();
    // Forgets what the program was sent.
    m_surface->ResolveUniformLocations();
    // Cleared after the locations are resolved, so that no call made by that step counts in a
    // test.
    m_gl.ClearCalls();
    m_camera = CViewCamera();
}

// The preferences are one instance for the process. A setting left over from one row would change
// the passes or line widths of the next.
void TestScenePainter::cleanup()
{
    SetOutlineSelect(false);
    CPreferences::Instance()->SetRenderScale(1.0);
}

void TestScenePainter::SetOutlineSelect(bool on)
{
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Display.HighlightSelectOutline"), on, false);
    preferences.ApplyDisplayPreferences();
}

// The callback returns the number of calls so far. A draw with callIndex i therefore came after
// calls 0 to i - 1, and call i is the first one made after it.
std::unique_ptr<CViewScene> TestScenePainter::MakeScene()
{
    return std::make_unique<CViewScene>(kScenePainterViewer, &m_log, [this] { return m_gl.Calls().size(); });
}

// Each call uses a new painter, so nothing is carried from one Draw to the next except what the
// programs and the recorder keep.
void TestScenePainter::Draw(int programId, IDrawable *measuringLine)
{
    CScenePainter painter(m_gl);
    painter.DrawProgramPasses(kScenePainterViewer, programId, m_camera, measuringLine);
}

// The last glEnable or glDisable of GL_DEPTH_TEST before the draw decides; other capabilities are
// skipped. Without such a call the result is false, which is also GL's initial state.
bool TestScenePainter::DepthTestAt(int callIndex) const
{
    bool on = false;
    for (int i = 0; i < callIndex; ++i) {
        const SGLCall &call = m_gl.Calls().at(i);
        if ((call.name == "glEnable" || call.name == "glDisable") && call.numbers.value(0) == GL_DEPTH_TEST)
            on = call.name == "glEnable";
    }
    return on;
}

double TestScenePainter::LineWidthAt(int callIndex) const
{
    // Stays -1 when no width was set before the draw. That is no valid width, so the comparison
    // fails instead of passing by chance.
    double width = -1.0;
    for (int i = 0; i < callIndex; ++i) {
        if (m_gl.Calls().at(i).name == "glLineWidth")
            width = m_gl.Calls().at(i).numbers.value(0);
    }
    return width;
}

// Number 0 of a glUniform call is the location. Locations are counted per program, so the result
// has meaning for draws with the surface program.
QVector<SGLCall> TestScenePainter::UniformCalls(SurfaceUniform_e uniform) const
{
    QVector<SGLCall> found;
    for (const SGLCall &call : m_gl.Calls()) {
        if (call.name.startsWith("glUniform") && call.numbers.value(0) == m_surface->GetLocation(uniform))
            found << call;
    }
    return found;
}

void TestScenePainter::displayTypeOrder()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    // Added in an order that matches neither the type numbers nor the expected result, so only
    // sorting by type can produce the list below.
    for (const int type : {2, 3, 4, 1, 0, 6, 5})
        scene->AddDrawable(QString::number(type), simulation, type);
    Draw();
    QCOMPARE(Names(m_log), (QStringList{"5", "6", "0", "1", "4", "3", "2"}));
}

// An alpha of 0.999 already counts as translucent. Type 5 comes before type 2 within both groups,
// yet the glass nodes wait until the solid type 2 drawable is done.
void TestScenePainter::translucentAfterOpaque()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("glass nodes", simulation, 5)->m_alpha = 0.5;
    scene->AddDrawable("solid", simulation, 2);
    scene->AddDrawable("solid nodes", simulation, 5);
    scene->AddDrawable("glass", simulation, 2)->m_alpha = 0.999;
    Draw();
    QCOMPARE(Names(m_log), (QStringList{"solid nodes", "solid", "glass nodes", "glass"}));
}

// An emphasised wireframe, type 0 or 1, leaves the depth-tested pass and is drawn on top alone,
// while a shaded drawable, type 2 or 3, is drawn in both. With the outline preference on, nothing
// is drawn on top.
void TestScenePainter::selectionPasses_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("outlineSelect");
    QTest::addColumn<QStringList>("expected");

    // Marker m is selected and h highlighted, both wireframes: m is drawn in
    // the second pass, h in the third; s is the drawable of the row.
    QTest::newRow("plain wireframe in the scene") << 1 << false << false << false
                                                 << QStringList{"s", "m+", "h+"};
    QTest::newRow("selected wireframe on top") << 1 << true << false << false << QStringList{"m+", "s+", "h+"};
    QTest::newRow("highlighted wireframe last") << 1 << false << true << false << QStringList{"m+", "h+", "s+"};
    // Highlighting wins over selection, so s skips the second pass. It also follows h here,
    // although type 0 precedes type 1 in the depth-tested pass.
    QTest::newRow("selected and highlighted: last only")
        << 0 << true << true << false << QStringList{"m+", "h+", "s+"};
    QTest::newRow("selected shaded stays and is drawn on top")
        << 2 << true << false << false << QStringList{"s", "m+", "s+", "h+"};
    QTest::newRow("highlighted shaded wireframe stays and is drawn last")
        << 3 << false << true << false << QStringList{"s", "m+", "h+", "s+"};
    QTest::newRow("outline preference: one pass in place")
        << 1 << true << false << true << QStringList{"m", "h", "s"};
    // Type 5 precedes type 1, so s moves to the front. In the row before, all three share type 1
    // and keep the order in which they were added.
    QTest::newRow("outline preference: highlighted nodes in type order")
        << 5 << false << true << true << QStringList{"s", "m", "h"};
}

void TestScenePainter::selectionPasses()
{
    QFETCH(int, displayType);
    QFETCH(bool, selected);
    QFETCH(bool, highlighted);
    QFETCH(bool, outlineSelect);
    QFETCH(QStringList, expected);

    SetOutlineSelect(outlineSelect);
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("m", simulation, 1)->m_selected = true;
    scene->AddDrawable("h", simulation, 1)->m_highlighted = true;
    CLoggedDrawable *subject = scene->AddDrawable("s", simulation, displayType);
    subject->m_selected = selected;
    subject->m_highlighted = highlighted;
    Draw();
    QCOMPARE(Names(m_log), expected);
}

// The plain wireframe is drawn once, the selected shaded drawable once in place and once on top,
// which makes three draws. The depth test must be on for the first two and off for the last.
void TestScenePainter::selectionDrawnWithoutDepthTest()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("selected shaded", simulation, 2)->m_selected = true;
    scene->AddDrawable("plain", simulation, 1);
    Draw();
    QCOMPARE(m_log.size(), 3);
    for (const SDrawRecord &draw : m_log)
        QCOMPARE(DepthTestAt(draw.callIndex), !draw.overlay);
}

void TestScenePainter::emphasisedLineWidth_data()
{
    QTest::addColumn<bool>("showsSelection");
    QTest::addColumn<double>("onTop");

    QTest::newRow("simulation shows selection: twice as thick on top") << true << 3.0;
    QTest::newRow("simulation hides selection: same width") << false << 1.5;
}

// A width of 1 times the render scale 1.5 gives 1.5, and emphasis doubles it to 3.0. A simulation
// that hides selection loses the doubling, but its selected drawable still moves to the pass on
// top.
void TestScenePainter::emphasisedLineWidth()
{
    QFETCH(bool, showsSelection);
    QFETCH(double, onTop);

    CPreferences::Instance()->SetRenderScale(1.5);
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation(TransformList{QMatrix4x4()}, showsSelection);
    scene->AddDrawable("selected", simulation, 1)->m_selected = true;
    scene->AddDrawable("plain", simulation, 1);
    Draw();
    QCOMPARE(Names(m_log), (QStringList{"plain", "selected+"}));
    QCOMPARE(LineWidthAt(m_log.at(0).callIndex), 1.5);
    QCOMPARE(LineWidthAt(m_log.at(1).callIndex), onTop);
}

void TestScenePainter::copiesAndCulling()
{
    // The window is -2..2 both ways; the second copy moves everything 10 to
    // the right.
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation(TransformList{QMatrix4x4(), ScenePainterTranslation(10.0f, 0.0f)});
    // In x this is 1 to 1.5 under the first copy, inside the window, and 11 to 11.5 under the
    // second, outside it.
    scene->AddDrawable("near", simulation)->SetBounds(DVector3D(1.0, 1.0, -50.0), DVector3D(1.5, 1.5, 50.0));
    // The reverse case: -11.5 to -11 is outside, and adding 10 gives -1.5 to -1, which is inside.
    scene->AddDrawable("far", simulation)->SetBounds(DVector3D(-11.5, -1.0, 0.0), DVector3D(-11.0, 1.0, 0.0));
    // Without bounds there is nothing to test against the window, so it is drawn under both
    // copies.
    scene->AddDrawable("empty box", simulation);
    // From 2.5 to 3 in y it lies above the window, and a shift in x cannot bring it in.
    scene->AddDrawable("beyond top", simulation)->SetBounds(DVector3D(0.0, 2.5, 0.0), DVector3D(1.0, 3.0, 0.0));
    // Mirrored about x = 2 the box comes into the window.
    const qint64 mirrored = scene->AddSimulation(TransformList{CopyMirrorMatrix(0, 2.0)});
    // The mirror maps x to 4 - x, so 2.5 to 3.5 becomes 0.5 to 1.5.
    scene->AddDrawable("mirrored", mirrored)->SetBounds(DVector3D(2.5, 0.0, 0.0), DVector3D(3.5, 1.0, 0.0));
    Draw();
    // The drawables of one copy are finished before the next copy starts: near and empty box, then
    // far and empty box, then the mirrored simulation.
    QCOMPARE(Names(m_log), (QStringList{"near", "empty box", "far", "empty box", "mirrored"}));

    // Each draw had its copy's eye transform current.
    const QVector<SGLCall> views = UniformCalls(SurfaceUniform_ViewMatrix);
    // Two copies and one mirrored copy need three transforms; draws under the same copy share one
    // upload.
    QCOMPARE(views.size(), 3);
    const auto viewAt = [&](int callIndex) {
        int last = -1;
        for (int i = 0; i < callIndex; ++i) {
            const SGLCall &call = m_gl.Calls().at(i);
            if (call.name == "glUniformMatrix4fv" &&
                call.numbers.value(0) == m_surface->GetLocation(SurfaceUniform_ViewMatrix))
                last = i;
        }
        // The 16 values follow location, count and transpose.
        return m_gl.Calls().at(last).numbers.mid(3, 16);
    };
    // The values are column-major, so element 12 is the shift in x and element 0 the scale in x.
    // The mirror 4 - x shows up as -1 and 4.
    QCOMPARE(viewAt(m_log.at(0).callIndex).at(12), 0.0);
    QCOMPARE(viewAt(m_log.at(2).callIndex).at(12), 10.0);
    QCOMPARE(viewAt(m_log.at(4).callIndex).at(0), -1.0);
    QCOMPARE(viewAt(m_log.at(4).callIndex).at(12), 4.0);
}

// An empty list means no copies at all, not one untransformed copy. The selected wireframe covers
// the passes on top, the other drawable the depth-tested one.
void TestScenePainter::noCopiesDrawNothing()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation(TransformList{});
    scene->AddDrawable("shaded", simulation);
    scene->AddDrawable("selected", simulation, 1)->m_selected = true;
    Draw();
    QVERIFY(m_log.isEmpty());
}

void TestScenePainter::invisibleAndOtherProgramNotDrawn()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("hidden", simulation)->m_visible = false;
    scene->AddDrawable("arrows", simulation, 6)->m_programId = ShaderProgram_Vector;
    scene->AddDrawable("faces", simulation);
    Draw(ShaderProgram_Surface);
    QCOMPARE(Names(m_log), QStringList{"faces"});
    // Without this the faces from the first call would still be in the log.
    m_log.clear();
    Draw(ShaderProgram_Vector);
    QCOMPARE(Names(m_log), QStringList{"arrows"});
}

void TestScenePainter::matricesSentOnlyWhenChanged()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    for (const int type : {0, 1, 2, 3, 5})
        scene->AddDrawable(QString::number(type), simulation, type);
    scene->AddDrawable("selected", simulation, 1)->m_selected = true;
    Draw();
    // Five plain drawables in the depth-tested pass and the selected wireframe on top. All six
    // share one transform, so changing the pass must not send it again.
    QCOMPARE(m_log.size(), 6);
    QCOMPARE(UniformCalls(SurfaceUniform_ViewMatrix).size(), 1);
    QCOMPARE(UniformCalls(SurfaceUniform_NormalMatrix).size(), 1);
    QCOMPARE(UniformCalls(SurfaceUniform_ProjectionMatrix).size(), 1);

    // This empties the recorder but not the program's memory of what it was sent. The next Draw,
    // though made by a new painter, therefore has nothing to send.
    m_gl.ClearCalls();
    Draw();
    QCOMPARE(UniformCalls(SurfaceUniform_ViewMatrix).size(), 0);
    QCOMPARE(UniformCalls(SurfaceUniform_ProjectionMatrix).size(), 0);

    m_gl.ClearCalls();
    m_camera.Pan(1.0, 0.0);
    QMatrix4x4 turned;
    turned.rotate(30.0f, 0.0f, 0.0f, 1.0f);
    // The camera now differs by a pan and a turn, and each of the three matrices must go out once
    // more, not once per draw.
    m_camera.SetViewMatrix(turned);
    Draw();
    QCOMPARE(UniformCalls(SurfaceUniform_ViewMatrix).size(), 1);
    QCOMPARE(UniformCalls(SurfaceUniform_NormalMatrix).size(), 1);
    QCOMPARE(UniformCalls(SurfaceUniform_ProjectionMatrix).size(), 1);
}

// The painter has to give up before it binds anything, which is why glUseProgram is counted as
// well as the draws.
void TestScenePainter::missingProgramDrawsNothing()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("outline program", simulation)->m_programId = ShaderProgram_Silhouette;
    Draw(ShaderProgram_Silhouette);
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_gl.CountOf("glUseProgram"), 0);
}

void TestScenePainter::measuringLineDrawnDashedOnTop_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void TestScenePainter::measuringLineDrawnDashedOnTop()
{
    QFETCH(bool, visible);

    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation();
    scene->AddDrawable("faces", simulation);
    // The line belongs to no simulation of the scene and reaches the painter as a pointer. It
    // shares the log and the call counter, so its place after the faces can be checked.
    CLoggedDrawable line("line", -1, -1, &m_log, [this] { return m_gl.Calls().size(); });
    line.m_visible = visible;
    Draw(ShaderProgram_Surface, &line);
    // The line's entry has no plus sign: its draw is not flagged as an overlay, even though the
    // depth test is off for it.
    const QStringList expected = visible ? QStringList{"faces", "line"} : QStringList{"faces"};
    QCOMPARE(Names(m_log), expected);
    QCOMPARE(m_gl.CountOf("glLineStipple"), visible ? 1 : 0);
    if (!visible)
        return;
    const int at = m_log.last().callIndex;
    QVERIFY(!DepthTestAt(at));
    const QVector<SGLCall> stipple = m_gl.CallsNamed("glLineStipple");
    // The pattern alternates single bits and the factor repeats each bit five times, giving gaps
    // and dashes of five pixels.
    QCOMPARE(stipple.first().numbers, (QVector<double>{5, 0xAAAA}));
    // Stippling is on for the line only.
    const SGLCall &after = m_gl.Calls().at(at);
    QCOMPARE(after.name, QByteArray("glDisable"));
    QCOMPARE(after.numbers.value(0), double(GL_LINE_STIPPLE));
    // The program is unbound as the very last step, so no program stays current after the passes.
    QCOMPARE(m_gl.Calls().last().name, QByteArray("glUseProgram"));
    QCOMPARE(m_gl.Calls().last().numbers.value(0), 0.0);
}

// The painter draws the boxes itself and does not ask the drawables to draw, so the log must stay
// empty. Invisible drawables and those without bounds get no box.
void TestScenePainter::boundingBoxes()
{
    auto scene = MakeScene();
    const qint64 simulation = scene->AddSimulation(TransformList{QMatrix4x4(), ScenePainterTranslation(1.0f, 0.0f)});
    CLoggedDrawable *red = scene->AddDrawable("red", simulation);
    red->SetBounds(DVector3D(0.0, 0.0, 0.0), DVector3D(1.0, 1.0, 1.0));
    red->m_color = Qt::red;
    CLoggedDrawable *also = scene->AddDrawable("also red", simulation);
    // This box lies well outside the window of -2 to 2, where the program passes would have
    // skipped it.
    also->SetBounds(DVector3D(5.0, 5.0, 5.0), DVector3D(6.0, 6.0, 6.0));
    also->m_color = Qt::red;
    CLoggedDrawable *hidden = scene->AddDrawable("hidden", simulation);
    hidden->SetBounds(DVector3D(0.0, 0.0, 0.0), DVector3D(1.0, 1.0, 1.0));
    hidden->m_visible = false;
    scene->AddDrawable("no geometry", simulation);

    CScenePainter painter(m_gl);
    painter.DrawBoundingBoxes(kScenePainterViewer, m_camera);
    QVERIFY(m_log.isEmpty());
    // Two boxes under two copies, 12 edges each, not culled.
    const QVector<SGLCall> draws = m_gl.CallsNamed("glDrawArrays");
    QCOMPARE(draws.size(), 4);
    for (const SGLCall &draw : draws)
        QCOMPARE(draw.numbers, (QVector<double>{GL_LINES, 0, 24}));
    // The colour is the same for all four: sent once.
    const QVector<SGLCall> colours = UniformCalls(SurfaceUniform_ConstColor);
    QCOMPARE(colours.size(), 1);
    // mid(1) skips the location and leaves red, green, blue and alpha.
    QCOMPARE(colours.first().numbers.mid(1), (QVector<double>{1.0, 0.0, 0.0, 1.0}));
    // One transform for each copy, shared by its two boxes.
    QCOMPARE(UniformCalls(SurfaceUniform_ViewMatrix).size(), 2);
    QCOMPARE(UniformCalls(SurfaceUniform_EnableLight).size(), 1);
    QCOMPARE(m_gl.CallsNamed("glLineWidth").size(), 1);
    QCOMPARE(m_gl.CallsNamed("glLineWidth").first().numbers.value(0), 1.0);
    // Every attribute array enabled for a box is disabled after it.
    QCOMPARE(m_gl.CountOf("glEnableVertexAttribArray"), 12);
    // Three attributes for each of the four box draws.
    QCOMPARE(m_gl.CountOf("glDisableVertexAttribArray"), 12);
    const QVector<SGLCall> pointers = m_gl.CallsNamed("glVertexAttribPointer");
    QCOMPARE(pointers.size(), 12);
    // The first box feeds locations 0, 1 and 2 with 3, 4 and 3 components.
    QCOMPARE(pointers.at(0).numbers.mid(0, 2), (QVector<double>{0, 3}));
    QCOMPARE(pointers.at(1).numbers.mid(0, 2), (QVector<double>{1, 4}));
    QCOMPARE(pointers.at(2).numbers.mid(0, 2), (QVector<double>{2, 3}));
}

// No window system is needed, since the GL calls go to the recorder.
QTEST_GUILESS_MAIN(TestScenePainter)
#include "tst_scenepainter.moc"
