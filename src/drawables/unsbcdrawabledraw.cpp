// The boundary drawable's drawing: the stale stages uploaded into the buffer
// set of the group shown (or compiled into display lists), then that group
// drawn, with a preview copy of the faces while the boundary is moved.

#include "drawables/unsbcdrawable.h"

#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"

#include "core/services/preferences.h"
#include "view/shaderprogram.h"

namespace
{
// Index set 2 as separate segments; the model offers it only as a strip.
void DrawOutlineSegments(CSurfaceRawModel &model, IGLFunctions &gl)
{
    // The size is tested first because the list of buffers made may be too short to have an entry
    // 2.
    if (model.GetBuffersMade().size() <= 2 || !model.GetBuffersMade().at(2))
        return;
    model.BindIndexSet(2);
    // The null pointer is an offset of 0 into the index buffer just bound, not a client-side
    // array.
    gl.glDrawElements(GL_LINES, model.GetIndexCount(2), GL_UNSIGNED_INT, nullptr);
}
} // namespace

void CUnsBCDrawable::UseModelFunctions(IGLFunctions *functions)
{
    // The usual case from frame to frame: the models and their buffers are kept. Other functions
    // replace the three models, and with them every stage has to be sent again.
    if (functions == m_modelFunctions)
        return;
    m_modelFunctions = functions;
    m_surfaceModel = CSurfaceRawModel(functions);
    m_contourModel = CSurfaceRawModel(functions);
    m_vectorModel = CSurfaceRawModel(functions);
    // The new sets hold nothing yet.
    InvalidateAll();
}

void CUnsBCDrawable::Draw(bool overlay)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    // After a failed preparation the arrays are empty, so nothing is drawn until the next one
    // begins.
    if (!program || m_prepareFailed)
        return;
    const Group_e group = ActiveGroup();
    // Arrays another group wrote are never drawn with this group's indices.
    if (group == Group_None || group != m_builtGroup)
        return;
    ApplyUniforms();
    if (CPreferences::Instance()->GetUseDisplayLists())
        DrawLists(*program, group, overlay);
    else
        DrawBuffers(*program, group, overlay);
}

void CUnsBCDrawable::DrawSurfaceParts(CSurfaceShaderProgram &program, bool overlay,
                                      const std::function<void(int)> &drawPart)
{
    // Uniforms keep their value from one part to the next, so every part sets the colour and light
    // it needs instead of relying on the order.
    const auto plainLines = [&] {
        program.SetConstColor(GetWireframeColor());
        program.SetEnableLight(0.0f);
    };
    if (IsDrawNodes() || IsNodeVisible()) {
        plainLines();
        drawPart(DisplayList_Nodes);
    }
    if (IsDrawOutlines()) {
        plainLines();
        drawPart(DisplayList_Outline);
    }
    // The overlay pass draws shaded faces as their edges.
    if (IsDrawWireframe() || (IsDrawShaded() && overlay)) {
        plainLines();
        drawPart(DisplayList_Wireframe);
    }
    if (IsDrawShaded() && !overlay) {
        // Faces are drawn without the selection and highlight state, which stays off in the
        // program after this part.
        program.SetSelected(false);
        program.SetHighlighted(false);
        program.SetAlphaValue(float(GetAlphaValue()));
        program.SetConstColor(GetShadeColor());
        program.SetEnableLight(1.0f);
        drawPart(DisplayList_Shaded);
    }
}

void CUnsBCDrawable::DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &drawFaces)
{
    // The item's placement first, then the preview's.
    STransform placement;
    placement.SetFromQMatrix(m_itemMatrix);
    placement.PreMultiply(GetPreviewTransform());
    DrawableUniforms::DrawAsPreview(program, placement.qMatrix, drawFaces);
}

void CUnsBCDrawable::DrawBuffers(CSurfaceShaderProgram &program, Group_e group, bool overlay)
{
    IGLFunctions *gl = GLFunctions();
    if (!gl)
        return;
    // May mark every stage stale, so it has to come before the up-to-date tests below.
    UseModelFunctions(gl);
    const bool hasLines = !m_arrays.wireframeIndices.isEmpty();

    if (group == Group_Surface) {
        // The version moves on once for a frame that sends stages, however many are stale, and
        // must be raised before the uploads set their flags.
        if (!IsGroupUpToDate(group))
            ++m_stateVersion;
        m_surfaceModel.CreateVertexArray();
        // Each stage is sent on its own: a changed threshold alone leaves the positions and values
        // in the buffers as they are.
        if (!m_geometryUpToDate)
            UploadGeometry(m_surfaceModel);
        if (!m_valuesUpToDate)
            UploadValues(m_surfaceModel);
        if (!m_thresholdUpToDate)
            UploadThresholds(m_surfaceModel);
        if (!m_surfaceModel.HasGeometry())
            return;
        // Binds and releases the model itself, so it can run a second time for the preview, under
        // another matrix but with the same buffers.
        const auto drawFaces = [&](bool preview) {
            m_surfaceModel.Bind();
            DrawSurfaceParts(program, overlay, [&](int part) {
                switch (part) {
                case DisplayList_Nodes:
                    // Nodes with outlines stand on the outline only, except
                    // in the preview.
                    if (preview)
                        m_surfaceModel.DrawPoints(0);
                    else if (hasLines)
                        m_surfaceModel.DrawPoints(IsDrawOutlines() ? 2 : 0);
                    break;
                case DisplayList_Outline:
                    if (!m_arrays.outlineIndices.isEmpty())
                        DrawOutlineSegments(m_surfaceModel, *gl);
                    break;
                case DisplayList_Wireframe:
                    if (hasLines)
                        m_surfaceModel.DrawElements(GL_LINES);
                    break;
                // Stands for DisplayList_Shaded, the one other slot that DrawSurfaceParts passes.
                default:
                    if (!m_arrays.triangleIndices.isEmpty())
                        m_surfaceModel.DrawTriangles();
                    break;
                }
            });
            m_surfaceModel.Release();
        };
        drawFaces(false);
        if (IsPreviewVisible())
            DrawPreview(program, [&] { drawFaces(true); });
        return;
    }

    if (group == Group_Vectors) {
        // On failure the vectors are now marked stale, so the arrows are missing until a
        // preparation has rebuilt them.
        if (!CheckVectorArrays())
            return;
        if (!IsGroupUpToDate(group))
            ++m_stateVersion;
        DrawArrowBuffers(m_vectorModel, program, hasLines);
        return;
    }

    // Contours are the group left here, as Draw has already turned Group_None away.
    if (!m_colorsUpToDate)
        ++m_stateVersion;
    DrawContourBuffers(m_contourModel, program);
}

void CUnsBCDrawable::DrawLists(CSurfaceShaderProgram &program, Group_e group, bool overlay)
{
    IGLFunctions *gl = GLFunctions();
    if (!gl)
        return;
    const auto call = [&](int slot) {
        const quint32 list = GetDisplayList(slot);
        // A slot may be empty, for example the outline slot when outlines were off at compile
        // time.
        if (list != kNoList && list != 0)
            gl->glCallList(list);
    };
    const bool stale = !IsGroupUpToDate(group);

    if (group == Group_Surface) {
        // A compiled list holds positions and per-vertex attributes together, so one stale stage
        // means compiling the whole group again, unlike the buffers, where stages are sent singly.
        if (stale) {
            ++m_stateVersion;
            ReleaseLists();
            BuildNodeList();
            BuildWireframeList();
            BuildShadedList();
            BuildOutlineList();
            // The list builders set no flags, so this marks the stages as sent. Without it the
            // lists would be compiled again every frame.
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
        }
        DrawSurfaceParts(program, overlay, call);
        // Replays the same lists under the preview matrix; nothing is compiled for it.
        if (IsPreviewVisible())
            DrawPreview(program, [&] { DrawSurfaceParts(program, overlay, call); });
        return;
    }

    if (group == Group_Vectors) {
        if (stale) {
            // Checked before ReleaseLists, so arrays that are out of step do not cost the lists
            // already compiled.
            if (!CheckVectorArrays())
                return;
            ++m_stateVersion;
            ReleaseLists();
            BuildVectorList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = true;
        }
        program.SetConstColor(GetWireframeColor());
        program.SetEnableLight(0.0f);
        call(DisplayList_Vectors);
        return;
    }

    if (stale) {
        ++m_stateVersion;
        ReleaseLists();
        BuildContourList();
        m_colorsUpToDate = true;
    }
    program.SetConstColor(GetWireframeColor());
    // Comes after ApplyUniforms, which Draw has already called, so the contour lines are drawn
    // with the threshold matrix cleared.
    ClearThresholdMatrix(&program);
    program.SetEnableLight(0.0f);
    call(DisplayList_Contours);
}
