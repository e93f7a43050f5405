#pragma once
// What the tests of the Fenro solver dock share: the program's main window
// with the Fenro module's docks registered, a new Fenro simulation active in
// it, and the services a test class installs once.

#include "fenrowindowpane.h"
#include "../unstructured/unsfixture.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "selectables/itemselectable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

class CFenroSolverDockWindow
{
public:
    // Once per test class: the resources, a settings store of its own, the
    // frame's document host and the prompt service.
    static void InstallServices(const QTemporaryDir &settings, CFrameDocumentHost &host, IPromptService *prompt)
    {
        InitializeUiResources();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        Prompt::Install(prompt);
    }

    // The window, shown, and a new simulation made active in its viewer; the
    // solver dock stays hidden until OpenDock.
    CFenroSolverDockWindow()
    {
        SMainWindowServices services;
        services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
            return new CFenroWindowPane(viewerId, paneId, number, active);
        };
        services.createShaderPrograms = [] {};
        services.applyShaderPreferences = [] {};
        m_window = std::make_unique<CMainWindow>(nullptr, services);
        m_module = std::make_unique<CFenroModule>();
        m_module->Initialize();
        for (QDockWidget *dock : m_module->GetDocks()) {
            m_window->RegisterDockWidget(qobject_cast<CDockWidget *>(dock));
            if (auto *solver = qobject_cast<CFenroSolverDataDock *>(dock))
                m_dock = solver;
        }
        m_window->show();
        m_viewer = m_window->GetActiveViewerId();
        const qint64 id = m_module->NewSimulation();
        CSimulationManager::Instance()->SetActiveSimulation(m_viewer, id);
        m_simulation = dynamic_cast<CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }

    // The viewers first, so the simulations go while the module lives.
    ~CFenroSolverDockWindow()
    {
        if (m_dock)
            UnsFixture::WaitForClearButtonFades(m_dock);
        CSimulationManager *simulations = CSimulationManager::Instance();
        for (const qint64 viewerId : simulations->GetViewerIds())
            simulations->RemoveViewer(viewerId);
        const QVector<QMenu *> menus = m_module->GetMenus();
        const QVector<QToolBar *> toolBars = m_module->GetToolBars();
        m_module.reset();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(menus);
        qDeleteAll(toolBars);
    }

    CFenroSolverDockWindow(const CFenroSolverDockWindow &) = delete;
    CFenroSolverDockWindow &operator=(const CFenroSolverDockWindow &) = delete;

    // As the user opens the solver settings.
    void OpenDock() { m_module->SolverAction()->trigger(); }

    CMainWindow *Window() const { return m_window.get(); }
    CFenroModule *Module() const { return m_module.get(); }
    // Null when the module made none.
    CFenroSolverDataDock *Dock() const { return m_dock; }
    // Null when the new simulation is no Fenro simulation.
    CFenroSimulation *Simulation() const { return m_simulation; }
    qint64 Viewer() const { return m_viewer; }

private:
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CFenroModule> m_module;
    CFenroSolverDataDock *m_dock = nullptr;
    CFenroSimulation *m_simulation = nullptr;
    qint64 m_viewer = -1;
};
