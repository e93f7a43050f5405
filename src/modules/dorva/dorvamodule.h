#pragma once
// CDorvaModule: module 2, "Dorva". It makes Dorva simulations and hands
// every framework operation to the Dorva simulation's own implementation.

#include "modules/unstructured/unstructuredsolvermodule.h"

class CDorvaSimulation;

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
    void SetSimulationOrigin(ISimulation *simulation, qint64 origin) override;
    qint64 GetSimulationOrigin(const ISimulation *simulation) const override;
    qint64 GetSetupOrigin() const override;
    qint64 GetResultOrigin() const override;
    double GetSimulationFormatVersion() const override { return 1.0; }
    double GetDisplayFormatVersion() const override { return 1.0; }
    // The keyword help, then the species list.
    void LoadModuleResources() override;
    // The Dorva docks are not built yet: none.
    void CreateDocks() override {}
    qint64 CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select) override;
    bool ImportCgns(ISimulation *simulation) override;
    bool ReloadResults(ISimulation *simulation) override;
    bool ReloadAllData(ISimulation *simulation) override;
    bool LoadAdditionalTransientData(ISimulation *simulation) override;
    bool ChooseResultFolder(ISimulation *simulation) override;
    qint64 GetBlockKindBit() const override { return 1; }
    qint64 GetBCKindBit() const override { return 2; }
    qint64 GetCoordinateSurfaceKindBit() const override { return 4; }
    qint64 GetISOSurfaceKindBit() const override { return 8; }
    qint64 GetExtremePointKindBit() const override { return 16; }
    qint64 GetStreamlineKindBit() const override { return 64; }
    int GetBlockItemKind() const override { return 0; }

    QString GetInstructionFileName() const override;
    // The "Start Run" dialog for the simulation; true when it was accepted.
    bool ShowRunDialog(qint64 simulationId) override;
    // No solver dock exists yet: nothing to show.
    void ShowSolverDock(qint64 simulationId) override;
    bool ImportStarCD(ISimulation *simulation) override;
    bool ExportInputFile(ISimulation *simulation, const QString &path) override;
    bool StartRun(ISimulation *simulation) override;
    qint64 GetLogKindBit() const override { return 32; }
    int GetLogItemKind() const override { return 1; }

private:
    static CDorvaSimulation *Dorva(ISimulation *simulation);
};
