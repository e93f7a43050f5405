#pragma once
// CDerivedFlowVariables: builds a simulation's derived flow quantities
// (velocity, pressure, temperature, speed of sound, Mach number, energies,
// enthalpies, pressure coefficient, vortex criteria) as formula, vector and
// gradient-derived variables over its conservative or primitive solution
// variables, and the gas and free-stream constants those formulas name.

#include "core/derivedvariablebuilder.h"

#include <QString>

// Splits a file variable's name "base@source;more" into its trimmed base and
// source. False, outputs untouched, without an at sign; false as well when
// the base or the source is empty.
bool SplitVariableName(const QString &name, QString &base, QString &source);

class CDerivedFlowVariables : public IDerivedVariableBuilder
{
public:
    CDerivedFlowVariables() = default;
    // Removes itself when it is the installed builder.
    ~CDerivedFlowVariables() override;

    CDerivedFlowVariables(const CDerivedFlowVariables &) = delete;
    CDerivedFlowVariables &operator=(const CDerivedFlowVariables &) = delete;

    void CreateConservativeDerivedVariables(ISimulation &simulation, const QString &prefix) override;
    void CreatePrimitiveDerivedVariables(ISimulation &simulation) override;
    void AddConstantVariable(qint64 simulationId, const QString &name, double value,
                             const QString &description) override;
    // A variable of the name that is not gradient-derived is left alone and
    // the clash logged.
    void AddGradientScalarVariable(qint64 simulationId, const QString &prefix, const QString &baseName, int kind,
                                   int location, const IVector3D &velocityIds) override;

private:
    void CreateConservativeAt(ISimulation &simulation, const QString &prefix, int location);
    void CreatePrimitiveAt(ISimulation &simulation, int location);
};
