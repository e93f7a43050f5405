#pragma once
// CKelvoModule: module 0, "Kelvo", the one object through which the main
// window reaches everything Kelvo: its actions, the "Create", "Tools" and
// "Simulation" menus, the create and run toolbars, the twenty category
// toggles the item panel and the selection mask use, and the sixteen docks.
// What is shown and enabled turns on the simulation's mode (set-up or run
// directory), the selection in the active viewer and whether the run runs.
//
// The command slots live in files of their own by family: creation and
// unifying (kelvomodulecreate.cpp), imports, exports and the solver dock
// (kelvomoduleio.cpp), the items of another simulation file
// (kelvomoduleitemimport.cpp), run control (kelvomodulerun.cpp), the sweep
// (kelvomodulesweep.cpp), the simulation file (kelvomodulefile.cpp), run
// directories opened and reloaded (kelvomodulerundir.cpp), the
// preferences page (kelvomodulepreferences.cpp) and the commands without
// work of their own (kelvomoduletools.cpp).

#include "core/geometry.h"
#include "frame/moduleinterface.h"
#include "modules/kelvo/docks/kelvodocks.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QToolButton>

#include <array>

class CDockWidget;
class CKelvoSimulation;

class CKelvoModule : public QObject, public CModuleInterface
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 0;

    // Every command action, in the order they are made.
    enum Action_e : int
    {
        Action_Surface,
        Action_CoordinateSurface,
        Action_ISOSurface,
        Action_Streamlines,
        Action_Vertex,
        Action_ExtremePoint,
        Action_Envelope,
        Action_Body,
        Action_Formation,
        Action_Integrator,
        Action_ForceOverlap,
        // The phantom shapes, in family order.
        Action_Region,
        Action_Ellipse,
        Action_Ellipsoid,
        Action_Cylinder,
        Action_Fan,
        // The boundary-condition types, in family order.
        Action_Wall,
        Action_Farfield,
        Action_Symmetry,
        Action_Axis,
        Action_Intake,
        Action_Periodic,
        Action_Emesh,
        Action_Omesh,
        Action_PressureInlet,
        Action_NoCondition,
        Action_Modify,
        Action_PossibleForceOverlap,
        Action_Unify,
        Action_SolutionInterpolation,
        Action_Sweep,
        Action_Solver,
        Action_StartRun,
        Action_StopRun,
        Action_RunInstructions,
        Action_ImportPlot3D,
        Action_ImportSimulation,
        Action_ImportGlobalLog,
        Action_ImportAnalyzeDisplay,
        Action_ExportPlot3D,
        Action_ExportInputFile,
        Action_ExportPartialInputFile,
        Action_ExportSimulation,
        Action_Count
    };
    static constexpr int kShapeCount = 5;
    static constexpr int kBCTypeCount = 10;
    static constexpr int kCategoryCount = 20;

    CKelvoModule();
    ~CKelvoModule() override;

    // Narrows what the docks offer of four solver settings; once is enough.
    void SetUp() override;
    // Loads the help lists and species, builds the actions, menus, toolbars,
    // categories and docks, and follows run state changes. Once: a second
    // call changes nothing.
    void Initialize() override;
    void ShowUi(qint64 simulationId) override;
    void UpdateActions(qint64 viewerId, qint64 simulationId) override;
    // Relies on the enabled states UpdateActions set last.
    void FillContextMenu(QMenu *menu, qint64 simulationId) override;

    // The twenty category toggles in bit order.
    QList<QAction *> GetMaskActions() const override;
    // The toggles a simulation of this module offers, in offering order;
    // more for a run-directory simulation.
    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    // The categories in the item panel's display order.
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    // Empty for a mask that is not one bit of the twenty.
    QString GetCategoryName(qint64 mask) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;
    QString GetItemTypeText(int itemKind) const override;

    // The simulation file (kelvomodulefile.cpp): a new set-up simulation in
    // the active viewer, and the ".vorna" file read and written.
    bool CanCreateSimulation() const override { return true; }
    qint64 NewSimulation() override;
    bool HandlesSimulationFiles() const override { return true; }
    // A whole open: data, look and camera.
    qint64 OpenSimulation(const QString &path, qint64 viewerId) override;
    // Viewer -1: the active viewer, with the file's look and camera. Data
    // only (1, the batch road) reads no look and marks the simulation a
    // batch one. The group goes into the record before the file's record
    // replaces it. The new id, -1 when refused.
    virtual qint64 LoadSimulationFile(const QString &path, qint64 viewerId, int dataOnly, const QString &osGroup);
    // False, with nothing written or shown, for a simulation that is not a
    // set-up simulation of this module.
    bool SaveSimulation(const QString &path, qint64 simulationId) override;
    // The same file written as a copy: the simulation keeps its own file
    // path and saved state. Refused like SaveSimulation.
    bool SaveSimulationCopy(const QString &path, qint64 simulationId);
    // A restart file's reference: a run-directory simulation opens its
    // directory again, any other its simulation file; -1 for empty, cut or
    // foreign bytes.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override;
    // An analysed run needs its folder's echo, "global.log"; a set-up its
    // simulation file.
    QStringList GetReferencedFiles(const QByteArray &reference) const override;
    QByteArray RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const override;

    // Run directories (kelvomodulerundir.cpp). An empty directory is asked
    // for; viewer -1 is the active viewer. The new run-directory simulation
    // with the run read, -1 when cancelled or unreadable (nothing stays
    // registered). A success becomes "IO.RecentDirectory".
    bool CanAnalyze() const override { return true; }
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override;
    // Reads a run-directory simulation's data again: with more than one
    // step the user chooses between the steps written since and a full
    // reload that keeps views, data filters and charts. False for a set-up
    // or foreign simulation, a dismissed menu, a reload of it already under
    // way and a reload that failed.
    bool CreateTransientDataMenu(qint64 simulationId) override;

    // The Kelvo page of the preferences dialog (kelvomodulepreferences.cpp):
    // filled from the dialog's working copy, written back on accept.
    bool HasPreferencesPage() const override { return true; }
    QWidget *CreatePreferencesPage(CPreferences *preferences) override;
    bool ValidatePreferencesPage(QWidget *page) override;
    void StorePreferencesPage(CPreferences *preferences, QWidget *page) override;

    // Merges the items of a Kelvo simulation file into the simulation of the
    // id (of any module) as one undo step, their ids raised above its own;
    // with view state the file's look goes to the active viewer, and a
    // transform other than the identity moves the new items only. A file
    // that cannot be read or is no Kelvo simulation is refused in an "Import
    // Simulation Items" box; bytes the simulation refuses leave it as it
    // was, without an undo entry.
    void ImportSimulationItems(qint64 simulationId, const QString &path, bool withViewState,
                               const DMatrix4x4 &transform);

    // The batch commands (kelvomodulebatch.cpp): "Kelvo", a command number
    // and its arguments, read from the application's argument list; the
    // exit code, with the reason on standard error for every failure.
    int RunCommandLine(QApplication &application, int argc, char **argv) override;
    // The same on a given argument list: program, module name, command
    // number and the command's arguments.
    int RunBatchCommand(const QStringList &arguments);
    // The batch commands' forms and numbers, as the usage prints them.
    static QString CommandLineUsage();

    // Set-up simulations are saved; run-directory simulations have the
    // run-data actions instead.
    bool CanSaveSimulation(qint64 simulationId) const override;
    bool CanSaveSimulationAs(qint64 simulationId) const override;
    bool HasSimulationActions(qint64 simulationId) const override;

    // What Initialize made; null before.
    QAction *GetAction(Action_e action) const;
    QVector<QAction *> GetShapeActions() const;
    QVector<QAction *> GetBCTypeActions() const;
    QMenu *GetBCMenu() const { return m_bcMenu; }
    QToolButton *GetBCButton() const { return m_bcButton; }
    QToolButton *GetPhantomButton() const { return m_phantomButton; }
    // The toolbar's actions of the two buttons: they carry the buttons'
    // visibility.
    QAction *GetBCButtonAction() const { return m_bcButtonAction; }
    QAction *GetPhantomButtonAction() const { return m_phantomButtonAction; }
    CDockWidget *GetDock(KelvoDock_e dock) const;
    CDockWidget *GetSolverDock() const { return GetDock(KelvoDock_Solver); }

public slots:
    void SlotCreateSurface();
    void SlotCreateCoordinateSurface();
    void SlotCreateISOSurface();
    void SlotCreateStreamline();
    void SlotCreateVertex();
    void SlotCreateExtremePoint();
    void SlotCreateEnvelope();
    void SlotCreateBody();
    void SlotCreateFormation();
    void SlotCreateIntegrator();
    void SlotCreateForceOverlap();
    void SlotCreatePhantom();
    void SlotCreateBC();
    // Opens the selection's docks in the active viewer.
    void SlotModify();
    void SlotPossibleForceOverlap();
    void SlotUnifyData();
    void SlotSIT();
    void SlotSweepSimulation();
    void SlotSolver();
    void SlotStartRun();
    void SlotStopRun();
    void SlotInstructRun();
    void SlotInstructRun(const QStringList &instructions);
    void SlotImportPlot3D();
    void SlotImportSimulation();
    void SlotImportGlobalLog();
    void SlotImportAnalyzeDisp();
    void SlotExportPlot3D();
    void SlotExportInputFile();
    void SlotExportPartialInputFile();
    void SlotExportSimulation();
    // Follows the active simulation's run: the start icon, and stop and
    // instruct enabled while it runs.
    void SlotSimulationProcessStateChanged(qlonglong simulationId, QProcess::ProcessState state);

protected:
    // The Kelvo simulation of the id; null when no simulation has the id or
    // it belongs to another module.
    CKelvoSimulation *FindKelvoSimulation(qint64 simulationId) const;
    CKelvoSimulation *ActiveKelvoSimulation() const;

private:
    // One batch command each; the file loaded for data only.
    CKelvoSimulation *BatchLoad(const QString &path);
    int BatchWriteInputFile(const QString &path, int mode);
    int BatchCreateSimulation(const QString &path, const QString &group);
    int BatchSetFlowConditions(const QString &path, double alpha, double beta, double mach, double height);
    int BatchPrintDigest(const QString &path);
    int BatchJoinSimulations(const QString &path, const QString &listPath);
    // The commands that end in a window and run the event loop.
    int BatchOpenInWindow(const QString &path, const QString &name, const QString &group);
    int BatchEditSolverSettings(const QString &path);
    int BatchOpenRunDirectory(const QString &directory, const QString &name);
    // Docks no window adopted (the batch road has none) go with the
    // application, not after it.
    void ReleaseUnadoptedDocks();

    // The builders, run by Initialize in this order.
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateCategories();
    void CreateDockWidgets();

    // A popup tool button of the actions on the create toolbar.
    QToolButton *CreatePopupButton(const QString &toolTip, const QString &statusTip, const QString &iconPath,
                                   const QVector<QAction *> &actions);
    QVector<QAction *> ActionRange(Action_e first, int count) const;
    void ShowRunState(bool running);

    std::array<QAction *, Action_Count> m_actions{};
    QList<QAction *> m_categoryToggles;
    QStringList m_categoryNames;
    QList<QIcon> m_categoryIcons;
    // Owned by their menu and toolbar.
    QPointer<QMenu> m_bcMenu;
    QPointer<QToolButton> m_bcButton;
    QPointer<QToolButton> m_phantomButton;
    QPointer<QAction> m_bcButtonAction;
    QPointer<QAction> m_phantomButtonAction;
    // Adopted by the main window that registers them.
    std::array<QPointer<CDockWidget>, KelvoDock_Count> m_kelvoDocks{};
    // Simulations whose data are being read again.
    QSet<qint64> m_reloadingSimulations;
};
