#pragma once
// CForceDistributionDataFilter: chosen surfaces of one simulation, as one
// viewer shows it, cut into slabs between equally spaced planes along a
// line; per slab (segment) and sample time the pressure and viscous forces
// and moments, the area and the area-weighted centroid. The surfaces either
// keep their own segments or add up segment by segment.
//
// The line runs from a start to an end point whose components may be
// automatic (999999.0): the surfaces' bounding-box minimum or maximum in
// that axis. Segment 0 touches the end point. The surfaces integrate
// themselves into one force record per segment, cached per surface and
// time; static pressure, projection and area normalisation are applied when
// a value is read.
//
// The segment boundaries can be shown in the 3-D view as a point cloud of
// the surfaces' cuts with the boundary planes.

#include "analysis/filters/evaluateditems.h"
#include "analysis/filters/integratingdatafilter.h"
#include "core/integrationrecords.h"

#include <QPair>

#include <memory>
#include <vector>

class CPlaneIntersector;

class CForceDistributionDataFilter : public CIntegratingDataFilter
{
    Q_OBJECT

public:
    // The sheet's range of "SegmentCount" is 1 to this.
    static constexpr qint64 kMaxSegmentCount = 300;

    // The filter always registers with the installed registry; the flag
    // asks for it once more (a listed filter is left as it is).
    CForceDistributionDataFilter(qint64 simulationId, qint64 viewerId, bool registerWithManager);
    // Removes the boundary point cloud from the view.
    ~CForceDistributionDataFilter() override;

    // The sheet of the filter; ends with an evaluation and a refresh of the
    // boundary display.
    void BuildInfoProperties() override;
    bool SupportsVisibility() const override { return true; }
    QVector<qint64> GetColumnIds() const override;
    // Names of ids outside the columns: empty.
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;

    // Base bytes, variables, range columns and surfaces, then the stored
    // start and end points.
    QByteArray Save() const override;
    // Restores what Save wrote (the surfaces that still exist), evaluates
    // and refreshes the boundary display. False, with nothing changed, when
    // the bytes are cut off or corrupted, the base refuses them, or they
    // hold a segment count or direction the sheet cannot have.
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &name) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

    // Evaluated surfaces (selectable ids). The callers evaluate after adding
    // or removing.
    void AddEvaluatedItem(qint64 selectableId);
    void RemoveEvaluatedItem(qint64 selectableId);
    // Nothing when the ids are the listed set; else the survivors keep their
    // places and caches, new ones follow, the boundary cuts take the new
    // list, and the filter evaluates and refreshes the boundary display.
    void SetEvaluatedItems(const QVector<qint64> &selectableIds);
    const QVector<qint64> &GetEvaluatedItems() const { return m_items.GetIds(); }
    // Pressure, U, V, W, temperature and factor; a shorter list lacks the
    // last ones. A changed list integrates every surface again.
    void SetInputVariables(const QVector<qint64> &variableIds) override;
    const QVector<qint64> &GetInputVariables() const { return m_inputVariables; }
    // "ProjectDirection" normalised (a zero vector stays zero); (1, 0, 0)
    // when a component is not finite.
    DVector3D GetProjectDirection() const;
    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }

    // The points as the segment properties store them; a component
    // 999999.0 is automatic.
    const DVector3D &GetStoredStart() const { return m_storedStart; }
    const DVector3D &GetStoredEnd() const { return m_storedEnd; }
    // The line with the automatic components filled in, and whether it is
    // usable (found extents, start and end apart).
    void ResolveSegmentLine();
    bool IsLineValid() const { return m_lineValid; }
    const DVector3D &GetResolvedStart() const { return m_resolvedStart; }
    const DVector3D &GetResolvedEnd() const { return m_resolvedEnd; }

    // Recomputes the table, integrating only what the caches lack. Nothing
    // when the simulation is not open.
    void Evaluate() override;

    // The boundary display: a point cloud of the surfaces' cuts with every
    // boundary plane. Create makes it when there is none; Update refreshes
    // it (or creates it) while "IsVisible" is on.
    void CreateBoundaryDisplay();
    void UpdateBoundaryDisplay();
    QVector<DVector3D> BuildBoundaryPoints();
    qint64 GetBoundaryPointCloudId() const { return m_pointCloudId; }
    int GetBoundaryIntersectorCount() const { return int(m_intersectors.size()); }

private:
    int IndexOfEvaluatedItem(qint64 selectableId) const override { return m_items.IndexOf(selectableId); }
    void RemoveEvaluatedItemAt(int index) override { m_items.Remove(m_items.GetIds().at(index)); }
    void InvalidateEvaluatedItem(int index) override { m_items.Invalidate(index); }
    // "SegmentCount" as stored (it may be below 1 only when set by code).
    qint64 SegmentCount() const;
    // Samples per time: the segments, times the surfaces when they are
    // evaluated individually; 0 without segments.
    qint64 SamplesPerTime() const;
    // The record of a sample; a default one when the results lack it.
    SForceRecord SampleRecord(qint64 sample, qint64 perTime) const;
    QVector<SForceRecord> IntegrateItem(ISelectable *selectable, const DVector3D &direction,
                                        const QPair<double, double> &range, int planes, const DVector3D &pivot,
                                        double time) const;
    // A sample's value; divideWhenPositive: the area normalisation divides
    // only by a positive area (a range read), else by any non-zero one.
    double SampleValue(qint64 sample, qint64 column, qint64 perTime, double staticPressure,
                       const DVector3D &direction, bool normalize, bool divideWhenPositive) const;
    void ShowInputVariableNames();
    // The edits that move the boundaries or change what is integrated.
    void EmptyCaches() { m_items.InvalidateAll(); }
    // The reactions to a changed "Value"; false: stop before the base.
    bool ApplySegmentPointChange(const QString &name);
    bool ApplyAxisChange(const QString &name);
    bool ApplyDirectionChange();
    void ApplyVisibilityChange();
    QColor BoundaryColor() const;
    // Redraws the viewer of the point cloud.
    void RedrawBoundaryViewer(qint64 viewerId) const;

    QVector<qint64> m_inputVariables;
    // Per surface and time, one record per segment.
    CEvaluatedItems<QVector<SForceRecord>> m_items;
    QVector<double> m_sampleTimes;
    // Per sample time, the summed records in sample order.
    QVector<QVector<SForceRecord>> m_results;
    // The user has been told that a plane cut lacks a pressure variable.
    bool m_cutsWithoutPressureShown = false;
    bool m_lineValid = false;
    DVector3D m_storedStart;
    DVector3D m_storedEnd;
    DVector3D m_resolvedStart;
    DVector3D m_resolvedEnd;
    // One per boundary plane, kept between refreshes.
    std::vector<std::unique_ptr<CPlaneIntersector>> m_intersectors;
    qint64 m_pointCloudId = -1;
};
