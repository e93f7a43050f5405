// The phantom drawables' draw pass through the recording GL facade: which
// index sets or lists each display type draws, the preview pass, the
// selection look around the shaded faces, and rebuilding on a new time.

#include "doubles/recordedprogram.h"
#include "doubles/selectiondoubles.h"
#include "phantomfixture.h"

#include "frame/simulationmanager.h"

#include <QtTest>

namespace
{
// (mode, index count) of each element draw.
using SDraws = QVector<QPair<int, int>>;

// The simulation manager keeps a time per viewer, so the cylinder and the SetSimulationTime calls
// in newTimeRebuilds must name the same viewer; with two different ids the new time would not
// reach the drawable.
constexpr qint64 kPhantomDrawViewer = 2;

// A solid cylinder: outer wall and both caps drawn, the inner wall not.
struct SCylinder
{
    // The default id is for tests that do not care about time. newTimeRebuilds passes the id the
    // manager gave it instead.
    explicit SCylinder(IGLFunctions &gl, qint64 simulationId = 1)
        : cylinder(simulationId, kPhantomDrawViewer, 3, qMakePair(0.0, 1.0), qMakePair(0.0, 1.0), 2.0)
    {
        // The cylinder is handed a pointer, so the facade has to outlive it. The tests declare the
        // recorder before the SCylinder, which makes C++ destroy it afterwards.
        cylinder.SetGLFunctions(&gl);
    }
    CCylinderDrawable cylinder;
};

// (mode, count) of every glDrawElements.
SDraws PhantomDrawElementDraws(const CRecordingGLFunctions &gl)
{
    SDraws draws;
    for (const SGLCall &call : gl.CallsNamed("glDrawElements"))
        draws << qMakePair(int(call.numbers[0]), int(call.numbers[1]));
    return draws;
}

// Lists come back in the order they were called, so comparing the result also checks the order of
// the passes.
QVector<int> CalledLists(const CRecordingGLFunctions &gl)
{
    QVector<int> lists;
    for (const SGLCall &call : gl.CallsNamed("glCallList"))
        lists << int(call.numbers[0]);
    return lists;
}

// The values sent to one float uniform, in order.
QVector<double> FloatsSent(const SRecordedProgram &recorded, SurfaceUniform_e uniform)
{
    QVector<double> values;
    // The location is asked of the program and not written down as a number, so the tests do not
    // depend on how the shader's uniforms are numbered.
    const GLint location = recorded.program.GetLocation(uniform);
    for (const SGLCall &call : recorded.gl.CallsNamed("glUniform1f")) {
        // Several float uniforms go through the same GL call; the first argument is what tells
        // them apart.
        if (int(call.numbers[0]) == location)
            values << call.numbers[1];
    }
    return values;
}
} // namespace

class TestPhantomDraw : public QObject
{
    Q_OBJECT

private slots:
    void startsAsWireframe();
    void passesPerDisplayType_data();
    void passesPerDisplayType();
    void previewRepeatsEveryPass_data();
    void previewRepeatsEveryPass();
    void shadedFacesRestoreTheSelectionLook();
    void newTimeRebuilds();
    void legendNamesThePickedPoint();
};

void TestPhantomDraw::startsAsWireframe()
{
    CRecordingGLFunctions gl;
    SCylinder shape(gl);
    QCOMPARE(shape.cylinder.GetDisplayType(), int(DisplayType_Wireframe));
    QVERIFY(shape.cylinder.IsDrawWireframe());
    QVERIFY(!shape.cylinder.IsDrawOutlines() && !shape.cylinder.IsDrawShaded() && !shape.cylinder.IsDrawNodes());
    // Setting up a drawable builds nothing. The flag turns true once Prepare and Draw have run, as
    // passesPerDisplayType checks.
    QVERIFY(!shape.cylinder.IsGeometryUpToDate());
}

void TestPhantomDraw::passesPerDisplayType_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("lineOnly");
    QTest::addColumn<SDraws>("perPart");
    QTest::addColumn<QVector<int>>("listSlots");
    // Per drawn part (18 x 2 each): the buffer draws; with lists, the slots
    // called.
    const QPair<int, int> strip(GL_LINE_STRIP, 71);
    // All points of an 18 x 2 grid lie on its border: 2 * (18 + 2) - 4 = 36. One more index
    // returns to the start, which gives 37.
    const QPair<int, int> loop(GL_LINE_STRIP, 37);
    // The grid has 17 x 1 cells, each split into two triangles: 17 * 2 * 3 = 102 indices.
    const QPair<int, int> faces(GL_TRIANGLES, 102);
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << false << SDraws{strip}
                               << QVector<int>{CDrawable::DisplayList_Wireframe};
    QTest::newRow("outline") << int(DisplayType_Outline) << false << SDraws{loop}
                             << QVector<int>{CDrawable::DisplayList_Outline};
    QTest::newRow("shaded") << int(DisplayType_Shaded) << false << SDraws{faces}
                            << QVector<int>{CDrawable::DisplayList_Shaded};
    // The line only argument of Draw replaces the faces by the wireframe, so a shaded drawable
    // needs its wireframe list as well.
    QTest::newRow("shaded, line only") << int(DisplayType_Shaded) << true << SDraws{strip}
                                       << QVector<int>{CDrawable::DisplayList_Wireframe};
    // The order matters here. Buffers draw strip then faces within a part before going on to the
    // next; with lists, the whole wireframe list comes before the whole shaded one.
    QTest::newRow("shaded wireframe") << int(DisplayType_ShadedWireframe) << false
                                      << SDraws{strip, faces}
                                      << QVector<int>{CDrawable::DisplayList_Wireframe, CDrawable::DisplayList_Shaded};
    // The count equals that of the strip, not the 36 points of a part, so some points are drawn
    // more than once when buffers are used.
    QTest::newRow("nodes") << int(DisplayType_Node) << false << SDraws{{GL_POINTS, 71}}
                           << QVector<int>{CDrawable::DisplayList_Nodes};
}

void TestPhantomDraw::passesPerDisplayType()
{
    QFETCH(int, displayType);
    QFETCH(bool, lineOnly);
    QFETCH(SDraws, perPart);
    QFETCH(QVector<int>, listSlots);
    // Both ways of drawing run for every row, each with a new recorder and a new cylinder, so no
    // list or buffer from the first round can serve the second.
    for (const bool lists : {false, true}) {
        UseDisplayLists(lists);
        SRecordedProgram recorded;
        SCylinder shape(recorded.gl);
        CCylinderDrawable &cylinder = shape.cylinder;
        cylinder.SetDisplayType(displayType);
        QVERIFY(cylinder.IsDirty());
        cylinder.Prepare();
        // Calls made while preparing are dropped, so that what is compared below comes from Draw
        // alone.
        recorded.gl.ClearCalls();
        cylinder.Draw(lineOnly);
        QVERIFY(cylinder.IsGeometryUpToDate());
        QVERIFY(!cylinder.IsDirty());
        if (lists) {
            QVector<int> expected;
            // Slots are turned into list names after Draw, because a slot has no name until its
            // list has been compiled.
            for (const int slot : listSlots)
                expected << int(cylinder.GetDisplayList(slot));
            QCOMPARE(CalledLists(recorded.gl), expected);
            QCOMPARE(recorded.gl.CountOf("glDrawElements"), 0);
        } else {
            // Three of the four parts are drawn.
            QCOMPARE(PhantomDrawElementDraws(recorded.gl), perPart + perPart + perPart);
            QCOMPARE(recorded.gl.CountOf("glCallList"), 0);
        }
    }
}

void TestPhantomDraw::previewRepeatsEveryPass_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestPhantomDraw::previewRepeatsEveryPass()
{
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    SRecordedProgram recorded;
    SCylinder shape(recorded.gl);
    CCylinderDrawable &cylinder = shape.cylinder;
    cylinder.SetDisplayType(DisplayType_ShadedWireframe);
    STransform moved;
    moved.PreTranslate(DVector3D(0, 7, 0));
    cylinder.SetPreviewTransform(moved);
    cylinder.Prepare();
    cylinder.Draw(false);
    const int once = lists ? recorded.gl.CountOf("glCallList") : recorded.gl.CountOf("glDrawElements");
    // Shaded wireframe makes two passes. With lists that is one call per pass, 2 in all; with
    // buffers, three drawn parts times two passes make 6. Setting a preview transform adds nothing
    // while the preview is not visible.
    QCOMPARE(once, lists ? 2 : 6);
    QVERIFY(FloatsSent(recorded, SurfaceUniform_IsPreview).isEmpty());

    recorded.gl.ClearCalls();
    cylinder.SetPreviewVisible(true);
    cylinder.Draw(false);
    const int twice = lists ? recorded.gl.CountOf("glCallList") : recorded.gl.CountOf("glDrawElements");
    QCOMPARE(twice, 2 * once);
    // The flag is raised for the preview and lowered after it. Without the closing 0.0 whatever is
    // drawn next with this program would still look like a preview.
    QCOMPARE(FloatsSent(recorded, SurfaceUniform_IsPreview), QVector<double>({1.0, 0.0}));
    // The preview is drawn moved.
    QMatrix4x4 expected;
    // The program still holds the last matrix it was given, so this also shows that the preview
    // pass comes after the normal one.
    expected.translate(0, 7, 0);
    QCOMPARE(recorded.program.GetModelMatrix(), expected);
}

void TestPhantomDraw::shadedFacesRestoreTheSelectionLook()
{
    UseDisplayLists(false);
    SRecordedProgram recorded;
    SCylinder shape(recorded.gl);
    CCylinderDrawable &cylinder = shape.cylinder;
    CFlagSelectable owner;
    owner.m_selected = true;
    cylinder.SetSelectable(&owner);
    cylinder.SetAlphaValue(0.25);
    cylinder.SetDisplayType(DisplayType_Shaded);
    cylinder.Prepare();
    cylinder.Draw(false);
    // Selected and opaque for the drawable, plain and see-through for each
    // part's faces, selected again after them.
    QCOMPARE(FloatsSent(recorded, SurfaceUniform_Selected), QVector<double>({1, 0, 1, 0, 1, 0, 1}));
    // One value opens the draw and each of the three drawn parts adds a pair, 1 + 3 * 2 = 7, the
    // same rhythm as the selected flag above. 0.25 is exact as a float, so a plain comparison
    // works.
    QCOMPARE(FloatsSent(recorded, SurfaceUniform_AlphaValue), QVector<double>({1, 0.25, 1, 0.25, 1, 0.25, 1}));
}

void TestPhantomDraw::newTimeRebuilds()
{
    UseDisplayLists(false);
    SRecordedProgram recorded;
    // The manager hands out the id, so the simulation has to be added before the cylinder that
    // refers to it is made.
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(new CHidingSimulation, kPhantomDrawViewer);
    CSimulationManager::Instance()->SetSimulationTime(kPhantomDrawViewer, simulationId, 1.0);
    SCylinder shape(recorded.gl, simulationId);
    CCylinderDrawable &cylinder = shape.cylinder;
    cylinder.Prepare();
    cylinder.Draw(false);
    QVERIFY(!cylinder.IsDirty());
    const qint64 version = cylinder.GetStateVersion();
    // The first build, Prepare included, sets the measure for the second; the recorder is not
    // cleared in between.
    const int uploads = recorded.gl.CountOf("glBufferData");

    // The cylinder itself is not touched. It must find out that it is dirty from the time its
    // viewer now has for this simulation.
    CSimulationManager::Instance()->SetSimulationTime(kPhantomDrawViewer, simulationId, 2.0);
    QVERIFY(cylinder.IsDirty());
    cylinder.Prepare();
    // Prepare already takes over the new time; the rebuilt state is checked after Draw.
    QCOMPARE(cylinder.GetTimeCode(), 2.0);
    cylinder.Draw(false);
    QCOMPARE(cylinder.GetStateVersion(), version + 1);
    // The total has doubled: the second build sends as many buffers as the first. One rebuild also
    // moves the state version by exactly one, not once per part.
    QCOMPARE(recorded.gl.CountOf("glBufferData"), 2 * uploads);
    QVERIFY(!cylinder.IsDirty());
}

void TestPhantomDraw::legendNamesThePickedPoint()
{
    CRecordingGLFunctions gl;
    SCylinder shape(gl);
    shape.cylinder.SetDisplayType(DisplayType_Node);
    // The pick tree is wanted without any drawing, so the geometry is built directly and no shader
    // program is needed.
    shape.cylinder.BuildGeometry();
    const SGLPickNode *tree = shape.cylinder.GetPickTree();
    QVector<const CGLItem *> items;
    // The lambda calls itself by name, which needs a std::function captured by reference; auto
    // would not compile here. A null child ends the descent.
    std::function<void(const SGLPickNode *)> collect = [&](const SGLPickNode *node) {
        if (!node)
            return;
        for (const CGLItem *item : node->items)
            items << item;
        collect(node->below);
        collect(node->on);
        collect(node->above);
    };
    collect(tree);
    QVERIFY(!items.isEmpty());
    // The outputs start with values that differ from the expected ones, so a call that leaves one
    // of them alone is noticed.
    DVector3D point(-9, -9, -9);
    IVector3D ijk(5, 5, 5);
    QString name = QStringLiteral("x");
    double value = 0.0;
    QString text = QStringLiteral("y");
    shape.cylinder.GetLegendText(items.first(), point, ijk, name, value, text);
    // A phantom has a point to report but no result: the value becomes DBL_MAX, the grid index
    // zero, and both texts are emptied.
    QCOMPARE(value, DBL_MAX);
    QCOMPARE(ijk, IVector3D(0, 0, 0));
    QVERIFY(name.isEmpty() && text.isEmpty());
    // The reported point must be one of the positions stored in some part; which item comes first
    // in the tree does not matter.
    bool found = false;
    for (const SPhantomPart &part : shape.cylinder.GetParts())
        found = found || part.positions.contains(point);
    QVERIFY(found);
}

// The Q_OBJECT class is defined in this source file and not in a header, so the moc output has to
// be included after it.
QTEST_MAIN(TestPhantomDraw)
#include "tst_phantomdraw.moc"
