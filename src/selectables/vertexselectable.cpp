/*
 * Keeps a vertex's position in its record and mirrors it in a point drawable. SetPosition writes
 * both and then has the simulation refresh, while GetPosition reads the record alone.
 */
#include "selectables/vertexselectable.h"

#include "core/simulation.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
const QString kXYZ = QStringLiteral("XYZ");
const DVector3D kUnsetPosition(999999.0, 999999.0, 999999.0);
} // namespace

CVertexSelectable::CVertexSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                     bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    // The base gets false for registration, so that the manager first sees the object below, once
    // its drawable exists and has its point.
    m_pointDrawable = new CPointDrawable(simulationId, viewerId, itemId);
    AddOwnDrawable(m_pointDrawable);
    m_pointDrawable->SetPoint(GetPosition());
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CVertexSelectable::SetPosition(const DVector3D &position)
{
    Record().SetDVector3D(kXYZ, position, kUnsetPosition);
    if (m_pointDrawable)
        m_pointDrawable->SetPoint(position);
    // The simulation may be missing; the position is stored all the same.
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        simulation->RefreshItems();
}

DVector3D CVertexSelectable::GetPosition() const
{
    return Record().GetDVector3D(kXYZ, DVector3D());
}
