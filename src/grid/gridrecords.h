#pragma once
// The grid manager's nested records: per simulation its items, per item its
// inner blocks (grids of equal dimensions and minimum index), per block its
// time levels. Plain values; the manager guards and releases.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A grid entry is (first grid id, second grid id, weight of the first) in a
// DVector3D; (-1, -1, -1) is no grid.
using GridEntryList = QVector<DVector3D>;

// Gives the file name of a registered grid id; false when the id has no
// views any more.
using GridNameResolver = std::function<bool(qint64 gridId, QString *name)>;

// The time levels of one inner block, ascending in time, no two equal.
class CInnerGrid
{
public:
    virtual ~CInnerGrid() = default;

    // Sorted insertion; a level already at the same time is replaced and its
    // grid id appended to released.
    void addGrid(qint64 subId, qint64 gridId, double time, QVector<qint64> *released);

    // The entry for (subId, time); levelTime receives the time the entry
    // stands for (t itself for a blend).
    DVector3D getGridEntry(qint64 subId, double time, bool exact, double *levelTime) const;

    // Drops the levels of subId (-1: all), appending their ids to released.
    void removeGrids(qint64 subId, QVector<qint64> *released);

    // Gives every level the time code of its file's first position in names;
    // levels whose file is not listed are released.
    void retimeGrids(const QStringList &names, const QVector<qint64> &codes, const GridNameResolver &resolve,
                     QVector<qint64> *released);

    // First position in [lo, hi] whose time is not less than t (hi + 1 when
    // t is beyond the range).
    qint64 findInsertIndex(qint64 lo, qint64 hi, double t) const;
    // First position in [lo, hi] whose time is not less than t, the high end
    // when none is; -1 for an empty range.
    qint64 findTimeIndex(qint64 lo, qint64 hi, double t) const;

    int levelCount() const { return m_gridIds.size(); }
    bool isEmpty() const { return m_gridIds.isEmpty(); }
    const QVector<qint64> &gridIds() const { return m_gridIds; }
    const QVector<qint64> &subIds() const { return m_subIds; }
    const QVector<double> &times() const { return m_times; }

private:
    // Position of a level whose time equals t exactly, -1 when none.
    int findExactTime(double t) const;
    void removeLevel(int index);

    QVector<qint64> m_gridIds;
    QVector<qint64> m_subIds;
    QVector<double> m_times;
};

// The inner blocks of one item, in order of first appearance.
class CItemGrid
{
public:
    virtual ~CItemGrid() = default;

    // Inner id of the block with these dimensions and minimum index; a new
    // block is appended when there is none.
    qint64 getInnerId(const IVector3D &dims, const IVector3D &minIndex);
    // False (and logged) when the item has no block of that inner id.
    bool addGrid(qint64 subId, qint64 innerId, qint64 gridId, double time, QVector<qint64> *released);

    // Timed blocks first, the last such block first; untimed blocks after,
    // in block order.
    GridEntryList getGridEntries(qint64 subId, double time, bool exact) const;

    void removeGrids(qint64 subId, QVector<qint64> *released);
    QStringList getGridNames(const GridNameResolver &resolve) const;
    void retimeGrids(const QStringList &names, const QVector<qint64> &codes, const GridNameResolver &resolve,
                     QVector<qint64> *released);

    bool isEmpty() const { return m_innerIds.isEmpty(); }
    const QVector<qint64> &innerIds() const { return m_innerIds; }
    const QVector<IVector3D> &dimensions() const { return m_dims; }
    const QVector<IVector3D> &minIndices() const { return m_minIndices; }
    const QVector<CInnerGrid> &innerGrids() const { return m_inner; }

private:
    void removeBlock(int index);

    QVector<IVector3D> m_dims;
    QVector<IVector3D> m_minIndices;
    QVector<qint64> m_innerIds;
    QVector<CInnerGrid> m_inner;
};

// The items of one simulation, in order of first registration.
class CSimulationGrid
{
public:
    virtual ~CSimulationGrid() = default;

    void addGrid(qint64 itemId, qint64 subId, const IVector3D &dims, const IVector3D &minIndex, qint64 gridId,
                 double time, QVector<qint64> *released);
    // Item id -1: every item's entries, item after item.
    GridEntryList getGridEntries(qint64 itemId, qint64 subId, double time, bool exact) const;
    // Item id -1: every item, last first. Emptied items are dropped.
    void removeItemGrids(qint64 itemId, qint64 subId, QVector<qint64> *released);
    QStringList getItemGridNames(qint64 itemId, const GridNameResolver &resolve) const;
    // Items are kept even when they lose every block.
    void retimeGrids(const QStringList &names, const QVector<qint64> &codes, const GridNameResolver &resolve,
                     QVector<qint64> *released);

    bool hasItem(qint64 itemId) const { return m_itemIds.contains(itemId); }
    // Every registered grid id of the simulation.
    QVector<qint64> allGridIds() const;
    const QVector<qint64> &itemIds() const { return m_itemIds; }
    const QVector<CItemGrid> &itemGrids() const { return m_items; }

private:
    QVector<qint64> m_itemIds;
    QVector<CItemGrid> m_items;
};
