/*
 * Files solution ids under item, variable, block and time, for one simulation per
 * CSimulationSolution. Each level keeps a list of ids beside a list of records, and one index
 * serves both, so they must grow and shrink together. Adding walks down from the item to the
 * variable to the block, making whatever is still absent; lookups and removals take the same path,
 * with -1 as a wildcard. Only ids are handled here, no solution objects: the released list is
 * handed down with each change for the caller to act on. Nothing here locks, so callers must keep
 * readers and writers apart.
 */
#include "solution/solutionrecords.h"

// A variable's levels carry no sub id of their own: every level is filed
// under 0 and asked for with -1 (any).
namespace {
constexpr qint64 LevelKey = 0;
constexpr qint64 AnyLevel = -1;
} // namespace

// -------------------------------------------------------------- CItemSolution

int CItemSolution::getVariableIndex(qint64 variableId)
{
    // Finds or adds: a new variable gets an empty block record at the same index as its id. With
    // ids {5, 7}, asking for 9 appends to both lists and returns 2.
    int i = m_variableIds.indexOf(variableId);
    if (i < 0) {
        m_variableIds.append(variableId);
        m_blocks.append(CItemGrid());
        i = m_variableIds.size() - 1;
    }
    return i;
}

qint64 CItemSolution::getInnerId(qint64 variableId, const IVector3D &dims, const IVector3D &minIndex)
{
    return m_blocks[getVariableIndex(variableId)].getInnerId(dims, minIndex);
}

void CItemSolution::addSolution(qint64 variableId, qint64 innerId, qint64 solutionId, double time,
                                QVector<qint64> *released)
{
    // An unknown variable is ignored, and its solutionId is not filed. getInnerId must therefore
    // run first, since it makes the variable's entry.
    const int i = m_variableIds.indexOf(variableId);
    if (i >= 0)
        m_blocks[i].addGrid(LevelKey, innerId, solutionId, time, released);
}

SolutionEntryList CItemSolution::getSolutionEntries(qint64 variableId, double time, bool exact) const
{
    if (variableId == -1) {
        SolutionEntryList all;
        for (const CItemGrid &blocks : m_blocks)
            all += blocks.getGridEntries(AnyLevel, time, exact);
        return all;
    }
    const CItemGrid *blocks = blocksOf(variableId);
    return blocks ? blocks->getGridEntries(AnyLevel, time, exact) : SolutionEntryList();
}

void CItemSolution::removeSolutions(qint64 variableId, QVector<qint64> *released)
{
    // Runs backwards because a removal shifts later entries down. With ids {5, 7, 9}, removing 7
    // at index 1 moves 9 there, which has already been visited.
    for (int i = m_variableIds.size() - 1; i >= 0; --i) {
        if (variableId != -1 && m_variableIds[i] != variableId)
            continue;
        // Must precede the two removals below: once the block record is gone, its solution ids
        // can't be collected.
        m_blocks[i].removeGrids(AnyLevel, released);
        m_variableIds.remove(i);
        m_blocks.remove(i);
    }
}

void CItemSolution::retimeSolutions(const QStringList &names, const QVector<qint64> &codes,
                                    const SolutionNameResolver &resolve, QVector<qint64> *released)
{
    // Reaches every variable of the item. The resolver travels along because the records hold ids,
    // not file names.
    for (CItemGrid &blocks : m_blocks)
        blocks.retimeGrids(names, codes, resolve, released);
}

bool CItemSolution::hasLevels(qint64 variableId) const
{
    const CItemGrid *blocks = blocksOf(variableId);
    if (!blocks)
        return false;
    // Finding the variable's entry is not enough, as getInnerId makes one before any level is
    // filed.
    for (const CInnerGrid &inner : blocks->innerGrids()) {
        if (!inner.isEmpty())
            return true;
    }
    return false;
}

QVector<qint64> CItemSolution::namedSolutionIds() const
{
    QVector<qint64> ids;
    // Lists the last registered variable and its last block first, the reverse of allSolutionIds.
    for (int v = m_blocks.size() - 1; v >= 0; --v) {
        const QVector<CInnerGrid> &inner = m_blocks[v].innerGrids();
        for (int b = inner.size() - 1; b >= 0; --b)
            ids += inner[b].gridIds();
    }
    return ids;
}

const CItemGrid *CItemSolution::blocksOf(qint64 variableId) const
{
    // The pointer leads into m_blocks, so it holds only until a variable is added or removed.
    const int i = m_variableIds.indexOf(variableId);
    return i < 0 ? nullptr : &m_blocks[i];
}

// -------------------------------------------------------- CSimulationSolution

void CSimulationSolution::addSolution(qint64 itemId, qint64 variableId, const IVector3D &dims,
                                      const IVector3D &minIndex, qint64 solutionId, double time,
                                      QVector<qint64> *released)
{
    int i = m_itemIds.indexOf(itemId);
    if (i < 0) {
        m_itemIds.append(itemId);
        m_items.append(CItemSolution());
        i = m_itemIds.size() - 1;
    }
    // This order is required: getInnerId makes the variable's entry that addSolution then looks
    // up.
    const qint64 innerId = m_items[i].getInnerId(variableId, dims, minIndex);
    m_items[i].addSolution(variableId, innerId, solutionId, time, released);
    if (!m_variableIds.contains(variableId))
        m_variableIds.append(variableId);
}

SolutionEntryList CSimulationSolution::getSolutionEntries(qint64 itemId, qint64 variableId, double time,
                                                          bool exact) const
{
    if (itemId == -1) {
        SolutionEntryList all;
        for (const CItemSolution &item : m_items)
            all += item.getSolutionEntries(variableId, time, exact);
        return all;
    }
    const int i = m_itemIds.indexOf(itemId);
    return i < 0 ? SolutionEntryList() : m_items[i].getSolutionEntries(variableId, time, exact);
}

void CSimulationSolution::removeItemSolutions(qint64 itemId, qint64 variableId, QVector<qint64> *released)
{
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (itemId != -1 && m_itemIds[i] != itemId)
            continue;
        m_items[i].removeSolutions(variableId, released);
        // Id and record leave together, keeping the indexes of both lists aligned.
        if (m_items[i].isEmpty()) {
            m_itemIds.remove(i);
            m_items.remove(i);
        }
    }
    if (itemId == -1) {
        m_itemIds.clear();
        m_items.clear();
        m_variableIds.clear();
    }
}

QVector<qint64> CSimulationSolution::namedSolutionIds(qint64 itemId) const
{
    // Here -1 is no wildcard but is looked up like any other id; an unknown item gives an empty
    // list.
    const int i = m_itemIds.indexOf(itemId);
    return i < 0 ? QVector<qint64>() : m_items[i].namedSolutionIds();
}

void CSimulationSolution::retimeSolutions(const QStringList &names, const QVector<qint64> &codes,
                                          const SolutionNameResolver &resolve, QVector<qint64> *released)
{
    for (CItemSolution &item : m_items)
        item.retimeSolutions(names, codes, resolve, released);
}

bool CSimulationSolution::hasLevels(qint64 variableId) const
{
    for (const CItemSolution &item : m_items) {
        if (item.hasLevels(variableId))
            return true;
    }
    return false;
}

QVector<qint64> CSimulationSolution::allSolutionIds() const
{
    QVector<qint64> ids;
    for (const CItemSolution &item : m_items) {
        // The result of blocksOf needs no null test, since the ids come from the item itself.
        for (qint64 v : item.variableIds()) {
            for (const CInnerGrid &inner : item.blocksOf(v)->innerGrids())
                ids += inner.gridIds();
        }
    }
    return ids;
}
