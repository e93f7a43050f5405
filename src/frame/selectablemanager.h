#pragma once
// The process-wide registry of selectables, indexed by viewer and simulation.

class CSelectableManager
{
public:
    static CSelectableManager *Instance();

    CSelectableManager(const CSelectableManager &) = delete;
    CSelectableManager &operator=(const CSelectableManager &) = delete;

private:
    CSelectableManager() = default;
    ~CSelectableManager() = default;
};
