#pragma once
// The post-processing docks as a user meets them: the real main window with
// recording panes (pane 1 shows viewer 1, pane 2 viewer 2), one PLOT3D
// simulation shown and active in both, a block of 10 x 20 x 30 nodes with
// its real selectables, and index surfaces made as the simulation's own
// command makes them.

#include "../../plot3d/simulation/plot3dcommandsfixture.h"
#include "../../solution/solutionfiletestutil.h"
#include "../tst_mainwindowdoubles.h"

#include "selectables/surfaceselectable.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/docks/extremedatadock.h"
#include "ui/docks/isosurfacedatadock.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/uiresources.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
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
        CSolutionManager::Instance()->RemoveItemSolutions(SimulationId(), -1, -1);
        for (const qint64 variableId : qAsConst(m_variables))
            CVariableManager::Instance()->RemoveVariable(variableId);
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
    CISOSurfaceDataDock &IsoDock() const
    {
        return *static_cast<CISOSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_ISOSurface));
    }
    CExtremeDataDock &ExtremeDock() const
    {
        return *static_cast<CExtremeDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Extreme));
    }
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

    // A scalar node variable of the simulation, read from a function file
    // written for the given blocks (the bench's block when none is named):
    // value(i, j, k) at the 1-based node (i, j, k). Its id.
    using NodeValue = std::function<double(qint64 i, qint64 j, qint64 k)>;
    qint64 AddVariable(const QString &name, const NodeValue &value, QVector<qint64> blockIds = {})
    {
        if (blockIds.isEmpty())
            blockIds.append(m_blockId);
        auto *variable = new IVariable(SimulationId(), true);
        variable->SetName(name);
        variable->SetLocation(VariableLocation_Vertex);
        const qint64 variableId = variable->GetId();
        m_variables.append(variableId);
        for (const qint64 blockId : qAsConst(blockIds)) {
            const IVector3D nodes = m_simulation->Block(blockId)->GetDimensions();
            SSolBlock values;
            values.i = nodes.x, values.j = nodes.y, values.k = nodes.z;
            values.arrays.assign(1, std::vector<double>());
            for (qint64 k = 1; k <= nodes.z; ++k)
                for (qint64 j = 1; j <= nodes.y; ++j)
                    for (qint64 i = 1; i <= nodes.x; ++i)
                        values.arrays[0].push_back(value(i, j, k));
            const QString file = m_simulation->FilePath(QStringLiteral("%1-%2.f").arg(variableId).arg(blockId));
            // 53: a double-precision multi-block function file with markers.
            if (!WriteBytes(file, BuildSolutionFile(SSolFileVariant{53}, {values})))
                return -1;
            CSolutionManager::Instance()->AddSolutionFile(SimulationId(), blockId, variableId, file, 0, 0, 0.0, nodes,
                                                          IVector3D(1, 1, 1), false);
        }
        return variableId;
    }
    // A variable that runs linearly from low at i = 1 to high at the last i.
    qint64 AddRangeVariable(const QString &name, double low, double high)
    {
        const double last = double(std::max<qint64>(Block().GetDimensions().x - 1, 1));
        return AddVariable(name, [=](qint64 i, qint64, qint64) { return low + (high - low) * double(i - 1) / last; });
    }

private:
    CCommandsHost m_host;
    QVector<qint64> m_variables;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;

public:
    CScriptedPromptService &Prompts() { return m_prompts; }

private:
    std::unique_ptr<CCommandsFixture> m_simulation;
    qint64 m_blockId = -1;
};
