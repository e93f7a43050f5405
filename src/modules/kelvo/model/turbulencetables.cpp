/*
 * Holds the option tables for the turbulence settings. The stored number of an option is its index
 * in the name list and, where there is one, in the keyword list, while the order list gives the
 * sequence in which options are offered. The solver's getters and line writers use the first entry
 * of an order as default or fallback, so its position matters. Tables are built on first use and
 * returned by reference, except the hybrid order, which depends on the turbulence model. New
 * options belong at the end of the name and keyword lists, because inserting one would shift the
 * meaning of stored numbers.
 */
#include "modules/kelvo/model/turbulencetables.h"

namespace
{
// Both numbers are positions in the model name list and must follow it if that list ever changes.
constexpr qint64 TntTurbulenceModel = 0;
constexpr qint64 SstTurbulenceModel = 2;
} // namespace

const QStringList &GetTurbModelNames()
{
    // U+0194 as an escape: the source's encoding does not decide the text.
    static const QStringList names = {QStringLiteral("TNT"), QStringLiteral("SST \u0194RT"), QStringLiteral("SST"),
                                      QStringLiteral("SA"),  QStringLiteral("RSM"),          QStringLiteral("EARSM")};
    return names;
}

const QStringList &GetTurbModelKeywords()
{
    static const QStringList keywords = {QStringLiteral("tnt"), QStringLiteral("sst.gammaRt"), QStringLiteral("sst"),
                                         QStringLiteral("sa"),  QStringLiteral("rsm"),         QStringLiteral("earsm")};
    return keywords;
}

const QVector<int> &GetTurbModelOrder()
{
    // Plain SST, 2, is offered before its variant, 1, without renumbering either. The leading 0
    // makes TNT both the default and the fallback for an unlisted number.
    static const QVector<int> order = {0, 2, 1, 3, 4, 5};
    return order;
}

const QStringList &GetHybridModelNames()
{
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("XLES"), QStringLiteral("DDES"),
                                      QStringLiteral("IDDES"), QStringLiteral("PANS")};
    return names;
}

const QStringList &GetHybridModelKeywords()
{
    // "None" has an empty keyword, from which TurbulenceModelLine sees that no dot and no hybrid
    // word are to be added.
    static const QStringList keywords = {QString(), QStringLiteral("xles"), QStringLiteral("ddes"),
                                         QStringLiteral("iddes"), QStringLiteral("pans")};
    return keywords;
}

// Returned by value because the list depends on the argument. 0 comes first in all three lists, so
// a hybrid model that does not fit the turbulence model falls back to "None".
QVector<int> GetHybridModelOrder(qint64 turbulenceModel)
{
    if (turbulenceModel == TntTurbulenceModel)
        return {0, 1};
    // Only SST offers PANS, 4, and the fk settings of the model line rely on that pairing.
    if (turbulenceModel == SstTurbulenceModel)
        return {0, 2, 3, 4};
    return {0};
}

const QStringList &GetTurbOrderNames()
{
    static const QStringList names = {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("MP4"),
                                      QStringLiteral("MP5"), QStringLiteral("WENO5")};
    return names;
}

const QStringList &GetTurbOrderKeywords()
{
    // The dots are part of the keywords because these are glued straight to the model word; the
    // first order adds nothing. TNT with 1 gives "tnt.2nd".
    static const QStringList keywords = {QString(), QStringLiteral(".2nd"), QStringLiteral(".mp4"),
                                         QStringLiteral(".mp5"), QStringLiteral(".weno5")};
    return keywords;
}

const QVector<int> &GetTurbOrderOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetTurbSchemeNames()
{
    // These names also reach the input file, in lower case, for every scheme but 0. Rewording one
    // for display would change the keyword the solver reads.
    static const QStringList names = {QStringLiteral("Mean Flow"), QStringLiteral("PGS"), QStringLiteral("LGS"),
                                      QStringLiteral("DDADI"), QStringLiteral("DDADII")};
    return names;
}

const QVector<int> &GetTurbSchemeOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetTurbLimiterNames()
{
    // As with the schemes, the lower-case name is what the limiter line carries, so these texts
    // are more than labels.
    static const QStringList names = {QStringLiteral("Mean Flow"), QStringLiteral("1st"),  QStringLiteral("Koren"),
                                      QStringLiteral("Vanalbada"), QStringLiteral("None"), QStringLiteral("MLP")};
    return names;
}

const QVector<int> &GetTurbLimiterOrder()
{
    // MLP, 5, is placed ahead of "None", 4, while both keep their stored numbers. The first entry,
    // 0, is the default for an unset limiter.
    static const QVector<int> order = {0, 1, 2, 3, 5, 4};
    return order;
}

const QStringList &GetTurbConvectionJacobianNames()
{
    static const QStringList names = {QStringLiteral("2021"), QStringLiteral("Default")};
    return names;
}

const QStringList &GetTurbConvectionJacobianKeywords()
{
    // The empty text at 1 stands for the solver's default, for which no convjacs line is written.
    static const QStringList keywords = {QStringLiteral("2021"), QString()};
    return keywords;
}

const QVector<int> &GetTurbConvectionJacobianOrder()
{
    // "Default" is offered first although its number is 1, so anything that takes the first entry
    // gets the default and not the 2021 variant.
    static const QVector<int> order = {1, 0};
    return order;
}

const QStringList &GetRealizeRSMNames()
{
    // WriteTurbulenceLines tests these positions as plain numbers, 0 for the omin line and 1 for
    // the simple one, so the first two must not be swapped.
    static const QStringList names = {QStringLiteral("OMIN"), QStringLiteral("Simple"), QStringLiteral("Eig")};
    return names;
}

const QVector<int> &GetRealizeRSMOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetSGSLengthNames()
{
    static const QStringList names = {QStringLiteral("Max"),   QStringLiteral("Volume"), QStringLiteral("LSQ"),
                                      QStringLiteral("Omega"), QStringLiteral("SLA"),    QStringLiteral("Default")};
    return names;
}

const QStringList &GetSGSLengthKeywords()
{
    static const QStringList keywords = {QStringLiteral("sg.delta.max"),   QStringLiteral("sg.delta.volume"),
                                         QStringLiteral("sg.delta.lsq"),   QStringLiteral("sg.delta.omega"),
                                         QStringLiteral("sg.delta.sla"),   QString()};
    return keywords;
}

const QVector<int> &GetSGSLengthOrder()
{
    // 5, "Default", must stay last: the model line removes the last entry to get the lengths it
    // can name. 4 in front makes SLA the fallback, although an unset length reads as 1, "Volume".
    static const QVector<int> order = {4, 2, 3, 0, 1, 5};
    return order;
}

const QStringList &GetFkMethodNames()
{
    static const QStringList names = {QStringLiteral("Const"), QStringLiteral("G & H"), QStringLiteral("F & Y"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetFkMethodKeywords()
{
    // The empty keyword of "Default" suppresses both the fk word and its value in the model line.
    static const QStringList keywords = {QStringLiteral("fk.const"), QStringLiteral("fk.gah"),
                                         QStringLiteral("fk.fay"), QString()};
    return keywords;
}

const QVector<int> &GetFkMethodOrder()
{
    static const QVector<int> order = {0, 1, 2, 3};
    return order;
}

const QStringList &GetGISShieldNames()
{
    // 0, "None", is tested by number in WriteHybridShieldLine and switches the shield line off, so
    // it has to keep the first position.
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Upwind-Central"),
                                      QStringLiteral("RANS-LES"), QStringLiteral("All"), QStringLiteral("Default")};
    return names;
}

const QStringList &GetGISShieldKeywords()
{
    static const QStringList keywords = {QString(), QStringLiteral("central.upwind"),
                                         QStringLiteral("subgrid.scale.filter"), QString(), QString()};
    return keywords;
}

const QVector<int> &GetGISShieldOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetGridLengthScaleNames()
{
    static const QStringList names = {QStringLiteral("Volume"), QStringLiteral("Face Surface"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetGridLengthScaleKeywords()
{
    // "Default" at 2 has no keyword, so a reader has to test for the empty text before it builds a
    // line from the entry.
    static const QStringList keywords = {QStringLiteral("gl.delta.volume"), QStringLiteral("gl.delta.max"),
                                         QString()};
    return keywords;
}

const QVector<int> &GetGridLengthScaleOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetZonalTurbulenceNames()
{
    static const QStringList names = {QStringLiteral("Inviscid"), QStringLiteral("No Source"),
                                      QStringLiteral("Baldwin-Lomax"), QStringLiteral("Default")};
    return names;
}

const QStringList &GetZonalTurbulenceKeywords()
{
    // The keywords follow the positions of the names, with an empty text for "Default" at 3: a
    // zone left at that choice has no word to write.
    static const QStringList keywords = {QStringLiteral("inviscid"), QStringLiteral("no.source"),
                                         QStringLiteral("baldwin.lomax"), QString()};
    return keywords;
}

const QVector<int> &GetZonalTurbulenceOrder()
{
    // The order matches the numbering, so "Default" is offered last and the first entry is
    // "Inviscid". A reader that wants "Default" for an unset zone has to ask for 3 and not for the
    // first entry.
    static const QVector<int> order = {0, 1, 2, 3};
    return order;
}
