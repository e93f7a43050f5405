// What the solver was told about the flow, read back from the echo: the
// free-stream state with its chemistry mixture, and the reference values
// that scale its forces.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/solver.h"

#include <QVector>

namespace
{
// Copies two sections of the echo into the solver's settings by looking up labels in tables that
// pair each with a settings key. The far-field reader stores single numbers and treats the "cY"
// line apart, since its fractions stand on the following line. The reference reader takes one or
// three numbers, as its table says. Lines with other labels are passed over, and both readers
// return true whatever they find.
constexpr double kFreeStreamUnset = 999999.0;

// Pairs a label of the echo with the solver key it sets and the default handed over with the
// value.
struct SFreeStreamLabel
{
    const char *label;
    const char *key;
    double defaultValue;
};

// The far-field section's labels, compared exactly.
constexpr SFreeStreamLabel kFarFieldLabels[] = {
    {"q", "Flow.DynamicPressure", kFreeStreamUnset},
    {"p", "Flow.Pressure", 101325.0},
    {"T", "Flow.Temperature", 288.0},
    {"u", "Flow.UVW0", 0.0},
    {"v", "Flow.UVW1", 0.0},
    {"w", "Flow.UVW2", 0.0},
    {"mach", "Flow.Mach", 0.4},
    {"pg", "Flow.GasFraction", 0.0},
    {"pv", "Flow.VaporFraction", 0.0},
    {"Tv", "Zult.VibTemperature", kFreeStreamUnset},
    {"mt", "Turb.TurbViscousity", kFreeStreamUnset},
    {"ti", "Turb.TurbIntensity", kFreeStreamUnset},
};

// A species of the "cY" line, held back until the whole mixture has been checked. The index is its
// place in GetZultComponents.
struct SFreeStreamComponent
{
    qint64 index = -1;
    double fraction = 0.0;
};

// The "cY" line's components over the fraction line below it. The mixture
// is replaced only when every name is a known species and every fraction a
// number, one fraction per name.
void ReadFarFieldMixture(CSolver &solver, const QString &value, const QString &fractionLine)
{
    const QStringList names = EchoSettings::Tokens(value.trimmed());
    QString fractionText = EchoSettings::StripHashes(fractionLine);
    fractionText.remove(QLatin1Char('%'));
    const QStringList fractions = EchoSettings::Tokens(fractionText);
    // Names and fractions are paired by position, so unequal counts leave the solver's mixture
    // alone. "A* B" over "# 76.7% 23.3%" gives two of each.
    if (fractions.size() != names.size())
        return;

    QVector<SFreeStreamComponent> components;
    qint64 marked = -1;
    for (int n = 0; n < names.size(); ++n) {
        QString name = names.at(n);
        // A "*" marks the dominant species and must be gone before the name is looked up. With
        // several marks the last one counts.
        const bool dominant = name.contains(QLatin1Char('*'));
        name.remove(QLatin1Char('*'));
        name.remove(QLatin1Char(' '));
        SFreeStreamComponent component;
        component.index = GetZultComponents().indexOf(name);
        // Nothing has been written to the solver yet, so leaving here keeps the earlier mixture
        // whole.
        if (component.index < 0 || !EchoSettings::ReadDouble(fractions.at(n).trimmed(), &component.fraction))
            return;
        if (dominant)
            marked = component.index;
        components.append(component);
    }

    // Earlier activations go first, or species absent from the echo would remain in the mixture.
    solver.RemoveSubPack(QStringLiteral("Zult.Active"));
    // With no dominant component the first one activated becomes it.
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), -1, 0);
    for (const SFreeStreamComponent &component : components) {
        solver.SetComponentActive(component.index, true);
        // O2 is handed over with a default of its own, 22.0 against 1e-05 for the other species.
        const bool oxygen = GetZultComponents().value(component.index) == QLatin1String("O2");
        solver.SetDouble(QStringLiteral("Zult.ComponentFraction.%1.data").arg(component.index), component.fraction,
                         oxygen ? 22.0 : 1e-05);
    }
    // Without names there is no first component to fall back on, and the dominant one stays at -1.
    if (components.isEmpty())
        return;
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), marked >= 0 ? marked : components.first().index, 0);
}

// A count of 1 is stored as a number, another as a vector. It must be 1 or 3: the caller's buffer
// holds three numbers and the vector uses them all.
struct SReferenceLabel
{
    const char *label;
    const char *key;
    int count;
};

constexpr SReferenceLabel kReferenceLabels[] = {
    {"Longitudinal length", "Reference.ReynoldsLength", 1},
    {"Area", "Reference.RefArea", 1},
    {"Velocity", "Reference.DynamicPressureVelocity", 3},
    {"Moments Ref. Length", "Reference.MomentsLength", 3},
    {"Moments About", "Reference.RefPoint", 3},
    {"Turbulence Velocity", "Reference.TurbVelocity", 1},
    {"Free-Stream Pressure", "Reference.ForceSummationPressure", 1},
};

// The first count numbers of a value such as "(1, 2, 3) m"; false when one
// of them is missing or no number.
bool ReadReferenceNumbers(QString text, int count, double *numbers)
{
    // "(1, 2, 3) m" becomes "1 2 3 m", and the unit lies beyond the count. The commas are dropped,
    // not replaced, so the numbers need the blanks between them.
    text.remove(QLatin1Char('('));
    text.remove(QLatin1Char(')'));
    text.remove(QLatin1Char(','));
    const QStringList tokens = EchoSettings::Tokens(text);
    for (int n = 0; n < count; ++n) {
        if (!EchoSettings::ReadDouble(tokens.value(n), &numbers[n]))
            return false;
    }
    return true;
}
} // namespace

bool CKelvoSimulation::ReadFarFieldSection()
{
    const QStringList section = EchoSettings::Section(*this, QStringLiteral("## Far Field Conditions "));
    // Without the section the solver stays untouched, Flow.Entry included.
    if (section.isEmpty())
        return true;
    CSolver &solver = GetSolver();
    // The echo states the flow itself, not the way it was entered.
    solver.SetInt64(QStringLiteral("Flow.Entry"), 0, 0);
    for (int p = 0; p < section.size(); ++p) {
        const EchoSettings::SLabelValue line = EchoSettings::SplitLabelValue(section.at(p));
        if (line.label == QLatin1String("cY")) {
            // If "cY" is the last line, value() gives an empty fraction line. The index is not
            // moved on, so the fraction line also goes through the label lookup on the next pass.
            ReadFarFieldMixture(solver, line.value, section.value(p + 1));
            continue;
        }
        for (const SFreeStreamLabel &label : kFarFieldLabels) {
            if (line.label == QLatin1String(label.label)) {
                // Only the first word of the value is used; what follows it, such as a unit, is
                // dropped.
                EchoSettings::StoreDouble(solver, QLatin1String(label.key), EchoSettings::Tokens(line.value).value(0),
                                          label.defaultValue);
                break;
            }
        }
    }
    return true;
}

// Needs no check for a missing section, as nothing is written outside the loop.
bool CKelvoSimulation::ReadReferenceValuesSection()
{
    CSolver &solver = GetSolver();
    for (const QString &text : EchoSettings::Section(*this, QStringLiteral("## Global Reference Values"))) {
        const EchoSettings::SLabelValue line = EchoSettings::SplitLabelValue(text);
        for (const SReferenceLabel &label : kReferenceLabels) {
            if (line.label != QLatin1String(label.label))
                continue;
            double numbers[3] = {0.0, 0.0, 0.0};
            // Incomplete numbers leave the setting as it was; no vector is stored in part.
            if (!ReadReferenceNumbers(line.value.trimmed(), label.count, numbers))
                break;
            if (label.count == 1)
                solver.SetDouble(QLatin1String(label.key), numbers[0], kFreeStreamUnset);
            else
                solver.SetDVector3D(QLatin1String(label.key), DVector3D(numbers[0], numbers[1], numbers[2]),
                                    DVector3D(kFreeStreamUnset, kFreeStreamUnset, kFreeStreamUnset));
            break;
        }
    }
    return true;
}
