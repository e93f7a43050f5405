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
