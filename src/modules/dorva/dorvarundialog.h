#pragma once
// The "Start Run" dialog of Dorva simulations: the unstructured solvers'
// run dialog asking for the Dorva solver.

#include "modules/unstructured/unstructuredrundialog.h"

class CDorvaRunDialog : public CUnstructuredRunDialog
{
    Q_OBJECT

public:
    explicit CDorvaRunDialog(QWidget *parent = nullptr);

protected:
    // "Select Dorva Solver Path".
    void on_m_pSolverPathB_clicked() override;
    bool AcceptsSimulation(const ISimulation *simulation) const override;
};
