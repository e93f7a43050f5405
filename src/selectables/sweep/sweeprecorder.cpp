/*
 * Records animated objects as a movie, from the file dialog to the closing message. The entry
 * function pauses the dock's timer, runs the dialog and collects the targets; these are then
 * saved, animated and rewound, and one recording object grabs, encodes and counts the frames.
 * Events are processed between frames, so the user can cancel and targets can vanish, which is why
 * both are checked anew for each further frame. Afterwards the remaining targets, the flag, the
 * timer and the control are put back. Helpers work out cycle lengths, pack pixels and word the
 * outcome.
 */
#include "selectables/sweep/sweeprecorder.h"

#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "video/videowriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace
{

// Free functions have no tr() of their own, so the translation context is named here and must
// match the one in the translation files.
QString Tr(const char *text)
{
    return QCoreApplication::translate("SweepRecorder", text);
}

// The video writer behind the recorder's writer seam.
class CVideoFileWriter : public IMovieWriter
{
public:
    CVideoFileWriter(const QByteArray &fileName, int format, int width, int height, double playbackSpeed,
                     int bitRate)
        : m_writer(fileName.constData(), format, width, height, playbackSpeed, bitRate)
    {
    }
    bool IsOpen() const override { return m_writer.IsFailed() == 0; }
    bool WriteFrame(const uchar *rgb) override { return m_writer.WriteFrame(rgb); }
    bool Finish() override { return m_writer.Finish(); }

private:
    CVideoWriter m_writer;
};


// The wait cursor for as long as it lives.
class CWaitCursor
{
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
    // restore twice.
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};

// One recording, from the first grab to the closing message. Context, services and targets are
// held by reference and must outlive it; the settings are copied.
class CSweepRecording
{
public:
    CSweepRecording(const SSweepRecordContext &context, const SSweepRecordServices &services,
                    const SMovieSettings &settings, SweepTargetList &targets)
        : m_context(context), m_services(services), m_settings(settings), m_targets(targets)
    {
    }

    void Run(qint64 frames);

private:
    // Redraws the view and grabs it.
    QImage Grab();
    // The view's simulation, looked up anew: it may close between frames.
    const CDataPack *Record() const;
    void Report(int result, qint64 written) const;
    int WriteFrames(IMovieWriter &writer, IProgress &progress, const QImage &first, int width, int height,
                    qint64 &written);

    const SSweepRecordContext &m_context;
    const SSweepRecordServices &m_services;
    const SMovieSettings m_settings;
    SweepTargetList &m_targets;
    qint64 m_frames = 0;
};

const CDataPack *CSweepRecording::Record() const
{
    return CSimulationManager::Instance()->GetActiveSimulation(m_context.viewerId);
}

void CSweepRecording::Report(int result, qint64 written) const
{
    ReportRecordingResult(Record(), result, written, m_frames, m_settings.fileName);
}

QImage CSweepRecording::Grab()
{
    CWidgetManager *widgets = CWidgetManager::Instance();
    widgets->UpdateViewer(m_context.viewerId, true, true);
    // Lets pending events, such as a resize, take effect between the two updates, so that the
    // second follows whatever they changed. Handlers run here may also close the simulation or
    // delete a target, so neither may be held by pointer across a grab.
    QCoreApplication::processEvents();
    widgets->UpdateViewer(m_context.viewerId, false, true);
    return m_services.frames->GrabFrame(m_settings);
}

// The first frame is grabbed before the writer is opened, because its size becomes the movie's
// size. Each way out reports exactly once, and the early ones report 0 frames.
void CSweepRecording::Run(qint64 frames)
{
    m_frames = frames;
    const QImage first = Grab();
    if (first.isNull()) {
        Report(SweepRecord_GrabFailed, 0);
        return;
    }
    // Encoders want even sizes.
    const int width = first.width() & ~1;
    // Clearing the lowest bit rounds down: 1081 becomes 1080, and the last row is left out when
    // the frame is packed.
    const int height = first.height() & ~1;
    const MovieWriterFactory open = m_services.openWriter ? m_services.openWriter : OpenVideoFile;
    // The file system's encoding, so that any character of the name survives.
    const std::unique_ptr<IMovieWriter> writer =
        open(QFile::encodeName(m_settings.fileName), int(m_settings.formatIndex), width, height,
             m_settings.playbackSpeed, int(qBound<qint64>(0, m_settings.bitRate, 2147483647)));
    if (!writer || !writer->IsOpen()) {
        Report(SweepRecord_EncoderFailed, 0);
        return;
    }

    const QString title = Tr("Recording");
    const QString label =
        m_context.progressLabel.isEmpty() ? Tr("Recording section animation frames") : m_context.progressLabel;
    std::unique_ptr<IProgress> progress = m_services.makeProgress ? m_services.makeProgress(title, label, m_frames)
                                                                   : Progress::Create(title, label, m_frames);
    qint64 written = 0;
    int result = SweepRecord_Done;
    {
        // Bound to this inner block, so the normal cursor is back before the closing message is
        // shown.
        CWaitCursor cursor;
        QCoreApplication::processEvents();
        result = WriteFrames(*writer, *progress, first, width, height, written);
        // Frames already written stay playable whatever stopped the recording.
        writer->Finish();
        // Fills the display to its end even when the recording stopped early.
        progress->SetStep(m_frames);
    }
    // The progress display is destroyed before the message, so the two are not up together.
    progress.reset();
    Report(result, written);
}

// Encodes the frame already grabbed, then advances, grabs and encodes for each further one.
// written is raised only after the writer has accepted a frame, so it is right at every return.
int CSweepRecording::WriteFrames(IMovieWriter &writer, IProgress &progress, const QImage &first, int width,
                                 int height, qint64 &written)
{
    // Widened before multiplying, so a large frame cannot overflow int. The one buffer serves all
    // frames, as their size is fixed.
    std::vector<uchar> rgb(size_t(width) * size_t(height) * 3);
    PackRgbFrame(first, width, height, rgb.data());
    if (!writer.WriteFrame(rgb.data()))
        return SweepRecord_FrameFailed;
    written = 1;
    progress.SetStep(1);
    const qint64 ticks = m_context.stepCount;
    // Starts at 2 because frame 1 shows the rewound start. A cycle of 200 ticks at one tick per
    // frame thus ends 199 ticks on, and a looping movie does not show the start twice.
    for (qint64 k = 2; k <= m_frames; ++k) {
        progress.SetLabelText(Tr("Create Frame: %1 / %2").arg(k).arg(m_frames));
        QCoreApplication::processEvents();
        if (progress.IsCanceled())
            return SweepRecord_Cancelled;
        // Runs after the events above, which may have deleted a target, and before any is
        // advanced. The recording goes on with those left and stops only when none is.
        m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                       [](const std::unique_ptr<ISweepRecordTarget> &target) {
                                           return !target->IsValid();
                                       }),
                        m_targets.end());
        if (m_targets.empty())
            return SweepRecord_TargetsGone;
        for (const std::unique_ptr<ISweepRecordTarget> &target : m_targets)
            target->Advance(ticks);
        const QImage image = Grab();
        if (image.isNull())
            return SweepRecord_GrabFailed;
        // A larger view is accepted, and its top-left part is used. A smaller one has too few
        // pixels for the packing below, which would read beyond the image.
        if (image.width() < width || image.height() < height)
            return SweepRecord_ViewResized;
        PackRgbFrame(image, width, height, rgb.data());
        if (!writer.WriteFrame(rgb.data()))
            return SweepRecord_FrameFailed;
        written = k;
        progress.SetStep(k);
    }
    return SweepRecord_Done;
}

// Records once the user has chosen the file: frames, then every object back.
void RecordTargets(const SSweepRecordContext &context, const SSweepRecordServices &services,
                   const SMovieSettings &settings, SweepTargetList &targets)
{
    qint64 frames = context.frameCount;
    // Whole cycles override the frame count. Periods of 200 and 100 ticks at one tick per frame
    // give 200 frames; a maxFrames of 150 cuts that to 150, and no limit goes below 2.
    if (context.wholeCycle) {
        QVector<qint64> periods;
        for (const std::unique_ptr<ISweepRecordTarget> &target : targets)
            periods.append(target->GetCyclePeriod());
        frames = std::min(WholeCycleFrameCount(periods, context.stepCount), std::max<qint64>(context.maxFrames, 2));
    }
    for (const std::unique_ptr<ISweepRecordTarget> &target : targets) {
        // Saved first, because SetAnimating changes the state that is to be restored.
        target->SaveAnimationState();
        target->SetAnimating(true);
    }
    if (context.recordingFlag)
        *context.recordingFlag = true;
    // Rewinding comes after the start position was saved and before the first grab, so the movie
    // opens at the beginning of the cycle.
    for (const std::unique_ptr<ISweepRecordTarget> &target : targets)
        target->Rewind();

    // Run handles its failures by reporting them and returning, so the clean-up below follows each
    // of them. Its message comes before the objects are put back.
    CSweepRecording(context, services, settings, targets).Run(frames);

    if (context.recordingFlag)
        *context.recordingFlag = false;
    // The list may have shrunk during the run; targets dropped as invalid have nothing left to
    // restore.
    for (const std::unique_ptr<ISweepRecordTarget> &target : targets)
        target->RestoreAnimationState();
    targets.clear();
}
} // namespace

std::unique_ptr<IMovieWriter> OpenVideoFile(const QByteArray &fileName, int format, int width, int height,
                                            double playbackSpeed, int bitRate)
{
    return std::make_unique<CVideoFileWriter>(fileName, format, width, height, playbackSpeed, bitRate);
}

// Without a frame source it returns before anything is touched. Otherwise a cancelled dialog, an
// empty target list and a finished recording all pass through the same restoring lines at the end.
void RecordSweepMovie(const SSweepRecordContext &context, const SweepTargetCollector &collector,
                      const SSweepRecordServices &services)
{
    if (!services.frames)
        return;
    QTimer *timer = context.animationTimer;
    // Remembered so that a timer that was idle is not started afterwards. While it is stopped, its
    // ticks cannot move objects between two grabs.
    const bool timerWasRunning = timer && timer->isActive();
    if (timerWasRunning)
        timer->stop();
    if (context.recordControl)
        context.recordControl->setEnabled(false);

    {
        // The surrounding block destroys the dialog before the timer runs again and the control is
        // enabled.
        const std::unique_ptr<IMovieDialog> dialog = services.makeDialog ? services.makeDialog() : nullptr;
        if (dialog) {
            dialog->SetFormats(MovieNameFilters(), MovieExtensions());
            dialog->SetDisplayedSizes(services.frames->WindowSize(), services.frames->ActiveViewSize());
            dialog->SetMovieMode(true);
            if (dialog->Run()) {
                // The collector may ask questions of its own, so it is called only once the dialog
                // has been accepted. An empty list ends the attempt without a message from here.
                SweepTargetList targets = collector ? collector() : SweepTargetList();
                if (!targets.empty())
                    RecordTargets(context, services, dialog->Settings(), targets);
            }
        }
    }

    if (context.recordingFlag)
        *context.recordingFlag = false;
    if (timerWasRunning)
        timer->start(context.timerInterval);
    if (context.recordControl)
        context.recordControl->setEnabled(true);
}

// Default for targets that cross their range in 200 / speed ticks; one with another rhythm
// overrides it.
qint64 ISweepRecordTarget::GetCyclePeriod() const
{
    return SweepCyclePeriod(GetSpeed(), IsPingPong());
}

qint64 SweepCyclePeriod(qint64 speed, bool pingPong)
{
    const qint64 s = std::max<qint64>(speed, 1);
    // Divides 200 ticks, or 400 for out and back, by the speed and rounds up. Speed 3 gives 202 /
    // 3 = 67 in loop mode and 402 / 3 = 134 in ping-pong. Speeds below 1 count as 1, which also
    // rules out a division by zero.
    return pingPong ? (s + 399) / s : (s + 199) / s;
}

// First builds the least common multiple of the periods, then reduces it by the step. Without
// periods the multiple stays 1 and the result is 2.
qint64 WholeCycleFrameCount(const QVector<qint64> &periods, qint64 stepCount)
{
    qint64 multiple = 1;
    for (qint64 period : periods) {
        const qint64 p = std::max<qint64>(period, 1);
        const qint64 reduced = multiple / std::gcd(multiple, p);
        // Compares by division, so the product is never formed when it would exceed the cap. For
        // 200 and 67, 200 is far below the cap / 67, and the multiple becomes 13400.
        if (reduced > kMaxMovieFrames / p) {
            multiple = kMaxMovieFrames;
            break;
        }
        multiple = reduced * p;
    }
    // The smallest count whose total ticks are a multiple of the cycle. For 200 ticks, a step of
    // 50 needs 4 frames; a step of 3 shares no factor and needs 200, running through the cycle
    // three times.
    const qint64 frames = multiple / std::gcd(std::max<qint64>(stepCount, 1), multiple);
    return std::max<qint64>(frames, 2);
}

QStringList MovieNameFilters()
{
    // Constructed without a file, just to look up the encoder and container names.
    const CVideoWriter table;
    QStringList filters;
    for (int format = 0; format < CVideoWriter::kFormatCount; ++format)
        filters.append(QStringLiteral("%1 movie (*.%2)")
                           .arg(QString::fromLatin1(table.GetEncoderName(format)).toUpper(),
                                QString::fromLatin1(table.GetContainerName(format))));
    return filters;
}

// Entry i belongs to filter i and to format i. The index chosen in the dialog is handed to the
// writer as its format, so the order must stay the same in all three.
QStringList MovieExtensions()
{
    const CVideoWriter table;
    QStringList extensions;
    for (int format = 0; format < CVideoWriter::kFormatCount; ++format)
        extensions.append(QString::fromLatin1(table.GetContainerName(format)));
    return extensions;
}

// Width and height may be smaller than the image but not larger, as nothing is checked here.
void PackRgbFrame(const QImage &image, int width, int height, uchar *rgb)
{
    // QImage rows are padded to four bytes; the movie's are packed.
    const QImage packed = image.convertToFormat(QImage::Format_RGB888);
    // The movie's row length without padding: 6 pixels take 18 bytes here but 20 in the QImage, so
    // rows are copied one by one.
    const size_t rowBytes = size_t(width) * 3;
    for (int row = 0; row < height; ++row)
        std::copy_n(packed.constScanLine(row), rowBytes, rgb + size_t(row) * rowBytes);
}

// Picks a sentence for the result and adds how many frames reached the file. A finished recording
// gives an empty string, as ReportRecordingResult words that case itself.
QString RecordingResultText(int result, qint64 written, qint64 planned, const QString &fileName)
{
    QString text;
    switch (result) {
    case SweepRecord_Done:
        return QString();
    case SweepRecord_Cancelled:
        text = Tr("Recording was cancelled.");
        break;
    case SweepRecord_GrabFailed:
        text = Tr("The view could not be captured. The 3D view may be hidden, detached or too large for the "
                  "available graphics memory.");
        break;
    case SweepRecord_EncoderFailed:
        // Returns at once, skipping the frame count below, since no frame can have been written
        // without an encoder.
        return Tr("The video encoder could not be initialised for the selected format and frame size.");
    case SweepRecord_FrameFailed:
        text = Tr("A frame could not be encoded. The output file may be unwritable or the disk may be full.");
        break;
    case SweepRecord_ViewResized:
        text = Tr("The 3D view changed size during recording, so later frames no longer matched the movie "
                  "dimensions.");
        break;
    case SweepRecord_TargetsGone:
        text = Tr("The recorded surfaces were removed during recording.");
        break;
    // The result is a plain int, so values outside the enum still get a sentence.
    default:
        text = Tr("Recording stopped unexpectedly.");
        break;
    }
    // The file name is filled in last, so a percent sign and digit within it are not taken for a
    // placeholder.
    if (written >= 1)
        return text + Tr("\n\n%1 of %2 frames were written to:\n%3").arg(written).arg(planned).arg(fileName);
    return text + Tr("\n\nNo frames were written.");
}

void ReportRecordingResult(const CDataPack *record, int result, qint64 written, qint64 planned,
                           const QString &fileName)
{
    SPromptMessage message;
    if (result == SweepRecord_Done) {
        // A finished movie is confirmed as every other export is.
        message.icon = PromptIcon_Information;
        message.title = Tr("Recording Finished");
        message.text = Tr("The movie was saved to:\n%1\n\n%2 frames were written.").arg(fileName).arg(written);
        Prompt::Message(record, message);
        return;
    }
    // Cancelling is the user's own choice, so it is shown as information; the other early ends are
    // warnings.
    const bool cancelled = result == SweepRecord_Cancelled;
    message.icon = cancelled ? PromptIcon_Information : PromptIcon_Warning;
    message.title = cancelled ? Tr("Recording Stopped") : Tr("Recording Failed");
    message.text = RecordingResultText(result, written, planned, fileName);
    Prompt::Message(record, message);
}

bool AskRecordSurfaceOnly(const CDataPack *record)
{
    SPromptMessage question;
    question.icon = PromptIcon_Question;
    question.title = Tr("Record Scope");
    question.text = Tr("No surfaces are currently animating in this view.\n\nRecord this surface only?");
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_Yes;
    // Anything but an explicit Yes counts as no.
    return Prompt::Message(record, question) == PromptButton_Yes;
}

// Buttons keep the defaults of SPromptMessage, and the answer is ignored.
void ShowRecordWarning(const CDataPack *record, const QString &text)
{
    SPromptMessage warning;
    warning.icon = PromptIcon_Warning;
    warning.title = Tr("Record");
    warning.text = text;
    Prompt::Message(record, warning);
}
