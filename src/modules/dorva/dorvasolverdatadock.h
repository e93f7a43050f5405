#pragma once
// CDorvaSolverDataDock: the "Solver" dock of the Dorva module. It shows the
// solver record of one Dorva simulation (the one the "Solver" action or the
// active pane binds) and edits its gas components and its output, table and
// log requests. Every edit is one undo step on the simulation; filling the
// widgets from the record (the refreshing flag) writes nothing.

#include "ui/dock/dockwidget.h"
#include "ui/dock/mimedatainterfaces.h"

#include <QList>
#include <QMap>
#include <QVector>

#include <memory>

class CDorvaSimulation;
class CDorvaSolver;
class CTableWidget;
class QComboBox;
class QTableWidgetItem;
class Ui_CDorvaSolverDataDock;

class CDorvaSolverDataDock : public CDockWidget, public IMimeDataHandler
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
    // Drops on the output and log parameter tables are read and add nothing.
    void DropMimeData(qint64 listId, const QMimeData *data) override;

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
