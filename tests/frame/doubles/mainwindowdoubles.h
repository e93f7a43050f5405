#pragma once
// CUpdateLogWindow: a main window that logs its redraw requests as
// "viewer flag controls", counts its terminal-dock updates and does
// nothing else; tests override the rest.

#include "frame/mainwindowinterface.h"

#include <QStringList>
#include <QWidget>

class CUpdateLogWindow : public QWidget, public IMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return -1; }
    qint64 GetActiveSimulationId(qint64) const override { return -1; }
    void UpdateViewer(qint64 viewerId, bool flag, bool controls) override
    {
        updates.append(QStringLiteral("%1 %2 %3").arg(viewerId).arg(flag).arg(controls));
    }
    void SetViewerUpdatesSuspended(qint64, bool) override {}
    void NotifyViewerChanged(qint64) override {}
    void NotifyViewerItemsChanged(qint64, qint64, qint64) override {}
    void ShowStatusMessage(const QString &) override {}
    void SlotTerminalRun() override { ++terminalRuns; }
    void EmitRefreshDockWidgets() override {}
    void SetActivePaneMouseMode(OglMouseMode_e) override {}
    void UpdateUndoRedoActions() override {}
    void Shutdown() override {}

    QStringList updates;
    int terminalRuns = 0;
};
