// The solver dock's Numerical Scheme page: equation of state, equation set,
// time marching, method and scheme, spatial order, fluxes, over-relaxation,
// hybrid blending, multigrid, gradient estimation and the time-step
// settings, with the rules by which they enable widgets here and on the
// pages they reach.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/item.h"
#include "modules/kelvo/docks/solverdockedits.h"
#include "modules/kelvo/docks/solverdockrules.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "ui/widgets/lineedit.h"

#include <QScopedValueRollback>

namespace
{
// Marker for a number the user left empty. NumericalRelaxationFactor compares it exactly with what
// EmptyIsUnset delivers, so the two must be the same number; otherwise an emptied relaxation field
// would be refused as being above 2.
constexpr double kNumericalNotSet = 999999.0;

// Empty text is "not set"; other text must be a number that is not negative.
bool NumericalNonNegativeOrUnset(const QString &text, double *value)
{
    // Empty text is dealt with first, because NumberRequired insists on a number. The true passed
    // to it refuses negative ones.
    if (text.isEmpty()) {
        *value = kNumericalNotSet;
        return true;
    }
    return SolverDockValues::NumberRequired(text, true, value);
}

// Empty text is "not set"; other text must be a factor from 0 to 2.
bool NumericalRelaxationFactor(const QString &text, double *value)
{
    if (!SolverDockValues::EmptyIsUnset(text, value))
        return false;
    // The marker has to be let through separately, as 999999 lies far outside the range. 0, 1.5
    // and 2 are accepted, 2.5 and -0.1 are not.
    return *value == kNumericalNotSet || (*value >= 0.0 && *value <= 2.0);
}

// Empty text gives 1.0, the factor's default; other text must be a number
// that is not negative.
bool NumericalDeltaQFactor(const QString &text, double *value)
{
    // Clearing one of these fields gives back the factor 1.0 and not the marker used by the other
    // number fields, so a factor read from the page is a usable number in either case.
    if (text.isEmpty()) {
        *value = 1.0;
        return true;
    }
    return SolverDockValues::NumberRequired(text, true, value);
}

// Method 1 where the order list offers it, otherwise the list's first entry. This is not simply
// the first entry, so code that needs the method's default should call this function.
qint64 NumericalMethodDefault()
{
    return ListedOrFirst(GetMethodOrder(), 1);
}

// The largest multigrid level every zone's point counts allow: one more
// than the smallest power of two that divides (n - 1), over every count n
// above 2; 1 when no zone limits it.
qint64 MaximumMultigridLevel(const QList<CItem *> &zones)
{
    // Holds -1 until some zone sets a limit; after that it can only go down, because the search
    // for a later zone stops on reaching it.
    qint64 limit = -1;
    for (const CItem *zone : zones) {
        const IVector3D dims = zone->GetDimensions();
        const qint64 counts[] = {dims.x, dims.y, dims.z};
        // Counts of 1 and 2 cannot limit the level. A zone that has no larger count must be
        // skipped: no divisor would ever fail for it, and as the first zone it would keep the loop
        // below running without end.
        bool limits = false;
        for (qint64 n : counts)
            limits = limits || n > 2;
        if (!limits)
            continue;
        // Example: a zone of 33 x 17 x 9 points has 32, 16 and 8 intervals. The divisors 2, 4 and
        // 8 fit all three and raise the level to 4; 16 does not divide 8, so the limit is 4. A
        // second zone of 13 x 13 x 13 has 12 intervals, where 8 fails at level 3, and the result
        // drops to 3.
        qint64 level = 1;
        qint64 divisor = 2;
        // Ends for each zone that gets here, since a divisor greater than n - 1 leaves a remainder
        // for a count above 2.
        while (limit < 0 || level < limit) {
            bool coarsens = true;
            // Small counts are passed over here as well. In a zone of 33 x 17 x 2 points the last
            // direction would otherwise fail at the divisor 2 and hold the level at 1.
            for (qint64 n : counts) {
                if (n > 2 && (n - 1) % divisor != 0)
                    coarsens = false;
            }
            if (!coarsens) {
                // The level starts at 1 and rises once per divisor that fits, so at the first
                // failure it is already the answer.
                limit = level;
                break;
            }
            ++level;
            divisor *= 2;
        }
    }
    return limit < 0 ? 1 : limit;
}
} // namespace

// Stores the chosen model and then updates the rows that depend on it. The update also runs when
// the model was already stored, so it does not rely on an edit having taken place.
void CSolverDataDock::on_m_pPhysicalModelCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const QVector<int> &order = GetPhysicalModelOrder();
    // Translates the combo position into the model's code by way of the order list; from here on
    // the position is no longer used.
    const qint64 model = SolverDockEdits::ValueAt(order, index);
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // Taken before the edit and handed to the row rules after it, so that they work with the mass
    // diffusion as it was before the model changed. Reading it later would not guarantee that.
    const qint64 massDiffusion = simulation->GetSolver().GetMassDiffusion();
    const QString key = QStringLiteral("Numerical.PhysicalModel");
    EditSolverIfChanged([model](const CSolver &solver) { return solver.GetPhysicalModel() != model; },
                        SolverDockEdits::SetInt(key, model, FirstListed(order)));
    SolverDockRules::PhysicalModelRows(*m_form,
                                       SolverDockRules::SPhysicalModelState::Read(simulation->GetSolver(), massDiffusion));
}

void CSolverDataDock::on_m_pPexalCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // The stored number is compared as a flag, so any value other than 0 counts as checked, and a
    // click that agrees with it makes no edit.
    const QString key = QStringLiteral("Numerical.IsRunningPexal");
    if ((simulation->GetSolver().GetInt64(key, 0) != 0) == checked)
        return;
    EditSolver(SolverDockEdits::SetBool(key, checked, false));
}

void CSolverDataDock::on_m_pEquationSetCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QVector<int> &order = GetEquationSetOrder();
    const qint64 equationSet = SolverDockEdits::ValueAt(order, index);
    // The default is the last entry of the order list, not the first as for most combos here. The
    // empty list is tested because last() must not be called on one.
    EditSolverIfChanged([equationSet](const CSolver &solver) { return solver.GetEquationSet() != equationSet; },
                        SolverDockEdits::SetInt(QStringLiteral("Numerical.EquationSet"), equationSet,
                               order.isEmpty() ? 0 : order.last()));
    // The turbulence state is read after the edit, so the rules see the new equation set. Three
    // groups of rows depend on it, the last one in combination with the method.
    const CSolver &solver = simulation->GetSolver();
    SolverDockRules::EquationSetTurbulenceRows(*m_form, SolverDockRules::STurbulenceState::Read(solver));
    SolverDockRules::GradientEstimationRow(*m_form, equationSet, false);
    SolverDockRules::TurbulenceRelaxationRow(*m_form, solver.GetMethod(), equationSet);
}

void CSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const QVector<int> &order = GetTimeMarchingOrder();
    const qint64 marching = SolverDockEdits::ValueAt(order, index);
    // Tested before anything is stored or enabled, since the row rule below would otherwise run
    // without a simulation behind the page.
    if (!Simulation())
        return;
    EditSolverIfChanged([marching](const CSolver &solver) { return solver.GetTimeMarching() != marching; },
                        SolverDockEdits::SetInt(QStringLiteral("Numerical.TimeMarching"), marching, FirstListed(order)));
    SolverDockRules::TimeMarchingRows(*m_form, marching);
}

void CSolverDataDock::on_m_pTemporalOrderCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.TemporalOrder");
    const qint64 value = SolverDockEdits::ValueAt(GetTemporalOrderOrder(), index);
    // The comparison and the write get the same default, so a setting that has no entry yet is
    // judged by the value it would read as.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 0), SolverDockEdits::SetInt(key, value, 0));
}

// Stores the method, refills the scheme list with the schemes that belong to it and then sets the
// dependent rows. The record is changed directly and not through EditSolver, because one change
// has to span all of these steps.
void CSolverDataDock::on_m_pMethodCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    CSolver &solver = simulation->GetSolver();
    const qint64 method = SolverDockEdits::ValueAt(GetMethodOrder(), index);
    // The scheme list's refill belongs to the same undo step.
    const bool opened = method != solver.GetMethod();
    if (opened)
        simulation->BeginChange();
    solver.SetInt64(QStringLiteral("Numerical.Method"), method, NumericalMethodDefault());

    // Method 0 is the explicit one; any other code counts as implicit. The scheme handler uses the
    // same test, and the two must agree on which key holds the scheme.
    const bool implicit = method != 0;
    const QVector<int> &schemes = implicit ? GetImplicitSchemeOrder() : GetExplicitSchemeOrder();
    const QStringList &names = implicit ? GetImplicitSchemeNames() : GetExplicitSchemeNames();
    // Explicit and implicit schemes have separate keys, so switching the method to and fro brings
    // back the scheme chosen earlier on each side.
    const QString schemeKey = implicit ? QStringLiteral("Numerical.ImplicitNumericalScheme")
                                       : QStringLiteral("Numerical.ExplicitNumericalScheme");
    const qint64 scheme = solver.GetInt64(schemeKey, FirstListed(schemes));
    {
        // Clearing and refilling the combo sends index changes. With the flag set, the scheme
        // handler ignores them; without it, the passing selections would overwrite the stored
        // scheme. The flag gets its previous value back at the end of this block.
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pNumericalSchemeCB->clear();
        // The texts are taken in the order of the scheme codes, which is what makes
        // OptionPosition's answer a valid combo position.
        m_form->m_pNumericalSchemeCB->addItems(OfferedTexts(names, schemes));
        m_form->m_pNumericalSchemeCB->setCurrentIndex(OptionPosition(schemes, scheme));
    }

    // Read from the implicit key whatever the method is, because the sub-iteration rule takes the
    // method and the implicit scheme as separate inputs.
    const qint64 implicitScheme =
        solver.GetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), FirstListed(GetImplicitSchemeOrder()));
    const qint64 model = solver.GetInt64(QStringLiteral("Numerical.PhysicalModel"), FirstListed(GetPhysicalModelOrder()));
    SolverDockRules::SubIterationsRow(*m_form, method, implicitScheme);
    SolverDockRules::MeanFlowRelaxationRow(*m_form, method);
    SolverDockRules::TurbulenceRelaxationRow(*m_form, method, solver.GetEquationSet());
    SolverDockRules::NonEquilibriumRelaxationRow(*m_form, method, model);
    // Closed last and under the same condition under which it was opened, so begin and end remain
    // a pair.
    if (opened)
        simulation->EndChange(false);
}

void CSolverDataDock::on_m_pNumericalSchemeCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // The combo's contents depend on the stored method, so the method has to be known before the
    // position can be turned into a scheme code and a key.
    const qint64 method = simulation->GetSolver().GetMethod();
    const bool implicit = method != 0;
    const QVector<int> &schemes = implicit ? GetImplicitSchemeOrder() : GetExplicitSchemeOrder();
    const QString key = implicit ? QStringLiteral("Numerical.ImplicitNumericalScheme")
                                 : QStringLiteral("Numerical.ExplicitNumericalScheme");
    const qint64 scheme = SolverDockEdits::ValueAt(schemes, index);
    EditSolver(SolverDockEdits::SetInt(key, scheme, FirstListed(schemes)));
    // For an explicit method the rule gets 0 in place of the scheme, because explicit scheme codes
    // come from a different list and could be mistaken for implicit ones.
    SolverDockRules::SubIterationsRow(*m_form, method, implicit ? scheme : 0);
}

void CSolverDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    if (!Simulation())
        return;
    const QString key = QStringLiteral("Numerical.SpatialOrder");
    // The codes come from the list that belongs to this combo, not from a fixed table, so a
    // position is interpreted by what the combo offers at the moment.
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pSpatialOrderCB), index);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 2), SolverDockEdits::SetInt(key, value, 2));
    // Runs after the comparison whether or not something was stored, so the sub-type row fits the
    // order shown.
    SolverDockRules::SpatialOrderSubTypeRow(*m_form, value);
}

void CSolverDataDock::on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int index)
{
    const QString key = QStringLiteral("Numerical.SpatialOrderSubType");
    const qint64 defaultValue = FirstListed(GetSpatialOrderSubTypeOrder());
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pSpatialOrderSubTypeCB), index);
    // No refresh test is needed for the write: a refill that ends on the stored sub-type does not
    // differ and is not stored.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, defaultValue), SolverDockEdits::SetInt(key, value, defaultValue));
}

void CSolverDataDock::on_m_pSpatialOrderEpsilonE_editingFinished()
{
    // Text that cannot be read is left out of the record; an emptied field is stored as the
    // marker.
    double value = 0.0;
    if (SolverDockValues::EmptyIsUnset(m_form->m_pSpatialOrderEpsilonE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.SpatialOrderEpsilon"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pSubIterE_valueChanged(int value)
{
    const QString key = QStringLiteral("Numerical.SubIterAmount");
    // With no entry stored the amount reads as 1, so a spin box showing 1 makes no edit while 2
    // does.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 1), SolverDockEdits::SetInt(key, value, 1));
}

void CSolverDataDock::on_m_pLimiterCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.Limiter");
    // Limiter 4 is the default where the list offers it, otherwise the first entry. The comparison
    // and the write must use the same result.
    const qint64 defaultValue = ListedOrFirst(GetLimiterOrder(), 4);
    const qint64 value = SolverDockEdits::ValueAt(GetLimiterOrder(), index);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, defaultValue), SolverDockEdits::SetInt(key, value, defaultValue));
}

void CSolverDataDock::on_m_pLimiterParameterE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (SolverDockValues::EmptyIsUnset(m_form->m_pLimiterParameterE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.LimiterParameter"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pConvectionFluxCB_currentIndexChanged(int index)
{
    // The delta row is set before the refresh test on purpose: filling the page selects a flux
    // too, and the row has to match it although nothing may be stored then.
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pConvectionFluxCB), index);
    SolverDockRules::FluxDeltaRow(*m_form, value);
    if (m_refreshing)
        return;
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Numerical.ConvectionFlux"), value, FirstListed(GetConvectionFluxOrder())));
}

void CSolverDataDock::on_m_pFluxDeltaE_editingFinished()
{
    if (m_refreshing)
        return;
    // An emptied delta becomes the marker, 0 and above are stored as typed, and a negative number
    // changes nothing.
    double value = 0.0;
    if (NumericalNonNegativeOrUnset(m_form->m_pFluxDeltaE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.ConvectionFluxDelta"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pConvectionJacobianCB_currentIndexChanged(int index)
{
    // Same order as for the convection flux: the dependent row first, even during a refresh, and
    // the write after the test.
    const qint64 value = SolverDockEdits::ValueAt(GetConvectionJacobianOrder(), index);
    SolverDockRules::JacobianDeltaRow(*m_form, value);
    if (m_refreshing)
        return;
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Numerical.ConvectionJacobian"), value, FirstListed(GetConvectionJacobianOrder())));
}

void CSolverDataDock::on_m_pJacobianDeltaE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalNonNegativeOrUnset(m_form->m_pJacobianDeltaE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.ConvectionJacobianDelta"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pSORMFE_editingFinished()
{
    if (m_refreshing)
        return;
    // The mean flow, turbulence and non-equilibrium factors share one range check, so a change to
    // the limits 0 and 2 in NumericalRelaxationFactor reaches all three fields.
    double value = 0.0;
    if (NumericalRelaxationFactor(m_form->m_pSORMFE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.MFSOR"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pSORTurbE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalRelaxationFactor(m_form->m_pSORTurbE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.TurbSOR"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pSORNEQE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalRelaxationFactor(m_form->m_pSORNEQE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.NEQSOR"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pHybridBlendFunctionCB_currentIndexChanged(int index)
{
    if (!Simulation())
        return;
    const QString key = QStringLiteral("Numerical.HybridBlendFunction");
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pHybridBlendFunctionCB), index);
    // Filling the page comes through here too. The comparison then prevents a write, while the
    // central order row below is still adjusted to the function shown.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 0), SolverDockEdits::SetInt(key, value, 0));
    SolverDockRules::HybridCentralRow(*m_form, value);
}

void CSolverDataDock::on_m_pHybridCentralOrderCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    // Here the position itself is the stored value, and the -1 of a combo without a selection is
    // raised to 0.
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Numerical.HybridCentralOrder"), qMax(index, 0), 0));
}

void CSolverDataDock::on_m_pHybridSigma0E_editingFinished()
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    double value = 0.0;
    // The order of the conditions matters: the simulation is checked before it is used and the
    // text is read before its value is compared. Leaving the field without changing the number
    // makes no edit.
    if (!simulation || !SolverDockValues::EmptyIsUnset(m_form->m_pHybridSigma0E->text(), &value) ||
        value == simulation->GetSolver().GetHybridSigma0())
        return;
    EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.HybridSigma0"), value, kNumericalNotSet));
}

void CSolverDataDock::on_m_pMultigridLevelE_valueChanged(int value)
{
    const QString key = QStringLiteral("Numerical.MultigridLevel");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 1), SolverDockEdits::SetInt(key, value, 1));
}

// Works out the level from the point counts of the simulation's zones and puts it both in the spin
// box and in the record. With no zones, or none that sets a limit, the level is 1.
void CSolverDataDock::on_m_pMultigridLevelMaxB_clicked()
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const qint64 level = MaximumMultigridLevel(simulation->GetItemsOfKind(CKelvoItem::kZoneKind));
    // The spin box stops at its maximum; the record takes the level itself.
    m_form->m_pMultigridLevelE->setValue(int(qMin<qint64>(level, m_form->m_pMultigridLevelE->maximum())));
    // This write has to come after the spin box was set, because setValue triggers the handler
    // above, which stores the clamped number. With a level of 7 and a spin box maximum of 5, the
    // record would first get 5 and then 7; in the opposite order it would end at 5.
    const QString key = QStringLiteral("Numerical.MultigridLevel");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, level, 1), SolverDockEdits::SetInt(key, level, 1));
}

void CSolverDataDock::on_m_pMultigridInitIterationsE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.MultigridInitIterations");
    // Each multigrid counter has its own default, 0 here and 2, 3 and 6 further down. It appears
    // twice per line and must be changed in both places, or an unstored value would be compared
    // with one default and written with another.
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 0), SolverDockEdits::SetInt(key, value, 0));
}

void CSolverDataDock::on_m_pMultigridDefectIterationsE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.MultigridDefectIterations");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 0), SolverDockEdits::SetInt(key, value, 0));
}

void CSolverDataDock::on_m_pMultigridFineToCoarseE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.MultigridFineToCoarseIterations");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 2), SolverDockEdits::SetInt(key, value, 2));
}

void CSolverDataDock::on_m_pMultigridCoarseToFineE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.MultigridCoarseToFineIterations");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 3), SolverDockEdits::SetInt(key, value, 3));
}

void CSolverDataDock::on_m_pMultigridCoarsestIterationsE_valueChanged(int value)
{
    const QString key = QStringLiteral("Numerical.MultigridCoarsestIterations");
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 6), SolverDockEdits::SetInt(key, value, 6));
}

void CSolverDataDock::on_m_pMultigridDampingCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    const QString key = QStringLiteral("Numerical.MultigridDamp");
    // Compared with the record first, so a click that leads back to the stored state adds nothing.
    EditSolverIfChanged(SolverDockEdits::BoolDiffers(key, checked, false), SolverDockEdits::SetBool(key, checked, false));
}

void CSolverDataDock::on_m_pTurbLHSCB_currentIndexChanged(int index)
{
    // Kept among the turbulence settings under "Turb.", although the combo is on this page. A
    // combo without a selection counts as position 0.
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Turb.TurbLHS"), qMax(index, 0), 0));
}

void CSolverDataDock::on_m_pTurbRHSCB_currentIndexChanged(int index)
{
    const QString key = QStringLiteral("Turb.TurbRHS");
    // A missing selection gives 0, which is not the default of this setting: the default is 1, so
    // 0 is a real choice and is stored as such.
    const qint64 value = qMax(index, 0);
    EditSolverIfChanged(SolverDockEdits::IntDiffers(key, value, 1), SolverDockEdits::SetInt(key, value, 1));
}

void CSolverDataDock::on_m_pLowMachPreconditioningCB_clicked(bool checked)
{
    EditSolver(SolverDockEdits::SetBool(QStringLiteral("Numerical.LowMachPreconditioning"), checked, false));
}

void CSolverDataDock::on_m_pAxisymmetricModeCB_clicked(bool checked)
{
    // The angle row changes only after the mode has been stored, so it does not show a mode the
    // record lacks.
    if (EditSolver(SolverDockEdits::SetBool(QStringLiteral("Numerical.AxisymmetricMode"), checked, false)))
        SolverDockRules::AxisymmetricRow(*m_form, checked);
}

void CSolverDataDock::on_m_pAxisymmetricAngleE_editingFinished()
{
    const CLineEdit *edit = m_form->m_pAxisymmetricAngleE;
    // Empty text skips the validity test so that the field can be cleared; anything else has to be
    // valid, or the stored angle stays.
    if (!edit->text().isEmpty() && !edit->IsValid())
        return;
    EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.AxisymmetricAngleDeg"), edit->GetValue(), kNumericalNotSet));
}

void CSolverDataDock::on_m_pUniformDT_clicked(bool checked)
{
    // The default is true here, unlike the other flags of this page, so a record without an entry
    // means a uniform step.
    EditSolver(SolverDockEdits::SetBool(QStringLiteral("Numerical.UniformDT"), checked, true));
}

void CSolverDataDock::on_m_pDeltaQMassE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    // The five factors of this group follow the same pattern with their own keys. An emptied field
    // stores 1.0, which is also the default handed over with the write.
    if (NumericalDeltaQFactor(m_form->m_pDeltaQMassE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.DeltaQMass"), value, 1.0));
}

void CSolverDataDock::on_m_pDeltaQMomE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalDeltaQFactor(m_form->m_pDeltaQMomE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.DeltaQMom"), value, 1.0));
}

void CSolverDataDock::on_m_pDeltaQEnergyE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalDeltaQFactor(m_form->m_pDeltaQEnergyE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.DeltaQEnergy"), value, 1.0));
}

void CSolverDataDock::on_m_pDeltaQTurbE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalDeltaQFactor(m_form->m_pDeltaQTurbE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.DeltaQTurb"), value, 1.0));
}

void CSolverDataDock::on_m_pDeltaQPhiE_editingFinished()
{
    if (m_refreshing)
        return;
    double value = 0.0;
    if (NumericalDeltaQFactor(m_form->m_pDeltaQPhiE->text(), &value))
        EditSolver(SolverDockEdits::SetDouble(QStringLiteral("Numerical.DeltaQPhi"), value, 1.0));
}

// The three check boxes share one method and differ in the direction number: 0 for I, 1 for J and
// 2 for K.
void CSolverDataDock::on_m_pExcludedTimeStepDirectionICB_clicked(bool checked)
{
    SetExcludedTimeStepDirection(0, checked);
}

void CSolverDataDock::on_m_pExcludedTimeStepDirectionJCB_clicked(bool checked)
{
    SetExcludedTimeStepDirection(1, checked);
}

void CSolverDataDock::on_m_pExcludedTimeStepDirectionKCB_clicked(bool checked)
{
    SetExcludedTimeStepDirection(2, checked);
}

void CSolverDataDock::SetExcludedTimeStepDirection(qint64 direction, bool checked)
{
    // The direction becomes the end of the key, so K is stored as
    // "Numerical.ExcludedTimeStepCalculation2". Callers must stay within 0 to 2, as the number is
    // not checked here.
    const QString key = QStringLiteral("Numerical.ExcludedTimeStepCalculation%1").arg(direction);
    EditSolverIfChanged(SolverDockEdits::BoolDiffers(key, checked, false), SolverDockEdits::SetBool(key, checked, false));
}
