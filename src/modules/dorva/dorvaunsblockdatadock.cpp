/*
 * Binds the generic unstructured-block dock to two module ids and one fixed name.
 */
#include "modules/dorva/dorvaunsblockdatadock.h"

#include "modules/dorva/dorvasimulation.h"

CDorvaUnsBlockDataDock::CDorvaUnsBlockDataDock(QWidget *parent)
    : CUnsBlockDataDock({CDorvaSimulation::kDorvaModuleId, kCgnsUnstructModuleId},
                        QStringLiteral("CDorvaUnsBlockDataDock"), parent)
{
}
