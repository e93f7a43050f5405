/*
 * Indexes drawables in registration order per viewer and per simulation within a viewer, and by
 * id. AddDrawable fills these lists together with a registration count, and MoveDrawable is a
 * removal followed by an addition. Removal leaves null holes that GetDrawables closes on its next
 * read. Change signals go out once the lists are updated.
 */
#include "frame/drawablemanager.h"

CDrawableManager *CDrawableManager::Instance()
{
    static CDrawableManager manager;
    return &manager;
}

CDrawableManager::~CDrawableManager() = default;

int CDrawableManager::IndexOfViewer(qint64 viewerId) const
{
    for (int i = 0; i < m_viewers.size(); ++i) {
        if (m_viewers.at(i).viewerId == viewerId)
            return i;
    }
    return -1;
}

void CDrawableManager::COrderedDrawables::Append(IDrawable *d)
{
    // The size before the append is the new entry's position, so this must come first.
    m_at.insert(d, m_items.size());
    m_items.append(d);
}

bool CDrawableManager::COrderedDrawables::Remove(IDrawable *d)
{
    const int at = m_at.value(d, -1);
    if (at < 0)
        return false;
    // Positions of the others stay valid: removing b from [a, b, c] gives [a, null, c], with c
    // still at 2.
    m_items[at] = nullptr;
    // remove(), not erase(): erase() walks to the next entry, over every
    // bucket emptied before, which made removing thousands quadratic.
    m_at.remove(d);
    ++m_holes;
    return true;
}

const DrawableList &CDrawableManager::COrderedDrawables::Compacted() const
{
    if (m_holes == 0)
        return m_items;
    DrawableList kept;
    kept.reserve(m_at.size());
    for (IDrawable *d : qAsConst(m_items)) {
        if (!d)
            continue;
        // Closing a hole shifts later entries, so positions are renumbered: in [a, null, c], c
        // goes from 2 to 1.
        m_at[d] = kept.size();
        kept.append(d);
    }
    m_items = kept;
    m_holes = 0;
    return m_items;
}

void CDrawableManager::AddDrawable(qint64 viewerId, qint64 simulationId, IDrawable *d)
{
    if (!d)
        return;
    int v = IndexOfViewer(viewerId);
    if (v < 0) {
        SViewerEntry entry;
        entry.viewerId = viewerId;
        m_viewers.append(entry);
        v = m_viewers.size() - 1;
    }
    SViewerEntry &viewer = m_viewers[v];
    if (!viewer.drawables.Contains(d))
        viewer.drawables.Append(d);

    // simulationIds and pairDrawables are parallel: index m means the same simulation in both, so
    // they must grow and shrink together.
    int m = viewer.simulationIds.indexOf(simulationId);
    if (m < 0) {
        viewer.simulationIds.append(simulationId);
        viewer.pairDrawables.append(COrderedDrawables());
        m = viewer.simulationIds.size() - 1;
    }
    if (viewer.pairDrawables.at(m).Contains(d))
        return;
    viewer.pairDrawables[m].Append(d);
    SRegistration &registration = m_registrations[d];
    if (registration.count++ == 0) {
        registration.id = d->GetId();
        // When two drawables share an id, the one registered first stays the one found.
        if (!m_byId.contains(registration.id))
            m_byId.insert(registration.id, d);
    }
    emit SignalDrawablesChanged(viewerId);
}

void CDrawableManager::ForgetRegistration(IDrawable *d)
{
    const auto it = m_registrations.find(d);
    if (it == m_registrations.end())
        return;
    if (--it.value().count > 0)
        return;
    // The id recorded at registration finds the entry even if SetId was called since; it is copied
    // because the record is removed next.
    const qint64 id = it.value().id;
    // remove() rather than erase(), as in COrderedDrawables::Remove.
    m_registrations.remove(d);
    // The id may belong to another drawable that was registered first, whose entry must stay.
    if (m_byId.value(id, nullptr) == d)
        m_byId.remove(id);
}

void CDrawableManager::RemoveDrawable(IDrawable *d)
{
    if (!d || !m_registrations.contains(d))
        return;
    // Signals wait until the loop ends, since a slot that registers a drawable could reallocate
    // m_viewers during the iteration.
    QVector<qint64> left;
    for (SViewerEntry &viewer : m_viewers) {
        if (!viewer.drawables.Remove(d))
            continue;
        left.append(viewer.viewerId);
        for (int m = viewer.simulationIds.size() - 1; m >= 0; --m) {
            if (!viewer.pairDrawables[m].Remove(d))
                continue;
            if (viewer.pairDrawables.at(m).IsEmpty()) {
                viewer.simulationIds.removeAt(m);
                viewer.pairDrawables.removeAt(m);
            }
            break;
        }
    }
    ForgetRegistration(d);
    for (const qint64 viewerId : qAsConst(left))
        emit SignalDrawablesChanged(viewerId);
}

void CDrawableManager::MoveDrawable(IDrawable *d, qint64 viewerId)
{
    if (!d)
        return;
    // Removal comes first, so slots of the old viewer's signal still see the old viewer id on d.
    // An unregistered d is simply added.
    RemoveDrawable(d);
    d->SetViewerId(viewerId);
    AddDrawable(viewerId, d->GetSimulationId(), d);
}

const DrawableList &CDrawableManager::GetDrawables(qint64 viewerId, qint64 simulationId) const
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return m_empty;
    const SViewerEntry &viewer = m_viewers.at(v);
    if (simulationId == -1)
        return viewer.drawables.Compacted();
    const int m = viewer.simulationIds.indexOf(simulationId);
    return m < 0 ? m_empty : viewer.pairDrawables.at(m).Compacted();
}

IDrawable *CDrawableManager::FindDrawable(qint64 drawableId) const
{
    return m_byId.value(drawableId, nullptr);
}

DrawableList CDrawableManager::GetDrawablesUsingVariable(qint64 variableId) const
{
    DrawableList result;
    for (const SViewerEntry &viewer : m_viewers) {
        // Reads the raw list without compacting it, hence the null check. A drawable listed under
        // two viewers appears twice in the result.
        for (IDrawable *d : viewer.drawables.Raw()) {
            if (d && (d->GetScalarVariable() == variableId || d->GetVectorVariable() == variableId))
                result.append(d);
        }
    }
    return result;
}
