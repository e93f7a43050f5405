// Numbered entries of a solver record: counts and ids by position in
// sub-record order, and new ids that follow the last entry's.

#include "modules/solverfiles/model/recordentries.h"

#include "core/datapack.h"

#include <QtTest>

class TestRecordEntries : public QObject
{
    Q_OBJECT

private slots:
    void firstEntryOfAGroup_data();
    void firstEntryOfAGroup();
    void idsFollowTheLastEntryNotTheLargest();
    void positionsOutsideTheGroup_data();
    void positionsOutsideTheGroup();
    void entriesSurviveTheRecordBytes();
};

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
    QCOMPARE(GetEntryCount(record, group), Q_INT64_C(0));
    QCOMPARE(AddEntry(record, group), Q_INT64_C(0));
    QCOMPARE(GetEntryCount(record, group), Q_INT64_C(1));
    QCOMPARE(GetEntryId(record, group, 0), Q_INT64_C(0));
    QCOMPARE(record.GetString(group + QStringLiteral(".0.Junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(AddEntry(record, group), Q_INT64_C(1));
    QCOMPARE(GetEntryId(record, group, 1), Q_INT64_C(1));
    QCOMPARE(EntryKey(group, 1, QStringLiteral("Name")), group + QStringLiteral(".1.Name"));
}

void TestRecordEntries::idsFollowTheLastEntryNotTheLargest()
{
    CDataPack record;
    // Entries as a loaded record may hold them: ids out of numeric order,
    // beside a sub-record that is no entry.
    record.SetString("Log.7.Junk", "Junk", QString());
    record.SetString("Log.notes.Text", "kept", QString());
    record.SetString("Log.2.Junk", "Junk", QString());
    QCOMPARE(GetEntryCount(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 0), Q_INT64_C(7));
    QCOMPARE(GetEntryId(record, "Log", 1), Q_INT64_C(2));
    QCOMPARE(GetEntryPosition(record, "Log", 2), Q_INT64_C(1));
    QCOMPARE(GetEntryPosition(record, "Log", 5), Q_INT64_C(-1));

    QCOMPARE(AddEntry(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 2), Q_INT64_C(3));
    QCOMPARE(record.GetSubPackNames("Log"), QStringList({"7", "notes", "2", "3"}));

    // Removing the last entry lets its id be handed out again.
    record.RemoveSubPack("Log.3");
    QCOMPARE(AddEntry(record, "Log"), Q_INT64_C(2));
    QCOMPARE(GetEntryId(record, "Log", 2), Q_INT64_C(3));
}

void TestRecordEntries::positionsOutsideTheGroup_data()
{
    QTest::addColumn<qint64>("position");
    QTest::newRow("negative") << Q_INT64_C(-1);
    QTest::newRow("count") << Q_INT64_C(2);
    QTest::newRow("far beyond") << (Q_INT64_C(1) << 40);
}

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
    for (int i = 0; i < 12; ++i)
        AddEntry(record, "Output");
    record.RemoveSubPack("Output.4");
    CDataPack loaded;
    QVERIFY(loaded.Load(record.Save(), 1.0));
    QCOMPARE(GetEntryCount(loaded, "Output"), Q_INT64_C(11));
    QCOMPARE(GetEntryId(loaded, "Output", 4), Q_INT64_C(5));
    QCOMPARE(AddEntry(loaded, "Output"), Q_INT64_C(11));
    QCOMPARE(GetEntryId(loaded, "Output", 11), Q_INT64_C(12));
}

QTEST_GUILESS_MAIN(TestRecordEntries)
#include "tst_recordentries.moc"
