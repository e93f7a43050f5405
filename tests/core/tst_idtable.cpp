// The id table of the memory and solution managers: it must answer exactly
// as an ordered map would, through removals, sweeps and ids out of order.

#include "core/services/idtable.h"

#include <QtTest>

#include <map>
#include <random>

namespace
{
using Reference = std::map<qint64, int>;

// The table's entries in the order it walks them.
std::vector<std::pair<qint64, int>> Walk(const TIdTable<int> &table)
{
    std::vector<std::pair<qint64, int>> entries;
    table.ForEach([&entries](qint64 id, int value) { entries.emplace_back(id, value); });
    return entries;
}

bool SameAs(const TIdTable<int> &table, const Reference &reference)
{
    return Walk(table) == std::vector<std::pair<qint64, int>>(reference.begin(), reference.end()) &&
           table.Size() == qint64(reference.size());
}
} // namespace

class TestIdTable : public QObject
{
    Q_OBJECT

private slots:
    void answersAsAnOrderedMap_data();
    void answersAsAnOrderedMap();
    void removedIdsStayGone();
};

void TestIdTable::answersAsAnOrderedMap_data()
{
    QTest::addColumn<int>("increasingShare");
    QTest::addColumn<int>("eraseShare");
    // Registrations come in increasing order; a few ids are put back in
    // their place, and removals in any order sweep the table now and then.
    QTest::newRow("increasing, few removals") << 100 << 20;
    QTest::newRow("increasing, many removals") << 100 << 60;
    QTest::newRow("some ids out of order") << 80 << 45;
}

void TestIdTable::answersAsAnOrderedMap()
{
    QFETCH(int, increasingShare);
    QFETCH(int, eraseShare);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> percent(0, 99);
    TIdTable<int> table;
    Reference reference;
    qint64 nextId = 1;
    for (int step = 0; step < 4000; ++step) {
        if (percent(random) < eraseShare && !reference.empty()) {
            // Present or not: a third of the removals name an id never given.
            const qint64 id = std::uniform_int_distribution<qint64>(1, nextId + 5)(random);
            QCOMPARE(table.Erase(id), reference.erase(id) == 1);
        } else {
            const qint64 id =
                percent(random) < increasingShare ? nextId++ : std::uniform_int_distribution<qint64>(1, nextId)(random);
            nextId = std::max(nextId, id + 1);
            table.Insert(id, step);
            reference[id] = step;
        }
        const qint64 probe = std::uniform_int_distribution<qint64>(-3, nextId + 3)(random);
        const auto expected = reference.find(probe);
        const int *found = table.Find(probe);
        QCOMPARE(found != nullptr, expected != reference.end());
        if (found)
            QCOMPARE(*found, expected->second);
    }
    QVERIFY(SameAs(table, reference));
}

void TestIdTable::removedIdsStayGone()
{
    TIdTable<int> table;
    for (qint64 id = 1; id <= 10; ++id)
        table.Insert(id, int(10 * id));
    // Three removals leave the rest in place without a sweep.
    QVERIFY(table.Erase(4));
    QVERIFY(table.Erase(1));
    QVERIFY(table.Erase(10));
    QVERIFY(!table.Erase(4));
    for (const qint64 id : {qint64(4), qint64(-4), qint64(1), qint64(-1), qint64(10), qint64(-10), qint64(0)})
        QVERIFY2(!table.Find(id), qPrintable(QString::number(id)));
    QCOMPARE(*table.Find(5), 50);
    QCOMPARE(table.Size(), qint64(7));
    // A removed id given again is live again, with the new value.
    table.Insert(4, 41);
    QCOMPARE(*table.Find(4), 41);
    Reference reference{{2, 20}, {3, 30}, {4, 41}, {5, 50}, {6, 60}, {7, 70}, {8, 80}, {9, 90}};
    QVERIFY(SameAs(table, reference));
    // Removing everything leaves an empty table that takes new ids.
    for (qint64 id = 1; id <= 10; ++id)
        table.Erase(id);
    QVERIFY(table.IsEmpty());
    table.Insert(11, 110);
    QCOMPARE(Walk(table), (std::vector<std::pair<qint64, int>>{{11, 110}}));
}

QTEST_APPLESS_MAIN(TestIdTable)
#include "tst_idtable.moc"
