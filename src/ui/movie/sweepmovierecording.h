#pragma once
// The sweep recorder as the docks start it: the screenshot dialog in movie
// mode, the main window's grab, a window-modal progress dialog and the video
// writer.

#include "selectables/sweep/sweeprecorder.h"

// Nothing happens without the main window.
void RecordSweepMovie(const SSweepRecordContext &context, const SweepTargetCollector &collector);

// Replaces the video writer of the recordings that follow (a test's own
// encoder); an empty factory brings the video writer back.
void SetSweepMovieWriterFactory(const MovieWriterFactory &factory);

// The services of a recording a dock runs itself. The movie dialog: null
// without one. The frames: the main window's grab, or what a test installed;
// null without a main window. The writer: the installed factory or the video
// writer.
std::unique_ptr<IMovieDialog> CreateMovieDialog();
std::unique_ptr<IMovieFrameSource> CreateMovieFrameSource();
MovieWriterFactory CurrentMovieWriterFactory();

using MovieFrameSourceFactory = std::function<std::unique_ptr<IMovieFrameSource>()>;
// Replaces the main window's grab of the recordings that follow; empty brings
// it back.
void SetMovieFrameSourceFactory(const MovieFrameSourceFactory &factory);
