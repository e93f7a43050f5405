/*
 * Adds a solver's run control, STAR CD import and input file export to the unstructured module.
 * The slots take the active simulation, do the asking, and pass the work to virtual methods that
 * forward to CUnstructuredSolverSimulation through SolverSimulation(), which yields null for a
 * simulation of another kind. A run is started by the simulation but steered through its process:
 * a stop is an instruction file in the working directory, written locally or over a remote
 * connection. The icon and the stop action follow the run both from UpdateActions and from the
 * process state signal. The actions have to be created before the menus and the toolbar that hold
 * them.
 */
#include "modules/unstructured/unstructuredsolvermodule.h"

#include "core/datareferencehead.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/process.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unstructuredselection.h"
#include "modules/unstructured/unstructuredsolversimulation.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/runner/solverruncontrol.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QMenu>
#include <QToolBar>

namespace
{
const QString kRunningIcon = QStringLiteral(":/Icons/running.png");
const QString kStartIcon = QStringLiteral(":/Icons/start.ico");
} // namespace

CUnstructuredSolverModule::CUnstructuredSolverModule(int id, const QString &name) : CUnstructuredModule(id, name)
{
}

qint64 CUnstructuredSolverModule::OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId)
{
    QDataStream in(bytes);
    SDataReferenceHead head;
    // A reference that cannot be read or that belongs to another module is turned down without a
    // message; only the unsaved simulation below is worth telling the user.
    if (!ReadDataReferenceHead(in, head) || head.moduleId != GetId())
        return -1;
    if (head.filePath.isEmpty()) {
        Prompt::Critical(nullptr, QStringLiteral("Open Simulation"),
                         QStringLiteral("A %1 simulation that was never saved cannot be reopened; save it "
                                        "before writing a restart file")
                             .arg(GetName()));
        return -1;
    }
    // A path read from a file: resolved, never used to change directory.
    return OpenSimulation(QDir::cleanPath(QDir::current().absoluteFilePath(head.filePath)), viewerId);
}

// Fills the action members, which are null until then. CreateSolverMenus, CreateSolverToolBars and
// GetCommandActions hand out these pointers, so this has to run before them.
void CUnstructuredSolverModule::CreateSolverActions()
{
    m_solver = CreateAction(QStringLiteral(":/Icons/solver.png"), tr("Solver..."), QString());
    connect(m_solver, &QAction::triggered, this, &CUnstructuredSolverModule::SlotSolver);
    m_startRun = CreateAction(kStartIcon, tr("Start Run..."), QString());
    connect(m_startRun, &QAction::triggered, this, &CUnstructuredSolverModule::SlotStartRun);
    m_stopRun = CreateAction(QStringLiteral(":/Icons/stop.ico"), tr("Stop Run"), QString());
    connect(m_stopRun, &QAction::triggered, this, &CUnstructuredSolverModule::SlotStopRun);
    // No slot is connected here; the action is handed out through GetLogToggleAction. It starts
    // checked.
    m_logToggle = CreateAction(QStringLiteral(":/Icons/log.png"), tr("Log Files"), QString());
    m_logToggle->setCheckable(true);
    m_logToggle->setChecked(true);

    m_importStarCD = new QAction(tr("STAR CD..."), this);
    connect(m_importStarCD, &QAction::triggered, this, &CUnstructuredSolverModule::SlotImportStarCD);
    // Prepended, so that STAR CD stands ahead of the imports already in the list, while the input
    // file goes after the existing exports.
    m_importActions.prepend(m_importStarCD);
    m_exportInputFile = new QAction(tr("Input File..."), this);
    m_exportActions.append(m_exportInputFile);
    connect(m_exportInputFile, &QAction::triggered, this, &CUnstructuredSolverModule::SlotExportInputFile);
}

// What gets connected is the process state of the simulations, which keeps the start icon and the
// stop action current between calls of UpdateActions.
void CUnstructuredSolverModule::SetUpLogToggleAction()
{
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged, this,
            &CUnstructuredSolverModule::SlotSimulationProcessStateChanged);
}

void CUnstructuredSolverModule::CreateSolverMenus()
{
    QMenu *menu = CreateMenu(tr("Simulation"));
    menu->addAction(m_solver);
    menu->addSeparator();
    menu->addAction(m_startRun);
    menu->addAction(m_stopRun);
}

void CUnstructuredSolverModule::CreateSolverToolBars()
{
    CreateToolBar(tr("Run Toolbar"), Qt::TopToolBarArea, tr("Run"))->addActions({m_stopRun, m_startRun});
}

QList<QAction *> CUnstructuredSolverModule::GetCommandActions() const
{
    return CUnstructuredModule::GetCommandActions() << m_solver << m_startRun << m_stopRun;
}

QVector<qint64> CUnstructuredSolverModule::GetCategoryMasks(qint64 simulationId) const
{
    QVector<qint64> masks = CUnstructuredModule::GetCategoryMasks(simulationId);
    // An empty list from the base class stays empty, so the log bit never stands as the only
    // category.
    if (!masks.isEmpty())
        masks.append(GetLogKindBit());
    return masks;
}

QString CUnstructuredSolverModule::GetItemTypeText(int itemKind) const
{
    // The block kind is tested first because both kinds come from virtual methods: should a module
    // give them the same number, the base class's text wins. With the values 0 and 1 of this
    // class, 1 gives "Log".
    if (itemKind != GetBlockItemKind() && itemKind == GetLogItemKind())
        return tr("Log");
    return CUnstructuredModule::GetItemTypeText(itemKind);
}

void CUnstructuredSolverModule::SlotSolver()
{
    if (ISimulation *simulation = ActiveSimulation())
        ShowSolverDock(simulation->GetSimulationId());
}

void CUnstructuredSolverModule::SlotImportStarCD()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    // The result of the import is dropped on purpose of the pairing: EndChange must follow
    // BeginChange whether or not anything was imported.
    simulation->BeginChange();
    ImportStarCD(simulation);
    simulation->EndChange(false);
}

QString CUnstructuredSolverModule::KillRunText()
{
    return tr("Kill Run (without saving data)");
}

QString CUnstructuredSolverModule::StopRunText()
{
    return tr("Stop Run (save data)");
}

void CUnstructuredSolverModule::UpdateActions(qint64 viewerId, qint64 simulationId)
{
    CUnstructuredModule::UpdateActions(viewerId, simulationId);
    // The base class has set its states by now. For a simulation that is not the module's own, or
    // before the actions exist, the run actions keep the state they have.
    ISimulation *simulation = OwnSimulation(simulationId);
    if (!simulation || !m_startRun)
        return;
    ShowRunState(simulation->IsRunning());
}

void CUnstructuredSolverModule::ShowRunState(bool running)
{
    // The start action is not disabled during a run, only its icon changes; SlotStartRun itself
    // returns when the simulation is running.
    m_startRun->setIcon(QIcon(running ? kRunningIcon : kStartIcon));
    m_stopRun->setEnabled(running);
}

void CUnstructuredSolverModule::SlotStartRun()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation || simulation->IsRunning())
        return;
    const qint64 simulationId = simulation->GetSimulationId();
    if (!ShowRunDialog(simulationId))
        return;
    // The dialog waited: the simulation may have been closed meanwhile.
    simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation || !StartRun(simulation))
        return;
    // Reached only after StartRun reported success, so a refused dialog or a failed start leaves
    // the terminal dock alone.
    CWidgetManager::Instance()->UpdateTerminalDock();
}

void CUnstructuredSolverModule::SlotStopRun()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation || !simulation->IsRunning())
        return;
    const qint64 simulationId = simulation->GetSimulationId();
    // Killing ends the process at once, whereas stopping asks the solver through its instruction
    // file, which lets it save first. Any other choice leaves the run going.
    const SolverRunControl::StopChoice_e choice =
        SolverRunControl::ChooseStop(simulationId, KillRunText(), StopRunText());
    if (choice == SolverRunControl::StopChoice_Kill)
        CSimulationManager::Instance()->GetSimulation(simulationId)->KillRun();
    else if (choice == SolverRunControl::StopChoice_Stop)
        SlotInstructRun({QStringLiteral("stop")});
}

// Does nothing without a running simulation, with an empty list, or when the process is not a
// CProcess, since the working directory and the server id are read from that class.
void CUnstructuredSolverModule::SlotInstructRun(QStringList instructions)
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation || !simulation->IsRunning() || instructions.isEmpty())
        return;
    auto *process = dynamic_cast<CProcess *>(simulation->GetProcess());
    if (!process)
        return;
    // The directory is taken from the process and not from the simulation's settings, which may
    // have been edited since the start. StartRun stored it there, so the file lands where the
    // solver was started.
    const QString path = QStringLiteral("%1/%2").arg(process->GetWorkingDirectory(), GetInstructionFileName());

    // StartRun sets the server id to -1 for a local run; any other value means that the directory
    // is on that server and cannot be written as a local path.
    if (process->GetServerId() != -1) {
        std::unique_ptr<IRemoteConnection> connection = RemoteConnections::Create();
        if (!connection)
            return;
        // A wait the user cancelled is no failure to tell.
        if (!connection->Connect(process->GetServerId())) {
            if (!connection->WasCancelled())
                Prompt::Critical(nullptr, tr("Connection"), tr("Failed to connect to remote server"));
            return;
        }
        const QByteArray bytes = SolverRunControl::InstructionBytes(instructions);
        // WriteRemoteFile reports success as 1, so every other result counts as a failure, told
        // unless the user cancelled the wait.
        if (connection->WriteRemoteFile(bytes, path) != 1 && !connection->WasCancelled())
            Prompt::Critical(nullptr, tr("Connection"), tr("Failed to create remote file %1").arg(path));
        return;
    }
    SolverRunControl::WriteInstructionFile(path, instructions);
}

void CUnstructuredSolverModule::SlotExportInputFile()
{
    ISimulation *simulation = ActiveSimulation();
    if (!simulation)
        return;
    SPromptFiles request;
    request.mode = PromptFile_Save;
    request.title = tr("Save Input File");
    request.filter = tr("All Files (*)");
    // An empty answer means that no file was chosen. Past this check the path is not empty, so the
    // simulation's ExportInputFile does not ask a second time.
    const QString path = FileQuestion::AskOne(simulation, request);
    if (path.isEmpty())
        return;
    ExportInputFile(simulation, path);
}

// ------------------------------------------------------------ forwards

CUnstructuredSolverSimulation *CUnstructuredSolverModule::SolverSimulation(ISimulation *simulation) const
{
    // The cast alone is not enough: simulations of several solver modules share this base class,
    // and IsSolverKind keeps one module from working on another's. A null or foreign simulation
    // gives null, which the forwards below turn into false, -1 or no action.
    return IsSolverKind(simulation) ? dynamic_cast<CUnstructuredSolverSimulation *>(simulation) : nullptr;
}

const CUnstructuredSolverSimulation *CUnstructuredSolverModule::SolverSimulation(const ISimulation *simulation) const
{
    return IsSolverKind(simulation) ? dynamic_cast<const CUnstructuredSolverSimulation *>(simulation) : nullptr;
}

void CUnstructuredSolverModule::SetSimulationOrigin(ISimulation *simulation, qint64 origin)
{
    if (CUnstructuredSolverSimulation *own = SolverSimulation(simulation))
        own->SetSimulationOrigin(origin);
}

qint64 CUnstructuredSolverModule::GetSimulationOrigin(const ISimulation *simulation) const
{
    const CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    // A simulation of another kind is reported with the set-up origin, so callers get a usable
    // value and need no special case.
    return own ? own->GetSimulationOrigin() : GetSetupOrigin();
}

qint64 CUnstructuredSolverModule::GetSetupOrigin() const
{
    return UnstructuredSelection::kOriginNew;
}

qint64 CUnstructuredSolverModule::GetResultOrigin() const
{
    return UnstructuredSelection::kOriginResults;
}

qint64 CUnstructuredSolverModule::CreateCoordinateSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own ? own->CreateCoordinateSurfaceSelectable(viewerId, select) : -1;
}

qint64 CUnstructuredSolverModule::CreateISOSurface(ISimulation *simulation, qint64 viewerId, bool select)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own ? own->CreateISOSurfaceSelectable(viewerId, select) : -1;
}

qint64 CUnstructuredSolverModule::CreateExtremePoint(ISimulation *simulation, qint64 viewerId, bool select)
{
    // Unlike the other create methods this one is offered by ISimulation itself, so it needs no
    // cast; only null is checked, not the kind.
    return simulation ? simulation->CreateExtremePoints(viewerId, select) : -1;
}

qint64 CUnstructuredSolverModule::CreateStreamline(ISimulation *simulation, qint64 viewerId, bool select)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own ? own->CreateStreamlineSelectable(viewerId, select) : -1;
}

bool CUnstructuredSolverModule::ImportCgns(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->ImportCgnsFileDialog();
}

bool CUnstructuredSolverModule::ReloadResults(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    // Derived surfaces are made again and the reload is full, in contrast to ReloadAllData below,
    // which puts back the display state of each view afterwards.
    return own && own->ReloadData(true, true);
}

bool CUnstructuredSolverModule::ReloadAllData(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->ReloadResultsKeepingDisplay();
}

bool CUnstructuredSolverModule::LoadAdditionalTransientData(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->LoadNewTimeSteps();
}

bool CUnstructuredSolverModule::ChooseResultFolder(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->AnalyzeResultFolderDialog(true);
}

bool CUnstructuredSolverModule::ImportStarCD(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->ImportStarCDBoundaries();
}

bool CUnstructuredSolverModule::ExportInputFile(ISimulation *simulation, const QString &path)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    return own && own->ExportInputFile(path, true);
}

bool CUnstructuredSolverModule::StartRun(ISimulation *simulation)
{
    CUnstructuredSolverSimulation *own = SolverSimulation(simulation);
    // True also when the solver was already running, because the simulation's StartRun counts that
    // as success.
    return own && own->StartRun();
}

void CUnstructuredSolverModule::SlotSimulationProcessStateChanged(qlonglong simulationId,
                                                                  QProcess::ProcessState state)
{
    const ISimulation *simulation = GetActiveSimulation();
    // The signal comes for any simulation, but the actions show the active one, so changes of
    // others are ignored. They are caught up by UpdateActions, which reads IsRunning afresh. The
    // signal may also arrive before the actions are created.
    if (!simulation || simulation->GetSimulationId() != simulationId || simulation->GetModuleId() != GetId() ||
        !m_startRun)
        return;
    // Starting counts as running: of the three QProcess states, Starting and Running both enable
    // the stop action, and only NotRunning brings the start icon back.
    ShowRunState(state != QProcess::NotRunning);
}
