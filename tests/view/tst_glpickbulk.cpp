// Filing many picking primitives at once must leave the tree one Insert
// after another leaves: the same nodes, flags and items in the same order,
// for any number of threads; clearing on the pool must leave it empty.
#include "picktreecompare.h"

#include <QThreadPool>
#include <QtTest>

#include <random>

namespace
{
const DVector3D kMin(0.0, 0.0, -1.0);
const DVector3D kMax(8.0, 4.0, 1.0);

// Points, lines and triangles over the box, some hidden, many exactly on
// the planes of the first splits (x 4, y 2, z 0, x 2, x 6, ...), a few with
// a NaN coordinate.
QVector<CGLItem *> MakeItems(int count, unsigned seed, qint64 owner)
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
    QVector<CGLItem *> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        const bool hidden = unit(random) < 0.1;
        const IVector3D ijk(n, n % 7, -n);
        const DVector3D a = point();
        switch (n % 3) {
        case 0:
            items.append(new CGLPoint(owner, hidden, a, ijk, double(n)));
            break;
        case 1:
            items.append(new CGLLine(owner, hidden, a, unit(random) < 0.05 ? point() : near(a), ijk, ijk));
            break;
        default:
            items.append(new CGLTriangle(owner, hidden, a, near(a), near(a), ijk, ijk, ijk));
            break;
        }
    }
    return items;
}
} // namespace

class TestGLPickBulk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_threads = QThreadPool::globalInstance()->maxThreadCount(); }
    void cleanupTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(m_threads); }
    void sameTreeAsOneInsertAfterAnother_data();
    void sameTreeAsOneInsertAfterAnother();
    void clearInParallelEmptiesTree();

private:
    int m_threads = 1;
};

void TestGLPickBulk::sameTreeAsOneInsertAfterAnother_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("already");
    QTest::addColumn<int>("count");
    QTest::newRow("few, one by one") << 4 << 0 << 1000;
    QTest::newRow("many, 1 thread") << 1 << 0 << 90000;
    QTest::newRow("many, 3 threads") << 3 << 0 << 90000;
    QTest::newRow("many, 8 threads") << 8 << 0 << 90000;
    QTest::newRow("many onto a filled tree") << 8 << 5000 << 90000;
}

void TestGLPickBulk::sameTreeAsOneInsertAfterAnother()
{
    QFETCH(int, threads);
    QFETCH(int, already);
    QFETCH(int, count);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    SGLPickNode serial;
    SGLPickNode bulk;
    serial.SetBounds(kMin, kMax);
    bulk.SetBounds(kMin, kMax);
    for (SGLPickNode *tree : {&serial, &bulk}) {
        for (CGLItem *item : MakeItems(already, 7, 3))
            tree->Insert(item);
    }
    for (CGLItem *item : MakeItems(count, 11, 5))
        serial.Insert(item);
    bulk.InsertInOrder(MakeItems(count, 11, 5));
    const QString difference = PickTreeCompare::Difference(&serial, &bulk);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(serial.below && serial.on && serial.above);
}

void TestGLPickBulk::clearInParallelEmptiesTree()
{
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    SGLPickNode tree;
    tree.SetBounds(kMin, kMax);
    tree.InsertInOrder(MakeItems(90000, 13, 1));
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
    tree.InsertInOrder(MakeItems(3000, 17, 1));
    const QString difference = PickTreeCompare::Difference(&fresh, &tree);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestGLPickBulk)
#include "tst_glpickbulk.moc"
