// The multi-line drawable's measures and its animation frame: streaks,
// dots and spheres placed by the animation clock and drawn afresh in every
// frame, in immediate mode.

#include "drawables/linedrawables.h"

#include "drawables/drawableuniforms.h"
#include "drawables/listbuilding.h"
#include "drawables/sphereglyphs.h"
#include "drawables/streamlineanimation.h"
#include "drawables/tubedrawing.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

#include <cmath>
#include <limits>

namespace
{
// Lengths below this count as zero, which keeps degenerate lines and slivers of streaks from being
// drawn.
constexpr double kTiny = 1e-30;
constexpr double kSphereRadius = 0.015;
constexpr double kRowSphereFactor = 0.75;
constexpr float kLit = 2.0f;
constexpr float kUnlit = 0.0f;
constexpr float kDotSize = 6.0f;

// The positions of a line's points, as the animation's arithmetic reads them.
struct SLinePositions
{
    // Borrowed from the line, so it is valid only while the line's vector stays unchanged.
    const SLinePoint *points;
    const DVector3D &operator[](int i) const { return points[i].first; }
};

// Reused by every frame on the GUI thread, so that a frame allocates
// nothing once they have grown.
struct SAnimationScratch
{
    QVector<DVector3D> streakPoints;
    QVector<float> streakValues;
    QVector<DVector3D> markers;
    QVector<float> markerValues;
    QVector<DVector3D> spheres;
    QVector<float> sphereValues;
};

// One instance serves all multi-line drawables. Contents left by one draw are still there in the
// next, so each user must clear or refill an array before reading it.
SAnimationScratch &Scratch()
{
    static SAnimationScratch scratch;
    return scratch;
}
} // namespace

// Stores for each point the distance travelled along its line: points at x = 0, 3 and 7 give 0, 3
// and 7. The same pass finds the longest line and the diagonal of the box around all points.
void CMultiLineDrawable::ComputeArcLengths()
{
    m_arcLengths.resize(m_lines.size());
    m_maxLineLength = 0.0;
    const double inf = std::numeric_limits<double>::infinity();
    // The box starts inside out, so the first point replaces both corners. If no point is seen it
    // stays infinite, which is why the diagonal then falls back to 0.0.
    DVector3D min(inf, inf, inf);
    DVector3D max(-inf, -inf, -inf);
    bool seen = false;
    for (int l = 0; l < m_lines.size(); ++l) {
        const QVector<SLinePoint> &line = m_lines[l];
        QVector<double> &arc = m_arcLengths[l];
        const int n = line.size();
        arc.fill(0.0, n);
        for (int i = 0; i < n; ++i) {
            const DVector3D &p = line[i].first;
            min = DVector3D(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
            max = DVector3D(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
            seen = true;
            if (i > 0)
                arc[i] = arc[i - 1] + (p - line[i - 1].first).Length();
        }
        // The test also keeps arc[n - 1] from being read on an empty line.
        if (n >= 2)
            m_maxLineLength = std::max(m_maxLineLength, arc[n - 1]);
    }
    m_diagonal = seen ? (max - min).Length() : 0.0;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    m_tubeDivisor = StreamlineAnimation::TubeDivisor(simulation ? simulation->GetModuleId() : -1);
}

void CMultiLineDrawable::DrawAnimation()
{
    using namespace StreamlineAnimation;
    const int style = m_animationStyle;
    if (style < AnimationStyle_Streaks || style > AnimationStyle_SphereRows)
        return;
    CSurfaceShaderProgram *program = DrawableUniforms::FindProgram(*this);
    // Fetched only with a program, so the one null test below covers both.
    IGLFunctions *gl = program ? GLFunctions() : nullptr;
    if (!gl)
        return;
    const bool coloured = IsScalarColored() && !m_values.isEmpty();
    program->SetConstColor(GetWireframeColor());
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    // The lengths are made on the first animated frame and reused while the number of lines stays
    // the same.
    if (m_arcLengths.size() != m_lines.size())
        ComputeArcLengths();
    if (m_maxLineLength < kTiny)
        return;

    // One clock, derived from the longest line, serves all lines, so spacing and offset are the
    // same on short and long ones.
    const SClock clock = MakeClock(m_maxLineLength, m_streakCount, m_streakGapPercent, m_animationSpeed,
                                   m_animationStep, m_downstream);
    // Sized against the projection, the spheres keep their size on the
    // screen under zoom.
    const double p00 = std::abs(double(program->GetProjectionMatrix()(0, 0)));
    // With a projection scale of 2 and a sphere scale of 1 the radius is 0.0075, which projects
    // back to 0.015. A scale near zero is replaced by 1 to avoid dividing by it.
    const double sphereRadius = kSphereRadius * m_sphereScale * (p00 <= 1e-12 ? 1.0 : 1.0 / p00);
    const double tubeRadius = TubeRadius(m_animated ? 0.6 : 1.0);
    const int tubeSides = m_animated ? 6 : 12;
    const float thickness = float(GetLineThickness());

    SAnimationScratch &scratch = Scratch();
    // Spheres gather over all lines and are cleared once per frame, while the markers are cleared
    // for each line.
    scratch.spheres.clear();
    scratch.sphereValues.clear();
    int first = 0;
    for (int l = 0; l < m_lines.size(); ++l) {
        const QVector<SLinePoint> &line = m_lines[l];
        const int n = line.size();
        // Values lie end to end in line order, so this is the index of the line's first value. The
        // count advances before any line is skipped: lines of 4, 1 and 3 points start at 0, 4 and
        // 5.
        const int lineFirst = first;
        first += n;
        const double *arc = m_arcLengths[l].constData();
        // The point count is tested first, since an empty line has no last arc length.
        if (n < 2 || arc[n - 1] < kTiny)
            continue;
        const double length = arc[n - 1];
        const SLinePositions points{line.constData()};
        // Values that do not cover the line (lines changed, values not yet
        // rebuilt) are not read.
        const float *values =
            coloured && lineFirst + n <= m_values.size() ? m_values.constData() + lineFirst : nullptr;
        const qint64 limit = StreakLimit(length, clock.spacing);

        if (style == AnimationStyle_Spheres) {
            // The fraction is the same for all lines and is scaled by each line's own length, so
            // long and short lines show their sphere at the same relative place.
            const SLocation where = Locate(arc, n, SphereFraction(m_animationStep, clock.period, m_downstream) * length);
            scratch.spheres.append(PointAt(points, where));
            // The 0.0 filler keeps values and spheres equal in number.
            scratch.sphereValues.append(values ? StreamlineAnimation::ValueAt(values, where) : 0.0f);
            continue;
        }
        if (style == AnimationStyle_Streaks) {
            if (m_drawTubes) {
                program->SetEnableLight(kLit);
            } else {
                program->SetEnableLight(kUnlit);
                gl->glLineWidth(thickness);
            }
            // Starts at -1 because the offset can push the streak before the first one into the
            // line. With spacing 10, offset 7 and streak length 5, streak -1 runs from -3 to 2 and
            // is clipped to 0 to 2.
            for (qint64 i = -1; i < limit; ++i) {
                double s0 = double(i) * clock.spacing + clock.offset;
                double s1 = s0 + clock.streakLength;
                if (s1 <= 0.0 || s0 >= length)
                    continue;
                s0 = std::max(s0, 0.0);
                s1 = std::min(s1, length);
                if (s1 - s0 < kTiny)
                    continue;
                CutStreak(points, values, arc, n, s0, s1, scratch.streakPoints, scratch.streakValues);
                // Taken after CutStreak, since filling the vector may move its storage.
                const float *streakValues = values ? scratch.streakValues.constData() : nullptr;
                if (m_drawTubes) {
                    DrawTube(*gl, program, scratch.streakPoints.constData(), streakValues,
                             scratch.streakPoints.size(), tubeRadius, tubeSides);
                    continue;
                }
                gl->glBegin(GL_LINE_STRIP);
                for (int k = 0; k < scratch.streakPoints.size(); ++k) {
                    // The value must precede the vertex, which picks up the attributes current at
                    // that moment.
                    if (streakValues)
                        ListBuilding::SetValue(*gl, *program, streakValues[k]);
                    EmitVertex(scratch.streakPoints[k]);
                }
                gl->glEnd();
            }
            if (m_drawTubes)
                program->SetEnableLight(kUnlit);
            continue;
        }
        // Markers at the streak centres.
        scratch.markers.clear();
        scratch.markerValues.clear();
        for (qint64 i = -1; i < limit; ++i) {
            // With spacing 10, offset 7 and streak length 5, marker -1 falls at -0.5 and is
            // dropped, and marker 0 sits at 9.5. Unlike streaks, markers are not clipped: a centre
            // is on the line, ends included, or it is left out.
            const double s = double(i) * clock.spacing + clock.offset + clock.streakLength / 2.0;
            if (s < 0.0 || s > length)
                continue;
            const SLocation where = Locate(arc, n, s);
            scratch.markers.append(PointAt(points, where));
            scratch.markerValues.append(values ? StreamlineAnimation::ValueAt(values, where) : 0.0f);
        }
        // Rows are only collected here and drawn in one call after the loop; dots are drawn line
        // by line below.
        if (style == AnimationStyle_SphereRows) {
            scratch.spheres += scratch.markers;
            scratch.sphereValues += scratch.markerValues;
            continue;
        }
        program->SetEnableLight(kUnlit);
        ListBuilding::SetNormal(*gl, DVector3D(0.0, 0.0, 1.0));
        // Set before glBegin, because the point size cannot change inside a begin/end pair. A
        // render scale of 2 gives dots of size 12.
        gl->glPointSize(kDotSize * float(CPreferences::Instance()->GetRenderScale()));
        gl->glBegin(GL_POINTS);
        for (int k = 0; k < scratch.markers.size(); ++k) {
            if (values)
                ListBuilding::SetValue(*gl, *program, scratch.markerValues[k]);
            EmitVertex(scratch.markers[k]);
        }
        gl->glEnd();
    }

    // Streaks and dots never fill this array, so they finish here.
    if (scratch.spheres.isEmpty())
        return;
    program->SetEnableLight(kLit);
    // Without values the spheres take the constant colour, and the draw below gets null instead of
    // the 0.0 fillers.
    if (!coloured)
        program->SetColorMap(false, 0.0, 0.0);
    const bool single = style == AnimationStyle_Spheres;
    CSphereGlyphs::Instance().Draw(*program, scratch.spheres, coloured ? scratch.sphereValues.constData() : nullptr,
                                   single ? sphereRadius : kRowSphereFactor * sphereRadius, single);
}
