#pragma once
// CAnalyzeItemManager: the one owner of every analysis item. It gives each
// item its id, makes items by type through the makers the kinds register,
// finds them by id or reference, deletes them later, keeps the selected
// item, relays the items' signals and hands them the filters' sample
// signals, and saves and restores every item as one byte array, stored in
// simulation and restart files just after the filters' array.
//
// Saved items and their sources are found again by reference (type and
// random key), never by id: ids are given afresh on a restore.

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemtype.h"
#include "analysis/filters/datafilterlinks.h"
#include "core/analysisstate.h"
#include "core/datasourcelinks.h"
#include "frame/mainwindowinterface.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class CDataFilterManager;

class CAnalyzeItemManager : public QObject,
                            public IAnalyzeItemLookup,
                            public IAnalyzeItemStore,
                            public IDataSourceDirectory
{
    Q_OBJECT

public:
    // A new item of one kind, registered by its constructor.
    using ItemMaker = std::function<CAnalyzeItem *()>;
    // A new work table that accompanies the chart of that id.
    using WorkTableMaker = std::function<CAnalyzeItem *(qint64 chartId)>;

    // The process-wide manager, over the process-wide filter manager.
    static CAnalyzeItemManager *Instance();
    // The manager items register with and report to: the last one made that
    // still exists; null once it is gone.
    static CAnalyzeItemManager *Installed();

    // Installs itself as the items' manager, the data sources' lookup and
    // directory, the store of reloads and the widget manager's store of
    // items. Sample signals of filters come from filters (may be null).
    explicit CAnalyzeItemManager(CDataFilterManager *filters);
    // Deletes every item still here, those waiting for deletion too, then
    // removes itself where it is still installed.
    ~CAnalyzeItemManager() override;

    CAnalyzeItemManager(const CAnalyzeItemManager &) = delete;
    CAnalyzeItemManager &operator=(const CAnalyzeItemManager &) = delete;

    // The filter manager whose signals reach the items; may be null.
    CDataFilterManager *GetDataFilterManager() const { return m_filters; }

    // The makers of the kinds; an empty maker removes one.
    void SetItemMaker(int type, const ItemMaker &maker);
    void SetWorkTableMaker(const WorkTableMaker &maker);

    // Gives the item the largest listed id plus one (1 for none) and connects
    // it. A listed item is left as it is.
    void AddAnalyzeItem(CAnalyzeItem *item);
    // Unlists the item, signals it and deletes it once control returns to
    // the event loop. An unknown id does nothing.
    void DeleteAnalyzeItem(qint64 id);
    void DeleteAllAnalyzeItems();
    // Types 0 to 3: that table; 4 to 6: the chart and its work table, the
    // chart returned. Null for any other type or a kind without a maker.
    CAnalyzeItem *CreateAnalyzeItem(int type);
    // Null for -1; the last listed item of that id otherwise.
    CAnalyzeItem *GetAnalyzeItem(qint64 id) const override;
    // The first listed item that takes the reference as its own.
    CAnalyzeItem *FindAnalyzeItemByReference(const QByteArray &reference) const override;
    // In registration order.
    const QVector<CAnalyzeItem *> &GetAnalyzeItems() const { return m_items; }
    qint64 GetSelectedItemId() const { return m_selectedId; }

    // qint64 count, then per item its type, reference and bytes.
    QByteArray SaveAnalyzeItems();
    // Makes the manager hold exactly the items the bytes name and can make:
    // a listed item with a record's reference loads in place and keeps its
    // id, another record makes a new item of its type, an item whose bytes
    // do not load is deleted, and so is every item no record restored. The
    // filters must have been restored first. False, with nothing changed,
    // when the bytes are cut off or corrupted.
    bool LoadAnalyzeItems(const QByteArray &bytes, double version);

    // Items announce a possible change of their display name through this.
    void EmitAnalyzeItemNameChanged(qint64 id);

    // IAnalyzeItemStore: the main window quits.
    void RemoveAllItems() override { DeleteAllAnalyzeItems(); }
    // IDataSourceDirectory
    QVector<CDataSource *> GetAllDataSources() const override;

signals:
    // Before the item's signals are connected.
    void SignalAnalyzeItemCreated(qint64 id);
    // The item still exists until the event loop runs again.
    void SignalAnalyzeItemDeleted(qint64 id);
    void SignalAnalyzeItemSelected(qint64 id);
    void SignalAnalyzeItemNameChanged(qint64 id);
    // The relays of the items' signals.
    void SignalAnalyzeItemDataSourceCountChanged(qint64 id);
    void SignalAnalyzeItemDataSourceDataIdChanged(qint64 id, qint64 value);
    void SignalAnalyzeItemActivated(qint64 id);
    void SignalAnalyzeItemPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);
    void SignalDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &name,
                                                  const QString &parameter);

public slots:
    // A new id is stored and signalled; the current one does nothing.
    void SlotAnalyzeItemSelected(qint64 id);

private:
    // What a reload of a simulation's data asks of the manager.
    class CReloadStore : public IAnalyzeItemBytesStore
    {
    public:
        explicit CReloadStore(CAnalyzeItemManager &manager) : m_manager(manager) {}
        QByteArray SaveAnalyzeItems() override { return m_manager.SaveAnalyzeItems(); }
        void LoadAnalyzeItems(const QByteArray &bytes, double version) override
        {
            m_manager.LoadAnalyzeItems(bytes, version);
        }

    private:
        CAnalyzeItemManager &m_manager;
    };

    // One saved item record as read.
    struct SRecord
    {
        qint64 type = -1;
        QByteArray reference;
        QByteArray data;
    };
    static bool ReadRecords(const QByteArray &bytes, QVector<SRecord> &records);
    void ConnectAnalyzeItem(CAnalyzeItem *item, bool connect);
    QVector<qint64> ListedIds() const;

    CDataFilterManager *m_filters;
    QVector<CAnalyzeItem *> m_items;
    // Unlisted items whose deferred deletion has not run yet.
    QList<QPointer<CAnalyzeItem>> m_leaving;
    QMap<int, ItemMaker> m_makers;
    WorkTableMaker m_workTableMaker;
    qint64 m_selectedId = -1;
    CReloadStore m_reloadStore{*this};
};
