// The solver dock's advanced-options switches of the chimera and numerical
// pages, and the row move of the Output and Log pages' scope tables.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"

#include <QTableWidget>

void CSolverDataDock::on_m_pAdvanceChimeraCB_clicked(bool on)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    SetAdvanceButtonState(*simulation, 0, on);
    ShowChimeraAdvancedOptions(simulation->GetSolver(), on);
}

void CSolverDataDock::ShowChimeraAdvancedOptions(const CSolver &solver, bool shown)
{
    Ui_CSolverDataDock &f = *m_form;
    f.m_pAdvanceChimeraLabel->setText(shown ? QStringLiteral("On") : QStringLiteral("Off"));
    const bool autoOverlap = shown && solver.GetAutoOverlap();
    const bool autoForce = shown && solver.GetAutoForce();
    const bool surfacePriority = shown && (solver.GetAutoForce() || solver.GetAutoLogi());
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pAllowUnhandledInterpCB), static_cast<QWidget *>(f.m_pDisableInterpCB)})
        widget->setVisible(shown);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pCuttingAlgorithmT), static_cast<QWidget *>(f.m_pCuttingAlgorithmCB),
                            static_cast<QWidget *>(f.m_pLeafSizeT), static_cast<QWidget *>(f.m_pLeafSizeE)})
        widget->setVisible(autoOverlap);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pSurfaceAngleTolT), static_cast<QWidget *>(f.m_pSurfaceAngleTolE),
                            static_cast<QWidget *>(f.m_pSurfaceDistanceTolT),
                            static_cast<QWidget *>(f.m_pSurfaceDistanceTolE)})
        widget->setVisible(autoForce);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pSurfacePriorityT), static_cast<QWidget *>(f.m_pSurfacePriorityCB)})
        widget->setVisible(surfacePriority);
}

void CSolverDataDock::on_m_pAdvanceNumericalCB_clicked(bool on)
{
    // The rows follow the switch even without a simulation to keep its state.
    if (CKelvoSimulation *simulation = Simulation())
        SetAdvanceButtonState(*simulation, 1, on);
    ShowNumericalAdvancedOptions(on);
}

void CSolverDataDock::ShowNumericalAdvancedOptions(bool shown)
{
    Ui_CSolverDataDock &f = *m_form;
    f.m_pAdvanceNumericalLabel->setText(shown ? QStringLiteral("On") : QStringLiteral("Off"));
    const QList<QWidget *> rows = {f.m_pSpatialOrderSubTypeT, f.m_pSpatialOrderSubTypeCB, f.m_pSpatialOrderEpsilonT,
                                   f.m_pSpatialOrderEpsilonE,  f.m_pLimiterParemterT,     f.m_pLimiterParameterE,
                                   f.m_pDeltaQFactorT,         f.m_pDeltaQMassT,          f.m_pDeltaQMassE,
                                   f.m_pDeltaQMomT,            f.m_pDeltaQMomE,           f.m_pDeltaQEnergyT,
                                   f.m_pDeltaQEnergyE,         f.m_pDeltaQTurbT,          f.m_pDeltaQTurbE,
                                   f.m_pDeltaQPhiT,            f.m_pDeltaQPhiE,           f.m_pSORT,
                                   f.m_pSORMFT,                f.m_pSORMFE,               f.m_pSORTurbT,
                                   f.m_pSORTurbE,              f.m_pSORNEQT,              f.m_pSORNEQE};
    for (QWidget *widget : rows)
        widget->setVisible(shown);
}

void CSolverDataDock::MoveTableRow(QTableWidget *table, int step, qint64 kind)
{
    // The scopes and parameters of an entry are stored as a set, not a
    // sequence: there is no order to change, so the table and the record
    // stay as they are whatever row is selected.
    Q_UNUSED(step)
    Q_UNUSED(kind)
    if (!table || table->rowCount() < 2 || !Simulation())
        return;
}
