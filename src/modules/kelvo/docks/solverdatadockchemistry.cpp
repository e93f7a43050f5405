// The solver dock's Multiple Component Gas page: the chemistry models, the
// non-equilibrium options, the preset and the reactions file, the database
// locations and the tabulation, and the active species with their fractions
// and the inert one. Species are positions in GetZultComponents everywhere;
// their names are only shown.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/kelvo/docks/solverdockedits.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/reactionfile.h"
#include "modules/kelvo/model/solver.h"
#include "ui/dialogs/choicedialogs.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QCompleter>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace
{
// Passed as the default of the mass diffusion value, the turbulent Schmidt number and the
// vibrational temperature, so emptying one of these fields stores this number.
constexpr double kChemistryNotSet = 999999.0;
// The solver reads no longer reactions-file path.
constexpr int kChemistryReactionPathLimit = 250;

// Custom and the two reaction-mechanism presets leave the species to the
// user.
bool ChemistryUserSpecies(qint64 preset)
{
    // These are stored preset values, not combo positions; callers translate the position first or
    // ask the solver. The answer decides both whether the add and remove buttons are enabled and
    // whether their slots act.
    return preset == 0 || preset == 6 || preset == 7;
}

// Species 3 gives Zult.ComponentFraction.3.data. Resetting the fractions removes the whole
// Zult.ComponentFraction group, so keys built here must stay below it.
QString ChemistryFractionKey(qint64 species)
{
    return QStringLiteral("Zult.ComponentFraction.%1.data").arg(species);
}

// A species id outside the list (a record of another species list) shows
// its number.
QString ChemistrySpeciesName(qint64 species)
{
    const QStringList &names = GetZultComponents();
    return species >= 0 && species < names.size() ? names.at(int(species)) : QString::number(species);
}

// The flags decide whether the user can edit the cell. The caller passes the item to the table,
// which then owns it.
QTableWidgetItem *ChemistryTableItem(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

void ChemistryShow(const QList<QWidget *> &widgets, bool shown)
{
    for (QWidget *widget : widgets)
        widget->setVisible(shown);
}

void ChemistryEnable(const QList<QWidget *> &widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// One list for ShowKineticsRows and the tabulate check box, so both show and hide the same
// widgets. A new tabulation field has to be added here.
QList<QWidget *> ChemistryTabulationRows(Ui_CSolverDataDock &f)
{
    return {f.m_pTabulationResolutionT, f.m_pTabulationResolutionE, f.m_pTabulatePMinT,
            f.m_pTabulatePMaxT,         f.m_pTabulatePressureT,     f.m_pTabulatePMinE,
            f.m_pTabulatePMaxE,         f.m_pTabulateTemperatureT,  f.m_pTabulateTMinE,
            f.m_pTabulateTMaxE};
}

SolverDockEdits::Write ChemistrySetString(const QString &key, const QString &text)
{
    // Key and text are captured by value because the returned function runs after this one has
    // ended; captured references could dangle by then.
    return [key, text](CSolver &solver) { solver.SetString(key, text, QString()); };
}
} // namespace

// Shared steps ------------------------------------------------------------------

qint64 CSolverDataDock::StoreChemistryOption(const QComboBox *combo, int index, const QString &key,
                                             qint64 defaultValue)
{
    // The position in the combo box is not the stored number: the combo's option order translates
    // one into the other, so entries can be listed in any order.
    const qint64 value = SolverDockEdits::ValueAt(OptionOrder(combo), index);
    // The result also reports success: -1 when nothing was stored. Callers adjust dependent
    // widgets only for 0 and above, so those widgets follow what the solver holds.
    return EditSolver(SolverDockEdits::SetInt(key, value, defaultValue)) ? value : -1;
}

// Empty text counts as a reset and stores the default, since value already holds it: an emptied
// minimum pressure stores 5000. Other text must pass NumberRequired; if it does not, the stored
// number stays.
void CSolverDataDock::StoreChemistryNumber(const QLineEdit *field, const QString &key, double defaultValue)
{
    const QString text = field->text();
    double value = defaultValue;
    if (m_refreshing || (!text.isEmpty() && !SolverDockValues::NumberRequired(text, true, &value)))
        return;
    EditSolver(SolverDockEdits::SetDouble(key, value, defaultValue));
}

// Stores the text as it stands, an empty one included; whether the file or folder exists is not
// checked here.
void CSolverDataDock::StoreChemistryPath(const QLineEdit *field, const QString &key)
{
    if (!m_refreshing)
        EditSolver(ChemistrySetString(key, field->text()));
}

// Kinetics 1 shows the limiter and equilibrium rows, kinetics 0 the Dravin path and the tabulate
// box; any other value hides both groups. Only visibility changes, the stored values stay.
void CSolverDataDock::ShowKineticsRows(qint64 kinetics, bool createDravin)
{
    Ui_CSolverDataDock &f = *m_form;
    // Stand-alone, the preset, the kinetics switch and the reactions file
    // stay hidden.
    if (!GetFlagA())
        ChemistryShow({f.m_pReactionsFileT, f.m_pReactionsFileE, f.m_pReactionsFileB, f.m_pDisableChemicalKineticsCB,
                       f.m_pMCGPresetT, f.m_pMCGPresetCB},
                      kinetics == 1);
    ChemistryShow({f.m_pNeqModelLimiterT, f.m_pNeqModelLimiterCB, f.m_pChemicalEquillibriumT,
                   f.m_pChemicalEquillibriumCB},
                  kinetics == 1);
    ChemistryShow({f.m_pDravinDBPathT, f.m_pDravinDBPathE, f.m_pDravinDBPathB, f.m_pTabulateCB}, kinetics == 0);
    // Both conditions are needed: with kinetics 1 the tabulation rows stay hidden even if
    // createDravin is set, and they return when kinetics goes back to 0.
    ChemistryShow(ChemistryTabulationRows(f), kinetics == 0 && createDravin);
}

// Replaces m_reactionFileSpecies with what the file yields. The folder of the simulation file is
// passed along with the path, or an empty string when there is no simulation or it has no file
// path yet.
void CSolverDataDock::ReadReactionFileSpecies(const QString &path)
{
    const CKelvoSimulation *simulation = Simulation();
    const QString simulationFile = simulation ? simulation->GetFilePath() : QString();
    m_reactionFileSpecies =
        ReadReactionSpecies(path, simulationFile.isEmpty() ? QString() : QFileInfo(simulationFile).absolutePath());
}

// Models ------------------------------------------------------------------------------

void CSolverDataDock::on_m_pChemicalKineticsCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const qint64 kinetics = StoreChemistryOption(m_form->m_pChemicalKineticsCB, index,
                                                 QStringLiteral("Zult.ChemicalKinetics"),
                                                 FirstListed(GetChemicalKineticsOrder()));
    // A value of 0 or more means the edit went through, which is what the direct use of
    // Simulation() relies on.
    if (kinetics >= 0)
        ShowKineticsRows(kinetics, Simulation()->GetSolver().GetCreateDravin());
}

void CSolverDataDock::on_m_pThermalRelaxationCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 relaxation = StoreChemistryOption(f.m_pThermalRelaxationCB, index,
                                                   QStringLiteral("Zult.ThermalRelaxation"),
                                                   ListedOrFirst(GetThermalRelaxationOrder(), 0));
    // The vibrational temperature is shown for relaxation 1 only; hiding it does not clear the
    // stored number.
    if (relaxation >= 0)
        ChemistryShow({f.m_pVibrationalTemperatureT, f.m_pVibrationalTemperatureE}, relaxation == 1);
}

void CSolverDataDock::on_m_pThermodynamicalPropertiesCB_currentIndexChanged(int index)
{
    if (!m_refreshing)
        StoreChemistryOption(m_form->m_pThermodynamicalPropertiesCB, index,
                             QStringLiteral("Zult.ThermodynamicalProperties"),
                             FirstListed(GetThermodynamicalPropertiesOrder()));
}

void CSolverDataDock::on_m_pTransportModelCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 model = StoreChemistryOption(f.m_pTransportModelCB, index, QStringLiteral("Zult.TransportModel"),
                                              FirstListed(GetTransportModelOrder()));
    // The viscosity model belongs to Wilke's mixing rule.
    if (model >= 0)
        ChemistryEnable({f.m_pViscousModelT, f.m_pViscousModelCB}, model == 1);
}

void CSolverDataDock::on_m_pViscousModelCB_currentIndexChanged(int index)
{
    if (!m_refreshing)
        StoreChemistryOption(m_form->m_pViscousModelCB, index, QStringLiteral("Zult.ViscousModel"),
                             FirstListed(GetViscousModelOrder()));
}

void CSolverDataDock::on_m_pMassDiffusionCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 diffusion = StoreChemistryOption(f.m_pMassDiffusionCB, index, QStringLiteral("Zult.MassDiffusion"),
                                                  FirstListed(GetMassDiffusionOrder()));
    // Only the Lewis and Schmidt models take a number.
    if (diffusion >= 0)
        ChemistryEnable({f.m_pMassDiffusionValueT, f.m_pMassDiffusionValueE}, diffusion == 0 || diffusion == 1);
}

void CSolverDataDock::on_m_pMassDiffusionValueE_editingFinished()
{
    // An emptied field stores kChemistryNotSet, not zero.
    StoreChemistryNumber(m_form->m_pMassDiffusionValueE, QStringLiteral("Zult.MassDiffusionValue"), kChemistryNotSet);
}

void CSolverDataDock::on_m_pTurbSchmidtE_editingFinished()
{
    StoreChemistryNumber(m_form->m_pTurbSchmidtE, QStringLiteral("Zult.TurbSchmidtValue"), kChemistryNotSet);
}

void CSolverDataDock::on_m_pChemicalEquillibriumCB_currentIndexChanged(int index)
{
    if (!m_refreshing)
        StoreChemistryOption(m_form->m_pChemicalEquillibriumCB, index, QStringLiteral("Zult.ChemicalEquillibrium"),
                             FirstListed(GetChemicalEquillibriumOrder()));
}

void CSolverDataDock::on_m_pNeqModelLimiterCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    const CKelvoSimulation *simulation = Simulation();
    const qint64 limiter = SolverDockEdits::ValueAt(OptionOrder(m_form->m_pNeqModelLimiterCB), index);
    // The simulation is tested here because the comparison reads the solver before any edit.
    // Choosing the limiter already stored makes no edit.
    if (!simulation || simulation->GetSolver().GetNeqLimiter() == limiter)
        return;
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Zult.NeqLimiter"), limiter,
                                       ListedOrFirst(GetNeqLimiterOrder(), 4)));
}

void CSolverDataDock::on_m_pNeqModelSchemeCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    Ui_CSolverDataDock &f = *m_form;
    const qint64 scheme = SolverDockEdits::ValueAt(OptionOrder(f.m_pNeqModelSchemeCB), index);
    // The enabled state below follows only a real change: choosing the stored scheme again leaves
    // the sub-iteration widgets as they are.
    const bool stored = EditSolverIfChanged(
        [scheme](const CSolver &solver) { return solver.GetNeqScheme() != scheme; },
        SolverDockEdits::SetInt(QStringLiteral("Zult.NeqScheme"), scheme, ListedOrFirst(GetNeqSchemeOrder(), 2)));
    // Sub-iterations belong to DDADII.
    if (stored)
        ChemistryEnable({f.m_pNeqSubIterT, f.m_pNeqSubIterE}, scheme == 5);
}

void CSolverDataDock::on_m_pNeqSubIterE_valueChanged(int value)
{
    // valueChanged also comes when code sets the number, so without this guard filling the page
    // would be stored as an edit.
    if (!m_refreshing)
        EditSolver(SolverDockEdits::SetInt(QStringLiteral("Zult.NeqSubIterAmount"), value, 1));
}

void CSolverDataDock::on_m_pVibrationalTemperatureE_editingFinished()
{
    StoreChemistryNumber(m_form->m_pVibrationalTemperatureE, QStringLiteral("Zult.VibTemperature"), kChemistryNotSet);
}

void CSolverDataDock::on_m_pDisableChemicalKineticsCB_clicked(bool checked)
{
    const QString key = QStringLiteral("Zult.DisableChemicalKinetics");
    // Needs no refresh guard: clicked comes from the user's click and not from setChecked, and an
    // unchanged value is filtered out by BoolDiffers.
    EditSolverIfChanged(SolverDockEdits::BoolDiffers(key, checked, false), SolverDockEdits::SetBool(key, checked, false));
}

// Preset -----------------------------------------------------------------------------

void CSolverDataDock::on_m_pMCGPresetCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    Ui_CSolverDataDock &f = *m_form;
    // From here on preset is the stored number, which the tests below compare with 0, 6 and 7; the
    // combo index would not do.
    const qint64 preset = SolverDockEdits::ValueAt(OptionOrder(f.m_pMCGPresetCB), index);
    // A species preset chosen again re-applies its species, in no undo step
    // of its own while the preset stays.
    const bool stored = EditSolverIfChanged([preset](const CSolver &solver) { return solver.GetMCGPreset() != preset; },
                                            [preset](CSolver &solver) { solver.SetMCGPreset(preset); });
    if (!stored)
        return;
    // The reactions file belongs to custom alone, while adding and removing species is also open
    // to 6 and 7. Preset 6 thus greys out the file row but leaves both buttons enabled.
    ChemistryEnable({f.m_pReactionsFileT, f.m_pReactionsFileE, f.m_pReactionsFileB}, preset == 0);
    ChemistryEnable({f.m_pRemoveComponentB, f.m_pAddComponentB}, ChemistryUserSpecies(preset));
    // For presets that do not leave the species to the user, the table is read again from the
    // solver, because storing the preset can change the active species. With 0, 6 or 7 it stays as
    // it is.
    if (!ChemistryUserSpecies(preset))
        RefreshComponentTable();
}

// Files and folders -------------------------------------------------------------

void CSolverDataDock::on_m_pReactionsFileE_textChanged(const QString &text)
{
    if (m_refreshing)
        return;
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // 249 characters are stored, 250 are not. While the text is too long the solver keeps the last
    // path that fitted.
    if (text.size() < kChemistryReactionPathLimit) {
        // A path that fits arms the warning again, so the next one that grows too long is reported
        // once more.
        m_reactionFilePathRefused = false;
        EditSolver(ChemistrySetString(QStringLiteral("Zult.ReactionFile"), text));
        return;
    }
    // Said once, not at every further keystroke of a long path.
    if (m_reactionFilePathRefused)
        return;
    m_reactionFilePathRefused = true;
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = tr("Reactions File");
    message.text = tr("The reactions file path has %1 characters; only a path of fewer than %2 characters is "
                      "stored. The path shown is not stored.")
                       .arg(text.size())
                       .arg(kChemistryReactionPathLimit);
    Prompt::Message(simulation, message);
}

void CSolverDataDock::on_m_pReactionsFileB_clicked()
{
    Ui_CSolverDataDock &f = *m_form;
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Select reactions file");
    request.directory = f.m_pReactionsFileE->text();
    request.filter = tr("All Files (*)");
    const QString path = FileQuestion::AskOne(Simulation(), request);
    // An empty path means the question was cancelled. Picking the path already shown also ends
    // here, so its species are not offered a second time.
    if (path.isEmpty() || path == f.m_pReactionsFileE->text())
        return;
    // The field's own slot stores the path.
    f.m_pReactionsFileE->setText(path);
    // Fills m_reactionFileSpecies, which the test below and the question's species count depend
    // on, so it has to run before both.
    ReadReactionFileSpecies(path);
    CKelvoSimulation *simulation = Simulation();
    if (m_reactionFileSpecies.isEmpty() || !simulation)
        return;

    CMultiChoiceDialog dialog;
    dialog.SetChoiceCount(3);
    dialog.SetTitle(QStringLiteral("The selected reaction file contains %1 species. What would you like to do?")
                        .arg(m_reactionFileSpecies.size()));
    // The order fixes the meaning of the chosen index: 0 appends, 1 replaces, 2 ignores. The
    // checks on choice below must change along with these texts.
    dialog.SetChoiceTexts({QStringLiteral("Append species"), QStringLiteral("Replace species"), QStringLiteral("Ignore")});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    const qint64 choice = dialog.GetChosenIndex();
    if (choice != 0 && choice != 1)
        return;
    const QVector<qint64> species = m_reactionFileSpecies;
    // One edit covers all species. With 1 and 4 active and a file holding 4 and 7, appending gives
    // 1, 4 and 7; replacing then also switches off 1 and leaves 4 and 7.
    EditSolver([&species, choice](CSolver &solver) {
        for (const qint64 id : species)
            solver.SetComponentActive(id, true);
        if (choice != 1)
            return;
        // The active ids are read after the file's species were switched on, so they appear here
        // as well; the contains test is what keeps them.
        for (const qint64 id : solver.GetSubPackIds(QStringLiteral("Zult.Active"))) {
            if (!species.contains(id))
                solver.SetComponentActive(id, false);
        }
    });
    // Replacing can switch off the inert species; the refill then takes the first active one in
    // its place.
    RefreshComponentTable();
}

void CSolverDataDock::on_m_pCanteraDBFileE_editingFinished()
{
    StoreChemistryPath(m_form->m_pCanteraDBFileE, QStringLiteral("Zult.CanteraDBFile"));
}

void CSolverDataDock::on_m_pCanteraDBFileB_clicked()
{
    Ui_CSolverDataDock &f = *m_form;
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Select cantera db file");
    request.directory = f.m_pCanteraDBFileE->text();
    request.filter = tr("All Files (*)");
    const QString path = FileQuestion::AskOne(Simulation(), request);
    if (path.isEmpty())
        return;
    // setText does not emit editingFinished, so the path has to be stored explicitly on the next
    // line. The reactions file differs: its slot listens to textChanged, which setText does
    // trigger.
    f.m_pCanteraDBFileE->setText(path);
    StoreChemistryPath(f.m_pCanteraDBFileE, QStringLiteral("Zult.CanteraDBFile"));
}

void CSolverDataDock::on_m_pDravinDBPathE_editingFinished()
{
    StoreChemistryPath(m_form->m_pDravinDBPathE, QStringLiteral("Zult.DravinDBPath"));
}

void CSolverDataDock::on_m_pDravinDBPathB_clicked()
{
    SPromptFiles request;
    request.mode = PromptFile_Directory;
    request.title = QStringLiteral("Select Dravin Path");
    const QString path = FileQuestion::AskOne(Simulation(), request);
    if (path.isEmpty())
        return;
    // As with the Cantera file, setting the text does not run the field's own slot, hence the
    // store call that follows.
    m_form->m_pDravinDBPathE->setText(path);
    StoreChemistryPath(m_form->m_pDravinDBPathE, QStringLiteral("Zult.DravinDBPath"));
}

// Tabulation -----------------------------------------------------------------------

void CSolverDataDock::on_m_pTabulateCB_clicked(bool checked)
{
    const QString key = QStringLiteral("Zult.CreateDravin");
    // Only checked is needed to show the rows, because the box itself is visible only with
    // kinetics 0, the other condition ShowKineticsRows asks for.
    if (EditSolverIfChanged(SolverDockEdits::BoolDiffers(key, checked, false),
                            SolverDockEdits::SetBool(key, checked, false)))
        ChemistryShow(ChemistryTabulationRows(*m_form), checked);
}

void CSolverDataDock::on_m_pTabulationResolutionE_editingFinished()
{
    if (m_refreshing)
        return;
    const QString text = m_form->m_pTabulationResolutionE->text();
    // ok starts as true only for empty text, which then means the default of 500. Otherwise toInt
    // sets it: "abc" and "12.5" fail, "-5" is read but refused by the range test, and "0" is
    // accepted.
    bool ok = text.isEmpty();
    const qint64 resolution = ok ? 500 : text.toInt(&ok, 10);
    if (!ok || resolution < 0)
        return;
    EditSolver(SolverDockEdits::SetInt(QStringLiteral("Zult.TabulationResolution"), resolution, 500));
}

void CSolverDataDock::on_m_pTabulatePMinE_editingFinished()
{
    // The last argument is what an emptied field stores, so each of the four tabulation bounds can
    // be put back to its default by clearing it.
    StoreChemistryNumber(m_form->m_pTabulatePMinE, QStringLiteral("Zult.TabulationPressureMin"), 5000.0);
}

void CSolverDataDock::on_m_pTabulatePMaxE_editingFinished()
{
    StoreChemistryNumber(m_form->m_pTabulatePMaxE, QStringLiteral("Zult.TabulationPressureMax"), 5000000.0);
}

void CSolverDataDock::on_m_pTabulateTMinE_editingFinished()
{
    StoreChemistryNumber(m_form->m_pTabulateTMinE, QStringLiteral("Zult.TabulationTemperatureMin"), 50.0);
}

void CSolverDataDock::on_m_pTabulateTMaxE_editingFinished()
{
    StoreChemistryNumber(m_form->m_pTabulateTMaxE, QStringLiteral("Zult.TabulationTemperatureMax"), 10000.0);
}

// Species -----------------------------------------------------------------------------

void CSolverDataDock::RefreshComponentTable(bool storeDominant)
{
    Ui_CSolverDataDock &f = *m_form;
    // The table's and the field's own slots must not take the refill for
    // edits.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // Taken as non-const because the refill may itself store a new inert species further down.
    CSolver &solver = simulation->GetSolver();
    const QVector<qint64> ids = solver.GetSubPackIds(QStringLiteral("Zult.Active"));
    CTableWidget *table = f.m_pComponentsTable;
    // The blockers silence the widgets' signals altogether, on top of m_refreshing. With the field
    // blocked, its textChanged slot does not run, so a refill builds no completer. Both end with
    // the function, on every return path.
    const QSignalBlocker tableBlocker(table);
    const QSignalBlocker fieldBlocker(f.m_pDominantComponentE);
    table->setRowCount(ids.size());
    // With no active species there is no first one to fall back on, so the field is cleared and
    // the stored inert species is left alone.
    if (ids.isEmpty()) {
        f.m_pDominantComponentE->clear();
        return;
    }
    qint64 dominant = solver.GetDominantComponent();
    // The inert species must be one of the active ones. If 1 was inert and only 4 and 7 are
    // active, 4 takes over. It is written to the solver only when storeDominant is set; otherwise
    // the table merely shows it.
    if (!ids.contains(dominant)) {
        dominant = ids.first();
        if (storeDominant)
            solver.SetDominantComponent(dominant);
    }
    // Also after a removal that moved the inert species: the field never
    // keeps a name the table no longer shows as inert.
    f.m_pDominantComponentE->setText(ChemistrySpeciesName(dominant));

    // Names must not be editable: the remove and fraction slots find the species by the text in
    // column 0.
    const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int row = 0; row < ids.size(); ++row) {
        const qint64 id = ids.at(row);
        table->setItem(row, 0, ChemistryTableItem(ChemistrySpeciesName(id), fixed));
        // The inert row shows a word in place of a fraction and cannot be edited; other rows show
        // their fraction with up to ten significant digits and are open to editing.
        if (id == dominant) {
            table->setItem(row, 1, ChemistryTableItem(QStringLiteral("Inert"), fixed));
            table->SetRowBackgroundColor(row, Qt::lightGray);
        } else {
            table->setItem(row, 1,
                           ChemistryTableItem(QString::number(solver.GetComponentFraction(id), 'g', 10),
                                              fixed | Qt::ItemIsEditable));
        }
    }
}

void CSolverDataDock::on_m_pAddComponentB_clicked()
{
    const CKelvoSimulation *simulation = Simulation();
    // The preset is tested again although the preset slot also disables the button, so species are
    // never added here under a preset that does not allow it.
    if (!simulation || !ChemistryUserSpecies(simulation->GetSolver().GetMCGPreset()))
        return;
    const QStringList &species = GetZultComponents();
    const QVector<qint64> active = simulation->GetSolver().GetSubPackIds(QStringLiteral("Zult.Active"));
    // Both lists grow together, so a dialog row is also the position in candidates. With five
    // species and 0 and 2 active, candidates holds 1, 3 and 4, and dialog row 1 means species 3.
    QVector<qint64> candidates;
    QStringList names;
    for (qint64 id = 0; id < species.size(); ++id) {
        if (!active.contains(id)) {
            candidates.append(id);
            names.append(species.at(int(id)));
        }
    }
    CListDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Append Components"));
    dialog.SetColumnCount(1);
    dialog.SetHeaderLabel(QStringLiteral("Component"));
    dialog.SetFilterEnabled(true, true);
    dialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.SetRows(names, 0, false);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    QVector<qint64> chosen;
    // Rows are taken as positions in the names given to SetRows; anything outside the list is
    // dropped rather than used as an index.
    for (const int row : dialog.GetSelectedRows()) {
        if (row >= 0 && row < candidates.size())
            chosen.append(candidates.at(row));
    }
    if (chosen.isEmpty())
        return;
    // All chosen species go into a single edit, so they are added together as one change.
    EditSolver([&chosen](CSolver &solver) {
        for (const qint64 id : chosen)
            solver.SetComponentActive(id, true);
    });
    RefreshComponentTable();
}

void CSolverDataDock::on_m_pRemoveComponentB_clicked()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation || !ChemistryUserSpecies(simulation->GetSolver().GetMCGPreset()))
        return;
    const CTableWidget *table = m_form->m_pComponentsTable;
    const QStringList &species = GetZultComponents();
    QVector<qint64> chosen;
    // selectedItems returns cells, not rows: a row selected in both columns comes twice, and the
    // contains test keeps its species only once. The name is read from column 0 whichever cell was
    // selected.
    for (const QTableWidgetItem *item : table->selectedItems()) {
        const QTableWidgetItem *nameItem = table->item(item->row(), 0);
        // A text that is not in the species list gives -1 and is skipped.
        const qint64 id = nameItem ? species.indexOf(nameItem->text()) : -1;
        if (id >= 0 && !chosen.contains(id))
            chosen.append(id);
    }
    if (chosen.isEmpty())
        return;
    EditSolver([&chosen](CSolver &solver) {
        for (const qint64 id : chosen)
            solver.SetComponentActive(id, false);
    });
    // Removing the inert species is allowed; the refill then picks the first one still active and
    // updates the field.
    RefreshComponentTable();
}

void CSolverDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem *item)
{
    // itemChanged reports changes made by code as well as by the user. Only column 1 holds
    // fractions, so changes to the name column are ignored.
    if (m_refreshing || !item || item->column() != 1)
        return;
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    CTableWidget *table = m_form->m_pComponentsTable;
    const QTableWidgetItem *nameItem = table->item(item->row(), 0);
    const QString name = nameItem ? nameItem->text() : QString();
    const qint64 species = GetZultComponents().indexOf(name);
    // The inert species has no fraction of its own.
    if (species < 0 || species == simulation->GetSolver().GetDominantComponent())
        return;
    // Read before anything is stored, so a refused entry can be replaced by the value still in
    // force.
    const double old = simulation->GetSolver().GetComponentFraction(species);
    const QString text = item->text();
    bool ok = false;
    const double fraction = text.toDouble(&ok);
    if (ok && !text.isEmpty() && fraction > 0.0 && fraction <= 100.0) {
        // The default depends on the species: 22 for O2, 1e-05 for the others.
        EditSolver(SolverDockEdits::SetDouble(ChemistryFractionKey(species), fraction,
                                              name == QLatin1String("O2") ? 22.0 : 1e-05));
        return;
    }
    // Put back without passing through this slot again: the restored text
    // would be stored rounded, and a stored value outside the range would
    // be refused and restored without end.
    const QSignalBlocker blocker(table);
    item->setText(QString::number(old, 'g', 6));
}

void CSolverDataDock::on_m_pSetDefaultFractionB_clicked()
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = tr("Reset Fractions");
    question.text = QStringLiteral("Would you like to reset the components' fraction?");
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    // Only an explicit Yes goes on; No is preselected, so pressing Return changes nothing.
    if (Prompt::Message(simulation, question) != PromptButton_Yes)
        return;
    // Drops the stored fractions of all species in one step, including those that are not active.
    // The refill then shows what the solver reports without stored entries.
    EditSolver([](CSolver &solver) { solver.RemoveSubPack(QStringLiteral("Zult.ComponentFraction")); });
    RefreshComponentTable();
}

// Inert component ---------------------------------------------------------------

void CSolverDataDock::on_m_pDominantComponentE_textChanged(const QString &text)
{
    // Stays empty during a refresh, so no names are offered then.
    QStringList candidates;
    if (!m_refreshing) {
        const CTableWidget *table = m_form->m_pComponentsTable;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *nameItem = table->item(row, 0);
            // Only species in the table, the active ones, are offered, and case does not matter:
            // "o" offers O2 but not NO. Empty text matches every row.
            if (nameItem && nameItem->text().startsWith(text, Qt::CaseInsensitive))
                candidates.append(nameItem->text());
        }
    }
    QLineEdit *field = m_form->m_pDominantComponentE;
    // Fetched before setCompleter, since afterwards the field returns the new one. Without
    // deleteLater below, every keystroke would leave another completer behind, alive as long as
    // the dock.
    QCompleter *previous = field->completer();
    // Owned by the dock: the field would delete a completer of its own at
    // once, while the text may come from that completer's popup.
    auto *completer = new QCompleter(candidates, this);
    // The list is already filtered by the loop above, so the popup shows it whole.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    field->setCompleter(completer);
    if (previous)
        previous->deleteLater();
}

void CSolverDataDock::on_m_pDominantComponentE_returnPressed()
{
    // Typing alone stores nothing; only Return does. The text is put in upper case and must be a
    // full name: "o2" finds O2, while a mere beginning finds nothing.
    const qint64 species = GetZultComponents().indexOf(m_form->m_pDominantComponentE->text().toUpper());
    const CKelvoSimulation *simulation = Simulation();
    if (species < 0 || !simulation)
        return;
    const CSolver &solver = simulation->GetSolver();
    // A species that is not active cannot become inert, and naming the present inert one makes no
    // edit. In both cases the typed text stays in the field.
    if (!solver.GetBool(QStringLiteral("Zult.Active.%1.data").arg(species), false) ||
        species == solver.GetDominantComponent())
        return;
    EditSolver([species](CSolver &edited) { edited.SetDominantComponent(species); });
    // Rebuilds the rows so the former inert species shows an editable fraction again and the new
    // one is marked instead; the field gets the name as listed.
    RefreshComponentTable();
}
