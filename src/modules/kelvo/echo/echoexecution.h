#pragma once
// The readers of the echo's Execution section that bring a run's solver
// settings back, in the order CKelvoSimulation::ReadExecutionSection calls
// them. A section without a reader passes. Tests install recording readers
// in their place.

#include <QString>

#include <functional>

class CKelvoSimulation;

enum class EExecutionSection
{
    EquationSet,
    Scheme,
    Tricks,
    ChimeraSettings,
    MultiComponentGas,
    Multigrid,
    ReferenceValues,
    FarField,
    StepsAndCFL,
    Outputs,
    LogOutputs,
    ChimeraCutRules,
    FilesAndFolders,
    Count
};

// False ends the driver: the later sections and the thread-load line are
// not read.
using ExecutionSectionReader = std::function<bool(CKelvoSimulation &)>;

namespace ExecutionSectionReaders
{
// The title that starts the section in the echo.
QString Title(EExecutionSection section);
// Installs the reader of a section in place of the built-in one and returns
// the one it replaces (an empty function for the built-in or none).
ExecutionSectionReader Install(EExecutionSection section, ExecutionSectionReader reader);
// The section's reader: the installed one, else the built-in one; true
// without either.
bool Run(EExecutionSection section, CKelvoSimulation &simulation);
} // namespace ExecutionSectionReaders
