/*
 * Holds the registered windows and passes requests on to the main window, which is looked up anew
 * for each call, so no caller keeps a pointer that could go stale. Requests about a simulation are
 * first turned into its viewers by the simulation manager. Quit empties the registry last; from
 * then on lookups find nothing and the forwarding methods do nothing until a window is registered
 * again.
 */
#include "frame/widgetmanager.h"

#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"

#include <QCoreApplication>
#include <QWidget>

CWidgetManager *CWidgetManager::Instance()
{
    // Quit closes simulations, so the simulation manager must outlive this one.
    CSimulationManager::Instance();
    // Statics are destroyed in reverse order of construction, so the call above has to stay ahead
    // of this line.
    static CWidgetManager manager;
    return &manager;
}

CWidgetManager::~CWidgetManager() = default;

void CWidgetManager::RegisterWidget(QWidget *widget, int kind)
{
    for (const QPointer<QWidget> &known : qAsConst(m_widgets)) {
        if (known == widget)
            return;
    }
    // Both lists grow together, since an index in one must mean the same window in the other.
    m_widgets.append(widget);
    m_kinds.append(kind);
}

// Of several live widgets of a kind the first registered wins. With kinds 1, 1 and the first
// widget destroyed, index 0 reads as null and the widget at index 1 is returned.
QWidget *CWidgetManager::GetWidget(int kind) const
{
    // A widget that has gone no longer answers for its kind, so a later one
    // registered under it does.
    for (int at = 0; at < m_kinds.size(); ++at) {
        if (m_kinds.at(at) == kind && m_widgets.at(at))
            return m_widgets.at(at).data();
    }
    return nullptr;
}

// IMainWindow is reached from QWidget by a run-time cast, which gives null both when no window is
// registered and when the registered one does not implement the interface.
IMainWindow *CWidgetManager::MainWindow() const
{
    return dynamic_cast<IMainWindow *>(GetWidget(Widget_MainWindow));
}

qint64 CWidgetManager::GetActiveViewerId() const
{
    const IMainWindow *window = MainWindow();
    return window ? window->GetActiveViewerId() : -1;
}

qint64 CWidgetManager::GetActiveSimulationId() const
{
    const IMainWindow *window = MainWindow();
    return window ? window->GetActiveSimulationId(window->GetActiveViewerId()) : -1;
}

// Goes from the active simulation to its module by id, and asks that module. A simulation that is
// not found or a module missing from the registry gives 0.
qint64 CWidgetManager::GetActiveDefaultMask() const
{
    const qint64 simulationId = GetActiveSimulationId();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return 0;
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    return module ? module->GetDefaultMask(simulationId) : 0;
}

void CWidgetManager::UpdateViewer(qint64 viewerId, bool flag, bool updateControls)
{
    if (IMainWindow *window = MainWindow())
        window->UpdateViewer(viewerId, flag, updateControls);
}

void CWidgetManager::SuspendViewerUpdates(qint64 viewerId, bool suspend)
{
    if (IMainWindow *window = MainWindow())
        window->SetViewerUpdatesSuspended(viewerId, suspend);
}

// Nothing here lifts a suspension by itself: a call with true needs a later one with false, and
// viewers are looked up afresh in each call.
void CWidgetManager::SuspendSimulationViewerUpdates(qint64 simulationId, bool suspend)
{
    IMainWindow *window = MainWindow();
    if (!window)
        return;
    for (const qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId))
        window->SetViewerUpdatesSuspended(viewerId, suspend);
}

void CWidgetManager::RefreshDockWidgets()
{
    if (IMainWindow *window = MainWindow())
        window->EmitRefreshDockWidgets();
}

void CWidgetManager::SetMouseMode(OglMouseMode_e mode)
{
    if (IMainWindow *window = MainWindow())
        window->SetActivePaneMouseMode(mode);
}

void CWidgetManager::ShowStatusMessage(const QString &message)
{
    if (IMainWindow *window = MainWindow())
        window->ShowStatusMessage(message);
}

void CWidgetManager::UpdateTerminalDock()
{
    if (IMainWindow *window = MainWindow())
        window->SlotTerminalRun();
}

// An unknown simulation gives false. The path is the whole test, so one set by
// DisplayFile::WriteViewer counts as much as one set by LoadViewer.
bool CWidgetManager::HasDisplayFile(qint64 simulationId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    return simulation && !simulation->GetDisplayFilePath().isEmpty();
}

void CWidgetManager::UpdateViewerOverlays(qint64 simulationId)
{
    if (HasDisplayFile(simulationId))
        return;
    IMainWindow *window = MainWindow();
    if (!window)
        return;
    for (const qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId))
        window->NotifyViewerChanged(viewerId);
}

// Follows the same rule as UpdateViewerOverlays, but names the item, so the window is told what
// changed and not just where.
void CWidgetManager::UpdateViewerLegends(qint64 simulationId, qint64 itemId)
{
    if (HasDisplayFile(simulationId))
        return;
    IMainWindow *window = MainWindow();
    if (!window)
        return;
    for (const qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(simulationId))
        window->NotifyViewerItemsChanged(viewerId, simulationId, itemId);
}

// Addresses one viewer directly and does not ask about a display file, unlike the two methods
// above.
void CWidgetManager::NotifyViewerChanged(qint64 viewerId)
{
    if (IMainWindow *window = MainWindow())
        window->NotifyViewerChanged(viewerId);
}

void CWidgetManager::Quit(bool exit)
{
    // The items are removed while the window is still registered and alive, so code reached by
    // their removal can still find it.
    IMainWindow *window = MainWindow();
    if (m_analyzeItems)
        m_analyzeItems->RemoveAllItems();
    if (window) {
        window->Shutdown();
    } else {
        CSimulationManager *simulations = CSimulationManager::Instance();
        // The ids are copied before the loop, because each removal changes the set of viewers
        // being walked.
        const QList<qint64> viewers = simulations->GetViewerIds();
        for (const qint64 viewerId : viewers)
            simulations->RemoveViewer(viewerId);
    }
    // Cleared only after the teardown, so calls made back into this class during Shutdown still
    // reach the window.
    m_widgets.clear();
    m_kinds.clear();
    // This asks the event loop to return with code 0; it does not stop the process here, and
    // control goes back to the caller.
    if (exit)
        QCoreApplication::exit(0);
}
