// A convergence history shown as a log item: its cell texts, and reading it
// again from a file that the solver may have rewritten since.

#include "../../grid/cgnsfixtures.h"
#include "grid/gridio/cgnsmetadata.h"
#include "modules/cgns/cgnsconvergenceitem.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// A base history with one array per column, and a zone history with "Zone".
void WriteHistories(const QString &path, const QVector<double> &baseValues, bool withZone)
{
    // The base history goes in before the zone history, and the tests count on that order:
    // HistoryIndex 0 reads the RSD array of the base, index 1 the CL array of the zone. With
    // withZone false the file holds a single history, so index 1 then lies past the end.
    CgnsFixture::CHdfCgnsWriter writer(path, 4.1f);
    const QByteArray base = writer.Base("Base", 3, 3);
    const QByteArray global = writer.Empty(base, "GlobalConvergenceHistory", "ConvergenceHistory_t");
    // One array entry becomes one table row. No iteration array is written; the numbers 1, 2, 3 in
    // the first column of the expected texts come from the item's own count of rows.
    writer.Real8(global, "RSD", "DataArray_t", {qint64(baseValues.size())},
                 std::vector<double>(baseValues.begin(), baseValues.end()));
    if (withZone) {
        const QByteArray zone = writer.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
        const QByteArray history = writer.Empty(zone, "ZoneConvergenceHistory", "ConvergenceHistory_t");
        writer.Real8(history, "CL", "DataArray_t", {2}, {0.25, 0.5});
    }
}

SCgnsConvergenceHistory TwoRowHistory()
{
    SCgnsConvergenceHistory history;
    history.kind = QStringLiteral("GlobalConvergenceHistory");
    history.columnNames = QStringList{"Iteration", "RSD", "CL"};
    history.columnShown = QVector<bool>{true, true, false};
    // A row holds one value per column, the hidden CL column included. The NaN marks a cell
    // without a value, so that rowTexts can show it becomes an empty text.
    history.rows = {{1, 0.5, std::numeric_limits<double>::quiet_NaN()}, {2, 1.25e-7, 3}};
    return history;
}

} // namespace

// rowTexts and columnFlags work on a history handed over with SetHistory and touch no file.
// loadHistory and rerunWithFewerHistories write a CGNS file into a temporary directory and let
// LoadHistory find its table through the FileName and HistoryIndex stored in the item.
class TestCgnsConvergenceItem : public QObject
{
    Q_OBJECT

private slots:
    void construction_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("selectableType");
        QTest::newRow("structured") << qint64(1000) << qint64(256);
        QTest::newRow("unstructured") << qint64(1001) << qint64(32);
    }
    void construction()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, selectableType);
        const CCgnsConvergenceItem item(kind, selectableType);
        QCOMPARE(item.GetKind(), kind);
        QCOMPARE(item.GetSelectableType(), selectableType);
        QVERIFY(item.IsLogItem());
        QVERIFY(item.GetLogColumnNames().isEmpty());
        QCOMPARE(item.GetLogRowCount(), 0);
        // Column 0 is already out of range in an item without a history, and the answer has to be
        // false rather than a read past the empty column list.
        QVERIFY(!item.IsLogColumnNumeric(0));
        QVERIFY(item.GetLogFileName().isEmpty());
    }

    void rowTexts()
    {
        CCgnsConvergenceItem item(1000, 256);
        item.SetHistory(TwoRowHistory());
        QCOMPARE(item.GetLogRowCount(), 2);
        QCOMPARE(item.GetLogColumnNames(), (QStringList{"Iteration", "RSD", "CL"}));
        const QList<QStringList> texts = item.GetLogRows();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], (QStringList{"1", "0.5", ""}));
        QCOMPARE(texts[1], (QStringList{"2", "1.25e-07", "3"}));
        // The index picks a row here, not a column: entry 1 is the second row with its three
        // values as numbers. Row 0 is not compared this way, because its NaN is unequal to itself
        // and the comparison would fail.
        QCOMPARE(item.GetLogColumnValues()[1], (QVector<double>{2, 1.25e-7, 3}));
    }

    void columnFlags_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("before the first") << -1 << false;
        QTest::newRow("first") << 0 << true;
        // Column 2 holds the number 3 in its second row, yet it counts as not numeric because its
        // columnShown flag is false.
        QTest::newRow("hidden") << 2 << false;
        QTest::newRow("at the count") << 3 << false;
    }
    void columnFlags()
    {
        QFETCH(int, column);
        QFETCH(bool, numeric);
        CCgnsConvergenceItem item(1001, 32);
        item.SetHistory(TwoRowHistory());
        QCOMPARE(item.IsLogColumnNumeric(column), numeric);
    }

    void loadHistory_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("firstRow");
        QTest::newRow("base history") << true << qint64(0) << true << QStringList{"1", "0.1"};
        QTest::newRow("zone history") << true << qint64(1) << true << QStringList{"1", "0.25"};
        QTest::newRow("index unset") << true << CCgnsConvergenceItem::kNoHistoryIndex << false << QStringList();
        QTest::newRow("index past the histories") << true << qint64(2) << false << QStringList();
        QTest::newRow("negative index") << true << qint64(-1) << false << QStringList();
        QTest::newRow("no file name") << false << qint64(0) << false << QStringList();
    }
    void loadHistory()
    {
        QFETCH(bool, withFile);
        QFETCH(qint64, index);
        QFETCH(bool, loaded);
        QFETCH(QStringList, firstRow);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.cgns"));
        // The file is written for each row, also for the one without a file name, so the failure
        // there comes from the unset FileName and not from a missing file.
        WriteHistories(path, {0.1, 0.01, 0.001}, true);
        CCgnsConvergenceItem item(1000, 256);
        if (withFile)
            item.SetString(QStringLiteral("FileName"), path, QString());
        if (index != CCgnsConvergenceItem::kNoHistoryIndex)
            item.SetInt64(QStringLiteral("HistoryIndex"), index, CCgnsConvergenceItem::kNoHistoryIndex);
        QCOMPARE(item.LoadHistory(), loaded);
        // value(0) gives an empty list when there are no rows, so the failing cases compare with
        // an empty firstRow instead of indexing into nothing.
        QCOMPARE(item.GetLogRows().value(0), firstRow);
    }

    // A rerun leaves fewer histories: the item whose index is gone keeps its
    // table; the one still there follows the file.
    void rerunWithFewerHistories()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.cgns"));
        WriteHistories(path, {0.1, 0.01}, true);
        CCgnsConvergenceItem base(1001, 32);
        CCgnsConvergenceItem zone(1001, 32);
        for (CCgnsConvergenceItem *item : {&base, &zone})
            item->SetString(QStringLiteral("FileName"), path, QString());
        base.SetInt64(QStringLiteral("HistoryIndex"), 0, CCgnsConvergenceItem::kNoHistoryIndex);
        zone.SetInt64(QStringLiteral("HistoryIndex"), 1, CCgnsConvergenceItem::kNoHistoryIndex);
        QVERIFY(base.LoadHistory());
        QVERIFY(zone.LoadHistory());

        QVERIFY(QFile::remove(path));
        WriteHistories(path, {0.2, 0.02, 0.002}, false);
        QFile file(path);
        // setFileTime works on an open file, and ReadWrite opens it without truncating what was
        // just written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A distinct stamp even where the rewrite falls in the same millisecond.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(!zone.LoadHistory());
        QCOMPARE(zone.GetLogRows(), (QList<QStringList>{{"1", "0.25"}, {"2", "0.5"}}));
        QVERIFY(base.LoadHistory());
        QCOMPARE(base.GetLogRowCount(), 3);
        QCOMPARE(base.GetLogRows().last(), (QStringList{"3", "0.002"}));
    }
};

QTEST_GUILESS_MAIN(TestCgnsConvergenceItem)
#include "tst_cgnsconvergenceitem.moc"
