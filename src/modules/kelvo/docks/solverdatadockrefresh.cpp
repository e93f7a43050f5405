// The solver dock's refill of its widgets from the record.
//
// Showing a simulation must never change it: every widget is set with its
// signals blocked, so that no edit slot runs, and the display effects of the
// change handlers are applied here without their writes. The bytes of the
// simulation and its undo stack are the same before and after a refill.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>

#include <array>
#include <limits>
#include <tuple>

namespace
{
// Stands for "not set" in two ways below: handed to getters as the default for a missing key, and
// compared with what they return. Both uses must keep the same number, or a field with no stored
// value would show 999999 instead of staying empty.
constexpr double kRefreshNotSet = 999999.0;

QString RefreshNumber(double value, int precision = 6)
{
    return QString::number(value, 'g', precision);
}

// The number, or empty text when it is the value that means "not set".
QString RefreshNumberOrEmpty(double value, double empty, int precision = 6)
{
    // The comparison is exact on purpose: the marker is a constant that comes back unchanged, not
    // a computed result. A value merely close to it, such as 1.4001 against 1.4, counts as entered
    // and is shown.
    return value == empty ? QString() : RefreshNumber(value, precision);
}

// Shows a vector as one line of text, for example "1, 0.5, 0" for the components 1.0, 0.5 and 0.0.
QString RefreshVector(const DVector3D &vector)
{
    // The x component alone decides whether the vector is unset; y and z are not examined. A
    // default vector for this function therefore needs the marker at least in x.
    if (vector.x == kRefreshNotSet)
        return QString();
    return QStringLiteral("%1, %2, %3")
        .arg(RefreshNumber(vector.x), RefreshNumber(vector.y), RefreshNumber(vector.z));
}

// The blocker lives until the end of the function and then puts back the signal state it found, so
// a caller that has already blocked the same widget stays blocked afterwards. The other setters
// here work the same way.
void RefreshText(QLineEdit *edit, const QString &text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

// Takes the record's 64-bit number, which a spin box cannot hold directly.
void RefreshSpin(QSpinBox *box, qint64 value)
{
    const QSignalBlocker blocker(box);
    // Clamps before the cast, since a plain cast would wrap: 5000000000 becomes 2147483647 here
    // rather than an unrelated smaller number. setValue then limits the result to the box's own
    // range, so the box can show less than the record holds.
    box->setValue(int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max())));
}

// The box rounds to its own number of decimals and clamps to its own range, so what it shows may
// differ from the record. With the signals blocked, that rounded value is not announced as an
// edit.
void RefreshDoubleSpin(QDoubleSpinBox *box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

// Takes the common button base class so that check boxes and other checkable buttons can share it.
void RefreshCheck(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// An index outside the entries selects nothing.
void RefreshIndex(QComboBox *combo, qint64 index)
{
    // For combos whose stored number is itself the entry position. Those whose entries follow a
    // separate list of values go through RefreshOrder instead.
    const QSignalBlocker blocker(combo);
    // The range test is done on the 64-bit value, before the cast. A number such as 4294967296 is
    // therefore rejected and does not wrap round to entry 0.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
}

// Sets the same state on a whole group. Several groups below share widgets, and the last call
// decides, so the order of the calls is part of the result. A widget also stays disabled for as
// long as its page is, whatever is set here.
void RefreshEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// The counterpart for rows that are hidden rather than greyed out. A widget made visible inside a
// hidden parent appears when the parent does.
void RefreshVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}
} // namespace

// Rebuilds the display from the current simulation, section by section. The sections are not
// independent: later ones read combos that earlier ones have filled, so their order must be kept.
void CSolverDataDock::RefillWidgets()
{
    Ui_CSolverDataDock &f = *m_form;
    // A refill may start inside a handler that raised the flag itself; it
    // ends with the flag as it found it.
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CKelvoSimulation *simulation = Simulation();
    // With no simulation, the tool box is closed and just the two texts and the tables listed here
    // are emptied. The remaining fields keep what they last showed until the next refill with a
    // simulation.
    if (!simulation) {
        f.m_pToolBox->setEnabled(false);
        RefreshText(f.m_pReactionsFileE, QString());
        RefreshText(f.m_pDominantComponentE, QString());
        for (CTableWidget *table : {f.m_pComponentsTable, f.m_pMFCFLTable, f.m_pTurbCFLTable, f.m_pNEQCFLTable,
                                    f.m_pLogFileTable, f.m_pLogParameterTable, f.m_pOutputFilesTable,
                                    f.m_pOutputParametersTable, f.m_pOutputScopeTable}) {
            // Declared inside the loop, so each table is blocked just while its rows are removed.
            // Setting the row count to 0 drops the rows and their items but leaves the column
            // headers.
            const QSignalBlocker blocker(table);
            table->setRowCount(0);
        }
        update();
        return;
    }
    f.m_pToolBox->setEnabled(true);
    // In analysis mode the pages are closed one by one while the tool box stays enabled. A page
    // missing from this list would remain editable there.
    const bool editable = !simulation->IsAnalysisMode();
    for (QWidget *page : {f.m_pExecution, f.m_pFlowCondition, f.m_pNumericalScheme, f.m_pTurbulenceModel, f.m_pMPG,
                          f.m_pChemistry, f.m_pStepsIterations, f.m_pCutoff, f.m_pCFL, f.m_pOutput, f.m_pLog,
                          f.m_pReferenceValues, f.m_pChimera})
        page->setEnabled(editable);

    // Held as const, so that only const members of the solver can be called through it.
    const CSolver &solver = simulation->GetSolver();
    // The numerical section must come before the turbulence one, because ShowTurbulenceStates
    // reads the equation set from its combo, and RefillNumericalScheme is what selects it.
    RefillExecutionAndFlow(solver);
    RefillNumericalScheme(*simulation);
    RefillTurbulenceAndChemistry(*simulation);
    RefillStepsCutoffsAndReferences(solver);
    RefillChimera(*simulation);
    update();
}

// Selects the entry for a stored option value in a combo whose entries need not be in numeric
// order. The entry position is the value's position in OptionOrder: with an order of 3, 1, 4 the
// value 1 selects entry 1. A value that is not listed, say 7, selects entry 0, or no entry when
// noEntryWhenMissing is set. That fallback changes the display and leaves the stored value alone.
void CSolverDataDock::RefreshOrder(QComboBox *combo, qint64 value, bool noEntryWhenMissing)
{
    const QVector<int> order = OptionOrder(combo);
    int position = order.indexOf(int(value));
    // The second test catches values beyond the int range: 4294967297 can narrow to 1 and be
    // found, but the entry then differs from the full value and is treated as missing. An empty
    // order always ends at -1, since there is no first entry to fall back to.
    if (position < 0 || qint64(order.at(position)) != value)
        position = noEntryWhenMissing || order.isEmpty() ? -1 : 0;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(position);
}

// The reverse of RefreshOrder: turns the selected position back into the option value, or -1 when
// nothing is selected. After a fallback it returns the value of the first entry and not the stored
// one, so rows that depend on it agree with what the combo displays.
qint64 CSolverDataDock::ShownOrderValue(const QComboBox *combo) const
{
    const QVector<int> order = OptionOrder(combo);
    const int position = combo->currentIndex();
    return position >= 0 && position < order.size() ? order.at(position) : -1;
}

// Fills the execution page, the flow entry and the flow condition. Most values go straight from a
// getter to a widget; the steps below that choose between groups of fields use the record's flags,
// not the state of the check boxes.
void CSolverDataDock::RefillExecutionAndFlow(const CSolver &solver)
{
    Ui_CSolverDataDock &f = *m_form;
    // Execution.
    RefreshText(f.m_pToleranceE, RefreshNumberOrEmpty(solver.GetDetectTolerance(), kRefreshNotSet));
    RefreshText(f.m_pChimeraToleranceE, RefreshNumberOrEmpty(solver.GetChimeraTolerance(), kRefreshNotSet));
    // Asks for no entry when the stored value is not listed, unlike the other RefreshOrder calls
    // here. The combo then appears empty instead of suggesting its first entry.
    RefreshOrder(f.m_pBCDetectCB, solver.GetInt64(QStringLiteral("Exec.BCDetect"), 0), true);
    {
        // By name: the combo leaves out names the solver level does not offer.
        const qint64 wallFunction = solver.GetWallFunction();
        // The stored number is a position in the full name list, which can be longer than the
        // combo. The range test protects the lookup in that list; findText then gives the combo's
        // own position, or -1 for a name that is not offered, which clears the selection.
        const QStringList names = GetWallFunctionNames();
        const QSignalBlocker blocker(f.m_pWallFunctionCB);
        f.m_pWallFunctionCB->setCurrentIndex(wallFunction >= 0 && wallFunction < names.size()
                                                 ? f.m_pWallFunctionCB->findText(names.at(int(wallFunction)))
                                                 : -1);
    }
    RefreshSpin(f.m_pLoadThreadsE, solver.GetThreadLimit());

    // Flow entry.
    const qint64 entry = solver.GetInt64(QStringLiteral("Flow.Entry"), 0);
    // An entry number outside the combo clears the selection, while ShowFlowEntry leaves the three
    // fields as they are for a number it does not know.
    RefreshIndex(f.m_pFlowEntryCB, entry);
    ShowFlowEntry(solver, entry);

    // Flow condition.
    RefreshText(f.m_pGammaE, RefreshNumberOrEmpty(solver.GetGamma(), 1.4));
    // Gamma and R use their own numbers, 1.4 and 287.22, as the values that show empty, not the
    // common marker. A record holding exactly 287.22 therefore looks the same as one where nothing
    // was entered.
    RefreshText(f.m_pRE, RefreshNumberOrEmpty(solver.GetR(), 287.22));
    RefreshText(f.m_pPressureE, RefreshNumber(solver.GetDouble(QStringLiteral("Flow.Pressure"), 101325.0)));
    RefreshText(f.m_pTemperatureE, RefreshNumber(solver.GetDouble(QStringLiteral("Flow.Temperature"), 288.0)));
    RefreshText(f.m_pHeightE, RefreshNumber(solver.GetHeight()));
    RefreshSpin(f.m_pAtmosphereE, solver.GetISA());
    // One flag drives both groups in opposite ways: with it on, height and atmosphere can be
    // edited and pressure and temperature cannot. The two check boxes are set as opposites from
    // the same flag, so they cannot disagree after a refill.
    const bool useISA = solver.GetBool(QStringLiteral("Flow.UseISA"), false);
    RefreshEnabled({f.m_pPressureT, f.m_pPressureE, f.m_pTemperatureT, f.m_pTemperatureE}, !useISA);
    RefreshEnabled({f.m_pHeightT, f.m_pHeightE, f.m_pAtmosphereT, f.m_pAtmosphereE}, useISA);
    RefreshCheck(f.m_pISACB, useISA);
    RefreshCheck(f.m_pPressureCB, !useISA);
    const bool solveGas = solver.GetBool(QStringLiteral("Flow.SolveGas"), false);
    RefreshCheck(f.m_pSolveGasCB, solveGas);
    RefreshEnabled({f.m_pGasFractionT, f.m_pGasFractionE}, solveGas);
    RefreshDoubleSpin(f.m_pGasFractionE, solver.GetGasFraction());
    const bool solveVapor = solver.GetBool(QStringLiteral("Flow.SolveVapor"), false);
    RefreshCheck(f.m_pSolveVaporCB, solveVapor);
    RefreshEnabled({f.m_pVaporFractionT, f.m_pVaporFractionE}, solveVapor);
    RefreshDoubleSpin(f.m_pVaporFractionE, solver.GetVaporFraction());
    // Adds up the fractions that are given as fixed numbers; a fraction that is solved for counts
    // as 0. With gas at 70 and vapor at 40, neither solved, the sum is 110 and the warning
    // appears. Once gas is solved the sum is 40 and it goes away. A sum of exactly 100 gives no
    // warning.
    const double fractions =
        (solveGas ? 0.0 : solver.GetGasFraction()) + (solveVapor ? 0.0 : solver.GetVaporFraction());
    f.m_pFractionWarningT->setVisible(fractions > 100.0);
}

// Gives the three shared flow fields the captions and values that fit the kind of entry. The
// fields are reused, so caption and value have to change together or a number would stand under
// the wrong name.
void CSolverDataDock::ShowFlowEntry(const CSolver &solver, qint64 entry)
{
    Ui_CSolverDataDock &f = *m_form;
    QStringList labels;
    QList<double> values;
    if (entry == 0) {
        labels = QStringList{QStringLiteral("Mach"), QStringLiteral("Alpha [deg]"), QStringLiteral("Beta [deg]")};
        values = QList<double>{solver.GetDouble(QStringLiteral("Flow.Mach"), 0.4), solver.GetFlowAlpha(), solver.GetFlowBeta()};
    } else if (entry == 1 || entry == 2) {
        // Entries 1 and 2 look the same here: a velocity with two angles. They differ from entry 0
        // in the first field only.
        labels = QStringList{QStringLiteral("Velocity [m/sec]"), QStringLiteral("Alpha [deg]"), QStringLiteral("Beta [deg]")};
        values = QList<double>{solver.GetVelocity(), solver.GetFlowAlpha(), solver.GetFlowBeta()};
    } else if (entry == 3) {
        labels = QStringList{QStringLiteral("U [m/sec]"), QStringLiteral("V [m/sec]"), QStringLiteral("W [m/sec]")};
        values = QList<double>{solver.GetFlowUVW(0), solver.GetFlowUVW(1), solver.GetFlowUVW(2)};
    } else {
        // An unknown entry leaves before anything is touched, so the earlier captions and numbers
        // stay, still matching each other. It also keeps the loop below from reading empty lists.
        return;
    }
    QLabel *const titles[] = {f.m_pFlowEntry1T, f.m_pFlowEntry2T, f.m_pFlowEntry3T};
    QLineEdit *const fields[] = {f.m_pFlowEntry1E, f.m_pFlowEntry2E, f.m_pFlowEntry3E};
    // Each branch that gets this far has supplied exactly three labels and three values, which the
    // fixed bound relies on. A new kind of entry must do the same.
    for (int n = 0; n < 3; ++n) {
        titles[n]->setText(labels.at(n));
        RefreshText(fields[n], RefreshNumber(values.at(n)));
    }
}

// Fills the numerical page from top to bottom. The pattern is to select a combo first and then set
// the rows that depend on it, using ShownOrderValue. Moving a dependent step above its combo would
// make it act on the selection left by the previous refill.
void CSolverDataDock::RefillNumericalScheme(const CKelvoSimulation &simulation)
{
    Ui_CSolverDataDock &f = *m_form;
    const CSolver &solver = simulation.GetSolver();
    const bool numericalOn = IsAdvanceButtonOn(simulation, AdvanceButton_Numerical);
    RefreshCheck(f.m_pAdvanceNumericalCB, numericalOn);
    ShowNumericalAdvancedOptions(numericalOn);

    RefreshOrder(f.m_pPhysicalModelCB, solver.GetPhysicalModel(), false);
    // Needs the physical model combo selected on the line above, because it takes the model from
    // there and not from the record.
    ShowPhysicalModelStates(solver);
    RefreshOrder(f.m_pEquationSetCB, solver.GetEquationSet(), false);
    RefreshCheck(f.m_pPexalCB, solver.IsRunningPexal());
    const qint64 timeMarching = solver.GetTimeMarching();
    RefreshOrder(f.m_pTimeMarchingCB, timeMarching, false);
    // Gets the shown value, so that the rows fit the combo even when the stored mode is not listed
    // and the first entry stands in for it.
    ShowTimeMarching(ShownOrderValue(f.m_pTimeMarchingCB));
    RefreshOrder(f.m_pTemporalOrderCB, solver.GetInt64(QStringLiteral("Numerical.TemporalOrder"), 0), false);
    f.m_pTemporalOrderCB->setEnabled(timeMarching == 1);
    RefreshOrder(f.m_pMethodCB, solver.GetMethod(), false);
    // The list of schemes depends on the method, so it is rebuilt after the method has been
    // selected.
    ShowNumericalSchemes(solver, ShownOrderValue(f.m_pMethodCB));
    RefreshOrder(f.m_pSpatialOrderCB, solver.GetInt64(QStringLiteral("Numerical.SpatialOrder"), 2), false);
    const qint64 spatialOrder = ShownOrderValue(f.m_pSpatialOrderCB);
    // The sub type and epsilon rows open for spatial orders 4 to 6. The default order 2 leaves
    // them closed, but their stored values are still filled in below.
    RefreshEnabled({f.m_pSpatialOrderSubTypeT, f.m_pSpatialOrderSubTypeCB, f.m_pSpatialOrderEpsilonT,
                    f.m_pSpatialOrderEpsilonE},
                   spatialOrder >= 4 && spatialOrder <= 6);
    RefreshOrder(f.m_pSpatialOrderSubTypeCB, solver.GetSpatialOrderSubType(), false);
    RefreshText(f.m_pSpatialOrderEpsilonE, RefreshNumberOrEmpty(solver.GetSpatialOrderEpsilon(), kRefreshNotSet));
    RefreshSpin(f.m_pSubIterE, solver.GetInt64(QStringLiteral("Numerical.SubIterAmount"), 1));
    // Both conditions have to hold: with time marching 0 the field stays closed even when the
    // implicit scheme is 4.
    RefreshEnabled({f.m_pSubIterT, f.m_pSubIterE}, timeMarching != 0 && solver.GetImplicitNumericalScheme() == 4);
    RefreshOrder(f.m_pLimiterCB, solver.GetLimiter(), false);
    RefreshText(f.m_pLimiterParameterE, RefreshNumberOrEmpty(solver.GetLimiterParameter(), kRefreshNotSet));
    // The default comes from the combo's own order rather than a fixed number, so it stays valid
    // if the offered options change.
    RefreshOrder(f.m_pConvectionFluxCB,
                 solver.GetInt64(QStringLiteral("Numerical.ConvectionFlux"), FirstListed(OptionOrder(f.m_pConvectionFluxCB))),
                 false);
    // Must follow the selection of the flux above. The delta rows are shown for flux 3 only and
    // are hidden, not greyed out, for the others.
    RefreshVisible({f.m_pFluxDeltaT, f.m_pFluxDeltaE}, ShownOrderValue(f.m_pConvectionFluxCB) == 3);
    RefreshText(f.m_pFluxDeltaE,
                RefreshNumberOrEmpty(solver.GetDouble(QStringLiteral("Numerical.ConvectionFluxDelta"), kRefreshNotSet),
                                     kRefreshNotSet));
    RefreshOrder(f.m_pConvectionJacobianCB,
                 solver.GetInt64(QStringLiteral("Numerical.ConvectionJacobian"),
                                 FirstListed(GetConvectionJacobianOrder())),
                 false);
    // The same arrangement as for the flux, but here the option that brings up the delta rows is
    // 4.
    RefreshVisible({f.m_pJacobianDeltaT, f.m_pJacobianDeltaE}, ShownOrderValue(f.m_pConvectionJacobianCB) == 4);
    // Fields that are read by key and treated alike. The loop passes the marker both as the
    // default and as the value to show empty, so a missing key gives an empty field. A further
    // field of this kind needs one more row here.
    const QList<QPair<QLineEdit *, const char *>> unsetFields = {
        {f.m_pJacobianDeltaE, "Numerical.ConvectionJacobianDelta"},
        {f.m_pSORMFE, "Numerical.MFSOR"},
        {f.m_pSORTurbE, "Numerical.TurbSOR"},
        {f.m_pSORNEQE, "Numerical.NEQSOR"}};
    for (const auto &field : unsetFields)
        RefreshText(field.first, RefreshNumberOrEmpty(solver.GetDouble(QLatin1String(field.second), kRefreshNotSet),
                                                      kRefreshNotSet));
    RefreshOrder(f.m_pHybridBlendFunctionCB, solver.GetInt64(QStringLiteral("Numerical.HybridBlendFunction"), 0),
                 false);
    // This number is a plain entry position, so no order list is involved and a number out of
    // range clears the selection.
    RefreshIndex(f.m_pHybridCentralOrderCB, solver.GetInt64(QStringLiteral("Numerical.HybridCentralOrder"), 0));
    // Asks for 10 significant digits instead of 6: a value of 0.123456789 is shown whole, where
    // the default would cut it to 0.123457.
    RefreshText(f.m_pHybridSigma0E, RefreshNumberOrEmpty(solver.GetHybridSigma0(), kRefreshNotSet, 10));
    RefreshSpin(f.m_pMultigridLevelE, solver.GetMultigridLevel());
    RefreshSpin(f.m_pMultigridInitIterationsE, solver.GetInt64(QStringLiteral("Numerical.MultigridInitIterations"), 0));
    RefreshSpin(f.m_pMultigridDefectIterationsE,
                solver.GetInt64(QStringLiteral("Numerical.MultigridDefectIterations"), 0));
    RefreshCheck(f.m_pMultigridDampingCB, solver.GetBool(QStringLiteral("Numerical.MultigridDamp"), false));
    RefreshSpin(f.m_pMultigridFineToCoarseE,
                solver.GetInt64(QStringLiteral("Numerical.MultigridFineToCoarseIterations"), 2));
    RefreshSpin(f.m_pMultigridCoarseToFineE,
                solver.GetInt64(QStringLiteral("Numerical.MultigridCoarseToFineIterations"), 3));
    RefreshSpin(f.m_pMultigridCoarsestIterationsE,
                solver.GetInt64(QStringLiteral("Numerical.MultigridCoarsestIterations"), 6));
    RefreshIndex(f.m_pTurbLHSCB, solver.GetInt64(QStringLiteral("Turb.TurbLHS"), 0));
    RefreshIndex(f.m_pTurbRHSCB, solver.GetTurbRHS());
    const bool axisymmetric = solver.GetBool(QStringLiteral("Numerical.AxisymmetricMode"), false);
    RefreshCheck(f.m_pAxisymmetricModeCB, axisymmetric);
    RefreshText(f.m_pAxisymmetricAngleE,
                RefreshNumberOrEmpty(solver.GetDouble(QStringLiteral("Numerical.AxisymmetricAngleDeg"), kRefreshNotSet),
                                     kRefreshNotSet));
    // The box can be changed only in axisymmetric mode, yet its stored state is shown either way,
    // with a missing key counting as checked.
    f.m_pUniformDT->setEnabled(axisymmetric);
    RefreshCheck(f.m_pUniformDT, solver.GetBool(QStringLiteral("Numerical.UniformDT"), true));
    RefreshCheck(f.m_pLowMachPreconditioningCB,
                 solver.GetBool(QStringLiteral("Numerical.LowMachPreconditioning"), false));
    RefreshText(f.m_pDeltaQMassE, RefreshNumber(solver.GetDeltaQMass()));
    RefreshText(f.m_pDeltaQMomE, RefreshNumber(solver.GetDeltaQMom()));
    RefreshText(f.m_pDeltaQEnergyE, RefreshNumber(solver.GetDeltaQEnergy()));
    RefreshText(f.m_pDeltaQTurbE, RefreshNumber(solver.GetDeltaQTurb()));
    RefreshText(f.m_pDeltaQPhiE, RefreshNumber(solver.GetDeltaQPhi()));

    // Vibrational temperature.
    RefreshText(f.m_pVibrationalTemperatureE, RefreshNumberOrEmpty(solver.GetVibTemperature(), kRefreshNotSet));
    // Hides the rows unless thermal relaxation is 1. ShowPhysicalModelStates separately greys them
    // out when the model is not the chemistry one, so they can be visible and still closed.
    RefreshVisible({f.m_pVibrationalTemperatureE, f.m_pVibrationalTemperatureT}, solver.GetThermalRelaxation() == 1);
}

// Adapts rows and captions to the time marching mode. Mode 1 opens the step, time step, iteration
// and temporal order rows together. Mode 0 closes steps, time step and temporal order; mode 2
// closes iterations, temporal order and the CFL page.
void CSolverDataDock::ShowTimeMarching(qint64 timeMarching)
{
    Ui_CSolverDataDock &f = *m_form;
    RefreshEnabled({f.m_pStepsT, f.m_pStepsE, f.m_pTimeStepT, f.m_pTimeStepE}, timeMarching != 0);
    RefreshEnabled({f.m_pIterationsT, f.m_pIterationsE}, timeMarching != 2);
    // The CFL page stays closed on a results-only simulation.
    const CKelvoSimulation *simulation = Simulation();
    // In a refill this runs after the loop that sets the pages and overrides its result for this
    // page, so the analysis mode test has to be repeated here. Having no simulation closes the
    // page too.
    f.m_pCFL->setEnabled(timeMarching != 2 && simulation && !simulation->IsAnalysisMode());
    RefreshEnabled({f.m_pTemporalOrderT, f.m_pTemporalOrderCB}, timeMarching == 1);
    f.m_pSaveEveryT->setText(QStringLiteral("Save Every\n%1")
                                 .arg(timeMarching != 0 ? QStringLiteral("[step]") : QStringLiteral("[iteration]")));
    // The unit follows the mode: iterations in mode 0, steps in the others. The same text serves
    // the amount label and the combo entry, which keeps the two alike.
    const QString amount = timeMarching != 0 ? QStringLiteral("# Steps") : QStringLiteral("# Iterations");
    f.m_pOutputWriteEveryAmountT->setText(amount);
    // Entry 2 is the one whose text names the unit. The count is tested first, so a combo with two
    // entries or fewer is left alone.
    if (f.m_pOutputWriteEveryCB->count() > 2)
        f.m_pOutputWriteEveryCB->setItemText(2, amount);
}

// Enables the rows that belong to the physical model. The model itself is taken from the combo,
// which must be selected beforehand; the further conditions, such as mass diffusion or transport
// model, come from the record. Model 4 opens the chemistry rows, models 1 and 2 the phase rows,
// and model 2 the equation of state rows as well.
void CSolverDataDock::ShowPhysicalModelStates(const CSolver &solver)
{
    Ui_CSolverDataDock &f = *m_form;
    const qint64 model = ShownOrderValue(f.m_pPhysicalModelCB);
    const bool chemistry = model == 4;
    const bool phases = model == 1 || model == 2;
    // Preset 0 is the custom one. A record without the key reads as 3 and so does not count as
    // custom.
    const bool custom = solver.GetInt64(QStringLiteral("Zult.MCGPreset"), 3) == 0;
    const qint64 diffusion = solver.GetMassDiffusion();
    RefreshEnabled({f.m_pVibrationalTemperatureT, f.m_pVibrationalTemperatureE},
                   chemistry && solver.GetThermalRelaxation() == 1);
    RefreshEnabled({f.m_pReactionsFileT, f.m_pReactionsFileE, f.m_pReactionsFileB, f.m_pRemoveComponentB,
                    f.m_pAddComponentB},
                   chemistry && custom);
    RefreshEnabled({f.m_pMCGPresetT, f.m_pMCGPresetCB, f.m_pDisableChemicalKineticsCB, f.m_pDravinDBPathT,
                    f.m_pDravinDBPathE, f.m_pDravinDBPathB, f.m_pDominantComponentT, f.m_pDominantComponentE,
                    f.m_pSetDefaultFractionB, f.m_pComponentsTable, f.m_pNeqModelLimiterT, f.m_pNeqModelLimiterCB,
                    f.m_pChemicalEquillibriumT, f.m_pChemicalEquillibriumCB, f.m_pTabulateCB, f.m_pMassDiffusionT,
                    f.m_pMassDiffusionCB, f.m_pTurbSchmidtT, f.m_pTurbSchmidtE, f.m_pCanteraDBFileT,
                    f.m_pCanteraDBFileE, f.m_pCanteraDBFileB, f.m_pChemicalKineticsT, f.m_pChemicalKineticsCB,
                    f.m_pThermalRelaxationT, f.m_pThermalRelaxationCB, f.m_pThermodynamicalPropertiesT,
                    f.m_pThermodynamicalPropertiesCB, f.m_pTransportModelT, f.m_pTransportModelCB,
                    f.m_pNeqModelSchemeT, f.m_pNeqModelSchemeCB, f.m_pNeqSubIterT, f.m_pNeqSubIterE,
                    f.m_pTabulatePMinT, f.m_pTabulatePMinE, f.m_pTabulatePMaxT, f.m_pTabulatePMaxE,
                    f.m_pTabulateTMinE, f.m_pTabulateTMaxE, f.m_pTabulationResolutionT, f.m_pTabulationResolutionE,
                    f.m_pTabulatePressureT, f.m_pTabulateTemperatureT},
                   chemistry);
    // The one option here that works the other way round: it is closed while the chemistry model
    // is shown and open for the rest.
    f.m_pLowMachPreconditioningCB->setEnabled(!chemistry);
    // Method 0 is the explicit one, as ShowNumericalSchemes treats it, so this field needs both
    // chemistry and a method other than explicit.
    RefreshEnabled({f.m_pSORNEQT, f.m_pSORNEQE}, chemistry && solver.GetMethod() != 0);
    RefreshEnabled({f.m_pSolveGasCB, f.m_pGasFractionT, f.m_pGasFractionE, f.m_pSolveVaporCB, f.m_pVaporFractionT,
                    f.m_pVaporFractionE, f.m_pFractionWarningT, f.m_pCavitationHeadlineT,
                    f.m_pCavitationDestructionT, f.m_pCavitationDestructionCB, f.m_pCavitationDestructionValueT,
                    f.m_pCavitationDestructionValueE, f.m_pCavitationProductionT, f.m_pCavitationProductionCB,
                    f.m_pCavitationProductionValueT, f.m_pCavitationProductionValueE, f.m_pGravitationT,
                    f.m_pGravitationSchemeT, f.m_pGravitationSchemeCB, f.m_pGravitationTimeSplitT,
                    f.m_pGravitationTimeSplitCB, f.m_pGravitationVectorT, f.m_pGravitationVectorE,
                    f.m_pGravitationReferencePointT, f.m_pGravitationReferencePointE,
                    f.m_pGravitationReferencePointB},
                   phases);
    // Narrower than the phase rows: model 1 opens those but leaves these gas, vapor and liquid
    // models closed.
    RefreshEnabled({f.m_pGEOSModelT, f.m_pGasModelT, f.m_pGasModelCB, f.m_pGasCpT, f.m_pGasCpE, f.m_pGasGammaT,
                    f.m_pGasGammaE, f.m_pGasAT, f.m_pGasAE, f.m_pGasBT, f.m_pGasBE, f.m_pGasCT, f.m_pGasCE,
                    f.m_pVaporModelT, f.m_pVaporModelCB, f.m_pVaporCpT, f.m_pVaporCpE, f.m_pVaporGammaT,
                    f.m_pVaporGammaE, f.m_pVaporAT, f.m_pVaporAE, f.m_pVaporBT, f.m_pVaporBE, f.m_pVaporCT,
                    f.m_pVaporCE, f.m_pLiquidModelT, f.m_pLiquidModelCB, f.m_pLiquidCpT, f.m_pLiquidCpE,
                    f.m_pLiquidGammaT, f.m_pLiquidGammaE, f.m_pLiquidAT, f.m_pLiquidAE, f.m_pLiquidBT, f.m_pLiquidBE,
                    f.m_pLiquidCT, f.m_pLiquidCE},
                   model == 2);
    // The value row belongs to diffusion options 0 and 1; with another option it is closed even in
    // the chemistry model.
    RefreshEnabled({f.m_pMassDiffusionValueT, f.m_pMassDiffusionValueE},
                   chemistry && (diffusion == 0 || diffusion == 1));
    RefreshEnabled({f.m_pViscousModelT, f.m_pViscousModelCB}, chemistry && solver.GetTransportModel() == 1);
    // A cutoff for a fraction can be edited only while that fraction is solved for. With model 1
    // and SolveGas off, the gas limits stay closed; the vapor limits below follow their own flag.
    RefreshEnabled({f.m_pGasFractionCutoffT, f.m_pGasFractionCutoffMin, f.m_pGasFractionCutoffMax},
                   phases && solver.GetBool(QStringLiteral("Flow.SolveGas"), false));
    RefreshEnabled({f.m_pVaporFractionCutoffT, f.m_pVaporFractionCutoffMin, f.m_pVaporFractionCutoffMax},
                   phases && solver.GetBool(QStringLiteral("Flow.SolveVapor"), false));
}

// Enables the turbulence rows from what the combos show: equation set, turbulence model, hybrid
// model, shield, Fk method, order and scheme. Each of these must be selected before the call,
// otherwise rows are opened for the previous selection. The wall distance flag and the method come
// from the record.
void CSolverDataDock::ShowTurbulenceStates(const CSolver &solver)
{
    Ui_CSolverDataDock &f = *m_form;
    // Equation set 2 is the turbulent one, and nearly every row below requires it.
    const bool turbulent = ShownOrderValue(f.m_pEquationSetCB) == 2;
    const qint64 model = ShownOrderValue(f.m_pTurbModelCB);
    const qint64 hybrid = ShownOrderValue(f.m_pHybridModelCB);
    const qint64 shield = ShownOrderValue(f.m_pGISShieldCB);
    // The Fk rows need turbulence model 2 together with hybrid model 4. With model 2 and hybrid 0,
    // for example, they are closed while the compressibility box is open.
    const bool fkMethod = turbulent && model == 2 && hybrid == 4;
    RefreshEnabled({f.m_pTurbModelT, f.m_pTurbModelCB, f.m_pHybridModelT, f.m_pHybridModelCB, f.m_pTurbOrderT,
                    f.m_pTurbOrderCB, f.m_pTurbSchemeT, f.m_pTurbSchemeCB, f.m_pTurbIntensityT, f.m_pTurbIntensityE,
                    f.m_pExactWallDistance, f.m_pTurbGradientEstimationT},
                   turbulent);
    RefreshEnabled({f.m_pFkMethodT, f.m_pFkMethodCB}, fkMethod);
    // One step narrower than the method row: the number can be edited only while Fk method 0 is
    // shown.
    RefreshEnabled({f.m_pFkValueT, f.m_pFkValueE}, fkMethod && ShownOrderValue(f.m_pFkMethodCB) == 0);
    // Open for turbulence models 0 and 2, and then only with hybrid model 0.
    f.m_pCompressCorrectionCB->setEnabled(turbulent && (model == 0 || model == 2) && hybrid == 0);
    f.m_pMixLayerCorrectionCB->setEnabled(turbulent && model == 3);
    RefreshEnabled({f.m_pTurbLimiterT, f.m_pTurbLimiterCB}, turbulent && ShownOrderValue(f.m_pTurbOrderCB) != 0);
    RefreshEnabled({f.m_pTurbSubIterT, f.m_pTurbSubIterE}, turbulent && ShownOrderValue(f.m_pTurbSchemeCB) == 4);
    RefreshEnabled({f.m_pTurbViscousityT, f.m_pTurbViscousityE}, turbulent && model != 3);
    // The next three steps form a chain: a hybrid model other than 0 opens the shield, a shield
    // other than 0 opens the wall distance box, and that box being set in the record opens its
    // value field.
    RefreshEnabled({f.m_pSGSLengthT, f.m_pSGSLengthCB, f.m_pGISShieldT, f.m_pGISShieldCB}, turbulent && hybrid != 0);
    f.m_pGISWallDistanceCB->setEnabled(turbulent && hybrid != 0 && shield != 0);
    f.m_pGISWallDistanceE->setEnabled(turbulent && hybrid != 0 && shield != 0 && solver.GetGISWallDistanceShield());
    RefreshEnabled({f.m_pRealizeRSMT, f.m_pRealizeRSMCB}, turbulent && model == 4);
    // The equation set's own rows of the numerical page.
    const qint64 equationSet = ShownOrderValue(f.m_pEquationSetCB);
    // A wider test than the turbulent one above: these rows close only for equation set 0.
    RefreshEnabled({f.m_pTurbLHST, f.m_pTurbLHSCB, f.m_pTurbRHST, f.m_pTurbRHSCB}, equationSet != 0);
    RefreshEnabled({f.m_pSORTurbT, f.m_pSORTurbE}, solver.GetMethod() != 0 && turbulent);
}

// Rebuilds the scheme combo for the given method, since explicit and implicit schemes have
// separate lists, names and stored values. Method 0 takes the explicit set and any other number
// the implicit one.
void CSolverDataDock::ShowNumericalSchemes(const CSolver &solver, qint64 method)
{
    QComboBox *combo = m_form->m_pNumericalSchemeCB;
    const bool isExplicit = method == 0;
    const QVector<int> &order = isExplicit ? GetExplicitSchemeOrder() : GetImplicitSchemeOrder();
    const QStringList &names = isExplicit ? GetExplicitSchemeNames() : GetImplicitSchemeNames();
    const qint64 scheme = isExplicit ? solver.GetInt64(QStringLiteral("Numerical.ExplicitNumericalScheme"),
                                                       FirstListed(GetExplicitSchemeOrder()))
                                     : solver.GetImplicitNumericalScheme();
    // Needed around the whole rebuild and not just the last line: clearing and refilling a combo
    // also moves its current index, and each move would otherwise be announced.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(OfferedTexts(names, order));
    // The texts are added according to the same order that is searched here, so a position in one
    // is used as a position in the other. A stored scheme that is not in the list shows the first
    // entry, and an empty list selects nothing.
    const int position = order.indexOf(int(scheme));
    combo->setCurrentIndex(position >= 0 ? position : (order.isEmpty() ? -1 : 0));
}

// Fills the chemistry preset, the turbulence page and the chemistry models. The turbulence combos
// are all selected before ShowTurbulenceStates, which reads them back; a combo added to those
// rules must be filled above that call.
void CSolverDataDock::RefillTurbulenceAndChemistry(const CKelvoSimulation &simulation)
{
    Ui_CSolverDataDock &f = *m_form;
    const CSolver &solver = simulation.GetSolver();
    // Chemistry preset: shown, never re-applied, so the stored species stay.
    RefreshOrder(f.m_pMCGPresetCB, solver.GetMCGPreset(), false);
    const qint64 preset = ShownOrderValue(f.m_pMCGPresetCB);
    RefreshEnabled({f.m_pReactionsFileB, f.m_pReactionsFileE, f.m_pReactionsFileT}, preset == 0);
    RefreshEnabled({f.m_pAddComponentB, f.m_pRemoveComponentB}, preset == 0 || preset == 6 || preset == 7);
    RefreshComponentTable(false);
    RefreshCheck(f.m_pDisableChemicalKineticsCB,
                 solver.GetBool(QStringLiteral("Zult.DisableChemicalKinetics"), false));
    RefreshCheck(f.m_pTabulateCB, solver.GetCreateDravin());
    const QString reactionFile = solver.GetString(QStringLiteral("Zult.ReactionFile"), QString());
    RefreshText(f.m_pReactionsFileE, reactionFile);
    ReadReactionFileSpecies(reactionFile);

    const bool turbulenceOn = IsAdvanceButtonOn(simulation, AdvanceButton_Turbulence);
    RefreshCheck(f.m_pAdvanceTurbCB, turbulenceOn);
    f.m_pAdvanceTurbLabel->setText(turbulenceOn ? QStringLiteral("On") : QStringLiteral("Off"));
    ShowTurbulenceAdvancedOptions(turbulenceOn);

    RefreshOrder(f.m_pTurbModelCB, solver.GetTurbModel(), false);
    // Has to run before ShowTurbulenceStates, because the hybrid list is rebuilt here and the
    // selected hybrid model decides several of its rows.
    ShowHybridModels(solver);
    RefreshOrder(f.m_pFkMethodCB, solver.GetFkMethod(), false);
    RefreshText(f.m_pFkValueE, RefreshNumberOrEmpty(solver.GetFkValue(), kRefreshNotSet, 10));
    RefreshCheck(f.m_pCompressCorrectionCB, solver.GetBool(QStringLiteral("Turb.CompressCorrection"), false));
    RefreshCheck(f.m_pMixLayerCorrectionCB, solver.GetBool(QStringLiteral("Turb.MixLayerCorrection"), false));
    RefreshOrder(f.m_pTurbConvectionJacobianCB, solver.GetTurbConvectionJacobian(), false);
    RefreshOrder(f.m_pSGSLengthCB, solver.GetSGSLength(), false);
    RefreshOrder(f.m_pGISShieldCB, solver.GetGISShield(), false);
    RefreshCheck(f.m_pGISWallDistanceCB, solver.GetGISWallDistanceShield());
    RefreshText(f.m_pGISWallDistanceE, RefreshNumberOrEmpty(solver.GetGISWallDistanceValue(), kRefreshNotSet));
    RefreshOrder(f.m_pTurbOrderCB, solver.GetTurbOrder(), false);
    RefreshIndex(f.m_pRealizeRSMCB, solver.GetRealizeRSM());
    RefreshOrder(f.m_pTurbLimiterCB,
                 solver.GetInt64(QStringLiteral("Turb.TurbLimiter"), FirstListed(OptionOrder(f.m_pTurbLimiterCB))),
                 false);
    RefreshOrder(f.m_pTurbSchemeCB, solver.GetTurbScheme(), false);
    ShowTurbulenceStates(solver);

    // Turbulence values.
    RefreshSpin(f.m_pTurbSubIterE, solver.GetTurbSubIterAmount());
    // A spin box cannot be left empty, so an unset value is shown as the box's minimum. Passing
    // 999999 on would make the box show its maximum, or the marker itself if its range allowed it.
    for (const auto &box : {qMakePair(f.m_pTurbIntensityE, solver.GetTurbIntensity()),
                            qMakePair(f.m_pTurbViscousityE, solver.GetTurbViscousity())})
        RefreshDoubleSpin(box.first, box.second == kRefreshNotSet ? box.first->minimum() : box.second);
    // Shown with the turbulence settings although its key belongs to the Chimera group, so it has
    // to be read and changed under that key.
    RefreshCheck(f.m_pExactWallDistance, solver.GetBool(QStringLiteral("Chimera.ExactWallDistance"), false));

    // Chemistry models.
    RefreshOrder(f.m_pMassDiffusionCB, solver.GetMassDiffusion(), false);
    RefreshText(f.m_pMassDiffusionValueE,
                RefreshNumberOrEmpty(solver.GetDouble(QStringLiteral("Zult.MassDiffusionValue"), kRefreshNotSet),
                                     kRefreshNotSet));
    RefreshText(f.m_pTurbSchmidtE, RefreshNumberOrEmpty(solver.GetTurbSchmidtValue(), kRefreshNotSet));
    const qint64 resolution = solver.GetInt64(QStringLiteral("Zult.TabulationResolution"), 500);
    // 500 is both the default and the value that shows empty. Other values are printed as whole
    // integers, so a large one does not turn into exponent form.
    RefreshText(f.m_pTabulationResolutionE, resolution == 500 ? QString() : QString::number(resolution));
    // Each limit has its own unset value, used as the default and as the number to show empty. A
    // stored minimum temperature of 50 leaves the field empty, 75 shows "75", and a maximum
    // pressure of 6000000 shows "6e+06".
    const QList<std::tuple<QLineEdit *, const char *, double>> tabulation = {
        {f.m_pTabulatePMinE, "Zult.TabulationPressureMin", 5000.0},
        {f.m_pTabulatePMaxE, "Zult.TabulationPressureMax", 5000000.0},
        {f.m_pTabulateTMinE, "Zult.TabulationTemperatureMin", 50.0},
        {f.m_pTabulateTMaxE, "Zult.TabulationTemperatureMax", 10000.0}};
    for (const auto &field : tabulation) {
        const double unset = std::get<2>(field);
        RefreshText(std::get<0>(field),
                    RefreshNumberOrEmpty(solver.GetDouble(QLatin1String(std::get<1>(field)), unset), unset));
    }
    RefreshText(f.m_pCanteraDBFileE, solver.GetCanteraDBFile());
    RefreshText(f.m_pDravinDBPathE, solver.GetDravinDBPath());
    RefreshOrder(f.m_pChemicalKineticsCB, solver.GetChemicalKinetics(), false);
    RefreshOrder(f.m_pThermalRelaxationCB, solver.GetThermalRelaxation(), false);
    // These share one rule: when the key is missing, the default is taken from the order of the
    // very combo being filled. The key has to stand beside its own combo, as nothing else ties the
    // two together.
    const QList<QPair<QComboBox *, const char *>> firstListed = {
        {f.m_pThermodynamicalPropertiesCB, "Zult.ThermodynamicalProperties"},
        {f.m_pViscousModelCB, "Zult.ViscousModel"},
        {f.m_pChemicalEquillibriumCB, "Zult.ChemicalEquillibrium"}};
    for (const auto &combo : firstListed)
        RefreshOrder(combo.first, solver.GetInt64(QLatin1String(combo.second), FirstListed(OptionOrder(combo.first))),
                     false);
    RefreshOrder(f.m_pTransportModelCB, solver.GetTransportModel(), false);
    RefreshOrder(f.m_pNeqModelLimiterCB, solver.GetNeqLimiter(), false);
    RefreshOrder(f.m_pNeqModelSchemeCB, solver.GetNeqScheme(), false);

    const qint64 kinetics = solver.GetChemicalKinetics();
    ShowKineticsRows(kinetics, solver.GetCreateDravin());
    RefreshEnabled({f.m_pReactionsFileB, f.m_pReactionsFileT, f.m_pReactionsFileE},
                   kinetics == 1 && solver.GetMCGPreset() == 0);
}

// Rebuilds the hybrid combo, because the models on offer depend on the turbulence model in the
// record. A stored hybrid model that is not offered for it shows the first entry, with the record
// left as it was.
void CSolverDataDock::ShowHybridModels(const CSolver &solver)
{
    QComboBox *combo = m_form->m_pHybridModelCB;
    // Kept in a local, since the texts added and the position searched for below must come from
    // the same list.
    const QVector<int> order = GetHybridModelOrder(solver.GetTurbModel());
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(OfferedTexts(GetHybridModelNames(), order));
    const int position = order.indexOf(int(solver.GetHybridModel()));
    combo->setCurrentIndex(position >= 0 ? position : (order.isEmpty() ? -1 : 0));
}

// Refills the table of one schedule: 0 is the mean flow, 1 the turbulence, and any other number
// ends at the non-equilibrium table.
void CSolverDataDock::ShowCFLSchedule(qint64 schedule)
{
    Ui_CSolverDataDock &f = *m_form;
    CTableWidget *table = schedule == 0 ? f.m_pMFCFLTable : schedule == 1 ? f.m_pTurbCFLTable : f.m_pNEQCFLTable;
    // Blocks the table picked above while it is being filled. The choice of table here must
    // therefore agree with the one FillCFLTable makes for the same number.
    const QSignalBlocker blocker(table);
    FillCFLTable(schedule);
    // Comes after the fill because the widths are measured from the cells present at that moment.
    table->resizeColumnsToContents();
}

// Fills steps, files, CFL schedules, cutoffs, output and log tables and the reference values. The
// cutoff limits are written here, while ShowPhysicalModelStates decides whether the gas and vapor
// ones can be edited.
void CSolverDataDock::RefillStepsCutoffsAndReferences(const CSolver &solver)
{
    Ui_CSolverDataDock &f = *m_form;
    const qint64 timeMarching = solver.GetTimeMarching();
    RefreshSpin(f.m_pNeqSubIterE, solver.GetInt64(QStringLiteral("Zult.NeqSubIterAmount"), 1));
    RefreshSpin(f.m_pStepsE, solver.GetSteps());
    f.m_pStepsE->setEnabled(timeMarching == 1);
    RefreshSpin(f.m_pIterationsE, solver.GetIterations());
    RefreshText(f.m_pTimeStepE, RefreshNumber(solver.GetTimeStep()));
    f.m_pTimeStepE->setEnabled(timeMarching == 1);
    RefreshSpin(f.m_pSaveEveryE, solver.GetSaveEvery());
    RefreshCheck(f.m_pOverwriteSaveCB, solver.GetBool(QStringLiteral("Steps.SaveOverwrite"), true));
    RefreshSpin(f.m_pBackupAmountE, solver.GetBackupAmount());
    RefreshText(f.m_pWallDistanceSaveE, solver.GetWallDistanceSave());
    RefreshText(f.m_pWallDistanceLoadE, solver.GetWallDistanceLoad());
    RefreshText(f.m_pChimeraSaveE, solver.GetChimeraSave());
    RefreshText(f.m_pChimeraLoadE, solver.GetChimeraLoad());
    // The flag both checks the box and opens the number beside it. The number is shown even when
    // the flag is off, 6 if none is stored.
    const bool useResidualDrop = solver.GetUseNSResDrop();
    RefreshCheck(f.m_pNSResDropT, useResidualDrop);
    f.m_pNSResDropE->setEnabled(useResidualDrop);
    RefreshDoubleSpin(f.m_pNSResDropE, solver.GetDouble(QStringLiteral("Steps.NSResDrop"), 6.0));

    RefreshText(f.m_pInitialMFCFLE, RefreshNumber(solver.GetInitialMFCFL()));
    ShowCFLSchedule(CSolver::CFLSchedule_MeanFlow);
    // The turbulence and non-equilibrium schedules: "Custom" (2) opens them.
    struct SCustomSchedule
    {
        CSolver::CFLSchedule_e schedule;
        // The stored choice, which serves as the entry position in usedCombo and, when it is 2,
        // opens customRows.
        qint64 used;
        double initial;
        QComboBox *usedCombo;
        QLineEdit *initialField;
        // Includes the initial field that is also named above: there it is the target of the text,
        // here one of the rows to open or close.
        std::array<QWidget *, 4> customRows;
    };
    const SCustomSchedule customSchedules[] = {
        {CSolver::CFLSchedule_Turbulence, solver.GetTurbCFL(), solver.GetInitialTurbCFL(), f.m_pTurbCFLCB,
         f.m_pInitialTurbCFLE, {f.m_pInitialTurbCFLT, f.m_pInitialTurbCFLE, f.m_pTurbCFLTable, f.m_pAddTurbCFLB}},
        {CSolver::CFLSchedule_NonEquilibrium, solver.GetNeqCFL(), solver.GetInitialNeqCFL(), f.m_pUsedNEQCFLCB,
         f.m_pInitialNEQCFLE, {f.m_pInitialNEQCFLT, f.m_pInitialNEQCFLE, f.m_pNEQCFLTable, f.m_pAddNEQCFLB}}};
    // The initial value and the table are filled for every choice, not just the custom one, so
    // that a closed row still shows what is stored.
    for (const SCustomSchedule &custom : customSchedules) {
        RefreshIndex(custom.usedCombo, custom.used);
        for (QWidget *row : custom.customRows)
            row->setEnabled(custom.used == 2);
        RefreshText(custom.initialField, RefreshNumber(custom.initial));
        ShowCFLSchedule(custom.schedule);
    }

    // The first number is what GetCutoff is asked for, and it does not follow the order of the
    // rows: 5 stands before 3 and 4. Each number has to stay with its own pair of fields.
    const QList<std::tuple<qint64, QLineEdit *, QLineEdit *>> cutoffs = {
        {0, f.m_pPressureCutoffMin, f.m_pPressureCutoffMax},
        {1, f.m_pTemperatureCutoffMin, f.m_pTemperatureCutoffMax},
        {2, f.m_pDensityCutoffMin, f.m_pDensityCutoffMax},
        {5, f.m_pMassFractionCutoffMin, f.m_pMassFractionCutoffMax},
        {3, f.m_pGasFractionCutoffMin, f.m_pGasFractionCutoffMax},
        {4, f.m_pVaporFractionCutoffMin, f.m_pVaporFractionCutoffMax}};
    for (const auto &cutoff : cutoffs) {
        // The point carries the minimum in x and the maximum in y. Each side is tested by itself,
        // so limits of 10 and 999999 show "10" and an empty field.
        const QPointF limits = solver.GetCutoff(std::get<0>(cutoff));
        RefreshText(std::get<1>(cutoff), RefreshNumberOrEmpty(limits.x(), kRefreshNotSet));
        RefreshText(std::get<2>(cutoff), RefreshNumberOrEmpty(limits.y(), kRefreshNotSet));
    }

    RefreshOutputTable();
    RefreshLogTable();

    // The default for the reference vectors. It has the marker in x, which RefreshVector tests, so
    // a missing key gives an empty field.
    const DVector3D unset(kRefreshNotSet, kRefreshNotSet, kRefreshNotSet);
    RefreshText(f.m_pRefPointE, RefreshVector(solver.GetDVector3D(QStringLiteral("Reference.RefPoint"), unset)));
    RefreshText(f.m_pReynoldsLengthE, RefreshNumberOrEmpty(solver.GetReynoldsLength(), kRefreshNotSet));
    RefreshText(f.m_pMomentsLengthE,
                RefreshVector(solver.GetDVector3D(QStringLiteral("Reference.MomentsLength"), unset)));
    RefreshText(f.m_pDynamicPressureVelocityE,
                RefreshVector(solver.GetDVector3D(QStringLiteral("Reference.DynamicPressureVelocity"), unset)));
    RefreshText(f.m_pTurbVelocityE, RefreshNumberOrEmpty(solver.GetTurbVelocity(), kRefreshNotSet));
    RefreshText(f.m_pForceSummationPressureE, RefreshNumberOrEmpty(solver.GetForceSummationPressure(), kRefreshNotSet));
    RefreshText(f.m_pReferenceAreaE, RefreshNumberOrEmpty(solver.GetRefArea(), kRefreshNotSet));
}

// Fills the Chimera page. The flags and numbers come from the record, and a few of them also
// decide whether other rows are open or visible.
void CSolverDataDock::RefillChimera(CKelvoSimulation &simulation)
{
    Ui_CSolverDataDock &f = *m_form;
    const CSolver &solver = simulation.GetSolver();
    const bool chimeraOn = IsAdvanceButtonOn(simulation, AdvanceButton_Chimera);
    RefreshCheck(f.m_pAdvanceChimeraCB, chimeraOn);
    ShowChimeraAdvancedOptions(solver, chimeraOn);
    // Flags that are read alike, with a missing key counting as off. The box and its key are
    // linked only by standing in the same row.
    const QList<QPair<QAbstractButton *, const char *>> checks = {
        {f.m_pAllowInnerInterpolationCB, "Chimera.AllowInnerInterp"},
        {f.m_pAllowFSInterpolationCB, "Chimera.AllowFSInterp"},
        {f.m_pAllowUnhandledInterpCB, "Chimera.AllowUnhandledInterpolation"},
        {f.m_pDisableInterpCB, "Chimera.DisableInterpolation"},
        {f.m_pAllowSingleLayerCB, "Chimera.AllowSingleLayer"}};
    for (const auto &check : checks)
        RefreshCheck(check.first, solver.GetBool(QLatin1String(check.second), false));
    RefreshIndex(f.m_pInterpolationCB, solver.GetInterpolation());
    RefreshIndex(f.m_pTrilinearCB, solver.GetTrilinear());
    RefreshSpin(f.m_pMinInterpPointsE, solver.GetMinInterpPoints());

    const qint64 layers = solver.GetLayers();
    RefreshSpin(f.m_pLayersE, layers);
    // With exactly 1 layer the single layer option cannot be changed; any other count leaves it
    // open.
    f.m_pAllowSingleLayerCB->setEnabled(layers != 1);

    RefreshIndex(f.m_pSurfaceCutCB, solver.GetInt64(QStringLiteral("Chimera.SurfaceCut"), 1));
    RefreshCheck(f.m_pAutoOverlapCB, solver.GetAutoOverlap());
    RefreshIndex(f.m_pCuttingAlgorithmCB, solver.GetCuttingAlgorithm());
    RefreshSpin(f.m_pLeafSizeE, solver.GetInt64(QStringLiteral("Chimera.LeafSize"), 3));
    RefreshIndex(f.m_pAutoEnclaveCB, solver.GetInt64(QStringLiteral("Chimera.AutoEnclave"), 0));
    const qint64 priority = solver.GetMinimizationPriority();
    RefreshIndex(f.m_pMinimizationPriorityCB, priority);
    // The table of weights appears only when automatic overlap is on and the priority is 5;
    // priority 5 alone keeps it hidden.
    RefreshVisible({f.m_pSuitabilityFunctionT, f.m_pSuitabilityFunctionTable},
                   solver.GetAutoOverlap() && priority == 5);
    {
        const QSignalBlocker blocker(f.m_pSuitabilityFunctionTable);
        // The row number is part of the key, so row 2 reads "Chimera.SuitabilityValue2". Changing
        // the order of the table's rows would attach the stored weights to other rows. Without
        // stored values, row 2 shows 1 and the other rows show 0.
        for (int row = 0; row < f.m_pSuitabilityFunctionTable->rowCount(); ++row) {
            const double weight =
                solver.GetDouble(QStringLiteral("Chimera.SuitabilityValue%1").arg(row), row == 2 ? 1.0 : 0.0);
            // A cell that was never given an item returns null and is skipped. Only the text in
            // column 1 is replaced; the items themselves stay.
            if (QTableWidgetItem *item = f.m_pSuitabilityFunctionTable->item(row, 1))
                item->setText(RefreshNumber(weight));
        }
    }
    RefreshCheck(f.m_pAutoLogiCB, solver.GetAutoLogi());
    RefreshCheck(f.m_pAutoForceCB, solver.GetAutoForce());
    // An unset tolerance shows as empty and can thus be told apart from a stored 0, which is shown
    // as "0".
    RefreshText(f.m_pSurfaceDistanceTolE, RefreshNumberOrEmpty(solver.GetSurfaceDistanceTolerance(), kRefreshNotSet));
    RefreshText(f.m_pSurfaceAngleTolE, RefreshNumberOrEmpty(solver.GetSurfaceAngleTolerance(), kRefreshNotSet));
    RefreshIndex(f.m_pSurfacePriorityCB, solver.GetSurfacePriority());
}
