/*
 * Builds the form of the solver dock and carries values from the solver record into its widgets.
 * Construction fills the fixed lists, rearranges the pages and sets up the table that ties line
 * edits to record keys. Activating another simulation stores its id and calls Refresh, which
 * raises m_refreshing and then fills the scalars, the materials and the entry pages.
 * ApplySimulationType serves both directions: it adapts the widgets during a refresh, and when the
 * user switches the type it also writes to the record.
 */
#include "modules/fenro/fenrosolverdatadock.h"
#include "ui_fenrosolverdatadock.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrooptiontables.h"
#include "modules/fenro/model/fenrosolverkeys.h"
#include "modules/solverfiles/model/solverkeys.h"
#include "ui/runner/urlopener.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QUrl>

#include <initializer_list>

namespace
{
// An unset value becomes empty text, so the marker number never reaches the user. Others get six
// significant digits: 0.00001 is shown as 1e-05.
QString FenroDockNumber(double value)
{
    return value == SolverKeys::kNotSetDouble ? QString() : QString::number(value, 'g', 6);
}

// The x component alone tells whether the triple is set. A set triple such as (0.25, 0, 1) is
// shown as "0.25, 0, 1".
QString FenroDockTriple(const DVector3D &value)
{
    if (value.x == SolverKeys::kNotSetDouble)
        return QString();
    return QStringLiteral("%1, %2, %3")
        .arg(QString::number(value.x, 'g', 6), QString::number(value.y, 'g', 6), QString::number(value.z, 'g', 6));
}

void SetFenroDockEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

void SetFenroDockVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}
} // namespace

CFenroSolverDataDock::CFenroSolverDataDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CFenroSolverDataDock>())
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetSimulationAvailable(true);
    // Besides creating the widgets, setupUi connects the on_<widget>_<signal> slots by name.
    // Renaming a widget or such a slot on one side only breaks the connection without a compile
    // error. The font step and InitializeForm need the widgets, so they come after it.
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    InitializeForm();
}

// Defaulted here and not in the header, because the unique_ptr needs the complete Ui class to
// delete it and the header only declares that class.
CFenroSolverDataDock::~CFenroSolverDataDock() = default;

void CFenroSolverDataDock::InitializeForm()
{
    Ui::CFenroSolverDataDock &form = *m_form;
    m_simulationId = -1;
    m_refreshing = false;
    m_currentMaterial = 0;

    // Item i names the code at position i of the list the handler maps with.
    form.m_pEOSCB->addItems(GetFenroEosNames());
    form.m_pTimeMarchingCB->addItems(GetFenroTimeMarchingNames(false));
    form.m_pMethodCB->addItems(GetFenroMethodNames());
    form.m_pOutputFileFormatCB->addItems(GetFenroOutputTypeNames());

    form.m_pOutputTabWidget->setCurrentIndex(0);
    form.m_pTableTabWidget->setCurrentIndex(0);
    form.m_pLogTabWidget->setCurrentIndex(0);
    form.m_pToolBox->setCurrentIndex(0);

    changeVisibilityOfAblation_DecompositionSystemTo(false);
    changeVisibilityOfAblation_gas_typeISystemTo(false);
    changeVisibilityOfAblation_grid_movementSystemTo(false);

    // Checked before ApplySimulationType runs, which reads this box to decide on the grid movement
    // fields. setChecked does not emit clicked, so the clicked handler stays quiet.
    form.m_pSurfaceRecessionB->setChecked(true);
    form.m_pSurfaceRecessionB->hide();

    MoveHeatTransferOntoMaterials();
    // The id is still -1 at this point, so the rules shape the widgets without writing to any
    // record.
    ApplySimulationType(form.m_pSimulationTypeCB->currentIndex());

    form.m_pBCNameT->hide();
    form.m_pBCNameE->hide();

    SetUpEntryPages();

    // The manual pages go to the desktop's browser through the opener seam.
    for (QLabel *link : {form.m_pAblation_energy_eqKspTypeT, form.m_pAblation_energy_eqPcTypeT,
                         form.m_pablation_decompositionKspTypeT, form.m_pablation_decompositionPcTypeT,
                         form.m_pAblation_gas_typeIKspTypeT, form.m_pAblation_gas_typeIPcTypeT,
                         form.m_pAblation_grid_movementKspTypeT, form.m_pAblation_grid_movementPcTypeT}) {
        // A label that opens links itself does not emit linkActivated, so this must be off for the
        // connection below to work.
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [](const QString &address) { UrlOpener::Open(QUrl(address)); });
    }

    // RefreshScalars walks this table to fill the edits; a field left out of it would keep its old
    // text on a refresh. The kind decides how the value is read and how an unset one is shown. The
    // keys must match the record's spelling exactly, including the short "KspTyp".
    m_textSettings = {
        {form.m_pUnderRelaxationE, "Numerical.Relaxation", TextKind_OptionalDouble},
        {form.m_pAblation_energy_eqRtolE, "Numerical.Ablation_energy_eq.Rtol", TextKind_OptionalDouble},
        {form.m_pAblation_energy_eqKspTypeE, "Numerical.Ablation_energy_eq.KspTyp", TextKind_String},
        {form.m_pAblation_energy_eqIterE, "Numerical.Ablation_energy_eq.MaxIter", TextKind_OptionalDouble},
        {form.m_pAblation_energy_eqPcTypeE, "Numerical.Ablation_energy_eq.PcType", TextKind_String},
        {form.m_pablation_decompositionRtolE, "Numerical.Ablation_decomposition.Rtol", TextKind_OptionalDouble},
        {form.m_pablation_decompositionKspTypeE, "Numerical.Ablation_decomposition.KspTyp", TextKind_String},
        {form.m_pablation_decompositionMaxE, "Numerical.Ablation_decomposition.MaxIter", TextKind_OptionalDouble},
        {form.m_pablation_decompositionPcTypeE, "Numerical.Ablation_decomposition.PcType", TextKind_String},
        {form.m_pAblation_gas_typeIRtolE, "Numerical.Ablation_gas_typeI.Rtol", TextKind_OptionalDouble},
        {form.m_pAblation_gas_typeIKspTypeE, "Numerical.Ablation_gas_typeI.KspTyp", TextKind_String},
        {form.m_pAblation_gas_typeIMaxIterE, "Numerical.Ablation_gas_typeI.MaxIter", TextKind_OptionalDouble},
        {form.m_pAblation_gas_typeIPcTypeE, "Numerical.Ablation_gas_typeI.PcType", TextKind_String},
        {form.m_pAblation_grid_movementRtolE, "Numerical.Ablation_grid_movement.Rtol", TextKind_OptionalDouble},
        {form.m_pAblation_grid_movementKspTypeE, "Numerical.Ablation_grid_movement.KspTyp", TextKind_String},
        {form.m_pAblation_grid_movementMaxIterE, "Numerical.Ablation_grid_movement.MaxIter", TextKind_OptionalDouble},
        {form.m_pAblation_grid_movementPcTypeE, "Numerical.Ablation_grid_movement.PcType", TextKind_String},
        {form.m_pKappaE, "HeatTransfer.Kappa", TextKind_OptionalInt},
        {form.m_pRcpE, "HeatTransfer.Rcp", TextKind_OptionalInt},
        {form.m_pVolSourceE, "HeatTransfer.VolSource", TextKind_OptionalInt},
        {form.m_pRefLengthE, "Ref.Length", TextKind_OptionalDouble},
        {form.m_pRefAreaE, "Ref.Area", TextKind_OptionalDouble},
        {form.m_pRefVelocityE, "Ref.Velocity", TextKind_OptionalDouble},
    };
}

// Takes the heat transfer fields off their own tool box page and puts them on the materials grid,
// inside one container that ApplySimulationType can show or hide as a whole.
void CFenroSolverDataDock::MoveHeatTransferOntoMaterials()
{
    Ui::CFenroSolverDataDock &form = *m_form;
    // removeItem does not delete the page widget, so it is hidden as well.
    form.m_pToolBox->removeItem(form.m_pToolBox->indexOf(form.m_pTurbulenceModelPage));
    form.m_pTurbulenceModelPage->hide();

    m_heatTransferContainer = new QWidget(form.m_pAblationPage);
    m_heatTransferContainer->setObjectName(QStringLiteral("m_pHeatTransferContainer"));
    // Adding a widget to this layout also makes the container its parent, which takes it away from
    // the removed page.
    auto *grid = new QGridLayout(m_heatTransferContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(form.m_pKappaT, 0, 0);
    grid->addWidget(form.m_pKappaE, 0, 1);
    grid->addWidget(form.m_pRcpT, 1, 0);
    grid->addWidget(form.m_pRcpE, 1, 1);
    grid->addWidget(form.m_pVolSourceT, 2, 0);
    grid->addWidget(form.m_pVolSourceE, 2, 1);
    // The empty fourth row takes the spare height and keeps the three field rows together at the
    // top.
    grid->setRowStretch(3, 1);
    form.m_pMaterialsGrid->addWidget(m_heatTransferContainer, 1, 0, 1, 6);
}

CFenroSimulation *CFenroSolverDataDock::FindSimulation() const
{
    return dynamic_cast<CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
}

void CFenroSolverDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    SetActiveSimulationId(simulationId);
}

// Callers must show the dock first, as CFenroModule::ShowSolverDock does; on a hidden dock the
// call has no effect and the id is not remembered.
void CFenroSolverDataDock::SetActiveSimulationId(qint64 simulationId)
{
    if (!isVisible())
        return;
    const bool available = CSimulationManager::Instance()->GetSimulation(simulationId) != nullptr &&
                           CSimulationManager::Instance()->GetSimulationModuleId(simulationId) ==
                               CFenroSimulation::kFenroModuleId;
    SetSimulationAvailable(available);
    if (!IsSimulationAvailable()) {
        CloseDock();
        return;
    }
    // Sent before the check for the same id, so the other docks are told to close even when this
    // simulation is already shown.
    emit SignalCloseExcept(this);
    // The same id means no refill, which leaves text the user is still typing alone.
    if (simulationId == m_simulationId)
        return;
    m_simulationId = simulationId;
    Refresh();
}

void CFenroSolverDataDock::SlotRefreshAll()
{
    if (isVisible())
        Refresh();
}

void CFenroSolverDataDock::on_m_pCloseB_clicked()
{
    // Forgetting the id makes the next activation a full refresh, even for the same simulation.
    // Otherwise the check for the same id would skip it, and changes made while the dock was
    // hidden would not show, since SlotRefreshAll ignores a hidden dock.
    m_simulationId = -1;
    hide();
}

void CFenroSolverDataDock::Refresh()
{
    // Setting combo boxes and spin boxes fires their change handlers. The flag marks those calls
    // as coming from a refresh, so that nothing is written back, and the guard restores it on
    // every return path.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CFenroSimulation *simulation = FindSimulation();
    m_form->m_pToolBox->setEnabled(simulation != nullptr);
    // Scalar fields keep their last contents here; the disabled tool box keeps the user from
    // editing them.
    if (!simulation) {
        for (QTableWidget *table : {m_form->m_pLogFilesTable, m_form->m_pLogParametersTable,
                                    m_form->m_pOutputFilesTable, m_form->m_pOutputParametersTable,
                                    m_form->m_pAblationFilesTable})
            table->setRowCount(0);
        FitTableHeight(m_form->m_pAblationFilesTable, 2);
        update();
        return;
    }
    // The scalars come first because they also apply the simulation type, which decides whether
    // the material widgets are visible.
    RefreshScalars(simulation->GetSolver());
    RefreshMaterials(*simulation);
    RefreshEntryPages();
}

void CFenroSolverDataDock::RefreshScalars(const CFenroSolver &solver)
{
    Ui::CFenroSolverDataDock &form = *m_form;
    form.m_pPressureE->setText(QString::number(solver.ReadDouble("Flow.Pressure"), 'g', 6));
    form.m_pTemperatureE->setText(QString::number(solver.ReadDouble("Flow.Temperature"), 'g', 6));

    const qint64 type = solver.ReadInt("Physical.SimulationType");
    form.m_pEOSCB->setCurrentIndex(static_cast<int>(solver.ReadInt("Physical.EOS")));
    form.m_pSimulationTypeCB->setCurrentIndex(static_cast<int>(type));
    // The box must hold the record's value before ApplySimulationType reads it.
    form.m_pSurfaceRecessionB->setChecked(solver.GetSurfaceRecession());
    // Called directly because setCurrentIndex emits nothing when the index stays the same. It also
    // refills the time-marching list, so it has to come before the selection in that list is set.
    ApplySimulationType(form.m_pSimulationTypeCB->currentIndex());

    const qint64 timeMarching = solver.GetTimeMarching();
    // The combo box holds positions and the record holds codes, and each simulation type has its
    // own list of codes. A code missing from the list gives -1, which leaves the combo box without
    // a selection.
    form.m_pTimeMarchingCB->setCurrentIndex(
        GetFenroTimeMarchingValues(type == 1).indexOf(static_cast<int>(timeMarching)));
    // A steady run never offers its step widgets, whatever the widgets held.
    EnableUnsteadyWidgets(timeMarching);
    form.m_pMethodCB->setCurrentIndex(static_cast<int>(solver.ReadInt("Numerical.Method")));

    // setText does not emit textEdited, so filling these edits does not run their textEdited
    // handlers.
    for (const STextSetting &setting : qAsConst(m_textSettings)) {
        switch (setting.kind) {
        case TextKind_OptionalDouble:
            setting.edit->setText(FenroDockNumber(solver.ReadDouble(setting.key)));
            break;
        case TextKind_OptionalInt: {
            const qint64 value = solver.ReadInt(setting.key);
            setting.edit->setText(value == SolverKeys::kNotSetInt ? QString() : QString::number(value));
            break;
        }
        case TextKind_String:
            setting.edit->setText(solver.ReadString(setting.key));
            break;
        }
    }

    form.m_pStepsE->setValue(static_cast<int>(solver.ReadInt("Steps.StepCount")));
    form.m_pTimeStepE->setText(QString::number(solver.ReadDouble("Steps.TimeStep"), 'g', 6));
    form.m_pIterationE->setValue(static_cast<int>(solver.ReadInt("Steps.IterationCount")));
    form.m_pSaveEveryE->setValue(static_cast<int>(solver.ReadInt("Steps.SaveCheckPointEvery")));
    form.m_pSaveDirectoryE->setText(solver.ReadString("Steps.SaveDirectory"));
    // Checked exactly while the input file gets the stop criterion, which
    // follows the drop alone; unset, the field offers the record's default.
    const double drop = solver.ReadDouble("Steps.ResConverge");
    const bool useResidual = drop != SolverKeys::kNotSetDouble;
    form.m_pNSResDropT->setChecked(useResidual);
    form.m_pNSResDropE->setEnabled(useResidual);
    form.m_pNSResDropE->setValue(useResidual ? drop : GetFenroSolverDefault(QStringLiteral("Steps.ResConverge")).toDouble());

    form.m_pRefMomentsLengthE->setText(FenroDockTriple(solver.GetRefMomentLength()));
    form.m_pRefMomentsPointE->setText(FenroDockTriple(solver.GetRefMomentPoint()));
}

// Position 1 is ablation. Ablation shows the material widgets and hides the heat transfer
// container; any other position does the reverse. The widget part runs on every call, while the
// record is written only outside a refresh and with a simulation found.
void CFenroSolverDataDock::ApplySimulationType(int position)
{
    Ui::CFenroSolverDataDock &form = *m_form;
    const bool ablation = position == 1;
    changeVisibilityOfAblation_DecompositionSystemTo(ablation);
    changeVisibilityOfAblation_gas_typeISystemTo(ablation);
    SetFenroDockVisible({form.m_pEOST, form.m_pEOSCB, form.m_pFlowRegimeT_2, form.m_pSurfaceRecessionB}, ablation);
    // Grid movement needs both conditions: at position 1 with the recession box cleared,
    // decomposition and gas fields are enabled but the grid movement fields are greyed.
    changeVisibilityOfAblation_grid_movementSystemTo(ablation && form.m_pSurfaceRecessionB->isChecked());
    if (m_heatTransferContainer)
        m_heatTransferContainer->setVisible(!ablation);
    SetMaterialWidgetsVisible(ablation);

    // Null during a refresh, which turns off both the undo step and the writes below.
    CFenroSimulation *simulation = m_refreshing ? nullptr : FindSimulation();
    // Refilling the time-marching list fires its handler; the whole switch
    // is one step.
    if (simulation)
        simulation->BeginChange();
    form.m_pTimeMarchingCB->clear();
    form.m_pTimeMarchingCB->addItems(GetFenroTimeMarchingNames(ablation));
    if (simulation) {
        CFenroSolver &solver = simulation->GetSolver();
        solver.SetInt64(QStringLiteral("Physical.SimulationType"), position,
                        GetFenroSolverDefault(QStringLiteral("Physical.SimulationType")).toLongLong());
        // A switch of type does not keep the earlier time marching: ablation starts at code 1,
        // every other type at code 0, the steady one.
        solver.SetTimeMarching(ablation ? 1 : 0);
        // The list refill fired this handler while the record still held the old type. The direct
        // call runs it again with the new type and code stored.
        on_m_pTimeMarchingCB_currentIndexChanged(0);
        // Closes the step opened above; both calls depend on the same pointer, so they stay
        // paired.
        simulation->EndChange(false);
    }
}

// Code 0 is steady and greys the step count, the time step and the Rcp edit; any other code
// enables them. The Rcp edit sits with the heat transfer fields, yet follows the time marching
// too.
void CFenroSolverDataDock::EnableUnsteadyWidgets(qint64 code)
{
    SetFenroDockEnabled({m_form->m_pStepsT, m_form->m_pStepsE, m_form->m_pTimeStepT, m_form->m_pTimeStepE,
                         m_form->m_pRcpE},
                        code != 0);
}

// Like its two siblings below, this enables or greys the edits and does not hide them, whatever
// the name says.
void CFenroSolverDataDock::changeVisibilityOfAblation_DecompositionSystemTo(bool enabled)
{
    SetFenroDockEnabled({m_form->m_pablation_decompositionRtolE, m_form->m_pablation_decompositionKspTypeE,
                            m_form->m_pablation_decompositionMaxE, m_form->m_pablation_decompositionPcTypeE}, enabled);
}

void CFenroSolverDataDock::changeVisibilityOfAblation_gas_typeISystemTo(bool enabled)
{
    SetFenroDockEnabled({m_form->m_pAblation_gas_typeIRtolE, m_form->m_pAblation_gas_typeIKspTypeE,
                            m_form->m_pAblation_gas_typeIMaxIterE, m_form->m_pAblation_gas_typeIPcTypeE}, enabled);
}

void CFenroSolverDataDock::changeVisibilityOfAblation_grid_movementSystemTo(bool enabled)
{
    SetFenroDockEnabled({m_form->m_pAblation_grid_movementRtolE, m_form->m_pAblation_grid_movementKspTypeE,
                            m_form->m_pAblation_grid_movementMaxIterE, m_form->m_pAblation_grid_movementPcTypeE}, enabled);
}

// The heat transfer container is left out on purpose, as ApplySimulationType gives it the opposite
// state. A new material widget has to be added to this list, or it would stay visible for types
// without ablation.
void CFenroSolverDataDock::SetMaterialWidgetsVisible(bool visible)
{
    Ui::CFenroSolverDataDock &form = *m_form;
    SetFenroDockVisible(
        {form.m_pMaterialCountT, form.m_pMaterialCountE, form.m_pCurrentMaterialCB, form.m_pMaterialBlocksTable,
        form.label_2, form.label, form.m_pAblationFilesTable, form.m_pAddAblationFilesB,
        form.m_pRemoveAblationFilesB, form.m_pVirginTableT, form.m_pVirginTableE, form.m_pVirginTableB,
        form.m_pCharTableT, form.m_pCharTableE, form.m_pCharTableB, form.m_pGasTableT, form.m_pGasTableE,
        form.m_pGasTableB, form.m_pBTableT, form.m_pBTableE, form.m_pBTableB, form.m_pPermVT, form.m_pPermVE,
         form.m_pPermCT, form.m_pPermCE, form.m_pPorosityT, form.m_pPorosityE},
        visible);
}
