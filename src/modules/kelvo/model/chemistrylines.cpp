/*
 * Turns the stored chemistry settings of a solver into the "-mcg", "-solve" and "-dravin" lines of
 * the input file. WriteChemistryLines reads the main choices once, has them checked, then appends
 * to the stream in a fixed sequence, with helpers for the longer groups. The helpers keep no state
 * between calls; they get the solver, the choices already read and the stream. Most conditions
 * test the stored number, while keyword lookups first pass through an order list that replaces an
 * unlisted number. The composition helper relies on the earlier check for its component indices.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "core/prompt.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"

#include <QObject>
#include <QTextStream>

namespace
{

// Presets 1 to 5 have no constant because ChemistryDatabaseText turns them into positions in its
// own file list; 6 and 7 lie just past that list and must be handled before it.
constexpr qint64 kCustomPreset = 0;
constexpr qint64 kCanteraReactionPreset = 6;
constexpr qint64 kCanteraSplitPreset = 7;
constexpr qint64 kEquilibriumKinetics = 0;
constexpr qint64 kNonEquilibriumKinetics = 1;
constexpr qint64 kNonEquilibriumRelaxation = 1;
constexpr qint64 kDefaultMassDiffusion = 3;
constexpr qint64 kCanteraProperties = 1;
constexpr qint64 kWilkeTransport = 1;
// At or below this amount a component is written by name alone.
constexpr double kTraceComponentAmount = 1e-5;

// The reaction database a preset names; empty for a preset naming none.
QString ChemistryDatabaseText(const CSolver &solver, qint64 preset)
{
    static const QStringList fixedFiles = {QStringLiteral("Park90_5sp.dat"), QStringLiteral("Park93_5sp.dat"),
                                           QStringLiteral("Dunn_Kang_5sp.dat"), QStringLiteral("Park90_11sp.dat"),
                                           QStringLiteral("Park93_11sp.dat")};
    if (preset == kCustomPreset)
        return solver.GetString(QStringLiteral("Zult.ReactionFile"), QString());
    // Both Cantera presets share one user-chosen database, so this must precede the range test,
    // which would give them an empty name.
    if (preset == kCanteraReactionPreset || preset == kCanteraSplitPreset)
        return solver.GetCanteraDBFile();
    // Compared before subtracting: a stored value may be as low as qint64 goes.
    if (preset < 1 || preset > fixedFiles.size())
        return QString();
    // Presets count from 1 and the list from 0: preset 1 gives Park90_5sp.dat and preset 5 gives
    // Park93_11sp.dat, while 8 or -1 has already returned empty. Inserting a file in the middle
    // would change what stored presets mean.
    return fixedFiles.at(static_cast<int>(preset - 1));
}

// The caller decides by found, not by the returned text, whether the index is known.
QString ChemistryComponentName(qint64 index, bool *found)
{
    return OptionAt(GetZultComponents(), index, found);
}

// Everything the sub-section would place unchecked: user texts and the
// component indices. Checked before the first line so that a refusal
// leaves no half-written sub-section.
bool ChemistrySettingsWritable(const CSolver &solver, qint64 preset, qint64 kinetics, qint64 dominant,
                               const QVector<qint64> &active, QString *error)
{
    // The tests follow the conditions under which the text is written. Reactions matter only for
    // non-equilibrium kinetics, and the Cantera presets are left out because their database text
    // is checked further down.
    if (kinetics == kNonEquilibriumKinetics && preset != kCanteraReactionPreset && preset != kCanteraSplitPreset) {
        // Custom is handled apart because its file name may still be empty. The emptiness test of
        // the other branch would then blame the preset number, whereas WriteChemistryLines has its
        // own answer for a missing file.
        if (preset == kCustomPreset) {
            if (!AcceptInputLineText(solver.GetString(QStringLiteral("Zult.ReactionFile"), QString()),
                                     QStringLiteral("Zult.ReactionFile"), error))
                return false;
        } else if (ChemistryDatabaseText(solver, preset).isEmpty()) {
            return RefuseInputSetting(QStringLiteral("Zult.MCGPreset"),
                                      QStringLiteral("holds %1, which names no reaction set").arg(preset), error);
        }
    }
    // Checked whatever the kinetics or preset, since the cantera.db line is written whenever this
    // text is non-empty.
    if (!AcceptInputLineText(solver.GetCanteraDBFile(), QStringLiteral("Zult.CanteraDBFile"), error))
        return false;
    if (kinetics == kEquilibriumKinetics
        && !AcceptInputLineText(solver.GetDravinDBPath(), QStringLiteral("Zult.DravinDBPath"), error))
        return false;

    // The dominant component closes the composition line in every case, so its index has to
    // resolve even when no other component is active.
    bool found = false;
    ChemistryComponentName(dominant, &found);
    if (!found)
        return RefuseInputSetting(QStringLiteral("Zult.DominantComponent"),
                                  QStringLiteral("holds %1, which names no known species").arg(dominant), error);
    // An active entry equal to the dominant one is checked too, although the composition line
    // later skips it.
    for (const qint64 component : active) {
        ChemistryComponentName(component, &found);
        if (!found)
            return RefuseInputSetting(QStringLiteral("Zult.Active"),
                                      QStringLiteral("holds %1, which names no known species").arg(component),
                                      error);
    }
    return true;
}

// The result is false in every case, which lets the caller show the message and refuse in one
// return statement. The message offers only an OK button, so its answer is not looked at.
bool AskForReactionFile(const CDataPack *simulationRecord)
{
    SPromptMessage message;
    message.icon = PromptIcon_Critical;
    message.title = QObject::tr("Input Error");
    message.text = QStringLiteral("Please enter the MCG reactions file");
    message.buttons = PromptButton_Ok;
    message.defaultButton = PromptButton_Ok;
    Prompt::Message(simulationRecord, message);
    return false;
}

void WriteMassDiffusionLines(const CSolver &solver, QTextStream &out)
{
    const QVector<int> &order = GetMassDiffusionOrder();
    // The fallback runs before the comparison with the default, so an unlisted stored number is
    // judged by the entry that replaces it. If that entry is 3, no line is written.
    const qint64 diffusion = ListedOrFirst(order, solver.GetMassDiffusion());
    if (diffusion == kDefaultMassDiffusion)
        return;
    out << FillInputLine(QStringLiteral("-mcg %1\n"), {OptionAt(GetMassDiffusionKeywords(), diffusion)});
    // Passing the unset marker as fallback makes a value that was never stored fail the test
    // below, so no number is invented for it.
    const double value = solver.GetDouble(QStringLiteral("Zult.MassDiffusionValue"), kInputValueUnset);
    // Only choices 0 and 1 take a number. They then produce two lines, one selecting the model and
    // one carrying the value under a second keyword; any other choice ends after the first line.
    if ((diffusion == 0 || diffusion == 1) && IsInputValueSet(value))
        out << FillInputLine(QStringLiteral("-mcg %1 %2\n"),
                             {OptionAt(GetMassDiffusionValueKeywords(), diffusion), FormatInputDouble(value)});
}

// Expects a non-empty path, which the caller tests. A slash is added after it, so "tables/air" is
// read as "tables/air/".
void WriteDravinLine(const CSolver &solver, QTextStream &out)
{
    const QString path = solver.GetDravinDBPath();
    if (!solver.GetCreateDravin()) {
        out << FillInputLine(QStringLiteral("-dravin read %1/\n"), {path});
        return;
    }
    const QString resolution =
        FormatInputInteger(solver.GetInt64(QStringLiteral("Zult.TabulationResolution"), 500));
    // The values are positional. One resolution fills both %2 and %3, so with nothing stored the
    // line has 500 twice, then the pressure range 5000 to 5e+06 and the temperature range 50 to
    // 10000.
    out << FillInputLine(
        QStringLiteral("-dravin tabulate %1/ %2 %3 %4 %5 %6 %7\n"),
        {path, resolution, resolution,
         FormatInputDouble(solver.GetDouble(QStringLiteral("Zult.TabulationPressureMin"), 5000.0)),
         FormatInputDouble(solver.GetDouble(QStringLiteral("Zult.TabulationPressureMax"), 5e+06)),
         FormatInputDouble(solver.GetDouble(QStringLiteral("Zult.TabulationTemperatureMin"), 50.0)),
         FormatInputDouble(solver.GetDouble(QStringLiteral("Zult.TabulationTemperatureMax"), 10000.0))});
}

// The model lines take the kinetics and relaxation after the order-list
// fallback, unlike the tests before them.
void WriteChemistryModelLines(const CSolver &solver, qint64 storedKinetics, qint64 storedRelaxation,
                              QTextStream &out)
{
    const qint64 kinetics = ListedOrFirst(GetChemicalKineticsOrder(), storedKinetics);
    const qint64 relaxation = ListedOrFirst(GetThermalRelaxationOrder(), storedRelaxation);
    // Filled in two steps: the keyword goes into the prefix first, and the result, such as "chem."
    // plus the keyword, then becomes the argument of "-mcg".
    const auto modelLine = [&out](const QString &prefixed, const QString &keyword) {
        out << FillInputLine(QStringLiteral("-mcg %1\n"), {FillInputLine(prefixed, {keyword})});
    };

    modelLine(QStringLiteral("chem.%1"), OptionAt(GetChemicalKineticsKeywords(), kinetics));
    modelLine(QStringLiteral("thrm.%1"), OptionAt(GetThermalRelaxationKeywords(), relaxation));

    const QVector<int> &propertiesOrder = GetThermodynamicalPropertiesOrder();
    // Only the Cantera choice has a line here; the other choices are expressed by its absence.
    if (ReadListedOption(solver, QStringLiteral("Zult.ThermodynamicalProperties"), FirstListed(propertiesOrder),
                         propertiesOrder)
        == kCanteraProperties)
        out << QStringLiteral("-mcg thrm.properties.cantera\n");

    const QVector<int> &transportOrder = GetTransportModelOrder();
    const qint64 transport = ListedOrFirst(transportOrder, solver.GetTransportModel());
    modelLine(QStringLiteral("trns.%1"), OptionAt(GetTransportModelKeywords(), transport));

    // The viscous model is written only beside Wilke transport, and the test uses the transport
    // number after fallback so that it agrees with the keyword just written.
    if (transport == kWilkeTransport) {
        const QVector<int> &viscousOrder = GetViscousModelOrder();
        const qint64 viscous = ReadListedOption(solver, QStringLiteral("Zult.ViscousModel"),
                                                FirstListed(viscousOrder), viscousOrder);
        modelLine(QStringLiteral("vis.%1"), OptionAt(GetViscousModelKeywords(), viscous));
    }
    if (kinetics == kNonEquilibriumKinetics) {
        const QVector<int> &constantsOrder = GetChemicalEquillibriumOrder();
        const qint64 constants = ReadListedOption(solver, QStringLiteral("Zult.ChemicalEquillibrium"),
                                                  FirstListed(constantsOrder), constantsOrder);
        modelLine(QStringLiteral("eqconst.%1"), OptionAt(GetChemicalEquillibriumKeywords(), constants));
    }
}

// The free-stream composition, the dominant component last with 0. The
// opening words are written even when the dominant component stands alone.
void WriteCompositionLine(const CSolver &solver, qint64 dominant, const QVector<qint64> &active,
                          QTextStream &out)
{
    QStringList entries;
    for (const qint64 component : active) {
        // Skipped here because it is appended after the loop; otherwise a dominant component that
        // is also active would appear twice.
        if (component == dominant)
            continue;
        const double amount = solver.GetComponentFraction(component);
        QString entry = OptionAt(GetZultComponents(), component);
        // The comparison is strict: an amount of exactly 1e-5 leaves the bare name, while 0.2 adds
        // " = " and the number.
        if (amount > kTraceComponentAmount)
            entry += FillInputLine(QStringLiteral(" = %1"), {FormatInputDouble(amount)});
        entries.append(entry);
    }
    // With dominant A, B at 0.2 and C at 0, the list reads B with its amount, then C alone, then
    // "A = 0".
    entries.append(FillInputLine(QStringLiteral("%1 = 0"), {OptionAt(GetZultComponents(), dominant)}));
    out << FillInputLine(QStringLiteral("-mcg composition = {%1} composition.end\n"),
                         {entries.join(QStringLiteral(", "))});
}

} // namespace

bool WriteChemistryLines(const CSolver &solver, const SSolverSectionChoices &choices,
                         const CDataPack *simulationRecord, QTextStream &out, QString *error)
{
    // These stay as stored, without fallback, and the same copies serve the check and the writers,
    // so both judge the same values.
    const qint64 preset = solver.GetMCGPreset();
    const qint64 kinetics = solver.GetChemicalKinetics();
    const qint64 relaxation = solver.GetThermalRelaxation();
    const qint64 dominant = solver.GetDominantComponent();
    const QVector<qint64> active = solver.GetSubPackIds(QStringLiteral("Zult.Active"));
    if (!ChemistrySettingsWritable(solver, preset, kinetics, dominant, active, error))
        return false;

    if (kinetics == kNonEquilibriumKinetics && solver.GetBool(QStringLiteral("Zult.DisableChemicalKinetics"), false))
        out << QStringLiteral("-solve no.chm.kin\n");

    // Only non-equilibrium kinetics name the reactions; an equilibrium case
    // (as every imported one is Custom) needs no file.
    if (kinetics == kNonEquilibriumKinetics && preset == kCustomPreset
        && solver.GetString(QStringLiteral("Zult.ReactionFile"), QString()).isEmpty()) {
        // The error pointer may be null; the message to the user is shown either way.
        if (error)
            *error = QStringLiteral("Kelvo input file: Zult.ReactionFile is empty for the Custom preset");
        return AskForReactionFile(simulationRecord);
    }

    if (kinetics == kNonEquilibriumKinetics) {
        // The Cantera presets write only a mode line here; their database is named by the
        // cantera.db line further down.
        if (preset == kCanteraSplitPreset)
            out << QStringLiteral("-mcg cantera.split\n");
        else if (preset == kCanteraReactionPreset)
            out << QStringLiteral("-mcg cantera.reac\n");
        else
            out << FillInputLine(QStringLiteral("-mcg reactions.db = %1\n"), {ChemistryDatabaseText(solver, preset)});
    }

    const double vibTemperature = solver.GetVibTemperature();
    // A stored temperature is kept but not written unless relaxation is non-equilibrium.
    if (IsInputValueSet(vibTemperature) && relaxation == kNonEquilibriumRelaxation)
        out << FillInputLine(QStringLiteral("-solve Tv %1\n"), {FormatInputDouble(vibTemperature)});

    WriteMassDiffusionLines(solver, out);

    const double turbSchmidt = solver.GetTurbSchmidtValue();
    if (IsInputValueSet(turbSchmidt))
        out << FillInputLine(QStringLiteral("-mcg sc.turb.num %1\n"), {FormatInputDouble(turbSchmidt)});

    const QString canteraFile = solver.GetCanteraDBFile();
    if (!canteraFile.isEmpty())
        out << FillInputLine(QStringLiteral("-mcg cantera.db %1\n"), {canteraFile});

    // The same kinetics condition guards the path check in ChemistrySettingsWritable; widening one
    // without the other would let an unchecked path into the file.
    if (!solver.GetDravinDBPath().isEmpty() && kinetics == kEquilibriumKinetics)
        WriteDravinLine(solver, out);

    // A spatial order of 0 writes no limiter, nor does equilibrium kinetics. The name is lowered
    // because the line takes it in lower case.
    if (choices.spatialOrder != 0 && kinetics == kNonEquilibriumKinetics) {
        const QVector<int> &limiterOrder = GetNeqLimiterOrder();
        const qint64 limiter = ListedOrFirst(limiterOrder, solver.GetNeqLimiter());
        out << FillInputLine(QStringLiteral("-solve limiter.neq %1\n"),
                             {OptionAt(GetNeqLimiterNames(), limiter).toLower()});
    }

    WriteChemistryModelLines(solver, kinetics, relaxation, out);
    WriteCompositionLine(solver, dominant, active, out);
    return true;
}
