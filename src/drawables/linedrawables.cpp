#include "drawables/linedrawables.h"

#include "view/shaderprogram.h"

CCurveDrawable::CCurveDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

void CCurveDrawable::SetPoints(const QVector<DVector3D> &points)
{
    if (&points != &m_points)
        m_points = points;
    InvalidateAll();
}

CCellPackDrawable::CCellPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

void CCellPackDrawable::SetCells(const QVector<IVector3D> &cells)
{
    if (&cells != &m_cells)
        m_cells = cells;
    m_firstCell = m_cells.isEmpty() ? nullptr : m_cells.constData();
    InvalidateAll();
}

CMultiLineDrawable::CMultiLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

CMultiLineDrawable::~CMultiLineDrawable()
{
    AnimatedList().removeAll(this);
}

QList<CMultiLineDrawable *> &CMultiLineDrawable::AnimatedList()
{
    static QList<CMultiLineDrawable *> list;
    return list;
}

const QList<CMultiLineDrawable *> &CMultiLineDrawable::AnimatedDrawables()
{
    return AnimatedList();
}

void CMultiLineDrawable::SetLines(const LineList &lines)
{
    if (&lines != &m_lines)
        m_lines = lines;
    InvalidateAll();
}

void CMultiLineDrawable::RemoveLineAt(int index)
{
    if (!m_lines.isEmpty())
        m_lines.removeAt(index);
}

void CMultiLineDrawable::SetAnimated(bool animated)
{
    if (animated == m_animated)
        return;
    m_animated = animated;
    QList<CMultiLineDrawable *> &list = AnimatedList();
    if (animated) {
        if (!list.contains(this))
            list.append(this);
    } else {
        list.removeAll(this);
    }
}
