// A Dorva log item: its table follows the file as a whole or not at all,
// and its selectables (shared by every log item) reach each viewer once.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "modules/dorva/dorvalogitem.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace UnsFixture;

// Two different ids, so that the selectables of one viewer can be told from those of the other.
const qint64 kLogViewer = 71;
const qint64 kOtherLogViewer = 72;

// Builds a log with two columns under a header framed by dashed lines. Row i holds i and i * 0.5,
// so the last row of LogTable(5) reads 5 and 2.5.
QByteArray LogTable(int rows)
{
    QByteArray text = "# ------  --------\n# iter    cfl\n# ------  --------\n";
    for (int i = 1; i <= rows; ++i)
        text += "  " + QByteArray::number(i) + "       " + QByteArray::number(i * 0.5) + "\n";
    return text;
}

} // namespace

class TestDorvaLogItem : public QObject
{
    Q_OBJECT

private slots:
    // The column queries must answer before any file was read: there is no column yet, so even
    // index 0 is not numeric.
    void newItemIsEmpty()
    {
        const CDorvaLogItem item;
        QVERIFY(item.IsLogItem());
        QCOMPARE(item.GetKind(), qint64(1));
        QCOMPARE(item.GetSelectableType(), qint64(32));
        QVERIFY(item.GetLogColumnNames().isEmpty());
        QCOMPARE(item.GetLogRowCount(), 0);
        QVERIFY(item.GetLogColumnValues().isEmpty());
        QVERIFY(!item.IsLogColumnNumeric(0));
    }

    void tableFollowsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        CDorvaLogItem item;
        item.SetString(QStringLiteral("FileName"), path, QString());
        // The name is set but nothing has been written under it, so the read has to report
        // failure.
        QVERIFY(!item.ReadLogFile());
        QVERIFY(WriteBytes(path, LogTable(2)));
        QVERIFY(item.ReadLogFile());
        QCOMPARE(item.GetLogRowCount(), 2);
        // The second read replaces the table: 5 rows are expected, not 2 + 5 = 7.
        QVERIFY(WriteBytes(path, LogTable(5)));
        QVERIFY(item.ReadLogFile());
        QCOMPARE(item.GetLogRowCount(), 5);
        QCOMPARE(item.GetLogColumnValues().size(), 5);
        QCOMPARE(item.GetLogRows().last(), (QStringList{"5", "2.5"}));
        // A failed read must leave the last good table whole, so names, row count and values are
        // all checked again once the file is gone.
        QVERIFY(QFile::remove(path));
        QVERIFY(!item.ReadLogFile());
        QCOMPARE(item.GetLogRowCount(), 5);
        QCOMPARE(item.GetLogColumnNames(), (QStringList{"iter", "cfl"}));
        QCOMPARE(item.GetLogColumnValues().last(), (QVector<double>{5, 2.5}));
    }

    // The table has two columns, so 0 and 1 are its valid indexes; -1 and 2 are the nearest ones
    // outside and must give false, not fail.
    void columnFlags_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("before the first") << -1 << false;
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << 1 << true;
        QTest::newRow("at the count") << 2 << false;
    }
    void columnFlags()
    {
        QFETCH(int, column);
        QFETCH(bool, numeric);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        QVERIFY(WriteBytes(path, LogTable(1)));
        CDorvaLogItem item;
        item.SetString(QStringLiteral("FileName"), path, QString());
        QVERIFY(item.ReadLogFile());
        QCOMPARE(item.IsLogColumnNumeric(column), numeric);
    }

    // Viewer -1 reaches each viewer of the simulation; asking again keeps
    // the one selectable per viewer, still main and analysable by the
    // tabular data filter.
    void selectablesInEveryViewer()
    {
        // Declared before the shown simulation, so it is destroyed after it.
        CEnvironment environment;
        auto *simulation = new CTestDorvaSimulation;
        CShown shown(simulation, {kLogViewer, kOtherLogViewer});
        const qint64 id = simulation->AddLogItem(QStringLiteral("convergence"), QString());
        CItem *item = simulation->GetItem(id, -1);
        QVERIFY(item);
        QHash<qint64, ISelectable *> first;
        // No CreateSelectables call precedes this: adding the item must already have made a
        // selectable for each viewer. The pointers are kept to compare with later.
        for (qint64 viewer : {kLogViewer, kOtherLogViewer}) {
            first.insert(viewer, item->GetSelectable(viewer));
            QVERIFY(first[viewer]);
        }
        QVERIFY(first[kLogViewer] != first[kOtherLogViewer]);
        // Asks again, once for all viewers and once for a single one; neither call may add or
        // replace a selectable.
        item->CreateSelectables(-1);
        item->CreateSelectables(kLogViewer);
        for (qint64 viewer : {kLogViewer, kOtherLogViewer}) {
            const QList<ISelectable *> all =
                environment.host.GetSelectablesOfSubItem(viewer, shown.SimulationId(), id, -1);
            QCOMPARE(all.size(), 1);
            ISelectable *s = all.first();
            // The same pointer as before shows that the selectable was kept, which a count of one
            // alone would not: it could have been deleted and made anew.
            QCOMPARE(s, first[viewer]);
            QVERIFY(s->IsMainSelectable());
            QCOMPARE(s->GetMask(), qint64(32));
            QCOMPARE(s->GetAnalyzeDataFilterList(), QVector<qint64>{6});
        }
    }
};

QTEST_MAIN(TestDorvaLogItem)
#include "tst_dorvalogitem.moc"
