/*
 * Writes the cutoff and reference value lines of the solver section as "-solve" commands to a text
 * stream. The numbers come from the CSolver record, while the physical model and equation set in
 * choices decide whether some of the lines apply. An unset value is left out instead of being
 * written with a default; the mass-fraction cutoffs are the exception.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "core/geometry.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"

#include <QPointF>
#include <QTextStream>

namespace
{

// The first three are compared with the caller's choices, the cutoff numbers with the ids from
// GetCutoffVariableIds. They must stay in step with those tables, as nothing here checks them.
constexpr qint64 kIdealAirModel = 0;
constexpr qint64 kMixtureModel = 4;
constexpr qint64 kTurbulentSet = 2;
constexpr int kGasFractionCutoff = 3;
constexpr int kVaporFractionCutoff = 4;
constexpr int kMassFractionCutoff = 5;

// Mass fractions need the mixture model, gas and vapor fractions any model but ideal air. Other
// variables are written under every model, so a new variable with a condition needs a branch here.
bool CutoffVariableWritten(int variable, qint64 physicalModel)
{
    if (variable == kMassFractionCutoff)
        return physicalModel == kMixtureModel;
    if (variable == kGasFractionCutoff || variable == kVaporFractionCutoff)
        return physicalModel != kIdealAirModel;
    return true;
}

// A vector counts as set when its first component is; then all three are
// written, unset ones as 999999.
void WriteReferenceVectorLine(const CSolver &solver, const QString &key, const QString &pattern, QTextStream &out)
{
    // The unset marker serves as the default, so a missing key fails the test of x below and
    // writes no line.
    const DVector3D unset(kInputValueUnset, kInputValueUnset, kInputValueUnset);
    const DVector3D value = solver.GetDVector3D(key, unset);
    if (IsInputValueSet(value.x))
        out << FillInputLine(pattern,
                             {FormatInputDouble(value.x), FormatInputDouble(value.y), FormatInputDouble(value.z)});
}

void WriteReferenceScalarLine(double value, const QString &pattern, QTextStream &out)
{
    if (IsInputValueSet(value))
        out << FillInputLine(pattern, {FormatInputDouble(value)});
}

} // namespace

void WriteCutoffLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    // Each variable gets at most one line, in the order of the id list.
    for (const int variable : GetCutoffVariableIds()) {
        const QPointF limits = solver.GetCutoff(variable);
        double minimum = limits.x();
        double maximum = limits.y();
        if (variable == kMassFractionCutoff) {
            // Mass fractions are in percent: unset bounds are the whole range.
            if (!IsInputValueSet(minimum))
                minimum = 0.0;
            if (!IsInputValueSet(maximum))
                maximum = 100.0;
        }
        // Mass fractions always pass this test because both bounds were filled in above. Under the
        // mixture model their line is therefore written even when the user set no limit.
        if (!IsInputValueSet(minimum) && !IsInputValueSet(maximum))
            continue;
        if (!CutoffVariableWritten(variable, choices.physicalModel))
            continue;

        const QString keyword = OptionAt(GetCutoffVariableKeywords(), variable);
        // The line grows by one condition for each set bound, and the keyword is repeated in each.
        // A minimum of 5 and a maximum of 10 give the shape "-solve cutoffs keyword > 5 keyword <
        // 10"; with one bound set, just that condition appears.
        QString line = QStringLiteral("-solve cutoffs");
        if (IsInputValueSet(minimum))
            line = FillInputLine(QStringLiteral("%1 %2 > %3"), {line, keyword, FormatInputDouble10(minimum)});
        if (IsInputValueSet(maximum))
            line = FillInputLine(QStringLiteral("%1 %2 < %3"), {line, keyword, FormatInputDouble10(maximum)});
        // The line break is added last, since either condition may be the final one.
        out << FillInputLine(QStringLiteral("%1\n"), {line});
    }
}

// The lines come out in a fixed order, and each is left out on its own when its value is unset.
// The scalars come from the solver's own getters, the vectors are read by key.
void WriteReferenceValueLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    WriteReferenceVectorLine(solver, QStringLiteral("Reference.RefPoint"), QStringLiteral("-solve refpoint %1 %2 %3\n"),
                             out);
    WriteReferenceScalarLine(solver.GetReynoldsLength(), QStringLiteral("-solve reflong %1\n"), out);
    WriteReferenceVectorLine(solver, QStringLiteral("Reference.MomentsLength"),
                             QStringLiteral("-solve reflen %1 %2 %3\n"), out);
    WriteReferenceVectorLine(solver, QStringLiteral("Reference.DynamicPressureVelocity"),
                             QStringLiteral("-solve refvel %1 %2 %3\n"), out);
    // The turbulent reference velocity is written for the turbulent equation set alone; with
    // another set, a stored value stays in the record and out of the file.
    if (choices.equationSet == kTurbulentSet)
        WriteReferenceScalarLine(solver.GetTurbVelocity(), QStringLiteral("-solve refvel.trb %1\n"), out);
    WriteReferenceScalarLine(solver.GetForceSummationPressure(),
                             QStringLiteral("-solve force.freestream.pressure %1\n"), out);
    WriteReferenceScalarLine(solver.GetRefArea(), QStringLiteral("-solve refarea %1\n"), out);
}
