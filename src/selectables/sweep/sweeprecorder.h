#pragma once
// Records the sweep of one or more sections or index surfaces of a 3D view as
// a video: the objects are moved tick by tick, the view redrawn and grabbed
// after each step, and the frames encoded. Every way a recording can end
// puts the objects and the dock back as they were and says once what
// happened. The dialog, the grab, the encoder and the progress display come
// in through SSweepRecordServices, so tests can script them.

#include "core/services/progress.h"
#include "frame/moviecapture.h"
#include "selectables/sweep/sweeptargets.h"

#include <QByteArray>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class CDataPack;
class QTimer;
class QWidget;

// What the dock that starts a recording hands over.
struct SSweepRecordContext
{
    // Parent of the progress display.
    QWidget *parent = nullptr;
    // Stopped during the recording when it runs, restarted at 33 ms after.
    QTimer *animationTimer = nullptr;
    // True while frames are being recorded.
    bool *recordingFlag = nullptr;
    // Disabled during the recording.
    QWidget *recordControl = nullptr;
    // The 3D view redrawn before each grab.
    qint64 viewerId = -1;
    // Ticks per frame.
    qint64 stepCount = 1;
    // Frames when wholeCycle is off.
    qint64 frameCount = 1;
    // Derive the number of frames from the targets' cycles.
    bool wholeCycle = false;
    // Read by the dock's collector only.
    bool allInView = false;
    // The timer's interval when it is restarted afterwards.
    int timerInterval = 33;
    // The progress display's text; empty: the sections'.
    QString progressLabel;
    // The most frames a whole-cycle recording takes.
    qint64 maxFrames = 2147483647;
};

using SweepTargetList = std::vector<std::unique_ptr<ISweepRecordTarget>>;
// Called once the user has chosen the file; may ask and warn itself.
using SweepTargetCollector = std::function<SweepTargetList()>;
using MovieDialogFactory = std::function<std::unique_ptr<IMovieDialog>()>;
// fileName in the file system's encoding.
using MovieWriterFactory = std::function<std::unique_ptr<IMovieWriter>(
    const QByteArray &fileName, int format, int width, int height, double playbackSpeed, int bitRate)>;

// The video writer behind the writer seam.
std::unique_ptr<IMovieWriter> OpenVideoFile(const QByteArray &fileName, int format, int width, int height,
                                            double playbackSpeed, int bitRate);

struct SSweepRecordServices
{
    // The main window; without one nothing is recorded.
    IMovieFrameSource *frames = nullptr;
    // Null dialog: nothing is recorded.
    MovieDialogFactory makeDialog;
    // Empty: the video writer.
    MovieWriterFactory openWriter;
    // Empty: Progress::Create.
    ProgressFactory makeProgress;
};

// How a recording ended.
enum SweepRecordResult_e
{
    SweepRecord_Done = 0,
    SweepRecord_Cancelled = 1,
    // A grab came back null.
    SweepRecord_GrabFailed = 2,
    SweepRecord_EncoderFailed = 3,
    SweepRecord_FrameFailed = 4,
    // A grab came back smaller than the movie.
    SweepRecord_ViewResized = 5,
    SweepRecord_TargetsGone = 6
};

void RecordSweepMovie(const SSweepRecordContext &context, const SweepTargetCollector &collector,
                      const SSweepRecordServices &services);

// Ticks of one whole cycle at a speed: out and back in ping-pong, once across
// in loop mode.
qint64 SweepCyclePeriod(qint64 speed, bool pingPong);
// Frames that bring every target back to its start: the least common multiple
// of the periods over the step count, at least 2. Capped at the largest frame
// number a movie can carry, where the multiple would not fit.
qint64 WholeCycleFrameCount(const QVector<qint64> &periods, qint64 stepCount);
constexpr qint64 kMaxMovieFrames = 2147483647;

// The video formats as the movie dialog offers them, in format order.
QStringList MovieNameFilters();
QStringList MovieExtensions();

// Copies the top-left width x height pixels of image into rgb as packed rows
// of red, green and blue bytes; rgb must hold width * height * 3 bytes.
void PackRgbFrame(const QImage &image, int width, int height, uchar *rgb);

// The closing message of a recording; empty for a completed one.
QString RecordingResultText(int result, qint64 written, qint64 planned, const QString &fileName);
// Tells how a recording ended, a finished one included; messages go through
// the prompt service, record decides batch mode.
void ReportRecordingResult(const CDataPack *record, int result, qint64 written, qint64 planned,
                           const QString &fileName);
bool AskRecordSurfaceOnly(const CDataPack *record);
void ShowRecordWarning(const CDataPack *record, const QString &text);
