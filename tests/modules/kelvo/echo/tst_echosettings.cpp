// The reading rules every reader of the solver's settings echo shares, one
// table each: sections, "#" stripping, label and value, words, numbers,
// storing, enumerated settings and the zones of an import.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/model/optiontable.h"

#include <QtTest>

#include <limits>

namespace
{
using namespace KelvoFixture;

// What a record holds under key, empty when the key is absent.
QString EchoSettingsStored(const CDataPack &record, const QString &key, bool integer)
{
    // Serves as the fallback for both reads, so getting it back means the key is missing. No row
    // may expect -123456 as a stored value, since it would be reported as absent.
    constexpr double absent = -123456.0;
    if (integer) {
        // Integers have their own read because QString::number(double) keeps six significant
        // digits: 4294967296 read as a double would come out as 4.29497e+09 and miss the expected
        // text.
        const qint64 value = record.GetInt64(key, qint64(absent));
        return value == qint64(absent) ? QString() : QString::number(value);
    }
    const double value = record.GetDouble(key, absent);
    return value == absent ? QString() : QString::number(value);
}
} // namespace

// QtTest runs a test slot once per row of the table its _data twin fills, with init() before and
// cleanup() after the row. The tests share nothing but the environment; each makes its own
// simulation or record, so rows can be added or reordered freely.
class TestEchoSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds init() and cleanup() by name among the private slots and does not count them as
    // tests. Renamed, they would run as tests of their own and the environment would no longer
    // surround the rows.
    void init();
    void cleanup();

    void section_data();
    void section();
    void stripHashes_data();
    void stripHashes();
    void labelAndValue_data();
    void labelAndValue();
    void tokens_data();
    void tokens();
    void numbers_data();
    void numbers();
    void storing_data();
    void storing();
    void optionValues_data();
    void optionValues();
    void storedOption_data();
    void storedOption();
    void importedZones_data();
    void importedZones();

private:
    // Lives from init() to cleanup(). Simulations are locals of the test functions, so they are
    // destroyed before the environment is.
    std::unique_ptr<CEnvironment> m_environment;
};

void TestEchoSettings::init()
{
    m_environment = std::make_unique<CEnvironment>();
}

void TestEchoSettings::cleanup()
{
    m_environment.reset();
}

void TestEchoSettings::section_data()
{
    // Column names and types have to match the QFETCH lines of section(); the compiler does not
    // check this, a mismatch shows only at run time.
    QTest::addColumn<QStringList>("echo");
    QTest::addColumn<QStringList>("section");

    const QString end = QStringLiteral("#############");
    QTest::newRow("up to the end marker")
        << QStringList{"## Multigrid ##", "# Levels : 3", end, "# after"} << QStringList{"# Levels : 3"};
    QTest::newRow("a longer run of hashes ends it too")
        << QStringList{"## Multigrid ##", "# a", "#######################", "# b"} << QStringList{"# a"};
    // Reading stops at the first end marker, so a second section with the same title adds nothing:
    // "# second" stays out.
    QTest::newRow("first title counts") << QStringList{"## Multigrid", "# first", end, "## Multigrid", "# second", end}
                                        << QStringList{"# first"};
    // Lines ahead of the title are dropped, here "# x", and an echo that breaks off still gives
    // the lines it has.
    QTest::newRow("runs to the end without a marker") << QStringList{"# x", "## Multigrid", "# a", "# b"}
                                                      << QStringList{"# a", "# b"};
    QTest::newRow("title missing") << QStringList{"## Scheme", "# a", end} << QStringList();
    QTest::newRow("title is case-sensitive") << QStringList{"## multigrid", "# a"} << QStringList();
    // The title is looked for inside the line, not at its start, so a mere mention of it opens the
    // section as well. That is also why the tests can search for "## Multigrid" while the echo
    // writes "## Multigrid ##".
    QTest::newRow("title inside a line") << QStringList{"# see ## Multigrid below", "# a", end}
                                         << QStringList{"# a"};
}

void TestEchoSettings::section()
{
    QFETCH(QStringList, echo);
    QFETCH(QStringList, section);
    CTestKelvoSimulation simulation;
    simulation.SetEchoLines(echo);
    QCOMPARE(EchoSettings::Section(simulation, QStringLiteral("## Multigrid")), section);
}

void TestEchoSettings::stripHashes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("leading") << "### Levels : 3" << " Levels : 3";
    // Only the hashes go, the blanks around them stay. The "#" between "b" and "c" has a blank on
    // either side, which leaves two in a row.
    QTest::newRow("everywhere") << "# a#b # c#" << " ab  c";
    QTest::newRow("only hashes") << "#####" << "";
    QTest::newRow("none") << "plain" << "plain";
}

void TestEchoSettings::stripHashes()
{
    QFETCH(QString, line);
    QFETCH(QString, stripped);
    QCOMPARE(EchoSettings::StripHashes(line), stripped);
}

void TestEchoSettings::labelAndValue_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    // The label is trimmed but the value is not. Whoever reads the value has to cope with the
    // blanks, as the number readers and Tokens() do.
    QTest::newRow("label and value") << "#   Mach number   :  0.8 " << "Mach number" << "  0.8 ";
    // Hashes go before the line is split, so they vanish from within words too: "# Max#imum : 1#2"
    // becomes " Maximum : 12" and then "Maximum" and " 12".
    QTest::newRow("hashes stripped first") << "# Max#imum : 1#2" << "Maximum" << " 12";
    // The value ends at the next colon, so "C:/run" is cut to " C". A setting that holds a path
    // cannot be read from this value.
    QTest::newRow("later parts ignored") << "# Path : C:/run : x" << "Path" << " C";
    QTest::newRow("empty parts dropped") << "#:Levels::: 3" << "Levels" << " 3";
    // Parts are dropped only when they have no characters at all. Stripped, the line is " ::
    // Levels ::: 3" with the parts " ", " Levels " and " 3"; the first is kept and trimmed to an
    // empty label, which makes " Levels " the value.
    QTest::newRow("a blank part is no empty one") << "# :: Levels ::: 3" << "" << " Levels ";
    QTest::newRow("no colon") << "# Steady state" << "Steady state" << "";
    QTest::newRow("colon only") << "# :" << "" << "";
    QTest::newRow("blank before the colon") << "# : 5" << "" << " 5";
    QTest::newRow("empty line") << "" << "" << "";
}

void TestEchoSettings::labelAndValue()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QString, value);
    const EchoSettings::SLabelValue split = EchoSettings::SplitLabelValue(line);
    QCOMPARE(split.label, label);
    QCOMPARE(split.value, value);
}

void TestEchoSettings::tokens_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks between") << "  lgs   4  sweeps " << QStringList{"lgs", "4", "sweeps"};
    // Only the blank separates words. A tab stays inside its word, so "a\tb" is one token.
    QTest::newRow("a tab is no separator") << "a\tb c" << QStringList{"a\tb", "c"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList();
}

void TestEchoSettings::tokens()
{
    QFETCH(QString, value);
    QFETCH(QStringList, words);
    QCOMPARE(EchoSettings::Tokens(value), words);
}

// Each column: the value read, or an invalid variant when the token does not
// read as that type.
void TestEchoSettings::numbers_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QVariant>("asDouble");
    QTest::addColumn<QVariant>("asInt32");
    QTest::addColumn<QVariant>("asInt64");

    // A default-constructed QVariant is invalid, and numbers() takes isValid() as the expected
    // result of the read. A valid entry therefore says both that the read succeeds and what it
    // gives.
    const QVariant none;
    QTest::newRow("integer") << "42" << QVariant(42.0) << QVariant(42) << QVariant(qint64(42));
    QTest::newRow("blanks around") << "  8 " << QVariant(8.0) << QVariant(8) << QVariant(qint64(8));
    // The comparison treats -0.0 and 0.0 as equal, so this row checks that the token is read, not
    // the sign of the double.
    QTest::newRow("negative zero") << "-0" << QVariant(0.0) << QVariant(0) << QVariant(qint64(0));
    QTest::newRow("decimal point") << "0.25" << QVariant(0.25) << none << none;
    QTest::newRow("exponent") << "1.5e-3" << QVariant(1.5e-3) << none << none;
    QTest::newRow("comma") << "1,5" << none << none << none;
    QTest::newRow("thousands") << "1,000" << none << none << none;
    QTest::newRow("trailing word") << "2x" << none << none << none;
    QTest::newRow("two numbers") << "1 2" << none << none << none;
    QTest::newRow("empty") << "" << none << none << none;
    QTest::newRow("nan") << "nan" << none << none << none;
    QTest::newRow("inf") << "inf" << none << none << none;
    QTest::newRow("-inf") << "-inf" << none << none << none;
    // The largest double is about 1.8e308. An overflowing token counts as unreadable and is not
    // turned into infinity.
    QTest::newRow("beyond a double") << "1e400" << none << none << none;
    // 2147483648 is 2^31, one more than a qint32 can hold: the 32-bit read must fail and not wrap
    // to a negative number. The next row has the lowest value that still fits.
    QTest::newRow("beyond 32 bits") << "2147483648" << QVariant(2147483648.0) << none
                                    << QVariant(qint64(2147483648LL));
    QTest::newRow("lowest 32 bits") << "-2147483648" << QVariant(-2147483648.0)
                                    << QVariant(std::numeric_limits<qint32>::min())
                                    << QVariant(qint64(-2147483648LL));
    // 2^63 is one more than the largest qint64, but as a power of two it is exact in a double, so
    // only the double read succeeds.
    QTest::newRow("2^63") << "9223372036854775808" << QVariant(9223372036854775808.0) << none << none;
    QTest::newRow("hexadecimal") << "0x10" << none << none << none;
}

void TestEchoSettings::numbers()
{
    QFETCH(QString, token);
    QFETCH(QVariant, asDouble);
    QFETCH(QVariant, asInt32);
    QFETCH(QVariant, asInt64);

    // Numbers never follow the default locale.
    const QLocale previous;
    // German swaps the roles of comma and point. A reader using the default locale would take
    // "1,5" for 1.5 and would not read "0.25" as a quarter, so the comma and decimal point rows
    // would fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // No row of the table reads as -7, so a failed read that still writes its variable is caught
    // by the comparisons below.
    double d = -7.0;
    qint32 i = -7;
    qint64 l = -7;
    const bool readDouble = EchoSettings::ReadDouble(token, &d);
    const bool readInt32 = EchoSettings::ReadInt32(token, &i);
    const bool readInt64 = EchoSettings::ReadInt64(token, &l);
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave the German locale in place for the rows that follow.
    QLocale::setDefault(previous);

    // An unread token leaves the variable alone.
    QCOMPARE(readDouble, asDouble.isValid());
    QCOMPARE(d, asDouble.isValid() ? asDouble.toDouble() : -7.0);
    QCOMPARE(readInt32, asInt32.isValid());
    QCOMPARE(i, asInt32.isValid() ? asInt32.toInt() : -7);
    QCOMPARE(readInt64, asInt64.isValid());
    QCOMPARE(l, asInt64.isValid() ? asInt64.toLongLong() : qint64(-7));
}

// What a key holds after a value was read for it: stored, removed at its
// default, or left as it was when the value cannot be read.
void TestEchoSettings::storing_data()
{
    QTest::addColumn<int>("type"); // 0 double, 1 32-bit, 2 64-bit
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("dump"); // the key afterwards, empty when absent

    QTest::newRow("double stored") << 0 << " 0.75" << true << "0.75";
    // The result says whether the token was read, not whether the key exists afterwards: 1.4 is
    // the default, so the key goes, yet the call returns true.
    QTest::newRow("double at its default removes the key") << 0 << "1.4" << true << "";
    QTest::newRow("double unreadable keeps the old one") << 0 << "nan" << false << "3.5";
    QTest::newRow("32-bit stored") << 1 << "12" << true << "12";
    QTest::newRow("32-bit at its default") << 1 << "7" << true << "";
    // 4294967296 is 2^32, whose low 32 bits are all zero. Cut to 32 bits it would be stored as 0;
    // it has to be refused, leaving the 3. The 64-bit row below stores the same token whole.
    QTest::newRow("32-bit beyond its range keeps the old one") << 1 << "4294967296" << false << "3";
    QTest::newRow("64-bit stored") << 2 << "4294967296" << true << "4294967296";
    QTest::newRow("64-bit unreadable keeps the old one") << 2 << "5 steps" << false << "3";
}

void TestEchoSettings::storing()
{
    QFETCH(int, type);
    QFETCH(QString, token);
    QFETCH(bool, stored);
    QFETCH(QString, dump);

    CDataPack record;
    const QString key = QStringLiteral("Group.Key");
    bool result = false;
    if (type == 0) {
        // The key starts with 3.5, which differs from the default 1.4 and is therefore really
        // stored. Without it a removed key and one never written would look the same. The integer
        // branch does this with 3 and the default 7.
        record.SetDouble(key, 3.5, 1.4);
        result = EchoSettings::StoreDouble(record, key, token, 1.4);
        QCOMPARE(EchoSettingsStored(record, key, false), dump);
    } else {
        record.SetInt64(key, 3, 7);
        result = type == 1 ? EchoSettings::StoreInt32(record, key, token, 7)
                           : EchoSettings::StoreInt64(record, key, token, 7);
        QCOMPARE(EchoSettingsStored(record, key, true), dump);
    }
    QCOMPARE(result, stored);
}

void TestEchoSettings::optionValues_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("match");
    QTest::addColumn<qint64>("value");

    using M = EchoSettings::EOptionMatch;
    // The order list holds option values in list order, while the texts are indexed by value. With
    // {2, 0, 1} "gamma" stands first in the list but has the value 2, so mixing up position and
    // value shows.
    const QVector<int> order = {2, 0, 1};
    const QStringList keywords = {"alpha", "beta", "gamma", ""};
    const QStringList names = {"Alpha", "Beta Two", "Gamma", ""};
    QTest::newRow("keyword: the value, not its position") << order << keywords << "gamma" << int(M::Keyword)
                                                          << qint64(2);
    QTest::newRow("keyword: equality only") << order << keywords << "gammas" << int(M::Keyword) << qint64(-1);
    QTest::newRow("keyword: case counts") << order << keywords << "Beta" << int(M::Keyword) << qint64(-1);
    QTest::newRow("keyword: values off the order list") << QVector<int>{0, 2} << keywords << "beta"
                                                        << int(M::Keyword) << qint64(-1);
    // Value 3 has an empty text and is on the list, so plain equality would match the empty word.
    // Keyword matching must reject it.
    QTest::newRow("keyword: an empty word matches nothing") << QVector<int>{3, 0} << keywords << ""
                                                            << int(M::Keyword) << qint64(-1);
    // Only the table's text is lower-cased, never the word from the echo: "Beta Two" becomes "beta
    // two" and equals this word, but not the "Beta Two" of the next row.
    QTest::newRow("lower-cased text") << order << names << "beta two" << int(M::LowerCasedText) << qint64(1);
    QTest::newRow("lower-cased text: the echo's case counts") << order << names << "Beta Two"
                                                              << int(M::LowerCasedText) << qint64(-1);
    QTest::newRow("contained keyword") << order << keywords << "set: beta, turbulent" << int(M::ContainsKeyword)
                                       << qint64(1);
    // Both keywords occur in the word. The list is walked from its front, so 2 is tried before 0
    // and wins although "alpha" comes first in the text.
    QTest::newRow("contained keyword: the order list decides") << order << keywords << "alpha gamma"
                                                               << int(M::ContainsKeyword) << qint64(2);
    QTest::newRow("contained keyword: none") << order << keywords << "delta" << int(M::ContainsKeyword)
                                             << qint64(-1);
    // Containment has no guard for empty texts. "alpha" is not in "delta", then value 3 with its
    // empty text matches, so an empty keyword acts as a catch-all and its place in the order list
    // matters.
    QTest::newRow("contained keyword: an empty one is in every word")
        << QVector<int>{0, 3} << keywords << "delta" << int(M::ContainsKeyword) << qint64(3);
    QTest::newRow("contained lower-cased text") << order << names << "with gamma on" << int(M::ContainsLowerCasedText)
                                                << qint64(2);
    // 9 and -1 have no entry in the texts. They must be passed over without indexing the list, and
    // the search has to go on to 0.
    QTest::newRow("a value outside the table is skipped") << QVector<int>{9, -1, 0} << keywords << "alpha"
                                                          << int(M::ContainsKeyword) << qint64(0);
}

void TestEchoSettings::optionValues()
{
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, texts);
    QFETCH(QString, word);
    QFETCH(int, match);
    QFETCH(qint64, value);
    // Starts as the opposite of what the row expects, so OptionValue() has to write the flag on a
    // match as well as on a miss. With a fixed start value one of the two could go unnoticed.
    bool found = value < 0;
    QCOMPARE(EchoSettings::OptionValue(order, texts, word, EchoSettings::EOptionMatch(match), &found), value);
    QCOMPARE(found, value >= 0);
}

void TestEchoSettings::storedOption_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("dump");
    // The key holds 1 before; the order list's first entry, 2, is its default.
    QTest::newRow("stored as its value") << "alpha" << "0";
    QTest::newRow("the default removes the key") << "gamma" << "";
    QTest::newRow("no match leaves the key") << "delta" << "1";
}

void TestEchoSettings::storedOption()
{
    QFETCH(QString, word);
    QFETCH(QString, dump);
    CDataPack record;
    const QString key = QStringLiteral("Numerical.Limiter");
    // 1 is stored because it differs from the default 2. The three rows can thus tell a replaced
    // key (0), a removed one and an untouched one (1) apart.
    record.SetInt64(key, 1, 2);
    const QVector<int> order = {2, 0, 1};
    EchoSettings::StoreOption(record, key, order, {"alpha", "beta", "gamma"}, word, EchoSettings::EOptionMatch::Keyword,
                              FirstListed(order));
    QCOMPARE(EchoSettingsStored(record, key, true), dump);
}

void TestEchoSettings::importedZones_data()
{
    QTest::addColumn<qint64>("base");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("zone"); // position among the four zones made, -1 none

    // Zones 0 to 3 (ids 1 to 4) named "old", "wing", "wing", "flap"; a body
    // named "flap" between them.
    QTest::newRow("first of two names") << qint64(0) << "wing" << 1;
    // Candidates have ids strictly above the base. With base 1 the zone "old", id 1, is out; with
    // base 2 in the next row the first "wing", id 2, is out too and the second one is found.
    QTest::newRow("a zone before the import is no candidate") << qint64(1) << "old" << -1;
    QTest::newRow("above the base") << qint64(2) << "wing" << 2;
    QTest::newRow("not a body of that name") << qint64(0) << "flap" << 3;
    QTest::newRow("exact names only") << qint64(0) << "Wing" << -1;
    QTest::newRow("no name") << qint64(0) << "" << -1;
}

void TestEchoSettings::importedZones()
{
    QFETCH(qint64, base);
    QFETCH(QString, name);
    QFETCH(int, zone);

    CTestKelvoSimulation simulation;
    QList<CZone *> zones;
    for (const QString &each : {QStringLiteral("old"), QStringLiteral("wing"), QStringLiteral("wing")}) {
        auto *made = dynamic_cast<CZone *>(
            simulation.GetItem(simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0), -1));
        QVERIFY(made);
        made->SetAnalyzeName(each);
        zones.append(made);
    }
    // The body is made before the zone of the same name, so a lookup by name that did not check
    // the kind of item would meet the body first.
    auto *body = dynamic_cast<CKelvoItem *>(
        simulation.GetItem(simulation.CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0), -1));
    QVERIFY(body);
    body->SetAnalyzeName(QStringLiteral("flap"));
    auto *flap = dynamic_cast<CZone *>(
        simulation.GetItem(simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0), -1));
    QVERIFY(flap);
    flap->SetAnalyzeName(QStringLiteral("flap"));
    zones.append(flap);
    simulation.SetImportBaseId(base);

    const EchoSettings::CImportedZones imported(simulation);
    QCOMPARE(imported.Find(name), zone < 0 ? nullptr : zones.at(zone));
    QList<CZone *> expected;
    for (CZone *each : qAsConst(zones)) {
        // Repeats the rule for candidates in creation order. The comparison below covers the order
        // of Zones() too; for base 2 it expects the second "wing" and then "flap".
        if (each->GetItemId() > base)
            expected.append(each);
    }
    QCOMPARE(imported.Zones(), expected);
}

QTEST_MAIN(TestEchoSettings)
#include "tst_echosettings.moc"
