// The look-ups that compute on the tables: boundary-condition sub-types and
// parameters, the hybrid-model order per turbulence model, the suitability
// weights of the priority presets, log-scope keywords and the fields of the
// error file's flag word.

#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <QtTest>

#include <limits>

// Checks look-up functions that choose or compute their answer from a number or a text, with data
// rows covering valid input, the edges of the tables and values far outside them. Each data
// function fills the table for the test of the same name, which makes the call and compares. The
// two remaining tests loop instead: one adds up the error-flag fields to show that they join
// without gaps, the other sends each boundary-condition parameter name to its keyword and back.
// The look-ups are called directly, with no record to set up first.
class TestComputedLookups : public QObject
{
    Q_OBJECT

private slots:
    void bcSubTypeNames_data();
    void bcSubTypeNames();
    void hybridModelOrder_data();
    void hybridModelOrder();
    void suitabilityPresetValue_data();
    void suitabilityPresetValue();
    void logScopeKeyword_data();
    void logScopeKeyword();
    void errorFlagField_data();
    void errorFlagField();
    void errorFlagFieldsTileTheWord();
    void bcParameterName_data();
    void bcParameterName();
    void bcParameterKeyword_data();
    void bcParameterKeyword();
    void everyBCParameterRoundTrips();
};

namespace
{

// The two ends of the 64-bit range catch look-ups that calculate before they check: adding 11 to
// the largest value or negating the smallest one would overflow.
constexpr qint64 LargestId = std::numeric_limits<qint64>::max();
constexpr qint64 SmallestId = std::numeric_limits<qint64>::min();

// The comparison is sensitive to order, so a reordered table fails even when the same eleven names
// are present.
QStringList FarfieldSubTypes()
{
    return {QStringLiteral("Riemann"),        QStringLiteral("Turkel"),        QStringLiteral("Fixed"),
            QStringLiteral("Extrapolation"),  QStringLiteral("Riemann Inlet"), QStringLiteral("Riemann Outlet"),
            QStringLiteral("Turkel Inlet"),   QStringLiteral("Turkel Outlet"), QStringLiteral("Inlet / Outlet"),
            QStringLiteral("Inlet"),          QStringLiteral("Outlet")};
}

// Keeps the two names in the order given, which matters because the Emesh rows differ in nothing
// else than names and order.
QStringList Pair(const char *first, const char *second)
{
    return {QString::fromLatin1(first), QString::fromLatin1(second)};
}

} // namespace

void TestComputedLookups::bcSubTypeNames_data()
{
    QTest::addColumn<qint64>("bcType");
    QTest::addColumn<qint64>("face");
    QTest::addColumn<QStringList>("expected");

    const QStringList walls = {QStringLiteral("Impermeable"), QStringLiteral("No Slip"), QStringLiteral("Default")};
    QTest::newRow("wall, face 0") << qint64(0) << qint64(0) << walls;
    // For walls and far field the face plays no part, so 17 and -4 give the same names as a real
    // face.
    QTest::newRow("wall, any face") << qint64(0) << qint64(17) << walls;
    QTest::newRow("far field, face 3") << qint64(1) << qint64(3) << FarfieldSubTypes();
    QTest::newRow("far field, negative face") << qint64(1) << qint64(-4) << FarfieldSubTypes();
    // Faces come in pairs that share a direction, and the result names the other two in cyclic
    // order. Face 3, for example, belongs to pair 3 / 2 = 1 and gives K, I; faces 0 and 1 give J,
    // K.
    QTest::newRow("Emesh face 0") << qint64(6) << qint64(0) << Pair("Emesh.J", "Emesh.K");
    QTest::newRow("Emesh face 1") << qint64(6) << qint64(1) << Pair("Emesh.J", "Emesh.K");
    QTest::newRow("Emesh face 2") << qint64(6) << qint64(2) << Pair("Emesh.K", "Emesh.I");
    QTest::newRow("Emesh face 3") << qint64(6) << qint64(3) << Pair("Emesh.K", "Emesh.I");
    QTest::newRow("Emesh face 4") << qint64(6) << qint64(4) << Pair("Emesh.I", "Emesh.J");
    QTest::newRow("Emesh face 5") << qint64(6) << qint64(5) << Pair("Emesh.I", "Emesh.J");
    QTest::newRow("Emesh face 6") << qint64(6) << qint64(6) << QStringList();
    // In C++ -1 / 2 is 0, so a range check made after halving would take face -1 for the first
    // pair and return J, K.
    QTest::newRow("Emesh face -1") << qint64(6) << qint64(-1) << QStringList();
    QTest::newRow("Emesh largest face") << qint64(6) << LargestId << QStringList();
    // Types without sub-types and types outside the table both give an empty list, so a caller
    // can't tell them apart by the result.
    QTest::newRow("symmetry") << qint64(2) << qint64(0) << QStringList();
    QTest::newRow("omesh") << qint64(5) << qint64(2) << QStringList();
    QTest::newRow("none") << qint64(8) << qint64(0) << QStringList();
    QTest::newRow("type outside the table") << qint64(9) << qint64(0) << QStringList();
    QTest::newRow("negative type") << qint64(-1) << qint64(0) << QStringList();
}

void TestComputedLookups::bcSubTypeNames()
{
    QFETCH(qint64, bcType);
    QFETCH(qint64, face);
    QFETCH(QStringList, expected);
    QCOMPARE(GetBCSubTypeNames(bcType, face), expected);
}

// The result lists hybrid-model numbers in display order. A position in that list is not the
// number itself: position 1 means 1 for turbulence model 0 but 2 for model 2.
void TestComputedLookups::hybridModelOrder_data()
{
    QTest::addColumn<qint64>("turbulenceModel");
    QTest::addColumn<QVector<int>>("expected");

    QTest::newRow("TNT adds XLES") << qint64(0) << QVector<int>{0, 1};
    QTest::newRow("model 1: None only") << qint64(1) << QVector<int>{0};
    QTest::newRow("SST adds DDES, IDDES, PANS") << qint64(2) << QVector<int>{0, 2, 3, 4};
    QTest::newRow("model 3: None only") << qint64(3) << QVector<int>{0};
    QTest::newRow("model 4: None only") << qint64(4) << QVector<int>{0};
    QTest::newRow("model 5: None only") << qint64(5) << QVector<int>{0};
    // An unknown turbulence model still gets the entry 0, so the list is not empty even for bad
    // input.
    QTest::newRow("negative model: None only") << qint64(-1) << QVector<int>{0};
}

void TestComputedLookups::hybridModelOrder()
{
    QFETCH(qint64, turbulenceModel);
    QFETCH(QVector<int>, expected);
    QCOMPARE(GetHybridModelOrder(turbulenceModel), expected);
}

// Function 2 is the only one with a weight other than zero in these rows; it grows from 0.1 at
// priority 0 to 1e10 at priority 4.
void TestComputedLookups::suitabilityPresetValue_data()
{
    QTest::addColumn<qint64>("priority");
    QTest::addColumn<qint64>("function");
    QTest::addColumn<double>("expected");

    QTest::newRow("Highest, Max Diagonal") << qint64(0) << qint64(2) << 0.1;
    QTest::newRow("High, Max Diagonal") << qint64(1) << qint64(2) << 0.5;
    QTest::newRow("Normal, Max Diagonal") << qint64(2) << qint64(2) << 1.0;
    QTest::newRow("Low, Max Diagonal") << qint64(3) << qint64(2) << 1.5;
    QTest::newRow("Lowest, Max Diagonal") << qint64(4) << qint64(2) << 1e10;
    // Custom has no preset and gives 0, the same as a priority outside the table. Zero therefore
    // does not show whether a priority is valid, and custom weights have to come from the record.
    QTest::newRow("Custom, Max Diagonal") << qint64(5) << qint64(2) << 0.0;
    QTest::newRow("Default, Max Diagonal") << qint64(6) << qint64(2) << 0.0;
    QTest::newRow("negative priority") << qint64(-1) << qint64(2) << 0.0;
    QTest::newRow("largest priority") << LargestId << qint64(2) << 0.0;
    QTest::newRow("Normal, Wall Distance") << qint64(2) << qint64(0) << 0.0;
    QTest::newRow("Lowest, Cell Volume") << qint64(4) << qint64(1) << 0.0;
    QTest::newRow("Highest, Constant") << qint64(0) << qint64(5) << 0.0;
    // Functions run from 0 to 5, so 6 is the first one past the end.
    QTest::newRow("function outside the table") << qint64(2) << qint64(6) << 0.0;
}

void TestComputedLookups::suitabilityPresetValue()
{
    QFETCH(qint64, priority);
    QFETCH(qint64, function);
    QFETCH(double, expected);
    // Doubles are compared with a relative tolerance, which shrinks to nothing around zero: the
    // rows expecting 0.0 accept only an exact zero.
    QCOMPARE(GetSuitabilityPresetValue(priority, function), expected);
}

// Keywords belong to the five ids from -1 down to -5. Zero and positive ids give an empty text, as
// does -6, the first id below the range.
void TestComputedLookups::logScopeKeyword_data()
{
    QTest::addColumn<qint64>("scopeId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("-1") << qint64(-1) << QStringLiteral("global");
    QTest::newRow("-2") << qint64(-2) << QStringLiteral("all.zones");
    QTest::newRow("-3") << qint64(-3) << QStringLiteral("all.bodies");
    QTest::newRow("-4") << qint64(-4) << QStringLiteral("all.formations");
    QTest::newRow("-5") << qint64(-5) << QStringLiteral("all.forces");
    QTest::newRow("-6") << qint64(-6) << QString();
    QTest::newRow("0") << qint64(0) << QString();
    QTest::newRow("an item id") << qint64(3) << QString();
    QTest::newRow("largest id") << LargestId << QString();
    QTest::newRow("smallest id") << SmallestId << QString();
}

void TestComputedLookups::logScopeKeyword()
{
    QFETCH(qint64, scopeId);
    QFETCH(QString, expected);
    QCOMPARE(GetLogScopeKeyword(scopeId), expected);
}

// Field 0 takes the low twelve bits, 0 to 11, and each of the fields 1 to 19 is a single bit above
// them.
void TestComputedLookups::errorFlagField_data()
{
    QTest::addColumn<qint64>("field");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("count");

    QTest::newRow("field 0") << qint64(0) << qint64(0) << qint64(12);
    // The offset is 11 + field, so field 1 sits at bit 12 and field 19 at bit 30.
    for (qint64 field = 1; field <= 19; ++field)
        QTest::addRow("field %lld", static_cast<long long>(field)) << field << qint64(11 + field) << qint64(1);
    // Unknown fields give 0 for both values. Offset 0 is also the true offset of field 0, so only
    // the count of 0 marks a field as invalid.
    QTest::newRow("field 20") << qint64(20) << qint64(0) << qint64(0);
    QTest::newRow("field -1") << qint64(-1) << qint64(0) << qint64(0);
    QTest::newRow("largest field") << LargestId << qint64(0) << qint64(0);
    QTest::newRow("smallest field") << SmallestId << qint64(0) << qint64(0);
}

void TestComputedLookups::errorFlagField()
{
    QFETCH(qint64, field);
    QFETCH(qint64, offset);
    QFETCH(qint64, count);
    QCOMPARE(GetErrorFlagBitOffset(field), offset);
    QCOMPARE(GetErrorFlagBitCount(field), count);
}

// Walks the fields in order and expects each to begin where the one before it ended. This ties
// offsets and counts together, which the single rows check only one field at a time.
void TestComputedLookups::errorFlagFieldsTileTheWord()
{
    // The fields follow one another without gap or overlap up to bit 30.
    qint64 nextBit = 0;
    for (qint64 field = 0; field <= 19; ++field) {
        QCOMPARE(GetErrorFlagBitOffset(field), nextBit);
        // A field of width 0 would leave the next one at the same offset and go unnoticed by the
        // offset check alone.
        QVERIFY(GetErrorFlagBitCount(field) > 0);
        nextBit += GetErrorFlagBitCount(field);
    }
    // Twelve bits plus nineteen single ones make 31, so the last used bit is 30 and the top bit of
    // a 32-bit word stays free.
    QCOMPARE(nextBit, qint64(31));
}

// Goes from the keyword in a file to the text shown. The match is exact: T is found but t is not,
// and T is not confused with Tv.
void TestComputedLookups::bcParameterName_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rad.eq") << QStringLiteral("rad.eq") << QStringLiteral("Emissivity");
    QTest::newRow("T") << QStringLiteral("T") << QStringLiteral("Temperature");
    QTest::newRow("Tv") << QStringLiteral("Tv") << QStringLiteral("VibTemperature");
    QTest::newRow("u") << QStringLiteral("u") << QStringLiteral("Vx");
    QTest::newRow("t: case matters") << QStringLiteral("t") << QString();
    // The look-up works in one direction only, so a display text is not accepted in place of a
    // keyword.
    QTest::newRow("a display text") << QStringLiteral("Emissivity") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestComputedLookups::bcParameterName()
{
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    QCOMPARE(GetBCParameterName(keyword), expected);
}

// The reverse direction, equally strict about case. Unknown names and an empty name give an empty
// keyword, which callers have to check before they write it.
void TestComputedLookups::bcParameterKeyword_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Vx") << QStringLiteral("Vx") << QStringLiteral("u");
    QTest::newRow("Emissivity") << QStringLiteral("Emissivity") << QStringLiteral("rad.eq");
    QTest::newRow("VibTemperature") << QStringLiteral("VibTemperature") << QStringLiteral("Tv");
    QTest::newRow("vx: case matters") << QStringLiteral("vx") << QString();
    QTest::newRow("a keyword") << QStringLiteral("u") << QString();
    QTest::newRow("unknown") << QStringLiteral("Density") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestComputedLookups::bcParameterKeyword()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(GetBCParameterKeyword(name), expected);
}

void TestComputedLookups::everyBCParameterRoundTrips()
{
    // A parameter stored under its text is written as its keyword, and the
    // echo reader turns that keyword back into the same text.
    for (const QString &name : GetBCParameterNames()) {
        // Walks the real name table, so a name added there is covered without a new row.
        const QString keyword = GetBCParameterKeyword(name);
        // Prints the name because a loop has no row tag to show which entry failed.
        QVERIFY2(!keyword.isEmpty(), qPrintable(name));
        // Also catches two names that share a keyword, since at least one of them would come back
        // as the other.
        QCOMPARE(GetBCParameterName(keyword), name);
    }
}

// Starts a plain QCoreApplication, so these look-ups are tested without a display.
QTEST_GUILESS_MAIN(TestComputedLookups)
#include "tst_computedlookups.moc"
