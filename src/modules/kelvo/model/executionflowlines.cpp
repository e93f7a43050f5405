/*
 * Turns the execution and free-stream settings of a solver into option lines and appends them to a
 * text stream, so the order of the statements is the order of the lines. The flow writer first
 * reduces pressure, temperature and speed to one state, converting a calibrated airspeed on the
 * way, and then picks the speed lines by "Flow.Entry". The execution writer needs no such state;
 * it takes the equation set from the section choices to settle the default wall. The solver is
 * only read.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "core/flowconditions.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/solver.h"

#include <QTextStream>

namespace
{

// In pascals. The reference of the calibrated-airspeed conversion; it stays the same whatever the
// ISA offset, which shifts only the sea-level temperature.
constexpr double kSeaLevelPressure = 101325.0;

// "Flow.Entry": how the speed is given.
enum FlowEntry_e
{
    // These numbers are compared with the value stored in the record, so renumbering them would
    // change the meaning of existing records.
    FlowEntry_Mach = 0,
    FlowEntry_TrueAirspeed = 1,
    FlowEntry_CalibratedAirspeed = 2,
    FlowEntry_Components = 3
};

// "Exec.BCDetect".
enum BCDetect_e
{
    BCDetect_Default = 0,
    BCDetect_NoSlip = 1,
    BCDetect_Impermeable = 2,
    BCDetect_Disable = 3
};

// The keyword brings its own leading blank, so the pattern has none before %1. A stored value
// outside the keyword table gives an empty text and a debug-log line, which leaves a plain "-sim
// bc noslip".
QString NoSlipWallLine(const CSolver &solver)
{
    const QString wallFunction = StoredOptionText(GetWallFunctionKeywords(), solver.GetWallFunction(),
                                                  QStringLiteral("Exec.WallFunction"));
    return FillInputLine(QStringLiteral("-sim bc noslip%1\n"), {wallFunction});
}

// The free-stream state the flow lines are written from.
struct SFreeStream
{
    double pressure = 0.0;
    double temperature = 0.0;
    double speed = 0.0;
};

// Pressure and temperature come either from the standard atmosphere at the solver's height or from
// the stored settings, never from a mix of the two. The speed is the solver's velocity as it
// stands, except for a calibrated airspeed, which is converted last because the conversion needs
// both.
SFreeStream ComputeFreeStream(const CSolver &solver)
{
    const bool useISA = solver.GetBool(QStringLiteral("Flow.UseISA"), false);
    const qint64 offset = solver.GetISA();
    const double height = solver.GetHeight();

    SFreeStream state;
    if (useISA) {
        state.pressure = StandardAtmospherePressure(offset, height);
        state.temperature = StandardAtmosphereTemperature(offset, height);
    } else {
        state.pressure = solver.GetDouble(QStringLiteral("Flow.Pressure"), 101325.0);
        state.temperature = solver.GetDouble(QStringLiteral("Flow.Temperature"), 288.0);
    }
    state.speed = solver.GetVelocity();

    if (solver.GetInt64(QStringLiteral("Flow.Entry"), FlowEntry_Mach) == FlowEntry_CalibratedAirspeed) {
        // The offset counts only while the standard atmosphere is in use; otherwise a leftover
        // stored offset would shift the conversion of hand-entered conditions.
        const double seaLevelTemperature = StandardAtmosphereTemperature(useISA ? offset : 0, 0.0);
        const double gasConstant = solver.GetR();
        // Both densities use the solver's own gas constant, so the local and the sea-level state
        // describe the same gas.
        const double density = IdealGasDensity(state.pressure, state.temperature, gasConstant);
        const double seaLevelDensity = IdealGasDensity(kSeaLevelPressure, seaLevelTemperature, gasConstant);
        // The speed goes in as the calibrated value and is overwritten by the solved one; pressure
        // and temperature must be final by now.
        state.speed = SolveSpeedCubic(state.speed, solver.GetGamma(), gasConstant, state.pressure, kSeaLevelPressure,
                                      state.temperature, seaLevelTemperature, density, seaLevelDensity);
    }
    return state;
}

void WriteDirectionLines(const CSolver &solver, QTextStream &out)
{
    out << FillInputLine(QStringLiteral("-solve alpha %1\n"),
                         {FormatInputDouble(solver.GetFlowAlpha())});
    out << FillInputLine(QStringLiteral("-solve beta %1\n"),
                         {FormatInputDouble(solver.GetFlowBeta())});
}

// A fraction is written only under its own switch and only when it is not zero: with
// "Flow.SolveGas" on and a fraction of 0.0, "-solve gas" stands alone and no "-solve pg" line
// follows.
void WritePexalFractionLines(const CSolver &solver, QTextStream &out)
{
    if (solver.GetBool(QStringLiteral("Flow.SolveGas"), false)) {
        out << QStringLiteral("-solve gas\n");
        if (solver.GetGasFraction() != 0.0)
            out << FillInputLine(QStringLiteral("-solve pg %1\n"), {FormatInputDouble(solver.GetGasFraction())});
    }
    if (solver.GetBool(QStringLiteral("Flow.SolveVapor"), false)) {
        out << QStringLiteral("-solve vapor\n");
        if (solver.GetVaporFraction() != 0.0)
            out << FillInputLine(QStringLiteral("-solve pv %1\n"), {FormatInputDouble(solver.GetVaporFraction())});
    }
}

} // namespace

void WriteExecutionLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    const double detectTolerance = solver.GetDetectTolerance();
    // An unset tolerance writes no line; otherwise the marker 999999 would reach the solver as a
    // real tolerance. Both tolerances are written with 20 significant digits rather than the usual
    // 6, so small differences survive.
    if (IsInputValueSet(detectTolerance))
        out << FillInputLine(QStringLiteral("-sim detect.tolerance %1\n"), {FormatInputDouble20(detectTolerance)});
    const double chimeraTolerance = solver.GetChimeraTolerance();
    if (IsInputValueSet(chimeraTolerance))
        out << FillInputLine(QStringLiteral("-sim chimera.tolerance %1\n"), {FormatInputDouble20(chimeraTolerance)});

    switch (solver.GetInt64(QStringLiteral("Exec.BCDetect"), BCDetect_Default)) {
    case BCDetect_Default:
        out << QStringLiteral("-sim detect yes\n");
        // The default wall follows the equation set: 0 gives the impermeable wall, any other set
        // the no-slip line with its wall function. BCDetect_NoSlip and BCDetect_Impermeable fix
        // the wall regardless of the set.
        out << (choices.equationSet != 0 ? NoSlipWallLine(solver) : QStringLiteral("-sim bc impermeable\n"));
        break;
    case BCDetect_NoSlip:
        out << QStringLiteral("-sim detect yes\n") << NoSlipWallLine(solver);
        break;
    case BCDetect_Impermeable:
        out << QStringLiteral("-sim detect yes\n-sim bc impermeable\n");
        break;
    case BCDetect_Disable:
        // With detection off no wall line is written either.
        out << QStringLiteral("-sim detect no\n");
        break;
    default:
        break;
    }

    const qint64 threads = solver.GetThreadLimit();
    // Zero means no limit was set, so the line is left out.
    if (threads != 0)
        out << FillInputLine(QStringLiteral("-sim load.threads %1\n"), {FormatInputInteger(threads)});
}

void WriteFlowConditionLines(const CSolver &solver, QTextStream &out)
{
    // Computed before the switch because the pressure and temperature lines further down need it
    // for every kind of entry, not only for the airspeeds.
    const SFreeStream state = ComputeFreeStream(solver);

    switch (solver.GetInt64(QStringLiteral("Flow.Entry"), FlowEntry_Mach)) {
    case FlowEntry_Mach:
        out << FillInputLine(QStringLiteral("-solve mach %1\n"),
                             {FormatInputDouble(solver.GetDouble(QStringLiteral("Flow.Mach"), 0.4))});
        WriteDirectionLines(solver, out);
        break;
    case FlowEntry_TrueAirspeed:
    // Both airspeeds share one line because ComputeFreeStream has already converted the calibrated
    // one.
    case FlowEntry_CalibratedAirspeed:
        out << FillInputLine(QStringLiteral("-solve vel %1\n"), {FormatInputDouble(state.speed)});
        WriteDirectionLines(solver, out);
        break;
    case FlowEntry_Components:
        // The three components already carry the direction, so this case writes no alpha and beta
        // lines.
        out << FillInputLine(QStringLiteral("-solve u %1\n"), {FormatInputDouble(solver.GetFlowUVW(0))});
        out << FillInputLine(QStringLiteral("-solve v %1\n"), {FormatInputDouble(solver.GetFlowUVW(1))});
        out << FillInputLine(QStringLiteral("-solve w %1\n"), {FormatInputDouble(solver.GetFlowUVW(2))});
        break;
    default:
        break;
    }

    const double gamma = solver.GetGamma();
    // The comparison is exact but the text has 6 digits: a gamma of 1.4000001 passes the test and
    // is written as 1.4. The same pattern holds for the gas constant and 287.22.
    if (gamma != 1.4)
        out << FillInputLine(QStringLiteral("-solve gas.gamma %1\n"), {FormatInputDouble(gamma)});
    const double gasConstant = solver.GetR();
    if (gasConstant != 287.22)
        out << FillInputLine(QStringLiteral("-solve gas.constant %1\n"), {FormatInputDouble(gasConstant)});

    // Only a note for a human reader, since "#" starts a comment; the pressure and temperature
    // lines below carry the values computed from the atmosphere.
    if (solver.GetBool(QStringLiteral("Flow.UseISA"), false))
        out << FillInputLine(QStringLiteral("# Calculation for ISA%1 , Height %2 [m]\n"),
                             {FormatInputInteger(solver.GetISA()), FormatInputDouble(solver.GetHeight())});
    out << FillInputLine(QStringLiteral("-solve p %1\n"), {FormatInputDouble(state.pressure)});
    out << FillInputLine(QStringLiteral("-solve T %1\n"), {FormatInputDouble(state.temperature)});

    if (solver.IsRunningPexal())
        WritePexalFractionLines(solver, out);
}
