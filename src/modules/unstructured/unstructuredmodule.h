#pragma once
// CUnstructuredModule: the post-processing module of unstructured block
// grids that the Dorva, Fenro and unstructured CGNS modules build on: the
// create commands, the seven kind toggles that decide what a viewer shows,
// the CGNS and display-file imports, new simulations, result folders, the
// refresh of a result simulation and the simulation file. A derived module
// supplies its simulation kind and the operations on it.
//
// Kinds are bits of a 64-bit mask; bit position i indexes the kind toggles,
// kind texts and kind icons alike.

#include "frame/moduleinterface.h"

#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>

class CUnstructuredModule : public QObject, public CModuleInterface
{
    Q_OBJECT

public:
    CUnstructuredModule(int id, const QString &name);
    // The docks no main window took over go with the module.
    ~CUnstructuredModule() override;

    // Loads the module's resources, then makes its actions, menus,
    // toolbars, kind lists and docks; once, after SetUp.
    void Initialize() override;
    void ShowUi(qint64 simulationId) override;

    bool CanCreateSimulation() const override { return true; }
    // A new simulation in the active viewer.
    qint64 NewSimulation() override;
    bool CanSaveSimulation(qint64 simulationId) const override { return IsOwnSimulation(simulationId); }
    bool CanSaveSimulationAs(qint64 simulationId) const override { return IsOwnSimulation(simulationId); }
    // The simulation file (unstructuredmodulefile.cpp).
    bool SaveSimulation(const QString &path, qint64 simulationId) override;
    bool HandlesSimulationFiles() const override { return true; }
    qint64 OpenSimulation(const QString &path, qint64 viewerId) override;
    bool CanAnalyze() const override { return true; }
    // A result simulation from a folder the user picks (the text is not
    // used); -1, with nothing left behind, when the choice is cancelled or
    // the results cannot be read.
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override;
    // Only result simulations can be refreshed.
    bool HasSimulationActions(qint64 simulationId) const override;
    // The refresh of a result simulation: with several time steps a menu
    // offers loading the new steps or reloading everything; false when it
    // is dismissed or the simulation cannot be refreshed.
    bool CreateTransientDataMenu(qint64 simulationId) override;

    void UpdateActions(qint64 viewerId, qint64 simulationId) override;
    void FillContextMenu(QMenu *menu, qint64 simulationId) override;
    // The kind toggles in bit order.
    QList<QAction *> GetMaskActions() const override { return m_kindToggles; }
    // The toggles a simulation of this module offers, in offering order.
    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    // A coordinate surface cuts the blocks and their boundary conditions.
    QVector<qint64> GetIntersectionKinds(qint64 simulationId) const override;
    bool IsGroupedCategory(qint64 mask) const override;
    QString GetCategoryName(qint64 mask) const override;
    QString GetItemTypeText(int itemKind) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;
    // The bits of the offered toggles that are checked.
    qint64 GetDefaultMask(qint64 simulationId) const override;

    // The actions by role, for the main window's layout and for tests.
    QAction *CreateCoordinateSurfaceAction() const { return m_createCoordinateSurface; }
    QAction *CreateISOSurfaceAction() const { return m_createISOSurface; }
    QAction *CreateExtremePointAction() const { return m_createExtremePoint; }
    QAction *CreateStreamlineAction() const { return m_createStreamline; }
    QAction *ModifyAction() const { return m_modify; }
    QAction *ImportCgnsAction() const { return m_importCgns; }
    QAction *ImportDisplayAction() const { return m_importDisplay; }
    QAction *BlocksToggle() const { return m_blocksToggle; }
    QAction *BCToggle() const { return m_bcToggle; }
    QAction *CoordinateSurfacesToggle() const { return m_coordinateSurfacesToggle; }
    QAction *ISOSurfacesToggle() const { return m_isoSurfacesToggle; }
    QAction *ExtremePointToggle() const { return m_extremePointToggle; }
    QAction *StreamlinesToggle() const { return m_streamlinesToggle; }
    // Stands for bit 5 in modules without logs; null until Initialize.
    QAction *LogPlaceholder() const { return m_logPlaceholder; }

public slots:
    void SlotCreateCoordinateSurface();
    void SlotCreateISOSurface();
    void SlotCreateExtremePoint();
    void SlotCreateStreamline();
    void SlotModify();
    void SlotImportCgns();
    void SlotImportAnalyzeDisp();

protected:
    // What a derived module supplies.
    // A new, unregistered simulation of the module.
    virtual ISimulation *CreateSimulation() = 0;
    virtual void SetSimulationOrigin(ISimulation *simulation, qint64 origin) = 0;
    virtual qint64 GetSimulationOrigin(const ISimulation *simulation) const = 0;
    virtual qint64 GetSetupOrigin() const = 0;
    virtual qint64 GetResultOrigin() const = 0;
    virtual double GetSimulationFormatVersion() const = 0;
    virtual double GetDisplayFormatVersion() const = 0;
    virtual void LoadModuleResources() = 0;
    virtual void CreateDocks() = 0;
    // Lists a dock the module made; it goes with the module unless a main
    // window took it over.
    void AddOwnDock(QDockWidget *dock);
    virtual qint64 CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select) = 0;
    virtual qint64 CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select) = 0;
    virtual qint64 CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select) = 0;
    virtual qint64 CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select) = 0;
    virtual bool ImportCgns(ISimulation *simulation) = 0;
    // Reads a result simulation's data again.
    virtual bool ReloadResults(ISimulation *simulation) = 0;
    // "Reload all simulations' data".
    virtual bool ReloadAllData(ISimulation *simulation) = 0;
    // Adds the time steps that appeared since the last read.
    virtual bool LoadAdditionalTransientData(ISimulation *simulation) = 0;
    // Asks for the result folder and analyses it; false when cancelled or
    // the analysis fails.
    virtual bool ChooseResultFolder(ISimulation *simulation) = 0;
    virtual qint64 GetBlockKindBit() const = 0;
    virtual qint64 GetBCKindBit() const = 0;
    virtual qint64 GetCoordinateSurfaceKindBit() const = 0;
    virtual qint64 GetISOSurfaceKindBit() const = 0;
    virtual qint64 GetExtremePointKindBit() const = 0;
    virtual qint64 GetStreamlineKindBit() const = 0;
    virtual int GetBlockItemKind() const = 0;
    // Hooks with nothing to do here.
    virtual void OnShowUi(ISimulation *simulation) { Q_UNUSED(simulation) }
    virtual void CreateSolverActions() {}
    virtual void CreateSolverMenus() {}
    virtual void CreateSolverToolBars() {}
    virtual void SetUpLogToggleAction() {}
    // The module's command actions (not the kind toggles), made visible
    // with its user interface.
    virtual QList<QAction *> GetCommandActions() const;
    // The bit-5 toggle; null in modules without logs.
    virtual QAction *GetLogToggleAction() const { return nullptr; }

    // The simulation of the id when it belongs to this module, else null.
    ISimulation *OwnSimulation(qint64 simulationId) const;
    bool IsOwnSimulation(qint64 simulationId) const { return OwnSimulation(simulationId) != nullptr; }
    // The active simulation, whichever module it belongs to; null when none.
    ISimulation *ActiveSimulation() const;

private:
    using CreateOperation = qint64 (CUnstructuredModule::*)(ISimulation *, qint64, bool);
    // One undo step around a create operation on the active simulation.
    void RunCreate(CreateOperation operation);
    // Makes and registers a simulation with the origin in the viewer (-1:
    // the active one); its id.
    qint64 RegisterNew(ISimulation *simulation, qint64 origin, qint64 viewerId);
    // The menu of the refresh; false when it was dismissed, else whether
    // the new time steps were chosen.
    static bool AskTransientChoice(bool &additionalOnly);

    QList<QPointer<QDockWidget>> m_ownDocks;
    QList<QAction *> m_kindToggles;
    QStringList m_kindTexts;
    QList<QIcon> m_kindIcons;

    QAction *m_createCoordinateSurface = nullptr;
    QAction *m_createISOSurface = nullptr;
    QAction *m_createExtremePoint = nullptr;
    QAction *m_createStreamline = nullptr;
    QAction *m_modify = nullptr;
    QAction *m_blocksToggle = nullptr;
    QAction *m_bcToggle = nullptr;
    QAction *m_coordinateSurfacesToggle = nullptr;
    QAction *m_isoSurfacesToggle = nullptr;
    QAction *m_extremePointToggle = nullptr;
    QAction *m_streamlinesToggle = nullptr;
    QAction *m_logPlaceholder = nullptr;
    QAction *m_importCgns = nullptr;
    QAction *m_importDisplay = nullptr;
};
