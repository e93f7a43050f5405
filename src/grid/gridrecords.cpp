/*
 * Files grid ids by simulation, item, block and time, and turns a time query into the ids and
 * weight of the grids to use. Adding goes down from CSimulationGrid through CItemGrid to
 * CInnerGrid, making the item and block on the way; queries take the same path and gather at most
 * one entry per block. The classes hold parallel vectors whose positions must stay in step. No
 * grid is freed here: ids to be given back are appended to the released list when the caller
 * passes one.
 */
#include "grid/gridrecords.h"

#include "core/debuglog.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// getGridEntries recognises this by x alone, so -1 cannot serve as a real grid id.
const DVector3D NoEntry(-1.0, -1.0, -1.0);

// The same id fills both slots, so a reader of either finds the grid. Ids pass through double,
// which is exact up to 2^53.
DVector3D SingleEntry(qint64 gridId)
{
    return DVector3D(double(gridId), double(gridId), 1.0);
}

} // namespace

// ---------------------------------------------------------------- CInnerGrid

qint64 CInnerGrid::findInsertIndex(qint64 lo, qint64 hi, double t) const
{
    // Past these tests t lies strictly between the times at lo and hi, and mid stays an end of the
    // half searched next, so the range shrinks to two neighbours. A level equal to t is passed
    // over unless it is at lo: times 1, 3, 5 with t = 3 give 2.
    if (lo > hi)
        return lo;
    if (!(m_times[int(lo)] < t))
        return lo;
    if (!(t < m_times[int(hi)]))
        return hi + 1;
    if (hi == lo + 1)
        return hi;
    const qint64 mid = (lo + hi) / 2;
    if (!(m_times[int(mid)] < t))
        return findInsertIndex(lo, mid, t);
    return findInsertIndex(mid, hi, t);
}

qint64 CInnerGrid::findTimeIndex(qint64 lo, qint64 hi, double t) const
{
    if (lo > hi)
        return -1;
    if (!(m_times[int(lo)] < t))
        return lo;
    if (!(t < m_times[int(hi)]) || hi == lo + 1)
        return hi;
    const qint64 mid = (lo + hi) / 2;
    // A time equal to t goes right, where it becomes lo and is returned at once. With times 1, 3,
    // 5, 9, t = 3 gives 1 and t = 4 gives 2.
    if (m_times[int(mid)] > t)
        return findTimeIndex(lo, mid, t);
    return findTimeIndex(mid, hi, t);
}

int CInnerGrid::findExactTime(double t) const
{
    int lo = 0;
    int hi = m_times.size() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // Compared without tolerance: a time that is off by rounding counts as absent.
        if (m_times[mid] == t)
            return mid;
        if (m_times[mid] < t)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void CInnerGrid::removeLevel(int index)
{
    m_gridIds.remove(index);
    m_subIds.remove(index);
    m_times.remove(index);
}

void CInnerGrid::addGrid(qint64 subId, qint64 gridId, double time, QVector<qint64> *released)
{
    const int n = m_times.size();
    int p;
    if (n == 0 || !(time > m_times.first()))
        p = 0;
    else if (!(time < m_times.last()))
        p = n;
    else
        p = int(findInsertIndex(0, n - 1, time));

    m_gridIds.insert(p, gridId);
    m_subIds.insert(p, subId);
    m_times.insert(p, time);

    // The new level goes in first and then pushes out a neighbour of equal time, whatever its sub
    // id. Times were distinct before, so there is at most one, after p when time equals the first
    // level and before p when it equals a later one.
    int replaced = -1;
    if (p + 1 < m_times.size() && m_times[p + 1] == time)
        replaced = p + 1;
    else if (p > 0 && m_times[p - 1] == time)
        replaced = p - 1;
    if (replaced >= 0) {
        if (released)
            released->append(m_gridIds[replaced]);
        removeLevel(replaced);
    }
}

DVector3D CInnerGrid::getGridEntry(qint64 subId, double time, bool exact, double *levelTime) const
{
    double dummy = 0.0;
    double &level = levelTime ? *levelTime : dummy;
    const int n = m_times.size();
    if (n == 0)
        return NoEntry;

    // A lone level answers for every time, even in an exact query. A time of -1 asks for the first
    // level.
    if (n == 1 || time == -1.0) {
        level = m_times[0];
        return (subId == -1 || m_subIds[0] == subId) ? SingleEntry(m_gridIds[0]) : NoEntry;
    }

    if (exact) {
        // The wanted time is tried first, then the level at -1, which stands for no time. If the
        // time is found under another sub id, the search ends without trying -1.
        for (double t : {time, -1.0}) {
            const int i = findExactTime(t);
            if (i < 0)
                continue;
            level = t;
            return (subId == -1 || m_subIds[i] == subId) ? SingleEntry(m_gridIds[i]) : NoEntry;
        }
        return NoEntry;
    }

    // A level at -1 has no place on the time axis and must not be blended with the next one.
    const int lo = m_times[0] == -1.0 ? 1 : 0;
    const int hi = n - 1;
    int upper;
    if (!(m_times[lo] < time))
        upper = lo;
    else if (!(time < m_times[hi]) || lo == hi - 1)
        upper = hi;
    else
        upper = int(findTimeIndex(lo, hi, time));

    // Outside the range both ends meet on the first or last level, so the result is held there,
    // not extrapolated.
    int lower;
    if (upper == lo || (upper == hi && !(time < m_times[hi])))
        lower = upper;
    else
        lower = upper - 1;

    double weight = 1.0;
    if (lower != upper && m_times[lower] != m_times[upper]) {
        // With levels at 0, 10 and 20, time 12.5 gives 1 - 2.5 / 10 = 0.75 for the level at 10.
        // Time 10 itself gives the levels at 0 and 10 with weight 0, so the second grid alone
        // counts.
        weight = 1.0 - (time - m_times[lower]) / (m_times[upper] - m_times[lower]);
        level = time;
    } else {
        level = m_times[lower];
    }
    if (weight == 1.0)
        return SingleEntry(m_gridIds[lower]);
    return DVector3D(double(m_gridIds[lower]), double(m_gridIds[upper]), weight);
}

void CInnerGrid::removeGrids(qint64 subId, QVector<qint64> *released)
{
    // Backwards, so that a removal does not shift the levels still to be visited.
    for (int i = m_gridIds.size() - 1; i >= 0; --i) {
        if (subId != -1 && m_subIds[i] != subId)
            continue;
        if (released)
            released->append(m_gridIds[i]);
        removeLevel(i);
    }
}

void CInnerGrid::retimeGrids(const QStringList &names, const QVector<qint64> &codes, const GridNameResolver &resolve,
                             QVector<qint64> *released)
{
    // A name without a code counts as not listed. Each name's first place,
    // found once: a series can list thousands of files for as many levels.
    const int listed = qMin(names.size(), codes.size());
    QHash<QString, int> places;
    places.reserve(listed);
    // Filled from the back because insert overwrites: for a, b, a the name a gets 2 and then 0.
    for (int k = listed - 1; k >= 0; --k)
        places.insert(names[k], k);
    QVector<qint64> keptIds;
    QVector<qint64> keptSubs;
    QVector<double> keptTimes;
    for (int i = m_gridIds.size() - 1; i >= 0; --i) {
        QString name;
        if (!resolve || !resolve(m_gridIds[i], &name))
            continue; // released meanwhile: nothing left to hand back
        const int k = places.value(name, -1);
        if (k < 0) {
            if (released)
                released->append(m_gridIds[i]);
            continue;
        }
        keptIds.append(m_gridIds[i]);
        keptSubs.append(m_subIds[i]);
        keptTimes.append(double(codes[k]));
    }
    // The kept levels in time order, built at once rather than inserted one
    // by one. Of levels that now share a time the one added last by a
    // one-by-one insertion (the earliest in the old order) stays.
    QVector<int> order(keptIds.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable: levels were gathered from last to first, so within one new time the
    // earliest old level comes last and survives. Grids 11, 12, 13 at times 1, 2, 3 given codes 5,
    // 5, 7 end as 11 at 5 and 13 at 7, with 12 released.
    std::stable_sort(order.begin(), order.end(), [&keptTimes](int a, int b) { return keptTimes[a] < keptTimes[b]; });
    m_gridIds.clear();
    m_subIds.clear();
    m_times.clear();
    for (int n = 0; n < order.size(); ++n) {
        const int i = order[n];
        if (n + 1 < order.size() && keptTimes[order[n + 1]] == keptTimes[i]) {
            if (released)
                released->append(keptIds[i]);
            continue;
        }
        m_gridIds.append(keptIds[i]);
        m_subIds.append(keptSubs[i]);
        m_times.append(keptTimes[i]);
    }
}

// ----------------------------------------------------------------- CItemGrid

qint64 CItemGrid::getInnerId(const IVector3D &dims, const IVector3D &minIndex)
{
    for (int i = 0; i < m_innerIds.size(); ++i) {
        if (m_dims[i] == dims && m_minIndices[i] == minIndex)
            return m_innerIds[i];
    }
    // Ids ascend, so the one after the last is free. Once the last block is removed its id is
    // handed out again, so an inner id must not be kept across removals.
    const qint64 id = m_innerIds.isEmpty() ? 1 : m_innerIds.last() + 1;
    m_dims.append(dims);
    m_minIndices.append(minIndex);
    m_innerIds.append(id);
    m_inner.append(CInnerGrid());
    return id;
}

bool CItemGrid::addGrid(qint64 subId, qint64 innerId, qint64 gridId, double time, QVector<qint64> *released)
{
    const int i = m_innerIds.indexOf(innerId);
    if (i < 0) {
        CDebugLog::Instance()->Log(QStringLiteral("CItemGrid::addGrid: innerId %1 NOT FOUND in list of %2, "
                                                  "subId=%3 gridId=%4 time=%5")
                                       .arg(innerId)
                                       .arg(m_innerIds.size())
                                       .arg(subId)
                                       .arg(gridId)
                                       .arg(QString::number(time, 'g', QLocale::FloatingPointShortest)),
                                   0);
        return false;
    }
    m_inner[i].addGrid(subId, gridId, time, released);
    return true;
}

GridEntryList CItemGrid::getGridEntries(qint64 subId, double time, bool exact) const
{
    GridEntryList timed;
    GridEntryList untimed;
    for (const CInnerGrid &inner : m_inner) {
        double level = -1.0;
        const DVector3D entry = inner.getGridEntry(subId, time, exact, &level);
        if (entry.x == -1.0)
            continue;
        // Blocks A and C with times and B without come out as C, A, B.
        if (level == -1.0)
            untimed.append(entry);
        else
            timed.prepend(entry);
    }
    return timed + untimed;
}

void CItemGrid::removeBlock(int index)
{
    m_dims.remove(index);
    m_minIndices.remove(index);
    m_innerIds.remove(index);
    m_inner.remove(index);
}

void CItemGrid::removeGrids(qint64 subId, QVector<qint64> *released)
{
    for (int i = m_inner.size() - 1; i >= 0; --i) {
        m_inner[i].removeGrids(subId, released);
        if (m_inner[i].isEmpty())
            removeBlock(i);
    }
}

QStringList CItemGrid::getGridNames(const GridNameResolver &resolve) const
{
    QStringList names;
    for (const CInnerGrid &inner : m_inner) {
        for (qint64 id : inner.gridIds()) {
            QString name;
            // An unresolved id still adds an empty name, so the list keeps one name per level.
            if (!resolve || !resolve(id, &name))
                name.clear();
            names.append(name);
        }
    }
    return names;
}

void CItemGrid::retimeGrids(const QStringList &names, const QVector<qint64> &codes, const GridNameResolver &resolve,
                            QVector<qint64> *released)
{
    for (int i = m_inner.size() - 1; i >= 0; --i) {
        m_inner[i].retimeGrids(names, codes, resolve, released);
        if (m_inner[i].isEmpty())
            removeBlock(i);
    }
}

// ----------------------------------------------------------- CSimulationGrid

void CSimulationGrid::addGrid(qint64 itemId, qint64 subId, const IVector3D &dims, const IVector3D &minIndex,
                              qint64 gridId, double time, QVector<qint64> *released)
{
    int i = m_itemIds.indexOf(itemId);
    if (i < 0) {
        m_itemIds.append(itemId);
        m_items.append(CItemGrid());
        i = m_itemIds.size() - 1;
    }
    // getInnerId makes the block if needed, so addGrid finds the id and its result can go
    // unchecked.
    const qint64 innerId = m_items[i].getInnerId(dims, minIndex);
    m_items[i].addGrid(subId, innerId, gridId, time, released);
}

GridEntryList CSimulationGrid::getGridEntries(qint64 itemId, qint64 subId, double time, bool exact) const
{
    if (itemId == -1) {
        GridEntryList all;
        for (const CItemGrid &item : m_items)
            all += item.getGridEntries(subId, time, exact);
        return all;
    }
    const int i = m_itemIds.indexOf(itemId);
    return i < 0 ? GridEntryList() : m_items[i].getGridEntries(subId, time, exact);
}

void CSimulationGrid::removeItemGrids(qint64 itemId, qint64 subId, QVector<qint64> *released)
{
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (itemId != -1 && m_itemIds[i] != itemId)
            continue;
        m_items[i].removeGrids(subId, released);
        // This also drops a matching item that retimeGrids had left empty.
        if (m_items[i].isEmpty()) {
            m_itemIds.remove(i);
            m_items.remove(i);
        }
    }
}

QStringList CSimulationGrid::getItemGridNames(qint64 itemId, const GridNameResolver &resolve) const
{
    // Here -1 is no wildcard but is looked up like any other id.
    const int i = m_itemIds.indexOf(itemId);
    return i < 0 ? QStringList() : m_items[i].getGridNames(resolve);
}

void CSimulationGrid::retimeGrids(const QStringList &names, const QVector<qint64> &codes,
                                  const GridNameResolver &resolve, QVector<qint64> *released)
{
    for (CItemGrid &item : m_items)
        item.retimeGrids(names, codes, resolve, released);
}

QVector<qint64> CSimulationGrid::allGridIds() const
{
    // An id filed under several levels is listed once for each.
    QVector<qint64> ids;
    for (const CItemGrid &item : m_items) {
        for (const CInnerGrid &inner : item.innerGrids())
            ids += inner.gridIds();
    }
    return ids;
}
