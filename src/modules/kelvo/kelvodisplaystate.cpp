// The look of a Kelvo simulation in one viewer as bytes (undo snapshots, the
// simulation file, older display files) and as the display file's JSON
// record. The bytes come from files: the reader takes the whole state apart,
// every count bounded by the bytes left, before anything changes, since
// nothing can be rolled back once selectables are reused or deleted.

#include "modules/kelvo/kelvosimulation.h"

#include "core/boundedread.h"
#include "core/displayfile.h"
#include "core/displaystatebytes.h"
#include "core/item.h"
#include "frame/kindselectables.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/storedplane.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QVector3D>

#include <algorithm>
#include <limits>

namespace
{
// The item kinds whose looks the state holds, in the order written: zones,
// phantoms, forcings, vertices.
constexpr qint64 kKelvoShownKinds[] = {0, 3, 5, 8};
// Each mask is a single bit. Writing, reading and the JSON record must use the same mask for a
// kind, since the mask is how its selectables are found again in the viewer.
constexpr qint64 kKelvoCoordinateMask = 2;
constexpr qint64 kKelvoStreamlineMask = 524288;
constexpr qint64 kKelvoIsoMask = 4;
constexpr qint64 kKelvoExtremeMask = 8192;

// Smallest stored entries: a byte array is at least its 4-byte length; a
// coordinate surface three doubles, a double, two doubles and a byte array.
constexpr qint64 kKelvoBytesSize = 4;
// Comes to 52 bytes: the vector's three floats go out as doubles under QDataStream's default
// precision. With 5200 bytes left, a stored count of 101 is refused because 5200 / 52 is 100.
constexpr qint64 kKelvoCoordinateSize = 3 * 8 + 8 + 2 * 8 + kKelvoBytesSize;
// A 4-byte reference count plus an empty state, 8 bytes: an ISO surface with no references is a
// valid entry.
constexpr qint64 kKelvoIsoSize = 4 + kKelvoBytesSize;

// The state taken apart, between the bytes and the selectables. Items and ISO subjects are named
// by reference. The other lists carry no identity: an entry belongs to a selectable by its
// position alone, so their order must be kept.
struct SKelvoDisplayState
{
    // Item reference first, then the look that SaveDisplayState gave for it.
    QList<QPair<QByteArray, QByteArray>> items;
    QList<DisplayStateBytes::SCoordinateEntry> coordinates;
    QList<QByteArray> streamlines;
    QList<DisplayStateBytes::SIsoEntry> isos;
    QList<QByteArray> extremes;
};

// Reads an 8-byte count and accepts it only if that many entries of at least minBytes could still
// follow. With 79 bytes left and minBytes 8, a count of 9 passes and 10 fails. minBytes must not
// be zero.
bool ReadKelvoCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    in >> count;
    // The status is tested first because a failed read leaves the count at 0, which would
    // otherwise pass for an empty list.
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    // Dividing the bytes left, rather than multiplying the count, keeps a huge stored count from
    // overflowing the test.
    return count <= in.device()->bytesAvailable() / minBytes;
}

// A count of post-processing objects: each becomes a selectable.
bool ReadKelvoObjectCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    // The byte bound alone would let a large file ask for a huge number of selectables, so the
    // list limit applies as well. Item records skip this limit, as they only look up existing
    // items.
    return ReadKelvoCount(in, minBytes, count) && count <= DisplayFile::kMaxListEntries;
}

// The states of post-processing objects of one kind.
bool ReadKelvoStates(QDataStream &in, QList<QByteArray> &states)
{
    qint64 count = 0;
    if (!ReadKelvoObjectCount(in, kKelvoBytesSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        QByteArray state;
        // The count proved only that the smallest entries would fit. Each real length still has to
        // be checked as it is read.
        if (!BoundedRead::Bytes(in, state))
            return false;
        states.append(state);
    }
    return true;
}

// Fills the state list by list in the stored order and touches nothing else. On failure the state
// may be half filled, so callers must drop it. Empty input fails too, as even the first count is
// missing.
bool ParseKelvoDisplayState(const QByteArray &bytes, SKelvoDisplayState &state)
{
    QDataStream in(bytes);
    qint64 count = 0;
    // An item record is two byte arrays, so it takes at least 8 bytes.
    if (!ReadKelvoCount(in, 2 * kKelvoBytesSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        QByteArray reference;
        QByteArray look;
        if (!BoundedRead::Bytes(in, reference) || !BoundedRead::Bytes(in, look))
            return false;
        state.items.append(qMakePair(reference, look));
    }

    if (!ReadKelvoObjectCount(in, kKelvoCoordinateSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        DisplayStateBytes::SCoordinateEntry entry;
        in >> entry.normal >> entry.value >> entry.range;
        if (!BoundedRead::Bytes(in, entry.state))
            return false;
        state.coordinates.append(entry);
    }

    if (!ReadKelvoStates(in, state.streamlines))
        return false;

    if (!ReadKelvoObjectCount(in, kKelvoIsoSize, count))
        return false;
    for (qint64 n = 0; n < count; ++n) {
        DisplayStateBytes::SIsoEntry entry;
        int references = 0;
        // This count is 4 bytes wide, unlike the 8-byte list counts, and must match the qint32
        // that WriteKelvoDisplayBytes puts out.
        if (!BoundedRead::Count(in, kKelvoBytesSize, references))
            return false;
        for (int r = 0; r < references; ++r) {
            QByteArray reference;
            if (!BoundedRead::Bytes(in, reference))
                return false;
            entry.references.append(reference);
        }
        if (!BoundedRead::Bytes(in, entry.state))
            return false;
        state.isos.append(entry);
    }

    if (!ReadKelvoStates(in, state.extremes))
        return false;
    // QDataStream keeps its first error until it is reset, so this also catches a short read of a
    // surface's normal, value or range, which is not tested where it happens. Bytes after the last
    // list are ignored.
    return in.status() == QDataStream::Ok;
}

void WriteKelvoStates(QDataStream &out, const QList<QByteArray> &states)
{
    // The cast fixes the count at the eight bytes ReadKelvoCount takes, whatever type size()
    // returns.
    out << qint64(states.size());
    for (const QByteArray &state : states)
        out << state;
}

// An upper bound of the byte form's size, so that its buffer is sized once
// instead of doubling into as much again unused.
qint64 KelvoDisplayBytesBound(const SKelvoDisplayState &state)
{
    // A count, a length or a fixed-size entry field: 64 bytes cover each.
    const qint64 fixed = 64;
    // Five list counts and one share to spare. One item with a 10-byte reference and a 100-byte
    // look gives 384 + 64 + 110 = 558, while the bytes written are 40 + 8 + 110 = 158.
    qint64 size = 6 * fixed;
    for (const auto &record : state.items)
        size += fixed + record.first.size() + record.second.size();
    // The entry's fixed part is the 52 bytes of kKelvoCoordinateSize, so one share of 64 covers
    // it. A field added to the entry must still fit.
    for (const DisplayStateBytes::SCoordinateEntry &entry : state.coordinates)
        size += fixed + entry.state.size();
    for (const QList<QByteArray> *states : {&state.streamlines, &state.extremes}) {
        for (const QByteArray &bytes : *states)
            size += fixed + bytes.size();
    }
    for (const DisplayStateBytes::SIsoEntry &entry : state.isos) {
        size += fixed + entry.state.size();
        for (const QByteArray &reference : entry.references)
            size += fixed + reference.size();
    }
    return size;
}

// The byte form, in the order ParseKelvoDisplayState reads it.
QByteArray WriteKelvoDisplayBytes(const SKelvoDisplayState &state)
{
    QByteArray bytes;
    // Clamped before the cast, since a bound above the int range would otherwise turn into a
    // wrong, possibly negative, size. The reserve only saves reallocations; the buffer can still
    // grow.
    bytes.reserve(int(qMin<qint64>(KelvoDisplayBytesBound(state), std::numeric_limits<int>::max())));
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(state.items.size());
    for (const auto &record : state.items)
        out << record.first << record.second;
    out << qint64(state.coordinates.size());
    for (const DisplayStateBytes::SCoordinateEntry &entry : state.coordinates)
        out << entry.normal << entry.value << entry.range << entry.state;
    WriteKelvoStates(out, state.streamlines);
    out << qint64(state.isos.size());
    for (const DisplayStateBytes::SIsoEntry &entry : state.isos) {
        // Four bytes, because the reader takes this count through BoundedRead::Count into an int.
        out << qint32(entry.references.size());
        for (const QByteArray &reference : entry.references)
            out << reference;
        out << entry.state;
    }
    WriteKelvoStates(out, state.extremes);
    // Ends the stream's hold on the array, deleting the buffer device it made for it, before the
    // array is resized below.
    out.setDevice(nullptr);
    // Held across a reload, and copied into snapshots: none of the bound's
    // spare room.
    bytes.squeeze();
    return bytes;
}

// Keeps the order of the given list, which is the order the states are handed back in when they
// are read.
template <typename Kind>
QList<QByteArray> KelvoDisplaySelectableStates(const QList<Kind *> &selectables)
{
    QList<QByteArray> states;
    for (const Kind *s : selectables)
        states.append(s->SaveState());
    return states;
}
} // namespace

// Collects the looks in one viewer into a state and turns it into bytes. Viewer -1 stands for no
// viewer: the result is then the kept bytes, less whatever has been forgotten since they were set.
QByteArray CKelvoSimulation::WriteDisplayState(qint64 viewerId)
{
    if (viewerId == -1)
        return KeptDisplayBytes();
    using KindSelectables::SelectablesOfKind;
    const qint64 simulationId = GetSimulationId();
    SKelvoDisplayState state;

    // The order of the records does not matter to the reader, which finds each item by its
    // reference.
    for (qint64 kind : kKelvoShownKinds) {
        for (const CItem *item : GetItemsOfKind(kind))
            state.items.append(qMakePair(item->GetReference(), item->SaveDisplayState(viewerId)));
    }

    for (const CCoordinateSurfaceSelectable *s :
         SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kKelvoCoordinateMask)) {
        const CPlaneIntersector *plane = s->GetIntersector();
        const DVector3D &normal = plane->GetNormal();
        // The normal is narrowed to floats to fit the stored vector, while the offset keeps its
        // own precision. The reader widens the floats again, so a normal can come back slightly
        // rounded.
        state.coordinates.append({QVector3D(float(normal.x), float(normal.y), float(normal.z)), plane->GetOffset(),
                                  plane->GetRange(), s->SaveState()});
    }

    state.streamlines = KelvoDisplaySelectableStates(
        SelectablesOfKind<CStreamlineSelectable>(viewerId, simulationId, kKelvoStreamlineMask));

    for (const CISOSurfaceSelectable *s :
         SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kKelvoIsoMask)) {
        DisplayStateBytes::SIsoEntry entry;
        // Ids are swapped for references, which ReadDisplayState resolves to ids again. A subject
        // whose item is no longer found is left out, and the surface is still written, even with
        // no references.
        for (qint64 itemId : s->GetSubjectItems()) {
            if (const CItem *item = GetItem(itemId, -1))
                entry.references.append(item->GetReference());
        }
        entry.state = s->SaveState();
        state.isos.append(entry);
    }

    state.extremes = KelvoDisplaySelectableStates(
        SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kKelvoExtremeMask));
    return WriteKelvoDisplayBytes(state);
}

// The forgotten looks refer to the bytes kept until now. They are cleared with the replacement, or
// the new bytes would lose looks of items that merely share a reference.
void CKelvoSimulation::SetSavedDisplayBytes(const QByteArray &bytes)
{
    m_forgottenItemLooks.clear();
    m_forgottenBCLooks.clear();
    m_forgottenEnvelopeLooks.clear();
    ISimulation::SetSavedDisplayBytes(bytes);
}

// Only notes the reference; the kept bytes stay as they are until KeptDisplayBytes filters them.
// Repeated calls do no harm, as the set holds a reference once.
void CKelvoSimulation::ForgetKeptItemLook(const QByteArray &itemReference)
{
    m_forgottenItemLooks.insert(itemReference);
}

// A negative id means there is no such condition to forget. The tests come before the [] access
// because that would create an empty entry for the zone, and KeptDisplayBytes would then parse the
// bytes for nothing.
void CKelvoSimulation::ForgetKeptConditionLook(const QByteArray &zoneReference, qint64 bcId, qint64 envelopeId)
{
    if (bcId >= 0)
        m_forgottenBCLooks[zoneReference].insert(bcId);
    if (envelopeId >= 0)
        m_forgottenEnvelopeLooks[zoneReference].insert(envelopeId);
}

// Filters a parsed copy and writes it out anew; the kept bytes and the forgotten sets do not
// change, so each call starts again from the same bytes.
QByteArray CKelvoSimulation::KeptDisplayBytes() const
{
    const QByteArray kept = GetSavedDisplayBytes();
    // With nothing forgotten the bytes go back untouched, without the cost of parsing and
    // rewriting them.
    if (m_forgottenItemLooks.isEmpty() && m_forgottenBCLooks.isEmpty() && m_forgottenEnvelopeLooks.isEmpty())
        return kept;
    SKelvoDisplayState state;
    // Bytes that cannot be parsed, empty ones among them, are passed on as they are.
    if (!ParseKelvoDisplayState(kept, state))
        return kept;
    QList<QPair<QByteArray, QByteArray>> items;
    // A copy of each record, so that its look can be replaced while the parsed list is only read.
    for (auto record : qAsConst(state.items)) {
        if (m_forgottenItemLooks.contains(record.first))
            continue;
        // value() gives an empty set for a zone without an entry and, unlike [], adds none, which
        // this const method could not do.
        const QSet<qint64> bcs = m_forgottenBCLooks.value(record.first);
        const QSet<qint64> envelopes = m_forgottenEnvelopeLooks.value(record.first);
        if (!bcs.isEmpty() || !envelopes.isEmpty())
            record.second = CZone::DropConditionLooks(record.second, bcs, envelopes);
        items.append(record);
    }
    state.items = items;
    // An ISO surface must not take a newcomer as its subject either.
    for (DisplayStateBytes::SIsoEntry &entry : state.isos) {
        // The surface itself stays in the list even when its last reference goes, so the positions
        // of the surfaces after it do not shift.
        entry.references.erase(std::remove_if(entry.references.begin(), entry.references.end(),
                                              [this](const QByteArray &reference) {
                                                  return m_forgottenItemLooks.contains(reference);
                                              }),
                               entry.references.end());
    }
    return WriteKelvoDisplayBytes(state);
}

// Applies stored bytes to one viewer: item looks by reference, then each kind of post-processing
// object by position. Empty bytes succeed and change nothing. Viewer -1 or bytes that do not parse
// fail before any change; a failure further down leaves the earlier steps applied.
bool CKelvoSimulation::ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    using namespace KindSelectables;
    if (bytes.isEmpty())
        return true;
    SKelvoDisplayState state;
    if (viewerId == -1 || !ParseKelvoDisplayState(bytes, state))
        return false;
    const qint64 simulationId = GetSimulationId();

    for (const auto &record : qAsConst(state.items)) {
        // A record whose item is not found in the simulation is passed over and does not fail the
        // read.
        CItem *item = GetItem(FindItemByReference(record.first), -1);
        // A reload rebuilds the item's selectables: only when its look differs.
        if (item && item->SaveDisplayState(viewerId) != record.second)
            item->LoadDisplayState(record.second, viewerId, version);
    }

    // Makes one more surface and hands back only its id, the form ApplyEveryByPosition is given
    // for new selectables.
    const auto makeCoordinate = [&] {
        auto *surface = new CCoordinateSurfaceSelectable(kKelvoCoordinateMask, simulationId, viewerId, -1, true);
        return surface->GetSelectableId();
    };
    // Entry n goes to the surface at position n. The plane is stored beside the state, so both
    // have to be applied.
    const auto applyCoordinate = [&](CCoordinateSurfaceSelectable *s, int n) {
        const DisplayStateBytes::SCoordinateEntry &entry = state.coordinates.at(n);
        StoredPlane::ApplyEntry(*s->GetIntersector(), DVector3D(entry.normal.x(), entry.normal.y(), entry.normal.z()),
                                entry.value, entry.range);
        s->LoadState(entry.state, version);
    };
    if (!ApplyEveryByPosition<CCoordinateSurfaceSelectable>(state.coordinates.size(), viewerId, simulationId,
                                                            kKelvoCoordinateMask, makeCoordinate, applyCoordinate))
        return false;

    const auto makeStreamline = [&] {
        return CreateStreamlineSelectable(this, viewerId, false, kKelvoStreamlineMask);
    };
    if (!ApplyEveryByPosition<CStreamlineSelectable>(
            state.streamlines.size(), viewerId, simulationId, kKelvoStreamlineMask, makeStreamline,
            [&](CStreamlineSelectable *s, int n) { s->LoadState(state.streamlines.at(n), version); }))
        return false;

    // Resolves the stored references to the ids the items have now, which may differ from those at
    // the time of writing.
    const auto applyIso = [&](CISOSurfaceSelectable *s, int n) {
        // Subjects that are gone are left out; the surface stays.
        QVector<qint64> itemIds;
        for (const QByteArray &reference : qAsConst(state.isos.at(n).references)) {
            const qint64 itemId = FindItemByReference(reference);
            if (itemId != -1)
                itemIds.append(itemId);
        }
        s->SetSubjectItems(itemIds);
        s->LoadState(state.isos.at(n).state, version);
    };
    if (!ApplyEveryByPosition<CISOSurfaceSelectable>(
            state.isos.size(), viewerId, simulationId, kKelvoIsoMask,
            [&] { return CreateISOSurfaceSelectable(this, viewerId, false, kKelvoIsoMask); }, applyIso))
        return false;

    // The last step, and the only one of the four object kinds whose outcome does not affect the
    // result.
    RestoreExtremePoints(*this, viewerId, kKelvoExtremeMask, state.extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.LoadState(state.extremes.at(n), version);
                         });
    return true;
}

// Walks the same kinds and masks as WriteDisplayState, but names items by their name part instead
// of their reference and puts in JSON looks instead of bytes. Nothing in the viewer is changed.
QJsonObject CKelvoSimulation::BuildDisplayJson(qint64 viewerId)
{
    using KindSelectables::SelectablesOfKind;
    const qint64 simulationId = GetSimulationId();

    // All four shown item kinds share this one array, in the order of kKelvoShownKinds.
    QJsonArray blocks;
    for (qint64 kind : kKelvoShownKinds) {
        for (const CItem *item : GetItemsOfKind(kind)) {
            QJsonObject block;
            block.insert(QStringLiteral("blockName"), item->GetNamePart(0));
            block.insert(QStringLiteral("disp"), item->ToJson(viewerId));
            blocks.append(block);
        }
    }

    QJsonArray coordinates;
    for (const CCoordinateSurfaceSelectable *s :
         SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kKelvoCoordinateMask)) {
        QJsonObject entry;
        entry.insert(QStringLiteral("selectable"), s->ToJson());
        coordinates.append(entry);
    }

    QJsonArray streamlines;
    for (const CStreamlineSelectable *s :
         SelectablesOfKind<CStreamlineSelectable>(viewerId, simulationId, kKelvoStreamlineMask))
        streamlines.append(s->ToJson());

    QJsonArray isos;
    for (const CISOSurfaceSelectable *s :
         SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kKelvoIsoMask)) {
        // Subjects that can no longer be found are skipped, so the array may be empty while the
        // surface keeps its entry.
        QJsonArray names;
        for (qint64 itemId : s->GetSubjectItems()) {
            if (const CItem *item = GetItem(itemId, -1))
                names.append(item->GetNamePart(0));
        }
        QJsonObject entry;
        entry.insert(QStringLiteral("itemNames"), names);
        entry.insert(QStringLiteral("drawables"), s->DrawablesToJson());
        isos.append(entry);
    }

    QJsonArray extremes;
    for (const CExtremePointSelectable *s :
         SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kKelvoExtremeMask))
        extremes.append(s->ToJson());

    // The five keys are inserted even when their arrays are empty, so a reader of the record can
    // count on them.
    QJsonObject json;
    json.insert(QStringLiteral("meshBlocks"), blocks);
    json.insert(QStringLiteral("coordinateSurfaces"), coordinates);
    json.insert(QStringLiteral("streamlines"), streamlines);
    json.insert(QStringLiteral("isoSurfaces"), isos);
    json.insert(QStringLiteral("extremePoints"), extremes);
    return json;
}
