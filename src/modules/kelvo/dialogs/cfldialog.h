#pragma once
// CCFLDialog: edits one segment of a CFL schedule, its growth law, its
// iteration count and the CFL number reached at its end. The caller fills
// it, runs it and, once accepted, reads the three results and stores them.
// A final CFL the user did not touch comes back exactly as it was set, not
// as the six digits the field shows.

#include "modules/kelvo/shownnumber.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The name the dialog is registered under with the dialog factories.
inline constexpr char kKelvoCFLDialogName[] = "CCFLDialog";

class CCFLDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCFLDialog(QWidget *parent = nullptr);

    // The combo index, which is the stored growth value.
    void SetGrowthType(int growthType);
    void SetIterations(int iterations);
    // Shows the value with six significant digits.
    void SetFinalCFL(double cfl);

    // Valid once the dialog was accepted.
    qint32 GetGrowthType() const { return m_growthType; }
    qint64 GetIterations() const { return m_iterations; }
    double GetFinalCFL() const { return m_finalCFL; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    void BuildForm();

    qint32 m_growthType = 0;
    qint64 m_iterations = 0;
    double m_finalCFL = 0.0;
    CShownNumber m_shownCFL;

    QLabel *m_pGrowthT = nullptr;
    QComboBox *m_pGrowthCB = nullptr;
    QLabel *m_pIterationsT = nullptr;
    QSpinBox *m_pIterationsE = nullptr;
    QLabel *m_pCFLT = nullptr;
    QLineEdit *m_pCFLE = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;
};
