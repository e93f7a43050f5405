/*
 * Holds the fixed option lists as parallel tables: the names and keywords of a setting are matched
 * purely by index, and nothing here checks that they agree. A pick runs from combo position
 * through the code list to a stored value, and that value then indexes the texts and keywords.
 * Inserting or reordering an element therefore changes the meaning of values already stored, so a
 * new option belongs at the end of both lists. The convection lists, split by equation of state,
 * are indexed by position instead.
 */
#include "modules/dorva/model/dorvaoptiontables.h"

#include <initializer_list>

namespace
{

// Keeps the order and the empty strings of its argument, since an element's index is the value it
// stands for. Dropping an empty text would shift every later one.
QStringList DorvaOptionTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    list.reserve(int(texts.size()));
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

QStringList GetDorvaEOSNames()
{
    return DorvaOptionTexts({"Ideal Air", "Equilibrium Gas", "Nonequilibrium Gas"});
}

QStringList GetDorvaEOSKeywords()
{
    return DorvaOptionTexts({"eos.ideal.gas", "eos.equilibrium.gas", "eos.nonequilibrium.gas"});
}

const QVector<int> &GetDorvaKineticsModelCodes()
{
    // A function-local static is initialised once, even with several threads, and lives until
    // program exit, so the returned reference does not dangle.
    static const QVector<int> codes = {0, 1};
    return codes;
}

const QStringList &GetDorvaKineticsModelNames()
{
    static const QStringList names = DorvaOptionTexts({"Laminar", "Cantera"});
    return names;
}

const QStringList &GetDorvaKineticsModelKeywords()
{
    static const QStringList keywords = DorvaOptionTexts({"laminar", "cantera"});
    return keywords;
}

const QVector<int> &GetDorvaReverseReactionsCodes()
{
    static const QVector<int> codes = {0, 1};
    return codes;
}

const QStringList &GetDorvaReverseReactionsNames()
{
    static const QStringList names = DorvaOptionTexts({"Arrhenius", "Gibbs equilibrium"});
    return names;
}

const QVector<int> &GetDorvaThermodynamicsModelCodes()
{
    static const QVector<int> codes = {0, 1};
    return codes;
}

const QStringList &GetDorvaThermodynamicsModelKeywords()
{
    static const QStringList keywords = DorvaOptionTexts({"nasa", "cantera"});
    return keywords;
}

const QVector<int> &GetDorvaTransportModelCodes()
{
    static const QVector<int> codes = {0, 1};
    return codes;
}

const QStringList &GetDorvaTransportModelKeywords()
{
    static const QStringList keywords = DorvaOptionTexts({"wilke", "cantera"});
    return keywords;
}

const QVector<int> &GetDorvaDistributionTypeCodes()
{
    static const QVector<int> codes = {0, 1, 2};
    return codes;
}

const QStringList &GetDorvaDistributionTypeKeywords()
{
    // "tahn" is the solver's spelling.
    static const QStringList keywords = DorvaOptionTexts({"tahn", "linear", "log"});
    return keywords;
}

QStringList GetDorvaTimeMarchingNames()
{
    return DorvaOptionTexts({"Steady State", "Dual Time", "Explicit Unsteady"});
}

QStringList GetDorvaMethodNames()
{
    return DorvaOptionTexts({"Implicit (Krylov)", "Implicit (PGS)", "Explicit"});
}

QStringList GetDorvaMethodKeywords()
{
    // The leading dot belongs to the element, because these are suffixes: value 1 pairs "Implicit
    // (PGS)" with ".pgs".
    return DorvaOptionTexts({".petsc", ".pgs", ".euler"});
}

QStringList GetDorvaImplicitMultiStageNames()
{
    return DorvaOptionTexts({"None", "RK3", "RK5", "B2"});
}

QStringList GetDorvaImplicitMultiStageKeywords()
{
    // The empty first element holds the place of "None"; without it value 1, "RK3", would get
    // ".rk5.R".
    return DorvaOptionTexts({"", ".rk3.R", ".rk5.R", ".b2"});
}

QVector<int> GetDorvaExplicitMultiStageCodes()
{
    // Position and value differ by one here: position 1 stores 0, which is "Euler", and position 2
    // stores 1, "rk3-tvd". The value -1 must not be used as an index; CDorvaInputCheck::Keyword
    // refuses it.
    return {-1, 0, 1};
}

QStringList GetDorvaExplicitMultiStageNames()
{
    return DorvaOptionTexts({"Euler", "rk3-tvd"});
}

QStringList GetDorvaExplicitMultiStageKeywords()
{
    return DorvaOptionTexts({"euler", "rk3"});
}

QStringList GetDorvaSpatialOrderNames()
{
    return DorvaOptionTexts({"1st", "2nd"});
}

QStringList GetDorvaLimiterNames()
{
    return DorvaOptionTexts({"MLP", "Venka", "MLP (2D)", "Venka (2D)", "1st"});
}

QStringList GetDorvaLimiterKeywords()
{
    // Must stay five long although four values are offered, as "1st" is reached by index 4.
    return DorvaOptionTexts({"mlp.3d", "venka.3d", "mlp.2d", "venka.2d", "1st"});
}

QVector<int> GetDorvaCellGradientEstimationCodes()
{
    return {0, 1, 2, 3, 4};
}

QStringList GetDorvaCellGradientEstimationNames()
{
    return DorvaOptionTexts(
        {"Green.Gauss.Node", "Green.Gauss.Cell", "Least Square 1", "Least Square 2", "Least Square 5"});
}

QStringList GetDorvaCellGradientEstimationKeywords()
{
    // "lease.square.5" is the solver's spelling.
    return DorvaOptionTexts(
        {"green.gauss.node", "green.gauss.cell", "least.square.1", "least.square.2", "lease.square.5"});
}

QStringList GetDorvaFaceGradientEstimationNames()
{
    return DorvaOptionTexts({"Diamond", "Thin Layer", "Hasselbacher"});
}

QStringList GetDorvaFaceGradientEstimationKeywords()
{
    return DorvaOptionTexts({"diamond", "thin.layer", "hasselbacher"});
}

QStringList GetDorvaWallDistanceEstimationNames()
{
    return DorvaOptionTexts({"Exact", "Quick", "Exact High Order"});
}

QStringList GetDorvaWallDistanceEstimationKeywords()
{
    return DorvaOptionTexts({"exact", "quick", "exact.hiorder"});
}

QStringList GetDorvaTurbulenceModelNames()
{
    return DorvaOptionTexts({"KW-TNT", "KW-SST", "KW-SST-SAS"});
}

QVector<int> GetDorvaWallFunctionCodes()
{
    // Offering order differs from value order: position 1 stores 2, "Automatic (incompressible)",
    // and position 2 stores 1, "Nichols (compressible)". Storing the position itself would swap
    // the two.
    return {0, 2, 1};
}

QStringList GetDorvaWallFunctionNames()
{
    // Listed by value, not in the order the combo shows them.
    return DorvaOptionTexts({"None (y+ < 1)", "Nichols (compressible)", "Automatic (incompressible)"});
}

QStringList GetDorvaWallFunctionKeywords()
{
    return DorvaOptionTexts({"noslip.wall", "nichols.wall.function", "automatic.wall.function"});
}

QStringList GetDorvaTurbulenceOrderNames()
{
    return DorvaOptionTexts({"1st", "Mean Flow"});
}

QStringList GetDorvaCFLGrowthMethodKeywords()
{
    return DorvaOptionTexts({"cfl.linear", "cfl.exponential", "cfl.tangential"});
}

QStringList GetDorvaOutputTypeNames()
{
    return DorvaOptionTexts({"CGNS", "FV_UNS"});
}

QStringList GetDorvaOutputTypeKeywords()
{
    return DorvaOptionTexts({"cgns", "fvuns"});
}

QStringList GetDorvaConvectionFluxNames(bool idealGas)
{
    // The same stored number means different schemes under the two flags: 1 is "AUSM" for an ideal
    // gas and "AUSM_DV" otherwise. Names and keywords must be fetched with the same flag.
    return idealGas ? DorvaOptionTexts({"HLLC.ROE", "AUSM", "AUFSR+"})
                    : DorvaOptionTexts({"AUSM", "AUSM_DV", "STEGER"});
}

QStringList GetDorvaConvectionFluxKeywords(bool idealGas)
{
    return idealGas ? DorvaOptionTexts({"hllc.roe", "ausm", "aufsr+"})
                    : DorvaOptionTexts({"ausm", "ausm.dv", "steger"});
}

QVector<int> GetDorvaConvectionFluxCodes(bool idealGas)
{
    // The codes 1, 3 and 4 are not indexes into the three-element lists above; 3 and 4 would fall
    // outside them. What counts for the stored position is the length, which must match the names.
    return idealGas ? QVector<int>{0, 1, 2} : QVector<int>{1, 3, 4};
}

QStringList GetDorvaConvectionJacobianNames(bool idealGas)
{
    return idealGas ? DorvaOptionTexts({"HLLC.ROE", "VAN.LEER", "ROSSOW Low Mach", "Matrix Free"})
                    : DorvaOptionTexts({"Steger"});
}

QStringList GetDorvaConvectionJacobianKeywords(bool idealGas)
{
    // With the flag false only position 0 exists, so a stored 2, "rossow.low.mach" for an ideal
    // gas, is refused by the keyword look-up rather than written as another scheme.
    return idealGas ? DorvaOptionTexts({"hllc.roe", "van.leer", "rossow.low.mach", "matrix.free"})
                    : DorvaOptionTexts({"steger"});
}

QVector<int> GetDorvaConvectionJacobianCodes(bool idealGas)
{
    // The single code 4 still means one entry at position 0, "Steger".
    return idealGas ? QVector<int>{0, 1, 2, 3} : QVector<int>{4};
}

const QStringList &GetDorvaBCTypeNames()
{
    static const QStringList names = DorvaOptionTexts({"Wall", "Farfield", "Symmetry", "2D", ""});
    return names;
}

QStringList GetDorvaBCTypeKeywords()
{
    // Walls and far fields have empty keywords, so their sub-type decides: type 1 with sub-type 7
    // gives "riemann.inlet". Type 4 lies past the end, and a checked look-up refuses it.
    return DorvaOptionTexts({"", "", "symmetry", "2d"});
}

QVector<int> GetDorvaBCSubTypeCodes(int bcType)
{
    // Sub-type 1 is shared by both types, but the positions after it are not: position 1 stores 2,
    // "Impermeable", for a wall and 5, "Riemann", for a far field. The position must be translated
    // with the list of the same type.
    switch (bcType) {
    case 0:
        return {1, 2, 3, 4};
    case 1:
        return {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    default:
        return {};
    }
}

const QStringList &GetDorvaBCSubTypeNames()
{
    // Seventeen entries, indexes 0 to 16, in step with the keywords below; the highest code
    // offered for a far field is 16.
    static const QStringList names = DorvaOptionTexts(
        {"", "Default", "Impermeable", "No Slip (Fully Resolved)", "No Slip (Wall Function)", "Riemann",
         "Riemann-Outlet", "Riemann-Inlet", "Turkel", "Turkel-Outlet", "Turkel-Inlet", "In-Out", "Outlet", "Inlet",
         "Extrap", "Fixed", "Stagnation-Inlet"});
    return names;
}

// Sub-types 0, 1 and 4 have an empty keyword, which a look-up returns as a success. A refused
// value also returns empty text, so only IsOk() tells the two apart.
QStringList GetDorvaBCSubTypeKeywords()
{
    // "Stagnation-Inlet" is written as the solver spells it.
    return DorvaOptionTexts({"", "", "impermeable.wall", "noslip.wall", "", "riemann", "riemann.outlet",
                             "riemann.inlet", "turkel", "turkel.outlet", "turkel.inlet", "inout", "outlet", "inlet",
                             "extrap", "fixed", "Stagnation-Inlet"});
}
