/*
 * Fills the solver record's defaults on construction, and maps an item kind to a new block or log
 * item, with null for any other kind.
 */
#include "modules/fenro/fenrosimulation.h"

#include "modules/fenro/fenrologitem.h"
#include "modules/fenro/fenrounsblock.h"

CFenroSimulation::CFenroSimulation() : CUnstructuredSolverSimulation(kFenroModuleId, QStringLiteral("Fenro"))
{
    m_solver.InitDefaults();
}

CFenroSimulation::~CFenroSimulation()
{
    ISimulation::DeleteAllItems();
}

CItem *CFenroSimulation::NewItem(qint64 kind) const
{
    if (kind == kBlockKind)
        return new CFenroUnsBlock;
    if (kind == kLogKind)
        return new CFenroLogItem;
    return nullptr;
}
