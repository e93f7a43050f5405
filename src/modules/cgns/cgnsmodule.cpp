/*
 * Opens a folder of CGNS results as a new simulation and returns its id. OpenSolutionDirectory
 * settles the folder, drops cached data and decides between the two kinds. OpenUnstructured and
 * OpenStructured each register the simulation first, load into it while its viewers are suspended,
 * and close it again if loading fails. Both end in FinishOpening and a refresh of the viewer
 * overlays. Failure, like a cancelled folder question, gives -1.
 */
#include "modules/cgns/cgnsmodule.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridio/cgnsmetadata.h"
#include "modules/cgns/cgnsstructsimulation.h"
#include "modules/cgns/cgnsunstructsimulation.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/waitcursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace
{
const char *const kCgnsStructuredTitle = "CGNS (Structured)";

// Names the translation context itself, since the free functions here have no class tr() to supply
// it.
QString CgnsModuleText(const char *text)
{
    return QCoreApplication::translate("CCgnsModule", text);
}

// Suspends the updates of a simulation's viewers until resumed or gone.
class CCgnsSuspendedViewers
{
public:
    explicit CCgnsSuspendedViewers(qint64 simulationId) : m_simulationId(simulationId)
    {
        CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, true);
    }
    // Covers the paths that never called Resume; after a Resume the cleared flag makes this do
    // nothing.
    ~CCgnsSuspendedViewers() { Resume(); }
    // A copy would resume the same viewers a second time.
    CCgnsSuspendedViewers(const CCgnsSuspendedViewers &) = delete;
    CCgnsSuspendedViewers &operator=(const CCgnsSuspendedViewers &) = delete;
    void Resume()
    {
        if (m_suspended)
            CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, false);
        m_suspended = false;
    }

private:
    qint64 m_simulationId;
    bool m_suspended = true;
};

// Yes gives every step its own grid; No, the default and the answer of a
// batch run, keeps one grid.
bool AskCgnsMovingGrid()
{
    SPromptMessage message;
    message.icon = PromptIcon_Question;
    message.title = QStringLiteral("Transient Simulation");
    message.text = CgnsModuleText(
        "This folder contains a transient simulation with multiple time steps.\n\n"
        "Does this simulation use a moving grid?\n\n"
        "Select 'Yes' if the mesh changes at each time step.\n"
        "Select 'No' if only the solution evolves (static grid) - this will be faster.");
    message.buttons = PromptButton_Yes | PromptButton_No;
    message.defaultButton = PromptButton_No;
    // Any answer other than Yes counts as a static grid.
    return Prompt::Message(nullptr, message) == PromptButton_Yes;
}

void ShowCgnsStructuredMessage(PromptIcon_e icon, const QString &text)
{
    SPromptMessage message;
    message.icon = icon;
    message.title = QLatin1String(kCgnsStructuredTitle);
    message.text = text;
    message.buttons = PromptButton_Ok;
    message.defaultButton = PromptButton_Ok;
    Prompt::Message(nullptr, message);
}
} // namespace

CCgnsModule::CCgnsModule() : CPlainModule(kModuleId, QStringLiteral("CGNS"))
{
}

void CCgnsModule::ShowUi(qint64 simulationId)
{
    Q_UNUSED(simulationId)
    HideUi();
}

// A .fvlayout file settles the matter even when CGNS files are present. A folder without a CGNS
// file also counts as unstructured, so a false result guarantees that firstCgnsFile is not empty.
bool CCgnsModule::IsUnstructuredFolder(const QString &folder, const QString &firstCgnsFile)
{
    const QStringList layouts =
        QDir(folder).entryList(QStringList{QStringLiteral("*.fvlayout")}, QDir::Files, QDir::Unsorted);
    return !layouts.isEmpty() || firstCgnsFile.isEmpty();
}

qint64 CCgnsModule::OpenSolutionDirectory(const QString &directory, qint64 viewerId)
{
    QString folder = directory;
    if (folder.isEmpty()) {
        const QString recent = CPreferences::Instance()->GetString(QStringLiteral("IO.RecentDirectory"), QString());
        SPromptFiles request;
        request.mode = PromptFile_Directory;
        request.title = CgnsModuleText("Analyze CGNS Folder");
        // A remembered directory that no longer exists is not offered; the question then starts
        // without one.
        request.directory = !recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QString();
        folder = FileQuestion::AskOne(nullptr, request);
        if (folder.isEmpty())
            return -1;
    }

    // Cleared before the first file is looked at, so that files changed on disk since an earlier
    // opening are read anew. A cancelled question has already returned and leaves the caches as
    // they were.
    ClearDataCaches();
    ClearCgnsMetadataCache();

    const QString firstCgnsFile = FindFirstCgnsFile(folder);
    const bool unstructured = IsUnstructuredFolder(folder, firstCgnsFile);
    if (!unstructured) {
        bool found = false;
        QString error;
        // Without a .fvlayout file, the first CGNS file alone decides for the whole folder.
        const bool structured = IsStructuredCgnsFile(firstCgnsFile, &found, &error);
        if (!found) {
            // A file that cannot be read says why; one without zones says so.
            Prompt::Critical(nullptr, QStringLiteral("CGNS"),
                             error.isEmpty()
                                 ? CgnsModuleText("Could not determine whether '%1' is structured or unstructured - "
                                                  "no zones were found in any base.")
                                       .arg(QFileInfo(firstCgnsFile).fileName())
                                 : CgnsModuleText("Cannot read the CGNS file: %1").arg(error));
            return -1;
        }
        // A viewerId of -1 stands for the active viewer. The structured kind is then given the
        // single file, the unstructured kind the whole folder.
        const qint64 viewer = viewerId == -1 ? GetActiveViewerId() : viewerId;
        return structured ? OpenStructured(firstCgnsFile, viewer) : OpenUnstructured(folder, viewer);
    }
    return OpenUnstructured(folder, viewerId == -1 ? GetActiveViewerId() : viewerId);
}

qint64 CCgnsModule::OpenUnstructured(const QString &folder, qint64 viewerId)
{
    CWaitCursor waitCursor;
    auto *simulation = new CCgnsUnstructSimulation;
    CSimulationManager *manager = CSimulationManager::Instance();
    // Registered before loading, because suspending the viewers needs the id. A failed load
    // therefore has to be undone with CloseSimulationInViewer below.
    const qint64 id = manager->AddSimulation(simulation, viewerId);
    bool opened = false;
    {
        // The inner scope ends the suspension before the simulation is closed or finished.
        CCgnsSuspendedViewers suspended(id);
        opened = simulation->AnalyzeResultFolder(folder, false);
        if (opened) {
            // The reference state is read once, here; reloads keep it.
            simulation->SetReferenceState(simulation->GetCgnsReferenceState(folder));
            simulation->ReloadData(true, true);
            // The histories must be loaded before the items are updated: UpdateConvergenceItems
            // makes one item per kept history and would make none from an empty list.
            simulation->LoadConvergenceHistories(folder);
            simulation->UpdateConvergenceItems();
        }
    }
    if (!opened) {
        manager->CloseSimulationInViewer(id, viewerId);
        return -1;
    }
    FinishOpening(simulation);
    CWidgetManager::Instance()->UpdateViewerOverlays(id);
    return id;
}

qint64 CCgnsModule::OpenStructured(const QString &cgnsFile, qint64 viewerId)
{
    // Optional so that the wait cursor can be taken away before the error message appears;
    // otherwise it lasts until the function returns.
    std::optional<CWaitCursor> waitCursor;
    waitCursor.emplace();
    const SStructuredCgnsData data = ReadStructuredCgnsFile(cgnsFile);
    if (!data.error.isEmpty()) {
        waitCursor.reset();
        ShowCgnsStructuredMessage(PromptIcon_Critical, data.error);
        return -1;
    }
    if (!data.warning.isEmpty())
        ShowCgnsStructuredMessage(PromptIcon_Warning, data.warning);
    // The question is put only for a time series; other data is loaded with one grid without
    // asking.
    const bool movingGrid = data.isTimeSeries && AskCgnsMovingGrid();

    auto *simulation = new CCgnsStructSimulation;
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(simulation, viewerId);
    bool opened = false;
    {
        CCgnsSuspendedViewers suspended(id);
        opened = simulation->LoadCgnsData(data, movingGrid);
    }
    if (!opened) {
        manager->CloseSimulationInViewer(id, viewerId);
        return -1;
    }
    FinishOpening(simulation);
    simulation->ChooseDisplayFile(viewerId);
    CWidgetManager::Instance()->UpdateViewerOverlays(id);
    return id;
}

void CCgnsModule::FinishOpening(ISimulation *simulation)
{
    simulation->SetName(QStringLiteral("CGNS"));
    simulation->RefreshItems();
    // With a single time step there is no time to control, so both notices are left out.
    if (simulation->GetTimeStepCount() > 1) {
        CSimulationManager::Instance()->SlotSimulationTransientChanged(simulation->GetSimulationId());
        // The cast gives null when there is no main window, and the refresh is then skipped.
        if (auto *window = qobject_cast<CMainWindow *>(
                CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)))
            window->SlotActiveSimulationChanged();
    }
}
