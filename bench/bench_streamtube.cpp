// LIBS: vorna_drawables
// Streamline drawing on the CPU, its GL calls dropped by a facade that only
// sums what it is sent:
// - TubeFramesAndRings: the tubes of 100 curved polylines of 600 points
//   (60,000 in all), 12 sides: frames, rings and the triangle stream, as the
//   tube list is compiled. compare_streamtube_vtk.py runs vtkTubeFilter on
//   the same polylines (same formula) next to it. Items are points.
// - StreakFrame: one frame of the streak animation on lines x points,
//   with 50 or 500 streaks along the longest line. Items are the vertices
//   emitted, which is what the frame's time should follow.

#include "drawables/linedrawables.h"
#include "drawables/tubedrawing.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kTubeLines = 100;
constexpr int kTubePoints = 600;
constexpr double kTubeRadius = 0.01;
constexpr int kTubeSides = 12;

// Takes every call the drawing makes and keeps only a sum of the vertices,
// so that nothing of the work can be left out.
class CSummingGL : public CRecordingGLFunctions
{
public:
    void glVertexAttrib1f(GLuint, GLfloat x) override { m_sum += x; }
    void glVertexAttrib3f(GLuint, GLfloat x, GLfloat, GLfloat) override { m_sum += x; }
    void glVertex3f(GLfloat x, GLfloat y, GLfloat z) override
    {
        m_sum += x + y + z;
        ++m_vertices;
    }
    void glBegin(GLenum) override {}
    void glEnd() override {}
    void glLineWidth(GLfloat) override {}
    void glUniform1f(GLint, GLfloat) override {}
    void glUniform3f(GLint, GLfloat, GLfloat, GLfloat) override {}
    void glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) override {}

    double Sum() const { return m_sum; }
    qint64 Vertices() const { return m_vertices; }

private:
    double m_sum = 0.0;
    qint64 m_vertices = 0;
};

// Point i of curved line l: a widening helix, one per line, each turned.
DVector3D CurvePoint(int l, int i)
{
    const double a = 0.02 * i + 0.1 * l;
    const double r = 1.0 + 0.01 * l;
    return DVector3D(0.01 * i, r * std::cos(a), r * std::sin(a));
}

void TubeFramesAndRings(benchmark::State &state)
{
    QVector<QVector<DVector3D>> lines(kTubeLines);
    QVector<QVector<float>> values(kTubeLines);
    for (int l = 0; l < kTubeLines; ++l) {
        for (int i = 0; i < kTubePoints; ++i) {
            lines[l] << CurvePoint(l, i);
            values[l] << float(i);
        }
    }
    CSummingGL gl;
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    for (auto _ : state) {
        for (int l = 0; l < kTubeLines; ++l)
            DrawTube(gl, &program, lines[l].constData(), values[l].constData(), kTubePoints, kTubeRadius,
                     kTubeSides);
    }
    benchmark::DoNotOptimize(gl.Sum());
    state.SetItemsProcessed(state.iterations() * kTubeLines * kTubePoints);
    state.counters["vertices"] = double(gl.Vertices()) / double(state.iterations());
}

void StreakFrame(benchmark::State &state)
{
    const int lineCount = int(state.range(0));
    const int pointCount = int(state.range(1));
    LineList lines;
    for (int l = 0; l < lineCount; ++l) {
        QVector<SLinePoint> line(pointCount);
        for (int i = 0; i < pointCount; ++i)
            line[i] = SLinePoint(CurvePoint(l, i), qMakePair(qint64(0), qint64(i)));
        lines << line;
    }
    CSummingGL gl;
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    program.ResolveUniformLocations();
    CMultiLineDrawable drawable(-1, -1, -1);
    drawable.SetGLFunctions(&gl);
    drawable.SetLines(lines);
    lines.clear();
    drawable.SetStreakCount(state.range(2));
    drawable.SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Streaks);
    qint64 step = 0;
    for (auto _ : state) {
        drawable.SetAnimationStep(step++);
        drawable.DrawAnimation();
    }
    benchmark::DoNotOptimize(gl.Sum());
    state.SetItemsProcessed(gl.Vertices());
}
} // namespace

BENCHMARK(TubeFramesAndRings)->Unit(benchmark::kMillisecond);
BENCHMARK(StreakFrame)
    ->Args({1000, 1000, 50})
    ->Args({1000, 1000, 500})
    ->Args({1000, 10000, 50})
    ->Args({1000, 10000, 500})
    ->ArgNames({"lines", "points", "streaks"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
