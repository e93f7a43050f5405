#pragma once
// Fills a list dialog with display files to choose from, the way every
// command that offers them does: the newest first and selected; and the
// choice every kind of simulation offers when its data are read.

#include "ui/dialogs/listdialoginterface.h"

#include <functional>

namespace DisplayFileOffer
{
// Rows for the paths (sorted by name), the last one first: time-stamped
// names put the newest there. The current path goes to the top in bold.
// Returns the paths in the order of the rows.
QStringList Fill(IListDialog &list, QStringList sortedPaths, const QString &currentPath);
// The path of the first selected row; empty when none is.
QString Chosen(const IListDialog &list, const QStringList &rowPaths);

// Offers the display files below directory in the list dialog "Select
// Display File" (cancel "Skip"), the current path first, and hands the
// chosen one to load; its answer is the result. False at once without a
// dialog runner, which could show nothing; false too when the search is
// cancelled or finds nothing (no dialog then), and when the dialog is
// skipped.
bool ChooseAndLoad(const QString &directory, const QString &currentPath,
                   const std::function<bool(const QString &path)> &load);
} // namespace DisplayFileOffer
