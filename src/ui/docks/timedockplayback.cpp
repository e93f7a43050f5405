// The time dock's playback: stepping through the range, the playback timer
// and the recording of the range as a movie.
#include "ui/docks/timedock.h"
#include "ui/docks/timedockform.h"

#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/sweep/sweeprecorder.h"
#include "ui/mainwindow/imagesize.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/progressdialog.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
double TimeDockPart(const DVector3D &position, qint64 unit)
{
    return unit == CTimeDock::Unit_Index ? position.x : unit == CTimeDock::Unit_TimeStep ? position.y : position.z;
}

void WarnRecording(const CDataPack *record, const QString &text)
{
    SPromptMessage warning;
    warning.icon = PromptIcon_Warning;
    warning.title = QCoreApplication::translate("CTimeDock", "Recording");
    warning.text = text;
    Prompt::Message(record, warning);
}

// Restores a stopped playback timer when the recording is over.
class CPlaybackPause
{
public:
    // The running state is read before the body stops the timer; read afterwards it would be false
    // and playback would not resume.
    explicit CPlaybackPause(QTimer &timer) : m_timer(timer), m_wasActive(timer.isActive()) { m_timer.stop(); }
    ~CPlaybackPause()
    {
        if (m_wasActive)
            m_timer.start(CTimeDock::kPlaybackIntervalMs);
    }
    CPlaybackPause(const CPlaybackPause &) = delete;
    CPlaybackPause &operator=(const CPlaybackPause &) = delete;

private:
    QTimer &m_timer;
    bool m_wasActive;
};

class CTimeDockWaitCursor
{
public:
    CTimeDockWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CTimeDockWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CTimeDockWaitCursor(const CTimeDockWaitCursor &) = delete;
    CTimeDockWaitCursor &operator=(const CTimeDockWaitCursor &) = delete;
};
} // namespace

// Walks from the pair's current time in steps of delta until the resolved position differs from
// the starting one or the range wraps. One add may not be enough because ResolvePosition snaps
// down without interpolation: at index 3 with a skip of 0.25, 3.25 still resolves to 3. A false
// return also makes SlotTimerUpdate stop the playback.
bool CTimeDock::StepBy(double delta)
{
    const ISimulation *simulation = Simulation();
    CSimulationManager *manager = CSimulationManager::Instance();
    if (delta == 0.0 || !std::isfinite(delta) || !simulation || !manager->IsTimeFollowed(m_viewerId, m_simulationId))
        return false;
    // The range is held as indices, so both ends are converted to the dock's unit before x is
    // compared with them.
    const double low = TimeDockPart(ExactPosition(*simulation, EffectiveStart()), m_unit);
    const double high = TimeDockPart(ExactPosition(*simulation, EffectiveEnd(*simulation)), m_unit);
    if (low == high)
        return false;
    const double time = PairTime();
    const DVector3D current(simulation->GetStepAtTime(time), simulation->GetTimeCodeAtTime(time), time);
    const double from = TimeDockPart(current, m_unit);
    DVector3D position = current;
    double x = from;
    for (;;) {
        const double next = x + delta;
        // A skip too small to change x would never end the walk.
        if (next == x)
            return false;
        x = next;
        double candidate = x;
        bool wrapped = false;
        // Past an end the walk lands on the opposite end itself and the overshoot is dropped: in a
        // range of 1 to 10, 9 plus a skip of 3 gives 1, not 2.
        if (delta > 0.0 && x > high) {
            candidate = low;
            wrapped = true;
        } else if (delta < 0.0 && x < low) {
            candidate = high;
            wrapped = true;
        }
        position = ResolvePosition(candidate, m_unit);
        // A wrap ends the walk even when it leads back to where it began, since x is not reset and
        // would stay outside the range. In a range of 1 to 3 at 1, a skip of 5 wraps to 1, and the
        // check after the loop reports no move.
        if (TimeDockPart(position, m_unit) != from || wrapped)
            break;
        // Without interpolation a small skip would creep up to the next saved
        // time one add at a time: jump to just before it.
        if (delta > 0.0 && !m_form->interpolate->isChecked()) {
            const double nextIndex = position.x + 1.0;
            if (nextIndex > double(simulation->GetTimeStepCount())) {
                x = std::max(x, high);
            } else {
                const double target = TimeDockPart(ExactPosition(*simulation, nextIndex), m_unit);
                // One add fewer than needed is made here, so that the loop's own add arrives. With
                // x at 3.25, a target of 4 and a delta of 0.25, adds is 3, x becomes 3.75 and the
                // next pass resolves 4.
                const double adds = std::ceil((target - x) / delta);
                if (adds > 1.0 && std::isfinite(adds))
                    x += (adds - 1.0) * delta;
            }
        }
    }
    if (TimeDockPart(position, m_unit) == from)
        return false;
    m_refreshing = true;
    WriteColumn(1, position);
    m_form->slider->SetHandleValue(1, TimeDockPart(position, m_unit));
    m_refreshing = false;
    QCoreApplication::processEvents();
    manager->SetSimulationTime(m_viewerId, m_simulationId, position.z);
    return true;
}

void CTimeDock::on_m_pForwardB_clicked()
{
    StepBy(m_skip);
}

void CTimeDock::on_m_pBackB_clicked()
{
    StepBy(-m_skip);
}

void CTimeDock::on_m_pPlayB_clicked()
{
    if (!m_playbackTimer->isActive())
        m_playbackTimer->start(kPlaybackIntervalMs);
}

void CTimeDock::on_m_pPauseB_clicked()
{
    m_playbackTimer->stop();
}

// Playback goes on only while a step succeeds: a hidden dock, no bound pair or a position that did
// not move stops the timer.
void CTimeDock::SlotTimerUpdate()
{
    if (m_viewerId != -1 && m_simulationId != -1 && !isHidden() && StepBy(m_skip))
        return;
    m_playbackTimer->stop();
}

qint64 CTimeDock::RecordingFrameCount(double first, double last, double skip)
{
    // Negated comparisons also refuse a NaN, which fails both tests, along with a zero or negative
    // skip and a reversed range.
    if (!(skip > 0.0) || !(last >= first))
        return -1;
    const double frames = std::floor((last - first) / skip) + 1.0;
    if (!std::isfinite(frames) || frames > double(std::numeric_limits<int>::max()))
        return -1;
    // From 1 to 10 by 4 gives floor(2.25) + 1 = 3 frames, at 1, 5 and 9. From 1 to 3 by 5 gives
    // one, raised to 2, and RecordMovie's clamp to the end puts the second at 3.
    return std::max<qint64>(2, qint64(frames));
}

void CTimeDock::on_m_pRecordB_clicked()
{
    RecordMovie();
}

// Records the range by moving the dock itself: for each frame it sets the current position through
// ApplyCurrent, lets events run and grabs the view. The first frame is grabbed before the encoder
// is opened, because its size fixes the movie's.
void CTimeDock::RecordMovie()
{
    ISimulation *simulation = Simulation();
    std::unique_ptr<IMovieFrameSource> frames = CreateMovieFrameSource();
    if (!frames || !simulation)
        return;
    const DVector3D startPosition = ResolvePosition(EffectiveStart(), Unit_Index);
    const DVector3D endPosition = ResolvePosition(EffectiveEnd(*simulation), Unit_Index);
    // Unit and skip are copied because the dialog and processEvents let other code run, while the
    // frames must keep to the values the count was worked out from.
    const qint64 unit = m_unit;
    const double first = TimeDockPart(startPosition, unit);
    const double last = TimeDockPart(endPosition, unit);
    if (!(first < last))
        return;
    const double skip = m_skip;
    const qint64 frameCount = RecordingFrameCount(first, last, skip);
    if (frameCount < 0) {
        WarnRecording(simulation, tr("The frame skip is too small for this range: the movie would have more "
                                     "than %1 frames.")
                                      .arg(std::numeric_limits<int>::max()));
        return;
    }

    std::unique_ptr<IMovieDialog> dialog = CreateMovieDialog();
    if (!dialog)
        return;
    dialog->SetFormats(MovieNameFilters(), MovieExtensions());
    dialog->SetDisplayedSizes(frames->WindowSize(), frames->ActiveViewSize());
    dialog->SetMovieMode(true);
    if (!dialog->Run())
        return;
    const SMovieSettings settings = dialog->Settings();

    // Ticks would move the moment between the frames.
    const CPlaybackPause pause(*m_playbackTimer);
    ApplyCurrent(ExactText(first), unit);
    QCoreApplication::processEvents();
    const QImage image = frames->GrabFrame(settings);
    if (image.isNull() || image.width() < 2 || image.height() < 2) {
        WarnRecording(simulation, tr("Could not capture the view for recording."));
        return;
    }
    // Clearing the lowest bit rounds down to an even size, 1023 to 1022, as many video encoders
    // require; the check for at least 2 keeps the result above zero.
    const int width = image.width() & ~1;
    const int height = image.height() & ~1;
    const MovieWriterFactory open = CurrentMovieWriterFactory();
    const std::unique_ptr<IMovieWriter> writer =
        open(QFile::encodeName(settings.fileName), int(settings.formatIndex), width, height, settings.playbackSpeed,
             int(qBound<qint64>(0, settings.bitRate, std::numeric_limits<int>::max())));
    if (!writer || !writer->IsOpen()) {
        WarnRecording(simulation, tr("Could not initialize the video encoder for the chosen format."));
        return;
    }
    // The image code's own bound: a buffer it would refuse for the size asked
    // for or the frame is not attempted.
    if (!IsImageSizeValid(width, height) ||
        !IsImageSizeValid(settings.imageSize.width(), settings.imageSize.height())) {
        WarnRecording(simulation, tr("Could not allocate memory for the recording buffer.\nTry a smaller image size."));
        return;
    }
    // Three bytes per pixel, 921600 for 640 by 480; the factors are widened first so that the
    // product is not worked out in int.
    std::vector<uchar> buffer(size_t(width) * size_t(height) * 3u);

    auto progress = std::make_unique<CProgressDialog>(tr("Recording"), tr("Recording movie frames"), frameCount, this);
    progress->Dialog().setWindowModality(Qt::WindowModal);
    progress->Dialog().open();
    qint64 written = 0;
    int result = SweepRecord_Done;
    {
        const CTimeDockWaitCursor cursor;
        QCoreApplication::processEvents();
        PackRgbFrame(image, width, height, buffer.data());
        if (!writer->WriteFrame(buffer.data()))
            result = SweepRecord_FrameFailed;
        else
            written = 1;
        progress->SetStep(1);
        for (qint64 frame = 1; frame < frameCount && result == SweepRecord_Done; ++frame) {
            QCoreApplication::processEvents();
            // Cancelling leaves the loop but still reaches Finish(), so the writer is closed over
            // the frames it already has.
            if (progress->IsCanceled())
                break;
            progress->SetLabelText(tr("Create Frame: %1 / %2").arg(frame + 1).arg(frameCount));
            QCoreApplication::processEvents();
            // Each position is worked out from first and not from the previous one, so rounding
            // errors do not pile up over a long range.
            ApplyCurrent(ExactText(std::min(first + double(frame) * skip, last)), unit);
            QCoreApplication::processEvents();
            const QImage next = frames->GrabFrame(settings);
            // The buffer and the writer are fixed to the first frame's size, so a missing or
            // smaller grab is left out and written ends below frameCount.
            if (next.isNull() || next.width() < width || next.height() < height)
                continue;
            PackRgbFrame(next, width, height, buffer.data());
            if (!writer->WriteFrame(buffer.data())) {
                result = SweepRecord_FrameFailed;
                break;
            }
            ++written;
            progress->SetStep(frame + 1);
        }
        writer->Finish();
        progress->SetStep(frameCount);
        progress->Dialog().close();
    }
    // Placed after the block so that the wait cursor is gone and the progress dialog closed when
    // the result is reported.
    ReportRecordingResult(simulation, result, written, frameCount, settings.fileName);
}
