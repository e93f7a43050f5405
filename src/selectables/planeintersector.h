#pragma once
// CPlaneIntersector: cuts a set of selectables of one simulation, shown in
// one viewer, with one plane at one time, and keeps per cut selectable (an
// item) the cut points with the edge ends and weights they are interpolated
// from, the triangles, polylines and node points. Only items whose result is
// out of date are cut again. Everything is looked up by id at each use; the
// intersector has no lock: subjects, plane and time must not change while
// IntersectPendingItems runs on another thread.

#include "core/extremeinfo.h"
#include "core/geometry.h"
#include "core/integrationrecords.h"
#include "drawables/drawablesources.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QPointF>
#include <QVector>

class ISelectable;

class CPlaneIntersector : public IDrawablePlaneCut
{
public:
    // ownerId: the selectable that owns the intersector and hears of its
    // changes, or -1 for none.
    CPlaneIntersector(qint64 simulationId, qint64 viewerId, qint64 ownerId);
    ~CPlaneIntersector() override;

    CPlaneIntersector(const CPlaneIntersector &) = delete;
    CPlaneIntersector &operator=(const CPlaneIntersector &) = delete;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetViewerId() const { return m_viewerId; }
    qint64 GetOwnerId() const { return m_ownerId; }

    // The subjects the user chose; the items are their cuttable expansions.
    const QVector<qint64> &GetSubjects() const { return m_subjects; }
    void SetSubjects(const QVector<qint64> &subjects);
    void AddSubject(qint64 selectableId);
    void RemoveSubject(qint64 selectableId);

    // The plane n.x = offset, n the normal made unit length where it is used.
    const DVector3D &GetNormal() const { return m_normal; }
    double GetOffset() const { return m_offset; }
    void SetPlane(const DVector3D &normal, double offset);
    void SetOffset(double offset);
    double GetTime() const { return m_time; }
    void SetTime(double time);
    // Across the middle of the subjects' largest extent.
    void ResetPlane();
    // Bounds of the plane value offered by the controls; only stored here.
    const QPointF &GetRange() const { return m_range; }
    void SetRange(const QPointF &range) { m_range = range; }
    // Plane values along normal that meet some item; (1.0, 0.0) for none.
    QPair<double, double> GetPlaneRange(const DVector3D &normal) const;
    bool IsPlaneInsideItems() const;

    // Items, their simulation item ids and their results, by item index.
    const QVector<qint64> &GetItems() const { return m_items; }
    // The item index of a selectable, -1 when it is not cut.
    int IndexOfItem(qint64 selectableId) const { return m_itemIndex.value(selectableId, -1); }
    const QVector<qint64> &GetItemIds() const { return m_itemIds; }
    const QVector<bool> &GetDoneFlags() const { return m_done; }
    // What the section drawable reads: the cut selectables and the normal.
    QVector<qint64> GetSubjectSelectableIds() const override { return m_items; }
    DVector3D GetPlaneNormal() const override { return m_normal; }
    // The owner marks an item whose selectable changed.
    void SetItemPending(int itemIndex);
    const QVector<QVector<DVector3D>> &GetPoints() const override { return m_points; }
    const QVector<QVector<qint64>> &GetNodePoints() const override { return m_nodePoints; }
    const QVector<QVector<IVector3D>> &GetNodesA() const override { return m_nodesA; }
    const QVector<QVector<IVector3D>> &GetNodesB() const override { return m_nodesB; }
    const QVector<QVector<double>> &GetWeights() const override { return m_weights; }
    const QVector<QVector<IVector3D>> &GetTriangles() const override { return m_triangles; }
    const QVector<CPolygonList> &GetPolylines() const override { return m_polylines; }

    void IntersectItem(int itemIndex);
    void IntersectPendingItems() override;
    qint64 CountPendingItems() const override;
    qint64 GetTotalPointCount() const;

    // w f(A) + (1 - w) f(B) at one cut point; 999999.0 when it cannot be had.
    double GetValueAt(qint64 variableId, int itemIndex, qint64 pointIndex) const;
    // One list per item (empty for an item without a solution).
    QVector<QVector<double>> GetValues(qint64 variableId) const;

    // Computations over the cut triangles. The integrations set the time and
    // cut the pending items first; an item whose selectable is gone is
    // skipped. The extremes use the cut as it stands.
    virtual SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time);
    // count - 1 slab records carrying the owner id; none for a count below 2.
    // Area and centroid are not weighted by the factor.
    virtual QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range,
                                                 int count, const DVector3D &referencePoint, qint64 pressureId,
                                                 qint64 uId, qint64 vId, qint64 wId, qint64 temperatureId,
                                                 qint64 factorId, double time);
    virtual SExtremeInfo FindExtremes(qint64 variableId) const;

    // The plane's part of an owner's identity: normal, offset and range.
    QByteArray SaveKey() const;
    bool MatchesKey(const QByteArray &key) const;

private:
    ISelectable *Selectable(qint64 selectableId) const;
    ISelectable *Owner() const;
    QVector<qint64> ExpandSubject(qint64 selectableId) const;
    void AddItem(qint64 selectableId);
    // Appends the item, false when its selectable is gone.
    bool AppendItem(qint64 selectableId);
    // Drops the items not kept, keeping the order of the rest.
    void KeepItems(const QSet<qint64> &kept);
    void ClearDoneFlags();
    // The item's selectable when it still exists and its item can be
    // integrated over: a main selectable of an item with a grid type.
    const ISelectable *IntegrableSelectable(int itemIndex) const;
    // Fills values with the variable at item's points; false without a solution.
    bool ValuesOfItem(qint64 variableId, int itemIndex, qint64 pointIndex, QVector<double> &values) const;

    qint64 m_simulationId;
    qint64 m_viewerId;
    qint64 m_ownerId;
    double m_time;
    QVector<qint64> m_subjects;
    QVector<qint64> m_items;
    // Item index by selectable id: every change heard asks for one.
    QHash<qint64, int> m_itemIndex;
    QVector<qint64> m_itemIds;
    DVector3D m_normal{1.0, 0.0, 0.0};
    double m_offset = 0.0;
    QPointF m_range{-1.0, 1.0};
    QVector<bool> m_done;
    QVector<QVector<DVector3D>> m_points;
    QVector<QVector<qint64>> m_nodePoints;
    QVector<QVector<IVector3D>> m_nodesA;
    QVector<QVector<IVector3D>> m_nodesB;
    QVector<QVector<double>> m_weights;
    QVector<QVector<IVector3D>> m_triangles;
    QVector<CPolygonList> m_polylines;
};
