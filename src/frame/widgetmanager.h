#pragma once
// The process-wide registry of top-level windows, through which the rest of
// the program reaches the main window, and the orderly teardown before exit.

#include "frame/mainwindowinterface.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QVector>

class CWidgetManager
{
public:
    // Kinds of registered windows.
    enum WidgetKind_e
    {
        Widget_MainWindow = 1,
        Widget_AnalysisWindow = 2
    };

    static CWidgetManager *Instance();

    CWidgetManager(const CWidgetManager &) = delete;
    CWidgetManager &operator=(const CWidgetManager &) = delete;

    // A widget already registered keeps its first kind.
    void RegisterWidget(QWidget *widget, int kind);
    QWidget *GetWidget(int kind) const;

    // Forwarded to the main window; without one they do nothing and the
    // queries answer -1 (0 for the mask).
    qint64 GetActiveViewerId() const;
    qint64 GetActiveSimulationId() const;
    qint64 GetActiveDefaultMask() const;
    void UpdateViewer(qint64 viewerId, bool flag, bool updateControls);
    void SuspendViewerUpdates(qint64 viewerId, bool suspend);
    void SuspendSimulationViewerUpdates(qint64 simulationId, bool suspend);
    void RefreshDockWidgets();
    void SetMouseMode(OglMouseMode_e mode);
    void ShowStatusMessage(const QString &message);
    void UpdateTerminalDock();
    // Nothing for a simulation whose display came from a display file.
    void UpdateViewerOverlays(qint64 simulationId);
    void UpdateViewerLegends(qint64 simulationId, qint64 itemId);
    void NotifyViewerChanged(qint64 viewerId);

    // Deletes the analysis items, then tears the main window down (or, with
    // none, removes every viewer), forgets every window and, with exit,
    // ends the event loop.
    void Quit(bool exit);

    // The analysis-item manager, installed by the analysis layer (not owned).
    void SetAnalyzeItemStore(IAnalyzeItemStore *store) { m_analyzeItems = store; }
    IAnalyzeItemStore *GetAnalyzeItemStore() const { return m_analyzeItems; }

private:
    CWidgetManager() = default;
    virtual ~CWidgetManager();

    IMainWindow *MainWindow() const;
    // True when the simulation is open and its display came from a file.
    static bool HasDisplayFile(qint64 simulationId);

    // Guarded: a window destroyed without Quit reads as null, not as a
    // dangling pointer.
    QVector<QPointer<QWidget>> m_widgets;
    QVector<int> m_kinds;
    IAnalyzeItemStore *m_analyzeItems = nullptr;
};
