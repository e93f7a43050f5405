#pragma once
// The lines of the solver section of the Kelvo input file, one function per
// sub-section, each writing only its lines (the banners and the order of the
// sub-sections belong to the section writer). Every function reads the
// record and the option tables and changes nothing.

#include <QtGlobal>

class CSolver;
class QTextStream;

// The choices that steer several sub-sections, read once per section so
// that every sub-section sees the same values with the same defaults.
struct SSolverSectionChoices
{
    // "Numerical.EquationSet": 0 inviscid, 1 laminar, 2 turbulent.
    qint64 equationSet = 2;
    // "Numerical.PhysicalModel": 0 ideal air ... 4 the chemistry component.
    qint64 physicalModel = 0;
    // "Numerical.SpatialOrder" as the solver level offers it.
    qint64 spatialOrder = 2;
};

SSolverSectionChoices ReadSolverSectionChoices(const CSolver &solver);

// Tolerances, boundary detection with the wall function, load threads.
void WriteExecutionLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out);

// The free stream: speed and direction, gas, pressure and temperature
// (entered or from the standard atmosphere), the Pexal fractions.
void WriteFlowConditionLines(const CSolver &solver, QTextStream &out);

// Equation set to the directions left out of the time step.
void WriteNumericalSchemeLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out);

// The turbulence model line and what follows it; the section writer calls
// it for the turbulent equation set only.
void WriteTurbulenceLines(const CSolver &solver, QTextStream &out);
