/*
 * Turns a drawable's display state into the uniforms and GL settings its surface program draws
 * with. Apply looks the program up and walks the profile's steps in a fixed order: selection and
 * opacity, sizes, vectors, colormap, masks, then matrices. The masks come from ThresholdMatrix,
 * which fills a column only when the items in scope have their solutions. A program keeps its
 * uniforms from one drawable to the next, so several steps write a neutral value when they do not
 * apply. DrawAsPreview swaps in other matrices for one further run of the draw passes.
 */
#include "drawables/drawableuniforms.h"

#include "drawables/drawable.h"
#include "drawables/listbuilding.h"

#include "core/services/memoryitem.h"
#include "core/services/preferences.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <algorithm>

namespace
{
constexpr GLenum kTexture1D = 0x0DE0;
constexpr GLenum kRGB = 0x1907;
constexpr GLenum kUnsignedByte = 0x1401;
// The table given to glTexImage1D must hold this many RGB byte triples, 1024 * 3 = 3072 bytes.
constexpr int kColormapEntries = 1024;

// Whether variableId has a solution on every item of scope; the
// solutions are handed back at once.
bool SolvedEverywhere(const CDrawable &drawable, qint64 variableId, const SThresholdScope &scope)
{
    // -1 stands for no variable chosen, which counts as unsolved.
    if (variableId == -1)
        return false;
    // Kept in a list so that solutions obtained before a failing item are handed back as well.
    QVector<ISolution *> held;
    bool all = true;
    for (const qint64 itemId : scope.itemIds) {
        if (itemId == SThresholdScope::kMissingItem) {
            all = false;
            break;
        }
        ISolution *solution = CSolutionManager::Instance()->GetSolution(
            variableId, drawable.GetSimulationId(), itemId, drawable.GetTimeCode(), scope.first, scope.last);
        held.append(solution);
        if (!solution) {
            all = false;
            break;
        }
    }
    DisposeAll(held);
    return all;
}

QMatrix3x3 ZeroMatrix()
{
    // Qt constructs this matrix as identity. Without the fill, the 1 at (0, 0) would already read
    // as an active first threshold.
    QMatrix3x3 zero;
    zero.fill(0.0f);
    return zero;
}
} // namespace

namespace DrawableUniforms
{
CSurfaceShaderProgram *FindProgram(const CDrawable &drawable)
{
    // The cast gives null both for a missing program and for one of another class, so callers need
    // a single null test.
    return qobject_cast<CSurfaceShaderProgram *>(
        CShaderManager::Instance()->GetProgram(drawable.GetShaderProgramId()));
}

QMatrix3x3 ThresholdMatrix(const CDrawable &drawable, const SThresholdScope &scope, bool holes)
{
    QMatrix3x3 matrix = ZeroMatrix();
    // One threshold at most today; the matrix has room for two.
    if (drawable.IsThresholdEnable() && SolvedEverywhere(drawable, drawable.GetThresholdVariable(), scope)) {
        const QPair<double, double> range = drawable.GetThresholdRange();
        // Row 0 marks the threshold as present, rows 1 and 2 carry its bounds: a range of 2.5 to 7
        // gives column 0 = (1, 2.5, 7). Without a full set of solutions the column stays zero.
        matrix(0, 0) = 1.0f;
        matrix(1, 0) = float(range.first);
        matrix(2, 0) = float(range.second);
    }
    if (holes && drawable.IsShowHoles()) {
        const IVariable *hole =
            CVariableManager::Instance()->FindVariableByLocation(drawable.GetSimulationId(), scope.holeLocation);
        if (hole && SolvedEverywhere(drawable, hole->GetId(), scope)) {
            for (int row = 0; row < 3; ++row)
                matrix(row, 2) = 1.0f;
        }
    }
    return matrix;
}

void Apply(const CDrawable &drawable, const SUniformProfile &profile, const SThresholdScope *scope,
           const QMatrix4x4 &model, double ownPointSize)
{
    CSurfaceShaderProgram *program = FindProgram(drawable);
    if (!program)
        return;
    IGLFunctions *gl = program->GLFunctions();

    // Both flags are sent even when the profile never asks for them, so the previous drawable's
    // selection does not carry over.
    bool selected = false;
    bool hovered = false;
    if (profile.selection != SUniformProfile::Selection_Never) {
        const bool ask = profile.selection == SUniformProfile::Selection_AskSimulation;
        selected = drawable.IsSelected(ask);
        hovered = drawable.IsHighlighted(ask);
    }
    program->SetSelected(selected);
    program->SetHighlighted(hovered);
    if (profile.clearOutlineOnly)
        program->SetHighlightOutlineOnly(false);
    if (profile.disableLight)
        program->SetEnableLight(0.0f);
    if (profile.wireframeConstColor)
        program->SetConstColor(drawable.GetWireframeColor());
    // With opaqueWhenSelected, a drawable of alpha 0.3 is sent as 1.0 while selected or hovered
    // and as 0.3 otherwise.
    const bool emphasised = profile.opaqueWhenSelected && (selected || hovered);
    program->SetAlphaValue(emphasised ? 1.0f : float(drawable.GetAlphaValue()));
    if (gl && profile.plainOutlineFlag)
        ListBuilding::SetOutlineFlag(*gl, 0.0f);

    if (gl && profile.pointSize) {
        const CPreferences *preferences = CPreferences::Instance();
        // The default ownPointSize of -1 falls through to the preference: size 3 at render scale 2
        // gives 6. An own size is used as it stands, without the render scale.
        const double size = ownPointSize > 0.0 ? ownPointSize
                                               : double(preferences->GetPointSize()) * preferences->GetRenderScale();
        gl->glPointSize(float(size));
    }
    if (gl && profile.lineWidth)
        gl->glLineWidth(float(drawable.GetLineThickness()));

    if (profile.vectors) {
        program->SetVecPlane(float(drawable.GetVectorPlane()));
        // The head and body factors differ: a scale of 2 is sent as 0.5 for the head and as 0.002
        // for the body.
        program->SetVecHeadScale(float(drawable.GetVectorHeadScale() * 0.25));
        program->SetVecBodyScale(float(drawable.GetVectorBodyScale() * 0.001));
        program->SetVecSkip(float(drawable.GetVectorSkip()));
    }

    if (profile.colormap) {
        const bool scalar = drawable.IsScalarColored();
        const QPair<double, double> range = drawable.GetEffectiveColormapRange();
        program->SetColorMap(scalar, range.first, range.second);
        // The view's texture is shared by every drawable: each loads its own map.
        if (gl && scalar)
            gl->glTexImage1D(kTexture1D, 0, GLint(kRGB), kColormapEntries, 0, kRGB, kUnsignedByte,
                             drawable.GetColormap().GetTable());
    } else {
        // Switches off the colormap that an earlier drawable may have left on in this program.
        program->SetColorMap(false, 0.0, 0.0);
    }

    if (profile.thresholds) {
        if (!scope)
            return;
        program->SetThresholdMatrix(ThresholdMatrix(drawable, *scope, profile.holes));
    } else {
        // Columns left by an earlier drawable would otherwise go on masking this one.
        ClearThresholdMatrix(program);
    }

    const QMatrix4x4 sent = profile.identityModel ? QMatrix4x4() : model;
    program->SetModelMatrix(sent);
    // Normals must follow the model matrix that was sent, not the one passed in. With identity the
    // program's own normal matrix serves; otherwise it is derived from view times model.
    const QMatrix3x3 normal =
        sent.isIdentity() ? program->GetNormalMatrix() : (program->GetViewMatrix() * sent).normalMatrix();
    program->SetNormalMatrix(normal, false);
}
void DrawAsPreview(CSurfaceShaderProgram &program, const QMatrix4x4 &placement, const std::function<void()> &passes)
{
    program.SetModelMatrix(placement);
    program.SetNormalMatrix(placement.isIdentity() ? program.GetNormalMatrix()
                                                   : (program.GetViewMatrix() * placement).normalMatrix(),
                            false);
    // The flag is raised only around passes, while the placement matrices stay in the program
    // afterwards. Whoever draws next has to set its own.
    program.SetIsPreview(true);
    passes();
    program.SetIsPreview(false);
}
} // namespace DrawableUniforms
