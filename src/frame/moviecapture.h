#pragma once
// What a movie recorder needs of the user interface, kept apart from the
// widgets so that recorders stay testable: the movie settings dialog, the main
// window's sizes and grab, and the encoder the frames go to.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// What the user chose in the movie dialog.
struct SMovieSettings
{
    QString fileName;
    // Index into the formats offered, i.e. the video writer's format.
    qint64 formatIndex = 0;
    QSize imageSize;
    // Factor on 24 frames per second.
    double playbackSpeed = 1.0;
    // Bits per second.
    qint64 bitRate = 8000000;
    // 0 as displayed, 1 custom colour, 2 transparent.
    qint64 backgroundMode = 0;
    bool drawAxes = true;
    bool drawAnnotations = true;
    bool drawScaling = true;
    bool activeViewOnly = true;
};

// The screenshot dialog in movie mode.
class IMovieDialog
{
public:
    virtual ~IMovieDialog() = default;
    // One file filter and one extension per format, in format order.
    virtual void SetFormats(const QStringList &nameFilters, const QStringList &extensions) = 0;
    virtual void SetDisplayedSizes(const QSize &windowSize, const QSize &activeViewSize) = 0;
    virtual void SetMovieMode(bool movie) = 0;
    // Runs modally; true when the user accepted and Settings holds the choice.
    virtual bool Run() = 0;
    virtual SMovieSettings Settings() const = 0;
};

// The main window as a source of frames.
class IMovieFrameSource
{
public:
    virtual ~IMovieFrameSource() = default;
    virtual QSize WindowSize() const = 0;
    // Invalid without an active 3D view.
    virtual QSize ActiveViewSize() const = 0;
    // The picture the settings ask for; null when it cannot be made.
    virtual QImage GrabFrame(const SMovieSettings &settings) = 0;
};

// An open video file that takes packed RGB frames.
class IMovieWriter
{
public:
    virtual ~IMovieWriter() = default;
    // False when the encoder could not be set up; nothing may be written then.
    virtual bool IsOpen() const = 0;
    // width x height pixels, three bytes each (red, green, blue), rows packed
    // top to bottom; false stops the recording.
    virtual bool WriteFrame(const uchar *rgb) = 0;
    // Drains the encoder and closes the file; called once at the end.
    virtual bool Finish() = 0;
};
