#pragma once
// The line-like drawables' shape: the points of a curve, the cells of a
// cell pack and the polylines of a multi-line drawable, with the list of
// multi-line drawables being animated.

#include "drawables/drawable.h"

#include <QList>
#include <QPair>
#include <QVector>

class CCurveDrawable : public CDrawable
{
public:
    CCurveDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    void SetPoints(const QVector<DVector3D> &points);
    const QVector<DVector3D> &GetPoints() const { return m_points; }

private:
    QVector<DVector3D> m_points;
};

class CCellPackDrawable : public CDrawable
{
public:
    CCellPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // IJK of each cell.
    void SetCells(const QVector<IVector3D> &cells);
    const QVector<IVector3D> &GetCells() const { return m_cells; }
    // The first cell for the preparation; null when there are none.
    const IVector3D *GetFirstCell() const { return m_firstCell; }

private:
    QVector<IVector3D> m_cells;
    const IVector3D *m_firstCell = nullptr;
};

// A polyline vertex: its point and where it lies (zone item id, cell index).
using SLinePoint = QPair<DVector3D, QPair<qint64, qint64>>;
using LineList = QList<QVector<SLinePoint>>;

class CMultiLineDrawable : public CDrawable
{
public:
    CMultiLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    // Leaves the animated list.
    ~CMultiLineDrawable() override;

    void SetLines(const LineList &lines);
    const LineList &GetLines() const { return m_lines; }
    // index must be valid unless the list is empty.
    void RemoveLineAt(int index);
    void SetAnimated(bool animated);
    bool IsAnimated() const { return m_animated; }
    // Size factor of the spheres the animation moves along the lines.
    void SetSphereScale(double scale) { m_sphereScale = scale; }
    double GetSphereScale() const { return m_sphereScale; }

    // The drawables animated now, each once. GUI thread only.
    static const QList<CMultiLineDrawable *> &AnimatedDrawables();

private:
    static QList<CMultiLineDrawable *> &AnimatedList();

    LineList m_lines;
    bool m_animated = false;
    double m_sphereScale = 1.0;
};
