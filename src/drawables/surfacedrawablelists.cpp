// The display lists and buffer uploads of a structured surface.

#include "drawables/surfacedrawable.h"

#include "drawables/listbuilding.h"
#include "drawables/surfacelists.h"

#include "view/shadermanager.h"
#include "view/shaderprogram.h"

using namespace SurfaceLists;

namespace
{
// Takes addresses instead of copies, so the result follows later refills of the arrays and must
// not outlive the surface. The border flags are passed as outline flags and the surface
// coordinates as arrow coordinates, the roles the shared emitters read.
SSurfaceArrayRefs RefsOf(const CSurface &surface)
{
    SSurfaceArrayRefs refs;
    refs.positions = &surface.GetPositions();
    refs.normals = &surface.GetNormals();
    refs.values = &surface.GetValues();
    refs.thresholds = &surface.GetThresholds();
    refs.outlineFlags = &surface.GetBorderFlags();
    refs.vectors = &surface.GetVectors();
    refs.arrowCoords = &surface.GetSurfaceCoords();
    return refs;
}
} // namespace

void CSurface::CompileList(int slot, const std::function<void(IGLFunctions &, CShaderProgram &)> &body)
{
    if (m_positions.isEmpty())
        return;
    CShaderProgram *program = CShaderManager::Instance()->GetProgram(GetShaderProgramId());
    // The context is handed over only together with a program, since the body needs both. When no
    // context comes back, nothing is recorded and glEndList is not called.
    IGLFunctions *gl = ListBuilding::OpenList(program ? GLFunctions() : nullptr, program,
                                              [this, slot](quint32 list) { SetDisplayList(slot, list); });
    if (!gl)
        return;
    body(*gl, *program);
    gl->glEndList();
}

void CSurface::BuildNodeList()
{
    CompileList(DisplayList_Nodes, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        // With outlines shown, BuildGeometry fills just the border points, so the nodes must come
        // from the outline indices. Otherwise the wireframe strip reaches every lattice point, at
        // the price of repeats: 3 by 4 points give 23 entries.
        EmitIndexed(gl, program, RefsOf(*this), GL_POINTS, IsDrawOutlines() ? m_outlineIndices : m_wireIndices,
                    Vertex_Threshold);
    });
}

void CSurface::BuildOutlineList()
{
    if (!IsDrawOutlines())
        return;
    CompileList(DisplayList_Outline, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        ListBuilding::SetOutlineFlag(gl, 1.0f);
        EmitIndexed(gl, program, RefsOf(*this), GL_LINE_STRIP, m_outlineIndices, Vertex_Threshold);
    });
}

void CSurface::BuildWireframeList()
{
    if (!IsDrawShaded() && !IsDrawWireframe())
        return;
    CompileList(DisplayList_Wireframe, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        // The outline flag is sent with each vertex here instead of once for the list, because one
        // strip runs through border and inner points alike.
        EmitIndexed(gl, program, RefsOf(*this), GL_LINE_STRIP, m_wireIndices, Vertex_OutlineFlag | Vertex_Threshold);
    });
}

void CSurface::BuildShadedList()
{
    if (!IsDrawShaded())
        return;
    CompileList(DisplayList_Shaded, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        // No constant normal is set, since EmitFaceGroups sends one with each vertex. Its groups
        // of six match the six indices BuildSurfaceTriangles writes for a cell.
        EmitFaceGroups(gl, program, RefsOf(*this), m_triangleIndices);
    });
}

void CSurface::BuildVectorList()
{
    CompileList(DisplayList_Vectors, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        // The null plane normal makes each arrow use its own stored normal. The wireframe indices
        // are read as arrow entries here, not as lattice vertices.
        EmitArrows(gl, program, RefsOf(*this), m_wireIndices, nullptr);
    });
}

void CSurface::UploadGeometry(CSurfaceRawModel &model)
{
    SurfaceLists::UploadGeometry(model, RefsOf(*this), m_wireIndices, m_triangleIndices, m_outlineIndices);
    // An emptied set keeps its old buffer: its count must not draw from it.
    const QVector<quint32> *sets[3] = {&m_wireIndices, &m_triangleIndices, &m_outlineIndices};
    // The position in this array is the set number, so it must keep the order of
    // SurfaceLists::UploadGeometry: wireframe, triangles, outline.
    for (int set = 0; set < 3; ++set) {
        if (sets[set]->isEmpty())
            model.SetIndexCount(set, 0);
    }
    m_geometryUpToDate = true;
}

void CSurface::UploadValues(CRawModel &model)
{
    // Needs the geometry in the model first: without it nothing is sent, yet the stage is still
    // marked up to date.
    SurfaceLists::UploadValues(model, m_values);
    m_valuesUpToDate = true;
}

void CSurface::UploadThresholds(CRawModel &model)
{
    SurfaceLists::UploadThresholds(model, m_thresholds);
    m_thresholdUpToDate = true;
}
