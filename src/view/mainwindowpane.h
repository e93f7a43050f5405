#pragma once
// The 3-D pane of the main window that shows a viewer, as the display files
// of every simulation kind find it for the camera they write and restore.

#include <QtGlobal>

class COglViewer;

// Null without a registered main window (batch runs) or without a pane of
// the viewer in it.
COglViewer *FindMainWindowPane(qint64 viewerId);
