#pragma once
// CSolverDataDock: the "Solver" dock of the Kelvo module, thirteen pages of
// one tool box through which the user edits every setting of the solver
// record of one Kelvo simulation.
//
// The dock keeps no copy of the settings, only the id of its simulation. An
// edit looks the simulation up, writes the one key its widget owns inside
// one undo step of the simulation (EditSolver below) and updates only the
// widgets that depend on it; showing the record is the refill's job. Every
// page's edit slots live in a file of their own (solverdatadock<page>.cpp)
// and are bound to their widgets by object name, so a slot's name must match
// its widget's exactly.

#include "core/geometry.h"
#include "ui/dock/dockwidget.h"
#include "ui/dock/mimedatainterfaces.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class CKelvoSimulation;
class CSolver;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QMimeData;
class QModelIndex;
class QTableWidget;
class QTableWidgetItem;
class Ui_CSolverDataDock;

class CSolverDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT

public:
    // The ids the nine tables report their Delete key and drops with.
    enum TableId_e
    {
        Table_MeanFlowCFL = 0,
        Table_TurbulenceCFL = 1,
        Table_NonEquilibriumCFL = 2,
        Table_OutputFiles = 3,
        Table_Components = 4,
        Table_OutputParameters = 5,
        Table_OutputScope = 6,
        Table_LogFiles = 7,
        Table_LogParameters = 8
    };

    explicit CSolverDataDock(QWidget *parent = nullptr);
    ~CSolverDataDock() override;

    Ui_CSolverDataDock &Form() { return *m_form; }
    qint64 GetSimulationId() const { return m_simulationId; }

    // Points the dock at the simulation. A simulation that is not an open
    // Kelvo one closes the dock; otherwise the other docks close, the scope
    // tables are rebuilt when the id is the one already held, and every
    // widget is refilled, also while the dock is hidden.
    void SetSimulation(qint64 simulationId);
    // The same; the viewer is not used.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    // For the batch command line, where the dock is the only window: closing
    // it ends the program, and the Output and Log pages and the reaction
    // preset, file and component widgets are gone. A simulation whose bytes
    // changed since it was opened or saved is not closed unasked: Save (with
    // save, which answers whether it wrote the file), Discard or Cancel.
    void PrepareStandAlone(std::function<bool(qint64 simulationId)> save = {});

    // Stores the state of an "Advanced Options" switch (index 0 chimera,
    // 1 numerical scheme, 2 turbulence) in the simulation's own record: a
    // view setting that travels with the simulation file, never an undo step.
    static void SetAdvanceButtonState(CKelvoSimulation &simulation, qint64 index, bool state);

    // The stored values a combo's items stand for, in item order; empty for a
    // combo whose item index is its stored value (or that is no option combo
    // of this dock). Pages turn an item index into a value with it.
    QVector<int> OptionOrder(const QComboBox *combo) const;

    void DropMimeData(qint64 tableId, const QMimeData *data) override;
    // A pick in the 3-D view asked for by the reference-point button.
    void PointPicked(DVector3D point, IVector3D indices) override;

public slots:
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId);
    void SlotRefreshScopeNames();
    // From the main window: refills every widget, only while shown.
    void SlotRefreshAll();
    // Output page: output files, their data, parameters and scopes.
    void on_m_pAddOutputFileB_clicked();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pOutputFileTypeCB_currentIndexChanged(int index);
    void on_m_pOutputValuesOnCB_currentIndexChanged(int index);
    void on_m_pOutputWriteEveryCB_currentIndexChanged(int index);
    void on_m_pOutputWriteEveryAmountE_valueChanged(int value);
    void on_m_pOutputOverwriteCB_currentIndexChanged(int index);
    void on_m_pAddOutputParameterB_clicked();
    void on_m_pAddOutputGlobalScopeB_clicked();
    // Log page: log files, how often they are written and their pairs.
    void on_m_pAddLogFileB_clicked();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pLogFileTable_itemChanged(QTableWidgetItem *item);
    void on_m_pLogFileTable_itemSelectionChanged();
    void on_m_pLogWriteEveryIterationCB_clicked();
    void on_m_pLogWriteEveryStepCB_clicked();
    void on_m_pLogWriteEveryCycleCB_clicked();
    void on_m_pAddGlobalLogScopeB_clicked();

    // Numerical Scheme page (solverdatadocknumerical.cpp).
    void on_m_pPhysicalModelCB_currentIndexChanged(int index);
    void on_m_pPexalCB_clicked(bool checked);
    void on_m_pEquationSetCB_currentIndexChanged(int index);
    void on_m_pTimeMarchingCB_currentIndexChanged(int index);
    void on_m_pTemporalOrderCB_currentIndexChanged(int index);
    void on_m_pMethodCB_currentIndexChanged(int index);
    void on_m_pSpatialOrderCB_currentIndexChanged(int index);
    void on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int index);
    void on_m_pSpatialOrderEpsilonE_editingFinished();
    void on_m_pNumericalSchemeCB_currentIndexChanged(int index);
    void on_m_pSubIterE_valueChanged(int value);
    void on_m_pLimiterCB_currentIndexChanged(int index);
    void on_m_pLimiterParameterE_editingFinished();
    void on_m_pConvectionFluxCB_currentIndexChanged(int index);
    void on_m_pFluxDeltaE_editingFinished();
    void on_m_pConvectionJacobianCB_currentIndexChanged(int index);
    void on_m_pJacobianDeltaE_editingFinished();
    void on_m_pSORMFE_editingFinished();
    void on_m_pSORTurbE_editingFinished();
    void on_m_pSORNEQE_editingFinished();
    void on_m_pHybridBlendFunctionCB_currentIndexChanged(int index);
    void on_m_pHybridCentralOrderCB_currentIndexChanged(int index);
    void on_m_pHybridSigma0E_editingFinished();
    void on_m_pMultigridLevelE_valueChanged(int value);
    void on_m_pMultigridLevelMaxB_clicked();
    void on_m_pMultigridInitIterationsE_valueChanged(int value);
    void on_m_pMultigridDefectIterationsE_valueChanged(int value);
    void on_m_pMultigridFineToCoarseE_valueChanged(int value);
    void on_m_pMultigridCoarseToFineE_valueChanged(int value);
    void on_m_pMultigridCoarsestIterationsE_valueChanged(int value);
    void on_m_pMultigridDampingCB_clicked(bool checked);
    void on_m_pTurbLHSCB_currentIndexChanged(int index);
    void on_m_pTurbRHSCB_currentIndexChanged(int index);
    void on_m_pLowMachPreconditioningCB_clicked(bool checked);
    void on_m_pAxisymmetricModeCB_clicked(bool checked);
    void on_m_pAxisymmetricAngleE_editingFinished();
    void on_m_pUniformDT_clicked(bool checked);
    void on_m_pDeltaQMassE_editingFinished();
    void on_m_pDeltaQMomE_editingFinished();
    void on_m_pDeltaQEnergyE_editingFinished();
    void on_m_pDeltaQTurbE_editingFinished();
    void on_m_pDeltaQPhiE_editingFinished();
    void on_m_pExcludedTimeStepDirectionICB_clicked(bool checked);
    void on_m_pExcludedTimeStepDirectionJCB_clicked(bool checked);
    void on_m_pExcludedTimeStepDirectionKCB_clicked(bool checked);
    // Turbulence Model page (solverdatadockturbulence.cpp).
    void on_m_pTurbModelCB_currentIndexChanged(int index);
    void on_m_pHybridModelCB_currentIndexChanged(int index);
    void on_m_pFkMethodCB_currentIndexChanged(int index);
    void on_m_pFkValueE_editingFinished();
    void on_m_pCompressCorrectionCB_clicked(bool checked);
    void on_m_pMixLayerCorrectionCB_clicked(bool checked);
    void on_m_pTurbConvectionJacobianCB_currentIndexChanged(int index);
    void on_m_pSGSLengthCB_currentIndexChanged(int index);
    void on_m_pGISShieldCB_currentIndexChanged(int index);
    void on_m_pGISWallDistanceCB_clicked(bool checked);
    void on_m_pGISWallDistanceE_editingFinished();
    void on_m_pRealizeRSMCB_currentIndexChanged(int index);
    void on_m_pTurbOrderCB_currentIndexChanged(int index);
    void on_m_pTurbLimiterCB_currentIndexChanged(int index);
    void on_m_pTurbSchemeCB_currentIndexChanged(int index);
    void on_m_pTurbSubIterE_valueChanged(int value);
    void on_m_pTurbViscousityE_valueChanged(double value);
    void on_m_pTurbIntensityE_valueChanged(double value);

    void on_m_pCloseB_clicked();
    void on_m_pAdvanceTurbCB_clicked(bool checked);

    // Execution page (solverdatadockflow.cpp).
    void on_m_pToleranceE_editingFinished();
    void on_m_pChimeraToleranceE_editingFinished();
    void on_m_pBCDetectCB_currentIndexChanged(int index);
    void on_m_pWallFunctionCB_currentIndexChanged(int index);
    void on_m_pLoadThreadsE_valueChanged(int value);

    // Flow Condition page (solverdatadockflow.cpp).
    void on_m_pFlowEntryCB_currentIndexChanged(int index);
    void on_m_pFlowEntry1E_editingFinished();
    void on_m_pFlowEntry2E_editingFinished();
    void on_m_pFlowEntry3E_editingFinished();
    void on_m_pGammaE_editingFinished();
    void on_m_pRE_editingFinished();
    void on_m_pPressureCB_clicked(bool checked);
    void on_m_pISACB_clicked(bool checked);
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pHeightE_editingFinished();
    void on_m_pAtmosphereE_valueChanged(int value);
    void on_m_pSolveGasCB_clicked(bool checked);
    void on_m_pGasFractionE_valueChanged(double value);
    void on_m_pSolveVaporCB_clicked(bool checked);
    void on_m_pVaporFractionE_valueChanged(double value);

    // Chimera page and the exact wall distance (solverdatadockchimera.cpp).
    void on_m_pAllowInnerInterpolationCB_clicked(bool checked);
    void on_m_pAllowFSInterpolationCB_clicked(bool checked);
    void on_m_pAllowUnhandledInterpCB_clicked(bool checked);
    void on_m_pDisableInterpCB_clicked(bool checked);
    void on_m_pInterpolationCB_currentIndexChanged(int index);
    void on_m_pTrilinearCB_currentIndexChanged(int index);
    void on_m_pMinInterpPointsE_valueChanged(int value);
    void on_m_pLayersE_valueChanged(int value);
    void on_m_pAllowSingleLayerCB_clicked(bool checked);
    void on_m_pSurfaceCutCB_currentIndexChanged(int index);
    void on_m_pAutoOverlapCB_clicked(bool checked);
    void on_m_pCuttingAlgorithmCB_currentIndexChanged(int index);
    void on_m_pLeafSizeE_editingFinished();
    void on_m_pAutoEnclaveCB_currentIndexChanged(int index);
    void on_m_pMinimizationPriorityCB_currentIndexChanged(int index);
    void on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem *item);
    void on_m_pAutoLogiCB_clicked(bool checked);
    void on_m_pAutoForceCB_clicked(bool checked);
    void on_m_pSurfaceAngleTolE_editingFinished();
    void on_m_pSurfaceDistanceTolE_editingFinished();
    void on_m_pSurfacePriorityCB_currentIndexChanged(int index);
    void on_m_pExactWallDistance_clicked(bool checked);

    // Steps && Iterations, Cutoff and Reference Values (solverdatadocksteps.cpp).
    void on_m_pStepsE_valueChanged(int value);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pIterationsE_valueChanged(int value);
    void on_m_pSaveEveryE_valueChanged(int value);
    void on_m_pOverwriteSaveCB_clicked(bool checked);
    void on_m_pBackupAmountE_valueChanged(int value);
    void on_m_pNSResDropT_clicked(bool checked);
    void on_m_pNSResDropE_valueChanged(double value);
    void on_m_pWallDistanceSaveE_editingFinished();
    void on_m_pWallDistanceLoadE_editingFinished();
    void on_m_pChimeraSaveE_editingFinished();
    void on_m_pChimeraLoadE_editingFinished();
    void on_m_pWallDistanceSaveB_clicked();
    void on_m_pWallDistanceLoadB_clicked();
    void on_m_pChimeraSaveB_clicked();
    void on_m_pChimeraLoadB_clicked();
    void on_m_pPressureCutoffMin_editingFinished();
    void on_m_pPressureCutoffMax_editingFinished();
    void on_m_pTemperatureCutoffMin_editingFinished();
    void on_m_pTemperatureCutoffMax_editingFinished();
    void on_m_pDensityCutoffMin_editingFinished();
    void on_m_pDensityCutoffMax_editingFinished();
    void on_m_pGasFractionCutoffMin_editingFinished();
    void on_m_pGasFractionCutoffMax_editingFinished();
    void on_m_pVaporFractionCutoffMin_editingFinished();
    void on_m_pVaporFractionCutoffMax_editingFinished();
    void on_m_pMassFractionCutoffMin_editingFinished();
    void on_m_pMassFractionCutoffMax_editingFinished();
    void on_m_pRefPointE_editingFinished();
    void on_m_pMomentsLengthE_editingFinished();
    void on_m_pReynoldsLengthE_editingFinished();
    void on_m_pDynamicPressureVelocityE_editingFinished();
    void on_m_pTurbVelocityE_editingFinished();
    void on_m_pForceSummationPressureE_editingFinished();
    void on_m_pReferenceAreaE_editingFinished();
    void on_m_pRefPointB_clicked();

    // Multiple Component Gas page (solverdatadockchemistry.cpp).
    void on_m_pChemicalKineticsCB_currentIndexChanged(int index);
    void on_m_pThermalRelaxationCB_currentIndexChanged(int index);
    void on_m_pThermodynamicalPropertiesCB_currentIndexChanged(int index);
    void on_m_pTransportModelCB_currentIndexChanged(int index);
    void on_m_pViscousModelCB_currentIndexChanged(int index);
    void on_m_pMassDiffusionCB_currentIndexChanged(int index);
    void on_m_pMassDiffusionValueE_editingFinished();
    void on_m_pTurbSchmidtE_editingFinished();
    void on_m_pChemicalEquillibriumCB_currentIndexChanged(int index);
    void on_m_pNeqModelLimiterCB_currentIndexChanged(int index);
    void on_m_pNeqModelSchemeCB_currentIndexChanged(int index);
    void on_m_pNeqSubIterE_valueChanged(int value);
    void on_m_pVibrationalTemperatureE_editingFinished();
    void on_m_pMCGPresetCB_currentIndexChanged(int index);
    void on_m_pDisableChemicalKineticsCB_clicked(bool checked);
    void on_m_pReactionsFileB_clicked();
    void on_m_pReactionsFileE_textChanged(const QString &text);
    void on_m_pDravinDBPathE_editingFinished();
    void on_m_pDravinDBPathB_clicked();
    void on_m_pTabulateCB_clicked(bool checked);
    void on_m_pTabulationResolutionE_editingFinished();
    void on_m_pTabulatePMinE_editingFinished();
    void on_m_pTabulatePMaxE_editingFinished();
    void on_m_pTabulateTMinE_editingFinished();
    void on_m_pTabulateTMaxE_editingFinished();
    void on_m_pCanteraDBFileE_editingFinished();
    void on_m_pCanteraDBFileB_clicked();
    void on_m_pDominantComponentE_textChanged(const QString &text);
    void on_m_pDominantComponentE_returnPressed();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem *item);
    void on_m_pSetDefaultFractionB_clicked();
    void on_m_pRemoveComponentB_clicked();
    void on_m_pAddComponentB_clicked();

    // CFL page (solverdatadockcfl.cpp).
    void on_m_pInitialMFCFLE_editingFinished();
    void on_m_pInitialTurbCFLE_editingFinished();
    void on_m_pInitialNEQCFLE_editingFinished();
    void on_m_pTurbCFLCB_currentIndexChanged(int index);
    void on_m_pUsedNEQCFLCB_currentIndexChanged(int index);
    void on_m_pAddMFCFLB_clicked();
    void on_m_pAddTurbCFLB_clicked();
    void on_m_pAddNEQCFLB_clicked();
    void on_m_pMFCFLTable_activated(const QModelIndex &index);
    void on_m_pTurbCFLTable_activated(const QModelIndex &index);
    void on_m_pNEQCFLTable_activated(const QModelIndex &index);

protected:
    // The simulation edited; null when the id names no open Kelvo
    // simulation, and then every edit is ignored.
    CKelvoSimulation *Simulation() const;
    // Stand-alone, the window's close asks first, as the Close button does.
    void closeEvent(QCloseEvent *event) override;

    // The common edit: write on the solver record inside one undo step of the
    // simulation. Without a simulation nothing runs and the answer is false.
    bool EditSolver(const std::function<void(CSolver &)> &write);
    // The changed-only form: the step is opened only when differs says the
    // new value differs from the stored one; the write is made either way.
    bool EditSolverIfChanged(const std::function<bool(const CSolver &)> &differs,
                             const std::function<void(CSolver &)> &write);

    // Stores whether the virtual time step leaves out direction 0 (I), 1 (J)
    // or 2 (K).
    void SetExcludedTimeStepDirection(qint64 direction, bool checked);

    // Refills every widget from the record, visible or not; without a
    // simulation the tables empty and the tool box is disabled.
    void RefillWidgets();

    // The Output page: the file table, then the three tabs of the current
    // file (the row current in the file table; -1 when none is).
    void RefreshOutputTable();
    void RefreshOutputDataTab();
    void RefreshOutputParameterTable();
    void RefreshOutputScopeTable();
    qint64 CurrentOutputFile() const;
    // Appends data entries to the current file: the items with the type the
    // user chooses (nothing at all when the choice is cancelled), then the
    // index ranges, one per entry of the three parallel lists.
    void AddOutputScopes(const QVector<qint64> &itemIds, const QVector<qint64> &rangeItemIds,
                         const QVector<IVector3D> &rangeMins, const QVector<IVector3D> &rangeMaxs);

    // The Log page: the log file table, then both tabs of the current log.
    void RefreshLogTable();
    void RefreshLogDataTab();
    void RefreshLogParameterTable();
    qint64 CurrentLogFile() const;
    // Offers the log parameters and pairs each chosen one with every scope.
    void AddLogParameters(const QVector<qint64> &scopeIds);
    void SetLogWriteEvery(qint64 value);

    // The file tables of both pages: one row per name, the first current;
    // raises the refresh flag around its changes.
    void FillEntryNames(QTableWidget *table, const QStringList &names);
    // The current row of a file table when it names one of count entries;
    // -1 otherwise.
    static qint64 CurrentEntryRow(const QTableWidget *table, qint64 count);
    // Whether an edited file name is to be stored: an empty one gets the
    // old name back, an unchanged one is not.
    bool TakeNewName(QTableWidgetItem *item, const QString &oldName);

    // The rows the user picks of a help list (names with descriptions);
    // empty when cancelled.
    QVector<int> PickHelpParameters(const QString &icon, const QString &title, const QStringList &names,
                                    const QStringList &descriptions);

    // Refills the component table and the inert-component field from the
    // record. A dominant species that is not active moves to the first
    // active one, stored without an undo step of its own; with
    // storeDominant false (the refill, which never writes) it is only shown
    // so.
    void RefreshComponentTable(bool storeDominant = true);
    // Replaces m_reactionFileSpecies by the species the reactions file
    // names; a relative path is taken below the simulation file's folder.
    void ReadReactionFileSpecies(const QString &path);
    // Stores one option combo of the chemistry page (the value its item
    // stands for) in one undo step; the value stored, or -1 without a
    // simulation.
    qint64 StoreChemistryOption(const QComboBox *combo, int index, const QString &key, qint64 defaultValue);
    // Stores a number field of the chemistry page: empty text is the
    // default, unreadable or negative text writes nothing.
    void StoreChemistryNumber(const QLineEdit *field, const QString &key, double defaultValue);
    // Stores a path field's text as it stands.
    void StoreChemistryPath(const QLineEdit *field, const QString &key);
    // The kinetics' reach: reactions, Dravin database and tabulation rows.
    void ShowKineticsRows(qint64 kinetics, bool createDravin);

    // Stores one cutoff variable's limits from the texts of its two fields.
    void StoreCutoff(qint64 variable, const QString &minimumText, const QString &maximumText);
    // Refills one CFL segment table (0 mean flow, 1 turbulence, 2 NEQ).
    void FillCFLTable(qint64 list);

    std::unique_ptr<Ui_CSolverDataDock> m_form;
    qint64 m_simulationId = -1;
    std::function<bool(qint64)> m_standAloneSave;
    // Raised while the dock writes values into its own widgets; guarded
    // edit slots do nothing meanwhile. Raise it with QScopedValueRollback.
    bool m_refreshing = false;
    // The species of the last reactions file read, as indices into the
    // species list.
    QVector<qint64> m_reactionFileSpecies;
    // Whether the user was told that the reactions-file path shown is too
    // long to be stored; told again only after a path that was stored.
    bool m_reactionFilePathRefused = false;
    // The parameter tables show only the names the help lists know: the
    // list entry behind each row.
    QVector<int> m_outputParameterEntries;
    QVector<int> m_logParameterEntries;

private:
    // A combo filled from an option table: item i shows names[order[i]] and
    // stands for the value order[i].
    struct SOptionCombo
    {
        QComboBox *combo;
        QVector<int> order;
        QStringList names;
    };
    QList<SOptionCombo> OptionCombos() const;
    // Stand-alone: whether the dock may close, the user asked when the
    // simulation changed; always true otherwise.
    bool MayCloseStandAlone();

    // Runs once from the constructor: option lists, table ids, validators,
    // the pages and widgets the record's tables leave out.
    void Initialize();
    // The advanced sections' switches and the row move; the refill's blocks
    // and the display effects it applies without writing.
private slots:
    void on_m_pAdvanceChimeraCB_clicked(bool on);
    void on_m_pAdvanceNumericalCB_clicked(bool on);

protected:
    // Step +1 moves down, -1 up; kind is the table's id.
    void MoveTableRow(QTableWidget *table, int step, qint64 kind);

private:
    void RefillExecutionAndFlow(const CSolver &solver);
    void RefillNumericalScheme(const CKelvoSimulation &simulation);
    void RefillTurbulenceAndChemistry(const CKelvoSimulation &simulation);
    void RefillStepsCutoffsAndReferences(const CSolver &solver);
    void RefillChimera(CKelvoSimulation &simulation);
    void RefreshOrder(QComboBox *combo, qint64 value, bool noEntryWhenMissing);
    qint64 ShownOrderValue(const QComboBox *combo) const;
    void ShowFlowEntry(const CSolver &solver, qint64 entry);
    void ShowTimeMarching(qint64 timeMarching);
    void ShowNumericalSchemes(const CSolver &solver, qint64 method);
    void ShowHybridModels(const CSolver &solver);
    void ShowPhysicalModelStates(const CSolver &solver);
    void ShowTurbulenceStates(const CSolver &solver);
    void ShowCFLSchedule(qint64 schedule);
    void ShowChimeraAdvancedOptions(const CSolver &solver, bool shown);
    void ShowNumericalAdvancedOptions(bool shown);
    void FillOptionCombos();
    void ShowTurbulenceAdvancedOptions(bool shown);
};
