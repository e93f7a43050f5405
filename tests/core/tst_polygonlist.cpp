/*
 * Checks a list of polygons kept in flat form: one array of indices and one of offsets, where
 * polygon p spans from offset p to offset p + 1. Lists are built by appending, from nested
 * vectors, or by writing into reserved room and committing it. The tests then read them back
 * through both the nested and the flat access. They also pin down what happens to memory and
 * content on clearing, copying, moving and truncating.
 */
#include "core/polygonlist.h"

#include <QtTest>

// Makes the nested vector known to Qt's metatype system, which addColumn and QFETCH rely on.
Q_DECLARE_METATYPE(QVector<QVector<qint64>>)

class TestPolygonList : public QObject
{
    Q_OBJECT

private slots:
    void listsRoundTrip_data();
    void listsRoundTrip();
    void clearKeepsMemory();
    void bulkFillAfterHeldPolygons();
    void copiesAreIndependent();
    void truncateKeepsTheFirst();
};

void TestPolygonList::listsRoundTrip_data()
{
    QTest::addColumn<QVector<QVector<qint64>>>("lists");
    QTest::newRow("none") << QVector<QVector<qint64>>();
    QTest::newRow("one triangle") << QVector<QVector<qint64>>{{4, 5, 6}};
    QTest::newRow("mixed sizes") << QVector<QVector<qint64>>{{0, 1, 2}, {3, 4, 5, 6, 7, 8}, {9}, {10, 11}};
    // An empty polygon repeats the offset before it: this row gives 0, 0, 3, 3, 3, 7.
    QTest::newRow("empty polygons between") << QVector<QVector<qint64>>{{}, {1, 2, 3}, {}, {}, {7, 7, 7, 7}};
    // Indices are kept as given: 2^40 shows that they are not cut to 32 bits, and -1 that they are
    // not range-checked.
    QTest::newRow("large indices") << QVector<QVector<qint64>>{{qint64(1) << 40, -1, 0}};
}

// Offsets count from 0 to the total, one more than polygons; each polygon
// reads back as it went in, through the lists and through the flat form.
void TestPolygonList::listsRoundTrip()
{
    QFETCH(QVector<QVector<qint64>>, lists);
    const CPolygonList list = CPolygonList::FromLists(lists);
    QCOMPARE(list.ToLists(), lists);
    QCOMPARE(list.Count(), qint64(lists.size()));
    QCOMPARE(list.IsEmpty(), lists.isEmpty());
    // Holds for the list without polygons too: the leading 0 must be readable there.
    QCOMPARE(list.Offsets()[0], qint64(0));
    qint64 total = 0;
    for (int p = 0; p < lists.size(); ++p) {
        QCOMPARE(list.Size(p), qint64(lists[p].size()));
        QCOMPARE(list.Polygon(p), lists[p]);
        for (int i = 0; i < lists[p].size(); ++i) {
            QCOMPARE(list.At(p, i), lists[p][i]);
            QCOMPARE(list.Begin(p)[i], lists[p][i]);
        }
        total += lists[p].size();
        QCOMPARE(list.Offsets()[p + 1], total);
    }
    QCOMPARE(list.IndexCount(), total);
    QVERIFY(list == CPolygonList::FromLists(lists));
}

// Refilling after a clear stays in the memory the largest fill took.
void TestPolygonList::clearKeepsMemory()
{
    CPolygonList list;
    // The largest fill: 1250 polygons with 5000 indices. The later rounds take 1250 polygons but
    // only 3250 indices, so they fit in what is already there.
    for (qint64 p = 0; p < 1250; ++p)
        list.Append({p, p + 1, p + 2, p + 3});
    const qint64 indexCapacity = list.IndexCapacity();
    const qint64 polygonCapacity = list.PolygonCapacity();
    const qint64 *indices = list.Indices();
    QVERIFY(indexCapacity >= 5000 && polygonCapacity >= 1250);

    for (int round = 0; round < 5; ++round) {
        list.Clear();
        QVERIFY(list.IsEmpty());
        QCOMPARE(list.IndexCount(), qint64(0));
        for (qint64 p = 0; p < 1000; ++p)
            list.Append({p, -p, 2 * p});
        for (qint64 p = 0; p < 250; ++p)
            list.Append({p});
        QCOMPARE(list.Count(), qint64(1250));
        QCOMPARE(list.IndexCount(), qint64(3250));
        QCOMPARE(list.Polygon(999), (QVector<qint64>{999, -999, 1998}));
        QCOMPARE(list.Polygon(1249), (QVector<qint64>{249}));
    }
    QCOMPARE(list.IndexCapacity(), indexCapacity);
    QCOMPARE(list.PolygonCapacity(), polygonCapacity);
    // The same address as before the rounds: neither clearing nor refilling moved the indices.
    QCOMPARE(list.Indices(), indices);
}

// Room made for a bulk fill follows what the list already holds and counts
// only once committed.
void TestPolygonList::bulkFillAfterHeldPolygons()
{
    CPolygonList list;
    list.Append({9, 8});
    // Reserve may move the arrays, so it comes before the write pointers are taken.
    list.Reserve(3, 7);
    QCOMPARE(list.Count(), qint64(1)); // nothing published before the commit
    qint64 *indices = list.IndexData() + list.IndexCount();
    // One polygon is held, so offsets 0 and 1 are in use and the first free one is at Count() + 1.
    qint64 *ends = list.OffsetData() + list.Count() + 1;
    const qint64 fill[7] = {0, 1, 2, 3, 4, 5, 6};
    std::copy(fill, fill + 7, indices);
    // Ends count from the start of the whole list, not of the new part: two held indices plus
    // three make 5. The second polygon ends at 5 as well and is therefore empty.
    ends[0] = 2 + 3;
    ends[1] = 2 + 3;
    ends[2] = 2 + 7;
    list.Commit(3);
    QCOMPARE(list.ToLists(), (QVector<QVector<qint64>>{{9, 8}, {0, 1, 2}, {}, {3, 4, 5, 6}}));
}

void TestPolygonList::copiesAreIndependent()
{
    CPolygonList list = CPolygonList::FromLists({{1, 2, 3}, {4, 5}});
    CPolygonList copy(list);
    CPolygonList assigned;
    // Gives the target longer content of its own, which the assignment must replace without
    // leaving a trace.
    assigned.Append({7, 7, 7, 7, 7, 7, 7, 7});
    assigned = list;
    // Clearing and refilling the source would write over the copies if they shared its memory.
    list.Clear();
    list.Append({0});
    const QVector<QVector<qint64>> expected{{1, 2, 3}, {4, 5}};
    QCOMPARE(copy.ToLists(), expected);
    QCOMPARE(assigned.ToLists(), expected);
    QVERIFY(copy == assigned);
    QVERIFY(copy != list);

    CPolygonList moved(std::move(copy));
    QCOMPARE(moved.ToLists(), expected);
    // A moved-from list is promised to be empty and usable, which the append below relies on.
    QVERIFY(copy.IsEmpty());
    copy.Append({3});
    QCOMPARE(copy.ToLists(), (QVector<QVector<qint64>>{{3}}));
}

void TestPolygonList::truncateKeepsTheFirst()
{
    CPolygonList list = CPolygonList::FromLists({{1, 2, 3}, {4, 5}, {6}});
    // Asking for more polygons than there are changes nothing.
    list.Truncate(5);
    QCOMPARE(list.Count(), qint64(3));
    // The indices of the dropped polygons go too, so the next append starts right behind the third
    // index.
    list.Truncate(1);
    QCOMPARE(list.ToLists(), (QVector<QVector<qint64>>{{1, 2, 3}}));
    QCOMPARE(list.IndexCount(), qint64(3));
    list.Append({8, 9});
    QCOMPARE(list.ToLists(), (QVector<QVector<qint64>>{{1, 2, 3}, {8, 9}}));
}

QTEST_GUILESS_MAIN(TestPolygonList)
#include "tst_polygonlist.moc"
