#pragma once
// CFenroSolverDataDock: the dock in which the user edits the solver record of
// one Fenro simulation, page by page: initial condition, physical model,
// numerical scheme with its four Krylov solver systems, heat transfer and
// materials, steps and stop criterion, output, table and log files, and
// reference values. It keeps the simulation's id only and looks the record up
// at every use. Each edit is one undo step; a refresh fills the widgets and
// never writes. The handlers of each page live in a source file of their own.

#include "ui/dock/dockwidget.h"

#include <QList>
#include <QVector>

#include <memory>

namespace Ui
{
class CFenroSolverDataDock;
}

class CFenroSimulation;
class CFenroSolver;
class CParameterDropHandler;
class CTableWidget;
class ISelectable;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QTabWidget;

class CFenroSolverDataDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CFenroSolverDataDock(QWidget *parent = nullptr);
    ~CFenroSolverDataDock() override;

    // Ignored while the dock is hidden. A Fenro simulation is taken (and
    // shown afresh when it is not the one shown already); anything else
    // closes the dock.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void SetActiveSimulationId(qint64 simulationId);
    qint64 GetSimulationId() const { return m_simulationId; }

public slots:
    // Refreshes while the dock is visible.
    void SlotRefreshAll();

private slots:
    // Initial condition: required numbers, kept when the text is empty or no
    // number.
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();

    // Physical model.
    void on_m_pSimulationTypeCB_currentIndexChanged(int position);
    void on_m_pEOSCB_currentIndexChanged(int position);
    void on_m_pSurfaceRecessionB_clicked(bool checked);

    // Numerical scheme. Optional numbers: empty text removes the key.
    void on_m_pTimeMarchingCB_currentIndexChanged(int position);
    void on_m_pMethodCB_currentIndexChanged(int position);
    void on_m_pUnderRelaxationE_textEdited(const QString &text);
    void on_m_pAblation_energy_eqRtolE_textEdited(const QString &text);
    void on_m_pAblation_energy_eqKspTypeE_textEdited(const QString &text);
    void on_m_pAblation_energy_eqIterE_textEdited(const QString &text);
    void on_m_pAblation_energy_eqPcTypeE_textEdited(const QString &text);
    void on_m_pablation_decompositionRtolE_textEdited(const QString &text);
    void on_m_pablation_decompositionKspTypeE_textEdited(const QString &text);
    void on_m_pablation_decompositionMaxE_textEdited(const QString &text);
    void on_m_pablation_decompositionPcTypeE_textEdited(const QString &text);
    void on_m_pAblation_gas_typeIRtolE_textEdited(const QString &text);
    void on_m_pAblation_gas_typeIKspTypeE_textEdited(const QString &text);
    void on_m_pAblation_gas_typeIMaxIterE_textEdited(const QString &text);
    void on_m_pAblation_gas_typeIPcTypeE_textEdited(const QString &text);
    void on_m_pAblation_grid_movementRtolE_textEdited(const QString &text);
    void on_m_pAblation_grid_movementKspTypeE_textEdited(const QString &text);
    void on_m_pAblation_grid_movementMaxIterE_textEdited(const QString &text);
    void on_m_pAblation_grid_movementPcTypeE_textEdited(const QString &text);

    // Heat transfer: whole numbers; empty text removes the key.
    void on_m_pKappaE_textEdited(const QString &text);
    void on_m_pRcpE_textEdited(const QString &text);
    void on_m_pVolSourceE_textEdited(const QString &text);

    // Steps and stop criterion.
    void on_m_pStepsE_valueChanged(int value);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pIterationE_valueChanged(int value);
    void on_m_pSaveEveryE_valueChanged(int value);
    void on_m_pSaveDirectoryE_editingFinished();
    void on_m_pNSResDropT_clicked(bool checked);
    void on_m_pNSResDropE_valueChanged(double value);

    // Reference values: optional numbers and triples.
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefVelocityE_editingFinished();
    void on_m_pRefMomentsLengthE_editingFinished();
    void on_m_pRefMomentsPointE_editingFinished();

    void on_m_pCloseB_clicked();

private:
    // How the text of an edit reaches its key.
    enum TextKind_e
    {
        TextKind_OptionalDouble, // empty: not set; otherwise a number
        TextKind_OptionalInt,    // empty: not set; otherwise a whole number
        TextKind_String          // as typed
    };
    struct STextSetting
    {
        QLineEdit *edit;
        const char *key;
        TextKind_e kind;
    };

    void InitializeForm();
    void MoveHeatTransferOntoMaterials();
    void Refresh();
    void RefreshScalars(const CFenroSolver &solver);

    // Null while the id names no simulation or one of another module.
    CFenroSimulation *FindSimulation() const;
    // Runs change on the record inside one undo step; nothing while
    // refreshing or without a simulation.
    template <typename Change>
    void StoreChange(Change change);
    void StoreText(QLineEdit *edit);
    void StoreRequiredDouble(QLineEdit *edit, const char *key);
    void StoreVector(const QLineEdit *edit, const QLabel *label, const char *key);

    // The simulation-type rules, applied also while refreshing; they write
    // only when not refreshing.
    void ApplySimulationType(int position);
    // The step widgets follow the time-marching code: enabled when unsteady.
    void EnableUnsteadyWidgets(qint64 code);
    void changeVisibilityOfAblation_DecompositionSystemTo(bool enabled);
    void changeVisibilityOfAblation_gas_typeISystemTo(bool enabled);
    void changeVisibilityOfAblation_grid_movementSystemTo(bool enabled);
    void SetMaterialWidgetsVisible(bool visible);

    // ---- Output, table and log pages (fenrosolverdatadockoutputs.cpp) ----
public:
    // The ids the dock's tables carry in their delete signal and drops.
    enum TableId_e
    {
        Table_OutputFiles = 0,
        Table_OutputParameters = 1,
        Table_LogFiles = 2,
        Table_LogParameters = 3,
        Table_TableFiles = 4,
        Table_TableParameters = 5,
        Table_AblationComponents = 6
    };

public slots:
    // Deletes the rows of the items from the table with that id, in one undo
    // step; the components table empties the cells instead.
    void SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId);
    // A selectable of the simulation went: the parameters shown may name it.
    void SlotSelectableDeleted(ISelectable *selectable);

private slots:
    void on_m_pAddOutputFileB_clicked();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pAddOutputParameterB_clicked();
    void on_m_pOutputWriteIntervalE_valueChanged(int value);
    void on_m_pOutputPositionStampCB_currentIndexChanged(int position);
    void on_m_pOutputFileFormatCB_currentIndexChanged(int position);

    void on_m_pAddTableFileB_clicked();
    void on_m_pRemoveTableFileB_clicked();
    void on_m_pTableFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pTableFilesTable_itemSelectionChanged();
    void on_m_pAddTableParameterB_clicked();
    void on_m_pTableWriteIntervalE_valueChanged(int value);
    void on_m_pTablePositionStampCB_currentIndexChanged(int position);
    void on_m_pTableShapeCB_currentIndexChanged(int position);
    void on_m_pTableTypeCB_currentIndexChanged(int position);
    void on_m_pBCNameE_textEdited(const QString &text);
    void on_m_pStartingPointXE_textEdited(const QString &text);
    void on_m_pStartingPointYE_textEdited(const QString &text);
    void on_m_pStartingPointZE_textEdited(const QString &text);
    void on_m_pEndPointXE_textEdited(const QString &text);
    void on_m_pEndPointYE_textEdited(const QString &text);
    void on_m_pEndPointZE_textEdited(const QString &text);

    void on_m_pAddLogFileB_clicked();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pLogFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pLogFilesTable_itemSelectionChanged();
    void on_m_pAddLogParameterB_clicked();
    void on_m_pLogWriteIntervalCB_currentIndexChanged(int position);
    void on_m_pLogWriteToTerminalCB_currentIndexChanged(int position);

private:
    // One of the three entry lists: its record group and its widgets.
    struct SEntryPage
    {
        QString group;
        int scopeKind = 0;
        qint64 filesTableId = -1;
        CTableWidget *files = nullptr;
        CTableWidget *parameters = nullptr;
        QTabWidget *tabs = nullptr;
        // Per filled row of the parameters table, the position in the
        // entry's lists it shows.
        QVector<int> shownPositions;
    };

    void SetUpEntryPages();
    void RefreshEntryPages();
    SEntryPage &EntryPageOfTable(qint64 tableId);
    // The entry position of the files table's current row; -1 when the row
    // names no entry.
    int CurrentEntry(const SEntryPage &page) const;
    void refreshFiles(SEntryPage &page);
    void refreshFileData(SEntryPage &page);
    void refreshFileParameters(SEntryPage &page);
    void AddEntry(SEntryPage &page);
    void RenameEntry(SEntryPage &page, QTableWidgetItem *item);
    void SelectEntry(SEntryPage &page);
    void ChooseParameters(SEntryPage &page);
    void DeleteParameterRows(SEntryPage &page, const QVector<int> &rows);
    // Runs write on the record with the current entry's key prefix
    // ("Log.<id>.") inside one undo step; nothing while refreshing, without
    // a simulation or without a valid current entry.
    template <typename Write>
    void StoreEntryValue(const SEntryPage &page, Write write);
    void StoreTablePoint(const char *name, const QString &text);
    void ApplyTableTypeRule(int position);

    SEntryPage m_outputs;
    SEntryPage m_logs;
    SEntryPage m_tables;
    CParameterDropHandler *m_parameterDrops = nullptr;
    // ---- end of the output, table and log pages ----

    std::unique_ptr<Ui::CFenroSolverDataDock> m_form;
    QVector<STextSetting> m_textSettings;
    QWidget *m_heatTransferContainer = nullptr;
    qint64 m_simulationId = -1;
    bool m_refreshing = false;
    qint64 m_currentMaterial = 0;
    qint64 m_blockCount = 1;

    // ------------------------------------------------------------------
    // Materials page (fenrosolverdatadockmaterials.cpp): how many materials,
    // their names and blocks, and the tables, permeabilities and
    // decomposition kinetics of the material chosen in the combo box.
public:
    // Sizes the table to its rows, and to at least minimumRows rows, by
    // setting its minimum and maximum height. A null table is ignored.
    static void FitTableHeight(QTableWidget *table, int minimumRows);

private slots:
    void on_m_pMaterialCountE_editingFinished();
    void on_m_pCurrentMaterialCB_currentIndexChanged(int position);
    void on_m_pMaterialBlocksTable_cellChanged(int row, int column);
    void on_m_pMaterialBlocksTable_cellDoubleClicked(int row, int column);
    void refreshMaterialBlocksTable();
    void refreshCurrentMaterialData();
    void refreshAblationFileList();
    void on_m_pAddAblationFilesB_clicked();
    void on_m_pRemoveAblationFilesB_clicked();
    void on_m_pAblationFilesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pVirginTableE_editingFinished();
    void on_m_pVirginTableB_clicked();
    void on_m_pCharTableE_editingFinished();
    void on_m_pCharTableB_clicked();
    void on_m_pGasTableE_editingFinished();
    void on_m_pGasTableB_clicked();
    void on_m_pBTableE_editingFinished();
    void on_m_pBTableB_clicked();
    void on_m_pPermVE_textEdited(const QString &text);
    void on_m_pPermCE_textEdited(const QString &text);
    void on_m_pPorosityE_textEdited(const QString &text);

private:
    // Takes the block count, refills the count and the combo box and shows
    // the first material.
    void RefreshMaterials(const CFenroSimulation &simulation);
    void RefillMaterialCombo(const CFenroSolver &solver);
    // Runs change (solver, id of the current material) inside one undo step;
    // nothing while refreshing, without a simulation or when the current
    // position names no material.
    template <typename Change>
    void StoreMaterialChange(Change change);
    void StoreMaterialPath(QLineEdit *edit, const char *key);
    void StoreMaterialNumber(const QString &text, const char *key);
    void BrowseMaterialPath(QLineEdit *edit, const QString &caption, const char *key);
    // Delete over a selection of the component table: the cells are emptied
    // and their rows stored, as one undo step.
    void ClearAblationCells(const QList<QTableWidgetItem *> &cells);
};
