#pragma once
// The writes and change tests the solver dock's edit slots hand to
// EditSolver and EditSolverIfChanged, for the one key a widget owns.

#include "modules/kelvo/model/solver.h"

#include <QString>
#include <QVector>

#include <functional>

namespace SolverDockEdits
{
using Write = std::function<void(CSolver &)>;
using Differs = std::function<bool(const CSolver &)>;

// The value of combo item index in order; the order's first entry for an
// index outside it, as while the combo is cleared.
inline qint64 ValueAt(const QVector<int> &order, int index)
{
    if (index >= 0 && index < order.size())
        return order.at(index);
    return order.isEmpty() ? 0 : order.first();
}

inline Write SetInt(const QString &key, qint64 value, qint64 defaultValue)
{
    return [key, value, defaultValue](CSolver &solver) { solver.SetInt64(key, value, defaultValue); };
}

inline Differs IntDiffers(const QString &key, qint64 value, qint64 defaultValue)
{
    return [key, value, defaultValue](const CSolver &solver) { return solver.GetInt64(key, defaultValue) != value; };
}

inline Write SetBool(const QString &key, bool value, bool defaultValue)
{
    return [key, value, defaultValue](CSolver &solver) { solver.SetBool(key, value, defaultValue); };
}

inline Differs BoolDiffers(const QString &key, bool value, bool defaultValue)
{
    return [key, value, defaultValue](const CSolver &solver) { return solver.GetBool(key, defaultValue) != value; };
}

inline Write SetDouble(const QString &key, double value, double defaultValue)
{
    return [key, value, defaultValue](CSolver &solver) { solver.SetDouble(key, value, defaultValue); };
}
} // namespace SolverDockEdits
