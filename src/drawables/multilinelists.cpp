// The display lists of the multi-line drawable: its nodes, and its lines as
// smooth lines or as tubes.

#include "drawables/linedrawables.h"

#include "drawables/listbuilding.h"
#include "drawables/tubedrawing.h"

#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kTubeSides = 12;
constexpr double kMinimumTubeRadius = 0.000001;
// The groups that glPushAttrib saves in BuildLineList: enable covers smoothing and blending,
// colour buffer the blend function, hint the smoothing hint, line the width. Further state set
// there needs its group added here, or the change outlives the list.
constexpr GLbitfield kLineAttributeBits = 0x00002000 /* enable */ | 0x00004000 /* colour buffer */
                                          | 0x00008000 /* hint */ | 0x00000004 /* line */;
constexpr GLenum kLineSmooth = 0x0B20;
constexpr GLenum kLineSmoothHint = 0x0C52;
constexpr GLenum kNicest = 0x1102;
} // namespace

// Callers test only the returned pointer and then dereference program, so the result has to be
// null whenever the program is. That is why a missing program hands null functions to OpenList.
IGLFunctions *CMultiLineDrawable::OpenLineList(int slot, CShaderProgram *&program)
{
    program = CShaderManager::Instance()->GetProgram(GetShaderProgramId());
    return ListBuilding::OpenList(program ? GLFunctions() : nullptr, program,
                                  [this, slot](quint32 list) { SetDisplayList(slot, list); });
}

// The index counts points across all lines, not within one. With 3 values and two lines of 2
// points, the last point has index 3 and gets NaN, so a short value array is not read past its
// end.
float CMultiLineDrawable::ValueAt(int index) const
{
    return index < m_values.size() ? m_values[index] : std::numeric_limits<float>::quiet_NaN();
}

// A thickness of zero or less counts as 2. Thickness 3, diagonal 100, factor 1 and divisor 1000
// give 0.3; a diagonal of 0 gives the minimum, so the tube does not collapse to zero radius.
double CMultiLineDrawable::TubeRadius(double factor) const
{
    const double thickness = GetLineThickness() > 0.0 ? GetLineThickness() : 2.0;
    return std::max(thickness * m_diagonal * factor / m_tubeDivisor, kMinimumTubeRadius);
}

void CMultiLineDrawable::BuildNodeList()
{
    CShaderProgram *program = nullptr;
    IGLFunctions *gl = OpenLineList(DisplayList_Nodes, program);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    ListBuilding::SetNormal(*gl, DVector3D(0.0, 0.0, 1.0));
    // Position in m_values of the current line's first point. After lines of 3 and 2 points it
    // stands at 3 and then 5, matching the one flat value array.
    int running = 0;
    for (const QVector<SLinePoint> &line : m_lines) {
        const int first = running;
        ListBuilding::EmitBatches(*gl, GL_POINTS, line.size(), [&](qint64 i) {
            ListBuilding::SetValue(*gl, *program, ValueAt(first + int(i)));
            ListBuilding::EmitPosition(*gl, line[int(i)].first);
        });
        running += line.size();
    }
    gl->glEndList();
}

void CMultiLineDrawable::BuildLineList()
{
    CShaderProgram *program = nullptr;
    IGLFunctions *gl = OpenLineList(DisplayList_Wireframe, program);
    if (!gl)
        return;
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    int running = 0;
    if (m_drawTubes) {
        if (m_arcLengths.size() != m_lines.size())
            ComputeArcLengths();
        const double radius = TubeRadius(1.0);
        // DrawTube takes positions and values as two parallel arrays, while a line holds pairs, so
        // each line is unpacked here. Both vectors are reused from line to line.
        QVector<DVector3D> points;
        QVector<float> values;
        for (const QVector<SLinePoint> &line : m_lines) {
            if (line.size() >= 2) {
                points.resize(line.size());
                values.resize(line.size());
                for (int i = 0; i < line.size(); ++i) {
                    points[i] = line[i].first;
                    values[i] = ValueAt(running + i);
                }
                DrawTube(*gl, program, points.constData(), values.constData(), line.size(), radius, kTubeSides);
            }
            // Advances for lines too short for a tube as well; otherwise every later line would
            // take its values from the wrong place.
            running += line.size();
        }
    } else {
        ListBuilding::SetNormal(*gl, DVector3D(0.0, 0.0, 1.0));
        // Push, state changes and pop are all compiled into the list, so each call switches
        // smoothing on and then gives the caller its own state back.
        gl->glPushAttrib(kLineAttributeBits);
        gl->glEnable(kLineSmooth);
        gl->glHint(kLineSmoothHint, kNicest);
        gl->glEnable(GL_BLEND);
        // Line smoothing writes edge coverage into alpha, which shows as soft edges only when
        // blended.
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl->glLineWidth(float(GetLineThickness()));
        for (const QVector<SLinePoint> &line : m_lines) {
            const int first = running;
            ListBuilding::EmitBatches(*gl, GL_LINE_STRIP, line.size(), [&](qint64 i) {
                ListBuilding::SetValue(*gl, *program, ValueAt(first + int(i)));
                ListBuilding::EmitPosition(*gl, line[int(i)].first);
            });
            running += line.size();
        }
        gl->glPopAttrib();
    }
    gl->glEndList();
}
