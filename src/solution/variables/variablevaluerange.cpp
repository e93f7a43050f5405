// The value range of a variable over what a viewer shows, computed from the
// variable's solutions and cached per simulation, shown time and item.
#include "core/documenthost.h"
#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "solution/solutionmanager.h"
#include "solution/solutionranges.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <algorithm>
#include <limits>

namespace {

// Indices start at 1, as in the loops of ScanItem. The same box goes with the request for the
// values and with the one for the blanking, so both are asked for alike.
const IVector3D kWholeBlockMin(1, 1, 1);
const IVector3D kWholeBlockMax(32000, 32000, 32000);

// The ends start crossed over, so the first value widened in replaces both: 5.0 turns (big, -big)
// into (5, 5).
ValueRange EmptyValueRange()
{
    const double big = std::numeric_limits<double>::max();
    return ValueRange(big, -big);
}

// False only while the ends are still crossed; a constant field such as (5, 5) counts as set.
bool IsSet(const ValueRange &range)
{
    return range.second >= range.first;
}

// Two separate tests, not an else, because the first value has to set both ends. A NaN fails both
// and leaves the range as it was.
void Widen(ValueRange &range, double value)
{
    if (value > range.second)
        range.second = value;
    if (value < range.first)
        range.first = value;
}

// An empty range merged in changes nothing, since its ends lose both comparisons.
void Merge(ValueRange &into, const ValueRange &range)
{
    into.first = std::min(into.first, range.first);
    into.second = std::max(into.second, range.second);
}

// The range of one item's solution over its points, the blanked ones left out.
ValueRange ScanItem(ISolution *solution, const CItem &item, qint64 blankingId, qint64 simulationId, qint64 itemId,
                    double time)
{
    ValueRange local = EmptyValueRange();
    CSolutionManager *solutions = CSolutionManager::Instance();
    if (item.GetGridType() == 1) {
        auto *structured = dynamic_cast<IStructredSolution *>(solution);
        if (!structured)
            return local;
        // Blanking is asked for at time -1.0, not at the shown time. With no blanking variable or
        // no solution for it, every point counts.
        ISolution *blankingSolution = blankingId == -1 ? nullptr
                                                       : solutions->GetSolution(blankingId, simulationId, itemId, -1.0,
                                                                                kWholeBlockMin, kWholeBlockMax);
        auto *blanking = dynamic_cast<IStructredSolution *>(blankingSolution);
        const IVector3D n = item.GetDimensions();
        for (qint64 i = 1; i <= n.x; ++i)
            for (qint64 j = 1; j <= n.y; ++j)
                for (qint64 k = 1; k <= n.z; ++k) {
                    if (blanking && blanking->GetValueAt(i, j, k) == 0.0)
                        continue;
                    Widen(local, structured->GetValueAt(i, j, k));
                }
        // Disposed through the pointer the manager gave, not the cast one, so it is handed back
        // even when the cast yields null.
        if (blankingSolution)
            blankingSolution->Dispose();
    } else if (item.GetGridType() == 2) {
        IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, itemId, -1, time);
        if (!grid)
            return local;
        // The grid serves only for its point count, so it is released before the scan. Blanking is
        // not consulted in this branch.
        const qint64 count = grid->GetPointCount();
        grid->Dispose();
        for (qint64 m = 0; m < count; ++m)
            Widen(local, solution->GetValue(m));
    }
    return local;
}

} // namespace

QString IVariable::ValueRangeKey(qint64 simulationId, double time, qint64 itemId)
{
    return QStringLiteral("%1@%2@%3").arg(simulationId).arg(time, 0, 'g', 6).arg(itemId);
}

ValueRange IVariable::GetValueRange(qint64 viewerId, qint64 simulationId, qint64 itemId)
{
    CVariableManager *variables = CVariableManager::Instance();
    const double time = variables->GetShownTime(viewerId, simulationId);
    const QString key = ValueRangeKey(simulationId, time, itemId);
    const auto cached = m_valueRanges.constFind(key);
    // An empty range found here is not an answer: it is worked out again, so data that arrives
    // later is still picked up.
    if (cached != m_valueRanges.constEnd() && IsSet(cached.value()))
        return cached.value();

    ValueRange result = EmptyValueRange();
    IDocumentHost *host = DocumentHost::Get();
    const ISimulation *simulation = host ? host->GetSimulation(m_simulationId) : nullptr;
    if (simulation) {
        const IVariable *blankingVariable = variables->FindVariableByLocation(simulationId, m_location);
        const qint64 blankingId = blankingVariable ? blankingVariable->GetId() : -1;
        // An itemId of -1 covers the simulation's items, whose ranges are then merged into one.
        const QVector<qint64> itemIds = itemId == -1 ? simulation->GetItemIdsOfKind(-1) : QVector<qint64>{itemId};
        CSolutionManager *solutions = CSolutionManager::Instance();
        for (qint64 id : itemIds) {
            const CItem *item = simulation->GetItem(id, -1);
            if (!item || item->GetGridType() == 0)
                continue;
            ISolution *solution = solutions->GetSolution(m_id, simulationId, id, time, kWholeBlockMin, kWholeBlockMax);
            if (!solution)
                continue;
            // A range already stored with the solution saves the scan. The order test turns away
            // the crossed range that an item without a counted point stores below, so such an item
            // is scanned again.
            const QPointF stored = solution->GetRange(0, false);
            if (!IsUnsetSolutionRange(stored) && stored.y() >= stored.x()) {
                Merge(result, ValueRange(stored.x(), stored.y()));
                solution->Dispose();
                continue;
            }
            const ValueRange local = ScanItem(solution, *item, blankingId, simulationId, id, time);
            // Kept on the solution as x = minimum, y = maximum, so a later call that gets the same
            // solution under another key can skip the scan.
            solution->SetRange(0, QPointF(local.first, local.second));
            solution->Dispose();
            Merge(result, local);
        }
    }
    m_valueRanges.insert(key, result);
    return result;
}
