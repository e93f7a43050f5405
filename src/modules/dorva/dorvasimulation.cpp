/*
 * Gives the simulation its solver record with defaults and makes its items by kind; an unknown
 * kind yields null.
 */
#include "modules/dorva/dorvasimulation.h"

#include "modules/dorva/dorvalogitem.h"
#include "modules/unstructured/unsblock.h"

CDorvaSimulation::CDorvaSimulation(qint64 moduleId) : CUnstructuredSolverSimulation(moduleId, QStringLiteral("Dorva"))
{
    m_solver.InitDefaults();
}

CDorvaSimulation::~CDorvaSimulation()
{
    // Done in this body because m_solver is destroyed only after it, so the record outlives the
    // items.
    ISimulation::DeleteAllItems();
}

CItem *CDorvaSimulation::NewItem(qint64 kind) const
{
    if (kind == kBlockKind)
        return new CUnsBlock;
    if (kind == kLogKind)
        return new CDorvaLogItem;
    return nullptr;
}
