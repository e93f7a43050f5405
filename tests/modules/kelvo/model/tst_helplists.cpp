// The help-derived lists: empty until their loaders fill them, one slot at a
// time, and never read outside their three slots.

#include "modules/kelvo/model/helplists.h"

#include <QtTest>

#include <iterator>
#include <limits>

// The lists live as long as the process, so the order of the tests matters: emptiness is checked
// before anything is filled, then slot 1 of every list is filled and stays so. The last test uses
// only slots and lists that do not exist, which makes it independent of what was filled. All of
// them walk one table that pairs each list's identifier with its accessor.
class TestHelpLists : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing has filled the lists yet.
    void emptyBeforeLoading_data();
    void emptyBeforeLoading();
    void fillingOneSlotLeavesTheOthers();
    void slotOutsideTheThreeIsRefused_data();
    void slotOutsideTheThreeIsRefused();
};

namespace
{

using HelpAccessor = const QStringList &(*)(int);

// Pairs the identifier used for writing with the accessor used for reading, so that a mismatch
// between the two shows up in the loops.
struct SHelpListRow
{
    const char *name;
    HelpList_e list;
    HelpAccessor accessor;
};

const SHelpListRow HelpListRows[] = {
    {"GetLogParameterNames", HelpList_LogParameterNames, GetLogParameterNames},
    {"GetLogParameterDescriptions", HelpList_LogParameterDescriptions, GetLogParameterDescriptions},
    {"GetOutputParameterNames", HelpList_OutputParameterNames, GetOutputParameterNames},
    {"GetOutputParameterDescriptions", HelpList_OutputParameterDescriptions, GetOutputParameterDescriptions},
    {"GetOutputParameterFileSuffixes", HelpList_OutputParameterFileSuffixes, GetOutputParameterFileSuffixes},
};

} // namespace

void TestHelpLists::emptyBeforeLoading_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("slot");
    for (int row = 0; row < int(std::size(HelpListRows)); ++row) {
        // -1 and 3 lie just outside the slots and must read as empty too.
        for (const int slot : {0, 1, 2, -1, 3})
            QTest::addRow("%s(%d)", HelpListRows[row].name, slot) << row << slot;
    }
}

void TestHelpLists::emptyBeforeLoading()
{
    QFETCH(int, row);
    QFETCH(int, slot);
    QVERIFY(HelpListRows[row].accessor(slot).isEmpty());
}

void TestHelpLists::fillingOneSlotLeavesTheOthers()
{
    for (const SHelpListRow &row : HelpListRows) {
        // The first entry is the accessor's own name, so two lists sharing storage would be
        // noticed in the checks after the loop.
        const QStringList entries = {QString::fromLatin1(row.name), QStringLiteral("second")};
        // Held across the call on purpose: filling must change the list in place, not put another
        // one there.
        const QStringList &slotOne = row.accessor(1);
        QVERIFY(SetHelpList(row.list, 1, entries));
        QCOMPARE(row.accessor(1), entries);
        QCOMPARE(slotOne, entries); // a reference taken before sees the entries
        QVERIFY(row.accessor(0).isEmpty());
        QVERIFY(row.accessor(2).isEmpty());
    }
    // Each list has slots of its own.
    QCOMPARE(GetLogParameterNames(1).first(), QStringLiteral("GetLogParameterNames"));
    // The first and the last list filled are compared; the loop has written three others between
    // them.
    QCOMPARE(GetOutputParameterFileSuffixes(1).first(), QStringLiteral("GetOutputParameterFileSuffixes"));
}

void TestHelpLists::slotOutsideTheThreeIsRefused_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("-1") << -1;
    QTest::newRow("3") << 3;
    // The extremes catch a range check that does arithmetic on the slot and overflows.
    QTest::newRow("largest") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << std::numeric_limits<int>::min();
}

void TestHelpLists::slotOutsideTheThreeIsRefused()
{
    QFETCH(int, slot);
    for (const SHelpListRow &row : HelpListRows) {
        QVERIFY(!SetHelpList(row.list, slot, {QStringLiteral("entry")}));
        // Reading the refused slot must still give an empty list, not memory beside the three.
        QVERIFY(row.accessor(slot).isEmpty());
    }
    // Slot 0 is valid, so only the list number can cause the refusal.
    QVERIFY(!SetHelpList(static_cast<HelpList_e>(5), 0, {QStringLiteral("entry")}));
    QVERIFY(!SetHelpList(static_cast<HelpList_e>(-1), 0, {QStringLiteral("entry")}));
}

QTEST_GUILESS_MAIN(TestHelpLists)
#include "tst_helplists.moc"
