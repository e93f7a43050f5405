/*
 * Supplies the fixed option lists for the chemistry settings. The lists of one setting share an
 * index: the stored number picks the text in its name list and, where there is one, the word in
 * its keyword list, while the order list holds those same numbers in display sequence. Each list
 * is a function-local static, built on the first call and then handed out by const reference, so
 * callers share one copy and no setup call is needed.
 */
#include "modules/kelvo/model/chemistrytables.h"

const QStringList &GetMCGPresetNames()
{
    // The position is the stored number, so 3 is "Dunn Kang 5sp". A new preset belongs at the end,
    // with its index added to the order list; inserting one earlier would give existing stored
    // numbers another meaning.
    static const QStringList names = {QStringLiteral("Custom"),      QStringLiteral("Park90 5sp"),
                                      QStringLiteral("Park93 5sp"),  QStringLiteral("Dunn Kang 5sp"),
                                      QStringLiteral("Park90 11sp"), QStringLiteral("Park93 11sp"),
                                      QStringLiteral("Cantera [Reactions]"), QStringLiteral("Cantera [Split]")};
    return names;
}

const QVector<int> &GetMCGPresetOrder()
{
    // Moves the two Cantera entries up behind "Custom": the sequence is Custom, Cantera
    // [Reactions], Cantera [Split], then the Park and Dunn Kang sets. Each index from 0 to 7 must
    // appear once, or a preset could not be reached through this list.
    static const QVector<int> order = {0, 6, 7, 1, 2, 3, 4, 5};
    return order;
}

const QStringList &GetChemicalKineticsNames()
{
    static const QStringList names = {QStringLiteral("Equillibrium"), QStringLiteral("Non-Equillibrium"),
                                      QStringLiteral("Frozen")};
    return names;
}

const QStringList &GetChemicalKineticsKeywords()
{
    // Parallel to the names, so stored 1 gives "neq" and the written word "chem.neq".
    static const QStringList keywords = {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("frozen")};
    return keywords;
}

const QVector<int> &GetChemicalKineticsOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetChemicalEquillibriumNames()
{
    static const QStringList names = {QStringLiteral("Arrhenius"), QStringLiteral("Park 90"), QStringLiteral("Gibbs"),
                                      QStringLiteral("Gupta")};
    return names;
}

const QStringList &GetChemicalEquillibriumKeywords()
{
    // Keywords cannot be derived from the names: index 2 is shown as "Gibbs" but written as
    // "analytic", and "Park 90" loses its space. Change both lists together.
    static const QStringList keywords = {QStringLiteral("arrhenius"), QStringLiteral("park90"),
                                         QStringLiteral("analytic"), QStringLiteral("gupta")};
    return keywords;
}

const QVector<int> &GetChemicalEquillibriumOrder()
{
    static const QVector<int> order = {0, 1, 2, 3};
    return order;
}

const QStringList &GetThermalRelaxationNames()
{
    static const QStringList names = {QStringLiteral("Equillibrium"), QStringLiteral("Non-Equillibrium")};
    return names;
}

const QStringList &GetThermalRelaxationKeywords()
{
    // The same words as the first two kinetics keywords; only the prefix tells "thrm.neq" from
    // "chem.neq".
    static const QStringList keywords = {QStringLiteral("eq"), QStringLiteral("neq")};
    return keywords;
}

const QVector<int> &GetThermalRelaxationOrder()
{
    static const QVector<int> order = {0, 1};
    return order;
}

const QStringList &GetThermodynamicalPropertiesNames()
{
    static const QStringList names = {QStringLiteral("NASA"), QStringLiteral("Cantera")};
    return names;
}

const QVector<int> &GetThermodynamicalPropertiesOrder()
{
    static const QVector<int> order = {0, 1};
    return order;
}

const QStringList &GetTransportModelNames()
{
    static const QStringList names = {QStringLiteral("Sutherland"), QStringLiteral("Wilke"),
                                      QStringLiteral("Cantera"), QStringLiteral("Gupta")};
    return names;
}

const QStringList &GetTransportModelKeywords()
{
    static const QStringList keywords = {QStringLiteral("sutherland"), QStringLiteral("wilke"),
                                         QStringLiteral("cantera"), QStringLiteral("gupta")};
    return keywords;
}

const QVector<int> &GetTransportModelOrder()
{
    // Holds indices, not ranks: the sequence reads Wilke, Sutherland, Cantera, Gupta, while stored
    // 0 still means "Sutherland".
    static const QVector<int> order = {1, 0, 2, 3};
    return order;
}

const QStringList &GetViscousModelNames()
{
    static const QStringList names = {QStringLiteral("NASA"), QStringLiteral("Blottner"),
                                      QStringLiteral("Collision")};
    return names;
}

const QStringList &GetViscousModelKeywords()
{
    static const QStringList keywords = {QStringLiteral("nasa"), QStringLiteral("blottner"),
                                         QStringLiteral("collision")};
    return keywords;
}

const QVector<int> &GetViscousModelOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetMassDiffusionNames()
{
    static const QStringList names = {QStringLiteral("Lewis Number"), QStringLiteral("Schmidt Number"),
                                      QStringLiteral("Cantera"), QStringLiteral("Default")};
    return names;
}

const QStringList &GetMassDiffusionKeywords()
{
    // The empty last entry keeps this list as long as the names, so index 3 stays inside the table
    // and yields no keyword.
    static const QStringList keywords = {QStringLiteral("massdiff.lewis"), QStringLiteral("massdiff.schmidt"),
                                         QStringLiteral("massdiff.cantera"), QString()};
    return keywords;
}

const QStringList &GetMassDiffusionValueKeywords()
{
    // Indexed by the same choice as the keywords: 0 gives "Le.num" and 1 gives "Sc.num". The two
    // empty entries stand for choices that take no number.
    static const QStringList keywords = {QStringLiteral("Le.num"), QStringLiteral("Sc.num"), QString(), QString()};
    return keywords;
}

const QVector<int> &GetMassDiffusionOrder()
{
    // Puts index 3, "Default", ahead of Lewis, Schmidt and Cantera without renumbering them.
    static const QVector<int> order = {3, 0, 1, 2};
    return order;
}

const QStringList &GetNeqLimiterNames()
{
    // With no keyword list, these texts are also the source of the written words: "Vanalbada"
    // becomes "vanalbada" and "MLP" becomes "mlp". Rewording an entry therefore changes the output
    // too.
    static const QStringList names = {QStringLiteral("None"),   QStringLiteral("1st"),       QStringLiteral("Koren"),
                                      QStringLiteral("Minmod"), QStringLiteral("Vanalbada"), QStringLiteral("MLP")};
    return names;
}

const QVector<int> &GetNeqLimiterOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4, 5};
    return order;
}

const QStringList &GetNeqSchemeNames()
{
    static const QStringList names = {QStringLiteral("Mean Flow"), QStringLiteral("PGS"),   QStringLiteral("LGS"),
                                      QStringLiteral("RK4"),       QStringLiteral("DDADI"), QStringLiteral("DDADII"),
                                      QStringLiteral("Explicit")};
    return names;
}

const QVector<int> &GetNeqSchemeOrder()
{
    // Reads Mean Flow, Explicit, RK4, PGS, LGS, DDADI, DDADII. "Explicit" keeps the last index, 6,
    // but is listed second.
    static const QVector<int> order = {0, 6, 3, 1, 2, 4, 5};
    return order;
}
