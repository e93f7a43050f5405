// The derived flow variables a simulation offers: the operations of the
// simulation document, carried out by the installed builder.

#include "core/derivedvariablebuilder.h"
#include "core/simulation.h"

namespace
{
// Shared by every simulation. While it is null, the forwarding methods below return without doing
// anything. Nothing here deletes the builder, so it must outlive its time as the installed one.
IDerivedVariableBuilder *g_builder = nullptr;

const QString &GasPropertyDescription()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString text = QStringLiteral(
        "Seeded with a standard dry-air gas property because the solver did not report a valid one for this run. "
        "Edit this constant if you know the actual value.");
    return text;
}

const QString &FreeStreamDescription()
{
    static const QString text = QStringLiteral(
        "Seeded with an assumed free-stream reference value because the solver setup did not report a valid one "
        "for this run. Edit this constant if you know the actual value.");
    return text;
}
} // namespace

namespace DerivedVariableBuilder
{
// Swaps the builder and hands back the one it displaces, which is not deleted, so a caller can
// reinstall it later. Passing null switches the forwarding methods off.
IDerivedVariableBuilder *Install(IDerivedVariableBuilder *builder)
{
    IDerivedVariableBuilder *previous = g_builder;
    g_builder = builder;
    return previous;
}

IDerivedVariableBuilder *Get()
{
    return g_builder;
}
} // namespace DerivedVariableBuilder

void ISimulation::CreateConservativeDerivedVariables(const QString &prefix)
{
    if (g_builder)
        g_builder->CreateConservativeDerivedVariables(*this, prefix);
}

void ISimulation::CreatePrimitiveDerivedVariables()
{
    if (g_builder)
        g_builder->CreatePrimitiveDerivedVariables(*this);
}

void ISimulation::SeedGasConstants()
{
    // One flag covers both constants: either gamma and Rgas both carry the note, or both get an
    // empty description.
    const QString description = IsGasPropertySeeded() ? GasPropertyDescription() : QString();
    const qint64 simulationId = GetSimulationId();
    AddConstantVariable(simulationId, QStringLiteral("gamma"), GetGamma(), description);
    AddConstantVariable(simulationId, QStringLiteral("Rgas"), GetGasConstant(), description);
}

void ISimulation::SeedFreeStreamConstants()
{
    // As with the gas constants, a single flag decides the note for pressure, density and velocity
    // together.
    const QString description = IsFreeStreamSeeded() ? FreeStreamDescription() : QString();
    const qint64 simulationId = GetSimulationId();
    AddConstantVariable(simulationId, QStringLiteral("Pinf"), GetFreeStreamPressure(), description);
    AddConstantVariable(simulationId, QStringLiteral("Rhoinf"), GetFreeStreamDensity(), description);
    AddConstantVariable(simulationId, QStringLiteral("Vinf"), GetFreeStreamVelocity(), description);
}

// Passes on the id it is given, whereas AddGradientScalarVariable looks up this simulation's own
// id.
void ISimulation::AddConstantVariable(qint64 simulationId, const QString &name, double value,
                                      const QString &description)
{
    if (g_builder)
        g_builder->AddConstantVariable(simulationId, name, value, description);
}

void ISimulation::AddVortexVariables(const QString &prefix, int location, const IVector3D &velocityIds)
{
    // Gradients are taken at the vertices only.
    if (!HasGradientVariables() || location != 1)
        return;
    // The builder receives each kind number unchanged, so the numbers must match what it expects,
    // and reordering the rows must not renumber them. The row {"Vorticity", 2}, for example,
    // becomes a call with kind 2 and location 1, the only location that gets past the check above.
    static const struct
    {
        const char *baseName;
        int kind;
    } vortexVariables[] = {{"Q-criterion[Q]", 0}, {"Lambda2[Q]", 1},  {"Vorticity", 2},
                           {"VorticityMag[Q]", 3}, {"Helicity[Q]", 4}, {"HelicityNorm[Q]", 5}};
    for (const auto &entry : vortexVariables)
        AddGradientScalarVariable(prefix, QLatin1String(entry.baseName), entry.kind, location, velocityIds);
}

void ISimulation::AddGradientScalarVariable(const QString &prefix, const QString &baseName, int kind, int location,
                                            const IVector3D &velocityIds)
{
    if (g_builder)
        g_builder->AddGradientScalarVariable(GetSimulationId(), prefix, baseName, kind, location, velocityIds);
}
