#pragma once
// The display files a simulation's directory holds, offered in the list
// dialog the one way every command that offers them shares: the choice when
// a simulation's data are read, the item panel's button and the modules'
// "Import Analyze Display".

#include "ui/dialogs/listdialoginterface.h"

#include <functional>

class ISimulation;

namespace DisplayFileOffer
{
// Rows for the paths found below directory, newest first by the time each
// was written, each with that time; the current path (added when missing)
// shows bold. Preselected is this case's newest file: the newest that lies
// in directory itself, as files in its sub-folders belong to other cases;
// without one, the current path, else the first row. Returns the paths in
// the order of the rows.
QStringList Fill(IListDialog &list, const QString &directory, const QStringList &paths,
                 const QString &currentPath);
// The path of the first selected row; empty when none is.
QString Chosen(const IListDialog &list, const QStringList &rowPaths);

// Offers the display files below directory in the list dialog "Select
// Display File" (cancel "Skip") and hands the chosen one to load; its
// answer is the result. False at once without a dialog runner, which could
// show nothing; false too when the search is cancelled or finds nothing (no
// dialog then), and when the dialog is skipped.
bool ChooseAndLoad(const QString &directory, const QString &currentPath,
                   const std::function<bool(const QString &path)> &load);

// "Import Analyze Display": offers the display files below the simulation's
// "Directory" with the box "Read Data (Refresh)" and loads the chosen one
// into the viewer as one undo step. No dialog when there is none. True when
// a file was chosen with the box checked: the caller then reads the data
// again.
bool ImportAnalyzeDisplay(ISimulation &simulation, qint64 viewerId);
} // namespace DisplayFileOffer
