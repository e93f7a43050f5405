// The region box: its faces from two optional corners, the bounds it fits
// the view to, its picking entries and its draw passes through the
// recording GL facade.

#include "doubles/recordedprogram.h"

#include "drawables/flatgeometrydrawable.h"

#include <QtTest>

#include <cfloat>

namespace
{
// (mode, index count) of each element draw.
using SRegionDrawableDraws = QVector<QPair<int, int>>;

// A coordinate with this value leaves that side of the box open. The rows below use it for one
// side or for all of them.
constexpr double U = CRegionDrawable::kUnset;

// Records what the region hands to its two picking hooks, then forwards each call unchanged, so
// the base class still fills its pick tree as usual.
class CRecordedRegion : public CRegionDrawable
{
public:
    using CRegionDrawable::CRegionDrawable;

    void AddPickVertex(const DVector3D &point, const IVector3D &ijk, qint64 mode, const STransform &transform,
                       bool hidden) override
    {
        m_modes << mode;
        CRegionDrawable::AddPickVertex(point, ijk, mode, transform, hidden);
    }
    // A failed QCOMPARE returns from this function alone: the failure is noted, the forwarding
    // below is skipped and the calling test runs on. The point is stored first, so it is recorded
    // either way.
    void AddPickPoint(const DVector3D &point, const IVector3D &ijk, const STransform &transform, double value,
                      bool hidden) override
    {
        m_pickPoints << point;
        QCOMPARE(value, CRegionDrawable::kUnset);
        CRegionDrawable::AddPickPoint(point, ijk, transform, value, hidden);
    }

    // Holds one entry per vertex, not per primitive: the 24 edges of the box give 48 entries of
    // GL_LINES.
    QVector<qint64> m_modes;
    QVector<DVector3D> m_pickPoints;
};

double Coordinate(const DVector3D &p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}
} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. The column names
// and types declared there must match the QFETCH lines, or the test aborts.
class TestRegionDrawable : public QObject
{
    Q_OBJECT

private slots:
    void box_data();
    void box();
    void facesAndIndices();
    void projectedBoundsLeaveOpenSidesOut_data();
    void projectedBoundsLeaveOpenSidesOut();
    void picking_data();
    void picking();
    void drawPasses_data();
    void drawPasses();
    void legendNamesThePickedCorner();
};

void TestRegionDrawable::box_data()
{
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    // Levels in face order: low x, high x, low y, high y, low z, high z. An open side is expected
    // at -1000 or 1000 here, while the two bounds columns leave it out.
    QTest::addColumn<QVector<double>>("faceLevels");
    QTest::addColumn<DVector3D>("boundsMin");
    QTest::addColumn<DVector3D>("boundsMax");
    const DVector3D none(DBL_MAX, DBL_MAX, DBL_MAX);
    QTest::newRow("both corners") << DVector3D(0, 0, 0) << DVector3D(1, 2, 3) << QVector<double>{0, 1, 0, 2, 0, 3}
                                  << DVector3D(0, 0, 0) << DVector3D(1, 2, 3);
    // The corners need not be sorted: x runs from 5 to 2, yet the faces lie at 2 and 5 and the
    // bounds run from 2 to 5.
    QTest::newRow("x given backwards") << DVector3D(5, 0, 0) << DVector3D(2, 2, 3)
                                       << QVector<double>{2, 5, 0, 2, 0, 3} << DVector3D(2, 0, 0) << DVector3D(5, 2, 3);
    // The far z face stands at 1000, but the upper z bound is 0, because the start's z is the one
    // z level given.
    QTest::newRow("end z unset") << DVector3D(0, 0, 0) << DVector3D(1, 2, U) << QVector<double>{0, 1, 0, 2, 0, 1000}
                                 << DVector3D(0, 0, 0) << DVector3D(1, 2, 0);
    // With the start's y open, the end's 2 is the one y level left, so it is both the lower and
    // the upper y bound while face 2 moves out to -1000.
    QTest::newRow("start y unset") << DVector3D(0, U, 0) << DVector3D(1, 2, 3)
                                   << QVector<double>{0, 1, -1000, 2, 0, 3} << DVector3D(0, 2, 0) << DVector3D(1, 2, 3);
    // With no level given the bounds stay inverted, the minimum at DBL_MAX and the maximum at
    // -DBL_MAX, which is the empty box that a first point would replace.
    QTest::newRow("nothing set") << DVector3D(U, U, U) << DVector3D(U, U, U)
                                 << QVector<double>{-1000, 1000, -1000, 1000, -1000, 1000} << none << none.Negate();
}

void TestRegionDrawable::box()
{
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    QFETCH(QVector<double>, faceLevels);
    QFETCH(DVector3D, boundsMin);
    QFETCH(DVector3D, boundsMax);
    CRegionDrawable region(1, 2, 3, start, end);
    region.BuildGeometry();
    // Six faces of four corners each; faces do not share vertices, since each needs its own
    // normal.
    QCOMPARE(region.GetPositions().size(), 24);
    QCOMPARE(region.GetBoundsMin(), boundsMin);
    QCOMPARE(region.GetBoundsMax(), boundsMax);
    // Starts inverted so that the first corner replaces both ends.
    DVector3D low(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D high = low.Negate();
    for (int face = 0; face < 6; ++face) {
        // Faces come in pairs per axis: 0 and 1 are x, 2 and 3 are y, 4 and 5 are z. Both faces of
        // a pair are expected to have the same normal, pointing along the positive axis.
        const int axis = face / 2;
        DVector3D normal;
        (axis == 0 ? normal.x : (axis == 1 ? normal.y : normal.z)) = 1.0;
        for (int corner = 0; corner < 4; ++corner) {
            const DVector3D &p = region.GetPositions()[4 * face + corner];
            QCOMPARE(Coordinate(p, axis), faceLevels[face]);
            QCOMPARE(region.GetNormals()[4 * face + corner], normal);
            low = DVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = DVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    }
    // The side faces reach the levels of the end faces.
    QCOMPARE(low, DVector3D(faceLevels[0], faceLevels[2], faceLevels[4]));
    QCOMPARE(high, DVector3D(faceLevels[1], faceLevels[3], faceLevels[5]));
}

void TestRegionDrawable::facesAndIndices()
{
    // The extents 1, 2 and 3 differ, so corners with swapped axes cannot pass for the right ones.
    CRegionDrawable region(1, 2, 3, DVector3D(0, 0, 0), DVector3D(1, 2, 3));
    region.BuildGeometry();
    // Face 0 (x = 0): corners over (y, z) low-low, low-high, high-low,
    // high-high.
    QCOMPARE(region.GetPositions().mid(0, 4),
             QVector<DVector3D>({{0, 0, 0}, {0, 0, 3}, {0, 2, 0}, {0, 2, 3}}));
    // Face 3 (y = 2): over (z, x).
    QCOMPARE(region.GetPositions().mid(12, 4),
             QVector<DVector3D>({{0, 2, 0}, {1, 2, 0}, {0, 2, 3}, {1, 2, 3}}));
    // Six faces of four edges with two indices each make 48. An edge of the box is listed by both
    // faces that meet there.
    QCOMPARE(region.GetLineIndices().size(), 48);
    QCOMPARE(region.GetTriangleIndices().size(), 36);
    for (uint face = 0; face < 6; ++face) {
        const uint b = 4 * face;
        // The corners are stored row by row, so the outline has to go 0, 1, 3, 2 and back to 0;
        // taking them in plain order would draw the diagonals.
        QCOMPARE(region.GetLineIndices().mid(int(8 * face), 8),
                 QVector<uint>({b, b + 1, b + 1, b + 3, b + 3, b + 2, b + 2, b}));
        // Two triangles share the diagonal from corner 1 to corner 2 and wind the same way. Face 3
        // starts at vertex 12 and gives 13, 12, 14 and 15, 13, 14.
        QCOMPARE(region.GetTriangleIndices().mid(int(6 * face), 6),
                 QVector<uint>({b + 1, b, b + 2, b + 3, b + 1, b + 2}));
    }
}

void TestRegionDrawable::projectedBoundsLeaveOpenSidesOut_data()
{
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("end");
    QTest::addColumn<DVector3D>("expectedMin");
    QTest::addColumn<DVector3D>("expectedMax");
    // The caller's box starts as (-1, -1, -1)..(-1, -1, -1); the view
    // doubles every coordinate.
    QTest::newRow("closed") << DVector3D(0, 0, 0) << DVector3D(1, 2, 3) << DVector3D(-1, -1, -1)
                            << DVector3D(2, 4, 6);
    QTest::newRow("end z unset") << DVector3D(0, 0, 0) << DVector3D(1, 2, U) << DVector3D(-1, -1, -1)
                                 << DVector3D(2, 4, 0);
    // A given level of 1000 counts as open too: the expected upper z is 0, from the start corner,
    // and not 2000.
    QTest::newRow("end z set to 1000") << DVector3D(0, 0, 0) << DVector3D(1, 2, 1000) << DVector3D(-1, -1, -1)
                                       << DVector3D(2, 4, 0);
    QTest::newRow("nothing set") << DVector3D(U, U, U) << DVector3D(U, U, U) << DVector3D(-1, -1, -1)
                                 << DVector3D(-1, -1, -1);
}

void TestRegionDrawable::projectedBoundsLeaveOpenSidesOut()
{
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, end);
    QFETCH(DVector3D, expectedMin);
    QFETCH(DVector3D, expectedMax);
    CRegionDrawable region(1, 2, 3, start, end);
    region.BuildGeometry();
    QMatrix4x4 view;
    view.scale(2.0f);
    // Both corners are input and output. The call widens the box it is given, so the region's low
    // corner at 0 does not raise the -1, and a region with no level set leaves the box as it was.
    DVector3D min(-1, -1, -1);
    DVector3D max(-1, -1, -1);
    region.ExtendProjectedBounds(min, max, view);
    QCOMPARE(min, expectedMin);
    QCOMPARE(max, expectedMax);
}

void TestRegionDrawable::picking_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<int>("lineVertices");
    QTest::addColumn<int>("triangleVertices");
    // Counts are in vertices: 24 edges give 48 and 12 triangles give 36. The node display adds
    // neither and leaves just the pick points.
    QTest::newRow("outline") << int(DisplayType_Outline) << 48 << 0;
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << 48 << 0;
    QTest::newRow("shaded") << int(DisplayType_Shaded) << 0 << 36;
    QTest::newRow("nodes") << int(DisplayType_Node) << 0 << 0;
}

void TestRegionDrawable::picking()
{
    QFETCH(int, displayType);
    QFETCH(int, lineVertices);
    QFETCH(int, triangleVertices);
    CRecordedRegion region(1, 2, 3, DVector3D(0, 0, 0), DVector3D(1, 2, 3));
    // The type must be set before BuildGeometry, which makes the picking entries and chooses lines
    // or triangles by it.
    region.SetDisplayType(displayType);
    region.BuildGeometry();
    // Whatever the display type, all 24 corners are entered as pick points, in the order of the
    // positions.
    QCOMPARE(region.m_pickPoints, region.GetPositions());
    QCOMPARE(region.m_modes.count(GL_LINES), lineVertices);
    QCOMPARE(region.m_modes.count(GL_TRIANGLES), triangleVertices);
    // The sum rules out entries of a third mode.
    QCOMPARE(region.m_modes.size(), lineVertices + triangleVertices);
}

void TestRegionDrawable::drawPasses_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("lineOnly");
    // The draws are compared when display lists are off, the list slots when they are on; each row
    // holds the expectation for both roads.
    QTest::addColumn<SRegionDrawableDraws>("draws");
    QTest::addColumn<QVector<int>>("listSlots");
    const QPair<int, int> edges(GL_LINES, 48);
    const QPair<int, int> faces(GL_TRIANGLES, 36);
    QTest::newRow("outline") << int(DisplayType_Outline) << false << SRegionDrawableDraws{edges}
                             << QVector<int>{CDrawable::DisplayList_Wireframe};
    QTest::newRow("shaded") << int(DisplayType_Shaded) << false << SRegionDrawableDraws{faces}
                            << QVector<int>{CDrawable::DisplayList_Shaded};
    // The line-only flag wins over the shaded display: edges are drawn instead of faces.
    QTest::newRow("shaded, line only") << int(DisplayType_Shaded) << true << SRegionDrawableDraws{edges}
                                       << QVector<int>{CDrawable::DisplayList_Wireframe};
    // The count of 48 matches the line indices, in which each of the 24 vertices occurs twice.
    QTest::newRow("nodes") << int(DisplayType_Node) << false << SRegionDrawableDraws{{GL_POINTS, 48}}
                           << QVector<int>{CDrawable::DisplayList_Nodes};
}

void TestRegionDrawable::drawPasses()
{
    QFETCH(int, displayType);
    QFETCH(bool, lineOnly);
    QFETCH(SRegionDrawableDraws, draws);
    QFETCH(QVector<int>, listSlots);
    for (const bool lists : {false, true}) {
        UseDisplayLists(lists);
        // Declared before the region so that it is destroyed after it; the region holds a pointer
        // to this recorder's functions.
        SRecordedProgram recorded;
        CRegionDrawable region(1, 2, 3, DVector3D(0, 0, 0), DVector3D(1, 2, 3));
        region.SetGLFunctions(&recorded.gl);
        region.SetDisplayType(displayType);
        QVERIFY(region.IsDirty());
        region.Prepare();
        // Taken after Prepare, so the single step checked below belongs to the first Draw alone.
        const qint64 version = region.GetStateVersion();
        recorded.gl.ClearCalls();
        region.Draw(lineOnly);
        QVERIFY(!region.IsDirty());
        QCOMPARE(region.GetStateVersion(), version + 1);
        if (lists) {
            // The list names are read back after Draw, from the slots the row expects, and must
            // match the lists called in number and order.
            QVector<int> expected;
            for (const int slot : listSlots)
                expected << int(region.GetDisplayList(slot));
            QVector<int> called;
            for (const SGLCall &call : recorded.gl.CallsNamed("glCallList"))
                called << int(call.numbers[0]);
            QCOMPARE(called, expected);
        } else {
            SRegionDrawableDraws drawn;
            for (const SGLCall &call : recorded.gl.CallsNamed("glDrawElements"))
                drawn << qMakePair(int(call.numbers[0]), int(call.numbers[1]));
            QCOMPARE(drawn, draws);
        }
        // Drawn again, nothing is built or uploaded anew.
        recorded.gl.ClearCalls();
        region.Draw(lineOnly);
        QCOMPARE(region.GetStateVersion(), version + 1);
        QCOMPARE(recorded.gl.CountOf("glBufferData") + recorded.gl.CountOf("glNewList"), 0);
    }
}

void TestRegionDrawable::legendNamesThePickedCorner()
{
    CRegionDrawable region(1, 2, 3, DVector3D(4, 5, 6), DVector3D(7, 8, 9));
    // In this display the region enters no line or triangle vertices, so the item found below
    // comes from a pick point.
    region.SetDisplayType(DisplayType_Node);
    region.BuildGeometry();
    const SGLPickNode *tree = region.GetPickTree();
    const CGLItem *item = nullptr;
    // A std::function lets the lambda call itself through the captured reference. The first item
    // found ends the search, as every later call returns at once; a null child ends its branch.
    std::function<void(const SGLPickNode *)> find = [&](const SGLPickNode *node) {
        if (!node || item)
            return;
        if (!node->items.isEmpty()) {
            item = node->items.first();
            return;
        }
        find(node->below);
        find(node->on);
        find(node->above);
    };
    find(tree);
    QVERIFY(item);
    // The starting values tell what the call writes: the point, the value and the text must
    // change, while the name and the indices must come back as they were.
    DVector3D point(-1, -1, -1);
    IVector3D ijk(7, 7, 7);
    QString name = QStringLiteral("kept");
    double value = 0.0;
    QString text = QStringLiteral("gone");
    region.GetLegendText(item, point, ijk, name, value, text);
    // Which corner is found depends on how the tree was split, so any of the region's positions
    // will do.
    QVERIFY(region.GetPositions().contains(point));
    QCOMPARE(value, DBL_MAX);
    QVERIFY(text.isEmpty());
    QCOMPARE(name, QStringLiteral("kept"));
    QCOMPARE(ijk, IVector3D(7, 7, 7));
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included below, after the class.
QTEST_MAIN(TestRegionDrawable)
#include "tst_regiondrawable.moc"
