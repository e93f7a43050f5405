// The output and log entries of the solver record, and what keeps their
// scopes in step with the simulation's items.

#include "modules/kelvo/model/solver.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/simulation.h"
#include "modules/solverfiles/model/recordentries.h"

namespace
{

// Built at the first call and then shared, so the returned reference stays valid and does not
// depend on the order in which static objects are initialised.
const QString &OutputGroup()
{
    static const QString group = QStringLiteral("Output");
    return group;
}

const QString &LogGroup()
{
    static const QString group = QStringLiteral("Log");
    return group;
}

} // namespace

// Translates a position into the entry's stored id, since keys are built from ids while callers
// count positions. The empty result for an unknown position is what the setters test before they
// write.
QString CSolver::OutputKey(qint64 position, const QString &name) const
{
    const qint64 id = GetOutputId(position);
    return id < 0 ? QString() : EntryKey(OutputGroup(), id, name);
}

// The "Data" key of an output serves as the group name of its data entries. A missing output gives
// an empty group, which the callers must catch before using it.
QString CSolver::OutputDataGroup(qint64 position) const
{
    return OutputKey(position, QStringLiteral("Data"));
}

QString CSolver::OutputDataKey(qint64 position, qint64 dataPosition, const QString &name) const
{
    // The id is -1 both for a missing output and for a missing data entry, so one test covers both
    // and the group used below is not empty.
    const qint64 id = GetOutputDataId(position, dataPosition);
    return id < 0 ? QString() : EntryKey(OutputDataGroup(position), id, name);
}

QString CSolver::LogKey(qint64 position, const QString &name) const
{
    const qint64 id = GetLogId(position);
    return id < 0 ? QString() : EntryKey(LogGroup(), id, name);
}

qint64 CSolver::GetOutputCount() const
{
    return GetEntryCount(*this, OutputGroup());
}

qint64 CSolver::GetOutputId(qint64 position) const
{
    return GetEntryId(*this, OutputGroup(), position);
}

qint64 CSolver::GetOutputDataCount(qint64 position) const
{
    const QString group = OutputDataGroup(position);
    return group.isEmpty() ? 0 : GetEntryCount(*this, group);
}

qint64 CSolver::GetOutputDataId(qint64 position, qint64 dataPosition) const
{
    const QString group = OutputDataGroup(position);
    return group.isEmpty() ? -1 : GetEntryId(*this, group, dataPosition);
}

qint64 CSolver::GetLogCount() const
{
    return GetEntryCount(*this, LogGroup());
}

qint64 CSolver::GetLogId(qint64 position) const
{
    return GetEntryId(*this, LogGroup(), position);
}

QStringList CSolver::GetLogParameterList(qint64 position) const
{
    const QString key = LogKey(position, QStringLiteral("ParameterList"));
    return key.isEmpty() ? QStringList() : GetStringList(key, QStringList());
}

// Replaces only the names. A caller that changes their number must also set the scope ids, which
// are matched to them by index.
void CSolver::SetLogParameterList(qint64 position, const QStringList &parameters)
{
    const QString key = LogKey(position, QStringLiteral("ParameterList"));
    if (!key.isEmpty())
        SetStringList(key, parameters, QStringList());
}

QVector<qint64> CSolver::GetLogScopeIdList(qint64 position) const
{
    const QString key = LogKey(position, QStringLiteral("ScopeIdList"));
    return key.isEmpty() ? QVector<qint64>() : GetInt64List(key, QVector<qint64>());
}

void CSolver::SetLogScopeIdList(qint64 position, const QVector<qint64> &scopeIds)
{
    const QString key = LogKey(position, QStringLiteral("ScopeIdList"));
    if (!key.isEmpty())
        SetInt64List(key, scopeIds, QVector<qint64>());
}

// Unlike a log, an output has no scope list beside its parameters; the scopes are held in its data
// entries.
void CSolver::SetOutputParameterList(qint64 position, const QStringList &parameters)
{
    const QString key = OutputKey(position, QStringLiteral("ParameterList"));
    if (!key.isEmpty())
        SetStringList(key, parameters, QStringList());
}

// An empty name removes the key, after which GetOutputName returns "NONAME".
void CSolver::SetOutputName(qint64 position, const QString &name)
{
    const QString key = OutputKey(position, QStringLiteral("Name"));
    if (!key.isEmpty())
        SetString(key, name, QString());
}

qint64 CSolver::AddOutput(bool withData)
{
    const qint64 position = AddEntry(*this, OutputGroup());
    if (withData)
        AddOutputData(position);
    return position;
}

qint64 CSolver::AddLog()
{
    return AddEntry(*this, LogGroup());
}

QString CSolver::GetOutputName(qint64 position) const
{
    const QString key = OutputKey(position, QStringLiteral("Name"));
    return key.isEmpty() ? QStringLiteral("NONAME") : GetString(key, QStringLiteral("NONAME"));
}

QStringList CSolver::GetOutputParameterList(qint64 position) const
{
    const QString key = OutputKey(position, QStringLiteral("ParameterList"));
    return key.isEmpty() ? QStringList() : GetStringList(key, QStringList());
}

// Scope -1 is the default and removes the key. The index range stays as it was, so
// ClampOutputRanges has to run afterwards to fit it to the new item.
void CSolver::SetOutputDataScopeId(qint64 position, qint64 dataPosition, qint64 scopeId)
{
    const QString key = OutputDataKey(position, dataPosition, QStringLiteral("ScopeId"));
    if (!key.isEmpty())
        SetInt64(key, scopeId, -1);
}

void CSolver::SetOutputDataType(qint64 position, qint64 dataPosition, qint64 type)
{
    const QString key = OutputDataKey(position, dataPosition, QStringLiteral("Type"));
    if (!key.isEmpty())
        SetInt64(key, type, 0);
}

void CSolver::SetOutputDataBCType(qint64 position, qint64 dataPosition, qint64 bcType)
{
    const QString key = OutputDataKey(position, dataPosition, QStringLiteral("BCType"));
    if (!key.isEmpty())
        SetInt64(key, bcType, 0);
}

qint64 CSolver::AddOutputData(qint64 position)
{
    // A position that names no output would otherwise make one with id -1.
    const QString group = OutputDataGroup(position);
    return group.isEmpty() ? -1 : AddEntry(*this, group);
}

void CSolver::ClampOutputRanges(qint64 scopeId)
{
    IDocumentHost *host = DocumentHost::Get();
    const ISimulation *simulation =
        host ? host->GetSimulation(GetInt64(QStringLiteral("#SimulationId"), -1)) : nullptr;
    if (!simulation)
        return;

    // Serves both as the lower bound, since indices count from 1, and as the default under which a
    // range is not stored.
    const IVector3D lower(1, 1, 1);
    const qint64 outputs = GetOutputCount();
    for (qint64 i = 0; i < outputs; ++i) {
        const QString group = OutputDataGroup(i);
        for (qint64 j = GetEntryCount(*this, group) - 1; j >= 0; --j) {
            const qint64 dataId = GetEntryId(*this, group, j);
            const qint64 scope = GetInt64(EntryKey(group, dataId, QStringLiteral("ScopeId")), -1);
            // With -1 this test lets every entry through; entries without a scope of their own are
            // still skipped below, as they name no item to clamp to.
            if (scopeId != -1 && scope != scopeId)
                continue;
            const CItem *item = scope < 0 ? nullptr : simulation->GetItem(scope, -1);
            if (!item)
                continue;
            const IVector3D upper = item->GetDimensions();
            // An item whose grid is not known yet has no points: clamping
            // into it would overwrite the user's range with zeros.
            if (upper.x < 1 || upper.y < 1 || upper.z < 1)
                continue;
            // For an item of 33 x 17 x 1 points, a stored IJKMax of (40, 9, 5) becomes (33, 9, 1).
            // Both ends get the same bounds, so a range that was in order stays in order.
            ClampIVector3D(EntryKey(group, dataId, QStringLiteral("IJKMin")), lower, upper, lower);
            ClampIVector3D(EntryKey(group, dataId, QStringLiteral("IJKMax")), lower, upper, lower);
        }
    }
}

void CSolver::MirrorOutputRanges(qint64 zoneId, qint64 axis)
{
    IDocumentHost *host = DocumentHost::Get();
    const ISimulation *simulation =
        host ? host->GetSimulation(GetInt64(QStringLiteral("#SimulationId"), -1)) : nullptr;
    if (!simulation || zoneId < 0 || axis < 0 || axis > 2)
        return;
    const CItem *zone = simulation->GetItem(zoneId, -1);
    if (!zone)
        return;
    const IVector3D dims = zone->GetDimensions();
    // The number of points along the reversed axis; the other two components of each range are
    // left alone.
    const qint64 n = axis == 0 ? dims.x : (axis == 1 ? dims.y : dims.z);
    const IVector3D unit(1, 1, 1);
    const qint64 outputs = GetOutputCount();
    for (qint64 i = 0; i < outputs; ++i) {
        const QString group = OutputDataGroup(i);
        for (qint64 j = GetEntryCount(*this, group) - 1; j >= 0; --j) {
            const qint64 dataId = GetEntryId(*this, group, j);
            if (GetInt64(EntryKey(group, dataId, QStringLiteral("ScopeId")), -1) != zoneId)
                continue;
            const QString minKey = EntryKey(group, dataId, QStringLiteral("IJKMin"));
            const QString maxKey = EntryKey(group, dataId, QStringLiteral("IJKMax"));
            // An absent end reads as (1, 1, 1), the first point, and is mirrored like a stored
            // one: with 33 points it moves to index 33 on the axis.
            IVector3D low = GetIVector3D(minKey, unit);
            IVector3D high = GetIVector3D(maxKey, unit);
            // References into the two vectors, so the assignments below change the values that are
            // written back.
            qint64 &lowAt = axis == 0 ? low.x : (axis == 1 ? low.y : low.z);
            qint64 &highAt = axis == 0 ? high.x : (axis == 1 ? high.y : high.z);
            // Kept because the next line overwrites the low end, which the new high end is
            // calculated from.
            const qint64 oldLow = lowAt;
            // Index i becomes n - i + 1, and the ends swap roles so that low stays below high.
            // With n = 33, the range 5 to 12 becomes 22 to 29; mirroring again restores 5 to 12.
            lowAt = n - highAt + 1;
            highAt = n - oldLow + 1;
            SetIVector3D(minKey, low, unit);
            SetIVector3D(maxKey, high, unit);
        }
    }
}

// Expects the id of a real item. Passing -1 would match entries without a scope and the global log
// columns.
void CSolver::RemoveScopeReferences(qint64 scopeId)
{
    const qint64 outputs = GetOutputCount();
    for (qint64 i = 0; i < outputs; ++i) {
        const QString group = OutputDataGroup(i);
        // Runs from the last entry down, because a removal shifts the positions after it; counting
        // up would skip the entry that follows a removed one.
        for (qint64 j = GetEntryCount(*this, group) - 1; j >= 0; --j) {
            const qint64 dataId = GetEntryId(*this, group, j);
            if (GetInt64(EntryKey(group, dataId, QStringLiteral("ScopeId")), -1) == scopeId)
                RemoveSubPack(QStringLiteral("%1.%2").arg(group).arg(dataId));
        }
    }

    const qint64 logs = GetLogCount();
    for (qint64 k = 0; k < logs; ++k) {
        // Works on copies of both lists, which are written back after the loop.
        QVector<qint64> scopes = GetLogScopeIdList(k);
        QStringList parameters = GetLogParameterList(k);
        // Also runs backwards, so that removals do not disturb the indices still to come. Removing
        // item 7 from scopes -1, 7, 7 with "default", "ITIME", "STIME" leaves -1 with "default".
        for (int m = scopes.size() - 1; m >= 0; --m) {
            if (scopes.at(m) != scopeId)
                continue;
            scopes.removeAt(m);
            // The lists should run in step, but a stored pair may not.
            if (m < parameters.size())
                parameters.removeAt(m);
        }
        // When no column is left, both lists are empty, which is their default, so their keys go
        // away.
        SetLogScopeIdList(k, scopes);
        SetLogParameterList(k, parameters);
    }
}
