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
    if (!viewer.drawables.contains(d))
        viewer.drawables.append(d);

    int m = viewer.simulationIds.indexOf(simulationId);
    if (m < 0) {
        viewer.simulationIds.append(simulationId);
        viewer.pairDrawables.append(DrawableList());
        viewer.pairIds.append(QVector<qint64>());
        m = viewer.simulationIds.size() - 1;
    }
    if (viewer.pairDrawables.at(m).contains(d))
        return;
    const qint64 id = d->GetId();
    viewer.pairDrawables[m].append(d);
    viewer.pairIds[m].append(id);
    m_all.append(d);
    m_ids.append(id);
    emit SignalDrawablesChanged(viewerId);
}

void CDrawableManager::RemoveDrawable(IDrawable *d)
{
    if (!d)
        return;
    QVector<qint64> left;
    for (SViewerEntry &viewer : m_viewers) {
        const int at = viewer.drawables.indexOf(d);
        if (at < 0)
            continue;
        viewer.drawables.removeAt(at);
        left.append(viewer.viewerId);
        for (int m = viewer.simulationIds.size() - 1; m >= 0; --m) {
            const int p = viewer.pairDrawables.at(m).indexOf(d);
            if (p < 0)
                continue;
            viewer.pairDrawables[m].removeAt(p);
            viewer.pairIds[m].removeAt(p);
            if (viewer.pairDrawables.at(m).isEmpty()) {
                viewer.simulationIds.removeAt(m);
                viewer.pairDrawables.removeAt(m);
                viewer.pairIds.removeAt(m);
            }
            break;
        }
    }
    const int at = m_all.indexOf(d);
    if (at >= 0) {
        m_all.removeAt(at);
        m_ids.removeAt(at);
    }
    for (const qint64 viewerId : qAsConst(left))
        emit SignalDrawablesChanged(viewerId);
}

void CDrawableManager::MoveDrawable(IDrawable *d, qint64 viewerId)
{
    if (!d)
        return;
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
        return viewer.drawables;
    const int m = viewer.simulationIds.indexOf(simulationId);
    return m < 0 ? m_empty : viewer.pairDrawables.at(m);
}

IDrawable *CDrawableManager::FindDrawable(qint64 drawableId) const
{
    const int at = m_ids.indexOf(drawableId);
    return at < 0 ? nullptr : m_all.at(at);
}

DrawableList CDrawableManager::GetDrawablesUsingVariable(qint64 variableId) const
{
    DrawableList result;
    for (const SViewerEntry &viewer : m_viewers) {
        for (IDrawable *d : viewer.drawables) {
            if (d->GetScalarVariable() == variableId || d->GetVectorVariable() == variableId)
                result.append(d);
        }
    }
    return result;
}
