#pragma once
// The sweep recorder as the docks start it: the screenshot dialog in movie
// mode, the main window's grab, a window-modal progress dialog and the video
// writer.

#include "selectables/sweep/sweeprecorder.h"

// Nothing happens without the main window.
void RecordSweepMovie(const SSweepRecordContext &context, const SweepTargetCollector &collector);
