/*
 * Shows and edits the solver record of one Dorva simulation, which is bound by id. Bind stores the
 * id, gives a record that lists no species a default gas composition, and refills the widgets; the
 * refill applies the display rules on the way, since a rule can refill or reset a combo. List
 * edits go the other way: the simulation is looked up again and its keys are written between
 * BeginChange and EndChange. m_refreshing keeps the two directions apart, because widgets filled
 * by code can send the same signals as a user's edit.
 */
#include "modules/dorva/dorvasolverdatadock.h"
#include "ui_dorvasolverdatadock.h"

#include "core/inputfiletext.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/dorvascopedialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaoffering.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvaresources.h"
#include "modules/dorva/model/dorvasections.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/solverfiles/model/tablepoints.h"
#include "modules/unstructured/unsparameterdrophandler.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogrunner.h"

#include <QDebug>
#include <QLayout>
#include <QScopedValueRollback>

#include <algorithm>
#include <functional>

namespace
{
// Marks a real-valued key as not given. The number is exact in a double, so the helpers below can
// test for it with plain equality.
const double kDorvaDockUnset = 999999.0;
// The residual drop the record starts with and the dock offers again.
const double kDorvaDockResDropDefault = 6.0;
// The record's default of the external acceleration, which nothing reads.
const double kDorvaDockAccelerationDefault = -1.0;

// Six significant digits: 101325.0 shows as 101325 and 0.4 as 0.4, while 1234567.0 becomes
// 1.23457e+06.
QString DorvaDockNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// The marker becomes empty text, which lets the field show its placeholder; 2.5 becomes 2.5.
QString DorvaDockUnsetOrNumber(double value)
{
    return value == kDorvaDockUnset ? QString() : DorvaDockNumber(value);
}

// The x component alone decides whether the vector counts as unset. With x given, (1, 0, 0.5)
// becomes the text 1, 0, 0.5 for a single field.
QString DorvaDockVector(const DVector3D &value)
{
    if (value.x == kDorvaDockUnset)
        return QString();
    return QStringLiteral("%1, %2, %3").arg(DorvaDockNumber(value.x), DorvaDockNumber(value.y),
                                            DorvaDockNumber(value.z));
}

// Appends to whatever the combo already holds, so a caller that refills a combo must clear it
// first.
void FillDorvaCombo(QComboBox *combo, const QStringList &names, const QVector<int> &codes)
{
    combo->addItems(OfferedTexts(names, codes));
}

// The flags replace the item's defaults, so a cell is read-only unless the caller passes
// Qt::ItemIsEditable. The item has no owner until it is given to a table with setItem.
QTableWidgetItem *NewDorvaDockItem(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
    return item;
}

// Takes a scope as section, item id and boundary id and returns the text of the first column.
// Empty text tells refreshFileParameters to leave the pair out, as for a block that the simulation
// no longer finds or a section not named here.
QString DorvaScopeText(const ISimulation &simulation, const IVector3D &scope)
{
    switch (scope.x) {
    case CDorvaSolver::Section_Blocks: {
        const CItem *item = simulation.GetItem(scope.y, -1);
        return item ? item->GetFullName() : QString();
    }
    case CDorvaSolver::Section_BoundaryConditions: {
        const CItem *item = simulation.GetItem(scope.y, -1);
        return item ? item->GetBCName(scope.z) : QString();
    }
    case CDorvaSolver::Section_Solve:
        return QStringLiteral("Solver");
    case CDorvaSolver::Section_MeanFlow:
        return QStringLiteral("Mean-Flow");
    case CDorvaSolver::Section_Turbulence:
        return QStringLiteral("Turbulence");
    default:
        return QString();
    }
}

// Any kind other than log and output gets the table lists. refreshFileParameters looks a stored
// name up in the result, and the index it finds there also picks the description.
const QStringList &DorvaCatalogueNames(int scopeKind, int section)
{
    switch (scopeKind) {
    case CDorvaScopeDialog::EntryKind_Log:
        return GetDorvaLogParameterNames(section);
    case CDorvaScopeDialog::EntryKind_Output:
        return GetDorvaPlotParameterNames(section);
    default:
        return GetDorvaTableParameterNames(section);
    }
}

// Must choose by the same kinds as DorvaCatalogueNames, since the index of a name is used to read
// this list.
const QStringList &DorvaCatalogueDescriptions(int scopeKind, int section)
{
    switch (scopeKind) {
    case CDorvaScopeDialog::EntryKind_Log:
        return GetDorvaLogParameterDescriptions(section);
    case CDorvaScopeDialog::EntryKind_Output:
        return GetDorvaPlotParameterDescriptions(section);
    default:
        return GetDorvaTableParameterDescriptions(section);
    }
}

// The species id is a level of its own, so GetSubPackIds on Equillibrium.Active lists the ids;
// species 3 has the key Equillibrium.Active.3.data. The spelling is part of the key: changed here,
// flags already in a record would not be found.
QString ComponentActiveKey(qint64 speciesId)
{
    return QStringLiteral("Equillibrium.Active.%1.data").arg(speciesId);
}

// The species ids the record marks active, in id order.
QVector<qint64> ActiveComponentIds(const CDorvaSolver &solver)
{
    QVector<qint64> active;
    for (qint64 id : solver.GetSubPackIds(QStringLiteral("Equillibrium.Active"))) {
        // An id being listed is not enough. Removing a species writes false to its flag, so the
        // value has to be read as well.
        if (solver.GetBool(ComponentActiveKey(id), false))
            active.append(id);
    }
    return active;
}
} // namespace

CDorvaSolverDataDock::CDorvaSolverDataDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui_CDorvaSolverDataDock>())
{
    // Kept by name, because a species id is just a position in the species list. The fractions add
    // up to 0.78 + 0.22 = 1; the species at zero are listed so that they become active as well.
    m_defaultComposition.insert(QStringLiteral("N2"), 0.78);
    m_defaultComposition.insert(QStringLiteral("O2"), 0.22);
    m_defaultComposition.insert(QStringLiteral("NO"), 0.0);
    m_defaultComposition.insert(QStringLiteral("N"), 0.0);
    m_defaultComposition.insert(QStringLiteral("O"), 0.0);

    // Group name and scope kind are known now; the three widget pointers stay null until setupUi
    // has made the widgets.
    m_outputs = {QStringLiteral("Output"), nullptr, nullptr, nullptr, CDorvaScopeDialog::EntryKind_Output, {}};
    m_logs = {QStringLiteral("Log"), nullptr, nullptr, nullptr, CDorvaScopeDialog::EntryKind_Log, {}};
    m_tables = {QStringLiteral("Table"), nullptr, nullptr, nullptr, CDorvaScopeDialog::EntryKind_Table, {}};

    // The page icons of the flow and turbulence pages are the model's.
    InitializeDorvaModelResources();
    m_form->setupUi(this);
    // The form cannot carry the tool box's own spacing.
    m_form->m_pToolBox->layout()->setSpacing(6);
    // The pointers must be set before InitialiseWidgets. Filling the output format combo there can
    // fire its index slot, and CurrentEntryId then asks list.files for its row even though no
    // simulation is bound.
    m_outputs.files = m_form->m_pOutputFilesTable;
    m_outputs.parameters = m_form->m_pOutputParametersTable;
    m_outputs.tabs = m_form->m_pOutputTabWidget;
    m_logs.files = m_form->m_pLogFilesTable;
    m_logs.parameters = m_form->m_pLogParametersTable;
    m_logs.tabs = m_form->m_pLogTabWidget;
    m_tables.files = m_form->m_pTableFilesTable;
    m_tables.parameters = m_form->m_pTableParametersTable;
    m_tables.tabs = m_form->m_pTableTabWidget;
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    InitialiseWidgets();
}

CDorvaSolverDataDock::~CDorvaSolverDataDock() = default;

// Puts the dock in the state it has before any simulation is bound: combos filled, and the rules
// set for flow entry 0, given pressure and no table creation. Bind later replaces this state with
// that of the record.
void CDorvaSolverDataDock::InitialiseWidgets()
{
    Ui_CDorvaSolverDataDock &f = *m_form;
    // No simulation is bound at -1, so index slots fired while the combos fill find nothing to
    // write to.
    m_simulationId = -1;
    m_refreshing = false;
    ApplyFlowEntryRule(0);
    ApplyPressureRule(false);

    FillDorvaCombo(f.m_pEOSCB, GetDorvaEOSNames(), MakeCodeList3());
    FillDorvaCombo(f.m_pKineticsModelCB, GetDorvaKineticsModelNames(), GetDorvaKineticsModelCodes());
    FillDorvaCombo(f.m_pReverseReactionsCB, GetDorvaReverseReactionsNames(), GetDorvaReverseReactionsCodes());
    // The code list used for filling must also be the one used for looking up a row: ShowSettings
    // turns the stored time marching code into a row with the same MakeCodeList3().
    FillDorvaCombo(f.m_pTimeMarchingCB, GetDorvaTimeMarchingNames(), MakeCodeList3());
    // Matches ApplyTimeMarchingRule(0), where the step count and the time step have no use; the
    // explicit multi-stage widgets are disabled below for the same reason.
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pStepsT), static_cast<QWidget *>(f.m_pStepsE),
                            static_cast<QWidget *>(f.m_pTimeStepT), static_cast<QWidget *>(f.m_pTimeStepE)})
        widget->setEnabled(false);
    FillDorvaCombo(f.m_pMethodCB, GetDorvaMethodNames(), MakeCodeList3());
    FillDorvaCombo(f.m_pImplicitMultiStageCB, GetDorvaImplicitMultiStageNames(), MakeCodeList4());
    // The first code of the list is left out by mid(1) and so has no row in the combo.
    FillDorvaCombo(f.m_pExplicitMultiStageCB, GetDorvaExplicitMultiStageNames(),
                   GetDorvaExplicitMultiStageCodes().mid(1));
    f.m_pExplicitMultiStageT->setEnabled(false);
    f.m_pExplicitMultiStageCB->setEnabled(false);
    FillDorvaCombo(f.m_pSpatialOrderCB, GetDorvaSpatialOrderNames(), MakeCodeList2());
    FillDorvaCombo(f.m_pLimiterCB, GetDorvaLimiterNames(), MakeCodeList4());
    // Starts with the single-component lists, in line with equation of state 0. ApplyEOSRule
    // replaces both convection lists when a record is shown.
    FillDorvaCombo(f.m_pConvectionFluxCB, GetDorvaConvectionFluxNames(true),
                   IndexOrder(GetDorvaConvectionFluxCodes(true).size()));
    FillDorvaCombo(f.m_pConvectionJacobianCB, GetDorvaConvectionJacobianNames(true),
                   IndexOrder(GetDorvaConvectionJacobianCodes(true).size()));
    FillDorvaCombo(f.m_pCellGradientEstimationCB, GetDorvaCellGradientEstimationNames(),
                   GetDorvaCellGradientEstimationCodes());
    FillDorvaCombo(f.m_pFaceGradientEstimationCB, GetDorvaFaceGradientEstimationNames(), MakeCodeList3());
    FillDorvaCombo(f.m_pWallDistanceEstimationCB, GetDorvaWallDistanceEstimationNames(), MakeCodeList3());
    FillDorvaCombo(f.m_pTurbModelCB, GetDorvaTurbulenceModelNames(), MakeCodeList3());
    FillDorvaCombo(f.m_pWallFuncCB, GetDorvaWallFunctionNames(), GetDorvaWallFunctionCodes());
    FillDorvaCombo(f.m_pTurbOrderCB, GetDorvaTurbulenceOrderNames(), MakeCodeList2());
    ApplyCreateTableRule(false);
    // These belong to the multi-component equations of state and stay disabled until ApplyEOSRule
    // enables those that the record's choice uses.
    for (QWidget *widget :
         {static_cast<QWidget *>(f.m_pCanteraDBFileT), static_cast<QWidget *>(f.m_pCanteraDBFileE),
          static_cast<QWidget *>(f.m_pCanteraDBFileB), static_cast<QWidget *>(f.m_pReactionDatabaseT),
          static_cast<QWidget *>(f.m_pReactionDatabaseE), static_cast<QWidget *>(f.m_pReactionDatabaseB),
          static_cast<QWidget *>(f.MultiComponentGas)})
        widget->setEnabled(false);
    FillDorvaCombo(f.m_pOutputFileFormatCB, GetDorvaOutputTypeNames(), MakeCodeList2());

    // Every list deletes by key, the table lists too.
    const QList<QPair<CTableWidget *, int>> lists = {
        {f.m_pOutputFilesTable, List_OutputFiles},   {f.m_pOutputParametersTable, List_OutputParameters},
        {f.m_pLogFilesTable, List_LogFiles},         {f.m_pLogParametersTable, List_LogParameters},
        {f.m_pTableFilesTable, List_TableFiles},     {f.m_pTableParametersTable, List_TableParameters},
        {f.m_pComponentsTable, List_Components}};
    // One slot serves all seven lists. The table id set here corresponds to the listId by which
    // SlotDeleteItem knows where the rows come from.
    for (const auto &list : lists) {
        list.first->SetTableId(list.second);
        connect(list.first, &CTableWidget::SignalDeleteItem, this, &CDorvaSolverDataDock::SlotDeleteItem);
    }
    // The lambda reads m_simulationId at the time it is called, so a drop goes to the simulation
    // bound then and not to the one bound when the handler was made.
    auto *drops = new CParameterDropHandler({List_OutputParameters, List_LogParameters},
                                            [this] { return m_simulationId; }, this);
    f.m_pLogParametersTable->SetMimeDataHandler(drops);
    f.m_pOutputParametersTable->SetMimeDataHandler(drops);

    f.m_pOutputTabWidget->setCurrentIndex(0);
    f.m_pTableTabWidget->setCurrentIndex(0);
    f.m_pLogTabWidget->setCurrentIndex(0);
    f.m_pToolBox->setCurrentIndex(0);
    // Table type 0 has no boundary name, and ApplyTableTypeRule hides the two widgets for it in
    // the same way.
    f.m_pBCNameT->hide();
    f.m_pBCNameE->hide();
    m_refreshing = false;
}

// Looks the simulation up by id on each call and keeps no pointer between calls. The cast gives
// null for another kind of simulation too, so callers test the result before using it.
CDorvaSimulation *CDorvaSolverDataDock::FindSimulation() const
{
    return dynamic_cast<CDorvaSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
}

// Points at the record inside the simulation, not at a copy. It must not be kept beyond the
// current call, since it lives no longer than the simulation.
CDorvaSolver *CDorvaSolverDataDock::FindSolver() const
{
    CDorvaSimulation *simulation = FindSimulation();
    return simulation ? &simulation->GetSolver() : nullptr;
}

// The viewer has no bearing on the solver record, so this does the same as SetSimulation.
void CDorvaSolverDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    Bind(simulationId);
}

void CDorvaSolverDataDock::SetSimulation(qint64 simulationId)
{
    Bind(simulationId);
}

void CDorvaSolverDataDock::Bind(qint64 simulationId)
{
    // A hidden dock keeps its old id and is not refreshed. Whoever shows it has to bind it again
    // after show().
    if (isHidden())
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    const bool available = dynamic_cast<const CDorvaSimulation *>(simulation) != nullptr;
    SetSimulationAvailable(available);
    // A simulation of another kind closes the dock and leaves m_simulationId as it was, so the
    // next successful bind is what replaces it.
    if (!available) {
        CloseDock();
        return;
    }
    emit SignalCloseExcept(this);
    // Bound or not, the record may have changed while the dock was hidden
    // (an undo): show it afresh, or a focus-out would write stale values.
    m_simulationId = simulationId;
    // Remembers the simulations this dock has met, so the default composition is considered on the
    // first bind alone. A composition emptied later is not filled again by showing the dock.
    if (!m_boundSimulations.contains(simulationId)) {
        m_boundSimulations.append(simulationId);
        // Cannot be null here: the same id has just passed the same cast, and m_simulationId was
        // set before the call.
        CDorvaSimulation *dorva = FindSimulation();
        // Asks whether any species is listed, not whether one is active. A record whose species
        // are all switched off therefore keeps that choice.
        if (dorva->GetSolver().GetSubPackIds(QStringLiteral("Equillibrium.Active")).isEmpty()) {
            dorva->BeginChange();
            WriteDefaultComposition(dorva->GetSolver());
            dorva->EndChange(false);
        }
    }
    SlotRefreshAll();
}

void CDorvaSolverDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(point)
    Q_UNUSED(indices)
}

void CDorvaSolverDataDock::on_m_pCloseB_clicked()
{
    // With the id cleared before hide(), an edit signal that hiding brings about finds no
    // simulation in WriteCurrentEntry and stores nothing.
    m_simulationId = -1;
    hide();
}

// ---- display rules

void CDorvaSolverDataDock::ApplyFlowEntryRule(int entry)
{
    // Entry 0 shows the Mach number with the angles, 1 and 2 show the velocity with the angles,
    // and 3 shows U, V and W without angles. Any other index, such as -1 for a combo without a
    // selection, hides them all. Hidden fields keep their text.
    Ui_CDorvaSolverDataDock &f = *m_form;
    f.m_pMachT->setVisible(entry == 0);
    f.m_pMachE->setVisible(entry == 0);
    f.m_pVelocityT->setVisible(entry == 1 || entry == 2);
    f.m_pVelocityE->setVisible(entry == 1 || entry == 2);
    const bool angles = entry >= 0 && entry <= 2;
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pAlphaT), static_cast<QWidget *>(f.m_pAlphaE),
                            static_cast<QWidget *>(f.m_pBetaT), static_cast<QWidget *>(f.m_pBetaE)})
        widget->setVisible(angles);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pUT), static_cast<QWidget *>(f.m_pUE),
                            static_cast<QWidget *>(f.m_pVT), static_cast<QWidget *>(f.m_pVE),
                            static_cast<QWidget *>(f.m_pWT), static_cast<QWidget *>(f.m_pWE)})
        widget->setVisible(entry == 3);
}

void CDorvaSolverDataDock::ApplyPressureRule(bool useIsa)
{
    // Keeps the two check boxes opposite and enables one group of fields: with useIsa the height
    // and atmosphere, without it the pressure and temperature. The disabled group keeps its values
    // on show.
    Ui_CDorvaSolverDataDock &f = *m_form;
    f.m_pISACB->setChecked(useIsa);
    f.m_pPressureCB->setChecked(!useIsa);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pPressureT), static_cast<QWidget *>(f.m_pPressureE),
                            static_cast<QWidget *>(f.m_pTemperatureT), static_cast<QWidget *>(f.m_pTemperatureE)})
        widget->setEnabled(!useIsa);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pHeightT), static_cast<QWidget *>(f.m_pHeightE),
                            static_cast<QWidget *>(f.m_pAtmosphereT), static_cast<QWidget *>(f.m_pAtmosphereE)})
        widget->setEnabled(useIsa);
}

void CDorvaSolverDataDock::ApplyFlowRegimeRule(int regime)
{
    // Regime 2 is the turbulent one. Any other regime disables the turbulence page and puts the
    // wall distance combo back on its first row, so code that wants the stored row on show must
    // set it after this call, as ShowSettings does.
    const bool turbulent = regime == 2;
    m_form->m_pTurbulenceModelPage->setEnabled(turbulent);
    m_form->m_pWallDistanceEstimationCB->setEnabled(turbulent);
    if (!turbulent)
        m_form->m_pWallDistanceEstimationCB->setCurrentIndex(0);
}

void CDorvaSolverDataDock::ApplyMethodRule(int method)
{
    // Method 2 swaps the implicit multi-stage list for the explicit one, and the sweeps apply to
    // method 1. For the multi-stage lists this decides visibility; whether the explicit list can
    // be used is up to ApplyTimeMarchingRule.
    Ui_CDorvaSolverDataDock &f = *m_form;
    f.m_pImplicitMultiStageT->setVisible(method != 2);
    f.m_pImplicitMultiStageCB->setVisible(method != 2);
    f.m_pExplicitMultiStageT->setVisible(method == 2);
    f.m_pExplicitMultiStageCB->setVisible(method == 2);
    f.m_pSweepsT->setEnabled(method == 1);
    f.m_pSweepsE->setEnabled(method == 1);
}

void CDorvaSolverDataDock::ApplyCFLPresetRule(int preset)
{
    // Preset 3 is the one whose CFL details can be edited. With another preset the fields stay
    // visible and filled but disabled.
    Ui_CDorvaSolverDataDock &f = *m_form;
    const QList<QWidget *> details = {
        f.m_pMFCFLT,           f.m_pTurbCFLT,           f.m_pInitialMFCFLT,        f.m_pInitialMFCFLE,
        f.m_pFinalMFCFLT,      f.m_pFinalMFCFLE,        f.m_pInitialTurbCFLT,      f.m_pInitialTurbCFLE,
        f.m_pFinalTurbCFLT,    f.m_pFinalTurbCFLE,      f.m_pMFCFLGrowthMethodT,   f.m_pMFCFLGrowthMethodCB,
        f.m_pTurbCFLGrowthMethodT, f.m_pTurbCFLGrowthMethodCB, f.m_pMFCFLGrowthStepsT, f.m_pMFCFLGrowthStepsE,
        f.m_pTurbCFLGrowthStepsT, f.m_pTurbCFLGrowthStepsE, f.m_pTimeStepReductionT, f.m_pTimeStepReductionE};
    for (QWidget *widget : details)
        widget->setEnabled(preset == 3);
}

void CDorvaSolverDataDock::ApplyTableTypeRule(int type)
{
    // Type 0 takes a starting and an end point, type 1 a point, a normal and a boundary name, and
    // type 2 the boundary name alone. The same six coordinate fields serve types 0 and 1, and just
    // the captions change.
    Ui_CDorvaSolverDataDock &f = *m_form;
    const QList<QWidget *> points = {f.m_pStartingPointXE, f.m_pStartingPointYE, f.m_pStartingPointZE,
                                     f.m_pEndPointXE,      f.m_pEndPointYE,      f.m_pEndPointZE,
                                     f.m_pTableXT,         f.m_pTableYT,         f.m_pTableZT,
                                     f.m_pStartingPointT,  f.m_pEndPointT};
    for (QWidget *widget : points)
        widget->setVisible(type != 2);
    f.m_pStartingPointT->setText(type == 1 ? tr("Point") : tr("Starting Point"));
    f.m_pEndPointT->setText(type == 1 ? tr("Normal") : tr("End Point"));
    f.m_pBCNameT->setVisible(type != 0);
    f.m_pBCNameE->setVisible(type != 0);
}

// Which gas rows an equation of state uses, and the convection lists it offers.
void CDorvaSolverDataDock::ApplyEOSRule(qint64 eos)
{
    // Equation of state 1 shows the table rows and hides the viscous model; 2 shows the kinetics
    // and reaction rows. Both enable the multi-component page and the Cantera database field. With
    // 0 the viscous model is visible and the page is disabled.
    Ui_CDorvaSolverDataDock &f = *m_form;
    const bool multi = eos == 1 || eos == 2;
    f.MultiComponentGas->setEnabled(multi);
    f.label->setVisible(eos != 1);
    f.m_pViscousModelCB->setVisible(eos != 1);
    f.m_pCanteraDBFileT->setEnabled(multi);
    f.m_pCanteraDBFileE->setEnabled(multi);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pDravinDBPathT_2), static_cast<QWidget *>(f.m_pTablePathE),
                            static_cast<QWidget *>(f.m_pTablePathB), static_cast<QWidget *>(f.m_pTabulateCB),
                            static_cast<QWidget *>(f.m_pTabulationResolutionT_2),
                            static_cast<QWidget *>(f.m_pDistributionTypeCB)})
        widget->setVisible(eos == 1);
    f.m_pKineticsModelT->setVisible(eos == 2);
    f.m_pKineticsModelCB->setVisible(eos == 2);
    for (QWidget *widget :
         {static_cast<QWidget *>(f.m_pReactionDatabaseT), static_cast<QWidget *>(f.m_pReactionDatabaseE),
          static_cast<QWidget *>(f.m_pReactionDatabaseB), static_cast<QWidget *>(f.m_pKineticsTimeSplitCB),
          static_cast<QWidget *>(f.m_pReverseReactionsT), static_cast<QWidget *>(f.m_pReverseReactionsCB)}) {
        widget->setVisible(eos == 2);
        widget->setEnabled(eos == 2);
    }
    // Empties and refills the two convection combos, which loses their selected rows. A caller
    // must set those rows after this rule, not before.
    RefillConvectionCombos(!multi);
}

void CDorvaSolverDataDock::RefillConvectionCombos(bool singleComponent)
{
    Ui_CDorvaSolverDataDock &f = *m_form;
    // Once cleared, the combo selects the first of the new texts by itself. The old row number is
    // not kept, since it may stand for another scheme in the other list.
    f.m_pConvectionFluxCB->clear();
    FillDorvaCombo(f.m_pConvectionFluxCB, GetDorvaConvectionFluxNames(singleComponent),
                   IndexOrder(GetDorvaConvectionFluxCodes(singleComponent).size()));
    f.m_pConvectionJacobianCB->clear();
    FillDorvaCombo(f.m_pConvectionJacobianCB, GetDorvaConvectionJacobianNames(singleComponent),
                   IndexOrder(GetDorvaConvectionJacobianCodes(singleComponent).size()));
}

void CDorvaSolverDataDock::ApplyTimeMarchingRule(qint64 timeMarching)
{
    // Time marching 0 uses iterations without time steps, 1 uses both, and 2 uses time steps with
    // the explicit stages but no iterations. The argument is the stored code, not a row of the
    // combo.
    Ui_CDorvaSolverDataDock &f = *m_form;
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pStepsT), static_cast<QWidget *>(f.m_pStepsE),
                            static_cast<QWidget *>(f.m_pTimeStepT), static_cast<QWidget *>(f.m_pTimeStepE)})
        widget->setEnabled(timeMarching != 0);
    const bool explicitUnsteady = timeMarching == 2;
    f.m_pIterationT->setEnabled(!explicitUnsteady);
    f.m_pIterationE->setEnabled(!explicitUnsteady);
    f.m_pExplicitMultiStageT->setEnabled(explicitUnsteady);
    f.m_pExplicitMultiStageCB->setEnabled(explicitUnsteady);
}

void CDorvaSolverDataDock::ApplyCreateTableRule(bool createTable)
{
    // Changes visibility alone: the limits and the point counts stay in the record and are shown
    // again when the box is checked.
    Ui_CDorvaSolverDataDock &f = *m_form;
    for (QWidget *widget :
         {static_cast<QWidget *>(f.m_pTabulatePMaxE), static_cast<QWidget *>(f.m_pTabulatePMinE),
          static_cast<QWidget *>(f.m_pTabulatePNumberOfPointsE), static_cast<QWidget *>(f.m_pTabulateTMaxE),
          static_cast<QWidget *>(f.m_pTabulateTMinE), static_cast<QWidget *>(f.m_pTabulateTNumberOfPointsE),
          static_cast<QWidget *>(f.m_pTabulatePMinT), static_cast<QWidget *>(f.m_pTabulatePMaxT),
          static_cast<QWidget *>(f.m_pTabulateNumberOfPointsT), static_cast<QWidget *>(f.m_pTabulatePressureT),
          static_cast<QWidget *>(f.m_pTabulateTemperatureT)})
        widget->setVisible(createTable);
}

// ---- refresh

void CDorvaSolverDataDock::SlotRefreshAll()
{
    // Shows the whole record afresh. Without a solver it disables the tool box and empties the
    // log, output and component lists, so rows of the previous simulation do not linger.
    Ui_CDorvaSolverDataDock &f = *m_form;
    const CDorvaSolver *solver = FindSolver();
    f.m_pToolBox->setEnabled(solver != nullptr);
    // Held for the whole refill, so that slots which test the flag do not store what the code puts
    // into the widgets. The rollback restores the earlier value rather than false, so a nested
    // refresh cannot lower the flag while this one is still running.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    if (!solver) {
        for (CTableWidget *table : {f.m_pLogFilesTable, f.m_pLogParametersTable, f.m_pOutputFilesTable,
                                    f.m_pOutputParametersTable, f.m_pComponentsTable})
            table->setRowCount(0);
        update();
        return;
    }
    ShowSettings(*solver);
    refreshComponentsTable();
    refreshFiles(m_outputs);
    refreshFiles(m_tables);
    refreshFiles(m_logs);
    f.m_pRefLengthE->setText(DorvaDockUnsetOrNumber(solver->GetDouble(QStringLiteral("Ref.Length"), 999999.0)));
    f.m_pRefAreaE->setText(DorvaDockUnsetOrNumber(solver->GetDouble(QStringLiteral("Ref.Area"), 999999.0)));
    f.m_pRefVelocityE->setText(DorvaDockUnsetOrNumber(solver->GetDouble(QStringLiteral("Ref.Velocity"), 999999.0)));
    // The default given to the getters is the unset marker itself, so a missing key and a stored
    // marker both end as an empty field.
    const DVector3D unset(999999.0, 999999.0, 999999.0);
    f.m_pRefMomentsLengthE->setText(DorvaDockVector(solver->GetDVector3D(QStringLiteral("Ref.MomentLength"), unset)));
    f.m_pRefMomentsPointE->setText(DorvaDockVector(solver->GetDVector3D(QStringLiteral("Ref.MomentPoint"), unset)));
}

void CDorvaSolverDataDock::ShowSettings(const CDorvaSolver &solver)
{
    // The order of the steps matters: a rule that refills or resets a combo runs before that combo
    // gets its stored row. The equation of state comes before the convection schemes, and the flow
    // regime before the wall distance. The defaults given here are what shows for a missing key.
    Ui_CDorvaSolverDataDock &f = *m_form;
    auto integer = [&solver](const char *key, qint64 defaultValue) {
        return solver.GetInt64(QLatin1String(key), defaultValue);
    };
    auto real = [&solver](const char *key, double defaultValue) {
        return solver.GetDouble(QLatin1String(key), defaultValue);
    };
    auto flag = [&solver](const char *key, bool defaultValue) {
        return solver.GetBool(QLatin1String(key), defaultValue);
    };
    auto text = [&solver](const char *key) { return solver.GetString(QLatin1String(key), QString()); };

    const int entry = int(integer("Flow.Entry", 0));
    f.m_pFlowEntryCB->setCurrentIndex(entry);
    ApplyFlowEntryRule(entry);
    f.m_pMachE->setText(DorvaDockNumber(real("Flow.Mach", 0.4)));
    f.m_pVelocityE->setText(DorvaDockNumber(real("Flow.Velocity", 0.0)));
    f.m_pAlphaE->setText(DorvaDockNumber(real("Flow.Alpha", 0.0)));
    f.m_pBetaE->setText(DorvaDockNumber(real("Flow.Beta", 0.0)));
    f.m_pUE->setText(DorvaDockNumber(real("Flow.U", 0.0)));
    f.m_pVE->setText(DorvaDockNumber(real("Flow.V", 0.0)));
    f.m_pWE->setText(DorvaDockNumber(real("Flow.W", 0.0)));
    f.m_pPressureE->setText(DorvaDockNumber(real("Flow.Pressure", 101325.0)));
    f.m_pTemperatureE->setText(DorvaDockNumber(real("Flow.Temperature", 288.0)));
    f.m_pHeightE->setText(DorvaDockNumber(real("Flow.Height", 0.0)));
    f.m_pAtmosphereE->setValue(int(integer("Flow.ISA", 0)));
    ApplyPressureRule(flag("Flow.UseISA", false));
    // The equation of state and the time marching arrange whole rows: shown
    // here as stored, so a change of simulation leaves nothing of the last.
    const qint64 eos = integer("Physical.EOS", 0);
    f.m_pEOSCB->setCurrentIndex(int(eos));
    ApplyEOSRule(eos);
    const int regime = int(integer("Physical.FlowRegime", 2));
    f.m_pFlowRegimeCB->setCurrentIndex(regime);
    ApplyFlowRegimeRule(regime);
    // A flag shown in a two-row combo: row 0 is false and row 1 is true.
    f.m_pLowMachCB->setCurrentIndex(flag("Physical.IsLowMach", false) ? 1 : 0);
    f.m_pKineticsModelCB->setCurrentIndex(int(integer("Equillibrium.KineticsModel", 0)));
    f.m_pThermodynamicsModelCB->setCurrentIndex(int(integer("Equillibrium.ThermodynamicsModel", 0)));
    f.m_pTransportModelCB->setCurrentIndex(int(integer("Equillibrium.TransportModel", 0)));
    f.m_pCanteraDBFileE->setText(text("Equillibrium.CanteraDatabase"));
    f.m_pReactionDatabaseE->setText(text("Equillibrium.ReactionDatabase"));
    f.m_pReverseReactionsCB->setCurrentIndex(int(integer("Equillibrium.ReverseReactions", 0)));
    const qint64 timeMarching = integer("Numerical.TimeMarching", 0);
    // The combo needs a row, so the stored code is looked up in the list the combo was filled
    // from; the rule on the next line takes the code itself.
    f.m_pTimeMarchingCB->setCurrentIndex(DorvaOfferedPosition(MakeCodeList3(), timeMarching));
    ApplyTimeMarchingRule(timeMarching);
    const int method = int(integer("Numerical.Method", 0));
    f.m_pMethodCB->setCurrentIndex(method);
    ApplyMethodRule(method);
    f.m_pImplicitMultiStageCB->setCurrentIndex(int(integer("Numerical.ImplicitMultiStage", 0)));
    // The default of -1 leaves the combo without a selected row, so a stage that was never chosen
    // does not look like the first one on offer.
    f.m_pExplicitMultiStageCB->setCurrentIndex(int(integer("Numerical.ExplicitMultiStage", -1)));
    f.m_pSpatialOrderCB->setCurrentIndex(int(integer("Numerical.SpatialOrder", 1)));
    f.m_pLimiterCB->setCurrentIndex(int(integer("Numerical.Limiter", 0)));
    // This key is an integer, so it has its own form of the unset marker; a stored 3 shows as 3
    // and 999999 as an empty field.
    const qint64 limiterParameter = integer("Numerical.LimiterParameter", 999999);
    f.m_pLimiterParameterE->setText(limiterParameter == 999999 ? QString() : QString::number(limiterParameter));
    // ApplyEOSRule above has already put the right scheme list into the combo. Set before it, this
    // row would be lost in the refill.
    f.m_pConvectionFluxCB->setCurrentIndex(int(integer("Numerical.ConvectionFlux", 0)));
    f.m_pConvectionJacobianCB->setCurrentIndex(int(integer("Numerical.ConvectionJacobian", 0)));
    f.m_pCellGradientEstimationCB->setCurrentIndex(int(integer("Numerical.CellGradientEstimation", 0)));
    f.m_pFaceGradientEstimationCB->setCurrentIndex(int(integer("Numerical.FaceGradientEstimation", 0)));
    f.m_pUnderRelaxationE->setValue(real("Numerical.Relaxation", 0.6));
    f.m_pSweepsE->setValue(int(integer("Numerical.Sweeps", 10)));
    // Set after ApplyFlowRegimeRule, which resets this combo for a regime that is not turbulent;
    // the stored row is therefore the one that shows.
    f.m_pWallDistanceEstimationCB->setCurrentIndex(int(integer("Numerical.WallDistanceEstimation", 0)));
    f.m_pTurbModelCB->setCurrentIndex(int(integer("Turb.Model", 0)));
    // The codes of the wall functions are not used as row numbers, so the row is the position of
    // the code in the list.
    f.m_pWallFuncCB->setCurrentIndex(DorvaOfferedPosition(GetDorvaWallFunctionCodes(), integer("Turb.WallFunction", 0)));
    f.m_pTurbOrderCB->setCurrentIndex(int(integer("Turb.Order", 2)));
    f.m_pTurbViscosityE->setText(DorvaDockUnsetOrNumber(real("Turb.ViscosityRatio", 999999.0)));
    f.m_pTurbIntensityE->setValue(int(integer("Turb.Intensity", 1)));
    f.m_pStepsE->setValue(int(integer("Steps.StepCount", 1000)));
    f.m_pTimeStepE->setText(DorvaDockNumber(real("Steps.TimeStep", 0.1)));
    f.m_pIterationE->setValue(int(integer("Steps.IterationCount", 5000)));
    f.m_pSaveEveryE->setValue(int(integer("Steps.SaveCheckPointEvery", 200)));
    f.m_pSaveDirectoryE->setText(text("Steps.SaveDirectory"));
    // Checked exactly while the input file gets the stop criterion.
    const double drop = real("Steps.ResConverge", kDorvaDockResDropDefault);
    // A missing key reads as 6 and checks the box. A stored 999999 unchecks it, and the disabled
    // field then shows 6 instead of the marker, ready for the box to be checked again.
    const bool useDrop = drop != kDorvaDockUnset;
    f.m_pNSResDropT->setChecked(useDrop);
    f.m_pNSResDropE->setEnabled(useDrop);
    f.m_pNSResDropE->setValue(useDrop ? drop : kDorvaDockResDropDefault);
    f.m_pKineticsTimeSplitCB->setChecked(flag("Kinetics.TimeSplit", false));
    const int preset = int(integer("CFL.Preset", 1));
    f.m_pCFLPresetCB->setCurrentIndex(preset);
    ApplyCFLPresetRule(preset);
    // The initial and final CFL numbers and the growth settings come from the solver's own
    // getters, not straight from a key as most fields around them do.
    f.m_pInitialMFCFLE->setText(DorvaDockNumber(solver.GetMFInitialCFL()));
    f.m_pFinalMFCFLE->setText(DorvaDockNumber(solver.GetMFFinalCFL()));
    f.m_pInitialTurbCFLE->setText(DorvaDockNumber(solver.GetTurbInitialCFL()));
    f.m_pFinalTurbCFLE->setText(DorvaDockNumber(solver.GetTurbFinalCFL()));
    f.m_pMFCFLGrowthMethodCB->setCurrentIndex(int(solver.GetMFGrowthMethod()));
    f.m_pTurbCFLGrowthMethodCB->setCurrentIndex(int(solver.GetTurbGrowthMethod()));
    f.m_pMFCFLGrowthStepsE->setValue(int(solver.GetMFGrowthSteps()));
    f.m_pTurbCFLGrowthStepsE->setValue(int(solver.GetTurbGrowthSteps()));
    f.m_pTimeStepReductionE->setValue(int(integer("CFL.TimeStepReduction", 4)));
    ShowGasSettings(solver);
}

// The keys the handlers write beyond the key table: the external
// acceleration and the rest of the gas page.
void CDorvaSolverDataDock::ShowGasSettings(const CDorvaSolver &solver)
{
    Ui_CDorvaSolverDataDock &f = *m_form;
    auto real = [&solver](const char *key, double defaultValue) {
        return solver.GetDouble(QLatin1String(key), defaultValue);
    };
    auto text = [&solver](const char *key) { return solver.GetString(QLatin1String(key), QString()); };
    // The default -1 and the unset value are both "not given": the field
    // shows its placeholder "Default", as the other fields do.
    const auto acceleration = [&real](const char *key) {
        // Both -1 and 999999 give an empty field, while 0 shows as 0 and 9.81 as 9.81. A missing
        // key takes the first of these ways, because -1 is also the default.
        const double value = real(key, kDorvaDockAccelerationDefault);
        return value == kDorvaDockAccelerationDefault ? QString() : DorvaDockUnsetOrNumber(value);
    };
    f.m_pExternalAccelerationXE->setText(acceleration("Physical.ExternalAccelerationX"));
    f.m_pExternalAccelerationYE->setText(acceleration("Physical.ExternalAccelerationY"));
    f.m_pExternalAccelerationZE->setText(acceleration("Physical.ExternalAccelerationZ"));
    const qint64 distribution = solver.GetInt64(QStringLiteral("Equillibrium.DistributionType"), 0);
    f.m_pDistributionTypeCB->setCurrentIndex(DorvaOfferedPosition(GetDorvaDistributionTypeCodes(), distribution));
    f.m_pSchmidtE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.SchmidtValue", kDorvaDockUnset)));
    f.m_pTurbulentSchmidtE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.TurbSchmidtValue", kDorvaDockUnset)));
    f.m_pThermoDatabaseE->setText(text("Equillibrium.ThermoDatabase"));
    f.m_pTransportDatabaseE->setText(text("Equillibrium.TransportDatabase"));
    f.m_pTablePathE->setText(text("Equillibrium.TablePath"));
    f.m_pMolarFractionsCB->setChecked(solver.GetBool(QStringLiteral("Equillibrium.Molar"), false));
    const bool createTable = solver.GetBool(QStringLiteral("Equillibrium.CreateTable"), false);
    f.m_pTabulateCB->setChecked(createTable);
    // Called with the value just read, so the rows for limits and point counts match the check box
    // even when its state did not change and no signal was sent.
    ApplyCreateTableRule(createTable);
    f.m_pTabulatePMinE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.MinPressure", 0.0)));
    f.m_pTabulatePMaxE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.MaxPressure", 0.0)));
    // The point counts are read as reals like the limits, so the same helper turns them into text;
    // 50.0 shows as 50.
    f.m_pTabulatePNumberOfPointsE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.NumberOfPointsPressure", 0.0)));
    // Temperture is how the key is spelled in the record. Changing it here alone would make the
    // field miss the stored value.
    f.m_pTabulateTMinE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.MinTemperture", 0.0)));
    f.m_pTabulateTMaxE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.MaxTemperture", 0.0)));
    f.m_pTabulateTNumberOfPointsE->setText(DorvaDockUnsetOrNumber(real("Equillibrium.NumberOfPointsTemperture", 0.0)));
}

void CDorvaSolverDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // A log parameter row can name a block or boundary that has gone. The refill leaves out a row
    // whose item is not found, while the stored pair stays in the record. Items of other
    // simulations and a hidden dock need no work.
    if (isVisible() && selectable && selectable->GetSimulationId() == m_simulationId) {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        refreshFileParameters(m_logs);
    }
}

// ---- components

void CDorvaSolverDataDock::refreshComponentsTable()
{
    const CDorvaSolver *solver = FindSolver();
    if (!solver)
        return;
    // Filling a cell sends itemChanged, which would store the shown fraction as if it had been
    // typed.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const QStringList &species = GetZultComponents();
    const QVector<qint64> active = ActiveComponentIds(*solver);
    CTableWidget *table = m_form->m_pComponentsTable;
    // Set before the cells, because QTableWidget takes items only for rows that exist.
    table->setRowCount(active.size());
    for (int row = 0; row < active.size(); ++row) {
        const qint64 id = active.at(row);
        // A record written against another species list: its number.
        const QString name = id < species.size() ? species.at(int(id)) : QString::number(id);
        // The name is read-only because the edit and remove slots turn its text back into the
        // species id.
        table->setItem(row, 0, NewDorvaDockItem(name, Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        // Ten digits instead of the usual six: an edit stores the number in this text, so digits
        // cut off here would be lost from the fraction.
        table->setItem(row, 1,
                       NewDorvaDockItem(QString::number(solver->GetComponentFraction(id), 'g', 10),
                                        Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    }
}

void CDorvaSolverDataDock::WriteDefaultComposition(CDorvaSolver &solver)
{
    // Both groups go first, so a species outside the default composition loses its fraction as
    // well as its active flag. No change is opened here; Bind and the reset button do that around
    // the call.
    solver.RemoveSubPack(QStringLiteral("Equillibrium.ComponentFraction"));
    solver.RemoveSubPack(QStringLiteral("Equillibrium.Active"));
    const QStringList &species = GetZultComponents();
    for (auto it = m_defaultComposition.cbegin(); it != m_defaultComposition.cend(); ++it) {
        // The id is the position of the name in the species list. A name that is not there is
        // skipped with a warning and the others are still written, so the fractions may then add
        // up to less than 1.
        const int id = species.indexOf(it.key());
        if (id < 0) {
            qWarning() << "The species" << it.key() << "of the default composition is not in the species list";
            continue;
        }
        solver.SetComponentFraction(id, it.value());
        // Set for species with a fraction of zero too, which is why they appear in the table after
        // a reset.
        solver.SetBool(ComponentActiveKey(id), true, false);
    }
}

void CDorvaSolverDataDock::resetComponentsTable()
{
    CDorvaSolver *solver = FindSolver();
    if (!solver)
        return;
    // Writes to the record without opening a change, so the caller must have one open.
    WriteDefaultComposition(*solver);
    refreshComponentsTable();
}

void CDorvaSolverDataDock::on_m_pAddComponentB_clicked()
{
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    const QStringList &species = GetZultComponents();
    const QVector<qint64> active = ActiveComponentIds(simulation->GetSolver());
    QStringList rows;
    // Runs parallel to rows. Active species are left out, so with species 0 and 1 active the
    // dialog's row 0 stands for species 2, and this list is what tells.
    QVector<int> ids;
    for (int id = 0; id < species.size(); ++id) {
        if (!active.contains(id)) {
            rows.append(species.at(id));
            ids.append(id);
        }
    }
    CListDialog dialog;
    dialog.setWindowTitle(tr("Append Components"));
    dialog.SetColumnCount(1);
    dialog.SetHeaderLabel(tr("Component"));
    dialog.SetFilterEnabled(true, false);
    dialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.SetRows(rows, 0, false);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    QVector<int> chosen;
    // The dialog gives rows, which become species ids through the parallel list; rows outside it
    // and repeated ids are dropped.
    for (int row : dialog.GetSelectedRows()) {
        if (row >= 0 && row < ids.size() && !chosen.contains(ids.at(row)))
            chosen.append(ids.at(row));
    }
    // Leaves before BeginChange, so accepting the dialog without a selection makes no change.
    if (chosen.isEmpty())
        return;
    simulation->BeginChange();
    // Sets the flag and not the fraction. A species removed earlier therefore comes back with the
    // fraction that is still stored for it.
    for (int id : chosen)
        simulation->GetSolver().SetBool(ComponentActiveKey(id), true, false);
    simulation->EndChange(false);
    refreshComponentsTable();
}

void CDorvaSolverDataDock::on_m_pRemoveComponentB_clicked()
{
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    CTableWidget *table = m_form->m_pComponentsTable;
    const QStringList &species = GetZultComponents();
    QVector<qint64> ids;
    // selectedItems() gives one item per cell, so a row with both cells selected comes twice; the
    // test for a known id below keeps it once.
    for (const QTableWidgetItem *item : table->selectedItems()) {
        const QTableWidgetItem *nameItem = table->item(item->row(), 0);
        bool numbered = false;
        qint64 id = nameItem ? species.indexOf(nameItem->text()) : -1;
        if (nameItem && id < 0) {
            // A name that is not in the species list may be the bare number refreshComponentsTable
            // shows for an id beyond the list: the text 57 gives id 57. Text that is no number
            // gives -1 and is skipped.
            id = nameItem->text().toLongLong(&numbered);
            if (!numbered)
                id = -1;
        }
        if (id >= 0 && !ids.contains(id))
            ids.append(id);
    }
    if (ids.isEmpty())
        return;
    simulation->BeginChange();
    // Switches the species off and leaves its fraction in the record, so the fractions of the
    // active species may no longer add up to 1.
    for (qint64 id : ids)
        simulation->GetSolver().SetBool(ComponentActiveKey(id), false, false);
    simulation->EndChange(false);
    refreshComponentsTable();
}

void CDorvaSolverDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem *item)
{
    // During a refresh the simulation is taken as null, so cells filled by code end here; so does
    // a change in the name column.
    CDorvaSimulation *simulation = m_refreshing ? nullptr : FindSimulation();
    if (!simulation || !item || item->column() != 1)
        return;
    const QTableWidgetItem *nameItem = m_form->m_pComponentsTable->item(item->row(), 0);
    const qint64 id = nameItem ? GetZultComponents().indexOf(nameItem->text()) : -1;
    if (id < 0)
        return;
    const double old = simulation->GetSolver().GetComponentFraction(id);
    bool ok = false;
    const double fraction = item->text().toDouble(&ok);
    // Accepts 0 to 1 with both ends included: 0.3 is stored, while 1.2, -0.1 and text that is no
    // number are replaced by the old fraction. NaN fails both comparisons and is refused too. The
    // sum over the species is not checked here.
    if (ok && !item->text().isEmpty() && fraction >= 0.0 && fraction <= 1.0) {
        simulation->BeginChange();
        simulation->GetSolver().SetComponentFraction(id, fraction);
        simulation->EndChange(false);
        return;
    }
    // Put the stored fraction back as the table shows it, without storing.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    item->setText(QString::number(old, 'g', 10));
}

void CDorvaSolverDataDock::on_m_pSetDefaultFractionB_clicked()
{
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = tr("Reset Fractions");
    question.text = tr("Would you like to reset the components' fraction?");
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    // Anything but Yes leaves the record alone. Yes changes more than the fractions, since the set
    // of active species goes back to the default one too.
    if (Prompt::Message(&simulation->GetSolver(), question) != PromptButton_Yes)
        return;
    // Opened here because resetComponentsTable writes without a change of its own; the removals
    // and the new values thus belong to one change.
    simulation->BeginChange();
    resetComponentsTable();
    simulation->EndChange(false);
}

// ---- entry lists

CDorvaSolverDataDock::SEntryList &CDorvaSolverDataDock::EntryList(int listId)
{
    // The files table and the parameters table of a group share one entry list. Ids not named here
    // fall to the tables, List_Components among them, so a caller must still test the id before it
    // changes anything.
    switch (listId) {
    case List_OutputFiles:
    case List_OutputParameters:
        return m_outputs;
    case List_LogFiles:
    case List_LogParameters:
        return m_logs;
    default:
        return m_tables;
    }
}

// Gives 0 without a solver, so a check of a row against the count then refuses any row.
int CDorvaSolverDataDock::EntryCount(const SEntryList &list) const
{
    const CDorvaSolver *solver = FindSolver();
    return solver ? solver->GetSubPackIds(list.group).size() : 0;
}

// A row is a position in the shown list, and the id is the entry's number in the record. They part
// once an entry has been deleted: with ids 0, 2 and 3, row 1 gives 2. No solver, no current row or
// a row past the end gives -1.
qint64 CDorvaSolverDataDock::CurrentEntryId(const SEntryList &list) const
{
    const CDorvaSolver *solver = FindSolver();
    const int row = list.files->currentRow();
    if (!solver || row < 0)
        return -1;
    const QVector<qint64> ids = solver->GetSubPackIds(list.group);
    return row < ids.size() ? ids.at(row) : -1;
}

// Calls write with the record and the key prefix of the selected entry, such as Log.2. with its
// closing dot, inside one change. It does nothing during a refresh, without a simulation or
// without a selected entry, so the slots that use it need not test for these.
template<class Write>
void CDorvaSolverDataDock::WriteCurrentEntry(const SEntryList &list, Write write)
{
    if (m_refreshing)
        return;
    CDorvaSimulation *simulation = FindSimulation();
    const qint64 id = CurrentEntryId(list);
    if (!simulation || id < 0)
        return;
    simulation->BeginChange();
    write(simulation->GetSolver(), list.group + QLatin1Char('.') + QString::number(id) + QLatin1Char('.'));
    simulation->EndChange(false);
}

void CDorvaSolverDataDock::refreshFiles(SEntryList &list)
{
    // Rebuilds the list of names, selects the first entry and shows its data and parameters. A
    // caller that wants another entry selected must do so afterwards.
    const CDorvaSolver *solver = FindSolver();
    if (!solver)
        return;
    // The data widgets are filled under the flag too: a value outside a spin
    // box's range would otherwise be clamped and written back.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const QVector<qint64> ids = solver->GetSubPackIds(list.group);
    list.files->setRowCount(ids.size());
    for (int row = 0; row < ids.size(); ++row) {
        const QString name = solver->GetString(list.group + QStringLiteral(".%1.Name").arg(ids.at(row)),
                                               QStringLiteral("NONAME"));
        list.files->setItem(row, 0,
                            NewDorvaDockItem(name, Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    }
    // Moves the current row, which both refreshes below read. They are called directly because an
    // empty list sends no selection signal and still needs its tabs disabled.
    if (!ids.isEmpty())
        list.files->selectRow(0);
    refreshFileData(list);
    refreshFileParameters(list);
    list.parameters->clearSelection();
}

void CDorvaSolverDataDock::refreshFileData(SEntryList &list)
{
    // Does not raise m_refreshing itself. The caller must have done so, or setting a widget would
    // write its value straight back to the entry.
    const CDorvaSolver *solver = FindSolver();
    if (!solver)
        return;
    const qint64 id = CurrentEntryId(list);
    list.tabs->setEnabled(id >= 0);
    if (id < 0)
        return;
    const QString prefix = list.group + QLatin1Char('.') + QString::number(id) + QLatin1Char('.');
    auto integer = [&](const char *key, qint64 defaultValue) {
        return int(solver->GetInt64(prefix + QLatin1String(key), defaultValue));
    };
    Ui_CDorvaSolverDataDock &f = *m_form;
    // The list is told by its address, so it has to be passed by reference all the way; a copy
    // would be taken for the tables.
    if (&list == &m_logs) {
        f.m_pLogWriteIntervalCB->setCurrentIndex(integer("WriteInterval", 0));
        f.m_pLogWriteToTerminalCB->setCurrentIndex(solver->GetBool(prefix + QStringLiteral("WriteToScreen"), false));
    } else if (&list == &m_outputs) {
        f.m_pOutputWriteIntervalE->setValue(integer("WriteInterval", 200));
        f.m_pOutputPositionStampCB->setCurrentIndex(integer("PositionStamp", 1));
        f.m_pOutputFileFormatCB->setCurrentIndex(integer("Type", 0));
    } else {
        f.m_pTableWriteIntervalE->setValue(integer("WriteInterval", 200));
        f.m_pTablePositionStampCB->setCurrentIndex(integer("PositionStamp", 1));
        f.m_pTableShapeCB->setCurrentIndex(integer("Shape", 0));
        // The row goes both to the combo and to the rule. The type slot translates a row back into
        // a code with the same code list.
        const int type = DorvaOfferedPosition(MakeCodeList3(), integer("Type", 0));
        f.m_pTableTypeCB->setCurrentIndex(type);
        ApplyTableTypeRule(type);
        // A point the file leaves out shows no number, only "Default".
        const QStringList start = TablePointTexts(*solver, list.group, id, QStringLiteral("StartingPoint"));
        const QStringList end = TablePointTexts(*solver, list.group, id, QStringLiteral("EndPoint"));
        f.m_pStartingPointXE->setText(start.at(0));
        f.m_pStartingPointYE->setText(start.at(1));
        f.m_pStartingPointZE->setText(start.at(2));
        f.m_pEndPointXE->setText(end.at(0));
        f.m_pEndPointYE->setText(end.at(1));
        f.m_pEndPointZE->setText(end.at(2));
        f.m_pBCNameE->setText(solver->GetString(prefix + QStringLiteral("BCName"), QString()));
    }
}

void CDorvaSolverDataDock::refreshFileParameters(SEntryList &list)
{
    // Shows the parameter pairs of the selected entry as scope, name and description. A pair whose
    // scope or name can no longer be resolved is left out of the view but stays in the record.
    const CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CDorvaSolver &solver = simulation->GetSolver();
    const int row = list.files->currentRow();
    // Cleared before the early return, so that an empty view leaves no old positions behind for a
    // deletion to use.
    list.shownPositions.clear();
    if (row < 0 || row >= EntryCount(list)) {
        list.tabs->setEnabled(false);
        list.parameters->setRowCount(0);
        return;
    }
    list.tabs->setEnabled(true);
    QStringList parameters;
    QVector<IVector3D> scopes;
    if (&list == &m_logs) {
        // The parameter getters and setters of the solver take the row of the entry, while the
        // keys of its other data are built from the entry id.
        parameters = solver.GetLogParameterList(row);
        scopes = solver.GetLogScopeInfoList(row);
    } else if (&list == &m_outputs) {
        parameters = solver.GetOutputParameterList(row);
        scopes = solver.GetOutputScopeInfoList(row);
    } else {
        parameters = solver.GetTableParameterList(row);
        scopes = solver.GetTableScopeInfoList(row);
    }
    list.parameters->clearContents();
    list.parameters->setRowCount(parameters.size());
    int out = 0;
    // Name and scope belong together by position, so the shorter list sets the end.
    for (int i = 0; i < parameters.size() && i < scopes.size(); ++i) {
        const IVector3D &scope = scopes.at(i);
        const QString scopeText = DorvaScopeText(*simulation, scope);
        if (scopeText.isEmpty())
            continue;
        const int section = int(scope.x);
        // The name is searched in the catalogue of its own section. The position found also serves
        // as the index into the descriptions, where a missing one becomes empty text.
        const int position = DorvaCatalogueNames(list.scopeKind, section).indexOf(parameters.at(i));
        if (position < 0)
            continue;
        const QStringList &descriptions = DorvaCatalogueDescriptions(list.scopeKind, section);
        const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        QTableWidgetItem *scopeItem = NewDorvaDockItem(scopeText, flags);
        scopeItem->setIcon(GetDorvaSectionIcon(section));
        // Column positions use out and not i, so skipped pairs leave no gap between the shown
        // rows.
        list.parameters->setItem(out, 0, scopeItem);
        list.parameters->setItem(out, 1, NewDorvaDockItem(parameters.at(i), flags));
        list.parameters->setItem(
            out, 2, NewDorvaDockItem(position < descriptions.size() ? descriptions.at(position) : QString(), flags));
        // Links the shown row to its pair in the record. Of three pairs with the second hidden,
        // this becomes 0, 2, and SlotDeleteItem then knows that row 1 means pair 2.
        list.shownPositions.append(i);
        ++out;
    }
}

void CDorvaSolverDataDock::refreshTableFileData()
{
    // refreshFileData leaves the flag to its caller; refreshFileParameters raises it itself, which
    // is why the next method has no such line.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    refreshFileData(m_tables);
}

void CDorvaSolverDataDock::refreshTableFileParameters()
{
    refreshFileParameters(m_tables);
}

void CDorvaSolverDataDock::AddEntry(SEntryList &list)
{
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    CDorvaSolver &solver = simulation->GetSolver();
    simulation->BeginChange();
    // The solver returns the index of the new entry, which is used below as its row in the rebuilt
    // list.
    const int index = &list == &m_logs ? solver.AddLog() : &list == &m_outputs ? solver.AddOutput() : solver.AddTable();
    simulation->EndChange(false);
    refreshFiles(list);
    // refreshFiles has selected the first row. This moves on to the new entry outside the refresh
    // flag, and the selection slot then shows its data and parameters.
    list.files->selectRow(index);
}

void CDorvaSolverDataDock::on_m_pAddLogFileB_clicked() { AddEntry(m_logs); }
void CDorvaSolverDataDock::on_m_pAddOutputFileB_clicked() { AddEntry(m_outputs); }
void CDorvaSolverDataDock::on_m_pAddTableFileB_clicked() { AddEntry(m_tables); }

void CDorvaSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    // The button joins the path of the table's own delete signal, so both ways drop repeated rows
    // and make one change.
    SlotDeleteItem(m_form->m_pLogFilesTable->selectedItems(), List_LogFiles);
}

void CDorvaSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    SlotDeleteItem(m_form->m_pOutputFilesTable->selectedItems(), List_OutputFiles);
}

void CDorvaSolverDataDock::on_m_pRemoveTableFileB_clicked()
{
    SlotDeleteItem(m_form->m_pTableFilesTable->selectedItems(), List_TableFiles);
}

void CDorvaSolverDataDock::on_m_pLogFilesTable_itemSelectionChanged()
{
    // Filling the widgets for a newly selected entry would otherwise reach WriteCurrentEntry,
    // which would store values clamped by the widgets in that entry.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    refreshFileData(m_logs);
    refreshFileParameters(m_logs);
}

void CDorvaSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged()
{
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    refreshFileData(m_outputs);
    refreshFileParameters(m_outputs);
}

void CDorvaSolverDataDock::on_m_pTableFilesTable_itemSelectionChanged()
{
    // Besides the values, the entry's table type is shown, so the point and boundary name fields
    // change with the selection.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    refreshFileData(m_tables);
    refreshFileParameters(m_tables);
}

void CDorvaSolverDataDock::RenameEntry(SEntryList &list, QTableWidgetItem *item)
{
    CDorvaSimulation *simulation = m_refreshing ? nullptr : FindSimulation();
    if (!simulation || !item)
        return;
    // The ids are read in the order refreshFiles used for the rows, so the item's row picks the
    // entry it shows.
    const QVector<qint64> ids = simulation->GetSolver().GetSubPackIds(list.group);
    if (item->row() < 0 || item->row() >= ids.size())
        return;
    const QString key = list.group + QStringLiteral(".%1.Name").arg(ids.at(item->row()));
    const QString old = simulation->GetSolver().GetString(key, QStringLiteral("NONAME"));
    const QString text = item->text();
    // itemChanged is also sent for changes other than the text; equal text ends here without a
    // change to the record.
    if (text == old)
        return;
    // The name is a word of the input file: it must stay on its line.
    if (text.isEmpty() || !IsInputFileLineText(text)) {
        // Raised because setText sends itemChanged again and would bring this method back in.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        item->setText(old);
        return;
    }
    simulation->BeginChange();
    simulation->GetSolver().SetString(key, text, QString());
    simulation->EndChange(false);
}

void CDorvaSolverDataDock::on_m_pLogFilesTable_itemChanged(QTableWidgetItem *item) { RenameEntry(m_logs, item); }
void CDorvaSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem *item)
{
    RenameEntry(m_outputs, item);
}
void CDorvaSolverDataDock::on_m_pTableFilesTable_itemChanged(QTableWidgetItem *item) { RenameEntry(m_tables, item); }

void CDorvaSolverDataDock::ChooseParameters(SEntryList &list)
{
    CDorvaSimulation *simulation = FindSimulation();
    const int row = list.files->currentRow();
    // The row is tested against the record as well, because the dialog and the solver's list
    // setters both take it as an index.
    if (!simulation || row < 0 || row >= EntryCount(list))
        return;
    CDorvaScopeDialog dialog;
    dialog.BuildTree(m_simulationId, row, list.scopeKind);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    CDorvaSolver &solver = simulation->GetSolver();
    simulation->BeginChange();
    // Names and scopes match by position, so both lists are replaced in the same change; replacing
    // one alone would tie names to the wrong scopes.
    if (&list == &m_logs) {
        solver.SetLogParameterList(row, dialog.GetParameterList());
        solver.SetLogScopeInfoList(row, dialog.GetScopeInfoList());
    } else if (&list == &m_outputs) {
        solver.SetOutputParameterList(row, dialog.GetParameterList());
        solver.SetOutputScopeInfoList(row, dialog.GetScopeInfoList());
    } else {
        solver.SetTableParameterList(row, dialog.GetParameterList());
        solver.SetTableScopeInfoList(row, dialog.GetScopeInfoList());
    }
    simulation->EndChange(false);
    refreshFileParameters(list);
}

void CDorvaSolverDataDock::on_m_pAddLogParameterB_clicked() { ChooseParameters(m_logs); }
void CDorvaSolverDataDock::on_m_pAddOutputParameterB_clicked() { ChooseParameters(m_outputs); }
void CDorvaSolverDataDock::on_m_pAddTableParameterB_clicked() { ChooseParameters(m_tables); }

void CDorvaSolverDataDock::on_m_pLogWriteIntervalCB_currentIndexChanged(int index)
{
    // Stores the combo's row itself. The last argument, 0, is the default that refreshFileData
    // reads for the same key; the two have to agree.
    WriteCurrentEntry(m_logs, [index](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), index, 0);
    });
}

void CDorvaSolverDataDock::on_m_pLogWriteToTerminalCB_currentIndexChanged(int index)
{
    WriteCurrentEntry(m_logs, [index](CDorvaSolver &solver, const QString &prefix) {
        // Row 1 means yes; any other index, -1 included, stores false.
        solver.SetBool(prefix + QStringLiteral("WriteToScreen"), index == 1, false);
    });
}

void CDorvaSolverDataDock::on_m_pOutputWriteIntervalE_valueChanged(int value)
{
    WriteCurrentEntry(m_outputs, [value](CDorvaSolver &solver, const QString &prefix) {
        // Outputs and tables hold the interval as a number from a spin box, with 200 as the
        // default here and in refreshFileData.
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), value, 200);
    });
}

void CDorvaSolverDataDock::on_m_pOutputPositionStampCB_currentIndexChanged(int index)
{
    WriteCurrentEntry(m_outputs, [index](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("PositionStamp"), index, 1);
    });
}

void CDorvaSolverDataDock::on_m_pOutputFileFormatCB_currentIndexChanged(int index)
{
    // An index of -1 means that no row is selected, as after a clear(), and is no format to store.
    if (index < 0)
        return;
    WriteCurrentEntry(m_outputs, [index](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Type"), index, 0);
    });
}

void CDorvaSolverDataDock::on_m_pTableWriteIntervalE_valueChanged(int value)
{
    WriteCurrentEntry(m_tables, [value](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("WriteInterval"), value, 200);
    });
}

void CDorvaSolverDataDock::on_m_pTablePositionStampCB_currentIndexChanged(int index)
{
    WriteCurrentEntry(m_tables, [index](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("PositionStamp"), index, 1);
    });
}

void CDorvaSolverDataDock::on_m_pTableShapeCB_currentIndexChanged(int index)
{
    WriteCurrentEntry(m_tables, [index](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Shape"), index, 0);
    });
}

void CDorvaSolverDataDock::on_m_pTableTypeCB_currentIndexChanged(int index)
{
    // refreshFileData applies the type rule itself, so nothing is left to do for a row set by
    // code.
    if (m_refreshing)
        return;
    ApplyTableTypeRule(index);
    bool found = false;
    // Turns the row back into the code that the record holds; a row that stands for no code leaves
    // the entry as it is.
    const qint64 code = DorvaOfferedValue(MakeCodeList3(), index, &found);
    if (!found)
        return;
    WriteCurrentEntry(m_tables, [code](CDorvaSolver &solver, const QString &prefix) {
        solver.SetInt64(prefix + QStringLiteral("Type"), code, 0);
    });
}

void CDorvaSolverDataDock::WriteTablePoint(const QString &name, const QString &text)
{
    // Empty text stores 0 and marks the coordinate as missing; the text 2.5 stores 2.5 and marks
    // it as present. The mark is needed because 0 is a valid coordinate and cannot itself mean
    // missing.
    double value = 0.0;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toDouble(&ok);
        // A coordinate half typed ("-", "1e") is no value yet: keep the stored one.
        if (!ok)
            return;
    }
    WriteCurrentEntry(m_tables, [&](CDorvaSolver &solver, const QString &prefix) {
        solver.SetDouble(prefix + name, value, 0.0);
        // For StartingPointX of entry 1 the mark is Table.1.ExistStartingPointX. Value and mark
        // are written in one change, so they cannot disagree after it.
        solver.SetBool(prefix + QStringLiteral("Exist") + name, !text.isEmpty(), false);
    });
}

void CDorvaSolverDataDock::on_m_pStartingPointXE_textEdited(const QString &text)
{
    // textEdited is sent for typing and not for setText, so showing another entry does not come
    // through here. It is sent at each keystroke, hence the care for half-typed numbers in
    // WriteTablePoint.
    WriteTablePoint(QStringLiteral("StartingPointX"), text);
}
void CDorvaSolverDataDock::on_m_pStartingPointYE_textEdited(const QString &text)
{
    WriteTablePoint(QStringLiteral("StartingPointY"), text);
}
void CDorvaSolverDataDock::on_m_pStartingPointZE_textEdited(const QString &text)
{
    WriteTablePoint(QStringLiteral("StartingPointZ"), text);
}
void CDorvaSolverDataDock::on_m_pEndPointXE_textEdited(const QString &text)
{
    // For table type 1 this field is captioned as the normal, but the value goes to the same
    // EndPoint keys.
    WriteTablePoint(QStringLiteral("EndPointX"), text);
}
void CDorvaSolverDataDock::on_m_pEndPointYE_textEdited(const QString &text)
{
    WriteTablePoint(QStringLiteral("EndPointY"), text);
}
void CDorvaSolverDataDock::on_m_pEndPointZE_textEdited(const QString &text)
{
    WriteTablePoint(QStringLiteral("EndPointZ"), text);
}

void CDorvaSolverDataDock::on_m_pBCNameE_textEdited(const QString &text)
{
    // The name goes into the input file on one line.
    if (!IsInputFileLineText(text))
        return;
    // The lambda runs before WriteCurrentEntry returns, so it can hold the text by reference.
    WriteCurrentEntry(m_tables, [&text](CDorvaSolver &solver, const QString &prefix) {
        solver.SetString(prefix + QStringLiteral("BCName"), text, QString());
    });
}

// ---- deleting rows

void CDorvaSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong listId)
{
    // Deletes the rows behind the given cells: whole entries for a files list, pairs of the
    // selected entry for a parameters list. The cells become row numbers before the record is
    // touched, because the refresh at the end replaces the table items.
    CDorvaSimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    QVector<int> rows;
    for (const QTableWidgetItem *item : items) {
        // An item that belongs to no table has no row and is skipped; several cells of one row
        // count once.
        const int row = item && item->tableWidget() ? item->row() : -1;
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    CDorvaSolver &solver = simulation->GetSolver();
    SEntryList &list = EntryList(int(listId));
    // The cases below leave by break and not by return, even when there is nothing to delete, so
    // that the matching EndChange is reached.
    simulation->BeginChange();
    switch (listId) {
    case List_OutputFiles:
    case List_LogFiles:
    case List_TableFiles: {
        // Read once before the loop, since the shown rows refer to the entries as they were. With
        // ids 0, 2 and 3, rows 2 and 0 remove the entries 3 and 0.
        const QVector<qint64> ids = solver.GetSubPackIds(list.group);
        for (int row : rows) {
            if (row < ids.size())
                solver.RemoveSubPack(list.group + QLatin1Char('.') + QString::number(ids.at(row)));
        }
        break;
    }
    case List_OutputParameters:
    case List_LogParameters:
    case List_TableParameters: {
        // The rows belong to the entry selected in the files list; without a valid one there is
        // nothing they could refer to.
        const int entry = list.files->currentRow();
        if (entry < 0 || entry >= EntryCount(list))
            break;
        QStringList parameters = listId == List_LogParameters      ? solver.GetLogParameterList(entry)
                                 : listId == List_OutputParameters ? solver.GetOutputParameterList(entry)
                                                                   : solver.GetTableParameterList(entry);
        QVector<IVector3D> scopes = listId == List_LogParameters      ? solver.GetLogScopeInfoList(entry)
                                    : listId == List_OutputParameters ? solver.GetOutputScopeInfoList(entry)
                                                                      : solver.GetTableScopeInfoList(entry);
        // A shown row stands for the position it was filled from: hidden
        // parameters before it do not move it.
        QVector<int> positions;
        for (int row : rows) {
            // A row past the filled ones stands for no pair and is ignored.
            if (row < list.shownPositions.size())
                positions.append(list.shownPositions.at(row));
        }
        // Highest position first, so a removal does not move those still to come. Taking 1 and
        // then 3 out of five pairs would hit the one that was at 4; taking 3 and then 1 hits both.
        std::sort(positions.begin(), positions.end(), std::greater<int>());
        for (int position : positions) {
            // Each list is checked against its own size, as the two may differ in length; where
            // both have the position, name and scope go together.
            if (position < parameters.size())
                parameters.removeAt(position);
            if (position < scopes.size())
                scopes.removeAt(position);
        }
        // Both shortened lists go back to the group they were read from, in one change, so that
        // names and scopes still match by position.
        if (listId == List_LogParameters) {
            solver.SetLogParameterList(entry, parameters);
            solver.SetLogScopeInfoList(entry, scopes);
        } else if (listId == List_OutputParameters) {
            solver.SetOutputParameterList(entry, parameters);
            solver.SetOutputScopeInfoList(entry, scopes);
        } else {
            solver.SetTableParameterList(entry, parameters);
            solver.SetTableScopeInfoList(entry, scopes);
        }
        break;
    }
    default:
        break;
    }
    simulation->EndChange(false);
    // Done after the change is closed, so the view shows the finished record. Deleted entries need
    // the whole list rebuilt, deleted parameters just their own table, and other list ids change
    // nothing.
    if (listId == List_OutputFiles || listId == List_LogFiles || listId == List_TableFiles)
        refreshFiles(list);
    else if (listId == List_OutputParameters || listId == List_LogParameters || listId == List_TableParameters)
        refreshFileParameters(list);
}
