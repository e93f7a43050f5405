// The rules every option table is read by: the checked look-up of a stored
// value, value to combo position and back, the fall-back to the order list's
// first entry, the "v if listed" default and reading an echoed word back.

#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"

#include <QtTest>

#include <limits>

// A value is what gets stored, and a position is a place in the combo. An order list links them:
// order[position] is the value. The slots check both directions, then the fall-backs, then reading
// words back. Each slot with a _data partner runs once per row that the partner adds.
class TestOptionTableModel : public QObject
{
    Q_OBJECT

private slots:
    void textLookup_data();
    void textLookup();
    void integerLookup_data();
    void integerLookup();
    void positionOfValue_data();
    void positionOfValue();
    void valueAtPosition_data();
    void valueAtPosition();
    void everyOfferedEntryRoundTrips_data();
    void everyOfferedEntryRoundTrips();
    void listedOrFirst_data();
    void listedOrFirst();
    void readBackKeyword_data();
    void readBackKeyword();
    void readBackLowerCasedText_data();
    void readBackLowerCasedText();
    void offeredTextsKeepPositions();
    void solverLevelOfferDropsTheDefaultEntry();
};

namespace
{

constexpr qint64 LargestValue = std::numeric_limits<qint64>::max();
constexpr qint64 SmallestValue = std::numeric_limits<qint64>::min();
// A stored value that a cut to 32 bits would turn into 2.
constexpr qint64 AliasOfTwo = (Q_INT64_C(1) << 32) + 2;

} // namespace

void TestOptionTableModel::textLookup_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("found");

    const QStringList keywords = GetAutoEnclaveKeywords();
    // The entry for value 0 is itself an empty string, so the text alone cannot tell a hit from a
    // miss. Only the found flag can.
    QTest::newRow("first") << keywords << qint64(0) << QString() << true;
    QTest::newRow("inside") << keywords << qint64(2) << QStringLiteral("auto.enclave.differ") << true;
    // The fifth name is empty but listed, so value 4 counts as found.
    QTest::newRow("last") << GetSurfaceCutNames() << qint64(4) << QString() << true;
    // This table has four entries, values 0 to 3, so 4 is the first value outside it.
    QTest::newRow("one past the end") << keywords << qint64(4) << QString() << false;
    QTest::newRow("negative") << keywords << qint64(-1) << QString() << false;
    QTest::newRow("largest") << keywords << LargestValue << QString() << false;
    QTest::newRow("smallest") << keywords << SmallestValue << QString() << false;
    // Cut to 32 bits the value would be 2 and would return "auto.enclave.differ". The range check
    // has to be made on the full 64 bits.
    QTest::newRow("alias of a listed value") << keywords << AliasOfTwo << QString() << false;
    QTest::newRow("empty table") << QStringList() << qint64(0) << QString() << false;
}

void TestOptionTableModel::textLookup()
{
    QFETCH(QStringList, table);
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QFETCH(bool, found);
    // The flag starts as the opposite of what is expected, so the test fails if the look-up leaves
    // it unwritten, for a hit as well as for a miss.
    bool isFound = !found;
    QCOMPARE(OptionAt(table, value, &isFound), expected);
    QCOMPARE(isFound, found);
    // The flag is optional, and leaving it out must not change the text returned.
    QCOMPARE(OptionAt(table, value), expected);
}

void TestOptionTableModel::integerLookup_data()
{
    QTest::addColumn<QVector<int>>("table");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("found");

    // The list is 0, 2, 1, 3, so index 1 gives 2. An index and the value found there differ in the
    // middle of the list, which shows up a look-up that returns its own index.
    const QVector<int> order = GetBCDetectOrder();
    QTest::newRow("first") << order << qint64(0) << 0 << true;
    QTest::newRow("inside") << order << qint64(1) << 2 << true;
    QTest::newRow("last") << order << qint64(3) << 3 << true;
    // A miss gives -1, which cannot be mistaken for an entry because the listed values start at 0.
    QTest::newRow("one past the end") << order << qint64(4) << -1 << false;
    QTest::newRow("negative") << order << qint64(-1) << -1 << false;
    QTest::newRow("largest") << order << LargestValue << -1 << false;
    // A cut to 32 bits would read index 2 and return 1.
    QTest::newRow("alias of a listed index") << order << AliasOfTwo << -1 << false;
}

void TestOptionTableModel::integerLookup()
{
    QFETCH(QVector<int>, table);
    QFETCH(qint64, index);
    QFETCH(int, expected);
    QFETCH(bool, found);
    bool isFound = !found;
    QCOMPARE(OptionAt(table, index, &isFound), expected);
    QCOMPARE(isFound, found);
}

void TestOptionTableModel::positionOfValue_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("position");

    const QVector<int> detect = GetBCDetectOrder(); // 0, 2, 1, 3
    QTest::newRow("first") << detect << qint64(0) << 0;
    QTest::newRow("value 2 offered second") << detect << qint64(2) << 1;
    QTest::newRow("value 1 offered third") << detect << qint64(1) << 2;
    QTest::newRow("last") << detect << qint64(3) << 3;
    // An unlisted value selects position 0, so the combo shows its first entry instead of nothing.
    QTest::newRow("unlisted gives the first entry") << detect << qint64(4) << 0;
    QTest::newRow("negative gives the first entry") << detect << qint64(-1) << 0;
    // Taken as 2, the alias would land on position 1. The expected 0 shows that the comparison is
    // made in 64 bits.
    QTest::newRow("alias gives the first entry") << detect << AliasOfTwo << 0;
    const QVector<int> wall = GetWallFunctionOrder(); // 2, 1, 3, 0
    QTest::newRow("wall function None last") << wall << qint64(0) << 3;
    QTest::newRow("wall function Default first") << wall << qint64(2) << 0;
    // This is the wall function order without its 2. A stored 2 then shows as position 0, which
    // stands for value 1.
    QTest::newRow("narrowed offer drops the value") << QVector<int>{1, 3, 0} << qint64(2) << 0;
    // There is no first entry to fall back to, so the result is -1, the index a combo box uses for
    // no selection.
    QTest::newRow("empty order") << QVector<int>() << qint64(0) << -1;
}

void TestOptionTableModel::positionOfValue()
{
    QFETCH(QVector<int>, order);
    QFETCH(qint64, value);
    QFETCH(int, position);
    QCOMPARE(OptionPosition(order, value), position);
}

void TestOptionTableModel::valueAtPosition_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<int>("position");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("found");

    const QVector<int> wall = GetWallFunctionOrder(); // 2, 1, 3, 0
    QTest::newRow("first") << wall << 0 << qint64(2) << true;
    QTest::newRow("third") << wall << 2 << qint64(3) << true;
    QTest::newRow("last") << wall << 3 << qint64(0) << true;
    // A combo box with nothing selected reports index -1. That must come back as not found and
    // must not be used as an index into the list.
    QTest::newRow("cleared combo") << wall << -1 << qint64(-1) << false;
    QTest::newRow("past the end") << wall << 4 << qint64(-1) << false;
    QTest::newRow("empty order") << QVector<int>() << 0 << qint64(-1) << false;
}

void TestOptionTableModel::valueAtPosition()
{
    QFETCH(QVector<int>, order);
    QFETCH(int, position);
    QFETCH(qint64, value);
    QFETCH(bool, found);
    bool isFound = !found;
    // Unlike OptionPosition, this direction has no fall-back to the first entry: a position
    // outside the list gives -1 and a cleared flag, so a caller can tell that there is nothing to
    // store.
    QCOMPARE(OptionValueAtPosition(order, position, &isFound), value);
    QCOMPARE(isFound, found);
}

void TestOptionTableModel::everyOfferedEntryRoundTrips_data()
{
    QTest::addColumn<QVector<int>>("order");

    QTest::newRow("BCDetect") << GetBCDetectOrder();
    QTest::newRow("WallFunction") << GetWallFunctionOrder();
    QTest::newRow("SurfaceCut") << GetSurfaceCutOrder();
    QTest::newRow("ChimeraMode") << GetChimeraModeOrder();
    QTest::newRow("index order") << IndexOrder(7);
}

// Going from position to value and back must end at the same position. This holds only for lists
// without duplicates, since a value listed twice has two positions and the look-up can return just
// one of them.
void TestOptionTableModel::everyOfferedEntryRoundTrips()
{
    QFETCH(QVector<int>, order);
    for (int position = 0; position < order.size(); ++position) {
        const qint64 value = OptionValueAtPosition(order, position);
        // The cast gives both sides one type, which QCOMPARE needs.
        QCOMPARE(value, qint64(order.at(position)));
        QCOMPARE(OptionPosition(order, value), position);
    }
}

void TestOptionTableModel::listedOrFirst_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("expected");

    const QVector<int> wall = GetWallFunctionOrder(); // 2, 1, 3, 0
    QTest::newRow("listed") << wall << qint64(1) << qint64(1);
    QTest::newRow("listed last") << wall << qint64(0) << qint64(0);
    // The value 7 is not in 2, 1, 3, 0, so the first entry, 2, is returned. The fall-back is the
    // first in list order, not the smallest value.
    QTest::newRow("unlisted") << wall << qint64(7) << qint64(2);
    QTest::newRow("negative") << wall << qint64(-1) << qint64(2);
    // One is added because the fall-back here is 2. The plain alias would give 2 whether or not it
    // was cut, while this one would be cut to 3, which is listed, and so return 3 instead of 2.
    QTest::newRow("alias of a listed value") << wall << AliasOfTwo + 1 << qint64(2);
    // "4 if listed" with and without 4.
    QTest::newRow("v listed") << QVector<int>{0, 1, 2, 3, 4, 5} << qint64(4) << qint64(4);
    // Without 4 in the list the default becomes the entry that is offered first, here 5.
    QTest::newRow("v not listed") << QVector<int>{5, 0, 1, 2, 3} << qint64(4) << qint64(5);
    QTest::newRow("empty order") << QVector<int>() << qint64(0) << qint64(-1);
}

void TestOptionTableModel::listedOrFirst()
{
    QFETCH(QVector<int>, order);
    QFETCH(qint64, value);
    QFETCH(qint64, expected);
    QCOMPARE(ListedOrFirst(order, value), expected);
    // The expected value is worked out from the list itself. The empty case is handled apart
    // because first() must not be called on an empty vector.
    QCOMPARE(FirstListed(order), order.isEmpty() ? qint64(-1) : qint64(order.first()));
}

void TestOptionTableModel::readBackKeyword_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("word");
    QTest::addColumn<qint64>("value");

    QTest::newRow("keyword") << GetSurfaceCutOrder() << GetSurfaceCutKeywords() << QStringLiteral("near") << qint64(2);
    QTest::newRow("case matters") << GetSurfaceCutOrder() << GetSurfaceCutKeywords() << QStringLiteral("Near")
                                  << qint64(-1);
    // The keyword for value 4 is empty, so a plain comparison would match an empty word and return
    // 4. Empty keywords have to be passed over.
    QTest::newRow("an empty keyword is never read") << GetSurfaceCutOrder() << GetSurfaceCutKeywords() << QString()
                                                     << qint64(-1);
    // The word is the shown text in lower case, but the keyword is "auto". Neither the display
    // name nor a longer word starting with the keyword is accepted.
    QTest::newRow("unknown") << GetChimeraModeOrder() << GetChimeraModeKeywords() << QStringLiteral("automatic")
                             << qint64(-1);
    // The leading blank is part of the stored keyword and the word is compared untrimmed, so it
    // has to carry the blank too.
    QTest::newRow("blank kept") << GetWallFunctionOrder() << GetWallFunctionKeywords()
                                << QStringLiteral(" nichols.wall.func") << qint64(3);
    const QStringList twice = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    // "a" stands at values 0 and 2. The search walks the order list, meets 2 first and returns it.
    // The next row turns the order round and gets 0.
    QTest::newRow("first in order-list order wins") << QVector<int>{2, 1, 0} << twice << QStringLiteral("a")
                                                    << qint64(2);
    QTest::newRow("index order wins without a reorder") << QVector<int>{0, 1, 2} << twice << QStringLiteral("a")
                                                        << qint64(0);
    // "auto" is the keyword of value 0, which this order list leaves out. A word is read back only
    // to a value that is offered.
    QTest::newRow("unlisted value is not read") << QVector<int>{1, 2} << GetChimeraModeKeywords()
                                                << QStringLiteral("auto") << qint64(-1);
    // There are three keywords, so entry 5 has none. It must be skipped without an out-of-range
    // access and without ending the search, which then finds "manual" at 1.
    QTest::newRow("order entry outside the keywords") << QVector<int>{5, 1} << GetChimeraModeKeywords()
                                                      << QStringLiteral("manual") << qint64(1);
}

void TestOptionTableModel::readBackKeyword()
{
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, keywords);
    QFETCH(QString, word);
    QFETCH(qint64, value);
    bool found = false;
    QCOMPARE(OptionValueOfKeyword(order, keywords, word, &found), value);
    // Real values are never negative in these rows, so the sign of the expected value also tells
    // whether the word should be found.
    QCOMPARE(found, value >= 0);
}

void TestOptionTableModel::readBackLowerCasedText_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("word");
    QTest::addColumn<qint64>("value");

    QTest::newRow("lower-cased text") << GetInterpolationOrder() << GetInterpolationNames()
                                      << QStringLiteral("microsphere1") << qint64(2);
    // Only the table's text is put in lower case, not the word, so a word with a capital letter
    // cannot match.
    QTest::newRow("text as shown does not match") << GetInterpolationOrder() << GetInterpolationNames()
                                                  << QStringLiteral("Microsphere1") << qint64(-1);
    // The blank inside "Front Tree" is kept when the text is put in lower case. The table is
    // searched in plain index order, built from its size.
    QTest::newRow("with a blank") << IndexOrder(GetCuttingAlgorithmNames().size()) << GetCuttingAlgorithmNames()
                                  << QStringLiteral("front tree") << qint64(2);
    // The last surface cut name is empty, and as with keywords an empty word must not be read as
    // value 4.
    QTest::newRow("empty text is never read") << GetSurfaceCutOrder() << GetSurfaceCutNames() << QString()
                                              << qint64(-1);
}

void TestOptionTableModel::readBackLowerCasedText()
{
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, texts);
    QFETCH(QString, word);
    QFETCH(qint64, value);
    bool found = false;
    QCOMPARE(OptionValueOfLowerCasedText(order, texts, word, &found), value);
    QCOMPARE(found, value >= 0);
}

void TestOptionTableModel::offeredTextsKeepPositions()
{
    // A value the texts do not hold still takes its place in the combo, so
    // that position i keeps storing order[i].
    const QStringList offered = OfferedTexts(GetChimeraModeNames(), QVector<int>{1, 9, 0});
    // There are three names, so 9 has none and yields an empty text at position 1. If it were
    // dropped, "Automatic" would move up to position 1, and choosing it would store 9 instead of
    // 0.
    QCOMPARE(offered, (QStringList{QStringLiteral("Manual"), QString(), QStringLiteral("Automatic")}));
}

void TestOptionTableModel::solverLevelOfferDropsTheDefaultEntry()
{
    // The spatial order's "Default" (3) sits last in its order list.
    const QVector<int> solverLevel = OrderWithoutLastEntry(GetSpatialOrderOrder());
    // The entry is removed by its place, not by its value: 3 goes and the larger 4, 5 and 6 stay.
    QCOMPARE(solverLevel, (QVector<int>{0, 1, 2, 4, 5, 6}));
    // A stored 3 is no longer offered at this level and falls back to the first entry.
    QCOMPARE(ListedOrFirst(solverLevel, 3), qint64(0));
    // The value 6 now stands last and must still be listed, so exactly one entry was removed.
    QCOMPARE(ListedOrFirst(solverLevel, 6), qint64(6));
    QCOMPARE(OrderWithoutLastEntry(QVector<int>{7}), QVector<int>());
    // An empty list stays empty; nothing may be removed from it.
    QCOMPARE(OrderWithoutLastEntry(QVector<int>()), QVector<int>());
}

QTEST_GUILESS_MAIN(TestOptionTableModel)
#include "tst_optiontablemodel.moc"
