// LIBS: vorna_view
// The 3D view's per-frame work without a driver: the passes over 1,000
// drawables under two copies each (half of them outside the window, the
// matrices unchanged from frame to frame so every upload is a cache hit),
// and the preparation of 64 drawables that can prepare in parallel on 1 and
// on 8 threads of the view's pool.

#include "../tests/view/viewdoubles.h"

#include "core/services/preferences.h"
#include "view/drawablepreparer.h"
#include "view/recordinggl.h"
#include "view/scenepainter.h"
#include "view/shaderprogram.h"
#include "view/viewcamera.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The calls of a frame, answered without recording them.
class CSilentGL : public CRecordingGLFunctions
{
public:
    void glEnable(GLenum) override {}
    void glDisable(GLenum) override {}
    void glLineWidth(GLfloat) override {}
    void glActiveTexture(GLenum) override {}
    void glBindTexture(GLenum, GLuint) override {}
    void glUseProgram(GLuint) override {}
    void glUniform1f(GLint, GLfloat) override {}
    void glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) override {}
    void glUniformMatrix3fv(GLint, GLsizei, GLboolean, const GLfloat *) override { ++m_uploads; }
    void glUniformMatrix4fv(GLint, GLsizei, GLboolean, const GLfloat *) override { ++m_uploads; }

    qint64 m_uploads = 0;
};

class CBoundProgram : public CSurfaceShaderProgram
{
public:
    explicit CBoundProgram(IGLFunctions &gl)
    {
        SetGLFunctions(&gl);
        ResolveUniformLocations();
    }
    bool Bind() override { return true; }
};

// Counts its draws.
class CCountedDrawable : public CLoggedDrawable
{
public:
    using CLoggedDrawable::CLoggedDrawable;
    void Draw(bool) override { ++s_draws; }
    static qint64 s_draws;
};
qint64 CCountedDrawable::s_draws = 0;

void ScenePasses(benchmark::State &state)
{
    constexpr qint64 kViewer = 3;
    constexpr int kDrawables = 1000;
    CSilentGL gl;
    CBoundProgram program(gl);
    CViewScene scene(kViewer);
    QMatrix4x4 shifted;
    shifted.translate(0.5f, 0.0f, 0.0f);
    const qint64 simulation = scene.AddSimulation(TransformList{QMatrix4x4(), shifted});
    std::vector<std::unique_ptr<CCountedDrawable>> drawables;
    for (int i = 0; i < kDrawables; ++i) {
        drawables.push_back(std::make_unique<CCountedDrawable>(QString(), kViewer, simulation, nullptr, nullptr));
        CCountedDrawable &drawable = *drawables.back();
        // Display types in turn; every other box beyond the window.
        drawable.m_displayType = i % 7;
        const double x = (i % 2 == 0) ? double(i % 3) - 1.0 : 100.0 + i;
        drawable.SetBounds(DVector3D(x, 0.0, 0.0), DVector3D(x + 0.1, 0.1, 0.1));
        drawable.m_selected = i % 50 == 0;
    }
    const CViewCamera camera;
    CScenePainter painter(gl);
    CCountedDrawable::s_draws = 0;
    for (auto _ : state)
        painter.DrawProgramPasses(kViewer, ShaderProgram_Surface, camera, nullptr);
    state.SetItemsProcessed(state.iterations() * kDrawables);
    state.counters["draws/frame"] = double(CCountedDrawable::s_draws) / double(state.iterations());
    state.counters["uploads/frame"] = double(gl.m_uploads) / double(state.iterations());
}
BENCHMARK(ScenePasses)->Unit(benchmark::kMicrosecond);

// About a millisecond of arithmetic in its preparation, whichever road it
// takes.
class CBusyDrawable : public CPlainDrawable
{
public:
    CBusyDrawable() : CPlainDrawable(0, 0, 0) {}
    bool CanPrepareInParallel() const override { return true; }
    void Prepare() override { Work(); }
    void PrepareInParallel() override { Work(); }

    double m_result = 0.0;

private:
    void Work()
    {
        double sum = 0.0;
        for (int i = 1; i < 400000; ++i)
            sum += std::sqrt(double(i)) * std::sin(double(i) * 1e-3);
        m_result = sum;
    }
};

void Preparation(benchmark::State &state)
{
    constexpr int kDrawables = 64;
    CPreferences &preferences = *CPreferences::Instance();
    preferences.SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), true, false);
    preferences.SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), state.range(0), 0);
    std::vector<std::unique_ptr<CBusyDrawable>> owned;
    DrawableList drawables;
    for (int i = 0; i < kDrawables; ++i) {
        owned.push_back(std::make_unique<CBusyDrawable>());
        drawables << owned.back().get();
    }
    CDrawablePreparer preparer;
    for (auto _ : state) {
        preparer.PrepareDrawableArrays(drawables);
        benchmark::DoNotOptimize(owned.front()->m_result);
    }
    state.SetItemsProcessed(state.iterations() * kDrawables);
}
BENCHMARK(Preparation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    // The preparation runs in parallel only on the application's thread.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
