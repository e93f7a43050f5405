// The extremes of a variable over the points an ISO surface has extracted,
// each interpolated along its grid edge.

#include "selectables/isosurfaceselectable.h"

#include "frame/simulationmanager.h"
#include "selectables/nodalfetch.h"

SExtremeInfo CISOSurfaceSelectable::FindExtremes(qint64 variableId) const
{
    // The extreme points read the selectable fields as selectable ids, so
    // they name this surface rather than the subject's item.
    SExtremeInfo result(GetSelectableId());
    if (!IsKnownVariable(variableId))
        return result;
    const int location = LocationOfVariable(variableId);
    const double time =
        CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    CNodalFetch fetch(GetSimulationId(), time);

    for (const SISOSurfaceSubject &subject : GetSubjects()) {
        if (subject.positions.isEmpty() || !fetch.ItemGrid(subject.itemId))
            continue;
        const SNodalField field = fetch.Field(variableId, subject.itemId);
        if (!field)
            continue;
        const SNodalField blanking = fetch.Blanking(location, subject.itemId);
        const int count = qMin(qMin(subject.positions.size(), subject.weights.size()),
                               qMin(subject.fromNodes.size(), subject.toNodes.size()));
        for (int p = 0; p < count; ++p) {
            const IVector3D &from = subject.fromNodes.at(p);
            const IVector3D &to = subject.toNodes.at(p);
            if (!blanking.Passes(from) || !blanking.Passes(to))
                continue;
            const double w = subject.weights.at(p);
            result.OfferAtNode(w * field.At(from) + (1.0 - w) * field.At(to), subject.positions.at(p), from,
                               GetSelectableId());
        }
    }
    return result;
}
