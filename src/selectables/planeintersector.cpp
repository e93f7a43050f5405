/*
 * Holds the results of cutting a list of selectables with one shared plane at one shared time.
 * Subjects are expanded into items that can be cut, and each item owns the same index in a set of
 * parallel lists, with m_itemIndex leading from an id back to that index. A new plane or time
 * clears the done flags but leaves the old results in place until IntersectPendingItems replaces
 * them. Variable values are not stored: they are interpolated on request from a solution, using
 * the edge ends and weights the cut left behind.
 */
#include "selectables/planeintersector.h"

#include "core/item.h"
#include "core/numbertext.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "core/parallelranges.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QSet>

#include <memory>

namespace
{
// The system's value for "no value".
constexpr double kNoValue = 999999.0;
// A first value above the second marks an empty range. The code tests for that order, not for
// these two numbers.
const QPair<double, double> kEmptyRange(1.0, 0.0);
// How far, relative to the extent, the middle plane may move to shed the
// rounding noise of its arithmetic: far below anything drawn.
constexpr double kMiddleTolerance = 1e-12;

// Lets a unique_ptr give the solution back through Dispose on every way out of a function.
struct SSolutionDisposer
{
    void operator()(ISolution *solution) const
    {
        if (solution)
            solution->Dispose();
    }
};
using HeldSolution = std::unique_ptr<ISolution, SSolutionDisposer>;

// The value at a node: (i, j, k) of a structured solution, the node number
// in the first component otherwise.
double NodeValue(ISolution &solution, IStructredSolution *structured, const IVector3D &node)
{
    // The caller casts once per item and passes the result in, because this runs twice for each
    // cut point.
    return structured ? structured->GetValueAt(node) : solution.GetValue(node.x);
}

// Widens range by (lo, hi) when that is a range at all; first counts as empty.
void Widen(QPair<double, double> &range, bool &any, const QPair<double, double> &more)
{
    // Merging an empty range would distort the result: (1, 0) merged into (5, 8) would give (1,
    // 8). For the same reason the first real range replaces the start value instead of being
    // merged with it.
    if (more.first > more.second)
        return;
    if (!any) {
        range = more;
        any = true;
        return;
    }
    range.first = qMin(range.first, more.first);
    range.second = qMax(range.second, more.second);
}

// Keeps the entries whose flag is set, in their order.
template <typename T>
void KeepMarked(QVector<T> &list, const QVector<bool> &keep)
{
    // Compacts in place: the flags true, false, true on a, b, c move c to index 1 and shorten the
    // list to two. The flags must be at least as many as the entries.
    int to = 0;
    for (int from = 0; from < list.size(); ++from) {
        if (!keep.at(from))
            continue;
        if (to != from)
            list[to] = std::move(list[from]);
        ++to;
    }
    list.resize(to);
}
} // namespace

// The start time is taken from the simulation manager once, here; a later time has to be passed
// in.
CPlaneIntersector::CPlaneIntersector(qint64 simulationId, qint64 viewerId, qint64 ownerId)
    : m_simulationId(simulationId),
      m_viewerId(viewerId),
      m_ownerId(ownerId),
      m_time(CSimulationManager::Instance()->GetSimulationTime(viewerId, simulationId, false))
{
}

CPlaneIntersector::~CPlaneIntersector() = default;

ISelectable *CPlaneIntersector::Selectable(qint64 selectableId) const
{
    return CSelectableManager::Instance()->GetSelectable(m_viewerId, m_simulationId, selectableId);
}

ISelectable *CPlaneIntersector::Owner() const
{
    return m_ownerId == -1 ? nullptr : Selectable(m_ownerId);
}

// ------------------------------------------------------------ subjects and items

QVector<qint64> CPlaneIntersector::ExpandSubject(qint64 selectableId) const
{
    const ISelectable *subject = Selectable(selectableId);
    if (!subject)
        return {};
    // A subject that can be cut stands for itself, and its children are then not looked at.
    if (subject->CanCalculatePlaneIntersection())
        return {selectableId};
    const qint64 itemId = subject->IsMainSelectable() ? subject->GetItemId() : -1;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    const CItem *item = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    if (!item)
        return {};
    QVector<qint64> expansion;
    // Children without a selectable in this viewer, or with one that cannot be cut, are left out,
    // so the expansion may be empty.
    for (qint64 childId : item->GetChildIds(-1, true)) {
        const CItem *child = simulation->GetItem(childId, -1);
        const ISelectable *selectable = child ? child->GetSelectable(m_viewerId) : nullptr;
        if (selectable && selectable->CanCalculatePlaneIntersection())
            expansion.append(selectable->GetSelectableId());
    }
    return expansion;
}

void CPlaneIntersector::AddItem(qint64 selectableId)
{
    // Two subjects can expand to the same selectable, which must still get only one item.
    if (!m_itemIndex.contains(selectableId))
        AppendItem(selectableId);
}

bool CPlaneIntersector::AppendItem(qint64 selectableId)
{
    // Checked before any list grows, so a failure leaves all lists equally long.
    const ISelectable *selectable = Selectable(selectableId);
    if (!selectable)
        return false;
    // The size before the append is the new item's index. Each per-item list must grow by one
    // here; a further list would also need its place in KeepItems, in the clearing of
    // IntersectItem and among the detach calls of IntersectPendingItems. The false flag appended
    // below makes the new item pending.
    m_itemIndex.insert(selectableId, m_items.size());
    m_items.append(selectableId);
    m_itemIds.append(selectable->GetItemId());
    m_done.append(false);
    m_points.append(QVector<DVector3D>());
    m_nodePoints.append(QVector<qint64>());
    m_nodesA.append(QVector<IVector3D>());
    m_nodesB.append(QVector<IVector3D>());
    m_weights.append(QVector<double>());
    m_triangles.append(QVector<IVector3D>());
    m_polylines.append(CPolygonList());
    return true;
}

void CPlaneIntersector::KeepItems(const QSet<qint64> &kept)
{
    // The flags are worked out first because m_items, which they are derived from, is itself
    // compacted below.
    QVector<bool> keep;
    keep.reserve(m_items.size());
    for (qint64 id : qAsConst(m_items))
        keep.append(kept.contains(id));
    KeepMarked(m_items, keep);
    KeepMarked(m_itemIds, keep);
    KeepMarked(m_done, keep);
    KeepMarked(m_points, keep);
    KeepMarked(m_nodePoints, keep);
    KeepMarked(m_nodesA, keep);
    KeepMarked(m_nodesB, keep);
    KeepMarked(m_weights, keep);
    KeepMarked(m_triangles, keep);
    KeepMarked(m_polylines, keep);
    // Dropping an item moves the later ones down: of the ids 7, 8, 9 without 8, id 9 goes from
    // index 2 to 1. Item indices obtained before this call no longer hold.
    m_itemIndex.clear();
    m_itemIndex.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_itemIndex.insert(m_items.at(i), i);
}

// Sets rather than list searches: a surface may cut thousands of zones.
void CPlaneIntersector::SetSubjects(const QVector<qint64> &subjects)
{
    QVector<qint64> wanted;
    QSet<qint64> wantedIds;
    for (qint64 subject : subjects) {
        for (qint64 id : ExpandSubject(subject)) {
            if (!wantedIds.contains(id)) {
                wantedIds.insert(id);
                wanted.append(id);
            }
        }
    }
    // Kept items stay in their old order with their results and done flags, and new ones follow:
    // items 1, 2, 3 with 4, 3, 1 wanted become 1, 3, 4, and only 4 is added as pending.
    const QVector<qint64> before = m_items;
    KeepItems(wantedIds);
    for (qint64 id : qAsConst(wanted)) {
        if (!m_itemIndex.contains(id))
            AppendItem(id);
    }
    // Ids are unique among the items, so equal sizes with every old id still present mean the same
    // set. The order of the subjects alone does not count as a change.
    bool changed = before.size() != m_items.size();
    for (int i = 0; i < before.size() && !changed; ++i)
        changed = !m_itemIndex.contains(before.at(i));
    // Stored even when the items stay the same, including subjects that expand to nothing.
    m_subjects = subjects;
    if (changed) {
        if (ISelectable *owner = Owner())
            owner->InvalidateDrawables();
    }
}

void CPlaneIntersector::AddSubject(qint64 selectableId)
{
    if (m_subjects.contains(selectableId))
        return;
    const QVector<qint64> expansion = ExpandSubject(selectableId);
    // Unlike in SetSubjects, a subject with nothing to cut is not recorded, and the owner is not
    // told.
    if (expansion.isEmpty())
        return;
    m_subjects.append(selectableId);
    for (qint64 id : expansion)
        AddItem(id);
    if (ISelectable *owner = Owner()) {
        owner->InvalidateDrawables();
        CSelectableManager::Instance()->UpdateSelectable(owner);
    }
}

void CPlaneIntersector::RemoveSubject(qint64 selectableId)
{
    if (!m_subjects.contains(selectableId))
        return;
    // Works on a copy and derives the items again from the remaining subjects, because an item of
    // the removed subject may also belong to another one and must then stay.
    QVector<qint64> remaining = m_subjects;
    remaining.removeAll(selectableId);
    SetSubjects(remaining);
    if (ISelectable *owner = Owner()) {
        owner->InvalidateDrawables();
        CSelectableManager::Instance()->UpdateSelectable(owner);
    }
}

// ------------------------------------------------------------------ plane and time

void CPlaneIntersector::ClearDoneFlags()
{
    m_done.fill(false);
}

void CPlaneIntersector::SetItemPending(int itemIndex)
{
    // An index out of range is ignored, so the -1 that IndexOfItem returns for an unknown
    // selectable can be passed on directly.
    if (itemIndex >= 0 && itemIndex < m_done.size())
        m_done[itemIndex] = false;
}

void CPlaneIntersector::SetPlane(const DVector3D &normal, double offset)
{
    // The normal is stored as given and the offset counts along its unit form, so (2, 0, 0) with
    // offset 3 is the plane x = 3. Setting the same plane again returns here and keeps the
    // finished cuts.
    if (normal == m_normal && offset == m_offset)
        return;
    m_normal = normal;
    m_offset = offset;
    ClearDoneFlags();
    if (ISelectable *owner = Owner())
        CSelectableManager::Instance()->UpdateSelectable(owner);
}

void CPlaneIntersector::SetOffset(double offset)
{
    SetPlane(m_normal, offset);
}

void CPlaneIntersector::SetTime(double time)
{
    // Returning early keeps the finished cuts. A new time makes all items pending, but the owner
    // is not updated from here as it is in SetPlane.
    if (time == m_time)
        return;
    m_time = time;
    ClearDoneFlags();
}

QPair<double, double> CPlaneIntersector::GetPlaneRange(const DVector3D &normal) const
{
    const DVector3D unit = normal.Normalized();
    QPair<double, double> range = kEmptyRange;
    bool any = false;
    for (qint64 id : m_items) {
        if (const ISelectable *selectable = Selectable(id))
            Widen(range, any, selectable->GetRangeAlongNormal(unit, m_time));
    }
    return range;
}

bool CPlaneIntersector::IsPlaneInsideItems() const
{
    const DVector3D unit = m_normal.Normalized();
    // Items are tested one by one because their joint range may have gaps: with items from 0 to 1
    // and from 5 to 6, a plane at 3 lies within 0 to 6 but meets neither. The comparison is
    // strict, so a plane that only touches an end of the range is not inside.
    for (qint64 id : m_items) {
        const ISelectable *selectable = Selectable(id);
        if (!selectable)
            continue;
        const QPair<double, double> range = selectable->GetRangeAlongNormal(unit, m_time);
        if (range.first <= range.second && range.first < m_offset && m_offset < range.second)
            return true;
    }
    return false;
}

void CPlaneIntersector::ResetPlane()
{
    if (m_subjects.isEmpty())
        return;
    const CSelectableManager *selectables = CSelectableManager::Instance();
    const DVector3D lower = selectables->GetBoundingBoxMin(m_subjects);
    const DVector3D upper = selectables->GetBoundingBoxMax(m_subjects);
    // An inverted box means the subjects have no extent, and the plane stays as it was.
    if (lower.x > upper.x)
        return;
    const DVector3D extent = upper - lower;
    DVector3D axis(1.0, 0.0, 0.0);
    // Only a strictly larger extent changes the axis, so a tie goes to the earlier one: extents 4,
    // 4, 2 choose x.
    double largest = extent.x;
    if (extent.y > largest) {
        axis = DVector3D(0.0, 1.0, 0.0);
        largest = extent.y;
    }
    if (extent.z > largest)
        axis = DVector3D(0.0, 0.0, 1.0);
    // Set before the range is known, so the new normal applies even when the items give no range;
    // the offset then stays as it was.
    SetPlane(axis, m_offset);
    const QPair<double, double> range = GetPlaneRange(axis);
    if (range.first > range.second)
        return;
    // The middle without the last bits' noise, which the distance field
    // would show.
    const double middle = (range.first + range.second) * 0.5;
    // For a range from 2 to 12 the middle is 7, and it may move by at most about 1e-11.
    SetPlane(axis, ShortestNumberNear(middle, (range.second - range.first) * kMiddleTolerance));
}

// ------------------------------------------------------------------------ cutting

void CPlaneIntersector::IntersectItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= m_items.size())
        return;
    // Set before the checks below, so an item whose selectable is gone or cannot be cut ends up
    // done with empty results and is not tried again at every call.
    m_done[itemIndex] = true;
    // Shrunk, not freed: the next cut of the item reuses the memory. The
    // node points go too, so that none can point past an emptied point list
    // when the selectable does not cut.
    m_points[itemIndex].resize(0);
    m_nodesA[itemIndex].resize(0);
    m_nodesB[itemIndex].resize(0);
    m_weights[itemIndex].resize(0);
    m_triangles[itemIndex].resize(0);
    m_polylines[itemIndex].Clear();
    m_nodePoints[itemIndex].resize(0);
    const DVector3D unit = m_normal.Normalized();
    // The four numbers stand for ax + by + cz + d = 0, hence the negated offset: x = 3 becomes (1,
    // 0, 0, -3).
    const DVector4D plane(unit.x, unit.y, unit.z, -m_offset);
    const ISelectable *selectable = Selectable(m_items.at(itemIndex));
    if (!selectable || !selectable->CanCalculatePlaneIntersection())
        return;
    selectable->CutWithPlane(m_time, plane, m_points[itemIndex], m_nodesA[itemIndex], m_nodesB[itemIndex],
                             m_weights[itemIndex], m_triangles[itemIndex], m_polylines[itemIndex],
                             m_nodePoints[itemIndex]);
}

void CPlaneIntersector::IntersectPendingItems()
{
    QVector<int> pending;
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_done.at(i))
            pending.append(i);
    }
    // With fewer than two pending items there is nothing to share out, so the cut runs on the
    // calling thread.
    if (pending.size() < 2) {
        for (int i : pending)
            IntersectItem(i);
        return;
    }
    // Items are cut side by side, each into its own lists: the outer lists
    // are made unshared first so that no cut copies them under another.
    m_done.detach();
    m_points.detach();
    m_nodesA.detach();
    m_nodesB.detach();
    m_weights.detach();
    m_triangles.detach();
    m_polylines.detach();
    m_nodePoints.detach();
    // The calling thread cuts too and waits only for running helpers, so
    // the grids' own parallel sections inside each cut cannot starve.
    ForEachRange(pending.size(), 1, [&](qint64 begin, qint64 end) {
        // The range counts positions in pending, not item indices: with items 0, 2 and 5 pending,
        // n = 1 cuts item 2. The indices are distinct, so no two threads write to the same entry,
        // and QVector<bool> stores a separate bool for each flag, which keeps neighbouring flags
        // independent.
        for (qint64 n = begin; n < end; ++n)
            IntersectItem(pending.at(int(n)));
    });
}

qint64 CPlaneIntersector::CountPendingItems() const
{
    return m_done.count(false);
}

qint64 CPlaneIntersector::GetTotalPointCount() const
{
    // Includes the points of pending items, which may still come from an earlier plane or time.
    qint64 total = 0;
    for (const QVector<DVector3D> &points : m_points)
        total += points.size();
    return total;
}

// ------------------------------------------------------------------------- values

bool CPlaneIntersector::ValuesOfItem(qint64 variableId, int itemIndex, qint64 pointIndex,
                                     QVector<double> &values) const
{
    values.clear();
    const qint64 itemId = m_itemIds.at(itemIndex);
    if (m_items.at(itemIndex) == -1 || !Selectable(m_items.at(itemIndex)) || itemId == -1)
        return false;
    const HeldSolution solution(CSolutionManager::Instance()->GetSolution(
        variableId, m_simulationId, itemId, m_time, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000)));
    if (!solution)
        return false;
    // Null for a solution that is not structured, which makes NodeValue read by node number.
    auto *structured = dynamic_cast<IStructredSolution *>(solution.get());
    const QVector<IVector3D> &nodesA = m_nodesA.at(itemIndex);
    const QVector<IVector3D> &nodesB = m_nodesB.at(itemIndex);
    const QVector<double> &weights = m_weights.at(itemIndex);
    const qint64 count = m_points.at(itemIndex).size();
    // A negative index asks for all points, any other for one. With 10 points, index 4 covers 4 up
    // to 5, while index 12 gives an end of 10, so the loop does not run and the result is true
    // with no values.
    const qint64 first = pointIndex < 0 ? 0 : pointIndex;
    const qint64 end = pointIndex < 0 ? count : qMin(count, pointIndex + 1);
    values.reserve(int(qMax<qint64>(0, end - first)));
    for (qint64 p = first; p < end; ++p) {
        // The weight belongs to end A: w = 0.25 with 8 at A and 4 at B gives 2 + 3 = 5.
        const double w = weights.at(int(p));
        values.append(w * NodeValue(*solution, structured, nodesA.at(int(p)))
                      + (1.0 - w) * NodeValue(*solution, structured, nodesB.at(int(p))));
    }
    return true;
}

double CPlaneIntersector::GetValueAt(qint64 variableId, int itemIndex, qint64 pointIndex) const
{
    if (variableId == -1 || CVariableManager::Instance()->IndexOfVariable(variableId) < 0)
        return kNoValue;
    // A negative point index must be refused here, since ValuesOfItem would take it as a request
    // for all points.
    if (itemIndex < 0 || itemIndex >= m_items.size() || pointIndex < 0)
        return kNoValue;
    QVector<double> values;
    // The list can be empty in spite of success, when the point index lies past the item's last
    // point.
    if (!ValuesOfItem(variableId, itemIndex, pointIndex, values) || values.isEmpty())
        return kNoValue;
    return values.first();
}

QVector<QVector<double>> CPlaneIntersector::GetValues(qint64 variableId) const
{
    QVector<QVector<double>> values;
    if (variableId == -1 || CVariableManager::Instance()->IndexOfVariable(variableId) < 0)
        return values;
    // Sized before filling, so an item without a solution leaves an empty list at its index and
    // the lists still line up with the items. An unknown variable gives no lists at all.
    values.resize(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        ValuesOfItem(variableId, i, -1, values[i]);
    return values;
}

// ---------------------------------------------------------------------------- key

QByteArray CPlaneIntersector::SaveKey() const
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // MatchesKey reads these fields back in the same order and with the same types, so the two
    // must change together.
    out << m_normal.x << m_normal.y << m_normal.z << m_offset << m_range;
    return key;
}

bool CPlaneIntersector::MatchesKey(const QByteArray &key) const
{
    QDataStream in(key);
    DVector3D normal;
    double offset = 0.0;
    QPointF range;
    in >> normal.x >> normal.y >> normal.z >> offset >> range;
    // The stream status is checked first, so a key that is too short does not match, whatever its
    // partly read values are.
    return in.status() == QDataStream::Ok && normal == m_normal && offset == m_offset && range == m_range;
}
