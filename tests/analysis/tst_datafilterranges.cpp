// A data filter's selection handed over as ranges of samples: each case is
// run on two filters, one taking the ranges and one taking the same samples
// as a list, and both must end alike in every way a reader can see: the
// signal and its list, the selected samples, the count, the flags a kind
// reads and the saved selection. A range over the whole table is held
// without flags until needed, so the cases go on to change the selection
// afterwards.

#include "datafilterdoubles.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace
{
// The cases below spell this size out as literals: QPoint(0, 9), lists running from 9 down to 0,
// and 10 as the first index outside. A change here must be carried through to them.
constexpr int kRangeTableSamples = 10;

// Ten samples of which 0 to 7 are kept: 8 and 9 can be selected, unseen.
void LayOutRangeTable(CTableDataFilter &filter, qint64 id)
{
    // The id goes out as the first argument of the signals, so two filters under comparison must
    // be given the same one or their emissions differ.
    filter.SetId(id);
    // Each value equals its sample's index, so a range on column 0 reads directly as a range of
    // samples: 2.0 to 5.0 leaves samples 2 to 5.
    QVector<double> values;
    for (int s = 0; s < kRangeTableSamples; ++s)
        values.append(s);
    filter.AddColumn(0, QStringLiteral("Index"), values);
    filter.SetTable(kRangeTableSamples);
    // Passing false replaces the kept list instead of appending to it.
    filter.KeepSamples({0, 1, 2, 3, 4, 5, 6, 7}, false);
}

// The state a filter is in before the call under test. It decides whether that call is a change at
// all: selecting the whole table after Every has nothing left to alter.
enum class EBefore
{
    Nothing,
    Some,
    Every
};

// The same earlier selection, through ranges on one filter and through a
// list on the other.
void SelectBefore(CTableDataFilter &byRanges, CTableDataFilter &byList, EBefore before)
{
    switch (before) {
    case EBefore::Nothing:
        break;
    // One sample that remains (1) and one that is hidden (8), so the earlier selection has a part
    // that the selected list shows and a part only the flags know.
    case EBefore::Some:
        byRanges.SelectSampleRanges({QPoint(1, 1), QPoint(8, 8)}, -1);
        byList.SelectSamples({8, 1}, -1);
        break;
    case EBefore::Every:
        byRanges.SelectSampleRanges({QPoint(0, kRangeTableSamples - 1)}, -1);
        byList.SelectSamples({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, -1);
        break;
    }
}

// Follow-up edits run identically on both filters. After a whole-table selection they force the
// filter to work out single flags; after an empty one several of them have nothing to change.
enum class EAfter
{
    Nothing,
    DeselectOne,
    SelectOne,
    DeselectAll,
    SelectAll,
    RangeFilter,
    KeepFewer,
    SelectList,
    NewTable
};

void ChangeAfter(CTableDataFilter &filter, EAfter after)
{
    switch (after) {
    case EAfter::Nothing:
        break;
    // From a full selection the other nine samples must stay selected. From an empty one sample 4
    // is already clear, so nothing changes.
    case EAfter::DeselectOne:
        filter.SetSampleSelected(4, false, 3);
        break;
    case EAfter::SelectOne:
        filter.SetSampleSelected(6, true, 3);
        break;
    // Sample -1 stands for all samples, here and in the case below.
    case EAfter::DeselectAll:
        filter.SetSampleSelected(-1, false, 3);
        break;
    case EAfter::SelectAll:
        filter.SetSampleSelected(-1, true, 3);
        break;
    // Hides 0, 1, 6 and 7 on top of the already hidden 8 and 9. The recount also takes the
    // selection away from samples that do not remain.
    case EAfter::RangeFilter:
        filter.SetColumnRange(0, QPointF(2.0, 5.0));
        break;
    case EAfter::KeepFewer:
        filter.KeepSamples({1, 2}, false);
        break;
    case EAfter::SelectList:
        filter.SelectSamples({3, 2}, 3);
        break;
    // The table grows to twelve samples while the column keeps its ten values, so indexes 10 and
    // 11 become valid and their selected state must agree too.
    case EAfter::NewTable:
        filter.SetTable(kRangeTableSamples + 2);
        break;
    }
}

// Every sample whose selected state a reader can ask for, and a few beyond.
QVector<bool> SelectedStates(const CDataFilter &filter)
{
    QVector<bool> states;
    // Runs from -2 to 13. That covers both sides of the ten-sample table, and still goes two past
    // the end once NewTable has grown it to twelve.
    for (int s = -2; s < kRangeTableSamples + 4; ++s)
        states.append(filter.IsSampleSelected(s));
    return states;
}

qint64 SelectedCount(const CDataFilter &filter)
{
    // The fallback of -1 keeps a count that was never written apart from a real count of 0.
    return filter.GetPropertyInt(QStringLiteral("SelectedSamples"), -1);
}

// What a signal carried each time, one text per emission: the numbers and
// the lists of samples it passed.
QStringList Emissions(const QSignalSpy &spy)
{
    // A selection of samples 9 and 8 on filter 7 with last argument 12 becomes "7 [9,8] 12".
    // Sample order is part of the text, so the same samples in another order count as a
    // difference, and an empty list still shows as "[]".
    QStringList emissions;
    for (const QVariantList &arguments : spy) {
        QStringList parts;
        for (const QVariant &argument : arguments) {
            // Lists are recognised by this exact element type. Any other argument is read as a
            // number, so a signal carrying text or another list type would need its own branch
            // here.
            if (argument.userType() == qMetaTypeId<QVector<qint64>>()) {
                QStringList samples;
                for (qint64 sample : argument.value<QVector<qint64>>())
                    samples << QString::number(sample);
                parts << QLatin1Char('[') + samples.join(QLatin1Char(',')) + QLatin1Char(']');
            } else {
                parts << QString::number(argument.toLongLong());
            }
        }
        emissions << parts.join(QLatin1Char(' '));
    }
    return emissions;
}

// The selected flags as a saved filter brings them back.
QVector<bool> ReloadedStates(const CDataFilter &filter)
{
    // A fresh filter without columns or table, so the states read from it have to come out of the
    // saved data.
    CTableDataFilter reloaded;
    // A failed load gives an empty vector. SelectedStates() returns sixteen entries, so the
    // comparison in the caller then fails instead of passing by accident.
    if (!reloaded.Load(filter.Save(), 1.7))
        return {};
    return SelectedStates(reloaded);
}
} // namespace

// Needed so that the enums can travel through QTest::addColumn and QFETCH. The macro specialises a
// Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EBefore)
Q_DECLARE_METATYPE(EAfter)

class TestDataFilterRanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once for each row. Renaming one without the other breaks the pair.
    void rangesSelectAsTheirList_data();
    void rangesSelectAsTheirList();
    void wholeSelectionThenChanges_data();
    void wholeSelectionThenChanges();
    void emptyTableTakesNoRanges();
};

void TestDataFilterRanges::rangesSelectAsTheirList_data()
{
    // QFETCH looks columns up by these names and types, and the values streamed into a row must
    // follow the order of the columns.
    QTest::addColumn<QVector<QPoint>>("ranges");
    QTest::addColumn<QVector<qint64>>("samples");
    QTest::addColumn<EBefore>("before");

    // The extreme bounds make sure ranges are clipped to the table before anything walks or
    // measures them: the width of a range ending at imax could overflow an int.
    const int imin = std::numeric_limits<int>::min();
    const int imax = std::numeric_limits<int>::max();
    const struct
    {
        const char *name;
        QVector<QPoint> ranges;
        // The expected expansion of the ranges: clipped to the table, merged, and in descending
        // order because the signal's list is compared in order. For example 6-8, 2-4 and 3-7 merge
        // to 2-8 and are listed 8 down to 2.
        QVector<qint64> samples;
    } cases[] = {
        {"whole table", {QPoint(0, 9)}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"whole table in two parts", {QPoint(5, 9), QPoint(0, 4)}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"whole table and beyond", {QPoint(-3, 12)}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"all but the last", {QPoint(0, 8)}, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"all but the first", {QPoint(1, 9)}, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"one sample", {QPoint(7, 7)}, {7}},
        {"overlapping and unsorted", {QPoint(6, 8), QPoint(2, 4), QPoint(3, 7)}, {8, 7, 6, 5, 4, 3, 2}},
        {"touching", {QPoint(2, 3), QPoint(4, 5)}, {5, 4, 3, 2}},
        {"parts outside left out", {QPoint(-5, 1), QPoint(8, 20)}, {9, 8, 1, 0}},
        {"only outside", {QPoint(imin, -1), QPoint(10, imax)}, {}},
        {"reversed range is empty", {QPoint(5, 2)}, {}},
        {"no ranges", {}, {}},
    };
    const struct
    {
        const char *name;
        EBefore before;
    } befores[] = {{"nothing before", EBefore::Nothing},
                   {"some before", EBefore::Some},
                   {"every before", EBefore::Every}};
    // Crosses the twelve cases with the three earlier states, giving 36 rows, each named after
    // both parts.
    for (const auto &c : cases) {
        for (const auto &b : befores)
            QTest::addRow("%s, %s", c.name, b.name) << c.ranges << c.samples << b.before;
    }
}

void TestDataFilterRanges::rangesSelectAsTheirList()
{
    QFETCH(QVector<QPoint>, ranges);
    QFETCH(QVector<qint64>, samples);
    QFETCH(EBefore, before);

    CTableDataFilter byRanges;
    CTableDataFilter byList;
    LayOutRangeTable(byRanges, 7);
    LayOutRangeTable(byList, 7);
    SelectBefore(byRanges, byList, before);
    // The spies start after the earlier selection, so they record just the calls made below.
    QSignalSpy rangesSpy(&byRanges, &CDataFilter::SignalSampleSelected);
    QSignalSpy listSpy(&byList, &CDataFilter::SignalSampleSelected);

    byRanges.SelectSampleRanges(ranges, 12);
    byList.SelectSamples(samples, 12);

    QCOMPARE(Emissions(rangesSpy), Emissions(listSpy));
    QCOMPARE(byRanges.GetSelectedSamples(), byList.GetSelectedSamples());
    QCOMPARE(SelectedStates(byRanges), SelectedStates(byList));
    QCOMPARE(SelectedCount(byRanges), SelectedCount(byList));
    // The reloaded states of one filter are held against the live states of the other. Saving must
    // therefore write out a whole-table selection in full even when no flags are held for it.
    QCOMPARE(ReloadedStates(byRanges), SelectedStates(byList));
    // The flags are read last, so the checks above have run before this test asks for the flag
    // vector itself.
    QCOMPARE(byRanges.SelectedFlags(), byList.SelectedFlags());

    // The same once more changes nothing on either.
    byRanges.SelectSampleRanges(ranges, 12);
    byList.SelectSamples(samples, 12);
    // The spies still hold the first round, so this compares the emissions of both rounds
    // together.
    QCOMPARE(Emissions(rangesSpy), Emissions(listSpy));
}

void TestDataFilterRanges::wholeSelectionThenChanges_data()
{
    QTest::addColumn<EAfter>("after");
    // True starts from a selection of the whole table, false from an empty one.
    QTest::addColumn<bool>("every");

    const struct
    {
        const char *name;
        EAfter after;
    } afters[] = {
        {"nothing", EAfter::Nothing},         {"deselect one", EAfter::DeselectOne},
        {"select one", EAfter::SelectOne},    {"deselect all", EAfter::DeselectAll},
        {"select all", EAfter::SelectAll},    {"range filter", EAfter::RangeFilter},
        {"keep fewer", EAfter::KeepFewer},    {"select a list", EAfter::SelectList},
        {"new table", EAfter::NewTable},
    };
    for (const auto &a : afters) {
        QTest::addRow("every, then %s", a.name) << a.after << true;
        QTest::addRow("none, then %s", a.name) << a.after << false;
    }
}

void TestDataFilterRanges::wholeSelectionThenChanges()
{
    QFETCH(EAfter, after);
    QFETCH(bool, every);

    CTableDataFilter byRanges;
    CTableDataFilter byList;
    LayOutRangeTable(byRanges, 7);
    LayOutRangeTable(byList, 7);
    // Something selected first, so that selecting none is a change.
    SelectBefore(byRanges, byList, EBefore::Some);
    // Both branches replace the earlier selection of 1 and 8, so each filter really moves into the
    // state under test. The spies below are set up only afterwards.
    if (every) {
        byRanges.SelectSampleRanges({QPoint(0, kRangeTableSamples - 1)}, 12);
        byList.SelectSamples({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 12);
    } else {
        byRanges.SelectSampleRanges({}, 12);
        byList.SelectSamples({}, 12);
    }
    QSignalSpy rangesSpy(&byRanges, &CDataFilter::SignalSampleSelectionChanged);
    QSignalSpy listSpy(&byList, &CDataFilter::SignalSampleSelectionChanged);
    // The signal is overloaded; this picks the form that carries the filter id and the list of
    // samples.
    QSignalSpy rangesVisible(&byRanges, QOverload<qint64, const QVector<qint64> &>::of(
                                            &CDataFilter::SignalSampleVisibleChanged));
    QSignalSpy listVisible(&byList, QOverload<qint64, const QVector<qint64> &>::of(
                                        &CDataFilter::SignalSampleVisibleChanged));

    ChangeAfter(byRanges, after);
    ChangeAfter(byList, after);

    QCOMPARE(Emissions(rangesSpy), Emissions(listSpy));
    QCOMPARE(Emissions(rangesVisible), Emissions(listVisible));
    QCOMPARE(byRanges.GetSelectedSamples(), byList.GetSelectedSamples());
    // With everything selected and then sample 4 deselected, both must read true for 0 to 3 and 5
    // to 9, and false for 4 and every index outside the table.
    QCOMPARE(SelectedStates(byRanges), SelectedStates(byList));
    QCOMPARE(SelectedCount(byRanges), SelectedCount(byList));
    QCOMPARE(ReloadedStates(byRanges), SelectedStates(byList));
    QCOMPARE(byRanges.SelectedFlags(), byList.SelectedFlags());
}

void TestDataFilterRanges::emptyTableTakesNoRanges()
{
    // SetTable() is not called, so the filter has no samples and even index 0 lies outside.
    CTableDataFilter filter;
    filter.SetId(7);
    QSignalSpy spy(&filter, &CDataFilter::SignalSampleSelected);
    // Both ends of a range are inclusive, so QPoint(0, 0) asks for one sample and is not an empty
    // range. It is dropped because the table has none.
    filter.SelectSampleRanges({QPoint(0, 0)}, -1);
    filter.SelectSampleRanges({}, -1);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!filter.IsSampleSelected(0));
}

// Supplies main(), so this source builds into a test program of its own. The moc include below is
// needed because a class with Q_OBJECT is declared in a source file instead of a header.
QTEST_MAIN(TestDataFilterRanges)
#include "tst_datafilterranges.moc"
