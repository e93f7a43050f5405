// How the Kelvo input-file writers spell numbers, fill lines and read
// enumerated settings: 'g' at a fixed precision in the C locale, exactly
// 999999.0 as unset, one-pass placeholders, the order-list fallback and the
// checked look-up of values used as stored.

#include "modules/kelvo/model/inputlineformat.h"

#include "solverlinesfixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The helpers beneath the section writers are tested here one by one. Numbers, placeholders and
// the two look-ups are plain calls compared with a table; the look-ups differ in what they do with
// an unknown value, one falling back to the first entry, the other giving an empty text and a log
// line. The locale is changed around every row, since the results must not depend on it.
class TestInputLineFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbers_data();
    void numbers();
    void unsetIsExactly999999();
    void placeholdersFilledInOnePass_data();
    void placeholdersFilledInOnePass();
    void listedOptionFallsBackToFirstEntry_data();
    void listedOptionFallsBackToFirstEntry();
    void storedOptionOutsideTableIsEmptyAndLogged_data();
    void storedOptionOutsideTableIsEmptyAndLogged();
};

void TestInputLineFormat::init()
{
    // Decimal commas and group separators must not reach the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestInputLineFormat::cleanup()
{
    // Runs after a failed row too, so the German default does not outlive it.
    QLocale::setDefault(QLocale::c());
}

void TestInputLineFormat::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");

    // Twenty digits go beyond what a double holds exactly in decimal, so the tail of the stored
    // value becomes visible.
    QTest::newRow("detection tolerance at 20") << 1e-08 << 20 << "1.0000000000000000209e-08";
    QTest::newRow("1e-05 at 20") << 1e-05 << 20 << "1.0000000000000000818e-05";
    QTest::newRow("0.001 at 20") << 0.001 << 20 << "0.0010000000000000000208";
    // The digits count from the first one that is not zero: 15 of them after the leading 0.00.
    QTest::newRow("epsilon at 15") << 1.234567890123456789e-3 << 15 << "0.00123456789012346";
    QTest::newRow("same at 6") << 1.234567890123456789e-3 << 6 << "0.00123457";
    QTest::newRow("third at 10") << 1.0 / 3.0 << 10 << "0.3333333333";
    // The 'g' format turns to an exponent below 1e-4, so 1e-05 changes its form and 1e-04 in the
    // next row does not.
    QTest::newRow("small to exponent") << 1e-05 << 6 << "1e-05";
    QTest::newRow("1e-4 stays fixed") << 1e-04 << 6 << "0.0001";
    // The upper limit depends on the precision: an exponent of 6 is not below 6 digits, so 5000000
    // is written as 5e+06, while 101325 with exponent 5 stays plain.
    QTest::newRow("large to exponent") << 5e6 << 6 << "5e+06";
    QTest::newRow("rounded to exponent") << 1234567.0 << 6 << "1.23457e+06";
    QTest::newRow("no group separator") << 101325.0 << 6 << "101325";
    QTest::newRow("decimal point") << 0.4 << 6 << "0.4";
    QTest::newRow("negative") << -2.5 << 6 << "-2.5";
    QTest::newRow("zero") << 0.0 << 6 << "0";
    // The formatter does not know the unset mark and writes it like any number; a caller has to
    // ask IsInputValueSet first.
    QTest::newRow("unset") << 999999.0 << 6 << "999999";
}

void TestInputLineFormat::numbers()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(FormatInputDouble(value, digits), expected);
}

void TestInputLineFormat::unsetIsExactly999999()
{
    QVERIFY(!IsInputValueSet(999999.0));
    // The nearest doubles on both sides count as set, so the comparison must be exact, without a
    // tolerance.
    QVERIFY(IsInputValueSet(std::nextafter(999999.0, 1e9)));
    QVERIFY(IsInputValueSet(std::nextafter(999999.0, 0.0)));
    QVERIFY(IsInputValueSet(999999.5));
    QVERIFY(IsInputValueSet(0.0));
    QVERIFY(IsInputValueSet(-999999.0));
    QCOMPARE(FormatInputInteger(-42), QStringLiteral("-42"));
    // Integers keep every digit, where the double 1234567 at 6 digits becomes 1.23457e+06.
    QCOMPARE(FormatInputInteger(1234567), QStringLiteral("1234567"));
}

void TestInputLineFormat::placeholdersFilledInOnePass_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    // Filling one placeholder after the other would take the %2 inside the first value for a
    // placeholder and give "acb c".
    QTest::newRow("value holding %2") << "-solve %1 %2\n" << QStringList{"a%2b", "c"} << "-solve a%2b c\n";
    QTest::newRow("value holding %1") << "%1|%2" << QStringList{"x", "%1"} << "x|%1";
    QTest::newRow("empty values leave nothing") << "-solve model.tu %1%2%3\n" << QStringList{"tnt", "", ""}
                                                << "-solve model.tu tnt\n";
    QTest::newRow("eight in order") << "%1%2%3%4%5%6%7%8" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}
                                    << "abcdefgh";
    QTest::newRow("out of order") << "%2 %1" << QStringList{"first", "second"} << "second first";
    // There is no third value for %3, so it stays in the text as it is.
    QTest::newRow("missing value kept") << "%1 %3" << QStringList{"a", "b"} << "a %3";
    // A percent sign without a digit after it is ordinary text, in the middle and at the end.
    QTest::newRow("lone percent kept") << "100% %1%" << QStringList{"x"} << "100% x%";
}

void TestInputLineFormat::placeholdersFilledInOnePass()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(FillInputLine(pattern, values), expected);
}

void TestInputLineFormat::listedOptionFallsBackToFirstEntry_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<qint64>("expected");

    const QVariantMap none;
    // An absent key gives the default 5, not the first entry 3.
    QTest::newRow("absent reads the default") << none << qint64(5);
    QTest::newRow("listed value kept") << QVariantMap{{"Test.Option", LineInt(1)}} << qint64(1);
    // 4 is not in the list 3, 5, 1, so the first entry is taken and not the default.
    QTest::newRow("unlisted falls to the first") << QVariantMap{{"Test.Option", LineInt(4)}} << qint64(3);
    QTest::newRow("negative falls to the first") << QVariantMap{{"Test.Option", LineInt(-1)}} << qint64(3);
    QTest::newRow("huge falls to the first")
        << QVariantMap{{"Test.Option", LineInt(std::numeric_limits<qint64>::max())}} << qint64(3);
}

void TestInputLineFormat::listedOptionFallsBackToFirstEntry()
{
    QFETCH(QVariantMap, settings);
    QFETCH(qint64, expected);
    CSolver record;
    QVERIFY(StoreLineSettings(record, settings));
    // The default 5 stands second in the list on purpose: absent and unlisted then give different
    // results, 5 and 3.
    QCOMPARE(ReadListedOption(record, QStringLiteral("Test.Option"), 5, QVector<int>{3, 5, 1}), expected);
}

void TestInputLineFormat::storedOptionOutsideTableIsEmptyAndLogged_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged");

    QTest::newRow("inside") << qint64(1) << " nichols" << false;
    // An empty text alone is no error: entry 0 is empty in the table, so nothing may be logged.
    QTest::newRow("empty entry on purpose") << qint64(0) << "" << false;
    // The table has two entries, so 2 is the first index outside it.
    QTest::newRow("one past the end") << qint64(2) << "" << true;
    QTest::newRow("negative") << qint64(-1) << "" << true;
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "" << true;
}

void TestInputLineFormat::storedOptionOutsideTableIsEmptyAndLogged()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QFETCH(bool, logged);

    const QStringList table = {QString(), QStringLiteral(" nichols")};
    // Has to exist before the look-up, whose message it collects.
    CDebugLogCapture capture;
    QCOMPARE(StoredOptionText(table, value, QStringLiteral("Exec.WallFunction")), expected);
    if (logged) {
        QCOMPARE(CDebugLogCapture::Lines().size(), 1);
        QVERIFY2(CDebugLogCapture::Lines().first().contains(QLatin1String("Exec.WallFunction")),
                 qPrintable(CDebugLogCapture::Lines().first()));
        // The message must give the rejected value as well as the setting, so that the log is
        // enough to find the entry.
        QVERIFY(CDebugLogCapture::Lines().first().contains(QString::number(value)));
    } else {
        QVERIFY2(CDebugLogCapture::Lines().isEmpty(), qPrintable(CDebugLogCapture::Lines().join('\n')));
    }
}

QTEST_GUILESS_MAIN(TestInputLineFormat)
#include "tst_inputlineformat.moc"
