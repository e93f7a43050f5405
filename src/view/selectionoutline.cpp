/*
 * Marks selected and highlighted surface drawables with an outline in two steps. First they are
 * drawn in flat mask colours into an offscreen framebuffer the size of the viewport; then a quad
 * over the whole viewport lets the silhouette program turn that mask into an outline blended over
 * the scene. The mask is kept between frames and made anew only when the size changes. Draw needs
 * a current GL context and returns true only when the outline was drawn.
 */
#include "view/selectionoutline.h"

#include "core/services/preferences.h"
#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewcamera.h"

#include <QOpenGLFramebufferObject>

namespace
{
// Corners in triangle strip order: bottom left, bottom right, top left, top right. The texture
// coordinates below are (position + 1) / 2 in the same order, so (1, -1) reads the mask at (1, 0).
const GLfloat kQuadPositions[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kQuadTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The drawables of a sweep: 0 selected and not highlighted, 1 highlighted.
DrawableList SweepDrawables(qint64 viewerId, qint64 simulationId, int sweep)
{
    DrawableList kept;
    for (IDrawable *drawable : CDrawableManager::Instance()->GetDrawables(viewerId, simulationId)) {
        if (drawable->GetShaderProgramId() != ShaderProgram_Surface || !drawable->IsVisible())
            continue;
        const bool highlighted = drawable->IsHighlighted(true);
        // A drawable that is both selected and highlighted belongs to sweep 1 only, so the two
        // sweeps do not overlap.
        if (sweep == 0 ? (drawable->IsSelected(true) && !highlighted) : highlighted)
            kept.append(drawable);
    }
    return kept;
}
} // namespace

CSelectionOutline::CSelectionOutline(IGLFunctions &gl) : m_gl(gl) {}

// Defined here, where the framebuffer class is a complete type, which destroying the mask
// requires.
CSelectionOutline::~CSelectionOutline() = default;

// Drops the mask; a later Draw makes a new one, so the object stays usable.
void CSelectionOutline::ReleaseGL()
{
    m_mask.reset();
}

// An invalid QSize (-1 x -1) while there is no mask.
QSize CSelectionOutline::GetMaskSize() const
{
    return m_mask ? m_mask->size() : QSize();
}

bool CSelectionOutline::Draw(qint64 viewerId, const CViewCamera &camera, GLuint colormapTexture)
{
    const CPreferences &preferences = *CPreferences::Instance();
    if (!preferences.GetHighlightSelectOutline())
        return false;
    CShaderManager &shaders = *CShaderManager::Instance();
    auto *surface = qobject_cast<CSurfaceShaderProgram *>(shaders.GetProgram(ShaderProgram_Surface));
    auto *silhouette = qobject_cast<CSilhouetteShaderProgram *>(shaders.GetProgram(ShaderProgram_Silhouette));
    if (!surface || !silhouette)
        return false;
    // Starts at zero so that a query that writes nothing ends in the size check below.
    GLint viewport[4] = {0, 0, 0, 0};
    m_gl.glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width < 1 || height < 1)
        return false;
    // Read before a new mask exists: making one rebinds what the context
    // believes is current.
    GLint previous = 0;
    // The target need not be framebuffer 0, for instance inside a Qt OpenGL widget, so its name is
    // kept to return to it.
    m_gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!m_mask || m_mask->size() != QSize(width, height)) {
        // Frees the old mask before the new one is made, so the two do not take up memory
        // together.
        m_mask.reset();
        m_mask = std::make_unique<QOpenGLFramebufferObject>(QSize(width, height),
                                                            QOpenGLFramebufferObject::NoAttachment);
        // Counts the masks made, not the frames drawn.
        ++m_made;
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    // Puts back the framebuffer and viewport only; blending, depth test and clear colour stay as
    // changed.
    const auto restore = [&]() {
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        m_gl.glViewport(viewport[0], viewport[1], width, height);
    };
    if (!m_mask->isValid() || !m_mask->bind()) {
        restore();
        return false;
    }
    // The mask begins at its own corner, while the caller's viewport may be offset within its
    // target.
    m_gl.glViewport(0, 0, width, height);
    m_gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Pixels left at zero belong to no marked drawable.
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
    m_gl.glDisable(GL_DEPTH_TEST);
    // Mask colours must land unmixed, since they encode the kind of mark.
    m_gl.glDisable(GL_BLEND);
    if (!surface->Bind()) {
        restore();
        return false;
    }
    surface->SetProjectionMatrix(camera.GetProjectionMatrix());
    surface->SetOutlineSelectMode(false);
    surface->SetMaskMode(true);
    m_gl.glActiveTexture(GL_TEXTURE0);
    m_gl.glBindTexture(GL_TEXTURE_1D, colormapTexture);

    const CSimulationManager &simulations = *CSimulationManager::Instance();
    bool drewAny = false;
    // Red for selected, then green for highlighted. With depth test and blending off the later
    // sweep overwrites the earlier, so a pixel covered by both ends up green.
    for (int sweep = 0; sweep < 2; ++sweep) {
        surface->SetMaskColor(sweep == 0 ? QColor(255, 0, 0, 255) : QColor(0, 255, 0, 255));
        for (const qint64 simulationId : simulations.GetSimulationsInViewer(viewerId)) {
            const DrawableList drawables = SweepDrawables(viewerId, simulationId, sweep);
            if (drawables.isEmpty())
                continue;
            for (const QMatrix4x4 &transform : simulations.GetTransforms(viewerId, simulationId)) {
                const QMatrix4x4 eye = camera.GetViewMatrix() * transform;
                surface->SetViewMatrix(eye);
                surface->SetNormalMatrix(eye.normalMatrix());
                for (IDrawable *drawable : drawables) {
                    drawable->Draw(false);
                    drewAny = true;
                }
            }
        }
    }
    // Switched off while the program is still bound. Uniforms outlast the binding, and the scene
    // is drawn with the same program.
    surface->SetMaskMode(false);
    m_gl.glUseProgram(0);
    m_mask->release();
    // Must follow release, which binds the context's default framebuffer and not necessarily the
    // one in use before.
    restore();
    // With nothing marked the mask is empty, so the full-viewport quad is spared.
    if (!drewAny)
        return false;

    m_gl.glDisable(GL_DEPTH_TEST);
    m_gl.glEnable(GL_BLEND);
    m_gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!silhouette->Bind())
        return false;
    m_gl.glActiveTexture(GL_TEXTURE0);
    m_gl.glBindTexture(GL_TEXTURE_2D, m_mask->texture());
    silhouette->SetMaskTexture(0);
    // The step between neighbouring mask pixels in texture coordinates: 1/800 = 0.00125 for a
    // width of 800.
    silhouette->SetTexelSize(1.0f / float(width), 1.0f / float(height));
    // Grows with the render scale: a scale of 2 gives 6.
    silhouette->SetThickness(float(preferences.GetRenderScale() * 3.0));
    silhouette->SetHighlightColor(preferences.GetHighlightColor());
    silhouette->SetSelectColor(preferences.GetSelectColor());
    // Client-side arrays: nothing may be bound as the array buffer.
    m_gl.glBindVertexArray(0);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl.glEnableVertexAttribArray(0);
    m_gl.glEnableVertexAttribArray(1);
    m_gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuadPositions);
    m_gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kQuadTexCoords);
    m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl.glDisableVertexAttribArray(0);
    m_gl.glDisableVertexAttribArray(1);
    // Unbound so that the mask is not still a texture source when the next Draw renders into it.
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_gl.glUseProgram(0);
    return true;
}
