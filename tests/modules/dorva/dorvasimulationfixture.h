#pragma once
// A Dorva simulation for the tests: the kind's own operations, with nothing
// stubbed.

#include "modules/dorva/dorvasimulation.h"

class CTestDorvaSimulation : public CDorvaSimulation
{
public:
    using CDorvaSimulation::CDorvaSimulation;
};
