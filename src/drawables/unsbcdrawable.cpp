#include "drawables/unsbcdrawable.h"

#include "drawables/listbuilding.h"

#include "core/debuglog.h"
#include "view/rawmodel.h"
#include "view/shaderprogram.h"

using namespace SurfaceLists;

CUnsBCDrawable::CUnsBCDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    AllowValueDisplayTypes();
}

void CUnsBCDrawable::BuildNodeList()
{
    CompileList(DisplayList_Nodes, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_POINTS, m_arrays.wireframeIndices,
                    Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildOutlineList()
{
    if (!IsDrawOutlines())
        return;
    CompileList(DisplayList_Outline, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, m_arrays.outlineIndices,
                    Vertex_OutlineFlag | Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildWireframeList()
{
    if (!IsDrawShaded() && !IsDrawWireframe())
        return;
    CompileList(DisplayList_Wireframe, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, m_arrays.wireframeIndices,
                    Vertex_OutlineFlag | Vertex_Threshold);
    });
}

void CUnsBCDrawable::BuildShadedList()
{
    CompileShadedTriangles();
}

void CUnsBCDrawable::BuildVectorList()
{
    const int arrows = m_arrays.positions.size();
    if (arrows == 0)
        return;
    const bool inStep = m_arrays.normals.size() >= arrows && m_arrays.arrowCoords.size() >= arrows
                        && m_arrays.values.size() >= arrows && m_arrays.thresholds.size() >= arrows
                        && m_arrays.vectors.size() >= arrows;
    if (!inStep) {
        CDebugLog::Instance()->Log(
            QStringLiteral("CUnsBCDrawable: vector arrays are out of step with the %1 arrow vertices of BC '%2' - "
                           "not drawing them")
                .arg(arrows)
                .arg(m_bcName),
            0);
        return;
    }
    CompileArrows(nullptr);
}

void CUnsBCDrawable::UploadGeometry(CSurfaceRawModel &model)
{
    SurfaceLists::UploadGeometry(model, SSurfaceArrayRefs::Of(m_arrays), m_arrays.wireframeIndices,
                                 m_arrays.triangleIndices, m_arrays.outlineIndices);
    m_geometryUpToDate = true;
}
