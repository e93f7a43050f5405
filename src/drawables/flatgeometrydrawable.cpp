/*
 * Keeps one set of vertex and index arrays and draws it as nodes, edges and lit faces, either from
 * a vertex-array model or from compiled display lists. Prepare has the derived class fill the
 * arrays while m_geometryUpToDate is false; DrawWithBuffers then uploads them and raises that
 * flag. Both ways of drawing read the same arrays, so the indices must stay within m_positions.
 * Line colours are applied before shade colours, because the latter wipe the selection from the
 * program.
 */
#include "drawables/flatgeometrydrawable.h"

#include "drawables/listbuilding.h"

#include "core/services/preferences.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

CFlatGeometryDrawable::CFlatGeometryDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CListDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

CFlatGeometryDrawable::~CFlatGeometryDrawable() = default;

bool CFlatGeometryDrawable::IsModelMissing() const
{
    // While display lists are in use no model is needed, so its absence must not keep the drawable
    // dirty.
    return !CPreferences::Instance()->GetUseDisplayLists() && (!m_model || m_model->NeedsCreate());
}

bool CFlatGeometryDrawable::IsDirty() const
{
    return ViewerTime() != m_timeCode || IsModelMissing() || !m_geometryUpToDate;
}

void CFlatGeometryDrawable::Prepare()
{
    FollowTime(IsModelMissing());
    // Tested after FollowTime, so that geometry it marks as stale is rebuilt in this same call.
    if (!m_geometryUpToDate)
        BuildGeometry();
}

void CFlatGeometryDrawable::DrawWithBuffers(CSurfaceShaderProgram &program, bool lineOnly)
{
    if (!m_model)
        m_model = std::make_unique<CSurfaceRawModel>(GLFunctions());
    // The vertex array has to exist before the upload and the Bind below.
    if (m_model->NeedsCreate())
        m_model->CreateVertexArray();
    if (!m_geometryUpToDate)
        UploadGeometry();
    if (!m_model->HasGeometry())
        return;
    const bool hasLines = !m_wireframeIndices.isEmpty();
    m_model->Bind();
    if (IsDrawNodes() || IsNodeVisible()) {
        UseLineColour(program);
        // Nodes are drawn through index set 0, the wireframe indices, which is why they depend on
        // hasLines too.
        if (hasLines)
            m_model->DrawPoints(0);
    }
    if (IsLinePassDrawn(lineOnly)) {
        UseLineColour(program);
        if (hasLines)
            m_model->DrawElements(GL_LINES);
    }
    if (IsDrawShaded() && !lineOnly) {
        UseShadeColour(program);
        if (!m_triangleIndices.isEmpty())
            m_model->DrawTriangles();
    }
    m_model->Release();
}

bool CFlatGeometryDrawable::IsLinePassDrawn(bool lineOnly) const
{
    // A drawable that is only shaded shows its edges when lineOnly is true, and the caller then
    // skips its faces.
    return IsDrawWireframe() || IsDrawOutlines() || (lineOnly && IsDrawShaded());
}

void CFlatGeometryDrawable::UseLineColour(CSurfaceShaderProgram &program) const
{
    program.SetConstColor(GetWireframeColor());
    program.SetEnableLight(0.0f);
}

void CFlatGeometryDrawable::UseShadeColour(CSurfaceShaderProgram &program) const
{
    // Selection marks edges and nodes only. If the line passes ran at alpha 1.0 because of it,
    // faces of alpha 0.4 still go back to 0.4 here. These settings remain in the program, so this
    // pass comes last.
    program.SetSelected(false);
    program.SetHighlighted(false);
    program.SetAlphaValue(float(GetAlphaValue()));
    program.SetConstColor(GetShadeColor());
    program.SetEnableLight(1.0f);
}

void CFlatGeometryDrawable::UploadGeometry()
{
    if (!m_positions.isEmpty()) {
        if (!m_model)
            m_model = std::make_unique<CSurfaceRawModel>(GLFunctions());
        ListBuilding::SSurfaceArrays upload;
        upload.positions = &m_positions;
        upload.normals = &m_normals;
        upload.outlineFlags = &m_outlineFlags;
        upload.indexSets = {{&m_wireframeIndices, &m_triangleIndices, nullptr}};
        ListBuilding::UploadSurfaceArrays(*m_model, upload);
    } else if (m_model) {
        // Keeps the buffers of earlier geometry from being drawn once the arrays are empty. A
        // model is not created just to record that.
        m_model->SetHasGeometry(false);
    }
    m_geometryUpToDate = true;
}

void CFlatGeometryDrawable::BuildNodeList()
{
    if (m_positions.isEmpty())
        return;
    IGLFunctions *gl = BeginList(DisplayList_Nodes);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    // The current normal stays in force for the vertices that follow, so one call serves the whole
    // list.
    ListBuilding::SetNormal(*gl, DVector3D(0.0, 0.0, 1.0));
    ListBuilding::EmitBatches(*gl, GL_POINTS, m_positions.size(),
                              [&](qint64 i) { ListBuilding::EmitPosition(*gl, m_positions[int(i)]); });
    EndList(*gl);
}

void CFlatGeometryDrawable::BuildWireframeList()
{
    if (m_positions.isEmpty())
        return;
    IGLFunctions *gl = BeginList(DisplayList_Wireframe);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    ListBuilding::SetNormal(*gl, DVector3D(0.0, 0.0, 1.0));
    // The batch counts index entries, not vertices: if entry i holds 7, position 7 is emitted.
    ListBuilding::EmitBatches(*gl, GL_LINES, m_wireframeIndices.size(),
                              [&](qint64 i) { ListBuilding::EmitPosition(*gl, m_positions[int(m_wireframeIndices[int(i)])]); });
    EndList(*gl);
}

void CFlatGeometryDrawable::BuildShadedList()
{
    if (m_positions.isEmpty())
        return;
    IGLFunctions *gl = BeginList(DisplayList_Shaded);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    ListBuilding::EmitBatches(*gl, GL_TRIANGLES, m_triangleIndices.size(), [&](qint64 i) {
        const int vertex = int(m_triangleIndices[int(i)]);
        // The normal must precede its position, since a vertex takes the normal current when it is
        // issued.
        ListBuilding::SetNormal(*gl, m_normals[vertex]);
        ListBuilding::EmitPosition(*gl, m_positions[vertex]);
    });
    EndList(*gl);
}
