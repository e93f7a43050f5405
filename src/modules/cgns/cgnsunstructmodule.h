#pragma once
// CCgnsUnstructModule: module 8, "CGNS Unstructured", which drives
// unstructured CGNS simulations: the unstructured framework with the Dorva
// simulation's operations, no solver, run control or solver menus, and the
// folder's convergence histories in place of the solver's log files (bit 5,
// offered only for a simulation with histories). Its simulations are never
// saved to a file.

#include "modules/unstructured/unstructuredmodule.h"

class CCgnsUnstructSimulation;

class CCgnsUnstructModule : public CUnstructuredModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 8;
    static constexpr qint64 kConvergenceKind = 32;

    CCgnsUnstructModule();

    bool CanCreateSimulation() const override { return false; }
    bool CanSaveSimulation(qint64 simulationId) const override;
    bool CanSaveSimulationAs(qint64 simulationId) const override;
    bool HandlesSimulationFiles() const override { return false; }
    bool CanAnalyze() const override { return false; }

    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    QString GetCategoryName(qint64 mask) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;

    // The bit-5 toggle relabelled "Convergence History"; null until
    // Initialize.
    QAction *ConvergenceHistoryToggle() const { return m_convergenceToggle; }

    // Reads the results again keeping the views' display, then the folder's
    // histories from an emptied metadata cache, and lets the streamlines
    // with seeds recompute. Anything but an unstructured CGNS simulation is
    // left alone.
    bool ReloadAllData(ISimulation *simulation) override;

protected:
    ISimulation *CreateSimulation() override;
    void SetSimulationOrigin(ISimulation *simulation, qint64 origin) override;
    qint64 GetSimulationOrigin(const ISimulation *simulation) const override;
    qint64 GetSetupOrigin() const override;
    qint64 GetResultOrigin() const override;
    double GetSimulationFormatVersion() const override { return 1.0; }
    double GetDisplayFormatVersion() const override { return 1.0; }
    void LoadModuleResources() override;
    // The Dorva block dock.
    void CreateDocks() override;
    qint64 CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select) override;
    bool ImportCgns(ISimulation *simulation) override;
    bool ReloadResults(ISimulation *simulation) override;
    bool LoadAdditionalTransientData(ISimulation *simulation) override;
    // The folder analysis without the echo file.
    bool ChooseResultFolder(ISimulation *simulation) override;
    qint64 GetBlockKindBit() const override { return 1; }
    qint64 GetBCKindBit() const override { return 2; }
    qint64 GetCoordinateSurfaceKindBit() const override { return 4; }
    qint64 GetISOSurfaceKindBit() const override { return 8; }
    qint64 GetExtremePointKindBit() const override { return 16; }
    qint64 GetStreamlineKindBit() const override { return 64; }
    int GetBlockItemKind() const override { return 0; }
    // The log placeholder becomes the convergence toggle.
    void SetUpLogToggleAction() override;

private:
    // The simulation of the id when it is one of this module's with
    // convergence histories, else null.
    const CCgnsUnstructSimulation *SimulationWithHistory(qint64 simulationId) const;

    QAction *m_convergenceToggle = nullptr;
};
