#pragma once
// The part of a colour-bar legend's context that the frame's managers answer:
// the open simulations, the selectable lists of a viewer and the selection.
// The drawable layer derives from it to add what a drawable and a kind of
// selectable tell, and the colormap dialog.

#include "core/annotationcontext.h"

class CFrameAnnotationContext : public IAnnotationContext
{
public:
    ISimulation *GetSimulation(qint64 simulationId) const override;
    QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override;
    QList<ISelectable *> CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override;
    void Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable) override;
};
