/*
 * Couples a face region on each of two zones, shows the coupling in the viewers and writes it to
 * the solver's input. The item's stored keys hold the state; the setters for a side or for Logi
 * store first and then copy the values to the selectables. The zones hold the forcing as a
 * depended item, which SetZone and the destructor keep up to date, so a side is pointed at another
 * zone through SetZone. On output each zone is split into pieces, each range is cut to a piece and
 * renumbered from 1, and each pair of pieces taking part gives a line.
 */
#include "modules/kelvo/items/forcing.h"

#include "core/boundedread.h"
#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "frame/drawable.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "modules/kelvo/selectables/selectablestates.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QTextStream>

#include <algorithm>

namespace
{
const QString kLogiKey = QStringLiteral("Logi");
const QString kLmaxKey = QStringLiteral("Lmax");
const QString kOverlapMethodKey = QStringLiteral("OverlapMethod");
const QString kIsSuggestKey = QStringLiteral("IsSuggest");
const QString kPriorityKey = QStringLiteral("Priority");
// Serves as the lowest index of a zone, as the default for both ends of a range, and as the one
// that turns an inclusive index difference into a point count.
const IVector3D kForcingCorner(1, 1, 1);
// Face 4 is the low end of the third direction: 4 / 2 gives axis 2, and an even number means index
// 1.
constexpr qint64 kForcingDefaultFace = 4;
constexpr qint64 kForcingDefaultMethod = 2;

// Side 1 with "Face" gives "Zone.1.Face". SwapZones renames whole groups by the same "Zone.n"
// prefix, so the two must stay in step.
QString ForcingKey(int side, const char *name)
{
    return QStringLiteral("Zone.%1.%2").arg(side).arg(QLatin1String(name));
}

// Any axis other than 0 or 1 reads z, so callers keep the axis within 0 to 2.
qint64 ForcingAxis(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The result refers into v itself; writing through it changes the caller's vector.
qint64 &ForcingAxisRef(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A block the file knows by one solver name: a crop of a cropped zone or
// the whole zone (crop -1).
struct SForcingPiece
{
    // Both corners are inclusive and count in the indices of the whole zone, not of the crop.
    IVector3D minimum;
    IVector3D maximum;
    qint64 crop = -1;
};

// The whole zone is a single piece from 1,1,1 to its dimensions, so the writer can run the same
// loops for cropped and uncropped zones.
QVector<SForcingPiece> ForcingPieces(const CItem &zone)
{
    QVector<SForcingPiece> pieces;
    const auto *cropped = dynamic_cast<const CZone *>(&zone);
    if (cropped && cropped->HasCrops()) {
        const QVector<IVector3D> minima = cropped->GetCropMinima();
        const QVector<IVector3D> maxima = cropped->GetCropMaxima();
        // Stopping at the shorter list keeps both at() calls in range. The position c becomes the
        // crop number that GetSolverName later receives.
        for (int c = 0; c < minima.size() && c < maxima.size(); ++c)
            pieces.append({minima.at(c), maxima.at(c), c});
        return pieces;
    }
    pieces.append({kForcingCorner, zone.GetDimensions(), -1});
    return pieces;
}

// What one side needs to be written.
struct SForcingSide
{
    // Borrowed from the simulation for the length of one write; not owned here.
    const CItem *zone = nullptr;
    qint64 face = 0;
    int normal = 0;
    // Index of the face along its normal, in zone indices: 1 for a low face, the zone's dimension
    // for a high one.
    qint64 plane = 1;
    bool rightHanded = true;
    QString faceWord;
    IVector3D minimum;
    IVector3D maximum;
};

// A range flat in a direction (one plane of points, also the piece's first
// or last) takes part where the piece holds that plane; crops sharing a cut
// plane then both take it, as the integrators' subjects do.
bool ForcingPieceTakesPart(const SForcingSide &side, const SForcingPiece &piece)
{
    // Checks the two directions in the face; the normal direction is tested against the plane
    // afterwards. With crops 1 to 5 and 5 to 9, a range 5 to 9 only touches the first (5 < 5
    // fails) and takes part in the second alone, while a flat range 5 to 5 takes part in both.
    for (int step = 1; step <= 2; ++step) {
        const int x = (side.normal + step) % 3;
        const qint64 qmin = ForcingAxis(piece.minimum, x);
        const qint64 qmax = ForcingAxis(piece.maximum, x);
        const qint64 fmin = ForcingAxis(side.minimum, x);
        const qint64 fmax = ForcingAxis(side.maximum, x);
        const bool overlaps = fmin < qmax && qmin < fmax;
        const bool flatInside = fmin == fmax && qmin <= fmin && fmin <= qmax;
        if (!overlaps && !flatInside && qmin != qmax)
            return false;
    }
    // A crop that does not reach the face's plane has no points on it. For a high face with plane
    // 33, a crop ending at 20 is refused here.
    return ForcingAxis(piece.minimum, side.normal) <= side.plane
           && side.plane <= ForcingAxis(piece.maximum, side.normal);
}

// The side's range text on one piece; depth is the piece's point count
// normal to the face.
QString ForcingRangeText(const SForcingSide &side, const SForcingPiece &piece, qint64 *depth)
{
    static const char *const letters[3] = {"i", "j", "k"};
    IVector3D lo = side.minimum;
    IVector3D hi = side.maximum;
    // Point counts come from the piece, not from the range, because both the mirroring and the
    // whole-direction test below measure against the piece.
    const IVector3D count = piece.maximum - piece.minimum + kForcingCorner;
    for (int axis = 0; axis < 3; ++axis) {
        const qint64 qmin = ForcingAxis(piece.minimum, axis);
        // The normal direction is left uncut, since its numbers never reach the text.
        if (axis != side.normal) {
            ForcingAxisRef(lo, axis) = std::max(ForcingAxis(lo, axis), qmin);
            ForcingAxisRef(hi, axis) = std::min(ForcingAxis(hi, axis), ForcingAxis(piece.maximum, axis));
        }
        // Subtracting qmin - 1 makes the piece's first point index 1.
        ForcingAxisRef(lo, axis) -= qmin - 1;
        ForcingAxisRef(hi, axis) -= qmin - 1;
    }
    // Mirroring has to follow the shift: count.x is the piece's size, so the formula holds only
    // for indices that start at 1 on the piece.
    if (!side.rightHanded) {
        // lo.x is overwritten on the next line while hi.x still needs its old value.
        const qint64 from = lo.x;
        lo.x = count.x - hi.x + 1;
        hi.x = count.x - from + 1;
    }
    *depth = ForcingAxis(count, side.normal);
    QString text;
    // Starts at the direction after the normal and wraps round, so a J face lists k before i.
    for (int step = 1; step <= 2; ++step) {
        const int x = (side.normal + step) % 3;
        // A direction covered in full is left out, so an empty text stands for the whole face of
        // the piece.
        if (ForcingAxis(lo, x) == 1 && ForcingAxis(hi, x) == ForcingAxis(count, x))
            continue;
        const QString part = QStringLiteral("%1 = %2,%3")
                                 .arg(QLatin1String(letters[x]), FormatInputInteger(ForcingAxis(lo, x)),
                                      FormatInputInteger(ForcingAxis(hi, x)));
        text = text.isEmpty() ? part : QStringLiteral("%1, %2").arg(text, part);
    }
    return text;
}

void LogLeftOutForcing(const CForcing &forcing, const QString &why)
{
    CDebugLog::Instance()->Log(QStringLiteral("Kelvo input file: forcing \"%1\" %2; it is left out")
                                   .arg(InputCommentText(forcing.GetFullName()), why),
                               1);
}
} // namespace

CForcing::CForcing()
{
    SetKind(kForcingKind);
    SetSelectableType(kForcingType);
}

CForcing::~CForcing()
{
    // Zones are looked up by id: one being deleted is already out of the
    // list and must not be reached.
    if (!FindSimulation())
        return;
    // When both sides name the same zone, it is asked twice to drop the same id.
    for (int side = 0; side < 2; ++side) {
        if (CItem *zone = GetZone(side))
            zone->RemoveDependedItem(GetItemId());
    }
}

// ------------------------------------------------------------ reading

qint64 CForcing::GetZoneId(int side) const
{
    return GetInt64(ForcingKey(side, "Id"), -1);
}

qint64 CForcing::GetZoneFace(int side) const
{
    return GetInt64(ForcingKey(side, "Face"), kForcingDefaultFace);
}

IVector3D CForcing::GetZoneIJKMin(int side) const
{
    return GetIVector3D(ForcingKey(side, "IJKMin"), kForcingCorner);
}

IVector3D CForcing::GetZoneIJKMax(int side) const
{
    return GetIVector3D(ForcingKey(side, "IJKMax"), kForcingCorner);
}

// Id -1 means no zone and is answered without asking the simulation, so callers may pass a cleared
// side's id straight in.
CItem *CForcing::FindZoneItem(qint64 zoneId) const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || zoneId == -1)
        return nullptr;
    return simulation->GetItem(zoneId, -1);
}

CItem *CForcing::GetZone(int side) const
{
    return FindZoneItem(GetZoneId(side));
}

// A missing zone, or one without the stored flag, counts as right-handed, so nothing is mirrored
// for it.
bool CForcing::IsZoneRightHanded(const CItem *zone)
{
    return zone ? zone->GetBool(QStringLiteral("Grid.IsRHS"), true) : true;
}

qint64 CForcing::GetLogi() const
{
    return GetInt64(kLogiKey, 0);
}

// An unset value comes back as exactly kLmaxUnset, which is what lets WriteInputSection test it
// with ==.
double CForcing::GetLmax() const
{
    return GetDouble(kLmaxKey, kLmaxUnset);
}

void CForcing::SetLmax(double lmax)
{
    SetDouble(kLmaxKey, lmax, kLmaxUnset);
}

qint64 CForcing::GetOverlapMethod() const
{
    return GetInt64(kOverlapMethodKey, kForcingDefaultMethod);
}

void CForcing::SetOverlapMethod(qint64 method)
{
    SetInt64(kOverlapMethodKey, method, kForcingDefaultMethod);
}

bool CForcing::IsSuggest() const
{
    return GetBool(kIsSuggestKey, false);
}

qint64 CForcing::GetPriority() const
{
    return GetInt64(kPriorityKey, 0);
}

void CForcing::SetPriority(qint64 priority)
{
    SetInt64(kPriorityKey, priority, 0);
}

// ------------------------------------------------------------ editing

QList<CKelvoForcingSelectable *> CForcing::ForcingSelectables(qint64 viewerId) const
{
    QList<CKelvoForcingSelectable *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), -1)) {
        if (auto *forcing = dynamic_cast<CKelvoForcingSelectable *>(s))
            found.append(forcing);
    }
    return found;
}

// Copies the full stored state, so it also suits a selectable whose sides have just been
// exchanged.
void CForcing::PushToSelectable(CKelvoForcingSelectable *selectable) const
{
    for (int side = 0; side < 2; ++side)
        selectable->SetZoneId(side, GetZoneId(side));
    for (int side = 0; side < 2; ++side)
        selectable->SetFace(side, qint32(GetZoneFace(side)));
    for (int side = 0; side < 2; ++side)
        selectable->SetIJKMin(side, GetZoneIJKMin(side));
    for (int side = 0; side < 2; ++side)
        selectable->SetIJKMax(side, GetZoneIJKMax(side));
    selectable->SetLogi(GetLogi());
}

void CForcing::SetZone(int side, qint64 zoneId, qint64 face, const IVector3D &minimum, const IVector3D &maximum)
{
    if ((side != 0 && side != 1) || GetZoneId(side) == zoneId || !FindSimulation())
        return;
    // Read before the id is overwritten; it is needed below to release the old zone.
    const qint64 oldZoneId = GetZoneId(side);
    SetInt64(ForcingKey(side, "Id"), zoneId, -1);
    SetInt64(ForcingKey(side, "Face"), face, kForcingDefaultFace);
    SetIVector3D(ForcingKey(side, "IJKMin"), minimum, kForcingCorner);
    SetIVector3D(ForcingKey(side, "IJKMax"), maximum, kForcingCorner);
    // The views are updated after the store, with the same values, so selectables and stored keys
    // agree before UpdateSelectables runs.
    for (CKelvoForcingSelectable *s : ForcingSelectables(-1)) {
        s->SetZoneId(side, zoneId);
        s->SetFace(side, qint32(face));
        s->SetIJKMin(side, minimum);
        s->SetIJKMax(side, maximum);
    }
    UpdateSelectables(-1);
    // The old zone keeps the forcing while the other side still uses it.
    if (oldZoneId != -1 && oldZoneId != GetZoneId(1 - side)) {
        if (CItem *oldZone = FindZoneItem(oldZoneId))
            oldZone->RemoveDependedItem(GetItemId());
    }
    // Clearing a side passes -1, for which the lookup gives null, so no zone is added.
    if (CItem *zone = FindZoneItem(zoneId))
        zone->AddDependedItem(GetItemId());
}

void CForcing::SetZoneKeepFace(int side, qint64 zoneId)
{
    if ((side != 0 && side != 1) || GetZoneId(side) == zoneId)
        return;
    // For an id that names no item the range collapses to the single point 1,1,1, which is also
    // the state of a cleared side.
    const CItem *zone = FindZoneItem(zoneId);
    SetZone(side, zoneId, GetZoneFace(side), kForcingCorner, zone ? zone->GetDimensions() : kForcingCorner);
}

void CForcing::SetZoneFace(int side, qint64 face)
{
    if ((side != 0 && side != 1) || GetZoneFace(side) == face)
        return;
    SetInt64(ForcingKey(side, "Face"), face, kForcingDefaultFace);
    for (CKelvoForcingSelectable *s : ForcingSelectables(-1))
        s->SetFace(side, qint32(face));
}

void CForcing::SetZoneRange(int side, const IVector3D &minimum, const IVector3D &maximum)
{
    // Both ends are compared together; if one differs, both are stored and pushed.
    if ((side != 0 && side != 1) || (GetZoneIJKMin(side) == minimum && GetZoneIJKMax(side) == maximum))
        return;
    SetIVector3D(ForcingKey(side, "IJKMin"), minimum, kForcingCorner);
    SetIVector3D(ForcingKey(side, "IJKMax"), maximum, kForcingCorner);
    for (CKelvoForcingSelectable *s : ForcingSelectables(-1)) {
        s->SetIJKMin(side, minimum);
        s->SetIJKMax(side, maximum);
    }
}

void CForcing::SetLogi(qint64 logi)
{
    if (GetLogi() == logi)
        return;
    SetInt64(kLogiKey, logi, 0);
    for (CKelvoForcingSelectable *s : ForcingSelectables(-1))
        s->SetLogi(logi);
}

void CForcing::SetSuggest(bool suggest)
{
    SetBool(kIsSuggestKey, suggest, false);
    SetSelectableType(kForcingType);
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    // Goes over every selectable of the item in every view, not just those ForcingSelectables
    // would pick.
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, GetSimulationId(), GetItemId(), -1))
        s->SetMask(kForcingType);
}

void CForcing::SwapZones()
{
    // "Zone.2" is a parking place. Renaming side 1 straight onto "Zone.0" would meet the group
    // still stored there. The same two zones stay in use, so their depended items need no change.
    RenameSubPack(QStringLiteral("Zone.0"), QStringLiteral("Zone.2"));
    RenameSubPack(QStringLiteral("Zone.1"), QStringLiteral("Zone.0"));
    RenameSubPack(QStringLiteral("Zone.2"), QStringLiteral("Zone.1"));
    for (CKelvoForcingSelectable *s : ForcingSelectables(-1))
        PushToSelectable(s);
    UpdateSelectables(-1);
}

void CForcing::MirrorZoneAxis(qint64 zoneId, int direction)
{
    if (direction < 0 || direction > 2)
        return;
    // Both sides are tried because a forcing may join a zone to itself.
    for (int side = 0; side < 2; ++side) {
        if (GetZoneId(side) != zoneId)
            continue;
        const CItem *zone = GetZone(side);
        if (!zone)
            continue;
        const qint64 face = GetZoneFace(side);
        // A face normal to the reversed direction changes ends by flipping the last bit of its
        // number: 0 and 1, 2 and 3, or 4 and 5 change places. Its range in the face runs along the
        // other directions and stays.
        if (face / 2 == direction) {
            SetZoneFace(side, face % 2 == 0 ? face + 1 : face - 1);
            continue;
        }
        // The mirrored index is n - index + 1, and the ends trade places so that minimum stays
        // below maximum. With n = 33, a range 3 to 10 becomes 24 to 31.
        const qint64 n = ForcingAxis(zone->GetDimensions(), direction);
        IVector3D minimum = GetZoneIJKMin(side);
        IVector3D maximum = GetZoneIJKMax(side);
        // The minimum is replaced first, so its old value is kept for computing the new maximum.
        const qint64 oldMin = ForcingAxis(minimum, direction);
        ForcingAxisRef(minimum, direction) = n - ForcingAxis(maximum, direction) + 1;
        ForcingAxisRef(maximum, direction) = n - oldMin + 1;
        SetZoneRange(side, minimum, maximum);
    }
}

// ------------------------------------------------------------ item upkeep

void CForcing::ClampIndexRanges()
{
    for (int side = 0; side < 2; ++side) {
        const CItem *zone = GetZone(side);
        // A side without a zone is limited to 1,1,1, so a stale range cannot outlive its zone
        // here.
        const IVector3D dims = zone ? zone->GetDimensions() : kForcingCorner;
        ClampIVector3D(ForcingKey(side, "IJKMin"), kForcingCorner, dims, kForcingCorner);
        ClampIVector3D(ForcingKey(side, "IJKMax"), kForcingCorner, dims, kForcingCorner);
    }
}

void CForcing::CreateSelectables(qint64 viewerId)
{
    if (CreateSelectablesInEveryViewer(viewerId))
        return;
    // A view that already has the selectable gets it refreshed and attached again, not a second
    // one.
    if (ISelectable *existing = GetSelectable(viewerId)) {
        if (auto *forcing = dynamic_cast<CKelvoForcingSelectable *>(existing))
            PushToSelectable(forcing);
        UpdateSelectables(-1);
        AttachSelectableToParent(viewerId);
        return;
    }
    // The selectable manager owns what is registered with it.
    auto *made = new CKelvoForcingSelectable(
        kForcingType, GetSimulationId(), viewerId, GetItemId(), GetZoneId(0), qint32(GetZoneFace(0)),
        GetZoneIJKMin(0), GetZoneIJKMax(0), GetZoneId(1), qint32(GetZoneFace(1)), GetZoneIJKMin(1), GetZoneIJKMax(1),
        GetLogi(), true);
    made->SetMainSelectable(true);
    AttachSelectableToParent(viewerId);
}

void CForcing::OnDependedItemChanged(qint64 itemId, qint32 code)
{
    // Code 0 drops the item from the forcing, 1 redraws the selectables, and 2 makes their
    // drawables rebuild geometry. Other codes are ignored.
    if (code == 0) {
        RemoveReferencesTo(itemId);
    } else if (code == 1) {
        UpdateSelectables(-1);
    } else if (code == 2) {
        for (CKelvoForcingSelectable *s : ForcingSelectables(-1)) {
            for (IDrawable *drawable : s->GetDrawables(false))
                drawable->InvalidateGeometry();
        }
    }
}

void CForcing::RemoveReferencesTo(qint64 itemId)
{
    // If both sides name the item, clearing side 0 leaves the dependency because side 1 still uses
    // it; clearing side 1 then releases it. The face number survives on each cleared side.
    for (int side = 0; side < 2; ++side) {
        if (GetZoneId(side) == itemId)
            SetZoneKeepFace(side, -1);
    }
    CKelvoItem::RemoveReferencesTo(itemId);
}

bool CForcing::OffsetItemIds(qint64 delta)
{
    // Works on copies, so an overflow on side 1 leaves side 0 untouched as well. With delta 100,
    // id 7 becomes 107 and -1 stays -1.
    qint64 shifted[2] = {GetZoneId(0), GetZoneId(1)};
    for (qint64 &id : shifted) {
        if (id != -1 && __builtin_add_overflow(id, delta, &id))
            return false;
    }
    // The base checks its own ids before changing any; the zone ids follow
    // only when it succeeded.
    if (!CKelvoItem::OffsetItemIds(delta))
        return false;
    // Stored directly and not through SetZone, which would replace face and range and try to move
    // the depended items.
    for (int side = 0; side < 2; ++side)
        SetInt64(ForcingKey(side, "Id"), shifted[side], -1);
    return true;
}

// ------------------------------------------------------------ display state

QByteArray CForcing::SaveDisplayState(qint64 viewerId) const
{
    // -1 means every view to ForcingSelectables, but a saved state belongs to a single one.
    if (viewerId == -1)
        return QByteArray();
    const QList<CKelvoForcingSelectable *> selectables = ForcingSelectables(viewerId);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written even when the view has no selectables, so the reader always finds a count. States of
    // 10 and 20 bytes take 4 + 14 + 24 = 42 bytes.
    out << qint32(selectables.size());
    for (const CKelvoForcingSelectable *s : selectables)
        out << s->SaveState();
    return bytes;
}

bool CForcing::LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    // Everything is read before any selectable changes.
    QDataStream in(bytes);
    int count = 0;
    // Each state is a byte array: at least its 32-bit length.
    if (!BoundedRead::Count(in, 4, count))
        return false;
    QVector<QByteArray> states;
    // A failed read returns with only the local list filled; the selectables are first touched by
    // Apply.
    for (int n = 0; n < count; ++n) {
        QByteArray state;
        if (!BoundedRead::Bytes(in, state))
            return false;
        states.append(state);
    }
    return KelvoSelectableStates::Apply(ForcingSelectables(viewerId), states, version);
}

QJsonObject CForcing::ToJson(qint64 viewerId) const
{
    if (viewerId == -1)
        return QJsonObject();
    return KelvoSelectableStates::ToJson(ForcingSelectables(viewerId));
}

bool CForcing::FromJson(const QJsonObject &json, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    return KelvoSelectableStates::FromJson(ForcingSelectables(viewerId), json, version);
}

// ------------------------------------------------------------ input file

bool CForcing::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    if (!FindSimulation())
        return false;
    const qint64 logi = GetLogi();
    const qint64 method = GetOverlapMethod();
    // Only the pair of zeros means nothing to do. Method 0 with three Logi layers still goes on to
    // be written.
    if (logi == 0 && method == 0)
        return true;
    SForcingSide sides[2];
    // Both zones are resolved before the exclusion test and everything after it, which use the
    // pointers without a null check.
    for (int s = 0; s < 2; ++s) {
        sides[s].zone = GetZone(s);
        if (!sides[s].zone)
            return true;
    }
    for (const SForcingSide &side : sides) {
        if (excludedIds.contains(side.zone->GetItemId()))
            return false;
    }
    const QStringList &faceNames = GetBlockFaceNames();
    for (int s = 0; s < 2; ++s) {
        SForcingSide &side = sides[s];
        side.face = GetZoneFace(s);
        // Must come before the face is used: it indexes the name list and, halved, picks an axis.
        if (side.face < 0 || side.face >= faceNames.size()) {
            LogLeftOutForcing(*this, QStringLiteral("names face %1, which is none").arg(side.face));
            return false;
        }
        // Face 5 gives normal 2 and the zone's K dimension as plane; face 4 gives the same normal
        // and plane 1.
        side.normal = int(side.face / 2);
        side.plane = side.face % 2 == 1 ? ForcingAxis(side.zone->GetDimensions(), side.normal) : 1;
        side.rightHanded = IsZoneRightHanded(side.zone);
        // Only the written word swaps for a left-handed zone. The face, plane and range stay in
        // zone indices, because crops are matched in those before ForcingRangeText mirrors.
        qint64 written = side.face;
        if (!side.rightHanded && side.normal == 0)
            written = side.face == 0 ? 1 : 0;
        side.faceWord = faceNames.at(int(written)).toLower();
        side.minimum = GetZoneIJKMin(s);
        side.maximum = GetZoneIJKMax(s);
    }
    const QString methodWord = StoredOptionText(GetOverlapMethodKeywords(), method,
                                                QStringLiteral("forcing \"%1\" %2")
                                                    .arg(InputCommentText(GetFullName()), kOverlapMethodKey));
    // Without a word for the method no line can be formed; the forcing is skipped and the write
    // still counts as done.
    if (methodWord.isEmpty())
        return true;
    const double lmax = GetLmax();
    const QString lmaxText =
        lmax == kLmaxUnset ? QString() : QStringLiteral(" lmax = %1").arg(FormatInputDouble(lmax, 6));
    // Items that are no CKelvoItem have no solver name and are written under their full name.
    const auto *zone0 = dynamic_cast<const CKelvoItem *>(sides[0].zone);
    const auto *zone1 = dynamic_cast<const CKelvoItem *>(sides[1].zone);
    const QVector<SForcingPiece> pieces0 = ForcingPieces(*sides[0].zone);
    const QVector<SForcingPiece> pieces1 = ForcingPieces(*sides[1].zone);
    // Two pieces on side 0 and three on side 1 can give up to six lines.
    for (const SForcingPiece &piece0 : pieces0) {
        if (!ForcingPieceTakesPart(sides[0], piece0))
            continue;
        for (const SForcingPiece &piece1 : pieces1) {
            if (!ForcingPieceTakesPart(sides[1], piece1))
                continue;
            qint64 depth0 = 0;
            qint64 depth1 = 0;
            const QString range0 = ForcingRangeText(sides[0], piece0, &depth0);
            const QString range1 = ForcingRangeText(sides[1], piece1, &depth1);
            // Logi is limited to the points both pieces have along their normals: 5 layers between
            // depths 3 and 9 are written as 3. At 0 the option is left out.
            const qint64 layers = std::min({logi, depth0, depth1});
            const QString logiText = layers == 0 ? QString() : QStringLiteral(" logi = %1").arg(layers);
            const QString name0 = zone0 ? zone0->GetSolverName(piece0.crop) : sides[0].zone->GetFullName();
            const QString name1 = zone1 ? zone1->GetSolverName(piece1.crop) : sides[1].zone->GetFullName();
            // Range, Logi and Lmax texts may be empty but keep their slot in the list, so the
            // values after them still match their place numbers.
            stream << FillInputLine(QStringLiteral("-chimera %1 %2 %3 %4 %5 %6 %7 %8 %9\n"),
                                    {methodWord, name0, sides[0].faceWord, range0, name1, sides[1].faceWord, range1,
                                     logiText, lmaxText});
        }
    }
    return CKelvoItem::WriteInputSection(stream, excludedIds);
}
