/*
 * Narrows the unstructured run dialog to Dorva: its own title for the path choice, and acceptance
 * of simulations that cast to CDorvaSimulation.
 */
#include "modules/dorva/dorvarundialog.h"

#include "modules/dorva/dorvasimulation.h"

CDorvaRunDialog::CDorvaRunDialog(QWidget *parent) : CUnstructuredRunDialog(QStringLiteral("CDorvaRunDialog"), parent)
{
}

void CDorvaRunDialog::on_m_pSolverPathB_clicked()
{
    ChooseSolverPath(tr("Select Dorva Solver Path"));
}

bool CDorvaRunDialog::AcceptsSimulation(const ISimulation *simulation) const
{
    return dynamic_cast<const CDorvaSimulation *>(simulation) != nullptr;
}
