// Numbered entries of a solver record: counts and ids by position in
// sub-record order, and new ids that follow the largest entry's.

#include "modules/solverfiles/model/recordentries.h"

#include "core/datapack.h"

#include <QtTest>

#include <limits>

// Entries are sub-records whose names are integers. The tests keep two numbers apart: an entry's
// position, counted in stored order and returned by AddEntry, and its id, which is part of its
// key. Every test fills a CDataPack of its own, so none depends on another.
class TestRecordEntries : public QObject
{
    Q_OBJECT

private slots:
    void firstEntryOfAGroup_data();
    void firstEntryOfAGroup();
    void idsFollowTheLargestEntry();
    void newIdNeverNamesAnEntry_data();
    void newIdNeverNamesAnEntry();
    void entriesEndAtTheLargestId();
    void positionsOutsideTheGroup_data();
    void positionsOutsideTheGroup();
    void entriesSurviveTheRecordBytes();
};

// The nested row checks that a group several levels deep can be started in an empty record, where
// none of its parents exist yet.
void TestRecordEntries::firstEntryOfAGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("top level") << QStringLiteral("Log");
    QTest::newRow("nested") << QStringLiteral("Output.3.Data");
}

void TestRecordEntries::firstEntryOfAGroup()
{
    QFETCH(QString, group);
    CDataPack record;
    // A group that does not exist counts as empty.
    QCOMPARE(GetEntryCount(record, group), Q_INT64_C(0));
    QCOMPARE(AddEntry(record, group), Q_INT64_C(0));
    QCOMPARE(GetEntryCount(record, group), Q_INT64_C(1));
    QCOMPARE(GetEntryId(record, group, 0), Q_INT64_C(0));
    // A new entry holds the string "Junk" under the key Junk.
    QCOMPARE(record.GetString(group + QStringLiteral(".0.Junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(AddEntry(record, group), Q_INT64_C(1));
    QCOMPARE(GetEntryId(record, group, 1), Q_INT64_C(1));
    QCOMPARE(EntryKey(group, 1, QStringLiteral("Name")), group + QStringLiteral(".1.Name"));
}

void TestRecordEntries::idsFollowTheLargestEntry()
{
    CDataPack record;
    // Entries as a loaded record may hold them: ids out of numeric order,
    // beside a sub-record that is no entry.
    record.SetString("Log.7.Junk", "Junk", QString());
    record.SetString("Log.notes.Text", "kept", QString());
    record.SetString("Log.2.Junk", "Junk", QString());
    // Three sub-records exist, but "notes" is not a number and is passed over in both count and
    // positions: 7 is at 0 and 2 at 1.
    QCOMPARE(GetEntryCount(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 0), Q_INT64_C(7));
    QCOMPARE(GetEntryId(record, "Log", 1), Q_INT64_C(2));
    QCOMPARE(GetEntryPosition(record, "Log", 2), Q_INT64_C(1));
    QCOMPARE(GetEntryPosition(record, "Log", 5), Q_INT64_C(-1));

    // The result is the new entry's position, 2; its id is the largest existing one plus one, 7 +
    // 1 = 8, although 2 was stored last.
    QCOMPARE(AddEntry(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 2), Q_INT64_C(8));
    QCOMPARE(record.GetSubPackNames("Log"), QStringList({"7", "notes", "2", "8"}));

    // Removing the largest entry lets its id be handed out again.
    record.RemoveSubPack("Log.8");
    QCOMPARE(AddEntry(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 2), Q_INT64_C(8));
}

// Whatever order a record holds its ids in, a new entry overwrites none:
// every entry keeps its name, and the new one is empty but for "Junk".
void TestRecordEntries::newIdNeverNamesAnEntry_data()
{
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<qint64>("newId");
    QTest::newRow("in order") << QVector<qint64>{0, 1, 2} << Q_INT64_C(3);
    QTest::newRow("last smaller than the first") << QVector<qint64>{2, 0, 1} << Q_INT64_C(3);
    QTest::newRow("gap") << QVector<qint64>{0, 5, 3} << Q_INT64_C(6);
    // Negative ids count as entries but do not lower the start: the new id is 0, not -4 + 1 = -3.
    QTest::newRow("negative id only") << QVector<qint64>{-4} << Q_INT64_C(0);
    QTest::newRow("negative id last") << QVector<qint64>{1, -4} << Q_INT64_C(2);
}

void TestRecordEntries::newIdNeverNamesAnEntry()
{
    QFETCH(QVector<qint64>, ids);
    QFETCH(qint64, newId);
    CDataPack record;
    for (qint64 id : ids) {
        record.SetString(EntryKey("Output", id, "Junk"), "Junk", QString());
        // Each entry is named after its own id, so an overwritten or mixed-up one would show in
        // the checks below.
        record.SetString(EntryKey("Output", id, "Name"), QString::number(id), QString());
    }
    const qint64 position = AddEntry(record, "Output");
    QCOMPARE(GetEntryId(record, "Output", position), newId);
    QCOMPARE(GetEntryCount(record, "Output"), qint64(ids.size() + 1));
    for (qint64 id : ids)
        QCOMPARE(record.GetString(EntryKey("Output", id, "Name"), QString()), QString::number(id));
    QVERIFY(record.GetString(EntryKey("Output", newId, "Name"), QString()).isEmpty());
}

// No id can follow the largest qint64, so AddEntry returns -1 and leaves the record as it was,
// without falling back to the free ids below.
void TestRecordEntries::entriesEndAtTheLargestId()
{
    CDataPack record;
    record.SetString(EntryKey("Log", std::numeric_limits<qint64>::max(), "Junk"), "Junk", QString());
    QCOMPARE(AddEntry(record, "Log"), Q_INT64_C(-1));
    QCOMPARE(GetEntryCount(record, "Log"), Q_INT64_C(1));
}

void TestRecordEntries::positionsOutsideTheGroup_data()
{
    QTest::addColumn<qint64>("position");
    QTest::newRow("negative") << Q_INT64_C(-1);
    QTest::newRow("count") << Q_INT64_C(2);
    // The low 32 bits of this value are all zero, so a position cut down to 32 bits would wrongly
    // find entry 0.
    QTest::newRow("far beyond") << (Q_INT64_C(1) << 40);
}

// Two entries occupy positions 0 and 1; anything else gives -1, and so does position 0 of a group
// that does not exist.
void TestRecordEntries::positionsOutsideTheGroup()
{
    QFETCH(qint64, position);
    CDataPack record;
    AddEntry(record, "Output");
    AddEntry(record, "Output");
    QCOMPARE(GetEntryId(record, "Output", position), Q_INT64_C(-1));
    QCOMPARE(GetEntryId(record, "Absent", 0), Q_INT64_C(-1));
}

void TestRecordEntries::entriesSurviveTheRecordBytes()
{
    CDataPack record;
    // Twelve entries bring in the two-digit ids 10 and 11, which sorting names as text would put
    // before 2.
    for (int i = 0; i < 12; ++i)
        AddEntry(record, "Output");
    record.RemoveSubPack("Output.4");
    CDataPack loaded;
    QVERIFY(loaded.Load(record.Save(), 1.0));
    QCOMPARE(GetEntryCount(loaded, "Output"), Q_INT64_C(11));
    // With 4 removed, position 4 holds id 5. This also shows that loading kept the order, since
    // text order would have put id 2 there.
    QCOMPARE(GetEntryId(loaded, "Output", 4), Q_INT64_C(5));
    // The eleven remaining entries fill positions 0 to 10, so the new one is at 11, and its id is
    // 11 + 1 = 12; the gap at 4 stays open.
    QCOMPARE(AddEntry(loaded, "Output"), Q_INT64_C(11));
    QCOMPARE(GetEntryId(loaded, "Output", 11), Q_INT64_C(12));
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestRecordEntries)
#include "tst_recordentries.moc"
