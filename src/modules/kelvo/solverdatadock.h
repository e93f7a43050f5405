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
class QComboBox;
class QMimeData;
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
    // preset, file and component widgets are gone.
    void PrepareStandAlone();

    // Stores the state of an "Advanced Options" switch (index 0 chimera,
    // 1 numerical scheme, 2 turbulence) in the simulation's own record: a
    // view setting that travels with the simulation file, never an undo step.
    static void SetAdvanceButtonState(CKelvoSimulation &simulation, qint64 index, bool state);

    // The stored values a combo's items stand for, in item order; empty for a
    // combo whose item index is its stored value (or that is no option combo
    // of this dock). Pages turn an item index into a value with it.
    QVector<int> OptionOrder(const QComboBox *combo) const;

    void DropMimeData(qint64 tableId, const QMimeData *data) override;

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

    void on_m_pCloseB_clicked();
    void on_m_pAdvanceTurbCB_clicked(bool checked);

protected:
    // The simulation edited; null when the id names no open Kelvo
    // simulation, and then every edit is ignored.
    CKelvoSimulation *Simulation() const;

    // The common edit: write on the solver record inside one undo step of the
    // simulation. Without a simulation nothing runs and the answer is false.
    bool EditSolver(const std::function<void(CSolver &)> &write);
    // The changed-only form: the step is opened only when differs says the
    // new value differs from the stored one; the write is made either way.
    bool EditSolverIfChanged(const std::function<bool(const CSolver &)> &differs,
                             const std::function<void(CSolver &)> &write);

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
    // Whether an edited file name is to be stored: an empty one gets the
    // old name back, an unchanged one is not.
    bool TakeNewName(QTableWidgetItem *item, const QString &oldName);

    // The rows the user picks of a help list (names with descriptions);
    // empty when cancelled.
    QVector<int> PickHelpParameters(const QString &icon, const QString &title, const QStringList &names,
                                    const QStringList &descriptions);

    std::unique_ptr<Ui_CSolverDataDock> m_form;
    qint64 m_simulationId = -1;
    // Raised while the dock writes values into its own widgets; guarded
    // edit slots do nothing meanwhile. Raise it with QScopedValueRollback.
    bool m_refreshing = false;
    // The species of the last reactions file read, as indices into the
    // species list.
    QVector<qint64> m_reactionFileSpecies;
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

    // Runs once from the constructor: option lists, table ids, validators,
    // the pages and widgets the record's tables leave out.
    void Initialize();
    void FillOptionCombos();
    void ShowTurbulenceAdvancedOptions(bool shown);
};
