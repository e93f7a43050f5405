// The phantom drawables' preparation: the grid arrays of every part, the
// bounds, the picking entries, and what the view asks of them besides
// drawing.

#include "drawables/phantomdrawable.h"

#include "drawables/pointgeometry.h"
#include "drawables/surfacedrawable.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <algorithm>
#include <cfloat>

namespace
{
// The smoothed normal at point k of a U x V grid from the cell whose lower
// corner is (u', v'): both triangles' normals, the one of a degenerate
// triangle taken from the other.
DVector3D GridNormal(const QVector<DVector3D> &points, int columns, int cellRow, int cellColumn)
{
    const int a = cellRow * columns + cellColumn;
    const DVector3D &A = points[a];
    const DVector3D &B = points[a + 1];
    const DVector3D &C = points[a + columns];
    const DVector3D &D = points[a + columns + 1];
    DVector3D q1 = CrossProduct((C - A).Normalized(), (B - A).Normalized());
    DVector3D q2 = CrossProduct((B - D).Normalized(), (C - D).Normalized());
    const DVector3D zero;
    if (q1 == zero)
        q1 = q2;
    if (q2 == zero)
        q2 = q1;
    return (q1 + q2).Normalized();
}
} // namespace

STransform CPhantomDrawable::GetItemTransform() const
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    return item ? STransform(item->GetGridTransform()) : STransform();
}

bool CPhantomDrawable::IsModelMissing() const
{
    if (CPreferences::Instance()->GetUseDisplayLists())
        return false;
    return std::any_of(m_models.begin(), m_models.end(),
                       [](const CSurfaceRawModel &model) { return model.NeedsCreate(); });
}

bool CPhantomDrawable::IsDirty() const
{
    return IsModelMissing() || ViewerTime() != m_timeCode || !m_geometryUpToDate;
}

void CPhantomDrawable::Prepare()
{
    // The shape does not move with time, but a new time rebuilds it as every
    // other kind does.
    FollowTime(IsModelMissing());
    if (!m_geometryUpToDate)
        BuildGeometry();
}

void CPhantomDrawable::BuildGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;

    // Every point of every part, drawn or not, in the shape's frame.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (int part = 0; part < m_partCount; ++part) {
        const int columns = GetVCount(part);
        for (int u = 1; u <= GetUCount(part); ++u) {
            for (int v = 1; v <= columns; ++v)
                ExtendBounds(GetPoint(u, v, part));
        }
    }
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);

    for (int part = 0; part < m_partCount; ++part) {
        BuildPartArrays(part);
        AddPartPicks(part, transform);
    }
}

void CPhantomDrawable::BuildPartArrays(int part)
{
    SPhantomPart &arrays = m_parts[part];
    // A part without points (a fan without corners) gets empty arrays.
    const int rows = std::max(GetUCount(part), 0);
    const int columns = std::max(GetVCount(part), 0);
    const int count = rows * columns;
    arrays.positions.resize(count);
    arrays.normals.resize(count);
    arrays.outlineFlags.resize(count);

    const bool borderOnly = IsDrawOutlines();
    for (int u = 1; u <= rows; ++u) {
        for (int v = 1; v <= columns; ++v) {
            const bool border = u == 1 || u == rows || v == 1 || v == columns;
            if (!border && borderOnly)
                continue;
            const int k = (u - 1) * columns + (v - 1);
            arrays.positions[k] = GetPoint(u, v, part);
            arrays.outlineFlags[k] = border ? 1.0f : 0.0f;
        }
    }

    // A part of one row or column has no cell to take a normal from.
    if (IsDrawShaded() && rows > 1 && columns > 1) {
        for (int u = 1; u <= rows; ++u) {
            const int cellRow = (u == rows ? rows - 1 : u) - 1;
            for (int v = 1; v <= columns; ++v) {
                const int cellColumn = (v == columns ? columns - 1 : v) - 1;
                arrays.normals[(u - 1) * columns + (v - 1)] =
                    GridNormal(arrays.positions, columns, cellRow, cellColumn);
            }
        }
    } else {
        arrays.normals.fill(DVector3D(0.0, 0.0, 1.0));
    }

    BuildSurfaceTriangles(rows, columns, arrays.triangleIndices);
    BuildSurfaceWireframe(rows, columns, arrays.wireframeIndices);
    BuildSurfaceOutline(rows, columns, arrays.outlineIndices);
}

void CPhantomDrawable::AddPartPicks(int part, const STransform &transform)
{
    const SPhantomPart &arrays = m_parts[part];
    const IVector3D ijk(1, 1, 1);
    const auto add = [&](uint vertex, qint64 mode) {
        AddPickVertex(arrays.positions[int(vertex)], ijk, mode, transform, false);
    };
    const bool borderOnly = IsDrawOutlines();

    ResetPickVertices();
    if (borderOnly) {
        for (int i = arrays.outlineIndices.size() - 1; i >= 0; --i)
            add(arrays.outlineIndices[i], GL_POINTS);
    } else {
        for (int k = 0; k < arrays.positions.size(); ++k)
            add(uint(k), GL_POINTS);
    }
    if (IsDrawWireframe() || borderOnly) {
        ResetPickVertices();
        for (const uint vertex : borderOnly ? arrays.outlineIndices : arrays.wireframeIndices)
            add(vertex, GL_LINE_STRIP);
    }
    if (IsDrawShaded()) {
        ResetPickVertices();
        for (const uint vertex : arrays.triangleIndices)
            add(vertex, GL_TRIANGLES);
    }
}

void CPhantomDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    const bool borderOnly = IsDrawOutlines();
    for (const SPhantomPart &arrays : m_parts) {
        for (const uint vertex : borderOnly ? arrays.outlineIndices : arrays.wireframeIndices)
            PointGeometry::ExtendProjected(matrix, &arrays.positions[int(vertex)], 1, min, max);
    }
}

void CPhantomDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                     QString &variableName, double &value, QString &valueText)
{
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
}
