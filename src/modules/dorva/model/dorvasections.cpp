/*
 * Translates a section index into its display name, tree icon and help-text headers. The three
 * functions share nothing but the numbering of DorvaSection_e, so a new section needs an entry in
 * each of them. The icon lookup first registers the library's resources, because some of its paths
 * live there.
 */
#include "modules/dorva/model/dorvasections.h"

#include "modules/dorva/model/dorvaresources.h"

QStringList GetDorvaSectionNames()
{
    // The list is positional: entry 3 must be "Mean-Flow" because DorvaSection_MeanFlow is 3.
    // Reordering it would mislabel sections.
    return {QStringLiteral("Blocks"), QStringLiteral("Boundary Condition"), QStringLiteral("Solve"),
            QStringLiteral("Mean-Flow"), QStringLiteral("Turbulence")};
}

QIcon GetDorvaSectionIcon(int section)
{
    // The solve, mean-flow and turbulence icons are this library's own; the
    // block and boundary icons come with the program's icon bundle.
    InitializeDorvaModelResources();
    switch (section) {
    case DorvaSection_Blocks:
        return QIcon(QStringLiteral(":/Icons/zone.ico"));
    case DorvaSection_BoundaryCondition:
        return QIcon(QStringLiteral(":/Icons/boundary.ico"));
    case DorvaSection_Solve:
        return QIcon(QStringLiteral(":/Icons/solver.png"));
    case DorvaSection_MeanFlow:
        return QIcon(QStringLiteral(":/Icons/flow.png"));
    case DorvaSection_Turbulence:
        return QIcon(QStringLiteral(":/Icons/turbulence.png"));
    default:
        return QIcon();
    }
}

QStringList GetDorvaSectionKeywords(int section)
{
    switch (section) {
    case DorvaSection_Blocks:
        return {QStringLiteral("--uns")};
    case DorvaSection_BoundaryCondition:
        return {QStringLiteral("--bc")};
    case DorvaSection_Solve:
        return {QStringLiteral("--solve")};
    // One section index stands for several systems here, so callers must handle a list of headers
    // and not expect a single one.
    case DorvaSection_MeanFlow:
        return {QStringLiteral("ideal.gas.mf.inviscid"), QStringLiteral("ideal.gas.mf.viscous"),
                QStringLiteral("ideal.gas.mf.tnt"), QStringLiteral("ideal.gas.mf.sst")};
    case DorvaSection_Turbulence:
        return {QStringLiteral("turbulent.kw.tnt"), QStringLiteral("turbulent.kw.sst"),
                QStringLiteral("turbulent.kw.sst.sas")};
    default:
        return {};
    }
}
