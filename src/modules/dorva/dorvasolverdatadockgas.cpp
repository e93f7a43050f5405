// The setting handlers of the solver dock's multi-component gas page: gas
// models, Schmidt numbers, databases, the equilibrium table and its ranges.

#include "modules/dorva/dorvasolverdatadock.h"
#include "ui_dorvasolverdatadock.h"

#include "core/filequestion.h"
#include "core/inputfiletext.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvasolver.h"

#include <cmath>

namespace
{
// Must equal the not-set value that the input file writer compares the Schmidt numbers with, since
// that exact match is what leaves -Sc and -Sc.trb out of the file.
const double kDorvaGasUnset = 999999.0;

// An empty text stands for "not set"; a text that is no finite number, or a
// negative one, gives no value.
bool ReadDorvaGasAmount(const QString &text, double *value)
{
    if (text.isEmpty()) {
        *value = kDorvaGasUnset;
        return true;
    }
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value) && *value >= 0.0;
}
} // namespace

// Falls back to the first code for an index outside the list, such as the -1 a combo box reports
// without a selection. With codes 0, 1, 2, index 2 stores 2 and index -1 stores 0; the first code
// is passed as the default too. An empty list stores nothing.
void CDorvaSolverDataDock::StoreCodeOrFirst(int index, const QVector<int> &codes, const char *key)
{
    if (codes.isEmpty())
        return;
    StoreInt(key, index >= 0 && index < codes.size() ? codes.at(index) : codes.first(), codes.first());
}

void CDorvaSolverDataDock::StoreTypedNumber(const QLineEdit *edit, const char *key, double defaultValue)
{
    double value = 0.0;
    // Half-typed text such as "1e" is refused, and the record keeps the last accepted number, here
    // 1, until the text parses again.
    if (ReadDorvaGasAmount(edit->text(), &value))
        StoreDouble(key, value, defaultValue);
}

void CDorvaSolverDataDock::BrowsePath(QLineEdit *edit, const char *key, const QString &caption,
                                      const QString &directory, const QString &filter)
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = caption;
    request.directory = directory;
    request.filter = filter;
    const QString path = FileQuestion::AskOne(FindSimulation(), request);
    // A file name with a line break would split its option line.
    if (path.isEmpty() || !IsInputFileLineText(path))
        return;
    // setText does not emit editingFinished, so the path has to be stored here; StorePath gets no
    // path of its own, so the field must be filled first.
    edit->setText(path);
    StorePath(edit, key);
}

// ---- models

void CDorvaSolverDataDock::on_m_pThermodynamicsModelCB_currentIndexChanged(int index)
{
    StoreCodeOrFirst(index, GetDorvaThermodynamicsModelCodes(), "Equillibrium.ThermodynamicsModel");
}

void CDorvaSolverDataDock::on_m_pTransportModelCB_currentIndexChanged(int index)
{
    StoreCodeOrFirst(index, GetDorvaTransportModelCodes(), "Equillibrium.TransportModel");
}

void CDorvaSolverDataDock::on_m_pKineticsModelCB_currentIndexChanged(int index)
{
    StoreCodeOrFirst(index, GetDorvaKineticsModelCodes(), "Equillibrium.KineticsModel");
}

void CDorvaSolverDataDock::on_m_pDistributionTypeCB_currentIndexChanged(int index)
{
    StoreCodeOrFirst(index, GetDorvaDistributionTypeCodes(), "Equillibrium.DistributionType");
}

void CDorvaSolverDataDock::on_m_pReverseReactionsCB_currentIndexChanged(int index)
{
    // The gas model writer turns 1 into gibbs and any other value into arrhenius, and only for
    // equation of state 2.
    StoreCode(index, GetDorvaReverseReactionsCodes(), "Equillibrium.ReverseReactions", 0);
}

// ---- fields written while typing

void CDorvaSolverDataDock::on_m_pSchmidtE_textEdited()
{
    // textEdited comes only from the user's typing, so filling the field from the program does not
    // write the record.
    StoreTypedNumber(m_form->m_pSchmidtE, "Equillibrium.SchmidtValue", kDorvaGasUnset);
}

void CDorvaSolverDataDock::on_m_pTurbulentSchmidtE_textEdited()
{
    StoreTypedNumber(m_form->m_pTurbulentSchmidtE, "Equillibrium.TurbSchmidtValue", kDorvaGasUnset);
}

void CDorvaSolverDataDock::on_m_pTabulatePMinE_textEdited()
{
    StoreTypedNumber(m_form->m_pTabulatePMinE, "Equillibrium.MinPressure", 0.0);
}

void CDorvaSolverDataDock::on_m_pTabulatePMaxE_textEdited()
{
    StoreTypedNumber(m_form->m_pTabulatePMaxE, "Equillibrium.MaxPressure", 0.0);
}

void CDorvaSolverDataDock::on_m_pTabulatePNumberOfPointsE_textEdited()
{
    // The point count is kept as a double because WriteTabulation reads it with Double.
    StoreTypedNumber(m_form->m_pTabulatePNumberOfPointsE, "Equillibrium.NumberOfPointsPressure", 0.0);
}

void CDorvaSolverDataDock::on_m_pTabulateTMinE_textEdited()
{
    // The key must be spelled exactly as WriteTabulation reads it, or the typed limit never
    // reaches the input file.
    StoreTypedNumber(m_form->m_pTabulateTMinE, "Equillibrium.MinTemperture", 0.0);
}

void CDorvaSolverDataDock::on_m_pTabulateTMaxE_textEdited()
{
    StoreTypedNumber(m_form->m_pTabulateTMaxE, "Equillibrium.MaxTemperture", 0.0);
}

void CDorvaSolverDataDock::on_m_pTabulateTNumberOfPointsE_textEdited()
{
    StoreTypedNumber(m_form->m_pTabulateTNumberOfPointsE, "Equillibrium.NumberOfPointsTemperture", 0.0);
}

// ---- databases and the table path

void CDorvaSolverDataDock::on_m_pTransportDatabaseB_clicked()
{
    BrowsePath(m_form->m_pTransportDatabaseE, "Equillibrium.TransportDatabase",
               QStringLiteral("Select Transport Database Path"), QString(), QString());
}

void CDorvaSolverDataDock::on_m_pTransportDatabaseE_editingFinished()
{
    // Paths are stored when editing ends, not per keystroke; a path stored empty makes the writer
    // leave its option line out.
    StorePath(m_form->m_pTransportDatabaseE, "Equillibrium.TransportDatabase");
}

void CDorvaSolverDataDock::on_m_pThermoDatabaseB_clicked()
{
    BrowsePath(m_form->m_pThermoDatabaseE, "Equillibrium.ThermoDatabase", QStringLiteral("Select Thermo Database Path"),
               QString(), QString());
}

void CDorvaSolverDataDock::on_m_pThermoDatabaseE_editingFinished()
{
    StorePath(m_form->m_pThermoDatabaseE, "Equillibrium.ThermoDatabase");
}

void CDorvaSolverDataDock::on_m_pReactionDatabaseB_clicked()
{
    BrowsePath(m_form->m_pReactionDatabaseE, "Equillibrium.ReactionDatabase",
               QStringLiteral("Select Reaction Database Path"), QString(), QString());
}

void CDorvaSolverDataDock::on_m_pReactionDatabaseE_editingFinished()
{
    StorePath(m_form->m_pReactionDatabaseE, "Equillibrium.ReactionDatabase");
}

void CDorvaSolverDataDock::on_m_pCanteraDBFileB_clicked()
{
    // Unlike the other path prompts here, this one starts from the path already in the field.
    BrowsePath(m_form->m_pCanteraDBFileE, "Equillibrium.CanteraDatabase", tr("Select cantera db file"),
               m_form->m_pCanteraDBFileE->text(), tr("All Files (*)"));
}

void CDorvaSolverDataDock::on_m_pCanteraDBFileE_editingFinished()
{
    StorePath(m_form->m_pCanteraDBFileE, "Equillibrium.CanteraDatabase");
}

void CDorvaSolverDataDock::on_m_pTablePathB_clicked()
{
    BrowsePath(m_form->m_pTablePathE, "Equillibrium.TablePath", QStringLiteral("Select Table Path"), QString(),
               QString());
}

void CDorvaSolverDataDock::on_m_pTablePathE_editingFinished()
{
    StorePath(m_form->m_pTablePathE, "Equillibrium.TablePath");
}

// ---- check boxes

void CDorvaSolverDataDock::on_m_pTabulateCB_clicked(bool checked)
{
    // Only a real change shows or hides the range block.
    if (!StoreChangedFlag(checked, "Equillibrium.CreateTable", false))
        return;
    // The stored flag, not the argument, decides what is shown, and without a solver the table
    // counts as not created.
    const CDorvaSolver *solver = FindSolver();
    ApplyCreateTableRule(solver && solver->GetBool(QStringLiteral("Equillibrium.CreateTable"), false));
}

void CDorvaSolverDataDock::on_m_pMolarFractionsCB_clicked(bool checked)
{
    // Puts the word molar in front of the species list that CompositionLine writes.
    StoreChangedFlag(checked, "Equillibrium.Molar", false);
}

void CDorvaSolverDataDock::on_m_pKineticsTimeSplitCB_clicked(bool checked)
{
    // Takes effect only with equation of state 2, where WriteGasModel writes the time.split
    // coupling.
    StoreBool("Kinetics.TimeSplit", checked, false);
}
