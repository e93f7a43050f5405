// The scalar settings of the solver dock: initial condition, physical model,
// numerical scheme, heat transfer, steps and reference values.

#include "modules/fenro/fenrosolverdatadock.h"
#include "ui_fenrosolverdatadock.h"

#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrooptiontables.h"
#include "modules/fenro/model/fenrosolverkeys.h"
#include "modules/solverfiles/model/solverkeys.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace
{
// A finite number; the text's blanks around it are allowed.
bool ReadFenroDockDouble(const QString &text, double *value)
{
    // The parse follows the C locale: "1.5" is read, "1,5" is refused. A failed parse still
    // overwrites *value with 0, so callers must test the result before using it.
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// A default that does not read as a number comes out as 0 with no warning, so the key must match
// its table entry exactly.
double FenroDockDefaultDouble(const char *key)
{
    return GetFenroSolverDefault(QString::fromLatin1(key)).toDouble();
}

qint64 FenroDockDefaultInt(const char *key)
{
    return GetFenroSolverDefault(QString::fromLatin1(key)).toLongLong();
}

// "Steps.ResConverge" reads as 6 when absent but is written against the not
// set value, so a stored 6 stays in the record.
constexpr double kFenroDockResConvergeStoreDefault = SolverKeys::kNotSetDouble;
constexpr double kFenroDockResConvergeReadDefault = 6.0;
} // namespace

// Shared write path of the slots below. The change runs before this returns, so a lambda may
// capture the caller's locals by reference.
template <typename Change>
void CFenroSolverDataDock::StoreChange(Change change)
{
    // Filling widgets from the record can fire the same signals as the user does; while this flag
    // is set, those signals must not write back.
    if (m_refreshing)
        return;
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // Both early returns stand before BeginChange, so a change once begun reaches its EndChange. A
    // new return has to stay above this line.
    simulation->BeginChange();
    change(simulation->GetSolver());
    simulation->EndChange(false);
}

// The row in m_textSettings whose pointer equals the edit gives the key and the kind of parse. An
// edit without a row is ignored, so a new text field needs a row as well as a slot.
void CFenroSolverDataDock::StoreText(QLineEdit *edit)
{
    if (m_refreshing)
        return;
    const auto found = std::find_if(m_textSettings.cbegin(), m_textSettings.cend(),
                                    [edit](const STextSetting &setting) { return setting.edit == edit; });
    if (found == m_textSettings.cend())
        return;
    const QString key = QString::fromLatin1(found->key);
    const QString text = edit->text().trimmed();
    switch (found->kind) {
    case TextKind_OptionalDouble: {
        // Empty text skips the parse and keeps the not set value, which clears the setting instead
        // of storing 0.
        double value = SolverKeys::kNotSetDouble;
        // Half-typed numbers end here and the last good value stays. Typing "1e-5" stores 1, skips
        // "1e" and "1e-", then stores 0.00001.
        if (!text.isEmpty() && !ReadFenroDockDouble(text, &value))
            return;
        StoreChange([&](CFenroSolver &solver) { solver.SetDouble(key, value, SolverKeys::kNotSetDouble); });
        break;
    }
    case TextKind_OptionalInt: {
        qint64 value = SolverKeys::kNotSetInt;
        if (!text.isEmpty()) {
            bool ok = false;
            // Base 10 is fixed: "010" gives 10, while "0x10" and "1.5" are refused and leave the
            // record as it was.
            value = text.toLongLong(&ok, 10);
            if (!ok)
                return;
        }
        StoreChange([&](CFenroSolver &solver) { solver.SetInt64(key, value, SolverKeys::kNotSetInt); });
        break;
    }
    case TextKind_String:
        // The field's raw text goes in, not the trimmed copy, so blanks around a string are kept.
        StoreChange([&](CFenroSolver &solver) { solver.SetString(key, edit->text(), QString()); });
        break;
    }
}

// Unlike the optional kind in StoreText, empty text fails the parse here, so the stored value
// stays and the setting cannot be cleared.
void CFenroSolverDataDock::StoreRequiredDouble(QLineEdit *edit, const char *key)
{
    double value = 0.0;
    if (!ReadFenroDockDouble(edit->text(), &value))
        return;
    StoreChange([&](CFenroSolver &solver) {
        solver.SetDouble(QString::fromLatin1(key), value, FenroDockDefaultDouble(key));
    });
}

// The value goes in as a whole or not at all: when ReadVectorField returns false, no component is
// stored.
void CFenroSolverDataDock::StoreVector(const QLineEdit *edit, const QLabel *label, const char *key)
{
    DVector3D value;
    if (!ReadVectorField(edit->text(), label->text(), value, true))
        return;
    // The default is not set in all three components, so a vector of zeros differs from it and
    // counts as a real entry.
    const DVector3D notSet(SolverKeys::kNotSetDouble, SolverKeys::kNotSetDouble, SolverKeys::kNotSetDouble);
    StoreChange([&](CFenroSolver &solver) { solver.SetDVector3D(QString::fromLatin1(key), value, notSet); });
}

// editingFinished comes on Enter or loss of focus, so a half-typed number is not tried at each
// key.
void CFenroSolverDataDock::on_m_pPressureE_editingFinished()
{
    StoreRequiredDouble(m_form->m_pPressureE, "Flow.Pressure");
}

void CFenroSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    StoreRequiredDouble(m_form->m_pTemperatureE, "Flow.Temperature");
}

// The bare index is passed on, even during a refresh, and it is -1 when the box has no current
// entry.
void CFenroSolverDataDock::on_m_pSimulationTypeCB_currentIndexChanged(int position)
{
    ApplySimulationType(position);
}

void CFenroSolverDataDock::on_m_pEOSCB_currentIndexChanged(int position)
{
    // The record holds the code, not the position, so the box's entries must stand in the same
    // order as this list. An empty box gives -1, which the range test stops.
    const QVector<int> codes = GetFenroEosValues();
    if (position < 0 || position >= codes.size())
        return;
    StoreChange([&](CFenroSolver &solver) {
        solver.SetInt64(QStringLiteral("Physical.EOS"), codes.at(position), FenroDockDefaultInt("Physical.EOS"));
    });
}

// The visibility follows the click even when no simulation is found; only the store depends on
// one.
void CFenroSolverDataDock::on_m_pSurfaceRecessionB_clicked(bool checked)
{
    changeVisibilityOfAblation_grid_movementSystemTo(checked);
    StoreChange([&](CFenroSolver &solver) {
        solver.SetBool(QStringLiteral("Physical.SurfaceRecession"), checked, true);
    });
}

void CFenroSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int position)
{
    // StoreChange makes these two tests as well, but the solver is read and widgets are switched
    // before it is called.
    if (m_refreshing)
        return;
    CFenroSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The simulation type selects the list of codes, so one position can mean different codes. The
    // list used to fill the box must be chosen by the same test.
    const bool ablation = simulation->GetSolver().ReadInt("Physical.SimulationType") == 1;
    const QVector<int> codes = GetFenroTimeMarchingValues(ablation);
    if (position < 0 || position >= codes.size())
        return;
    const int code = codes.at(position);
    EnableUnsteadyWidgets(code);
    // The code goes through a setter of its own, not through SetInt64 with a key as the other
    // choices do.
    StoreChange([code](CFenroSolver &solver) { solver.SetTimeMarching(code); });
}

// Here the position itself is stored and the name list only gives the upper bound. Reordering the
// names would change what existing records mean.
void CFenroSolverDataDock::on_m_pMethodCB_currentIndexChanged(int position)
{
    if (position < 0 || position >= GetFenroMethodNames().size())
        return;
    StoreChange([&](CFenroSolver &solver) {
        solver.SetInt64(QStringLiteral("Numerical.Method"), position, FenroDockDefaultInt("Numerical.Method"));
    });
}

// textEdited fires at each key the user types but not on setText, so filling the field from code
// does not come through here.
void CFenroSolverDataDock::on_m_pUnderRelaxationE_textEdited(const QString &)
{
    StoreText(m_form->m_pUnderRelaxationE);
}

void CFenroSolverDataDock::on_m_pAblation_energy_eqRtolE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_energy_eqRtolE);
}

void CFenroSolverDataDock::on_m_pAblation_energy_eqKspTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_energy_eqKspTypeE);
}

void CFenroSolverDataDock::on_m_pAblation_energy_eqIterE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_energy_eqIterE);
}

// The new text in the signal is left unused, since StoreText reads the widget itself and needs its
// pointer to find the row.
void CFenroSolverDataDock::on_m_pAblation_energy_eqPcTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_energy_eqPcTypeE);
}

void CFenroSolverDataDock::on_m_pablation_decompositionRtolE_textEdited(const QString &)
{
    StoreText(m_form->m_pablation_decompositionRtolE);
}

void CFenroSolverDataDock::on_m_pablation_decompositionKspTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pablation_decompositionKspTypeE);
}

void CFenroSolverDataDock::on_m_pablation_decompositionMaxE_textEdited(const QString &)
{
    StoreText(m_form->m_pablation_decompositionMaxE);
}

void CFenroSolverDataDock::on_m_pablation_decompositionPcTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pablation_decompositionPcTypeE);
}

void CFenroSolverDataDock::on_m_pAblation_gas_typeIRtolE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_gas_typeIRtolE);
}

void CFenroSolverDataDock::on_m_pAblation_gas_typeIKspTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_gas_typeIKspTypeE);
}

void CFenroSolverDataDock::on_m_pAblation_gas_typeIMaxIterE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_gas_typeIMaxIterE);
}

void CFenroSolverDataDock::on_m_pAblation_gas_typeIPcTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_gas_typeIPcTypeE);
}

void CFenroSolverDataDock::on_m_pAblation_grid_movementRtolE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_grid_movementRtolE);
}

void CFenroSolverDataDock::on_m_pAblation_grid_movementKspTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_grid_movementKspTypeE);
}

void CFenroSolverDataDock::on_m_pAblation_grid_movementMaxIterE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_grid_movementMaxIterE);
}

void CFenroSolverDataDock::on_m_pAblation_grid_movementPcTypeE_textEdited(const QString &)
{
    StoreText(m_form->m_pAblation_grid_movementPcTypeE);
}

void CFenroSolverDataDock::on_m_pKappaE_textEdited(const QString &)
{
    StoreText(m_form->m_pKappaE);
}

void CFenroSolverDataDock::on_m_pRcpE_textEdited(const QString &)
{
    StoreText(m_form->m_pRcpE);
}

void CFenroSolverDataDock::on_m_pVolSourceE_textEdited(const QString &)
{
    StoreText(m_form->m_pVolSourceE);
}

// valueChanged fires on setValue too, so filling the spin box relies on the refresh test in
// StoreChange.
void CFenroSolverDataDock::on_m_pStepsE_valueChanged(int value)
{
    StoreChange([value](CFenroSolver &solver) {
        solver.SetInt64(QStringLiteral("Steps.StepCount"), value, FenroDockDefaultInt("Steps.StepCount"));
    });
}

void CFenroSolverDataDock::on_m_pTimeStepE_editingFinished()
{
    double value = 0.0;
    // Zero passes and a negative step does not: "-0.1" leaves the stored step unchanged.
    if (!ReadFenroDockDouble(m_form->m_pTimeStepE->text(), &value) || value < 0.0)
        return;
    StoreChange([value](CFenroSolver &solver) {
        solver.SetDouble(QStringLiteral("Steps.TimeStep"), value, FenroDockDefaultDouble("Steps.TimeStep"));
    });
}

void CFenroSolverDataDock::on_m_pIterationE_valueChanged(int value)
{
    StoreChange([value](CFenroSolver &solver) {
        solver.SetInt64(QStringLiteral("Steps.IterationCount"), value, FenroDockDefaultInt("Steps.IterationCount"));
    });
}

void CFenroSolverDataDock::on_m_pSaveEveryE_valueChanged(int value)
{
    StoreChange([value](CFenroSolver &solver) {
        solver.SetInt64(QStringLiteral("Steps.SaveCheckPointEvery"), value,
                        FenroDockDefaultInt("Steps.SaveCheckPointEvery"));
    });
}

// The path is stored as typed, without trimming or a check that the directory exists.
void CFenroSolverDataDock::on_m_pSaveDirectoryE_editingFinished()
{
    const QString text = m_form->m_pSaveDirectoryE->text();
    StoreChange([&text](CFenroSolver &solver) {
        solver.SetString(QStringLiteral("Steps.SaveDirectory"), text, QString());
    });
}

void CFenroSolverDataDock::on_m_pNSResDropT_clicked(bool checked)
{
    // This comes before the return below, so the field follows the box even when nothing can be
    // stored.
    m_form->m_pNSResDropE->setEnabled(checked);
    if (m_refreshing || !FindSimulation())
        return;
    // The input file writes the stop criterion exactly while a drop is set:
    // the box sets the field's value or clears it.
    const double drop = checked ? m_form->m_pNSResDropE->value() : SolverKeys::kNotSetDouble;
    // Flag and drop go in as one change, so the record is not left between the two. Box on at 6
    // passes 6 against not set; box off passes not set against 6. In both cases value and default
    // differ.
    StoreChange([checked, drop](CFenroSolver &solver) {
        solver.SetBool(QStringLiteral("Steps.UseResConverge"), checked, false);
        // The record reads 6 when the key is absent: a cleared drop stays.
        solver.SetDouble(QStringLiteral("Steps.ResConverge"), drop,
                         checked ? kFenroDockResConvergeStoreDefault : kFenroDockResConvergeReadDefault);
    });
}

void CFenroSolverDataDock::on_m_pNSResDropE_valueChanged(double value)
{
    // A disabled field's value goes nowhere: the file writes no drop.
    if (!m_form->m_pNSResDropT->isChecked())
        return;
    StoreChange([value](CFenroSolver &solver) {
        solver.SetDouble(QStringLiteral("Steps.ResConverge"), value, kFenroDockResConvergeStoreDefault);
    });
}

// This uses the same table lookup as the fields above, but once per finished edit and not at each
// key.
void CFenroSolverDataDock::on_m_pRefLengthE_editingFinished()
{
    StoreText(m_form->m_pRefLengthE);
}

void CFenroSolverDataDock::on_m_pRefAreaE_editingFinished()
{
    StoreText(m_form->m_pRefAreaE);
}

void CFenroSolverDataDock::on_m_pRefVelocityE_editingFinished()
{
    StoreText(m_form->m_pRefVelocityE);
}

// Waiting for the finished edit matters for a vector, which is incomplete while its components are
// still being typed.
void CFenroSolverDataDock::on_m_pRefMomentsLengthE_editingFinished()
{
    StoreVector(m_form->m_pRefMomentsLengthE, m_form->m_pRefMomentsLengthT, "Ref.MomentLength");
}

void CFenroSolverDataDock::on_m_pRefMomentsPointE_editingFinished()
{
    StoreVector(m_form->m_pRefMomentsPointE, m_form->m_pRefMomentsPointT, "Ref.MomentPoint");
}
