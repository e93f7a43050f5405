// The solver dock's Steps && Iterations, Cutoff and Reference Values pages:
// run length and saving, data folders, limits of the flow variables and the
// reference values of forces and moments. The Multiple Phase Gas page and
// the gravitation reference point have no setting behind them and no slot.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/filequestion.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"

#include <QScopedValueRollback>

namespace
{
// Marker for "no value given". StoreCutoff compares parsed limits with it, so it has to equal the
// number EmptyIsUnset yields for empty text. It is also what the cutoff and reference setters
// below get as their default.
constexpr double kStepsDockNotSet = 999999.0;

// A vector counts as unset when all three components hold the marker; StepsDockVectorWrite passes
// it as the default.
const DVector3D kStepsDockUnsetPoint(kStepsDockNotSet, kStepsDockNotSet, kStepsDockNotSet);

// A cutoff limit: empty text is "not set", other text must read as a number.
bool StepsDockLimit(const QString &text, double *value)
{
    return SolverDockValues::EmptyIsUnset(text, value);
}
} // namespace

// Steps && Iterations -------------------------------------------------------------

void CSolverDataDock::on_m_pStepsE_valueChanged(int value)
{
    // QSpinBox emits valueChanged for a setValue() from code too, so without this test a refill of
    // the page would be written back as a user's edit.
    if (m_refreshing)
        return;
    // The lambda runs against the solver inside EditSolver. Its last argument, 500, is the key's
    // default, not a limit on what may be entered.
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Steps.Steps"), value, 500); });
}

void CSolverDataDock::on_m_pTimeStepE_editingFinished()
{
    double value = 0.0;
    // The flag is tested first, so nothing is parsed during a refill. Text that is refused leaves
    // the stored time step alone. Unlike the cutoff limits and reference values, the time step has
    // no "not set" marker; its default is the plain number 0.001.
    if (m_refreshing || !SolverDockValues::NumberRequired(m_form->m_pTimeStepE->text(), true, &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Steps.TimeStep"), value, 0.001); });
}

void CSolverDataDock::on_m_pIterationsE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Steps.Iterations"), value, 500); });
}

void CSolverDataDock::on_m_pSaveEveryE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Steps.SaveEvery"), value, 100); });
}

void CSolverDataDock::on_m_pOverwriteSaveCB_clicked(bool checked)
{
    // No m_refreshing test is needed here: Qt emits clicked() for a user's click, not when
    // setChecked() is called from code.
    EditSolver([checked](CSolver &solver) { solver.SetBool(QStringLiteral("Steps.SaveOverwrite"), checked, true); });
}

void CSolverDataDock::on_m_pBackupAmountE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    EditSolver([value](CSolver &solver) { solver.SetInt64(QStringLiteral("Steps.BackupAmount"), value, 1); });
}

void CSolverDataDock::on_m_pNSResDropT_clicked(bool checked)
{
    // The first lambda tests for a difference and the second does the write. The result tells
    // whether an edit took place.
    const bool edited =
        EditSolverIfChanged([checked](const CSolver &solver) { return solver.GetUseNSResDrop() != checked; },
                            [checked](CSolver &solver) { solver.SetBool(QStringLiteral("Steps.UseNSResDrop"), checked, false); });
    // The value field follows the box only after a real edit, so a call that changes nothing
    // leaves its enabled state as it was.
    if (edited)
        m_form->m_pNSResDropE->setEnabled(checked);
}

void CSolverDataDock::on_m_pNSResDropE_valueChanged(double value)
{
    if (m_refreshing)
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("Steps.NSResDrop"), value, 6.0); });
}

// Folders: stored as typed; empty text removes the key.

namespace
{
// Builds the write that the four folder slots hand to EditSolver. Key and folder are captured by
// value, so the function stays valid after the caller's temporary strings are gone.
std::function<void(CSolver &)> StepsDockFolderWrite(const QString &key, const QString &folder)
{
    return [key, folder](CSolver &solver) { solver.SetString(key, folder, QString()); };
}

// Asks for one directory; empty when cancelled or when not exactly one was
// chosen.
QString StepsDockAskFolder(const CDataPack *record)
{
    SPromptFiles request;
    request.mode = PromptFile_Directory;
    const QStringList chosen = FileQuestion::Ask(record, request);
    return chosen.size() == 1 ? chosen.first() : QString();
}
} // namespace

// editingFinished comes on Return or on leaving the field, not on each keystroke, so a half-typed
// path is not stored. The browse slot also calls this slot directly, and the m_refreshing test
// then applies in the same way.
void CSolverDataDock::on_m_pWallDistanceSaveE_editingFinished()
{
    if (!m_refreshing)
        EditSolver(StepsDockFolderWrite(QStringLiteral("Chimera.WallDistanceSave"), m_form->m_pWallDistanceSaveE->text()));
}

void CSolverDataDock::on_m_pWallDistanceLoadE_editingFinished()
{
    if (!m_refreshing)
        EditSolver(StepsDockFolderWrite(QStringLiteral("Chimera.WallDistanceLoad"), m_form->m_pWallDistanceLoadE->text()));
}

void CSolverDataDock::on_m_pChimeraSaveE_editingFinished()
{
    if (!m_refreshing)
        EditSolver(StepsDockFolderWrite(QStringLiteral("Chimera.ChimeraSave"), m_form->m_pChimeraSaveE->text()));
}

void CSolverDataDock::on_m_pChimeraLoadE_editingFinished()
{
    if (!m_refreshing)
        EditSolver(StepsDockFolderWrite(QStringLiteral("Chimera.ChimeraLoad"), m_form->m_pChimeraLoadE->text()));
}

namespace
{
// The browse button's question: the field shows the one chosen folder;
// false when the question was cancelled.
bool StepsDockChooseFolder(const CDataPack *record, QLineEdit *field)
{
    const QString folder = StepsDockAskFolder(record);
    // The field is touched only after this test, so cancelling keeps whatever path it showed
    // before.
    if (folder.isEmpty())
        return false;
    field->setText(folder);
    return true;
}
} // namespace

// A chosen folder is stored at once, as the field never finishes an edit for
// it.
void CSolverDataDock::on_m_pWallDistanceSaveB_clicked()
{
    // The order matters: StepsDockChooseFolder has to put the new path in the field first, because
    // the slot called next reads the field's text rather than taking the folder as an argument.
    if (StepsDockChooseFolder(Simulation(), m_form->m_pWallDistanceSaveE))
        on_m_pWallDistanceSaveE_editingFinished();
}

void CSolverDataDock::on_m_pWallDistanceLoadB_clicked()
{
    if (StepsDockChooseFolder(Simulation(), m_form->m_pWallDistanceLoadE))
        on_m_pWallDistanceLoadE_editingFinished();
}

void CSolverDataDock::on_m_pChimeraSaveB_clicked()
{
    if (StepsDockChooseFolder(Simulation(), m_form->m_pChimeraSaveE))
        on_m_pChimeraSaveE_editingFinished();
}

void CSolverDataDock::on_m_pChimeraLoadB_clicked()
{
    if (StepsDockChooseFolder(Simulation(), m_form->m_pChimeraLoadE))
        on_m_pChimeraLoadE_editingFinished();
}

// Cutoff ---------------------------------------------------------------------------

void CSolverDataDock::StoreCutoff(qint64 variable, const QString &minimumText, const QString &maximumText)
{
    // Both limits of a variable live in one stored point, the minimum as x and the maximum as y.
    // That is why the slots of either field pass both texts. For example, variable 1 with "200"
    // and "" stores (200, 999999) under "Cutoff.1".
    double minimum = 0.0;
    double maximum = 0.0;
    // Both texts are parsed before anything is written, so one unreadable limit drops the whole
    // edit and the stored pair stays complete.
    if (m_refreshing || !StepsDockLimit(minimumText, &minimum) || !StepsDockLimit(maximumText, &maximum))
        return;
    // The order is checked only when both limits are set. Without the marker tests an empty
    // minimum with a maximum of 10 would compare 999999 > 10 and be refused. A pair of 300 and 200
    // is refused, while equal limits pass.
    if (minimum != kStepsDockNotSet && maximum != kStepsDockNotSet && minimum > maximum)
        return;
    EditSolver([variable, minimum, maximum](CSolver &solver) {
        // With both fields empty the pair equals the default point, which means no cutoff for this
        // variable.
        solver.SetPointF(QStringLiteral("Cutoff.%1").arg(variable), QPointF(minimum, maximum),
                         QPointF(kStepsDockNotSet, kStepsDockNotSet));
    });
}

void CSolverDataDock::on_m_pPressureCutoffMin_editingFinished()
{
    // The first argument becomes part of the stored key, here "Cutoff.0". The numbers 0 to 5 used
    // by these slots must keep their meaning, or saved limits would turn up under another
    // variable.
    StoreCutoff(0, m_form->m_pPressureCutoffMin->text(), m_form->m_pPressureCutoffMax->text());
}

void CSolverDataDock::on_m_pPressureCutoffMax_editingFinished()
{
    StoreCutoff(0, m_form->m_pPressureCutoffMin->text(), m_form->m_pPressureCutoffMax->text());
}

void CSolverDataDock::on_m_pTemperatureCutoffMin_editingFinished()
{
    StoreCutoff(1, m_form->m_pTemperatureCutoffMin->text(), m_form->m_pTemperatureCutoffMax->text());
}

void CSolverDataDock::on_m_pTemperatureCutoffMax_editingFinished()
{
    StoreCutoff(1, m_form->m_pTemperatureCutoffMin->text(), m_form->m_pTemperatureCutoffMax->text());
}

void CSolverDataDock::on_m_pDensityCutoffMin_editingFinished()
{
    StoreCutoff(2, m_form->m_pDensityCutoffMin->text(), m_form->m_pDensityCutoffMax->text());
}

void CSolverDataDock::on_m_pDensityCutoffMax_editingFinished()
{
    StoreCutoff(2, m_form->m_pDensityCutoffMin->text(), m_form->m_pDensityCutoffMax->text());
}

void CSolverDataDock::on_m_pGasFractionCutoffMin_editingFinished()
{
    StoreCutoff(3, m_form->m_pGasFractionCutoffMin->text(), m_form->m_pGasFractionCutoffMax->text());
}

void CSolverDataDock::on_m_pGasFractionCutoffMax_editingFinished()
{
    StoreCutoff(3, m_form->m_pGasFractionCutoffMin->text(), m_form->m_pGasFractionCutoffMax->text());
}

void CSolverDataDock::on_m_pVaporFractionCutoffMin_editingFinished()
{
    StoreCutoff(4, m_form->m_pVaporFractionCutoffMin->text(), m_form->m_pVaporFractionCutoffMax->text());
}

void CSolverDataDock::on_m_pVaporFractionCutoffMax_editingFinished()
{
    StoreCutoff(4, m_form->m_pVaporFractionCutoffMin->text(), m_form->m_pVaporFractionCutoffMax->text());
}

void CSolverDataDock::on_m_pMassFractionCutoffMin_editingFinished()
{
    StoreCutoff(5, m_form->m_pMassFractionCutoffMin->text(), m_form->m_pMassFractionCutoffMax->text());
}

void CSolverDataDock::on_m_pMassFractionCutoffMax_editingFinished()
{
    StoreCutoff(5, m_form->m_pMassFractionCutoffMin->text(), m_form->m_pMassFractionCutoffMax->text());
}

// Reference values -------------------------------------------------------------------

namespace
{
// Makes the write for a vector setting, with key and value copied into the function. A value equal
// to the unset point is the default.
std::function<void(CSolver &)> StepsDockVectorWrite(const QString &key, const DVector3D &value)
{
    return [key, value](CSolver &solver) { solver.SetDVector3D(key, value, kStepsDockUnsetPoint); };
}

// The same for a single number. The marker that EmptyIsUnset gives for an empty field is the
// default here, so clearing a reference field returns it to "not set".
std::function<void(CSolver &)> StepsDockNumberWrite(const QString &key, double value)
{
    return [key, value](CSolver &solver) { solver.SetDouble(key, value, kStepsDockNotSet); };
}
} // namespace

void CSolverDataDock::on_m_pRefPointE_editingFinished()
{
    DVector3D point;
    // A failed read ends the slot before any edit, so the stored point survives bad input.
    if (m_refreshing || !ReadVectorField(m_form->m_pRefPointE->text(), m_form->m_pRefPointT->text(), point, true))
        return;
    // Typed and picked points go through the same setter; the difference is that this one is
    // wrapped in EditSolver, while PointPicked calls SetRefPoint directly.
    EditSolver([point](CSolver &solver) { solver.SetRefPoint(point); });
}

void CSolverDataDock::on_m_pMomentsLengthE_editingFinished()
{
    DVector3D value;
    if (m_refreshing ||
        !ReadVectorField(m_form->m_pMomentsLengthE->text(), m_form->m_pMomentsLengthT->text(), value, true))
        return;
    EditSolver(StepsDockVectorWrite(QStringLiteral("Reference.MomentsLength"), value));
}

void CSolverDataDock::on_m_pDynamicPressureVelocityE_editingFinished()
{
    DVector3D value;
    if (m_refreshing || !ReadVectorField(m_form->m_pDynamicPressureVelocityE->text(),
                                         m_form->m_pDynamicPressureVelocityT->text(), value, true))
        return;
    EditSolver(StepsDockVectorWrite(QStringLiteral("Reference.DynamicPressureVelocity"), value));
}

void CSolverDataDock::on_m_pReynoldsLengthE_editingFinished()
{
    double value = 0.0;
    // Empty text passes this test and yields the marker; only unreadable text is turned away.
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pReynoldsLengthE->text(), &value))
        return;
    EditSolver(StepsDockNumberWrite(QStringLiteral("Reference.ReynoldsLength"), value));
}

void CSolverDataDock::on_m_pTurbVelocityE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pTurbVelocityE->text(), &value))
        return;
    EditSolver(StepsDockNumberWrite(QStringLiteral("Reference.TurbVelocity"), value));
}

void CSolverDataDock::on_m_pForceSummationPressureE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pForceSummationPressureE->text(), &value))
        return;
    EditSolver(StepsDockNumberWrite(QStringLiteral("Reference.ForceSummationPressure"), value));
}

void CSolverDataDock::on_m_pReferenceAreaE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !SolverDockValues::EmptyIsUnset(m_form->m_pReferenceAreaE->text(), &value))
        return;
    EditSolver(StepsDockNumberWrite(QStringLiteral("Reference.RefArea"), value));
}

void CSolverDataDock::on_m_pRefPointB_clicked()
{
    // Announces this dock as the receiver of mouse clicks. PointPicked takes the result and ends
    // the arrangement by emitting a null receiver.
    emit SignalMouseClickReceiver(this);
}

void CSolverDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    {
        // Marks the text change as the program's own, so slots that test m_refreshing do not take
        // it for a user's edit. The previous value comes back when the block ends, even if the
        // flag was already set.
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // The field shows six significant digits, while the record below gets the point unrounded:
        // 1.23456789 is shown as 1.23457.
        m_form->m_pRefPointE->setText(QStringLiteral("%1 %2 %3")
                                          .arg(QString::number(point.x, 'g', 6), QString::number(point.y, 'g', 6),
                                               QString::number(point.z, 'g', 6)));
        // A pick is no undo step of its own.
        simulation->GetSolver().SetRefPoint(point);
    }
    // Sent after the block, when m_refreshing has its earlier value again. The null receiver ends
    // picking, so one press of the button serves one pick.
    emit SignalMouseClickReceiver(nullptr);
}
