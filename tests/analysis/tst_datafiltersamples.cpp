// The sample model of a data filter: the filtering step over kept samples
// and range filters, the counts it shows, the visibility signal, selection
// and the range-filter edits.

#include "datafilterdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{
// Serves as a sample value that passes range filters, and as a range bound that does not even
// equal itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using VisibleSpySignal = void (CDataFilter::*)(qint64, const QVector<qint64> &);
// The signal is overloaded, so the typed pointer selects the form with the id and the list; a bare
// &CDataFilter::SignalSampleVisibleChanged would be ambiguous.
const VisibleSpySignal kVisibleChanged = &CDataFilter::SignalSampleVisibleChanged;

// A range filter as the tables write it. The column is an id, not a position, and both bounds are
// inclusive. A minimum above the maximum is an inverted range, which takes the column's filter
// away.
struct SSampleRange
{
    qint64 column;
    double minimum;
    double maximum;
};

// Ten samples. Column 0: the index, but 999999.0 at sample 3 and NaN at
// sample 5; column 1: ten minus the index.
void LayOutTenSamples(CTableDataFilter &filter)
{
    filter.SetId(7);
    // Samples 3 and 5 are the special ones: 999999.0 is dropped by any range on this column, even
    // one wide enough to contain it, while NaN passes. Many expected lists below depend on these
    // two positions.
    filter.AddColumn(0, QStringLiteral("Index"), {0, 1, 2, 999999.0, 4, kNaN, 6, 7, 8, 9});
    filter.AddColumn(1, QStringLiteral("Rest"), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    filter.SetTable(10);
}

qint64 Count(const CDataFilter &filter, const char *name)
{
    // A property that is not set reads as -1. Some tests also write -1 themselves beforehand, and
    // then find it again if the count was left untouched.
    return filter.GetPropertyInt(QLatin1String(name), -1);
}

// Asks for each sample in turn, so the result is ascending whatever the order of the kept list.
QVector<qint64> RemainingSamples(const CDataFilter &filter)
{
    QVector<qint64> remaining;
    for (int s = 0; s < filter.GetTotalSamples(); ++s) {
        if (filter.IsSampleVisible(s))
            remaining.append(s);
    }
    return remaining;
}

// The complement within the ten samples of LayOutTenSamples(); with an empty argument it gives all
// of them.
QVector<qint64> AllBut(const QVector<qint64> &left)
{
    QVector<qint64> rest;
    for (qint64 s = 0; s < 10; ++s) {
        if (!left.contains(s))
            rest.append(s);
    }
    return rest;
}
} // namespace

// Both the struct and its list are used as test columns, so both are registered, at global scope
// as the macro requires.
Q_DECLARE_METATYPE(SSampleRange)
Q_DECLARE_METATYPE(QVector<SSampleRange>)

class TestDataFilterSamples : public QObject
{
    Q_OBJECT

private slots:
    // The class holds no state: each test that needs a filter builds its own, so the tests can run
    // alone or in any order.
    void filteringStep_data();
    void filteringStep();
    void keepNoneClearsTheSelection();
    void visibilitySignal_data();
    void visibilitySignal();
    void noSamplesSetsOnlyTheRangeCount();
    void ownTestAndRangesLeftOut();
    void keepSamplesAppends();
    void setColumnRange_data();
    void setColumnRange();
    void fuzzyRangeEquality_data();
    void fuzzyRangeEquality();
    void selectAllOrNone_data();
    void selectAllOrNone();
    void selectOneSample_data();
    void selectOneSample();
    void selectSamples_data();
    void selectSamples();
    void indexesOutsideTheTable();
};

void TestDataFilterSamples::filteringStep_data()
{
    QTest::addColumn<QVector<qint64>>("kept");
    QTest::addColumn<QVector<SSampleRange>>("ranges");
    // Counts what the kept list alone leaves out. Samples dropped by a range do not show here,
    // which is why rows with ranges and no kept list expect 0.
    QTest::addColumn<qint64>("excluded");
    QTest::addColumn<QVector<qint64>>("remaining");

    // An empty kept list means that every sample is kept, not that none is.
    QTest::newRow("every sample") << QVector<qint64>() << QVector<SSampleRange>() << qint64(0) << AllBut({});
    // A -1 in the kept list keeps nothing, and the next row shows that it wins over valid indexes
    // beside it.
    QTest::newRow("kept none") << QVector<qint64>{-1} << QVector<SSampleRange>() << qint64(10) << QVector<qint64>();
    QTest::newRow("none among others") << QVector<qint64>{4, -1, 6} << QVector<SSampleRange>() << qint64(10)
                                       << QVector<qint64>();
    QTest::newRow("kept list") << QVector<qint64>{7, 2, 4} << QVector<SSampleRange>() << qint64(7)
                               << QVector<qint64>{2, 4, 7};
    // A sample kept twice is one sample; samples no longer in the table
    // do not count as remaining.
    QTest::newRow("kept twice or gone") << QVector<qint64>{2, 2, 15, -3} << QVector<SSampleRange>() << qint64(9)
                                        << QVector<qint64>{2};
    // Values 1, 2, 4 and 6 lie inside the bounds, sample 5 passes as NaN, and sample 3 is dropped
    // as unset.
    QTest::newRow("range, NaN passes, unset never") << QVector<qint64>() << QVector<SSampleRange>{{0, 1.0, 6.0}}
                                                    << qint64(0) << QVector<qint64>{1, 2, 4, 5, 6};
    QTest::newRow("wide range still drops unset") << QVector<qint64>() << QVector<SSampleRange>{{0, -1e9, 1e9}}
                                                   << qint64(0) << AllBut({3});
    // Column 1 holds ten minus the index, so the single value 4.0 belongs to sample 6. A range of
    // one value is valid.
    QTest::newRow("bounds are inclusive") << QVector<qint64>() << QVector<SSampleRange>{{1, 4.0, 4.0}} << qint64(0)
                                          << QVector<qint64>{6};
    // Five of ten are kept, so five are excluded. Of the kept ones, 0 is below 0.5, 3 is unset and
    // 9 is above 8.0, which leaves 1 and 5, the latter through its NaN.
    QTest::newRow("kept and range") << QVector<qint64>{0, 1, 3, 5, 9} << QVector<SSampleRange>{{0, 0.5, 8.0}}
                                    << qint64(5) << QVector<qint64>{1, 5};
    // Ranges combine with a logical and: the first leaves 2 and 4 to 9, the second leaves 5 to 9,
    // and both together leave 5 to 9.
    QTest::newRow("two ranges") << QVector<qint64>() << QVector<SSampleRange>{{0, 2.0, 9.0}, {1, 1.0, 5.0}} << qint64(0)
                                << QVector<qint64>{5, 6, 7, 8, 9};
    // A range over a column the filter does not have: no sample has a value.
    QTest::newRow("unknown column") << QVector<qint64>() << QVector<SSampleRange>{{42, 0.0, 1.0}} << qint64(0)
                                    << QVector<qint64>();
}

void TestDataFilterSamples::filteringStep()
{
    QFETCH(QVector<qint64>, kept);
    QFETCH(QVector<SSampleRange>, ranges);
    QFETCH(qint64, excluded);
    QFETCH(QVector<qint64>, remaining);

    CTableDataFilter filter;
    LayOutTenSamples(filter);
    // Selected before: 1, 2, 5 and 9.
    for (qint64 s : {1, 2, 5, 9})
        filter.SetSampleSelected(s, true, -1);
    // Each edit recounts and may already clear selections. That is harmless to the expected
    // result, because every further range or kept list here only narrows what remains.
    for (const SSampleRange &range : ranges)
        filter.SetColumnRange(range.column, QPointF(range.minimum, range.maximum));
    filter.KeepSamples(kept, false);

    QCOMPARE(RemainingSamples(filter), remaining);
    QCOMPARE(Count(filter, "RangeFiltering"), qint64(ranges.size()));
    QCOMPARE(Count(filter, "ExcludedSamples"), excluded);
    QCOMPARE(Count(filter, "RemainingSamples"), qint64(remaining.size()));
    // Counts everything that does not remain, whatever dropped it. In the row "kept and range" 5
    // are excluded and 2 remain, so 8 are filtered.
    QCOMPARE(Count(filter, "FilteredSamples"), 10 - qint64(remaining.size()));

    // A sample that does not remain loses its selection.
    QVector<qint64> selected;
    for (qint64 s : {1, 2, 5, 9}) {
        if (remaining.contains(s))
            selected.append(s);
    }
    QCOMPARE(filter.GetSelectedSamples(), selected);
    // Checked beside the list and the single flags because the count is a stored property of its
    // own and must follow the clearing.
    QCOMPARE(Count(filter, "SelectedSamples"), qint64(selected.size()));
    for (qint64 s : {1, 2, 5, 9})
        QCOMPARE(filter.IsSampleSelected(int(s)), selected.contains(s));
}

void TestDataFilterSamples::keepNoneClearsTheSelection()
{
    CTableDataFilter filter;
    LayOutTenSamples(filter);
    // Sample -1 selects the whole table here, whereas a -1 passed to KeepSamples() below keeps
    // none of it.
    filter.SetSampleSelected(-1, true, -1);
    QCOMPARE(Count(filter, "SelectedSamples"), qint64(10));

    filter.KeepSamples({-1}, false);

    QCOMPARE(Count(filter, "ExcludedSamples"), qint64(10));
    QCOMPARE(Count(filter, "RemainingSamples"), qint64(0));
    QCOMPARE(Count(filter, "FilteredSamples"), qint64(10));
    QCOMPARE(Count(filter, "SelectedSamples"), qint64(0));
    // Looks at the flags themselves. GetSelectedSamples() lists remaining samples only, so it
    // would be empty here even if flags had stayed set.
    QVERIFY(!filter.SelectedFlags().contains(true));
    QVERIFY(filter.GetSelectedSamples().isEmpty());
}

void TestDataFilterSamples::visibilitySignal_data()
{
    // Only samples with an index below the limit are reported, -1 means no limit, and 0 reports
    // nothing. The limit affects the signal alone: the visibility of every sample is still
    // updated.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QVector<qint64>>("signalled");

    // The test keeps 1, 4, 7 and 8 of ten visible samples, so these six change to hidden.
    const QVector<qint64> changed{0, 2, 3, 5, 6, 9};
    QTest::newRow("every sample") << qint64(-1) << true << changed;
    QTest::newRow("fresh table") << qint64(0) << true << QVector<qint64>();
    // Of the six changed samples, 0, 2 and 3 lie below 4; 5, 6 and 9 are hidden without being
    // reported.
    QTest::newRow("below the limit") << qint64(4) << true << QVector<qint64>{0, 2, 3};
    QTest::newRow("limit past the end") << qint64(50) << true << changed;
    QTest::newRow("not notified") << qint64(-1) << false << QVector<qint64>();
}

void TestDataFilterSamples::visibilitySignal()
{
    QFETCH(qint64, limit);
    QFETCH(bool, notify);
    QFETCH(QVector<qint64>, signalled);

    CTableDataFilter filter;
    // Attached before the layout, so the check below also shows that setting up a fresh table
    // emits nothing.
    QSignalSpy spy(&filter, kVisibleChanged);
    LayOutTenSamples(filter);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(RemainingSamples(filter), AllBut({}));

    // Writes the kept list directly instead of through KeepSamples(), so that the recount can be
    // called with the limit and notify flag of the row.
    filter.KeptSamples() = {1, 4, 7, 8};
    filter.RecountSamples(limit, notify);

    // Checked before the signal because it must hold in every row, including those that expect no
    // emission.
    QCOMPARE(RemainingSamples(filter), (QVector<qint64>{1, 4, 7, 8}));
    if (signalled.isEmpty()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), qint64(7));
    QCOMPARE(spy.at(0).at(1).value<QVector<qint64>>(), signalled);

    // Nothing changed: nothing to signal.
    filter.RecountSamples(-1, true);
    // The second recount finds the same visibility as before, so even without a limit the total
    // stays at one emission.
    QCOMPARE(spy.count(), 1);
}

void TestDataFilterSamples::noSamplesSetsOnlyTheRangeCount()
{
    CTableDataFilter filter;
    filter.AddColumn(0, QStringLiteral("Index"), {});
    // SetTable() has not been called, so the range is stored and counted while there are no
    // samples to test it on.
    filter.SetColumnRange(0, QPointF(0.0, 1.0));
    QCOMPARE(Count(filter, "RangeFiltering"), qint64(1));
    QCOMPARE(Count(filter, "ExcludedSamples"), qint64(0));
    // The fallback text comes back, which shows that the remaining count was not written at all,
    // as opposed to being written as 0.
    QCOMPARE(filter.GetPropertyString(QStringLiteral("RemainingSamples"), QStringLiteral("none")),
             QStringLiteral("none"));
    // valueReads counts column value lookups; without samples there must be none.
    QCOMPARE(filter.valueReads, 0);
}

void TestDataFilterSamples::ownTestAndRangesLeftOut()
{
    CTableDataFilter filter;
    LayOutTenSamples(filter);
    // The steps stand in for a filter kind with its own rule: here even samples only, with range
    // filters not applied. They are set before SetColumnRange(), which triggers the recount that
    // uses them.
    filter.steps.keeps = [](qint64 s) { return s % 2 == 0; };
    filter.steps.applyRanges = false;
    filter.KeptSamples() = {0, 1, 2, 3};
    filter.SetColumnRange(1, QPointF(0.0, 1.0));

    // The range is counted, not applied; the own test follows the kept list.
    QCOMPARE(Count(filter, "RangeFiltering"), qint64(1));
    // The kept list leaves 0 to 3 and the own test then drops 1 and 3. Had the range been applied,
    // sample 9 would have been the only one whose value in column 1 fits it.
    QCOMPARE(RemainingSamples(filter), (QVector<qint64>{0, 2}));
    // Again just the kept list: ten minus four kept. Samples 1 and 3, dropped by the own test,
    // appear in the filtered count of 8 but not here.
    QCOMPARE(Count(filter, "ExcludedSamples"), qint64(6));
    QCOMPARE(Count(filter, "RemainingSamples"), qint64(2));
    QCOMPARE(Count(filter, "FilteredSamples"), qint64(8));
    // With ranges switched off, no column value may be looked up at all.
    QCOMPARE(filter.valueReads, 0);
}

void TestDataFilterSamples::keepSamplesAppends()
{
    CTableDataFilter filter;
    LayOutTenSamples(filter);
    // The list starts empty, which keeps every sample, so appending the first index narrows ten
    // remaining samples to one.
    filter.KeepSamples({3}, true);
    QCOMPARE(filter.GetKeptSamples(), QVector<qint64>{3});
    filter.KeepSamples({5, 6}, true);
    QCOMPARE(filter.GetKeptSamples(), (QVector<qint64>{3, 5, 6}));
    QCOMPARE(RemainingSamples(filter), (QVector<qint64>{3, 5, 6}));
    filter.KeepSamples({1}, false);
    QCOMPARE(filter.GetKeptSamples(), QVector<qint64>{1});
    // The three KeepSamples() calls and the layout of the table add up to four recounts.
    QCOMPARE(filter.recounts, 4);

    // The button keeps every sample again, once.
    filter.OnPropertyButtonClicked(QStringLiteral("ExcludedSamples"));
    QVERIFY(filter.GetKeptSamples().isEmpty());
    QCOMPARE(RemainingSamples(filter), AllBut({}));
    // The kept list is already empty, so this second click must not recount: the total goes from 4
    // to 5 through the first click alone.
    filter.OnPropertyButtonClicked(QStringLiteral("ExcludedSamples"));
    QCOMPARE(filter.recounts, 5);
}

void TestDataFilterSamples::setColumnRange_data()
{
    QTest::addColumn<QVector<SSampleRange>>("before");
    QTest::addColumn<SSampleRange>("edit");
    // Whether the edit triggers a recount. This is separate from whether the stored ranges change,
    // as the row with an inverted range on an unlisted column shows.
    QTest::addColumn<bool>("recounts");
    QTest::addColumn<QVector<SSampleRange>>("after");

    const QVector<SSampleRange> one{{0, 0.0, 1.0}};
    const QVector<SSampleRange> two{{0, 0.0, 1.0}, {1, 2.0, 8.0}};
    // An inverted range deletes the entry of its column and leaves the other entries as they were.
    QTest::newRow("inverted removes listed") << two << SSampleRange{0, 2.0, 1.0} << true
                                             << QVector<SSampleRange>{{1, 2.0, 8.0}};
    // Nothing is stored, yet a recount still happens, since 2.0 to 1.0 differs from the empty
    // range 1.0 to 0.0. The next row passes exactly that empty range and is taken as no change.
    QTest::newRow("inverted on unlisted stores nothing") << one << SSampleRange{1, 2.0, 1.0} << true << one;
    QTest::newRow("the empty range on unlisted") << one << SSampleRange{1, 1.0, 0.0} << false << one;
    // Differences of 1e-13 count as the same range, so the old bounds stay in place and no recount
    // is spent.
    QTest::newRow("fuzzily the same") << one << SSampleRange{0, 1e-13, 1.0 + 1e-13} << false << one;
    // A difference of 0.001 is a real change. The entry is replaced where it stands, so the order
    // of the columns is kept.
    QTest::newRow("replaced") << two << SSampleRange{1, 2.0, 8.001} << true
                              << QVector<SSampleRange>{{0, 0.0, 1.0}, {1, 2.0, 8.001}};
    // Equal bounds are not inverted: the range is stored and matches a single value.
    QTest::newRow("single value") << one << SSampleRange{0, 0.5, 0.5} << true << QVector<SSampleRange>{{0, 0.5, 0.5}};
    QTest::newRow("appended") << one << SSampleRange{1, -3.0, 3.0} << true
                              << QVector<SSampleRange>{{0, 0.0, 1.0}, {1, -3.0, 3.0}};
}

void TestDataFilterSamples::setColumnRange()
{
    QFETCH(QVector<SSampleRange>, before);
    QFETCH(SSampleRange, edit);
    QFETCH(bool, recounts);
    QFETCH(QVector<SSampleRange>, after);

    CTableDataFilter filter;
    LayOutTenSamples(filter);
    for (const SSampleRange &range : before)
        filter.SetColumnRange(range.column, QPointF(range.minimum, range.maximum));
    // Taken after the setup, whose own edits recount too, so only the edit under test is measured.
    const int recountsBefore = filter.recounts;

    filter.SetColumnRange(edit.column, QPointF(edit.minimum, edit.maximum));

    QCOMPARE(filter.recounts, recountsBefore + (recounts ? 1 : 0));
    // The filter keeps column ids and ranges in two parallel lists, so the expected entries are
    // split the same way and compared index by index.
    QVector<qint64> ids;
    QVector<QPointF> ranges;
    for (const SSampleRange &range : after) {
        ids.append(range.column);
        ranges.append(QPointF(range.minimum, range.maximum));
    }
    QCOMPARE(filter.GetRangeFilterColumnIds(), ids);
    // The sizes are compared first because QCOMPARE leaves the test on a mismatch, which keeps
    // at(i) below within bounds.
    QCOMPARE(filter.GetRangeFilterRanges().size(), ranges.size());
    for (int i = 0; i < ranges.size(); ++i) {
        QCOMPARE(filter.GetRangeFilterRanges().at(i).x(), ranges.at(i).x());
        QCOMPARE(filter.GetRangeFilterRanges().at(i).y(), ranges.at(i).y());
    }
    QCOMPARE(Count(filter, "RangeFiltering"), qint64(after.size()));
}

void TestDataFilterSamples::fuzzyRangeEquality_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("same");

    // Near zero the tolerance is absolute: 1e-13 still equals 0.0, and 1e-11 in the next row does
    // not. A purely relative comparison would tell any nonzero value from zero.
    QTest::newRow("zero and a tiny value") << 0.0 << 1e-13 << true;
    QTest::newRow("zero and a small value") << 0.0 << 1e-11 << false;
    QTest::newRow("one and nearly one") << 1.0 << 1.0 + 1e-13 << true;
    QTest::newRow("one and 1.001") << 1.0 << 1.001 << false;
    // The gap of 1e-7 is far above the tolerance near zero, but relative to 1e6 it is only 1e-13,
    // so the two count as the same.
    QTest::newRow("relative for large values") << 1e6 << 1e6 + 1e-7 << true;
    QTest::newRow("signs differ") << -1.0 << 1.0 << false;
    // A range with a NaN bound differs even from itself, so it cannot be recognised as unchanged.
    QTest::newRow("NaN is never the same") << kNaN << kNaN << false;
}

void TestDataFilterSamples::fuzzyRangeEquality()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, same);
    // The first check varies the minimum and the second the maximum, each with the other bound
    // equal. The third differs in both bounds and swaps the arguments, so the comparison must also
    // be symmetric.
    QCOMPARE(CDataFilter::IsSameRange(QPointF(a, 5.0), QPointF(b, 5.0)), same);
    QCOMPARE(CDataFilter::IsSameRange(QPointF(-2.0, a), QPointF(-2.0, b)), same);
    QCOMPARE(CDataFilter::IsSameRange(QPointF(b, a), QPointF(a, b)), same);
}

void TestDataFilterSamples::selectAllOrNone_data()
{
    QTest::addColumn<QVector<qint64>>("selectedBefore");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("emits");
    // -1 means that the count must not be written: the test puts that value there before the call.
    QTest::addColumn<qint64>("selectedCount");

    const QVector<qint64> every = AllBut({});
    QTest::newRow("all already set") << every << true << false << qint64(-1);
    // All ten flags get set but the count is 4, because only the remaining samples 0 to 3 are
    // counted.
    QTest::newRow("some set") << QVector<qint64>{2, 3} << true << true << qint64(4);
    QTest::newRow("none set") << QVector<qint64>() << true << true << qint64(4);
    QTest::newRow("clear some") << QVector<qint64>{2, 3} << false << true << qint64(0);
    QTest::newRow("all already clear") << QVector<qint64>() << false << false << qint64(-1);
}

void TestDataFilterSamples::selectAllOrNone()
{
    QFETCH(QVector<qint64>, selectedBefore);
    QFETCH(bool, selected);
    QFETCH(bool, emits);
    QFETCH(qint64, selectedCount);

    CTableDataFilter filter;
    LayOutTenSamples(filter);
    filter.KeepSamples({0, 1, 2, 3}, false);
    // The starting flags are written directly, which bypasses the signal and the count that
    // SetSampleSelected() would update.
    filter.SelectedFlags().fill(false);
    for (qint64 s : selectedBefore)
        filter.SelectedFlags()[int(s)] = true;
    // A marker that no real count can equal, so a row without a change can tell an untouched count
    // from one rewritten with the same number.
    filter.SetPropertyInt(QStringLiteral("SelectedSamples"), -1);
    QSignalSpy spy(&filter, &CDataFilter::SignalSampleSelectionChanged);

    filter.SetSampleSelected(-1, selected, 31);

    QCOMPARE(spy.count(), emits ? 1 : 0);
    QCOMPARE(Count(filter, "SelectedSamples"), selectedCount);
    if (!emits)
        return;
    // The signal passes on -1 as the sample, so one emission stands for the whole table.
    QCOMPARE(spy.at(0), (QList<QVariant>{qint64(7), qint64(-1), qint64(31)}));
    // The hidden samples 4 to 9 are set or cleared along with the visible ones.
    QCOMPARE(filter.SelectedFlags(), QVector<bool>(10, selected));
}

void TestDataFilterSamples::selectOneSample_data()
{
    QTest::addColumn<qint64>("sample");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<qint64>("selectedCount");

    // Samples 0 to 3 remain, 2 is selected; the count starts at 1.
    QTest::newRow("select a remaining sample") << qint64(1) << true << true << qint64(2);
    QTest::newRow("deselect a remaining sample") << qint64(2) << false << true << qint64(0);
    // The flag changes and the signal goes out, but the count stays at 1 because sample 8 does not
    // remain.
    QTest::newRow("select a hidden sample") << qint64(8) << true << true << qint64(1);
    QTest::newRow("already selected") << qint64(2) << true << false << qint64(1);
    QTest::newRow("already clear") << qint64(0) << false << false << qint64(1);
    QTest::newRow("past the end") << qint64(10) << true << false << qint64(1);
    // Unlike -1, which addresses all samples, -2 is simply an index outside the table and is
    // ignored.
    QTest::newRow("negative") << qint64(-2) << true << false << qint64(1);
}

void TestDataFilterSamples::selectOneSample()
{
    QFETCH(qint64, sample);
    QFETCH(bool, selected);
    QFETCH(bool, emits);
    QFETCH(qint64, selectedCount);

    CTableDataFilter filter;
    LayOutTenSamples(filter);
    filter.KeepSamples({0, 1, 2, 3}, false);
    // Selected before the spy exists, so the setup does not count as an emission.
    filter.SetSampleSelected(2, true, -1);
    QCOMPARE(Count(filter, "SelectedSamples"), qint64(1));
    QSignalSpy spy(&filter, &CDataFilter::SignalSampleSelectionChanged);

    filter.SetSampleSelected(sample, selected, 5);

    QCOMPARE(spy.count(), emits ? 1 : 0);
    QCOMPARE(Count(filter, "SelectedSamples"), selectedCount);
    // The state is read only where a change is expected; some of the other rows use indexes
    // outside the table, which have no state of their own.
    if (emits) {
        QCOMPARE(spy.at(0), (QList<QVariant>{qint64(7), sample, qint64(5)}));
        QCOMPARE(filter.IsSampleSelected(int(sample)), selected);
    }
}

void TestDataFilterSamples::selectSamples_data()
{
    QTest::addColumn<QVector<qint64>>("samples");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<QVector<qint64>>("selectedAfter");
    QTest::addColumn<qint64>("selectedCount");

    // Samples 0 to 5 remain; 1 and 4 are selected.
    QTest::newRow("the current selection") << QVector<qint64>{4, 1} << false << QVector<qint64>{1, 4} << qint64(-1);
    // What counts is the resulting set of selected samples. Repeated indexes, and in the next row
    // indexes outside the table, do not turn the current selection into a change.
    QTest::newRow("current, listed twice") << QVector<qint64>{1, 4, 1} << false << QVector<qint64>{1, 4}
                                           << qint64(-1);
    QTest::newRow("current and outside") << QVector<qint64>{1, 4, 12, -1} << false << QVector<qint64>{1, 4}
                                         << qint64(-1);
    // The list replaces the selection, so 1 and 4 are dropped. Sample 8 is selected too but does
    // not remain, which leaves it out of both the list and the count of 2.
    QTest::newRow("another selection") << QVector<qint64>{0, 5, 8} << true << QVector<qint64>{0, 5}
                                       << qint64(2);
    QTest::newRow("outside indexes ignored") << QVector<qint64>{-3, 2, 10, 99} << true << QVector<qint64>{2}
                                             << qint64(1);
    // An empty list clears the selection. This counts as a change here because 1 and 4 were
    // selected.
    QTest::newRow("none") << QVector<qint64>() << true << QVector<qint64>() << qint64(0);
}

void TestDataFilterSamples::selectSamples()
{
    QFETCH(QVector<qint64>, samples);
    QFETCH(bool, emits);
    QFETCH(QVector<qint64>, selectedAfter);
    QFETCH(qint64, selectedCount);

    CTableDataFilter filter;
    LayOutTenSamples(filter);
    filter.KeepSamples({0, 1, 2, 3, 4, 5}, false);
    filter.SetSampleSelected(1, true, -1);
    filter.SetSampleSelected(4, true, -1);
    // Marks the count, so the rows that expect -1 prove that an unchanged selection leaves the
    // property alone.
    filter.SetPropertyInt(QStringLiteral("SelectedSamples"), -1);
    QSignalSpy spy(&filter, &CDataFilter::SignalSampleSelected);

    filter.SelectSamples(samples, 12);

    QCOMPARE(spy.count(), emits ? 1 : 0);
    QCOMPARE(filter.GetSelectedSamples(), selectedAfter);
    // Compared before the early return, so rows without an emission are checked for an untouched
    // count as well.
    QCOMPARE(Count(filter, "SelectedSamples"), selectedCount);
    if (!emits)
        return;
    // The list goes out as passed, outside indexes included.
    QCOMPARE(spy.at(0).at(0).toLongLong(), qint64(7));
    QCOMPARE(spy.at(0).at(1).value<QVector<qint64>>(), samples);
    QCOMPARE(spy.at(0).at(2).toLongLong(), qint64(12));
    // A selected sample that does not remain stays selected, unseen.
    QCOMPARE(filter.IsSampleSelected(8), samples.contains(8));
}

void TestDataFilterSamples::indexesOutsideTheTable()
{
    CTableDataFilter filter;
    QSignalSpy spy(&filter, &CDataFilter::SignalSampleSelected);
    // No table is set yet, so index 0 is outside and the call must neither select nor signal
    // anything.
    filter.SelectSamples({0}, -1);
    QCOMPARE(spy.count(), 0);

    LayOutTenSamples(filter);
    // With every flag set and every sample visible, an index wrongly mapped into the table would
    // read true and be noticed.
    filter.SetSampleSelected(-1, true, -1);
    for (int sample : {-1, -2, 10, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        QVERIFY(!filter.IsSampleSelected(sample));
        QVERIFY(!filter.IsSampleVisible(sample));
        QCOMPARE(filter.GetSampleTag(sample), qint64(0));
    }
    // Both ends of the table, 9 and 0, are still valid, so the bounds check does not cut off too
    // much.
    QVERIFY(filter.IsSampleSelected(9));
    QVERIFY(filter.IsSampleVisible(0));
}

QTEST_MAIN(TestDataFilterSamples)
#include "tst_datafiltersamples.moc"
