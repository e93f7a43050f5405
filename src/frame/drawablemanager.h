#pragma once
// The process-wide index of drawables by viewer, by (viewer, simulation) and
// by drawable id. It owns no drawable.

#include "frame/drawable.h"

#include <QHash>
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
    // Drawables in registration order. A removal leaves a hole that the next
    // read closes, so taking many drawables out neither scans nor shifts the
    // list once per drawable.
    class COrderedDrawables
    {
    public:
        bool Contains(IDrawable *d) const { return m_at.contains(d); }
        bool IsEmpty() const { return m_at.isEmpty(); }
        void Append(IDrawable *d);
        bool Remove(IDrawable *d);
        // May hold holes (null) until Compacted() is read.
        const DrawableList &Raw() const { return m_items; }
        const DrawableList &Compacted() const;

    private:
        mutable DrawableList m_items;
        mutable QHash<IDrawable *, int> m_at;
        mutable int m_holes = 0;
    };

    struct SViewerEntry
    {
        qint64 viewerId = -1;
        COrderedDrawables drawables;
        QVector<qint64> simulationIds;
        QVector<COrderedDrawables> pairDrawables;
    };

    // How often a drawable is registered (once per pair), and under which id.
    struct SRegistration
    {
        qint64 id = -1;
        int count = 0;
    };

    int IndexOfViewer(qint64 viewerId) const;
    void ForgetRegistration(IDrawable *d);

    const DrawableList m_empty;
    QVector<SViewerEntry> m_viewers;
    QHash<IDrawable *, SRegistration> m_registrations;
    QHash<qint64, IDrawable *> m_byId;
};
