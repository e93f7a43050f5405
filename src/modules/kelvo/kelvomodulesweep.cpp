// Sweeping solver parameters into a series of simulations.

#include "modules/kelvo/kelvomodule.h"

// Not built yet: until it is, the command does nothing.
void CKelvoModule::SlotSweepSimulation() {}
