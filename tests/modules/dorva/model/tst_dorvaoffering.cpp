// How the Dorva docks offer a setting, store a pick and show a stored value:
// entry i stores code i, a stored value selects its entry or none. The two
// convection settings store a position in the lists of the current
// equation of state instead.

#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvaoffering.h"
#include "modules/dorva/model/dorvaoptiontables.h"

#include <QtTest>

#include <limits>

// Checks the path of a setting from the combo box to the stored number and back. OfferedTexts()
// turns a code list into the texts shown, DorvaOfferedValue() turns a picked position into the
// stored value, and DorvaOfferedPosition() finds the position for a stored value. All three have
// to be given the same code list, or the text shown and the value stored drift apart. The option
// tables supply the lists, and two local helpers build the offers that differ from the plain code
// list.
class TestDorvaOffering : public QObject
{
    Q_OBJECT

private slots:
    void offeredTexts_data();
    void offeredTexts();
    void pickStoresTheEntrysCode_data();
    void pickStoresTheEntrysCode();
    void storedValueSelectsItsEntryOrNone_data();
    void storedValueSelectsItsEntryOrNone();
    void everyOfferedEntryRoundTrips_data();
    void everyOfferedEntryRoundTrips();
    void limiterKeywordOfTheUnofferedValue();
    void convectionAfterAnEquationOfStateChange_data();
    void convectionAfterAnEquationOfStateChange();
    void convectionStoredValueReadAgainstTheCurrentLists_data();
    void convectionStoredValueReadAgainstTheCurrentLists();
};

namespace
{

QStringList OfferTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// What the docks offer for the explicit multi-stage scheme: its codes from
// the second on.
QVector<int> ExplicitMultiStageOffer()
{
    // The codes are -1, 0, 1, but there are just two names, so the first code has no text. Without
    // it the offer is 0, 1, and each code is the index of its name.
    return GetDorvaExplicitMultiStageCodes().mid(1);
}

// A convection combo: one entry per code of the current flag, storing its
// position.
QVector<int> ConvectionOffer(const QVector<int> &codes)
{
    // Flux codes 1, 3, 4 become positions 0, 1, 2. The names of the current gas form a list of
    // three, so codes 3 and 4 would point past its end.
    return IndexOrder(codes.size());
}

} // namespace

// The codes are indexes into the names, so a row shows both which entries are offered and in which
// order.
void TestDorvaOffering::offeredTexts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<QStringList>("offered");

    // The codes 0, 2, 1 pick names 0, 2 and 1, so "Automatic" is shown before "Nichols" although
    // the name list has them the other way round.
    QTest::newRow("wall function in code order") << GetDorvaWallFunctionNames() << GetDorvaWallFunctionCodes()
                                                 << OfferTexts({"None (y+ < 1)", "Automatic (incompressible)",
                                                                "Nichols (compressible)"});
    QTest::newRow("explicit multi-stage from the second code on")
        << GetDorvaExplicitMultiStageNames() << ExplicitMultiStageOffer() << OfferTexts({"Euler", "rk3-tvd"});
    // The name list has a fifth entry, "1st", at index 4. The code list stops at 3 and so leaves
    // it out.
    QTest::newRow("limiter: four entries, not 1st") << GetDorvaLimiterNames() << MakeCodeList4()
                                                    << OfferTexts({"MLP", "Venka", "MLP (2D)", "Venka (2D)"});
    QTest::newRow("BC types: four, not the empty one")
        << GetDorvaBCTypeNames() << MakeCodeList4() << OfferTexts({"Wall", "Farfield", "Symmetry", "2D"});
    // Wall offers the codes 1 to 4; name 0 is empty and is not among them.
    QTest::newRow("wall sub-types") << GetDorvaBCSubTypeNames() << GetDorvaBCSubTypeCodes(0)
                                    << OfferTexts({"Default", "Impermeable", "No Slip (Fully Resolved)",
                                                   "No Slip (Wall Function)"});
    QTest::newRow("symmetry has no sub-types") << GetDorvaBCSubTypeNames() << GetDorvaBCSubTypeCodes(2)
                                               << QStringList();
    QTest::newRow("ideal-gas flux") << GetDorvaConvectionFluxNames(true)
                                    << ConvectionOffer(GetDorvaConvectionFluxCodes(true))
                                    << OfferTexts({"HLLC.ROE", "AUSM", "AUFSR+"});
    // The code of this single entry is 4, but the name list has one element. The offer therefore
    // holds position 0.
    QTest::newRow("real-gas Jacobian") << GetDorvaConvectionJacobianNames(false)
                                       << ConvectionOffer(GetDorvaConvectionJacobianCodes(false))
                                       << OfferTexts({"Steger"});
}

void TestDorvaOffering::offeredTexts()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<int>, codes);
    QFETCH(QStringList, offered);
    QCOMPARE(OfferedTexts(names, codes), offered);
}

// Covers lists whose codes differ from their positions, since a function that simply returned the
// position would pass on the others.
void TestDorvaOffering::pickStoresTheEntrysCode_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<int>("position");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("found");

    const QVector<int> wall = GetDorvaWallFunctionCodes(); // 0, 2, 1
    QTest::newRow("wall function first entry") << wall << 0 << qint64(0) << true;
    QTest::newRow("wall function second entry stores 2") << wall << 1 << qint64(2) << true;
    QTest::newRow("wall function third entry stores 1") << wall << 2 << qint64(1) << true;
    // A combo box without a selection reports position -1. The value -1 that comes back is no code
    // to store, which is why the found flag has to be looked at.
    QTest::newRow("cleared combo stores nothing") << wall << -1 << qint64(-1) << false;
    QTest::newRow("past the end stores nothing") << wall << 3 << qint64(-1) << false;
    QTest::newRow("explicit Euler stores 0") << ExplicitMultiStageOffer() << 0 << qint64(0) << true;
    QTest::newRow("explicit rk3-tvd stores 1") << ExplicitMultiStageOffer() << 1 << qint64(1) << true;
    // The far-field codes start 1, 5, 6, so position 1 stores 5.
    QTest::newRow("far-field second entry stores Riemann")
        << GetDorvaBCSubTypeCodes(1) << 1 << qint64(5) << true;
    QTest::newRow("empty offer stores nothing") << GetDorvaBCSubTypeCodes(3) << 0 << qint64(-1) << false;
}

void TestDorvaOffering::pickStoresTheEntrysCode()
{
    QFETCH(QVector<int>, codes);
    QFETCH(int, position);
    QFETCH(qint64, stored);
    QFETCH(bool, found);
    // Starts as the opposite of the expected flag, so the case fails if the function leaves it
    // unwritten.
    bool isFound = !found;
    QCOMPARE(DorvaOfferedValue(codes, position, &isFound), stored);
    QCOMPARE(isFound, found);
}

// The opposite direction to the pick: the code is searched for in the offer, and -1, the position
// of a combo box without a selection, means it is not there.
void TestDorvaOffering::storedValueSelectsItsEntryOrNone_data()
{
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("position");

    const QVector<int> wall = GetDorvaWallFunctionCodes();
    QTest::newRow("wall function 0 first") << wall << qint64(0) << 0;
    // In the list 0, 2, 1 the value 1 stands at position 2 and the value 2 at position 1.
    QTest::newRow("wall function 1 selects the third entry") << wall << qint64(1) << 2;
    QTest::newRow("wall function 2 selects the second entry") << wall << qint64(2) << 1;
    QTest::newRow("unknown wall function selects none") << wall << qint64(3) << -1;
    // The code -1 is in the full table but was cut from the offer, so a stored -1 is shown as no
    // selection, not as Euler.
    QTest::newRow("explicit -1 selects none") << ExplicitMultiStageOffer() << qint64(-1) << -1;
    QTest::newRow("explicit 1 selects rk3-tvd") << ExplicitMultiStageOffer() << qint64(1) << 1;
    QTest::newRow("limiter 4 is not offered") << MakeCodeList4() << qint64(4) << -1;
    // The far-field list is 1 followed by 5 to 16, which makes 13 entries, so code 16 stands at
    // position 12.
    QTest::newRow("far-field Stagnation-Inlet last") << GetDorvaBCSubTypeCodes(1) << qint64(16) << 12;
    // Code 2 is a valid sub-type, but of a wall. The search covers the offered list, not the whole
    // name table.
    QTest::newRow("wall sub-type on a far field selects none") << GetDorvaBCSubTypeCodes(1) << qint64(2) << -1;
    // A value cut to 32 bits would read as 1.
    QTest::newRow("64-bit alias of 1 selects none") << wall << ((Q_INT64_C(1) << 32) + 1) << -1;
    QTest::newRow("largest selects none") << wall << std::numeric_limits<qint64>::max() << -1;
    QTest::newRow("empty offer selects none") << GetDorvaBCSubTypeCodes(2) << qint64(0) << -1;
}

void TestDorvaOffering::storedValueSelectsItsEntryOrNone()
{
    QFETCH(QVector<int>, codes);
    QFETCH(qint64, stored);
    QFETCH(int, position);
    QCOMPARE(DorvaOfferedPosition(codes, stored), position);
}

void TestDorvaOffering::everyOfferedEntryRoundTrips_data()
{
    QTest::addColumn<QVector<int>>("codes");

    QTest::newRow("EOS") << MakeCodeList3();
    QTest::newRow("kinetics") << GetDorvaKineticsModelCodes();
    QTest::newRow("distribution") << GetDorvaDistributionTypeCodes();
    QTest::newRow("explicit multi-stage") << ExplicitMultiStageOffer();
    QTest::newRow("cell gradient") << GetDorvaCellGradientEstimationCodes();
    QTest::newRow("wall function") << GetDorvaWallFunctionCodes();
    QTest::newRow("wall sub-types") << GetDorvaBCSubTypeCodes(0);
    QTest::newRow("far-field sub-types") << GetDorvaBCSubTypeCodes(1);
}

// Passes only for lists without repeated codes: two positions with the same code would store the
// same value, and only one of them could come back.
void TestDorvaOffering::everyOfferedEntryRoundTrips()
{
    QFETCH(QVector<int>, codes);
    for (int position = 0; position < codes.size(); ++position) {
        const qint64 stored = DorvaOfferedValue(codes, position);
        QCOMPARE(DorvaOfferedPosition(codes, stored), position);
    }
}

void TestDorvaOffering::limiterKeywordOfTheUnofferedValue()
{
    // Never offered, but the writer asks for its keyword.
    bool found = false;
    // OptionAt() reads the whole keyword list by index and does not depend on the offer, so a
    // stored 4 still gives a keyword although no combo entry leads to it.
    QCOMPARE(OptionAt(GetDorvaLimiterKeywords(), 4, &found), QStringLiteral("1st"));
    QVERIFY(found);
    QCOMPARE(OfferedTexts(GetDorvaLimiterNames(), MakeCodeList4()).size(), 4);
}

void TestDorvaOffering::convectionAfterAnEquationOfStateChange_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QVector<int>>("codes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");

    // "Physical.EOS" 0 to 1: the combos are refilled and select their first
    // entries, so both settings store 0.
    QTest::newRow("flux") << GetDorvaConvectionFluxNames(false) << GetDorvaConvectionFluxKeywords(false)
                          << GetDorvaConvectionFluxCodes(false) << QStringLiteral("AUSM") << QStringLiteral("ausm");
    QTest::newRow("Jacobian") << GetDorvaConvectionJacobianNames(false) << GetDorvaConvectionJacobianKeywords(false)
                              << GetDorvaConvectionJacobianCodes(false) << QStringLiteral("Steger")
                              << QStringLiteral("steger");
}

// Follows one setting all the way: pick the first entry, find it again from the stored value, then
// compare the text shown with the keyword written. Both are read with the same number, so names
// and keywords have to be in the same order.
void TestDorvaOffering::convectionAfterAnEquationOfStateChange()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, keywords);
    QFETCH(QVector<int>, codes);
    QFETCH(QString, shown);
    QFETCH(QString, written);

    const QVector<int> offer = ConvectionOffer(codes);
    const qint64 stored = DorvaOfferedValue(offer, 0);
    QCOMPARE(stored, qint64(0));
    const int position = DorvaOfferedPosition(offer, stored);
    QCOMPARE(OfferedTexts(names, offer).value(position), shown);
    QCOMPARE(OptionAt(keywords, stored), written);
}

void TestDorvaOffering::convectionStoredValueReadAgainstTheCurrentLists_data()
{
    QTest::addColumn<bool>("idealGas");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");

    // The stored flux is a position, not one of the codes 1, 3, 4.
    QTest::newRow("real-gas flux 2 is STEGER") << false << qint64(2) << 2 << QStringLiteral("STEGER")
                                               << QStringLiteral("steger");
    QTest::newRow("ideal-gas flux 2 is AUFSR+") << true << qint64(2) << 2 << QStringLiteral("AUFSR+")
                                                << QStringLiteral("aufsr+");
    // 3 is the code of AUSM_DV but lies past the last position, 2. No entry is selected, and no
    // keyword is found for it either.
    QTest::newRow("real-gas flux 3 has no entry") << false << qint64(3) << -1 << QString() << QString();
}

void TestDorvaOffering::convectionStoredValueReadAgainstTheCurrentLists()
{
    QFETCH(bool, idealGas);
    QFETCH(qint64, stored);
    QFETCH(int, position);
    QFETCH(QString, shown);
    QFETCH(QString, written);

    const QVector<int> offer = ConvectionOffer(GetDorvaConvectionFluxCodes(idealGas));
    QCOMPARE(DorvaOfferedPosition(offer, stored), position);
    // For position -1 value() gives an empty string, which is what the row without an entry
    // expects.
    QCOMPARE(OfferedTexts(GetDorvaConvectionFluxNames(idealGas), offer).value(position), shown);
    QCOMPARE(OptionAt(GetDorvaConvectionFluxKeywords(idealGas), stored), written);
}

QTEST_GUILESS_MAIN(TestDorvaOffering)
#include "tst_dorvaoffering.moc"
