#pragma once
// A registered Dorva simulation with the solver dock shown and bound to it,
// for the tests of the dock.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "ui_dorvasolverdatadock.h"

#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/model/dorvasolver.h"

#include <functional>
#include <memory>

struct SDorvaSolverDockCase
{
    static constexpr qint64 kViewer = 97;

    explicit SDorvaSolverDockCase(const std::function<void(CDorvaSolver &)> &fill = {})
    {
        simulation = new CTestDorvaSimulation;
        // The entries a new record starts with are not what the tests count.
        for (const char *group : {"Log", "Output", "Table"})
            simulation->GetSolver().RemoveSubPack(QLatin1String(group));
        if (fill)
            fill(simulation->GetSolver());
        shown = std::make_unique<UnsFixture::CShown>(simulation, QList<qint64>{kViewer});
        dock = std::make_unique<CDorvaSolverDataDock>();
        dock->show();
        dock->SetSimulation(shown->SimulationId());
    }
    ~SDorvaSolverDockCase()
    {
        dock.reset();
        shown.reset();
    }
    SDorvaSolverDockCase(const SDorvaSolverDockCase &) = delete;
    SDorvaSolverDockCase &operator=(const SDorvaSolverDockCase &) = delete;

    CDorvaSolver &Solver() const { return simulation->GetSolver(); }
    Ui_CDorvaSolverDataDock &Form() const { return dock->Form(); }
    int Undo() const { return simulation->GetUndoCount(); }

    CTestDorvaSimulation *simulation = nullptr;
    std::unique_ptr<UnsFixture::CShown> shown;
    std::unique_ptr<CDorvaSolverDataDock> dock;
};
