// Picking the node under a pixel rectangle and the box query of selectables
// over drawables with real picking trees, through a camera whose window maps
// pixel (px, py) of a 100 x 100 widget to eye (px / 10, 10 - py / 10).

#include "pickdoubles.h"

#include "core/services/preferences.h"
#include "frame/simulationmanager.h"
#include "view/viewcamera.h"
#include "view/viewpicker.h"

#include <QtTest>

#include <cmath>

namespace
{
// The one viewer id that the scene, the picks and the simulation manager calls share. A pick for
// another id would not be asking about the scene built here.
constexpr qint64 kViewer = 57;

// The pixel square of half-size 2 around the pixel of eye (x, y).
QRect Around(double x, double y)
{
    // Eye y grows upwards and pixel y downwards, hence 10 - y. Eye (4, 4) gives pixel (40, 60).
    // Rounding, not truncation, keeps a product such as 42.9999999 from landing one pixel off.
    const QPoint centre(int(std::lround(x * 10.0)), int(std::lround((10.0 - y) * 10.0)));
    // QRect takes both corner points as inside, so the square is 5 x 5 pixels: for eye (4, 4) it
    // runs over 38 .. 42 and 58 .. 62.
    return QRect(centre - QPoint(2, 2), centre + QPoint(2, 2));
}

// Builds the expected list for a box query. Comparing lists also compares their order and length,
// so a selectable reported twice fails the comparison.
QList<ISelectable *> Selectables(std::initializer_list<CPickDrawable *> drawables)
{
    QList<ISelectable *> list;
    for (CPickDrawable *drawable : drawables)
        list.append(drawable->GetSelectable());
    return list;
}
} // namespace

class TestViewPicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void selectedSurfaceWinsOverNearerOne();
    void linkedSelectableCountsAsSelected();
    void hiddenNodeAndShowHoles_data();
    void hiddenNodeAndShowHoles();
    void surfacePointAwayFromNodes_data();
    void surfacePointAwayFromNodes();
    void missClearsPick();
    void pointText_data();
    void pointText();
    void boxQueryEitherDirection();
    void boxQueryHiddenDrawable();
    void boxQueryKindsOfDisplayType_data();
    void boxQueryKindsOfDisplayType();
    void boxQueryOneSelectableOnce();
    void boxQueryWithoutActiveSimulation();

private:
    // Shared by all tests of the class, but set up afresh by init().
    CViewCamera m_camera;
};

// Qt Test runs this before each test function and before each data row, so no camera change can
// leak from one into the next.
void TestViewPicker::init()
{
    m_camera = CViewCamera();
    m_camera.Resize(100, 100);
    // Ten eye units over 100 pixels each way: one pixel is 0.1 eye units. Every pixel number in
    // the tests below rests on this scale.
    m_camera.SetWindow(0.0, 10.0, 0.0, 10.0);
}

void TestViewPicker::selectedSurfaceWinsOverNearerOne()
{
    CPickScene scene(kViewer);
    // Drawn first and in front (nearer the eye), but not selected.
    CPickDrawable *front = scene.AddPlate(QStringLiteral("front"), 2, 2, 6, 6, 5);
    // Both plates cover the same x and y, so depth alone separates them: z 5 is nearer the eye
    // than z -5.
    CPickDrawable *back = scene.AddPlate(QStringLiteral("back"), 2, 2, 6, 6, -5);
    SPickResult result;
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(4, 4), result);
    // With nothing selected, the nearer surface wins: the point has z 5, and the manager's picked
    // selectable is the front one.
    QVERIFY(result.picked);
    QCOMPARE(result.point, DVector3D(4, 4, 5));
    QCOMPARE(CSelectableManager::Instance()->GetPickedSelectable(), front->GetSelectable());

    scene.SelectableOf(back)->SetSelected(true);
    // The same result object goes in again, so the values of the first pick must all be
    // overwritten. Selecting the back plate is the only change, and it moves the answer from z 5
    // to z -5.
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(4, 4), result);
    QCOMPARE(result.point, DVector3D(4, 4, -5));
    // The cursor square takes in the plate's node at (4, 4), so the pick carries that node's grid
    // index and value and not just a surface point.
    QCOMPARE(result.ijk, IVector3D(3, 3, 1));
    QCOMPARE(result.value, 8.0);
    // The text ends in a space because PointText puts the next part directly behind it.
    QCOMPARE(result.selectableText, QStringLiteral("back "));
    QCOMPARE(CSelectableManager::Instance()->GetPickedSelectable(), back->GetSelectable());
}

namespace
{
// A selectable whose link can be set from outside. The link is a plain pointer that this class
// does not own, and null, the default, means that there is none.
class CLinkedSelectable : public CPickSelectable
{
public:
    using CPickSelectable::CPickSelectable;
    ISelectable *GetLinked() const override { return m_linked; }
    ISelectable *m_linked = nullptr;
};
} // namespace

void TestViewPicker::linkedSelectableCountsAsSelected()
{
    CPickScene scene(kViewer);
    scene.AddPlate(QStringLiteral("front"), 2, 2, 6, 6, 5);
    CPickDrawable *back = scene.AddPlate(QStringLiteral("back"), 2, 2, 6, 6, -5);
    // back's selectable stands in for another one, which is selected.
    CPickSelectable *original = scene.SelectableOf(scene.AddPlate(QStringLiteral("far"), 50, 50, 60, 60, 0));
    // Declared after the scene, so it is destroyed before the scene is. The drawable therefore
    // gets its own selectable back at the end of the test.
    CLinkedSelectable linked(kViewer, scene.Simulation(), {back}, QStringLiteral("linked"));
    linked.m_linked = original;
    ISelectable *own = back->GetSelectable();
    back->SetSelectable(&linked);
    // Neither plate under the cursor has a selected selectable of its own; only the link from
    // back's new selectable leads to a selected one. The far plate lies at 50 .. 60, outside the 0
    // .. 10 window, so it cannot be hit itself.
    original->SetSelected(true);
    SPickResult result;
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(4, 4), result);
    // Without following the link, the front plate at z 5 would win as the nearer one. The text is
    // that of the linked selectable itself, not that of the one it points to.
    QCOMPARE(result.point.z, -5.0);
    QCOMPARE(result.selectableText, QStringLiteral("linked "));
    // Must come before linked goes out of scope, or the drawable would keep a pointer to a dead
    // object.
    back->SetSelectable(own);
}

void TestViewPicker::hiddenNodeAndShowHoles_data()
{
    QTest::addColumn<bool>("showHoles");
    // A default index stands for a point that came from a surface and not from a node.
    QTest::addColumn<IVector3D>("ijk");
    // Shown holes hide the node: the plate's surface under the cursor answers.
    QTest::newRow("holes shown") << true << IVector3D();
    QTest::newRow("holes not shown") << false << IVector3D(9, 9, 9);
}

void TestViewPicker::hiddenNodeAndShowHoles()
{
    QFETCH(bool, showHoles);
    QFETCH(IVector3D, ijk);
    CPickScene scene(kViewer);
    // Nodes at 0, 2, 4, 6 and 8 each way; the hidden one between them.
    CPickDrawable *plate = scene.AddPlate(QStringLiteral("plate"), 0, 0, 8, 8, 0);
    // The index (9, 9, 9) cannot belong to the plate, which has five nodes each way, so finding it
    // in the result proves that this node answered.
    plate->m_tree.Insert(new CGLPoint(99, true, DVector3D(5, 5, 0), IVector3D(9, 9, 9), 1.0));
    plate->m_showHoles = showHoles;
    SPickResult result;
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(5, 5), result);
    QVERIFY(result.picked);
    QCOMPARE(result.ijk, ijk);
    // The hidden node lies on the plate, so both rows give the same point and only the index tells
    // them apart. The tolerance is for the surface point, which is computed and not read from a
    // node.
    QVERIFY((result.point - DVector3D(5, 5, 0)).Length() < 1e-9);
}

void TestViewPicker::surfacePointAwayFromNodes_data()
{
    QTest::addColumn<bool>("backSelected");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("z");
    // Nodes every 2 units; (5, 5) and (4.3, 5.7) lie between them.
    QTest::newRow("front surface") << false << QPointF(5, 5) << 5.0;
    QTest::newRow("selected back surface") << true << QPointF(5, 5) << -5.0;
    QTest::newRow("off the middle") << false << QPointF(4.3, 5.7) << 5.0;
}

// Picks with a rectangle too small to hold a node, so the answer has to come from the surface:
// first by depth, then by selection, then at a spot that is not midway between nodes.
void TestViewPicker::surfacePointAwayFromNodes()
{
    QFETCH(bool, backSelected);
    QFETCH(QPointF, at);
    QFETCH(double, z);
    CPickScene scene(kViewer);
    CPickDrawable *front = scene.AddPlate(QStringLiteral("front"), 0, 0, 8, 8, 5);
    CPickDrawable *back = scene.AddPlate(QStringLiteral("back"), 0, 0, 8, 8, -5);
    if (backSelected)
        scene.SelectableOf(back)->SetSelected(true);
    SPickResult result;
    // A one-pixel rectangle: no node within it.
    const QPoint pixel(int(std::lround(at.x() * 10.0)), int(std::lround((10.0 - at.y()) * 10.0)));
    ViewPicker::PickAtCursor(kViewer, m_camera, QRect(pixel, pixel), result);
    QVERIFY(result.picked);
    // The point must lie under the cursor itself. Snapping to the nearest node would give x 4
    // instead of 4.3 in the last row.
    QVERIFY(std::abs(result.point.x - at.x()) < 1e-9);
    QVERIFY(std::abs(result.point.y - at.y()) < 1e-9);
    QCOMPARE(result.point.z, z);
    QCOMPARE(result.selectableText, backSelected ? QStringLiteral("back ") : QStringLiteral("front "));
    QCOMPARE(CSelectableManager::Instance()->GetPickedSelectable(),
             (backSelected ? back : front)->GetSelectable());
    // Past the plates' edge nothing is there.
    ViewPicker::PickAtCursor(kViewer, m_camera, QRect(QPoint(95, 5), QPoint(95, 5)), result);
    QVERIFY(!result.picked);
}

void TestViewPicker::missClearsPick()
{
    CPickScene scene(kViewer);
    scene.AddPlate(QStringLiteral("plate"), 2, 2, 6, 6, 0);
    SPickResult result;
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(4, 4), result);
    QVERIFY(result.picked);
    // The square spans eye 8.8 .. 9.2 and the plate ends at 6. The miss has to wipe what the hit
    // left behind, both in the result and in the selectable manager.
    ViewPicker::PickAtCursor(kViewer, m_camera, Around(9, 9), result);
    QVERIFY(!result.picked);
    QCOMPARE(result.point, DVector3D());
    QCOMPARE(result.ijk, IVector3D());
    QVERIFY(result.selectableText.isEmpty());
    QVERIFY(!CSelectableManager::Instance()->GetPickedSelectable());
    // Only the selectable part would show; name and value are not.
    result.selectableText = QStringLiteral("x ");
    // With picked false, PointText stops after the selectable text, even though padding is asked
    // for.
    QCOMPARE(ViewPicker::PointText(result, true), QStringLiteral("x "));
}

void TestViewPicker::pointText_data()
{
    QTest::addColumn<IVector3D>("ijk");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<QString>("text");
    const DVector3D p(1.0 / 3.0, -2.5, 1e-20);
    // Numbers show seven significant digits: 1/3 becomes 0.3333333 and 0.1234567890123 becomes
    // 0.1234568. Very small ones switch to exponent form.
    QTest::newRow("full") << IVector3D(1, 2, 3) << 0.1234567890123 << QString() << true
                          << QStringLiteral("wing IJK: (1, 2, 3), XYZ: (0.3333333, -2.5, 1e-20)     p: "
                                            "0.1234568");
    // Seven digits also hide rounding noise: 0.970000000000001 shows as 0.97. The default index
    // drops the whole IJK part, comma included.
    QTest::newRow("sum noise in the value") << IVector3D() << 0.970000000000001 << QString() << true
                                            << QStringLiteral("wing XYZ: (0.3333333, -2.5, 1e-20)     p: 0.97");
    QTest::newRow("no grid index") << IVector3D() << 2.0 << QString() << true
                                   << QStringLiteral("wing XYZ: (0.3333333, -2.5, 1e-20)     p: 2");
    // DBL_MAX marks a point without a value; the name then stands alone, without a colon.
    QTest::newRow("no value") << IVector3D() << DBL_MAX << QString() << true
                              << QStringLiteral("wing XYZ: (0.3333333, -2.5, 1e-20)     p");
    // A value text takes the place of both the colon and the number, and is appended to the name
    // as it is.
    QTest::newRow("value text") << IVector3D() << 2.0 << QStringLiteral(" = wall") << true
                                << QStringLiteral("wing XYZ: (0.3333333, -2.5, 1e-20)     p = wall");
    // Without padding, the five spaces before the variable name go; nothing else changes.
    QTest::newRow("unpadded") << IVector3D(4, 5, 6) << 2.0 << QString() << false
                              << QStringLiteral("wing IJK: (4, 5, 6), XYZ: (0.3333333, -2.5, 1e-20)p: 2");
}

void TestViewPicker::pointText()
{
    QFETCH(IVector3D, ijk);
    QFETCH(double, value);
    QFETCH(QString, valueText);
    QFETCH(bool, pad);
    QFETCH(QString, text);
    SPickResult result;
    // Needed for the full text: with picked false only the selectable part would come out, as
    // missClearsPick shows.
    result.picked = true;
    result.point = DVector3D(1.0 / 3.0, -2.5, 1e-20);
    result.ijk = ijk;
    result.selectableText = QStringLiteral("wing ");
    result.variableName = QStringLiteral("p");
    result.value = value;
    result.valueText = valueText;
    QCOMPARE(ViewPicker::PointText(result, pad), text);
}

void TestViewPicker::boxQueryEitherDirection()
{
    CPickScene scene(kViewer);
    CPickDrawable *a = scene.AddPlate(QStringLiteral("a"), 1, 1, 2, 2, 0);
    CPickDrawable *b = scene.AddPlate(QStringLiteral("b"), 7, 7, 8, 8, 0);
    scene.AddPlate(QStringLiteral("c"), 1, 7, 2, 8, 0);
    // Eye x 0.5 .. 9, y 0.5 .. 6.5 holds a and touches nothing of c; b is
    // out as well. From top left and from bottom right.
    const QRect forward(QPoint(5, 35), QPoint(90, 95));
    // Left is greater than right here, so Qt counts the width as 5 - 90 + 1 = -84 and the
    // rectangle as invalid. The query has to accept it as it comes from a drag up and to the left.
    const QRect backward(QPoint(90, 95), QPoint(5, 35));
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, forward), Selectables({a}));
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, backward), Selectables({a}));
    // Eye 0.5 .. 9.5 both ways, again dragged backwards, takes in all three plates. Only size and
    // membership are checked, not the order.
    const QRect all(QPoint(95, 95), QPoint(5, 5));
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, all).size(), 3);
    QVERIFY(ViewPicker::QueryBoxSelectables(kViewer, m_camera, all).contains(b->GetSelectable()));
}

void TestViewPicker::boxQueryHiddenDrawable()
{
    CPickScene scene(kViewer);
    CPickDrawable *a = scene.AddPlate(QStringLiteral("a"), 1, 1, 2, 2, 0);
    a->SetVisible(false);
    // The rectangle covers the whole widget, so only the drawable's visibility can keep it out.
    QVERIFY(ViewPicker::QueryBoxSelectables(kViewer, m_camera, QRect(0, 0, 100, 100)).isEmpty());
}

// Each row names a display type and says which kinds of primitive the query may find in it.
// Triangles count only in the two shaded types, lines in all but nodes, and nodes in all but
// contours.
void TestViewPicker::boxQueryKindsOfDisplayType_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("nodeFound");
    QTest::addColumn<bool>("lineFound");
    QTest::addColumn<bool>("triangleFound");
    QTest::newRow("outlines") << 0 << true << true << false;
    QTest::newRow("wireframe") << 1 << true << true << false;
    QTest::newRow("shaded") << 2 << true << true << true;
    QTest::newRow("shaded wireframe") << 3 << true << true << true;
    QTest::newRow("contours") << 4 << false << true << false;
    QTest::newRow("nodes") << 5 << true << false << false;
    QTest::newRow("vectors") << 6 << true << true << false;
}

void TestViewPicker::boxQueryKindsOfDisplayType()
{
    QFETCH(int, displayType);
    QFETCH(bool, nodeFound);
    QFETCH(bool, lineFound);
    QFETCH(bool, triangleFound);
    CPickScene scene(kViewer);
    CPickDrawable *node = scene.AddPlate(QStringLiteral("node"), 0, 0, 0, 0, 0);
    // The plate's own primitives go, so that each of the three trees holds one primitive of one
    // kind. The new bounds span the whole window.
    node->m_tree.Clear();
    node->m_tree.SetBounds(DVector3D(0, 0, 0), DVector3D(10, 10, 0));
    node->m_tree.Insert(new CGLPoint(1, false, DVector3D(1, 1, 0), IVector3D(), 0.0));
    CPickDrawable *line = scene.AddPlate(QStringLiteral("line"), 0, 0, 0, 0, 0);
    line->m_tree.Clear();
    line->m_tree.SetBounds(DVector3D(0, 0, 0), DVector3D(10, 10, 0));
    // The ends are at x 0.5 and 9.5, far from the queried square around x 5, so the hit must come
    // from the line's course and not from an end point.
    line->m_tree.Insert(new CGLLine(1, false, DVector3D(0.5, 5, 0), DVector3D(9.5, 5, 0)));
    CPickDrawable *triangle = scene.AddPlate(QStringLiteral("triangle"), 0, 0, 0, 0, 0);
    triangle->m_tree.Clear();
    triangle->m_tree.SetBounds(DVector3D(0, 0, 0), DVector3D(10, 10, 0));
    // Covers the whole window. The square around (3, 3) touches neither an edge nor a corner, so
    // only a test of the inside can find it.
    triangle->m_tree.Insert(new CGLTriangle(1, false, DVector3D(0, 0, 0), DVector3D(100, 0, 0), DVector3D(0, 100, 0)));
    for (CPickDrawable *drawable : {node, line, triangle})
        drawable->m_displayType = displayType;
    // Small rectangles: around the node, on the line, inside the triangle.
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, Around(1, 1)).contains(node->GetSelectable()),
             nodeFound);
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, Around(5, 5)).contains(line->GetSelectable()),
             lineFound);
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, Around(3, 3)).contains(triangle->GetSelectable()),
             triangleFound);
}

void TestViewPicker::boxQueryOneSelectableOnce()
{
    CPickScene scene(kViewer);
    CPickDrawable *a = scene.AddPlate(QStringLiteral("a"), 1, 1, 2, 2, 0);
    CPickDrawable *second = scene.AddPlate(QStringLiteral("second"), 3, 3, 4, 4, 0);
    ISelectable *own = second->GetSelectable();
    // Two drawables, both within the rectangle, now share one selectable. The query must list it
    // once and not once for each drawable.
    second->SetSelectable(a->GetSelectable());
    QCOMPARE(ViewPicker::QueryBoxSelectables(kViewer, m_camera, QRect(0, 0, 100, 100)), Selectables({a}));
    second->SetSelectable(own);
}

void TestViewPicker::boxQueryWithoutActiveSimulation()
{
    CPickScene scene(kViewer);
    scene.AddPlate(QStringLiteral("a"), 1, 1, 2, 2, 0);
    // Shows that the box does hit the plate, so the empty answer further down can only come from
    // the change of active simulation.
    QVERIFY(!ViewPicker::QueryBoxSelectables(kViewer, m_camera, QRect(0, 0, 100, 100)).isEmpty());
    CSimulationManager::Instance()->SetActiveSimulation(kViewer, -1);
    QVERIFY(ViewPicker::QueryBoxSelectables(kViewer, m_camera, QRect(0, 0, 100, 100)).isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestViewPicker)
#include "tst_viewpicker.moc"
