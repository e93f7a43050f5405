#pragma once
// CTimeHistoryDataFilter: points picked on one surface of a transient
// simulation, each tied once to the surface's nodes (or to its plane cut),
// and read at every stored time of the simulation. One sample per time; one
// series per picked point (one scalar) or per listed scalar (first point).
// The picked points show as red markers in the source view while
// "IsVisible" is on.

#include "analysis/filters/datafilter.h"

#include <QVector>

#include <memory>

class CPlaneIntersector;
class CPointCloudDrawable;
class CSurfaceDrawable;
class IGrid;

// How one picked point is tied to the source surface.
struct STimeHistoryPointLocation
{
    // Node-based surfaces: the candidates the point is made of and their
    // weights (summing to 1).
    QVector<qint64> candidates;
    QVector<double> weights;
    // One candidate with weight 1, or a cut point of a coordinate surface.
    bool exact = false;
    // Coordinate surfaces: the cut point and the cut edge through it.
    qint64 cutItem = -1;
    qint64 cutPoint = -1;
    IVector3D firstNode;
    IVector3D secondNode;
    double firstNodeWeight = 0.0;
};

class CTimeHistoryDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // For the selectable an analysis item adds data from.
    CTimeHistoryDataFilter(qint64 selectableId, bool registerFilter);
    // Restore: Load follows.
    CTimeHistoryDataFilter(qint64 simulationId, qint64 viewerId);
    ~CTimeHistoryDataFilter() override;

    void BuildInfoProperties() override;
    void RefreshPropertyChoices() override;
    bool SupportsVisibility() const override;
    // Range filters are counted, not applied.
    void RecountSamples(qint64 limit, bool notify) override;
    QVector<qint64> GetColumnIds() const override;
    bool IsNumericColumn(qint64 column) const override;
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;

    QByteArray Save() const override;
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &name) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;
    void PointPicked(DVector3D point, IVector3D indices) override;

    // Series ---------------------------------------------------------------
    qint64 GetSeriesCount() const;
    QColor GetSeriesColor(qint64 series) const;
    QString GetSeriesName(qint64 series) const;
    void GetSeriesData(qint64 series, QVector<double> &x, QVector<double> &y) const;
    QString GetTimeVariableName() const;
    // The time column's value at time index t.
    double GetTimeValue(qint64 t) const;

    // Editing ----------------------------------------------------------------
    // At most two scalars, no repeats.
    void AddScalar(qint64 variableId);
    void RemoveScalar(qint64 variableId);
    void SetSelectedScalar(qint64 variableId);
    void SetPlotMode(int mode);
    void SetTimeVariable(int mode);
    void AddPoint(const DVector3D &point);
    void RemovePoint(qint64 index);
    void ClearPoints();

    // Location and sampling ---------------------------------------------------
    // The nearest candidates of a node-based surface and their weights.
    STimeHistoryPointLocation LocatePoint(const DVector3D &point) const;
    // The value of a variable at a picked point at time; 999999.0 when
    // there is none.
    double GetPointValue(qint64 point, qint64 variableId, double time) const;
    // After a time change: the surface's nodes, then the points that follow
    // them.
    void UpdateCandidates();
    void UpdatePointPositions();

    qint64 GetSourceSelectableId() const { return m_sourceSelectableId; }
    const QVector<DVector3D> &GetPoints() const { return m_points; }
    const QVector<STimeHistoryPointLocation> &GetLocations() const { return m_locations; }
    const QVector<DVector3D> &GetCandidatePositions() const { return m_candidatePositions; }
    const QVector<qint64> &GetCandidateNodes() const { return m_candidateNodes; }
    // The (i, j, k) of each structured-face candidate.
    const QVector<IVector3D> &GetCandidateIJK() const { return m_candidateIJK; }
    bool IsCoordinateSurfaceSource() const { return m_coordinateSurface; }
    bool IsStructuredFaceSource() const { return m_structuredFace; }
    qint64 GetSelectedScalar() const { return m_selectedScalar; }
    const QVector<qint64> &GetScalars() const { return m_scalars; }
    const QVector<double> &GetTimes() const { return m_times; }
    int GetPlotMode() const { return m_plotMode; }
    int GetTimeVariable() const { return m_timeVariable; }
    bool IsPickingArmed() const { return m_pickingArmed; }
    CPointCloudDrawable *GetMarkers() const { return m_markers.get(); }

public slots:
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId);
    void SlotSimulationNameChanged(qint64 simulationId);

private:
    void Connect();
    void FillTimes();
    QString TimeInfoText() const;
    QString SurfaceText() const;
    QStringList ScalarChoices(const QVector<qint64> &variables) const;
    void ResetSamples();
    void UpdateMarkers();
    void CreateMarkers();
    void EndPicking();
    STimeHistoryPointLocation LocateAny(const DVector3D &point) const;
    STimeHistoryPointLocation LocateOnCut(const DVector3D &point) const;
    const CPlaneIntersector *SourceIntersector() const;
    void SetUpSource();
    void EnumerateFace(CSurfaceDrawable &surface, IGrid *grid);

    qint64 m_sourceSelectableId = -1;
    QVector<DVector3D> m_points;
    QVector<STimeHistoryPointLocation> m_locations;
    bool m_coordinateSurface = false;
    bool m_structuredFace = false;
    QVector<DVector3D> m_candidatePositions;
    QVector<qint64> m_candidateNodes;
    QVector<IVector3D> m_candidateIJK;
    qint64 m_selectedScalar = -1;
    QVector<qint64> m_scalars;
    QVector<double> m_times;
    int m_plotMode = 0;
    int m_timeVariable = 2;
    bool m_pickingArmed = false;
    // Owned here; the drawable manager only lists it.
    std::unique_ptr<CPointCloudDrawable> m_markers;
    qint64 m_neighbourCount = 4;
};
