#pragma once
// The seam through which a simulation builds its derived flow variables
// (velocity, pressure, temperature, Mach number and the rest) and their
// constants in the variable registry, which lives in the solution layer
// above. The solution library implements it and the application installs it;
// tests install it themselves.

#include "core/geometry.h"

#include <QString>
#include <QtGlobal>

class ISimulation;

class IDerivedVariableBuilder
{
public:
    virtual ~IDerivedVariableBuilder() = default;

    // The formulas over density, momentum and total energy named by the
    // prefix followed by "R", "RU", "RV", "RW" and "RE".
    virtual void CreateConservativeDerivedVariables(ISimulation &simulation, const QString &prefix) = 0;
    // The formulas over the primitive variables the solution files offer
    // under the source "meanflow".
    virtual void CreatePrimitiveDerivedVariables(ISimulation &simulation) = 0;
    // A constant of the simulation compiled from the value, made only when
    // the simulation has no constant of that name.
    virtual void AddConstantVariable(qint64 simulationId, const QString &name, double value,
                                     const QString &description) = 0;
    // One vortex variable over the velocity components (-1 for an absent
    // one), made or refreshed.
    virtual void AddGradientScalarVariable(qint64 simulationId, const QString &prefix, const QString &baseName,
                                           int kind, int location, const IVector3D &velocityIds) = 0;
};

namespace DerivedVariableBuilder
{
// Installs the builder (not owned; null removes it) and returns the previous
// one.
IDerivedVariableBuilder *Install(IDerivedVariableBuilder *builder);
// The installed builder or null; without one a simulation offers no derived
// variables.
IDerivedVariableBuilder *Get();
} // namespace DerivedVariableBuilder
