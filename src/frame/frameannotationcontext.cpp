/*
 * Answers a legend by passing each call straight on to the process-wide simulation and selectable
 * managers; the class keeps no state, so an answer reflects what the managers hold at that moment.
 */
#include "frame/frameannotationcontext.h"

#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

ISimulation *CFrameAnnotationContext::GetSimulation(qint64 simulationId) const
{
    return CSimulationManager::Instance()->GetSimulation(simulationId);
}

QList<ISelectable *> CFrameAnnotationContext::GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const
{
    // False is what the document host calls maskResolved: the mask is handed over as unresolved.
    return CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, mask, false);
}

QList<ISelectable *> CFrameAnnotationContext::CollectSelectables(qint64 viewerId, qint64 simulationId,
                                                                 qint64 mask) const
{
    return CSelectableManager::Instance()->CollectSelectables(viewerId, simulationId, mask);
}

void CFrameAnnotationContext::Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable)
{
    CSelectableManager::Instance()->Select(viewerId, simulationId, selectable);
}
