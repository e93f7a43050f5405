/*
 * Turns a section number into its input-file name, display label and icon, and serves the keyword
 * and description lists from one shared catalogue object. LoadFenroHelpCatalogue fills that object
 * from the help text, and the four list getters only forward to it. The loader takes its headers
 * from GetFenroHelpSectionNames, so a section's name there is also what ties it to its lists.
 */
#include "modules/fenro/model/fenrohelpcatalogue.h"

#include "modules/dorva/model/dorvaresources.h"
#include "modules/fenro/model/fenroresources.h"
#include "modules/solverfiles/model/sectionedhelpfile.h"

namespace
{

// Built on first call with one place per section. The loader and the getters must go through this
// function to share the same object, and the getters hand out references into it.
CSectionedHelpCatalogue &FenroHelpCatalogue()
{
    static CSectionedHelpCatalogue catalogue(FenroHelpSection_Count);
    return catalogue;
}

} // namespace

QStringList GetFenroHelpSectionNames(int section)
{
    switch (section) {
    case FenroHelpSection_Blocks:
        return {QStringLiteral("--uns")};
    case FenroHelpSection_BoundaryCondition:
        return {QStringLiteral("--bc")};
    case FenroHelpSection_Solve:
        return {QStringLiteral("--solve")};
    case FenroHelpSection_EnergyEq:
        return {QStringLiteral("ablation.energy.eq")};
    case FenroHelpSection_Gas:
        return {QStringLiteral("ablation.gas")};
    case FenroHelpSection_Decomposition:
        return {QStringLiteral("ablation.decomposition")};
    case FenroHelpSection_GridMovement:
        return {QStringLiteral("ablation.grid.movement")};
    default:
        return {};
    }
}

QStringList GetFenroHelpSectionDisplayNames()
{
    // The position in this list is the section number, so the order has to follow the enum.
    return {QStringLiteral("Blocks"),
            QStringLiteral("Boundary Condition"),
            QStringLiteral("Solve"),
            QStringLiteral("Ablation Energy Eq"),
            QStringLiteral("Ablation Gas"),
            QStringLiteral("Ablation Decomposition"),
            QStringLiteral("Ablation Grid Movement")};
}

QIcon GetFenroHelpSectionIcon(int section)
{
    // The solve and flow icons come with the Dorva model, the block and
    // boundary icons with the program's icon bundle.
    InitializeDorvaModelResources();
    switch (section) {
    case FenroHelpSection_Blocks:
        return QIcon(QStringLiteral(":/Icons/zone.ico"));
    case FenroHelpSection_BoundaryCondition:
        return QIcon(QStringLiteral(":/Icons/boundary.ico"));
    case FenroHelpSection_Solve:
        return QIcon(QStringLiteral(":/Icons/solver.png"));
    case FenroHelpSection_EnergyEq:
    case FenroHelpSection_Gas:
    case FenroHelpSection_Decomposition:
    case FenroHelpSection_GridMovement:
        return QIcon(QStringLiteral(":/Icons/flow.png"));
    default:
        return QIcon();
    }
}

const QStringList &GetFenroPlotKeywords(int section)
{
    return FenroHelpCatalogue().PlotNames(section);
}

const QStringList &GetFenroPlotDescriptions(int section)
{
    return FenroHelpCatalogue().PlotDescriptions(section);
}

const QStringList &GetFenroLogKeywords(int section)
{
    return FenroHelpCatalogue().LogNames(section);
}

const QStringList &GetFenroLogDescriptions(int section)
{
    return FenroHelpCatalogue().LogDescriptions(section);
}

// The headers are appended in section order, so a header's index is its section number: index 3
// holds "ablation.energy.eq", the name of FenroHelpSection_EnergyEq.
void LoadFenroHelpCatalogue()
{
    InitializeFenroModelResources();
    QVector<QStringList> headers;
    for (int section = 0; section < FenroHelpSection_Count; ++section)
        headers.append(GetFenroHelpSectionNames(section));
    FenroHelpCatalogue().Load(FenroResourcePaths::HelpCatalogue(), headers);
}
