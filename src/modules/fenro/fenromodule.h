#pragma once
// CFenroModule: module 3, "Fenro". It makes Fenro simulations, fills the
// Fenro help catalogue when it sets up, keeps the Fenro docks and runs the
// Fenro "Start Run" dialog; every other operation is the solver framework's
// on the Fenro simulation. Coordinate surfaces are offered for analysed
// results only.

#include "modules/unstructured/unstructuredsolvermodule.h"

#include <QPointer>

class CFenroSolverDataDock;

class CFenroModule : public CUnstructuredSolverModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 3;

    CFenroModule();

    // The framework's set-up, then the post-processing actions shown.
    void Initialize() override;

protected:
    ISimulation *CreateSimulation() override;
    bool IsSolverKind(const ISimulation *simulation) const override;
    // The help catalogue, once.
    void LoadModuleResources() override;
    // The block dock, the boundary-condition dock and the solver dock.
    void CreateDocks() override;
    // The create coordinate surface action for an analysed simulation only.
    void OnShowUi(ISimulation *simulation) override;

    // "fenro.ins".
    QString GetInstructionFileName() const override;
    bool ShowRunDialog(qint64 simulationId) override;
    // Shows the solver dock on the simulation.
    void ShowSolverDock(qint64 simulationId) override;

private:
    // Creating coordinate surfaces, ISO surfaces and extreme points, and
    // their kind toggles.
    void UpdateActionVisibility();

    QPointer<CFenroSolverDataDock> m_solverDock;
};
