#pragma once
// CCoordinateSurfaceSelectable: a planar section through chosen selectables
// of a simulation in one viewer. Its plane intersector holds the subjects,
// the plane, the time and the cut; the section answers its integrals and
// extremes from that cut and follows deletions, changes and the viewer's
// time through three slots.

#include "selectables/selectable.h"

#include <QJsonObject>

#include <QList>

#include <memory>

class CCoordinateSurfaceDrawable;
class CPlaneIntersector;

// Where a sweep of the plane offset stands.
struct SCoordinateSweep
{
    double lowerBound = 0.0;
    // No step is taken while lowerBound >= upperBound.
    double upperBound = 0.0;
    // The bounds were filled from the plane's range once.
    bool boundsSet = false;
    qint64 speed = 8;
    bool animating = false;
    bool forward = true;
    // 1 ping-pong at the bounds, anything else loops.
    int mode = 0;
    // The offset stored when the animation started.
    bool saved = false;
    double savedOffset = 0.0;
};

class CCoordinateSurfaceSelectable : public CSelectable
{
    Q_OBJECT

public:
    // The kind mask coordinate surfaces are created with.
    static constexpr qint64 KIND_MASK = 2;

    CCoordinateSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                 bool registerNow);
    // Leaves the list of animating surfaces before the base tears down.
    ~CCoordinateSurfaceSelectable() override;

    // The record's "XYZ" point; a section never stores one.
    virtual DVector3D GetXYZ() const;

    CPlaneIntersector *GetIntersector() const { return m_intersector.get(); }
    SCoordinateSweep &Sweep() { return m_sweep; }
    const SCoordinateSweep &Sweep() const { return m_sweep; }
    // The process-wide list of animating sections, in the order they started.
    static QList<CCoordinateSurfaceSelectable *> &AnimatingSurfaces();
    // Starting stores the plane offset and lists the section; stopping
    // unlists it and moves the plane back (sweep/coordinatesurfacesweep.cpp).
    void SetAnimating(bool on);
    // Moves the plane by ticks along the sweep; a negative count moves
    // against the direction of travel. Needs no running animation.
    void AdvanceAnimation(qint64 ticks);

    // Answered by the intersector.
    SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time) override;
    QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range, int count,
                                         const DVector3D &referencePoint, qint64 pressureId, qint64 uId, qint64 vId,
                                         qint64 wId, qint64 temperatureId, qint64 factorId, double time) override;
    SExtremeInfo FindExtremes(qint64 variableId) const override;
    QVector<qint64> GetIntersectedItems() const override;

    // A section is never cut itself and spans no range along any normal.
    void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &triangles,
                      CPolygonList &polylines, QVector<qint64> &nodePoints) const override;
    QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const override;

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // State: the base record and the subjects; identity: the base's and the
    // plane key. The plane itself is kept beside the state by the
    // simulation (coordinatesurfacestate.cpp).
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &bytes, double version) override;
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;
    // Display-file record (coordinatesurfacejson.cpp): drawables, subjects
    // by item name and mask, then the plane.
    QJsonObject ToJson() const;
    bool FromJson(const QJsonObject &record, double version);

public slots:
    // A deleted subject leaves the section, which is redrawn.
    void SlotSelectableDeleted(ISelectable *selectable);
    // A changed item is cut again, the viewer redrawn.
    void SlotSelectableChanged(ISelectable *selectable);
    // The viewer's new time for this simulation.
    void SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId);

private:
    std::unique_ptr<CPlaneIntersector> m_intersector;
    // Owned through the drawable list.
    CCoordinateSurfaceDrawable *m_drawable = nullptr;
    SCoordinateSweep m_sweep;
};
