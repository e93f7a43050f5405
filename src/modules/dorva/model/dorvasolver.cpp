#include "modules/dorva/model/dorvasolver.h"

namespace
{
const QString kLogGroup = QStringLiteral("Log");
const QString kOutputGroup = QStringLiteral("Output");

QString EntryKey(const QString &group, qint64 id, const char *key)
{
    return QStringLiteral("%1.%2.%3").arg(group).arg(id).arg(QLatin1String(key));
}
} // namespace

CDorvaSolver::CDorvaSolver() = default;

CDorvaSolver::~CDorvaSolver() = default;

bool CDorvaSolver::ScopeMatches(const IVector3D &scope, const IVector3D &pattern)
{
    const auto matches = [](qint64 a, qint64 b) { return a == kAnyScope || b == kAnyScope || a == b; };
    return matches(scope.x, pattern.x) && matches(scope.y, pattern.y) && matches(scope.z, pattern.z);
}

double CDorvaSolver::GetMach() const
{
    return GetDouble(QStringLiteral("Flow.Mach"), 0.4);
}

// ------------------------------------------------------------ entries

int CDorvaSolver::GetLogCount() const
{
    return GetSubPackIds(kLogGroup).size();
}

int CDorvaSolver::GetOutputCount() const
{
    return GetSubPackIds(kOutputGroup).size();
}

qint64 CDorvaSolver::GetLogId(int index) const
{
    return EntryId(kLogGroup, index);
}

qint64 CDorvaSolver::GetOutputId(int index) const
{
    return EntryId(kOutputGroup, index);
}

QStringList CDorvaSolver::GetLogParameterList(int index) const
{
    return ParameterList(kLogGroup, index);
}

QStringList CDorvaSolver::GetOutputParameterList(int index) const
{
    return ParameterList(kOutputGroup, index);
}

QVector<IVector3D> CDorvaSolver::GetLogScopeInfoList(int index) const
{
    return ScopeInfoList(kLogGroup, index);
}

QVector<IVector3D> CDorvaSolver::GetOutputScopeInfoList(int index) const
{
    return ScopeInfoList(kOutputGroup, index);
}

void CDorvaSolver::SetLogParameterList(int index, const QStringList &parameters)
{
    SetParameterList(kLogGroup, index, parameters);
}

void CDorvaSolver::SetOutputParameterList(int index, const QStringList &parameters)
{
    SetParameterList(kOutputGroup, index, parameters);
}

void CDorvaSolver::SetLogScopeInfoList(int index, const QVector<IVector3D> &scopes)
{
    SetScopeInfoList(kLogGroup, index, scopes);
}

void CDorvaSolver::SetOutputScopeInfoList(int index, const QVector<IVector3D> &scopes)
{
    SetScopeInfoList(kOutputGroup, index, scopes);
}

void CDorvaSolver::RemoveLogScopeEntries(int index, const IVector3D &pattern)
{
    RemoveScopeEntries(kLogGroup, index, pattern);
}

void CDorvaSolver::RemoveOutputScopeEntries(int index, const IVector3D &pattern)
{
    RemoveScopeEntries(kOutputGroup, index, pattern);
}

void CDorvaSolver::RemoveItemFromScopes(qint64 itemId)
{
    const IVector3D blockScope(Section_Blocks, itemId, kAnyScope);
    const IVector3D boundaryScope(Section_BoundaryConditions, itemId, kAnyScope);
    for (int n = 0, count = GetLogCount(); n < count; ++n) {
        RemoveLogScopeEntries(n, blockScope);
        RemoveLogScopeEntries(n, boundaryScope);
    }
    for (int n = 0, count = GetOutputCount(); n < count; ++n) {
        RemoveOutputScopeEntries(n, blockScope);
        RemoveOutputScopeEntries(n, boundaryScope);
    }
}

qint64 CDorvaSolver::EntryId(const QString &group, int index) const
{
    const QVector<qint64> ids = GetSubPackIds(group);
    return index >= 0 && index < ids.size() ? ids.at(index) : -1;
}

QStringList CDorvaSolver::ParameterList(const QString &group, int index) const
{
    const qint64 id = EntryId(group, index);
    return id < 0 ? QStringList() : GetStringList(EntryKey(group, id, "ParameterList"), QStringList());
}

QVector<IVector3D> CDorvaSolver::ScopeInfoList(const QString &group, int index) const
{
    const qint64 id = EntryId(group, index);
    if (id < 0)
        return {};
    return ToIVector3DList(GetInt64List(EntryKey(group, id, "ScopeInfoList"), QVector<qint64>()));
}

void CDorvaSolver::SetParameterList(const QString &group, int index, const QStringList &parameters)
{
    const qint64 id = EntryId(group, index);
    if (id >= 0)
        SetStringList(EntryKey(group, id, "ParameterList"), parameters, QStringList());
}

void CDorvaSolver::SetScopeInfoList(const QString &group, int index, const QVector<IVector3D> &scopes)
{
    const qint64 id = EntryId(group, index);
    if (id >= 0)
        SetInt64List(EntryKey(group, id, "ScopeInfoList"), FlattenIVector3DList(scopes), QVector<qint64>());
}

void CDorvaSolver::RemoveScopeEntries(const QString &group, int index, const IVector3D &pattern)
{
    QStringList parameters = ParameterList(group, index);
    QVector<IVector3D> scopes = ScopeInfoList(group, index);
    bool changed = parameters.size() != scopes.size();
    while (parameters.size() > scopes.size())
        parameters.removeLast();
    while (scopes.size() > parameters.size())
        scopes.removeLast();
    for (int i = parameters.size() - 1; i >= 0; --i) {
        if (ScopeMatches(scopes.at(i), pattern)) {
            scopes.removeAt(i);
            parameters.removeAt(i);
            changed = true;
        }
    }
    if (!changed)
        return;
    SetParameterList(group, index, parameters);
    SetScopeInfoList(group, index, scopes);
}
