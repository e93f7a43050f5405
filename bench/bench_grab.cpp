// LIBS: vorna_ui
// The whole-window grab of a main window of four 3-D panes (2 x 2), each
// showing a square of its own colour over the background gradient, at widths
// 4096, 8192 and 16384: the time, and the peak resident memory of the grab
// next to its goal, the canvas plus the largest pane's picture plus a fifth.
// Needs an X display: xvfb-run -a -s "-screen 0 1280x1024x24" bench_grab.
// bench/compare_grab_vtk.py runs VTK's tiled render of the same layout.

#include "../tests/view/squaredrawable.h"
#include "benchmemory.h"

#include "core/services/preferences.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"
#include "view/surfaceformat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Measures grabbing a real window at sizes far above its own. The entry point sets the OpenGL
// defaults, creates the application and then the window with its scenes, and publishes that window
// through a global pointer for the benchmark to use. Each pass takes a memory baseline, grabs,
// frees the image and reads the peak. The squares need their view's context both when they are
// made and when they go, so setup waits for valid views and teardown runs before the application
// ends.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr int kTimeoutMs = 60000;

// Lets the event loop run until done() or the timeout.
bool WaitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once.
    while (!done()) {
        if (clock.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

COpenGLDrawer *ViewOf(IOglPane *pane)
{
    // Null for a pane of another kind, which Create treats as failure.
    auto *real = dynamic_cast<COglViewerPane *>(pane);
    return real ? real->GetView() : nullptr;
}

// The window with its four panes and their scenes, made once.
class CGrabWindow
{
public:
    // Stops at the first step that fails and returns false; the destructor copes with what was
    // made until then.
    bool Create()
    {
        if (!m_settings.isValid())
            return false;
        InitializeUiResources();
        // Must come before the preferences are applied and the window is made, so that the run
        // works on the temporary folder and not on the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        CPreferences::Instance()->ApplyDisplayPreferences();
        m_window = std::make_unique<CMainWindow>();
        m_window->resize(kWindowWidth, kWindowHeight);
        m_window->ShowRestored();
        // The native window handle is null until the window is created, hence the test before
        // asking whether it is exposed.
        if (!WaitFor([this] { return m_window->windowHandle() && m_window->windowHandle()->isExposed(); }))
            return false;
        // 2 x 2: split the first pane across, then each half down.
        m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
        m_window->SlotViewerSplit(1, Qt::Vertical, ViewSplit_Empty, 0);
        m_window->SlotViewerSplit(2, Qt::Vertical, ViewSplit_Empty, 0);
        // Carries out pending deleteLater calls from the splits before the panes are listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QVector<IOglPane *> panes = m_window->GetOglViewers();
        // The colour table below has four entries, one for each pane.
        if (panes.size() != 4)
            return false;
        const QColor colours[] = {QColor(220, 30, 30), QColor(30, 180, 30), QColor(30, 30, 220),
                                  QColor(220, 200, 30)};
        for (int i = 0; i < panes.size(); ++i) {
            COpenGLDrawer *view = ViewOf(panes.at(i));
            // A view becomes valid only once its OpenGL context exists, which takes some turns of
            // the event loop.
            if (!view || !WaitFor([view] { return view->isValid() && !view->size().isEmpty(); }))
                return false;
            const qint64 viewerId = panes.at(i)->GetViewerId();
            // The scene comes first because the square takes its simulation from it. Entry i of
            // both vectors belongs to pane i, which the destructor relies on.
            m_scenes.push_back(std::make_unique<CViewScene>(viewerId));
            m_squares.push_back(std::make_unique<CSquareDrawable>(
                QStringLiteral("square"), viewerId, m_scenes.back()->AddSimulation(), nullptr,
                QRectF(-0.5, -0.5, 1.0, 1.0), 0.0f, colours[i]));
        }
        m_window->UpdateViewer(-1, true, false);
        return true;
    }

    // Takes things down in reverse: each square with its own view's context current, then the
    // scenes the squares were built on, then the window. The last flush completes deferred
    // deletions while the application still exists.
    ~CGrabWindow()
    {
        if (!m_window)
            return;
        const QVector<IOglPane *> panes = m_window->GetOglViewers();
        // After a failed Create there can be fewer squares than panes.
        for (size_t i = 0; i < m_squares.size() && int(i) < panes.size(); ++i) {
            ViewOf(panes.at(int(i)))->makeCurrent();
            m_squares[i].reset();
        }
        m_scenes.clear();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CMainWindow &Window() { return *m_window; }

    // Bytes of the largest pane's picture at ratio.
    qint64 LargestPictureBytes(double ratio) const
    {
        qint64 largest = 0;
        for (IOglPane *pane : m_window->GetOglViewers()) {
            const QWidget *view = pane->ViewWidget();
            // Each side is rounded by itself, at 4 bytes a pixel: a 512 x 384 view at ratio 4
            // gives 2048 x 1536 * 4 = 12,582,912 bytes, or 12 MB.
            const qint64 bytes = std::lround(view->width() * ratio) * std::lround(view->height() * ratio) * 4;
            largest = std::max(largest, bytes);
        }
        return largest;
    }

private:
    // Declared first and so destroyed last: the folder outlives the window that may use it.
    QTemporaryDir m_settings;
    std::unique_ptr<CMainWindow> m_window;
    std::vector<std::unique_ptr<CViewScene>> m_scenes;
    std::vector<std::unique_ptr<CSquareDrawable>> m_squares;
};

// Benchmark functions receive only their state, so the window reaches them here; set only while
// the benchmarks run.
CGrabWindow *g_window = nullptr;

void BM_GrabWholeWindow(benchmark::State &state)
{
    CMainWindow &window = g_window->Window();
    const qint64 width = state.range(0);
    // Keeps the window's proportions: from 1024 x 768, a width of 4096 gives a height of 3072 and
    // a ratio of 4.
    const qint64 height = std::lround(double(width) * window.height() / window.width());
    const double ratio = double(width) / window.width();
    double peakMb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the timer stopped, so reading the memory figures doesn't count as grab time.
        ResetPeak();
        const qint64 before = StatusKb("VmRSS:");
        state.ResumeTiming();
        QImage image = window.GrabImage(width, height, 0, false, false, false, false);
        if (image.isNull() || image.width() != width) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        // The high-water mark keeps the peak after the image is freed, and the next pass gets a
        // baseline without this image.
        image = QImage();
        // Overwritten in each pass, so the counter shows the last one.
        peakMb = double(StatusKb("VmHWM:") - before) / 1024.0;
        state.ResumeTiming();
    }
    const double canvasMb = double(width * height * 4) / (1024.0 * 1024.0);
    const double paneMb = double(g_window->LargestPictureBytes(ratio)) / (1024.0 * 1024.0);
    // A 4096 x 3072 canvas takes 48 MB; with a 12 MB pane the goal is 60 * 1.2 = 72 MB.
    const double goalMb = (canvasMb + paneMb) * 1.2;
    state.counters["window_width"] = window.width();
    state.counters["window_height"] = window.height();
    state.counters["height"] = double(height);
    state.counters["canvas_mb"] = canvasMb;
    state.counters["pane_mb"] = paneMb;
    state.counters["peak_mb"] = peakMb;
    state.counters["goal_mb"] = goalMb;
    state.counters["peak_to_goal"] = peakMb / goalMb;
}
BENCHMARK(BM_GrabWholeWindow)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    // As the program's entry sets up its views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    // The default format has to be in place before the application object, since shared contexts
    // are set up with it.
    QSurfaceFormat::setDefaultFormat(ViewSurfaceFormat());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared after the application, so its widgets are destroyed first.
    CGrabWindow window;
    if (!window.Create()) {
        fprintf(stderr, "bench_grab: the window with four real views could not be made (an X display?)\n");
        return 1;
    }
    g_window = &window;
    benchmark::RunSpecifiedBenchmarks();
    g_window = nullptr;
    return 0;
}
