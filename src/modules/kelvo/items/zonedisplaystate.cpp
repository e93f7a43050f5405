// How a zone looks in one viewer, kept as bytes (undo, simulation files) and
// as JSON (display files): its six faces, one selectable per boundary
// condition and envelope, and the index surfaces placed in the block. The
// states come from files, so each loader reads and checks the whole state
// before the first selectable changes.

#include "modules/kelvo/items/zone.h"

#include "core/boundedread.h"
#include "core/displayfile.h"
#include "core/documenthost.h"
#include "core/geometryjson.h"
#include "core/selectableinterface.h"
#include "drawables/surfacedrawable.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/surfaceselectable.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace
{
// One face, condition or envelope: its key (face number or id) and look.
struct SZoneKeyedLook
{
    qint64 key = 0;
    // Filled in the byte form only; the JSON form fills drawables instead. ApplyZoneLook is told
    // which of the two to use.
    QByteArray state;
    QJsonArray drawables;
};

struct SZoneSurfaceLook
{
    // Axis the surface is constant along. It comes straight from the file, and ZoneLookFits limits
    // it to 0 to 2 before it is used as a component index.
    qint64 direction = 0;
    // One index per axis. All three are kept, though only the one along direction is passed when a
    // surface is constructed.
    IVector3D positions;
    IVector3D lowest;
    IVector3D highest;
    QByteArray state;
    QJsonArray drawables;
};

struct SZoneLook
{
    // Block size at the time of saving, against which FollowZoneSize recognises indices that lay
    // on the last node.
    IVector3D savedDimensions;
    QVector<SZoneKeyedLook> faces;
    QVector<SZoneKeyedLook> bcs;
    QVector<SZoneKeyedLook> envelopes;
    QVector<SZoneSurfaceLook> surfaces;
};

// ToJson and ParseZoneJson share these names. Changing one would make the parser miss that part in
// display files already written.
const QString kZoneDimensionsKey = QStringLiteral("dimensions");
const QString kZoneFacesKey = QStringLiteral("faces");
const QString kZoneBCsKey = QStringLiteral("bcs");
const QString kZoneEnvelopesKey = QStringLiteral("envelopes");
const QString kZoneSurfacesKey = QStringLiteral("surfaces");
const QString kZoneDrawablesKey = QStringLiteral("drawables");
const QString kZoneFaceKey = QStringLiteral("face");
// Holds the condition's id, not its position in a list; the envelope key below does the same.
const QString kZoneBCIndexKey = QStringLiteral("bcIndex");
const QString kZoneEnvelopeIndexKey = QStringLiteral("envelopeIndex");
const QString kZoneDirectionKey = QStringLiteral("constantDirection");
// Holds the whole positions triple, not just the index along the constant direction.
const QString kZoneValueKey = QStringLiteral("constantValue");
const QString kZoneMinKey = QStringLiteral("ijkMin");
const QString kZoneMaxKey = QStringLiteral("ijkMax");

// Smallest stored entries: a qint64 and a byte array's length; a direction,
// three index triples and a byte array's length.
constexpr qint64 kZoneKeyedEntrySize = 8 + 4;
// This makes 84 bytes for a surface and 12 for a keyed entry. ReadZoneCount divides by these
// sizes, so a value above the real minimum would refuse valid states.
constexpr qint64 kZoneSurfaceEntrySize = 8 + 3 * 24 + 4;

// The mask selects what the host returns and the cast then drops whatever is not of the wanted
// class. A missing host or viewer -1 gives an empty list, so callers need no check of their own.
template <typename Kind>
QList<Kind *> ZoneSubSelectables(const CZone &zone, qint64 viewerId, qint64 mask)
{
    QList<Kind *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host || viewerId == -1)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, zone.GetSimulationId(), zone.GetItemId(), mask)) {
        if (auto *typed = dynamic_cast<Kind *>(s))
            found.append(typed);
    }
    return found;
}

QList<CFaceSelectable *> ZoneFaces(const CZone &zone, qint64 viewerId)
{
    return ZoneSubSelectables<CFaceSelectable>(zone, viewerId, CZone::kFaceType);
}

QList<CKelvoBCSelectable *> ZoneBCs(const CZone &zone, qint64 viewerId)
{
    return ZoneSubSelectables<CKelvoBCSelectable>(zone, viewerId, CZone::kBCType);
}

QList<CKelvoEnvelopeSelectable *> ZoneEnvelopes(const CZone &zone, qint64 viewerId)
{
    return ZoneSubSelectables<CKelvoEnvelopeSelectable>(zone, viewerId, CZone::kEnvelopeType);
}

// Index surfaces only: the faces and conditions are surfaces too.
QList<CSurfaceSelectable *> ZoneSurfaces(const CZone &zone, qint64 viewerId)
{
    QList<CSurfaceSelectable *> found;
    for (CSurfaceSelectable *s : ZoneSubSelectables<CSurfaceSelectable>(zone, viewerId, CZone::kSurfaceType)) {
        // The cast removes the faces, which are surfaces by class, and the exact mask comparison
        // removes other surface kinds such as conditions and envelopes.
        if (!dynamic_cast<CFaceSelectable *>(s) && s->GetMask() == CZone::kSurfaceType)
            found.append(s);
    }
    return found;
}

// Refuses a count that the remaining bytes cannot hold, so a damaged count never leads to a huge
// allocation. With 100 bytes left and entries of at least 12, up to 8 are accepted.
bool ReadZoneCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    return count <= in.device()->bytesAvailable() / minBytes;
}

bool ReadZoneKeyed(QDataStream &in, QVector<SZoneKeyedLook> &looks)
{
    qint64 count = 0;
    if (!ReadZoneCount(in, kZoneKeyedEntrySize, count))
        return false;
    // The resize relies on the count check just made; the entries are then filled in place.
    looks.resize(int(count));
    for (SZoneKeyedLook &look : looks) {
        in >> look.key;
        if (!BoundedRead::Bytes(in, look.state))
            return false;
    }
    return in.status() == QDataStream::Ok;
}

// Fills only the look and touches no selectable, so a caller can still refuse the state. After a
// false return the look may be partly filled and must not be applied.
bool ParseZoneBytes(const QByteArray &bytes, SZoneLook &look)
{
    QDataStream in(bytes);
    in >> look.savedDimensions;
    // The conditions run from left to right, and that order is the stream's order: faces,
    // conditions, envelopes. The first failure stops the reading.
    if (in.status() != QDataStream::Ok || !ReadZoneKeyed(in, look.faces) || !ReadZoneKeyed(in, look.bcs)
        || !ReadZoneKeyed(in, look.envelopes))
        return false;
    // Surfaces have a cap of their own on top of the byte check. Keyed entries need none, since
    // they are only matched with selectables that already exist.
    qint64 count = 0;
    // Each surface becomes a selectable.
    if (!ReadZoneCount(in, kZoneSurfaceEntrySize, count) || count > DisplayFile::kMaxListEntries)
        return false;
    look.surfaces.resize(int(count));
    for (SZoneSurfaceLook &surface : look.surfaces) {
        in >> surface.direction;
        in >> surface.positions >> surface.lowest >> surface.highest;
        if (!BoundedRead::Bytes(in, surface.state))
            return false;
    }
    // A stream that ran out of data keeps its error status, so this one test also covers the
    // direction and triples read in the loop.
    return in.status() == QDataStream::Ok;
}

void WriteZoneKeyed(QDataStream &out, const QVector<SZoneKeyedLook> &looks)
{
    // The cast matters: the reader expects eight bytes for the count, whatever width size() has.
    out << qint64(looks.size());
    for (const SZoneKeyedLook &look : looks)
        out << look.key << look.state;
}

// The byte form, in the order the loader reads it.
QByteArray WriteZoneBytes(const SZoneLook &look)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << look.savedDimensions;
    WriteZoneKeyed(out, look.faces);
    WriteZoneKeyed(out, look.bcs);
    WriteZoneKeyed(out, look.envelopes);
    out << qint64(look.surfaces.size());
    for (const SZoneSurfaceLook &surface : look.surfaces)
        out << surface.direction << surface.positions << surface.lowest << surface.highest << surface.state;
    // Releases the stream's hold on the array before the array is shrunk and returned.
    out.setDevice(nullptr);
    // One per zone, gathered into a run's display state: none of the room
    // the writes grew into.
    bytes.squeeze();
    return bytes;
}

// The remaining entries keep their order.
void DropZoneKeyed(QVector<SZoneKeyedLook> &looks, const QSet<qint64> &ids)
{
    looks.erase(std::remove_if(looks.begin(), looks.end(),
                               [&ids](const SZoneKeyedLook &look) { return ids.contains(look.key); }),
                looks.end());
}

// Nothing fails here: a missing or non-numeric key becomes 0 and missing drawables become an empty
// array. Whether the keys fit the zone is decided when the look is applied.
QVector<SZoneKeyedLook> ZoneKeyedFromJson(const QJsonArray &array, const QString &key)
{
    QVector<SZoneKeyedLook> looks;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        SZoneKeyedLook look;
        look.key = TruncatedJsonNumber(object.value(key).toDouble(0.0));
        look.drawables = object.value(kZoneDrawablesKey).toArray();
        looks.append(look);
    }
    return looks;
}

// Has no result to report, as absent parts simply leave empty lists or default values. Bad
// directions are caught later by ZoneLookFits and bad indices are corrected by FollowZoneSize.
void ParseZoneJson(const QJsonObject &json, SZoneLook &look)
{
    look.savedDimensions = IVector3DFromJson(json.value(kZoneDimensionsKey).toArray());
    look.faces = ZoneKeyedFromJson(json.value(kZoneFacesKey).toArray(), kZoneFaceKey);
    look.bcs = ZoneKeyedFromJson(json.value(kZoneBCsKey).toArray(), kZoneBCIndexKey);
    look.envelopes = ZoneKeyedFromJson(json.value(kZoneEnvelopesKey).toArray(), kZoneEnvelopeIndexKey);
    for (const QJsonValue &value : json.value(kZoneSurfacesKey).toArray()) {
        const QJsonObject object = value.toObject();
        SZoneSurfaceLook surface;
        surface.direction = TruncatedJsonNumber(object.value(kZoneDirectionKey).toDouble(0.0));
        surface.positions = IVector3DFromJson(object.value(kZoneValueKey).toArray());
        surface.lowest = IVector3DFromJson(object.value(kZoneMinKey).toArray());
        surface.highest = IVector3DFromJson(object.value(kZoneMaxKey).toArray());
        surface.drawables = object.value(kZoneDrawablesKey).toArray();
        look.surfaces.append(surface);
    }
}

// A component on the saved last index moves to the current last index; every
// component stays within the block's nodes, 1 to the dimension, so a short
// or missing triple cannot put a surface before the first node.
void FollowZoneSize(IVector3D &v, const IVector3D &saved, const IVector3D &current)
{
    for (int c = 0; c < 3; ++c) {
        qint64 &value = IndexComponent(v, c);
        const qint64 count = IndexComponent(current, c);
        // Growing from 33 to 65 nodes moves an index of 33 to 65 but leaves 17 where it is.
        // Shrinking from 65 to 33 brings 50 down to 33 through the limit that follows.
        if (value == IndexComponent(saved, c))
            value = count;
        // The lower bound is applied last, so the result is 1 even when the block has no
        // dimensions yet and count is 0.
        value = std::max<qint64>(1, std::min(value, count));
    }
}

// Returns null for a number no face has; ZoneLookFits relies on that to detect a missing face.
template <typename Kind>
Kind *ZoneFaceByNumber(const QList<Kind *> &faces, qint64 face)
{
    for (Kind *s : faces) {
        if (s->GetFaceNumber() == face)
            return s;
    }
    return nullptr;
}

// The checks that need no change: every saved face has its selectable and
// every surface a direction 0 to 2.
bool ZoneLookFits(const SZoneLook &look, const QList<CFaceSelectable *> &faces)
{
    // ApplyZoneLook hands the face it looks up straight to the restore step without a null test,
    // so this has to hold first.
    const bool facesPresent = std::all_of(look.faces.begin(), look.faces.end(), [&faces](const SZoneKeyedLook &face) {
        return ZoneFaceByNumber(faces, face.key) != nullptr;
    });
    const bool directionsValid = std::all_of(look.surfaces.begin(), look.surfaces.end(),
                                             [](const SZoneSurfaceLook &s) { return s.direction >= 0 && s.direction <= 2; });
    return facesPresent && directionsValid;
}

// The surfaces refuse a start beyond their end: the start again once the end
// has moved.
void ZoneSurfaceRange(CSurfaceSelectable *s, const IVector3D &lowest, const IVector3D &highest)
{
    // Moving a range of 1 to 10 to 20 to 30 shows why: start 20 is refused while the end is 10,
    // the end becomes 30, and the second try succeeds. Moving down needs no second try.
    s->SetRangeStarts(lowest);
    s->SetRangeEnds(highest);
    if (s->GetRangeStart() != lowest)
        s->SetRangeStarts(lowest);
}

// Restores the conditions or envelopes whose ids match and deletes the rest
// of the viewer's; a saved id the zone lost is skipped.
template <typename Kind, typename IdOf, typename Restore>
bool RestoreZoneKeyed(const QList<Kind *> &existing, const QVector<SZoneKeyedLook> &looks, IdOf idOf, Restore restore)
{
    QList<Kind *> kept;
    for (const SZoneKeyedLook &look : looks) {
        // Matching goes by id, so the order of the saved entries does not matter. If an id is
        // saved twice, the later entry is applied over the earlier one.
        const auto match = std::find_if(existing.begin(), existing.end(),
                                        [&](const Kind *s) { return idOf(s) == look.key; });
        if (match == existing.end())
            continue;
        // A failure leaves before the deletion below, so no selectable of this kind is lost,
        // though those already restored keep their new look.
        if (!restore(*match, look))
            return false;
        kept.append(*match);
    }
    // Without a host the unmatched selectables stay, and the result is still true.
    if (IDocumentHost *host = DocumentHost::Get()) {
        for (Kind *s : existing) {
            if (!kept.contains(s))
                host->DeleteSelectable(s, true);
        }
    }
    return true;
}

// Applies a parsed look; jsonForm picks drawables over whole states.
bool ApplyZoneLook(CZone &zone, SZoneLook &look, qint64 viewerId, double version, bool jsonForm)
{
    // Lets the steps below serve both forms without asking again which one was read.
    const auto restore = [version, jsonForm](CSelectable *s, const QByteArray &state, const QJsonArray &drawables) {
        return jsonForm ? s->DrawablesFromJson(drawables, version) : s->LoadState(state, version);
    };
    const QList<CFaceSelectable *> faces = ZoneFaces(zone, viewerId);
    // The last point at which a state can be refused with nothing changed; from here on, a failed
    // restore leaves the earlier ones applied.
    if (!ZoneLookFits(look, faces))
        return false;
    // Faces are only restored, never created or deleted. One without a saved entry keeps its
    // present look.
    for (const SZoneKeyedLook &face : qAsConst(look.faces)) {
        if (!restore(ZoneFaceByNumber(faces, face.key), face.state, face.drawables))
            return false;
    }
    const auto restoreKeyed = [&restore](CSelectable *s, const SZoneKeyedLook &entry) {
        return restore(s, entry.state, entry.drawables);
    };
    // The conditions found in this viewer but absent from the saved state are deleted, and the
    // same goes for the envelopes below.
    if (!RestoreZoneKeyed(
            ZoneBCs(zone, viewerId), look.bcs, [](const CKelvoBCSelectable *s) { return s->GetBCId(); }, restoreKeyed))
        return false;
    if (!RestoreZoneKeyed(
            ZoneEnvelopes(zone, viewerId), look.envelopes,
            [](const CKelvoEnvelopeSelectable *s) { return s->GetEnvelopeId(); }, restoreKeyed))
        return false;

    const IVector3D current = zone.GetDimensions();
    const QList<CSurfaceSelectable *> existing = ZoneSurfaces(zone, viewerId);
    ISelectable *main = zone.GetSelectable(viewerId);
    // Surfaces have no id, so they are paired by position. With three saved and two existing, two
    // are reused and one is created; with one saved and two existing, the second is deleted after
    // the loop.
    for (int n = 0; n < look.surfaces.size(); ++n) {
        SZoneSurfaceLook &entry = look.surfaces[n];
        // Positions and both range corners are fitted to the current block first, so that neither
        // a reused nor a new surface receives an index outside it.
        FollowZoneSize(entry.positions, look.savedDimensions, current);
        FollowZoneSize(entry.lowest, look.savedDimensions, current);
        FollowZoneSize(entry.highest, look.savedDimensions, current);
        const int direction = int(entry.direction);
        CSurfaceSelectable *s = nullptr;
        if (n < existing.size()) {
            s = existing.at(n);
            // A reused surface may have been constant along another axis, so its direction is set
            // before range and positions.
            s->SetDirection(direction);
            ZoneSurfaceRange(s, entry.lowest, entry.highest);
        } else {
            s = new CSurfaceSelectable(CZone::kSurfaceType, zone.GetSimulationId(), viewerId, zone.GetItemId(),
                                       direction, IndexComponent(entry.positions, direction), entry.lowest,
                                       entry.highest, true);
            // A new surface is hung below the zone's own selectable in this viewer, if there is
            // one.
            if (main)
                main->AddChild(s, false);
        }
        // Needed for new surfaces too, since the constructor received only the index along the
        // direction.
        s->SetPositions(entry.positions);
        if (!restore(s, entry.state, entry.drawables))
            return false;
    }
    if (IDocumentHost *host = DocumentHost::Get()) {
        // Surplus surfaces go only after every saved one was restored, so a failed restore deletes
        // none of them.
        for (int n = existing.size() - 1; n >= look.surfaces.size(); --n)
            host->DeleteSelectable(existing.at(n), true);
    }
    return true;
}
} // namespace

// The result can be passed to LoadDisplayState; viewer -1 gives an empty array.
QByteArray CZone::SaveDisplayState(qint64 viewerId) const
{
    if (viewerId == -1)
        return QByteArray();
    SZoneLook look;
    look.savedDimensions = GetDimensions();
    // The drawables stay empty because WriteZoneBytes writes only the state.
    for (const CFaceSelectable *s : ZoneFaces(*this, viewerId))
        look.faces.append({s->GetFaceNumber(), s->SaveState(), {}});
    for (const CKelvoBCSelectable *s : ZoneBCs(*this, viewerId))
        look.bcs.append({s->GetBCId(), s->SaveState(), {}});
    for (const CKelvoEnvelopeSelectable *s : ZoneEnvelopes(*this, viewerId))
        look.envelopes.append({s->GetEnvelopeId(), s->SaveState(), {}});
    for (const CSurfaceSelectable *s : ZoneSurfaces(*this, viewerId)) {
        look.surfaces.append(
            {qint64(s->GetDirection()), s->GetPositions(), s->GetRangeStart(), s->GetRangeEnd(), s->SaveState(), {}});
    }
    return WriteZoneBytes(look);
}

// Works on the bytes alone, with no viewer or selectable involved. Bytes that cannot be parsed
// come back unchanged; otherwise faces, surfaces and the other looks are written again as they
// were read.
QByteArray CZone::DropConditionLooks(const QByteArray &bytes, const QSet<qint64> &bcIds,
                                     const QSet<qint64> &envelopeIds)
{
    SZoneLook look;
    if (!ParseZoneBytes(bytes, look))
        return bytes;
    DropZoneKeyed(look.bcs, bcIds);
    DropZoneKeyed(look.envelopes, envelopeIds);
    return WriteZoneBytes(look);
}

bool CZone::LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    SZoneLook look;
    // Parsing is complete before ApplyZoneLook runs, so a truncated state returns false with the
    // viewer untouched.
    if (viewerId == -1 || !ParseZoneBytes(bytes, look))
        return false;
    return ApplyZoneLook(*this, look, viewerId, version, false);
}

QJsonObject CZone::ToJson(qint64 viewerId) const
{
    QJsonObject json;
    if (viewerId == -1)
        return json;
    json.insert(kZoneDimensionsKey, IVector3DToJson(GetDimensions()));
    // Faces, conditions and envelopes share one shape and differ only in the name of their key.
    // The number is stored as a double, which is exact for whole numbers up to 2 to the power of
    // 53.
    const auto keyed = [](const QString &key, qint64 value, const CSelectable *s) {
        QJsonObject object;
        object.insert(key, double(value));
        object.insert(kZoneDrawablesKey, s->DrawablesToJson());
        return object;
    };
    QJsonArray faces;
    for (const CFaceSelectable *s : ZoneFaces(*this, viewerId))
        faces.append(keyed(kZoneFaceKey, s->GetFaceNumber(), s));
    json.insert(kZoneFacesKey, faces);
    QJsonArray bcs;
    for (const CKelvoBCSelectable *s : ZoneBCs(*this, viewerId))
        bcs.append(keyed(kZoneBCIndexKey, s->GetBCId(), s));
    json.insert(kZoneBCsKey, bcs);
    QJsonArray envelopes;
    for (const CKelvoEnvelopeSelectable *s : ZoneEnvelopes(*this, viewerId))
        envelopes.append(keyed(kZoneEnvelopeIndexKey, s->GetEnvelopeId(), s));
    json.insert(kZoneEnvelopesKey, envelopes);
    QJsonArray surfaces;
    // Surfaces are written in the order the host lists them, and ApplyZoneLook pairs them by that
    // order again.
    for (const CSurfaceSelectable *s : ZoneSurfaces(*this, viewerId)) {
        QJsonObject object;
        object.insert(kZoneDirectionKey, double(s->GetDirection()));
        object.insert(kZoneValueKey, IVector3DToJson(s->GetPositions()));
        object.insert(kZoneMinKey, IVector3DToJson(s->GetRangeStart()));
        object.insert(kZoneMaxKey, IVector3DToJson(s->GetRangeEnd()));
        object.insert(kZoneDrawablesKey, s->DrawablesToJson());
        surfaces.append(object);
    }
    json.insert(kZoneSurfacesKey, surfaces);
    return json;
}

bool CZone::FromJson(const QJsonObject &json, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    SZoneLook look;
    // Parsing cannot fail, so the checks in ApplyZoneLook are the only ones that refuse a JSON
    // state before anything changes.
    ParseZoneJson(json, look);
    return ApplyZoneLook(*this, look, viewerId, version, true);
}
