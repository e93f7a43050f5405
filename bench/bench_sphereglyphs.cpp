// LIBS: vorna_drawables
// Shaded spheres per frame, as the animated streamline spheres redraw them
// at every tick: 10^3 to 10^6 centres with values, through the display
// lists (up to 4096) and the batched client arrays (above), fine and coarse
// meshes. "gl" draws on the display's GL driver (llvmpipe under Xvfb) and
// waits for the frame; "cpu" runs the same calls into a facade that drops
// them, which leaves the cost of transforming the meshes. Run under
// xvfb-run; the items per second are spheres.

#include "core/services/preferences.h"
#include "drawables/sphereglyphs.h"
#include "view/contextglfunctions.h"
#include "view/recordinggl.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/surfaceformat.h"
#include "view/viewstartup.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A cloud of centres in the view's cube, with a value each.
struct SCloud
{
    explicit SCloud(int count)
    {
        centres.reserve(count);
        values.reserve(count);
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24) * 1.8 - 0.9;
        };
        for (int i = 0; i < count; ++i) {
            centres << DVector3D(next(), next(), next());
            values << float(i % 100);
        }
    }
    QVector<DVector3D> centres;
    QVector<float> values;
};

// A context current on an off-screen surface, with the view's programs;
// main makes the one the benchmarks use, so that it goes before the
// application does.
class CBenchContext
{
public:
    CBenchContext()
    {
        s_instance = this;
        m_context.setFormat(ViewSurfaceFormat());
        m_surface.setFormat(m_context.format());
        m_surface.create();
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            return;
        m_frameBuffer = std::make_unique<QOpenGLFramebufferObject>(QSize(512, 512), QOpenGLFramebufferObject::Depth);
        m_frameBuffer->bind();
        m_context.functions()->glViewport(0, 0, 512, 512);
        if (!m_gl.Initialize())
            return;
        CShaderManager::Instance()->CreatePrograms();
        GLuint texture = 0;
        if (ViewStartup::Run(m_gl, *CShaderManager::Instance(), *CPreferences::Instance(), &texture) != ViewStartup_Ok)
            return;
        m_program = qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
        m_program->Use();
        m_program->SetProjectionMatrix(QMatrix4x4());
        m_program->SetViewMatrix(QMatrix4x4());
        m_program->SetNormalMatrix(QMatrix3x3());
        m_program->SetModelMatrix(QMatrix4x4());
        m_program->SetEnableLight(2.0f);
        m_program->SetAlphaValue(1.0f);
        m_program->SetConstColor(Qt::red);
        m_gl.glEnable(GL_DEPTH_TEST);
    }
    ~CBenchContext()
    {
        m_frameBuffer.reset();
        s_instance = nullptr;
    }

    static CBenchContext *Instance() { return s_instance; }
    CSurfaceShaderProgram *Program() const { return m_program; }
    void Finish() { m_context.functions()->glFinish(); }

private:
    static CBenchContext *s_instance;
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_frameBuffer;
    CContextGLFunctions m_gl;
    CSurfaceShaderProgram *m_program = nullptr;
};
CBenchContext *CBenchContext::s_instance = nullptr;

void SpheresOnGL(benchmark::State &state)
{
    CBenchContext *context = CBenchContext::Instance();
    CSurfaceShaderProgram *program = context ? context->Program() : nullptr;
    if (!program) {
        state.SkipWithError("no GL context with the view's programs");
        return;
    }
    const SCloud cloud(int(state.range(0)));
    const bool fine = state.range(1) != 0;
    // Lists, scratch arrays and the driver's shader variants are made once
    // for the process, not per frame.
    CSphereGlyphs::Instance().Draw(*program, cloud.centres, cloud.values.constData(), 0.01, fine);
    context->Finish();
    for (auto _ : state) {
        CSphereGlyphs::Instance().Draw(*program, cloud.centres, cloud.values.constData(), 0.01, fine);
        context->Finish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Drops every call; answers list names so that the list road is taken.
class CDroppingGL : public CRecordingGLFunctions
{
public:
    void glBindBuffer(GLenum, GLuint) override {}
    void glEnableVertexAttribArray(GLuint) override {}
    void glDisableVertexAttribArray(GLuint) override {}
    void glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void *) override {}
    void glDrawElements(GLenum, GLsizei, GLenum, const void *) override {}
    void glUniformMatrix4fv(GLint, GLsizei, GLboolean, const GLfloat *) override {}
    void glVertexAttrib1f(GLuint, GLfloat) override {}
    void glVertexAttrib3f(GLuint, GLfloat, GLfloat, GLfloat) override {}
    void glVertex3f(GLfloat, GLfloat, GLfloat) override {}
    void glCallList(GLuint) override {}
    void glBegin(GLenum) override {}
    void glEnd() override {}
};

void SpheresOnCpu(benchmark::State &state)
{
    CDroppingGL gl;
    CSurfaceShaderProgram program;
    program.SetGLFunctions(&gl);
    program.ResolveUniformLocations();
    program.SetModelMatrix(QMatrix4x4());
    CSphereGlyphs glyphs;
    const SCloud cloud(int(state.range(0)));
    const bool fine = state.range(1) != 0;
    glyphs.Draw(program, cloud.centres, cloud.values.constData(), 0.01, fine);
    for (auto _ : state) {
        glyphs.Draw(program, cloud.centres, cloud.values.constData(), 0.01, fine);
        gl.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Counts(benchmark::internal::Benchmark *benchmark)
{
    for (int fine : {1, 0}) {
        for (int count : {1000, 4096, 10000, 100000, 1000000})
            benchmark->Args({count, fine});
    }
    benchmark->ArgNames({"spheres", "fine"});
}
} // namespace

BENCHMARK(SpheresOnGL)->Apply(Counts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpheresOnCpu)->Apply(Counts)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    QSurfaceFormat::setDefaultFormat(ViewSurfaceFormat());
    QGuiApplication application(argc, argv);
    CBenchContext context;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
