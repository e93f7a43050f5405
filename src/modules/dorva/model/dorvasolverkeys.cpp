/*
 * Holds the table of scalar solver keys with their typed defaults and answers lookups by key name.
 * Both the table and the hash made from it are built on first use and then kept for the rest of
 * the run. CDorvaSolver's Read helpers depend on the lookup for their fallbacks, so changing a
 * default here changes what they return for each simulation that has not stored that key.
 */
#include "modules/dorva/model/dorvasolverkeys.h"

#include <QHash>

namespace
{
using SolverKeys::kNotSetDouble;
using SolverKeys::kNotSetInt;
// Short names for the builders keep the table to one key per row. The builder fixes the type of
// the default, so it should suit the reader: an IntKey for ReadInt, a DoubleKey for ReadDouble.
const auto IntKey = &SolverKeys::Int;
const auto DoubleKey = &SolverKeys::Double;
const auto BoolKey = &SolverKeys::Bool;
// Calls String with the key alone, so rows for text keys state no default of their own.
const auto StringKey = [](const char *key) { return SolverKeys::String(key); };
const auto NotSetVectorKey = &SolverKeys::NotSetVector;
} // namespace

const QVector<SDorvaSolverKey> &GetDorvaSolverKeys()
{
    // Keys are matched by exact spelling, so renaming one here separates it from its stored values
    // and from the getters that name it. The CFL defaults (1.0, 50.0, 1 and 50, for both mean flow
    // and turbulence) repeat the balanced preset's numbers in CDorvaSolver. Change them together,
    // or a custom preset with nothing stored will no longer start from the balanced schedule. Log,
    // output and table entries and the component fractions are not listed, and their accessors
    // supply their own fallbacks.
    static const QVector<SDorvaSolverKey> keys{
        IntKey("#SimulationId", -1),
        DoubleKey("Flow.Alpha", 0.0),
        DoubleKey("Flow.Beta", 0.0),
        IntKey("Flow.Entry", 0),
        DoubleKey("Flow.Mach", 0.4),
        DoubleKey("Flow.Velocity", 0.0),
        DoubleKey("Flow.U", 0.0),
        DoubleKey("Flow.V", 0.0),
        DoubleKey("Flow.W", 0.0),
        DoubleKey("Flow.Pressure", 101325.0),
        DoubleKey("Flow.Temperature", 288.0),
        DoubleKey("Flow.Gamma", kNotSetDouble),
        DoubleKey("Flow.R", kNotSetDouble),
        BoolKey("Flow.UseISA", false),
        IntKey("Flow.ISA", 0),
        DoubleKey("Flow.Height", 0.0),
        IntKey("CFL.Preset", 1),
        DoubleKey("CFL.MFInitialCFL", 1.0),
        DoubleKey("CFL.MFFinalCFL", 50.0),
        IntKey("CFL.MFGrowthMethod", 1),
        IntKey("CFL.MFGrowthSteps", 50),
        DoubleKey("CFL.TurbInitialCFL", 1.0),
        DoubleKey("CFL.TurbFinalCFL", 50.0),
        IntKey("CFL.TurbGrowthMethod", 1),
        IntKey("CFL.TurbGrowthSteps", 50),
        IntKey("CFL.TimeStepReduction", 4),
        IntKey("Numerical.Method", 0),
        IntKey("Numerical.TimeMarching", 0),
        IntKey("Numerical.ImplicitMultiStage", 0),
        IntKey("Numerical.ExplicitMultiStage", -1),
        IntKey("Numerical.SpatialOrder", 1),
        IntKey("Numerical.ConvectionFlux", 0),
        IntKey("Numerical.ConvectionJacobian", 0),
        IntKey("Numerical.Limiter", 0),
        IntKey("Numerical.LimiterParameter", kNotSetInt),
        IntKey("Numerical.CellGradientEstimation", 0),
        IntKey("Numerical.FaceGradientEstimation", 0),
        IntKey("Numerical.WallDistanceEstimation", 0),
        DoubleKey("Numerical.Relaxation", 0.6),
        IntKey("Numerical.Sweeps", 10),
        IntKey("Physical.EOS", 0),
        IntKey("Physical.FlowRegime", 2),
        BoolKey("Physical.IsLowMach", false),
        DoubleKey("Physical.ExternalAccelerationX", -1.0),
        DoubleKey("Physical.ExternalAccelerationY", -1.0),
        DoubleKey("Physical.ExternalAccelerationZ", -1.0),
        IntKey("Turb.Model", 0),
        IntKey("Turb.Order", 2),
        IntKey("Turb.Intensity", 1),
        DoubleKey("Turb.ViscosityRatio", kNotSetDouble),
        IntKey("Turb.WallFunction", 0),
        BoolKey("Kinetics.TimeSplit", false),
        IntKey("Equillibrium.ThermodynamicsModel", 0),
        IntKey("Equillibrium.TransportModel", 0),
        IntKey("Equillibrium.KineticsModel", 0),
        IntKey("Equillibrium.DistributionType", 0),
        IntKey("Equillibrium.ReverseReactions", 0),
        BoolKey("Equillibrium.Molar", false),
        DoubleKey("Equillibrium.SchmidtValue", kNotSetDouble),
        DoubleKey("Equillibrium.TurbSchmidtValue", kNotSetDouble),
        StringKey("Equillibrium.ThermoDatabase"),
        StringKey("Equillibrium.TransportDatabase"),
        StringKey("Equillibrium.ReactionDatabase"),
        StringKey("Equillibrium.CanteraDatabase"),
        BoolKey("Equillibrium.CreateTable", false),
        StringKey("Equillibrium.TablePath"),
        DoubleKey("Equillibrium.MinPressure", 0.0),
        DoubleKey("Equillibrium.MaxPressure", 0.0),
        DoubleKey("Equillibrium.MinTemperture", 0.0),
        DoubleKey("Equillibrium.MaxTemperture", 0.0),
        DoubleKey("Equillibrium.NumberOfPointsPressure", 0.0),
        DoubleKey("Equillibrium.NumberOfPointsTemperture", 0.0),
        DoubleKey("Ref.Area", kNotSetDouble),
        DoubleKey("Ref.Length", kNotSetDouble),
        DoubleKey("Ref.Velocity", kNotSetDouble),
        NotSetVectorKey("Ref.MomentLength"),
        NotSetVectorKey("Ref.MomentPoint"),
        IntKey("Steps.IterationCount", 5000),
        IntKey("Steps.StepCount", 1000),
        DoubleKey("Steps.TimeStep", 0.1),
        BoolKey("Steps.UseResConverge", true),
        DoubleKey("Steps.ResConverge", 6.0),
        IntKey("Steps.SaveCheckPointEvery", 200),
        StringKey("Steps.SaveDirectory"),
    };
    // The reference stays valid until the program ends, because the vector is a static that is
    // never modified.
    return keys;
}

// "Steps.StepCount" gives 1000, while an unlisted key gives an invalid QVariant. That converts to
// 0, 0.0 or an empty string, so a caller that must tell an unknown key from a zero default has to
// check isValid() before converting.
QVariant GetDorvaSolverDefault(const QString &key)
{
    // Building the hash calls GetDorvaSolverKeys, which creates the table first if needed, so the
    // order of first use does not matter. The table is constant, so the hash cannot fall out of
    // step with it.
    static const QHash<QString, QVariant> defaults = SolverKeys::DefaultsByKey(GetDorvaSolverKeys());
    // value() does not insert a missing key, so lookups leave the shared hash unchanged.
    return defaults.value(key);
}
