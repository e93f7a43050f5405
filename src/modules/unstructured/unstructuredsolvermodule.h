#pragma once
// CUnstructuredSolverModule: the unstructured module of a solver: the
// "Simulation" menu and "Run Toolbar", the "Log Files" kind, the "STAR
// CD..." import and the "Input File..." export, and the run control: start,
// stop or kill the solver of the active simulation, and an icon that follows
// its process. The Dorva and Fenro modules build on it.

#include "modules/unstructured/unstructuredmodule.h"

#include <QProcess>
#include <QStringList>

class CUnstructuredSolverModule : public CUnstructuredModule
{
    Q_OBJECT

public:
    CUnstructuredSolverModule(int id, const QString &name);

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
    virtual QString GetInstructionFileName() const = 0;
    virtual bool ShowRunDialog(qint64 simulationId) = 0;
    // Shows the solver-settings dock for the simulation.
    virtual void ShowSolverDock(qint64 simulationId) = 0;
    virtual bool ImportStarCD(ISimulation *simulation) = 0;
    virtual bool ExportInputFile(ISimulation *simulation, const QString &path) = 0;
    virtual bool StartRun(ISimulation *simulation) = 0;
    virtual qint64 GetLogKindBit() const = 0;
    virtual int GetLogItemKind() const = 0;

    void CreateSolverActions() override;
    void CreateSolverMenus() override;
    void CreateSolverToolBars() override;
    QAction *GetLogToggleAction() const override { return m_logToggle; }
    QList<QAction *> GetCommandActions() const override;
    void SetUpLogToggleAction() override;

private:
    // The start icon and the stop action for a process that runs or not.
    void ShowRunState(bool running);

    QAction *m_solver = nullptr;
    QAction *m_startRun = nullptr;
    QAction *m_stopRun = nullptr;
    QAction *m_logToggle = nullptr;
    QAction *m_importStarCD = nullptr;
    QAction *m_exportInputFile = nullptr;
};
