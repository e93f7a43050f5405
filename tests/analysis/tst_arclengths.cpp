// The running length along sample points, restarting where the key changes.

#include "analysis/filters/arclengths.h"

#include <QtTest>

// A table-driven test of one free function: each row gives points, keys and the expected running
// lengths.
class TestArcLengths : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
};

void TestArcLengths::lengths_data()
{
    QTest::addColumn<QVector<DVector3D>>("points");
    QTest::addColumn<QVector<qint64>>("keys");
    QTest::addColumn<QVector<double>>("lengths");

    // The steps are 5 (a 3-4-5 triangle) and 12, so one line runs 0, 5, 5 + 12 = 17.
    const QVector<DVector3D> three{DVector3D(0, 0, 0), DVector3D(3, 4, 0), DVector3D(3, 4, 12)};
    QTest::newRow("one line") << three << QVector<qint64>() << QVector<double>{0, 5, 17};
    QTest::newRow("a new key starts again") << three << QVector<qint64>{1, 1, 2} << QVector<double>{0, 5, 0};
    QTest::newRow("every key new") << three << QVector<qint64>{1, 2, 3} << QVector<double>{0, 0, 0};
    // The third point restarts at 0 although key 1 was seen before; the fourth, one unit on, gives
    // 1. A key's earlier length is not resumed.
    QTest::newRow("a key that comes back starts again")
        << (three + QVector<DVector3D>{DVector3D(3, 4, 13)}) << QVector<qint64>{1, 2, 1, 1}
        << QVector<double>{0, 0, 0, 1};
    // An empty key list means one line, but a non-empty list of the wrong size gives an empty
    // result.
    QTest::newRow("fewer keys than points") << three << QVector<qint64>{1, 1} << QVector<double>();
    QTest::newRow("more keys than points") << three << QVector<qint64>{1, 1, 1, 1} << QVector<double>();
    QTest::newRow("no points") << QVector<DVector3D>() << QVector<qint64>() << QVector<double>();
    QTest::newRow("one point") << QVector<DVector3D>{DVector3D(7, 8, 9)} << QVector<qint64>{4}
                               << QVector<double>{0};
    QTest::newRow("standing still") << QVector<DVector3D>{DVector3D(1, 1, 1), DVector3D(1, 1, 1)}
                                    << QVector<qint64>() << QVector<double>{0, 0};
}

void TestArcLengths::lengths()
{
    QFETCH(QVector<DVector3D>, points);
    QFETCH(QVector<qint64>, keys);
    QFETCH(QVector<double>, lengths);
    // The distances are whole numbers, so the sums are exact and need no tolerance.
    QCOMPARE(ComputeArcLengths(points, keys), lengths);
}

QTEST_GUILESS_MAIN(TestArcLengths)
#include "tst_arclengths.moc"
