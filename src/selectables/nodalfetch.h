#pragma once
// CNodalFetch: the grids and solutions one computation over a selectable's
// nodes fetches, handed back together however the computation ends, with
// the node-value and blanking reads the extremes and the plane-cut
// integrals share.

#include "core/geometry.h"
#include "core/services/memoryitem.h"

#include <QVector>
#include <QtGlobal>

class IGrid;
class ISolution;
class IStructredSolution;

// A fetched solution read by (i, j, k) when it is a structured one, else by
// the node number in the first component.
struct SNodalField
{
    ISolution *solution = nullptr;
    IStructredSolution *structured = nullptr;

    explicit operator bool() const { return solution != nullptr; }
    double At(const IVector3D &node) const;
    // A node passes the blanking test when there is no blanking solution or
    // it is exactly 1.0 there.
    bool Passes(const IVector3D &node) const;
};

class CNodalFetch
{
public:
    CNodalFetch(qint64 simulationId, double time) : m_simulationId(simulationId), m_time(time) {}
    ~CNodalFetch() { DisposeAll(m_held); }
    CNodalFetch(const CNodalFetch &) = delete;
    CNodalFetch &operator=(const CNodalFetch &) = delete;

    IGrid *ItemGrid(qint64 itemId);
    IGrid *Grid(qint64 itemId, qint64 subId);
    // The whole block's solution of a variable for an item; empty for -1.
    SNodalField Field(qint64 variableId, qint64 itemId);
    // The blanking variable's solution for location, or empty.
    SNodalField Blanking(int location, qint64 itemId);

private:
    qint64 m_simulationId;
    double m_time;
    QVector<IDisposable *> m_held;
};

// A variable id that names a registered variable.
bool IsKnownVariable(qint64 variableId);
// The location of a known variable, else -1.
int LocationOfVariable(qint64 variableId);
