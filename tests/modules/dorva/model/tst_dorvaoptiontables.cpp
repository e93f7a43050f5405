// Every Dorva option table, entry by entry: a wrong or missing entry asks
// the solver for something else. The expected lists are written out here
// from the solver's vocabulary, not taken from the code.

#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvaoptiontables.h"

#include <QtTest>

// Pins down the contents of the option tables and the sub-types that belong to each boundary type.
// AddTable() turns a table into one data row holding the actual and the expected list, and
// everyTable() compares them, so a new table needs only a new row. Codes, names and keywords have
// rows of their own although they are read together: an entry moved in one of them shifts what a
// stored number means, so related rows have to be changed together. The sub-type test also ties
// the codes to the name table.
class TestDorvaOptionTables : public QObject
{
    Q_OBJECT

private slots:
    void everyTable_data();
    void everyTable();
    void subTypesOfEveryType_data();
    void subTypesOfEveryType();
};

namespace
{

QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Code lists are compared as text so that every table fits one data table.
QStringList Codes(const QVector<int> &codes)
{
    QStringList texts;
    for (const int code : codes)
        texts.append(QString::number(code));
    return texts;
}

// Needs the columns "actual" and "expected" to exist already, so everyTable_data() adds them
// before its first call. The name becomes the row's label in the test report.
void AddTable(const char *name, const QStringList &actual, const QStringList &expected)
{
    QTest::newRow(name) << actual << expected;
}

} // namespace

// The position in the expected lists counts as much as the spelling, because names and keywords
// are looked up by index. Two entries that trade places are a failure, even if nothing is missing.
void TestDorvaOptionTables::everyTable_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");

    AddTable("MakeCodeList2", Codes(MakeCodeList2()), Texts({"0", "1"}));
    AddTable("MakeCodeList3", Codes(MakeCodeList3()), Texts({"0", "1", "2"}));
    AddTable("MakeCodeList4", Codes(MakeCodeList4()), Texts({"0", "1", "2", "3"}));

    AddTable("EOS names", GetDorvaEOSNames(), Texts({"Ideal Air", "Equilibrium Gas", "Nonequilibrium Gas"}));
    AddTable("EOS keywords", GetDorvaEOSKeywords(),
             Texts({"eos.ideal.gas", "eos.equilibrium.gas", "eos.nonequilibrium.gas"}));

    AddTable("kinetics codes", Codes(GetDorvaKineticsModelCodes()), Texts({"0", "1"}));
    AddTable("kinetics names", GetDorvaKineticsModelNames(), Texts({"Laminar", "Cantera"}));
    AddTable("kinetics keywords", GetDorvaKineticsModelKeywords(), Texts({"laminar", "cantera"}));
    AddTable("reverse reaction codes", Codes(GetDorvaReverseReactionsCodes()), Texts({"0", "1"}));
    AddTable("reverse reaction names", GetDorvaReverseReactionsNames(), Texts({"Arrhenius", "Gibbs equilibrium"}));
    AddTable("thermodynamics codes", Codes(GetDorvaThermodynamicsModelCodes()), Texts({"0", "1"}));
    AddTable("thermodynamics keywords", GetDorvaThermodynamicsModelKeywords(), Texts({"nasa", "cantera"}));
    AddTable("transport codes", Codes(GetDorvaTransportModelCodes()), Texts({"0", "1"}));
    AddTable("transport keywords", GetDorvaTransportModelKeywords(), Texts({"wilke", "cantera"}));
    AddTable("distribution codes", Codes(GetDorvaDistributionTypeCodes()), Texts({"0", "1", "2"}));
    // The expected text is the word sent to the solver. Tidying its spelling in the table alone
    // makes the row fail.
    AddTable("distribution keywords keep the solver's spelling", GetDorvaDistributionTypeKeywords(),
             Texts({"tahn", "linear", "log"}));

    AddTable("time marching names", GetDorvaTimeMarchingNames(),
             Texts({"Steady State", "Dual Time", "Explicit Unsteady"}));
    AddTable("method names", GetDorvaMethodNames(), Texts({"Implicit (Krylov)", "Implicit (PGS)", "Explicit"}));
    AddTable("method keywords", GetDorvaMethodKeywords(), Texts({".petsc", ".pgs", ".euler"}));
    AddTable("implicit multi-stage names", GetDorvaImplicitMultiStageNames(), Texts({"None", "RK3", "RK5", "B2"}));
    // The empty first keyword belongs to "None" and holds index 0. Without it ".rk3.R" would move
    // to index 0 and be read for "None".
    AddTable("implicit multi-stage keywords", GetDorvaImplicitMultiStageKeywords(),
             Texts({"", ".rk3.R", ".rk5.R", ".b2"}));
    // Three codes stand against two names and two keywords. The codes 0 and 1 are indexes into
    // those lists, while -1 has no entry in them.
    AddTable("explicit multi-stage codes", Codes(GetDorvaExplicitMultiStageCodes()), Texts({"-1", "0", "1"}));
    AddTable("explicit multi-stage names", GetDorvaExplicitMultiStageNames(), Texts({"Euler", "rk3-tvd"}));
    AddTable("explicit multi-stage keywords", GetDorvaExplicitMultiStageKeywords(), Texts({"euler", "rk3"}));
    AddTable("spatial order names", GetDorvaSpatialOrderNames(), Texts({"1st", "2nd"}));
    // "1st" comes last, at index 4, so a code list of 0 to 3 reaches the other four entries and
    // leaves this one out.
    AddTable("limiter names", GetDorvaLimiterNames(), Texts({"MLP", "Venka", "MLP (2D)", "Venka (2D)", "1st"}));
    AddTable("limiter keywords", GetDorvaLimiterKeywords(),
             Texts({"mlp.3d", "venka.3d", "mlp.2d", "venka.2d", "1st"}));
    AddTable("cell gradient codes", Codes(GetDorvaCellGradientEstimationCodes()), Texts({"0", "1", "2", "3", "4"}));
    AddTable("cell gradient names", GetDorvaCellGradientEstimationNames(),
             Texts({"Green.Gauss.Node", "Green.Gauss.Cell", "Least Square 1", "Least Square 2", "Least Square 5"}));
    AddTable("cell gradient keywords keep the solver's spelling", GetDorvaCellGradientEstimationKeywords(),
             Texts({"green.gauss.node", "green.gauss.cell", "least.square.1", "least.square.2", "lease.square.5"}));
    AddTable("face gradient names", GetDorvaFaceGradientEstimationNames(),
             Texts({"Diamond", "Thin Layer", "Hasselbacher"}));
    AddTable("face gradient keywords", GetDorvaFaceGradientEstimationKeywords(),
             Texts({"diamond", "thin.layer", "hasselbacher"}));
    AddTable("wall distance names", GetDorvaWallDistanceEstimationNames(),
             Texts({"Exact", "Quick", "Exact High Order"}));
    AddTable("wall distance keywords", GetDorvaWallDistanceEstimationKeywords(),
             Texts({"exact", "quick", "exact.hiorder"}));
    AddTable("turbulence model names", GetDorvaTurbulenceModelNames(), Texts({"KW-TNT", "KW-SST", "KW-SST-SAS"}));
    // This is the order of display, not of the lists below. Names and keywords are stored by code:
    // 1 is Nichols and 2 is Automatic, so the list 0, 2, 1 shows Automatic second. Sorting the
    // codes would change the display; reordering the names would change what stored values mean.
    AddTable("wall function codes", Codes(GetDorvaWallFunctionCodes()), Texts({"0", "2", "1"}));
    AddTable("wall function names", GetDorvaWallFunctionNames(),
             Texts({"None (y+ < 1)", "Nichols (compressible)", "Automatic (incompressible)"}));
    AddTable("wall function keywords", GetDorvaWallFunctionKeywords(),
             Texts({"noslip.wall", "nichols.wall.function", "automatic.wall.function"}));
    AddTable("turbulence order names", GetDorvaTurbulenceOrderNames(), Texts({"1st", "Mean Flow"}));
    AddTable("CFL growth keywords", GetDorvaCFLGrowthMethodKeywords(),
             Texts({"cfl.linear", "cfl.exponential", "cfl.tangential"}));
    AddTable("output type names", GetDorvaOutputTypeNames(), Texts({"CGNS", "FV_UNS"}));
    AddTable("output type keywords", GetDorvaOutputTypeKeywords(), Texts({"cgns", "fvuns"}));
    AddTable("position stamp keywords", GetOutputPositionStampKeywords(), Texts({"sequential", "overwrite"}));
    AddTable("log write interval keywords", GetLogWriteIntervalKeywords(), Texts({"iter", "step", "pos"}));
    AddTable("table type keywords", GetTableTypeKeywords(), Texts({"ray", "plane.bc", "bc"}));
    AddTable("table shape keywords", GetTableShapeKeywords(), Texts({"vertical", "horizontal"}));

    // The argument selects the gas: true gives the ideal-gas lists, false the real-gas ones. The
    // two sets differ in content and order; AUSM is at index 1 here but at index 0 in the real-gas
    // list.
    AddTable("ideal-gas flux names", GetDorvaConvectionFluxNames(true), Texts({"HLLC.ROE", "AUSM", "AUFSR+"}));
    AddTable("ideal-gas flux keywords", GetDorvaConvectionFluxKeywords(true), Texts({"hllc.roe", "ausm", "aufsr+"}));
    AddTable("ideal-gas flux codes", Codes(GetDorvaConvectionFluxCodes(true)), Texts({"0", "1", "2"}));
    AddTable("real-gas flux names", GetDorvaConvectionFluxNames(false), Texts({"AUSM", "AUSM_DV", "STEGER"}));
    AddTable("real-gas flux keywords", GetDorvaConvectionFluxKeywords(false), Texts({"ausm", "ausm.dv", "steger"}));
    // The codes have gaps while the names and keywords are packed into three entries, so a code is
    // no index here: code 3 belongs to index 1, AUSM_DV. For the ideal gas, code and index happen
    // to be equal, which can hide a mix-up of the two.
    AddTable("real-gas flux codes", Codes(GetDorvaConvectionFluxCodes(false)), Texts({"1", "3", "4"}));
    AddTable("ideal-gas Jacobian names", GetDorvaConvectionJacobianNames(true),
             Texts({"HLLC.ROE", "VAN.LEER", "ROSSOW Low Mach", "Matrix Free"}));
    AddTable("ideal-gas Jacobian keywords", GetDorvaConvectionJacobianKeywords(true),
             Texts({"hllc.roe", "van.leer", "rossow.low.mach", "matrix.free"}));
    AddTable("ideal-gas Jacobian codes", Codes(GetDorvaConvectionJacobianCodes(true)), Texts({"0", "1", "2", "3"}));
    AddTable("real-gas Jacobian names", GetDorvaConvectionJacobianNames(false), Texts({"Steger"}));
    AddTable("real-gas Jacobian keywords", GetDorvaConvectionJacobianKeywords(false), Texts({"steger"}));
    // A single code, 4, for a list with a single entry at index 0.
    AddTable("real-gas Jacobian codes", Codes(GetDorvaConvectionJacobianCodes(false)), Texts({"4"}));

    // The fifth name is empty and has no partner in the keyword list below, which ends at index 3.
    // Code that walks both lists together must not take its length from the names.
    AddTable("BC type names: five, the last empty", GetDorvaBCTypeNames(),
             Texts({"Wall", "Farfield", "Symmetry", "2D", ""}));
    // Wall and Farfield, at 0 and 1, have empty keywords; they are the two types that have
    // sub-types. The empty entries keep "symmetry" at index 2 and "2d" at index 3.
    AddTable("BC type keywords: four", GetDorvaBCTypeKeywords(), Texts({"", "", "symmetry", "2d"}));
    // There are 17 entries, with indexes 0 to 16. The empty one at index 0 makes "Default" number
    // 1, the first code in both the wall and the far-field list.
    AddTable("BC sub-type names", GetDorvaBCSubTypeNames(),
             Texts({"", "Default", "Impermeable", "No Slip (Fully Resolved)", "No Slip (Wall Function)", "Riemann",
                    "Riemann-Outlet", "Riemann-Inlet", "Turkel", "Turkel-Outlet", "Turkel-Inlet", "In-Out", "Outlet",
                    "Inlet", "Extrap", "Fixed", "Stagnation-Inlet"}));
    // Same length and order as the names. The entries 0, 1 and 4 are empty but have to stay, since
    // they keep "riemann" at index 5 and the last entry at 16.
    AddTable("BC sub-type keywords keep the solver's spelling", GetDorvaBCSubTypeKeywords(),
             Texts({"", "", "impermeable.wall", "noslip.wall", "", "riemann", "riemann.outlet", "riemann.inlet",
                    "turkel", "turkel.outlet", "turkel.inlet", "inout", "outlet", "inlet", "extrap", "fixed",
                    "Stagnation-Inlet"}));
}

void TestDorvaOptionTables::everyTable()
{
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    // The sizes are compared first, so a missing or extra entry is reported as a difference in
    // count before the texts are compared.
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual, expected);
}

void TestDorvaOptionTables::subTypesOfEveryType_data()
{
    QTest::addColumn<int>("bcType");
    QTest::addColumn<QVector<int>>("subTypes");

    QTest::newRow("wall") << 0 << QVector<int>{1, 2, 3, 4};
    // The far field shares code 1, "Default", with the wall and then skips 2 to 4, which are the
    // wall's own.
    QTest::newRow("far field") << 1 << QVector<int>{1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QTest::newRow("symmetry") << 2 << QVector<int>();
    QTest::newRow("2D") << 3 << QVector<int>();
    // Type 4 has a place in the name list but no sub-types. It gives the same empty list as 7 and
    // -1, which lie outside the name list.
    QTest::newRow("the empty type") << 4 << QVector<int>();
    QTest::newRow("unknown") << 7 << QVector<int>();
    QTest::newRow("negative") << -1 << QVector<int>();
}

// Compares the code list with the row, then looks up the name of each code. For types without
// sub-types the loop has nothing to do.
void TestDorvaOptionTables::subTypesOfEveryType()
{
    QFETCH(int, bcType);
    QFETCH(QVector<int>, subTypes);
    const QVector<int> codes = GetDorvaBCSubTypeCodes(bcType);
    QCOMPARE(codes, subTypes);
    // Every sub-type offered has a text to show.
    for (const int code : codes)
        QVERIFY2(!GetDorvaBCSubTypeNames().value(code).isEmpty(), qPrintable(QString::number(code)));
}

QTEST_GUILESS_MAIN(TestDorvaOptionTables)
#include "tst_dorvaoptiontables.moc"
