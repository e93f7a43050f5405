// Surface and face selectables of structured blocks on a real simulation:
// where the faces lie, face numbers, the range setters and their refresh,
// the switch between node and cell index space, and face matching between
// abutting blocks.
#include "../drawables/surfaceblockfixture.h"
#include "surfaceselectabledoubles.h"

#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
const qint64 kSurfaceSelectableViewer = 52;
const qint64 kSurfaceSelectableBlock = 1;
// Goes in as the first constructor argument of the selectables below. It is not what GetBaseMask
// returns: recordValues builds with 8 and reads back 1.
const qint64 kSurfaceSelectableMask = 8;

// Turns 1-based node indices into coordinates that start at 0 with a spacing of 1. Three nodes
// along an axis therefore lie at 0, 1 and 2, which matchesFaceOf relies on when it shifts the
// second block by 2.
DVector3D SurfaceSelectableUnit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}
} // namespace

// QtTest calls init and cleanup around each data row, so a row starts with a new fixture and no
// block items. The selectables are locals of the test functions and are gone before cleanup
// destroys the simulation whose id they carry.
class TestSurfaceSelectable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faceConstructor_data();
    void faceConstructor();
    void recordValues();
    void missingItem();
    void faceNumber_data();
    void faceNumber();
    void faceSelectableKeepsItsNumber();
    void setFaceNumberMovesTheSurface();
    void rangeSettersRefresh_data();
    void rangeSettersRefresh();
    void displayOnNodes_data();
    void displayOnNodes();
    void matchesFaceOf_data();
    void matchesFaceOf();

private:
    // Dereferences m_block, so it may be called only between init and cleanup.
    qint64 Id() const { return m_block->SimulationId(); }

    // Installed by address in initTestCase. As a member it lives as long as the test object, so
    // the pointer stays good through the whole run.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
};

void TestSurfaceSelectable::initTestCase()
{
    DocumentHost::Install(&m_host);
    // QSignalSpy stores signal arguments as QVariant, which needs the pointer type known to the
    // meta-type system. displayOnNodes reads such an argument back.
    qRegisterMetaType<ISelectable *>();
}

void TestSurfaceSelectable::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceSelectableViewer);
    QVERIFY(m_block->IsValid());
}

void TestSurfaceSelectable::cleanup()
{
    m_block.reset();
}

void TestSurfaceSelectable::faceConstructor_data()
{
    // Faces come in pairs per direction: face / 2 is the direction, and an odd face is the one on
    // the last layer. Face 3 gives direction 1 and, in a block of 3 x 4 x 5, J = 4. The two other
    // components of the position stay at 1.
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("direction");
    QTest::addColumn<IVector3D>("position");
    const IVector3D ones(1, 1, 1);
    QTest::newRow("I-min") << 0 << 0 << ones;
    QTest::newRow("I-max") << 1 << 0 << IVector3D(3, 1, 1);
    QTest::newRow("J-min") << 2 << 1 << ones;
    QTest::newRow("J-max") << 3 << 1 << IVector3D(1, 4, 1);
    QTest::newRow("K-min") << 4 << 2 << ones;
    QTest::newRow("K-max") << 5 << 2 << IVector3D(1, 1, 5);
}

void TestSurfaceSelectable::faceConstructor()
{
    QFETCH(int, face);
    // The item has to exist before the selectable is built, because the constructor takes the odd
    // faces' position and the range end from its dimensions. missingItem shows the result without
    // it.
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, IVector3D(3, 4, 5), QStringLiteral("block"));
    // The final true enters the surface in the selectable manager, which the next line checks.
    // recordValues passes false and finds it absent.
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, face, true);
    QVERIFY(CSelectableManager::Instance()->ContainsSelectable(&surface));
    QTEST(surface.GetDirection(), "direction");
    QTEST(surface.GetPositions(), "position");
    QCOMPARE(surface.GetRangeStart(), IVector3D(1, 1, 1));
    QCOMPARE(surface.GetRangeEnd(), IVector3D(3, 4, 5));
    // Not fixed: the face is found from where the surface lies.
    QCOMPARE(surface.GetFaceNumber(), qint64(face));
    // The one drawable is the surface drawable, owned by the selectable.
    const QList<IDrawable *> drawables = surface.GetDrawables(false);
    QCOMPARE(drawables.size(), 1);
    // The casts to the interface types give QCOMPARE two operands of the same type, which its
    // template needs.
    QCOMPARE(drawables.first(), static_cast<IDrawable *>(surface.GetSurfaceDrawable()));
    QCOMPARE(drawables.first()->GetSelectable(), static_cast<ISelectable *>(&surface));
    QCOMPARE(surface.GetSurfaceDrawable()->GetItemId(), kSurfaceSelectableBlock);
}

void TestSurfaceSelectable::recordValues()
{
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, IVector3D(3, 4, 5), QStringLiteral("block"));
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 0, qint64(2), IVector3D(1, 1, 1),
                                   IVector3D(3, 4, 5), false);
    QVERIFY(!CSelectableManager::Instance()->ContainsSelectable(&surface));
    QCOMPARE(surface.GetUnifyType(), qint64(0));
    QCOMPARE(surface.GetColumnCount(), qint64(3));
    QVERIFY(surface.CanCalculatePlaneIntersection());
    QVERIFY(surface.CanCalculateScalarExtreme());
    QVERIFY(surface.CanIntegrateForce());
    QVERIFY(surface.CanIntegrateScalar());
    QCOMPARE(surface.GetBaseMask(), qint64(1));
    QCOMPARE(surface.GetBaseDataDockMask(), qint64(1));
    QVERIFY(surface.IsSupportAnnotationColormap());
    QCOMPARE(surface.GetAnalyzeDataFilterList(), QVector<qint64>{0});
    QCOMPARE(surface.GetPositions(), IVector3D(2, 1, 1));
    QCOMPARE(surface.GetXYZ(), DVector3D());

    // A face selectable differs from the plain surface above in the values it records: two columns
    // instead of three, and a dock mask of 0 instead of 1.
    CTestFaceSelectable face(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 3, true);
    QVERIFY(CSelectableManager::Instance()->ContainsSelectable(&face));
    QCOMPARE(face.GetColumnCount(), qint64(2));
    QCOMPARE(face.GetBaseDataDockMask(), qint64(0));
    // The default value removes the key.
    QCOMPARE(face.Record().GetInt64(QStringLiteral("BaseDataDockMask"), -99), qint64(-99));
    // Unlike the dock mask, the base mask is the same 1 as for the plain surface.
    QCOMPARE(face.GetBaseMask(), qint64(1));
    QCOMPARE(face.GetFaceNumber(), qint64(3));
    QCOMPARE(face.GetPositions(), IVector3D(1, 4, 1));
}

// Without the item the dimensions are (0, 0, 0): an odd face sits at 0.
void TestSurfaceSelectable::missingItem()
{
    // No item is added for block 9. Face 3 still yields direction 1, but its last layer is read as
    // 0, hence position (1, 0, 1). The range end is (0, 0, 0) for the same reason, and no face is
    // recognised.
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, 9, 3, false);
    QCOMPARE(surface.GetPositions(), IVector3D(1, 0, 1));
    QCOMPARE(surface.GetRangeEnd(), IVector3D(0, 0, 0));
    QCOMPARE(surface.GetFaceNumber(), qint64(-1));
    // Face 5 belongs to direction 2, yet the direction stays 1 afterwards. Without dimensions the
    // number is kept and reported, but the surface is not moved to that face.
    surface.SetFaceNumber(5);
    QCOMPARE(surface.GetDirection(), 1);
    QCOMPARE(surface.GetFaceNumber(), qint64(5));
    // With no item behind the surface the request for cell display has no effect, so the drawable
    // still reports nodes.
    surface.SetDisplayOnNodes(false, false);
    QVERIFY(surface.GetSurfaceDrawable()->IsDisplayOnNodes());
}

void TestSurfaceSelectable::faceNumber_data()
{
    // The surfaces lie in direction 1, so only faces 2 and 3, or -1 for neither, can come out.
    // With a single layer, position 1 is first and last at once; the first layer wins and the
    // result is 2, not 3.
    QTest::addColumn<qint64>("nj");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("face");
    QTest::newRow("last layer") << qint64(4) << qint64(4) << qint64(3);
    QTest::newRow("interior") << qint64(4) << qint64(2) << qint64(-1);
    QTest::newRow("first layer") << qint64(4) << qint64(1) << qint64(2);
    QTest::newRow("one layer") << qint64(1) << qint64(1) << qint64(2);
}

void TestSurfaceSelectable::faceNumber()
{
    QFETCH(qint64, nj);
    QFETCH(qint64, position);
    // Only the J dimension varies; it also serves as the range end, so the range covers the whole
    // block in each row.
    const IVector3D dims(3, nj, 5);
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, dims, QStringLiteral("block"));
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 1, position, IVector3D(1, 1, 1), dims, false);
    QTEST(surface.GetFaceNumber(), "face");
}

void TestSurfaceSelectable::faceSelectableKeepsItsNumber()
{
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, IVector3D(3, 4, 5), QStringLiteral("block"));
    // Face 5 starts at K = 5. After the move to K = 1 a plain surface would be found on face 4,
    // since it derives the number from its position; the face selectable goes on reporting the
    // number it was built with.
    CTestFaceSelectable face(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 5, false);
    face.SetPosition(2, 1);
    QCOMPARE(face.GetPosition(2), qint64(1));
    QCOMPARE(face.GetFaceNumber(), qint64(5));
}

void TestSurfaceSelectable::setFaceNumberMovesTheSurface()
{
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, IVector3D(3, 4, 5), QStringLiteral("block"));
    // Starts on the interior layer I = 2, so that both the direction and the position must change
    // to reach face 3, which is J = 4.
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 0, qint64(2), IVector3D(1, 1, 1),
                                   IVector3D(3, 4, 5), true);
    // Created after the constructor has run, so the count below covers the signals of
    // SetFaceNumber alone.
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
    surface.SetFaceNumber(3);
    QCOMPARE(surface.GetDirection(), 1);
    QCOMPARE(surface.GetPosition(1), qint64(4));
    QCOMPARE(surface.GetFaceNumber(), qint64(3));
    // Once by the position setter, once more afterwards.
    QCOMPARE(updates.count(), 2);
}

void TestSurfaceSelectable::rangeSettersRefresh_data()
{
    QTest::addColumn<int>("setter"); // 0 start, 1 starts, 2 end, 3 ends
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    const IVector3D ones(1, 1, 1);
    const IVector3D dims(5, 5, 5);
    // Together with the next row this fixes what triggers a refresh: the requested index differing
    // from the stored one, not the range really changing. Index 0 is refused and the start stays
    // 1, but one refresh is still sent; index 1 equals the stored start and sends none.
    QTest::newRow("start 0 refused, still refreshed") << 0 << 0 << qint64(0) << 1 << ones << dims;
    QTest::newRow("start unchanged") << 0 << 0 << qint64(1) << 0 << ones << dims;
    QTest::newRow("start moved") << 0 << 1 << qint64(3) << 1 << IVector3D(1, 3, 1) << dims;
    // The same rule at the upper end: 6 lies beyond the 5 layers, so the end remains 5 while one
    // refresh goes out.
    QTest::newRow("end beyond the block, refreshed") << 2 << 2 << qint64(6) << 1 << ones << dims;
    QTest::newRow("end unchanged") << 2 << 2 << qint64(5) << 0 << ones << dims;
    QTest::newRow("end moved") << 2 << 2 << qint64(2) << 1 << ones << IVector3D(5, 5, 2);
    // The setters for a whole vector send one refresh for the three components together, not one
    // each. The direction column is unused in these rows.
    QTest::newRow("starts moved") << 1 << 0 << qint64(2) << 1 << IVector3D(2, 2, 2) << dims;
    QTest::newRow("starts unchanged") << 1 << 0 << qint64(1) << 0 << ones << dims;
    QTest::newRow("ends moved") << 3 << 0 << qint64(4) << 1 << ones << IVector3D(4, 4, 4);
}

void TestSurfaceSelectable::rangeSettersRefresh()
{
    QFETCH(int, setter);
    QFETCH(int, direction);
    QFETCH(qint64, index);
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, IVector3D(5, 5, 5), QStringLiteral("block"));
    // Built from face 0, so the range starts out as the whole block, (1, 1, 1) to (5, 5, 5). The
    // "unchanged" rows depend on that.
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 0, true);
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
    switch (setter) {
    case 0:
        surface.SetRangeStart(direction, index);
        break;
    case 1:
        surface.SetRangeStarts(IVector3D(index, index, index));
        break;
    case 2:
        surface.SetRangeEnd(direction, index);
        break;
    default:
        surface.SetRangeEnds(IVector3D(index, index, index));
        break;
    }
    // QTEST compares with the column's exact type, hence the cast of the count to int.
    QTEST(int(updates.count()), "refreshes");
    QTEST(surface.GetRangeStart(), "start");
    QTEST(surface.GetRangeEnd(), "end");
}

void TestSurfaceSelectable::displayOnNodes_data()
{
    // A block of n nodes has n - 1 cells along an axis. Going to cells lowers only indices beyond
    // the last cell: 5 becomes 4, while an end of 3 already fits and stays. A direction with one
    // node keeps index 1 rather than dropping to 0.
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<IVector3D>("cellPosition");
    QTest::addColumn<IVector3D>("cellEnd");
    QTest::newRow("face 1 of 5 x 5 x 5") << IVector3D(5, 5, 5) << IVector3D(5, 5, 5) << IVector3D(4, 1, 1)
                                         << IVector3D(4, 4, 4);
    QTest::newRow("an end of 3 stays") << IVector3D(5, 5, 5) << IVector3D(5, 3, 5) << IVector3D(4, 1, 1)
                                       << IVector3D(4, 3, 4);
    QTest::newRow("a layer of one never moves") << IVector3D(5, 1, 5) << IVector3D(5, 1, 5) << IVector3D(4, 1, 1)
                                                << IVector3D(4, 1, 4);
}

void TestSurfaceSelectable::displayOnNodes()
{
    QFETCH(IVector3D, dims);
    QFETCH(IVector3D, end);
    m_block->Simulation()->AddBlockItem(kSurfaceSelectableBlock, dims, QStringLiteral("block"));
    CTestSurfaceSelectable surface(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, kSurfaceSelectableBlock, 1, true);
    surface.SetRangeEnds(end);
    QCOMPARE(surface.GetRangeEnd(), end);
    // Remembered before the first switch, to show further down that going back to nodes restores
    // it.
    const IVector3D nodePosition = surface.GetPositions();
    // Attached after SetRangeEnds, so it sees only what the display switches send.
    QSignalSpy switched(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDisplayOnNodes);

    surface.SetDisplayOnNodes(false, false);
    QTEST(surface.GetPositions(), "cellPosition");
    QTEST(surface.GetRangeEnd(), "cellEnd");
    QCOMPARE(surface.GetRangeStart(), IVector3D(1, 1, 1));
    QVERIFY(!surface.GetSurfaceDrawable()->IsDisplayOnNodes());
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.first().first().value<ISelectable *>(), static_cast<ISelectable *>(&surface));

    // Already on cells: nothing happens.
    surface.SetDisplayOnNodes(false, false);
    QCOMPARE(switched.count(), 1);

    // The way back must undo the first switch exactly. Indices on the last cell layer return to
    // the last node layer, 4 to 5, but the end of 3 must not grow to 4, and the single layer must
    // stay at 1.
    surface.SetDisplayOnNodes(true, false);
    QCOMPARE(surface.GetPositions(), nodePosition);
    QCOMPARE(surface.GetRangeEnd(), end);
    QVERIFY(surface.GetSurfaceDrawable()->IsDisplayOnNodes());
    QCOMPARE(switched.count(), 2);
}

void TestSurfaceSelectable::matchesFaceOf_data()
{
    QTest::addColumn<int>("firstFace");   // -1: an interior surface
    QTest::addColumn<int>("secondFace");
    QTest::addColumn<bool>("matches");
    // Face 1 of the first block is its node layer I = 3, at x = 2. Face 0 of the second is I = 1,
    // at x = 0 + 2 = 2, so the nodes coincide. The first block's face 0 is at x = 0 and its
    // interior layer at x = 1, and neither matches.
    QTest::newRow("abutting faces") << 1 << 0 << true;
    QTest::newRow("far faces") << 0 << 0 << false;
    QTest::newRow("interior surface") << -1 << 0 << false;
}

void TestSurfaceSelectable::matchesFaceOf()
{
    QFETCH(int, firstFace);
    QFETCH(int, secondFace);
    const IVector3D dims(3, 3, 3);
    // Block 2 continues block 1 along x.
    m_block->Simulation()->AddBlockItem(1, dims, QStringLiteral("first"));
    m_block->Simulation()->AddBlockItem(2, dims, QStringLiteral("second"));
    const qint64 first = m_block->AddGrid(1, dims, SurfaceSelectableUnit);
    // The shift of 2 equals the length of the first block, three nodes with a spacing of 1, so the
    // blocks share one layer of points without a gap.
    const qint64 second =
        m_block->AddGrid(2, dims, [](qint64 i, qint64 j, qint64 k) { return SurfaceSelectableUnit(i, j, k) + DVector3D(2, 0, 0); });
    QVERIFY(first > 0 && second > 0);
    // Held by pointer because the row decides at run time which of the two constructors builds it.
    std::unique_ptr<CTestSurfaceSelectable> a;
    if (firstFace < 0)
        a = std::make_unique<CTestSurfaceSelectable>(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, 1, 0, qint64(2), IVector3D(1, 1, 1), dims,
                                                     false);
    else
        a = std::make_unique<CTestSurfaceSelectable>(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, 1, firstFace, false);
    CTestSurfaceSelectable b(kSurfaceSelectableMask, Id(), kSurfaceSelectableViewer, 2, secondFace, false);
    QTEST(a->MatchesFaceOf(&b), "matches");
    // Whatever use of the grids the comparison takes must be given back by the time it returns,
    // whether it found a match or not. A count left above 0 would mean a grid is still held.
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(first), qint64(0));
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(second), qint64(0));
}

// QTEST_MAIN supplies main. The moc include after it is needed because a class with Q_OBJECT is
// defined in this source file; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestSurfaceSelectable)
#include "tst_surfaceselectable.moc"
