// The solver dock's Chimera page: interpolation, hole cutting, automatic
// overlap minimization and force overlap; and the exact wall distance of the
// Turbulence Model page, which is an overset setting too.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/solver.h"

#include <QTableWidgetItem>

namespace
{
// Stands for a tolerance field left empty, and is also the default handed over when either surface
// tolerance is stored. It is positive, so it passes the sign test in ChimeraDockTolerance like an
// ordinary value.
constexpr double kChimeraDockNotSet = 999999.0;
// The stored minimization priority at which the suitability weight table becomes visible.
// Priorities are stored as combo positions, so this means the sixth item; inserting an item before
// it in the form would make this number point at the wrong choice.
constexpr qint64 kChimeraDockCustomPriority = 5;

// Gives a label and its editor the same visibility in one call, so a row cannot end up half shown.
// The pointers come from the generated form and are used without a null check.
void ChimeraDockShow(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *widget : widgets)
        widget->setVisible(shown);
}

// Empty text is "not set"; unreadable text and negative numbers are refused.
bool ChimeraDockTolerance(const QString &text, double *value)
{
    // The order of the two tests matters: the number is looked at after the text has been
    // accepted. "0.5" passes, "-0.5" is read but refused, and empty text passes as the marker
    // value.
    return SolverDockValues::EmptyIsUnset(text, value) && *value >= 0.0;
}

// The optimization search and its leaf size belong to automatic overlap
// minimization and are advanced options; the same rule wherever they are
// shown or hidden.
void ChimeraDockShowOverlapSearch(Ui_CSolverDataDock &f, bool advanced, bool overlap)
{
    // Both conditions must hold: with the advanced switch on and overlap minimization off, the
    // four widgets stay hidden, and the other way round as well.
    ChimeraDockShow({f.m_pCuttingAlgorithmT, f.m_pCuttingAlgorithmCB, f.m_pLeafSizeT, f.m_pLeafSizeE},
                    advanced && overlap);
}

// Takes the priority as a number so that a handler can pass the index it has just stored. With
// overlap on, priority 5 shows the table and priority 4 hides it. The advanced switch plays no
// part here, unlike in the two neighbouring rules.
void ChimeraDockShowSuitability(Ui_CSolverDataDock &f, bool overlap, qint64 priority)
{
    ChimeraDockShow({f.m_pSuitabilityFunctionT, f.m_pSuitabilityFunctionTable},
                    overlap && priority == kChimeraDockCustomPriority);
}

// Reads both flags from the record instead of taking the clicked state, because either one keeps
// the row visible: switching force overlap off must not hide the combo while the other flag is on.
// Call it after the edit has been stored, or it works with the old flags.
void ChimeraDockShowSurfacePriority(Ui_CSolverDataDock &f, bool advanced, const CSolver &solver)
{
    ChimeraDockShow({f.m_pSurfacePriorityT, f.m_pSurfacePriorityCB},
                    advanced && (solver.GetAutoLogi() || solver.GetAutoForce()));
}
} // namespace

// Interpolation switches -----------------------------------------------------

void CSolverDataDock::on_m_pAllowInnerInterpolationCB_clicked(bool checked)
{
    // The last argument is the default of the setting. A check box sends clicked for a user's
    // action and not for setChecked, so filling the page does not reach this write.
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AllowInnerInterp"), checked, false); });
}

void CSolverDataDock::on_m_pAllowFSInterpolationCB_clicked(bool checked)
{
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AllowFSInterp"), checked, false); });
}

void CSolverDataDock::on_m_pAllowUnhandledInterpCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    EditSolver([checked](CSolver &solver) {
        solver.SetBool(QStringLiteral("Chimera.AllowUnhandledInterpolation"), checked, false);
    });
}

void CSolverDataDock::on_m_pDisableInterpCB_clicked(bool checked)
{
    if (m_refreshing)
        return;
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.DisableInterpolation"), checked, false); });
}

void CSolverDataDock::on_m_pAllowSingleLayerCB_clicked(bool checked)
{
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AllowSingleLayer"), checked, false); });
}

void CSolverDataDock::on_m_pExactWallDistance_clicked(bool checked)
{
    if (m_refreshing)
        return;
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.ExactWallDistance"), checked, false); });
}

// Combos whose item index is the stored value ---------------------------------

namespace
{
// A combo being cleared reports -1, which is no value.
std::function<void(CSolver &)> ChimeraDockIndexWrite(const QString &key, int index, qint64 defaultValue)
{
    // Everything is captured by copy, because the returned function outlives this call and the key
    // usually arrives as a temporary. Capturing by reference would leave it with dangling names.
    return [key, index, defaultValue](CSolver &solver) { solver.SetInt64(key, index, defaultValue); };
}
} // namespace

// The position itself is stored, so the item order in the form is part of the data: moving an item
// changes what existing records mean. The handlers of this group differ in key and default, and
// some also update visibility.
void CSolverDataDock::on_m_pInterpolationCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.Interpolation"), index, 0));
}

void CSolverDataDock::on_m_pTrilinearCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.Trilinear"), index, 0));
}

void CSolverDataDock::on_m_pSurfaceCutCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    // The default is position 1 here, the second item, not the first as for the interpolation
    // combos.
    EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.SurfaceCut"), index, 1));
}

void CSolverDataDock::on_m_pAutoEnclaveCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.AutoEnclave"), index, 0));
}

void CSolverDataDock::on_m_pSurfacePriorityCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.SurfacePriority"), index, 0));
}

void CSolverDataDock::on_m_pCuttingAlgorithmCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    // The lines below dereference Simulation() without a check, so they may be reached only after
    // a successful edit.
    if (!EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.CuttingAlgorithm"), index, 2)))
        return;
    const CKelvoSimulation &simulation = *Simulation();
    const bool advanced = IsAdvanceButtonOn(simulation, AdvanceButton_Chimera);
    // Visibility follows the advanced switch and the stored overlap flag; the algorithm just
    // chosen does not enter into it.
    ChimeraDockShowOverlapSearch(*m_form, advanced, simulation.GetSolver().GetAutoOverlap());
}

void CSolverDataDock::on_m_pMinimizationPriorityCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    if (!EditSolver(ChimeraDockIndexWrite(QStringLiteral("Chimera.MinimizationPriority"), index, 2)))
        return;
    // The index equals the priority stored a moment ago, so it can be passed on directly. Choosing
    // position 5 reveals the weight table if overlap minimization is on, and leaving that position
    // hides it.
    ChimeraDockShowSuitability(*m_form, Simulation()->GetSolver().GetAutoOverlap(), index);
}

// Counts -----------------------------------------------------------------------

void CSolverDataDock::on_m_pMinInterpPointsE_valueChanged(int value)
{
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Chimera.MinInterpPoints"), value, 0); });
}

// Works while the page is being filled too: the check box state is brought up to date first, and
// the comparison with the record then prevents an edit when the spin box merely received the
// stored value.
void CSolverDataDock::on_m_pLayersE_valueChanged(int value)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // This must come before the early return below. With a stored count of 1, filling the spin box
    // with 1 changes nothing in the record, yet the single layer option still has to be disabled.
    m_form->m_pAllowSingleLayerCB->setEnabled(value != 1);
    if (simulation->GetSolver().GetLayers() == value)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Chimera.Layers"), value, 0); });
}

void CSolverDataDock::on_m_pLeafSizeE_editingFinished()
{
    if (m_refreshing)
        return;
    // Read when editing ends, so the digits typed on the way to the final number are not stored
    // one by one.
    const qint64 value = m_form->m_pLeafSizeE->value();
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Chimera.LeafSize"), value, 3); });
}

// Suitability weights ------------------------------------------------------------

void CSolverDataDock::on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem *item)
{
    // The signal also arrives for cells filled by program, which the refresh flag filters out.
    // Column 1 holds the weights; a change in another column is ignored.
    if (m_refreshing || !item || item->tableWidget() != m_form->m_pSuitabilityFunctionTable || item->column() != 1)
        return;
    // The row number becomes the end of the key, so the table must keep its six rows in this
    // order: row 4 writes "Chimera.SuitabilityValue4". Rows outside 0 to 5 and text that is not a
    // non-negative number store nothing.
    const int row = item->row();
    double value = 0.0;
    if (row < 0 || row > 5 || !SolverDockValues::NumberRequired(item->text(), true, &value))
        return;
    // The third weight has the default 1.0 and the other five have 0.0, so the default has to be
    // chosen by row.
    const double defaultValue = row == 2 ? 1.0 : 0.0;
    EditSolver([row, value, defaultValue](CSolver &solver) {
        solver.SetDouble(QStringLiteral("Chimera.SuitabilityValue%1").arg(row), value, defaultValue);
    });
}

// Automatic overlap and force overlap --------------------------------------------

void CSolverDataDock::on_m_pAutoOverlapCB_clicked(bool checked)
{
    // One flag drives three visibility rules: the search options also need the advanced switch,
    // the enclave and priority rows follow the flag alone, and the weight table also needs the
    // custom priority.
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const bool advanced = IsAdvanceButtonOn(*simulation, AdvanceButton_Chimera);
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AutoOverlap"), checked, false); });
    Ui_CSolverDataDock &f = *m_form;
    ChimeraDockShowOverlapSearch(f, advanced, checked);
    ChimeraDockShow({f.m_pAutoEnclaveT, f.m_pAutoEnclaveCB, f.m_pMinimizationPriorityT, f.m_pMinimizationPriorityCB},
                    checked);
    // The click tells only the overlap state, so the priority is taken from the record. If 5 was
    // stored earlier, switching overlap on brings the weight table back at once.
    ChimeraDockShowSuitability(f, checked, simulation->GetSolver().GetMinimizationPriority());
}

void CSolverDataDock::on_m_pAutoForceCB_clicked(bool checked)
{
    // The refresh test stands first so that the edit on its right is skipped while the page is
    // being filled. Getting past this condition also means that Simulation() can be dereferenced
    // below.
    if (m_refreshing ||
        !EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AutoForce"), checked, false); }))
        return;
    const CKelvoSimulation &simulation = *Simulation();
    const bool advanced = IsAdvanceButtonOn(simulation, AdvanceButton_Chimera);
    Ui_CSolverDataDock &f = *m_form;
    // The two tolerances belong to force overlap alone, so the clicked state decides together with
    // the advanced switch.
    ChimeraDockShow({f.m_pSurfaceAngleTolT, f.m_pSurfaceAngleTolE, f.m_pSurfaceDistanceTolT, f.m_pSurfaceDistanceTolE},
                    advanced && checked);
    ChimeraDockShowSurfacePriority(f, advanced, simulation.GetSolver());
}

void CSolverDataDock::on_m_pAutoLogiCB_clicked(bool checked)
{
    if (m_refreshing ||
        !EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Chimera.AutoLogi"), checked, false); }))
        return;
    const CKelvoSimulation &simulation = *Simulation();
    // This flag governs just the surface priority row, which it shares with force overlap; the
    // tolerance rows are left as they are.
    ChimeraDockShowSurfacePriority(*m_form, IsAdvanceButtonOn(simulation, AdvanceButton_Chimera), simulation.GetSolver());
}

void CSolverDataDock::on_m_pSurfaceAngleTolE_editingFinished()
{
    // Text that cannot be read, or a negative angle, leaves the record untouched. An emptied field
    // is a valid input and writes the marker, which equals the default given below.
    double value = 0.0;
    if (m_refreshing || !ChimeraDockTolerance(m_form->m_pSurfaceAngleTolE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) {
        solver.SetDouble(QStringLiteral("Chimera.SurfaceAngleTolerance"), value, kChimeraDockNotSet);
    });
}

void CSolverDataDock::on_m_pSurfaceDistanceTolE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !ChimeraDockTolerance(m_form->m_pSurfaceDistanceTolE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) {
        solver.SetDouble(QStringLiteral("Chimera.SurfaceDistanceTolerance"), value, kChimeraDockNotSet);
    });
}
