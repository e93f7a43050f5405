// The phantom drawables' draw pass: nodes, border, wireframe and shaded
// faces of every drawn part, through buffers or display lists, and the same
// again moved by the preview transform.

#include "drawables/phantomdrawable.h"

#include "drawables/drawableuniforms.h"

#include "core/services/preferences.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

namespace
{
// ShadedPass leaves the shade colour and the light on, so every line or node pass calls this
// again, also for the next part after a shaded one.
void UseLineColour(CSurfaceShaderProgram &program, const CDrawable &drawable)
{
    program.SetConstColor(drawable.GetWireframeColor());
    program.SetEnableLight(0.0f);
}

// Shaded faces are drawn unselected at their own opacity; the selection
// look comes back for the passes that follow.
template <typename DrawFaces>
void ShadedPass(CSurfaceShaderProgram &program, const CDrawable &drawable, DrawFaces drawFaces)
{
    const bool selected = drawable.IsSelected(true);
    const bool highlighted = drawable.IsHighlighted(true);
    // Selected or highlighted drawables are opaque outside the shaded pass. With an opacity of 0.3
    // and a selection, faces are drawn at 0.3 and the passes after them at 1.
    const float emphasisedAlpha = selected || highlighted ? 1.0f : float(drawable.GetAlphaValue());
    program.SetSelected(false);
    program.SetHighlighted(false);
    program.SetAlphaValue(float(drawable.GetAlphaValue()));
    program.SetConstColor(drawable.GetShadeColor());
    program.SetEnableLight(1.0f);
    drawFaces();
    program.SetHighlighted(highlighted);
    program.SetSelected(selected);
    program.SetAlphaValue(emphasisedAlpha);
}
} // namespace

// Prepare must have filled the part arrays before this runs, as both paths only pass them on to
// lists or buffers. The preview repeats the same passes under another matrix and needs no geometry
// of its own.
void CPhantomDrawable::Draw(bool lineOnly)
{
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    if (!program)
        return;
    ApplyUniforms();
    if (CPreferences::Instance()->GetUseDisplayLists()) {
        if (!m_geometryUpToDate) {
            ++m_stateVersion;
            // The outline and wireframe builds may return without filling their slots, so the old
            // lists go first; otherwise a stale one could still be called.
            ReleaseLists();
            BuildNodeList();
            BuildOutlineList();
            BuildWireframeList();
            BuildShadedList();
            m_geometryUpToDate = true;
        }
        CallListPasses(*program, lineOnly);
        if (IsPreviewVisible())
            DrawPreview(*program, [&] { CallListPasses(*program, lineOnly); });
        return;
    }
    for (CSurfaceRawModel &model : m_models) {
        // A model without its vertex array holds no GL objects yet: make it
        // anew on the functions this drawable draws with.
        if (model.NeedsCreate()) {
            // The new model has a vertex array but no geometry. That arrives through UploadParts
            // below, which runs only while the geometry is marked stale; Prepare passes
            // IsModelMissing to FollowTime for this case.
            model = CSurfaceRawModel(GLFunctions());
            model.CreateVertexArray();
        }
    }
    // UploadParts sets the up-to-date flag itself, unlike the list builders, after which Draw sets
    // it.
    if (!m_geometryUpToDate) {
        ++m_stateVersion;
        UploadParts();
    }
    DrawBufferPasses(*program, lineOnly);
    if (IsPreviewVisible())
        DrawPreview(*program, [&] { DrawBufferPasses(*program, lineOnly); });
}

void CPhantomDrawable::DrawBufferPasses(CSurfaceShaderProgram &program, bool lineOnly)
{
    const bool outlines = IsDrawOutlines();
    for (int part = 0; part < m_partCount; ++part) {
        CSurfaceRawModel &model = m_models[std::size_t(part)];
        if (!HasPart(part) || !model.HasGeometry())
            continue;
        const SPhantomPart &arrays = m_parts[part];
        model.Bind();
        if (IsDrawNodes() || IsNodeVisible()) {
            UseLineColour(program, *this);
            // The numbers follow the order of indexSets in UploadParts: 0 is the wireframe, 2 the
            // outline. With outlines on, BuildPartArrays computes border positions only, so nodes
            // must come from set 2 to keep uncomputed inner points off the screen.
            const int set = outlines ? 2 : 0;
            if (model.GetIndexCount(set) > 0)
                model.DrawPoints(set);
        }
        if (outlines) {
            UseLineColour(program, *this);
            if (!arrays.outlineIndices.isEmpty())
                model.DrawLineStrips();
        }
        // In a line-only draw the wireframe replaces the shaded faces, even if the wireframe
        // itself is not switched on.
        if ((lineOnly && IsDrawShaded()) || IsDrawWireframe()) {
            UseLineColour(program, *this);
            if (!arrays.wireframeIndices.isEmpty())
                model.DrawElements(GL_LINE_STRIP);
        }
        if (IsDrawShaded() && !lineOnly) {
            ShadedPass(program, *this, [&] {
                if (!arrays.triangleIndices.isEmpty())
                    model.DrawTriangles();
            });
        }
        model.Release();
    }
}

void CPhantomDrawable::CallListPasses(CSurfaceShaderProgram &program, bool lineOnly)
{
    if (IsDrawNodes() || IsNodeVisible()) {
        UseLineColour(program, *this);
        CallList(DisplayList_Nodes);
    }
    if ((lineOnly && IsDrawShaded()) || IsDrawWireframe() || IsDrawOutlines()) {
        UseLineColour(program, *this);
        // One list is called here, and the outline wins over the wireframe when both apply.
        // DrawBufferPasses tests the two separately.
        CallList(IsDrawOutlines() ? DisplayList_Outline : DisplayList_Wireframe);
    }
    if (IsDrawShaded() && !lineOnly)
        ShadedPass(program, *this, [&] { CallList(DisplayList_Shaded); });
}

// The passes come in as a callable, so buffers and lists share this code. For an item moved 5
// along x and a preview turning 90 degrees about z, the item's origin lands at (0, 5, 0); the
// reverse order would leave it at (5, 0, 0).
void CPhantomDrawable::DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &passes)
{
    // The item's placement first, then the preview's.
    STransform placement = GetItemTransform();
    placement.PreMultiply(GetPreviewTransform());
    DrawableUniforms::DrawAsPreview(program, placement.qMatrix, passes);
}
