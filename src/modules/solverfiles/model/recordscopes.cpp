/*
 * Reads, filters and prunes the parameter requests of a record's entries, kept as two parallel
 * lists in which index i of one belongs to index i of the other. Each access turns the entry's
 * position into its id and then into a key, so nothing is cached between calls. Both removal
 * functions go through one helper that takes the condition as a predicate and writes the lists
 * back together, which keeps them aligned.
 */
#include "modules/solverfiles/model/recordscopes.h"

#include "core/datapack.h"
#include "modules/solverfiles/model/recordentries.h"

#include <functional>

namespace
{

// An empty key tells the callers that there is no entry at this position: the getters then return
// an empty list and the setters write nothing.
QString RecordScopeKey(const CDataPack &record, const QString &group, qint64 position, const char *name)
{
    const qint64 id = GetEntryId(record, group, position);
    return id < 0 ? QString() : EntryKey(group, id, QLatin1String(name));
}

void RemoveRecordScopesIf(CDataPack &record, const QString &group, qint64 position,
                          const std::function<bool(const IVector3D &)> &goes)
{
    QStringList parameters = RecordScopes::ParameterList(record, group, position);
    QVector<IVector3D> scopes = RecordScopes::ScopeInfoList(record, group, position);
    // Lists of unequal length count as a change in themselves, so the cut below is stored even
    // when the predicate takes no pair.
    bool changed = parameters.size() != scopes.size();
    while (parameters.size() > scopes.size())
        parameters.removeLast();
    while (scopes.size() > parameters.size())
        scopes.removeLast();
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = parameters.size() - 1; i >= 0; --i) {
        if (goes(scopes.at(i))) {
            scopes.removeAt(i);
            parameters.removeAt(i);
            changed = true;
        }
    }
    if (!changed)
        return;
    RecordScopes::SetParameterList(record, group, position, parameters);
    RecordScopes::SetScopeInfoList(record, group, position, scopes);
}

} // namespace

namespace RecordScopes
{

// The wildcard works from either side: (0, 7, 999999) and (0, 999999, 3) match, while (0, 7, 3)
// and (0, 8, 3) do not.
bool Matches(const IVector3D &scope, const IVector3D &pattern)
{
    const auto matches = [](qint64 a, qint64 b) { return a == kAnyScope || b == kAnyScope || a == b; };
    return matches(scope.x, pattern.x) && matches(scope.y, pattern.y) && matches(scope.z, pattern.z);
}

QStringList ParameterList(const CDataPack &record, const QString &group, qint64 position)
{
    const QString key = RecordScopeKey(record, group, position, "ParameterList");
    return key.isEmpty() ? QStringList() : record.GetStringList(key, QStringList());
}

QVector<IVector3D> ScopeInfoList(const CDataPack &record, const QString &group, qint64 position)
{
    const QString key = RecordScopeKey(record, group, position, "ScopeInfoList");
    return key.isEmpty() ? QVector<IVector3D>() : record.GetIVector3DList(key, QVector<IVector3D>());
}

void SetParameterList(CDataPack &record, const QString &group, qint64 position, const QStringList &parameters)
{
    const QString key = RecordScopeKey(record, group, position, "ParameterList");
    if (!key.isEmpty())
        record.SetStringList(key, parameters, QStringList());
}

void SetScopeInfoList(CDataPack &record, const QString &group, qint64 position, const QVector<IVector3D> &scopes)
{
    const QString key = RecordScopeKey(record, group, position, "ScopeInfoList");
    if (!key.isEmpty())
        record.SetIVector3DList(key, scopes, QVector<IVector3D>());
}

QStringList ParametersInScope(const CDataPack &record, const QString &group, qint64 position,
                              const IVector3D &scope)
{
    const QStringList parameters = ParameterList(record, group, position);
    const QVector<IVector3D> scopes = ScopeInfoList(record, group, position);
    QStringList inScope;
    // Stopping at the shorter list means a parameter without a scope is left out rather than read
    // past the end.
    for (int i = 0, n = qMin(parameters.size(), scopes.size()); i < n; ++i) {
        if (Matches(scopes.at(i), scope))
            inScope.append(parameters.at(i));
    }
    return inScope;
}

void RemoveMatching(CDataPack &record, const QString &group, qint64 position, const IVector3D &pattern)
{
    RemoveRecordScopesIf(record, group, position,
                         [&pattern](const IVector3D &scope) { return Matches(scope, pattern); });
}

void RemoveItemRequests(CDataPack &record, qint64 itemId)
{
    // The symmetric match would also take the requests stored for every
    // block, which name no item and so outlive any one of them.
    const auto ofItem = [itemId](const IVector3D &scope) {
        // With itemId 7, (0, 7, 999999) and (1, 7, 3) go; (0, 999999, 999999) fails the exact
        // test, and (2, 7, 3) stays because its section is neither of the two.
        return scope.y == itemId &&
               (Matches(scope, IVector3D(kBlockSection, itemId, kAnyScope)) ||
                Matches(scope, IVector3D(kBoundarySection, itemId, kAnyScope)));
    };
    for (const QString &group : {QStringLiteral("Log"), QStringLiteral("Output")}) {
        // The count can be taken once: removal touches only an entry's two lists, and its
        // placeholder key keeps the entry, and so the positions, in place.
        for (qint64 n = 0, count = GetEntryCount(record, group); n < count; ++n)
            RemoveRecordScopesIf(record, group, n, ofItem);
    }
}

} // namespace RecordScopes
