#pragma once
// The modal "Start Run" dialog shown before every start of an unstructured
// solver's run. It edits the "Run." keys of the simulation's record (each
// edit stored at once, so it stays after Cancel), uploads or picks the
// blocks' grid files on a remote server, and is accepted only when the run
// can start: servers, process count, connection, working directory, solver
// and remote grids, in that order. Over saved data of the first block it
// asks whether to continue or restart and tells the simulation. A solver's
// dialog names itself, says which simulations it runs and asks for its
// solver program.

#include <QDialog>
#include <QPoint>

class CUnstructuredSolverSimulation;
class CItem;
class ISimulation;
class IRemoteConnection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CUnstructuredRunDialog : public QDialog
{
    Q_OBJECT

public:
    // objectName names the dialog's form.
    CUnstructuredRunDialog(const QString &objectName, QWidget *parent);
    ~CUnstructuredRunDialog() override;

    // Fills the form from the simulation; rejects the dialog when no
    // simulation of the dialog's kind has the id.
    void SetSimulation(qint64 simulationId);
    qint64 GetSimulationId() const { return m_simulationId; }

    // The entries of the continue menu, in their order.
    static QString ContinueText();
    static QString RestartText();

    // Closing the dialog while it waits for a server ends that wait: nothing
    // the attempt would have said comes later.
    void done(int result) override;

private slots:
    void SlotCustomPushButtonClicked(QPoint cell, qlonglong index);
    void on_m_pParallelMethodCB_currentIndexChanged(int index);
    void on_m_pProcessCountE_valueChanged(int value);
    void on_m_pThreadE_valueChanged(int value);
    void on_m_pServerCB_currentIndexChanged(int index);
    void on_m_pServerB_clicked();
    void on_m_pWorkingDirectoryE_editingFinished();
    void on_m_pWorkingDirectoryB_clicked();
    void on_m_pSolverPathE_editingFinished();
    void on_m_pStartB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pPerformanceBalanceCB_currentIndexChanged(int index);

protected slots:
    // The solver's own question for its program: ChooseSolverPath with its
    // title.
    virtual void on_m_pSolverPathB_clicked() = 0;

protected:
    // Whether the dialog runs the simulation's kind.
    virtual bool AcceptsSimulation(const ISimulation *simulation) const = 0;
    // Asks for the solver program (on the run's first server when remote)
    // and stores the answer; a cancelled question keeps what was there.
    void ChooseSolverPath(const QString &title);

private:
    void BuildForm(const QString &objectName);
    CUnstructuredSolverSimulation *Simulation() const;
    void ApplyRowVisibility();
    void SetRemoteEntryCount(qint64 processes);
    void FillGridTable(const CUnstructuredSolverSimulation &simulation);
    QLineEdit *GridCellEdit(int row, int column) const;
    // Browses for the working directory or the solver path.
    void ChoosePath(bool directory, const QString &title);
    void UploadGrid(CItem &block, int row, qint64 serverId);
    void BrowseRemoteGrid(CItem &block, int row, qint64 serverId);
    // Start's checks up to the continue question; false with the box shown.
    bool CheckRun(CUnstructuredSolverSimulation &simulation, IRemoteConnection *connection, QString *directory);
    // 1 continue, 0 restart, -1 dismissed.
    int AskContinue(CUnstructuredSolverSimulation &simulation, IRemoteConnection *connection, const QString &directory);
    // Shows the box, unless the user cancelled the wait the failure came from.
    void Critical(const QString &title, const QString &text);

    // Names the connection the dialog's current work waits on, for its scope.
    class CWaitingOn
    {
    public:
        CWaitingOn(CUnstructuredRunDialog &dialog, IRemoteConnection *connection);
        ~CWaitingOn();
        CWaitingOn(const CWaitingOn &) = delete;
        CWaitingOn &operator=(const CWaitingOn &) = delete;

    private:
        CUnstructuredRunDialog &m_dialog;
        IRemoteConnection *m_previous;
    };

    qint64 m_simulationId = -1;
    IRemoteConnection *m_waitingOn = nullptr;
    // While the form is filled, the change handlers store nothing.
    bool m_filling = false;

    QLabel *m_pParallelMethodT = nullptr;
    QComboBox *m_pParallelMethodCB = nullptr;
    QLabel *m_pProcessCountT = nullptr;
    QSpinBox *m_pProcessCountE = nullptr;
    QLabel *m_pThreadT = nullptr;
    QSpinBox *m_pThreadE = nullptr;
    QLabel *m_pPerformanceBalanceT = nullptr;
    QComboBox *m_pPerformanceBalanceCB = nullptr;
    QLabel *m_pServerT = nullptr;
    QComboBox *m_pServerCB = nullptr;
    QPushButton *m_pServerB = nullptr;
    QLabel *m_pWorkingDirectoryT = nullptr;
    QLineEdit *m_pWorkingDirectoryE = nullptr;
    QPushButton *m_pWorkingDirectoryB = nullptr;
    QLabel *m_pSolverPathT = nullptr;
    QLineEdit *m_pSolverPathE = nullptr;
    QPushButton *m_pSolverPathB = nullptr;
    QTableWidget *m_pLocalRemoteGridTable = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pStartB = nullptr;
};
