#pragma once
// The names of the predefined colormaps; a name's index is the colormap index
// that drawables, display files and the preferences store.

#include <QStringList>

// The eighteen names in index order, from "NASA1" (0) to "RGB LINEAR" (17).
// Never changes; safe to read from any thread.
const QStringList &GetColormapNames();
