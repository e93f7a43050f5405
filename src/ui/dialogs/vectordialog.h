#pragma once
// How vectors are drawn on the selected selectables of one simulation in one
// view: arrow body and head scale, points skipped between arrows and the
// plane the arrows are projected onto. Every edit applies at once to all of
// them and redraws every view; OK and Cancel only close.

#include "ui/dialogs/viewersimulationdialog.h"

#include <QDialog>
#include <QVector>

class ISelectable;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

class CVectorDialog : public QDialog, public IViewerSimulationDialog
{
    Q_OBJECT

public:
    explicit CVectorDialog(QWidget *parent = nullptr);
    ~CVectorDialog() override;

    // Collects the selected selectables and shows their first set values;
    // nothing is written while filling.
    void SetSimulation(qint64 viewerId, qint64 simulationId);
    void SetViewerAndSimulation(qint64 viewerId, qint64 simulationId) override;

    QDoubleSpinBox *BodyScaleBox() const { return m_pBodyScaleE; }
    QDoubleSpinBox *HeadScaleBox() const { return m_pHeadScaleE; }
    QSpinBox *SkipBox() const { return m_pSkipE; }
    QComboBox *PlaneBox() const { return m_pProjectPlaneCB; }

private slots:
    void on_m_pBodyScaleE_valueChanged(double value);
    void on_m_pHeadScaleE_valueChanged(double value);
    void on_m_pSkipE_valueChanged(int value);
    void on_m_pProjectPlaneCB_currentIndexChanged(int index);
    void on_m_pCancelB_clicked();
    void on_m_pOKB_clicked();

private:
    // The listed selectables still registered; one deleted meanwhile is skipped.
    QList<ISelectable *> Listed() const;
    void RedrawViews();

    QDoubleSpinBox *m_pBodyScaleE = nullptr;
    QDoubleSpinBox *m_pHeadScaleE = nullptr;
    QSpinBox *m_pSkipE = nullptr;
    QComboBox *m_pProjectPlaneCB = nullptr;

    bool m_updating = false;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    // Ids, not pointers: they are resolved again at each edit.
    QVector<qint64> m_selectableIds;
};
