#pragma once
// COutputDataTypeDialog: where an output-data row applies, to the entire
// grid or to the boundaries of one boundary-condition type. The caller runs
// it as built and, once accepted, reads both results.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The name the dialog is registered under with the dialog factories.
inline constexpr char kKelvoOutputDataTypeDialogName[] = "COutputDataTypeDialog";

class COutputDataTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit COutputDataTypeDialog(QWidget *parent = nullptr);

    // 0 for the entire grid, 1 for boundaries.
    qint32 GetBoundaryFlag() const { return m_boundaryFlag; }
    // The type combo's index, the stored boundary-condition type; set on
    // every OK, also for the entire grid.
    qint32 GetBCType() const { return m_bcType; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    void BuildForm();

    qint32 m_boundaryFlag = 0;
    qint32 m_bcType = 0;

    QLabel *m_pHeadline = nullptr;
    QRadioButton *m_pEntireGridCB = nullptr;
    QRadioButton *m_pBCCB = nullptr;
    QComboBox *m_pBCTypeCB = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;
};
