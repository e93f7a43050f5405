#pragma once
// CDorvaSolverDataDock: the "Solver" dock of the Dorva module. It shows the
// solver record of one Dorva simulation (the one the "Solver" action or the
// active pane binds) and edits its settings, its gas components and its
// output, table and log requests. Every edit is one undo step on the
// simulation; filling the widgets from the record (the refreshing flag)
// writes nothing. The setting handlers live in dorvasolverdatadockedits.cpp
// and dorvasolverdatadockgas.cpp.

#include "ui/dock/dockwidget.h"

#include <QList>
#include <QMap>
#include <QVector>

#include <functional>
#include <memory>

class CDorvaSimulation;
class CDorvaSolver;
class CTableWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidgetItem;
class Ui_CDorvaSolverDataDock;

class CDorvaSolverDataDock : public CDockWidget
{
    Q_OBJECT

public:
    // The ids the dock's tables carry and SlotDeleteItem tells apart.
    enum ListId_e
    {
        List_OutputFiles = 0,
        List_OutputParameters = 1,
        List_LogFiles = 2,
        List_LogParameters = 3,
        List_TableFiles = 4,
        List_TableParameters = 5,
        List_Components = 6
    };

    explicit CDorvaSolverDataDock(QWidget *parent = nullptr);
    ~CDorvaSolverDataDock() override;

    // Binds the simulation when the dock is shown: a simulation that is not
    // a Dorva one closes the dock. The viewer id is not used.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void SetSimulation(qint64 simulationId);
    qint64 GetSimulationId() const { return m_simulationId; }

    void PointPicked(DVector3D point, IVector3D indices) override;

    Ui_CDorvaSolverDataDock &Form() { return *m_form; }

public slots:
    void SlotRefreshAll();
    void SlotSelectableDeleted(ISelectable *selectable);
    // Deletes the rows of the items from the list with that id, in one step.
    void SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong listId);

    void refreshComponentsTable();
    void resetComponentsTable();
    void refreshTableFileData();
    void refreshTableFileParameters();

    void on_m_pCloseB_clicked();

    void on_m_pAddComponentB_clicked();
    void on_m_pRemoveComponentB_clicked();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem *item);
    void on_m_pSetDefaultFractionB_clicked();

    void on_m_pAddLogFileB_clicked();
    void on_m_pAddOutputFileB_clicked();
    void on_m_pAddTableFileB_clicked();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pRemoveTableFileB_clicked();
    void on_m_pLogFilesTable_itemSelectionChanged();
    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pTableFilesTable_itemSelectionChanged();
    void on_m_pLogFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pTableFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pAddLogParameterB_clicked();
    void on_m_pAddOutputParameterB_clicked();
    void on_m_pAddTableParameterB_clicked();

    void on_m_pLogWriteIntervalCB_currentIndexChanged(int index);
    void on_m_pLogWriteToTerminalCB_currentIndexChanged(int index);
    void on_m_pOutputWriteIntervalE_valueChanged(int value);
    void on_m_pOutputPositionStampCB_currentIndexChanged(int index);
    void on_m_pOutputFileFormatCB_currentIndexChanged(int index);
    void on_m_pTableWriteIntervalE_valueChanged(int value);
    void on_m_pTablePositionStampCB_currentIndexChanged(int index);
    void on_m_pTableShapeCB_currentIndexChanged(int index);
    void on_m_pTableTypeCB_currentIndexChanged(int index);
    void on_m_pStartingPointXE_textEdited(const QString &text);
    void on_m_pStartingPointYE_textEdited(const QString &text);
    void on_m_pStartingPointZE_textEdited(const QString &text);
    void on_m_pEndPointXE_textEdited(const QString &text);
    void on_m_pEndPointYE_textEdited(const QString &text);
    void on_m_pEndPointZE_textEdited(const QString &text);
    void on_m_pBCNameE_textEdited(const QString &text);

    // Flow condition.
    void on_m_pFlowEntryCB_currentIndexChanged(int index);
    void on_m_pMachE_editingFinished();
    void on_m_pVelocityE_editingFinished();
    void on_m_pAlphaE_editingFinished();
    void on_m_pBetaE_editingFinished();
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pHeightE_editingFinished();
    void on_m_pAtmosphereE_valueChanged(int value);
    void on_m_pISACB_clicked(bool checked);
    void on_m_pPressureCB_clicked(bool checked);

    // Physical model.
    void on_m_pEOSCB_currentIndexChanged(int index);
    void on_m_pFlowRegimeCB_currentIndexChanged(int index);
    void on_m_pLowMachCB_currentIndexChanged(int index);
    void on_m_pExternalAccelerationXE_editingFinished();
    void on_m_pExternalAccelerationYE_editingFinished();
    void on_m_pExternalAccelerationZE_editingFinished();

    // Numerical scheme.
    void on_m_pTimeMarchingCB_currentIndexChanged(int index);
    void on_m_pMethodCB_currentIndexChanged(int index);
    void on_m_pImplicitMultiStageCB_currentIndexChanged(int index);
    void on_m_pExplicitMultiStageCB_currentIndexChanged(int index);
    void on_m_pSpatialOrderCB_currentIndexChanged(int index);
    void on_m_pLimiterCB_currentIndexChanged(int index);
    void on_m_pLimiterParameterE_editingFinished();
    void on_m_pConvectionFluxCB_currentIndexChanged(int index);
    void on_m_pConvectionJacobianCB_currentIndexChanged(int index);
    void on_m_pCellGradientEstimationCB_currentIndexChanged(int index);
    void on_m_pFaceGradientEstimationCB_currentIndexChanged(int index);
    void on_m_pUnderRelaxationE_valueChanged(double value);
    void on_m_pSweepsE_valueChanged(int value);
    void on_m_pWallDistanceEstimationCB_currentIndexChanged(int index);

    // Turbulence model.
    void on_m_pTurbModelCB_currentIndexChanged(int index);
    void on_m_pWallFuncCB_currentIndexChanged(int index);
    void on_m_pTurbOrderCB_currentIndexChanged(int index);
    void on_m_pTurbViscosityE_editingFinished();
    void on_m_pTurbIntensityE_valueChanged(int value);

    // Steps and iterations.
    void on_m_pStepsE_valueChanged(int value);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pIterationE_valueChanged(int value);
    void on_m_pSaveEveryE_valueChanged(int value);
    void on_m_pSaveDirectoryE_editingFinished();
    void on_m_pNSResDropT_clicked(bool checked);
    void on_m_pNSResDropE_valueChanged(double value);

    // CFL.
    void on_m_pCFLPresetCB_currentIndexChanged(int index);
    void on_m_pInitialMFCFLE_editingFinished();
    void on_m_pFinalMFCFLE_editingFinished();
    void on_m_pMFCFLGrowthMethodCB_currentIndexChanged(int index);
    void on_m_pMFCFLGrowthStepsE_valueChanged(int value);
    void on_m_pInitialTurbCFLE_editingFinished();
    void on_m_pFinalTurbCFLE_editingFinished();
    void on_m_pTurbCFLGrowthMethodCB_currentIndexChanged(int index);
    void on_m_pTurbCFLGrowthStepsE_valueChanged(int value);
    void on_m_pTimeStepReductionE_valueChanged(int value);

    // Reference values.
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefVelocityE_editingFinished();
    void on_m_pRefMomentsLengthE_editingFinished();
    void on_m_pRefMomentsPointE_editingFinished();

    // Multi-component gas.
    void on_m_pThermodynamicsModelCB_currentIndexChanged(int index);
    void on_m_pTransportModelCB_currentIndexChanged(int index);
    void on_m_pKineticsModelCB_currentIndexChanged(int index);
    void on_m_pDistributionTypeCB_currentIndexChanged(int index);
    void on_m_pReverseReactionsCB_currentIndexChanged(int index);
    void on_m_pSchmidtE_textEdited();
    void on_m_pTurbulentSchmidtE_textEdited();
    void on_m_pTabulatePMinE_textEdited();
    void on_m_pTabulatePMaxE_textEdited();
    void on_m_pTabulatePNumberOfPointsE_textEdited();
    void on_m_pTabulateTMinE_textEdited();
    void on_m_pTabulateTMaxE_textEdited();
    void on_m_pTabulateTNumberOfPointsE_textEdited();
    void on_m_pTransportDatabaseB_clicked();
    void on_m_pTransportDatabaseE_editingFinished();
    void on_m_pThermoDatabaseB_clicked();
    void on_m_pThermoDatabaseE_editingFinished();
    void on_m_pReactionDatabaseB_clicked();
    void on_m_pReactionDatabaseE_editingFinished();
    void on_m_pCanteraDBFileB_clicked();
    void on_m_pCanteraDBFileE_editingFinished();
    void on_m_pTablePathB_clicked();
    void on_m_pTablePathE_editingFinished();
    void on_m_pTabulateCB_clicked(bool checked);
    void on_m_pMolarFractionsCB_clicked(bool checked);
    void on_m_pKineticsTimeSplitCB_clicked(bool checked);

private:
    // One of the three entry lists: its group and its widgets.
    struct SEntryList
    {
        QString group;
        CTableWidget *files = nullptr;
        CTableWidget *parameters = nullptr;
        QWidget *tabs = nullptr;
        int scopeKind = 0;
        // Per shown parameter row, the position in the entry's lists.
        QVector<int> shownPositions;
    };

    CDorvaSimulation *FindSimulation() const;
    CDorvaSolver *FindSolver() const;
    void Bind(qint64 simulationId);
    void InitialiseWidgets();

    // Display rules shared with the setting handlers; they write nothing.
    void ApplyFlowEntryRule(int entry);
    void ApplyPressureRule(bool useIsa);
    void ApplyFlowRegimeRule(int regime);
    void ApplyMethodRule(int method);
    void ApplyCFLPresetRule(int preset);
    void ApplyTableTypeRule(int type);
    void ApplyEOSRule(qint64 eos);
    void ApplyTimeMarchingRule(qint64 timeMarching);
    void ApplyCreateTableRule(bool createTable);
    // The convection combos offer the lists of one equation of state.
    void RefillConvectionCombos(bool singleComponent);
    void ShowGasSettings(const CDorvaSolver &solver);

    // The edit road: nothing while refreshing or without a simulation,
    // otherwise write inside one undo bracket.
    void StoreSetting(const std::function<void(CDorvaSolver &)> &write);
    void StoreInt(const char *key, qint64 value, qint64 defaultValue);
    void StoreDouble(const char *key, double value, double defaultValue);
    void StoreBool(const char *key, bool value, bool defaultValue);
    void StoreIndex(int index, const char *key, qint64 defaultValue);
    void StoreCode(int index, const QVector<int> &codes, const char *key, qint64 defaultValue);
    void StoreCodeOrFirst(int index, const QVector<int> &codes, const char *key);
    void StoreNumber(const QLineEdit *edit, const char *key, double defaultValue);
    void StoreNonNegativeNumber(const QLineEdit *edit, const char *key, double defaultValue);
    void StoreNumberOrUnset(const QLineEdit *edit, const char *key);
    void StoreTypedNumber(const QLineEdit *edit, const char *key, double defaultValue);
    void StoreExternalAcceleration(const QLineEdit *edit, const char *key);
    void StoreVector(const QLineEdit *edit, const QLabel *label, const char *key);
    void StorePath(const QLineEdit *edit, const char *key);
    void BrowsePath(QLineEdit *edit, const char *key, const QString &caption, const QString &directory,
                    const QString &filter);
    // Stores checked when it differs from the stored flag; false when not.
    bool StoreChangedFlag(bool checked, const char *key, bool defaultValue);

    void ShowSettings(const CDorvaSolver &solver);
    void WriteDefaultComposition(CDorvaSolver &solver);

    SEntryList &EntryList(int listId);
    int EntryCount(const SEntryList &list) const;
    void refreshFiles(SEntryList &list);
    void refreshFileData(SEntryList &list);
    void refreshFileParameters(SEntryList &list);
    void AddEntry(SEntryList &list);
    void RenameEntry(SEntryList &list, QTableWidgetItem *item);
    void ChooseParameters(SEntryList &list);
    // The id of the entry of the files table's current row, or -1.
    qint64 CurrentEntryId(const SEntryList &list) const;
    // One undo step around write, for the current entry; nothing without one.
    template<class Write>
    void WriteCurrentEntry(const SEntryList &list, Write write);
    void WriteTablePoint(const QString &name, const QString &text);

    std::unique_ptr<Ui_CDorvaSolverDataDock> m_form;
    qint64 m_simulationId = -1;
    bool m_refreshing = false;
    // Species name to mole fraction; a map, so written in name order.
    QMap<QString, double> m_defaultComposition;
    // Simulations this dock has bound, so the default composition goes into
    // a record at most once.
    QVector<qint64> m_boundSimulations;
    SEntryList m_outputs;
    SEntryList m_logs;
    SEntryList m_tables;
};
