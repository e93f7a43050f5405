#include "ui/docks/transformdatadock.h"

#include "core/bytearraystore.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "ui/mainwindow/waitcursor.h"

#include <QStringList>

#include <cmath>

CTransformDataDock::CTransformDataDock(qint64 formKey, QWidget *parent)
    : CDockWidget(parent)
    , m_formKey(formKey)
{
    // The window connects only docks that handle selectables; this one must
    // still never hold a selectable that is gone.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted, this,
            &CTransformDataDock::SlotSelectableDeleted);
}

void CTransformDataDock::CloseDock()
{
    // A dock hidden by its title-bar button keeps its form as last saved.
    if (isHidden())
        return;
    Preview(false);
    m_held.clear();
    if (TakesPicks())
        emit SignalMouseClickReceiver(nullptr);
    SaveState();
    hide();
}

void CTransformDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    Q_UNUSED(simulationId)
    CloseDock();
}

void CTransformDataDock::SetSelectables(const QVector<ISelectable *> &selectables)
{
    Preview(false);
    m_held.clear();
    for (const ISelectable *s : selectables) {
        if (s)
            m_held.append({s->GetViewerId(), s->GetSimulationId(), s->GetSelectableId()});
    }
    // The other docks close first, so that a transform dock open on the same
    // selectables does not take this one's preview or picks away.
    emit SignalCloseExcept(this);
    ResetForm();
}

QVector<qint64> CTransformDataDock::GetSelectableIds() const
{
    QVector<qint64> ids;
    for (const SHeldSelectable &held : m_held)
        ids.append(held.selectableId);
    return ids;
}

void CTransformDataDock::Preview(bool on)
{
    if (m_held.isEmpty())
        return;
    const bool show = on && ChangesPlacement();
    const STransform transform = BuildTransform();
    for (ISelectable *s : ResolveSelection()) {
        s->SetPreviewVisible(show, false);
        s->SetPreviewTransform(transform);
    }
    if (ISimulation *simulation = ResolveTarget())
        simulation->RefreshItems();
}

void CTransformDataDock::SaveState()
{
    CByteArrayStore::Instance()->Insert(m_formKey, WriteForm());
}

QByteArray CTransformDataDock::FindSavedForm() const
{
    return CByteArrayStore::Instance()->Find(m_formKey);
}

void CTransformDataDock::Apply()
{
    Preview(false);
    ISimulation *target = ResolveTarget();
    if (!target && StaysOpenWithoutTarget())
        return;
    const STransform transform = BuildTransform();
    if (target && ChangesPlacement()) {
        CWaitCursor wait;
        // Events ran under the wait cursor: the simulation or some held
        // selectables may be gone since.
        if (ISimulation *simulation = ResolveTarget()) {
            const QList<ISelectable *> selection = ResolveSelection();
            simulation->BeginChange();
            simulation->TransformSelection(selection, transform, true);
            simulation->EndChange(false);
        }
    }
    if (TakesPicks())
        emit SignalMouseClickReceiver(nullptr);
    SaveState();
    CloseDock();
}

void CTransformDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    // The manager still holds the selectable while it announces it.
    const CSelectableManager *manager = CSelectableManager::Instance();
    for (int n = 0; n < m_held.size(); ++n) {
        const SHeldSelectable &held = m_held.at(n);
        if (manager->GetSelectable(held.viewerId, held.simulationId, held.selectableId) == selectable) {
            m_held.remove(n);
            return;
        }
    }
}

QList<ISelectable *> CTransformDataDock::ResolveSelection() const
{
    QList<ISelectable *> selection;
    const CSelectableManager *manager = CSelectableManager::Instance();
    for (const SHeldSelectable &held : m_held) {
        if (ISelectable *s = manager->GetSelectable(held.viewerId, held.simulationId, held.selectableId))
            selection.append(s);
    }
    return selection;
}

ISimulation *CTransformDataDock::ResolveTarget() const
{
    if (m_held.isEmpty() || m_held.first().simulationId == -1)
        return nullptr;
    return CSimulationManager::Instance()->GetSimulation(m_held.first().simulationId);
}

