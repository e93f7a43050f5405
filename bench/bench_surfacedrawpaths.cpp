// LIBS: vorna_drawables
// Drawing a shaded structured surface through legacy display lists and
// through vertex buffers on the GL driver at hand (llvmpipe under Xvfb):
// the benchmark sheet (surfacesheet.h) at 1000 x 1000 nodes, 10^6 vertices,
// unless VORNA_SURFACE_BENCH_SIDE says otherwise. Needs a display.
//
// BM_SurfaceSend/lists|buffers: a frame after every stage went stale (the
// list compile or the buffer upload, then the draw), up to glFinish; the
// arrays are rebuilt outside the timing. BM_SurfaceFrame/lists|buffers: a
// frame with nothing stale, up to glFinish.

#include "surfacesheet.h"

#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "view/contextglfunctions.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/surfaceformat.h"
#include "view/viewstartup.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <cstdlib>
#include <memory>

namespace
{
using namespace SurfaceSheet;

qint64 DrawSide()
{
    const char *text = std::getenv("VORNA_SURFACE_BENCH_SIDE");
    const qint64 side = text ? std::atoll(text) : 1000;
    return side >= 2 ? side : 1000;
}

// A context current on an off-screen surface, drawing into a frame buffer,
// with the view's programs built.
struct SGLTarget
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> frameBuffer;
    CContextGLFunctions gl;
    bool ready = false;

    SGLTarget()
    {
        context.setFormat(QSurfaceFormat::defaultFormat());
        if (!context.create())
            return;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            return;
        frameBuffer = std::make_unique<QOpenGLFramebufferObject>(QSize(512, 512), QOpenGLFramebufferObject::Depth);
        if (!frameBuffer->isValid() || !frameBuffer->bind() || !gl.Initialize())
            return;
        context.functions()->glViewport(0, 0, 512, 512);
        CShaderManager::Instance()->CreatePrograms();
        GLuint texture = 0;
        ready = ViewStartup::Run(gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture)
                == ViewStartup_Ok;
    }

    void Finish() { context.functions()->glFinish(); }
};

// Made in main and gone before the application: the context must not
// outlive the display connection.
std::unique_ptr<SGLTarget> g_target;

SGLTarget &Target()
{
    return *g_target;
}

SSheetCase &Case()
{
    static SSheetCase benchCase(DrawSide());
    return benchCase;
}

// The sheet shaded and coloured by its value, the unit square filling the
// view, its program bound as the view binds it.
std::unique_ptr<CSurfaceDrawable> MakeSurface(benchmark::State &state)
{
    SGLTarget &target = Target();
    const SSheetCase &c = Case();
    if (!target.ready || !c.ready) {
        state.SkipWithError("no GL context or no case");
        return nullptr;
    }
    const bool lists = state.range(0) == 1;
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), lists, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    state.SetLabel(lists ? "lists" : "buffers");
    auto surface = std::make_unique<CSurfaceDrawable>(c.simulationId, kViewer, kItem, 2, IVector3D(1, 1, 1),
                                                      IVector3D(1, 1, 1), IVector3D(c.side, c.side, 1));
    surface->SetGLFunctions(&target.gl);
    surface->SetDisplayType(DisplayType_Shaded);
    surface->SetScalarVariableId(c.valueId);
    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(surface->GetShaderProgramId()));
    if (!program) {
        state.SkipWithError("no surface program");
        return nullptr;
    }
    program->Use();
    QMatrix4x4 view;
    view.translate(-1.0f, -1.0f, 0.0f);
    view.scale(2.0f);
    program->SetProjectionMatrix(QMatrix4x4());
    program->SetViewMatrix(view);
    program->SetNormalMatrix(view.normalMatrix());
    surface->Prepare();
    surface->Draw(false);
    target.Finish();
    return surface;
}

void BM_SurfaceSend(benchmark::State &state)
{
    auto surface = MakeSurface(state);
    if (!surface)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        surface->InvalidateAll();
        surface->Prepare();
        state.ResumeTiming();
        surface->Draw(false);
        Target().Finish();
    }
    state.counters["vertices"] = double(surface->GetPositions().size());
}

void BM_SurfaceFrame(benchmark::State &state)
{
    auto surface = MakeSurface(state);
    if (!surface)
        return;
    for (auto _ : state) {
        surface->Draw(false);
        Target().Finish();
    }
    state.counters["vertices"] = double(surface->GetPositions().size());
}
} // namespace

// Argument 1: display lists, 0: buffers.
BENCHMARK(BM_SurfaceSend)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    QSurfaceFormat::setDefaultFormat(ViewSurfaceFormat());
    QGuiApplication app(argc, argv);
    g_target = std::make_unique<SGLTarget>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_target.reset();
    return 0;
}
