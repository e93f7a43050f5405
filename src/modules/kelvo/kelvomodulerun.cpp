// Starting, instructing and stopping the solver of the active simulation.

#include "modules/kelvo/kelvomodule.h"

// Not built yet: until they are, these commands do nothing.
void CKelvoModule::SlotStartRun() {}
void CKelvoModule::SlotStopRun() {}
void CKelvoModule::SlotInstructRun() {}
void CKelvoModule::SlotInstructRun(const QStringList &instructions)
{
    Q_UNUSED(instructions)
}
