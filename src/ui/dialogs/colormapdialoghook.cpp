/*
 * Stands in front of the annotation context already installed and forwards to it, except that
 * editing a legend runs the modal colormap dialog. The constructor keeps the context that Install
 * hands back, and the destructor reinstates it only while this object is still the installed one.
 * The inner context is borrowed, so it has to outlive this object.
 */
#include "ui/dialogs/colormapdialoghook.h"

#include "core/simulationchange.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/runner/dialogrunner.h"

CColormapDialogHook::CColormapDialogHook() : m_inner(AnnotationContext::Install(this)) {}

CColormapDialogHook::~CColormapDialogHook()
{
    // A context installed after this one stays.
    if (AnnotationContext::Get() == this)
        AnnotationContext::Install(m_inner);
}

bool CColormapDialogHook::FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const
{
    // Without an inner context, drawable is left untouched.
    return m_inner && m_inner->FindDrawable(drawableId, drawable);
}

SAnnotationSubject CColormapDialogHook::DescribeSelectable(const ISelectable &selectable) const
{
    return m_inner ? m_inner->DescribeSelectable(selectable) : SAnnotationSubject();
}

ISimulation *CColormapDialogHook::GetSimulation(qint64 simulationId) const
{
    return m_inner ? m_inner->GetSimulation(simulationId) : nullptr;
}

QList<ISelectable *> CColormapDialogHook::GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const
{
    return m_inner ? m_inner->GetSelectables(viewerId, simulationId, mask) : QList<ISelectable *>();
}

QList<ISelectable *> CColormapDialogHook::CollectSelectables(qint64 viewerId, qint64 simulationId,
                                                             qint64 mask) const
{
    return m_inner ? m_inner->CollectSelectables(viewerId, simulationId, mask) : QList<ISelectable *>();
}

void CColormapDialogHook::Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable)
{
    if (m_inner)
        m_inner->Select(viewerId, simulationId, selectable);
}

bool CColormapDialogHook::RunColormapDialog(qint64 viewerId, qint64 simulationId)
{
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(viewerId, simulationId, false);
    dialog.ShowLegendTab();
    // As from the main window's command: what the dialog applies is one undo step.
    const CSimulationChange change(GetSimulation(simulationId));
    // Declared after the dialog, the change ends before the dialog is destroyed but after the run,
    // so the restoring done by a rejection falls inside the same step.
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}
