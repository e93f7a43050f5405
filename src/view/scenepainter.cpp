/*
 * Draws a viewer's drawables through a surface shader program, either in full passes or as wire
 * boxes. Both entry points bind the program first, collect the simulations with the eye and normal
 * matrices of their copies, then set these matrices for each copy before drawing.
 * DrawProgramPasses also asks each drawable for its state once up front, and SPassRound decides
 * from that state in which round it is drawn. Both end with no program in use, but other GL state,
 * such as the depth test and line width, is left as last set.
 */
#include "view/scenepainter.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewcamera.h"

#include <QGenericMatrix>
#include <QMatrix4x4>

#include <array>

namespace
{
// One simulation of the viewer with the eye transforms of its copies.
struct SSimulationCopies
{
    // The id by which the drawables of this simulation are looked up.
    qint64 simulationId = -1;
    // The simulation shows its selection; a simulation that no longer
    // resolves is drawn without emphasis.
    bool showsSelection = false;
    // Runs parallel to normals: entry i of both belongs to copy i. A simulation without transforms
    // has no entries and so is not drawn.
    QVector<QMatrix4x4> views;
    QVector<QMatrix3x3> normals;
};

// Works out the matrices once per call, since the passes use them several times. Simulations keep
// the order the manager gives.
QVector<SSimulationCopies> CollectCopies(qint64 viewerId, const QMatrix4x4 &view)
{
    const CSimulationManager &manager = *CSimulationManager::Instance();
    QVector<SSimulationCopies> copies;
    for (const qint64 simulationId : manager.GetSimulationsInViewer(viewerId)) {
        SSimulationCopies simulation;
        simulation.simulationId = simulationId;
        const ISimulation *resolved = manager.GetSimulation(simulationId);
        // The lookup may give null; the simulation is kept all the same and only loses its wider
        // lines.
        simulation.showsSelection = resolved && resolved->IsSelectionShown();
        for (const QMatrix4x4 &transform : manager.GetTransforms(viewerId, simulationId)) {
            // The copy's transform is applied first, then the camera's view, so a point goes from
            // model space straight to eye space. The order of the factors matters.
            const QMatrix4x4 eye = view * transform;
            simulation.views.append(eye);
            // The inverse transpose of the upper 3x3 part, which keeps normals perpendicular to
            // surfaces when a copy is scaled unevenly.
            simulation.normals.append(eye.normalMatrix());
        }
        copies.append(simulation);
    }
    return copies;
}

// Null when the program is missing, is not a surface program or fails to bind. Callers test this
// before they change GL state, so a failure leaves the state of their own calls untouched.
CSurfaceShaderProgram *BindProgram(int programId)
{
    auto *program = qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(programId));
    return program && program->Bind() ? program : nullptr;
}

// What the passes ask of a drawable of the program, asked once a frame.
struct SCandidate
{
    IDrawable *drawable = nullptr;
    bool opaque = true;
    int displayType = 0;
    bool selected = false;
    bool highlighted = false;
};

// The visible drawables of one simulation that use the program.
QVector<SCandidate> CollectCandidates(qint64 viewerId, qint64 simulationId, int programId)
{
    QVector<SCandidate> candidates;
    for (IDrawable *drawable : CDrawableManager::Instance()->GetDrawables(viewerId, simulationId)) {
        if (drawable->GetShaderProgramId() != programId || !drawable->IsVisible())
            continue;
        // Only an alpha of exactly 1 counts as opaque; 0.99 already goes to the translucent round.
        candidates.append({drawable, drawable->GetAlphaValue() == 1.0, drawable->GetDisplayType(),
                           drawable->IsSelected(true), drawable->IsHighlighted(true)});
    }
    return candidates;
}

// Which drawables one round of a pass takes.
struct SPassRound
{
    int pass = 0;
    // Pass 0 only: opaque drawables (alpha exactly 1) or translucent ones.
    bool opaque = true;
    // Pass 0 only: the display type drawn.
    int displayType = 0;
    bool outlineSelect = false;

    // In pass 0 type and opacity must match, so each drawable fits at most one round there.
    // Example without outline mode: a selected, opaque drawable of type 5 is refused in pass 0 and
    // taken in pass 1; one of type 2 is taken in both.
    bool Takes(const SCandidate &candidate) const
    {
        // A drawable that is both selected and highlighted waits for pass 2, so it is drawn on top
        // once and not twice.
        if (pass == 1)
            return candidate.selected && !candidate.highlighted;
        if (pass == 2)
            return candidate.highlighted;
        if (candidate.opaque != opaque || candidate.displayType != displayType)
            return false;
        // Selected lines and points are drawn on top in the later passes
        // instead; faces stay here and get their edges drawn on top.
        const bool faces = displayType == 2 || displayType == 3;
        // With outlineSelect there are no later passes, so selected lines and points have to be
        // drawn here or they would vanish.
        return outlineSelect || faces || !(candidate.selected || candidate.highlighted);
    }
};

// The twelve edges of the box min..max as 24 end points.
std::array<float, 72> BoxEdges(const DVector3D &min, const DVector3D &max)
{
    std::array<float, 72> points{};
    int at = 0;
    for (int corner = 0; corner < 8; ++corner) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Starts an edge only from the end whose bit is clear, so each edge appears once: 8
            // corners x 3 bits / 2 = 12. Corner 5 (max x, max z) has only bit 2 clear and gives
            // the edge 5 to 7. In all 12 edges x 2 ends x 3 floats fill the 72 places exactly.
            if (corner & bit)
                continue;
            for (const int end : {corner, corner | bit}) {
                points[at++] = float((end & 1) ? max.x : min.x);
                points[at++] = float((end & 2) ? max.y : min.y);
                points[at++] = float((end & 4) ? max.z : min.z);
            }
        }
    }
    return points;
}

// Bounds with min above max on some axis mean there is no box. Equal values pass, so a flat or
// point-like box still counts, while a NaN bound fails the comparisons.
bool HasBox(const IDrawable &drawable)
{
    const DVector3D min = drawable.GetBoundsMin();
    const DVector3D max = drawable.GetBoundsMax();
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}
} // namespace

// The scene pass visits only the types listed here, so a drawable whose type is missing from the
// list is not drawn in it.
const QVector<int> &CScenePainter::DisplayTypeOrder()
{
    static const QVector<int> order = {5, 6, 0, 1, 4, 3, 2};
    return order;
}

// The loops nest as pass, opacity, type, simulation, copy, drawable. Opaque drawables of all
// simulations thus come before the first translucent one, which needs their colours behind it for
// blending.
void CScenePainter::DrawProgramPasses(qint64 viewerId, int programId, const CViewCamera &camera,
                                      IDrawable *measuringLine)
{
    CSurfaceShaderProgram *program = BindProgram(programId);
    if (!program)
        return;
    const CPreferences &preferences = *CPreferences::Instance();
    const bool outlineSelect = preferences.GetHighlightSelectOutline();
    program->SetProjectionMatrix(camera.GetProjectionMatrix());
    program->SetOutlineSelectMode(outlineSelect);
    const QVector<SSimulationCopies> simulations = CollectCopies(viewerId, camera.GetViewMatrix());

    m_gl.glActiveTexture(GL_TEXTURE0);
    m_gl.glBindTexture(GL_TEXTURE_1D, m_colormapTexture);
    const double scale = preferences.GetRenderScale();
    // Needed on each call, as the overlay passes and the measuring line of an earlier call leave
    // the depth test off.
    m_gl.glEnable(GL_DEPTH_TEST);
    const SOrthoWindow &window = camera.GetWindow();
    // In outline mode only the scene pass runs; CSelectionOutline, which draws under the same
    // preference, marks the selection.
    const int lastPass = outlineSelect ? 0 : 2;
    // The overlay passes ignore the type, so one round with a dummy value is enough.
    static const QVector<int> kAnyType = {-1};

    // Entry k belongs to simulations.at(k); the drawing loop relies on both lists having the same
    // order and length.
    QVector<QVector<SCandidate>> candidates;
    for (const SSimulationCopies &simulation : simulations)
        candidates.append(CollectCandidates(viewerId, simulation.simulationId, programId));

    SPassRound round;
    round.outlineSelect = outlineSelect;
    for (round.pass = 0; round.pass <= lastPass; ++round.pass) {
        const bool overlay = round.pass > 0;
        // Stays off through pass 2 as well, so highlighted drawables also cover what lies in front
        // of them.
        if (round.pass == 1)
            m_gl.glDisable(GL_DEPTH_TEST);
        // Opacity matters to Takes only in pass 0. The overlay passes stop after the first turn; a
        // second would draw the same drawables again.
        for (const bool opaque : {true, false}) {
            if (!opaque && round.pass > 0)
                break;
            round.opaque = opaque;
            for (const int type : round.pass == 0 ? DisplayTypeOrder() : kAnyType) {
                round.displayType = type;
                for (int k = 0; k < simulations.size(); ++k) {
                    const SSimulationCopies &simulation = simulations.at(k);
                    DrawableList kept;
                    for (const SCandidate &candidate : candidates.at(k)) {
                        if (round.Takes(candidate))
                            kept.append(candidate.drawable);
                    }
                    if (kept.isEmpty())
                        continue;
                    const bool emphasis = overlay && simulation.showsSelection;
                    // With a render scale of 1.5, lines are 1.5 wide in the scene and 3 wide in an
                    // overlay pass, the latter only if the simulation shows its selection.
                    m_gl.glLineWidth(float(scale * (emphasis ? 2.0 : 1.0)));
                    for (int copy = 0; copy < simulation.views.size(); ++copy) {
                        const QMatrix4x4 &eye = simulation.views.at(copy);
                        program->SetViewMatrix(eye);
                        program->SetNormalMatrix(simulation.normals.at(copy));
                        for (IDrawable *drawable : kept) {
                            // Tested for each copy, because the same box can lie inside the window
                            // in one copy and outside in another.
                            if (IsBoxInViewWindow(drawable->GetBoundsMin(), drawable->GetBoundsMax(), eye,
                                                  window.left, window.right, window.bottom, window.top))
                                drawable->Draw(overlay);
                        }
                    }
                }
            }
        }
    }

    if (measuringLine && measuringLine->IsVisible()) {
        m_gl.glDisable(GL_DEPTH_TEST);
        m_gl.glEnable(GL_LINE_STIPPLE);
        // Each bit of the pattern covers 5 pixels and the bits alternate, giving dashes and gaps
        // of 5 pixels each.
        m_gl.glLineStipple(5, 0xAAAA);
        measuringLine->Draw(false);
        // Turned off again so that lines drawn later are solid.
        m_gl.glDisable(GL_LINE_STIPPLE);
    }
    m_gl.glUseProgram(0);
}

// Takes the drawables of all programs, not only those of the surface program, since a box needs
// nothing of their own shading. There is no window test here.
void CScenePainter::DrawBoundingBoxes(qint64 viewerId, const CViewCamera &camera)
{
    CSurfaceShaderProgram *program = BindProgram(ShaderProgram_Surface);
    if (!program)
        return;
    program->SetProjectionMatrix(camera.GetProjectionMatrix());
    program->SetEnableLight(0.0f);
    m_gl.glEnable(GL_DEPTH_TEST);
    m_gl.glLineWidth(1.0f);
    // Client-side arrays: nothing else may be bound for them.
    m_gl.glBindVertexArray(0);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Four floats for each of the 24 end points. They are filled in a lambda because an
    // initializer of {1.0f} would set the first element only.
    static const std::array<float, 24 * 4> kOnes = [] {
        std::array<float, 24 * 4> ones{};
        ones.fill(1.0f);
        return ones;
    }();
    static const std::array<float, 24 * 3> kZeros{};

    for (const SSimulationCopies &simulation : CollectCopies(viewerId, camera.GetViewMatrix())) {
        const DrawableList drawables = CDrawableManager::Instance()->GetDrawables(viewerId, simulation.simulationId);
        for (int copy = 0; copy < simulation.views.size(); ++copy) {
            program->SetViewMatrix(simulation.views.at(copy));
            program->SetNormalMatrix(simulation.normals.at(copy));
            for (IDrawable *drawable : drawables) {
                if (!drawable->IsVisible() || !HasBox(*drawable))
                    continue;
                // Lives in client memory that GL reads during glDrawArrays, so it has to stay
                // alive until that call is done.
                const std::array<float, 72> edges = BoxEdges(drawable->GetBoundsMin(), drawable->GetBoundsMax());
                // Attribute 0 takes the end points; 1 and 2 get the same ones and zeros for every
                // box, so only position and line colour differ between boxes.
                m_gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, edges.data());
                m_gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, kOnes.data());
                m_gl.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, kZeros.data());
                for (const GLuint attribute : {0u, 1u, 2u})
                    m_gl.glEnableVertexAttribArray(attribute);
                program->SetConstColor(drawable->GetWireframeColor());
                m_gl.glDrawArrays(GL_LINES, 0, 24);
                // Disabled before edges goes out of scope, so that no later draw reads through the
                // stale pointer.
                for (const GLuint attribute : {0u, 1u, 2u})
                    m_gl.glDisableVertexAttribArray(attribute);
            }
        }
    }
    m_gl.glUseProgram(0);
}
