#pragma once
// The steps every drawable kind takes to turn its display state into the
// uniforms of its program before drawing: selection, opacity, point size and
// line width, vector glyph sizes, colormap, threshold and hole masks, model
// and normal matrices. Each kind states which steps apply in a profile.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QVector>

#include <functional>

class CDrawable;
class CSurfaceShaderProgram;

// What one kind sets beyond the common steps.
struct SUniformProfile
{
    enum Selection_e
    {
        Selection_AskSimulation, // selected and hovered only where the simulation shows them
        Selection_Plain,         // selected and hovered as the owner says
        Selection_Never          // always drawn as neither
    };
    Selection_e selection = Selection_AskSimulation;
    // False: the opacity stays the drawable's own while selected or hovered.
    bool opaqueWhenSelected = true;
    bool clearOutlineOnly = false;
    bool disableLight = false;
    // u_constColor from the wireframe colour.
    bool wireframeConstColor = false;
    bool pointSize = false;
    bool lineWidth = false;
    bool vectors = false;
    bool colormap = false;
    bool thresholds = false;
    bool holes = false;
    bool identityModel = false;
    // "a_isOutline" held at 0 for kinds that never draw outlines.
    bool plainOutlineFlag = false;
};

// Where a kind's thresholds and hole mask are asked for: every item over
// one index box. Without a scope a kind that needs one stops after the
// colormap, leaving the masks and matrices as the program holds them.
struct SThresholdScope
{
    // An item that could not be found: it has no solution.
    static constexpr qint64 kMissingItem = -2;
    QVector<qint64> itemIds;
    IVector3D first{1, 1, 1};
    IVector3D last{32000, 32000, 32000};
    // VariableLocation_e of the hole variable.
    int holeLocation = 1;
};

namespace DrawableUniforms
{
// The program a drawable draws with; null when none is registered under
// its id or it is not a surface program.
CSurfaceShaderProgram *FindProgram(const CDrawable &drawable);

// Runs the steps of profile for drawable. model is the drawable's own
// model matrix; ownPointSize replaces the preferred point size when above 0.
void Apply(const CDrawable &drawable, const SUniformProfile &profile, const SThresholdScope *scope,
           const QMatrix4x4 &model, double ownPointSize = -1.0);

// The threshold matrix of drawable over scope: column k (1, low, high) for
// threshold k when every item has its solution; column 2 all ones when
// holes are shown and every item has a hole solution.
QMatrix3x3 ThresholdMatrix(const CDrawable &drawable, const SThresholdScope &scope, bool holes);

// Runs passes once more as a preview, drawn with the model matrix
// placement and its normal matrix.
void DrawAsPreview(CSurfaceShaderProgram &program, const QMatrix4x4 &placement, const std::function<void()> &passes);
} // namespace DrawableUniforms
