#pragma once
// A structured block as the surface tests need it: a simulation in the
// simulation manager with items of given dimensions, PLOT3D grid files laid
// out byte by byte from a point function and registered with the grid
// manager, and fields written to function files and registered as
// variables with the solution manager. Everything goes in the destructor.

#include "../core/plaindoubles.h"
#include "../solution/solutionfiletestutil.h"

#include "core/item.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QTemporaryDir>

#include <functional>

using PointFunction = std::function<DVector3D(qint64 i, qint64 j, qint64 k)>;
using FieldFunction = std::function<double(qint64 i, qint64 j, qint64 k)>;

class CBlockSimulation : public CPlainSimulation
{
public:
    ~CBlockSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    bool HasAnalyzedResults() const override { return analyzedResults; }

    bool analyzedResults = false;

    CItem *AddBlockItem(qint64 itemId, const IVector3D &dims, const QString &name)
    {
        auto *item = new CItem;
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        item->SetDimensions(dims);
        item->SetNamePart(name, 0);
        InsertItem(item, -1);
        return item;
    }
};

struct SBlockField
{
    QString name;
    int location = VariableLocation_Vertex;
    bool blanking = false;
    FieldFunction value;
};

class CSurfaceBlockFixture
{
public:
    explicit CSurfaceBlockFixture(qint64 viewerId) : m_viewerId(viewerId)
    {
        m_simulation = new CBlockSimulation;
        m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, viewerId);
    }
    ~CSurfaceBlockFixture()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
        for (qint64 id : m_variableIds)
            CVariableManager::Instance()->RemoveVariable(id);
        for (qint64 itemId : m_gridItems)
            CGridManager::Instance()->RemoveItemGrids(m_simulationId, itemId, -1);
        CSimulationManager::Instance()->RemoveViewer(m_viewerId);
    }
    CSurfaceBlockFixture(const CSurfaceBlockFixture &) = delete;
    CSurfaceBlockFixture &operator=(const CSurfaceBlockFixture &) = delete;

    bool IsValid() const { return m_dir.isValid() && m_simulationId > 0; }
    qint64 SimulationId() const { return m_simulationId; }
    CBlockSimulation *Simulation() const { return m_simulation; }

    // Writes the block's points and registers them for item (subId 0 the
    // nodes, 1 the cell centres) at time; returns the grid id.
    qint64 AddGrid(qint64 itemId, const IVector3D &dims, const PointFunction &point, qint64 subId = 0,
                   double time = 0.0)
    {
        SP3dBlock block;
        block.i = dims.x, block.j = dims.y, block.k = dims.z;
        for (qint64 k = 1; k <= dims.z; ++k)
            for (qint64 j = 1; j <= dims.y; ++j)
                for (qint64 i = 1; i <= dims.x; ++i) {
                    const DVector3D p = point(i, j, k);
                    block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
                }
        const QString file = m_dir.filePath(QStringLiteral("grid%1.x").arg(m_fileCount++));
        SP3dVariant variant;
        variant.marker = 4;
        if (!WriteBytes(file, BuildPlot3D(variant, {block})))
            return -1;
        if (!m_gridItems.contains(itemId))
            m_gridItems.append(itemId);
        return CGridManager::Instance()->AddStructuredGridFile(m_simulationId, itemId, subId, file, 0, time, dims,
                                                               IVector3D(1, 1, 1));
    }

    // Writes the fields into one function file of dims points and registers
    // each as a new variable of item at time; returns their ids in order.
    QVector<qint64> AddFields(qint64 itemId, const IVector3D &dims, const QVector<SBlockField> &fields,
                              double time = 0.0)
    {
        SSolBlock values;
        values.i = dims.x, values.j = dims.y, values.k = dims.z;
        values.arrays.assign(size_t(fields.size()), std::vector<double>());
        for (int f = 0; f < fields.size(); ++f)
            for (qint64 k = 1; k <= dims.z; ++k)
                for (qint64 j = 1; j <= dims.y; ++j)
                    for (qint64 i = 1; i <= dims.x; ++i)
                        values.arrays[size_t(f)].push_back(fields[f].value(i, j, k));
        const QString file = m_dir.filePath(QStringLiteral("field%1.f").arg(m_fileCount++));
        QVector<qint64> ids;
        // 53: a double-precision multi-block function file with markers.
        if (!WriteBytes(file, BuildSolutionFile(SSolFileVariant{53}, {values})))
            return ids;
        for (int f = 0; f < fields.size(); ++f) {
            const qint64 id = VariableNamed(fields[f]);
            CSolutionManager::Instance()->AddSolutionFile(m_simulationId, itemId, id, file, 0, f, time, dims,
                                                          IVector3D(1, 1, 1), false);
            ids.append(id);
        }
        return ids;
    }

private:
    // One variable per name and location, made on first use.
    qint64 VariableNamed(const SBlockField &field)
    {
        const qint64 existing = CVariableManager::Instance()->FindVariable(m_simulationId, field.name, field.location);
        if (existing != -1 && m_variableIds.contains(existing))
            return existing;
        auto *variable = new IVariable(m_simulationId, true);
        variable->SetName(field.name);
        variable->SetLocation(field.location);
        variable->SetBlanking(field.blanking);
        m_variableIds.append(variable->GetId());
        return variable->GetId();
    }

    QTemporaryDir m_dir;
    qint64 m_viewerId;
    CBlockSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    int m_fileCount = 0;
    QVector<qint64> m_gridItems;
    QVector<qint64> m_variableIds;
};
