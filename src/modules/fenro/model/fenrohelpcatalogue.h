#pragma once
// The seven sections of a Fenro input file that outputs, tables and logs can
// request parameters in, and the catalogue of those parameters that the
// solver's help text lists: per section a plot and a log list of keywords,
// each with a parallel list of one-line descriptions. A section is the first
// component of a scope; 7 (FenroHelpSection_None) names none.
//
// The catalogue lists are empty until LoadFenroHelpCatalogue fills them,
// once, when the Fenro module sets up, before any reader of them runs; they
// do not change afterwards.

#include <QIcon>
#include <QStringList>

enum FenroHelpSection_e : int
{
    FenroHelpSection_Blocks = 0,
    FenroHelpSection_BoundaryCondition = 1,
    FenroHelpSection_Solve = 2,
    FenroHelpSection_EnergyEq = 3,
    FenroHelpSection_Gas = 4,
    FenroHelpSection_Decomposition = 5,
    FenroHelpSection_GridMovement = 6,
    FenroHelpSection_Count = 7,
    FenroHelpSection_None = FenroHelpSection_Count
};

// The section's name in the help text and the input file ("--uns", "--bc",
// "--solve", "ablation.energy.eq", "ablation.gas", "ablation.decomposition",
// "ablation.grid.movement") as a one-element list; empty outside 0 to 6.
QStringList GetFenroHelpSectionNames(int section);
// "Blocks", "Boundary Condition", "Solve", "Ablation Energy Eq", "Ablation
// Gas", "Ablation Decomposition", "Ablation Grid Movement".
QStringList GetFenroHelpSectionDisplayNames();
// The section's tree icon; an empty icon outside 0 to 6.
QIcon GetFenroHelpSectionIcon(int section);

// The catalogue list of section 0 to 6; any other section gives an empty
// list.
const QStringList &GetFenroPlotKeywords(int section);
const QStringList &GetFenroPlotDescriptions(int section);
const QStringList &GetFenroLogKeywords(int section);
const QStringList &GetFenroLogDescriptions(int section);

// Adds the "-plot" and "-log" parameters of the help text to the lists of
// their sections; a keyword already listed keeps its place and description,
// so a second load changes nothing. A help text that cannot be opened
// leaves the lists as they are, silently: the requests then offer no
// parameters.
void LoadFenroHelpCatalogue();
