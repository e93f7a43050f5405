// Commands that are offered and enabled but have no work of their own
// behind the menu: the possible force overlaps, the solution interpolation
// tool and the partial input file.

#include "modules/kelvo/kelvomodule.h"

void CKelvoModule::SlotPossibleForceOverlap() {}
void CKelvoModule::SlotSIT() {}
void CKelvoModule::SlotExportPartialInputFile() {}
