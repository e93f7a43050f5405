// The drawable base: registration and disposal, the value range, selection,
// bounds, the boundary triangles, legacy display lists and the threshold
// uniform.

#include "doubles/selectiondoubles.h"
#include "doubles/testdrawable.h"
#include "../core/plaindoubles.h"

#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/structuredblock.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QPointer>
#include <QtTest>

#include <cfloat>

namespace
{
// Counts the grids handed back through Dispose while installed.
class CGridReturns : public IGridReleaser
{
public:
    // The releaser is a single static slot on CGrid, and the destructor sets it to null instead of
    // putting back an earlier one. Instances must therefore not be nested.
    CGridReturns() { CGrid::SetGridReleaser(this); }
    ~CGridReturns() override { CGrid::SetGridReleaser(nullptr); }
    // Counts without deleting, which matters because CFaceDrawable hands out a grid that is its
    // own member.
    void ReleaseGrid(IGrid *) override { ++count; }
    int count = 0;
};

// A boundary drawable whose faces lie on a line of points (n, 10 n, 100 n).
class CFaceDrawable : public CTestDrawable
{
public:
    // The grid has eight points, so nodes 0 to 7 are valid; the polygons may name others on
    // purpose. Each axis has its own factor, so a point tells which node it came from: node 3 is
    // (3, 30, 300).
    explicit CFaceDrawable(QVector<QVector<qint64>> polygons) : m_polygons(std::move(polygons))
    {
        const qint64 n = 8;
        m_grid.Init(QStringLiteral("memory"), 0, IVector3D(n, 1, 1), IVector3D(1, 1, 1), true);
        m_grid.AllocateCoordinates(n);
        for (qint64 p = 0; p < n; ++p)
            m_grid.SetPoint(p, DVector3D(double(p), 10.0 * double(p), 100.0 * double(p)));
    }

    double m_askedTime = 0.0;

protected:
    // Lends pointers to members, so the context must not outlive the drawable. The counts cover
    // just the polygons with three nodes or more, while the polygon list is passed whole and the
    // reader has to skip the short ones itself.
    bool BuildFaceContext(double time, SFaceContext &context) override
    {
        m_askedTime = time;
        context.grid = &m_grid;
        context.polygons = &m_polygons;
        for (const QVector<qint64> &polygon : m_polygons) {
            if (polygon.size() < 3)
                continue;
            ++context.polygonCount;
            context.vertexCount += polygon.size();
            // A polygon of n nodes splits into n - 2 triangles, so a pentagon adds 3.
            context.triangleCount += polygon.size() - 2;
        }
        // True even when no polygon was counted, so the caller has to handle a context with zero
        // triangles and still return the grid.
        return true;
    }

private:
    CGridDoublePrecision m_grid;
    QVector<QVector<qint64>> m_polygons;
};

STransform Translation(const DVector3D &offset)
{
    DMatrix4x4 matrix;
    matrix.Translate(offset);
    return STransform(matrix);
}
} // namespace

class TestDrawableBase : public QObject
{
    Q_OBJECT

private slots:
    void registeredWhileAlive();
    void disposeUnregistersAndDeletesLater();
    void restoreBeforeAnySaveKeepsTheCount();
    void valueRange_data();
    void valueRange();
    void selectionAndHighlight_data();
    void selectionAndHighlight();
    void transformBox_data();
    void transformBox();
    void extendBoundsGrowsTheBox();
    void emitVertexSendsSinglePrecision();
    void extractTriangles();
    void extractTrianglesAsksTheViewerTime();
    void extractTrianglesWithoutFaces();
    void displayListsAreDeletedOnce();
    void displayListsGoWithTheDrawable();
    void clearThresholdMatrixSendsZerosOnce();
};

void TestDrawableBase::registeredWhileAlive()
{
    // Declared outside the inner block so that the id can be looked up again once the drawable's
    // destructor has run.
    qint64 id = -1;
    {
        CTestDrawable drawable;
        id = drawable.GetId();
        QCOMPARE(CDrawableManager::Instance()->FindDrawable(id), static_cast<IDrawable *>(&drawable));
        QVERIFY(CDrawableManager::Instance()->GetDrawables(2, 1).contains(&drawable));
        for (int slot = 0; slot < CDrawable::DisplayList_Count; ++slot)
            QCOMPARE(drawable.GetDisplayList(slot), CDrawable::kNoList);
        QCOMPARE(drawable.GetPickTree()->itemCount, qint64(0));
        QVERIFY(drawable.GetItemTransform().isIdentity);
    }
    QCOMPARE(CDrawableManager::Instance()->FindDrawable(id), nullptr);
}

void TestDrawableBase::disposeUnregistersAndDeletesLater()
{
    // Created with new because Dispose leads to a deferred deletion, which must not happen to an
    // object on the stack.
    auto *drawable = new CTestDrawable;
    const qint64 id = drawable->GetId();
    // QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // without touching freed memory.
    QPointer<QObject> alive(drawable);
    drawable->Dispose();
    QCOMPARE(CDrawableManager::Instance()->FindDrawable(id), nullptr);
    QVERIFY(alive);
    // No event loop runs here, so the pending deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestDrawableBase::restoreBeforeAnySaveKeepsTheCount()
{
    CTestDrawable drawable;
    drawable.SetContourCount(8);
    drawable.RestoreColormap();
    // With nothing saved, the 8 set above does not survive the restore: the count reads 16
    // afterwards.
    QCOMPARE(drawable.GetContourCount(), qint64(16));
}

void TestDrawableBase::valueRange_data()
{
    // GetValueRange prepares a stale drawable once and leaves a fresh one alone;
    // GetCachedValueRange does not prepare even when the values are stale.
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("preparations");
    QTest::newRow("stale values") << true << false << 1;
    QTest::newRow("fresh values") << false << false << 0;
    QTest::newRow("stale values, cached range") << true << true << 0;
}

void TestDrawableBase::valueRange()
{
    QFETCH(bool, stale);
    QFETCH(bool, cached);
    QFETCH(int, preparations);
    CTestDrawable drawable;
    drawable.SetValueRange(-2.0, DVector3D(1, 2, 3), 5.0, DVector3D(4, 5, 6));
    // A new drawable starts out stale, so the fresh case has to be marked explicitly.
    if (!stale)
        drawable.MarkUpToDate();
    const QPair<double, double> range = cached ? drawable.GetCachedValueRange() : drawable.GetValueRange();
    QCOMPARE(drawable.m_prepareCount, preparations);
    QCOMPARE(range, qMakePair(-2.0, 5.0));
    double value = 0.0;
    // GetMinimum and GetMaximum return the position of the extreme and write its value through the
    // argument.
    QCOMPARE(drawable.GetMinimum(value), DVector3D(1, 2, 3));
    QCOMPARE(value, -2.0);
    QCOMPARE(drawable.GetMaximum(value), DVector3D(4, 5, 6));
    QCOMPARE(value, 5.0);
}

void TestDrawableBase::selectionAndHighlight_data()
{
    // The owner is selected and hovered in every row, so the rows vary only what lies between it
    // and the drawable: whether it is attached, whether the drawable ignores selection, and
    // whether a hiding simulation is consulted.
    QTest::addColumn<bool>("owned");
    QTest::addColumn<bool>("exempt");
    QTest::addColumn<bool>("hidingSimulation");
    QTest::addColumn<bool>("checkSimulation");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("no owner") << false << false << false << false << false << false;
    QTest::newRow("exempt") << true << true << false << false << false << false;
    QTest::newRow("owner selected and hovered") << true << false << false << false << true << true;
    QTest::newRow("simulation hides them") << true << false << true << true << false << false;
    QTest::newRow("simulation not asked") << true << false << true << false << true << true;
}

void TestDrawableBase::selectionAndHighlight()
{
    QFETCH(bool, owned);
    QFETCH(bool, exempt);
    QFETCH(bool, hidingSimulation);
    QFETCH(bool, checkSimulation);
    QFETCH(bool, selected);
    QFETCH(bool, highlighted);
    // The manager owns the simulations it holds.
    const qint64 simulationId =
        hidingSimulation ? CSimulationManager::Instance()->AddSimulation(new CHidingSimulation, 2) : qint64(-5);
    CTestDrawable drawable(true, simulationId);
    CFlagSelectable owner;
    owner.m_selected = true;
    owner.m_hovered = true;
    if (owned)
        drawable.SetSelectable(&owner);
    drawable.SetIgnoreSelection(exempt);
    QCOMPARE(drawable.IsSelected(checkSimulation), selected);
    QCOMPARE(drawable.IsHighlighted(checkSimulation), highlighted);
    // Done only when a simulation was added, and with the same viewer 2 it was added to, so the
    // shared manager does not carry it into the next row.
    if (hidingSimulation)
        CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, 2);
}

void TestDrawableBase::transformBox_data()
{
    QTest::addColumn<bool>("hasGeometry");
    QTest::addColumn<STransform>("transform");
    QTest::addColumn<DVector3D>("min");
    QTest::addColumn<DVector3D>("max");
    DMatrix4x4 quarterTurn;
    // A quarter turn about z maps (x, y, z) to (-y, x, z). The corner (1, 2, 3) goes to (-2, 1,
    // 3), so x now runs from -2 to 0 and the minimum has to be found again per axis.
    quarterTurn.Rotate(M_PI / 2.0, DVector3D(0, 0, 1));
    // The box is expected back unchanged despite the shift by 5, because the drawable's bounds are
    // still empty.
    QTest::newRow("no geometry yet") << false << Translation(DVector3D(5, 0, 0)) << DVector3D(0, 0, 0)
                                     << DVector3D(1, 2, 3);
    QTest::newRow("identity") << true << STransform() << DVector3D(0, 0, 0) << DVector3D(1, 2, 3);
    QTest::newRow("translation") << true << Translation(DVector3D(5, -1, 2)) << DVector3D(5, -1, 2)
                                 << DVector3D(6, 1, 5);
    QTest::newRow("quarter turn") << true << STransform(quarterTurn) << DVector3D(-2, 0, 0) << DVector3D(0, 1, 3);
}

void TestDrawableBase::transformBox()
{
    QFETCH(bool, hasGeometry);
    QFETCH(STransform, transform);
    QFETCH(DVector3D, min);
    QFETCH(DVector3D, max);
    CTestDrawable drawable;
    if (hasGeometry)
        drawable.SetBounds(DVector3D(0, 0, 0), DVector3D(1, 2, 3));
    else
        drawable.SetBounds(DVector3D(DBL_MAX, DBL_MAX, DBL_MAX), DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    DVector3D lower(0, 0, 0);
    DVector3D upper(1, 2, 3);
    // The box is passed in and returned through the same two arguments.
    drawable.TransformBox(transform, lower, upper);
    // A tolerance is needed because the cosine of M_PI / 2 is not exactly zero in floating point.
    QVERIFY((lower - min).Length() < 1e-12);
    QVERIFY((upper - max).Length() < 1e-12);
}

void TestDrawableBase::extendBoundsGrowsTheBox()
{
    CTestDrawable drawable;
    // Starting from inverted extremes lets the first point become both corners. The second then
    // moves single axes: x and z of the minimum, y of the maximum.
    drawable.SetBounds(DVector3D(DBL_MAX, DBL_MAX, DBL_MAX), DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    drawable.ExtendBounds(DVector3D(1, -2, 3));
    drawable.ExtendBounds(DVector3D(-1, 4, 0));
    QCOMPARE(drawable.GetBoundsMin(), DVector3D(-1, -2, 0));
    QCOMPARE(drawable.GetBoundsMax(), DVector3D(1, 4, 3));
}

void TestDrawableBase::emitVertexSendsSinglePrecision()
{
    CRecordingGLFunctions gl;
    CTestDrawable drawable;
    drawable.SetGLFunctions(&gl);
    drawable.EmitVertex(DVector3D(0.1, 1e300, -2.5));
    const QVector<SGLCall> calls = gl.CallsNamed("glVertex3f");
    QCOMPARE(calls.size(), 1);
    // 0.1 is compared after rounding to float, 1e300 exceeds the float range and arrives as
    // infinity, and -2.5 is exact in both types.
    QCOMPARE(calls.first().numbers,
             QVector<double>({double(0.1f), double(std::numeric_limits<float>::infinity()), -2.5}));
}

void TestDrawableBase::extractTriangles()
{
    CGridReturns returns;
    // A pentagon, a segment (left out), and a triangle with nodes outside
    // the grid's eight points.
    CFaceDrawable drawable({{0, 1, 2, 3, 4}, {5, 6}, {7, 99, -1}});
    // A leftover point that must be gone afterwards; the size check of 8 below would otherwise see
    // 9.
    QVector<DVector3D> points{DVector3D(9, 9, 9)};
    QVector<qint64> nodeIds;
    QVector<qint64> triangles;
    QVERIFY(drawable.ExtractTriangles(points, nodeIds, triangles, 0.5));
    QCOMPARE(drawable.m_askedTime, 0.5);
    // Each polygon becomes a fan around its first vertex: the pentagon gives (0,1,2), (0,2,3) and
    // (0,3,4). The indices refer to the output points, so the last triangle starts at 5, right
    // after the pentagon's five vertices.
    QCOMPARE(triangles, QVector<qint64>({0, 1, 2, 0, 2, 3, 0, 3, 4, 5, 6, 7}));
    // Nodes outside the grid keep their ids here, although their points fall back to the origin.
    QCOMPARE(nodeIds, QVector<qint64>({0, 1, 2, 3, 4, 7, 99, -1}));
    QCOMPARE(points.size(), 8);
    QCOMPARE(points[3], DVector3D(3, 30, 300));
    QCOMPARE(points[5], DVector3D(7, 70, 700));
    QCOMPARE(points[6], DVector3D(0, 0, 0));
    QCOMPARE(points[7], DVector3D(0, 0, 0));
    // The grid obtained for the extraction is handed back exactly once.
    QCOMPARE(returns.count, 1);
}

void TestDrawableBase::extractTrianglesAsksTheViewerTime()
{
    CFaceDrawable drawable({{0, 1, 2}});
    QVector<DVector3D> points;
    QVector<qint64> nodeIds;
    QVector<qint64> triangles;
    // -DBL_MAX stands for no explicit time: the drawable looks the time up itself, and the
    // sentinel must not reach BuildFaceContext.
    QVERIFY(drawable.ExtractTriangles(points, nodeIds, triangles, -DBL_MAX));
    // The drawable's simulation is not shown in its viewer.
    QCOMPARE(drawable.m_askedTime, -1.0);
}

void TestDrawableBase::extractTrianglesWithoutFaces()
{
    CTestDrawable plain;
    // The outputs start filled to show that a failed extraction clears them too.
    QVector<DVector3D> points{DVector3D(1, 1, 1)};
    QVector<qint64> nodeIds{4};
    QVector<qint64> triangles{1, 2, 3};
    QVERIFY(!plain.ExtractTriangles(points, nodeIds, triangles, 0.0));
    QVERIFY(points.isEmpty() && nodeIds.isEmpty() && triangles.isEmpty());

    // Installed after the first extraction, so the count covers the second one alone.
    CGridReturns returns;
    CFaceDrawable segmentsOnly({{0, 1}, {2}});
    // Here BuildFaceContext succeeds but counts no triangles. The extraction reports false and yet
    // has to return the grid.
    QVERIFY(!segmentsOnly.ExtractTriangles(points, nodeIds, triangles, 0.0));
    QCOMPARE(returns.count, 1);
}

void TestDrawableBase::displayListsAreDeletedOnce()
{
    CRecordingGLFunctions gl;
    CTestDrawable drawable;
    drawable.SetGLFunctions(&gl);
    drawable.HoldDisplayList(CDrawable::DisplayList_Outline, 7);
    drawable.HoldDisplayList(CDrawable::DisplayList_Shaded, 9);
    QCOMPARE(gl.CountOf("glDeleteLists"), 0);
    // A recompiled list replaces the one held.
    drawable.HoldDisplayList(CDrawable::DisplayList_Shaded, 11);
    // The recorded numbers are the list name and the range of 1. Replacing 9 by 11 deletes 9 at
    // once and leaves the outline's list 7 alone.
    QCOMPARE(gl.CallsNamed("glDeleteLists").value(0).numbers, QVector<double>({9, 1}));
    gl.ClearCalls();

    drawable.ReleaseLists();
    const QVector<SGLCall> deleted = gl.CallsNamed("glDeleteLists");
    QCOMPARE(deleted.size(), 2);
    // Lists are released in slot order, the outline before the shaded one.
    QCOMPARE(deleted[0].numbers, QVector<double>({7, 1}));
    QCOMPARE(deleted[1].numbers, QVector<double>({11, 1}));
    for (int slot = 0; slot < CDrawable::DisplayList_Count; ++slot)
        QCOMPARE(drawable.GetDisplayList(slot), CDrawable::kNoList);
    gl.ClearCalls();
    // The slots were reset to kNoList, so a second release finds nothing to delete.
    drawable.ReleaseLists();
    QCOMPARE(gl.CountOf("glDeleteLists"), 0);
}

void TestDrawableBase::displayListsGoWithTheDrawable()
{
    // The recorder must outlive the drawable, whose destruction still issues a GL call through it.
    CRecordingGLFunctions gl;
    auto *drawable = new CTestDrawable;
    drawable->SetGLFunctions(&gl);
    drawable->HoldDisplayList(CDrawable::DisplayList_Vectors, 21);
    drawable->Dispose();
    // Dispose only unregisters and schedules the deletion; the list is freed when the object is
    // destroyed.
    QCOMPARE(gl.CountOf("glDeleteLists"), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(gl.CallsNamed("glDeleteLists").value(0).numbers, QVector<double>({21, 1}));
}

void TestDrawableBase::clearThresholdMatrixSendsZerosOnce()
{
    CRecordingGLFunctions gl;
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    program.ResolveUniformLocations();
    // A default QMatrix3x3 is the identity, so the program holds a non-zero matrix and the clear
    // that follows has something to change.
    program.SetThresholdMatrix(QMatrix3x3());
    gl.ClearCalls();
    ClearThresholdMatrix(&program);
    const QVector<SGLCall> sent = gl.CallsNamed("glUniformMatrix3fv");
    QCOMPARE(sent.size(), 1);
    const QVector<double> numbers = sent.first().numbers;
    // The nine matrix entries are the last numbers of the call, after its other arguments, so they
    // are indexed from the end.
    for (int k = numbers.size() - 9; k < numbers.size(); ++k)
        QCOMPARE(numbers[k], 0.0);
    gl.ClearCalls();
    // The matrix is already zero, so a repeated clear must not send the uniform again.
    ClearThresholdMatrix(&program);
    QCOMPARE(gl.CountOf("glUniformMatrix3fv"), 0);
}

QTEST_MAIN(TestDrawableBase)
#include "tst_drawablebase.moc"
