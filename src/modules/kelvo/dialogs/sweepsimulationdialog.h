#pragma once
// CSweepSimulationDialog: turns one Kelvo simulation into a series of cases
// that differ in one flow-condition value. For each value between a minimum
// and a maximum it writes a case directory below a chosen base directory
// with the simulation file and a prepared run directory; the open
// simulation keeps its settings, its file and its saved state.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVector>

class CKelvoModule;
class CKelvoSimulation;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The name the dialog is registered under with the dialog factories.
inline constexpr char kKelvoSweepSimulationDialogName[] = "CSweepSimulationDialog";

class CSweepSimulationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CSweepSimulationDialog(qint64 simulationId = -1, QWidget *parent = nullptr);

    // For a dialog made by its factory, which knows no simulation.
    void SetSimulationId(qint64 simulationId) { m_simulationId = simulationId; }
    qint64 GetSimulationId() const { return m_simulationId; }

    // The combo's labels and, parallel to them, the solver key each sweeps,
    // the default it is stored with, the "Flow.UseISA" rule (2 unchanged,
    // 1 true, 0 false) and the "Flow.Entry" rule (-1 unchanged, else the
    // value stored). Selects the first label.
    void SetParameters(const QStringList &labels, const QStringList &keys, const QVector<double> &defaults,
                       const QVector<int> &useISARules, const QVector<qint64> &entryRules);

private slots:
    void on_m_pCreateB_2_clicked();
    void on_m_pCancelB_2_clicked();

private:
    void BuildForm();
    // The field's text as a C-locale number; false, with the "Invalid
    // Value" box naming which, for an empty or unreadable one.
    bool ReadBound(const QLineEdit &field, const QString &failure, double &value);
    // Sets the parameter's flags and writes every case; the solver record
    // is put back by the caller.
    void WriteCases(CKelvoModule &module, CKelvoSimulation &simulation, const QString &baseDirectory,
                    double minimum, double maximum);
    // One case: its directory, its simulation file (run beside itself) and
    // its run directory. False when its directory cannot be made.
    bool WriteCase(CKelvoModule &module, CKelvoSimulation &simulation, const QString &caseDirectory);

    qint64 m_simulationId = -1;
    QStringList m_keys;
    QVector<double> m_defaults;
    QVector<int> m_useISARules;
    QVector<qint64> m_entryRules;

    QLabel *m_pParameterT = nullptr;
    QComboBox *m_pParameterCB = nullptr;
    QLabel *m_pMinimumT = nullptr;
    QLineEdit *m_pMinimumE = nullptr;
    QLabel *m_pMaximumT = nullptr;
    QLineEdit *m_pMaximumE = nullptr;
    QLabel *m_pValuesT = nullptr;
    QSpinBox *m_pValuesE = nullptr;
    QPushButton *m_pCancelB_2 = nullptr;
    QPushButton *m_pCreateB_2 = nullptr;
};
