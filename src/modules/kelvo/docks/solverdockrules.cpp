/*
 * Turns a solver state into the enabled state, visibility and a few label texts of the dock's
 * widgets. The two Read functions take a snapshot from the solver; the row functions then decide
 * from their arguments alone and do not touch the solver. A row sets its widgets for both
 * outcomes, so it can be applied again after an edit and undoes its earlier result. The turbulence
 * rows nest: the equation set applies the model rows, which apply the hybrid rows. A snapshot does
 * not follow later writes, so a slot must read it after the edit it wants reflected.
 */
#include "modules/kelvo/docks/solverdockrules.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <initializer_list>

namespace
{
// Turbulent equation set, and the values the rules single out.
constexpr qint64 kRuleTurbulent = 2;
// The constants from here on belong to different settings, so equal numbers are not
// interchangeable: 4 is a physical model here, but a turbulence model, a hybrid model and an
// implicit scheme further down.
constexpr qint64 kRuleMultiComponentGas = 4;
constexpr qint64 kRuleTurbModelSST = 2;
constexpr qint64 kRuleTurbModelSA = 3;
constexpr qint64 kRuleTurbModelRSM = 4;
constexpr qint64 kRuleHybridPANS = 4;
constexpr qint64 kRuleSchemeDDADII = 4;

// The pointers are used unchecked, so the form must be set up before a rule runs.
void EnableRuleWidgets(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Visibility is independent of the enabled flag: a widget hidden here still carries what
// EnableRuleWidgets gave it and has it when shown again.
void ShowRuleWidgets(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *widget : widgets)
        widget->setVisible(shown);
}

// Models 1 and 2 share the phase widgets; PhysicalModelRows opens a further block for model 2
// alone.
bool IsPhaseRuleModel(qint64 physicalModel)
{
    return physicalModel == 1 || physicalModel == 2;
}
} // namespace

namespace SolverDockRules
{
STurbulenceState STurbulenceState::Read(const CSolver &solver)
{
    STurbulenceState s;
    s.equationSet = solver.GetEquationSet();
    // The default is the first entry of the listed order, not the 0 the struct member starts with,
    // so reordering that list changes the state of a solver without the key.
    s.turbModel = solver.GetInt64(QStringLiteral("Turb.TurbModel"), FirstListed(GetTurbModelOrder()));
    s.hybridModel = solver.GetInt64(QStringLiteral("Turb.HybridModel"), 0);
    // With the default of 1 the Fk value field stays disabled, because FkValueRow asks for 0.
    s.fkMethod = solver.GetInt64(QStringLiteral("Turb.FkMethod"), 1);
    s.gisShield = solver.GetInt64(QStringLiteral("Turb.GISShield"), 0);
    s.gisWallDistance = solver.GetBool(QStringLiteral("Turb.GISWallDistanceShield"), false);
    s.turbOrder = solver.GetInt64(QStringLiteral("Turb.TurbOrder"), 0);
    s.turbScheme = solver.GetTurbScheme();
    return s;
}

SPhysicalModelState SPhysicalModelState::Read(const CSolver &solver, qint64 massDiffusion)
{
    SPhysicalModelState s;
    s.physicalModel = solver.GetPhysicalModel();
    s.massDiffusion = massDiffusion;
    s.chemicalKinetics = solver.GetChemicalKinetics();
    s.thermalRelaxation = solver.GetThermalRelaxation();
    // The default 3 is not the custom preset 0, so editing the component list and the reactions
    // file stays off until 0 is stored.
    s.mcgPreset = solver.GetInt64(QStringLiteral("Zult.MCGPreset"), 3);
    s.transportModel = solver.GetTransportModel();
    s.createDravin = solver.GetBool(QStringLiteral("Zult.CreateDravin"), false);
    s.solveGas = solver.GetBool(QStringLiteral("Flow.SolveGas"), false);
    s.solveVapor = solver.GetBool(QStringLiteral("Flow.SolveVapor"), false);
    s.method = solver.GetMethod();
    return s;
}

// Both settings decide: method 1 with scheme 4 enables the pair, while method 0 disables it
// whatever the scheme. An edit of either one has to call this again.
void SubIterationsRow(Ui_CSolverDataDock &f, qint64 method, qint64 implicitScheme)
{
    EnableRuleWidgets({f.m_pSubIterT, f.m_pSubIterE}, method != 0 && implicitScheme == kRuleSchemeDDADII);
}

void MeanFlowRelaxationRow(Ui_CSolverDataDock &f, qint64 method)
{
    EnableRuleWidgets({f.m_pSORT, f.m_pSORMFT, f.m_pSORMFE}, method != 0);
}

// Depends on the equation set as well, yet EquationSetTurbulenceRows does not call it; an equation
// set edit must apply this row separately.
void TurbulenceRelaxationRow(Ui_CSolverDataDock &f, qint64 method, qint64 equationSet)
{
    EnableRuleWidgets({f.m_pSORTurbT, f.m_pSORTurbE}, method != 0 && equationSet == kRuleTurbulent);
}

// PhysicalModelRows calls this for a model edit; a method edit has to call it directly.
void NonEquilibriumRelaxationRow(Ui_CSolverDataDock &f, qint64 method, qint64 physicalModel)
{
    EnableRuleWidgets({f.m_pSORNEQT, f.m_pSORNEQE}, method != 0 && physicalModel == kRuleMultiComponentGas);
}

// The range is inclusive at both ends: orders 4, 5 and 6 enable the four widgets, 3 and 7 do not.
void SpatialOrderSubTypeRow(Ui_CSolverDataDock &f, qint64 spatialOrder)
{
    EnableRuleWidgets({f.m_pSpatialOrderSubTypeT, f.m_pSpatialOrderSubTypeCB, f.m_pSpatialOrderEpsilonT,
                       f.m_pSpatialOrderEpsilonE},
                      spatialOrder >= 4 && spatialOrder <= 6);
}

// Hides the delta instead of greying it out, so the field is on the page for flux 3 alone.
void FluxDeltaRow(Ui_CSolverDataDock &f, qint64 convectionFlux)
{
    ShowRuleWidgets({f.m_pFluxDeltaT, f.m_pFluxDeltaE}, convectionFlux == 3);
}

// The Jacobian list has its own numbering: its delta belongs to value 4, where the flux delta
// belongs to 3.
void JacobianDeltaRow(Ui_CSolverDataDock &f, qint64 convectionJacobian)
{
    ShowRuleWidgets({f.m_pJacobianDeltaT, f.m_pJacobianDeltaE}, convectionJacobian == 4);
}

void HybridCentralRow(Ui_CSolverDataDock &f, qint64 blendFunction)
{
    EnableRuleWidgets({f.m_pHybridCentralOrderT, f.m_pHybridCentralOrderCB, f.m_pHybridSigma0T, f.m_pHybridSigma0E},
                      blendFunction != 0);
}

// Tests for 1 and not for "not 0": time marching 2 also counts steps but leaves the temporal order
// disabled.
void TemporalOrderRow(Ui_CSolverDataDock &f, qint64 timeMarching)
{
    EnableRuleWidgets({f.m_pTemporalOrderT, f.m_pTemporalOrderCB}, timeMarching == 1);
}

void LowMachRow(Ui_CSolverDataDock &f, qint64 physicalModel)
{
    f.m_pLowMachPreconditioningCB->setEnabled(physicalModel != kRuleMultiComponentGas);
}

void AxisymmetricRow(Ui_CSolverDataDock &f, bool axisymmetric)
{
    EnableRuleWidgets({f.m_pUniformDT, f.m_pAxisymmetricAngleT, f.m_pAxisymmetricAngleE}, axisymmetric);
}

// For example, equation set 1 leaves the heading disabled but enables the fields when
// turbulentOnly is false; with turbulentOnly true both are disabled. Equation set 2 enables
// everything here.
void GradientEstimationRow(Ui_CSolverDataDock &f, qint64 equationSet, bool turbulentOnly)
{
    f.m_pTurbGradientEstimationT->setEnabled(equationSet == kRuleTurbulent);
    EnableRuleWidgets({f.m_pTurbLHST, f.m_pTurbLHSCB, f.m_pTurbRHST, f.m_pTurbRHSCB},
                      turbulentOnly ? equationSet == kRuleTurbulent : equationSet != 0);
}

// Two independent questions are answered: the physical model mostly decides what is enabled, and
// the chemical kinetics decides what is shown. With model 4, kinetics 1 and preset 0, the
// reactions file row is visible and enabled while the Dravin path is enabled but hidden. With
// kinetics 0 the two rows swap visibility. A kinetics value other than 0 or 1 hides both groups.
void PhysicalModelRows(Ui_CSolverDataDock &f, const SPhysicalModelState &s)
{
    const bool mcg = s.physicalModel == kRuleMultiComponentGas;
    const bool phases = IsPhaseRuleModel(s.physicalModel);
    const bool geos = s.physicalModel == 2;
    const bool custom = s.mcgPreset == 0;
    const bool equilibrium = s.chemicalKinetics == 0;
    const bool nonEquilibrium = s.chemicalKinetics == 1;

    // Needs thermal relaxation 1 on top of the gas model, so a relaxation edit has to come through
    // here too.
    EnableRuleWidgets({f.m_pVibrationalTemperatureT, f.m_pVibrationalTemperatureE}, mcg && s.thermalRelaxation == 1);

    EnableRuleWidgets({f.m_pMCGPresetT, f.m_pMCGPresetCB, f.m_pDisableChemicalKineticsCB}, mcg);
    ShowRuleWidgets({f.m_pMCGPresetT, f.m_pMCGPresetCB, f.m_pDisableChemicalKineticsCB}, nonEquilibrium);
    EnableRuleWidgets({f.m_pReactionsFileT, f.m_pReactionsFileE, f.m_pReactionsFileB}, mcg && custom);
    ShowRuleWidgets({f.m_pReactionsFileT, f.m_pReactionsFileE, f.m_pReactionsFileB}, nonEquilibrium);
    EnableRuleWidgets({f.m_pDravinDBPathT, f.m_pDravinDBPathE, f.m_pDravinDBPathB}, mcg);
    ShowRuleWidgets({f.m_pDravinDBPathT, f.m_pDravinDBPathE, f.m_pDravinDBPathB}, equilibrium);
    EnableRuleWidgets({f.m_pDominantComponentT, f.m_pDominantComponentE, f.m_pSetDefaultFractionB, f.m_pComponentsTable},
                      mcg);
    // Only the custom preset lets the list of components grow or shrink; the table itself stays
    // enabled for the other presets.
    EnableRuleWidgets({f.m_pRemoveComponentB, f.m_pAddComponentB}, mcg && custom);

    // These two rows also serve other edits; calling them keeps each condition in one place.
    LowMachRow(f, s.physicalModel);
    NonEquilibriumRelaxationRow(f, s.method, s.physicalModel);

    EnableRuleWidgets({f.m_pNeqModelLimiterT, f.m_pNeqModelLimiterCB, f.m_pChemicalEquillibriumT,
                       f.m_pChemicalEquillibriumCB},
                      mcg);
    ShowRuleWidgets({f.m_pNeqModelLimiterT, f.m_pNeqModelLimiterCB, f.m_pChemicalEquillibriumT,
                     f.m_pChemicalEquillibriumCB},
                    nonEquilibrium);
    // The checkbox follows the equilibrium side, the opposite of the limiter group just above it.
    f.m_pTabulateCB->setEnabled(mcg);
    f.m_pTabulateCB->setVisible(equilibrium);

    EnableRuleWidgets({f.m_pSolveGasCB, f.m_pGasFractionT, f.m_pGasFractionE, f.m_pSolveVaporCB, f.m_pVaporFractionT,
                       f.m_pVaporFractionE, f.m_pFractionWarningT},
                      phases);
    EnableRuleWidgets({f.m_pCavitationHeadlineT, f.m_pCavitationDestructionT, f.m_pCavitationDestructionCB,
                       f.m_pCavitationDestructionValueT, f.m_pCavitationDestructionValueE,
                       f.m_pCavitationProductionT, f.m_pCavitationProductionCB, f.m_pCavitationProductionValueT,
                       f.m_pCavitationProductionValueE, f.m_pGravitationT, f.m_pGravitationSchemeT,
                       f.m_pGravitationSchemeCB, f.m_pGravitationTimeSplitT, f.m_pGravitationTimeSplitCB,
                       f.m_pGravitationVectorT, f.m_pGravitationVectorE},
                      phases);
    // The equation-of-state coefficients need model 2 exactly; model 1 enables the phase widgets
    // above but leaves these disabled.
    EnableRuleWidgets({f.m_pGEOSModelT,  f.m_pGasModelT,    f.m_pGasModelCB,    f.m_pGasCpT,       f.m_pGasCpE,
                       f.m_pGasGammaT,   f.m_pGasGammaE,    f.m_pGasAT,         f.m_pGasAE,        f.m_pGasBT,
                       f.m_pGasBE,       f.m_pGasCT,        f.m_pGasCE,         f.m_pVaporModelT,  f.m_pVaporModelCB,
                       f.m_pVaporCpT,    f.m_pVaporCpE,     f.m_pVaporGammaT,   f.m_pVaporGammaE,  f.m_pVaporAT,
                       f.m_pVaporAE,     f.m_pVaporBT,      f.m_pVaporBE,       f.m_pVaporCT,      f.m_pVaporCE,
                       f.m_pLiquidModelT, f.m_pLiquidModelCB, f.m_pLiquidCpT,   f.m_pLiquidCpE,    f.m_pLiquidGammaT,
                       f.m_pLiquidGammaE, f.m_pLiquidAT,    f.m_pLiquidAE,      f.m_pLiquidBT,     f.m_pLiquidBE,
                       f.m_pLiquidCT,    f.m_pLiquidCE},
                      geos);

    EnableRuleWidgets({f.m_pMassDiffusionT, f.m_pMassDiffusionCB}, mcg);
    // Only mass diffusion 0 and 1 take a number; for another choice the combo stays enabled and
    // its value field does not.
    EnableRuleWidgets({f.m_pMassDiffusionValueT, f.m_pMassDiffusionValueE},
                      mcg && (s.massDiffusion == 0 || s.massDiffusion == 1));
    EnableRuleWidgets({f.m_pTurbSchmidtT, f.m_pTurbSchmidtE, f.m_pCanteraDBFileT, f.m_pCanteraDBFileE,
                       f.m_pCanteraDBFileB, f.m_pChemicalKineticsT, f.m_pChemicalKineticsCB, f.m_pThermalRelaxationT,
                       f.m_pThermalRelaxationCB, f.m_pThermodynamicalPropertiesT, f.m_pThermodynamicalPropertiesCB,
                       f.m_pTransportModelT, f.m_pTransportModelCB},
                      mcg);
    EnableRuleWidgets({f.m_pViscousModelT, f.m_pViscousModelCB}, mcg && s.transportModel == 1);
    EnableRuleWidgets({f.m_pNeqModelSchemeT, f.m_pNeqModelSchemeCB, f.m_pNeqSubIterT, f.m_pNeqSubIterE}, mcg);

    // Named because both calls below need the same widgets. The array behind the list lives as
    // long as this variable, so it must not be kept beyond the function.
    const std::initializer_list<QWidget *> tabulation = {
        f.m_pTabulatePMinT,          f.m_pTabulatePMinE,          f.m_pTabulatePMaxT,      f.m_pTabulatePMaxE,
        f.m_pTabulateTMinE,          f.m_pTabulateTMaxE,          f.m_pTabulationResolutionT,
        f.m_pTabulationResolutionE,  f.m_pTabulatePressureT,      f.m_pTabulateTemperatureT};
    EnableRuleWidgets(tabulation, mcg);
    // Being shown takes both equilibrium kinetics and the Dravin creation flag, while being
    // enabled takes only the gas model.
    ShowRuleWidgets(tabulation, equilibrium && s.createDravin);

    // Each cutoff range needs a phase model and its own solve flag, so solving gas does not open
    // the vapor range.
    EnableRuleWidgets({f.m_pGasFractionCutoffT, f.m_pGasFractionCutoffMin, f.m_pGasFractionCutoffMax},
                      phases && s.solveGas);
    EnableRuleWidgets({f.m_pVaporFractionCutoffT, f.m_pVaporFractionCutoffMin, f.m_pVaporFractionCutoffMax},
                      phases && s.solveVapor);
    EnableRuleWidgets({f.m_pGravitationReferencePointT, f.m_pGravitationReferencePointE,
                       f.m_pGravitationReferencePointB},
                      phases);
}

// Value 0 gives iterations and CFL without steps; value 1 gives steps, iterations, CFL and
// temporal order; value 2 gives steps only.
void TimeMarchingRows(Ui_CSolverDataDock &f, qint64 timeMarching)
{
    const bool stepped = timeMarching != 0;
    EnableRuleWidgets({f.m_pStepsT, f.m_pStepsE, f.m_pTimeStepT, f.m_pTimeStepE}, stepped);
    EnableRuleWidgets({f.m_pIterationsT, f.m_pIterationsE}, timeMarching != 2);
    TemporalOrderRow(f, timeMarching);
    f.m_pCFL->setEnabled(timeMarching != 2);
    f.m_pSaveEveryT->setText(QStringLiteral("Save Every\n%1")
                                 .arg(stepped ? QStringLiteral("[step]") : QStringLiteral("[iteration]")));
    // The same word goes to the amount label and the combo entry, so the two cannot disagree about
    // the unit being counted.
    const QString count = stepped ? QStringLiteral("# Steps") : QStringLiteral("# Iterations");
    f.m_pOutputWriteEveryAmountT->setText(count);
    // Entry 2 exists only once the combo holds at least three items. Only its text changes, so the
    // selection stays where it is.
    if (f.m_pOutputWriteEveryCB->count() > 2)
        f.m_pOutputWriteEveryCB->setItemText(2, count);
}

void TurbulenceModelRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pTurbModelT, f.m_pTurbModelCB, f.m_pHybridModelT, f.m_pHybridModelCB},
                      s.equationSet == kRuleTurbulent);
}

namespace
{
// Shared by the Fk method and value rows, so the value can never be enabled while its method is
// not. All three settings must match: equation set 2, model 2 and hybrid 4.
bool FkApplies(const STurbulenceState &s)
{
    return s.equationSet == kRuleTurbulent && s.turbModel == kRuleTurbModelSST && s.hybridModel == kRuleHybridPANS;
}
} // namespace

void FkMethodRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pFkMethodT, f.m_pFkMethodCB}, FkApplies(s));
}

void FkValueRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pFkValueT, f.m_pFkValueE}, FkApplies(s) && s.fkMethod == 0);
}

// Excludes every hybrid model: equation set 2 with model 0 or 2 and hybrid 0 enables the box, and
// picking hybrid 4 disables it again. This is why it belongs to the hybrid rows.
void CompressibilityRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    f.m_pCompressCorrectionCB->setEnabled(s.equationSet == kRuleTurbulent &&
                                          (s.turbModel == 0 || s.turbModel == kRuleTurbModelSST) &&
                                          s.hybridModel == 0);
}

void MixLayerRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    f.m_pMixLayerCorrectionCB->setEnabled(s.equationSet == kRuleTurbulent && s.turbModel == kRuleTurbModelSA);
}

void TurbulentEquationRows(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pTurbOrderT, f.m_pTurbOrderCB, f.m_pTurbSchemeT, f.m_pTurbSchemeCB, f.m_pTurbIntensityT,
                       f.m_pTurbIntensityE},
                      s.equationSet == kRuleTurbulent);
}

// Turbulence order 0 leaves the limiter disabled even for the turbulent equations.
void TurbulenceLimiterRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pTurbLimiterT, f.m_pTurbLimiterCB}, s.equationSet == kRuleTurbulent && s.turbOrder != 0);
}

// Compares the turbulence scheme, not the mean-flow implicit scheme that SubIterationsRow takes,
// although both are tested against the same value.
void TurbulenceSubIterationsRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pTurbSubIterT, f.m_pTurbSubIterE},
                      s.equationSet == kRuleTurbulent && s.turbScheme == kRuleSchemeDDADII);
}

// The one row that excludes a model: with equation set 2 the field is enabled for every turbulence
// model except 3.
void TurbulenceViscosityRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pTurbViscousityT, f.m_pTurbViscousityE},
                      s.equationSet == kRuleTurbulent && s.turbModel != kRuleTurbModelSA);
}

void HybridFilterRows(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pSGSLengthT, f.m_pSGSLengthCB, f.m_pGISShieldT, f.m_pGISShieldCB},
                      s.equationSet == kRuleTurbulent && s.hybridModel != 0);
}

// Each step of this chain adds a condition: a hybrid model opens the shield combo, a nonzero
// shield opens this checkbox, and the checkbox opens the value below.
void GISWallDistanceRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    f.m_pGISWallDistanceCB->setEnabled(s.equationSet == kRuleTurbulent && s.hybridModel != 0 && s.gisShield != 0);
}

// Repeats the whole chain, not just the checkbox, because the flag can still be stored as true
// after the shield or hybrid model was switched off.
void GISWallDistanceValueRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    f.m_pGISWallDistanceE->setEnabled(s.equationSet == kRuleTurbulent && s.hybridModel != 0 && s.gisShield != 0 &&
                                      s.gisWallDistance);
}

void RealizeRSMRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    EnableRuleWidgets({f.m_pRealizeRSMT, f.m_pRealizeRSMCB},
                      s.equationSet == kRuleTurbulent && s.turbModel == kRuleTurbModelRSM);
}

void ExactWallDistanceRow(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    f.m_pExactWallDistance->setEnabled(s.equationSet == kRuleTurbulent);
}

// Every turbulence row depends on the equation set, so all of them are applied here: two directly,
// the rest through TurbulenceModelRows.
void EquationSetTurbulenceRows(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    TurbulenceModelRow(f, s);
    TurbulenceModelRows(f, s);
    ExactWallDistanceRow(f, s);
}

// Starts with the hybrid rows because several of them test the turbulence model too. The limiter
// and sub-iteration rows do not, but are needed when the call comes from an equation set edit.
void TurbulenceModelRows(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    HybridModelRows(f, s);
    MixLayerRow(f, s);
    TurbulentEquationRows(f, s);
    TurbulenceLimiterRow(f, s);
    TurbulenceSubIterationsRow(f, s);
    TurbulenceViscosityRow(f, s);
    RealizeRSMRow(f, s);
}

// Holds the rows that test the hybrid model. A new row with such a test belongs here, which also
// brings it into both wider groups above.
void HybridModelRows(Ui_CSolverDataDock &f, const STurbulenceState &s)
{
    FkMethodRow(f, s);
    FkValueRow(f, s);
    CompressibilityRow(f, s);
    HybridFilterRows(f, s);
    GISWallDistanceRow(f, s);
    GISWallDistanceValueRow(f, s);
}
} // namespace SolverDockRules
