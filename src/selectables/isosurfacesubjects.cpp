/*
 * Keeps two lists in step: the input items, and the subjects found below them by
 * SubjectCandidates. Several items can lead to the same subject, so it is entered once and is
 * dropped on an item's removal only if no remaining item leads to it. The methods that take input
 * items call the invalidator themselves; AddSubject and RemoveSubject change single entries
 * without calling it.
 */
#include "selectables/isosurfacesubjects.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"

#include <QSet>

namespace
{
// The item and its descendants, depth first, that have a grid.
QVector<qint64> SubjectCandidates(qint64 simulationId, const CItem &item)
{
    QVector<qint64> candidates;
    for (qint64 id : item.GetChildIds(-1, true)) {
        if (IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, id, -1, -1.0)) {
            // Only whether a grid exists matters here, so the fetched one is handed back at once.
            grid->Dispose();
            candidates.append(id);
        }
    }
    return candidates;
}

// Keeps the order of first appearance: {4, 5} with {5, 6} appended becomes {4, 5, 6}.
void AppendNew(QVector<qint64> &list, const QVector<qint64> &ids)
{
    for (qint64 id : ids) {
        if (!list.contains(id))
            list.append(id);
    }
}
} // namespace

int CISOSurfaceSubjects::IndexOfSubject(qint64 itemId) const
{
    for (int i = 0; i < m_subjects.size(); ++i) {
        if (m_subjects.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

QVector<qint64> CISOSurfaceSubjects::GetSubjectIds() const
{
    QVector<qint64> ids;
    ids.reserve(m_subjects.size());
    for (const SISOSurfaceSubject &subject : m_subjects)
        ids.append(subject.itemId);
    return ids;
}

void CISOSurfaceSubjects::Invalidate() const
{
    // Calling an empty std::function throws, so a missing invalidator has to be tested for.
    if (m_invalidator)
        m_invalidator();
}

void CISOSurfaceSubjects::AddSubject(qint64 itemId)
{
    // An existing entry keeps its flag and triangles; a second one would be cut and drawn twice.
    if (IndexOfSubject(itemId) >= 0)
        return;
    SISOSurfaceSubject subject;
    subject.itemId = itemId;
    m_subjects.append(subject);
}

void CISOSurfaceSubjects::RemoveSubject(qint64 itemId)
{
    const int at = IndexOfSubject(itemId);
    if (at >= 0)
        m_subjects.removeAt(at);
}

// Sets rather than list searches: a surface may run over thousands of zones.
void CISOSurfaceSubjects::SetSubjectItems(const QVector<qint64> &itemIds)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation)
        return;
    // The list keeps the order in which new subjects are appended, the set answers membership
    // quickly.
    QVector<qint64> wanted;
    QSet<qint64> wantedIds;
    for (qint64 id : itemIds) {
        const CItem *item = simulation->GetItem(id, -1);
        if (!item)
            continue;
        for (qint64 candidate : SubjectCandidates(m_simulationId, *item)) {
            if (!wantedIds.contains(candidate)) {
                wantedIds.insert(candidate);
                wanted.append(candidate);
            }
        }
    }

    const int before = m_subjects.size();
    QSet<qint64> kept;
    QVector<SISOSurfaceSubject> subjects;
    subjects.reserve(before);
    // Survivors are moved over with their flags and triangles, so they need no new cut, and they
    // keep their old relative order ahead of the new ones.
    for (SISOSurfaceSubject &subject : m_subjects) {
        if (!wantedIds.contains(subject.itemId))
            continue;
        kept.insert(subject.itemId);
        subjects.append(std::move(subject));
    }
    // Taken before the new subjects are appended, because the final size alone can hide an
    // exchange: subjects 5, 7, 9 with 7, 8, 9 wanted become 7, 9, 8, which is three again although
    // 5 has gone.
    const bool lostOne = subjects.size() != before;
    m_subjects = std::move(subjects);
    for (qint64 id : qAsConst(wanted)) {
        if (kept.contains(id))
            continue;
        SISOSurfaceSubject subject;
        subject.itemId = id;
        m_subjects.append(subject);
    }
    m_items = itemIds;
    if (lostOne || m_subjects.size() != before)
        Invalidate();
}

void CISOSurfaceSubjects::AddSubjectItem(qint64 itemId)
{
    if (m_items.contains(itemId))
        return;
    m_items.append(itemId);
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    const CItem *item = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    if (!item)
        return;
    const int before = m_subjects.size();
    for (qint64 id : SubjectCandidates(m_simulationId, *item))
        AddSubject(id);
    // AddSubject skips ids already present, so the size grows exactly when a new subject came in;
    // otherwise the drawn surface still holds.
    if (m_subjects.size() != before)
        Invalidate();
}

void CISOSurfaceSubjects::RemoveSubjectItem(qint64 itemId)
{
    if (!m_items.removeOne(itemId))
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation || !simulation->GetItem(itemId, -1))
        return;
    // The item has already left m_items, so this gathers what the others still lead to. If the
    // removed item led to 3 and 4 and another leads to 4 and 5, then 4 and 5 are kept and 3 goes.
    QVector<qint64> kept;
    for (qint64 id : m_items) {
        if (const CItem *item = simulation->GetItem(id, -1))
            AppendNew(kept, SubjectCandidates(m_simulationId, *item));
    }
    // Loops over a copy of the ids, as RemoveSubject shrinks the subject list meanwhile.
    for (qint64 id : GetSubjectIds()) {
        if (!kept.contains(id))
            RemoveSubject(id);
    }
    Invalidate();
}
