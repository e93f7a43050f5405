#pragma once
// Fills a list dialog with display files to choose from, the way every
// command that offers them does: the newest first and selected.

#include "ui/dialogs/listdialoginterface.h"

namespace DisplayFileOffer
{
// Rows for the paths (sorted by name), the last one first: time-stamped
// names put the newest there. The current path goes to the top in bold.
// Returns the paths in the order of the rows.
QStringList Fill(IListDialog &list, QStringList sortedPaths, const QString &currentPath);
// The path of the first selected row; empty when none is.
QString Chosen(const IListDialog &list, const QStringList &rowPaths);
} // namespace DisplayFileOffer
