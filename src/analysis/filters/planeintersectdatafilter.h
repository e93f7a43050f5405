#pragma once
// CPlaneIntersectDataFilter: cuts chosen selectables of one simulation in
// one viewer with one plane and samples every cut point, at the viewer's
// current time or at each step of a range. A sample is one cut point of one
// cut item at one time; samples run time slot by time slot, within a slot
// cut item by cut item, within an item in the order of its cut points.
//
// The filter owns one intersector per sampled time. They survive from one
// update to the next and are only added or removed at the end, so a cut
// whose time and plane did not change is not made again. The first
// intersector's subjects are the filter's intersected items; there is no
// other copy of that list.

#include "analysis/filters/datafilter.h"

#include <QVector>

#include <memory>
#include <vector>

class CPlaneIntersector;

class CPlaneIntersectDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // itemIds are selectable ids; an empty list takes the simulation's
    // default items for the viewer.
    CPlaneIntersectDataFilter(qint64 simulationId, qint64 viewerId, const QVector<qint64> &itemIds,
                              bool registerWithManager);
    ~CPlaneIntersectDataFilter() override;

    // The sheet of the filter (planeintersectsheet.cpp); ends with a sampling.
    void BuildInfoProperties() override;
    bool SupportsVisibility() const override;
    // The filtering step with the hole filter, then the sample cloud follows.
    void RecountSamples(qint64 limit, bool notify) override;

    // Position, arc length, time (transient runs only), every variable of
    // the simulation, then the header column.
    QVector<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    // A range outside the samples is clamped to them.
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;
    // Variable columns by description, so that they survive a renumbering.
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;

    QByteArray Save() const override;
    // Restores the sheet, the range filters and the items, then samples.
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &name) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

    // The selectables cut; empty without an intersector.
    QVector<qint64> GetIntersectedItems() const;
    // Takes the new items, moves the plane to the middle of their extent and
    // samples there, once.
    void SetIntersectedItems(const QVector<qint64> &itemIds);
    // The sheet's "Intersected Items": the count, or "None" without any.
    void ShowIntersectedItemCount(qint64 count);
    // Rebuilds time slots, intersectors and samples from the sheet, then
    // recounts. Nothing while the simulation is not open.
    void UpdateSamples();
    // The distance along the cut points of each time slot, restarting at 0
    // at the first sample of every slot; cached until the samples change.
    const QVector<double> &GetArcLengths() const;
    // Sets the slider's range to the first valid plane range of the
    // intersectors and the plane value to its middle.
    void UpdatePlaneValueRange();

    // The positions of the remaining samples, in sample order.
    QVector<DVector3D> GetSamplePositions() const;
    // Makes the cloud of the remaining samples when there is none.
    void CreateSampleCloud();
    // Moves the cloud's points to the remaining samples while it is shown.
    void UpdateSampleCloud();

    qint64 GetSampleCloudId() const { return m_sampleCloudId; }
    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }
    int GetIntersectorCount() const { return int(m_intersectors.size()); }
    const CPlaneIntersector *GetIntersector(int slot) const;
    // Per sample: its time slot, its cut item in that slot's intersector and
    // its point in that item's point list.
    const QVector<qint64> &GetSampleTimeSlots() const { return m_sampleTimeSlots; }
    const QVector<qint64> &GetSampleCutItems() const { return m_sampleCutItems; }
    const QVector<qint64> &GetSamplePointIndices() const { return m_samplePoints; }

public slots:
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableUpdated(ISelectable *selectable);
    void SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);

private:
    // The cut point of a sample; null when its slot, item or point is gone.
    const DVector3D *SamplePoint(int sample) const;
    // The normal and offset of the sheet's plane.
    DVector3D SheetNormal() const;
    // The items every intersector cuts, and their count in the sheet.
    void TakeIntersectedItems(const QVector<qint64> &itemIds);
    // Marks the cuts of an updated selectable as out of date.
    void MarkItemsPending(qint64 selectableId);
    // The plane to the middle of the items' extent, then one sampling there
    // (moving the plane samples by itself).
    void SampleOnceAtItsPlane();
    void ShowSampleCloud();
    void ColorSampleCloud();

    qint64 m_sampleCloudId = -1;
    // UpdateSamples calls so far.
    quint64 m_samplings = 0;
    QVector<double> m_sampleTimes;
    std::vector<std::unique_ptr<CPlaneIntersector>> m_intersectors;
    QVector<qint64> m_sampleTimeSlots;
    QVector<qint64> m_sampleCutItems;
    QVector<qint64> m_samplePoints;
    // Emptied whenever the samples change; filled by the first request.
    mutable QVector<double> m_arcLengths;
};
