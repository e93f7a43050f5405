/*
 * Holds the fixed lists behind the numerical-scheme choices: display texts, solver keywords and
 * the order in which values are offered. A stored value is a position in the text and keyword
 * lists, so entries may be added at the end but not moved or removed without changing what saved
 * settings mean. The order lists contain stored values, and code that reads settings also uses
 * them to decide which values are valid and takes their first entry as the fallback. Each list is
 * built on the first call and lives until the program ends, so the returned references stay valid.
 */
#include "modules/kelvo/model/schemetables.h"

// The input writer has its own lower-case words in this same order, so the two lists must be
// changed together.
const QStringList &GetEquationSetNames()
{
    static const QStringList names = {QStringLiteral("Inviscid"), QStringLiteral("Laminar"),
                                      QStringLiteral("Turbulent")};
    return names;
}

const QVector<int> &GetEquationSetOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

// The texts are for display; the writer compares the stored number, so entry 0 must stay the
// explicit method and entry 2 the one with B2.
const QStringList &GetMethodNames()
{
    static const QStringList names = {QStringLiteral("Explicit"), QStringLiteral("Implicit"),
                                      QStringLiteral("Implicit With B2")};
    return names;
}

const QVector<int> &GetMethodOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

// These texts are also what the solver reads, in lower case: entry 3 is written as "-solve scheme
// rk3.tvd".
const QStringList &GetExplicitSchemeNames()
{
    static const QStringList names = {QStringLiteral("EXP"), QStringLiteral("RK3"), QStringLiteral("RK4"),
                                      QStringLiteral("RK3.TVD")};
    return names;
}

const QVector<int> &GetExplicitSchemeOrder()
{
    // Offers 3 before 2, which puts "RK3.TVD" next to "RK3" without changing the stored numbers.
    static const QVector<int> order = {0, 1, 3, 2};
    return order;
}

// Lower-cased into the scheme line as well. The writer knows entry 4, "DDADII", by its number and
// adds the sub-iteration count to it.
const QStringList &GetImplicitSchemeNames()
{
    static const QStringList names = {QStringLiteral("PGS"), QStringLiteral("LGS"), QStringLiteral("ADI"),
                                      QStringLiteral("DDADI"), QStringLiteral("DDADII")};
    return names;
}

const QVector<int> &GetImplicitSchemeOrder()
{
    static const QVector<int> order = {1, 0, 2, 3, 4};
    return order;
}

const QStringList &GetPhysicalModelNames()
{
    static const QStringList names = {QStringLiteral("Ideal Air"), QStringLiteral("MPG"), QStringLiteral("GEOS"),
                                      QStringLiteral("Tait"), QStringLiteral("MCG")};
    return names;
}

// The trailing point belongs to the keyword, so the equation-set word can follow directly: "mcg."
// and "laminar" give "mcg.laminar".
const QStringList &GetPhysicalModelKeywords()
{
    static const QStringList keywords = {QStringLiteral("spg."), QStringLiteral("mp."), QStringLiteral("geos."),
                                         QStringLiteral("tait."), QStringLiteral("mcg.")};
    return keywords;
}

const QVector<int> &GetPhysicalModelOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetTimeMarchingNames()
{
    static const QStringList names = {QStringLiteral("Steady State"), QStringLiteral("Dual Time"),
                                      QStringLiteral("Unsteady")};
    return names;
}

const QVector<int> &GetTimeMarchingOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetTemporalOrderNames()
{
    static const QStringList names = {QStringLiteral("2nd"), QStringLiteral("1st"), QStringLiteral("Blend")};
    return names;
}

const QStringList &GetTemporalOrderKeywords()
{
    // Each suffix brings its own leading point, so the empty entry for value 0 adds nothing to the
    // option it follows.
    static const QStringList keywords = {QString(), QStringLiteral(".1st"), QStringLiteral(".blend")};
    return keywords;
}

const QVector<int> &GetTemporalOrderOrder()
{
    // First order (1) comes first, which makes it the first entry offered although second order
    // has the stored value 0.
    static const QVector<int> order = {1, 0, 2};
    return order;
}

const QStringList &GetSpatialOrderNames()
{
    static const QStringList names = {QStringLiteral("1st"), QStringLiteral("Upwind 2"),
                                      QStringLiteral("Upwind 3 Biased"), QStringLiteral("Default"),
                                      QStringLiteral("MP4"), QStringLiteral("MP5"), QStringLiteral("WENO5")};
    return names;
}

const QStringList &GetSpatialOrderKeywords()
{
    // The empty text at 3 holds the place of "Default". Without it the later keywords would move
    // down and a stored 4 would give "mp5" instead of "mp4".
    static const QStringList keywords = {QStringLiteral("1st"), QStringLiteral("uw2"), QStringLiteral("uw3"),
                                         QString(), QStringLiteral("mp4"), QStringLiteral("mp5"),
                                         QStringLiteral("weno5")};
    return keywords;
}

const QVector<int> &GetSpatialOrderOrder()
{
    // "Default" (3) has to stay last: the solver level removes the last entry, whatever it is, to
    // get the orders it accepts. A new order therefore goes in front of it here, though at the end
    // of the text lists.
    static const QVector<int> order = {0, 1, 2, 4, 5, 6, 3};
    return order;
}

const QVector<qint64> &GetSpatialOrderAccuracy()
{
    // Runs parallel to the names. MP5 (5) and WENO5 (6) both give 5, so the stored value cannot be
    // worked back from the accuracy.
    static const QVector<qint64> accuracy = {1, 2, 3, -1, 4, 5, 5};
    return accuracy;
}

const QStringList &GetSpatialOrderSubTypeNames()
{
    static const QStringList names = {QStringLiteral("Cons"), QStringLiteral("Prim"), QStringLiteral("Char"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetSpatialOrderSubTypeKeywords()
{
    // The sub-type is written after a high order's keyword and a point: order 4 with sub-type 1
    // gives "mp4.prim".
    static const QStringList keywords = {QStringLiteral("cons"), QStringLiteral("prim"), QStringLiteral("char"),
                                         QString()};
    return keywords;
}

const QVector<int> &GetSpatialOrderSubTypeOrder()
{
    // "Char" (2) leads and so is the fallback for a value that is not listed; "Default" (3) is
    // last so that the solver level can cut it off.
    static const QVector<int> order = {2, 0, 1, 3};
    return order;
}

const QStringList &GetLimiterNames()
{
    // Written in lower case, so "Vanalbada.P.All" becomes "vanalbada.p.all". The writer allows a
    // parameter from position 2 on, which relies on "None" and "1st" staying the first two.
    static const QStringList names = {QStringLiteral("None"),        QStringLiteral("1st"),
                                      QStringLiteral("Koren"),       QStringLiteral("Minmod"),
                                      QStringLiteral("Vanalbada"),   QStringLiteral("Vanalbada.P"),
                                      QStringLiteral("Vanalbada.P.All"), QStringLiteral("MLP")};
    return names;
}

const QVector<int> &GetLimiterOrder()
{
    // With 0 in front, a stored value outside the list, such as 9, falls back to "None" and is
    // written as "none".
    static const QVector<int> order = {0, 1, 2, 3, 4, 5, 6, 7};
    return order;
}

const QStringList &GetConvectionFluxNames()
{
    static const QStringList names = {
        QStringLiteral("HLLC.D"),       QStringLiteral("HLLC.R"),      QStringLiteral("AUSM.UP"),
        QStringLiteral("MAPS"),         QStringLiteral("AUSM.JCAM13"), QStringLiteral("LDFSS.01"),
        QStringLiteral("LDFSS.JCAM13"), QStringLiteral("SLAU"),        QStringLiteral("AUFS"),
        QStringLiteral("AUFSR"),        QStringLiteral("AUFSR+"),      QStringLiteral("AUFSR.JCAM13"),
        QStringLiteral("AUSM.DV"),      QStringLiteral("STEGER"),      QStringLiteral("AUSM.PW")};
    return names;
}

const QStringList &GetConvectionFluxKeywords()
{
    // Needed beside the names because lower-casing is not enough here: "HLLC.D" is written as
    // "hllc.davis". The writer knows "maps" by its position, 3, and lets only that entry carry a
    // delta.
    static const QStringList keywords = {
        QStringLiteral("hllc.davis"),   QStringLiteral("hllc.roe"),    QStringLiteral("ausm.up"),
        QStringLiteral("maps"),         QStringLiteral("ausm.jcam13"), QStringLiteral("ldfss.01"),
        QStringLiteral("ldfss.jcam13"), QStringLiteral("slau"),        QStringLiteral("aufs"),
        QStringLiteral("aufsr"),        QStringLiteral("aufsr+"),      QStringLiteral("aufsr+.jcam13"),
        QStringLiteral("ausm.dv"),      QStringLiteral("steger"),      QStringLiteral("ausm.pw")};
    return keywords;
}

const QVector<int> &GetConvectionFluxOrder()
{
    // Holds each value from 0 to 14 once. The AUSM entries 2, 14, 12 and 4 are brought together
    // although their stored numbers lie apart.
    static const QVector<int> order = {0, 1, 2, 14, 12, 4, 3, 5, 6, 7, 8, 9, 10, 11, 13};
    return order;
}

const QStringList &GetConvectionJacobianNames()
{
    static const QStringList names = {QStringLiteral("HLLC"),
                                      QStringLiteral("Vanleer"),
                                      QStringLiteral("Rossow"),
                                      QStringLiteral("Rossow Low Mach [Old]"),
                                      QStringLiteral("MAPS"),
                                      QStringLiteral("Roe"),
                                      QStringLiteral("Steger-Warming"),
                                      QStringLiteral("Rossow Low Mach"),
                                      QStringLiteral("Analytical")};
    return names;
}

const QStringList &GetConvectionJacobianKeywords()
{
    // Must match the names entry by entry, as some differ by more than case: "Steger-Warming" (6)
    // is "steger". Here "maps" is at 4, not at 3 as among the fluxes.
    static const QStringList keywords = {QStringLiteral("hllc"),
                                         QStringLiteral("vanleer"),
                                         QStringLiteral("rossow"),
                                         QStringLiteral("rossow.lowmach.old"),
                                         QStringLiteral("maps"),
                                         QStringLiteral("roe"),
                                         QStringLiteral("steger"),
                                         QStringLiteral("rossow.lowmach"),
                                         QStringLiteral("analytic")};
    return keywords;
}

const QVector<int> &GetConvectionJacobianOrder()
{
    // Puts "Rossow Low Mach" (7) ahead of its "[Old]" form (3); the stored numbers of both stay as
    // they are.
    static const QVector<int> order = {0, 1, 2, 7, 3, 4, 5, 6, 8};
    return order;
}

const QStringList &GetHybridBlendFunctionNames()
{
    static const QStringList names = {QStringLiteral("None"),    QStringLiteral("DES"),    QStringLiteral("DUCROS"),
                                      QStringLiteral("LARSSON"), QStringLiteral("TRAVIN"), QStringLiteral("FSM"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetHybridBlendFunctionKeywords()
{
    // The empty last keyword belongs to "Default" and keeps this list as long as the names.
    static const QStringList keywords = {QStringLiteral("none"),   QStringLiteral("des"),
                                         QStringLiteral("ducros"), QStringLiteral("larsson"),
                                         QStringLiteral("travin"), QStringLiteral("fsm"),
                                         QString()};
    return keywords;
}

const QVector<int> &GetHybridBlendFunctionOrder()
{
    // The values run in plain order, but 6 must remain last because the solver level drops the
    // final entry. A further function would take stored value 7 and stand before 6 here.
    static const QVector<int> order = {0, 1, 2, 3, 4, 5, 6};
    return order;
}

const QStringList &GetHybridCentralOrderKeywords()
{
    // Follows the blend keyword after a point, so function 3 with central order 1 gives
    // "larsson.4th".
    static const QStringList keywords = {QStringLiteral("2nd"), QStringLiteral("4th")};
    return keywords;
}

const QVector<int> &GetHybridCentralOrderOrder()
{
    static const QVector<int> order = {0, 1};
    return order;
}
