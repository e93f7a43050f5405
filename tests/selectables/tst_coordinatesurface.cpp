// The coordinate-surface selectable on a real simulation with block items:
// its record values, the three slots (deleted and changed selectables, the
// viewer's time), a section as subject of another, the list of animating
// sections, and the integrals and extremes it answers from its cut.
#include "../drawables/surfaceblockfixture.h"
#include "../frame/doubles/mainwindowdoubles.h"
#include "selectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

namespace
{
// Fixture, selectables and sections share this viewer, so an expected redraw entry reads "75 0 1";
// timeSignal adds 1 to it for a viewer that is not theirs.
const qint64 kCoordinateSurfaceViewer = 75;
// Points, not cells, in each direction: at unit spacing a block runs from 0 to 2 along each axis.
const IVector3D kCoordinateSurfaceDims(3, 3, 3);
// Item 10 holds the blocks 1 and 2; 3 is a block on its own.
const qint64 kGroup = 10;

// Grid indices start at 1, so (1, 1, 1) lies at the origin and (3, 3, 3) at (2, 2, 2). The blocks
// all use this function and therefore occupy the same space; only their field values tell them
// apart.
DVector3D CoordinateSurfaceUnit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// The selectable is registered at once, because sections name their subjects by selectable id. The
// caller owns it, and destroying it is what sets off the deletion slot under test.
std::unique_ptr<CTestSelectable> CoordinateSurfaceMakeSelectable(qint64 simulationId, qint64 itemId, bool cuttable)
{
    auto selectable = std::make_unique<CTestSelectable>(1, simulationId, kCoordinateSurfaceViewer, itemId, true);
    selectable->SetMainSelectable(true);
    selectable->SetCanCalculatePlaneIntersection(cuttable);
    return selectable;
}
} // namespace

// The tests drive a section through the selectable and simulation managers and watch what its
// plane intersector does: which items it holds, which of them await cutting, and which redraws
// reach the logging window. init() builds a new block fixture for each test; a test that needs
// geometry calls MakeTree() and then MakeSection(), which looks up the selectables MakeTree()
// stored. Host and window are installed once and shared by all tests, so the window's log is
// emptied before each one.
class TestCoordinateSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordValues_data();
    void recordValues();
    void deletedSelectable_data();
    void deletedSelectable();
    void changedSelectablePendsItsItem();
    void timeSignal_data();
    void timeSignal();
    void sectionAsSubjectContributesNothing();
    void destructorLeavesAnimatingList();
    void forwardsIntegralsAndExtremes();
    void drawableReadsTheCut();

private:
    // Valid only between init() and cleanup(), while the fixture exists.
    qint64 Id() const { return m_block->SimulationId(); }
    // Blocks 1, 2 (under the group 10) and 3, their selectables and the
    // group's, which is not cuttable itself.
    void MakeTree();
    // Needs MakeTree() first, as it dereferences the selectables of the group and of block 3.
    std::unique_ptr<CCoordinateSurfaceSelectable> MakeSection();

    // Host and window are handed out by pointer in initTestCase(), so they are members that live
    // as long as the test object.
    CFrameDocumentHost m_host;
    CUpdateLogWindow m_window;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // The map is the sole owner: removing an entry destroys that selectable. QMap copies its
    // values, which rules out unique_ptr.
    QMap<qint64, std::shared_ptr<CTestSelectable>> m_selectables;
    // Overwritten for each block, so it holds the ids from the last one; the tests use its first
    // id for the field "s" of all three blocks.
    QVector<qint64> m_fieldIds;
};

void TestCoordinateSurface::initTestCase()
{
    DocumentHost::Install(&m_host);
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
}

void TestCoordinateSurface::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kCoordinateSurfaceViewer);
    QVERIFY(m_block->IsValid());
    // MakeTree() and MakeSection() run after this, so the exact redraw counts in the tests also
    // require that neither of them asks for a redraw.
    m_window.updates.clear();
}

void TestCoordinateSurface::cleanup()
{
    // The selectables go first, while the simulation whose id they carry still exists; the fixture
    // goes last.
    m_selectables.clear();
    m_fieldIds.clear();
    m_block.reset();
}

void TestCoordinateSurface::MakeTree()
{
    CItem *group = m_block->Simulation()->AddBlockItem(kGroup, IVector3D(), QStringLiteral("group"));
    for (qint64 itemId : {1, 2, 3}) {
        CItem *item = m_block->Simulation()->AddBlockItem(itemId, kCoordinateSurfaceDims, QStringLiteral("block"));
        item->SetGridType(1);
        // Block 3 stays outside the group, so a section can have one subject that stands for
        // several items and one that stands for itself. The tree link is set on both sides, child
        // and parent.
        if (itemId != 3) {
            group->AddChild(itemId, true);
            item->SetParent(kGroup, true);
        }
        m_block->AddGrid(itemId, kCoordinateSurfaceDims, CoordinateSurfaceUnit);
        // The digits show where a value comes from: block 2 at (1, 2, 3) holds 2000 + 1 + 20 + 300
        // = 2321. The ranges, such as 1111 to 1333 for block 1, do not overlap between blocks, so
        // an extreme points to exactly one of them.
        m_fieldIds = m_block->AddFields(
            itemId, kCoordinateSurfaceDims,
            {{QStringLiteral("s"), VariableLocation_Vertex, false,
              [itemId](qint64 i, qint64 j, qint64 k) { return double(itemId) * 1000.0 + double(i + 10 * j + 100 * k); }}});
        m_selectables[itemId] = CoordinateSurfaceMakeSelectable(Id(), itemId, true);
    }
    m_selectables[kGroup] = CoordinateSurfaceMakeSelectable(Id(), kGroup, false);
}

std::unique_ptr<CCoordinateSurfaceSelectable> TestCoordinateSurface::MakeSection()
{
    auto section = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK, Id(),
                                                                  kCoordinateSurfaceViewer, -1, true);
    // Two subjects but three items: the group stands for blocks 1 and 2, block 3 for itself.
    section->GetIntersector()->SetSubjects({m_selectables[kGroup]->GetSelectableId(),
                                            m_selectables[3]->GetSelectableId()});
    // x = 0.5 lies midway between the first two grid layers, so the cut passes through cells and
    // its values are interpolated, at i = 1.5.
    section->GetIntersector()->SetPlane(DVector3D(1, 0, 0), 0.5);
    return section;
}

void TestCoordinateSurface::recordValues_data()
{
    QTest::addColumn<qint64>("module");
    QTest::addColumn<QVector<qint64>>("filters");
    QTest::newRow("module 0") << qint64(0) << QVector<qint64>();
    QTest::newRow("module 1") << qint64(1) << QVector<qint64>();
    QTest::newRow("module 2") << qint64(2) << QVector<qint64>{7};
    QTest::newRow("module 3") << qint64(3) << QVector<qint64>{7};
    QTest::newRow("module 8") << qint64(8) << QVector<qint64>{7};
}

void TestCoordinateSurface::recordValues()
{
    QFETCH(qint64, module);
    // The module is set before the section is constructed, so the row holds whether the section
    // reads it then or when asked.
    m_block->Simulation()->SetModuleId(module);
    CCoordinateSurfaceSelectable section(CCoordinateSurfaceSelectable::KIND_MASK, Id(), kCoordinateSurfaceViewer, -1, false);
    // QTEST fetches the "filters" column itself, hence no QFETCH for it.
    QTEST(section.GetAnalyzeDataFilterList(), "filters");
    QCOMPARE(section.GetColumnCount(), qint64(3));
    QVERIFY(section.CanCalculatePlaneIntersection());
    QVERIFY(section.CanCalculateScalarExtreme());
    QVERIFY(section.CanIntegrateForce());
    QVERIFY(section.CanIntegrateScalar());
    QCOMPARE(section.GetBaseMask(), qint64(2));
    QCOMPARE(section.GetBaseDataDockMask(), qint64(2));
    QVERIFY(section.IsSupportAnnotationColormap());
    QCOMPARE(section.GetXYZ(), DVector3D());
    // The intersector knows its owner by id, and this holds even for a section that was not
    // registered.
    QCOMPARE(section.GetIntersector()->GetOwnerId(), section.GetSelectableId());
    QCOMPARE(section.GetIntersector()->GetViewerId(), kCoordinateSurfaceViewer);
    const SCoordinateSweep &sweep = section.Sweep();
    QCOMPARE(sweep.speed, qint64(8));
    QVERIFY(sweep.forward);
    QVERIFY(!sweep.animating && !sweep.boundsSet && !sweep.saved);
    QCOMPARE(sweep.mode, 0);
}

void TestCoordinateSurface::deletedSelectable_data()
{
    QTest::addColumn<qint64>("deleted");
    QTest::addColumn<QVector<qint64>>("itemsLeft");
    QTest::addColumn<int>("redraws");
    // Block 1 is an item of the section through the group, not a subject.
    QTest::newRow("item, not subject") << qint64(1) << QVector<qint64>{1, 2, 3} << 0;
    QTest::newRow("subject") << qint64(3) << QVector<qint64>{1, 2} << 1;
    // Deleting the group's selectable takes blocks 1 and 2 out of the section although their own
    // selectables live on: they were there only through the group.
    QTest::newRow("group subject") << qint64(kGroup) << QVector<qint64>{3} << 1;
}

void TestCoordinateSurface::deletedSelectable()
{
    QFETCH(qint64, deleted);
    QFETCH(QVector<qint64>, itemsLeft);
    QFETCH(int, redraws);
    MakeTree();
    const auto section = MakeSection();
    const CPlaneIntersector &intersector = *section->GetIntersector();
    const QVector<qint64> subjectsBefore = intersector.GetSubjects();
    // The id has to be read now; after the removal there is no object left to ask.
    const qint64 deletedId = m_selectables[deleted]->GetSelectableId();
    QCOMPARE(intersector.GetItems().size(), 3);

    // This drops the last reference, so the selectable is destroyed here and the slot has run
    // before the next line; no event loop is involved.
    m_selectables.remove(deleted);
    QCOMPARE(m_window.updates.size(), redraws);
    if (redraws)
        QCOMPARE(m_window.updates.first(), QStringLiteral("%1 0 1").arg(kCoordinateSurfaceViewer));
    QVector<qint64> items;
    for (qint64 itemId : intersector.GetItemIds())
        items << itemId;
    if (redraws) {
        QVERIFY(!intersector.GetSubjects().contains(deletedId));
        QCOMPARE(items, itemsLeft);
    } else {
        // The slot reacts to subjects, not to items: with block 1's selectable gone, the subject
        // list and the count of three items stay as they were.
        QCOMPARE(intersector.GetSubjects(), subjectsBefore);
        QCOMPARE(intersector.GetItems().size(), 3);
    }
}

void TestCoordinateSurface::changedSelectablePendsItsItem()
{
    MakeTree();
    const auto section = MakeSection();
    CPlaneIntersector &intersector = *section->GetIntersector();
    // Cutting everything first brings the count to 0, so the single pending item below can come
    // only from the update.
    intersector.IntersectPendingItems();
    QCOMPARE(intersector.CountPendingItems(), qint64(0));

    CSelectableManager::Instance()->UpdateSelectable(m_selectables[2].get());
    QCOMPARE(intersector.CountPendingItems(), qint64(1));
    // The done flags run parallel to the items, so an item's position in one list is its index in
    // the other.
    QVERIFY(!intersector.GetDoneFlags().at(intersector.GetItems().indexOf(m_selectables[2]->GetSelectableId())));
    QCOMPARE(m_window.updates, QStringList{QStringLiteral("%1 0 1").arg(kCoordinateSurfaceViewer)});

    // A selectable that is no item of the section changes nothing.
    intersector.IntersectPendingItems();
    m_window.updates.clear();
    // The group is a subject but not an item, so its change is ignored. Deletion works the other
    // way round, where subjects count and items do not.
    CSelectableManager::Instance()->UpdateSelectable(m_selectables[kGroup].get());
    QCOMPARE(intersector.CountPendingItems(), qint64(0));
    QVERIFY(m_window.updates.isEmpty());
}

void TestCoordinateSurface::timeSignal_data()
{
    QTest::addColumn<qint64>("viewerDelta");
    QTest::addColumn<qint64>("simulationDelta");
    QTest::addColumn<bool>("changeTime");
    QTest::addColumn<qint64>("pending");
    QTest::newRow("other viewer") << qint64(1) << qint64(0) << true << qint64(0);
    QTest::newRow("other simulation") << qint64(0) << qint64(1) << true << qint64(0);
    QTest::newRow("same time") << qint64(0) << qint64(0) << false << qint64(0);
    // A new time makes all three items pending, since each block has to be cut again.
    QTest::newRow("new time") << qint64(0) << qint64(0) << true << qint64(3);
}

// The viewer's time is changed without a signal, then the signal is sent
// for the pair under test.
void TestCoordinateSurface::timeSignal()
{
    QFETCH(qint64, viewerDelta);
    QFETCH(qint64, simulationDelta);
    QFETCH(bool, changeTime);
    QFETCH(qint64, pending);
    MakeTree();
    const auto section = MakeSection();
    CPlaneIntersector &intersector = *section->GetIntersector();
    intersector.IntersectPendingItems();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const double before = simulations->GetSimulationTime(kCoordinateSurfaceViewer, Id(), false);
    QCOMPARE(intersector.GetTime(), before);
    // The time also moves in the rows for another viewer or simulation, so a count of 0 there
    // shows that the ids were checked, not that the time was equal.
    const double after = changeTime ? before + 2.0 : before;
    {
        // The blocker keeps the manager from announcing the change itself. The braces end it
        // before the emit below, which would otherwise be swallowed as well.
        const QSignalBlocker quiet(simulations);
        simulations->SetSimulationTime(kCoordinateSurfaceViewer, Id(), after);
    }
    emit simulations->SignalSimulationTimeChanged(kCoordinateSurfaceViewer + viewerDelta, Id() + simulationDelta);
    QCOMPARE(intersector.CountPendingItems(), pending);
    // With nothing pending the intersector must still hold the old time, even where the manager
    // already has the new one.
    QCOMPARE(intersector.GetTime(), pending ? after : before);
}

void TestCoordinateSurface::sectionAsSubjectContributesNothing()
{
    MakeTree();
    const auto inner = MakeSection();
    CCoordinateSurfaceSelectable outer(CCoordinateSurfaceSelectable::KIND_MASK, Id(), kCoordinateSurfaceViewer, -1, true);
    outer.GetIntersector()->SetSubjects({inner->GetSelectableId()});
    outer.GetIntersector()->SetPlane(DVector3D(1, 0, 0), 0.5);
    // The inner section is listed as a single item; it is not replaced by the blocks it cuts.
    QCOMPARE(outer.GetIntersector()->GetItems(), QVector<qint64>{inner->GetSelectableId()});
    outer.GetIntersector()->IntersectPendingItems();
    QCOMPARE(outer.GetIntersector()->GetTotalPointCount(), qint64(0));
    const QPair<double, double> range = outer.GetIntersector()->GetPlaneRange(DVector3D(0, 1, 0));
    // A range whose lower end exceeds its upper end means that no point was found.
    QVERIFY(range.first > range.second);
    QCOMPARE(outer.IntegrateScalar(m_fieldIds[0], -1, -1, -1, 0.0).area, 0.0);
    QVERIFY(!outer.FindExtremes(m_fieldIds[0]).HasResult());
    // The inner one's own cut is untouched by being a subject.
    QVERIFY(inner->IntegrateScalar(m_fieldIds[0], -1, -1, -1, 0.0).area > 0.0);
}

void TestCoordinateSurface::destructorLeavesAnimatingList()
{
    // The list is shared by all sections and holds raw pointers, so a section that stayed in it
    // after its destruction would leave a dangling one.
    QList<CCoordinateSurfaceSelectable *> &list = CCoordinateSurfaceSelectable::AnimatingSurfaces();
    CCoordinateSurfaceSelectable staying(CCoordinateSurfaceSelectable::KIND_MASK, Id(), kCoordinateSurfaceViewer, -1, false);
    auto leaving = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK, Id(),
                                                                  kCoordinateSurfaceViewer, -1, false);
    // The leaving section is entered twice, around the other, so removing just its first entry
    // would fail the comparison.
    list << leaving.get() << &staying << leaving.get();
    leaving.reset();
    QCOMPARE(list, QList<CCoordinateSurfaceSelectable *>{&staying});
    // The list outlives this test and must not carry entries into the next.
    list.clear();
}

// Three unit blocks cut at x = 0.5: each section 2 x 2. The value grows
// with the item, so block 3 holds the maximum and block 1 the minimum.
void TestCoordinateSurface::forwardsIntegralsAndExtremes()
{
    MakeTree();
    const auto section = MakeSection();
    // No IntersectPendingItems() call comes before this, so the section has to have its cut ready
    // without the caller's help. Each block adds 2 x 2 = 4, together 12.
    const SScalarIntegral integral = section->IntegrateScalar(m_fieldIds[0], -1, -1, -1, 0.0);
    QVERIFY(qAbs(integral.area - 12.0) < 1e-12);
    const QVector<SForceRecord> records = section->IntegrateForce(DVector3D(), qMakePair(0.0, 1.0), 2, DVector3D(),
                                                                  m_fieldIds[0], -1, -1, -1, -1, -1, 0.0);
    // The force comes as one record for the whole section, under the section's id, not one per
    // block.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].selectableId, section->GetSelectableId());
    QVERIFY(qAbs(records[0].area - 12.0) < 1e-12);

    const SExtremeInfo info = section->FindExtremes(m_fieldIds[0]);
    // At i = 1.5 the lowest value is at j = k = 1 in block 1: 1111.5. The highest is at j = k = 3
    // in block 3: 3331.5. Each is credited to the block's selectable, not to the section.
    QCOMPARE(info.minimum, 1000.0 + 1.5 + 10.0 + 100.0);
    QCOMPARE(info.maximum, 3000.0 + 1.5 + 30.0 + 300.0);
    QCOMPARE(info.minimumSelectable, m_selectables[1]->GetSelectableId());
    QCOMPARE(info.maximumSelectable, m_selectables[3]->GetSelectableId());
    QCOMPARE(section->GetIntersectedItems(), section->GetIntersector()->GetItems());
    const SExtremeInfo none = section->FindExtremes(-1);
    // With field id -1 the section names itself instead of a block.
    QCOMPARE(none.minimumSelectable, section->GetSelectableId());
}

// One drawable, bound to the section, reading the cut selectables and the
// normal of the section's own intersector.
void TestCoordinateSurface::drawableReadsTheCut()
{
    MakeTree();
    const auto section = MakeSection();
    const QList<IDrawable *> drawables = section->GetDrawables(false);
    QCOMPARE(drawables.size(), 1);
    const auto *drawable = dynamic_cast<const CCoordinateSurfaceDrawable *>(drawables.first());
    QVERIFY(drawable);
    QCOMPARE(drawable->GetSelectable(), section.get());
    const IDrawablePlaneCut *cut = drawable->GetPlaneCut();
    // The same object, not an equal one: the drawable reads the section's intersector directly, so
    // there is no copy to keep in step.
    QCOMPARE(cut, static_cast<const IDrawablePlaneCut *>(section->GetIntersector()));
    const QVector<qint64> cutSelectables{m_selectables[1]->GetSelectableId(), m_selectables[2]->GetSelectableId(),
                                         m_selectables[3]->GetSelectableId()};
    // Despite the method's name these are the items after the group is resolved, blocks 1, 2 and
    // 3, and not the two subjects that were set.
    QCOMPARE(cut->GetSubjectSelectableIds(), cutSelectables);
    // The plane changes after the drawable was bound, and the new normal shows at once. Its length
    // of 2 is kept, so a reader must not assume a unit vector.
    section->GetIntersector()->SetPlane(DVector3D(0, 2, 0), 0.5);
    QCOMPARE(cut->GetPlaneNormal(), DVector3D(0, 2, 0));
}

QTEST_MAIN(TestCoordinateSurface)
#include "tst_coordinatesurface.moc"
