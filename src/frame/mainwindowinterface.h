#pragma once
// What the frame forwards to the main window and the analysis items, which
// live in layers above it. The main window registers itself with the widget
// manager as kind 1 and implements IMainWindow.

#include <QString>
#include <QtGlobal>

// Mouse modes of a 3-D pane.
enum OglMouseMode_e
{
    OglMouseMode_Normal = 0,
    OglMouseMode_PointPick = 1,
    OglMouseMode_ZoomBox = 4
};

class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    // -1 when no 3-D pane is active.
    virtual qint64 GetActiveViewerId() const = 0;
    // The viewer's active simulation (-1 = the active pane's viewer); -1 when none.
    virtual qint64 GetActiveSimulationId(qint64 viewerId) const = 0;
    // viewerId -1 = every viewer.
    virtual void UpdateViewer(qint64 viewerId, bool flag, bool updateControls) = 0;
    virtual void SetViewerUpdatesSuspended(qint64 viewerId, bool suspend) = 0;
    virtual void NotifyViewerChanged(qint64 viewerId) = 0;
    virtual void NotifyViewerItemsChanged(qint64 viewerId, qint64 simulationId, qint64 itemId) = 0;
    virtual void ShowStatusMessage(const QString &message) = 0;
    // Points the terminal dock at the active view's simulation and shows it.
    virtual void SlotTerminalRun() = 0;
    // Emits the window's dock refresh signal.
    virtual void EmitRefreshDockWidgets() = 0;
    // The active 3-D pane switches to the mode; nothing without one.
    virtual void SetActivePaneMouseMode(OglMouseMode_e mode) = 0;
    virtual void UpdateUndoRedoActions() = 0;
    // A change of the simulation became an undo step: the open docks show
    // the record again, unless a dock made the change itself.
    virtual void RefreshDocksAfterChange(qint64 simulationId) { Q_UNUSED(simulationId) }
    // Suspends the views, deletes the analysis window, removes the viewer of
    // every 3-D pane from the simulation manager, then the simulation tabs,
    // and schedules docks and toolbars for deletion.
    virtual void Shutdown() = 0;
};

// The analysis-item manager as the widget manager's shut-down sees it.
class IAnalyzeItemStore
{
public:
    virtual ~IAnalyzeItemStore() = default;
    virtual void RemoveAllItems() = 0;
};
