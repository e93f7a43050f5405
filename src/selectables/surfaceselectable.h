#pragma once
// CSurfaceSelectable: the selectable of an index surface of one structured
// block (the nodes whose index in one direction equals the position, within
// an index range in the two others). It owns the one surface drawable that
// holds that index state, and integrates scalars, fluxes and forces over
// the surface's cell faces.

#include "selectables/selectable.h"

#include <QList>

class CSurfaceDrawable;

// Where a sweep of the surface's position in its direction stands.
struct SSurfaceSweep
{
    // Inclusive index positions; no step is taken while upper <= lower.
    qint64 lowerBound = 1;
    qint64 upperBound = 1;
    // The bounds were filled from the block's dimension in the direction.
    bool boundsSet = false;
    qint64 speed = 8;
    bool sweeping = false;
    bool forward = true;
    // 1 ping-pong at the bounds, anything else loops.
    int mode = 0;
    // The position with its fraction, so that steps below one index add up.
    double current = 1.0;
    // The direction and position stored when the sweep started.
    bool saved = false;
    int savedDirection = 0;
    qint64 savedPosition = 0;
};

class CSurfaceSelectable : public CSelectable
{
public:
    // A surface on block face faceNumber (0 I-min, 1 I-max, 2 J-min, ...).
    CSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, int faceNumber,
                       bool registerNow);
    // Any surface: position in direction, the rest of the position triple 1.
    CSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                       qint64 position, const IVector3D &rangeStart, const IVector3D &rangeEnd, bool registerNow);
    ~CSurfaceSelectable() override;

    // The index state, kept by the drawable. Setters of position and range
    // refresh the selectable's row afterwards.
    virtual void SetDirection(int direction);
    virtual int GetDirection() const;
    virtual void SetPositions(const IVector3D &position);
    virtual void SetPosition(int direction, qint64 index);
    virtual qint64 GetPosition(int direction) const;
    virtual IVector3D GetPositions() const;
    virtual void SetRangeStart(int direction, qint64 index);
    virtual void SetRangeStarts(const IVector3D &start);
    virtual IVector3D GetRangeStart() const;
    virtual void SetRangeEnd(int direction, qint64 index);
    virtual void SetRangeEnds(const IVector3D &end);
    virtual IVector3D GetRangeEnd() const;
    // The record's "XYZ" point.
    virtual DVector3D GetXYZ() const;
    // Fixes the surface to a block face and moves it there.
    virtual void SetFaceNumber(qint64 face);
    // The fixed face, else the face the surface lies on, else -1.
    virtual qint64 GetFaceNumber() const;

    // Switches between node and cell index space: indices at the old
    // space's limit move to the new one's, so a surface spanning the block
    // or sitting on its last layer keeps doing so.
    void SetDisplayOnNodes(bool onNodes, bool includeSubItems) override;

    // Both surfaces lie on block faces whose grids match.
    bool MatchesFaceOf(const CSurfaceSelectable *other) const;

    SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time) override;
    QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range, int count,
                                         const DVector3D &referencePoint, qint64 pressureId, qint64 uId, qint64 vId,
                                         qint64 wId, qint64 temperatureId, qint64 factorId, double time) override;
    // Extremes over the surface's own nodes.
    SExtremeInfo FindExtremes(qint64 variableId) const override;

    // A plane cut and the plane's range over the surface's own layer and
    // index range, not the whole block.
    void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &triangles,
                      CPolygonList &polylines, QVector<qint64> &nodePoints) const override;
    QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const override;

    CSurfaceDrawable *GetSurfaceDrawable() const { return m_drawable; }

    SSurfaceSweep &Sweep() { return m_sweep; }
    const SSurfaceSweep &Sweep() const { return m_sweep; }
    // The process-wide list of sweeping surfaces, in the order they started.
    static QList<CSurfaceSelectable *> &SweepingSurfaces();
    // Starting stores direction and position and lists the surface; stopping
    // unlists it and puts the position back (sweep/surfacesweep.cpp).
    void SetAnimating(bool on);
    // Moves the position by ticks along the sweep; a negative count moves
    // against the direction of travel. Needs no running sweep.
    void AdvanceAnimation(qint64 ticks);

    // Texts the creator may give the surface; while the first is not empty
    // they are its item-panel columns.
    void SetLabels(const QString &first, const QString &second);
    // The surface's name: a boundary condition's surface carries the condition's.
    QString GetLabel() const { return m_labels[0]; }

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // Identity: the base's, the direction, the position triple and the
    // index range (surfacestate.cpp).
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;

protected:
    // The item's index extent; (0, 0, 0) without simulation or item.
    bool FindItemDimensions(IVector3D &dimensions) const;
    // Fixes the face number without moving the surface.
    void StoreFaceNumber(qint64 face) { m_faceNumber = face; }

private:
    void StoreRecordValues();
    void CreateDrawable(int direction, const IVector3D &position, const IVector3D &start, const IVector3D &end);

    CSurfaceDrawable *m_drawable = nullptr;
    qint64 m_faceNumber = -1;
    QString m_labels[2];
    SSurfaceSweep m_sweep;
};
