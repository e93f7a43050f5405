/*
 * Draws a curve directly from its points, and keeps the lines and animation membership of
 * multi-line drawables. A curve reads its points again at each draw, so there is no upload to keep
 * in step. Multi-line drawables share one static list of those being animated, which SetAnimated
 * and the destructor maintain.
 */
#include "drawables/linedrawables.h"

#include "drawables/pointgeometry.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

CCurveDrawable::CCurveDrawable(const QVector<DVector3D> &points, qint64 simulationId, qint64 viewerId,
                               qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface), m_points(points)
{
    InvalidateAll();
}

CCurveDrawable::CCurveDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CCurveDrawable(QVector<DVector3D>(), simulationId, viewerId, itemId)
{
}

void CCurveDrawable::SetPoints(const QVector<DVector3D> &points)
{
    // GetPoints() hands out a reference to this very member, so a caller may pass it back. The
    // copy is then skipped, but the invalidation still runs.
    if (&points != &m_points)
        m_points = points;
    InvalidateAll();
}

void CCurveDrawable::Draw(bool overlay)
{
    Q_UNUSED(overlay)
    IGLFunctions *gl = GLFunctions();
    if (!gl || !PointGeometry::SetUpProgram(*this))
        return;
    if (m_points.size() < 2)
        return;
    // Separate segments rather than a loop: the curve is open, and a loop
    // would join its last point back to its first.
    gl->glBegin(GL_LINES);
    // Inner points are sent twice, as the end of one segment and the start of the next. Four
    // points give the pairs 0-1, 1-2 and 2-3, six vertices in all.
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        EmitVertex(m_points[i]);
        EmitVertex(m_points[i + 1]);
    }
    gl->glEnd();
}

void CCurveDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, m_points.constData(), m_points.size(), min,
                                   max);
}

void CCurveDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                   double &value, QString &valueText)
{
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
}

CMultiLineDrawable::CMultiLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

CMultiLineDrawable::~CMultiLineDrawable()
{
    // The list holds plain pointers, so an entry left behind would dangle after destruction.
    AnimatedList().removeAll(this);
}

QList<CMultiLineDrawable *> &CMultiLineDrawable::AnimatedList()
{
    // Built on first use and shared by all instances; there is no locking around it.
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
    // The measurements derive from the lines, so they are redone even when the list passed in is
    // the member itself. This also replaces a tube length scale set earlier.
    ComputeArcLengths();
    InvalidateAll();
}

void CMultiLineDrawable::RemoveLineAt(int index)
{
    if (!m_lines.isEmpty())
        m_lines.removeAt(index);
}

void CMultiLineDrawable::SetAnimated(bool animated)
{
    // Keeps the flag and the list in step: the list changes only when the flag does.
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
