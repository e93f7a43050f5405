// The import and export commands and the solver-settings dock.

#include "modules/kelvo/kelvomodule.h"

// Not built yet: until they are, these commands do nothing.
void CKelvoModule::SlotSolver() {}
void CKelvoModule::SlotImportPlot3D() {}
void CKelvoModule::SlotImportSimulation() {}
void CKelvoModule::SlotImportGlobalLog() {}
void CKelvoModule::SlotImportAnalyzeDisp() {}
void CKelvoModule::SlotExportPlot3D() {}
void CKelvoModule::SlotExportInputFile() {}
void CKelvoModule::SlotExportSimulation() {}
