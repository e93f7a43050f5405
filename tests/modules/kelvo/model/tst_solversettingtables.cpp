// Every table of the numerical-scheme, turbulence and chemistry settings,
// entry by entry, and the rules they keep: equal lengths of texts and
// keywords, order lists that are permutations, what a combo offers from each
// order list, the defaults read off the order lists and the words an echo
// gives back.

#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <QtTest>

#include <algorithm>

// Checks the solver setting tables through Qt Test, where a value is a position in a setting's
// text list and an order list says in which sequence those values are offered. Nine of the tests
// take their input from a companion function of the same name ending in _data, which names columns
// and adds rows; the test body then runs once per row and fetches the columns. The table rows pin
// the literal contents first, and the later tests check how lists relate to each other and what
// the lookup helpers make of them. Nothing is shared between tests, so rows can be added or run
// singly.
class TestSolverSettingTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests through the private slots and runs them in declaration order. A slot
    // ending in _data is not a test itself: it is called to fill the rows for the slot with the
    // same stem. Renaming one of a pair without the other leaves the test without its rows.
    void textTable_data();
    void textTable();
    void integerTable_data();
    void integerTable();
    // This test and turbulenceModelTextHoldsGamma have no _data companion, so each runs once and
    // reads its tables directly.
    void spatialOrderAccuracy();
    void turbulenceModelTextHoldsGamma();
    void listsOfOneSettingMatch_data();
    void listsOfOneSettingMatch();
    void orderIsPermutation_data();
    void orderIsPermutation();
    void offeredSequence_data();
    void offeredSequence();
    void firstListedDefault_data();
    void firstListedDefault();
    void defaultIfListed_data();
    void defaultIfListed();
    void writtenWord_data();
    void writtenWord();
    void echoedWordReadBack_data();
    void echoedWordReadBack();
};

namespace
{

// Builds an expected list from plain literals, so that a row reads like the table it checks. The
// position in the braces is the value of the entry, which makes the order of the literals part of
// the expectation.
QStringList SettingTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    // The literals are decoded as UTF-8. The one text with a letter outside ASCII does not pass
    // through here but comes from SstGammaText, spliced between other entries where it is needed.
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Gives the expected display text of turbulence model 1 in one place, so that the table row, the
// offered sequence and the character test all compare with the same string.
QString SstGammaText()
{
    // The escape names code point U+0194 directly, so the result does not depend on the encoding
    // in which this source is saved. The escape takes exactly four hex digits, which is why the R
    // after it stays a separate letter.
    return QStringLiteral("SST \u0194RT");
}

} // namespace

// Supplies one row for each list of texts or keywords. Entries are given in value order, not in
// the order a combo shows them. Inserting an entry in the middle would shift the value of those
// behind it, and the row fails on the first text that moved.
void TestSolverSettingTables::textTable_data()
{
    // Column names and types must match the QFETCH calls of the test body, and the streamed cells
    // must follow the order of the columns and have exactly their types. Qt Test checks this while
    // the program runs, not when it is compiled.
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("expected");

    // Numerical scheme.
    QTest::newRow("GetEquationSetNames") << GetEquationSetNames() << SettingTexts({"Inviscid", "Laminar", "Turbulent"});
    QTest::newRow("GetMethodNames") << GetMethodNames() << SettingTexts({"Explicit", "Implicit", "Implicit With B2"});
    // RK3.TVD has value 3, behind RK4 with value 2, although the two are offered the other way
    // round. The display sequence is kept in the order list so that the values can stay where they
    // are.
    QTest::newRow("GetExplicitSchemeNames")
        << GetExplicitSchemeNames() << SettingTexts({"EXP", "RK3", "RK4", "RK3.TVD"});
    QTest::newRow("GetImplicitSchemeNames")
        << GetImplicitSchemeNames() << SettingTexts({"PGS", "LGS", "ADI", "DDADI", "DDADII"});
    QTest::newRow("GetPhysicalModelNames")
        << GetPhysicalModelNames() << SettingTexts({"Ideal Air", "MPG", "GEOS", "Tait", "MCG"});
    // The closing dot belongs to the keyword. These words are prefixes, so the dot is compared
    // together with the letters and must not be trimmed from the table.
    QTest::newRow("GetPhysicalModelKeywords")
        << GetPhysicalModelKeywords() << SettingTexts({"spg.", "mp.", "geos.", "tait.", "mcg."});
    QTest::newRow("GetTimeMarchingNames")
        << GetTimeMarchingNames() << SettingTexts({"Steady State", "Dual Time", "Unsteady"});
    // The value is not the order of accuracy: value 0 stands for "2nd" and value 1 for "1st". The
    // turbulence order table counts the other way, with "1st" at 0 and "2nd" at 1, so the two
    // settings cannot exchange values.
    QTest::newRow("GetTemporalOrderNames") << GetTemporalOrderNames() << SettingTexts({"2nd", "1st", "Blend"});
    QTest::newRow("GetTemporalOrderKeywords") << GetTemporalOrderKeywords() << SettingTexts({"", ".1st", ".blend"});
    // "Default" sits at value 3, between the upwind entries and MP4, so MP4, MP5 and WENO5 have
    // the values 4, 5 and 6. The order list moves "Default" to the end for display only.
    QTest::newRow("GetSpatialOrderNames")
        << GetSpatialOrderNames()
        << SettingTexts({"1st", "Upwind 2", "Upwind 3 Biased", "Default", "MP4", "MP5", "WENO5"});
    QTest::newRow("GetSpatialOrderKeywords")
        << GetSpatialOrderKeywords() << SettingTexts({"1st", "uw2", "uw3", "", "mp4", "mp5", "weno5"});
    QTest::newRow("GetSpatialOrderSubTypeNames")
        << GetSpatialOrderSubTypeNames() << SettingTexts({"Cons", "Prim", "Char", "Default"});
    QTest::newRow("GetSpatialOrderSubTypeKeywords")
        << GetSpatialOrderSubTypeKeywords() << SettingTexts({"cons", "prim", "char", ""});
    QTest::newRow("GetLimiterNames")
        << GetLimiterNames()
        << SettingTexts({"None", "1st", "Koren", "Minmod", "Vanalbada", "Vanalbada.P", "Vanalbada.P.All", "MLP"});
    QTest::newRow("GetConvectionFluxNames")
        << GetConvectionFluxNames()
        << SettingTexts({"HLLC.D", "HLLC.R", "AUSM.UP", "MAPS", "AUSM.JCAM13", "LDFSS.01", "LDFSS.JCAM13", "SLAU",
                         "AUFS", "AUFSR", "AUFSR+", "AUFSR.JCAM13", "AUSM.DV", "STEGER", "AUSM.PW"});
    // Keywords cannot be derived by putting the display text in lower case. Value 0 shows "HLLC.D"
    // but writes "hllc.davis", and value 11 shows "AUFSR.JCAM13" but writes "aufsr+.jcam13" with a
    // plus. Both lists therefore have to be maintained by hand, entry against entry.
    QTest::newRow("GetConvectionFluxKeywords")
        << GetConvectionFluxKeywords()
        << SettingTexts({"hllc.davis", "hllc.roe", "ausm.up", "maps", "ausm.jcam13", "ldfss.01", "ldfss.jcam13",
                         "slau", "aufs", "aufsr", "aufsr+", "aufsr+.jcam13", "ausm.dv", "steger", "ausm.pw"});
    // Two entries differ only by the ending "[Old]": value 3 is the old one and value 7 the one
    // without the mark. Their keywords sit at the same positions, "rossow.lowmach.old" at 3 and
    // "rossow.lowmach" at 7.
    QTest::newRow("GetConvectionJacobianNames")
        << GetConvectionJacobianNames()
        << SettingTexts({"HLLC", "Vanleer", "Rossow", "Rossow Low Mach [Old]", "MAPS", "Roe", "Steger-Warming",
                         "Rossow Low Mach", "Analytical"});
    // The keywords at 6 and 8 are shorter than their texts: "steger" and "analytic", where the
    // display says "Steger-Warming" and "Analytical".
    QTest::newRow("GetConvectionJacobianKeywords")
        << GetConvectionJacobianKeywords()
        << SettingTexts({"hllc", "vanleer", "rossow", "rossow.lowmach.old", "maps", "roe", "steger", "rossow.lowmach",
                         "analytic"});
    QTest::newRow("GetHybridBlendFunctionNames")
        << GetHybridBlendFunctionNames()
        << SettingTexts({"None", "DES", "DUCROS", "LARSSON", "TRAVIN", "FSM", "Default"});
    QTest::newRow("GetHybridBlendFunctionKeywords")
        << GetHybridBlendFunctionKeywords()
        << SettingTexts({"none", "des", "ducros", "larsson", "travin", "fsm", ""});
    // Only keywords are checked for this setting, and orderIsPermutation takes their number as the
    // length that the order list must have.
    QTest::newRow("GetHybridCentralOrderKeywords") << GetHybridCentralOrderKeywords() << SettingTexts({"2nd", "4th"});

    // Turbulence.
    QTest::newRow("GetTurbModelNames") << GetTurbModelNames()
                                       << (QStringList() << QStringLiteral("TNT") << SstGammaText()
                                                         << SettingTexts({"SST", "SA", "RSM", "EARSM"}));
    // The capital R in "sst.gammaRt" is part of the keyword. It is the only keyword in this row
    // that is not wholly in lower case, so a change of case anywhere on its way would produce a
    // different word.
    QTest::newRow("GetTurbModelKeywords")
        << GetTurbModelKeywords() << SettingTexts({"tnt", "sst.gammaRt", "sst", "sa", "rsm", "earsm"});
    QTest::newRow("GetHybridModelNames")
        << GetHybridModelNames() << SettingTexts({"None", "XLES", "DDES", "IDDES", "PANS"});
    QTest::newRow("GetHybridModelKeywords")
        << GetHybridModelKeywords() << SettingTexts({"", "xles", "ddes", "iddes", "pans"});
    // These positions differ from those of the spatial order: MP4 is 2 here but 4 there, and MP5
    // is 3 here but 5 there. A value taken from one setting means something else in the other.
    QTest::newRow("GetTurbOrderNames") << GetTurbOrderNames() << SettingTexts({"1st", "2nd", "MP4", "MP5", "WENO5"});
    QTest::newRow("GetTurbOrderKeywords")
        << GetTurbOrderKeywords() << SettingTexts({"", ".2nd", ".mp4", ".mp5", ".weno5"});
    QTest::newRow("GetTurbSchemeNames")
        << GetTurbSchemeNames() << SettingTexts({"Mean Flow", "PGS", "LGS", "DDADI", "DDADII"});
    // This limiter list has its own numbering. "None" is 4 here but 0 in GetLimiterNames, and
    // "Vanalbada" is 3 here but 4 there, because value 0 is taken by "Mean Flow" and there is no
    // "Minmod".
    QTest::newRow("GetTurbLimiterNames")
        << GetTurbLimiterNames() << SettingTexts({"Mean Flow", "1st", "Koren", "Vanalbada", "None", "MLP"});
    QTest::newRow("GetTurbConvectionJacobianNames")
        << GetTurbConvectionJacobianNames() << SettingTexts({"2021", "Default"});
    QTest::newRow("GetTurbConvectionJacobianKeywords")
        << GetTurbConvectionJacobianKeywords() << SettingTexts({"2021", ""});
    QTest::newRow("GetRealizeRSMNames") << GetRealizeRSMNames() << SettingTexts({"OMIN", "Simple", "Eig"});
    QTest::newRow("GetSGSLengthNames")
        << GetSGSLengthNames() << SettingTexts({"Max", "Volume", "LSQ", "Omega", "SLA", "Default"});
    QTest::newRow("GetSGSLengthKeywords")
        << GetSGSLengthKeywords()
        << SettingTexts({"sg.delta.max", "sg.delta.volume", "sg.delta.lsq", "sg.delta.omega", "sg.delta.sla", ""});
    QTest::newRow("GetFkMethodNames") << GetFkMethodNames() << SettingTexts({"Const", "G & H", "F & Y", "Default"});
    QTest::newRow("GetFkMethodKeywords") << GetFkMethodKeywords() << SettingTexts({"fk.const", "fk.gah", "fk.fay", ""});
    QTest::newRow("GetGISShieldNames")
        << GetGISShieldNames() << SettingTexts({"None", "Upwind-Central", "RANS-LES", "All", "Default"});
    QTest::newRow("GetGISShieldKeywords")
        << GetGISShieldKeywords() << SettingTexts({"", "central.upwind", "subgrid.scale.filter", "", ""});
    QTest::newRow("GetGridLengthScaleNames")
        << GetGridLengthScaleNames() << SettingTexts({"Volume", "Face Surface", "Default"});
    // The keyword for value 1 is "gl.delta.max", while its text is "Face Surface". The word "max"
    // appears in no text of this setting, so the pairing rests on position alone.
    QTest::newRow("GetGridLengthScaleKeywords")
        << GetGridLengthScaleKeywords() << SettingTexts({"gl.delta.volume", "gl.delta.max", ""});
    QTest::newRow("GetZonalTurbulenceNames")
        << GetZonalTurbulenceNames() << SettingTexts({"Inviscid", "No Source", "Baldwin-Lomax", "Default"});
    QTest::newRow("GetZonalTurbulenceKeywords")
        << GetZonalTurbulenceKeywords() << SettingTexts({"inviscid", "no.source", "baldwin.lomax", ""});

    // Chemistry component.
    QTest::newRow("GetMCGPresetNames")
        << GetMCGPresetNames()
        << SettingTexts({"Custom", "Park90 5sp", "Park93 5sp", "Dunn Kang 5sp", "Park90 11sp", "Park93 11sp",
                         "Cantera [Reactions]", "Cantera [Split]"});
    QTest::newRow("GetChemicalKineticsNames")
        << GetChemicalKineticsNames() << SettingTexts({"Equillibrium", "Non-Equillibrium", "Frozen"});
    QTest::newRow("GetChemicalKineticsKeywords")
        << GetChemicalKineticsKeywords() << SettingTexts({"eq", "neq", "frozen"});
    QTest::newRow("GetChemicalEquillibriumNames")
        << GetChemicalEquillibriumNames() << SettingTexts({"Arrhenius", "Park 90", "Gibbs", "Gupta"});
    // The entry at 2 is shown as "Gibbs" but written as "analytic", the same word that the
    // convection Jacobian writes for its value 8. A keyword therefore identifies a value only
    // together with the setting it belongs to.
    QTest::newRow("GetChemicalEquillibriumKeywords")
        << GetChemicalEquillibriumKeywords() << SettingTexts({"arrhenius", "park90", "analytic", "gupta"});
    QTest::newRow("GetThermalRelaxationNames")
        << GetThermalRelaxationNames() << SettingTexts({"Equillibrium", "Non-Equillibrium"});
    QTest::newRow("GetThermalRelaxationKeywords") << GetThermalRelaxationKeywords() << SettingTexts({"eq", "neq"});
    QTest::newRow("GetThermodynamicalPropertiesNames")
        << GetThermodynamicalPropertiesNames() << SettingTexts({"NASA", "Cantera"});
    QTest::newRow("GetTransportModelNames")
        << GetTransportModelNames() << SettingTexts({"Sutherland", "Wilke", "Cantera", "Gupta"});
    QTest::newRow("GetTransportModelKeywords")
        << GetTransportModelKeywords() << SettingTexts({"sutherland", "wilke", "cantera", "gupta"});
    QTest::newRow("GetViscousModelNames") << GetViscousModelNames() << SettingTexts({"NASA", "Blottner", "Collision"});
    QTest::newRow("GetViscousModelKeywords")
        << GetViscousModelKeywords() << SettingTexts({"nasa", "blottner", "collision"});
    QTest::newRow("GetMassDiffusionNames")
        << GetMassDiffusionNames() << SettingTexts({"Lewis Number", "Schmidt Number", "Cantera", "Default"});
    QTest::newRow("GetMassDiffusionKeywords")
        << GetMassDiffusionKeywords()
        << SettingTexts({"massdiff.lewis", "massdiff.schmidt", "massdiff.cantera", ""});
    // A second keyword list for mass diffusion, parallel to the names: value 0, "Lewis Number",
    // goes with "Le.num" and value 1, "Schmidt Number", with "Sc.num". It has to keep the length
    // of the names even where an entry carries no word.
    QTest::newRow("GetMassDiffusionValueKeywords")
        << GetMassDiffusionValueKeywords() << SettingTexts({"Le.num", "Sc.num", "", ""});
    // This list resembles GetLimiterNames up to value 4, "Vanalbada", and then differs: "MLP" is 5
    // here and 7 there, since the two "Vanalbada.P" variants are absent.
    QTest::newRow("GetNeqLimiterNames")
        << GetNeqLimiterNames() << SettingTexts({"None", "1st", "Koren", "Minmod", "Vanalbada", "MLP"});
    // "Explicit" comes last, at value 6, and "RK4" stands at 3 between the implicit choices. The
    // order list {0, 6, 3, 1, 2, 4, 5} brings both of them up directly behind "Mean Flow".
    QTest::newRow("GetNeqSchemeNames")
        << GetNeqSchemeNames() << SettingTexts({"Mean Flow", "PGS", "LGS", "RK4", "DDADI", "DDADII", "Explicit"});
}

// Compares entry by entry instead of comparing whole lists, so that a failure names the value and
// both texts.
void TestSolverSettingTables::textTable()
{
    QFETCH(QStringList, table);
    QFETCH(QStringList, expected);
    // The length is checked first because a failing QCOMPARE leaves the function. The loop below
    // then cannot read past the end of a table that is too short, and a table that is too long
    // does not pass unnoticed.
    QCOMPARE(table.size(), expected.size());
    for (int value = 0; value < expected.size(); ++value)
        QVERIFY2(table.at(value) == expected.at(value),
                 qPrintable(QStringLiteral("value %1: \"%2\", not \"%3\"")
                                .arg(value)
                                .arg(table.at(value), expected.at(value))));
}

// Supplies the order lists as plain numbers. Each number is a value, that is, a position in the
// text list of the same setting, and its place in the braces is its place in the combo. The first
// number matters most, since FirstListed and ListedOrFirst return it.
void TestSolverSettingTables::integerTable_data()
{
    QTest::addColumn<QVector<int>>("table");
    QTest::addColumn<QVector<int>>("expected");

    QTest::newRow("GetEquationSetOrder") << GetEquationSetOrder() << QVector<int>{0, 1, 2};
    QTest::newRow("GetMethodOrder") << GetMethodOrder() << QVector<int>{0, 1, 2};
    // Read against {"EXP", "RK3", "RK4", "RK3.TVD"}, the order {0, 1, 3, 2} puts RK3.TVD next to
    // RK3 and RK4 last.
    QTest::newRow("GetExplicitSchemeOrder") << GetExplicitSchemeOrder() << QVector<int>{0, 1, 3, 2};
    QTest::newRow("GetImplicitSchemeOrder") << GetImplicitSchemeOrder() << QVector<int>{1, 0, 2, 3, 4};
    QTest::newRow("GetPhysicalModelOrder") << GetPhysicalModelOrder() << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("GetTimeMarchingOrder") << GetTimeMarchingOrder() << QVector<int>{0, 1, 2};
    QTest::newRow("GetTemporalOrderOrder") << GetTemporalOrderOrder() << QVector<int>{1, 0, 2};
    // Value 3, "Default", is moved to the end, so the list runs 0, 1, 2, 4, 5, 6 and then 3.
    QTest::newRow("GetSpatialOrderOrder") << GetSpatialOrderOrder() << QVector<int>{0, 1, 2, 4, 5, 6, 3};
    QTest::newRow("GetSpatialOrderSubTypeOrder") << GetSpatialOrderSubTypeOrder() << QVector<int>{2, 0, 1, 3};
    QTest::newRow("GetLimiterOrder") << GetLimiterOrder() << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // Values 14, 12 and 4 follow value 2, which gathers the AUSM entries: AUSM.UP, AUSM.PW,
    // AUSM.DV, AUSM.JCAM13. Value 3, MAPS, comes only after them, and 13, STEGER, closes the list.
    QTest::newRow("GetConvectionFluxOrder")
        << GetConvectionFluxOrder() << QVector<int>{0, 1, 2, 14, 12, 4, 3, 5, 6, 7, 8, 9, 10, 11, 13};
    QTest::newRow("GetConvectionJacobianOrder")
        << GetConvectionJacobianOrder() << QVector<int>{0, 1, 2, 7, 3, 4, 5, 6, 8};
    QTest::newRow("GetHybridBlendFunctionOrder") << GetHybridBlendFunctionOrder() << QVector<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("GetHybridCentralOrderOrder") << GetHybridCentralOrderOrder() << QVector<int>{0, 1};

    // Value 2, "SST", is offered before value 1, its gamma variant. Code that takes a combo row
    // for a value would swap these two models.
    QTest::newRow("GetTurbModelOrder") << GetTurbModelOrder() << QVector<int>{0, 2, 1, 3, 4, 5};
    QTest::newRow("GetTurbOrderOrder") << GetTurbOrderOrder() << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("GetTurbSchemeOrder") << GetTurbSchemeOrder() << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("GetTurbLimiterOrder") << GetTurbLimiterOrder() << QVector<int>{0, 1, 2, 3, 5, 4};
    QTest::newRow("GetTurbConvectionJacobianOrder") << GetTurbConvectionJacobianOrder() << QVector<int>{1, 0};
    QTest::newRow("GetRealizeRSMOrder") << GetRealizeRSMOrder() << QVector<int>{0, 1, 2};
    // The list starts with 4, "SLA", and ends with 5, "Default". Value 0, "Max", is only the
    // fourth entry offered, so the first entry and value 0 are different things here.
    QTest::newRow("GetSGSLengthOrder") << GetSGSLengthOrder() << QVector<int>{4, 2, 3, 0, 1, 5};
    QTest::newRow("GetFkMethodOrder") << GetFkMethodOrder() << QVector<int>{0, 1, 2, 3};
    QTest::newRow("GetGISShieldOrder") << GetGISShieldOrder() << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("GetGridLengthScaleOrder") << GetGridLengthScaleOrder() << QVector<int>{0, 1, 2};
    QTest::newRow("GetZonalTurbulenceOrder") << GetZonalTurbulenceOrder() << QVector<int>{0, 1, 2, 3};

    // The two Cantera presets, 6 and 7, are lifted up behind "Custom", while the fixed 5 and 11
    // species presets keep their sequence 1 to 5 after them.
    QTest::newRow("GetMCGPresetOrder") << GetMCGPresetOrder() << QVector<int>{0, 6, 7, 1, 2, 3, 4, 5};
    QTest::newRow("GetChemicalKineticsOrder") << GetChemicalKineticsOrder() << QVector<int>{0, 1, 2};
    QTest::newRow("GetChemicalEquillibriumOrder") << GetChemicalEquillibriumOrder() << QVector<int>{0, 1, 2, 3};
    QTest::newRow("GetThermalRelaxationOrder") << GetThermalRelaxationOrder() << QVector<int>{0, 1};
    QTest::newRow("GetThermodynamicalPropertiesOrder") << GetThermodynamicalPropertiesOrder() << QVector<int>{0, 1};
    QTest::newRow("GetTransportModelOrder") << GetTransportModelOrder() << QVector<int>{1, 0, 2, 3};
    QTest::newRow("GetViscousModelOrder") << GetViscousModelOrder() << QVector<int>{0, 1, 2};
    QTest::newRow("GetMassDiffusionOrder") << GetMassDiffusionOrder() << QVector<int>{3, 0, 1, 2};
    QTest::newRow("GetNeqLimiterOrder") << GetNeqLimiterOrder() << QVector<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("GetNeqSchemeOrder") << GetNeqSchemeOrder() << QVector<int>{0, 6, 3, 1, 2, 4, 5};
}

// The vectors are compared whole, so length, content and sequence all count. A list holding the
// right values in another sequence passes orderIsPermutation but fails here.
void TestSolverSettingTables::integerTable()
{
    QFETCH(QVector<int>, table);
    QFETCH(QVector<int>, expected);
    QCOMPARE(table, expected);
}

// Ties the list of accuracies to the list of spatial order texts. Both are indexed by value: value
// 2, "Upwind 3 Biased", has accuracy 3, and value 4, "MP4", has accuracy 4.
void TestSolverSettingTables::spatialOrderAccuracy()
{
    const QVector<qint64> accuracy = GetSpatialOrderAccuracy();
    // The extra parentheses keep the braced list in one macro argument. Without them the
    // preprocessor would split it at its commas.
    QCOMPARE(accuracy, (QVector<qint64>{1, 2, 3, -1, 4, 5, 5}));
    // With equal lengths, an index found in the names is also valid in the accuracies, which the
    // lookups below depend on. They search by text, so they would follow an entry that moved to
    // another value in both lists.
    QCOMPARE(accuracy.size(), GetSpatialOrderNames().size());
    // MP5 and WENO5 are equally accurate; "Default" has no order of its own.
    QCOMPARE(accuracy.at(GetSpatialOrderNames().indexOf(QStringLiteral("MP5"))),
             accuracy.at(GetSpatialOrderNames().indexOf(QStringLiteral("WENO5"))));
    // "Default" is found at index 3, and the fourth accuracy is -1. Code that compares accuracies
    // has to treat this entry separately, because -1 sorts below first order.
    QCOMPARE(accuracy.at(GetSpatialOrderNames().indexOf(QStringLiteral("Default"))), qint64(-1));
}

// Checks the non-ASCII letter at three levels: the whole string, the UTF-16 unit at its position
// and the encoded bytes. A text decoded with the wrong encoding would give two characters in place
// of one and fail on the length.
void TestSolverSettingTables::turbulenceModelTextHoldsGamma()
{
    const QString text = GetTurbModelNames().at(1);
    QCOMPARE(text, SstGammaText());
    // Counted in UTF-16 units: S, S, T, the space, the gamma, R and T make 7, with the gamma at
    // index 4. The UTF-8 form compared below has 8 bytes.
    QCOMPARE(text.size(), 7);
    QCOMPARE(text.at(4).unicode(), ushort(0x0194));
    // Stored as UTF-8, the letter takes two bytes.
    QCOMPARE(text.toUtf8(), QByteArray("SST \xC6\x94RT"));
}

// Pairs the texts and keywords of the settings that have both. Settings without a keyword list,
// such as the limiters and the implicit schemes, do not appear here; their echoed words are looked
// up from the display texts instead.
void TestSolverSettingTables::listsOfOneSettingMatch_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("keywords");

    QTest::newRow("PhysicalModel") << GetPhysicalModelNames() << GetPhysicalModelKeywords();
    QTest::newRow("TemporalOrder") << GetTemporalOrderNames() << GetTemporalOrderKeywords();
    QTest::newRow("SpatialOrder") << GetSpatialOrderNames() << GetSpatialOrderKeywords();
    QTest::newRow("SpatialOrderSubType") << GetSpatialOrderSubTypeNames() << GetSpatialOrderSubTypeKeywords();
    QTest::newRow("ConvectionFlux") << GetConvectionFluxNames() << GetConvectionFluxKeywords();
    QTest::newRow("ConvectionJacobian") << GetConvectionJacobianNames() << GetConvectionJacobianKeywords();
    QTest::newRow("HybridBlendFunction") << GetHybridBlendFunctionNames() << GetHybridBlendFunctionKeywords();
    QTest::newRow("TurbModel") << GetTurbModelNames() << GetTurbModelKeywords();
    QTest::newRow("HybridModel") << GetHybridModelNames() << GetHybridModelKeywords();
    QTest::newRow("TurbOrder") << GetTurbOrderNames() << GetTurbOrderKeywords();
    QTest::newRow("TurbConvectionJacobian") << GetTurbConvectionJacobianNames() << GetTurbConvectionJacobianKeywords();
    QTest::newRow("SGSLength") << GetSGSLengthNames() << GetSGSLengthKeywords();
    QTest::newRow("FkMethod") << GetFkMethodNames() << GetFkMethodKeywords();
    QTest::newRow("GISShield") << GetGISShieldNames() << GetGISShieldKeywords();
    QTest::newRow("GridLengthScale") << GetGridLengthScaleNames() << GetGridLengthScaleKeywords();
    QTest::newRow("ZonalTurbulence") << GetZonalTurbulenceNames() << GetZonalTurbulenceKeywords();
    QTest::newRow("ChemicalKinetics") << GetChemicalKineticsNames() << GetChemicalKineticsKeywords();
    QTest::newRow("ChemicalEquillibrium") << GetChemicalEquillibriumNames() << GetChemicalEquillibriumKeywords();
    QTest::newRow("ThermalRelaxation") << GetThermalRelaxationNames() << GetThermalRelaxationKeywords();
    QTest::newRow("TransportModel") << GetTransportModelNames() << GetTransportModelKeywords();
    QTest::newRow("ViscousModel") << GetViscousModelNames() << GetViscousModelKeywords();
    QTest::newRow("MassDiffusion") << GetMassDiffusionNames() << GetMassDiffusionKeywords();
    // The names appear a second time, now against the value keywords, because mass diffusion has
    // two lists that must stay in step with its texts.
    QTest::newRow("MassDiffusionValue") << GetMassDiffusionNames() << GetMassDiffusionValueKeywords();
}

// One value indexes both lists, so a keyword list one entry short would leave the last value
// without a word. Only the lengths are compared here; which word belongs to which text is fixed by
// the rows of textTable.
void TestSolverSettingTables::listsOfOneSettingMatch()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keywords);
    // Two empty lists would have equal lengths, so this keeps such a pair from passing.
    QVERIFY(!texts.isEmpty());
    QCOMPARE(keywords.size(), texts.size());
}

// Pairs an order list with the number of entries its setting has. The count is read from the texts
// and not from the order list, so an entry added to only one of the two shows up as a failure.
void TestSolverSettingTables::orderIsPermutation_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<int>("count");

    QTest::newRow("EquationSet") << GetEquationSetOrder() << GetEquationSetNames().size();
    QTest::newRow("Method") << GetMethodOrder() << GetMethodNames().size();
    QTest::newRow("ExplicitScheme") << GetExplicitSchemeOrder() << GetExplicitSchemeNames().size();
    QTest::newRow("ImplicitScheme") << GetImplicitSchemeOrder() << GetImplicitSchemeNames().size();
    QTest::newRow("PhysicalModel") << GetPhysicalModelOrder() << GetPhysicalModelNames().size();
    QTest::newRow("TimeMarching") << GetTimeMarchingOrder() << GetTimeMarchingNames().size();
    QTest::newRow("TemporalOrder") << GetTemporalOrderOrder() << GetTemporalOrderNames().size();
    QTest::newRow("SpatialOrder") << GetSpatialOrderOrder() << GetSpatialOrderNames().size();
    QTest::newRow("SpatialOrderSubType") << GetSpatialOrderSubTypeOrder() << GetSpatialOrderSubTypeNames().size();
    QTest::newRow("Limiter") << GetLimiterOrder() << GetLimiterNames().size();
    QTest::newRow("ConvectionFlux") << GetConvectionFluxOrder() << GetConvectionFluxNames().size();
    QTest::newRow("ConvectionJacobian") << GetConvectionJacobianOrder() << GetConvectionJacobianNames().size();
    QTest::newRow("HybridBlendFunction") << GetHybridBlendFunctionOrder() << GetHybridBlendFunctionNames().size();
    // The count comes from the keywords, the only word list used here for this setting.
    QTest::newRow("HybridCentralOrder") << GetHybridCentralOrderOrder() << GetHybridCentralOrderKeywords().size();
    QTest::newRow("TurbModel") << GetTurbModelOrder() << GetTurbModelNames().size();
    QTest::newRow("TurbOrder") << GetTurbOrderOrder() << GetTurbOrderNames().size();
    QTest::newRow("TurbScheme") << GetTurbSchemeOrder() << GetTurbSchemeNames().size();
    QTest::newRow("TurbLimiter") << GetTurbLimiterOrder() << GetTurbLimiterNames().size();
    QTest::newRow("TurbConvectionJacobian") << GetTurbConvectionJacobianOrder()
                                            << GetTurbConvectionJacobianNames().size();
    QTest::newRow("RealizeRSM") << GetRealizeRSMOrder() << GetRealizeRSMNames().size();
    QTest::newRow("SGSLength") << GetSGSLengthOrder() << GetSGSLengthNames().size();
    QTest::newRow("FkMethod") << GetFkMethodOrder() << GetFkMethodNames().size();
    QTest::newRow("GISShield") << GetGISShieldOrder() << GetGISShieldNames().size();
    QTest::newRow("GridLengthScale") << GetGridLengthScaleOrder() << GetGridLengthScaleNames().size();
    QTest::newRow("ZonalTurbulence") << GetZonalTurbulenceOrder() << GetZonalTurbulenceNames().size();
    QTest::newRow("MCGPreset") << GetMCGPresetOrder() << GetMCGPresetNames().size();
    QTest::newRow("ChemicalKinetics") << GetChemicalKineticsOrder() << GetChemicalKineticsNames().size();
    QTest::newRow("ChemicalEquillibrium") << GetChemicalEquillibriumOrder()
                                          << GetChemicalEquillibriumNames().size();
    QTest::newRow("ThermalRelaxation") << GetThermalRelaxationOrder() << GetThermalRelaxationNames().size();
    QTest::newRow("ThermodynamicalProperties") << GetThermodynamicalPropertiesOrder()
                                               << GetThermodynamicalPropertiesNames().size();
    QTest::newRow("TransportModel") << GetTransportModelOrder() << GetTransportModelNames().size();
    QTest::newRow("ViscousModel") << GetViscousModelOrder() << GetViscousModelNames().size();
    QTest::newRow("MassDiffusion") << GetMassDiffusionOrder() << GetMassDiffusionNames().size();
    QTest::newRow("NeqLimiter") << GetNeqLimiterOrder() << GetNeqLimiterNames().size();
    QTest::newRow("NeqScheme") << GetNeqSchemeOrder() << GetNeqSchemeNames().size();
}

// An order list must offer each value of its setting exactly once: a missing value could never be
// chosen, and a repeated one would show the same text twice.
void TestSolverSettingTables::orderIsPermutation()
{
    QFETCH(QVector<int>, order);
    QFETCH(int, count);
    // The length alone is not enough. For a count of 3, the list {0, 0, 2} has the right length
    // but repeats 0 and drops 1, which only the sorted comparison reveals.
    QCOMPARE(order.size(), count);
    QVector<int> sorted = order;
    // A copy is sorted, and the fetched list stays as it was. For mass diffusion, {3, 0, 1, 2}
    // becomes {0, 1, 2, 3} and is compared with IndexOrder(4).
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, IndexOrder(count));
}

// Spells out what the user sees, with texts and order list combined. The expected texts are
// written by hand and not computed from the order, so that a wrong number in an order list appears
// as a wrong sequence of words.
void TestSolverSettingTables::offeredSequence_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("EquationSet") << GetEquationSetNames() << GetEquationSetOrder()
                                 << SettingTexts({"Inviscid", "Laminar", "Turbulent"});
    QTest::newRow("Method") << GetMethodNames() << GetMethodOrder()
                            << SettingTexts({"Explicit", "Implicit", "Implicit With B2"});
    QTest::newRow("ExplicitScheme") << GetExplicitSchemeNames() << GetExplicitSchemeOrder()
                                    << SettingTexts({"EXP", "RK3", "RK3.TVD", "RK4"});
    // Here {1, 0, 2, 3, 4} exchanges only the first two texts: value 1, "LGS", leads and value 0,
    // "PGS", follows.
    QTest::newRow("ImplicitScheme") << GetImplicitSchemeNames() << GetImplicitSchemeOrder()
                                    << SettingTexts({"LGS", "PGS", "ADI", "DDADI", "DDADII"});
    QTest::newRow("PhysicalModel") << GetPhysicalModelNames() << GetPhysicalModelOrder()
                                   << SettingTexts({"Ideal Air", "MPG", "GEOS", "Tait", "MCG"});
    QTest::newRow("TimeMarching") << GetTimeMarchingNames() << GetTimeMarchingOrder()
                                  << SettingTexts({"Steady State", "Dual Time", "Unsteady"});
    QTest::newRow("TemporalOrder") << GetTemporalOrderNames() << GetTemporalOrderOrder()
                                   << SettingTexts({"1st", "2nd", "Blend"});
    // In this row "Default" closes the sequence although its value is 3, so the row number in the
    // combo and the stored value agree only for the first three entries.
    QTest::newRow("SpatialOrder") << GetSpatialOrderNames() << GetSpatialOrderOrder()
                                  << SettingTexts({"1st", "Upwind 2", "Upwind 3 Biased", "MP4", "MP5", "WENO5",
                                                   "Default"});
    QTest::newRow("SpatialOrderSubType") << GetSpatialOrderSubTypeNames() << GetSpatialOrderSubTypeOrder()
                                         << SettingTexts({"Char", "Cons", "Prim", "Default"});
    QTest::newRow("Limiter") << GetLimiterNames() << GetLimiterOrder()
                             << SettingTexts({"None", "1st", "Koren", "Minmod", "Vanalbada", "Vanalbada.P",
                                              "Vanalbada.P.All", "MLP"});
    QTest::newRow("ConvectionFlux") << GetConvectionFluxNames() << GetConvectionFluxOrder()
                                    << SettingTexts({"HLLC.D", "HLLC.R", "AUSM.UP", "AUSM.PW", "AUSM.DV",
                                                     "AUSM.JCAM13", "MAPS", "LDFSS.01", "LDFSS.JCAM13", "SLAU",
                                                     "AUFS", "AUFSR", "AUFSR+", "AUFSR.JCAM13", "STEGER"});
    // The entry without the "[Old]" mark is shown first: value 7 comes fourth and value 3 directly
    // after it.
    QTest::newRow("ConvectionJacobian") << GetConvectionJacobianNames() << GetConvectionJacobianOrder()
                                        << SettingTexts({"HLLC", "Vanleer", "Rossow", "Rossow Low Mach",
                                                         "Rossow Low Mach [Old]", "MAPS", "Roe", "Steger-Warming",
                                                         "Analytical"});
    QTest::newRow("HybridBlendFunction") << GetHybridBlendFunctionNames() << GetHybridBlendFunctionOrder()
                                         << SettingTexts({"None", "DES", "DUCROS", "LARSSON", "TRAVIN", "FSM",
                                                          "Default"});
    QTest::newRow("TurbModel") << GetTurbModelNames() << GetTurbModelOrder()
                               << (SettingTexts({"TNT", "SST"}) << SstGammaText()
                                                               << SettingTexts({"SA", "RSM", "EARSM"}));
    // The argument of GetHybridModelOrder is a turbulence model value: 0 for TNT, 2 for SST and 3
    // for SA. The result is a subset of the hybrid models, which is why this setting has no row in
    // orderIsPermutation. For TNT the texts "None" and "XLES" correspond to the values 0 and 1.
    QTest::newRow("HybridModel of TNT") << GetHybridModelNames() << GetHybridModelOrder(0)
                                        << SettingTexts({"None", "XLES"});
    // For SST the sequence skips "XLES", so the offered values are 0, 2, 3 and 4. The second row
    // of the combo is then value 2, whereas under TNT the second row is value 1.
    QTest::newRow("HybridModel of SST") << GetHybridModelNames() << GetHybridModelOrder(2)
                                        << SettingTexts({"None", "DDES", "IDDES", "PANS"});
    QTest::newRow("HybridModel of SA") << GetHybridModelNames() << GetHybridModelOrder(3) << SettingTexts({"None"});
    QTest::newRow("TurbOrder") << GetTurbOrderNames() << GetTurbOrderOrder()
                               << SettingTexts({"1st", "2nd", "MP4", "MP5", "WENO5"});
    QTest::newRow("TurbScheme") << GetTurbSchemeNames() << GetTurbSchemeOrder()
                                << SettingTexts({"Mean Flow", "PGS", "LGS", "DDADI", "DDADII"});
    QTest::newRow("TurbLimiter") << GetTurbLimiterNames() << GetTurbLimiterOrder()
                                 << SettingTexts({"Mean Flow", "1st", "Koren", "Vanalbada", "MLP", "None"});
    QTest::newRow("TurbConvectionJacobian") << GetTurbConvectionJacobianNames() << GetTurbConvectionJacobianOrder()
                                            << SettingTexts({"Default", "2021"});
    QTest::newRow("RealizeRSM") << GetRealizeRSMNames() << GetRealizeRSMOrder()
                                << SettingTexts({"OMIN", "Simple", "Eig"});
    QTest::newRow("SGSLength") << GetSGSLengthNames() << GetSGSLengthOrder()
                               << SettingTexts({"SLA", "LSQ", "Omega", "Max", "Volume", "Default"});
    QTest::newRow("FkMethod") << GetFkMethodNames() << GetFkMethodOrder()
                              << SettingTexts({"Const", "G & H", "F & Y", "Default"});
    QTest::newRow("GISShield") << GetGISShieldNames() << GetGISShieldOrder()
                               << SettingTexts({"None", "Upwind-Central", "RANS-LES", "All", "Default"});
    QTest::newRow("GridLengthScale") << GetGridLengthScaleNames() << GetGridLengthScaleOrder()
                                     << SettingTexts({"Volume", "Face Surface", "Default"});
    QTest::newRow("ZonalTurbulence") << GetZonalTurbulenceNames() << GetZonalTurbulenceOrder()
                                     << SettingTexts({"Inviscid", "No Source", "Baldwin-Lomax", "Default"});
    QTest::newRow("MCGPreset") << GetMCGPresetNames() << GetMCGPresetOrder()
                               << SettingTexts({"Custom", "Cantera [Reactions]", "Cantera [Split]", "Park90 5sp",
                                                "Park93 5sp", "Dunn Kang 5sp", "Park90 11sp", "Park93 11sp"});
    QTest::newRow("ChemicalKinetics") << GetChemicalKineticsNames() << GetChemicalKineticsOrder()
                                      << SettingTexts({"Equillibrium", "Non-Equillibrium", "Frozen"});
    QTest::newRow("ChemicalEquillibrium") << GetChemicalEquillibriumNames() << GetChemicalEquillibriumOrder()
                                          << SettingTexts({"Arrhenius", "Park 90", "Gibbs", "Gupta"});
    QTest::newRow("ThermalRelaxation") << GetThermalRelaxationNames() << GetThermalRelaxationOrder()
                                       << SettingTexts({"Equillibrium", "Non-Equillibrium"});
    QTest::newRow("ThermodynamicalProperties") << GetThermodynamicalPropertiesNames()
                                               << GetThermodynamicalPropertiesOrder()
                                               << SettingTexts({"NASA", "Cantera"});
    QTest::newRow("TransportModel") << GetTransportModelNames() << GetTransportModelOrder()
                                    << SettingTexts({"Wilke", "Sutherland", "Cantera", "Gupta"});
    QTest::newRow("ViscousModel") << GetViscousModelNames() << GetViscousModelOrder()
                                  << SettingTexts({"NASA", "Blottner", "Collision"});
    QTest::newRow("MassDiffusion") << GetMassDiffusionNames() << GetMassDiffusionOrder()
                                   << SettingTexts({"Default", "Lewis Number", "Schmidt Number", "Cantera"});
    QTest::newRow("NeqLimiter") << GetNeqLimiterNames() << GetNeqLimiterOrder()
                                << SettingTexts({"None", "1st", "Koren", "Minmod", "Vanalbada", "MLP"});
    QTest::newRow("NeqScheme") << GetNeqSchemeNames() << GetNeqSchemeOrder()
                               << SettingTexts({"Mean Flow", "Explicit", "RK4", "PGS", "LGS", "DDADI", "DDADII"});
}

// Runs the texts through the order list: for {"2021", "Default"} and {1, 0} the result is
// "Default", "2021".
void TestSolverSettingTables::offeredSequence()
{
    QFETCH(QStringList, texts);
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, expected);
    QCOMPARE(OfferedTexts(texts, order), expected);
}

// Lists what FirstListed gives for real order lists. Reordering a combo so that another entry
// leads also changes this result, which is why such a change has to fail here and be decided on
// purpose.
void TestSolverSettingTables::firstListedDefault_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<qint64>("expected");

    // The settings whose default is the first entry of their order list:
    // a new record runs these, and an unlisted stored value falls back to
    // them.
    QTest::newRow("implicit scheme LGS") << GetImplicitSchemeOrder() << qint64(1);
    QTest::newRow("explicit scheme EXP") << GetExplicitSchemeOrder() << qint64(0);
    QTest::newRow("equation set falls back to Inviscid") << GetEquationSetOrder() << qint64(0);
    QTest::newRow("temporal order falls back to 1st") << GetTemporalOrderOrder() << qint64(1);
    QTest::newRow("spatial sub-type Char") << GetSpatialOrderSubTypeOrder() << qint64(2);
    QTest::newRow("convection flux HLLC.D") << GetConvectionFluxOrder() << qint64(0);
    QTest::newRow("convection Jacobian HLLC") << GetConvectionJacobianOrder() << qint64(0);
    QTest::newRow("turbulence model TNT") << GetTurbModelOrder() << qint64(0);
    QTest::newRow("turbulence limiter Mean Flow") << GetTurbLimiterOrder() << qint64(0);
    QTest::newRow("transport Wilke") << GetTransportModelOrder() << qint64(1);
    QTest::newRow("mass diffusion Default") << GetMassDiffusionOrder() << qint64(3);
    QTest::newRow("chemical kinetics Equillibrium") << GetChemicalKineticsOrder() << qint64(0);
    // Fixed defaults that differ from the first offered entry: the combo's
    // first entry is not what a new record holds.
    QTest::newRow("SGS length offers SLA first") << GetSGSLengthOrder() << qint64(4);
    QTest::newRow("MCG preset offers Custom first") << GetMCGPresetOrder() << qint64(0);
    QTest::newRow("turbulence Jacobian offers Default first") << GetTurbConvectionJacobianOrder() << qint64(1);
}

// FirstListed is compared as a qint64, the type of a stored setting value, although the order list
// holds plain ints.
void TestSolverSettingTables::firstListedDefault()
{
    QFETCH(QVector<int>, order);
    QFETCH(qint64, expected);
    QCOMPARE(FirstListed(order), expected);
}

// Covers both outcomes of ListedOrFirst: a wanted value that is in the list comes back unchanged,
// and one that is not gives way to the first entry of the list.
void TestSolverSettingTables::defaultIfListed_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("Numerical.Method, order as given") << GetMethodOrder() << qint64(1) << qint64(1);
    // The real order lists contain all values of their setting, so a shortened list is made up
    // here to reach the fallback. Value 1 is missing from {2, 0}, and the result is the leading 2,
    // neither the smallest value nor the nearest.
    QTest::newRow("Numerical.Method, 1 not offered") << QVector<int>{2, 0} << qint64(1) << qint64(2);
    QTest::newRow("Numerical.Limiter, order as given") << GetLimiterOrder() << qint64(4) << qint64(4);
    // The made-up list leads with 7, so a fallback fixed at 0 would not pass this row.
    QTest::newRow("Numerical.Limiter, 4 not offered") << QVector<int>{7, 0, 1, 2, 3, 5, 6} << qint64(4) << qint64(7);
    QTest::newRow("Zult.NeqLimiter, order as given") << GetNeqLimiterOrder() << qint64(4) << qint64(4);
    QTest::newRow("Zult.NeqLimiter, 4 not offered") << QVector<int>{1, 2, 3, 5, 0} << qint64(4) << qint64(1);
    QTest::newRow("Zult.ThermalRelaxation, order as given") << GetThermalRelaxationOrder() << qint64(0) << qint64(0);
    QTest::newRow("Zult.ThermalRelaxation, 0 not offered") << QVector<int>{1} << qint64(0) << qint64(1);
    QTest::newRow("Zult.NeqScheme, order as given") << GetNeqSchemeOrder() << qint64(2) << qint64(2);
    // The real order without its 2. The value falls back to 0, "Mean Flow", and not to a neighbour
    // such as 1 or 3.
    QTest::newRow("Zult.NeqScheme, 2 not offered") << QVector<int>{0, 6, 3, 1, 4, 5} << qint64(2) << qint64(0);
    // A hybrid model the turbulence model does not offer is written as None.
    QTest::newRow("Turb.HybridModel DDES under TNT") << GetHybridModelOrder(0) << qint64(2) << qint64(0);
    // The same stored value as in the row above survives here, because the SST list contains 2.
    // Changing the turbulence model can therefore change which hybrid model results, with the
    // stored number untouched.
    QTest::newRow("Turb.HybridModel DDES under SST") << GetHybridModelOrder(2) << qint64(2) << qint64(2);
    // "Numerical.EquationSet" defaults to the last entry while an unlisted
    // value falls back to the first.
    QTest::newRow("Numerical.EquationSet, default") << GetEquationSetOrder() << qint64(GetEquationSetOrder().last())
                                                    << qint64(2);
    // Value 7 lies outside the three equation sets, so it can be in no list and gives 0,
    // "Inviscid", rather than the default 2, "Turbulent".
    QTest::newRow("Numerical.EquationSet, unlisted") << GetEquationSetOrder() << qint64(7) << qint64(0);
}

// The sought value need not be valid in any way; the list decides, so the result is an entry of
// the order list in each row above.
void TestSolverSettingTables::defaultIfListed()
{
    QFETCH(QVector<int>, order);
    QFETCH(qint64, value);
    QFETCH(qint64, expected);
    QCOMPARE(ListedOrFirst(order, value), expected);
}

// Picks single values whose word is easy to get wrong, mostly where the text shown and the word
// written part ways. Unlike textTable, these rows go through OptionAt, the lookup by value.
void TestSolverSettingTables::writtenWord_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("word");

    QTest::newRow("flux 11 shows no plus") << GetConvectionFluxNames() << qint64(11) << QStringLiteral("AUFSR.JCAM13");
    QTest::newRow("flux 11 writes a plus") << GetConvectionFluxKeywords() << qint64(11)
                                           << QStringLiteral("aufsr+.jcam13");
    QTest::newRow("Jacobian 8 shows Analytical") << GetConvectionJacobianNames() << qint64(8)
                                                 << QStringLiteral("Analytical");
    QTest::newRow("Jacobian 8 writes analytic") << GetConvectionJacobianKeywords() << qint64(8)
                                                << QStringLiteral("analytic");
    QTest::newRow("Gibbs writes analytic") << GetChemicalEquillibriumKeywords() << qint64(2)
                                           << QStringLiteral("analytic");
    QTest::newRow("grid length 1 shows Face Surface") << GetGridLengthScaleNames() << qint64(1)
                                                      << QStringLiteral("Face Surface");
    QTest::newRow("grid length 1 writes max") << GetGridLengthScaleKeywords() << qint64(1)
                                              << QStringLiteral("gl.delta.max");
    QTest::newRow("SST gamma writes gammaRt") << GetTurbModelKeywords() << qint64(1) << QStringLiteral("sst.gammaRt");
    // Indexing goes by value and ignores the order list: value 1 gives "Volume", although "Volume"
    // is the fifth entry offered.
    QTest::newRow("SGS length default Volume") << GetSGSLengthNames() << qint64(1) << QStringLiteral("Volume");
    QTest::newRow("turbulence limiter 4 None") << GetTurbLimiterNames() << qint64(4) << QStringLiteral("None");
    QTest::newRow("turbulence Jacobian 1 Default") << GetTurbConvectionJacobianNames() << qint64(1)
                                                   << QStringLiteral("Default");
    QTest::newRow("turbulence Jacobian 1 writes nothing") << GetTurbConvectionJacobianKeywords() << qint64(1)
                                                          << QString();
    QTest::newRow("MCG preset 3") << GetMCGPresetNames() << qint64(3) << QStringLiteral("Dunn Kang 5sp");
    QTest::newRow("mass diffusion Lewis value") << GetMassDiffusionValueKeywords() << qint64(0)
                                                << QStringLiteral("Le.num");
    QTest::newRow("mass diffusion Cantera has no value") << GetMassDiffusionValueKeywords() << qint64(2) << QString();
    // Value 0 is the second order here, and in the turbulence order of the next row second order
    // is value 1. The two rows stand together to keep the numbering of these settings apart.
    QTest::newRow("second temporal order has no suffix") << GetTemporalOrderKeywords() << qint64(0) << QString();
    QTest::newRow("second turbulence order suffix") << GetTurbOrderKeywords() << qint64(1) << QStringLiteral(".2nd");
    QTest::newRow("physical model prefix") << GetPhysicalModelKeywords() << qint64(4) << QStringLiteral("mcg.");
    QTest::newRow("high spatial order") << GetSpatialOrderKeywords() << qint64(5) << QStringLiteral("mp5");
    QTest::newRow("hybrid central 4th") << GetHybridCentralOrderKeywords() << qint64(1) << QStringLiteral("4th");
}

// Checks the word and the found flag separately. A row may expect an empty word, and then only the
// flag tells an entry that exists from a lookup that came to nothing.
void TestSolverSettingTables::writtenWord()
{
    QFETCH(QStringList, table);
    QFETCH(qint64, value);
    QFETCH(QString, word);
    bool found = false;
    // OptionAt sets the flag while this comparison is evaluated, so the flag has to be tested in a
    // later statement.
    QCOMPARE(OptionAt(table, value, &found), word);
    QVERIFY(found);
}

// Goes the opposite way to writtenWord, from a word to a value. The column lowerCasedText says
// which kind of list is searched: keywords as they are written, or display texts whose echo
// arrives in lower case.
void TestSolverSettingTables::echoedWordReadBack_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("lowerCasedText");
    QTest::addColumn<QString>("echoed");
    QTest::addColumn<qint64>("value");

    // This row and the next form a pair: "aufsr+" is also the beginning of "aufsr+.jcam13", yet
    // they must give 10 and 11. Matching on a common beginning would confuse them.
    QTest::newRow("aufsr+.jcam13") << GetConvectionFluxOrder() << GetConvectionFluxKeywords() << false
                                   << QStringLiteral("aufsr+.jcam13") << qint64(11);
    QTest::newRow("aufsr+") << GetConvectionFluxOrder() << GetConvectionFluxKeywords() << false
                            << QStringLiteral("aufsr+") << qint64(10);
    QTest::newRow("Jacobian analytic") << GetConvectionJacobianOrder() << GetConvectionJacobianKeywords() << false
                                       << QStringLiteral("analytic") << qint64(8);
    // The same echo "analytic" gives 8 with the Jacobian lists and 2 with these. The caller has to
    // pass the lists of the setting it is reading.
    QTest::newRow("equilibrium analytic") << GetChemicalEquillibriumOrder() << GetChemicalEquillibriumKeywords()
                                          << false << QStringLiteral("analytic") << qint64(2);
    QTest::newRow("sst.gammaRt") << GetTurbModelOrder() << GetTurbModelKeywords() << false
                                 << QStringLiteral("sst.gammaRt") << qint64(1);
    // The order list puts SST before its gamma variant, and "sst" begins both keywords. The whole
    // word has to match, giving 2 here and 1 for "sst.gammaRt" above.
    QTest::newRow("sst") << GetTurbModelOrder() << GetTurbModelKeywords() << false << QStringLiteral("sst")
                         << qint64(2);
    QTest::newRow("gl.delta.max") << GetGridLengthScaleOrder() << GetGridLengthScaleKeywords() << false
                                  << QStringLiteral("gl.delta.max") << qint64(1);
    QTest::newRow("temporal .blend") << GetTemporalOrderOrder() << GetTemporalOrderKeywords() << false
                                     << QStringLiteral(".blend") << qint64(2);
    // "Le.num" belongs to the value keywords, not to the list searched here, so the lookup has to
    // report -1 and leave nothing found instead of falling back to a default.
    QTest::newRow("Le.num is no keyword") << GetMassDiffusionOrder() << GetMassDiffusionKeywords() << false
                                          << QStringLiteral("Le.num") << qint64(-1);
    // The echo "lgs" is matched with the display text "LGS" and gives its value 1, although LGS is
    // in the first place of the order list. A result of 0 would mean that the place was returned.
    QTest::newRow("implicit lgs") << GetImplicitSchemeOrder() << GetImplicitSchemeNames() << true
                                  << QStringLiteral("lgs") << qint64(1);
    QTest::newRow("explicit rk3.tvd") << GetExplicitSchemeOrder() << GetExplicitSchemeNames() << true
                                      << QStringLiteral("rk3.tvd") << qint64(3);
    // Three texts begin with "Vanalbada", at the values 4, 5 and 6. Only a comparison of the full
    // text leads to 6.
    QTest::newRow("limiter vanalbada.p.all") << GetLimiterOrder() << GetLimiterNames() << true
                                             << QStringLiteral("vanalbada.p.all") << qint64(6);
    // The result is 4 because the turbulence limiter list is searched; in the other limiter lists
    // "None" is value 0.
    QTest::newRow("turbulence limiter none") << GetTurbLimiterOrder() << GetTurbLimiterNames() << true
                                             << QStringLiteral("none") << qint64(4);
    QTest::newRow("realizability eig") << GetRealizeRSMOrder() << GetRealizeRSMNames() << true
                                       << QStringLiteral("eig") << qint64(2);
    QTest::newRow("neq limiter mlp") << GetNeqLimiterOrder() << GetNeqLimiterNames() << true
                                     << QStringLiteral("mlp") << qint64(5);
}

// Chooses the lookup by the row's flag. The two functions take the same arguments, so a row can be
// moved from one to the other by its flag alone.
void TestSolverSettingTables::echoedWordReadBack()
{
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, words);
    QFETCH(bool, lowerCasedText);
    QFETCH(QString, echoed);
    QFETCH(qint64, value);
    bool found = false;
    // The result is kept in a variable so that the lookup runs once and both its value and its
    // flag can be checked.
    const qint64 read = lowerCasedText ? OptionValueOfLowerCasedText(order, words, echoed, &found)
                                       : OptionValueOfKeyword(order, words, echoed, &found);
    QCOMPARE(read, value);
    // The flag must agree with the value: true for 0 and above, false for the -1 of an unknown
    // word. Since 0 is a valid value, it cannot be used as the sign of a miss.
    QCOMPARE(found, value >= 0);
}

// Creates a main function with a QCoreApplication, which is enough because the tables are read
// without showing a combo. The include after it brings in the meta-object code that moc generates
// for a Q_OBJECT class declared in a source file; it must follow the class.
QTEST_GUILESS_MAIN(TestSolverSettingTables)
#include "tst_solversettingtables.moc"
