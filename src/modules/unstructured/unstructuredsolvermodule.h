#pragma once
// CUnstructuredSolverModule: the unstructured module of a solver: the
// "Simulation" menu and "Run Toolbar", the "Log Files" kind, the "STAR
// CD..." import and the "Input File..." export, and the run control: start,
// stop or kill the solver of the active simulation, and an icon that follows
// its process. Every operation on a simulation goes to the solver
// simulation's own. The Dorva and Fenro modules build on it and supply the
// simulation kind, the resources, the docks, the run dialog and the name of
// the instruction file.

#include "modules/unstructured/unstructuredmodule.h"

class CUnstructuredSolverSimulation;

#include <QProcess>
#include <QStringList>

class CUnstructuredSolverModule : public CUnstructuredModule
{
    Q_OBJECT

public:
    CUnstructuredSolverModule(int id, const QString &name);

    // Opens the simulation file the reference names; a simulation never saved
    // has none, which the user is told.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override;

    // The framework's kinds, then the logs.
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    QString GetItemTypeText(int itemKind) const override;

    QAction *SolverAction() const { return m_solver; }
    QAction *StartRunAction() const { return m_startRun; }
    QAction *StopRunAction() const { return m_stopRun; }
    QAction *LogFilesToggle() const { return m_logToggle; }
    QAction *ImportStarCDAction() const { return m_importStarCD; }
    QAction *ExportInputFileAction() const { return m_exportInputFile; }

    // The framework's states, then the run actions of an own simulation.
    void UpdateActions(qint64 viewerId, qint64 simulationId) override;

    // The entries of the stop menu, in their order.
    static QString KillRunText();
    static QString StopRunText();

public slots:
    void SlotSolver();
    void SlotStartRun();
    void SlotStopRun();
    // Writes the instructions, one a line, into the running solver's
    // instruction file (on its server for a remote run).
    void SlotInstructRun(QStringList instructions);
    void SlotImportStarCD();
    void SlotExportInputFile();
    void SlotSimulationProcessStateChanged(qlonglong simulationId, QProcess::ProcessState state);

protected:
    // What a solver's module supplies.
    // Whether the simulation is of the module's own kind.
    virtual bool IsSolverKind(const ISimulation *simulation) const = 0;
    virtual QString GetInstructionFileName() const = 0;
    // The "Start Run" dialog for the simulation; true when it was accepted.
    virtual bool ShowRunDialog(qint64 simulationId) = 0;
    // Shows the solver-settings dock for the simulation.
    virtual void ShowSolverDock(qint64 simulationId) = 0;

    // The framework's operations on a simulation of the module's kind
    // (false or -1 for any other).
    void SetSimulationOrigin(ISimulation *simulation, qint64 origin) override;
    qint64 GetSimulationOrigin(const ISimulation *simulation) const override;
    qint64 GetSetupOrigin() const override;
    qint64 GetResultOrigin() const override;
    double GetSimulationFormatVersion() const override { return 1.0; }
    double GetDisplayFormatVersion() const override { return 1.0; }
    qint64 CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select) override;
    qint64 CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select) override;
    // The CGNS file question and import.
    bool ImportCgns(ISimulation *simulation) override;
    // The data of an analysed folder read in, with every view's display
    // reset.
    bool ReloadResults(ISimulation *simulation) override;
    // Everything read again, the user's set-up kept.
    bool ReloadAllData(ISimulation *simulation) override;
    bool LoadAdditionalTransientData(ISimulation *simulation) override;
    // The folder question and the analysis through the run's echo file.
    bool ChooseResultFolder(ISimulation *simulation) override;
    virtual bool ImportStarCD(ISimulation *simulation);
    // With the success box.
    virtual bool ExportInputFile(ISimulation *simulation, const QString &path);
    virtual bool StartRun(ISimulation *simulation);
    qint64 GetBlockKindBit() const override { return 1; }
    qint64 GetBCKindBit() const override { return 2; }
    qint64 GetCoordinateSurfaceKindBit() const override { return 4; }
    qint64 GetISOSurfaceKindBit() const override { return 8; }
    qint64 GetExtremePointKindBit() const override { return 16; }
    virtual qint64 GetLogKindBit() const { return 32; }
    qint64 GetStreamlineKindBit() const override { return 64; }
    int GetBlockItemKind() const override { return 0; }
    virtual int GetLogItemKind() const { return 1; }

    void CreateSolverActions() override;
    void CreateSolverMenus() override;
    void CreateSolverToolBars() override;
    QAction *GetLogToggleAction() const override { return m_logToggle; }
    QList<QAction *> GetCommandActions() const override;
    void SetUpLogToggleAction() override;

private:
    // The simulation when it is of the module's own kind, else null.
    CUnstructuredSolverSimulation *SolverSimulation(ISimulation *simulation) const;
    const CUnstructuredSolverSimulation *SolverSimulation(const ISimulation *simulation) const;
    // The start icon and the stop action for a process that runs or not.
    void ShowRunState(bool running);

    QAction *m_solver = nullptr;
    QAction *m_startRun = nullptr;
    QAction *m_stopRun = nullptr;
    QAction *m_logToggle = nullptr;
    QAction *m_importStarCD = nullptr;
    QAction *m_exportInputFile = nullptr;
};
