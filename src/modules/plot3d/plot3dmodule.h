#pragma once
// CPlot3DModule: the module through which the user works with PLOT3D
// simulations: its create, tool, import and export actions, the mask actions
// and item-panel groups of its simulations, and the operations that analyse,
// save, open, re-open and reload them. The structured CGNS module builds on
// it with its own id and name.

#include "frame/moduleinterface.h"

#include <QObject>

class CPlot3DSimulation;

class CPlot3DModule : public QObject, public CModuleInterface
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 1;

    // Module 1, "PLOT3D".
    CPlot3DModule();
    CPlot3DModule(int id, const QString &name);

    // Actions, the "Create" and "Tools" menus, the "Create Toolbar" and the
    // mask actions, all checked.
    void Initialize() override;
    // Keeps "FieldView Restart..." visible while no simulation is active, so
    // that it can start a new one.
    void HideUi() override;
    void ShowUi(qint64 simulationId) override;

    bool HandlesSimulationFiles() const override { return true; }
    bool CanAnalyze() const override { return true; }
    bool CanSaveSimulation(qint64 simulationId) const override { return IsOwnSimulation(simulationId); }
    bool CanSaveSimulationAs(qint64 simulationId) const override { return IsOwnSimulation(simulationId); }
    bool HasSimulationActions(qint64 simulationId) const override { return IsOwnSimulation(simulationId); }

    // The simulation file (plot3dsimulationfile.cpp). Saving writes through a
    // temporary file: a failed write keeps the old file and file path.
    bool SaveSimulation(const QString &path, qint64 simulationId) override;
    // Cut or corrupt files are refused like unreadable ones, with nothing
    // left registered. With an explicit viewer the file's display and camera
    // are not applied; the camera is kept for a later save.
    qint64 OpenSimulation(const QString &path, qint64 viewerId) override;
    // The simulation a data reference names, opened from its file; -1 for
    // empty bytes or another module's reference.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override;
    // A simulation never saved needs its grid, Q and function files.
    QStringList GetReferencedFiles(const QByteArray &reference) const override;
    QByteArray RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const override;

    // A new simulation filled through the import dialog; a cancelled import
    // leaves it registered, empty. The path is not used.
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override;
    // Reloads the simulation's data files; false for a missing or foreign
    // simulation.
    bool CreateTransientDataMenu(qint64 simulationId) override;

    void UpdateActions(qint64 viewerId, qint64 simulationId) override;
    void FillContextMenu(QMenu *menu, qint64 simulationId) override;
    QList<QAction *> GetMaskActions() const override { return m_maskActions; }
    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    // A coordinate surface of a structured simulation cuts its blocks.
    QVector<qint64> GetIntersectionKinds(qint64 simulationId) const override;
    bool IsGroupedCategory(qint64 mask) const override;
    QString GetCategoryName(qint64 mask) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;
    QString GetItemTypeText(int itemKind) const override;

    // The actions by role, for the main window's layout and for tests.
    QAction *CreateSurfaceAction() const { return m_createSurface; }
    QAction *CreateCoordinateSurfaceAction() const { return m_createCoordinateSurface; }
    QAction *CreateIsoSurfaceAction() const { return m_createIsoSurface; }
    QAction *CreateExtremePointAction() const { return m_createExtremePoint; }
    QAction *CreateStreamlineAction() const { return m_createStreamline; }
    QAction *ModifyAction() const { return m_modify; }
    QAction *UnifyAction() const { return m_unify; }
    QAction *ImportPlot3DAction() const { return m_importPlot3D; }
    QAction *ImportDisplayAction() const { return m_importDisplay; }
    QAction *ImportFieldViewAction() const { return m_importFieldView; }
    QAction *ExportPlot3DAction() const { return m_exportPlot3D; }

public slots:
    void SlotCreateSurface();
    void SlotCreateCoordinateSurface();
    void SlotCreateISOSurface();
    void SlotCreateExtremePoint();
    void SlotCreateStreamline();
    void SlotModify();
    void SlotUnifyData();
    void SlotImportPlot3D();
    void SlotImportAnalyzeDisp();
    void SlotImportFieldViewRestart();
    void SlotExportPlot3D();

protected:
    // A new, unregistered simulation of this module's kind.
    virtual CPlot3DSimulation *NewPlot3DSimulation() const;
    bool IsOwnSimulation(qint64 simulationId) const;
    // The active simulation when it belongs to this module, else null.
    CPlot3DSimulation *ActiveOwnSimulation() const;

private:
    // The simulation of the id when it belongs to this module, else null.
    CPlot3DSimulation *OwnSimulation(qint64 simulationId) const;
    // Registers the simulation in the viewer (-1: the active one).
    qint64 Register(CPlot3DSimulation *simulation, qint64 viewerId) const;
    // One undo step around the simulation's import dialog.
    static bool ImportInUndoStep(CPlot3DSimulation &simulation);
    using SelectionCommand = qint64 (*)(CPlot3DSimulation &simulation, qint64 viewerId);
    // Runs a create command on the active simulation inside one undo step.
    void RunCreateCommand(SelectionCommand command);

    QList<QAction *> m_maskActions;
    QStringList m_groupNames;
    QList<QIcon> m_groupIcons;

    QAction *m_createSurface = nullptr;
    QAction *m_createCoordinateSurface = nullptr;
    QAction *m_createIsoSurface = nullptr;
    QAction *m_createExtremePoint = nullptr;
    QAction *m_createStreamline = nullptr;
    QAction *m_modify = nullptr;
    QAction *m_unify = nullptr;
    QAction *m_importPlot3D = nullptr;
    QAction *m_importDisplay = nullptr;
    QAction *m_importFieldView = nullptr;
    QAction *m_exportPlot3D = nullptr;
};
