/*
 * Sets up the unstructured block dock with the Fenro module identifier alone.
 */
#include "modules/fenro/fenrounsblockdatadock.h"

#include "modules/fenro/fenrosimulation.h"

CFenroUnsBlockDataDock::CFenroUnsBlockDataDock(QWidget *parent)
    : CUnsBlockDataDock({CFenroSimulation::kFenroModuleId}, QStringLiteral("CFenroUnsBlockDataDock"), parent)
{
}
