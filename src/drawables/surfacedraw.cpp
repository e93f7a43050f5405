// The drawing of a structured surface: the stale stages of the shown family
// go to its vertex arrays or display lists, then the family is drawn, the
// polygon family a second time through the preview transform.

#include "drawables/surfacedrawable.h"

#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"

#include "core/services/preferences.h"
#include "view/shaderprogram.h"

#include <algorithm>

namespace
{
// Lines, points and outlines: the wireframe colour, unlit.
void UseSurfaceLineColour(CSurfaceShaderProgram &program, const CDrawable &drawable)
{
    // The line passes set only colour and light, so selection and hover tinting stay as the caller
    // left them, unlike the face pass below.
    program.SetConstColor(drawable.GetWireframeColor());
    program.SetEnableLight(0.0f);
}

// Faces: the shade colour, lit, never tinted as selected or hovered (the
// overlay pass shows that on the wireframe).
void UseShadeColour(CSurfaceShaderProgram &program, const CDrawable &drawable)
{
    // Selection and hover are switched off before the colour is set; the line passes never switch
    // them back on themselves.
    program.SetSelected(false);
    program.SetHighlighted(false);
    program.SetAlphaValue(float(drawable.GetAlphaValue()));
    program.SetConstColor(drawable.GetShadeColor());
    program.SetEnableLight(1.0f);
}
} // namespace

// Picks the family and the program first. Without either it returns before a stage flag is
// touched, so stale stages stay stale and are sent by the first draw that has both. The uniforms
// go in before the family is drawn because the passes then set their own colour and light over
// them.
void CSurface::Draw(bool overlay)
{
    const SurfaceFamily_e family = ShownFamily();
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (family == SurfaceFamily_None || !program)
        return;
    ApplyUniforms();
    if (CPreferences::Instance()->GetUseDisplayLists())
        DrawWithLists(*program, family, overlay);
    else
        DrawWithBuffers(*program, family, overlay);
}

// Does nothing once the vertex array exists, so each Send method can call it on every draw. A
// model that has made buffers is kept as it is; only one without buffers is replaced by a fresh
// model bound to the drawable's GL functions.
void CSurface::CreateModel(CSurfaceRawModel &model)
{
    if (!model.NeedsCreate())
        return;
    if (model.GetBuffersMade().isEmpty())
        model = CSurfaceRawModel(GLFunctions());
    model.CreateVertexArray();
}

bool CSurface::SendPolygonBuffers()
{
    // Tested before the uploads, since they set these flags. However many stages are stale, the
    // version rises by one per draw that sends something.
    if (!(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate))
        ++m_stateVersion;
    // The vertex array has to exist before the stages go into it. Each stage is then sent on its
    // own: new thresholds alone leave positions and values untouched on the GPU.
    CreateModel(m_shadedModel);
    if (!m_geometryUpToDate)
        UploadGeometry(m_shadedModel);
    if (!m_valuesUpToDate)
        UploadValues(m_shadedModel);
    if (!m_thresholdUpToDate)
        UploadThresholds(m_shadedModel);
    return m_shadedModel.HasGeometry();
}

bool CSurface::SendVectorBuffers()
{
    if (!(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate))
        ++m_stateVersion;
    CreateModel(m_vectorModel);
    if (!m_geometryUpToDate) {
        // The glyphs are lines only, so just the first index set is filled; DrawWithBuffers reads
        // its count before drawing. UploadGeometry is not used here, which is why the geometry
        // flag is set by hand below.
        ListBuilding::SSurfaceArrays arrays;
        arrays.positions = &m_positions;
        arrays.normals = &m_normals;
        arrays.outlineFlags = &m_borderFlags;
        arrays.indexSets = {{&m_wireIndices, nullptr, nullptr}};
        ListBuilding::UploadSurfaceArrays(m_vectorModel, arrays);
        // The surface coordinates are an extra attribute, sent after the arrays and only when
        // these left geometry in the model.
        if (m_vectorModel.HasGeometry() && !m_surfaceCoords.isEmpty())
            m_vectorModel.UploadAttribute(VertexAttribute_IJ, 3, int(sizeof(DVector3D)), m_surfaceCoords.size(),
                                          m_surfaceCoords.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
        m_geometryUpToDate = true;
    }
    if (!m_valuesUpToDate)
        UploadValues(m_vectorModel);
    if (!m_thresholdUpToDate)
        UploadThresholds(m_vectorModel);
    if (!m_vectorsUpToDate) {
        if (m_vectorModel.HasGeometry() && !m_vectors.isEmpty())
            m_vectorModel.UploadAttribute(VertexAttribute_Vector, 3, int(sizeof(DVector3D)), m_vectors.size(),
                                          m_vectors.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
        // Marked current even when nothing was sent, so an empty vector array is not tried again
        // on every draw.
        m_vectorsUpToDate = true;
    }
    return m_vectorModel.HasGeometry();
}

bool CSurface::ContourLinesStale() const
{
    // The march reads the values and the geometry as well as the levels.
    return !(m_colorsUpToDate && m_valuesUpToDate && m_geometryUpToDate);
}

bool CSurface::SendContourBuffers()
{
    // The threshold flag is not part of this test: new thresholds alone neither raise the version
    // nor send the segments again.
    const bool stale = ContourLinesStale();
    if (stale)
        ++m_stateVersion;
    CreateModel(m_contourModel);
    // The segments are sent whole whenever they were marched again, so that
    // every attribute holds one element per end point.
    if (stale) {
        ListBuilding::SSurfaceArrays arrays;
        arrays.positions = &m_positions;
        arrays.normals = &m_normals;
        arrays.outlineFlags = &m_borderFlags;
        ListBuilding::UploadSurfaceArrays(m_contourModel, arrays);
        UploadValues(m_contourModel);
        // No index set goes with the segments, as DrawArrays takes the end points in order, two
        // per line. The count therefore comes from the positions: 6 positions make 3 segments.
        m_contourModel.SetVertexCount(m_positions.size());
        m_colorsUpToDate = m_geometryUpToDate = true;
    }
    // The thresholds lie on the lattice, not on the end points, and the
    // lines are drawn with thresholds off: nothing to send.
    m_thresholdUpToDate = true;
    return m_contourModel.HasGeometry();
}

// Sends the stale stages first and leaves the family undrawn when its model holds no vertices.
// Bind and Release enclose each family's draw calls.
void CSurface::DrawWithBuffers(CSurfaceShaderProgram &program, SurfaceFamily_e family, bool overlay)
{
    switch (family) {
    case SurfaceFamily_Polygons: {
        if (!SendPolygonBuffers())
            return;
        // Binding and releasing sit inside the lambda, so the preview run is complete in itself
        // and can be repeated by DrawPreview.
        const auto drawFamily = [&] {
            m_shadedModel.Bind();
            DrawPolygonBuffers(program, overlay);
            m_shadedModel.Release();
        };
        drawFamily();
        if (IsPreviewVisible())
            DrawPreview(program, drawFamily);
        return;
    }
    case SurfaceFamily_Vectors:
        if (!SendVectorBuffers())
            return;
        m_vectorModel.Bind();
        UseSurfaceLineColour(program, *this);
        if (m_vectorModel.GetIndexCount(0) > 0)
            m_vectorModel.DrawElements(GL_LINES);
        m_vectorModel.Release();
        return;
    case SurfaceFamily_Contours:
        if (!SendContourBuffers())
            return;
        m_contourModel.Bind();
        program.SetConstColor(GetWireframeColor());
        ClearThresholdMatrix(&program);
        program.SetEnableLight(0.0f);
        m_contourModel.DrawArrays(GL_LINES);
        m_contourModel.Release();
        return;
    default:
        return;
    }
}

// The index sets are 0 for the wireframe, 1 for the triangles and 2 for the outline. Each pass
// sets its colour and light again, because the shaded pass leaves light on and the preview repeats
// the whole sequence after it. With only shading on, a normal draw gives faces, an overlay draw
// gives the wireframe instead.
void CSurface::DrawPolygonBuffers(CSurfaceShaderProgram &program, bool overlay)
{
    const bool outlines = IsDrawOutlines();
    if (IsDrawNodes() || IsNodeVisible()) {
        UseSurfaceLineColour(program, *this);
        // Nodes follow the lines shown: only the border points with outlines on, else all
        // wireframe vertices.
        const int set = outlines ? 2 : 0;
        if (m_shadedModel.GetIndexCount(set) > 0)
            m_shadedModel.DrawPoints(set);
    }
    if (outlines) {
        UseSurfaceLineColour(program, *this);
        if (m_shadedModel.GetIndexCount(2) > 0)
            m_shadedModel.DrawLineStrips();
    }
    if (IsDrawWireframe() || (IsDrawShaded() && overlay)) {
        UseSurfaceLineColour(program, *this);
        if (m_shadedModel.GetIndexCount(0) > 0)
            m_shadedModel.DrawElements(GL_LINE_STRIP);
    }
    if (IsDrawShaded() && !overlay) {
        UseShadeColour(program, *this);
        if (m_shadedModel.GetIndexCount(1) > 0)
            m_shadedModel.DrawTriangles();
    }
}

void CSurface::DrawWithLists(CSurfaceShaderProgram &program, SurfaceFamily_e family, bool overlay)
{
    switch (family) {
    case SurfaceFamily_Polygons:
        // Lists hold positions, values and thresholds compiled together, so one stale stage
        // rebuilds all four, where the buffer path resends just that stage. The old lists are
        // released before the new ones are compiled.
        if (!(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate)) {
            ++m_stateVersion;
            ReleaseLists();
            BuildNodeList();
            BuildOutlineList();
            BuildWireframeList();
            BuildShadedList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
        }
        CallPolygonLists(program, overlay);
        if (IsPreviewVisible())
            DrawPreview(program, [&] { CallPolygonLists(program, overlay); });
        return;
    case SurfaceFamily_Vectors:
        // The vector list also depends on the vector stage, so its flag joins the test and is set
        // with the others.
        if (!(m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate)) {
            ++m_stateVersion;
            ReleaseLists();
            BuildVectorList();
            m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = m_vectorsUpToDate = true;
        }
        UseSurfaceLineColour(program, *this);
        CallList(DisplayList_Vectors);
        return;
    case SurfaceFamily_Contours:
        // As with buffers, thresholds do not trigger a rebuild, yet their flag is set so that the
        // stage does not stay stale.
        if (ContourLinesStale()) {
            ++m_stateVersion;
            ReleaseLists();
            BuildContourList();
            m_colorsUpToDate = m_geometryUpToDate = m_valuesUpToDate = m_thresholdUpToDate = true;
        }
        program.SetConstColor(GetWireframeColor());
        ClearThresholdMatrix(&program);
        program.SetEnableLight(0.0f);
        CallList(DisplayList_Contours);
        return;
    default:
        return;
    }
}

// Mirrors the buffer passes with compiled lists. One line list is called at most, the outline
// taking precedence over the wireframe.
void CSurface::CallPolygonLists(CSurfaceShaderProgram &program, bool overlay)
{
    if (IsDrawNodes() || IsNodeVisible()) {
        UseSurfaceLineColour(program, *this);
        CallList(DisplayList_Nodes);
    }
    if (IsDrawWireframe() || IsDrawOutlines() || (IsDrawShaded() && overlay)) {
        UseSurfaceLineColour(program, *this);
        CallList(IsDrawOutlines() ? DisplayList_Outline : DisplayList_Wireframe);
    }
    if (IsDrawShaded() && !overlay) {
        UseShadeColour(program, *this);
        CallList(DisplayList_Shaded);
    }
}

// A slot may have no list, since CompileList compiles only with positions and a program; such a
// slot is skipped.
void CSurface::CallList(int slot)
{
    const quint32 list = GetDisplayList(slot);
    if (list == kNoList)
        return;
    if (IGLFunctions *gl = GLFunctions())
        gl->glCallList(list);
}

void CSurface::DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &drawFamily)
{
    // The item's placement first, then the preview's.
    STransform placement;
    placement.SetFromQMatrix(m_itemMatrix);
    // PreMultiply puts the preview transform on the left, so a vertex goes through the item matrix
    // first. Swapping the two would apply the preview in the item's local space.
    placement.PreMultiply(GetPreviewTransform());
    DrawableUniforms::DrawAsPreview(program, placement.qMatrix, drawFamily);
}

void CSurface::BuildContourList(qint64 batchLimit)
{
    CompileList(DisplayList_Contours, [this, batchLimit](IGLFunctions &gl, CShaderProgram &program) {
        // Outline flag and normal are set once, ahead of the blocks: current attributes persist in
        // GL until changed, so every end point gets them.
        ListBuilding::SetOutlineFlag(gl, 0.0f);
        ListBuilding::SetNormal(gl, DVector3D(0.0, 0.0, 1.0));
        // Whole segments per block: a block never splits one.
        const qint64 perBlock = std::max<qint64>(2, batchLimit - batchLimit % 2);
        // The shorter array sets the count, so neither is read past its end.
        const qint64 count = std::min(m_positions.size(), m_values.size());
        for (qint64 first = 0; first < count; first += perBlock) {
            const qint64 end = std::min(count, first + perBlock);
            gl.glBegin(GL_LINES);
            for (qint64 i = first; i < end; ++i) {
                // The value comes before the vertex, because a vertex takes the attributes current
                // when it is emitted.
                ListBuilding::SetValue(gl, program, m_values[int(i)]);
                EmitVertex(m_positions[int(i)]);
            }
            gl.glEnd();
        }
    });
}
