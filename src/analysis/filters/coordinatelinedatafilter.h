#pragma once
// CCoordinateLineDataFilter: samples one structured block of a simulation
// along a grid index line, at one grid point, or over a constant-index
// patch, at the viewer's current time or over a range of steps. A sample is
// one (I, J, K) index triple at one time; the time varies slowest, K
// fastest.
//
// Made for a block surface that the user drops on a table (the line then
// runs along the surface's longer direction through its middle) or rebuilt
// from saved bytes. Every change of a sampling property samples again; a
// sample that was selected stays selected while the same triple is sampled
// at the same time.

#include "analysis/filters/datafilter.h"

#include <QVector>

class CCoordinateLineDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // For the selectable that the user added; a block surface sets the
    // line, any other selectable leaves the sheet's defaults.
    CCoordinateLineDataFilter(qint64 selectableId, bool registerWithManager);
    // For a filter restored from saved bytes; Load follows.
    CCoordinateLineDataFilter(qint64 viewerId, qint64 simulationId, qint64 itemId, bool registerWithManager);
    ~CCoordinateLineDataFilter() override;

    // The sheet of the filter; ends with a sampling.
    void BuildInfoProperties() override;
    bool SupportsVisibility() const override;
    void RecountSamples(qint64 limit, bool notify) override;

    // The index and time columns of the samples.
    QVector<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;
    // Variable columns by description, so that they survive a renumbering.
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;

    QByteArray Save() const override;
    // Restores the sheet and the range filters, then samples again.
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

    // Rebuilds the sample list from the properties, then recounts. Nothing
    // while the filter writes its defaults, or while the simulation or its
    // item is not open.
    void UpdateSamples();

    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }
    const QVector<IVector3D> &GetSampleIndices() const { return m_sampleIndices; }
    const QVector<double> &GetSampleTimeOfEach() const { return m_sampleTimeOfEach; }
    qint64 GetPointCloudId() const { return m_pointCloudId; }

public slots:
    void SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);

protected:
    // The point cloud that shows the samples in the 3-D view; the filter
    // deletes it when it goes.
    void SetPointCloudId(qint64 id) { m_pointCloudId = id; }
    // Emptied whenever the samples change.
    QVector<double> &ArcLengths() { return m_arcLengths; }

private:
    void ConnectSimulationSignals();
    // The line along the longer in-plane direction of a block surface,
    // through the middle of the other, over the surface's whole range.
    void TakeDefaultsFromSelectable(qint64 selectableId);
    // The index bounds (lo, hi) asked for by "SampleOn", clamped to the
    // item's dimensions.
    void ComputeIndexBounds(const IVector3D &dimensions, IVector3D &lo, IVector3D &hi) const;
    void ApplyVisibility();
    // Copies the pair of one range property into its partner.
    bool MirrorRangePair(const QString &name);
    void ShowPointCloud();
    void ColorPointCloud();

    bool m_busy = false;
    qint64 m_pointCloudId = -1;
    QVector<double> m_sampleTimes;
    QVector<IVector3D> m_sampleIndices;
    QVector<double> m_sampleTimeOfEach;
    QVector<double> m_arcLengths;
};
