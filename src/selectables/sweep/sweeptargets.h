#pragma once
// The objects a sweep recording moves, seen through one interface: a target
// keeps the ids of its object and looks it up at every call, so that an
// object deleted while the event loop runs between frames is noticed.

#include <QtGlobal>

class CCoordinateSurfaceSelectable;
class CSurfaceSelectable;

class ISweepRecordTarget
{
public:
    virtual ~ISweepRecordTarget() = default;
    // The object still exists.
    virtual bool IsValid() const = 0;
    // 1 without the object.
    virtual qint64 GetSpeed() const = 0;
    virtual bool IsPingPong() const = 0;
    // Ticks until the object looks as it started.
    virtual qint64 GetCyclePeriod() const;
    // Remembers position, direction of travel and animating flag, and puts
    // them back; the second does nothing unless the first ran.
    virtual void SaveAnimationState() = 0;
    virtual void RestoreAnimationState() = 0;
    virtual void SetAnimating(bool on) = 0;
    // To the lower bound, moving forwards.
    virtual void Rewind() = 0;
    virtual void Advance(qint64 ticks) = 0;
};

// What both kinds share: the lookup, the sweep settings and the animation
// calls. Every operation does nothing when the object is gone.
template <typename Kind>
class CSelectableSweepTarget : public ISweepRecordTarget
{
public:
    bool IsValid() const override;
    qint64 GetSpeed() const override;
    bool IsPingPong() const override;
    void SetAnimating(bool on) override;
    void Advance(qint64 ticks) override;

protected:
    explicit CSelectableSweepTarget(const Kind &object);
    Kind *Find() const;

private:
    qint64 m_viewerId;
    qint64 m_simulationId;
    qint64 m_selectableId;

protected:
    // What SaveAnimationState stored.
    bool m_saved = false;
    bool m_wasAnimating = false;
    bool m_forward = true;
};

// A plane section; needs the section's plane intersector.
class CCoordinateSurfaceSweepTarget : public CSelectableSweepTarget<CCoordinateSurfaceSelectable>
{
public:
    explicit CCoordinateSurfaceSweepTarget(const CCoordinateSurfaceSelectable &surface);

    void SaveAnimationState() override;
    void RestoreAnimationState() override;
    void Rewind() override;

private:
    double m_savedOffset = 0.0;
};

// An index surface of a structured block.
class CSurfaceSweepTarget : public CSelectableSweepTarget<CSurfaceSelectable>
{
public:
    explicit CSurfaceSweepTarget(const CSurfaceSelectable &surface);

    void SaveAnimationState() override;
    void RestoreAnimationState() override;
    void Rewind() override;

private:
    int m_savedDirection = 0;
    qint64 m_savedPosition = 0;
};
