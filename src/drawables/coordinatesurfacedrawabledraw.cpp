// The section drawable's drawing: the stale stages uploaded into the buffer
// set of the group shown (or compiled into display lists), then that group
// drawn. Only the group whose builders wrote the shared arrays is drawn.

#include "drawables/coordinatesurfacedrawable.h"

#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"

#include "core/services/preferences.h"
#include "view/shaderprogram.h"

void CCoordinateSurfaceDrawable::UseModelFunctions(IGLFunctions *functions)
{
    // This runs on each buffered draw, so the early return is what keeps the uploaded buffers
    // between frames. Only a different function table replaces the three sets.
    if (functions == m_modelFunctions)
        return;
    m_modelFunctions = functions;
    m_surfaceModel = CSurfaceRawModel(functions);
    m_contourModel = CSurfaceRawModel(functions);
    m_vectorModel = CSurfaceRawModel(functions);
    // The new sets hold nothing yet.
    InvalidateAll();
}

void CCoordinateSurfaceDrawable::DrawSurfaceParts(CSurfaceShaderProgram &program, bool overlay,
                                                  const std::function<void(int)> &drawPart)
{
    // drawPart runs right after the uniforms of its part are set, so the same sequence serves both
    // the buffer path and the display-list path.
    if (IsDrawNodes() || IsNodeVisible()) {
        program.SetConstColor(GetWireframeColor());
        program.SetEnableLight(0.0f);
        drawPart(DisplayList_Nodes);
    }
    // The overlay pass draws a shaded cut as its lines.
    if ((overlay && IsDrawShaded()) || IsDrawWireframe() || IsDrawOutlines()) {
        program.SetConstColor(GetWireframeColor());
        program.SetEnableLight(0.0f);
        drawPart(DisplayList_Wireframe);
    }
    if (IsDrawShaded() && !overlay) {
        // The selected and highlighted flags are cleared here and not restored, so the shaded part
        // has to stay last. Nodes or lines drawn after it would lose them.
        program.SetSelected(false);
        program.SetHighlighted(false);
        program.SetAlphaValue(float(GetAlphaValue()));
        program.SetConstColor(GetShadeColor());
        program.SetEnableLight(1.0f);
        drawPart(DisplayList_Shaded);
    }
}

void CCoordinateSurfaceDrawable::Draw(bool overlay)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!program)
        return;
    const Group_e group = ActiveGroup();
    // Arrays another group wrote are never drawn with this group's indices.
    if (group == Group_None || group != m_builtGroup)
        return;
    ApplyUniforms();
    if (CPreferences::Instance()->GetUseDisplayLists())
        DrawLists(group, overlay);
    else
        DrawBuffers(group, overlay);
}

void CCoordinateSurfaceDrawable::DrawBuffers(Group_e group, bool overlay)
{
    IGLFunctions *gl = GLFunctions();
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!gl || !program)
        return;
    UseModelFunctions(gl);
    // This must be asked before the uploads below set the stage flags, or a redrawn change would
    // not raise the version.
    if (!IsGroupUpToDate(group))
        ++m_stateVersion;
    const bool hasLines = !m_arrays.wireframeIndices.isEmpty();

    if (group == Group_Surface) {
        m_surfaceModel.CreateVertexArray();
        // Each stage has its own flag, so stale thresholds alone are sent without uploading the
        // geometry again.
        if (!m_geometryUpToDate) {
            static const QVector<uint> none;
            SurfaceLists::UploadGeometry(m_surfaceModel, SSurfaceArrayRefs::Of(m_arrays), m_arrays.wireframeIndices,
                                         m_arrays.triangleIndices, none);
            m_geometryUpToDate = true;
        }
        if (!m_valuesUpToDate)
            UploadValues(m_surfaceModel);
        if (!m_thresholdUpToDate)
            UploadThresholds(m_surfaceModel);
        if (!m_surfaceModel.HasGeometry())
            return;
        m_surfaceModel.Bind();
        // Nodes depend on hasLines as well as the lines do: without line indices neither is drawn,
        // while the triangles are tested on their own.
        DrawSurfaceParts(*program, overlay, [&](int part) {
            if (part == DisplayList_Shaded) {
                if (!m_arrays.triangleIndices.isEmpty())
                    m_surfaceModel.DrawTriangles();
            } else if (hasLines) {
                if (part == DisplayList_Nodes)
                    m_surfaceModel.DrawPoints(0);
                else
                    m_surfaceModel.DrawElements(GL_LINES);
            }
        });
        m_surfaceModel.Release();
        return;
    }

    if (group == Group_Vectors) {
        DrawArrowBuffers(m_vectorModel, *program, hasLines);
        return;
    }

    DrawContourBuffers(m_contourModel, *program);
}

void CCoordinateSurfaceDrawable::DrawLists(Group_e group, bool overlay)
{
    IGLFunctions *gl = GLFunctions();
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!gl || !program)
        return;
    // A slot without a list, marked by either kNoList or 0, is passed over, so a part that was not
    // compiled draws nothing.
    const auto call = [&](int slot) {
        const quint32 list = GetDisplayList(slot);
        if (list != kNoList && list != 0)
            gl->glCallList(list);
    };
    // A display list keeps the vertex data it was compiled with, so one stale stage means
    // compiling the group again. The result is kept in a local because the flags change before the
    // last use.
    const bool stale = !IsGroupUpToDate(group);
    if (stale) {
        ++m_stateVersion;
        ReleaseLists();
    }

    if (group == Group_Surface) {
        if (stale) {
            BuildNodeList();
            BuildWireframeList();
            BuildShadedList();
            // The three lists take in positions, values and thresholds together, so their flags
            // are set together, once all three are built.
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
        }
        DrawSurfaceParts(*program, overlay, call);
        return;
    }

    if (group == Group_Vectors) {
        if (stale) {
            BuildVectorList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = true;
        }
        program->SetConstColor(GetWireframeColor());
        program->SetEnableLight(0.0f);
        call(DisplayList_Vectors);
        return;
    }

    // The contour group marks only m_colorsUpToDate here; the flags the other two groups set are
    // not touched in this branch.
    if (stale) {
        BuildContourList();
        m_colorsUpToDate = true;
    }
    program->SetConstColor(GetWireframeColor());
    // BuildContours writes no threshold triples and has already left out triangles with a hidden
    // corner, so the contour lines are drawn without the threshold test.
    ClearThresholdMatrix(program);
    program->SetEnableLight(0.0f);
    call(DisplayList_Contours);
}
