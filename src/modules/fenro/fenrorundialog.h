#pragma once
// CFenroRunDialog: the "Start Run" dialog of Fenro simulations, the
// unstructured solvers' run dialog asking for the Fenro solver.

#include "modules/unstructured/unstructuredrundialog.h"

class CFenroRunDialog : public CUnstructuredRunDialog
{
    Q_OBJECT

public:
    explicit CFenroRunDialog(QWidget *parent = nullptr);

protected:
    // "Select Fenro Solver Path".
    void on_m_pSolverPathB_clicked() override;
    bool AcceptsSimulation(const ISimulation *simulation) const override;
};
