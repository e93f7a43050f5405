#pragma once
// The post-processing selectables of one kind in one viewer, as the display
// state and the display documents match them: by position, made when
// missing, deleted when surplus.

#include "frame/selectablemanager.h"

#include <QList>
#include <QVector>

#include <functional>

namespace KindSelectables
{
// The viewer's selectables of the simulation whose mask passes kind and that
// are of the class, in the manager's order.
template <typename Kind>
QList<Kind *> SelectablesOfKind(qint64 viewerId, qint64 simulationId, qint64 kind)
{
    QList<Kind *> found;
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, kind, false)) {
        if (auto *typed = dynamic_cast<Kind *>(s))
            found.append(typed);
    }
    return found;
}

// Deletes the selectables of the kind whose ids were not kept.
template <typename Kind>
void DeleteUnkept(qint64 viewerId, qint64 simulationId, qint64 kind, const QVector<qint64> &kept)
{
    CSelectableManager *manager = CSelectableManager::Instance();
    for (Kind *s : SelectablesOfKind<Kind>(viewerId, simulationId, kind)) {
        if (!kept.contains(s->GetSelectableId()))
            manager->DeleteSelectable(s, true);
    }
}

// The existing selectable at the index, else a new one; fetched again by
// id, null when the manager does not know it.
template <typename Kind>
Kind *Reuse(const QList<Kind *> &existing, int index, qint64 viewerId, const std::function<qint64()> &make)
{
    const qint64 id = index < existing.size() ? existing.at(index)->GetSelectableId() : make();
    return dynamic_cast<Kind *>(CSelectableManager::Instance()->GetSelectable(viewerId, -1, id));
}
// What ApplyByPosition does with a selectable the manager cannot return.
enum class MissingSelectable_e { Skip, Stop };

// Applies entry n of count to the selectable of the kind at position n, made
// when missing. The unused ones of the kind are deleted. A selectable that
// cannot be had is skipped, or stops it (false, nothing deleted).
template <typename Kind>
bool ApplyByPosition(int count, qint64 viewerId, qint64 simulationId, qint64 kind,
                     const std::function<qint64()> &make, const std::function<void(Kind *, int)> &apply,
                     MissingSelectable_e onMissing = MissingSelectable_e::Skip)
{
    const QList<Kind *> existing = SelectablesOfKind<Kind>(viewerId, simulationId, kind);
    QVector<qint64> kept;
    for (int n = 0; n < count; ++n) {
        Kind *s = Reuse(existing, n, viewerId, make);
        if (!s) {
            if (onMissing == MissingSelectable_e::Stop)
                return false;
            continue;
        }
        kept.append(s->GetSelectableId());
        apply(s, n);
    }
    DeleteUnkept<Kind>(viewerId, simulationId, kind, kept);
    return true;
}

// As ApplyByPosition, but a selectable that cannot be had stops it.
template <typename Kind>
bool ApplyEveryByPosition(int count, qint64 viewerId, qint64 simulationId, qint64 kind,
                          const std::function<qint64()> &make, const std::function<void(Kind *, int)> &apply)
{
    return ApplyByPosition<Kind>(count, viewerId, simulationId, kind, make, apply, MissingSelectable_e::Stop);
}

// As ApplyByPosition, for kinds whose entries name their subject items: an
// entry whose subjects are all gone takes no selectable. False, with
// nothing deleted, when a selectable cannot be had.
template <typename Kind>
bool ApplyWithSubjects(int count, qint64 viewerId, qint64 simulationId, qint64 kind,
                       const std::function<qint64()> &make, const std::function<QVector<qint64>(int)> &subjectsOf,
                       const std::function<void(Kind *, const QVector<qint64> &, int)> &apply)
{
    const QList<Kind *> existing = SelectablesOfKind<Kind>(viewerId, simulationId, kind);
    QVector<qint64> kept;
    int used = 0;
    for (int n = 0; n < count; ++n) {
        const QVector<qint64> subjects = subjectsOf(n);
        if (subjects.isEmpty())
            continue;
        Kind *s = Reuse(existing, used++, viewerId, make);
        if (!s)
            return false;
        kept.append(s->GetSelectableId());
        apply(s, subjects, n);
    }
    DeleteUnkept<Kind>(viewerId, simulationId, kind, kept);
    return true;
}
} // namespace KindSelectables
