#pragma once
// The modal "Start Run" dialog shown before every start of a Kelvo run: the
// solver, the run directory, boards and cores and the parallel method. Start
// checks the solver and the directory, asks whether to continue over
// restart files, stores the settings in the simulation (outside any undo
// step) and accepts; nothing is stored before Start but the directory
// Start is checking.

#include <QDialog>

class CKelvoSimulation;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The name the dialog is registered under with the dialog factories.
inline constexpr char kKelvoStartRunDialogName[] = "CStartRunDialog";

class CStartRunDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CStartRunDialog(QWidget *parent = nullptr);

    // Fills the form from the Kelvo simulation; rejects the dialog when no
    // Kelvo simulation has the id.
    void SetSimulation(qint64 simulationId);
    qint64 GetSimulationId() const { return m_simulationId; }

    // The entries of the continue menu, in their order.
    static QString ContinueText();
    static QString RestartText();

private slots:
    void on_m_pStartB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pSolverPathB_clicked();
    void on_m_pWorkingDirectoryB_clicked();
    void on_m_pCropMethodCB_currentIndexChanged(int index);

private:
    void BuildForm();
    CKelvoSimulation *Simulation() const;
    void ShowCropSizeRows(int method);
    // 1 continue, 0 restart, -1 dismissed; 0 without restart files.
    int AskContinue(const QString &runDirectory);

    qint64 m_simulationId = -1;

    QLabel *m_pSolverPathT = nullptr;
    QLineEdit *m_pSolverPathE = nullptr;
    QPushButton *m_pSolverPathB = nullptr;
    QLabel *m_pWorkingDirectoryT = nullptr;
    QLineEdit *m_pWorkingDirectoryE = nullptr;
    QPushButton *m_pWorkingDirectoryB = nullptr;
    QLabel *m_pBoardCountT = nullptr;
    QSpinBox *m_pBoardCountE = nullptr;
    QLabel *m_pCoresPerBoardT = nullptr;
    QSpinBox *m_pCoresPerBoardE = nullptr;
    QLabel *m_pCropMethodT = nullptr;
    QComboBox *m_pCropMethodCB = nullptr;
    QLabel *m_pCropSizeT = nullptr;
    QSpinBox *m_pCropSizeE = nullptr;
    QLabel *m_pSimPointsT = nullptr;
    QLineEdit *m_pSimPointsE = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pStartB = nullptr;
};
