#pragma once
// The process-wide registry of drawables, indexed by viewer and simulation.

class CDrawableManager
{
public:
    static CDrawableManager *Instance();

    CDrawableManager(const CDrawableManager &) = delete;
    CDrawableManager &operator=(const CDrawableManager &) = delete;

private:
    CDrawableManager() = default;
    ~CDrawableManager() = default;
};
