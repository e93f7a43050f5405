/*
 * Builds throwaway structured cases on disk and in the managers. The node positions and field
 * values computed by a test's functions go into one grid file and one function file, a block per
 * zone, and each block is then registered under its zone's item. The trace context is built from
 * those registrations on first request and kept until teardown. InstallDocumentHost must run
 * before a fixture is constructed, and settings go into the record before a tracer is made from
 * it. Teardown undoes the registrations in reverse.
 */
#pragma once
// A structured simulation for the streamline tests: zones (items of kind 0)
// whose PLOT3D grids and U, V, W (and optionally "Hole") function files are
// laid out by the test and registered with the grid, variable and solution
// managers; and the frozen trace context over them.

#include "../grid/plot3dtestfile.h"
#include "../solution/solutionfiletestutil.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectabledoubles.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

struct SZoneSetup
{
    // Grids and solutions are registered and removed by this id, so the zones of one fixture need
    // different ones.
    qint64 itemId = 1;
    // Counts nodes, not cells: 13 nodes along i make 12 cells.
    IVector3D dims;
    // Position of the 0-based node (i, j, k).
    std::function<DVector3D(qint64, qint64, qint64)> point;
    // Without a grid the zone is listed but cannot be searched.
    bool withGrid = true;
};

using VelocityField = std::function<DVector3D(const DVector3D &)>;
// The hole value of a node of zone (position in the setup list); null: no "Hole" variable.
using HoleField = std::function<double(int zone, qint64 i, qint64 j, qint64 k)>;

// The managers find simulations through the document host.
inline void InstallDocumentHost()
{
    // Static, so the installed pointer stays good after the function returns, and a second call
    // installs the same object.
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
}

// An axis-aligned lattice of spacing h from origin.
inline std::function<DVector3D(qint64, qint64, qint64)> Lattice(const DVector3D &origin, double h)
{
    // Captures by value, so the function may outlive its arguments. With origin (0.1, 0.2, 0.3)
    // and h = 0.25, node (2, 0, 1) lies at (0.6, 0.2, 0.55).
    return [origin, h](qint64 i, qint64 j, qint64 k) { return origin + DVector3D(i * h, j * h, k * h); };
}

class CStreamlineFixture
{
public:
    CStreamlineFixture(const QVector<SZoneSetup> &zones, const VelocityField &velocity, const HoleField &hole,
                       qint64 viewerId = 41)
        : m_viewerId(viewerId), m_zones(zones)
    {
        m_simulation = new CTreeSimulation;
        m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, m_viewerId);
        QVector<SP3dBlock> blocks;
        QVector<SSolBlock> values;
        // An empty hole function tests false: three fields are written, and VariableId(3) then
        // gives -1.
        const int fields = hole ? 4 : 3;
        for (int z = 0; z < zones.size(); ++z) {
            const SZoneSetup &setup = zones[z];
            CItem *item = m_simulation->Add(setup.itemId, -1);
            item->SetKind(0);
            item->SetDimensions(setup.dims);
            SP3dBlock block;
            block.i = setup.dims.x, block.j = setup.dims.y, block.k = setup.dims.z;
            SSolBlock value;
            value.i = setup.dims.x, value.j = setup.dims.y, value.k = setup.dims.z;
            // One array per field, so index 3 exists only when there is a hole function.
            value.arrays.assign(size_t(fields), std::vector<double>());
            // Nodes are stored with i running fastest, then j, then k: in a 9 x 8 x 3 zone, node
            // (1, 3, 1) lands at 1 + 9 * (3 + 8 * 1) = 100.
            for (qint64 k = 0; k < setup.dims.z; ++k)
                for (qint64 j = 0; j < setup.dims.y; ++j)
                    for (qint64 i = 0; i < setup.dims.x; ++i) {
                        const DVector3D p = setup.point(i, j, k);
                        block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
                        const DVector3D v = velocity(p);
                        value.arrays[0].push_back(v.x), value.arrays[1].push_back(v.y);
                        value.arrays[2].push_back(v.z);
                        if (hole)
                            value.arrays[3].push_back(hole(z, i, j, k));
                    }
            // Zones without a grid are written too, which keeps z equal to the block index in both
            // files.
            blocks.append(block);
            values.append(value);
        }
        SP3dVariant variant;
        variant.marker = 4;
        const QString gridFile = m_dir.filePath(QStringLiteral("zones.x"));
        const QString valueFile = m_dir.filePath(QStringLiteral("zones.f"));
        // The && chain stops at the first failure, so nothing is written without a valid
        // directory.
        m_ok = m_dir.isValid() && WriteBytes(gridFile, BuildPlot3D(variant, blocks))
               && WriteBytes(valueFile, BuildSolutionFile(SSolFileVariant{53}, values));
        const QStringList names{QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("Hole")};
        // The order of the names is the order of the arrays above, so f serves as both variable
        // index and function index in the file.
        for (int f = 0; f < fields; ++f) {
            auto *variable = new IVariable(m_simulationId, true);
            variable->SetName(names[f]);
            variable->SetLocation(VariableLocation_Vertex);
            m_variableIds.append(variable->GetId());
        }
        for (int z = 0; z < zones.size(); ++z) {
            // Skips the solutions as well as the grid; the item itself stays in the simulation.
            if (!zones[z].withGrid)
                continue;
            // Once m_ok is false, no further grid is registered.
            m_ok = m_ok
                   && CGridManager::Instance()->AddStructuredGridFile(m_simulationId, zones[z].itemId, 0, gridFile, z,
                                                                      0.0, zones[z].dims, IVector3D(1, 1, 1))
                          > 0;
            for (int f = 0; f < fields; ++f)
                CSolutionManager::Instance()->AddSolutionFile(m_simulationId, zones[z].itemId, m_variableIds[f],
                                                              valueFile, z, f, 0.0, zones[z].dims,
                                                              IVector3D(1, 1, 1), false);
        }
    }

    ~CStreamlineFixture()
    {
        // The context goes first because it was built from the solutions, grids and simulation
        // removed below. The files outlive all of this, as m_dir is destroyed only after this
        // body.
        m_context.reset();
        CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
        for (qint64 id : m_variableIds)
            CVariableManager::Instance()->RemoveVariable(id);
        for (const SZoneSetup &setup : m_zones)
            CGridManager::Instance()->RemoveItemGrids(m_simulationId, setup.itemId, 0);
        CSimulationManager::Instance()->RemoveViewer(m_viewerId);
    }

    // Covers the directory, both files and the grid registrations; the solution registrations do
    // not enter into it.
    bool IsValid() const { return m_ok; }
    ISimulation *Simulation() const { return m_simulation; }
    qint64 SimulationId() const { return m_simulationId; }
    // Takes the position in the setup list, not the item id.
    CItem *Zone(int n) const { return m_simulation->GetItem(m_zones[n].itemId, -1); }
    qint64 VariableId(int field) const { return field < m_variableIds.size() ? m_variableIds[field] : -1; }

    // A context over every zone, frozen, as the selectable builds it; ids
    // left out of the variables read -1.
    SStructuredTraceContext &Context(bool withVelocity = true)
    {
        // Built once, so withVelocity counts only on the first call. A test that wants no velocity
        // must call Context(false) before Contexts(), which asks for the default.
        if (!m_context) {
            m_context = std::make_unique<SStructuredTraceContext>();
            m_context->simulation = m_simulation;
            m_context->simulationId = m_simulationId;
            m_context->time = 0.0;
            m_context->variableIds = IVector4D(withVelocity ? VariableId(0) : -1, withVelocity ? VariableId(1) : -1,
                                               withVelocity ? VariableId(2) : -1, VariableId(3));
            // Every zone's entry is requested before the context is marked frozen.
            for (CItem *zone : m_simulation->GetItemsOfKind(0))
                CStreamlineTracer::GetZoneEntry(*m_context, zone);
            m_context->frozen = true;
        }
        return *m_context;
    }
    SStreamlineTraceContexts Contexts()
    {
        SStreamlineTraceContexts contexts;
        // Points at the fixture's own context, so the result must not be used after the fixture is
        // gone.
        contexts.structured = &Context();
        return contexts;
    }

    // The record the tracer reads its settings from.
    CDataPack record;

private:
    QTemporaryDir m_dir;
    qint64 m_viewerId;
    QVector<SZoneSetup> m_zones;
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    QVector<qint64> m_variableIds;
    std::unique_ptr<SStructuredTraceContext> m_context;
    bool m_ok = false;
};
