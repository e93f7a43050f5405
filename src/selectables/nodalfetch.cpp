/*
 * Fetches grids and solutions for one simulation and time, and reads single node values from them.
 * Each fetched pointer goes into m_held, which the destructor disposes of, so a grid or
 * SNodalField must not be used after its CNodalFetch has gone.
 */
#include "selectables/nodalfetch.h"

#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

double SNodalField::At(const IVector3D &node) const
{
    // A structured solution reads node (2, 3, 4) by all three indices; otherwise (17, 0, 0) reads
    // node 17.
    if (structured)
        return structured->GetValueAt(node);
    return solution ? solution->GetValue(node.x) : 0.0;
}

bool SNodalField::Passes(const IVector3D &node) const
{
    // The null test comes first because At gives 0.0 without a solution, which would block each
    // node.
    return !solution || At(node) == 1.0;
}

IGrid *CNodalFetch::ItemGrid(qint64 itemId)
{
    IGrid *grid = CGridManager::Instance()->GetItemGrid(m_simulationId, itemId, m_time);
    m_held.append(grid);
    return grid;
}

IGrid *CNodalFetch::Grid(qint64 itemId, qint64 subId)
{
    IGrid *grid = CGridManager::Instance()->GetGrid(m_simulationId, itemId, subId, m_time);
    m_held.append(grid);
    return grid;
}

SNodalField CNodalFetch::Field(qint64 variableId, qint64 itemId)
{
    SNodalField field;
    if (variableId == -1)
        return field;
    field.solution = CSolutionManager::Instance()->GetSolution(variableId, m_simulationId, itemId, m_time,
                                                               IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
    m_held.append(field.solution);
    // Null for an unstructured solution, which At then reads by node number. Both pointers name
    // one object, so it is held once.
    field.structured = dynamic_cast<IStructredSolution *>(field.solution);
    return field;
}

SNodalField CNodalFetch::Blanking(int location, qint64 itemId)
{
    const IVariable *blanking = CVariableManager::Instance()->FindVariableByLocation(m_simulationId, location);
    // Without a blanking variable the field is empty, and Passes lets each node through.
    return blanking ? Field(blanking->GetId(), itemId) : SNodalField();
}

bool IsKnownVariable(qint64 variableId)
{
    return variableId != -1 && CVariableManager::Instance()->GetVariable(variableId);
}

int LocationOfVariable(qint64 variableId)
{
    const IVariable *variable = variableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(variableId);
    return variable ? variable->GetLocation() : -1;
}
