#pragma once
// TKeptSelections: the selection a dock last took in each simulation, so
// that switching back to a simulation shows it again. A selection is an
// ordered list of references (what a reference is belongs to the dock); a
// simulation whose selection becomes empty is no longer kept.

#include <QVector>
#include <QtGlobal>

template <typename Reference>
class TKeptSelections
{
public:
    using Selection = QVector<Reference>;

    bool Contains(qint64 simulationId) const { return m_simulationIds.contains(simulationId); }
    // Empty when the simulation keeps none.
    Selection Get(qint64 simulationId) const
    {
        const int kept = m_simulationIds.indexOf(simulationId);
        return kept >= 0 ? m_selections.at(kept) : Selection();
    }
    // Replaces what the simulation kept, or keeps it as a new entry.
    void Keep(qint64 simulationId, const Selection &selection)
    {
        const int kept = m_simulationIds.indexOf(simulationId);
        if (kept >= 0) {
            m_selections[kept] = selection;
        } else {
            m_simulationIds.append(simulationId);
            m_selections.append(selection);
        }
    }
    // Takes the reference out of the simulation's selection; false when the
    // simulation or the reference was not kept. remaining gets what is left.
    bool Forget(qint64 simulationId, const Reference &reference, Selection *remaining)
    {
        const int kept = m_simulationIds.indexOf(simulationId);
        if (kept < 0)
            return false;
        Selection &selection = m_selections[kept];
        const int index = selection.indexOf(reference);
        if (index < 0)
            return false;
        selection.removeAt(index);
        *remaining = selection;
        if (selection.isEmpty()) {
            m_simulationIds.removeAt(kept);
            m_selections.removeAt(kept);
        }
        return true;
    }
    void Clear()
    {
        m_simulationIds.clear();
        m_selections.clear();
    }

private:
    // Parallel: per simulation the selection kept there.
    QVector<qint64> m_simulationIds;
    QVector<Selection> m_selections;
};
