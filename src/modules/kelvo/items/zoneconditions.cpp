// The zone's boundary conditions ("BC.<id>") and envelopes
// ("Envelope.<id>"): ids, ranges, types and compositions.

#include "modules/kelvo/items/zone.h"

#include "core/documenthost.h"
#include "core/simulation.h"
#include "core/subpackids.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"

namespace
{
// Each group name is the first part of every key of its kind, so the range helpers can serve
// conditions and envelopes alike with the group passed in.
const QString kConditionGroup = QStringLiteral("BC");
const QString kEnvelopeGroup = QStringLiteral("Envelope");

// Group BC, id 3 and name IStart give the key BC.3.IStart.
QString ConditionKey(const QString &group, qint64 id, const QString &name)
{
    return QStringLiteral("%1.%2.%3").arg(group).arg(id).arg(name);
}

// Any axis other than 0 or 1 yields z, so callers must keep to 0 to 2.
qint64 DimensionOfAxis(const IVector3D &dims, int axis)
{
    return axis == 0 ? dims.x : (axis == 1 ? dims.y : dims.z);
}

// Without a document host nothing is deleted, which lets the stored values be removed on their
// own.
template <typename Selectable>
void DeleteConditionSelectables(const QList<Selectable *> &selectables)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (Selectable *s : selectables)
        host->DeleteSelectable(s, true);
}
} // namespace

QVector<qint64> CZone::GetBCIds() const
{
    return GetSubPackIds(kConditionGroup);
}

int CZone::GetBCCount() const
{
    return GetBCIds().size();
}

// Gives the position in the id list, not the id, and -1 for an unknown id. The other methods use a
// negative result as their test that a condition exists.
qint64 CZone::FindBCIndex(qint64 id) const
{
    return GetBCIds().indexOf(id);
}

// Callers take a negative id as failure and return -1 before they store anything.
qint64 CZone::TakeNewId(const QString &group)
{
    return TakeNewSubPackId(*this, group);
}

IVector3D CZone::GetRangeStart(const QString &group, qint64 id) const
{
    return IVector3D(GetInt64(ConditionKey(group, id, QStringLiteral("IStart")), 1),
                     GetInt64(ConditionKey(group, id, QStringLiteral("JStart")), 1),
                     GetInt64(ConditionKey(group, id, QStringLiteral("KStart")), 1));
}

// A missing end falls back to the zone's current dimension and a missing start to 1. A range with
// nothing stored therefore covers the whole block, whatever size it has when it is read.
IVector3D CZone::GetRangeEnd(const QString &group, qint64 id) const
{
    const IVector3D dims = GetDimensions();
    return IVector3D(GetInt64(ConditionKey(group, id, QStringLiteral("IEnd")), dims.x),
                     GetInt64(ConditionKey(group, id, QStringLiteral("JEnd")), dims.y),
                     GetInt64(ConditionKey(group, id, QStringLiteral("KEnd")), dims.z));
}

// Passes the same default of 1 that GetRangeStart reads with; the two have to stay equal.
void CZone::StoreRangeStart(const QString &group, qint64 id, const IVector3D &start)
{
    SetInt64(ConditionKey(group, id, QStringLiteral("IStart")), start.x, 1);
    SetInt64(ConditionKey(group, id, QStringLiteral("JStart")), start.y, 1);
    SetInt64(ConditionKey(group, id, QStringLiteral("KStart")), start.z, 1);
}

// The default passed is the dimension at the time of storing, matching GetRangeEnd: in a block
// with dims.x of 33, an end of 33 is handed over as the default value.
void CZone::StoreRangeEnd(const QString &group, qint64 id, const IVector3D &end)
{
    const IVector3D dims = GetDimensions();
    SetInt64(ConditionKey(group, id, QStringLiteral("IEnd")), end.x, dims.x);
    SetInt64(ConditionKey(group, id, QStringLiteral("JEnd")), end.y, dims.y);
    SetInt64(ConditionKey(group, id, QStringLiteral("KEnd")), end.z, dims.z);
}

// ------------------------------------------------------------ boundary conditions

qint64 CZone::AddBC(int face, int type, bool select)
{
    const qint64 id = TakeNewId(kConditionGroup);
    if (id < 0)
        return -1;
    // The subtype is an index into the names for this type and face. Without names it is -1;
    // otherwise type 0 starts at 2 and other types at 0.
    const QStringList subTypes = GetBCSubTypeNames(type, face);
    const qint64 subType = subTypes.isEmpty() ? -1 : (type == 0 ? 2 : 0);
    SetBCFaceIndex(id, face);
    SetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("BCType")), type, kAlwaysStored);
    for (CKelvoBCSelectable *s : GetBCSelectables(-1, id))
        s->SetBCType(type);
    SetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("BCSubType")), subType, -1);
    // Selectables come last, when face, type and subtype are already stored for them to read.
    if (select)
        CreateBCSelectables(-1, id);
    return id;
}

void CZone::RemoveBC(qint64 id)
{
    // An unknown id leaves both the stored values and the selectables alone.
    if (FindBCIndex(id) < 0)
        return;
    RemoveSubPack(QStringLiteral("%1.%2").arg(kConditionGroup).arg(id));
    // Its composition goes with it.
    RemoveSubPack(QStringLiteral("BCComp.%1").arg(id));
    DeleteConditionSelectables(GetBCSelectables(-1, id));
    // The id goes in the condition's place and -1 in the envelope's; RemoveEnvelope passes them
    // the other way round. The step is skipped when the zone does not belong to a
    // CKelvoSimulation.
    if (auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation()))
        simulation->ForgetKeptConditionLook(GetReference(), id, -1);
}

qint64 CZone::DuplicateBC(qint64 id)
{
    if (FindBCIndex(id) < 0)
        return -1;
    const qint64 copy = TakeNewId(kConditionGroup);
    if (copy < 0)
        return -1;
    // Copying the whole pack under a fresh id brings along whatever is stored below BC.<id>, such
    // as face, type and range, without naming the values here.
    SetSubPack(QStringLiteral("%1.%2").arg(kConditionGroup).arg(copy),
               GetSubPack(QStringLiteral("%1.%2").arg(kConditionGroup).arg(id)));
    CreateBCSelectables(-1, copy);
    return copy;
}

qint64 CZone::GetBCFaceIndex(qint64 id) const
{
    return GetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("FaceIndex")), 0);
}

// AddBC makes its first write to a fresh id through this method, and there is no check here that
// the id is known, unlike in SetBCType. Selectables that already exist are told the new face as
// well.
void CZone::SetBCFaceIndex(qint64 id, int face)
{
    SetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("FaceIndex")), face, kAlwaysStored);
    for (CKelvoBCSelectable *s : GetBCSelectables(-1, id))
        s->SetFaceNumber(face);
}

qint64 CZone::GetBCPriority(qint64 id) const
{
    return GetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("Priority")), 0);
}

void CZone::SetBCPriority(qint64 id, qint64 priority)
{
    SetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("Priority")), priority, 0);
}

IVector3D CZone::GetBCStart(qint64 id) const
{
    return GetRangeStart(kConditionGroup, id);
}

IVector3D CZone::GetBCEnd(qint64 id) const
{
    return GetRangeEnd(kConditionGroup, id);
}

// The comparison uses the effective start, defaults included: setting (1, 1, 1) on a condition
// with no stored start writes nothing and leaves the selectables untouched.
void CZone::SetBCStart(qint64 id, const IVector3D &start)
{
    if (FindBCIndex(id) < 0 || GetBCStart(id) == start)
        return;
    StoreRangeStart(kConditionGroup, id, start);
    RangeToBCSelectables(id);
}

void CZone::SetBCEnd(qint64 id, const IVector3D &end)
{
    if (FindBCIndex(id) < 0 || GetBCEnd(id) == end)
        return;
    StoreRangeEnd(kConditionGroup, id, end);
    RangeToBCSelectables(id);
}

// Both corners are stored before the selectables are updated once. Calling SetBCStart and SetBCEnd
// in turn would show them a half-changed range in between.
void CZone::SetBCRange(qint64 id, const IVector3D &start, const IVector3D &end)
{
    if (FindBCIndex(id) < 0 || (GetBCStart(id) == start && GetBCEnd(id) == end))
        return;
    StoreRangeStart(kConditionGroup, id, start);
    StoreRangeEnd(kConditionGroup, id, end);
    RangeToBCSelectables(id);
}

void CZone::SetBCType(qint64 id, int type)
{
    if (FindBCIndex(id) < 0)
        return;
    SetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("BCType")), type, kAlwaysStored);
    for (CKelvoBCSelectable *s : GetBCSelectables(-1, id))
        s->SetBCType(type);
}

// -1 means no subtype, the same value AddBC stores when the type has no names.
qint64 CZone::GetBCSubType(qint64 id) const
{
    return GetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("BCSubType")), -1);
}

int CZone::GetBCWallFunction(qint64 id) const
{
    return int(GetInt64(ConditionKey(kConditionGroup, id, QStringLiteral("WallFunc")), 2));
}

void CZone::ResetBCComposition(qint64 id)
{
    // The fractions come from the solver, so without a CKelvoSimulation there is nothing to reset
    // to and the composition stays as it is.
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    if (FindBCIndex(id) < 0 || !simulation)
        return;
    const CSolver &solver = simulation->GetSolver();
    for (qint64 component : solver.GetSubPackIds(QStringLiteral("Zult.Active"))) {
        // Condition 3 and component 7 use the key BCComp.3.7.Data. RemoveBC drops everything under
        // BCComp.<id>, so this prefix must match the one there.
        SetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(component), solver.GetComponentFraction(component),
                  999999.0);
    }
}

// ------------------------------------------------------------ envelopes

QVector<qint64> CZone::GetEnvelopeIds() const
{
    return GetSubPackIds(kEnvelopeGroup);
}

int CZone::GetEnvelopeCount() const
{
    return GetEnvelopeIds().size();
}

int CZone::IndexOfEnvelope(qint64 id) const
{
    return GetEnvelopeIds().indexOf(id);
}

qint64 CZone::AddEnvelope(const IVector3D &start, const IVector3D &end, bool select)
{
    const qint64 id = TakeNewId(kEnvelopeGroup);
    if (id < 0)
        return -1;
    // SetEnvelopeRange ignores ids that are not in the list, so the new envelope gets an entry of
    // its own before its range is set.
    SetInt64(ConditionKey(kEnvelopeGroup, id, QStringLiteral("Usage")), 0, kAlwaysStored);
    SetEnvelopeRange(id, start, end);
    if (select)
        CreateEnvelopeSelectables(-1, id);
    return id;
}

// Follows the same steps as RemoveBC, except that an envelope has no composition to remove.
void CZone::RemoveEnvelope(qint64 id)
{
    if (IndexOfEnvelope(id) < 0)
        return;
    RemoveSubPack(QStringLiteral("%1.%2").arg(kEnvelopeGroup).arg(id));
    DeleteConditionSelectables(GetEnvelopeSelectables(-1, id));
    if (auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation()))
        simulation->ForgetKeptConditionLook(GetReference(), -1, id);
}

qint64 CZone::DuplicateEnvelope(qint64 id)
{
    if (IndexOfEnvelope(id) < 0)
        return -1;
    const qint64 copy = TakeNewId(kEnvelopeGroup);
    if (copy < 0)
        return -1;
    SetSubPack(QStringLiteral("%1.%2").arg(kEnvelopeGroup).arg(copy),
               GetSubPack(QStringLiteral("%1.%2").arg(kEnvelopeGroup).arg(id)));
    CreateEnvelopeSelectables(-1, copy);
    return copy;
}

IVector3D CZone::GetEnvelopeStart(qint64 id) const
{
    return GetRangeStart(kEnvelopeGroup, id);
}

IVector3D CZone::GetEnvelopeEnd(qint64 id) const
{
    return GetRangeEnd(kEnvelopeGroup, id);
}

void CZone::SetEnvelopeRange(qint64 id, const IVector3D &start, const IVector3D &end)
{
    // Compares effective corners, so asking for the full block on an envelope without a stored
    // range changes nothing.
    if (IndexOfEnvelope(id) < 0 || (GetEnvelopeStart(id) == start && GetEnvelopeEnd(id) == end))
        return;
    StoreRangeStart(kEnvelopeGroup, id, start);
    StoreRangeEnd(kEnvelopeGroup, id, end);
    RangeToEnvelopeSelectables(id);
}

qint64 CZone::GetEnvelopeUsage(qint64 id) const
{
    return GetInt64(ConditionKey(kEnvelopeGroup, id, QStringLiteral("Usage")), 0);
}

void CZone::SetEnvelopeUsage(qint64 id, qint64 usage)
{
    if (IndexOfEnvelope(id) < 0)
        return;
    SetInt64(ConditionKey(kEnvelopeGroup, id, QStringLiteral("Usage")), usage, kAlwaysStored);
}

// Returns the first match in id list order when several envelopes share a range, and -1 when none
// matches. Defaults count: an envelope without a stored range matches the full block.
qint64 CZone::FindEnvelopeByRange(const IVector3D &start, const IVector3D &end) const
{
    for (qint64 id : GetEnvelopeIds()) {
        if (GetEnvelopeStart(id) == start && GetEnvelopeEnd(id) == end)
            return id;
    }
    return -1;
}

// ------------------------------------------------------------ both

void CZone::ClampIndexRanges()
{
    const IVector3D dims = GetDimensions();
    // Without dimensions (no grid read yet) clamping would overwrite every
    // stored range.
    if (dims.x < 1 || dims.y < 1 || dims.z < 1)
        return;
    const QStringList axes = {QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};
    for (const QString &group : {kConditionGroup, kEnvelopeGroup}) {
        // The star stands for the id, so one call covers the starts of the whole group along this
        // axis.
        for (int axis = 0; axis < 3; ++axis)
            ClampInt64(QStringLiteral("%1.*.%2Start").arg(group, axes.at(axis)), 1, DimensionOfAxis(dims, axis), 1);
        for (int axis = 0; axis < 3; ++axis) {
            const qint64 n = DimensionOfAxis(dims, axis);
            // Starts and ends are limited to the same interval, which cannot put a start beyond
            // its end: with n of 33, a range from 40 to 50 becomes 33 to 33. The default is n
            // here, as in GetRangeEnd, and 1 for the starts.
            ClampInt64(QStringLiteral("%1.*.%2End").arg(group, axes.at(axis)), 1, n, n);
        }
    }
}
