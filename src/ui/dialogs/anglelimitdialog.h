#pragma once
// The largest angle between face normals for which adjacent-face selection
// still treats two faces as neighbours. The user enters degrees; the
// preferences hold radians under "Data.AngleLimit". OK puts the value in
// force; the record reaches the settings store with its next save.

#include <QDialog>

class QDoubleSpinBox;

class CAngleLimitDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CAngleLimitDialog(QWidget *parent = nullptr);
    ~CAngleLimitDialog() override;

    QDoubleSpinBox *AngleBox() const { return m_pAngleE; }

private slots:
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

private:
    QDoubleSpinBox *m_pAngleE = nullptr;
};
