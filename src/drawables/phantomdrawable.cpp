/*
 * Keeps the sizes that define the phantom shapes and turns the arrays of their parts into GL
 * buffers or display lists. The size setters compare first and invalidate only on a change;
 * BuildGeometry then refills the arrays, and UploadParts or the list builders read them. Those
 * readers compute no points, so they must run after the preparation. A part number indexes both
 * m_parts and m_models, and SetPartCount keeps the two equally long.
 */
#include "drawables/phantomdrawable.h"

#include "drawables/listbuilding.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

namespace
{
const DVector3D kFlatNormal(0.0, 0.0, 1.0);
} // namespace

// The arrays stay empty here: grid sizes and points come from the derived kind's overrides, which
// cannot be reached while this base constructor runs.
CPhantomDrawable::CPhantomDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int partCount)
    : CListDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    SetPartCount(partCount);
    SetDisplayType(DisplayType_Wireframe);
    InvalidateAll();
}

void CPhantomDrawable::SetPartCount(int count)
{
    m_partCount = count;
    // A negative count gives empty containers, and the loops over m_partCount then run zero times.
    const int size = std::max(count, 0);
    m_parts.resize(size);
    // New models need the GL functions as a constructor argument, so they are appended one by one.
    // Going from 4 parts to 6 keeps the first four models and adds two; going back destroys the
    // last two.
    if (std::size_t(size) < m_models.size()) {
        m_models.erase(m_models.begin() + size, m_models.end());
    } else {
        IGLFunctions *gl = GLFunctions();
        while (m_models.size() < std::size_t(size))
            m_models.emplace_back(gl);
    }
    InvalidateAll();
}

void CPhantomDrawable::SetA(double value)
{
    if (value == m_a)
        return;
    m_a = value;
    InvalidateAll();
}

void CPhantomDrawable::SetB(double value)
{
    if (value == m_b)
        return;
    m_b = value;
    InvalidateAll();
}

void CPhantomDrawable::UploadParts()
{
    for (int part = 0; part < m_partCount; ++part) {
        const SPhantomPart &arrays = m_parts[part];
        ListBuilding::SSurfaceArrays upload;
        upload.positions = &arrays.positions;
        upload.normals = &arrays.normals;
        upload.outlineFlags = &arrays.outlineFlags;
        // The order is a contract with DrawBufferPasses, which picks sets by number: wireframe 0,
        // triangles 1, outline 2.
        upload.indexSets = {{&arrays.wireframeIndices, &arrays.triangleIndices, &arrays.outlineIndices}};
        ListBuilding::UploadSurfaceArrays(m_models[std::size_t(part)], upload);
    }
    m_geometryUpToDate = true;
}

void CPhantomDrawable::BuildNodeList()
{
    IGLFunctions *gl = BeginList(DisplayList_Nodes);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    ListBuilding::SetNormal(*gl, kFlatNormal);
    for (int part = 0; part < m_partCount; ++part) {
        const QVector<DVector3D> &positions = m_parts[part].positions;
        ListBuilding::EmitBatches(*gl, GL_POINTS, positions.size(),
                                  [&](qint64 i) { ListBuilding::EmitPosition(*gl, positions[int(i)]); });
    }
    EndList(*gl);
}

void CPhantomDrawable::BuildOutlineList()
{
    // Without outlines the slot stays empty, and CallListPasses does not ask for it. Switching
    // outlines on therefore has to mark the geometry stale, so that Draw builds the list.
    if (!IsDrawOutlines())
        return;
    IGLFunctions *gl = BeginList(DisplayList_Outline);
    if (!gl)
        return;
    ListBuilding::SetNormal(*gl, kFlatNormal);
    // Every vertex of this list lies on the border, so one flag set ahead of the strips holds for
    // all of them.
    ListBuilding::SetOutlineFlag(*gl, 1.0f);
    EmitStrips(*gl, true);
    EndList(*gl);
}

void CPhantomDrawable::BuildWireframeList()
{
    // Shaded drawing needs this list too, because a line-only draw shows the faces as their
    // wireframe.
    if (!IsDrawShaded() && !IsDrawWireframe())
        return;
    IGLFunctions *gl = BeginList(DisplayList_Wireframe);
    if (!gl)
        return;
    ListBuilding::SetNormal(*gl, kFlatNormal);
    EmitStrips(*gl, false);
    EndList(*gl);
}

// Each part gets its own batch call, so no line joins the end of one part to the start of the
// next. Indices count within their part, and positions and flags run parallel to each other.
void CPhantomDrawable::EmitStrips(IGLFunctions &gl, bool outline)
{
    for (int part = 0; part < m_partCount; ++part) {
        const SPhantomPart &arrays = m_parts[part];
        const QVector<uint> &indices = outline ? arrays.outlineIndices : arrays.wireframeIndices;
        ListBuilding::EmitBatches(gl, GL_LINE_STRIP, indices.size(), [&](qint64 i) {
            const uint vertex = indices[int(i)];
            // The wireframe marks the outline's own vertices per vertex.
            if (!outline)
                ListBuilding::SetOutlineFlag(gl, arrays.outlineFlags[int(vertex)]);
            ListBuilding::EmitPosition(gl, arrays.positions[int(vertex)]);
        });
    }
}

void CPhantomDrawable::BuildShadedList()
{
    IGLFunctions *gl = BeginList(DisplayList_Shaded);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    for (int part = 0; part < m_partCount; ++part) {
        const SPhantomPart &arrays = m_parts[part];
        // The indexed triangles are written out in full: two triangles sharing an edge give six
        // vertices, with the two shared ones emitted twice. The normal goes before the position,
        // since a vertex takes the attributes current when it is issued.
        ListBuilding::EmitBatches(*gl, GL_TRIANGLES, arrays.triangleIndices.size(), [&](qint64 i) {
            const int vertex = int(arrays.triangleIndices[int(i)]);
            ListBuilding::SetNormal(*gl, arrays.normals[vertex]);
            ListBuilding::EmitPosition(*gl, arrays.positions[vertex]);
        });
    }
    EndList(*gl);
}

// Each half is compared on its own: (1, 2) to (1, 3) invalidates once, a change of both halves
// twice, and an equal pair leaves the geometry as it is.
void CCylinderDrawable::StorePair(QPair<double, double> &held, const QPair<double, double> &pair)
{
    if (held.first != pair.first) {
        held.first = pair.first;
        InvalidateAll();
    }
    if (held.second != pair.second) {
        held.second = pair.second;
        InvalidateAll();
    }
}

void CCylinderDrawable::SetValuePair(const QPair<double, double> &pair)
{
    StorePair(m_valuePair, pair);
}

void CCylinderDrawable::SetSecondValuePair(const QPair<double, double> &pair)
{
    StorePair(m_secondValuePair, pair);
}

void CCylinderDrawable::SetSpan(double span)
{
    if (span == m_span)
        return;
    m_span = span;
    InvalidateAll();
}

void CEllipseDrawable::SetEllipseSpan(double span)
{
    // The sign counts in this comparison, so going from 2 to -2 rebuilds the slab on the other
    // side of the plane.
    if (span == m_span)
        return;
    m_span = span;
    InvalidateAll();
}

void CFanDrawable::SetPoints(const QVector<DVector3D> &points)
{
    if (points == m_points)
        return;
    m_points = points;
    // The order of the factors sets the direction: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give
    // (0, 0, -1). Swapping them would extrude the fan to the opposite side.
    if (m_points.size() >= 3)
        m_normal = CrossProduct(m_points[2] - m_points[0], m_points[1] - m_points[0]).Normalized();
    // Two faces plus one side wall per corner: 4 points make 6 parts.
    SetPartCount(m_points.size() + 2);
    InvalidateAll();
}
