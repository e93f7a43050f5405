#include "solution/variables/variablechoice.h"

#include "solution/variables/variablemanager.h"

#include <algorithm>

namespace
{

bool Offered(const IVariable *variable, int shape)
{
    return variable && variable->IsListed() && (shape == -1 || variable->GetShape() == shape);
}

// Edits (a letter changed, left out, added, or two neighbours swapped) that
// turn a into b; limit + 1 for any count beyond limit.
int KeySlipDistance(const QString &a, const QString &b, int limit)
{
    const int n = a.size();
    const int m = b.size();
    if (qAbs(n - m) > limit)
        return limit + 1;
    // Three rows of the table are enough for the swap of two neighbours.
    QVector<int> before(m + 1), previous(m + 1), current(m + 1);
    for (int j = 0; j <= m; ++j)
        previous[j] = j;
    for (int i = 1; i <= n; ++i) {
        current[0] = i;
        for (int j = 1; j <= m; ++j) {
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = qMin(qMin(previous[j] + 1, current[j - 1] + 1), previous[j - 1] + change);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = qMin(d, before[j - 2] + 1);
            current[j] = d;
        }
        before.swap(previous);
        previous.swap(current);
    }
    return qMin(previous[m], limit + 1);
}

// A name's part before its "[", as "Rho" of "Rho[Q]".
QString BaseName(const QString &name)
{
    const int bracket = name.indexOf(QLatin1Char('['));
    return (bracket < 0 ? name : name.left(bracket)).trimmed();
}

} // namespace

VariableIdList GetChooserOwnVariableIds(qint64 simulationId, int shape)
{
    const CVariableManager *manager = CVariableManager::Instance();
    VariableIdList ids;
    for (const qint64 id : manager->GetVariables(simulationId, false)) {
        const IVariable *variable = manager->GetVariable(id);
        // A comparison variable that happens to read one simulation only is
        // still listed with the comparisons.
        if (Offered(variable, shape) && (simulationId == -1 || variable->GetSimulationId() != -1))
            ids.append(id);
    }
    return ids;
}

VariableIdList GetChooserComparisonVariableIds(qint64 simulationId, int shape)
{
    VariableIdList ids;
    if (simulationId == -1)
        return ids;
    const CVariableManager *manager = CVariableManager::Instance();
    // The manager files a variable under -1 only when it reads several
    // simulations or none; the comparisons are those that belong to no
    // simulation of their own, whatever they read.
    for (int i = 0; i < manager->GetVariableCount(); ++i) {
        const IVariable *variable = manager->GetVariableAt(i);
        if (!Offered(variable, shape))
            continue;
        const VariableIdList users = variable->GetSimulationIds();
        const bool comparison = variable->GetSimulationId() == -1 || (users.size() > 1 && users.contains(simulationId));
        if (comparison && (users.isEmpty() || users.contains(simulationId)))
            ids.append(variable->GetId());
    }
    return ids;
}

VariableIdList GetChooserVariableIds(qint64 simulationId, int shape)
{
    return GetChooserOwnVariableIds(simulationId, shape) + GetChooserComparisonVariableIds(simulationId, shape);
}

qint64 FindChooserVariableByName(qint64 simulationId, int shape, const QString &name)
{
    if (name.isEmpty())
        return -1;
    const QString wanted = name.toUpper();
    const CVariableManager *manager = CVariableManager::Instance();
    for (const qint64 id : GetChooserVariableIds(simulationId, shape)) {
        if (manager->GetVariable(id)->GetName().toUpper() == wanted)
            return id;
    }
    return -1;
}

QStringList FindCloseChooserVariableNames(qint64 simulationId, int shape, const QString &name, int count)
{
    const QString typed = name.trimmed().toUpper();
    if (typed.isEmpty() || count <= 0)
        return {};
    // One slip per three letters, and at least one.
    const int limit = qMax(1, typed.size() / 3);
    struct SCandidate
    {
        int rank;
        int distance;
        int order;
        QString name;
    };
    QVector<SCandidate> close;
    const CVariableManager *manager = CVariableManager::Instance();
    const VariableIdList ids = GetChooserVariableIds(simulationId, shape);
    for (int k = 0; k < ids.size(); ++k) {
        const QString shown = manager->GetVariable(ids.at(k))->GetName();
        const QString upper = shown.toUpper();
        const QString base = BaseName(upper);
        if (upper == typed)
            continue;
        if (base == typed) {
            close.append({0, 0, k, shown});
        } else if (upper.startsWith(typed)) {
            close.append({1, upper.size() - typed.size(), k, shown});
        } else {
            const int distance = KeySlipDistance(typed, base, limit);
            if (distance <= limit)
                close.append({2, distance, k, shown});
            else if (typed.size() >= 2 && upper.contains(typed))
                close.append({3, 0, k, shown});
        }
    }
    std::stable_sort(close.begin(), close.end(), [](const SCandidate &a, const SCandidate &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
    QStringList names;
    for (const SCandidate &candidate : close) {
        if (names.size() == count)
            break;
        if (!names.contains(candidate.name))
            names.append(candidate.name);
    }
    return names;
}
