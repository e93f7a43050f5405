#pragma once
// The look of an item's own selectables in one view, kept as one state or
// one JSON array entry per selectable in their order; forcings and phantoms
// keep theirs this way.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

namespace KelvoSelectableStates
{
inline QString SelectablesKey()
{
    return QStringLiteral("selectables");
}

// False when the counts differ or a selectable refuses its state.
template <typename Selectable>
bool Apply(const QList<Selectable *> &selectables, const QVector<QByteArray> &states, double version)
{
    if (states.size() != selectables.size())
        return false;
    for (int n = 0; n < states.size(); ++n) {
        if (!selectables.at(n)->LoadState(states.at(n), version))
            return false;
    }
    return true;
}

template <typename Selectable>
QJsonObject ToJson(const QList<Selectable *> &selectables)
{
    QJsonArray array;
    for (const Selectable *s : selectables)
        array.append(s->DrawablesToJson());
    QJsonObject json;
    json.insert(SelectablesKey(), array);
    return json;
}

// False when the counts differ or a selectable refuses its entry.
template <typename Selectable>
bool FromJson(const QList<Selectable *> &selectables, const QJsonObject &json, double version)
{
    const QJsonArray array = json.value(SelectablesKey()).toArray();
    if (array.size() != selectables.size())
        return false;
    for (int n = 0; n < array.size(); ++n) {
        if (!selectables.at(n)->DrawablesFromJson(array.at(n).toArray(), version))
            return false;
    }
    return true;
}
} // namespace KelvoSelectableStates
