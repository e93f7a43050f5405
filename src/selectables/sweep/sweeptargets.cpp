/*
 * Drives a sweep on an object known only by three ids, and undoes it afterwards. The constructor
 * takes the ids, and each later call goes through Find, which asks the selectable manager again,
 * checks the type and checks that the object can be swept. SaveAnimationState has to come before
 * the sweep changes anything, and RestoreAnimationState after it. The template holds what both
 * kinds do alike; the subclasses differ in what a position is, an offset for one and a direction
 * with an index for the other.
 */
#include "selectables/sweep/sweeptargets.h"

#include "frame/selectablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/surfaceselectable.h"

namespace
{
// A section moves through its intersector; one without cannot be swept.
bool CanSweep(const CCoordinateSurfaceSelectable &surface)
{
    return surface.GetIntersector() != nullptr;
}

// Picked by overload resolution on Kind inside Find, so the template needs no special case.
bool CanSweep(const CSurfaceSelectable &)
{
    return true;
}
} // namespace

template <typename Kind>
CSelectableSweepTarget<Kind>::CSelectableSweepTarget(const Kind &object)
    : m_viewerId(object.GetViewerId()), m_simulationId(object.GetSimulationId()),
      m_selectableId(object.GetSelectableId())
{
}

template <typename Kind>
Kind *CSelectableSweepTarget<Kind>::Find() const
{
    // The cast gives null both for a missing object and for one of another type under the same
    // ids.
    auto *object =
        dynamic_cast<Kind *>(CSelectableManager::Instance()->GetSelectable(m_viewerId, m_simulationId, m_selectableId));
    // Callers may use GetIntersector() on a found section without a null check, because a section
    // without one is reported as missing here.
    return object && CanSweep(*object) ? object : nullptr;
}

template <typename Kind>
bool CSelectableSweepTarget<Kind>::IsValid() const
{
    return Find() != nullptr;
}

template <typename Kind>
qint64 CSelectableSweepTarget<Kind>::GetSpeed() const
{
    const Kind *object = Find();
    return object ? object->Sweep().speed : 1;
}

template <typename Kind>
bool CSelectableSweepTarget<Kind>::IsPingPong() const
{
    const Kind *object = Find();
    return object && object->Sweep().mode == 1;
}

template <typename Kind>
void CSelectableSweepTarget<Kind>::SetAnimating(bool on)
{
    if (Kind *object = Find())
        object->SetAnimating(on);
}

template <typename Kind>
void CSelectableSweepTarget<Kind>::Advance(qint64 ticks)
{
    if (Kind *object = Find())
        object->AdvanceAnimation(ticks);
}

// The template's bodies are in this source file, so the kinds used elsewhere have to be
// instantiated here. A further kind needs a line here and a CanSweep overload.
template class CSelectableSweepTarget<CCoordinateSurfaceSelectable>;
template class CSelectableSweepTarget<CSurfaceSelectable>;

CCoordinateSurfaceSweepTarget::CCoordinateSurfaceSweepTarget(const CCoordinateSurfaceSelectable &surface)
    : CSelectableSweepTarget(surface)
{
}

void CCoordinateSurfaceSweepTarget::SaveAnimationState()
{
    const CCoordinateSurfaceSelectable *surface = Find();
    // With the object missing, an earlier saved state stays as it was.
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
    // The direction of travel and the offset are written after SetAnimating, so the saved values
    // have the last word.
    surface->SetAnimating(m_wasAnimating);
    surface->Sweep().forward = m_forward;
    surface->GetIntersector()->SetOffset(m_savedOffset);
}

void CCoordinateSurfaceSweepTarget::Rewind()
{
    CCoordinateSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    surface->Sweep().forward = true;
    surface->GetIntersector()->SetOffset(surface->Sweep().lowerBound);
}

CSurfaceSweepTarget::CSurfaceSweepTarget(const CSurfaceSelectable &surface) : CSelectableSweepTarget(surface) {}

void CSurfaceSweepTarget::SaveAnimationState()
{
    const CSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    m_savedDirection = surface->GetDirection();
    // The position is read for the direction just saved; the two belong together and go back as a
    // pair.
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

void CSurfaceSweepTarget::Rewind()
{
    CSurfaceSelectable *surface = Find();
    if (!surface)
        return;
    surface->Sweep().forward = true;
    surface->SetPosition(surface->GetDirection(), surface->Sweep().lowerBound);
}
