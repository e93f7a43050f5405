#pragma once
// CSolutionDataFilter: the solution of one simulation item sampled along a
// straight line between two points that the user types or picks in the 3-D
// view, or along the curve where a boundary surface meets a coordinate
// surface. Each sample is tied once to the surface the filter was made from
// (a triangle's barycentric weights, or inverse-distance weights of its
// nearest points); its values are read from that stencil at the sample's
// time whenever a table or chart asks. The filter draws the samples, the
// line, its end points and a marker on the first selected sample in the
// source view while "IsVisible" is on.

#include "analysis/filters/datafilter.h"
#include "analysis/filters/solutionintersection.h"
#include "analysis/filters/surfacestencils.h"

#include <QVector>

#include <memory>

class CLineDrawable;
class CPlaneIntersector;
class CPointCloudDrawable;
class CPointDrawable;
class CSolutionReadCache;
class ISolution;

class CSolutionDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // Restore: Load follows.
    CSolutionDataFilter(qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerFilter);
    // For the selectable an analysis item adds data from.
    CSolutionDataFilter(qint64 selectableId, bool registerFilter);
    ~CSolutionDataFilter() override;

    void BuildInfoProperties() override;
    bool SupportsVisibility() const override;
    // Range filters are counted, not applied.
    void RecountSamples(qint64 limit, bool notify) override;
    QVector<qint64> GetColumnIds() const override;
    bool IsNumericColumn(qint64 column) const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    // A variable column fetches each sampled time's solution once.
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;

    QByteArray Save() const override;
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &name) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;
    // Takes the point for the end the pick waits for; a point well outside
    // the source's box is ignored and the pick goes on.
    void PointPicked(DVector3D point, IVector3D indices) override;

    // -1 idle, 0 or 1 while a pick waits for Point1 or Point2.
    qint64 GetPickMode() const { return m_pickMode; }
    const DVector3D &GetPoint1() const { return m_point1; }
    const DVector3D &GetPoint2() const { return m_point2; }
    bool IsPoint1Set() const { return m_point1Set; }
    bool IsPoint2Set() const { return m_point2Set; }
    const QVector<DVector3D> &GetSamplePoints() const { return m_samplePoints; }
    const QVector<qint64> &GetSampleIds() const { return m_sampleIds; }
    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }
    qint64 GetSamplesPerTime() const { return m_samplesPerTime; }
    const QVector<DVector3D> &GetSourcePoints() const { return m_sourcePoints; }
    const QVector<qint64> &GetSourceNodeIds() const { return m_sourceNodeIds; }
    const QVector<SSourceTriangle> &GetSourceTriangles() const { return m_sourceTriangles; }
    const SSampleStencils &GetStencils() const { return m_stencils; }
    bool IsCoordinateSurfaceSource() const { return m_coordinateSurfaceSource; }
    const QStringList &GetVariableNameList() const { return m_variableNames; }
    const QVector<qint64> &GetBCChoices() const { return m_bcChoices; }
    const QVector<qint64> &GetCoordinateSurfaceChoices() const { return m_coordSurfChoices; }
    qint64 GetBCSelectableId() const { return m_bcSelectableId; }
    qint64 GetCoordinateSurfaceSelectableId() const { return m_coordSurfSelectableId; }
    const QVector<CurvePoint> &GetIntersectionCurve() const { return m_intersectionCurve; }

    // View aids; null until made.
    CPointCloudDrawable *GetSampleCloud() const { return m_sampleCloud.get(); }
    CLineDrawable *GetLineDrawable() const { return m_line.get(); }
    CPointCloudDrawable *GetEndPointCloud() const { return m_endPoints.get(); }
    CPointDrawable *GetSelectedMarker() const { return m_marker.get(); }

    // Sampling ---------------------------------------------------------------
    // Samples again by the sample type.
    void Resample();
    // The line's samples and stencils from Point1, Point2 and the source.
    void SampleLine();
    // The curve where the chosen BC surface meets the chosen coordinate
    // surface, sampled at its points. fromSampleCount: the user changed
    // "NumSamples" and the curve is resampled to it; otherwise the count is
    // reset to the curve's own point count.
    virtual void SampleIntersection(bool fromSampleCount);
    // The item's grid nodes (or cells) as samples: what a restored filter
    // shows until its line is set again.
    void SampleWholeItem();
    // R per sample, restarting at each sampled time.
    const QVector<double> &GetArcLengths() const;
    // The time of the sample's copy; -1.0 outside the sampled times.
    double GetSampleTime(qint64 sample) const;

    // The value at cut point k of a coordinate surface's section, at time.
    static double GetCoordinateSurfaceValue(const CPlaneIntersector &cut, qint64 k, qint64 variableId,
                                            qint64 simulationId, qint64 viewerId, qint64 fallbackItemId,
                                            double time);
    // As above, fetching solutions through cache (one per item and time).
    static double GetCoordinateSurfaceValue(const CPlaneIntersector &cut, qint64 k, qint64 variableId,
                                            qint64 simulationId, qint64 viewerId, qint64 fallbackItemId,
                                            double time, CSolutionReadCache &cache);

public slots:
    void SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId);
    void SlotSampleSelected(qint64 filterId, const QVector<qint64> &samples, qint64 sender);

protected:
    void UpdateDrawables();
    bool IsBusy() const { return m_busy; }

private:
    void Construct(bool registerFilter);
    void RebuildVariableNames();
    void EndPick();
    void UpdatePropertyVisibility();
    void populateBCComboBox();
    void populateCoordSurfComboBox();
    void ShowSelectedSampleMarker();
    void CreateDrawables();
    void SetLinePoints();
    void CollectSourceGeometry(QVector<qint64> &extractedNodeIds);
    // The section whose cut the line reads, or null.
    const CPlaneIntersector *SourceCut() const;
    // A variable's value at a line sample at time, its solutions fetched
    // through cache.
    double LineValue(qint64 sample, qint64 variableId, double time, CSolutionReadCache &cache) const;
    // A variable's value at an intersection sample, or the line's when the
    // sample is not on the intersection curve.
    double SampleValue(qint64 sample, qint64 variableId, CSolutionReadCache &cache) const;
    // The sampled times: the bound current time or the chosen steps.
    void CollectSampleTimes();
    // Where the boundary was cut: its simulation, its item and the time whose
    // grid it was read at.
    struct SCutOrigin
    {
        qint64 simulationId = -1;
        qint64 itemId = -1;
        double time = -1.0;
    };
    // The curve of the chosen surfaces; false when a choice, selectable, cut
    // or boundary is missing or the boundary has no triangles.
    bool CutChosenSurfaces(QVector<CurveSegment> &segments, SCutOrigin &origin) const;
    // Moves each sampled time's copy of the curve with its cut edges to
    // where the grid of that time puts them.
    void PlaceCurveCopies(const SCutOrigin &origin);
    // Tells the user that the surfaces do not meet.
    void ReportNoIntersection() const;

    bool m_busy = false;
    bool m_computingIntersection = false;
    QVector<qint64> m_sampleIds;
    QVector<DVector3D> m_samplePoints;
    mutable QVector<double> m_arcLengths;
    bool m_coordinateSurfaceSource = false;
    QVector<DVector3D> m_sourcePoints;
    QVector<qint64> m_sourceNodeIds;
    QVector<SSourceTriangle> m_sourceTriangles;
    SSampleStencils m_stencils;
    qint64 m_nearestCount = 4;
    QStringList m_variableNames;
    QVector<double> m_sampleTimes;
    qint64 m_samplesPerTime = 0;
    int m_sampleType = 0;
    DVector3D m_point1;
    DVector3D m_point2;
    bool m_point1Set = false;
    bool m_point2Set = false;
    qint64 m_sampleCount = 5;
    qint64 m_pickMode = -1;
    qint64 m_bcSelectableId = -1;
    qint64 m_coordSurfSelectableId = -1;
    QVector<qint64> m_bcChoices;
    QVector<qint64> m_coordSurfChoices;
    QVector<CurvePoint> m_intersectionCurve;
    // Owned here; the drawable manager only lists them.
    std::unique_ptr<CPointCloudDrawable> m_sampleCloud;
    std::unique_ptr<CLineDrawable> m_line;
    std::unique_ptr<CPointCloudDrawable> m_endPoints;
    std::unique_ptr<CPointDrawable> m_marker;
};
