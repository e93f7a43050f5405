#pragma once
// CAnalyzeItem: the base of every analysis item, the tables and charts that
// show what data filters sampled. An item is a property sheet with an
// ordered list of data sources, each tying it to one data filter and a
// choice of that filter's columns; it passes the filters' sample events on
// to its widgets with the source's index in place of the filter id, and
// saves and restores itself and its sources.
//
// The manager (analyzeitemmanager.h) gives the item its id, relays its
// signals, connects the filters' sample signals to its slots and deletes it
// later. A kind's constructor sets the type and the supported filter types,
// builds its properties and registers the item (Register).

#include "analysis/analyzeitemtype.h"
#include "core/dataproperty.h"
#include "core/datasourcelinks.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <vector>

class CAnalyzeItemWidget;
class CDataFilter;
class QMimeData;

class CAnalyzeItem : public QObject, public CDataPropertyPack, public IDataSourceOwner
{
    Q_OBJECT

public:
    CAnalyzeItem();
    // Detaches the widgets and deletes them later, then releases the filter
    // of every former source.
    ~CAnalyzeItem() override;

    CAnalyzeItem(const CAnalyzeItem &) = delete;
    CAnalyzeItem &operator=(const CAnalyzeItem &) = delete;

    // Identity ----------------------------------------------------------------
    qint64 GetId() const override { return m_id; }
    // The manager's, when it registers the item; the sources follow.
    void SetId(qint64 id);
    qint64 GetRandomKey() const { return m_randomKey; }
    int GetType() const { return m_type; }
    const QString &GetName() const { return m_name; }
    // A changed explicit name goes into "Name" and is announced.
    void SetName(const QString &name);
    // The explicit name, or "<view kind>: <description> [<n> Items]".
    QString GetDisplayName() const;
    // The sources that filter feeds, from the last down to the first.
    QVector<qint64> GetDataSourceIndexesOfFilter(qint64 filterId) const;
    void EmitDataSourceDataIdChanged(qint64 value);

    // Virtual operations ------------------------------------------------------
    // The hidden, editable "Name"; kinds add their own settings.
    virtual void BuildGraphicsProperties();
    // qint64 type, qint64 random key.
    QByteArray GetReference() const override;
    virtual bool IsReference(const QByteArray &reference) const;
    // The first work table that names this item as its chart; -1 when none.
    virtual qint64 GetLinkedItemId() const;
    // Null here; a kind makes its widget of that index on the first call.
    virtual CAnalyzeItemWidget *GetWidget(int index);
    // "Delete" at the cursor; the chart kinds and the work table show none.
    virtual void FillContextMenu();
    // The first call for an existing widget has it refresh.
    virtual void InitializeWidget(int index);
    virtual void SetSupportedDataFilterTypes(const QVector<qint64> &types);
    virtual QVector<qint64> GetSupportedDataFilterTypes() const;
    virtual QStringList GetCoordinateNames() const;
    virtual qint64 GetIdListCount() const;
    virtual QStringList GetIdListNames() const;
    // (fewest, most) columns per source; most -1 for no limit.
    virtual QPoint GetCoordinateCountRange() const;
    virtual bool IsSingleDataSource() const;
    virtual bool IsChartItem() const;
    virtual bool HasFixedDataSources() const;
    virtual bool IsNumericDataOnly() const;
    // Adds a source for each filter of the other item this one lacks and
    // removes those whose filter the other does not use.
    virtual void SyncDataSourcesWith(qint64 itemId);
    // Source k of the other item (every one for -1) hands its columns to the
    // first source here fed by the same filter.
    virtual void CopyColumnSelectionFrom(qint64 itemId, qint64 sourceIndex);
    virtual qint64 GetDataSourceCount() const;
    // Colours the source, appends it and takes a use of its filter; a source
    // BuildDataProperties refuses is dropped.
    virtual void AddDataSource(CDataSource source);
    // Out of range: nothing. Releases the source's filter.
    virtual void RemoveDataSource(qint64 index);
    // After a source was added or removed.
    virtual void OnDataSourcesChanged() = 0;
    // "SelectData" and "UnifyData"; false refuses the source.
    virtual bool BuildDataProperties(CDataSource &source);
    // The index must be valid.
    virtual CDataSource GetDataSource(int index) const;
    virtual CDataSource &GetDataSourceRef(int index);
    virtual void SetDataSource(qint64 index, const CDataSource &source);
    // Use counts are left as they are.
    virtual void SetDataSourceFilterId(qint64 index, qint64 filterId);
    virtual qint64 GetDataSourceFilterId(qint64 index) const;
    qint64 IndexOfDataSource(const CDataSource *source) const override;
    // "Color" and "IsVisible" reach a filter that shows itself in the views.
    void OnDataSourcePropertyChanged(CDataSource *source, const QString &name, const QString &parameter) override;
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override;

    // Sheet, random key, type and every source; neither id nor name.
    QByteArray Save() const override;
    // False, with nothing changed, when the bytes are cut off or corrupted.
    // Replaces every source without releasing its filter; a stored source
    // whose filter is gone is dropped.
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

    // Data in and out (analyzeitemdata.cpp) ---------------------------------
    // One source per usable selectable, or one plane-intersection source for
    // a group of plane-cuttable ones; filter type 9 means any, another value
    // only switches the plane group off.
    virtual void AddData(const QVector<qint64> &selectableIds, int filterType);
    // The ids of a dropped selectables payload that a supported filter type
    // can take, each once.
    virtual QVector<qint64> DecodeDropData(const QMimeData *mimeData) const;
    virtual bool CanAcceptDrop(const QMimeData *mimeData) const;
    virtual void DropMimeData(const QMimeData *mimeData);
    // Tab-separated text of the chosen sources, each after a "# " header; a
    // cell holding a tab, a line break or a leading quote is quoted so that
    // it reads back whole. Empty when nothing was chosen.
    virtual QString ExportData() const;

    // Every stored source, in index order; valid until the list changes.
    QVector<CDataSource *> GetDataSourcePointers();

signals:
    void SignalItemActivated(qint64 id);
    void SignalItemSelected(qint64 id);
    void SignalItemDataSourceCountChanged(qint64 id);
    void SignalDataSourceDataIdChanged(qint64 id, qint64 value);
    void SignalItemPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);
    void SignalDataSourcePropertyParameterChanged(qint64 id, qint64 index, const QString &name,
                                                  const QString &parameter);

public slots:
    // Removes the filter's sources, highest first; a single-source item
    // whose every source it fed is deleted.
    void SlotDataFilterDeleted(qint64 filterId);
    void SlotSampleCountChanged(qint64 filterId, qint64 count);
    void SlotSampleDataChanged(qint64 filterId);
    void SlotSampleSelectionChanged(qint64 filterId, qint64 sample, qint64 sender);
    void SlotSampleSelected(qint64 filterId, const QVector<qint64> &samples, qint64 sender);
    void SlotSampleVisibleChanged(qint64 filterId, qint64 sample);
    void SlotSampleVisibleChanged(qint64 filterId, const QVector<qint64> &samples);

protected:
    void SetType(int type) { m_type = type; }
    // Registers with the installed manager: the end of a kind's constructor.
    void Register();
    // A kind's GetWidget stores what it made; the item owns it from then on.
    void SetWidget(int index, CAnalyzeItemWidget *widget);
    // The widget of that index (0 or 1), made on the first call by the maker
    // registered for the item's type; null without one.
    CAnalyzeItemWidget *MakeWidget(int index);
    CAnalyzeItemWidget *ExistingWidget(int index) const;
    // Tells the widgets made so far that source index changed.
    void RebuildSourceInWidgets(qint64 index);
    // Asks for the columns of source index ("Select data coordinates");
    // false when cancelled or when the source went while the question ran.
    bool AskSourceColumns(qint64 index, QVector<qint64> &columns);
    // The other sources fed by a filter of the same type and simulation as
    // source index's; none when its filter is gone.
    QVector<qint64> SourcesLikeSource(qint64 index) const;

private:
    // Widget 0 first; missing widgets are skipped.
    template <typename Notify>
    void NotifyWidgets(Notify notify);
    void AnnounceNameChange(const QString &before);

    qint64 m_id = -1;
    qint64 m_randomKey = 0;
    QString m_name;
    int m_type = AnalyzeItem_Unset;
    // Not a QVector: pointers to sources are handed out and must not move
    // when a copy of the list detaches.
    std::vector<CDataSource> m_sources;
    std::array<QPointer<CAnalyzeItemWidget>, 2> m_widgets;
    std::array<bool, 2> m_initialized{{false, false}};
};

// The filter of that id among the installed filters; null when none.
CDataFilter *AnalysisFilterById(qint64 filterId);
