/*
 * Drives a streamline's marks for a recording through the frame counter of its line drawable. Each
 * call resolves the stored ids to the drawable first and does nothing, or returns a fallback, when
 * that fails. The state has to be saved before animation is switched on, because restoring without
 * a save has no effect.
 */
#include "selectables/sweep/streamlinesweeptarget.h"

#include "drawables/linedrawables.h"
#include "drawables/streamlineanimation.h"
#include "frame/selectablemanager.h"
#include "selectables/streamline/streamlineselectable.h"

CStreamlineSweepTarget::CStreamlineSweepTarget(const CStreamlineSelectable &streamline)
    : m_viewerId(streamline.GetViewerId()), m_simulationId(streamline.GetSimulationId()),
      m_selectableId(streamline.GetSelectableId())
{
}

CMultiLineDrawable *CStreamlineSweepTarget::Find() const
{
    // dynamic_cast turns both a null result and a selectable of another kind into null, so one
    // test covers the two.
    auto *streamline = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(m_viewerId, m_simulationId, m_selectableId));
    return streamline ? streamline->GetStreamlineDrawable() : nullptr;
}

bool CStreamlineSweepTarget::IsValid() const
{
    return Find() != nullptr;
}

qint64 CStreamlineSweepTarget::GetSpeed() const
{
    const CMultiLineDrawable *lines = Find();
    // Speed 1 stands in when the drawable is gone, so the period is still computed from a usable
    // number.
    return lines ? lines->GetAnimationSpeed() : 1;
}

qint64 CStreamlineSweepTarget::GetCyclePeriod() const
{
    return StreamlineAnimation::Period(GetSpeed());
}

void CStreamlineSweepTarget::SaveAnimationState()
{
    const CMultiLineDrawable *lines = Find();
    if (!lines)
        return;
    m_saved = true;
    m_wasAnimated = lines->IsAnimated();
    m_savedStyle = lines->GetAnimationStyle();
}

void CStreamlineSweepTarget::RestoreAnimationState()
{
    CMultiLineDrawable *lines = Find();
    if (!lines || !m_saved)
        return;
    // Flag and style go back before the rebuild, so the drawing is made from the restored values.
    lines->SetAnimated(m_wasAnimated);
    lines->SetAnimationStyle(m_savedStyle);
    lines->RebuildDrawing();
}

void CStreamlineSweepTarget::SetAnimating(bool on)
{
    CMultiLineDrawable *lines = Find();
    if (!lines)
        return;
    lines->SetAnimated(on);
    // A style already chosen is kept; only a drawable without one gets streaks, and only then is a
    // rebuild made here.
    if (on && lines->GetAnimationStyle() == CMultiLineDrawable::AnimationStyle_None) {
        lines->SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Streaks);
        lines->RebuildDrawing();
    }
}

void CStreamlineSweepTarget::Rewind()
{
    if (CMultiLineDrawable *lines = Find()) {
        lines->SetAnimationStep(0);
        lines->RebuildDrawing();
    }
}

void CStreamlineSweepTarget::Advance(qint64 ticks)
{
    // Relative to the current counter, so successive calls add up: 0, then 5 and 5 ticks, gives
    // 10.
    if (CMultiLineDrawable *lines = Find())
        lines->SetAnimationStep(lines->GetAnimationStep() + ticks);
}
