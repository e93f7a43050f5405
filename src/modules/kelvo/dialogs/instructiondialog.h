#pragma once
// The modal "Simulation Instructions" dialog of a running Kelvo solver: the
// ticked changes (constant CFL numbers, a time step, new iteration or step
// counts, an immediate PLOT3D dump) become instruction lines on OK, once
// every ticked value is valid.

#include <QDialog>
#include <QStringList>

class CRealLineEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The name the dialog is registered under with the dialog factories.
inline constexpr char kKelvoInstructionDialogName[] = "CInstructionDialog";

class CInstructionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CInstructionDialog(QWidget *parent = nullptr);

    // The lines of the last OK, in the order cfl, cfl.tu, dt, iters, steps,
    // p3d; only meaningful once the dialog was accepted.
    QStringList GetInstructions() const { return m_instructions; }

    // A field's text as it goes into an instruction: one finite number of
    // at least 0 in the C locale, trimmed; empty when it is none.
    static QString InstructionNumber(const QString &text);

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    void BuildForm();
    // Appends "keyword value" for a ticked box; false, with the box shown,
    // when its value is invalid.
    bool CollectNumber(const QCheckBox *box, const CRealLineEdit *field, const QString &keyword,
                       const QString &invalidText);

    QStringList m_instructions;

    QLabel *m_label = nullptr;
    QCheckBox *m_pCFLCB = nullptr;
    CRealLineEdit *m_pCFLE = nullptr;
    QCheckBox *m_pTurbCFLCB = nullptr;
    CRealLineEdit *m_pTurbCFLE = nullptr;
    QCheckBox *m_pTimeStepCB = nullptr;
    CRealLineEdit *m_pTimeStepE = nullptr;
    QCheckBox *m_pIterationsCB = nullptr;
    QSpinBox *m_pIterationsE = nullptr;
    QCheckBox *m_pStepsCB = nullptr;
    QSpinBox *m_pStepsE = nullptr;
    QCheckBox *m_pP3DCB = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;
};
