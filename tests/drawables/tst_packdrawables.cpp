// The cell-pack and polygon-pack drawables through the recording GL facade:
// what their stages build from a real block, what each draw uploads, what a
// pick reads back, and polygon lists from solver files that do not fit.

#include "doubles/recordedprogram.h"
#include "surfaceblockfixture.h"

#include "core/colormaps/colormap.h"
#include "core/debuglog.h"
#include "drawables/flatgeometrydrawable.h"
#include "drawables/linedrawables.h"
#include "frame/framedocumenthost.h"
#include "view/picking/glpicknode.h"
#include "view/rawmodel.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
constexpr qint64 kViewer = 61;
constexpr qint64 kPackDrawablesItem = 4;
// A block whose node (i, j, k) lies at (i, j, k): cell (i, j, k) is
// centred at (i + 0.5, j + 0.5, k + 0.5).
const IVector3D kDims(4, 3, 3);

DVector3D NodeAt(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), double(j), double(k));
}

// Locations of the attributes uploaded since the calls were cleared.
QList<int> UploadedAttributes(const CRecordingGLFunctions &gl)
{
    // The first argument of glVertexAttribPointer is the attribute location. Call order is kept,
    // so a comparison with a list also checks the order of the uploads.
    QList<int> locations;
    for (const SGLCall &call : gl.CallsNamed("glVertexAttribPointer"))
        locations << int(call.numbers[0]);
    return locations;
}

// Opens the inherited geometry flag to the tests, so that a pack can pass for uploaded without a
// draw having taken place.
class CPolygonPack : public CPolygonPackDrawable
{
public:
    using CPolygonPackDrawable::CPolygonPackDrawable;
    void MarkGeometryUpToDate() { m_geometryUpToDate = true; }
};

// A right triangle in the plane at height z, with legs of 2 along x and 3 along y; its three
// unequal measures make a mixed-up axis show in the bounds.
QVector<DVector3D> Triangle(double z)
{
    return {DVector3D(0, 0, z), DVector3D(2, 0, z), DVector3D(0, 3, z)};
}
} // namespace

// Tests that need grid or field values register a block through the fixture; the others pass
// simulation 987654, which has none, and check what depends on cells or polygons alone. Stages are
// built by Prepare and uploaded by Draw, so the order in the tests is set, Prepare, Draw, then
// look at the recorded calls.
class TestPackDrawables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The display-list preference is shared by all drawables and some tests change it. Putting it
    // back after each test function and data row keeps their order from mattering.
    void cleanup() { UseDisplayLists(true); }

    void cellCentresAndValuesFromTheBlock();
    void cellsOutsideTheBlockReadNothingPast();
    void noGridPutsEveryCellAtTheOrigin();
    void resizedCellsRebuildEveryArray();
    void allNaNValuesKeepTheColormap();
    void thresholdsPerSolution_data();
    void thresholdsPerSolution();
    void onlyStaleStagesAreUploaded();
    void cellsDrawAsPointsWhateverTheType_data();
    void cellsDrawAsPointsWhateverTheType();
    void cellPickReportsTheCell_data();
    void cellPickReportsTheCell();

    void oneTriangle();
    void degeneratePolygonsHaveNoNormal();
    void badPolygonListsStayInRange_data();
    void badPolygonListsStayInRange();
    void polygonPickShowsTheName_data();
    void polygonPickShowsTheName();
    void polygonsDrawThroughBuffersWithLists();
    void projectedBoundsOfBothKinds();

private:
    // Installed by address in initTestCase; as a member it lives as long as the test object and so
    // outlasts the drawables of the single tests.
    CFrameDocumentHost m_host;
};

void TestPackDrawables::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestPackDrawables::cellCentresAndValuesFromTheBlock()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    // Two cells share the smallest value: the earlier stays the minimum.
    const QVector<qint64> ids = block.AddFields(
        kPackDrawablesItem, kDims, {{"p", VariableLocation_Vertex, false, [](qint64 i, qint64 j, qint64) {
                            // The j = 2 layer is flattened to 1, below the smallest i + 10 * j of
                            // the j = 1 layer, which is 11. That gives the cells (1, 2, 2) and (2,
                            // 2, 1) the same minimum.
                            return j == 2 ? 1.0 : double(i + 10 * j);
                        }}});
    QCOMPARE(ids.size(), 1);

    CCellPackDrawable pack({IVector3D(3, 1, 1), IVector3D(1, 2, 2), IVector3D(2, 2, 1), IVector3D(1, 1, 2)},
                           block.SimulationId(), kViewer, kPackDrawablesItem);
    pack.SetScalarVariableId(ids[0]);
    // Bound to local, the colormap follows the range of this pack's own values, here 1 to 13, once
    // Prepare has built them.
    pack.SetColormapBindToLocal(true);
    QVERIFY(pack.IsDirty());
    pack.Prepare();
    QCOMPARE(pack.GetPositions(), QVector<DVector3D>({DVector3D(3.5, 1.5, 1.5), DVector3D(1.5, 2.5, 2.5),
                                                      DVector3D(2.5, 2.5, 1.5), DVector3D(1.5, 1.5, 2.5)}));
    // A cell takes the value of the node that bears its own indices, not a mean of its corners:
    // (3, 1, 1) reads 3 + 10 * 1 = 13, where the mean over nodes with j = 1 and j = 2 would be
    // 7.25.
    QCOMPARE(pack.GetValues(), QVector<float>({13.0f, 1.0f, 1.0f, 11.0f}));
    double value = 0.0;
    QCOMPARE(pack.GetMinimum(value), DVector3D(1.5, 2.5, 2.5));
    QCOMPARE(value, 1.0);
    QCOMPARE(pack.GetMaximum(value), DVector3D(3.5, 1.5, 1.5));
    QCOMPARE(value, 13.0);
    // The bounds enclose the cell centres, not the cell corners: the lowest corner is at 1, yet
    // the minimum is 1.5.
    QCOMPARE(pack.GetBoundsMin(), DVector3D(1.5, 1.5, 1.5));
    QCOMPARE(pack.GetBoundsMax(), DVector3D(3.5, 2.5, 2.5));
    QCOMPARE(pack.GetColormap().minimum, 1.0);
    QCOMPARE(pack.GetColormap().maximum, 13.0);
    // Nothing drawn yet: the stages stay stale.
    QVERIFY(pack.IsDirty());
}

void TestPackDrawables::cellsOutsideTheBlockReadNothingPast()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    const QVector<qint64> ids = block.AddFields(
        kPackDrawablesItem, kDims, {{"p", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 5.0; }}});
    QCOMPARE(ids.size(), 1);

    // The far corner of such a cell is at index + 1, which no longer fits in 32 bits; a range
    // check done in int would wrap to a negative number and could let it through.
    const qint64 huge = std::numeric_limits<qint32>::max();
    // One cell starts below the block, one far above it and one on its last node, where the other
    // seven corners fall outside. The ordinary cell comes last to show that the bad ones before it
    // do not disturb its slot.
    CCellPackDrawable pack({IVector3D(-3, 1, 1), IVector3D(huge, huge, huge), IVector3D(4, 3, 3),
                            IVector3D(1, 1, 1)},
                           block.SimulationId(), kViewer, kPackDrawablesItem);
    pack.SetScalarVariableId(ids[0]);
    pack.Prepare();
    // The corner cell keeps its one node inside the block; the rest none.
    QCOMPARE(pack.GetPositions().value(2), DVector3D(4, 3, 3));
    // With no node to average, the position falls back to the origin.
    QCOMPARE(pack.GetPositions().value(1), DVector3D(0, 0, 0));
    QCOMPARE(pack.GetPositions().value(3), DVector3D(1.5, 1.5, 1.5));
    QCOMPARE(pack.GetValues().value(3), 5.0f);
    // Cells outside the block keep their entry, so index n in the values still belongs to cell n
    // of the list.
    QCOMPARE(pack.GetValues().size(), 4);
}

void TestPackDrawables::noGridPutsEveryCellAtTheOrigin()
{
    // A simulation nobody registered: no item, no tolerance, no grid.
    CCellPackDrawable pack({IVector3D(2, 2, 2), IVector3D(3, 3, 3)}, 987654, kViewer, kPackDrawablesItem);
    pack.SetScalarVariableId(12345);
    pack.Prepare();
    QCOMPARE(pack.GetPositions(), QVector<DVector3D>(2, DVector3D(0, 0, 0)));
    QCOMPARE(pack.GetValues(), QVector<float>(2, 0.0f));
    // The zeros standing in for missing data count as values, which makes the range (0, 0) and not
    // the inverted pair that is left when no value compares.
    QCOMPARE(pack.GetCachedValueRange(), qMakePair(0.0, 0.0));
    QCOMPARE(pack.GetBoundsMin(), DVector3D(0, 0, 0));
    QCOMPARE(pack.GetBoundsMax(), DVector3D(0, 0, 0));
    // The pick points lie at the origin too.
    const CGLItem *hit = pack.GetPickTree()->Query(DMatrix4x4(), DVector3D(-0.1, -0.1, -1), DVector3D(0.1, 0.1, 1),
                                                   -1, false);
    // The cast yields null both for a miss and for an item of another kind, so this one check
    // covers the two cases.
    QVERIFY(dynamic_cast<const CGLPoint *>(hit));
}

void TestPackDrawables::resizedCellsRebuildEveryArray()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    CCellPackDrawable pack({IVector3D(1, 1, 1)}, block.SimulationId(), kViewer, kPackDrawablesItem);
    pack.SetThresholdEnable(true);
    pack.Prepare();
    QCOMPARE(pack.GetPositions().size(), 1);

    // Grown well past the first allocation, then shrunk: every stage writes
    // into the arrays as they are now.
    QVector<IVector3D> many;
    // The three remainders walk through the 3 * 2 * 2 = 12 cells of the block and then repeat, so
    // all 200 entries are valid cells although many are duplicates.
    for (int i = 0; i < 200; ++i)
        many << IVector3D(1 + i % 3, 1 + (i / 3) % 2, 1 + (i / 6) % 2);
    pack.SetCells(many);
    pack.Prepare();
    QCOMPARE(pack.GetPositions().size(), 200);
    // No scalar variable was set, yet the values still have one entry per cell.
    QCOMPARE(pack.GetValues().size(), 200);
    QCOMPARE(pack.GetThresholds().size(), 200);
    // For i = 199 the remainders are 1, 66 % 2 = 0 and 33 % 2 = 1, giving cell (2, 1, 2) and hence
    // this centre.
    QCOMPARE(pack.GetPositions().last(), DVector3D(2.5, 1.5, 2.5));

    // The first two entries, i = 0 and i = 1, are the cells (1, 1, 1) and (2, 1, 1). Leftovers of
    // the 200 would show in the sizes below.
    pack.SetCells(pack.GetCells().mid(0, 2));
    pack.Prepare();
    QCOMPARE(pack.GetPositions(), QVector<DVector3D>({DVector3D(1.5, 1.5, 1.5), DVector3D(2.5, 1.5, 1.5)}));
    QCOMPARE(pack.GetThresholds().size(), 2);
}

void TestPackDrawables::allNaNValuesKeepTheColormap()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    const QVector<qint64> ids =
        block.AddFields(kPackDrawablesItem, kDims, {{"p", VariableLocation_Vertex, false, [](qint64, qint64, qint64) {
                                            return std::numeric_limits<double>::quiet_NaN();
                                        }}});
    QCOMPARE(ids.size(), 1);
    CCellPackDrawable pack({IVector3D(1, 1, 1), IVector3D(2, 2, 2)}, block.SimulationId(), kViewer, kPackDrawablesItem);
    pack.SetScalarVariableId(ids[0]);
    // A range set by hand before binding gives the test something recognisable to find again after
    // Prepare.
    pack.SetColormapRange(qMakePair(-4.0, 4.0));
    pack.SetColormapBindToLocal(true);
    pack.Prepare();
    // NaN is passed on as it is, not replaced by the 0 used where there is no solution.
    QVERIFY(std::isnan(pack.GetValues().value(0)));
    // Comparisons with NaN are false, so no value moves the limits and they stay inverted, minimum
    // above maximum. Code that reads this range has to expect that pair.
    QCOMPARE(pack.GetCachedValueRange(), qMakePair(DBL_MAX, -DBL_MAX));
    // An inverted range must not reach the colormap, even when it is bound to the local values;
    // the last usable limits stay.
    QCOMPARE(pack.GetColormap().minimum, -4.0);
    QCOMPARE(pack.GetColormap().maximum, 4.0);
}

void TestPackDrawables::thresholdsPerSolution_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("known");
    QTest::addColumn<DVector3D>("expected");
    // The threshold variable set here fills the x component; y and z stay 0 as no variable is
    // given for them.
    QTest::newRow("threshold on") << true << true << DVector3D(7, 0, 0);
    // The field with value 7 exists in this row, so the zeros come from the switch and not from
    // missing data.
    QTest::newRow("threshold off") << false << true << DVector3D(0, 0, 0);
    QTest::newRow("variable without a solution") << true << false << DVector3D(0, 0, 0);
}

void TestPackDrawables::thresholdsPerSolution()
{
    QFETCH(bool, enabled);
    QFETCH(bool, known);
    QFETCH(DVector3D, expected);
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    const QVector<qint64> ids = block.AddFields(
        kPackDrawablesItem, kDims, {{"t", VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 7.0; }}});
    QCOMPARE(ids.size(), 1);
    CCellPackDrawable pack({IVector3D(1, 1, 1), IVector3D(3, 2, 2)}, block.SimulationId(), kViewer, kPackDrawablesItem);
    // 4242 is an id for which no solution was added, which has to give zeros and not an error.
    pack.SetThresholdVariableId(known ? ids[0] : 4242);
    pack.SetThresholdEnable(enabled);
    pack.Prepare();
    // The array has one entry per cell in all three rows, whether the threshold is on or off.
    QCOMPARE(pack.GetThresholds(), QVector<DVector3D>(2, expected));
}

void TestPackDrawables::onlyStaleStagesAreUploaded()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kPackDrawablesItem, kDims, QStringLiteral("block"));
    QVERIFY(block.AddGrid(kPackDrawablesItem, kDims, NodeAt) > 0);
    const QVector<qint64> ids = block.AddFields(
        kPackDrawablesItem, kDims,
        {{"a", VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return double(i); }},
         {"b", VariableLocation_Vertex, false, [](qint64, qint64 j, qint64) { return double(j); }}});
    QCOMPARE(ids.size(), 2);

    // Declared before the pack, and so destroyed after it: the pack holds a pointer to its GL
    // functions.
    SRecordedProgram recorded;
    CCellPackDrawable pack({IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1)}, block.SimulationId(),
                           kViewer, kPackDrawablesItem);
    pack.SetGLFunctions(&recorded.gl);
    pack.SetScalarVariableId(ids[0]);
    pack.Prepare();
    pack.Draw(false);
    // The first draw uploads all four attributes. The redraws below show that 2 follows the scalar
    // variable and 3 the threshold variable.
    QCOMPARE(UploadedAttributes(recorded.gl), QList<int>({0, 4, 2, 3}));
    QVERIFY(!pack.IsDirty());

    // Calls are cleared first, so the lists compared afterwards hold the uploads of this one
    // redraw. The two dirty checks pin the cycle: a setter makes the pack stale, Prepare and Draw
    // together make it current again.
    const auto redraw = [&] {
        recorded.gl.ClearCalls();
        QVERIFY(pack.IsDirty());
        pack.Prepare();
        pack.Draw(false);
        QVERIFY(!pack.IsDirty());
    };
    pack.SetScalarVariableId(ids[1]);
    redraw();
    QCOMPARE(UploadedAttributes(recorded.gl), QList<int>({2}));
    // Field b equals j, and the three cells all have j = 1. Under field a they would read 1, 2 and
    // 3.
    QCOMPARE(pack.GetValues(), QVector<float>(3, 1.0f));
    pack.SetThresholdVariableId(ids[1]);
    redraw();
    QCOMPARE(UploadedAttributes(recorded.gl), QList<int>({3}));
    // Though a single attribute was uploaded, the whole pack is drawn again, in one call. The
    // count covers the last redraw, as the lambda cleared the earlier ones.
    QCOMPARE(recorded.gl.CallsNamed("glDrawArrays").size(), 1);
}

void TestPackDrawables::cellsDrawAsPointsWhateverTheType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("lists");
    QTest::newRow("outline") << int(DisplayType_Outline) << false;
    QTest::newRow("wireframe") << int(DisplayType_Wireframe) << false;
    // The one row that prefers display lists; the check for glNewList in the test shows that cells
    // go through buffers all the same.
    QTest::newRow("shaded, display lists preferred") << int(DisplayType_Shaded) << true;
    QTest::newRow("nodes") << int(DisplayType_Node) << false;
}

void TestPackDrawables::cellsDrawAsPointsWhateverTheType()
{
    QFETCH(int, type);
    QFETCH(bool, lists);
    UseDisplayLists(lists);
    SRecordedProgram recorded;
    CCellPackDrawable pack({IVector3D(1, 1, 1), IVector3D(2, 2, 2)}, 987654, kViewer, kPackDrawablesItem);
    pack.SetGLFunctions(&recorded.gl);
    pack.SetDisplayType(type);
    pack.Prepare();
    pack.Draw(false);
    const QVector<SGLCall> draws = recorded.gl.CallsNamed("glDrawArrays");
    QCOMPARE(draws.size(), 1);
    // The arguments are mode, first vertex and count: two cells make two points, starting at 0.
    QCOMPARE(draws[0].numbers, QVector<double>({double(GL_POINTS), 0.0, 2.0}));
    QVERIFY(recorded.gl.CallsNamed("glNewList").isEmpty());

    // An empty pack uploads and draws nothing.
    pack.SetCells({});
    recorded.gl.ClearCalls();
    pack.Prepare();
    pack.Draw(false);
    QVERIFY(recorded.gl.CallsNamed("glDrawArrays").isEmpty());
    QVERIFY(recorded.gl.CallsNamed("glBufferData").isEmpty());
}

void TestPackDrawables::cellPickReportsTheCell_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("written");
    // The rows try both ends of a list of three cells, 0 and 2, and the first number beyond each
    // end, -1 and 3.
    QTest::newRow("first cell") << qint64(0) << true;
    QTest::newRow("last cell") << qint64(2) << true;
    QTest::newRow("past the end") << qint64(3) << false;
    QTest::newRow("negative") << qint64(-1) << false;
}

void TestPackDrawables::cellPickReportsTheCell()
{
    QFETCH(qint64, id);
    QFETCH(bool, written);
    const QVector<IVector3D> cells{IVector3D(5, 6, 7), IVector3D(1, 2, 3), IVector3D(9, 8, 7)};
    // Prepare is not called: the indices in the legend come from the list of cells, not from a
    // built stage.
    CCellPackDrawable pack(cells, 987654, kViewer, kPackDrawablesItem);
    // The cell number travels in the first component of the item's index triple and counts from 0.
    const CGLPoint hit(pack.GetId(), false, DVector3D(1, 2, 3), IVector3D(id, 0, 0), 0.0);
    // The outputs start with values no cell here would produce, so that an output left alone can
    // be told from one that was written.
    DVector3D point(-1, -1, -1);
    IVector3D ijk(-1, -1, -1);
    QString name = QStringLiteral("untouched");
    double value = -7.0;
    QString text = QStringLiteral("untouched");
    pack.GetLegendText(&hit, point, ijk, name, value, text);
    if (!written) {
        QCOMPARE(ijk, IVector3D(-1, -1, -1));
        QCOMPARE(point, DVector3D(-1, -1, -1));
        QCOMPARE(value, -7.0);
        QCOMPARE(text, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(ijk, cells[int(id)]);
    // The reported point is the position of the hit itself, not a cell centre worked out from the
    // indices.
    QCOMPARE(point, DVector3D(1, 2, 3));
    // No values have been built, and DBL_MAX is what the caller gets in place of a number.
    QCOMPARE(value, DBL_MAX);
    QVERIFY(name.isEmpty());
    QVERIFY(text.isEmpty());
}

void TestPackDrawables::oneTriangle()
{
    const QVector<DVector3D> corners{DVector3D(1, 1, 1), DVector3D(3, 1, 1), DVector3D(1, 1, 4)};
    CPolygonPackDrawable pack({corners}, {{0, 1, 2}}, {QStringLiteral("face")}, 987654, kViewer, kPackDrawablesItem);
    pack.Prepare();
    QCOMPARE(pack.GetPositions(), corners);
    // Outlines are pairs of corners for separate line segments, and the last pair, 2 and 0, closes
    // the loop.
    QCOMPARE(pack.GetLineIndices(), QVector<uint>({0, 1, 1, 2, 2, 0}));
    QCOMPARE(pack.GetTriangleIndices(), QVector<uint>({0, 1, 2}));
    // (2, 0, 0) x (0, 0, 3) = (0, -6, 0).
    QCOMPARE(pack.GetNormals(), QVector<DVector3D>(3, DVector3D(0, -1, 0)));
    QCOMPARE(pack.GetBoundsMin(), DVector3D(1, 1, 1));
    QCOMPARE(pack.GetBoundsMax(), DVector3D(3, 1, 4));
}

void TestPackDrawables::degeneratePolygonsHaveNoNormal()
{
    // The first three corners lie on one line and the fourth does not. The triangle {0, 1, 3}
    // listed for this polygon has an area, so a zero normal shows that the normal is taken from
    // the first three corners and not from the triangle list.
    const QVector<DVector3D> line{DVector3D(0, 0, 0), DVector3D(1, 1, 1), DVector3D(2, 2, 2), DVector3D(0, 5, 0)};
    const QVector<DVector3D> point(3, DVector3D(4, 4, 4));
    CPolygonPackDrawable pack({line, point}, {{0, 1, 3}, {0, 1, 2}}, {}, 987654, kViewer, kPackDrawablesItem);
    pack.Prepare();
    // The 4 + 3 corners get a zero vector; dividing by a length of 0 would have filled them with
    // NaN.
    QCOMPARE(pack.GetNormals(), QVector<DVector3D>(7, DVector3D(0, 0, 0)));
    // Triangle lists count corners within their own polygon. In the joint array the second polygon
    // starts after the four corners of the first, so {0, 1, 2} becomes 4, 5, 6.
    QCOMPARE(pack.GetTriangleIndices(), QVector<uint>({0, 1, 3, 4, 5, 6}));
}

void TestPackDrawables::badPolygonListsStayInRange_data()
{
    QTest::addColumn<QVector<QVector<DVector3D>>>("polygons");
    QTest::addColumn<QVector<QVector<qint64>>>("triangles");
    QTest::addColumn<QVector<uint>>("lines");
    QTest::addColumn<QVector<uint>>("kept");
    QTest::addColumn<bool>("logged");
    const QVector<DVector3D> square{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)};
    const QVector<DVector3D> two{DVector3D(5, 5, 5), DVector3D(6, 6, 6)};
    const QVector<uint> squareLines{0, 1, 1, 2, 2, 3, 3, 0};
    // The outline of a second square when four corners precede it.
    const QVector<uint> secondSquareLines{4, 5, 5, 6, 6, 7, 7, 4};
    // Valid corners are 0 to 3, so the 4 rules out the whole triangle {0, 1, 4}; the next one, {0,
    // 2, 3}, is kept.
    QTest::newRow("corner number past its polygon")
        << QVector<QVector<DVector3D>>{square} << QVector<QVector<qint64>>{{0, 1, 4, 0, 2, 3}} << squareLines
        << QVector<uint>{0, 2, 3} << true;
    // A negative number drops its triangle as well. It has to be caught before the conversion to
    // unsigned, or after the polygon's offset is added it could point into the polygon before.
    QTest::newRow("negative corner number")
        << QVector<QVector<DVector3D>>{square} << QVector<QVector<qint64>>{{0, -1, 2, 0, 1, 2}} << squareLines
        << QVector<uint>{0, 1, 2} << true;
    // Five numbers hold one full triangle; the two left over are dropped and logged.
    QTest::newRow("list not a multiple of three")
        << QVector<QVector<DVector3D>>{square} << QVector<QVector<qint64>>{{0, 1, 2, 0, 2}} << squareLines
        << QVector<uint>{0, 1, 2} << true;
    // Two corners make no polygon, and they leave no gap: the second square starts at index 4, not
    // 6, so its triangle {0, 2, 3} becomes 4, 6, 7.
    QTest::newRow("polygon of two corners between two squares")
        << QVector<QVector<DVector3D>>{square, two, square}
        << QVector<QVector<qint64>>{{0, 1, 2}, {0, 1, 1}, {0, 2, 3}} << squareLines + secondSquareLines
        << QVector<uint>{0, 1, 2, 4, 6, 7} << true;
    // A polygon without a triangle list keeps its outline and gets no triangles. This counts as
    // normal input, so no warning is expected.
    QTest::newRow("fewer triangle lists than polygons")
        << QVector<QVector<DVector3D>>{square, square} << QVector<QVector<qint64>>{{1, 2, 3}}
        << squareLines + secondSquareLines << QVector<uint>{1, 2, 3} << false;
}

void TestPackDrawables::badPolygonListsStayInRange()
{
    QFETCH(QVector<QVector<DVector3D>>, polygons);
    QFETCH(QVector<QVector<qint64>>, triangles);
    QFETCH(QVector<uint>, lines);
    QFETCH(QVector<uint>, kept);
    QFETCH(bool, logged);
    CPolygonPackDrawable pack(polygons, triangles, {}, 987654, kViewer, kPackDrawablesItem);
    // The expectation has to be in place before Prepare, which emits the warning. QtTest fails the
    // test if an expected message never comes, so the rows with a warning check that it is really
    // written.
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CPolygonPackDrawable: left out")));
    pack.Prepare();
    QCOMPARE(pack.GetLineIndices(), lines);
    QCOMPARE(pack.GetTriangleIndices(), kept);
    // Checked against the positions as built, since the corners of a polygon that was left out are
    // not among them.
    for (const uint index : pack.GetTriangleIndices())
        QVERIFY(int(index) < pack.GetPositions().size());
}

void TestPackDrawables::polygonPickShowsTheName_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("third polygon") << qint64(2) << QStringLiteral("third");
    // Polygon 3 exists but has no name, as four polygons are given three names; the text must be
    // empty and not read past the list.
    QTest::newRow("past the names") << qint64(3) << QString();
    QTest::newRow("negative") << qint64(-1) << QString();
}

void TestPackDrawables::polygonPickShowsTheName()
{
    QFETCH(qint64, id);
    QFETCH(QString, text);
    // Three of the polygons have empty triangle lists, which does not matter for the legend: it
    // needs the polygon's number and the names.
    CPolygonPackDrawable pack({Triangle(0), Triangle(1), Triangle(2), Triangle(3)}, {{0, 1, 2}, {}, {}, {}},
                              {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")},
                              987654, kViewer, kPackDrawablesItem);
    pack.Prepare();
    const CGLPoint hit(pack.GetId(), false, DVector3D(0, 3, 2), IVector3D(id, 0, 0), 0.0);
    DVector3D point;
    IVector3D ijk(-1, -1, -1);
    QString name = QStringLiteral("untouched");
    double value = -7.0;
    QString valueText = QStringLiteral("untouched");
    pack.GetLegendText(&hit, point, ijk, name, value, valueText);
    // Unlike the cell pack, which leaves its outputs alone for a bad number, the polygon pack
    // clears the text and still reports the point.
    QCOMPARE(valueText, text);
    QCOMPARE(point, DVector3D(0, 3, 2));
    QCOMPARE(value, 0.0);
    QVERIFY(name.isEmpty());
    // A polygon has no cell indices, so the caller's ijk is left as it was.
    QCOMPARE(ijk, IVector3D(-1, -1, -1));
}

void TestPackDrawables::polygonsDrawThroughBuffersWithLists()
{
    // Lists are asked for on purpose: the checks below show that this drawable records and calls
    // none.
    UseDisplayLists(true);
    SRecordedProgram recorded;
    CPolygonPack pack({Triangle(0)}, {{0, 1, 2}}, {}, 987654, kViewer, kPackDrawablesItem);
    pack.SetGLFunctions(&recorded.gl);
    pack.SetDrawShaded(true);
    // With outlines off and shading on, the normal pass comes down to a single draw of triangles.
    pack.SetDrawOutlines(false);
    QVERIFY(pack.IsDirty());
    pack.Prepare();
    pack.Draw(false);
    QVERIFY(recorded.gl.CallsNamed("glNewList").isEmpty());
    QVERIFY(recorded.gl.CallsNamed("glCallList").isEmpty());
    const QVector<SGLCall> draws = recorded.gl.CallsNamed("glDrawElements");
    QCOMPARE(draws.size(), 1);
    QCOMPARE(draws[0].numbers.value(0), double(GL_TRIANGLES));
    QVERIFY(!pack.IsDirty());
    // The overlay pass draws the edges.
    recorded.gl.ClearCalls();
    // The edges appear here although outlines are switched off, so that switch does not govern the
    // overlay pass.
    pack.Draw(true);
    QCOMPARE(recorded.gl.CallsNamed("glDrawElements").value(0).numbers.value(0), double(GL_LINES));

    // Built but never drawn: only the buffer road asks for the vertex array.
    CPolygonPack fresh({Triangle(0)}, {{0, 1, 2}}, {}, 987654, kViewer, kPackDrawablesItem);
    fresh.Prepare();
    // Takes the place of a draw, which would also have created the vertex array. The pack now has
    // current geometry but no array, the state the next checks need.
    fresh.MarkGeometryUpToDate();
    QVERIFY(!fresh.IsDirty());
    UseDisplayLists(false);
    // Nothing in the pack changed; the new preference alone makes it stale, because the missing
    // vertex array now matters.
    QVERIFY(fresh.IsDirty());
    fresh.Prepare();
    // Prepare withdraws the flag, so that the next draw uploads the geometry again into the array
    // it has to create.
    QVERIFY(!fresh.IsGeometryUpToDate());
}

void TestPackDrawables::projectedBoundsOfBothKinds()
{
    CPolygonPackDrawable polygons({Triangle(1)}, {{0, 1, 2}}, {}, 987654, kViewer, kPackDrawablesItem);
    CCellPackDrawable cells({IVector3D(1, 1, 1)}, 987654, kViewer, kPackDrawablesItem);
    // The limits start inverted, so the first projected corner replaces both.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    QMatrix4x4 view;
    view.scale(2.0f);
    // Nothing built yet: nothing changes.
    polygons.ExtendProjectedBounds(min, max, view);
    QCOMPARE(min.x, DBL_MAX);
    polygons.Prepare();
    cells.Prepare();
    polygons.ExtendProjectedBounds(min, max, view);
    cells.ExtendProjectedBounds(min, max, view);
    // Scaled by 2, the triangle at z = 1 spans (0, 0, 2) to (4, 6, 2). The cell has no grid and
    // lies at the origin, which lowers the minimum z from 2 to 0; both packs therefore have to
    // extend the same limits, not overwrite them.
    QCOMPARE(min, DVector3D(0, 0, 0));
    QCOMPARE(max, DVector3D(4, 6, 2));
}

QTEST_GUILESS_MAIN(TestPackDrawables)
#include "tst_packdrawables.moc"
