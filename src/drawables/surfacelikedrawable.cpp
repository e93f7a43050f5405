/*
 * Draws the prepared arrays of a surface-like item either from display lists or from vertex
 * buffers. The compile methods wrap a shared emitter in CompileList, while the two buffer methods
 * upload whichever stages are stale and then bind, draw and release the model. Both paths read
 * m_arrays, which must be filled beforehand, and the up-to-date flags tell the buffer path what to
 * send again. The active group decides which shader program goes with the arrays.
 */
#include "drawables/surfacelikedrawable.h"

#include "drawables/listbuilding.h"

#include "view/rawmodel.h"
#include "view/shaderprogram.h"

using namespace SurfaceLists;

CSurfaceLikeDrawable::Group_e CSurfaceLikeDrawable::ActiveGroup() const
{
    // Any one of these four pictures claims the group, so vectors or contours switched on beside
    // it do not change the result.
    if (IsDrawOutlines() || IsDrawWireframe() || IsDrawShaded() || IsDrawNodes())
        return Group_Surface;
    if (IsVectorsShown())
        return Group_Vectors;
    if (IsContoursShown())
        return Group_Contours;
    return Group_None;
}

int CSurfaceLikeDrawable::GroupShaderProgramId() const
{
    return ActiveGroup() == Group_Vectors ? ShaderProgram_Vector : ShaderProgram_Surface;
}

void CSurfaceLikeDrawable::UploadValues(CRawModel &model)
{
    SurfaceLists::UploadValues(model, m_arrays.values);
    m_valuesUpToDate = true;
}

void CSurfaceLikeDrawable::UploadThresholds(CRawModel &model)
{
    SurfaceLists::UploadThresholds(model, m_arrays.thresholds);
    m_thresholdUpToDate = true;
}

void CSurfaceLikeDrawable::CompileNodesInOrder()
{
    CompileList(DisplayList_Nodes, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitInOrder(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_POINTS, Vertex_Threshold);
    });
}

void CSurfaceLikeDrawable::CompileWireframeLines()
{
    if (!IsDrawShaded() && !IsDrawWireframe() && !IsDrawOutlines())
        return;
    CompileList(DisplayList_Wireframe, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, m_arrays.wireframeIndices,
                    Vertex_Threshold);
    });
}

void CSurfaceLikeDrawable::CompileShadedTriangles()
{
    if (!IsDrawShaded())
        return;
    CompileList(DisplayList_Shaded, [this](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        EmitIndexed(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_TRIANGLES, m_arrays.triangleIndices,
                    Vertex_Normal | Vertex_Threshold);
    });
}

void CSurfaceLikeDrawable::CompileContourSegments(bool recordLineWidth)
{
    CompileList(DisplayList_Contours, [this, recordLineWidth](IGLFunctions &gl, CShaderProgram &program) {
        // Recorded inside the list, the width is applied whenever the list is called, and it stays
        // set in the context afterwards.
        if (recordLineWidth)
            gl.glLineWidth(float(GetLineThickness()));
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        // Positions pair up in order, so six of them give three separate segments and no index
        // list is needed.
        EmitInOrder(gl, program, SSurfaceArrayRefs::Of(m_arrays), GL_LINES, 0);
    });
}

void CSurfaceLikeDrawable::CompileArrows(const DVector3D *planeNormal)
{
    CompileList(DisplayList_Vectors, [this, planeNormal](IGLFunctions &gl, CShaderProgram &program) {
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        EmitArrows(gl, program, SSurfaceArrayRefs::Of(m_arrays), m_arrays.wireframeIndices, planeNormal);
    });
}

void CSurfaceLikeDrawable::DrawArrowBuffers(CSurfaceRawModel &model, CSurfaceShaderProgram &program, bool hasLines)
{
    model.CreateVertexArray();
    // Geometry goes first, because the value and threshold uploads below send nothing while the
    // model holds none.
    if (!m_geometryUpToDate) {
        static const QVector<uint> none;
        SurfaceLists::UploadGeometry(model, SSurfaceArrayRefs::Of(m_arrays), m_arrays.wireframeIndices, none, none);
        // The arrow coordinates have no flag of their own; they are refreshed together with the
        // geometry.
        if (model.HasGeometry())
            SurfaceLists::UploadPoints(model, VertexAttribute_IJ, m_arrays.arrowCoords);
        m_geometryUpToDate = true;
    }
    if (!m_valuesUpToDate)
        UploadValues(model);
    if (!m_thresholdUpToDate)
        UploadThresholds(model);
    if (!m_vectorsUpToDate) {
        if (model.HasGeometry())
            SurfaceLists::UploadPoints(model, VertexAttribute_Vector, m_arrays.vectors);
        // Set even when the model is empty, so that an item without arrows is not tried again at
        // each draw.
        m_vectorsUpToDate = true;
    }
    // Tested after the stages, so that their flags are settled even when there is nothing to draw.
    if (!model.HasGeometry())
        return;
    model.Bind();
    program.SetConstColor(GetWireframeColor());
    program.SetEnableLight(0.0f);
    if (hasLines)
        model.DrawElements(GL_LINES);
    model.Release();
}

void CSurfaceLikeDrawable::DrawContourBuffers(CSurfaceRawModel &model, CSurfaceShaderProgram &program)
{
    model.CreateVertexArray();
    // One flag covers the whole contour upload: segment positions and values are always sent
    // together.
    if (!m_colorsUpToDate) {
        static const QVector<uint> none;
        SurfaceLists::UploadGeometry(model, SSurfaceArrayRefs::Of(m_arrays), none, none, none);
        if (model.HasGeometry()) {
            SurfaceLists::UploadValues(model, m_arrays.values);
            // All three index sets are empty here, so DrawArrays depends on this count, two
            // vertices for a segment.
            model.SetVertexCount(m_arrays.positions.size());
        }
        m_colorsUpToDate = true;
    }
    if (!model.HasGeometry())
        return;
    model.Bind();
    program.SetConstColor(GetWireframeColor());
    // No thresholds are uploaded for contours, so a threshold matrix left in the program must not
    // be applied to them.
    ClearThresholdMatrix(&program);
    program.SetEnableLight(0.0f);
    model.DrawArrays(GL_LINES);
    model.Release();
}
