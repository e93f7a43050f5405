#pragma once
// The five sections of a Dorva input file that logs, plot outputs and
// tables can be attached to. The section is the first component of a scope
// info; each section gathers the headers of the solver's help text that
// describe it (the mean-flow and turbulence sections one header per
// system).

#include <QIcon>
#include <QStringList>

enum DorvaSection_e : int
{
    DorvaSection_Blocks = 0,
    DorvaSection_BoundaryCondition = 1,
    DorvaSection_Solve = 2,
    DorvaSection_MeanFlow = 3,
    DorvaSection_Turbulence = 4,
    DorvaSection_Count = 5
};

// "Blocks", "Boundary Condition", "Solve", "Mean-Flow", "Turbulence".
QStringList GetDorvaSectionNames();
// The section's tree icon; an empty icon for an index outside 0 to 4.
QIcon GetDorvaSectionIcon(int section);
// The help-text headers that belong to the section; empty outside 0 to 4.
QStringList GetDorvaSectionKeywords(int section);
