// The solver's numerical tricks read back from the echo: the update factors
// of each equation group, the over-relaxation factors and the cut-off
// bounds of the flow variables.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"

#include <QPointF>

#include <iterator>

namespace
{
// Fills the side of a cut-off that the echo leaves open, and is the last argument of the
// over-relaxation and cut-off stores; a written bound of 999999 reads the same as an open one.
constexpr double kTricksUnset = 999999.0;

struct STricksLabel
{
    // Compared with a label whose spaces are already removed, so an entry holding a space would
    // never match.
    const char *label;
    const char *key;
};

constexpr STricksLabel kTricksOverRelaxations[] = {
    {"sor.mf", "Numerical.MFSOR"},
    {"sor.tu", "Numerical.TurbSOR"},
    {"sor.neq", "Numerical.NEQSOR"},
};

constexpr STricksLabel kTricksUpdateFactors[] = {
    {"dq.mss.factor", "Numerical.DeltaQMass"},  {"dq.mom.factor", "Numerical.DeltaQMom"},
    {"dq.trb.factor", "Numerical.DeltaQTurb"},  {"dq.nrg.factor", "Numerical.DeltaQEnergy"},
    {"dq.phi.factor", "Numerical.DeltaQPhi"},
};

// The match is exact and case-sensitive. A null result is no error: it sends the caller on to its
// next kind of line.
const char *TricksKey(const STricksLabel *labels, int count, const QString &label)
{
    for (int n = 0; n < count; ++n) {
        if (label == QLatin1String(labels[n].label))
            return labels[n].key;
    }
    return nullptr;
}

// "Default" is an open bound and an empty text 0.0; anything else must be a
// whole number.
bool ReadTricksBound(const QString &text, double *bound)
{
    if (text == QLatin1String("Default")) {
        *bound = kTricksUnset;
        return true;
    }
    // A word missing from the line also arrives as an empty text, because value() returns one for
    // an index past the end.
    if (text.isEmpty()) {
        *bound = 0.0;
        return true;
    }
    return EchoSettings::ReadDouble(text, bound);
}

// "0 < p < 2e5", "T < 5000" or "T > 50"; other lines are no cut-off.
void ReadTricksCutoff(CSolver &solver, const QString &line)
{
    const int below = line.count(QLatin1Char('<'));
    const int above = line.count(QLatin1Char('>'));
    // The signs alone choose the form: "0 < p < 2e5" has two "<" and is a range, while "2e5 > p >
    // 0" has two ">" and is dropped.
    const bool between = below == 2 && above == 0;
    const bool upperOnly = below == 1 && above == 0;
    const bool lowerOnly = above == 1 && below == 0;
    if (!between && !upperOnly && !lowerOnly)
        return;
    const QStringList words = EchoSettings::Tokens(line);
    QString variable;
    QString lower = QStringLiteral("Default");
    QString upper = QStringLiteral("Default");
    // The signs count as words too: in "0 < p < 2e5" the bounds are words 0 and 4 and the variable
    // is word 2.
    if (between) {
        variable = words.value(2);
        lower = words.value(0);
        upper = words.value(4);
    } else if (upperOnly) {
        variable = words.value(0);
        upper = words.value(2);
    } else {
        variable = words.value(0);
        lower = words.value(2);
    }
    const qint64 value = EchoSettings::OptionValue(GetCutoffVariableIds(), GetCutoffVariableKeywords(), variable,
                                                   EchoSettings::EOptionMatch::Keyword);
    double low = 0.0;
    double high = 0.0;
    // All three parts must be readable before anything is stored, so a bad line never leaves half
    // a cut-off. "T < 5000" gives low 999999 and high 5000.
    if (value < 0 || !ReadTricksBound(lower, &low) || !ReadTricksBound(upper, &high))
        return;
    solver.SetPointF(QStringLiteral("Cutoff.%1").arg(value), QPointF(low, high), QPointF(kTricksUnset, kTricksUnset));
}
} // namespace

bool CKelvoSimulation::ReadTricksSection()
{
    CSolver &solver = GetSolver();
    for (const QString &stored : EchoSettings::Section(*this, QStringLiteral("### Tricks"))) {
        const QString line = EchoSettings::StripHashes(stored);
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        QString label = parts.value(0);
        label.remove(QLatin1Char(' '));
        // A cut-off line such as "T < 5000" has no colon, so its label becomes "T<5000", matches
        // neither table and falls through to the last branch.
        if (const char *key = TricksKey(kTricksOverRelaxations, int(std::size(kTricksOverRelaxations)), label)) {
            // The value stands after "label :", as the third word.
            EchoSettings::StoreDouble(solver, QLatin1String(key), EchoSettings::Tokens(line).value(2), kTricksUnset);
        } else if (const char *key = TricksKey(kTricksUpdateFactors, int(std::size(kTricksUpdateFactors)), label)) {
            // Taken from between the first and second colon rather than by word position; a line
            // without a value passes on an empty text.
            QString value = parts.value(1);
            value.remove(QLatin1Char(' '));
            EchoSettings::StoreDouble(solver, QLatin1String(key), value, 1.0);
        } else {
            ReadTricksCutoff(solver, line);
        }
    }
    // Unrecognised lines and an empty section are no failure, so this step never stops its caller.
    return true;
}
