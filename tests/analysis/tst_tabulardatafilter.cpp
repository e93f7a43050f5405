// The tabular filter over a log item's table: its columns, values and texts
// with missing cells, the remaining samples, the range filters kept by column
// name across a save and a reload, what a load resets, and what it answers
// once the item is gone.

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/tabulardatafilter.h"
#include "bytelayout.h"
#include "datafilterdoubles.h"
#include "frame/selectablemanager.h"
#include "logitemdoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// The filters of this test are made from these two ids. One test uses kLogItem + 1 as an item id
// the simulation lacks, so a log added under that number would break it.
const qint64 kTableViewer = 6;
const qint64 kLogItem = 4;

// QString::number keeps six significant digits, so doubles that differ only beyond that compare
// equal here.
QStringList Texts(const QVector<double> &values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value);
    return texts;
}
} // namespace

// QtTest calls init() and cleanup() around each test function, and around each row of those with a
// _data partner. A test can therefore alter the log's table or the filter ids without the next one
// seeing it.
class TestTabularDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columns();
    void columnsOfAMissingItem();
    void madeForASelectable();
    void cells_data();
    void cells();
    void columnsOverARange_data();
    void columnsOverARange();
    void onlyRemainingSamples();
    void itemWithoutTable();
    void columnEncoding_data();
    void columnEncoding();
    void savedBytes();
    void rangeFilterFollowsItsColumn();
    void rangeFilterOfAVanishedColumnIsDropped();
    void loadStartsAfresh();
    void cutBytesChangeNothing();

private:
    // No test deletes the filter it gets. It needs the manager and the simulation that init()
    // makes.
    CTabularDataFilter *MakeFilter();

    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_wing;
    // A borrowed pointer: nothing here deletes it, and cleanup() clears it once the simulation is
    // reset.
    CTestLogItem *m_log = nullptr;
};

void TestTabularDataFilter::init()
{
    // A new manager restarts the filter ids, which is why the tests can expect id 1 for the first
    // filter and 2 for the second.
    m_manager = std::make_unique<CDataFilterManager>();
    m_wing = std::make_unique<COpenLogSimulation>(QStringLiteral("Wing"), "wing run", kTableViewer);
    // The expected numbers rest on the table this log starts with: columns Iteration and Residual,
    // and three rows with iterations 1, 2, 3 and residuals 0.5, none and 0.125. The missing
    // residual in the middle row is what the tests of missing cells use.
    m_log = m_wing->AddLog(kLogItem, QStringLiteral("Convergence"));
}

void TestTabularDataFilter::cleanup()
{
    // The manager goes first, while the simulation and its log still exist. The log pointer is
    // cleared last, as it would dangle after the simulation is reset.
    m_manager.reset();
    m_wing.reset();
    m_log = nullptr;
}

CTabularDataFilter *TestTabularDataFilter::MakeFilter()
{
    return new CTabularDataFilter(kTableViewer, m_wing->id, kLogItem);
}

void TestTabularDataFilter::columns()
{
    // Marks Iteration as a text column, so only Residual is left in the numeric list below.
    m_log->textColumns = {0};
    CTabularDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetId(), qint64(1));
    // The filter puts its line number column in front of the item's columns and its type column
    // behind them. The ids in between are the plain table indexes, 0 and 1.
    QCOMPARE(filter->GetColumnIds(), (QVector<qint64>{-17, 0, 1, 999999}));
    QCOMPARE(filter->GetColumnNames(), (QStringList{"Line #", "Iteration", "Residual", "Filter Type"}));
    // Id 2 is the first one past the two table columns, and gets an empty name.
    QCOMPARE(filter->GetColumnName(2), QString());
    // The item decides, also for the line number; the header is text.
    QCOMPARE(filter->GetNumericColumnIds(), (QVector<qint64>{1}));
    QCOMPARE(filter->GetTextColumnIds(), (QVector<qint64>{-17, 0, 999999}));
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("TotalSamples"), QString()), QStringLiteral("3"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("RemainingSamples"), QString()), QStringLiteral("3"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("TypeText"), QString()), QStringLiteral("Tabular Data"));
    // One icon for each of the four column ids.
    QCOMPARE(filter->GetColumnIcons().size(), 4);
}

void TestTabularDataFilter::columnsOfAMissingItem()
{
    // The item id names nothing in the simulation.
    auto *filter = new CTabularDataFilter(kTableViewer, m_wing->id, kLogItem + 1);
    // Without an item only the two columns that the filter supplies itself are left.
    QCOMPARE(filter->GetColumnIds(), (QVector<qint64>{-17, 999999}));
    QCOMPARE(filter->GetColumnName(0), QString());
    QCOMPARE(filter->GetColumnName(-17), QStringLiteral("Line #"));
    QVERIFY(!filter->IsNumericColumn(-17));
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QCOMPARE(filter->GetValue(0, 0), 999999.0);
    QCOMPARE(filter->GetText(0, 0), QStringLiteral("-"));
    // The line number is worked out from the sample alone, 4 + 1 = 5, so it needs no item. The
    // range calls below do ask for the item, and return nothing even for this column.
    QCOMPARE(filter->GetValue(4, -17), 5.0);
    QVERIFY(filter->GetColumnValuesInRange(-17, QPoint(0, 2), false).isEmpty());
    QVERIFY(filter->GetColumnTextsInRange(0, QPoint(0, 2), false).isEmpty());
    // Column 1 has no name to store when the item is missing, so its bytes lead back to no column,
    // which is -1.
    QCOMPARE(filter->DecodeColumnId(filter->EncodeColumnId(1)), qint64(-1));

    // The simulation closed: the same empty forms.
    CTabularDataFilter *other = MakeFilter();
    // The filter is made before the close, when its item could still be found. The empty answers
    // below thus come from losing the item later, not from a lookup that failed at construction.
    m_wing->Close();
    QCOMPARE(other->GetColumnIds(), (QVector<qint64>{-17, 999999}));
    QCOMPARE(other->GetValue(0, 1), 999999.0);
    QCOMPARE(other->GetText(0, 1), QStringLiteral("-"));
}

void TestTabularDataFilter::madeForASelectable()
{
    // The filter is to take its viewer, simulation and item from this selectable, which it is
    // given only by the id 40.
    CPlainSelectable selectable(40, m_wing->id, kTableViewer, kLogItem, 1);
    CSelectableManager::Instance()->AddSelectable(&selectable);
    QPointer<CTabularDataFilter> filter = new CTabularDataFilter(40, true);
    // The selectable leaves the manager before anything is checked. The checks below hold only if
    // the filter took over the ids while it was being constructed.
    CSelectableManager::Instance()->DeleteSelectable(&selectable, false);

    // The QPointer would be null had the filter been destroyed along with its selectable's
    // registration.
    QVERIFY(filter);
    QCOMPARE(filter->GetId(), qint64(1));
    QCOMPARE(m_manager->GetDataFilter(1), filter.data());
    QCOMPARE(filter->GetViewerId(), kTableViewer);
    QCOMPARE(filter->GetSimulationId(), m_wing->id);
    QCOMPARE(filter->GetItemId(), kLogItem);
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SimulationName"), QString()), QStringLiteral("Wing"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("ItemName"), QString()), QStringLiteral("Convergence"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("FileName"), QString()), QStringLiteral("run.log"));
    // The placeholder is an attribute of the property itself, separate from its value, which is
    // already "run.log" here.
    QCOMPARE(filter->GetPropertyConst(QStringLiteral("FileName")).GetString(QStringLiteral("PlaceHolder"), QString()),
             QStringLiteral("Not Set"));
    QVERIFY(filter->GetCategoryNames().contains(QStringLiteral("Sample Source")));
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    // The display name is the simulation's name and the filter's type text, joined by a colon.
    QCOMPARE(filter->GetDisplayName(), QStringLiteral("Wing: Tabular Data"));

    // A selectable that is gone leaves the filter without a source.
    auto *orphan = new CTabularDataFilter(41, true);
    // A filter without a source still registers and takes the next id. Its item id is -1, and the
    // counts and names come out empty.
    QCOMPARE(orphan->GetId(), qint64(2));
    QCOMPARE(orphan->GetItemId(), qint64(-1));
    QCOMPARE(orphan->GetTotalSamples(), qint64(0));
    QCOMPARE(orphan->GetPropertyString(QStringLiteral("SimulationName"), QString()), QString());
}

void TestTabularDataFilter::cells_data()
{
    QTest::addColumn<qint64>("sample");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Samples count from 0 and line numbers from 1.
    QTest::newRow("line number") << qint64(0) << qint64(-17) << 1.0 << "1";
    // Sample 8 lies beyond the three rows but still gets line number 8 + 1 = 9, whereas a table
    // column reads as missing there.
    QTest::newRow("line number past the rows") << qint64(8) << qint64(-17) << 9.0 << "9";
    QTest::newRow("a cell") << qint64(0) << qint64(1) << 0.5 << "0.5";
    QTest::newRow("another cell") << qint64(2) << qint64(0) << 3.0 << "3";
    // A missing cell reads as 999999.0 in the values and as a dash in the texts. The same pair
    // answers for rows and columns that do not exist.
    QTest::newRow("a row's missing cell") << qint64(1) << qint64(1) << 999999.0 << "-";
    QTest::newRow("a missing row") << qint64(3) << qint64(0) << 999999.0 << "-";
    QTest::newRow("a negative row") << qint64(-1) << qint64(0) << 999999.0 << "-";
    QTest::newRow("a column past the table") << qint64(0) << qint64(2) << 999999.0 << "-";
    // Here 999999 is a column id, not the missing value. That column has the value 6 and no text.
    QTest::newRow("header") << qint64(1) << qint64(999999) << 6.0 << "-";
    QTest::newRow("no column") << qint64(0) << qint64(-1) << 999999.0 << "-";
    QTest::newRow("another negative column") << qint64(0) << qint64(-5) << 999999.0 << "-";
}

void TestTabularDataFilter::cells()
{
    QFETCH(qint64, sample);
    QFETCH(qint64, column);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The texts are the table's own, not the values formatted.
    m_log->textRows[0][1] = QStringLiteral("0.5");
    CTabularDataFilter *filter = MakeFilter();
    // The third range flag is absent here: a single cell is read whether or not its sample
    // remains.
    QCOMPARE(filter->GetValue(sample, column), value);
    QCOMPARE(filter->GetText(sample, column), text);
}

void TestTabularDataFilter::columnsOverARange_data()
{
    // A range is a QPoint whose x is the first sample and y the last, both included: (0, 2) covers
    // three samples and (0, -1) none.
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QPoint>("range");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("line numbers") << qint64(-17) << QPoint(0, 2) << QVector<double>{1, 2, 3}
                                  << QStringList{"1", "2", "3"};
    // The text "0.50" and the value 0.5 come from the same cell. A text formatted from the value
    // would read "0.5" and fail.
    QTest::newRow("residuals") << qint64(1) << QPoint(0, 2) << QVector<double>{0.5, 999999.0, 0.125}
                               << QStringList{"0.50", "-", "0.125"};
    QTest::newRow("iterations, part") << qint64(0) << QPoint(1, 2) << QVector<double>{2, 3}
                                      << QStringList{"2", "3"};
    QTest::newRow("header") << qint64(999999) << QPoint(0, 2) << QVector<double>{6, 6, 6}
                            << QStringList{"-", "-", "-"};
    // Only sample 2 exists. Samples 3 and 4 are filled with the missing value, so the result still
    // has one entry for each sample asked for.
    QTest::newRow("beyond the rows") << qint64(0) << QPoint(2, 4) << QVector<double>{3, 999999.0, 999999.0}
                                     << QStringList{"3", "-", "-"};
    // An unknown column gives an empty list, unlike a single cell of the same column, which gives
    // the missing value.
    QTest::newRow("no column") << qint64(-1) << QPoint(0, 2) << QVector<double>() << QStringList();
    QTest::newRow("empty range") << qint64(0) << QPoint(0, -1) << QVector<double>() << QStringList();
}

void TestTabularDataFilter::columnsOverARange()
{
    QFETCH(qint64, column);
    QFETCH(QPoint, range);
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, texts);
    m_log->textRows[0][1] = QStringLiteral("0.50");
    CTabularDataFilter *filter = MakeFilter();
    // The false asks for all samples in the range, whether they remain or not.
    QCOMPARE(filter->GetColumnValuesInRange(column, range, false), values);
    QCOMPARE(filter->GetColumnTextsInRange(column, range, false), texts);
}

void TestTabularDataFilter::onlyRemainingSamples()
{
    CTabularDataFilter *filter = MakeFilter();
    // Keeps the first and third row, so the middle one, with iteration 2, drops out of each result
    // that asks for remaining samples only.
    filter->KeepSamples({0, 2}, false);
    QCOMPARE(filter->GetColumnValuesInRange(0, QPoint(0, 2), true), (QVector<double>{1, 3}));
    QCOMPARE(filter->GetColumnValues(-17, true), (QVector<double>{1, 3}));
    QCOMPARE(filter->GetColumnTextsInRange(1, QPoint(0, 2), true), (QStringList{"0.5", "0.125"}));
    QCOMPARE(filter->GetColumnTexts(-17, true), (QStringList{"1", "3"}));
    // Samples past the flags never remain.
    QCOMPARE(filter->GetColumnValuesInRange(0, QPoint(0, 5), true), (QVector<double>{1, 3}));
    // Three samples less the two kept.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("ExcludedSamples"), QString()), QStringLiteral("1"));

    // A range filter reads the item's values: the row without a residual
    // never remains.
    filter->KeepSamples({}, false);
    // An empty keep list does not mean that nothing is kept, or the next check would find no rows.
    // Of the residuals, 0.5 and 0.125 lie within 0 to 1, while the missing one reads as 999999.0
    // and falls outside.
    filter->SetColumnRange(1, QPointF(0.0, 1.0));
    QCOMPARE(filter->GetColumnValues(0, true), (QVector<double>{1, 3}));
    // This is the extent of the column's data, not the filter limits of 0 to 1 set above. The
    // missing cell is left out, or the upper end would be 999999.
    QCOMPARE(filter->GetColumnRange(1, false), QPointF(0.125, 0.5));
}

void TestTabularDataFilter::itemWithoutTable()
{
    // Only the flag changes and the rows stay, so the sample count is still 3. The calls for whole
    // columns heed the flag, even for the line number.
    m_log->hasTable = false;
    CTabularDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    QVERIFY(filter->GetColumnValues(0, false).isEmpty());
    QVERIFY(filter->GetColumnValues(-17, false).isEmpty());
    QVERIFY(filter->GetColumnTexts(1, false).isEmpty());
    QVERIFY(filter->GetColumnTexts(-17, false).isEmpty());
    // One cell is read without asking.
    QCOMPARE(filter->GetValue(0, 1), 0.5);
    QCOMPARE(filter->GetText(2, 1), QStringLiteral("0.125"));
}

void TestTabularDataFilter::columnEncoding_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QByteArray>("bytes");
    // The item's column names at decoding time, put in place after the bytes were made.
    QTest::addColumn<QStringList>("namesNow");
    QTest::addColumn<qint64>("decoded");

    const QStringList same{"Iteration", "Residual"};
    const QStringList moved{"Time", "Residual", "Iteration"};
    QTest::newRow("a table column") << qint64(1) << CByteLayout().I64(1).Text("Residual").Bytes() << same
                                    << qint64(1);
    // The name decides, not the stored index: Iteration was saved as column 0 and is found again
    // at index 2.
    QTest::newRow("a table column that moved") << qint64(0) << CByteLayout().I64(0).Text("Iteration").Bytes()
                                               << moved << qint64(2);
    QTest::newRow("a table column that is gone") << qint64(1) << CByteLayout().I64(1).Text("Residual").Bytes()
                                                 << QStringList{"Iteration"} << qint64(-1);
    // The line number column is stored with an empty name, and its id alone brings it back,
    // however the table columns have moved.
    QTest::newRow("line number") << qint64(-17) << CByteLayout().I64(-17).Text("").Bytes() << moved << qint64(-17);
    // Column 5 has no name to store. Unlike the line number, it cannot be recovered from its id,
    // and decodes to -1.
    QTest::newRow("past the table") << qint64(5) << CByteLayout().I64(5).Text("").Bytes() << same << qint64(-1);
}

void TestTabularDataFilter::columnEncoding()
{
    QFETCH(qint64, column);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, namesNow);
    QFETCH(qint64, decoded);
    CTabularDataFilter *filter = MakeFilter();
    // Encoding has to come before the names are swapped below, because the bytes take the column's
    // name as it is at that moment.
    QCOMPARE(filter->EncodeColumnId(column), bytes);
    m_log->columnNames = namesNow;
    QCOMPARE(filter->DecodeColumnId(bytes), decoded);
}

void TestTabularDataFilter::savedBytes()
{
    CTabularDataFilter *filter = MakeFilter();
    // The order of these two calls is the order of the column blocks expected below.
    filter->SetColumnRange(1, QPointF(0.0, 1.0));
    filter->SetColumnRange(-17, QPointF(1.0, 2.0));
    // The common part as one array, then the range columns with no count.
    const QByteArray expected = CByteLayout()
                                    .Block(filter->CDataFilter::Save())
                                    .Block(CByteLayout().I64(1).Text("Residual").Bytes())
                                    .Block(CByteLayout().I64(-17).Text("").Bytes())
                                    .Bytes();
    // The tail holds only column ids and names. The limits travel in the common part, which is
    // fetched with a qualified call so that the override does not run.
    QCOMPARE(filter->Save(), expected);
}

void TestTabularDataFilter::rangeFilterFollowsItsColumn()
{
    CTabularDataFilter *filter = MakeFilter();
    filter->SetColumnRange(1, QPointF(0.2, 1.0));
    // With limits 0.2 and 1.0 only the residual 0.5 passes: 0.125 is too low and the middle row
    // has none.
    QCOMPARE(filter->GetColumnValues(-17, true), (QVector<double>{1}));
    const QByteArray saved = filter->Save();

    // The log now lists Residual first.
    m_log->SetTable({"Residual", "Iteration"}, {{"0.5", "1"}, {"0.25", "2"}, {"0.125", "3"}, {"0.75", "4"}});
    // Made after the table was replaced, so it sees four rows and the new column order from the
    // start.
    CTabularDataFilter *reloaded = MakeFilter();
    QVERIFY(reloaded->Load(saved, 1.7));
    // Residual was saved as column 1 and is now column 0. Its range must move with the name, or it
    // would end up on Iteration.
    QCOMPARE(reloaded->GetRangeFilterColumnIds(), (QVector<qint64>{0}));
    QCOMPARE(reloaded->GetRangeFilterRanges(), (QVector<QPointF>{QPointF(0.2, 1.0)}));
    QCOMPARE(reloaded->GetTotalSamples(), qint64(4));
    QCOMPARE(reloaded->GetColumnValues(-17, true), (QVector<double>{1, 2, 4}));
    QCOMPARE(reloaded->GetPropertyString(QStringLiteral("RangeFiltering"), QString()), QStringLiteral("1"));
}

void TestTabularDataFilter::rangeFilterOfAVanishedColumnIsDropped()
{
    CTabularDataFilter *filter = MakeFilter();
    filter->SetColumnRange(1, QPointF(0.2, 1.0));
    filter->SetColumnRange(0, QPointF(2.0, 3.0));
    filter->SetColumnRange(-17, QPointF(1.0, 3.0));
    const QByteArray saved = filter->Save();

    // Residual is gone and Time has taken its index. Matching by index would put the residual
    // limits on Time.
    m_log->SetTable({"Iteration", "Time"}, {{"1", "0"}, {"2", "1"}, {"3", "2"}});
    QVERIFY(filter->Load(saved, 1.7));
    QCOMPARE(filter->GetRangeFilterColumnIds(), (QVector<qint64>{0, -17}));
    // When the first of the three entries is dropped, its limits must go too. Otherwise Iteration
    // would inherit 0.2 to 1.0 and each later column the limits before its own.
    QCOMPARE(filter->GetRangeFilterRanges(), (QVector<QPointF>{QPointF(2.0, 3.0), QPointF(1.0, 3.0)}));
    // Iterations 2 and 3 lie within 2 to 3, and the line number limits let all three rows through.
    QCOMPARE(filter->GetColumnValues(0, true), (QVector<double>{2, 3}));
}

void TestTabularDataFilter::loadStartsAfresh()
{
    CTabularDataFilter *filter = MakeFilter();
    filter->KeepSamples({0, 2}, false);
    filter->SetSampleSelected(2, true, -1);
    filter->IncrementUseCount();
    // Saved with samples kept, a sample selected and a use counted, so the checks after the load
    // show that none of these come back.
    const QByteArray saved = filter->Save();
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{2}));

    // The spies start only now, so they count what the load emits and not the setup above.
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    // The signal is overloaded, so qOverload has to pick the variant that takes a list of samples.
    QSignalSpy visible(filter, qOverload<qint64, const QVector<qint64> &>(&CDataFilter::SignalSampleVisibleChanged));
    QVERIFY(filter->Load(saved, 1.7));
    QVERIFY(filter->GetKeptSamples().isEmpty());
    QVERIFY(filter->GetSelectedSamples().isEmpty());
    QCOMPARE(filter->GetColumnValues(-17, true), (QVector<double>{1, 2, 3}));
    QCOMPARE(filter->GetUseCount(), qint64(0));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SelectedSamples"), QString()), QStringLiteral("0"));
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.at(0).at(0).toLongLong(), filter->GetId());
    // The load announces its reset once, as a data change, and sends no separate signal about
    // visible samples.
    QVERIFY(visible.isEmpty());
}

void TestTabularDataFilter::cutBytesChangeNothing()
{
    CTabularDataFilter *filter = MakeFilter();
    filter->SetColumnRange(1, QPointF(0.2, 1.0));
    filter->SetColumnRange(0, QPointF(1.0, 2.0));
    const QByteArray saved = filter->Save();

    CTabularDataFilter *target = MakeFilter();
    // The target gets kept samples, a name and a range that differ from the saved ones, so that a
    // load which applied even a part would show up in its state.
    target->KeepSamples({1}, false);
    target->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Before"));
    target->SetColumnRange(-17, QPointF(1.0, 2.0));
    const QByteArray before = target->Save();
    const QString state = FilterState(*target);
    // Every cut of the lengths, the counts, the lists and the tail.
    // The saved sheet ends where the dense cuts start again.
    const int tail = saved.size() - filter->CDataPropertyPack::Save().size();
    for (int size : CutPoints(saved.size(), 16, tail, 97)) {
        // Each cut must be refused, and the target must stay as it was. So a load may change
        // nothing before it has read the whole record.
        QVERIFY2(!target->Load(saved.left(size), 1.7), qPrintable(QString::number(size)));
        QCOMPARE(FilterState(*target), state);
    }
    QCOMPARE(target->Save(), before);
    QVERIFY(target->Load(saved, 1.7));
    QCOMPARE(Texts(target->GetColumnValues(-17, true)), (QStringList{"1"}));
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestTabularDataFilter)
#include "tst_tabulardatafilter.moc"
