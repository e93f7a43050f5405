// The setting handlers of the solver dock's flow, physical model, numerical
// scheme, turbulence, steps, CFL and reference-value pages: each edit writes
// one key as one undo step and applies the display rule of its widget.

#include "modules/dorva/dorvasolverdatadock.h"
#include "ui_dorvasolverdatadock.h"

#include "core/inputfiletext.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvaoffering.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvasolver.h"

#include <cmath>

namespace
{
// Stands for "not set" in keys whose field may be left empty. It is a whole number that a double
// holds exactly, so comparing with == works. A user who types 999999 gets the same result as
// clearing the field.
const double kDorvaEditUnset = 999999.0;

// A finite number in the C locale; blanks around it are allowed.
bool ReadDorvaEditNumber(const QString &text, double *value)
{
    // The target is overwritten even when the conversion fails, so a caller's preset survives only
    // if this function is not called, as the callers arrange for an empty field.
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString DorvaEditKey(const char *key)
{
    return QString::fromLatin1(key);
}
} // namespace

// ---- the edit road and the handler kinds

void CDorvaSolverDataDock::StoreSetting(const std::function<void(CDorvaSolver &)> &write)
{
    // Qt's setCurrentIndex and setValue emit the same signals as a user's choice, so filling the
    // dock also ends up here and must stop before a bracket is opened.
    if (m_refreshing)
        return;
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    simulation->BeginChange();
    // The callback runs right here, before this method returns. That is why the Store methods can
    // pass lambdas that capture their parameters by reference.
    write(simulation->GetSolver());
    simulation->EndChange(false);
}

void CDorvaSolverDataDock::StoreInt(const char *key, qint64 value, qint64 defaultValue)
{
    StoreSetting([&](CDorvaSolver &solver) { solver.SetInt64(DorvaEditKey(key), value, defaultValue); });
}

void CDorvaSolverDataDock::StoreDouble(const char *key, double value, double defaultValue)
{
    // The default passed here has to match the one used where the key is read, otherwise a record
    // without the key would mean two different values.
    StoreSetting([&](CDorvaSolver &solver) { solver.SetDouble(DorvaEditKey(key), value, defaultValue); });
}

void CDorvaSolverDataDock::StoreBool(const char *key, bool value, bool defaultValue)
{
    StoreSetting([&](CDorvaSolver &solver) { solver.SetBool(DorvaEditKey(key), value, defaultValue); });
}

// Stores the row number itself, so it suits only combos whose rows are in the order of the stored
// values. Where rows and values differ, StoreCode translates through a code list.
void CDorvaSolverDataDock::StoreIndex(int index, const char *key, qint64 defaultValue)
{
    // A combo being cleared reports -1: nothing to store.
    if (index >= 0)
        StoreInt(key, index, defaultValue);
}

void CDorvaSolverDataDock::StoreCode(int index, const QVector<int> &codes, const char *key, qint64 defaultValue)
{
    bool found = false;
    // The found flag decides whether to store, not the returned code, because a code such as -1
    // can be a genuine entry of a list.
    const qint64 code = DorvaOfferedValue(codes, index, &found);
    if (found)
        StoreInt(key, code, defaultValue);
}

void CDorvaSolverDataDock::StoreNumber(const QLineEdit *edit, const char *key, double defaultValue)
{
    // Empty or unreadable text leaves the record as it was, and the field is not reset here. For
    // the Mach field, "0.8" stores 0.8, while "abc" stores nothing.
    double value = 0.0;
    if (!edit->text().isEmpty() && ReadDorvaEditNumber(edit->text(), &value))
        StoreDouble(key, value, defaultValue);
}

void CDorvaSolverDataDock::StoreNonNegativeNumber(const QLineEdit *edit, const char *key, double defaultValue)
{
    double value = 0.0;
    // The sign is tested last, once the text is known to be a finite number. For the time step,
    // "0" is stored and "-0.1" is dropped.
    if (!edit->text().isEmpty() && ReadDorvaEditNumber(edit->text(), &value) && value >= 0.0)
        StoreDouble(key, value, defaultValue);
}

void CDorvaSolverDataDock::StoreNumberOrUnset(const QLineEdit *edit, const char *key)
{
    // For an empty field the || skips the read, so this preset is what gets stored and the key
    // returns to "not set". Text that is no number stores nothing.
    double value = kDorvaEditUnset;
    if (edit->text().isEmpty() || ReadDorvaEditNumber(edit->text(), &value))
        StoreDouble(key, value, kDorvaEditUnset);
}

void CDorvaSolverDataDock::StoreExternalAcceleration(const QLineEdit *edit, const char *key)
{
    // An empty field means "not set", stored as such since the key's default
    // is -1; a text that is no number stores nothing, as everywhere else.
    double value = kDorvaEditUnset;
    // An empty field skips the read and keeps the 999999 preset, which the comparison further down
    // relies on.
    if (!edit->text().isEmpty() && !ReadDorvaEditNumber(edit->text(), &value))
        return;
    // This path goes around StoreSetting and so does not test the refreshing flag. Its callers are
    // editingFinished handlers, and QLineEdit does not emit that signal from setText.
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The field shows "Default" for both; leaving it empty changes nothing.
    const double stored = simulation->GetSolver().GetDouble(DorvaEditKey(key), -1.0);
    if (value == kDorvaEditUnset && (stored == -1.0 || stored == kDorvaEditUnset))
        return;
    // Example: with 9.81 stored and the field emptied, 999999 is written in one bracket. Leaving
    // the empty field again then finds 999999 stored and returns above without a further undo
    // step.
    simulation->BeginChange();
    simulation->GetSolver().SetDouble(DorvaEditKey(key), value, -1.0);
    simulation->EndChange(false);
}

void CDorvaSolverDataDock::StoreVector(const QLineEdit *edit, const QLabel *label, const char *key)
{
    DVector3D value;
    // The label's text goes along with the field's text. When the read fails, the record keeps its
    // previous vector.
    if (!ReadVectorField(edit->text(), label->text(), value, true))
        return;
    const DVector3D unset(kDorvaEditUnset, kDorvaEditUnset, kDorvaEditUnset);
    StoreSetting([&](CDorvaSolver &solver) { solver.SetDVector3D(DorvaEditKey(key), value, unset); });
}

void CDorvaSolverDataDock::StorePath(const QLineEdit *edit, const char *key)
{
    // The text becomes an option line of the input file.
    const QString text = edit->text();
    // A refused path leaves the previous one in the record, while the field goes on showing what
    // was typed.
    if (!IsInputFileLineText(text))
        return;
    StoreSetting([&](CDorvaSolver &solver) { solver.SetString(DorvaEditKey(key), text, QString()); });
}

// ---- flow condition

void CDorvaSolverDataDock::on_m_pFlowEntryCB_currentIndexChanged(int index)
{
    // The display rule also runs while the dock is being filled, since the widgets must match the
    // shown record; only the store is held back by the refreshing flag. A cleared combo passes -1
    // to the rule too.
    ApplyFlowEntryRule(index);
    StoreIndex(index, "Flow.Entry", 0);
}

void CDorvaSolverDataDock::on_m_pMachE_editingFinished() { StoreNumber(m_form->m_pMachE, "Flow.Mach", 0.4); }
void CDorvaSolverDataDock::on_m_pVelocityE_editingFinished()
{
    StoreNumber(m_form->m_pVelocityE, "Flow.Velocity", 0.0);
}
void CDorvaSolverDataDock::on_m_pAlphaE_editingFinished() { StoreNumber(m_form->m_pAlphaE, "Flow.Alpha", 0.0); }
void CDorvaSolverDataDock::on_m_pBetaE_editingFinished() { StoreNumber(m_form->m_pBetaE, "Flow.Beta", 0.0); }
void CDorvaSolverDataDock::on_m_pUE_editingFinished() { StoreNumber(m_form->m_pUE, "Flow.U", 0.0); }
void CDorvaSolverDataDock::on_m_pVE_editingFinished() { StoreNumber(m_form->m_pVE, "Flow.V", 0.0); }
void CDorvaSolverDataDock::on_m_pWE_editingFinished() { StoreNumber(m_form->m_pWE, "Flow.W", 0.0); }
void CDorvaSolverDataDock::on_m_pPressureE_editingFinished()
{
    StoreNumber(m_form->m_pPressureE, "Flow.Pressure", 101325.0);
}
void CDorvaSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    StoreNumber(m_form->m_pTemperatureE, "Flow.Temperature", 288.0);
}
void CDorvaSolverDataDock::on_m_pHeightE_editingFinished() { StoreNumber(m_form->m_pHeightE, "Flow.Height", 0.0); }

void CDorvaSolverDataDock::on_m_pAtmosphereE_valueChanged(int value)
{
    // Every value the spin box reports is stored in its own bracket, so stepping from 0 to 3 one
    // click at a time makes three writes.
    StoreInt("Flow.ISA", value, 0);
}

void CDorvaSolverDataDock::on_m_pISACB_clicked(bool checked)
{
    // This and the pressure button each store a fixed side of Flow.UseISA, whatever the checked
    // state. Clicking the side that is already chosen therefore cannot flip the flag.
    Q_UNUSED(checked)
    ApplyPressureRule(true);
    StoreBool("Flow.UseISA", true, false);
}

void CDorvaSolverDataDock::on_m_pPressureCB_clicked(bool checked)
{
    Q_UNUSED(checked)
    ApplyPressureRule(false);
    StoreBool("Flow.UseISA", false, false);
}

// ---- physical model

void CDorvaSolverDataDock::on_m_pEOSCB_currentIndexChanged(int index)
{
    // Tested before anything else, unlike in the handlers that apply their rule first, because the
    // rule here refills combos and so causes stores of its own.
    if (m_refreshing || index < 0 || !FindSimulation())
        return;
    bool found = false;
    const qint64 code = DorvaOfferedValue(MakeCodeList3(), index, &found);
    if (!found)
        return;
    // Stored before the refill, so the convection entries that follow are written to a record that
    // already holds the new equation of state.
    StoreInt("Physical.EOS", code, 0);
    // Refilling the convection combos stores their first entries, each as a
    // step of its own.
    ApplyEOSRule(code);
}

void CDorvaSolverDataDock::on_m_pFlowRegimeCB_currentIndexChanged(int index)
{
    // Resetting the wall-distance combo stores its first entry first.
    ApplyFlowRegimeRule(index);
    StoreIndex(index, "Physical.FlowRegime", 2);
}

void CDorvaSolverDataDock::on_m_pLowMachCB_currentIndexChanged(int index)
{
    // Without this test a cleared combo would store false, because -1 == 1 is false.
    if (index < 0)
        return;
    StoreBool("Physical.IsLowMach", index == 1, false);
}

void CDorvaSolverDataDock::on_m_pExternalAccelerationXE_editingFinished()
{
    StoreExternalAcceleration(m_form->m_pExternalAccelerationXE, "Physical.ExternalAccelerationX");
}
void CDorvaSolverDataDock::on_m_pExternalAccelerationYE_editingFinished()
{
    StoreExternalAcceleration(m_form->m_pExternalAccelerationYE, "Physical.ExternalAccelerationY");
}
void CDorvaSolverDataDock::on_m_pExternalAccelerationZE_editingFinished()
{
    StoreExternalAcceleration(m_form->m_pExternalAccelerationZE, "Physical.ExternalAccelerationZ");
}

// ---- numerical scheme

void CDorvaSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int index)
{
    // The refreshing flag is tested by hand because this handler opens its own bracket instead of
    // going through StoreSetting.
    if (m_refreshing || index < 0)
        return;
    CDorvaSimulation *simulation = FindSimulation();
    bool found = false;
    const qint64 code = DorvaOfferedValue(MakeCodeList3(), index, &found);
    if (!simulation || !found)
        return;
    // One step: the explicit multi-stage combo's own handler writes inside it.
    simulation->BeginChange();
    ApplyTimeMarchingRule(code);
    m_form->m_pExplicitMultiStageCB->setCurrentIndex(-1);
    // Written directly as well, because a combo that already stands at -1 emits no signal and its
    // handler would not run.
    simulation->GetSolver().SetExplicitMultiStage(-1);
    if (code == 2) {
        m_form->m_pExplicitMultiStageCB->setCurrentIndex(1);
        // Comes after the combo's own handler, which has looked up position 2 of the code list for
        // row 1, so the value left in the record is 1 in either case. If the combo did not move,
        // this is the only write.
        simulation->GetSolver().SetExplicitMultiStage(1);
    }
    simulation->GetSolver().SetInt64(QStringLiteral("Numerical.TimeMarching"), code, 0);
    simulation->EndChange(false);
}

void CDorvaSolverDataDock::on_m_pMethodCB_currentIndexChanged(int index)
{
    // This rule takes the row, while the store below takes the code for that row. The rules for
    // time marching and equation of state are given the code instead.
    ApplyMethodRule(index);
    StoreCode(index, MakeCodeList3(), "Numerical.Method", 0);
}

void CDorvaSolverDataDock::on_m_pImplicitMultiStageCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList4(), "Numerical.ImplicitMultiStage", 0);
}

void CDorvaSolverDataDock::on_m_pExplicitMultiStageCB_currentIndexChanged(int index)
{
    // The combo offers the codes after -1, which stands for none.
    bool found = false;
    // Row 0 maps to position 1 of the list, row 1 to position 2. A cleared combo stays at -1,
    // because adding one would give position 0 and pick the "none" code as if it had been chosen.
    const qint64 code = DorvaOfferedValue(GetDorvaExplicitMultiStageCodes(), index < 0 ? -1 : index + 1, &found);
    if (!found)
        return;
    StoreSetting([code](CDorvaSolver &solver) { solver.SetExplicitMultiStage(code); });
}

void CDorvaSolverDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList2(), "Numerical.SpatialOrder", 1);
}

void CDorvaSolverDataDock::on_m_pLimiterCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList4(), "Numerical.Limiter", 0);
}

void CDorvaSolverDataDock::on_m_pLimiterParameterE_editingFinished()
{
    const QString text = m_form->m_pLimiterParameterE->text();
    // The whole-number counterpart of the unset value: an empty field stores 999999, which is also
    // the default.
    qint64 value = 999999;
    if (!text.isEmpty()) {
        bool ok = false;
        // Only whole numbers pass. "5" is stored as 5, while "2.5" fails the conversion and leaves
        // the record alone.
        value = text.toInt(&ok, 10);
        if (!ok)
            return;
    }
    StoreInt("Numerical.LimiterParameter", value, 999999);
}

void CDorvaSolverDataDock::on_m_pConvectionFluxCB_currentIndexChanged(int index)
{
    // The row number is stored as it is, and the rows depend on the equation of state. The same
    // number can thus mean different entries, which is why changing that setting has to refill
    // this combo and the Jacobian one.
    StoreIndex(index, "Numerical.ConvectionFlux", 0);
}

void CDorvaSolverDataDock::on_m_pConvectionJacobianCB_currentIndexChanged(int index)
{
    StoreIndex(index, "Numerical.ConvectionJacobian", 0);
}

void CDorvaSolverDataDock::on_m_pCellGradientEstimationCB_currentIndexChanged(int index)
{
    StoreCode(index, GetDorvaCellGradientEstimationCodes(), "Numerical.CellGradientEstimation", 0);
}

void CDorvaSolverDataDock::on_m_pFaceGradientEstimationCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList3(), "Numerical.FaceGradientEstimation", 0);
}

void CDorvaSolverDataDock::on_m_pUnderRelaxationE_valueChanged(double value)
{
    StoreDouble("Numerical.Relaxation", value, 0.6);
}

void CDorvaSolverDataDock::on_m_pSweepsE_valueChanged(int value)
{
    StoreInt("Numerical.Sweeps", value, 10);
}

void CDorvaSolverDataDock::on_m_pWallDistanceEstimationCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList3(), "Numerical.WallDistanceEstimation", 0);
}

// ---- turbulence model

void CDorvaSolverDataDock::on_m_pTurbModelCB_currentIndexChanged(int index)
{
    StoreCode(index, MakeCodeList3(), "Turb.Model", 0);
}

void CDorvaSolverDataDock::on_m_pWallFuncCB_currentIndexChanged(int index)
{
    StoreCode(index, GetDorvaWallFunctionCodes(), "Turb.WallFunction", 0);
}

void CDorvaSolverDataDock::on_m_pTurbOrderCB_currentIndexChanged(int index)
{
    // The default 2 is offered by no entry, so every choice is stored.
    StoreCode(index, MakeCodeList2(), "Turb.Order", 2);
}

void CDorvaSolverDataDock::on_m_pTurbViscosityE_editingFinished()
{
    // Emptying the field is a valid edit here and returns the ratio to "not set".
    StoreNumberOrUnset(m_form->m_pTurbViscosityE, "Turb.ViscosityRatio");
}

void CDorvaSolverDataDock::on_m_pTurbIntensityE_valueChanged(int value)
{
    StoreInt("Turb.Intensity", value, 1);
}

// ---- steps and iterations

void CDorvaSolverDataDock::on_m_pStepsE_valueChanged(int value)
{
    // With keyboard tracking on, which is Qt's default, a spin box reports intermediate values
    // while the user types, and each one is stored separately.
    StoreInt("Steps.StepCount", value, 1000);
}

void CDorvaSolverDataDock::on_m_pTimeStepE_editingFinished()
{
    StoreNonNegativeNumber(m_form->m_pTimeStepE, "Steps.TimeStep", 0.1);
}

void CDorvaSolverDataDock::on_m_pIterationE_valueChanged(int value)
{
    StoreInt("Steps.IterationCount", value, 5000);
}

void CDorvaSolverDataDock::on_m_pSaveEveryE_valueChanged(int value)
{
    StoreInt("Steps.SaveCheckPointEvery", value, 200);
}

void CDorvaSolverDataDock::on_m_pSaveDirectoryE_editingFinished()
{
    StorePath(m_form->m_pSaveDirectoryE, "Steps.SaveDirectory");
}

void CDorvaSolverDataDock::on_m_pNSResDropT_clicked(bool checked)
{
    // Only the user clicks, so no refreshing test. The input file writes the
    // stop criterion exactly while a drop is set: the box sets or clears it.
    if (!FindSimulation())
        return;
    // Example: ticking the box with 4 in the field stores true and 4, and clearing it stores false
    // and 999999. Both keys change inside one bracket, so a single undo restores the pair.
    const double drop = checked ? m_form->m_pNSResDropE->value() : kDorvaEditUnset;
    StoreSetting([checked, drop](CDorvaSolver &solver) {
        solver.SetBool(DorvaEditKey("Steps.UseResConverge"), checked, true);
        // The defaults differ from the value stored, so both stay explicit.
        solver.SetDouble(DorvaEditKey("Steps.ResConverge"), drop, checked ? kDorvaEditUnset : 6.0);
    });
    m_form->m_pNSResDropE->setEnabled(checked);
}

void CDorvaSolverDataDock::on_m_pNSResDropE_valueChanged(double value)
{
    // A disabled field's value goes nowhere: the file writes no drop.
    if (!m_form->m_pNSResDropT->isChecked())
        return;
    // Uses the same default as the ticked branch of the check box handler, so the key is written
    // alike from both places.
    StoreDouble("Steps.ResConverge", value, kDorvaEditUnset);
}

bool CDorvaSolverDataDock::StoreChangedFlag(bool checked, const char *key, bool defaultValue)
{
    CDorvaSimulation *simulation = FindSimulation();
    // Compares with the effective value, default included. If the key is absent, its default is
    // false and the box is unticked, no bracket is opened and no empty undo step appears. True is
    // returned only after a write.
    if (!simulation || simulation->GetSolver().GetBool(DorvaEditKey(key), defaultValue) == checked)
        return false;
    simulation->BeginChange();
    simulation->GetSolver().SetBool(DorvaEditKey(key), checked, defaultValue);
    simulation->EndChange(false);
    return true;
}

// ---- CFL

void CDorvaSolverDataDock::on_m_pCFLPresetCB_currentIndexChanged(int index)
{
    // Runs during filling too, so the fields match the shown preset. Everything after the
    // refreshing test is for a user's choice only.
    ApplyCFLPresetRule(index);
    if (m_refreshing)
        return;
    // Fetched before the store and read after it, so this relies on the change bracket leaving the
    // solver object in place.
    const CDorvaSolver *solver = FindSolver();
    if (!solver || index < 0)
        return;
    // Has to come before the getters below, so that the values they return can follow the new
    // preset.
    StoreIndex(index, "CFL.Preset", 1);
    // Showing a changed growth method or step count stores it under its
    // custom key through the widget's own handler; the four CFL numbers are
    // set without a signal and keep their custom values.
    Ui_CDorvaSolverDataDock &f = *m_form;
    // Six significant digits: 12.3456789 is shown as 12.3457. The editingFinished handlers read
    // the shown text, so an edit starts from the rounded number.
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    f.m_pInitialMFCFLE->setText(number(solver->GetMFInitialCFL()));
    f.m_pFinalMFCFLE->setText(number(solver->GetMFFinalCFL()));
    f.m_pInitialTurbCFLE->setText(number(solver->GetTurbInitialCFL()));
    f.m_pFinalTurbCFLE->setText(number(solver->GetTurbFinalCFL()));
    f.m_pMFCFLGrowthMethodCB->setCurrentIndex(int(solver->GetMFGrowthMethod()));
    f.m_pTurbCFLGrowthMethodCB->setCurrentIndex(int(solver->GetTurbGrowthMethod()));
    // setValue emits only on a real change. Going from 50 to 50 stores nothing, while going from
    // 50 to 100 runs the box's handler and adds an undo step of its own.
    f.m_pMFCFLGrowthStepsE->setValue(int(solver->GetMFGrowthSteps()));
    f.m_pTurbCFLGrowthStepsE->setValue(int(solver->GetTurbGrowthSteps()));
}

void CDorvaSolverDataDock::on_m_pInitialMFCFLE_editingFinished()
{
    StoreNumber(m_form->m_pInitialMFCFLE, "CFL.MFInitialCFL", 1.0);
}
void CDorvaSolverDataDock::on_m_pFinalMFCFLE_editingFinished()
{
    StoreNumber(m_form->m_pFinalMFCFLE, "CFL.MFFinalCFL", 50.0);
}
void CDorvaSolverDataDock::on_m_pInitialTurbCFLE_editingFinished()
{
    StoreNumber(m_form->m_pInitialTurbCFLE, "CFL.TurbInitialCFL", 1.0);
}
void CDorvaSolverDataDock::on_m_pFinalTurbCFLE_editingFinished()
{
    StoreNumber(m_form->m_pFinalTurbCFLE, "CFL.TurbFinalCFL", 50.0);
}

void CDorvaSolverDataDock::on_m_pMFCFLGrowthMethodCB_currentIndexChanged(int index)
{
    StoreIndex(index, "CFL.MFGrowthMethod", 1);
}

void CDorvaSolverDataDock::on_m_pTurbCFLGrowthMethodCB_currentIndexChanged(int index)
{
    StoreIndex(index, "CFL.TurbGrowthMethod", 1);
}

void CDorvaSolverDataDock::on_m_pMFCFLGrowthStepsE_valueChanged(int value)
{
    StoreInt("CFL.MFGrowthSteps", value, 50);
}

void CDorvaSolverDataDock::on_m_pTurbCFLGrowthStepsE_valueChanged(int value)
{
    StoreInt("CFL.TurbGrowthSteps", value, 50);
}

void CDorvaSolverDataDock::on_m_pTimeStepReductionE_valueChanged(int value)
{
    StoreInt("CFL.TimeStepReduction", value, 4);
}

// ---- reference values

void CDorvaSolverDataDock::on_m_pRefLengthE_editingFinished()
{
    // The reference numbers have no built-in value: an empty field stores the unset mark instead
    // of zero.
    StoreNumberOrUnset(m_form->m_pRefLengthE, "Ref.Length");
}
void CDorvaSolverDataDock::on_m_pRefAreaE_editingFinished() { StoreNumberOrUnset(m_form->m_pRefAreaE, "Ref.Area"); }
void CDorvaSolverDataDock::on_m_pRefVelocityE_editingFinished()
{
    StoreNumberOrUnset(m_form->m_pRefVelocityE, "Ref.Velocity");
}
void CDorvaSolverDataDock::on_m_pRefMomentsLengthE_editingFinished()
{
    StoreVector(m_form->m_pRefMomentsLengthE, m_form->m_pRefMomentsLengthT, "Ref.MomentLength");
}
void CDorvaSolverDataDock::on_m_pRefMomentsPointE_editingFinished()
{
    StoreVector(m_form->m_pRefMomentsPointE, m_form->m_pRefMomentsPointT, "Ref.MomentPoint");
}
