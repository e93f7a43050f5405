#include "frame/simulationmanager.h"

CSimulationManager *CSimulationManager::Instance()
{
    static CSimulationManager manager;
    return &manager;
}
