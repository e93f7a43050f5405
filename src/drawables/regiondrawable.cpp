// The region box: six faces between two optional corners, drawn and picked
// in world coordinates.

#include "drawables/flatgeometrydrawable.h"

#include "drawables/drawableuniforms.h"
#include "drawables/pointgeometry.h"

#include "core/services/preferences.h"
#include "view/shaderprogram.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
// The comparison is exact, so a coordinate counts as unset only when it holds kUnset itself, not a
// value near it.
bool IsSet(double coordinate)
{
    return coordinate != CRegionDrawable::kUnset;
}

double &Axis(DVector3D &point, int axis)
{
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}

double Axis(const DVector3D &point, int axis)
{
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}

// The low or high side of the box along axis; an unset one is open.
double Side(const DVector3D &corner, int axis, bool high)
{
    const double value = Axis(corner, axis);
    if (IsSet(value))
        return value;
    return high ? CRegionDrawable::kOpenSide : -CRegionDrawable::kOpenSide;
}

// One open coordinate is enough. Exact comparison works because Side hands out kOpenSide itself
// and BuildGeometry stores it unchanged.
bool IsOnOpenSide(const DVector3D &point)
{
    return std::fabs(point.x) == CRegionDrawable::kOpenSide || std::fabs(point.y) == CRegionDrawable::kOpenSide
           || std::fabs(point.z) == CRegionDrawable::kOpenSide;
}
} // namespace

CRegionDrawable::CRegionDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const DVector3D &start,
                                 const DVector3D &end)
    : CFlatGeometryDrawable(simulationId, viewerId, itemId), m_start(start), m_end(end)
{
    InvalidateAll();
}

void CRegionDrawable::SetCorners(const DVector3D &start, const DVector3D &end)
{
    // Setting the same two corners again invalidates nothing.
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    InvalidateAll();
}

// Fills the vertex and index arrays and the pick tree in one pass over the faces. Positions are
// stored without the item transform, which goes to the pick calls and into m_itemMatrix instead.
void CRegionDrawable::BuildGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;

    // The bounds hold the set coordinates only: an open side has no extent.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    // Starting inverted lets the first set coordinate replace both ends. An axis unset in both
    // corners stays inverted.
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (int axis = 0; axis < 3; ++axis) {
        for (const double value : {Axis(m_start, axis), Axis(m_end, axis)}) {
            if (!IsSet(value))
                continue;
            Axis(m_boundsMin, axis) = std::min(Axis(m_boundsMin, axis), value);
            Axis(m_boundsMax, axis) = std::max(Axis(m_boundsMax, axis), value);
        }
    }
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);

    DVector3D lo = m_start;
    DVector3D hi = m_end;
    for (int axis = 0; axis < 3; ++axis) {
        double &low = Axis(lo, axis);
        double &high = Axis(hi, axis);
        // Only two set coordinates are ordered: 5 and 2 become low 2 and high 5. An unset one
        // stays where it is, so an unset start opens the low side and an unset end the high side.
        if (IsSet(low) && IsSet(high) && low > high)
            std::swap(low, high);
    }

    // Each face owns its four vertices, 6 * 4 = 24, because the faces meeting at a box corner need
    // different normals there.
    m_positions.resize(24);
    m_normals.resize(24);
    m_outlineFlags.fill(1.0f, 24);
    m_wireframeIndices.clear();
    m_wireframeIndices.reserve(48);
    m_triangleIndices.clear();
    m_triangleIndices.reserve(36);
    const IVector3D ijk(1, 1, 1);
    for (int face = 0; face < 6; ++face) {
        // Faces come in low and high pairs per axis: face 3 gives a = 1 and the high side of y,
        // spanned by z (a1 = 2) and x (a2 = 0). Both faces of a pair get the same positive normal.
        const int a = face / 2;
        const int a1 = (a + 1) % 3;
        const int a2 = (a + 2) % 3;
        const bool highSide = face % 2 == 1;
        DVector3D normal;
        Axis(normal, a) = 1.0;
        // Bit 1 of corner picks the side along a1 and bit 0 the side along a2, so the order 0, 1,
        // 3, 2 walks round the face.
        for (int corner = 0; corner < 4; ++corner) {
            DVector3D point;
            Axis(point, a) = highSide ? Side(hi, a, true) : Side(lo, a, false);
            Axis(point, a1) = corner < 2 ? Side(lo, a1, false) : Side(hi, a1, true);
            Axis(point, a2) = corner % 2 == 0 ? Side(lo, a2, false) : Side(hi, a2, true);
            m_positions[4 * face + corner] = point;
            m_normals[4 * face + corner] = normal;
            AddPickPoint(point, ijk, transform, kUnset, false);
        }

        const uint base = uint(4 * face);
        for (const uint corner : {0u, 1u, 1u, 3u, 3u, 2u, 2u, 0u})
            m_wireframeIndices.append(base + corner);
        if (IsDrawWireframe() || IsDrawOutlines()) {
            // The last eight indices are the four edges of this face. A box edge borders two
            // faces, so it is filed for picking twice.
            for (int edge = m_wireframeIndices.size() - 8; edge < m_wireframeIndices.size(); edge += 2) {
                ResetPickVertices();
                AddPickVertex(m_positions[int(m_wireframeIndices[edge])], ijk, GL_LINES, transform, false);
                AddPickVertex(m_positions[int(m_wireframeIndices[edge + 1])], ijk, GL_LINES, transform, false);
            }
        }

        // Both triangles share the diagonal from 1 to 2 and turn counter-clockwise seen from the
        // positive end of the axis, in agreement with the normal.
        for (const uint corner : {1u, 0u, 2u, 3u, 1u, 2u})
            m_triangleIndices.append(base + corner);
        if (IsDrawShaded()) {
            for (int first = m_triangleIndices.size() - 6; first < m_triangleIndices.size(); first += 3) {
                ResetPickVertices();
                for (int k = first; k < first + 3; ++k)
                    AddPickVertex(m_positions[int(m_triangleIndices[k])], ijk, GL_TRIANGLES, transform, false);
            }
        }
    }
}

void CRegionDrawable::Draw(bool lineOnly)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!program)
        return;
    ApplyUniforms();
    if (!CPreferences::Instance()->GetUseDisplayLists()) {
        if (!m_geometryUpToDate)
            ++m_stateVersion;
        DrawWithBuffers(*program, lineOnly);
        return;
    }
    // The old lists go before new ones are made, and the flag is set only after all three builders
    // have run.
    if (!m_geometryUpToDate) {
        ++m_stateVersion;
        ReleaseLists();
        BuildNodeList();
        BuildWireframeList();
        BuildShadedList();
        m_geometryUpToDate = true;
    }
    if (IsDrawNodes() || IsNodeVisible()) {
        UseLineColour(*program);
        CallList(DisplayList_Nodes);
    }
    if (IsLinePassDrawn(lineOnly)) {
        UseLineColour(*program);
        CallList(DisplayList_Wireframe);
    }
    if (IsDrawShaded() && !lineOnly) {
        UseShadeColour(*program);
        CallList(DisplayList_Shaded);
    }
}

// Works on the corners BuildGeometry left in m_positions, so it adds nothing while that array is
// empty. They lack the item transform, which is therefore multiplied in here. A corner with even
// one open coordinate is left out whole.
void CRegionDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    for (const DVector3D &point : m_positions) {
        if (!IsOnOpenSide(point))
            PointGeometry::ExtendProjected(matrix, &point, 1, min, max);
    }
}

void CRegionDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                    double &value, QString &valueText)
{
    // Only the point is described; the grid index and the name stay the
    // caller's.
    IVector3D unusedIjk = ijk;
    // The name goes into a throwaway string, and the value and text filled in by the call are
    // overwritten below, so only the point survives.
    QString unusedName;
    PointGeometry::DescribeFirstPoint(item, point, unusedIjk, unusedName, value, valueText);
    Q_UNUSED(variableName)
    value = DBL_MAX;
    valueText.clear();
}
