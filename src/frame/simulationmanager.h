#pragma once
// The process-wide registry of open simulations and of the viewers that
// show them.

class CSimulationManager
{
public:
    static CSimulationManager *Instance();

    CSimulationManager(const CSimulationManager &) = delete;
    CSimulationManager &operator=(const CSimulationManager &) = delete;

private:
    CSimulationManager() = default;
    ~CSimulationManager() = default;
};
