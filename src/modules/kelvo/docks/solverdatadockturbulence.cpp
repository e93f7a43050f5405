// The solver dock's Turbulence Model page: the RANS and hybrid models, fK,
// corrections, sub-grid length and GIS shield, realizability, the order,
// limiter, scheme and sub-iterations of the turbulence equations, and the
// turbulence viscosity and intensity.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/docks/solverdockedits.h"
#include "modules/kelvo/docks/solverdockrules.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <QScopedValueRollback>

namespace
{
// Marker for "not set", passed as the default for fK, the GIS wall distance, and the turbulence
// viscosity and intensity.
constexpr double kTurbulenceNotSet = 999999.0;

// A spin box at its minimum shows "Default", which is "not set".
double TurbulencePercentOrUnset(const QDoubleSpinBox *spinBox, double value)
{
    // The minimum itself can therefore not be stored as a value. With a minimum of 0, an entry of
    // 0 gives 999999 and an entry of 0.5 stays 0.5.
    return value == spinBox->minimum() ? kTurbulenceNotSet : value;
}
} // namespace

// Stores the model, refills the hybrid list with what that model offers, stores the resulting
// hybrid model and then updates the dependent rows. The steps build on each other and cannot be
// swapped freely.
void CSolverDataDock::on_m_pTurbModelCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    CSolver &solver = simulation->GetSolver();
    const QVector<int> &order = GetTurbModelOrder();
    // The combo box shows the models in the order of this list, so its index is translated to the
    // stored number and is never stored itself.
    const qint64 model = SolverDockEdits::ValueAt(order, index);
    // The hybrid model the new list leaves joins the model's undo step.
    const bool opened = model != solver.GetTurbModel();
    // A change is opened only for a different model, so choosing the same one again adds no empty
    // undo step. The matching EndChange tests the same flag, and no return may come between them.
    if (opened)
        simulation->BeginChange();
    // This has to precede the call of the hybrid slot, which reads the model back from the solver
    // to find its own list of choices.
    solver.SetInt64(QStringLiteral("Turb.TurbModel"), model, FirstListed(order));

    const QVector<int> hybrids = GetHybridModelOrder(model);
    const int position = OptionPosition(hybrids, solver.GetInt64(QStringLiteral("Turb.HybridModel"), 0));
    {
        // Back to the state found, so that a refill running this slot stays
        // guarded afterwards.
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // clear() and addItems() change the current index and so emit the signal of the hybrid
        // slot. Unguarded, it would store those passing selections over the user's hybrid model.
        m_form->m_pHybridModelCB->clear();
        m_form->m_pHybridModelCB->addItems(OfferedTexts(GetHybridModelNames(), hybrids));
        m_form->m_pHybridModelCB->setCurrentIndex(position);
    }
    // The guarded refill stored nothing, so the slot is called by hand. It must run after the
    // rollback, since it returns at once while m_refreshing is set.
    on_m_pHybridModelCB_currentIndexChanged(position);

    // Read only after both model and hybrid model are stored, so the rows are set from the final
    // combination.
    const SolverDockRules::STurbulenceState state = SolverDockRules::STurbulenceState::Read(solver);
    SolverDockRules::TurbulenceModelRows(*m_form, state);
    SolverDockRules::GradientEstimationRow(*m_form, state.equationSet, true);
    if (opened)
        simulation->EndChange(false);
}

void CSolverDataDock::on_m_pHybridModelCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // The choices depend on the stored model: the same index can stand for different hybrid models
    // under different turbulence models.
    const QVector<int> hybrids = GetHybridModelOrder(simulation->GetSolver().GetTurbModel());
    const qint64 hybrid = SolverDockEdits::ValueAt(hybrids, index);
    const QString key = QStringLiteral("Turb.HybridModel");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, hybrid, 0), SolverDockEdits::SetInt(key, hybrid, 0));
    // Runs even when the value did not differ, because the turbulence model may have changed while
    // the hybrid model stayed the same.
    SolverDockRules::HybridModelRows(*m_form, SolverDockRules::STurbulenceState::Read(simulation->GetSolver()));
}

void CSolverDataDock::on_m_pFkMethodCB_currentIndexChanged(int index)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QString key = QStringLiteral("Turb.FkMethod");
    // The order comes from the combo box itself rather than from a fixed table, so the index is
    // matched with the choices this box holds now.
    const qint64 method = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pFkMethodCB), index);
    // There is no m_refreshing test in this slot; the comparison with the stored value keeps an
    // unchanged selection from becoming an edit, and the fK value row below is updated in either
    // case.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, method, 1), SolverDockEdits::SetInt(key, method, 1));
    SolverDockRules::FkValueRow(*m_form, SolverDockRules::STurbulenceState::Read(simulation->GetSolver()));
}

void CSolverDataDock::on_m_pFkValueE_editingFinished()
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    double value = 0.0;
    // Refuses unreadable text and a number equal to the stored one, so leaving the field without a
    // change makes no undo step. Empty text is accepted as "not set".
    if (!simulation || !SolverDockValues::EmptyIsUnset(m_form->m_pFkValueE->text(), &value) ||
        value == simulation->GetSolver().GetFkValue())
        return;
    EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Turb.FkValue"), value, kTurbulenceNotSet));
}

void CSolverDataDock::on_m_pCompressCorrectionCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    EditSolver(SolverDockEdits::SetBool(QStringLiteral("Turb.CompressCorrection"), checked, false));
}

void CSolverDataDock::on_m_pMixLayerCorrectionCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    EditSolver(SolverDockEdits::SetBool(QStringLiteral("Turb.MixLayerCorrection"), checked, false));
}

void CSolverDataDock::on_m_pTurbConvectionJacobianCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const qint64 value = SolverDockEdits::ValueAt(GetTurbConvectionJacobianOrder(), index);
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Turb.ConvectionJacobian"), value, 1));
}

void CSolverDataDock::on_m_pSGSLengthCB_currentIndexChanged(int index)
{
    const QString key = QStringLiteral("Turb.SGSLength");
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pSGSLengthCB), index);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 1), SolverDockEdits::SetInt(key, value, 1));
}

void CSolverDataDock::on_m_pGISShieldCB_currentIndexChanged(int index)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QString key = QStringLiteral("Turb.GISShield");
    const qint64 shield = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pGISShieldCB), index);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, shield, 0), SolverDockEdits::SetInt(key, shield, 0));
    // One reading after the write serves both rows, so the wall distance switch and its value
    // field are set from the same state.
    const SolverDockRules::STurbulenceState state = SolverDockRules::STurbulenceState::Read(simulation->GetSolver());
    SolverDockRules::GISWallDistanceRow(*m_form, state);
    SolverDockRules::GISWallDistanceValueRow(*m_form, state);
}

void CSolverDataDock::on_m_pGISWallDistanceCB_clicked(bool checked)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QString key = QStringLiteral("Turb.GISWallDistanceShield");
    EditSolverIfChanged(SolverDockEdits::BoolDiffers(key, checked, false), SolverDockEdits::SetBool(key, checked, false));
    // The value row depends on the switch just written, so the state is read again here, not
    // before the edit.
    SolverDockRules::GISWallDistanceValueRow(*m_form, SolverDockRules::STurbulenceState::Read(simulation->GetSolver()));
}

void CSolverDataDock::on_m_pGISWallDistanceE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    // Clearing the field stores the marker; text that is no number leaves the old distance in
    // place.
    if (SolverDockValues::EmptyIsUnset(m_form->m_pGISWallDistanceE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Turb.GISWallDistanceValue"), value, kTurbulenceNotSet));
}

void CSolverDataDock::on_m_pRealizeRSMCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    // The list position itself is the stored number here, with no order table between, so
    // reordering the entries would change the meaning of saved data. An index of -1, no selection,
    // is stored as 0.
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Turb.RealizeRSM"), qMax(index, 0), 0));
}

void CSolverDataDock::on_m_pTurbOrderCB_currentIndexChanged(int index)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QString key = QStringLiteral("Turb.TurbOrder");
    const qint64 value = SolverDockEdits::ValueAt(GetTurbOrderOrder(), index);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 0), SolverDockEdits::SetInt(key, value, 0));
    // The limiter row follows the order, so it is updated after the new order has been stored.
    SolverDockRules::TurbulenceLimiterRow(*m_form, SolverDockRules::STurbulenceState::Read(simulation->GetSolver()));
}

void CSolverDataDock::on_m_pTurbLimiterCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const QVector<int> &order = GetTurbLimiterOrder();
    // The default is the first entry of the order list, so changing which limiter is listed first
    // also changes the default.
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Turb.TurbLimiter"), SolverDockEdits::ValueAt(order, index), FirstListed(order)));
}

void CSolverDataDock::on_m_pTurbSchemeCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QVector<int> &order = GetTurbSchemeOrder();
    const qint64 scheme = SolverDockEdits::ValueAt(order, index);
    // Compares through the solver's getter instead of by key, so what counts as a difference is
    // the scheme the solver reports.
    EditSolverIfChanged([scheme](const CSolver &solver) { return solver.GetTurbScheme() != scheme; },
                        SolverDockEdits::SetInt(QStringLiteral("Turb.TurbScheme"), scheme, FirstListed(order)));
    // Also runs without an edit, which keeps the sub-iterations row in step with the stored
    // scheme.
    SolverDockRules::TurbulenceSubIterationsRow(*m_form,
                                                SolverDockRules::STurbulenceState::Read(simulation->GetSolver()));
}

void CSolverDataDock::on_m_pTurbSubIterE_valueChanged(int value)
{
    const QString key = QStringLiteral("Turb.TurbSubIterAmount");
    // Comparing with the stored number first means that setting the spin box to the value already
    // in the record writes nothing.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 1), SolverDockEdits::SetInt(key, value, 1));
}

void CSolverDataDock::on_m_pTurbViscousityE_valueChanged(double value)
{
    // The spin box is passed along with the value because the helper needs its minimum to
    // recognize "Default".
    EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Turb.TurbViscousity"),
                         TurbulencePercentOrUnset(m_form->m_pTurbViscousityE, value), kTurbulenceNotSet));
}

void CSolverDataDock::on_m_pTurbIntensityE_valueChanged(double value)
{
    EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Turb.TurbIntensity"),
                         TurbulencePercentOrUnset(m_form->m_pTurbIntensityE, value), kTurbulenceNotSet));
}
