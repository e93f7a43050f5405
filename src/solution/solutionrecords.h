#pragma once
// The solution manager's nested records: per simulation its items, per item
// its variables, per variable its inner blocks (solutions of equal
// dimensions and minimum index) and per block its time levels. A variable's
// blocks and levels follow exactly the rules of the grid manager's blocks,
// so they are kept in its record class. Plain values; the manager guards
// them and releases the ids they give up.

#include "grid/gridrecords.h"

#include <QVector>

// A solution entry: (first solution id, second solution id, weight of the
// first) in a DVector3D; (-1, -1, -1) is none.
using SolutionEntryList = QVector<DVector3D>;
// Gives the file name of a registered solution id; false when it has none.
using SolutionNameResolver = GridNameResolver;

// The variables of one item, each with its inner blocks.
class CItemSolution
{
public:
    virtual ~CItemSolution() = default;

    // Position of the variable; it is appended with no blocks when absent.
    int getVariableIndex(qint64 variableId);
    // Inner id of the variable's block with these dimensions and minimum
    // index; a new block (ids 1, 2, 3 per variable) when there is none.
    qint64 getInnerId(qint64 variableId, const IVector3D &dims, const IVector3D &minIndex);
    void addSolution(qint64 variableId, qint64 innerId, qint64 solutionId, double time, QVector<qint64> *released);

    // Timed blocks first (the last such block first), untimed ones after in
    // block order; variable -1 concatenates every variable's list.
    SolutionEntryList getSolutionEntries(qint64 variableId, double time, bool exact) const;
    // Variable -1: every variable, last first. The variable goes with its blocks.
    void removeSolutions(qint64 variableId, QVector<qint64> *released);
    void retimeSolutions(const QStringList &names, const QVector<qint64> &codes,
                         const SolutionNameResolver &resolve, QVector<qint64> *released);
    // Whether the variable has a block with at least one level.
    bool hasLevels(qint64 variableId) const;
    // Solution ids for the names list: variables last first, blocks last
    // first, levels in time order.
    QVector<qint64> namedSolutionIds() const;

    bool isEmpty() const { return m_variableIds.isEmpty(); }
    const QVector<qint64> &variableIds() const { return m_variableIds; }
    // The variable's blocks; null when the item lacks the variable.
    const CItemGrid *blocksOf(qint64 variableId) const;

private:
    QVector<qint64> m_variableIds;
    QVector<CItemGrid> m_blocks;
};

// The items of one simulation, in order of first registration, and the
// variables the simulation registered.
class CSimulationSolution
{
public:
    virtual ~CSimulationSolution() = default;

    void addSolution(qint64 itemId, qint64 variableId, const IVector3D &dims, const IVector3D &minIndex,
                     qint64 solutionId, double time, QVector<qint64> *released);
    // Item id -1: every item's entries, item after item.
    SolutionEntryList getSolutionEntries(qint64 itemId, qint64 variableId, double time, bool exact) const;
    // Item id -1 takes every item (last first) and then empties the item and
    // variable lists; items left without variables are dropped.
    void removeItemSolutions(qint64 itemId, qint64 variableId, QVector<qint64> *released);
    QVector<qint64> namedSolutionIds(qint64 itemId) const;
    void retimeSolutions(const QStringList &names, const QVector<qint64> &codes,
                         const SolutionNameResolver &resolve, QVector<qint64> *released);
    bool hasLevels(qint64 variableId) const;
    // Every solution id the records hold.
    QVector<qint64> allSolutionIds() const;

    const QVector<qint64> &variableIds() const { return m_variableIds; }
    const QVector<qint64> &itemIds() const { return m_itemIds; }
    const QVector<CItemSolution> &itemSolutions() const { return m_items; }

private:
    QVector<qint64> m_variableIds;
    QVector<qint64> m_itemIds;
    QVector<CItemSolution> m_items;
};
