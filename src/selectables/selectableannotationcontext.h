#pragma once
// What a colour-bar legend asks of the drawables and selectables of the
// program: the drawable it describes and how that drawable is coloured, and
// what kind of selectable owns it. Without it a legend finds no drawable and
// the view paints none.

#include "frame/frameannotationcontext.h"

// The frame's answers completed from the drawable manager, the variable
// manager and the selectable kinds. Installs itself for its lifetime; the
// colormap dialog's hook wraps it to open the dialog from a legend.
class CSelectableAnnotationContext : public CFrameAnnotationContext
{
public:
    CSelectableAnnotationContext();
    ~CSelectableAnnotationContext() override;
    CSelectableAnnotationContext(const CSelectableAnnotationContext &) = delete;
    CSelectableAnnotationContext &operator=(const CSelectableAnnotationContext &) = delete;

    bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const override;
    SAnnotationSubject DescribeSelectable(const ISelectable &selectable) const override;
    // No dialog at this layer: false. The UI's hook answers it.
    bool RunColormapDialog(qint64 viewerId, qint64 simulationId) override;

private:
    IAnnotationContext *m_previous;
};
