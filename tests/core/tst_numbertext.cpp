/*
 * Runs tables of sample texts and values through the number-text functions: validation by mode,
 * vector reading, display formatting, label formats, tick precision and short decimals. A slot
 * ending in _data fills a table, and Qt Test then runs its namesake once per row, with QFETCH
 * picking the columns by name and type. Apart from these, one slot exercises the byte store, a
 * single shared instance whose entries outlast the call that made them. Row order carries no
 * meaning in the tables, while the steps of the store test build on each other.
 */
#include "core/bytearraystore.h"
#include "core/numbertext.h"

#include <QDataStream>
#include <QtTest>

#include <cfloat>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void readVector_data();
    void readVector();
    void storeFindAndInsert();
    void displayNumberText_data();
    void displayNumberText();
    void labelFormats_data();
    void labelFormats();
    void precisionForStep_data();
    void precisionForStep();
    void shortestNumberNear_data();
    void shortestNumberNear();
};

// The rows fix what each mode accepts: 1 takes a 32-bit integer, 2 a finite real, 3 three reals, 4
// three 32-bit integers, and 0 and 5 take anything. For modes 1 to 4 the bounds are inclusive and
// hold for each number of a triple.
void TestNumberText::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<bool>("valid");

    // The widest finite range, so a row using lo and hi is refused for its form or its type and
    // not for its bounds. DBL_MIN would not do as the lower end: it is the smallest positive
    // normal number.
    const double lo = -DBL_MAX;
    const double hi = DBL_MAX;

    // Empty text passes in each mode. The range 5 to 10 leaves zero out, so an empty text that was
    // converted to 0 and then checked would fail here.
    for (int mode = 0; mode <= 5; ++mode)
        QTest::addRow("empty, mode %d, zero out of range", mode) << "" << mode << 5.0 << 10.0 << true;

    QTest::newRow("int in range") << "7" << 1 << 0.0 << 10.0 << true;
    QTest::newRow("int on both bounds") << "10" << 1 << 10.0 << 10.0 << true;
    QTest::newRow("int above range") << "12" << 1 << 0.0 << 10.0 << false;
    QTest::newRow("int below range") << "-1" << 1 << 0.0 << 10.0 << false;
    // The form decides, not the value: 3.0 is whole and in range, but the integer mode takes no
    // decimal point.
    QTest::newRow("int with decimals") << "3.0" << 1 << 0.0 << 10.0 << false;
    // 2147483648 is 2^31, one more than a 32-bit int holds, so it is refused although lo and hi
    // would allow it. The next row, -2^31, is the smallest int and passes.
    QTest::newRow("int beyond 32 bits") << "2147483648" << 1 << lo << hi << false;
    QTest::newRow("int at 32-bit limit") << "-2147483648" << 1 << lo << hi << true;
    QTest::newRow("int letters") << "abc" << 1 << lo << hi << false;
    QTest::newRow("int hexadecimal") << "0x1A" << 1 << lo << hi << false;

    QTest::newRow("real") << "2.5e3" << 2 << 0.0 << 1e4 << true;
    QTest::newRow("real out of range") << "-0.001" << 2 << 0.0 << 1.0 << false;
    // NaN compares false with both bounds, so a test for "below minimum or above maximum" alone
    // would let it through. It has to be refused as a number that is not finite.
    QTest::newRow("real nan") << "nan" << 2 << lo << hi << false;
    QTest::newRow("real infinity") << "inf" << 2 << lo << hi << false;
    QTest::newRow("real trailing junk") << "1.5x" << 2 << lo << hi << false;
    QTest::newRow("real comma decimal") << "1,5" << 2 << lo << hi << false;

    QTest::newRow("triple commas") << "1,2,3" << 3 << lo << hi << true;
    QTest::newRow("triple blanks") << "1 2 3" << 3 << lo << hi << true;
    // Empty parts between commas are skipped: the text splits into five parts, three of them
    // filled. ReadVectorText is stricter and refuses an empty part.
    QTest::newRow("triple doubled commas") << "1,,2,,3" << 3 << lo << hi << true;
    QTest::newRow("triple reals") << "1.5,-2e-3,3" << 3 << lo << hi << true;
    QTest::newRow("triple two parts") << "1,2" << 3 << lo << hi << false;
    QTest::newRow("triple four parts") << "1,2,3,4" << 3 << lo << hi << false;
    QTest::newRow("triple semicolons") << "1;2;3" << 3 << lo << hi << false;
    QTest::newRow("triple part out of range") << "1,20,3" << 3 << 0.0 << 10.0 << false;
    QTest::newRow("triple nan part") << "1,nan,3" << 3 << lo << hi << false;
    QTest::newRow("triple letter part") << "1,b,3" << 3 << lo << hi << false;
    // Neither separator gives three numbers.
    QTest::newRow("triple mixed junk") << "1 2 3,x" << 3 << lo << hi << false;
    QTest::newRow("triple commas and blanks") << "1, 2, 3" << 3 << lo << hi << true;
    // Commas give two parts, "1" and "2 3 4". Blanks give three, but the first is "1,2", which is
    // no number. Both ways of splitting fail, and they are not mixed to rescue the text.
    QTest::newRow("triple comma then blank fallback") << "1,2 3 4" << 3 << lo << hi << false;

    QTest::newRow("int triple") << "1,2,3" << 4 << lo << hi << true;
    // The outer numbers sit exactly on the bounds -1 and 7.
    QTest::newRow("int triple blanks") << "-1 0 7" << 4 << -1.0 << 7.0 << true;
    QTest::newRow("int triple with a real") << "1.5,2,3" << 4 << lo << hi << false;
    QTest::newRow("int triple beyond 32 bits") << "1,2,3000000000" << 4 << lo << hi << false;
    QTest::newRow("int triple out of range") << "1,2,11" << 4 << 0.0 << 10.0 << false;

    // No check is made in this mode: letters pass even with a range given.
    QTest::newRow("mode 0 letters") << "letters" << 0 << 0.0 << 1.0 << true;
    QTest::newRow("mode 5 letters") << "x,y" << 5 << 0.0 << 1.0 << true;
}

void TestNumberText::validate()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(bool, valid);
    QCOMPARE(ValidateNumberText(text, mode, minimum, maximum), valid);
}

// Unlike the validator, the reader also says why it refused a text, and the wording is compared
// exactly. A change to a message in ReadVectorText must be repeated in these rows.
void TestNumberText::readVector_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<DVector3D>("expected");
    QTest::addColumn<QString>("why");

    const int read = SVectorText::Status_Read;
    const int refused = SVectorText::Status_Refused;
    // Expected for empty and refused texts: the vector stays as default-constructed, so numbers
    // read before the fault, such as the 1 in "1 inf 0", are not handed out.
    const DVector3D none;
    QTest::newRow("commas and blanks") << "0, 0.5, 0" << read << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("blanks") << "0 0.5 0" << read << DVector3D(0, 0.5, 0) << QString();
    // A semicolon separates nothing, so the text counts as one part and the refusal quotes it
    // whole.
    QTest::newRow("semicolons") << "0;0.5;0" << refused << none << "\"0;0.5;0\" is not a number";
    QTest::newRow("empty") << "" << int(SVectorText::Status_Empty) << none << QString();
    QTest::newRow("only blanks") << "   " << int(SVectorText::Status_Empty) << none << QString();
    // Missing trailing numbers become 0: "1,2" gives (1, 2, 0), and " 5 " gives (5, 0, 0).
    QTest::newRow("two numbers") << "1,2" << read << DVector3D(1, 2, 0) << QString();
    QTest::newRow("one number in blanks") << " 5 " << read << DVector3D(5, 0, 0) << QString();
    QTest::newRow("blanks around each number") << " 1 , 2 ,3 " << read << DVector3D(1, 2, 3) << QString();
    QTest::newRow("exponents and signs") << "1e3,-2.5,+.5" << read << DVector3D(1000, -2.5, 0.5) << QString();
    QTest::newRow("blank runs and tabs") << "1  2\t3" << read << DVector3D(1, 2, 3) << QString();
    QTest::newRow("empty part") << "1,,2" << refused << none << "a comma stands where a number should be";
    QTest::newRow("trailing comma") << "1,2," << refused << none << "a comma stands where a number should be";
    QTest::newRow("four numbers") << "1 2 3 4" << refused << none << "it holds more than three numbers";
    QTest::newRow("word") << "a,1" << refused << none << "\"a\" is not a number";
    // One comma makes the comma the only separator. The parts are then "1" and, once trimmed, "2
    // 3", which is not split further at its blank.
    QTest::newRow("blanks inside a comma part") << "1, 2 3" << refused << none << "\"2 3\" is not a number";
    // The word parses as a number and is refused afterwards, hence a message of its own, different
    // from that for "a".
    QTest::newRow("infinite") << "1 inf 0" << refused << none << "\"inf\" is not a finite number";
    QTest::newRow("nan") << "nan,0,0" << refused << none << "\"nan\" is not a finite number";
}

void TestNumberText::readVector()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(DVector3D, expected);
    QFETCH(QString, why);
    const SVectorText read = ReadVectorText(text);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.refusal, why);
    QCOMPARE(read.vector.x, expected.x);
    QCOMPARE(read.vector.y, expected.y);
    QCOMPARE(read.vector.z, expected.z);
}

// The steps depend on their order: the first lookups expect key 2 to be unused, and the later ones
// expect what was inserted before. As the instance is shared, another slot using these keys would
// disturb the checks.
void TestNumberText::storeFindAndInsert()
{
    CByteArrayStore *store = CByteArrayStore::Instance();
    QVERIFY(store);
    QCOMPARE(CByteArrayStore::Instance(), store);
    QVERIFY(store->Find(2).isEmpty());
    QVERIFY(store->Find(-7).isEmpty());

    QByteArray first;
    {
        // The stream lives in its own block, so it is gone before the array it writes into is
        // stored.
        QDataStream out(&first, QIODevice::WriteOnly);
        out << qint64(1);
    }
    store->Insert(2, first);
    store->Insert(0, QByteArrayLiteral("translate"));
    QCOMPARE(store->Find(2), first);

    QByteArray second;
    {
        QDataStream out(&second, QIODevice::WriteOnly);
        out << qint64(2);
    }
    // A second insert under the same key replaces the first value and leaves key 0 as it was.
    store->Insert(2, second);
    QCOMPARE(store->Find(2), second);
    QCOMPARE(store->Find(0), QByteArrayLiteral("translate"));

    // The value handed out is a copy.
    QByteArray copy = store->Find(0);
    copy[0] = 'X';
    QCOMPARE(store->Find(0), QByteArrayLiteral("translate"));

    // An empty value is stored like any other.
    store->Insert(3, QByteArray());
    // An empty result is what a missing key gives too, so this check alone does not tell the two
    // apart.
    QVERIFY(store->Find(3).isEmpty());
    store->Insert(3, QByteArrayLiteral("scale"));
    QCOMPARE(store->Find(3), QByteArrayLiteral("scale"));
}

// The resolution is the tick step: a value that is tiny beside it is taken as a tick at zero and
// shown as zero. A resolution of 0.0 turns this off, as the row without a tick shows.
void TestNumberText::displayNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QString>("text");

    QTest::newRow("sum noise in a coordinate") << 0.970000000000001 << 'g' << kDisplayPrecision << 0.0 << "0.97";
    QTest::newRow("a float read as a double") << double(1.02876f) << 'g' << kDisplayPrecision << 0.0 << "1.02876";
    QTest::newRow("a pressure") << 101325.0 << 'g' << kDisplayPrecision << 0.0 << "101325";
    // Sets a lower limit for kDisplayPrecision: with 6 significant digits 'g' would switch to
    // 1e+06, so it must be at least 7.
    QTest::newRow("a million") << 1e6 << 'g' << kDisplayPrecision << 0.0 << "1000000";
    QTest::newRow("tick at zero, concise") << -5.55e-17 << 'G' << 3 << 0.1 << "0";
    QTest::newRow("tick at zero, numerical") << 2.77e-17 << 'f' << 2 << 0.05 << "0.00";
    QTest::newRow("tick at zero, scientific") << -5.55e-17 << 'E' << 3 << 0.1 << "0.000E+00";
    // One full step away from zero is a real tick and must not be drawn to zero.
    QTest::newRow("tick beside zero") << 0.1 << 'G' << 3 << 0.1 << "0.1";
    QTest::newRow("a small value without a tick") << -5.55e-17 << 'G' << 3 << 0.0 << "-5.55E-17";
    QTest::newRow("negative zero") << -0.0 << 'g' << 6 << 0.0 << "0";
    // The sign is settled after rounding: -0.0001 at three decimals rounds to zero and loses its
    // minus, while -0.0006 in the next row rounds to -0.001 and keeps it.
    QTest::newRow("rounds to zero, no sign") << -0.0001 << 'f' << 3 << 0.0 << "0.000";
    QTest::newRow("rounds to a negative") << -0.0006 << 'f' << 3 << 0.0 << "-0.001";
    QTest::newRow("scientific") << 0.25 << 'E' << 2 << 0.0 << "2.50E-01";
    QTest::newRow("unknown format reads as g") << 0.5 << 'x' << 6 << 0.0 << "0.5";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 'g' << 6 << 0.0 << "nan";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << 'g' << 6 << 0.0 << "-inf";
}

void TestNumberText::displayNumberText()
{
    QFETCH(double, value);
    QFETCH(char, format);
    QFETCH(int, precision);
    QFETCH(double, resolution);
    QFETCH(QString, text);
    QCOMPARE(DisplayNumberText(value, format, precision, resolution), text);
}

void TestNumberText::labelFormats_data()
{
    QTest::addColumn<QString>("labelFormat");
    QTest::addColumn<bool>("read");
    QTest::addColumn<char>("format");
    QTest::addColumn<int>("precision");

    QTest::newRow("concise") << "%.3G" << true << 'G' << 3;
    QTest::newRow("numerical") << "%.2f" << true << 'f' << 2;
    QTest::newRow("scientific") << "%.10E" << true << 'E' << 10;
    // Without a precision the format means 6, as in printf. The outcome equals that of the refused
    // rows, so only the returned flag tells them apart.
    QTest::newRow("printf's default") << "%g" << true << 'g' << 6;
    QTest::newRow("an integer") << "%d" << false << 'g' << 6;
    QTest::newRow("with text") << "%.3f m" << false << 'g' << 6;
}

void TestNumberText::labelFormats()
{
    QFETCH(QString, labelFormat);
    QFETCH(bool, read);
    QFETCH(char, format);
    QFETCH(int, precision);
    // Starting values that the refused rows expect back: after a failed parse the caller still has
    // 'g' and 6 to format with.
    char readFormat = 'g';
    int readPrecision = 6;
    QCOMPARE(ParseLabelFormat(labelFormat, readFormat, readPrecision), read);
    QCOMPARE(readFormat, format);
    QCOMPARE(readPrecision, precision);
}

// The precision grows until neighbouring ticks read differently and does not fall below the chosen
// one. For 'G' it counts significant digits, for 'f' and 'E' the digits after the point.
void TestNumberText::precisionForStep_data()
{
    QTest::addColumn<char>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("shown");

    QTest::newRow("the chosen digits suffice") << 'G' << 3 << 0.1 << 0.5 << 3;
    // Telling 1.0002 from 1.0003 takes one digit before the point and four after it, so 3 becomes
    // 5.
    QTest::newRow("close ticks need more digits") << 'G' << 3 << 0.0001 << 1.0003 << 5;
    // From the thousands of 1000 to the tens of the step 50 is three significant digits, so the
    // chosen 3 is enough.
    QTest::newRow("large round steps") << 'G' << 3 << 50.0 << 1000.0 << 3;
    QTest::newRow("decimals of a quarter") << 'f' << 1 << 0.25 << 1.0 << 2;
    QTest::newRow("whole steps need no decimals") << 'f' << 0 << 5.0 << 100.0 << 0;
    QTest::newRow("scientific") << 'E' << 1 << 0.001 << 1.234 << 3;
    QTest::newRow("no step") << 'G' << 3 << 0.0 << 1.0 << 3;
}

void TestNumberText::precisionForStep()
{
    QFETCH(char, format);
    QFETCH(int, precision);
    QFETCH(double, step);
    QFETCH(double, largest);
    QFETCH(int, shown);
    QCOMPARE(PrecisionForStep(format, precision, step, largest), shown);
}

void TestNumberText::shortestNumberNear_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("near");
    // The sum carries rounding noise after 0.2. The tolerance is the width of the range, 30.4,
    // times 1e-12.
    QTest::newRow("middle of -15 and 15.4") << (-15.0 + 15.4) * 0.5 << 30.4e-12 << "0.2";
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 1e-12 << "0.3";
    // Neighbouring doubles near a third lie about 5.6e-17 apart, so no other one is within 1e-17
    // and the value comes back with its full digits.
    QTest::newRow("nothing shorter that near") << 1.0 / 3.0 << 1e-17 << "0.3333333333333333";
    QTest::newRow("tolerance decides the digits") << 1.0 / 3.0 << 1e-3 << "0.333";
    QTest::newRow("twelve digits within 1e-12") << 1.0 / 3.0 << 1e-12 << "0.333333333333";
    QTest::newRow("already short") << 5.0 << 1e-12 << "5";
    QTest::newRow("no tolerance keeps the noise") << 0.1 + 0.2 << 0.0 << "0.30000000000000004";
    QTest::newRow("negative") << -(0.1 + 0.2) << 1e-12 << "-0.3";
    QTest::newRow("large") << 1e20 + 65536.0 << 1e9 << "1e+20";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0 << "inf";
}

void TestNumberText::shortestNumberNear()
{
    QFETCH(double, value);
    QFETCH(double, tolerance);
    QFETCH(QString, near);
    const double found = ShortestNumberNear(value, tolerance);
    // Compared as text because QCOMPARE on doubles is fuzzy: it would accept 0.30000000000000004
    // for 0.3, the very noise that should be gone.
    QCOMPARE(ExactNumberText(found), near);
    // Infinity minus infinity is NaN, which fails the comparison, so an infinite value needs the
    // second condition.
    QVERIFY(std::abs(found - value) <= tolerance || std::isinf(value));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
