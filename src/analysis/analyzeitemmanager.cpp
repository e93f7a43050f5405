/*
 * Keeps the list of live analysis items and wires each one to the manager and to the filters'
 * signals. Items enter through AddAnalyzeItem, which gives the id and connects them, and leave
 * through DeleteAnalyzeItem, which disconnects and unlists them and parks them in m_leaving until
 * the event loop deletes them. Lookups walk m_items alone, so a parked item is no longer found. A
 * restore runs its records through the same create and delete paths, so it emits the same signals
 * as single changes do.
 */
#include "analysis/analyzeitemmanager.h"

#include "analysis/filters/datafiltermanager.h"
#include "core/boundedread.h"
#include "frame/widgetmanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <climits>

namespace
{
// The least a saved item record takes: its type and two array lengths.
const qint64 kLeastItemRecordBytes = 8 + 4 + 4;

// A function-local static exists from its first use, whatever the order of static initialisation.
// The reference lets the constructor and destructor assign it.
CAnalyzeItemManager *&InstalledItemManagerSlot()
{
    static CAnalyzeItemManager *manager = nullptr;
    return manager;
}
} // namespace

CAnalyzeItemManager *CAnalyzeItemManager::Instance()
{
    static CAnalyzeItemManager manager(CDataFilterManager::Instance());
    return &manager;
}

CAnalyzeItemManager *CAnalyzeItemManager::Installed()
{
    return InstalledItemManagerSlot();
}

CAnalyzeItemManager::CAnalyzeItemManager(CDataFilterManager *filters)
    : m_filters(filters)
{
    // A manager made later takes over all these places, which is why the destructor clears only
    // those that still point to itself.
    InstalledItemManagerSlot() = this;
    SetAnalyzeItemLookup(this);
    SetDataSourceDirectory(this);
    // The adapter goes in rather than this, because the interface's LoadAnalyzeItems returns void
    // and the manager's own returns bool.
    SetAnalyzeItemBytesStore(&m_reloadStore);
    CWidgetManager::Instance()->SetAnalyzeItemStore(this);
}

CAnalyzeItemManager::~CAnalyzeItemManager()
{
    // Unlisted first, so that what a deletion sets off finds no dying item.
    const QVector<CAnalyzeItem *> items = m_items;
    // Every item is disconnected before the first is deleted, so one item's destruction cannot
    // reach another through these links.
    for (CAnalyzeItem *item : items)
        ConnectAnalyzeItem(item, false);
    m_items.clear();
    for (CAnalyzeItem *item : items)
        delete item;
    // A pointer whose deferred deletion has already run reads as null here, and deleting null does
    // nothing.
    for (const QPointer<CAnalyzeItem> &item : qAsConst(m_leaving))
        delete item.data();
    m_leaving.clear();

    if (InstalledItemManagerSlot() == this)
        InstalledItemManagerSlot() = nullptr;
    if (GetAnalyzeItemLookup() == this)
        SetAnalyzeItemLookup(nullptr);
    if (GetDataSourceDirectory() == this)
        SetDataSourceDirectory(nullptr);
    if (GetAnalyzeItemBytesStore() == &m_reloadStore)
        SetAnalyzeItemBytesStore(nullptr);
    CWidgetManager *widgets = CWidgetManager::Instance();
    if (widgets->GetAnalyzeItemStore() == this)
        widgets->SetAnalyzeItemStore(nullptr);
}

void CAnalyzeItemManager::SetItemMaker(int type, const ItemMaker &maker)
{
    if (maker)
        m_makers.insert(type, maker);
    else
        m_makers.remove(type);
}

void CAnalyzeItemManager::SetWorkTableMaker(const WorkTableMaker &maker)
{
    m_workTableMaker = maker;
}

// ---- Registry ----------------------------------------------------------------------

void CAnalyzeItemManager::AddAnalyzeItem(CAnalyzeItem *item)
{
    // An item registered by its constructor comes through here again from CreateAnalyzeItem; the
    // list check keeps it from being listed and connected twice.
    if (!item || m_items.contains(item))
        return;
    // With ids 2 and 5 listed the new one is 6. Once 5 is deleted the next is 3, so an id can come
    // back and must not be kept after its item's deletion signal.
    qint64 id = 1;
    for (const CAnalyzeItem *listed : qAsConst(m_items))
        id = qMax(id, listed->GetId() + 1);
    // Listed and numbered before the signal, so that a receiver can already look the item up by
    // the id it is given.
    m_items.append(item);
    item->SetId(id);
    emit SignalAnalyzeItemCreated(id);
    ConnectAnalyzeItem(item, true);
}

// Connecting and disconnecting share this one list, so a link added here is also undone when the
// item leaves.
void CAnalyzeItemManager::ConnectAnalyzeItem(CAnalyzeItem *item, bool connect)
{
    const auto link = [connect](auto *sender, auto signal, auto *receiver, auto slot) {
        if (connect)
            QObject::connect(sender, signal, receiver, slot);
        else
            QObject::disconnect(sender, signal, receiver, slot);
    };
    // These links join signal to signal; only the selection goes through a slot, which filters out
    // repeats.
    link(item, &CAnalyzeItem::SignalItemDataSourceCountChanged, this,
         &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged);
    link(item, &CAnalyzeItem::SignalDataSourceDataIdChanged, this,
         &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged);
    link(item, &CAnalyzeItem::SignalItemActivated, this, &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    link(item, &CAnalyzeItem::SignalItemPropertyParameterChanged, this,
         &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged);
    link(item, &CAnalyzeItem::SignalDataSourcePropertyParameterChanged, this,
         &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);
    link(item, &CAnalyzeItem::SignalItemSelected, this, &CAnalyzeItemManager::SlotAnalyzeItemSelected);
    if (!m_filters)
        return;

    using FilterCount = void (CDataFilterManager::*)(qint64, qint64);
    using FilterSamples = void (CDataFilterManager::*)(qint64, const QVector<qint64> &);
    using ItemCount = void (CAnalyzeItem::*)(qint64, qint64);
    using ItemSamples = void (CAnalyzeItem::*)(qint64, const QVector<qint64> &);
    link(m_filters, &CDataFilterManager::SignalDataFilterDeleted, item, &CAnalyzeItem::SlotDataFilterDeleted);
    link(m_filters, &CDataFilterManager::SignalSampleCountChanged, item, &CAnalyzeItem::SlotSampleCountChanged);
    link(m_filters, &CDataFilterManager::SignalSampleDataChanged, item, &CAnalyzeItem::SlotSampleDataChanged);
    link(m_filters, &CDataFilterManager::SignalSampleSelectionChanged, item,
         &CAnalyzeItem::SlotSampleSelectionChanged);
    link(m_filters, &CDataFilterManager::SignalSampleSelected, item, &CAnalyzeItem::SlotSampleSelected);
    // Both signal and slot are overloaded, and the casts pick the matching pair: one sample, or a
    // vector of them.
    link(m_filters, FilterCount(&CDataFilterManager::SignalSampleVisibleChanged), item,
         ItemCount(&CAnalyzeItem::SlotSampleVisibleChanged));
    link(m_filters, FilterSamples(&CDataFilterManager::SignalSampleVisibleChanged), item,
         ItemSamples(&CAnalyzeItem::SlotSampleVisibleChanged));
}

void CAnalyzeItemManager::DeleteAnalyzeItem(qint64 id)
{
    for (int i = m_items.size() - 1; i >= 0; --i) {
        CAnalyzeItem *item = m_items.at(i);
        if (item->GetId() != id)
            continue;
        ConnectAnalyzeItem(item, false);
        m_items.removeAt(i);
        // Emitted after unlisting, so a receiver that looks up this id no longer gets the item.
        emit SignalAnalyzeItemDeleted(id);
        // Callers walking a copy of the list, and slots of the item still
        // running, stay valid until control returns to the event loop.
        m_leaving.append(item);
        item->deleteLater();
        break;
    }
    // Drop the entries of items whose deletion has run.
    m_leaving.removeAll(QPointer<CAnalyzeItem>());
}

void CAnalyzeItemManager::DeleteAllAnalyzeItems()
{
    // ListedIds returns a copy, needed because each deletion shortens m_items.
    for (qint64 id : ListedIds())
        DeleteAnalyzeItem(id);
}

QVector<qint64> CAnalyzeItemManager::ListedIds() const
{
    QVector<qint64> ids;
    ids.reserve(m_items.size());
    for (const CAnalyzeItem *item : m_items)
        ids.append(item->GetId());
    return ids;
}

CAnalyzeItem *CAnalyzeItemManager::CreateAnalyzeItem(int type)
{
    const auto maker = m_makers.constFind(type);
    // Work tables (7) and unset items (8) are refused even if a maker is registered for them.
    if (type < AnalyzeItem_CustomTable || type >= AnalyzeItem_WorkTable || maker == m_makers.constEnd())
        return nullptr;
    CAnalyzeItem *item = maker.value()();
    if (!item)
        return nullptr;
    // A maker hands back a registered item; one it left out is listed here.
    AddAnalyzeItem(item);
    // The chart has its id by now, and the work table's maker needs it. If that maker returns
    // null, the chart stands alone.
    if (type >= AnalyzeItem_Custom2D && m_workTableMaker) {
        if (CAnalyzeItem *workTable = m_workTableMaker(item->GetId()))
            AddAnalyzeItem(workTable);
    }
    return item;
}

CAnalyzeItem *CAnalyzeItemManager::GetAnalyzeItem(qint64 id) const
{
    if (id == -1)
        return nullptr;
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i)->GetId() == id)
            return m_items.at(i);
    }
    return nullptr;
}

CAnalyzeItem *CAnalyzeItemManager::FindAnalyzeItemByReference(const QByteArray &reference) const
{
    for (CAnalyzeItem *item : m_items) {
        if (item->IsReference(reference))
            return item;
    }
    return nullptr;
}

QVector<CDataSource *> CAnalyzeItemManager::GetAllDataSources() const
{
    QVector<CDataSource *> sources;
    for (CAnalyzeItem *item : m_items)
        sources += item->GetDataSourcePointers();
    return sources;
}

void CAnalyzeItemManager::EmitAnalyzeItemNameChanged(qint64 id)
{
    emit SignalAnalyzeItemNameChanged(id);
}

void CAnalyzeItemManager::SlotAnalyzeItemSelected(qint64 id)
{
    if (id == m_selectedId)
        return;
    // Stored before the signal, so a receiver that selects the same item again stops at the check
    // above instead of looping.
    m_selectedId = id;
    emit SignalAnalyzeItemSelected(id);
}

// ---- Saved bytes ----------------------------------------------------------------------

QByteArray CAnalyzeItemManager::SaveAnalyzeItems()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The casts fix count and type at 64 bits in the stream; ReadRecords must read the same widths
    // in the same order.
    out << qint64(m_items.size());
    for (const CAnalyzeItem *item : qAsConst(m_items))
        out << qint64(item->GetType()) << item->GetReference() << item->Save();
    return bytes;
}

bool CAnalyzeItemManager::ReadRecords(const QByteArray &bytes, QVector<SRecord> &records)
{
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    // Bounds the count before memory is reserved for it. A record takes at least 16 bytes, so 100
    // remaining bytes allow at most 6. Dividing avoids the overflow that multiplying a huge count
    // could cause.
    if (in.status() != QDataStream::Ok || count < 0 || count > in.device()->bytesAvailable() / kLeastItemRecordBytes)
        return false;
    QVector<SRecord> read(static_cast<int>(count));
    for (SRecord &record : read) {
        in >> record.type;
        if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, record.reference)
            || !BoundedRead::Bytes(in, record.data))
            return false;
    }
    // The caller's vector changes only once every record has been read.
    records.swap(read);
    return true;
}

bool CAnalyzeItemManager::LoadAnalyzeItems(const QByteArray &bytes, double version)
{
    // The whole array is read first: bytes that are cut off or corrupted
    // change nothing, where a partial restore would delete live items.
    QVector<SRecord> records;
    if (!ReadRecords(bytes, records))
        return false;

    QSet<qint64> restored;
    for (const SRecord &record : qAsConst(records)) {
        // Since CreateAnalyzeItem refuses type 7, a work table's record can be restored only into
        // an item already listed, such as the companion made with its chart.
        CAnalyzeItem *item = FindAnalyzeItemByReference(record.reference);
        // The range is checked before narrowing: 4294967300 would otherwise typically turn into 4
        // and make a chart.
        if (!item && record.type >= INT_MIN && record.type <= INT_MAX)
            item = CreateAnalyzeItem(int(record.type));
        // A record for which no item can be made is skipped, and the load still returns true.
        if (!item)
            continue;
        if (item->Load(record.data, version))
            restored.insert(item->GetId());
        else
            DeleteAnalyzeItem(item->GetId());
    }
    // This sweep also takes companion work tables that were made during the load but matched no
    // record.
    for (qint64 id : ListedIds()) {
        if (!restored.contains(id))
            DeleteAnalyzeItem(id);
    }
    return true;
}
