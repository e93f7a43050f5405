#pragma once
// The post-processing docks as a user meets them: the real main window with
// recording panes (pane 1 shows viewer 1, pane 2 viewer 2), one PLOT3D
// simulation shown and active in both, a block of 10 x 20 x 30 nodes with
// its real selectables, and index surfaces made as the simulation's own
// command makes them.

#include "../../plot3d/simulation/plot3dcommandsfixture.h"
#include "../tst_mainwindowdoubles.h"

#include "selectables/surfaceselectable.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/uiresources.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class CDocksBench
{
public:
    static constexpr qint64 kFirstViewer = 1;
    static constexpr qint64 kSecondViewer = 2;

    // Once per test class: resources, and a settings store of its own.
    static bool PrepareProcess(const QTemporaryDir &settingsDir)
    {
        InitializeUiResources();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        return settingsDir.isValid();
    }

    explicit CDocksBench(const IVector3D &blockNodes = IVector3D(10, 20, 30))
    {
        m_previousHost = DocumentHost::Install(&m_host);
        CBlock::InstallSelectableMaker(&m_host);
        Prompt::Install(&m_prompts);
        m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
        m_window->ShowRestored();
        // Pane 2 with a viewer of its own.
        m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);
        m_simulation = std::make_unique<CCommandsFixture>(QList<qint64>{kFirstViewer, kSecondViewer});
        m_blockId = m_simulation->AddBlock(blockNodes);
        CSimulationManager *simulations = CSimulationManager::Instance();
        simulations->SetActiveSimulation(kFirstViewer, SimulationId());
        simulations->SetActiveSimulation(kSecondViewer, SimulationId());
        m_window->SlotViewerActivated(1);
    }
    ~CDocksBench()
    {
        // The window's shut-down removes its viewers and with them the
        // simulation and its selectables.
        m_window.reset();
        m_simulation.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Prompt::Install(nullptr);
        CBlock::InstallSelectableMaker(nullptr);
        DocumentHost::Install(m_previousHost);
    }
    CDocksBench(const CDocksBench &) = delete;
    CDocksBench &operator=(const CDocksBench &) = delete;

    bool IsValid() const { return m_simulation->IsValid() && m_simulation->Block(m_blockId); }
    CMainWindow &Window() const { return *m_window; }
    CPlot3DSimulation &Simulation() const { return *m_simulation->Simulation(); }
    qint64 SimulationId() const { return m_simulation->SimulationId(); }
    CBlock &Block() const { return *m_simulation->Block(m_blockId); }
    CCommandsFixture &Fixture() const { return *m_simulation; }
    CSurfaceDataDock &Dock() const
    {
        return *static_cast<CSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Surface));
    }
    CDockWidget &MainDock(CMainWindow::MainDock_e which) const { return *m_window->GetMainDock(which); }
    CRecordingPane &Pane(int index) const { return *AsRecording(m_window->GetOglViewers().at(index)); }
    int Redraws(int paneIndex) const
    {
        return Pane(paneIndex).immediateRedraws + Pane(paneIndex).scheduledRedraws;
    }

    // A surface of the block in the viewer, made and parented as the
    // simulation's surface command does; the range spans the block.
    CSurfaceSelectable *MakeSurface(qint64 viewerId, int direction, qint64 position)
    {
        const IVector3D nodes = Block().GetDimensions();
        CSurfaceSelectable *surface = m_host.MakeSurface(SimulationId(), viewerId, m_blockId, direction, position,
                                                         IVector3D(1, 1, 1), nodes);
        if (ISelectable *parent = Block().GetSelectable(viewerId))
            surface->SetParent(parent, true);
        return surface;
    }
    // The user activates the pane (0 first, 1 second).
    void ActivatePane(int index) const
    {
        m_window->SlotViewerActivated(m_window->GetOglViewers().at(index)->GetPaneId());
    }
    int UndoCount() const { return Simulation().GetUndoCount(); }

private:
    CCommandsHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CCommandsFixture> m_simulation;
    qint64 m_blockId = -1;
};
