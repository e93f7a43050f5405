#pragma once
// CDataFilterManager: the one owner of every data filter. It gives each
// filter its id, finds filters by id or by reference, deletes them, relays
// their sample signals under one sender (analysis items connect once), and
// saves and restores the whole set as one byte array, stored in simulation
// and restart files just before the analysis items' bytes.
//
// Saved links name a filter by its reference (type and random key), never
// by id: ids are given afresh on every restore. A restore makes the filters
// the bytes name through the restore table, one maker per kind; a kind
// without a maker is skipped.

#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterlinks.h"
#include "core/analysisstate.h"
#include "core/datasourcelinks.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// What a saved filter record resolves to in the open simulations; -1 for
// what could not be found.
struct SDataFilterSource
{
    qint64 viewerId = -1;
    qint64 simulationId = -1;
    qint64 itemId = -1;
};

// How one kind of filter is made again from a saved record.
struct SDataFilterRestorer
{
    // Made only when the record's item was found; otherwise only when its
    // viewer and simulation were.
    bool needsItem = false;
    // A new filter, registered with the installed registry (the manager).
    std::function<CDataFilter *(const SDataFilterSource &source)> make;
};

class CDataFilterManager : public QObject, public IDataFilterRegistry, public IDataFilterLookup
{
    Q_OBJECT

public:
    // The process-wide manager.
    static CDataFilterManager *Instance();

    // Installs itself as the filters' registry, the data sources' lookup and
    // the store of reloads, with the restore makers of the kinds built here.
    CDataFilterManager();
    // Deletes every filter (each deletion signalled), then removes itself
    // where it is still installed.
    ~CDataFilterManager() override;

    CDataFilterManager(const CDataFilterManager &) = delete;
    CDataFilterManager &operator=(const CDataFilterManager &) = delete;

    // Gives the filter the id after the last listed one (1 for an empty
    // list), takes it over and relays its signals. A listed filter is left
    // as it is.
    void AddDataFilter(CDataFilter *filter) override;
    // Connects or disconnects the seven relayed signals of the filter.
    void ConnectDataFilter(CDataFilter *filter, bool connect);
    // Null when no listed filter has the id.
    CDataFilter *GetDataFilter(qint64 id) const override;
    // The first listed filter that takes the reference as its own; null when
    // none does.
    CDataFilter *FindDataFilterByReference(const QByteArray &reference) const override;
    // Deletes the listed filter with the id, if any, and signals the id in
    // every case.
    void DeleteDataFilter(qint64 id) override;
    // In ascending id.
    const QVector<CDataFilter *> &GetDataFilters() const { return m_filters; }

    // Every filter with its type, viewer, simulation and item references,
    // its reference and its bytes; each filter's save index becomes its
    // position.
    QByteArray SaveDataFilters();
    // Makes the manager hold exactly the filters the bytes name and can
    // rebuild: a listed filter with a record's reference is loaded in place
    // and keeps its id, a record of another filter is made anew through the
    // restore table, a filter whose bytes do not load is deleted, and every
    // listed filter the bytes do not name is deleted. A stored viewer id
    // becomes the new id at the position of the old one (-1 when it is not
    // listed there). False, with nothing changed, when the bytes are cut off
    // or corrupted.
    bool LoadDataFilters(const QByteArray &bytes, const QVector<qint64> &oldViewerIds,
                         const QVector<qint64> &newViewerIds, double version);

    // The maker of a kind for restores; an empty maker removes the kind, and
    // its records are skipped.
    void SetRestorer(int type, const SDataFilterRestorer &restorer);

signals:
    void SignalDataFilterDeleted(qint64 id);
    // The relays: a listed filter's signal of the same name and arguments.
    void SignalSampleCountChanged(qint64 id, qint64 count);
    void SignalSampleDataChanged(qint64 id);
    void SignalSampleSelectionChanged(qint64 id, qint64 sample, qint64 sender);
    void SignalSampleSelected(qint64 id, const QVector<qint64> &samples, qint64 sender);
    void SignalSampleVisibleChanged(qint64 id, qint64 sample);
    void SignalSampleVisibleChanged(qint64 id, const QVector<qint64> &samples);
    void SignalPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);

private:
    // What a reload of a simulation's data asks of the manager
    // (core/analysisstate.h).
    class CReloadStore : public IDataFilterStore
    {
    public:
        explicit CReloadStore(CDataFilterManager &manager) : m_manager(manager) {}
        QByteArray SaveDataFilters() override { return m_manager.SaveDataFilters(); }
        void LoadDataFilters(const QByteArray &bytes, const QList<qint64> &oldViewerIds,
                             const QList<qint64> &newViewerIds, double version) override
        {
            m_manager.LoadDataFilters(bytes, oldViewerIds.toVector(), newViewerIds.toVector(), version);
        }

    private:
        CDataFilterManager &m_manager;
    };

    // One saved filter record as read, before anything is resolved.
    struct SRecord
    {
        qint64 type = -1;
        qint64 viewerId = -1;
        QByteArray simulationReference;
        QByteArray itemReference;
        QByteArray filterReference;
        QByteArray data;
    };
    static bool ReadRecords(const QByteArray &bytes, QVector<SRecord> &records);
    SDataFilterSource ResolveSource(const SRecord &record, const QVector<qint64> &oldViewerIds,
                                    const QVector<qint64> &newViewerIds) const;
    CDataFilter *Restore(const SRecord &record, const SDataFilterSource &source);
    QVector<qint64> ListedIds() const;

    QVector<CDataFilter *> m_filters;
    QMap<int, SDataFilterRestorer> m_restorers;
    CReloadStore m_reloadStore{*this};
};
