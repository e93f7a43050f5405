// What the zone's boundary conditions and envelopes are in the views: one
// selectable per condition or envelope and viewer, under the zone's own.

#include "modules/kelvo/items/zone.h"

#include "core/documenthost.h"
#include "core/selectableinterface.h"
#include "drawables/surfacedrawable.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"

#include <algorithm>

namespace
{
// The surfaces refuse a start beyond their end, so a range moved past the
// old end in one step needs its start again once the end has moved.
void PushBCRange(CKelvoBCSelectable *selectable, const IVector3D &start, const IVector3D &end)
{
    // The start goes first for ranges that move down: from 8..12 to 1..5, an end of 5 would be
    // refused while the start is still 8.
    selectable->SetRangeStarts(start);
    selectable->SetRangeEnds(end);
    // Reading the start back shows whether it was refused. From 1..5 to 8..12 the start 8 fails
    // against the old end 5, the end becomes 12, and the second try succeeds.
    if (selectable->GetRangeStart() != start)
        selectable->SetRangeStarts(start);
}

// The envelope keeps its own corners, so the start components beyond the old
// end wait until the end has moved; each component still changes once.
void PushEnvelopeRange(CKelvoEnvelopeSelectable *selectable, const IVector3D &start, const IVector3D &end)
{
    // Both corners are read before the first setter runs, since the comparison below needs the old
    // values.
    const IVector3D oldStart = selectable->GetIJKMin();
    const IVector3D oldEnd = selectable->GetIJKMax();
    IVector3D first = start;
    for (int c = 0; c < 3; ++c) {
        if (IndexComponent(start, c) > IndexComponent(oldEnd, c))
            IndexComponent(first, c) = IndexComponent(oldStart, c);
    }
    selectable->SetIJKMin(first);
    selectable->SetIJKMax(end);
    // Brings in the components held back above; when there were none, the corner is unchanged and
    // the call does nothing.
    selectable->SetIJKMin(start);
}
} // namespace

QList<CKelvoBCSelectable *> CZone::AllBCSelectables(qint64 viewerId) const
{
    QList<CKelvoBCSelectable *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return found;
    // The viewer id is passed on as it is, including the -1 the range updates use. The cast then
    // drops whatever is not a boundary condition selectable.
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), kBCType)) {
        if (auto *bc = dynamic_cast<CKelvoBCSelectable *>(s))
            found.append(bc);
    }
    return found;
}

QList<CKelvoBCSelectable *> CZone::GetBCSelectables(qint64 viewerId, qint64 id) const
{
    QList<CKelvoBCSelectable *> found = AllBCSelectables(viewerId);
    // Narrows the list to one condition; the order of the remaining entries is kept.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [id](const CKelvoBCSelectable *s) { return s->GetBCId() != id; }),
                found.end());
    return found;
}

QList<CKelvoEnvelopeSelectable *> CZone::AllEnvelopeSelectables(qint64 viewerId) const
{
    QList<CKelvoEnvelopeSelectable *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), kEnvelopeType)) {
        if (auto *envelope = dynamic_cast<CKelvoEnvelopeSelectable *>(s))
            found.append(envelope);
    }
    return found;
}

// The envelope counterpart of GetBCSelectables: an unknown id or a missing host gives an empty
// list.
QList<CKelvoEnvelopeSelectable *> CZone::GetEnvelopeSelectables(qint64 viewerId, qint64 id) const
{
    QList<CKelvoEnvelopeSelectable *> found = AllEnvelopeSelectables(viewerId);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [id](const CKelvoEnvelopeSelectable *s) { return s->GetEnvelopeId() != id; }),
                found.end());
    return found;
}

void CZone::CreateBCSelectables(qint64 viewerId, qint64 id)
{
    IDocumentHost *host = DocumentHost::Get();
    // An id the zone does not hold creates nothing.
    if (!host || FindBCIndex(id) < 0)
        return;
    // Viewer -1 stands for all viewers of the simulation, handled one by one through a call of
    // this same method. Skipping a -1 in the list keeps that call from repeating itself forever.
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(GetSimulationId())) {
            if (viewer != -1)
                CreateBCSelectables(viewer, id);
        }
        return;
    }
    const int face = int(GetBCFaceIndex(id));
    const int type = int(GetBCType(id));
    // value(0) gives null for an empty list, which means this view has no selectable for the
    // condition yet.
    CKelvoBCSelectable *selectable = GetBCSelectables(viewerId, id).value(0);
    if (selectable) {
        selectable->SetFaceNumber(face);
        selectable->SetBCType(type);
    } else {
        selectable = new CKelvoBCSelectable(kBCType, GetSimulationId(), viewerId, GetItemId(), face, type, id, true);
    }
    // Needed on both paths, because the constructor takes the face and the type but no range.
    PushBCRange(selectable, GetBCStart(id), GetBCEnd(id));
    // Attaches the selectable below the zone's own one, also when it was reused; a view without a
    // zone selectable skips this.
    if (ISelectable *main = GetSelectable(viewerId))
        main->AddChild(selectable, false);
}

void CZone::CreateEnvelopeSelectables(qint64 viewerId, qint64 id)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host || IndexOfEnvelope(id) < 0)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(GetSimulationId())) {
            if (viewer != -1)
                CreateEnvelopeSelectables(viewer, id);
        }
        return;
    }
    const IVector3D start = GetEnvelopeStart(id);
    const IVector3D end = GetEnvelopeEnd(id);
    CKelvoEnvelopeSelectable *selectable = GetEnvelopeSelectables(viewerId, id).value(0);
    // Only an existing selectable needs the range pushed; a new one gets both corners through its
    // constructor.
    if (selectable)
        PushEnvelopeRange(selectable, start, end);
    else
        selectable = new CKelvoEnvelopeSelectable(kEnvelopeType, GetSimulationId(), viewerId, GetItemId(), start, end,
                                                  id, true);
    if (ISelectable *main = GetSelectable(viewerId))
        main->AddChild(selectable, false);
}

void CZone::RangeToBCSelectables(qint64 id)
{
    const IVector3D start = GetBCStart(id);
    const IVector3D end = GetBCEnd(id);
    // Only updates selectables that exist; a view without one for this condition gets none here.
    for (CKelvoBCSelectable *s : GetBCSelectables(-1, id))
        PushBCRange(s, start, end);
}

void CZone::RangeToEnvelopeSelectables(qint64 id)
{
    const IVector3D start = GetEnvelopeStart(id);
    const IVector3D end = GetEnvelopeEnd(id);
    // PushEnvelopeRange is used instead of the two plain setters because the new start may lie
    // beyond the old end.
    for (CKelvoEnvelopeSelectable *s : GetEnvelopeSelectables(-1, id))
        PushEnvelopeRange(s, start, end);
}

void CZone::DeleteStaleSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    const QVector<qint64> bcIds = GetBCIds();
    // The loop runs over a list of its own that AllBCSelectables built, so deleting through the
    // host does not disturb it.
    for (CKelvoBCSelectable *s : AllBCSelectables(viewerId)) {
        if (!bcIds.contains(s->GetBCId()))
            host->DeleteSelectable(s, true);
    }
    const QVector<qint64> envelopeIds = GetEnvelopeIds();
    for (CKelvoEnvelopeSelectable *s : AllEnvelopeSelectables(viewerId)) {
        // Compared by envelope id, so envelopes still in the zone keep their selectables.
        if (!envelopeIds.contains(s->GetEnvelopeId()))
            host->DeleteSelectable(s, true);
    }
}
