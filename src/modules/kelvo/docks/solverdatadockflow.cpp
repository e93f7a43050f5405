// The solver dock's Execution and Flow Condition pages: execution defaults,
// the free stream and its phases.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/solver.h"

namespace
{
// Default of the chimera tolerance, which has no number of its own to fall back on, unlike the
// detection tolerance with its 1e-08.
constexpr double kFlowDockNotSet = 999999.0;

// Six significant digits for display: 0.4 gives "0.4" and 1234567 gives "1.23457e+06". The text
// can therefore be rounder than the stored number.
QString FlowDockNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Used for a label together with its field, so that a row is greyed out or active as a whole.
void FlowDockEnable(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Solved phases whose fractions add up to more than the whole.
bool FlowDockFractionsExceed(const CSolver &solver)
{
    // A phase that is not solved counts as zero even when a fraction is still stored for it. With
    // gas at 60 and vapor at 50 the sum is 110 and the warning applies; with vapor switched off it
    // is 60 and does not.
    const double gas = solver.GetBool(QStringLiteral("Flow.SolveGas"), false) ? solver.GetGasFraction() : 0.0;
    const double vapor = solver.GetBool(QStringLiteral("Flow.SolveVapor"), false) ? solver.GetVaporFraction() : 0.0;
    // The fractions are percentages. Exactly 100 is still allowed.
    return gas + vapor > 100.0;
}

// The two groups get opposite states, so the user can edit either pressure and temperature or
// height and atmosphere, but not both pairs at once.
void FlowDockApplyPressureMode(Ui_CSolverDataDock &f, bool useAtmosphere)
{
    FlowDockEnable({f.m_pPressureT, f.m_pPressureE, f.m_pTemperatureT, f.m_pTemperatureE}, !useAtmosphere);
    FlowDockEnable({f.m_pHeightT, f.m_pHeightE, f.m_pAtmosphereT, f.m_pAtmosphereE}, useAtmosphere);
}
} // namespace

// Execution ------------------------------------------------------------------

void CSolverDataDock::on_m_pToleranceE_editingFinished()
{
    // Unreadable text ends here and leaves the stored tolerance alone.
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pToleranceE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Exec.DetectTolerance"), value, 1e-08); });
}

void CSolverDataDock::on_m_pChimeraToleranceE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pChimeraToleranceE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) {
        solver.SetDouble(QStringLiteral("Exec.ChimeraTolerance"), value, kFlowDockNotSet);
    });
}

void CSolverDataDock::on_m_pBCDetectCB_currentIndexChanged(int index)
{
    // An item outside the order list (a combo being refilled) keeps the
    // stored value.
    const qint64 value = SolverDockValues::OrderedOr(GetBCDetectOrder(), index, -1);
    // The fallback -1 marks a position without an entry, which works as long as the order list
    // holds no negative values. What gets stored is the list's entry, not the position, so the
    // list and the combo must have the same order.
    if (value < 0)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Exec.BCDetect"), value, 0); });
}

// Finds the item's text in the name list and stores its position there. The item texts must
// therefore match the names exactly.
void CSolverDataDock::on_m_pWallFunctionCB_currentIndexChanged(int index)
{
    // By name, so the stored value does not follow the combo's item order.
    const qint64 found = GetWallFunctionNames().indexOf(m_form->m_pWallFunctionCB->itemText(index));
    // Text that is not in the list, including the empty text of index -1, becomes 0, the first
    // name.
    const qint64 value = found < 0 ? 0 : found;
    // The comparison keeps a refill that selects the stored function from counting as an edit.
    EditSolverIfChanged([value](const CSolver &solver) { return solver.GetWallFunction() != value; },
                        [value](CSolver &solver) { solver.SetInt64(QStringLiteral("Exec.WallFunction"), value, 0); });
}

void CSolverDataDock::on_m_pLoadThreadsE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Exec.ThreadLimit"), value, 0); });
}

// Flow entry -----------------------------------------------------------------

void CSolverDataDock::on_m_pFlowEntryCB_currentIndexChanged(int index)
{
    // Changing the entry mode gives the three fields new meanings, so after the mode is stored
    // their titles and contents are rebuilt from the record. Modes 0 to 2 describe the free stream
    // by a magnitude and two angles, mode 3 by three velocity components.
    if (index < 0)
        return;
    // When the combo merely shows the stored mode again, nothing is edited and the method stops,
    // leaving titles and fields as they are. A true result also allows the unchecked dereference
    // of Simulation() below.
    const bool edited =
        EditSolverIfChanged([index](const CSolver &solver) { return solver.GetInt64(QStringLiteral("Flow.Entry"), 0) != index; },
                            [index](CSolver &solver) { solver.SetInt64(QStringLiteral("Flow.Entry"), index, 0); });
    if (!edited)
        return;

    const CSolver &solver = Simulation()->GetSolver();
    Ui_CSolverDataDock &f = *m_form;
    QStringList labels;
    QList<double> values;
    switch (index) {
    case 0:
        labels = QStringList{QStringLiteral("Mach"), QStringLiteral("Alpha [deg]"), QStringLiteral("Beta [deg]")};
        values = {solver.GetDouble(QStringLiteral("Flow.Mach"), 0.4), solver.GetFlowAlpha(), solver.GetFlowBeta()};
        break;
    // Both modes show the same three quantities, and FlowDockWriteEntry likewise sends their first
    // field to "Flow.Velocity".
    case 1:
    case 2:
        labels = QStringList{QStringLiteral("Velocity [m/sec]"), QStringLiteral("Alpha [deg]"), QStringLiteral("Beta [deg]")};
        values = {solver.GetDouble(QStringLiteral("Flow.Velocity"), 0.0),
                  solver.GetDouble(QStringLiteral("Flow.Alpha"), 0.0), solver.GetDouble(QStringLiteral("Flow.Beta"), 0.0)};
        break;
    case 3:
        labels = QStringList{QStringLiteral("U [m/sec]"), QStringLiteral("V [m/sec]"), QStringLiteral("W [m/sec]")};
        values = {solver.GetFlowUVW(0), solver.GetFlowUVW(1), solver.GetFlowUVW(2)};
        break;
    // An index above 3 has no titles defined; the return leaves the lists below from being read
    // while empty.
    default:
        return;
    }
    // Titles, fields, labels and values are matched by position, so each list needs three entries
    // in the order of the rows on the page.
    const QList<QLabel *> titles = {f.m_pFlowEntry1T, f.m_pFlowEntry2T, f.m_pFlowEntry3T};
    const QList<QLineEdit *> fields = {f.m_pFlowEntry1E, f.m_pFlowEntry2E, f.m_pFlowEntry3E};
    for (int row = 0; row < 3; ++row) {
        titles.at(row)->setText(labels.at(row));
        // Setting text by program does not send editingFinished, so showing the values does not
        // write them back.
        fields.at(row)->setText(FlowDockNumber(values.at(row)));
    }
}

namespace
{
// What entry field row (0-2) writes in the stored entry mode; the mode is
// the record's, never the combo's.
void FlowDockWriteEntry(CSolver &solver, int row, double value)
{
    // The same field goes to different keys depending on the mode. The first field writes
    // "Flow.Mach" with the default 0.4 in mode 0, "Flow.Velocity" with the default 0.0 in modes 1
    // and 2, and the first velocity component in mode 3.
    const qint64 mode = solver.GetInt64(QStringLiteral("Flow.Entry"), 0);
    if (mode == 3) {
        solver.SetFlowUVW(row, value);
        return;
    }
    // A stored mode outside 0 to 3 gives the fields no meaning, so the number is dropped rather
    // than written under a guessed key.
    if (mode < 0 || mode > 2)
        return;
    if (row == 0) {
        if (mode == 0)
            solver.SetDouble(QStringLiteral("Flow.Mach"), value, 0.4);
        else
            solver.SetDouble(QStringLiteral("Flow.Velocity"), value, 0.0);
        return;
    }
    // Row 0 has returned above, so what is left is row 1 for alpha and row 2 for beta; both angles
    // start from 0.
    solver.SetDouble(row == 1 ? QStringLiteral("Flow.Alpha") : QStringLiteral("Flow.Beta"), value, 0.0);
}
} // namespace

void CSolverDataDock::on_m_pFlowEntry1E_editingFinished()
{
    double value = 0.0;
    // The false lets negative numbers through, since a velocity component such as -12.5 is a valid
    // entry. Empty or unreadable text stores nothing.
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pFlowEntry1E->text(), false, &value))
        return;
    // The entry mode is looked up inside the edit, so the three fields share one rule for where
    // their number belongs.
    EditSolver([value](CSolver &solver) { FlowDockWriteEntry(solver, 0, value); });
}

void CSolverDataDock::on_m_pFlowEntry2E_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pFlowEntry2E->text(), false, &value))
        return;
    EditSolver([value](CSolver &solver) { FlowDockWriteEntry(solver, 1, value); });
}

void CSolverDataDock::on_m_pFlowEntry3E_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pFlowEntry3E->text(), false, &value))
        return;
    EditSolver([value](CSolver &solver) { FlowDockWriteEntry(solver, 2, value); });
}

// Gas constants and thermodynamic state --------------------------------------

void CSolverDataDock::on_m_pGammaE_editingFinished()
{
    // There is no refusal here: the fallback yields a number whatever the text is, with 1.4 as the
    // substitute, and that number is stored.
    const double value = SolverDockValues::FallbackToDefault(m_form->m_pGammaE->text(), 1.4);
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.Gamma"), value, 1.4); });
}

void CSolverDataDock::on_m_pRE_editingFinished()
{
    // Same rule as for gamma, so the substitute and the default of the record must remain the same
    // number.
    const double value = SolverDockValues::FallbackToDefault(m_form->m_pRE->text(), 287.22);
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.R"), value, 287.22); });
}

// Clicking the button of the mode already in force stores nothing, and the fields then need no
// update either.
void CSolverDataDock::on_m_pPressureCB_clicked(bool checked)
{
    // Each radio button stands for its own mode, whatever the click says.
    Q_UNUSED(checked)
    const bool edited = EditSolverIfChanged(
        [](const CSolver &solver) { return solver.GetBool(QStringLiteral("Flow.UseISA"), false); },
        [](CSolver &solver) { solver.SetBool(QStringLiteral("Flow.UseISA"), false, false); });
    // The fields change over after the mode has been stored, so the page does not show a mode that
    // the record lacks.
    if (edited)
        FlowDockApplyPressureMode(*m_form, false);
}

void CSolverDataDock::on_m_pISACB_clicked(bool checked)
{
    Q_UNUSED(checked)
    if (EditSolver([](CSolver &solver) { solver.SetBool(QStringLiteral("Flow.UseISA"), true, false); }))
        FlowDockApplyPressureMode(*m_form, true);
}

void CSolverDataDock::on_m_pPressureE_editingFinished()
{
    double value = 0.0;
    // The true refuses negative numbers for this absolute quantity, while zero is accepted.
    // Temperature follows the same rule.
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pPressureE->text(), true, &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.Pressure"), value, 101325.0); });
}

void CSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pTemperatureE->text(), true, &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.Temperature"), value, 288.0); });
}

void CSolverDataDock::on_m_pHeightE_editingFinished()
{
    double value = 0.0;
    // Unlike pressure and temperature, a height may be negative.
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pHeightE->text(), false, &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.Height"), value, 0.0); });
}

void CSolverDataDock::on_m_pAtmosphereE_valueChanged(int value)
{
    // The spin box also reports values set by program; comparing with the record makes those
    // harmless, so no refresh test is needed.
    EditSolverIfChanged([value](const CSolver &solver) { return solver.GetISA() != value; },
                        [value](CSolver &solver) { solver.SetInt64(QStringLiteral("Flow.ISA"), value, 0); });
}

// Phases ---------------------------------------------------------------------

void CSolverDataDock::on_m_pSolveGasCB_clicked(bool checked)
{
    // The flag is stored first because the warning is worked out from the record. Switching gas
    // off takes its fraction out of the sum and can clear the warning without any fraction being
    // changed.
    if (m_refreshing ||
        !EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Flow.SolveGas"), checked, false); }))
        return;
    FlowDockEnable({m_form->m_pGasFractionT, m_form->m_pGasFractionE}, checked);
    m_form->m_pFractionWarningT->setVisible(FlowDockFractionsExceed(Simulation()->GetSolver()));
}

void CSolverDataDock::on_m_pGasFractionE_valueChanged(double value)
{
    // Reacts to each change of the value, so the warning appears or goes away as the user steps
    // through the numbers: with 40 percent solved vapor, going from 60 to 61 makes it visible.
    if (m_refreshing ||
        !EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.GasFraction"), value, 0.0); }))
        return;
    m_form->m_pFractionWarningT->setVisible(FlowDockFractionsExceed(Simulation()->GetSolver()));
}

void CSolverDataDock::on_m_pSolveVaporCB_clicked(bool checked)
{
    if (m_refreshing ||
        !EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Flow.SolveVapor"), checked, false); }))
        return;
    // The fraction remains stored while its field is disabled; it counts again as soon as the
    // phase is switched back on.
    FlowDockEnable({m_form->m_pVaporFractionT, m_form->m_pVaporFractionE}, checked);
    m_form->m_pFractionWarningT->setVisible(FlowDockFractionsExceed(Simulation()->GetSolver()));
}

void CSolverDataDock::on_m_pVaporFractionE_valueChanged(double value)
{
    if (m_refreshing ||
        !EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Flow.VaporFraction"), value, 0.0); }))
        return;
    m_form->m_pFractionWarningT->setVisible(FlowDockFractionsExceed(Simulation()->GetSolver()));
}
