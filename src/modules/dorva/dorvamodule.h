#pragma once
// CDorvaModule: module 2, "Dorva". It makes Dorva simulations, loads the
// Dorva keyword help and species, keeps the Dorva block dock and runs the Dorva "Start Run" dialog;
// every other operation is the solver framework's on the Dorva simulation.

#include "modules/unstructured/unstructuredsolvermodule.h"

#include <QPointer>

class CDorvaSolverDataDock;

class CDorvaModule : public CUnstructuredSolverModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 2;

    CDorvaModule();

protected:
    ISimulation *CreateSimulation() override;
    bool IsSolverKind(const ISimulation *simulation) const override;
    // The keyword help, then the species list.
    void LoadModuleResources() override;
    // The block dock, the boundary-condition dock and the solver dock.
    void CreateDocks() override;

    QString GetInstructionFileName() const override;
    bool ShowRunDialog(qint64 simulationId) override;
    // Shows the solver dock bound to the simulation.
    void ShowSolverDock(qint64 simulationId) override;

private:
    // Parentless until the main window registers it.
    QPointer<CDorvaSolverDataDock> m_solverDock;
};
