// The translations of FieldView colour-map codes and function names into the
// program's colormap and variable names.

#include "modules/plot3d/restart/fieldviewrestart.h"

#include <QHash>

namespace
{

// Function-local statics: built once, also when two threads ask first at once.
const QHash<int, QString> &ColormapTable()
{
    // Holds only the codes that have a counterpart here; ColormapName supplies the name for the
    // others. The table lives until the program ends, so the returned reference stays valid.
    static const QHash<int, QString> table{
        {1, QStringLiteral("RGB LINEAR")}, {2, QStringLiteral("GRAY")},    {6, QStringLiteral("ZEBRA")},
        {8, QStringLiteral("NASA1")},      {9, QStringLiteral("NASA2")},   {35, QStringLiteral("HOT")},
        {51, QStringLiteral("Inferno")},   {52, QStringLiteral("Magma")},  {53, QStringLiteral("Plasma")},
        {54, QStringLiteral("Viridis")},
    };
    return table;
}

// Keys in lower case.
const QHash<QString, QString> &FunctionTable()
{
    // A lookup needs the complete key, bracketed suffix included. Names of several words are
    // therefore entered twice, with spaces and with hyphens, and a new one needs both spellings. A
    // key with a capital letter would never be found, because FunctionName lowers the name before
    // it looks.
    static const QHash<QString, QString> table{
        {QStringLiteral("density [plot3d]"), QStringLiteral("R")},
        {QStringLiteral("x momentum [plot3d]"), QStringLiteral("RU")},
        {QStringLiteral("x-momentum [plot3d]"), QStringLiteral("RU")},
        {QStringLiteral("y momentum [plot3d]"), QStringLiteral("RV")},
        {QStringLiteral("y-momentum [plot3d]"), QStringLiteral("RV")},
        {QStringLiteral("z momentum [plot3d]"), QStringLiteral("RW")},
        {QStringLiteral("z-momentum [plot3d]"), QStringLiteral("RW")},
        {QStringLiteral("stagnation energy [plot3d]"), QStringLiteral("RE")},
        {QStringLiteral("stagnation-energy [plot3d]"), QStringLiteral("RE")},
        {QStringLiteral("u velocity [plot3d]"), QStringLiteral("U")},
        {QStringLiteral("u-velocity [plot3d]"), QStringLiteral("U")},
        {QStringLiteral("v velocity [plot3d]"), QStringLiteral("V")},
        {QStringLiteral("v-velocity [plot3d]"), QStringLiteral("V")},
        {QStringLiteral("w velocity [plot3d]"), QStringLiteral("W")},
        {QStringLiteral("w-velocity [plot3d]"), QStringLiteral("W")},
        {QStringLiteral("velocity magnitude [plot3d]"), QStringLiteral("Vmag[Q]")},
        {QStringLiteral("velocity-magnitude [plot3d]"), QStringLiteral("Vmag[Q]")},
        {QStringLiteral("pressure [plot3d]"), QStringLiteral("P[Q]")},
        {QStringLiteral("temperature [plot3d]"), QStringLiteral("T[Q]")},
        {QStringLiteral("mach number [plot3d]"), QStringLiteral("M[Q]")},
        {QStringLiteral("mach-number [plot3d]"), QStringLiteral("M[Q]")},
        {QStringLiteral("speed of sound [plot3d]"), QStringLiteral("C[Q]")},
        {QStringLiteral("speed-of-sound [plot3d]"), QStringLiteral("C[Q]")},
        {QStringLiteral("velocity [plot3d]"), QStringLiteral("Velocity")},
        {QStringLiteral("momentum [plot3d]"), QStringLiteral("Momentum")},
        {QStringLiteral("momentum vectors [plot3d]"), QStringLiteral("Momentum")},
        {QStringLiteral("momentum-vectors [plot3d]"), QStringLiteral("Momentum")},
    };
    return table;
}

} // namespace

// Code 54 gives "Viridis"; a code that is not in the table, such as 3, gives "RGB LINEAR", the
// same as code 1, so the document always gets a colormap name.
QString SFieldViewRestart::ColormapName(int code)
{
    return ColormapTable().value(code, QStringLiteral("RGB LINEAR"));
}

// The lower-case copy serves only the lookup: "Density [PLOT3D]" gives "R", while a name without
// an entry comes back in its original spelling. An unknown function thus stays visible in the
// document instead of turning into some other variable.
QString SFieldViewRestart::FunctionName(const QString &name)
{
    return FunctionTable().value(name.toLower(), name);
}
