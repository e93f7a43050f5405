#pragma once
// Puts the colormap dialog behind the colour-bar legends' edit operation.

#include "core/annotationcontext.h"

// Wraps the legend context installed when it is made: every question goes to
// that context, and a legend's edit runs the modal colormap dialog on its
// "Legend" tab. Installs itself for its lifetime; the UI makes one after the
// layers below have installed theirs.
class CColormapDialogHook : public IAnnotationContext
{
public:
    CColormapDialogHook();
    ~CColormapDialogHook() override;
    CColormapDialogHook(const CColormapDialogHook &) = delete;
    CColormapDialogHook &operator=(const CColormapDialogHook &) = delete;

    bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const override;
    SAnnotationSubject DescribeSelectable(const ISelectable &selectable) const override;
    ISimulation *GetSimulation(qint64 simulationId) const override;
    QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override;
    QList<ISelectable *> CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override;
    void Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable) override;
    // Fills the dialog from the selection without deselecting, opens it on
    // the "Legend" tab and runs it; true when it was accepted.
    bool RunColormapDialog(qint64 viewerId, qint64 simulationId) override;

private:
    // The wrapped context; null answers every question with nothing.
    IAnnotationContext *m_inner;
};
