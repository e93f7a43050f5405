/*
 * Turns the text or combo position of a dock widget into the number to store, with NumberRequired
 * as the parser behind both other text rules.
 */
#include "modules/kelvo/docks/solverdockvalues.h"

#include "modules/kelvo/model/optiontable.h"

namespace
{
constexpr double kSolverDockNotSet = 999999.0;
} // namespace

namespace SolverDockValues
{
bool EmptyIsUnset(const QString &text, double *value)
{
    if (text.isEmpty()) {
        *value = kSolverDockNotSet;
        return true;
    }
    return NumberRequired(text, false, value);
}

// On refusal value keeps what it had, so callers must test the result first.
bool NumberRequired(const QString &text, bool nonNegative, double *value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || (nonNegative && number < 0.0))
        return false;
    *value = number;
    return true;
}

double FallbackToDefault(const QString &text, double defaultValue)
{
    double number = 0.0;
    return NumberRequired(text, true, &number) ? number : defaultValue;
}

qint64 OrderedOr(const QVector<int> &order, int index, qint64 fallback)
{
    // The flag tells a listed value of 0 from a miss.
    bool found = false;
    const qint64 value = OptionValueAtPosition(order, index, &found);
    return found ? value : fallback;
}
} // namespace SolverDockValues
