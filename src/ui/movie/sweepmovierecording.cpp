/*
 * Supplies the sweep recorder with what it needs from the running program: frames grabbed from the
 * main window, the screenshot dialog as a movie dialog, a progress box and a video writer.
 * RecordSweepMovie bundles these for the recorder's three-argument overload, while the Create
 * functions hand them out singly. The replaceable factories sit in function-local statics that
 * start empty, and their setters affect later calls.
 */
#include "ui/movie/sweepmovierecording.h"

#include "core/debuglog.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/progressdialog.h"

#include <QDialog>

namespace
{
class CMainWindowFrames : public IMovieFrameSource
{
public:
    explicit CMainWindowFrames(CMainWindow &window) : m_window(window) {}

    QSize WindowSize() const override { return m_window.size(); }
    QSize ActiveViewSize() const override
    {
        IOglPane *pane = m_window.GetOglViewer(m_window.GetActivePaneId());
        // Without a 3-D pane the answer is QSize(), which Qt treats as invalid (-1 by -1), not as
        // 0 by 0.
        return pane ? pane->Widget()->size() : QSize();
    }
    QImage GrabFrame(const SMovieSettings &settings) override
    {
        return m_window.GrabImage(settings.imageSize.width(), settings.imageSize.height(), settings.backgroundMode,
                                  settings.drawAxes, settings.drawAnnotations, settings.drawScaling,
                                  settings.activeViewOnly);
    }

private:
    // Not owned: the window must outlive this frame source.
    CMainWindow &m_window;
};

std::unique_ptr<IMovieDialog> MakeScreenshotMovieDialog()
{
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kScreenshotDialogName), nullptr);
    auto *movie = dynamic_cast<IMovieDialog *>(dialog.get());
    // Catches both a missing dialog and one that is no IMovieDialog. Only the second is logged
    // here, since Create has already logged the first.
    if (!movie) {
        if (dialog)
            CDebugLog::Instance()->Log(QStringLiteral("The screenshot dialog offers no movie mode"), 0);
        return nullptr;
    }
    // Ownership moves to the IMovieDialog pointer for the same object; without the release both
    // pointers would delete it.
    dialog.release();
    return std::unique_ptr<IMovieDialog>(movie);
}

MovieFrameSourceFactory &InstalledFrameSourceFactory()
{
    static MovieFrameSourceFactory factory;
    return factory;
}

MovieWriterFactory &SweepMovieWriterFactory()
{
    static MovieWriterFactory factory;
    return factory;
}
} // namespace

void SetSweepMovieWriterFactory(const MovieWriterFactory &factory)
{
    SweepMovieWriterFactory() = factory;
}

void RecordSweepMovie(const SSweepRecordContext &context, const SweepTargetCollector &collector)
{
    auto *window = dynamic_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    if (!window)
        return;
    CMainWindowFrames frames(*window);
    SSweepRecordServices services;
    // A bare pointer to a local: it is valid only until this function returns.
    services.frames = &frames;
    services.makeDialog = MakeScreenshotMovieDialog;
    services.openWriter = SweepMovieWriterFactory();
    QWidget *parent = context.parent;
    services.makeProgress = [parent](const QString &title, const QString &label, qint64 maximum) {
        auto progress = std::make_unique<CProgressDialog>(title, label, maximum, parent);
        // Shown, not run: the recorder keeps the event loop going itself.
        progress->Dialog().setWindowModality(Qt::WindowModal);
        // Shown after the modality is set, because Qt does not apply a modality change to a window
        // that is already visible.
        progress->Dialog().show();
        return std::unique_ptr<IProgress>(std::move(progress));
    };
    RecordSweepMovie(context, collector, services);
}

std::unique_ptr<IMovieDialog> CreateMovieDialog()
{
    return MakeScreenshotMovieDialog();
}

std::unique_ptr<IMovieFrameSource> CreateMovieFrameSource()
{
    // An installed factory decides alone: its result is returned even when null, without falling
    // back to the main window.
    if (InstalledFrameSourceFactory())
        return InstalledFrameSourceFactory()();
    auto *window = dynamic_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    if (!window)
        return nullptr;
    return std::make_unique<CMainWindowFrames>(*window);
}

MovieWriterFactory CurrentMovieWriterFactory()
{
    return SweepMovieWriterFactory() ? SweepMovieWriterFactory() : MovieWriterFactory(OpenVideoFile);
}

void SetMovieFrameSourceFactory(const MovieFrameSourceFactory &factory)
{
    InstalledFrameSourceFactory() = factory;
}
