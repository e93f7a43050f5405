#include "selectables/sweep/sweeptargets.h"

#include "frame/selectablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/surfaceselectable.h"

namespace
{
template <typename Kind>
Kind *FindSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId)
{
    return dynamic_cast<Kind *>(CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, selectableId));
}
} // namespace

CCoordinateSurfaceSweepTarget::CCoordinateSurfaceSweepTarget(const CCoordinateSurfaceSelectable &surface)
    : m_viewerId(surface.GetViewerId()), m_simulationId(surface.GetSimulationId()),
      m_selectableId(surface.GetSelectableId())
{
}

CCoordinateSurfaceSelectable *CCoordinateSurfaceSweepTarget::Find() const
{
    auto *surface = FindSelectable<CCoordinateSurfaceSelectable>(m_viewerId, m_simulationId, m_selectableId);
    return surface && surface->GetIntersector() ? surface : nullptr;
}

bool CCoordinateSurfaceSweepTarget::IsValid() const
{
    return Find() != nullptr;
}

qint64 CCoordinateSurfaceSweepTarget::GetSpeed() const
{
    const CCoordinateSurfaceSelectable *surface = Find();
    return surface ? surface->Sweep().speed : 1;
}

bool CCoordinateSurfaceSweepTarget::IsPingPong() const
{
    const CCoordinateSurfaceSelectable *surface = Find();
    return surface && surface->Sweep().mode == 1;
}

void CCoordinateSurfaceSweepTarget::SaveAnimationState()
{
    const CCoordinateSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    m_savedOffset = surface->GetIntersector()->GetOffset();
    m_wasAnimating = surface->Sweep().animating;
    m_forward = surface->Sweep().forward;
    m_saved = true;
}

void CCoordinateSurfaceSweepTarget::RestoreAnimationState()
{
    CCoordinateSurfaceSelectable *surface = Find();
    if (!surface || !m_saved)
        return;
    surface->SetAnimating(m_wasAnimating);
    surface->Sweep().forward = m_forward;
    surface->GetIntersector()->SetOffset(m_savedOffset);
}

void CCoordinateSurfaceSweepTarget::SetAnimating(bool on)
{
    if (CCoordinateSurfaceSelectable *surface = Find())
        surface->SetAnimating(on);
}

void CCoordinateSurfaceSweepTarget::Rewind()
{
    CCoordinateSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    surface->Sweep().forward = true;
    surface->GetIntersector()->SetOffset(surface->Sweep().lowerBound);
}

void CCoordinateSurfaceSweepTarget::Advance(qint64 ticks)
{
    if (CCoordinateSurfaceSelectable *surface = Find())
        surface->AdvanceAnimation(ticks);
}

CSurfaceSweepTarget::CSurfaceSweepTarget(const CSurfaceSelectable &surface)
    : m_viewerId(surface.GetViewerId()), m_simulationId(surface.GetSimulationId()),
      m_selectableId(surface.GetSelectableId())
{
}

CSurfaceSelectable *CSurfaceSweepTarget::Find() const
{
    return FindSelectable<CSurfaceSelectable>(m_viewerId, m_simulationId, m_selectableId);
}

bool CSurfaceSweepTarget::IsValid() const
{
    return Find() != nullptr;
}

qint64 CSurfaceSweepTarget::GetSpeed() const
{
    const CSurfaceSelectable *surface = Find();
    return surface ? surface->Sweep().speed : 1;
}

bool CSurfaceSweepTarget::IsPingPong() const
{
    const CSurfaceSelectable *surface = Find();
    return surface && surface->Sweep().mode == 1;
}

void CSurfaceSweepTarget::SaveAnimationState()
{
    const CSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    m_savedDirection = surface->GetDirection();
    m_savedPosition = surface->GetPosition(m_savedDirection);
    m_wasAnimating = surface->Sweep().sweeping;
    m_forward = surface->Sweep().forward;
    m_saved = true;
}

void CSurfaceSweepTarget::RestoreAnimationState()
{
    CSurfaceSelectable *surface = Find();
    if (!surface || !m_saved)
        return;
    surface->SetAnimating(m_wasAnimating);
    surface->Sweep().forward = m_forward;
    surface->SetPosition(m_savedDirection, m_savedPosition);
}

void CSurfaceSweepTarget::SetAnimating(bool on)
{
    if (CSurfaceSelectable *surface = Find())
        surface->SetAnimating(on);
}

void CSurfaceSweepTarget::Rewind()
{
    CSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    surface->Sweep().forward = true;
    surface->SetPosition(surface->GetDirection(), surface->Sweep().lowerBound);
}

void CSurfaceSweepTarget::Advance(qint64 ticks)
{
    if (CSurfaceSelectable *surface = Find())
        surface->AdvanceAnimation(ticks);
}
