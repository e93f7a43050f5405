// The zone dock's tools: another grid block for a zone, and the settings of
// one zone copied into another.

#include "modules/kelvo/zonedatadock.h"

void CZoneDataDock::on_m_pChangeGridB_clicked()
{
}

void CZoneDataDock::on_m_pCopyDataB_clicked()
{
}
