#pragma once
// How the solver dock's widgets turn what the user entered into the value
// they store. Each rule answers false when nothing is to be written; the dock
// then opens no undo step. A rejected text stays in its field as typed.


#include <QString>
#include <QVector>

namespace SolverDockValues
{
// Empty text is the record's "not set" (999999.0); other text must read as
// a number.
bool EmptyIsUnset(const QString &text, double *value);
// The text must read as a number (empty text does not); with nonNegative a
// negative number is refused too.
bool NumberRequired(const QString &text, bool nonNegative, double *value);
// Empty, unreadable or negative text gives the default, which removes the
// key.
double FallbackToDefault(const QString &text, double defaultValue);
// The value a combo item stands for: order[index], or fallback for an index
// outside the order list (a combo being cleared reports -1).
qint64 OrderedOr(const QVector<int> &order, int index, qint64 fallback);
} // namespace SolverDockValues
