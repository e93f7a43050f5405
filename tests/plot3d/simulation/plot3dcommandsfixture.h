#pragma once
// What the tests of the PLOT3D simulation's commands and display state
// share: a document host that gives blocks real item, face and surface
// selectables, and a PLOT3D simulation in the simulation manager whose
// blocks have lattice grids written as PLOT3D files and registered.

#include "../../frame/doubles/mainwindowdoubles.h"
#include "../../grid/plot3dtestfile.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/plot3d/registeredblockmaker.h"
#include "selectables/faceselectable.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QTemporaryDir>

class CCommandsHost : public CFrameDocumentHost, public CRegisteredBlockSelectableMaker
{
public:
    CCommandsHost() { SetItemSelectableFactory(&CItemSelectable::CreateRegistered); }
};

// Installs the host and the block maker, a main window that logs redraws
// and a scripted prompt service for the life of a test case.
class CCommandsEnvironment
{
public:
    CCommandsEnvironment()
    {
        DocumentHost::Install(&host);
        CBlock::InstallSelectableMaker(&host);
        CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
        Prompt::Install(&prompt);
    }
    ~CCommandsEnvironment()
    {
        Prompt::Install(nullptr);
        CBlock::InstallSelectableMaker(nullptr);
    }
    CCommandsEnvironment(const CCommandsEnvironment &) = delete;
    CCommandsEnvironment &operator=(const CCommandsEnvironment &) = delete;

    CCommandsHost host;
    CUpdateLogWindow window;
    CScriptedPromptService prompt;
};

// A PLOT3D simulation (or the one given, taken over) shown in the viewers;
// removing the viewers closes it.
class CCommandsFixture
{
public:
    explicit CCommandsFixture(const QList<qint64> &viewers, CPlot3DSimulation *simulation = nullptr)
        : m_viewers(viewers)
    {
        m_simulation = simulation ? simulation : new CPlot3DSimulation;
        CSimulationManager *manager = CSimulationManager::Instance();
        m_simulationId = manager->AddSimulation(m_simulation, viewers.first());
        for (int n = 1; n < viewers.size(); ++n)
            manager->AddSimulationToViewer(m_simulationId, viewers.at(n), -1);
    }
    ~CCommandsFixture()
    {
        for (qint64 viewer : qAsConst(m_viewers))
            CSimulationManager::Instance()->RemoveViewer(viewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CCommandsFixture(const CCommandsFixture &) = delete;
    CCommandsFixture &operator=(const CCommandsFixture &) = delete;

    bool IsValid() const { return m_dir.isValid() && m_simulationId > 0; }
    CPlot3DSimulation *Simulation() const { return m_simulation; }
    qint64 SimulationId() const { return m_simulationId; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

    // A block of dims nodes from origin with spacing h, its grid registered
    // and its selectables made in every viewer; its id.
    qint64 AddBlock(const IVector3D &dims, const DVector3D &origin = DVector3D(0, 0, 0), double h = 1.0)
    {
        const qint64 id = m_simulation->AddBlock(m_blocks.size(), dims);
        SP3dBlock grid;
        grid.i = dims.x, grid.j = dims.y, grid.k = dims.z;
        for (qint64 k = 0; k < dims.z; ++k)
            for (qint64 j = 0; j < dims.y; ++j)
                for (qint64 i = 0; i < dims.x; ++i) {
                    grid.xyz[0].push_back(origin.x + i * h);
                    grid.xyz[1].push_back(origin.y + j * h);
                    grid.xyz[2].push_back(origin.z + k * h);
                }
        m_blocks.insert(id, grid);
        const QString file = m_dir.filePath(QStringLiteral("block%1.x").arg(id));
        SP3dVariant variant;
        variant.marker = 4;
        WriteBytes(file, BuildPlot3D(variant, {grid}));
        CGridManager::Instance()->AddStructuredGridFile(m_simulationId, id, 0, file, 0, -1.0, dims,
                                                        IVector3D(1, 1, 1));
        Block(id)->SetNamePart(QStringLiteral("Block %1").arg(id), 0);
        Block(id)->CreateSelectables(-1);
        return id;
    }
    const SP3dBlock &Grid(qint64 itemId) const { return m_blocks.find(itemId).value(); }

    CBlock *Block(qint64 itemId) const { return dynamic_cast<CBlock *>(m_simulation->GetItem(itemId, -1)); }
    ISelectable *Main(qint64 viewerId, qint64 itemId) const
    {
        CBlock *block = Block(itemId);
        return block ? block->GetSelectable(viewerId) : nullptr;
    }
    // The selectables of the mask on the block in the viewer.
    SelectableList OfBlock(qint64 viewerId, qint64 itemId, qint64 mask) const
    {
        return CSelectableManager::Instance()->GetSelectablesOfSubItem(viewerId, m_simulationId, itemId, mask);
    }
    CSurfaceSelectable *Face(qint64 viewerId, qint64 itemId, int face) const
    {
        for (ISelectable *s : OfBlock(viewerId, itemId, CBlock::kFaceMask)) {
            auto *surface = dynamic_cast<CSurfaceSelectable *>(s);
            if (surface && surface->GetFaceNumber() == face)
                return surface;
        }
        return nullptr;
    }
    SelectableList Selected(qint64 viewerId) const
    {
        return CSelectableManager::Instance()->GetSelectedSelectables(viewerId, m_simulationId, -1);
    }
    void Select(qint64 viewerId, const SelectableList &list) const
    {
        CSelectableManager::Instance()->SetSelected(viewerId, m_simulationId, list);
    }

private:
    QTemporaryDir m_dir;
    QList<qint64> m_viewers;
    CPlot3DSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    QMap<qint64, SP3dBlock> m_blocks;
};
