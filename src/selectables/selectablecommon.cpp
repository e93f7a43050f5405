/*
 * Reduces a list of selectables to one answer by asking each in turn and stopping as soon as the
 * outcome is settled. Ids and check states share one template, which calls the getter through a
 * member pointer. Ranges have their own loop because they are compared fuzzily and because
 * differing ranges give the first one, not a mixed mark. The marks for empty and mixed match those
 * CSelectable returns for its drawables.
 */
#include "selectables/selectablecommon.h"

#include <QPointF>

namespace
{
// Stands for "no selectable asked yet"; no real id or check state takes it.
constexpr qint64 kUnset = 999999;

// Walks the list until the values part or a selectable is mixed inside.
template <typename Value, typename Getter>
Value Combine(const QList<ISelectable *> &selectables, Getter getter, Value mixed, Value empty)
{
    Value running = kUnset;
    for (const ISelectable *selectable : selectables) {
        const Value value = (selectable->*getter)();
        if (running == kUnset)
            running = value;
        else if (value != running)
            return mixed;
        // A first answer that is already mixed settles the result at once. Ids 5, 5, 7 return -2
        // at the third selectable, while -2 in first place returns without asking the others.
        if (running == mixed)
            return mixed;
    }
    return running == kUnset ? empty : running;
}

} // namespace

bool IsSameRange(const QPair<double, double> &a, const QPair<double, double> &b)
{
    return QPointF(a.first, a.second) == QPointF(b.first, b.second);
}

qint64 GetCommonScalarVariableId(QList<ISelectable *> selectables)
{
    return Combine<qint64>(selectables, &ISelectable::GetScalarVariableId, -2, -1);
}

qint64 GetCommonVectorVariableId(QList<ISelectable *> selectables)
{
    return Combine<qint64>(selectables, &ISelectable::GetVectorVariableId, -2, -1);
}

qint64 GetCommonThresholdVariableId(QList<ISelectable *> selectables)
{
    return Combine<qint64>(selectables, &ISelectable::GetThresholdVariableId, -2, -1);
}

int GetCommonThresholdEnable(QList<ISelectable *> selectables)
{
    return Combine<int>(selectables, &ISelectable::GetThresholdEnable, 1, 0);
}

QPair<double, double> GetCommonThresholdRange(QList<ISelectable *> selectables)
{
    const QPair<double, double> unset(kUnset, kUnset);
    const QPair<double, double> mixed(2.0, 0.0);
    QPair<double, double> running = unset;
    for (const ISelectable *selectable : selectables) {
        const QPair<double, double> range = selectable->GetThresholdRange();
        // The first selectable's range becomes the reference, so the comparison below can fail
        // only from the second one on.
        if (IsSameRange(running, unset))
            running = range;
        if (!IsSameRange(running, range))
            return running;
        if (IsSameRange(running, mixed))
            return mixed;
    }
    return IsSameRange(running, unset) ? qMakePair(1.0, 0.0) : running;
}
