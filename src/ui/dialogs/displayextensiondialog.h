#pragma once
// Extends the display of one simulation in one view by copies of it: a
// mirrored copy across a coordinate plane or rotated copies about a
// coordinate axis. Every edit goes to the simulation manager at once, so the
// view follows it; Close only closes.

#include "core/geometry.h"
#include "ui/dialogs/viewersimulationdialog.h"

#include <QDialog>

class CLineEdit;
class QComboBox;
class QSpinBox;
class QStackedWidget;

class CDisplayExtensionDialog : public QDialog, public IViewerSimulationDialog
{
    Q_OBJECT

public:
    explicit CDisplayExtensionDialog(QWidget *parent = nullptr);
    ~CDisplayExtensionDialog() override;

    // Fills the dialog from the stored extension; nothing is written back.
    void SetSimulation(qint64 viewerId, qint64 simulationId);
    void SetViewerAndSimulation(qint64 viewerId, qint64 simulationId) override;

    QComboBox *ExtensionBox() const { return m_pExtensionCB; }
    QStackedWidget *Stack() const { return m_pStackWidget; }
    QComboBox *MirrorPlaneBox() const { return m_pMirrorPlaneCB; }
    CLineEdit *MirrorOffsetEdit() const { return m_pMirrorPlaneE; }
    QComboBox *AxisBox() const { return m_pAxisCB; }
    QSpinBox *CountBox() const { return m_pAxisE; }

private slots:
    void on_m_pExtensionCB_currentIndexChanged(int index);
    void on_m_pMirrorPlaneCB_currentIndexChanged(int index);
    void on_m_pMirrorPlaneE_textChanged(const QString &text);
    void on_m_pAxisCB_currentIndexChanged(int index);
    void on_m_pAxisE_valueChanged(int count);
    void on_m_pCloseB_clicked();

private:
    void ShowKind(int kind);
    void PassOn();

    QComboBox *m_pExtensionCB = nullptr;
    QStackedWidget *m_pStackWidget = nullptr;
    QComboBox *m_pMirrorPlaneCB = nullptr;
    CLineEdit *m_pMirrorPlaneE = nullptr;
    QComboBox *m_pAxisCB = nullptr;
    QSpinBox *m_pAxisE = nullptr;

    bool m_updating = true;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    DVector3D m_mirror{1.0, 0.0, 0.0};
    DVector3D m_rotation{2.0, 0.0, 2.0};
};
