// The polygon pack's geometry and drawing: corners, edges, triangles and
// one unit normal per polygon, uploaded once and drawn as nodes, edges and
// lit faces.

#include "drawables/flatgeometrydrawable.h"

#include "drawables/drawableuniforms.h"
#include "drawables/pointgeometry.h"

#include "core/debuglog.h"
#include "view/shaderprogram.h"

#include <cfloat>
#include <cmath>

namespace
{
// Triangle lists come from solver files: a triangle is kept only when all
// three corner numbers lie inside its polygon.
bool IsTriangleInside(const QVector<qint64> &triangles, int first, qint64 corners)
{
    // The caller must make sure that three entries exist from first on. Corner numbers count from
    // 0: in a polygon of 4 corners 0, 2, 3 passes and 1, 3, 4 does not.
    for (int c = first; c < first + 3; ++c) {
        if (triangles[c] < 0 || triangles[c] >= corners)
            return false;
    }
    return true;
}

// Uses the first three corners only, so there must be at least three. Corners (0,0,0), (2,0,0),
// (0,3,0) give the cross product (0,0,6) of length 6 and the normal (0,0,1). If the three lie on
// one line the length is 0 and a zero vector is returned instead of dividing.
DVector3D UnitNormal(const QVector<DVector3D> &corners)
{
    const DVector3D cross = CrossProduct(corners[1] - corners[0], corners[2] - corners[0]);
    const double length = std::sqrt(DotProduct(cross, cross));
    return length > 0.0 ? cross / length : DVector3D(0.0, 0.0, 0.0);
}
} // namespace

CPolygonPackDrawable::CPolygonPackDrawable(const QVector<QVector<DVector3D>> &polygons,
                                           const QVector<QVector<qint64>> &triangles, const QStringList &names,
                                           qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CFlatGeometryDrawable(simulationId, viewerId, itemId), m_polygons(polygons), m_polygonTriangles(triangles),
      m_polygonNames(names)
{
    InvalidateAll();
}

CPolygonPackDrawable::CPolygonPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CPolygonPackDrawable({}, {}, {}, simulationId, viewerId, itemId)
{
}

// Works in two passes, one that counts and one that fills. Both must leave out the same polygons
// and triangles, or the fill would run past the arrays or leave unset entries at their end.
void CPolygonPackDrawable::BuildGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);

    // Sizes first, so every array is sized once.
    int vertexTotal = 0;
    int triangleTotal = 0;
    int skippedPolygons = 0;
    int skippedTriangles = 0;
    for (int p = 0; p < m_polygons.size(); ++p) {
        const int corners = m_polygons[p].size();
        if (corners < 3) {
            ++skippedPolygons;
            continue;
        }
        vertexTotal += corners;
        // value() yields an empty list when there are fewer triangle lists than polygons; such a
        // polygon still gets its nodes and edges.
        const QVector<qint64> triangles = m_polygonTriangles.value(p);
        // Rounds down to full triples: 8 entries give 6, and the 2 left over are reported as one
        // skipped triangle.
        const int whole = triangles.size() / 3 * 3;
        skippedTriangles += (triangles.size() - whole > 0) ? 1 : 0;
        for (int t = 0; t < whole; t += 3) {
            if (IsTriangleInside(triangles, t, corners))
                triangleTotal += 3;
            else
                ++skippedTriangles;
        }
    }
    // The lists never change, so once per pack is enough.
    if ((skippedPolygons > 0 || skippedTriangles > 0) && !m_badInputLogged) {
        m_badInputLogged = true;
        CDebugLog::Instance()->Log(QStringLiteral("CPolygonPackDrawable: left out %1 polygons of fewer than 3 "
                                                  "corners and %2 triangles outside their polygon")
                                       .arg(skippedPolygons)
                                       .arg(skippedTriangles),
                                   0);
    }

    m_positions.resize(vertexTotal);
    m_normals.resize(vertexTotal);
    m_outlineFlags.fill(0.0f, vertexTotal);
    // A closed outline has as many edges as corners, and each edge takes two indices.
    m_wireframeIndices.resize(2 * vertexTotal);
    m_triangleIndices.resize(triangleTotal);
    // Remembers the source polygon of each vertex, because skipped polygons mean it cannot be
    // worked out from the vertex number alone.
    QVector<int> polygonOf(vertexTotal);

    // Number of the current polygon's first vertex in the joint arrays. After a triangle, a quad
    // starts at 3: its edges are 3-4, 4-5, 5-6 and 6-3, and its triangle 0, 2, 3 becomes 3, 5, 6.
    int base = 0;
    int nextTriangleIndex = 0;
    for (int p = 0; p < m_polygons.size(); ++p) {
        const QVector<DVector3D> &corners = m_polygons[p];
        const int n = corners.size();
        if (n < 3)
            continue;
        for (int k = 0; k < n; ++k) {
            m_wireframeIndices[2 * (base + k)] = uint(base + k);
            m_wireframeIndices[2 * (base + k) + 1] = uint(base + (k + 1) % n);
        }
        const QVector<qint64> triangles = m_polygonTriangles.value(p);
        for (int t = 0; t + 3 <= triangles.size(); t += 3) {
            if (!IsTriangleInside(triangles, t, n))
                continue;
            for (int c = t; c < t + 3; ++c)
                m_triangleIndices[nextTriangleIndex++] = uint(base + int(triangles[c]));
        }
        // Vertices are not shared between polygons, so each face keeps its own flat normal even
        // where corners coincide.
        const DVector3D normal = UnitNormal(corners);
        for (int k = 0; k < n; ++k) {
            m_positions[base + k] = corners[k];
            m_normals[base + k] = normal;
            polygonOf[base + k] = p;
            ExtendBounds(corners[k]);
        }
        base += n;
    }

    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
    // The pick index is the polygon's place in the input lists, with skipped ones counted, so it
    // still matches m_polygonNames.
    for (int v = 0; v < vertexTotal; ++v)
        AddPickVertex(m_positions[v], IVector3D(polygonOf[v], 0, 0), GL_POINTS, transform, false);
    // Each kind of primitive starts its own run of vertices, so that nodes, edges and triangles do
    // not mix.
    ResetPickVertices();
    for (const uint v : qAsConst(m_wireframeIndices))
        AddPickVertex(m_positions[int(v)], IVector3D(polygonOf[int(v)], 0, 0), GL_LINES, transform, false);
    // Faces enter the pick tree only if shading is on at this moment; a later change reaches
    // picking with the next build.
    if (IsDrawShaded()) {
        ResetPickVertices();
        for (const uint v : qAsConst(m_triangleIndices))
            AddPickVertex(m_positions[int(v)], IVector3D(polygonOf[int(v)], 0, 0), GL_TRIANGLES, transform, false);
    }
}

void CPolygonPackDrawable::Draw(bool overlay)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!program)
        return;
    // The uniforms have to be in place before the buffers are drawn.
    ApplyUniforms();
    DrawWithBuffers(*program, overlay);
}

void CPolygonPackDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // Reads the built positions, so before the first build the bounds are left as they were.
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, m_positions.constData(), m_positions.size(),
                                   min, max);
}

void CPolygonPackDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                         QString &variableName, double &value, QString &valueText)
{
    Q_UNUSED(ijk)
    IVector3D id;
    // The index goes into a local id, so the caller's ijk stays untouched while id.x selects the
    // polygon.
    const bool picked = PointGeometry::ReadPick(item, point, id);
    // The name is returned as the value text. No pick, or an index beyond the names given, yields
    // an empty text.
    valueText = picked && id.x >= 0 && id.x < m_polygonNames.size() ? m_polygonNames.at(int(id.x)) : QString();
    variableName.clear();
    value = 0.0;
}
