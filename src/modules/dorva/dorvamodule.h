#pragma once
// CDorvaModule: module 2, "Dorva". It makes Dorva simulations, loads the
// Dorva keyword help and species, keeps the Dorva block dock and runs the Dorva "Start Run" dialog;
// every other operation is the solver framework's on the Dorva simulation.

#include "modules/unstructured/unstructuredsolvermodule.h"

class CDorvaModule : public CUnstructuredSolverModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 2;

    CDorvaModule();

    // No Dorva simulation is reopened from a data reference: -1.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override;

protected:
    ISimulation *CreateSimulation() override;
    bool IsSolverKind(const ISimulation *simulation) const override;
    // The keyword help, then the species list.
    void LoadModuleResources() override;
    // The block dock.
    void CreateDocks() override;

    QString GetInstructionFileName() const override;
    bool ShowRunDialog(qint64 simulationId) override;
    // No solver dock exists yet: nothing to show.
    void ShowSolverDock(qint64 simulationId) override;
};
