/*
 * Holds the one list of setting names, types and defaults that the solver record is read with. Two
 * tables, one for scalar keys and one for entry patterns, are each built on first use and then
 * shared by reference. The default lookup joins them into a hash on its own first use, so a key
 * added to either table is found by the lookup with no further change.
 */
#include "modules/fenro/model/fenrosolverkeys.h"

#include <QHash>

const QVector<SSolverKey> &GetFenroSolverKeys()
{
    using SolverKeys::kNotSetDouble;
    using SolverKeys::kNotSetInt;
    // A setter given the default removes the key, so a record does not show that 288.0 was chosen
    // for "Flow.Temperature". Changing a default here therefore changes what records without the
    // key read. The kNotSet markers stand for settings with no usable default. The type must fit
    // the reader: the MaxIter keys are doubles because the solver reads them with ReadDouble.
    static const QVector<SSolverKey> keys{
        SolverKeys::Int("#SimulationId", -1),
        SolverKeys::Int("Physical.SimulationType", 0),
        SolverKeys::Int("Physical.EOS", 0),
        SolverKeys::Bool("Physical.SurfaceRecession", true),
        SolverKeys::Double("Flow.Temperature", 288.0),
        SolverKeys::Double("Flow.Pressure", 101325.0),
        SolverKeys::Bool("Flow.UseISA", false),
        SolverKeys::Int("Flow.ISA", 0),
        SolverKeys::Double("Flow.Height", 0.0),
        SolverKeys::Double("Flow.R", kNotSetDouble),
        SolverKeys::Double("Flow.Gamma", kNotSetDouble),
        SolverKeys::Double("Flow.Velocity", 0.0),
        SolverKeys::Double("Flow.Mach", 0.4),
        SolverKeys::Int("HeatTransfer.Kappa", kNotSetInt),
        SolverKeys::Int("HeatTransfer.Rcp", kNotSetInt),
        SolverKeys::Int("HeatTransfer.VolSource", kNotSetInt),
        SolverKeys::Int("Numerical.Method", 0),
        SolverKeys::Int("Numerical.TimeMarching", 0),
        SolverKeys::Double("Numerical.Relaxation", kNotSetDouble),
        SolverKeys::String("Numerical.Ablation_decomposition.KspTyp"),
        SolverKeys::String("Numerical.Ablation_decomposition.PcType"),
        SolverKeys::Double("Numerical.Ablation_decomposition.Rtol", kNotSetDouble),
        SolverKeys::Double("Numerical.Ablation_decomposition.MaxIter", kNotSetDouble),
        SolverKeys::String("Numerical.Ablation_energy_eq.KspTyp"),
        SolverKeys::String("Numerical.Ablation_energy_eq.PcType"),
        SolverKeys::Double("Numerical.Ablation_energy_eq.Rtol", kNotSetDouble),
        SolverKeys::Double("Numerical.Ablation_energy_eq.MaxIter", kNotSetDouble),
        SolverKeys::String("Numerical.Ablation_gas_typeI.KspTyp"),
        SolverKeys::String("Numerical.Ablation_gas_typeI.PcType"),
        SolverKeys::Double("Numerical.Ablation_gas_typeI.Rtol", kNotSetDouble),
        SolverKeys::Double("Numerical.Ablation_gas_typeI.MaxIter", kNotSetDouble),
        SolverKeys::String("Numerical.Ablation_grid_movement.KspTyp"),
        SolverKeys::String("Numerical.Ablation_grid_movement.PcType"),
        SolverKeys::Double("Numerical.Ablation_grid_movement.Rtol", kNotSetDouble),
        SolverKeys::Double("Numerical.Ablation_grid_movement.MaxIter", kNotSetDouble),
        SolverKeys::Int("Steps.IterationCount", 1000),
        SolverKeys::Double("Steps.TimeStep", 0.1),
        SolverKeys::Int("Steps.StepCount", 1000),
        SolverKeys::Int("Steps.SaveCheckPointEvery", 200),
        SolverKeys::String("Steps.SaveDirectory"),
        SolverKeys::Double("Steps.ResConverge", 6.0),
        SolverKeys::Bool("Steps.UseResConverge", false),
        SolverKeys::Double("Ref.Velocity", kNotSetDouble),
        SolverKeys::Double("Ref.Length", kNotSetDouble),
        SolverKeys::Double("Ref.Area", kNotSetDouble),
        SolverKeys::NotSetVector("Ref.MomentLength"),
        SolverKeys::NotSetVector("Ref.MomentPoint"),
    };
    return keys;
}

const QVector<SSolverKey> &GetFenroEntryKeys()
{
    using SolverKeys::kNotSetDouble;
    // The "%1" is part of the listed key and is never filled in here. The point coordinates
    // default to 0.0, which is also a real position, so the Exist flags are needed to tell a point
    // that was given from one that was not.
    static const QVector<SSolverKey> keys{
        SolverKeys::String("Material.%1.Name"),
        SolverKeys::String("Material.%1.BTable"),
        SolverKeys::String("Material.%1.VirginTable"),
        SolverKeys::String("Material.%1.CharTable"),
        SolverKeys::String("Material.%1.GasTable"),
        SolverKeys::Double("Material.%1.PermV", kNotSetDouble),
        SolverKeys::Double("Material.%1.PermC", kNotSetDouble),
        SolverKeys::Double("Material.%1.Porosity", kNotSetDouble),
        SolverKeys::String("Output.%1.Name", "NONAME"),
        SolverKeys::Int("Output.%1.WriteInterval", 200),
        SolverKeys::Int("Output.%1.PositionStamp", 1),
        SolverKeys::Int("Output.%1.Type", 0),
        SolverKeys::String("Log.%1.Name", "NONAME"),
        SolverKeys::Int("Log.%1.WriteInterval", 0),
        SolverKeys::Bool("Log.%1.WriteToScreen", false),
        SolverKeys::String("Table.%1.Name", "NONAME"),
        SolverKeys::Int("Table.%1.WriteInterval", 200),
        SolverKeys::Int("Table.%1.PositionStamp", 1),
        SolverKeys::Int("Table.%1.Shape", 0),
        SolverKeys::Int("Table.%1.Type", 0),
        SolverKeys::String("Table.%1.BCName"),
        SolverKeys::Bool("Table.%1.ExistStartingPointX", false),
        SolverKeys::Bool("Table.%1.ExistStartingPointY", false),
        SolverKeys::Bool("Table.%1.ExistStartingPointZ", false),
        SolverKeys::Double("Table.%1.StartingPointX", 0.0),
        SolverKeys::Double("Table.%1.StartingPointY", 0.0),
        SolverKeys::Double("Table.%1.StartingPointZ", 0.0),
        SolverKeys::Bool("Table.%1.ExistEndPointX", false),
        SolverKeys::Bool("Table.%1.ExistEndPointY", false),
        SolverKeys::Bool("Table.%1.ExistEndPointZ", false),
        SolverKeys::Double("Table.%1.EndPointX", 0.0),
        SolverKeys::Double("Table.%1.EndPointY", 0.0),
        SolverKeys::Double("Table.%1.EndPointZ", 0.0),
    };
    return keys;
}

// Matches the text exactly: "Log.%1.Name" gives "NONAME", while "Log.4.Name" is not found. Callers
// that hold a real id must ask with the pattern.
QVariant GetFenroSolverDefault(const QString &key)
{
    // Keys must be unique across both tables, since the hash keeps one default for each.
    static const QHash<QString, QVariant> defaults =
        SolverKeys::DefaultsByKey(GetFenroSolverKeys() + GetFenroEntryKeys());
    // value() does not insert a missing key; the invalid variant it returns converts to 0, false
    // or an empty text.
    return defaults.value(key);
}
