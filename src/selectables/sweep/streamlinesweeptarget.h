#pragma once
// A streamline's animation as a recording moves it: the marks of its line
// drawable travel by frame counter. The streamline is looked up by its ids
// at every call, so one deleted between frames is noticed.

#include "selectables/sweep/sweeptargets.h"

class CMultiLineDrawable;
class CStreamlineSelectable;

class CStreamlineSweepTarget : public ISweepRecordTarget
{
public:
    explicit CStreamlineSweepTarget(const CStreamlineSelectable &streamline);

    bool IsValid() const override;
    qint64 GetSpeed() const override;
    bool IsPingPong() const override { return false; }
    // The ticks a streak takes to advance one spacing.
    qint64 GetCyclePeriod() const override;
    // The animated flag and the animation type.
    void SaveAnimationState() override;
    void RestoreAnimationState() override;
    // Animated, with streaklines when no type is chosen.
    void SetAnimating(bool on) override;
    // Frame counter 0.
    void Rewind() override;
    void Advance(qint64 ticks) override;

private:
    CMultiLineDrawable *Find() const;

    qint64 m_viewerId;
    qint64 m_simulationId;
    qint64 m_selectableId;
    bool m_saved = false;
    bool m_wasAnimated = false;
    int m_savedStyle = 0;
};
