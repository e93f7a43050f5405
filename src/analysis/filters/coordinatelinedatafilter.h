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

class IGrid;
class IStructredSolution;
class ReleaseDisposables;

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

    // Time (transient runs only), position, index, arc length, every
    // variable of the simulation, then the header column.
    QVector<qint64> GetColumnIds() const override;
    // Only the header column is text.
    bool IsNumericColumn(qint64 column) const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    // The grid or solution of the sample's own time is fetched for the one
    // value; a whole column fetches each sampled time once.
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

    // The distance along the samples, restarting at 0 at the first sample of
    // every time; over all samples, remaining or not. Cached until the
    // samples change.
    const QVector<double> &GetArcLengths() const;
    // The positions of the remaining samples, in sample order.
    QVector<DVector3D> GetSamplePoints() const;
    // Makes the point cloud of the remaining samples when there is none.
    void CreatePointCloud();

public slots:
    void SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);

protected:
    // The point cloud that shows the samples in the 3-D view; the filter
    // deletes it when it goes.
    void SetPointCloudId(qint64 id) { m_pointCloudId = id; }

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
    // Moves the cloud's points to the remaining samples.
    void FollowSamplesWithPointCloud();
    // One item grid, or one structured solution of the variable, per
    // sampled time (null where there is none), held by held.
    QVector<IGrid *> FetchGrids(ReleaseDisposables &held) const;
    QVector<IStructredSolution *> FetchSolutions(qint64 variableId, ReleaseDisposables &held) const;
    // The node or cell centre of index by "DataPosition"; 999999.0 each
    // without a grid.
    DVector3D SamplePosition(IGrid *grid, const IVector3D &index) const;
    // Whether a sample stays under the hole filter; null solutions keep all.
    static bool IsNotHole(IStructredSolution *holes, const IVector3D &index);

    bool m_busy = false;
    qint64 m_pointCloudId = -1;
    QVector<double> m_sampleTimes;
    QVector<IVector3D> m_sampleIndices;
    QVector<double> m_sampleTimeOfEach;
    // Emptied whenever the samples change; filled by the first request.
    mutable QVector<double> m_arcLengths;
    // The grid records the arc lengths were measured on.
    mutable quint64 m_arcGridGeneration = 0;
};
