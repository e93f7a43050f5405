// The subject lists of an ISO surface on a real simulation whose items have
// grids in the grid manager: which items become subjects, when the drawable
// is invalidated, and what happens to the entries of kept subjects.
#include "../grid/plot3dtestfile.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectabledoubles.h"
#include "selectables/isosurfacesubjects.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
const qint64 kISOSurfaceSubjectsViewer = 3;
// 3 * 2 * 2 makes 12 nodes. WriteBlock repeats these sizes as the plain numbers 3, 2 and 6.
const IVector3D kISOSurfaceSubjectsDims(3, 2, 2);

// Tree of the simulation: 1 has no grid, its children 2 and 3 have; 4 has a
// grid and no children; 5 has a grid and its child 6 too; 7 has no grid and
// no children.
const QVector<QPair<qint64, qint64>> kItems{{1, -1}, {2, 1}, {3, 1}, {4, -1}, {5, -1}, {6, 5}, {7, -1}};
// The items that init gives a grid. 1 and 7 are left out, which makes them the gridless parent and
// the gridless leaf of the tests.
const QVector<qint64> kISOSurfaceSubjectsGridItems{2, 3, 4, 5, 6};

// Returns the path of the written file, or an empty string when writing fails, which initTestCase
// checks.
QString WriteBlock(const QTemporaryDir &dir)
{
    SP3dVariant variant;
    variant.marker = 4;
    SP3dBlock block;
    block.i = kISOSurfaceSubjectsDims.x;
    block.j = kISOSurfaceSubjectsDims.y;
    block.k = kISOSurfaceSubjectsDims.z;
    for (auto &axis : block.xyz)
        axis.resize(size_t(block.Points()));
    // i runs fastest: n = 10 gives 10 % 3 = 1, (10 / 3) % 2 = 1 and 10 / 6 = 1. The literals 3 and
    // 6 are the row and the layer size and have to follow the dimensions if those change.
    for (size_t n = 0; n < size_t(block.Points()); ++n) {
        block.xyz[0][n] = double(n % 3);
        block.xyz[1][n] = double((n / 3) % 2);
        block.xyz[2][n] = double(n / 6);
    }
    const QString path = dir.filePath(QStringLiteral("block.x"));
    return WriteBytes(path, BuildPlot3D(variant, {block})) ? path : QString();
}
} // namespace

// The simulation and its grids are rebuilt by init for each test function and data row; the block
// file is written once. The tests work on the subject lists directly, without a selectable or a
// drawable.
class TestISOSurfaceSubjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subjectsOfItems_data();
    void subjectsOfItems();
    void sameItemsChangeNothing();
    void changedItemsKeepEntriesOfKeptSubjects();
    void withoutSimulationNothingIsStored();
    void addSubjectOnce();
    void itemEdits_data();
    void itemEdits();
    void removedItemGoneLeavesSubjects();
    void readdingGivesNewPendingEntryAtEnd();

private:
    CISOSurfaceSubjects MakeSubjects();
    // Marks every subject computed with one triangle.
    static void Compute(CISOSurfaceSubjects &subjects);

    CFrameDocumentHost m_host;
    QTemporaryDir m_dir;
    QString m_block;
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    QVector<qint64> m_gridIds;
    // Raised by the invalidator of MakeSubjects. init zeroes it, and most tests zero it again
    // after their setup so that only the step under test counts.
    int m_invalidations = 0;
};

void TestISOSurfaceSubjects::initTestCase()
{
    DocumentHost::Install(&m_host);
    QVERIFY(m_dir.isValid());
    m_block = WriteBlock(m_dir);
    QVERIFY(!m_block.isEmpty());
}

void TestISOSurfaceSubjects::init()
{
    m_simulation = new CTreeSimulation;
    // The id has to exist before the grids are added, as they are filed under it.
    m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kISOSurfaceSubjectsViewer);
    for (const auto &item : kItems)
        m_simulation->Add(item.first, item.second);
    m_gridIds.clear();
    for (qint64 itemId : kISOSurfaceSubjectsGridItems) {
        // All five items share one file but get a grid id each, so that subjectsOfItems can check
        // the uses of every grid.
        m_gridIds.append(CGridManager::Instance()->AddStructuredGridFile(m_simulationId, itemId, 0, m_block, 0, 0.0,
                                                                         kISOSurfaceSubjectsDims, IVector3D(1, 1, 1)));
        QVERIFY(m_gridIds.last() > 0);
    }
    m_invalidations = 0;
}

void TestISOSurfaceSubjects::cleanup()
{
    for (qint64 itemId : kISOSurfaceSubjectsGridItems)
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, itemId, 0);
    CSimulationManager::Instance()->RemoveViewer(kISOSurfaceSubjectsViewer);
    m_simulation = nullptr;
}

CISOSurfaceSubjects TestISOSurfaceSubjects::MakeSubjects()
{
    CISOSurfaceSubjects subjects(m_simulationId);
    // The callback captures the test object and not the local list, so it stays valid when the
    // list is returned by value.
    subjects.SetInvalidator([this]() { ++m_invalidations; });
    return subjects;
}

void TestISOSurfaceSubjects::Compute(CISOSurfaceSubjects &subjects)
{
    // Writes straight into the entries and does not call the invalidator; addSubjectOnce relies on
    // this. The filled arrays let a later check tell a kept entry from a new, empty one.
    for (SISOSurfaceSubject &subject : subjects.Subjects()) {
        subject.computed = 1;
        subject.positions = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0)};
        subject.fromNodes = {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(1, 2, 1)};
        subject.toNodes = {IVector3D(1, 1, 2), IVector3D(2, 1, 2), IVector3D(1, 2, 2)};
        subject.weights = {0.5, 0.5, 0.5};
    }
}

void TestISOSurfaceSubjects::subjectsOfItems_data()
{
    QTest::addColumn<QVector<qint64>>("items");
    QTest::addColumn<QVector<qint64>>("expected");

    QTest::newRow("item with a grid") << QVector<qint64>{4} << QVector<qint64>{4};
    QTest::newRow("gridless item gives its children") << QVector<qint64>{1} << QVector<qint64>{2, 3};
    // A grid of its own does not stop the search: item 5 is a subject and so is its child 6.
    QTest::newRow("item and child with grids") << QVector<qint64>{5} << QVector<qint64>{5, 6};
    QTest::newRow("unknown id adds nothing") << QVector<qint64>{99, 4} << QVector<qint64>{4};
    QTest::newRow("gridless leaf adds nothing") << QVector<qint64>{7} << QVector<qint64>();
    // Item 6 comes first and is added; item 5 then gives 5 and 6, and the second 6 is dropped. The
    // first mention decides the place.
    QTest::newRow("overlap kept once") << QVector<qint64>{6, 5} << QVector<qint64>{6, 5};
    QTest::newRow("in order of the items") << QVector<qint64>{4, 1} << QVector<qint64>{4, 2, 3};
}

void TestISOSurfaceSubjects::subjectsOfItems()
{
    QFETCH(QVector<qint64>, items);
    QFETCH(QVector<qint64>, expected);

    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems(items);

    // The items are stored as given, so the unknown 99 stays listed although it gives no subject.
    QCOMPARE(subjects.GetItems(), items);
    QCOMPARE(subjects.GetSubjectIds(), expected);
    // One call invalidates at most once, whatever the number of new subjects. A list that was
    // empty and stays empty is no change.
    QCOMPARE(m_invalidations, expected.isEmpty() ? 0 : 1);
    for (const SISOSurfaceSubject &subject : subjects.GetSubjects()) {
        QCOMPARE(subject.computed, quint8(0));
        QVERIFY(subject.positions.isEmpty() && subject.fromNodes.isEmpty() && subject.toNodes.isEmpty() &&
                subject.weights.isEmpty());
    }
    // Every grid obtained on the way was handed back.
    for (qint64 gridId : m_gridIds)
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridId), qint64(0));
}

void TestISOSurfaceSubjects::sameItemsChangeNothing()
{
    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems({4, 1});
    Compute(subjects);
    // Drops the invalidation that the first SetSubjectItems caused.
    m_invalidations = 0;

    subjects.SetSubjectItems({4, 1});
    // Another list naming the same subjects changes nothing either.
    subjects.SetSubjectItems({1, 4, 99});

    QCOMPARE(m_invalidations, 0);
    QCOMPARE(subjects.GetItems(), (QVector<qint64>{1, 4, 99}));
    // The new item order would give {2, 3, 4}, yet the old order stays: the subjects are compared
    // without regard to order, and an equal set leaves the entries and their triangles untouched.
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{4, 2, 3}));
    for (const SISOSurfaceSubject &subject : subjects.GetSubjects())
        QCOMPARE(subject.computed, quint8(1));
}

void TestISOSurfaceSubjects::changedItemsKeepEntriesOfKeptSubjects()
{
    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems({1});
    Compute(subjects);
    m_invalidations = 0;

    // Subjects 2 and 3 are in the old and the new list and keep their flag and arrays. Only 4 gets
    // a fresh, pending entry.
    subjects.SetSubjectItems({1, 4});
    QCOMPARE(m_invalidations, 1);
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{2, 3, 4}));
    QCOMPARE(subjects.GetSubjects().at(0).computed, quint8(1));
    QCOMPARE(subjects.GetSubjects().at(1).weights.size(), 3);
    QCOMPARE(subjects.GetSubjects().at(2).computed, quint8(0));

    // Same count, one subject swapped for another: still a change.
    subjects.SetSubjectItems({5});
    // {2, 3, 4} became {5, 6}. No old subject is kept, and the whole exchange counts as one
    // invalidation.
    QCOMPARE(m_invalidations, 2);
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{5, 6}));
}

void TestISOSurfaceSubjects::withoutSimulationNothingIsStored()
{
    // An id the manager does not know. The list is built by hand with its own counter because
    // MakeSubjects uses the valid simulation.
    CISOSurfaceSubjects subjects(m_simulationId + 100);
    int invalidations = 0;
    subjects.SetInvalidator([&invalidations]() { ++invalidations; });
    subjects.SetSubjectItems({4});
    QVERIFY(subjects.GetItems().isEmpty());
    QVERIFY(subjects.GetSubjects().isEmpty());
    // Unlike SetSubjectItems, which stores nothing here, this call lists the item even though no
    // subject can be found for it.
    subjects.AddSubjectItem(4);
    QCOMPARE(subjects.GetItems(), QVector<qint64>{4});
    QVERIFY(subjects.GetSubjects().isEmpty());
    QCOMPARE(invalidations, 0);
}

void TestISOSurfaceSubjects::addSubjectOnce()
{
    CISOSurfaceSubjects subjects = MakeSubjects();
    // AddSubject edits the subjects alone. It bypasses the items and does not call the
    // invalidator, so the count at the end is still 0.
    subjects.AddSubject(4);
    Compute(subjects);
    // The second call finds 4 already listed and leaves the computed entry in place. The -1 after
    // it is accepted as an ordinary id.
    subjects.AddSubject(4);
    subjects.AddSubject(-1);
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{4, -1}));
    QCOMPARE(subjects.GetSubjects().at(0).computed, quint8(1));
    // 8 is not in the list, so this call changes nothing.
    subjects.RemoveSubject(8);
    subjects.RemoveSubject(4);
    QCOMPARE(subjects.GetSubjectIds(), QVector<qint64>{-1});
    QCOMPARE(m_invalidations, 0);
}

void TestISOSurfaceSubjects::itemEdits_data()
{
    QTest::addColumn<QVector<qint64>>("start");
    QTest::addColumn<bool>("add");
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<QVector<qint64>>("items");
    QTest::addColumn<QVector<qint64>>("expected");
    QTest::addColumn<int>("invalidations");

    using Ids = QVector<qint64>;
    QTest::newRow("add: new subjects") << Ids{4} << true << qint64(5) << Ids{4, 5} << Ids{4, 5, 6} << 1;
    // Item 6 is listed as asked, but its only candidate is a subject already through item 5, so
    // there is nothing to invalidate.
    QTest::newRow("add: all candidates subjects already") << Ids{5} << true << qint64(6) << Ids{5, 6} << Ids{5, 6}
                                                          << 0;
    QTest::newRow("add: item listed already") << Ids{1} << true << qint64(1) << Ids{1} << Ids{2, 3} << 0;
    QTest::newRow("add: unknown item is listed only") << Ids{4} << true << qint64(99) << Ids{4, 99} << Ids{4} << 0;
    QTest::newRow("add: gridless leaf") << Ids{4} << true << qint64(7) << Ids{4, 7} << Ids{4} << 0;
    // The subjects start as {4, 2, 3}. Item 1 stands for 2 and 3, and both go with it in one
    // invalidation.
    QTest::newRow("remove: its subjects go") << Ids{4, 1} << false << qint64(1) << Ids{4} << Ids{4} << 1;
    // Item 5 still gives 6, so subject 6 is in the list afterwards as before. The removal counts
    // as an invalidation all the same.
    QTest::newRow("remove: subject still a candidate of another item")
        << Ids{5, 6} << false << qint64(6) << Ids{5} << Ids{5, 6} << 1;
    QTest::newRow("remove: last item") << Ids{5} << false << qint64(5) << Ids() << Ids() << 1;
    QTest::newRow("remove: not listed") << Ids{4} << false << qint64(1) << Ids{4} << Ids{4} << 0;
    // 99 never gave a subject, so only the item list gets shorter.
    QTest::newRow("remove: unknown id listed") << Ids{4, 99} << false << qint64(99) << Ids{4} << Ids{4} << 0;
}

void TestISOSurfaceSubjects::itemEdits()
{
    QFETCH(QVector<qint64>, start);
    QFETCH(bool, add);
    QFETCH(qint64, itemId);
    QFETCH(QVector<qint64>, items);
    QFETCH(QVector<qint64>, expected);
    QFETCH(int, invalidations);

    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems(start);
    // The start list has already invalidated once; only the edit below is to be counted.
    m_invalidations = 0;

    if (add)
        subjects.AddSubjectItem(itemId);
    else
        subjects.RemoveSubjectItem(itemId);

    QCOMPARE(subjects.GetItems(), items);
    QCOMPARE(subjects.GetSubjectIds(), expected);
    QCOMPARE(m_invalidations, invalidations);
}

void TestISOSurfaceSubjects::removedItemGoneLeavesSubjects()
{
    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems({4, 5});
    m_invalidations = 0;
    // The item leaves the simulation while the subject list still names it.
    m_simulation->RemoveItem(5, -1);
    QVERIFY(!m_simulation->GetItem(5, -1));

    // What an item stands for is looked up in the simulation. With 5 gone its subjects cannot be
    // determined, so only the item id is dropped, and 5 and 6 stay without an invalidation.
    subjects.RemoveSubjectItem(5);

    QCOMPARE(subjects.GetItems(), QVector<qint64>{4});
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{4, 5, 6}));
    QCOMPARE(m_invalidations, 0);
}

void TestISOSurfaceSubjects::readdingGivesNewPendingEntryAtEnd()
{
    CISOSurfaceSubjects subjects = MakeSubjects();
    subjects.SetSubjectItems({4, 1});
    Compute(subjects);

    // The subjects go from {4, 2, 3} to {2, 3} and then to {2, 3, 4}. Removal discards the entry
    // with its triangles, so 4 returns empty and pending at the end, while 2 and 3 keep theirs.
    subjects.RemoveSubjectItem(4);
    subjects.AddSubjectItem(4);

    QCOMPARE(subjects.GetItems(), (QVector<qint64>{1, 4}));
    QCOMPARE(subjects.GetSubjectIds(), (QVector<qint64>{2, 3, 4}));
    const SISOSurfaceSubject &again = subjects.GetSubjects().last();
    QCOMPARE(again.computed, quint8(0));
    QVERIFY(again.positions.isEmpty() && again.weights.isEmpty());
    QCOMPARE(subjects.GetSubjects().first().computed, quint8(1));
}

// Gives this test a program of its own. The .moc include must stay below the class, since it needs
// the full definition.
QTEST_MAIN(TestISOSurfaceSubjects)
#include "tst_isosurfacesubjects.moc"
