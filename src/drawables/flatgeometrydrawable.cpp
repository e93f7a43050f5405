#include "drawables/flatgeometrydrawable.h"

#include "drawables/listbuilding.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

CFlatGeometryDrawable::CFlatGeometryDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CListDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

CFlatGeometryDrawable::~CFlatGeometryDrawable() = default;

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
        ListBuilding::SetNormal(*gl, m_normals[vertex]);
        ListBuilding::EmitPosition(*gl, m_positions[vertex]);
    });
    EndList(*gl);
}

void CRegionDrawable::SetCorners(const DVector3D &start, const DVector3D &end)
{
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    InvalidateAll();
}
