#pragma once
// The process-wide index of drawables by viewer, by (viewer, simulation) and
// by drawable id. It owns no drawable.

#include "frame/drawable.h"

#include <QList>
#include <QObject>
#include <QVector>

class CDrawableManager : public QObject
{
    Q_OBJECT

public:
    static CDrawableManager *Instance();

    CDrawableManager() = default;
    ~CDrawableManager() override;

    CDrawableManager(const CDrawableManager &) = delete;
    CDrawableManager &operator=(const CDrawableManager &) = delete;

    // Registers d under the viewer and simulation; a drawable already
    // registered under the pair is not added again.
    void AddDrawable(qint64 viewerId, qint64 simulationId, IDrawable *d);
    // Takes d out of every list; an unknown drawable changes nothing.
    void RemoveDrawable(IDrawable *d);
    // Re-registers d at the end of another viewer's lists.
    void MoveDrawable(IDrawable *d, qint64 viewerId);

    // Simulation -1: every drawable of the viewer. The manager's own list,
    // an empty one when nothing matches; invalid after any registration change.
    const DrawableList &GetDrawables(qint64 viewerId, qint64 simulationId) const;
    IDrawable *FindDrawable(qint64 drawableId) const;
    // Drawables whose scalar or vector variable is the id, viewer by viewer.
    DrawableList GetDrawablesUsingVariable(qint64 variableId) const;

signals:
    // A drawable came into or left the viewer's lists: what its views show
    // changed, also when the drawable goes only after its selectable.
    void SignalDrawablesChanged(qint64 viewerId);

private:
    struct SViewerEntry
    {
        qint64 viewerId = -1;
        DrawableList drawables;
        QVector<qint64> simulationIds;
        QVector<DrawableList> pairDrawables;
        QVector<QVector<qint64>> pairIds;
    };

    int IndexOfViewer(qint64 viewerId) const;

    const DrawableList m_empty;
    QVector<SViewerEntry> m_viewers;
    QVector<qint64> m_ids;
    DrawableList m_all;
};
