/*
 * Holds the fixed texts, keywords and offered values of the Fenro settings. A stored number
 * selects by position, so display list and keyword list of a setting must keep the same order, and
 * reordering either changes the meaning of existing records.
 */
#include "modules/fenro/model/fenrooptiontables.h"

const QStringList &GetFenroBCTypeNames()
{
    static const QStringList names{QStringLiteral("Wall"), QStringLiteral("Axis"), QStringLiteral("Symmetry"),
                                   QStringLiteral("2D"), QString()};
    return names;
}

QString GetFenroBCTypeText(qint64 type)
{
    // The range is tested on the 64-bit value before it is narrowed to int, so a huge number
    // cannot wrap round to a valid position.
    const QStringList &names = GetFenroBCTypeNames();
    return type >= 0 && type < names.size() ? names.at(int(type)) : QString();
}

QStringList GetFenroBCTypeKeywords()
{
    return {QStringLiteral("solid.wall"), QStringLiteral("axis"), QStringLiteral("symmetry"), QStringLiteral("2d")};
}

const QStringList &GetFenroThermalBCNames()
{
    // The empty first entry keeps the texts level with the enum, where Temperature is 1.
    static const QStringList names{QString(),
                                   QStringLiteral("Temperature"),
                                   QStringLiteral("Heat Flux"),
                                   QStringLiteral("Convection"),
                                   QStringLiteral("Robin"),
                                   QStringLiteral("Radiation")};
    return names;
}

QVector<int> GetFenroThermalBCValues(int bcType)
{
    if (bcType != 0)
        return {};
    return {FenroBCSubType_Temperature, FenroBCSubType_HeatFlux, FenroBCSubType_Convection, FenroBCSubType_Robin,
            FenroBCSubType_Radiation};
}

QStringList GetFenroEosNames()
{
    return {QStringLiteral("Ablation")};
}

QStringList GetFenroEosKeywords()
{
    return {QStringLiteral("eos.ablation")};
}

QVector<int> GetFenroEosValues()
{
    return {0};
}

QStringList GetFenroOutputTypeNames()
{
    return {QStringLiteral("CGNS"), QStringLiteral("VORNA")};
}

QStringList GetFenroOutputTypeKeywords()
{
    return {QStringLiteral("cgns"), QStringLiteral("vorna")};
}

QStringList GetFenroMethodNames()
{
    return {QStringLiteral("Implicit (Krylov)"), QStringLiteral("Explicit")};
}

QStringList GetFenroMethodSuffixes()
{
    // Each suffix brings its own dot, since the writer appends it directly to "implicit" or
    // "explicit".
    return {QStringLiteral(".petsc"), QStringLiteral(".euler")};
}

QStringList GetFenroTimeMarchingNames(bool unsteadyOnly)
{
    if (unsteadyOnly)
        return {QStringLiteral("Unsteady")};
    return {QStringLiteral("Steady State"), QStringLiteral("Unsteady")};
}

QVector<int> GetFenroTimeMarchingValues(bool unsteadyOnly)
{
    // Must branch as the name list does. With unsteadyOnly the single entry at position 0 stands
    // for value 1, so a position has to be translated through this list and not stored itself.
    if (unsteadyOnly)
        return {1};
    return {0, 1};
}
