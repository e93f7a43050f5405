#pragma once
// CDataFilter: the base of the data filters, which turn simulation data into
// a table of samples (one row per sample, one column per quantity) that the
// analysis items' tables and charts read.
//
// The base owns what every kind shares: identity (id, random key and the
// reference built from them), the sample source (viewer, simulation, item and
// selectable ids), the property sheet with the common properties, the
// per-sample selected and remaining flags, the list of kept samples, the
// range filters, the pick of a point in a 3-D view, the use count, the common
// part of the saved bytes and the signals through which analysis items learn
// of changes. A kind computes its samples (it sets the total and sizes the
// flags, then recounts) and answers the column operations.
//
// Kinds whose recount is the plain filtering step implement RecountSamples
// with FilterSamples(limit, notify); the others pass their own test or leave
// the range filters out through SFilterSteps.

#include "core/datasourcelinks.h"
#include "core/forcedatafilter.h"
#include "core/geometry.h"
#include "frame/mouseclickreceiver.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CDataSource;
class QDataStream;
class ISelectable;
class ISimulation;

// The kinds of data filter; the index into GetDataFilterTypeNames().
enum DataFilterType_e : int
{
    DataFilter_CoordinateLine = 0,
    DataFilter_PlaneIntersect = 1,
    DataFilter_IntersectingLine = 2, // named, but no filter is of this kind
    DataFilter_Flux = 3,
    DataFilter_ForceDistribution = 4,
    DataFilter_ForceIntegration = 5,
    DataFilter_Tabular = 6,
    DataFilter_Solution = 7,
    DataFilter_TimeHistory = 8
};

// Column ids that mean the same in every kind; the other ids are each
// kind's own (negative ones below -10, variables and table columns from 0).
namespace DataFilterColumn
{
constexpr qint64 FilterType = 999999; // header column: the filter's type (text)
constexpr qint64 TimeIndex = -8;
constexpr qint64 TimeStep = -9;
constexpr qint64 PhysicalTime = -10;
constexpr qint64 Subject = -16; // a selectable id, shown as its texts
} // namespace DataFilterColumn

// The value of a cell that a sample does not have.
constexpr double kDataFilterNoValue = 999999.0;

class CDataFilter : public QObject, public IForceDataFilter, public IMouseClickReceiver, public IDataSourceFilter
{
    Q_OBJECT

public:
    // registerNow: the filter joins the installed registry (datafilterlinks.h)
    // before a kind's constructor body runs, so it has its id there.
    CDataFilter(DataFilterType_e type, qint64 simulationId, bool registerNow);
    ~CDataFilter() override;

    CDataFilter(const CDataFilter &) = delete;
    CDataFilter &operator=(const CDataFilter &) = delete;

    // Identity --------------------------------------------------------------
    qint64 GetId() const override { return m_id; }
    // Set by the registry when it lists the filter.
    void SetId(qint64 id) { m_id = id; }
    DataFilterType_e GetType() const { return m_type; }
    int GetDataFilterType() const override { return m_type; }
    qint64 GetRandomKey() const { return m_randomKey; }
    // Position of the filter in the last save of all filters; -1 before.
    qint64 GetSaveIndex() const { return m_saveIndex; }
    void SetSaveIndex(qint64 index) { m_saveIndex = index; }
    qint64 GetViewerId() const { return m_viewerId; }
    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetItemId() const { return m_itemId; }
    qint64 GetSelectableId() const { return m_selectableId; }
    // "Name" when set, else "<simulation name>: <type name>" while the
    // simulation is open, else empty.
    QString GetDisplayName() const;
    // The data sources that read this filter, in the analysis items' order.
    QVector<CDataSource *> GetDataSources() const;

    // Use count: one per data source that reads the filter. The release that
    // takes the last use has the registry delete the filter: touch nothing
    // of it after Release.
    qint64 GetUseCount() const { return m_useCount; }
    void IncrementUseCount() { ++m_useCount; }
    void Release();

    // Virtual operations --------------------------------------------------
    // Adds the common properties; a kind adds its own in its override,
    // without calling this one again.
    virtual void BuildInfoProperties();
    // Called before the filter's properties are shown; a kind refreshes the
    // choice lists of its properties. Nothing here.
    virtual void RefreshPropertyChoices();
    // 16 bytes: the qint64 type and the qint64 random key.
    QByteArray GetReference() const override;
    // Whether the bytes are this filter's reference. The key is read only
    // when the type matches.
    virtual bool IsReference(const QByteArray &reference) const;
    // Whether the filter shows its samples in the 3-D views, so that a
    // visibility switch ("IsVisible") makes sense. False here.
    virtual bool SupportsVisibility() const;
    // The stored sample tag at index; 0 outside the list.
    virtual qint64 GetSampleTag(int index) const;
    // Derives the counts and the flags from the total, the kept samples and
    // the range filters, without recomputing the samples. limit: samples
    // below it whose remaining flag changes are signalled (-1: all, 0: none).
    virtual void RecountSamples(qint64 limit, bool notify) = 0;

    // Columns and values. A range of samples is (first, last), both
    // inclusive. onlyRemaining leaves out the samples that do not remain.
    virtual QVector<qint64> GetColumnIds() const = 0;
    virtual QVector<qint64> GetNumericColumnIds() const;
    virtual QVector<qint64> GetTextColumnIds() const;
    // False for the header column and the subject column.
    virtual bool IsNumericColumn(qint64 column) const;
    virtual QString GetColumnName(qint64 column) const = 0;
    virtual QStringList GetColumnNames() const;
    virtual QIcon GetColumnIcon(qint64 column) const = 0;
    virtual QVector<QIcon> GetColumnIcons() const;
    virtual QVector<double> GetColumnValues(qint64 column, bool onlyRemaining) const;
    virtual QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const = 0;
    virtual double GetValue(qint64 sample, qint64 column) const = 0;
    // {minimum, maximum} of the values other than 999999.0 and the largest
    // double; (0.0, 1.0) when there is none.
    virtual QPointF GetColumnRange(qint64 column, bool onlyRemaining) const;
    virtual QStringList GetColumnTexts(qint64 column, bool onlyRemaining) const;
    // "-" for 999999.0, a subject as its selectable's first two texts, other
    // values with six significant digits.
    virtual QStringList GetColumnTextsInRange(qint64 column, const QPoint &range, bool onlyRemaining) const;
    // As above; the header column gives the type name.
    virtual QString GetText(qint64 sample, qint64 column) const;
    // A column id in a form that survives a save and a reload, and back
    // (-1 when the column no longer exists).
    QByteArray EncodeColumnId(qint64 column) const override = 0;
    qint64 DecodeColumnId(const QByteArray &encoded) const override = 0;

    // Property sheet ------------------------------------------------------
    // The common part of a kind's bytes; a kind writes these as one array
    // and its own tail after it.
    QByteArray Save() const override;
    // False, with nothing changed, when the bytes are cut off or corrupted.
    bool Load(const QByteArray &bytes, double version) override;
    // "ExcludedSamples" keeps every sample again; "RangeFiltering" asks for
    // new range filters.
    void OnPropertyButtonClicked(const QString &name) override;
    // Hands "Color" and "Name" on to the data sources, then signals.
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;
    // Only the force kinds take input variables; nothing here.
    void SetInputVariables(const QVector<qint64> &variableIds) override;

    // The variables of the filter's simulation (not the shared ones), in
    // the variable manager's order, with their names and location icons.
    QVector<qint64> GetVariableIds() const;
    QStringList GetVariableNames() const;
    QVector<QIcon> GetVariableIcons() const;
    // Empty for -1 or an id that names no variable.
    static QString GetVariableName(qint64 variableId);

    // Fills the pending pick target, if any, and releases the pick.
    void PointPicked(DVector3D point, IVector3D indices) override;

    // Samples -------------------------------------------------------------
    qint64 GetTotalSamples() const { return m_totalSamples; }
    // The samples both selected and remaining, ascending.
    QVector<qint64> GetSelectedSamples() const;
    bool IsSampleSelected(int sample) const;
    // Whether the sample remains: kept and inside every range filter.
    bool IsSampleVisible(int sample) const;
    // Empty keeps every sample; an entry -1 keeps none.
    const QVector<qint64> &GetKeptSamples() const { return m_keptSamples; }
    // Selects exactly the samples listed (entries outside the table are
    // ignored, yet carried by the signal); nothing when that is the current
    // selection.
    void SelectSamples(const QVector<qint64> &samples, qint64 sender);
    // The same as SelectSamples with the samples of the ranges (first,
    // last, both inclusive) that lie in the table, listed once each from the
    // highest down. A
    // selection of every sample in the table, or of none, is taken without
    // visiting each sample, so that selecting a whole table costs the same
    // at any size.
    void SelectSampleRanges(const QVector<QPoint> &ranges, qint64 sender);
    // sample -1: every sample.
    void SetSampleSelected(qint64 sample, bool selected, qint64 sender);
    void KeepSamples(const QVector<qint64> &samples, bool append);
    // A minimum above the maximum removes the column's range filter.
    void SetColumnRange(qint64 column, const QPointF &range);
    const QVector<qint64> &GetRangeFilterColumnIds() const { return m_rangeColumnIds; }
    const QVector<QPointF> &GetRangeFilterRanges() const { return m_ranges; }
    // Whether two ranges are equal in Qt's fuzzy sense, part by part.
    static bool IsSameRange(const QPointF &a, const QPointF &b);

signals:
    // Relayed by the manager; no filter operation emits it.
    void SignalSampleCountChanged(qint64 id, qint64 count);
    // sample -1: every sample. sender: the analysis item that caused it, or -1.
    void SignalSampleSelectionChanged(qint64 id, qint64 sample, qint64 sender);
    void SignalSampleSelected(qint64 id, const QVector<qint64> &samples, qint64 sender);
    // Relayed by the manager; no filter operation emits it.
    void SignalSampleVisibleChanged(qint64 id, qint64 sample);
    // The samples whose remaining flag a recount changed.
    void SignalSampleVisibleChanged(qint64 id, const QVector<qint64> &samples);
    void SignalSampleDataChanged(qint64 id);
    void SignalPropertyParameterChanged(qint64 id, const QString &name, const QString &parameter);
    // This filter when it wants the next picked point; null when it is done.
    void SignalMouseClickReceiver(IMouseClickReceiver *receiver);

public slots:
    // A deleted main selectable that the filter samples deletes the filter.
    void SlotSelectableDeleted(ISelectable *selectable);
    // Shows the simulation's new name in "SimulationName"; the kinds that
    // have that property connect it to the simulation manager.
    void SlotSimulationNameChanged(qlonglong simulationId);

protected:
    // A source whose subjects all went away: every count reads 0 instead of
    // keeping the last ones.
    void ClearSampleCounts();
    void SetViewerId(qint64 viewerId) { m_viewerId = viewerId; }
    void SetSimulationId(qint64 simulationId) { m_simulationId = simulationId; }
    void SetItemId(qint64 itemId) { m_itemId = itemId; }
    void SetSelectableId(qint64 selectableId) { m_selectableId = selectableId; }
    // A kind sets the total and sizes both flag vectors to it, then recounts.
    void SetTotalSamples(qint64 total) { m_totalSamples = total; }
    // Both hand the flags out for change: a whole selection is written into
    // the selected flags first, and the count of remaining samples is taken
    // again when next needed.
    QVector<bool> &SelectedFlags();
    QVector<bool> &RemainingFlags();
    QVector<qint64> &KeptSamples() { return m_keptSamples; }
    const QVector<qint64> &GetSampleTags() const { return m_sampleTags; }

    // Asks for the next picked point: it fills the property target, whole
    // (component -1) or one coordinate (0, 1, 2).
    void RequestPick(const QString &target, qint64 component);
    // Ends a pending pick unfilled: no target, and the view learns that no
    // one waits for a point.
    void CancelPick();
    const QString &GetPickTarget() const { return m_pickTarget; }

    // Sample times, shared by the kinds that sample one or several steps
    // (datafiltertimes.cpp).
    // Whether a change of the viewer's time concerns the filter: its own
    // viewer and simulation while bound to the current time.
    bool FollowsTimeOf(qint64 viewerId, qint64 simulationId) const;
    // The time steps of the filter's simulation; 1 when it is not open.
    qint64 TimeStepCountOrOne() const;
    // "BindToCurrentTime" and the step range, hidden for a steady
    // simulation (fewer than two steps); the range shows once the binding
    // is cleared.
    void BuildSampleTimeProperties(qint64 stepCount);
    // The viewer's current time of the simulation while bound to it, else
    // the time of every step from "TimeIndexMin" to "TimeIndexMax".
    QVector<double> ComputeSampleTimes(const ISimulation &simulation) const;
    // The reactions to a changed "Value" of the sample-time properties: the
    // range shows or hides with the binding, and a changed step bound
    // narrows its partner's "Range". True for those three names; the caller
    // evaluates.
    bool ApplySampleTimeChange(const QString &name);

    // What a kind changes in the filtering step.
    struct SFilterSteps
    {
        // A kind's own test, run on the kept samples before the range
        // filters; a sample it refuses does not remain.
        std::function<bool(qint64 sample)> keeps;
        // False: range filters are counted but not applied.
        bool applyRanges = true;
    };
    // The filtering step: counts ("RangeFiltering", "ExcludedSamples",
    // "RemainingSamples", "FilteredSamples", "SelectedSamples"), remaining
    // flags, selected flags cleared where a sample does not remain, and the
    // signal of changed samples below the limit. With no samples only
    // "RangeFiltering" is set.
    void FilterSamples(qint64 limit, bool notify);
    void FilterSamples(qint64 limit, bool notify, const SFilterSteps &steps);

    // The bytes of kinds whose range filters name columns that may move: the
    // common part as one array, then each range-filter column in the kind's
    // portable form (EncodeColumnId). No count is written; the reader takes
    // it from the common part.
    QByteArray SaveWithRangeColumns() const;
    // Puts ids in place of the range-filter columns, pair by pair with the
    // ranges; false, with nothing changed, when the counts differ.
    bool ReplaceRangeColumnIds(const QVector<qint64> &ids);
    // Reads what SaveWithRangeColumns wrote and finds each range-filter
    // column again (DecodeColumnId); a column that no longer exists loses its
    // range filter. False, with nothing changed, when the bytes are cut off
    // or corrupted.
    bool LoadWithRangeColumns(const QByteArray &bytes, double version);
    // The same from a stream, which is left after the last column, where a
    // kind's own tail follows.
    bool LoadWithRangeColumns(QDataStream &in, double version);

private:
    // The common part of the saved bytes, read and checked before any of it
    // replaces the filter's state.
    struct SBaseBytes
    {
        QByteArray record;
        qint64 saveIndex = -1;
        qint64 randomKey = 0;
        qint64 total = 0;
        QVector<bool> selected;
        QVector<bool> remaining;
        QVector<qint64> tags;
        QVector<qint64> kept;
        QVector<qint64> rangeColumnIds;
        QVector<QPointF> ranges;
    };
    // base.record is a view on bytes, good while bytes lives.
    static bool ReadBaseBytes(const QByteArray &bytes, SBaseBytes &base);
    // False, with nothing changed, when the property record does not load.
    bool ApplyBaseBytes(SBaseBytes &base, double version);

    // Marks the samples in [0, total) that the kept-sample list keeps.
    QVector<bool> MarkKeptSamples(qint64 total) const;
    QString ValueText(qint64 column, double value) const;

    // A selection of every sample or of none below m_wholeCount is held by
    // m_whole alone until the flags are needed.
    enum class EWholeSelection
    {
        Flags,
        Every,
        None
    };
    bool SelectedAt(int sample) const;
    // Writes a whole selection into the flags; they hold it from then on.
    void WriteWholeSelection();
    // Takes a selection of every sample (or of none) below total, carrying
    // samples in the signal; nothing when that is the current selection.
    void SelectWhole(bool every, int total, const QVector<qint64> &samples, qint64 sender);
    qint64 RemainingCountBelow(int end);
    void RefreshDataSources(const QString &name);

    qint64 m_id = -1;
    qint64 m_randomKey = 0;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    qint64 m_itemId = -1;
    qint64 m_saveIndex = -1;
    qint64 m_selectableId = -1;
    DataFilterType_e m_type;
    qint64 m_useCount = 0;
    qint64 m_totalSamples = 0;
    QVector<bool> m_selectedFlags;
    QVector<bool> m_remainingFlags;
    EWholeSelection m_whole = EWholeSelection::Flags;
    int m_wholeCount = 0;
    // Remaining flags set; -1: count them again.
    qint64 m_remainingCount = -1;
    // Every sample from the highest down, the list a whole selection carries.
    QVector<qint64> m_everySampleDown;
    // Stored and restored only; kept for the saved layout.
    QVector<qint64> m_sampleTags;
    QVector<qint64> m_keptSamples;
    // Parallel: x the minimum, y the maximum, both inclusive; never x > y.
    QVector<qint64> m_rangeColumnIds;
    QVector<QPointF> m_ranges;
    QString m_pickTarget;
    qint64 m_pickComponent = -1;
};
