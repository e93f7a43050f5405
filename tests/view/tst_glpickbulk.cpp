// Filing many picking primitives at once must leave the tree one Insert
// after another leaves: the same nodes, flags and items in the same order,
// for any number of threads, with items from the heap or the tree's arena;
// clearing on the pool must leave it empty.
#include "picktreecompare.h"

#include <QThreadPool>
#include <QtTest>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <type_traits>

namespace
{
const DVector3D kMin(0.0, 0.0, -1.0);
const DVector3D kMax(8.0, 4.0, 1.0);
// Just above the size below which a bulk fill inserts one by one, and off
// the route chunks' boundaries: the smallest fill that is shared out.
constexpr int kBulk = 70001;

// Points, lines and triangles over the box, some hidden, many exactly on
// the planes of the first splits (x 4, y 2, z 0, x 2, x 6, ...), a few with
// a NaN coordinate. Made in arena when one is given.
QVector<CGLItem *> MakeItems(int count, unsigned seed, qint64 owner, CGLItemArena *arena = nullptr)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto coordinate = [&](double lo, double hi) {
        const double r = unit(random);
        if (r < 0.15)
            return lo + (hi - lo) * double(int(unit(random) * 8.0)) / 8.0;
        return lo + (hi - lo) * unit(random);
    };
    const auto point = [&]() {
        if (unit(random) < 0.001)
            return DVector3D(std::nan(""), 1.0, 0.0);
        return DVector3D(coordinate(kMin.x, kMax.x), coordinate(kMin.y, kMax.y), coordinate(kMin.z, kMax.z));
    };
    const auto near = [&](const DVector3D &p) {
        return p + DVector3D(0.05 * unit(random), 0.05 * unit(random), 0.05 * unit(random));
    };
    std::unique_ptr<CGLItemArena::CWriter> writer;
    if (arena)
        writer = std::make_unique<CGLItemArena::CWriter>(*arena);
    const auto make = [&](auto *kind, auto &&...args) -> CGLItem * {
        using Item = std::remove_pointer_t<decltype(kind)>;
        return writer ? static_cast<CGLItem *>(writer->New<Item>(args...)) : new Item(args...);
    };
    QVector<CGLItem *> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        const bool hidden = unit(random) < 0.1;
        const IVector3D ijk(n, n % 7, -n);
        const DVector3D a = point();
        switch (n % 3) {
        case 0:
            items.append(make(static_cast<CGLPoint *>(nullptr), owner, hidden, a, ijk, double(n)));
            break;
        case 1: {
            const DVector3D b = unit(random) < 0.05 ? point() : near(a);
            items.append(make(static_cast<CGLLine *>(nullptr), owner, hidden, a, b, ijk, ijk));
            break;
        }
        default: {
            const DVector3D b = near(a);
            const DVector3D c = near(a);
            items.append(make(static_cast<CGLTriangle *>(nullptr), owner, hidden, a, b, c, ijk, ijk, ijk));
            break;
        }
        }
    }
    return items;
}

// A copy of item made by writer, as a bulk builder makes it.
CGLItem *CopyInto(CGLItemArena::CWriter &writer, const CGLItem *item)
{
    if (const auto *p = dynamic_cast<const CGLPoint *>(item))
        return writer.New<CGLPoint>(p->GetOwnerKey(), p->IsHidden(), p->GetPosition(), p->GetIJK(), p->GetValue());
    if (const auto *l = dynamic_cast<const CGLLine *>(item))
        return writer.New<CGLLine>(l->GetOwnerKey(), l->IsHidden(), l->GetA(), l->GetB(), l->GetAttributeA(),
                                   l->GetAttributeB());
    const auto *t = dynamic_cast<const CGLTriangle *>(item);
    return writer.New<CGLTriangle>(t->GetOwnerKey(), t->IsHidden(), t->GetA(), t->GetB(), t->GetC(),
                                   t->GetAttributeA(), t->GetAttributeB(), t->GetAttributeC());
}
} // namespace

class TestGLPickBulk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_threads = QThreadPool::globalInstance()->maxThreadCount(); }
    void cleanupTestCase()
    {
        m_oneByOne.clear();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    void sameTreeAsOneInsertAfterAnother_data();
    void sameTreeAsOneInsertAfterAnother();
    void clearInParallelEmptiesTree();
    void makeInOrderAcrossRefills_data();
    void makeInOrderAcrossRefills();

private:
    // The tree one Insert after another leaves for already items of seed 7
    // and then count items of seed and owner: made once, shared by the rows
    // that fill alike.
    const SGLPickNode &OneByOne(int already, int count, unsigned seed, qint64 owner);

    int m_threads = 1;
    std::map<std::tuple<int, int, unsigned, qint64>, std::unique_ptr<SGLPickNode>> m_oneByOne;
};

const SGLPickNode &TestGLPickBulk::OneByOne(int already, int count, unsigned seed, qint64 owner)
{
    std::unique_ptr<SGLPickNode> &tree = m_oneByOne[std::make_tuple(already, count, seed, owner)];
    if (!tree) {
        tree = std::make_unique<SGLPickNode>();
        tree->SetBounds(kMin, kMax);
        for (CGLItem *item : MakeItems(already, 7, 3))
            tree->Insert(item);
        for (CGLItem *item : MakeItems(count, seed, owner))
            tree->Insert(item);
    }
    return *tree;
}

void TestGLPickBulk::sameTreeAsOneInsertAfterAnother_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("already");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fromArena");
    QTest::newRow("few, one by one") << 4 << 0 << 1000 << false;
    QTest::newRow("many, 1 thread") << 1 << 0 << kBulk << false;
    QTest::newRow("many, 3 threads") << 3 << 0 << kBulk << false;
    QTest::newRow("many, 8 threads") << 8 << 0 << kBulk << false;
    QTest::newRow("many onto a filled tree") << 8 << 5000 << kBulk << false;
    QTest::newRow("arena items, 8 threads") << 8 << 0 << kBulk << true;
    QTest::newRow("arena items onto heap items") << 8 << 5000 << kBulk << true;
}

void TestGLPickBulk::sameTreeAsOneInsertAfterAnother()
{
    QFETCH(int, threads);
    QFETCH(int, already);
    QFETCH(int, count);
    QFETCH(bool, fromArena);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const SGLPickNode &serial = OneByOne(already, count, 11, 5);
    SGLPickNode bulk;
    bulk.SetBounds(kMin, kMax);
    for (CGLItem *item : MakeItems(already, 7, 3))
        bulk.Insert(item);
    bulk.InsertInOrder(MakeItems(count, 11, 5, fromArena ? &bulk.Arena() : nullptr));
    const QString difference = PickTreeCompare::Difference(&serial, &bulk);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(serial.below && serial.on && serial.above);
    // Clearing a tree that mixes both kinds frees the heap items and leaves
    // the arena's alone (the sanitizers check both).
    bulk.ClearInParallel();
    QVERIFY(bulk.items.isEmpty() && !bulk.below && !bulk.on && !bulk.above);
}

void TestGLPickBulk::clearInParallelEmptiesTree()
{
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    SGLPickNode tree;
    tree.SetBounds(kMin, kMax);
    tree.InsertInOrder(MakeItems(kBulk, 13, 1));
    tree.ClearInParallel();
    QVERIFY(!tree.below && !tree.on && !tree.above);
    // An arena fill, cleared, then filled again into the kept blocks.
    tree.SetBounds(kMin, kMax);
    tree.InsertInOrder(MakeItems(kBulk, 19, 1, &tree.Arena()));
    tree.ClearInParallel();
    QVERIFY(!tree.below && !tree.on && !tree.above);
    QVERIFY(tree.items.isEmpty());
    QCOMPARE(tree.typeMask, 0);
    QVERIFY(tree.allHidden);
    // Filled again, it answers as a fresh tree does.
    SGLPickNode fresh;
    fresh.SetBounds(kMin, kMax);
    tree.SetBounds(kMin, kMax);
    for (CGLItem *item : MakeItems(3000, 17, 1))
        fresh.Insert(item);
    tree.InsertInOrder(MakeItems(3000, 17, 1, &tree.Arena()));
    const QString difference = PickTreeCompare::Difference(&fresh, &tree);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestGLPickBulk::makeInOrderAcrossRefills_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("itemsPerTask");
    QTest::addColumn<QVector<int>>("counts");
    // Refills reuse the kept item list with the last fill's entries still in
    // it, grow it, shrink it below the parallel size (and a quarter of the
    // list, which gives the list back) and grow it back; the counts end off
    // the route chunks' boundaries. The rows' first fills are alike, so they
    // share their one-by-one trees.
    QTest::newRow("8 threads, an item per task") << 8 << 1 << QVector<int>{kBulk, 66003, 90002, 20000, 80001};
    QTest::newRow("3 threads, three items per task") << 3 << 3 << QVector<int>{kBulk, 66003};
}

void TestGLPickBulk::makeInOrderAcrossRefills()
{
    QFETCH(int, threads);
    QFETCH(int, itemsPerTask);
    QFETCH(QVector<int>, counts);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    SGLPickNode bulk;
    unsigned seed = 23;
    for (const int count : counts) {
        const SGLPickNode &serial = OneByOne(0, count, ++seed, 9);
        // The same items again, in their making order, for the builder to copy.
        const QVector<CGLItem *> models = MakeItems(count, seed, 9);
        bulk.ClearInParallel();
        bulk.SetBounds(kMin, kMax);
        const qint64 tasks = (count + itemsPerTask - 1) / itemsPerTask;
        bulk.MakeInOrder(count, tasks, 997, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
            for (qint64 n = begin * itemsPerTask; n < qMin<qint64>(count, end * itemsPerTask); ++n)
                out[n] = CopyInto(make, models[int(n)]);
        });
        const QString difference = PickTreeCompare::Difference(&serial, &bulk);
        qDeleteAll(models);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 items: %2").arg(count).arg(difference)));
    }
}

QTEST_GUILESS_MAIN(TestGLPickBulk)
#include "tst_glpickbulk.moc"
