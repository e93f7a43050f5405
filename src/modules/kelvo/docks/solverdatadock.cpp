/*
 * Shows and edits the solver settings of one Kelvo simulation, held by id and looked up again at
 * each use. Construction sets up the form, then Initialize fills the combos, tables and table ids
 * that do not depend on a simulation; SetSimulation binds an id and refills the widgets. Combo
 * entries go through order lists that map an item's index to a stored value, and OptionCombos is
 * the common source for filling and for reading them. Edits reach the solver through EditSolver,
 * which brackets them as a simulation change. PrepareStandAlone switches the dock to running as
 * its own window, where closing first asks about unsaved edits.
 */
#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/tablewidget.h"

#include <QCloseEvent>
#include <QLayout>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <iterator>

namespace
{
// Zones, bodies and formations: the items the output and log scopes name.
constexpr qint64 kSolverDockScopeMasks[] = {128, 256, 512};
// Rows a CFL schedule table shows without scrolling.
constexpr int kCFLVisibleRows = 4;

// Works on its own copy, so the shared order list stays whole. Removing 2 from {0, 1, 2, 3} gives
// {0, 1, 3}: later entries move up an index but keep their values.
QVector<int> WithoutValue(QVector<int> order, int value)
{
    order.removeAll(value);
    return order;
}

void SetWidgetsVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}

// Hides the page and takes it out of the tool box; nothing when it is not
// in it (any more).
void RemoveToolBoxPage(QToolBox *toolBox, QWidget *page)
{
    // Looked up by page and not by a fixed number, because each removal shifts the pages behind
    // it. QToolBox::removeItem does not delete the widget, so the form's pointers to the page and
    // its contents stay valid.
    const int index = toolBox->indexOf(page);
    if (index < 0)
        return;
    page->hide();
    toolBox->removeItem(index);
}
} // namespace

CSolverDataDock::CSolverDataDock(QWidget *parent) : CDockWidget(parent), m_form(std::make_unique<Ui_CSolverDataDock>())
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetFlagA(false);
    SetSimulationAvailable(true);
    // The page icons are the application's.
    InitializeUiResources();
    m_form->setupUi(this);
    // The form cannot carry the spacing between the tool box's page buttons.
    m_form->m_pToolBox->layout()->setSpacing(1);
    // Enlarges the fonts of the widgets that exist now; the table items made later in Initialize
    // are enlarged one by one.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Initialize();
}

CSolverDataDock::~CSolverDataDock() = default;

// Runs once from the constructor, after setupUi. It needs no simulation: what depends on one is
// left to RefillWidgets.
void CSolverDataDock::Initialize()
{
    Ui_CSolverDataDock &f = *m_form;
    m_simulationId = -1;

    for (CLineEdit *edit : {static_cast<CLineEdit *>(f.m_pSORMFE), static_cast<CLineEdit *>(f.m_pSORTurbE),
                            static_cast<CLineEdit *>(f.m_pSORNEQE)})
        edit->SetRange(0.0, 2.0);

    // The offered ids decide which cutoff rows show. With no ids at all the whole page goes,
    // instead of staying behind empty.
    const QVector<int> &cutoffIds = GetCutoffVariableIds();
    if (cutoffIds.isEmpty()) {
        RemoveToolBoxPage(f.m_pToolBox, f.m_pCutoff);
    } else {
        // The position in this list is the variable id tested below, so the order must not change.
        // With ids {0, 2} the pressure and density rows show and the other four are hidden.
        const QList<std::array<QWidget *, 3>> cutoffRows = {
            {f.m_pPressureCutoffT, f.m_pPressureCutoffMin, f.m_pPressureCutoffMax},
            {f.m_pTemperatureCutoffT, f.m_pTemperatureCutoffMin, f.m_pTemperatureCutoffMax},
            {f.m_pDensityCutoffT, f.m_pDensityCutoffMin, f.m_pDensityCutoffMax},
            {f.m_pGasFractionCutoffT, f.m_pGasFractionCutoffMin, f.m_pGasFractionCutoffMax},
            {f.m_pVaporFractionCutoffT, f.m_pVaporFractionCutoffMin, f.m_pVaporFractionCutoffMax},
            {f.m_pMassFractionCutoffT, f.m_pMassFractionCutoffMin, f.m_pMassFractionCutoffMax}};
        for (int variable = 0; variable < cutoffRows.size(); ++variable) {
            for (QWidget *widget : cutoffRows.at(variable))
                widget->setVisible(cutoffIds.contains(variable));
        }
    }

    // A choice between fewer than two models is no choice, so label and combo disappear together.
    SetWidgetsVisible({f.m_pPhysicalModelT, f.m_pPhysicalModelCB}, GetPhysicalModelOrder().size() > 1);

    // These four combos have no order list: they get the names as they come, they are not part of
    // OptionCombos, and OptionOrder returns an empty list for them.
    const QList<QPair<QComboBox *, QStringList>> chimeraCombos = {{f.m_pCuttingAlgorithmCB, GetCuttingAlgorithmNames()},
                                                                   {f.m_pAutoEnclaveCB, GetAutoEnclaveNames()},
                                                                   {f.m_pInterpolationCB, GetInterpolationNames()},
                                                                   {f.m_pTrilinearCB, GetTrilinearNames()}};
    for (const auto &combo : chimeraCombos) {
        combo.first->clear();
        combo.first->addItems(combo.second);
    }

    const QStringList &suitabilityNames = GetSuitabilityFunctionNames();
    f.m_pSuitabilityFunctionTable->setRowCount(6);
    // One row for each suitability function, name in column 0 and weight in column 1. The third
    // row, index 2, starts with weight 1 and the others with 0. setItem hands the items to the
    // table, which deletes them.
    for (int row = 0; row < 6; ++row) {
        auto *name = new QTableWidgetItem(OptionAt(suitabilityNames, row));
        auto *weight = new QTableWidgetItem(row == 2 ? QStringLiteral("1") : QStringLiteral("0"));
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), name, false);
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), weight, false);
        f.m_pSuitabilityFunctionTable->setItem(row, 0, name);
        f.m_pSuitabilityFunctionTable->setItem(row, 1, weight);
    }

    // The position in this array becomes the table id, 0 for the mean flow CFL table up to 8 for
    // the log parameter table. Inserting or moving an entry renumbers the ones after it.
    CTableWidget *const tables[] = {f.m_pMFCFLTable,         f.m_pTurbCFLTable,        f.m_pNEQCFLTable,
                                          f.m_pOutputFilesTable,    f.m_pComponentsTable,     f.m_pOutputParametersTable,
                                          f.m_pOutputScopeTable,    f.m_pLogFileTable,        f.m_pLogParameterTable};
    for (qint64 id = 0; id < qint64(std::size(tables)); ++id) {
        CTableWidget *table = tables[id];
        table->SetTableId(id);
        connect(table, &CTableWidget::SignalDeleteItem, this, &CSolverDataDock::SlotDeleteItem);
    }
    // Only these two tables hand their mime data to the dock.
    f.m_pOutputScopeTable->SetMimeDataHandler(this);
    f.m_pLogParameterTable->SetMimeDataHandler(this);
    // A schedule of a few segments reads whole, without scrolling.
    for (CTableWidget *schedule : {f.m_pMFCFLTable, f.m_pTurbCFLTable, f.m_pNEQCFLTable})
        schedule->SetMinimumVisibleRows(kCFLVisibleRows);

    f.m_pOutputTabWidget->setCurrentIndex(0);
    f.m_pLogTabWidget->setCurrentIndex(0);

    // Clearing and filling a combo makes Qt emit index changes; the flag marks them as the dock's
    // own doing until Initialize returns.
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    FillOptionCombos();
    SetWidgetsVisible({f.m_pNeqModelSchemeT, f.m_pNeqModelSchemeCB, f.m_pNeqSubIterT, f.m_pNeqSubIterE}, false);
    f.m_pToolBox->setCurrentIndex(0);
    SetWidgetsVisible({f.m_pMoveOutputScopeUpB, f.m_pMoveOutputScopeDownB, f.m_pMoveLogParameterUpB,
                       f.m_pMoveLogParameterDownB},
                      false);
}

// Gives for each combo its widget, the stored values in item order, and the names. With the order
// {0, 2, 5} the second item, index 1, stands for the stored value 2, so an item's index must not
// be stored directly. Wall function value 2 and the last entry of several lists are left out here,
// which keeps them from being offered.
QList<CSolverDataDock::SOptionCombo> CSolverDataDock::OptionCombos() const
{
    const Ui_CSolverDataDock &f = *m_form;
    // The offers of the settings the module narrows are read afresh: the
    // module narrows them after the dock may have been built.
    return {{f.m_pBCDetectCB, GetBCDetectOrder(), GetBCDetectNames()},
            {f.m_pWallFunctionCB, WithoutValue(GetWallFunctionOrder(), 2), GetWallFunctionNames()},
            {f.m_pPhysicalModelCB, GetPhysicalModelOrder(), GetPhysicalModelNames()},
            {f.m_pEquationSetCB, GetEquationSetOrder(), GetEquationSetNames()},
            {f.m_pTimeMarchingCB, GetTimeMarchingOrder(), GetTimeMarchingNames()},
            {f.m_pTemporalOrderCB, GetTemporalOrderOrder(), GetTemporalOrderNames()},
            {f.m_pSpatialOrderCB, OrderWithoutLastEntry(GetSpatialOrderOrder()), GetSpatialOrderNames()},
            {f.m_pSpatialOrderSubTypeCB, OrderWithoutLastEntry(GetSpatialOrderSubTypeOrder()),
             GetSpatialOrderSubTypeNames()},
            {f.m_pMethodCB, GetMethodOrder(), GetMethodNames()},
            {f.m_pLimiterCB, GetLimiterOrder(), GetLimiterNames()},
            {f.m_pConvectionFluxCB, KelvoOffers::ConvectionFlux(), GetConvectionFluxNames()},
            {f.m_pConvectionJacobianCB, GetConvectionJacobianOrder(), GetConvectionJacobianNames()},
            {f.m_pHybridBlendFunctionCB, OrderWithoutLastEntry(GetHybridBlendFunctionOrder()),
             GetHybridBlendFunctionNames()},
            {f.m_pTurbModelCB, GetTurbModelOrder(), GetTurbModelNames()},
            {f.m_pFkMethodCB, OrderWithoutLastEntry(GetFkMethodOrder()), GetFkMethodNames()},
            {f.m_pTurbConvectionJacobianCB, GetTurbConvectionJacobianOrder(), GetTurbConvectionJacobianNames()},
            {f.m_pSGSLengthCB, OrderWithoutLastEntry(GetSGSLengthOrder()), GetSGSLengthNames()},
            {f.m_pGISShieldCB, OrderWithoutLastEntry(GetGISShieldOrder()), GetGISShieldNames()},
            {f.m_pTurbOrderCB, GetTurbOrderOrder(), GetTurbOrderNames()},
            {f.m_pRealizeRSMCB, GetRealizeRSMOrder(), GetRealizeRSMNames()},
            {f.m_pTurbLimiterCB, GetTurbLimiterOrder(), GetTurbLimiterNames()},
            {f.m_pTurbSchemeCB, GetTurbSchemeOrder(), GetTurbSchemeNames()},
            {f.m_pMCGPresetCB, GetMCGPresetOrder(), GetMCGPresetNames()},
            {f.m_pMassDiffusionCB, GetMassDiffusionOrder(), GetMassDiffusionNames()},
            {f.m_pChemicalKineticsCB, GetChemicalKineticsOrder(), GetChemicalKineticsNames()},
            {f.m_pThermalRelaxationCB, GetThermalRelaxationOrder(), GetThermalRelaxationNames()},
            {f.m_pThermodynamicalPropertiesCB, GetThermodynamicalPropertiesOrder(),
             GetThermodynamicalPropertiesNames()},
            {f.m_pTransportModelCB, KelvoOffers::TransportModel(), GetTransportModelNames()},
            {f.m_pViscousModelCB, GetViscousModelOrder(), GetViscousModelNames()},
            {f.m_pChemicalEquillibriumCB, KelvoOffers::ChemicalEquillibrium(), GetChemicalEquillibriumNames()},
            {f.m_pNeqModelLimiterCB, GetNeqLimiterOrder(), GetNeqLimiterNames()},
            {f.m_pNeqModelSchemeCB, KelvoOffers::NeqScheme(), GetNeqSchemeNames()}};
}

// Can be called again, as each combo is emptied first. The hybrid model combo is only emptied,
// because its entries depend on the stored turbulence model.
void CSolverDataDock::FillOptionCombos()
{
    Ui_CSolverDataDock &f = *m_form;
    for (const SOptionCombo &entry : OptionCombos()) {
        entry.combo->clear();
        entry.combo->addItems(OfferedTexts(entry.names, entry.order));
    }
    f.m_pHybridModelCB->clear();
    // Without an order list the item index is the stored value; the last
    // names are what a zone uses to follow the solver.
    const QStringList &priorities = GetMinimizationPriorityNames();
    // The last name is dropped here and the last two for the surface priority below. Because the
    // cut is at the end, the remaining indices still equal the stored values: from four names the
    // first list keeps 0 to 2.
    f.m_pMinimizationPriorityCB->clear();
    f.m_pMinimizationPriorityCB->addItems(priorities.mid(0, priorities.size() - 1));
    const QStringList &surfacePriorities = GetSurfacePriorityNames();
    f.m_pSurfacePriorityCB->clear();
    f.m_pSurfacePriorityCB->addItems(surfacePriorities.mid(0, surfacePriorities.size() - 2));
}

// Returns the stored values behind a combo's items, so that order[index] is the value to store.
// The result is empty for a null combo, for one that has no order list, and for the two
// simulation-dependent combos when no simulation is bound; callers have to check before indexing.
QVector<int> CSolverDataDock::OptionOrder(const QComboBox *combo) const
{
    const Ui_CSolverDataDock &f = *m_form;
    if (!combo)
        return {};
    for (const SOptionCombo &entry : OptionCombos()) {
        if (entry.combo == combo)
            return entry.order;
    }
    // Filled per stored turbulence model and per stored method.
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return {};
    // The list follows the turbulence model stored in the solver, not the one currently shown, so
    // a new model must be stored before the hybrid combo is read or filled.
    if (combo == f.m_pHybridModelCB)
        return GetHybridModelOrder(simulation->GetSolver().GetTurbModel());
    // Method 0 takes the explicit schemes, any other method the implicit ones. The same index can
    // therefore mean different schemes before and after a change of method.
    if (combo == f.m_pNumericalSchemeCB)
        return simulation->GetSolver().GetMethod() == 0 ? GetExplicitSchemeOrder() : GetImplicitSchemeOrder();
    return {};
}

// Nothing is cached, so a simulation closed in the meantime yields null and not a stale pointer.
// Both the module id and the actual type have to fit.
CKelvoSimulation *CSolverDataDock::Simulation() const
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (!simulation || simulation->GetModuleId() != CKelvoSimulation::kKelvoModuleId)
        return nullptr;
    return dynamic_cast<CKelvoSimulation *>(simulation);
}

// Runs the writer between BeginChange and EndChange, so what it sets belongs to one change. The
// result tells whether there was a simulation to write to, not whether a value became different.
bool CSolverDataDock::EditSolver(const std::function<void(CSolver &)> &write)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return false;
    simulation->BeginChange();
    write(simulation->GetSolver());
    simulation->EndChange(false);
    return true;
}

// Opens a change only when differs reports a difference. Otherwise the writer still runs, but
// outside BeginChange and EndChange, and the result is true as well. The two functions must cover
// the same fields: one that write sets and differs does not compare would be altered without a
// change around it.
bool CSolverDataDock::EditSolverIfChanged(const std::function<bool(const CSolver &)> &differs,
                                          const std::function<void(CSolver &)> &write)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return false;
    if (!differs(simulation->GetSolver())) {
        write(simulation->GetSolver());
        return true;
    }
    return EditSolver(write);
}

void CSolverDataDock::SetSimulation(qint64 simulationId)
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    // All three conditions count: the simulation exists, carries the Kelvo module id and really is
    // a CKelvoSimulation. If one fails the dock closes and m_simulationId keeps its old value.
    SetSimulationAvailable(simulation && simulation->GetModuleId() == CKelvoSimulation::kKelvoModuleId &&
                           dynamic_cast<CKelvoSimulation *>(simulation));
    if (!IsSimulationAvailable()) {
        CloseDock();
        return;
    }
    // Sent only once the simulation is accepted, so a refused one does not close the other docks.
    emit SignalCloseExcept(this);
    // The id has to be set before RefillWidgets, which is to show the new simulation. When the
    // same simulation is bound again, the scope names are refreshed as well, since items may have
    // been renamed or deleted meanwhile.
    if (m_simulationId != simulationId)
        m_simulationId = simulationId;
    else
        SlotRefreshScopeNames();
    RefillWidgets();
}

void CSolverDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    // Solver settings belong to the simulation, so the viewer makes no difference.
    Q_UNUSED(viewerId)
    SetSimulation(simulationId);
}

void CSolverDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // Deletions in other simulations, or while the dock is hidden, need no refresh here.
    if (!selectable || !isVisible() || selectable->GetSimulationId() != m_simulationId)
        return;
    const qint64 mask = selectable->GetMask();
    // The mask has to equal one of the listed values; it is not tested bit by bit. 256 matches,
    // while 384, which is 128 + 256, does not.
    if (std::find(std::begin(kSolverDockScopeMasks), std::end(kSolverDockScopeMasks), mask) !=
        std::end(kSolverDockScopeMasks))
        SlotRefreshScopeNames();
}

// Rebuilds the two tables that name items of the simulation, without touching the other widgets.
void CSolverDataDock::SlotRefreshScopeNames()
{
    RefreshOutputScopeTable();
    RefreshLogParameterTable();
}

void CSolverDataDock::SlotRefreshAll()
{
    // A hidden dock skips the refill; SetSimulation refills without this test when the dock is
    // bound again.
    if (isVisible())
        RefillWidgets();
}

void CSolverDataDock::SetAdvanceButtonState(CKelvoSimulation &simulation, qint64 index, bool state)
{
    SetAdvanceButtonOn(simulation, index, state);
}

void CSolverDataDock::on_m_pAdvanceTurbCB_clicked(bool checked)
{
    // The state is stored only if a simulation is bound, but the label and the advanced widgets
    // follow the button in either case.
    if (CKelvoSimulation *simulation = Simulation())
        SetAdvanceButtonState(*simulation, AdvanceButton_Turbulence, checked);
    m_form->m_pAdvanceTurbLabel->setText(checked ? QStringLiteral("On") : QStringLiteral("Off"));
    ShowTurbulenceAdvancedOptions(checked);
}

// Shows or hides the advanced widgets as a group; their values are not changed.
void CSolverDataDock::ShowTurbulenceAdvancedOptions(bool shown)
{
    Ui_CSolverDataDock &f = *m_form;
    SetWidgetsVisible(
        {f.m_pCompressCorrectionCB, f.m_pRealizeRSMT, f.m_pRealizeRSMCB, f.m_pTurbLimiterT, f.m_pTurbLimiterCB}, shown);
}

void CSolverDataDock::on_m_pCloseB_clicked()
{
    // Asked before anything is reset: the check finds the simulation through m_simulationId, and a
    // refusal must leave the dock open and bound.
    if (!MayCloseStandAlone())
        return;
    m_simulationId = -1;
    hide();
    // Stand-alone, the dock is the program's only window.
    if (GetFlagA())
        CWidgetManager::Instance()->Quit(true);
}

void CSolverDataDock::closeEvent(QCloseEvent *event)
{
    // Closing by the window's own button takes this path and not the slot above, so the question
    // has to be asked here too. Ignoring the event keeps the window open.
    if (!MayCloseStandAlone()) {
        event->ignore();
        return;
    }
    CDockWidget::closeEvent(event);
}

// Returns true when closing may go on. A docked dock, with flag A off, passes without a question,
// and so does one whose current bytes equal the saved ones, so a value changed and then set back
// need not be asked about.
bool CSolverDataDock::MayCloseStandAlone()
{
    CKelvoSimulation *simulation = GetFlagA() ? Simulation() : nullptr;
    if (!simulation || simulation->Save() == simulation->GetSavedBytes())
        return true;
    SPromptMessage message;
    message.icon = PromptIcon_Question;
    message.title = QStringLiteral("Solver Settings");
    message.text = tr("The solver settings of simulation '%1' have changed. Save them?").arg(simulation->GetName());
    message.buttons = PromptButton_Save | PromptButton_Discard | PromptButton_Cancel;
    message.defaultButton = PromptButton_Save;
    switch (Prompt::Message(simulation, message)) {
    // Discard lets the dock close without undoing the edits in memory.
    case PromptButton_Discard:
        return true;
    case PromptButton_Save:
        // A save that fails told the user why; the edits stay open.
        return m_standAloneSave && m_standAloneSave(simulation->GetSimulationId());
    // Cancel, or any answer other than the two above, keeps the dock open.
    default:
        return false;
    }
}

// Turns the dock into a stand-alone window. The save function is called with the simulation id
// when the user chooses Save; its result decides whether closing goes on, and with an empty
// function Save keeps the dock open. A second call replaces that function, while the pages,
// already gone, are skipped.
void CSolverDataDock::PrepareStandAlone(std::function<bool(qint64 simulationId)> save)
{
    Ui_CSolverDataDock &f = *m_form;
    m_standAloneSave = std::move(save);
    SetFlagA(true);
    // The output and log pages and the chemistry widgets below are only taken out of view. They
    // still exist, so code that refills them keeps working.
    RemoveToolBoxPage(f.m_pToolBox, f.m_pOutput);
    RemoveToolBoxPage(f.m_pToolBox, f.m_pLog);
    SetWidgetsVisible({f.m_pMCGPresetT, f.m_pMCGPresetCB, f.m_pDisableChemicalKineticsCB, f.m_pReactionsFileT,
                       f.m_pReactionsFileE, f.m_pReactionsFileB, f.m_pDominantComponentT, f.m_pDominantComponentE,
                       f.m_pComponentsTable, f.m_pSetDefaultFractionB, f.m_pRemoveComponentB, f.m_pAddComponentB},
                      false);
}
