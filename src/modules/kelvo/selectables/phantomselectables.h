#pragma once
// The selectables that show a phantom in a 3D view: one per shape, each
// owning the drawable of its shape and taking the shape's values. A copy for
// another view is of the same shape class, so that the phantom's refresh
// finds it, and takes the shape as the source's drawable holds it.

#include "core/geometry.h"
#include "selectables/itemselectable.h"

#include <QPointF>
#include <QVector>

class CCylinderDrawable;
class CEllipseDrawable;
class CEllipsoidDrawable;
class CFanDrawable;
class CRegionDrawable;

class CCylinderSelectable : public CItemSelectable
{
public:
    CCylinderSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, const QPointF &r0,
                        const QPointF &r1, double span, bool registerNow);
    // Radii as (inner, outer) at both ends and the axis length.
    void SetValues(const QPointF &r0, const QPointF &r1, double span);
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    CCylinderDrawable *GetCylinderDrawable() const { return m_drawable; }

private:
    CCylinderDrawable *m_drawable = nullptr;
};

class CEllipseSelectable : public CItemSelectable
{
public:
    CEllipseSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, double a, double b,
                       double span, bool registerNow);
    // The span is signed: a mirrored ellipse extends to the other side.
    void SetValues(double a, double b, double span);
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    CEllipseDrawable *GetEllipseDrawable() const { return m_drawable; }

private:
    CEllipseDrawable *m_drawable = nullptr;
};

class CEllipsoidSelectable : public CItemSelectable
{
public:
    CEllipsoidSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, double a, double b,
                         bool registerNow);
    void SetValues(double a, double b);
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    CEllipsoidDrawable *GetEllipsoidDrawable() const { return m_drawable; }

private:
    CEllipsoidDrawable *m_drawable = nullptr;
};

class CFanSelectable : public CItemSelectable
{
public:
    CFanSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                   const QVector<DVector3D> &points, double span, bool registerNow);
    // The points in the phantom's own frame and the extrusion length.
    void SetValues(const QVector<DVector3D> &points, double span);
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    CFanDrawable *GetFanDrawable() const { return m_drawable; }

private:
    CFanDrawable *m_drawable = nullptr;
};

class CRegionSelectable : public CItemSelectable
{
public:
    CRegionSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, const DVector3D &start,
                      const DVector3D &end, bool registerNow);
    void SetValues(const DVector3D &start, const DVector3D &end);
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    CRegionDrawable *GetRegionDrawable() const { return m_drawable; }

private:
    CRegionDrawable *m_drawable = nullptr;
};
