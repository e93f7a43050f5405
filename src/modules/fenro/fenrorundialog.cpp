/*
 * Adapts the shared run dialog to Fenro with its own chooser caption and a type test that refuses
 * other simulations, null included.
 */
#include "modules/fenro/fenrorundialog.h"

#include "modules/fenro/fenrosimulation.h"

CFenroRunDialog::CFenroRunDialog(QWidget *parent) : CUnstructuredRunDialog(QStringLiteral("CFenroRunDialog"), parent)
{
}

void CFenroRunDialog::on_m_pSolverPathB_clicked()
{
    ChooseSolverPath(tr("Select Fenro Solver Path"));
}

bool CFenroRunDialog::AcceptsSimulation(const ISimulation *simulation) const
{
    return dynamic_cast<const CFenroSimulation *>(simulation) != nullptr;
}
