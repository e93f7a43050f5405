/*
 * Connects the core layer to the frame's managers without the core having to know them. Most calls
 * go straight through to a manager singleton. The rest add a step: drawables are handed out as
 * plain ids and looked up again on each later call, main window requests go through the registered
 * widget, and item selectables come from an installed factory. The factory is the only state kept
 * here.
 */
#include "frame/framedocumenthost.h"

#include "core/services/process.h"
#include "frame/drawablemanager.h"
#include "frame/mainwindowinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

CFrameDocumentHost::~CFrameDocumentHost()
{
    // Another host may have been installed since; clearing the slot without this test would remove
    // that one instead.
    if (DocumentHost::Get() == this)
        DocumentHost::Install(nullptr);
}

ISimulation *CFrameDocumentHost::GetSimulation(qint64 simulationId) const
{
    return CSimulationManager::Instance()->GetSimulation(simulationId);
}

QList<qint64> CFrameDocumentHost::GetViewersOfSimulation(qint64 simulationId) const
{
    return CSimulationManager::Instance()->GetViewersOfSimulation(simulationId);
}

void CFrameDocumentHost::EmitSimulationNameChanged(qint64 simulationId)
{
    CSimulationManager::Instance()->SlotSimulationNameChanged(simulationId);
}

ISolverProcess *CFrameDocumentHost::GetProcess(qint64 simulationId) const
{
    return CSimulationManager::Instance()->GetProcess(simulationId);
}

QList<ISelectable *> CFrameDocumentHost::GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask,
                                                        bool maskResolved) const
{
    return CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, mask, maskResolved);
}

QList<ISelectable *> CFrameDocumentHost::GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId,
                                                                 qint64 itemId, qint64 mask) const
{
    return CSelectableManager::Instance()->GetSelectablesOfSubItem(viewerId, simulationId, itemId, mask);
}

ISelectable *CFrameDocumentHost::GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const
{
    return CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, selectableId);
}

void CFrameDocumentHost::DeleteSelectable(ISelectable *selectable, bool destroy)
{
    CSelectableManager::Instance()->DeleteSelectable(selectable, destroy);
}

void CFrameDocumentHost::UpdateSelectable(ISelectable *selectable)
{
    CSelectableManager::Instance()->UpdateSelectable(selectable);
}

ISelectable *CFrameDocumentHost::CreateItemSelectable(qint64 selectableType, qint64 simulationId, qint64 viewerId,
                                                      qint64 itemId)
{
    // Calling an empty std::function throws std::bad_function_call, so callers get null until a
    // factory is set.
    if (!m_itemSelectableFactory)
        return nullptr;
    return m_itemSelectableFactory(selectableType, simulationId, viewerId, itemId);
}

QList<SDrawableUse> CFrameDocumentHost::GetDrawablesUsingVariable(qint64 variableId) const
{
    // Only ids leave this layer, so the caller holds no drawable pointer that could go stale
    // before ReleaseDrawableVariable or InvalidateDrawable is called.
    QList<SDrawableUse> uses;
    for (const IDrawable *d : CDrawableManager::Instance()->GetDrawablesUsingVariable(variableId))
        uses.append(SDrawableUse{d->GetId(), d->GetViewerId()});
    return uses;
}

void CFrameDocumentHost::ReleaseDrawableVariable(qint64 drawableId, qint64 variableId)
{
    IDrawable *d = CDrawableManager::Instance()->FindDrawable(drawableId);
    if (!d)
        return;
    // Three independent tests, not an else chain, because one variable can fill several roles.
    // With variable 7 as both scalar and threshold, those two become -1 and a vector variable 9
    // stays.
    if (d->GetScalarVariable() == variableId)
        d->SetScalarVariableId(-1);
    if (d->GetVectorVariable() == variableId)
        d->SetVectorVariableId(-1);
    if (d->GetThresholdVariable() == variableId)
        d->SetThresholdVariableId(-1);
}

void CFrameDocumentHost::InvalidateDrawable(qint64 drawableId)
{
    if (IDrawable *d = CDrawableManager::Instance()->FindDrawable(drawableId))
        d->InvalidateAll();
}

void CFrameDocumentHost::UpdateViewer(qint64 viewerId, bool flag, bool updateControls)
{
    CWidgetManager::Instance()->UpdateViewer(viewerId, flag, updateControls);
}

void CFrameDocumentHost::UpdateUndoRedoActions()
{
    QWidget *widget = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow);
    // The cast yields null both for a null widget and for one that does not implement IMainWindow,
    // so without a main window the request is simply dropped.
    if (auto *window = dynamic_cast<IMainWindow *>(widget))
        window->UpdateUndoRedoActions();
}

void CFrameDocumentHost::SimulationChanged(qint64 simulationId)
{
    QWidget *widget = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow);
    if (auto *window = dynamic_cast<IMainWindow *>(widget))
        window->RefreshDocksAfterChange(simulationId);
}
