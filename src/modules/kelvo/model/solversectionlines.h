#pragma once
// The lines of the solver section of the Kelvo input file, one function per
// sub-section, each writing only its lines (the banners and the order of the
// sub-sections belong to the section writer). Every function reads the
// record and the option tables and changes nothing.

#include <QtGlobal>

class CDataPack;

class CSolver;
class QString;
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
    // "Numerical.TimeMarching": 0 steady, 1 dual time, 2 unsteady.
    qint64 timeMarching = 0;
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

// The writers below that return bool stop with false on a setting they
// cannot write soundly (user text with a line break or control character,
// a component index outside the species list, a preset naming no reaction
// set); *error, when given, then names the setting. Lines written before
// the stop stay in the stream: the caller abandons the export.

// The chemistry component, for the physical model "MCG" only. A Custom
// preset without a reaction file asks the user through the prompt seam
// with simulationRecord (its "IsBatchMode" logs the message instead) and
// gives false.
bool WriteChemistryLines(const CSolver &solver, const SSolverSectionChoices &choices,
                         const CDataPack *simulationRecord, QTextStream &out, QString *error = nullptr);

// Time marching and iterations, backups, restart saving, the convergence
// stop and the saved or loaded wall-distance and chimera directories.
bool WriteStepsLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out,
                     QString *error = nullptr);

// The initial CFL numbers with their growth segments; nothing in an
// unsteady run, which has no CFL sub-section.
void WriteCFLLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out);

// One bounds line per limited flow variable.
void WriteCutoffLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out);

// Reference point, lengths, velocities, pressure and area of the forces.
void WriteReferenceValueLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out);

// Overset connectivity: interpolation, surface cutting, automatic overlap
// minimization, logical interpolation and force overlapping.
void WriteChimeraLines(const CSolver &solver, QTextStream &out);
