/*
 * Writes and reads the state of a selectable as a count followed by one opaque record for each
 * drawable, in the order of the drawables. Loading first reads all records, then applies them, and
 * puts the earlier states back when one is refused. A separate display record holds only the mask
 * and the item's reference, and reading it is a comparison that changes nothing. The JSON form
 * relies on the same order and count of drawables. The last function checks the layout of a list
 * of selectable references without resolving them.
 */
#include "selectables/selectable.h"
#include "selectables/selectablerecords.h"

#include "core/boundedread.h"
#include "core/item.h"
#include "core/simulation.h"
#include "frame/drawable.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonObject>
#include <QVector>

QByteArray CSelectable::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at eight bytes, the width ReadDrawableRecords takes from the
    // stream.
    out << qint64(m_drawables.size());
    for (const IDrawable *drawable : m_drawables)
        out << drawable->SaveState();
    return bytes;
}

bool CSelectable::LoadState(const QByteArray &bytes, double version)
{
    // The virtual writer, so that a kind compares its own record.
    if (SaveState() == bytes)
        return true;
    QDataStream in(bytes);
    QVector<QByteArray> records;
    // No drawable is touched until every record has been read, so a cut-off stream changes
    // nothing.
    return ReadDrawableRecords(in, records) && ApplyDrawableRecords(records, version);
}

bool CSelectable::ReadDrawableRecords(QDataStream &in, QVector<QByteArray> &records) const
{
    qint64 count = 0;
    in >> count;
    // Records are matched to drawables by position, so the counts must agree. The test also bounds
    // the reserve below by the selectable's own size.
    if (in.status() != QDataStream::Ok || count != m_drawables.size())
        return false;
    records.clear();
    records.reserve(int(count));
    for (qint64 n = 0; n < count; ++n) {
        QByteArray record;
        if (!BoundedRead::Bytes(in, record))
            return false;
        records.append(record);
    }
    return true;
}

bool CSelectable::ApplyDrawableRecords(const QVector<QByteArray> &records, double version)
{
    // Checked again because the records index m_drawables below and may come from a caller other
    // than LoadState.
    if (records.size() != m_drawables.size())
        return false;
    // All states are saved before the first load. If record 2 of 4 is refused, drawables 0 and 1
    // are restored, 2 is restored only if its state changed, and 3 was never reached.
    QVector<QByteArray> previous;
    previous.reserve(m_drawables.size());
    for (const IDrawable *drawable : m_drawables)
        previous.append(drawable->SaveState());
    for (int n = 0; n < records.size(); ++n) {
        if (m_drawables.at(n)->LoadState(records.at(n), version))
            continue;
        // A refused record leaves the selectable as it was, not half loaded;
        // a drawable may have applied the rest of the record it refused.
        for (int m = 0; m < n; ++m)
            m_drawables.at(m)->LoadState(previous.at(m), version);
        if (m_drawables.at(n)->SaveState() != previous.at(n))
            m_drawables.at(n)->LoadState(previous.at(n), version);
        return false;
    }
    return true;
}

QByteArray CSelectable::SaveDisplayState() const
{
    QByteArray reference;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    // The reference stays empty for a selectable without an item and for one whose item is gone.
    if (simulation && m_itemId != -1) {
        if (const CItem *item = simulation->GetItem(m_itemId, -1))
            reference = item->GetReference();
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << GetMask() << reference;
    return bytes;
}

// Tells whether the record describes this selectable, by its mask and item; nothing is loaded.
bool CSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    qint64 mask = 0;
    in >> mask;
    QByteArray reference;
    if (!BoundedRead::Bytes(in, reference) || mask != GetMask())
        return false;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    // An empty reference resolves to -1, which matches a selectable that has no item.
    const qint64 itemId = simulation && !reference.isEmpty() ? simulation->FindItemByReference(reference) : -1;
    return itemId == m_itemId;
}

QJsonArray CSelectable::DrawablesToJson() const
{
    QJsonArray array;
    for (const IDrawable *drawable : m_drawables) {
        QJsonObject object;
        array.append(drawable->ToJson(object));
    }
    return array;
}

bool CSelectable::DrawablesFromJson(const QJsonArray &array, double version)
{
    if (array.size() != m_drawables.size())
        return false;
    // Entries are applied in drawable order, and the first refusal ends the loop with the earlier
    // entries already applied. An entry that is no object is passed on as an empty one.
    for (int n = 0; n < array.size(); ++n) {
        if (!m_drawables.at(n)->FromJson(array.at(n).toObject(), version))
            return false;
    }
    return true;
}

bool IsWholeSelectableList(const QByteArray &bytes)
{
    // An entry: mask, viewer id, then the simulation's, the item's and the
    // selectable's references.
    constexpr qint64 kMinEntryBytes = 8 + 8 + 3 * 4;
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    // The count is held to what the bytes can contain before it drives the loop: 64 bytes leave 56
    // after the count, room for at most 2 entries of 28. Fewer than 8 bytes already fail the
    // status test.
    if (in.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - 8) / kMinEntryBytes)
        return false;
    for (qint64 n = 0; n < count; ++n) {
        qint64 mask = 0;
        qint64 viewerId = 0;
        in >> mask >> viewerId;
        // The references are read only to move past them; their contents are not judged.
        QByteArray reference;
        for (int part = 0; part < 3; ++part) {
            if (!BoundedRead::Bytes(in, reference))
                return false;
        }
    }
    // A count of 0 makes a whole list, and bytes after the last entry are not looked at.
    return in.status() == QDataStream::Ok;
}
