// The creation commands of the "Create" menu and toolbar, and unifying the
// data of an item's occurrences.

#include "modules/kelvo/kelvomodule.h"

// Not built yet: until they are, these commands do nothing.
void CKelvoModule::SlotCreateSurface() {}
void CKelvoModule::SlotCreateCoordinateSurface() {}
void CKelvoModule::SlotCreateISOSurface() {}
void CKelvoModule::SlotCreateStreamline() {}
void CKelvoModule::SlotCreateVertex() {}
void CKelvoModule::SlotCreateExtremePoint() {}
void CKelvoModule::SlotCreateEnvelope() {}
void CKelvoModule::SlotCreateBody() {}
void CKelvoModule::SlotCreateFormation() {}
void CKelvoModule::SlotCreateIntegrator() {}
void CKelvoModule::SlotCreateForceOverlap() {}
void CKelvoModule::SlotCreatePhantom() {}
void CKelvoModule::SlotCreateBC() {}
void CKelvoModule::SlotUnifyData() {}
