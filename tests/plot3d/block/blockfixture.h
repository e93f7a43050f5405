#pragma once
// Blocks as the block tests need them: a PLOT3D simulation (module 1) in
// the simulation manager whose items are real CBlocks, their grids written
// as PLOT3D files from a point function and registered with the grid
// manager; a document host that makes the blocks' main, face and surface
// selectables from the selectable test doubles.

#include "../../grid/plot3dtestfile.h"
#include "../../selectables/selectabledoubles.h"
#include "../../selectables/surfaceselectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <functional>

// The node at 0-based (i, j, k).
using NodeFunction = std::function<DVector3D(qint64 i, qint64 j, qint64 k)>;

class CBlockTestHost : public CFrameDocumentHost, public IBlockSelectableMaker
{
public:
    ISelectable *CreateItemSelectable(qint64 type, qint64 simulationId, qint64 viewerId, qint64 itemId) override
    {
        return new CTestSelectable(type, simulationId, viewerId, itemId, true);
    }
    CSurfaceSelectable *MakeFace(qint64 simulationId, qint64 viewerId, qint64 itemId, int face) override
    {
        return new CTestFaceSelectable(CBlock::kFaceMask, simulationId, viewerId, itemId, face, true);
    }
    CSurfaceSelectable *MakeSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                                    qint64 position, const IVector3D &lowest, const IVector3D &highest) override
    {
        return new CTestSurfaceSelectable(CBlock::kSurfaceMask, simulationId, viewerId, itemId, direction, position,
                                          lowest, highest, true);
    }
};

class CBlockTestSimulation : public CPlainSimulation
{
public:
    explicit CBlockTestSimulation(qint64 moduleId) : CPlainSimulation(moduleId) {}
    ~CBlockTestSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    CBlock *AddBlock(qint64 itemId, const IVector3D &dims)
    {
        auto *block = new CBlock;
        block->SetItemId(itemId);
        block->SetSimulationId(GetSimulationId());
        block->SetDimensions(dims);
        InsertItem(block, -1);
        return block;
    }
    // Takes the item out of the list and deletes it, as removing an item does.
    void DeleteBlock(qint64 itemId) { RemoveItem(itemId, -1); }
};

class CBlockFixture
{
public:
    explicit CBlockFixture(qint64 viewerId, qint64 moduleId = 1) : m_viewerId(viewerId)
    {
        m_simulation = new CBlockTestSimulation(moduleId);
        m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, viewerId);
    }
    ~CBlockFixture()
    {
        CSimulationManager::Instance()->RemoveViewer(m_viewerId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CBlockFixture(const CBlockFixture &) = delete;
    CBlockFixture &operator=(const CBlockFixture &) = delete;

    bool IsValid() const { return m_dir.isValid() && m_simulationId > 0; }
    qint64 SimulationId() const { return m_simulationId; }
    qint64 ViewerId() const { return m_viewerId; }
    CBlockTestSimulation *Simulation() const { return m_simulation; }

    // A block of dims nodes; with a point function its grid is written and
    // registered (inner id 0, no time).
    CBlock *AddBlock(qint64 itemId, const IVector3D &dims, const NodeFunction &point = NodeFunction())
    {
        CBlock *block = m_simulation->AddBlock(itemId, dims);
        if (point)
            m_gridIds.append(AddGrid(itemId, dims, point));
        return block;
    }

    qint64 AddGrid(qint64 itemId, const IVector3D &dims, const NodeFunction &point, double time = -1.0)
    {
        SP3dBlock grid;
        grid.i = dims.x, grid.j = dims.y, grid.k = dims.z;
        for (qint64 k = 0; k < dims.z; ++k)
            for (qint64 j = 0; j < dims.y; ++j)
                for (qint64 i = 0; i < dims.x; ++i) {
                    const DVector3D p = point(i, j, k);
                    grid.xyz[0].push_back(p.x), grid.xyz[1].push_back(p.y), grid.xyz[2].push_back(p.z);
                }
        const QString file = m_dir.filePath(QStringLiteral("grid%1.x").arg(m_fileCount++));
        SP3dVariant variant;
        variant.marker = 4;
        if (!WriteBytes(file, BuildPlot3D(variant, {grid})))
            return -1;
        return CGridManager::Instance()->AddStructuredGridFile(m_simulationId, itemId, 0, file, 0, time, dims,
                                                               IVector3D(1, 1, 1));
    }
    const QVector<qint64> &GridIds() const { return m_gridIds; }

private:
    QTemporaryDir m_dir;
    qint64 m_viewerId;
    CBlockTestSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    QVector<qint64> m_gridIds;
    int m_fileCount = 0;
};

// An axis-aligned lattice of spacing h from the origin.
inline NodeFunction Lattice(double h)
{
    return [h](qint64 i, qint64 j, qint64 k) { return DVector3D(i * h, j * h, k * h); };
}
