// Run directories as simulations: a solver run directory opened for
// post-processing, and its data read again while the solver goes on
// writing steps.

#include "modules/kelvo/kelvomodule.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/waitcursor.h"
#include "ui/runner/dialogrunner.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

namespace
{
const QString kRecentDirectoryKey = QStringLiteral("IO.RecentDirectory");

// The recent directory when it still exists, so a stale one is not offered.
QString OfferedRecentDirectory()
{
    const QString recent = CPreferences::Instance()->GetString(kRecentDirectoryKey, QString());
    return !recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QString();
}

QString AskRunDirectory()
{
    SPromptFiles request;
    request.mode = PromptFile_Directory;
    request.title = QCoreApplication::translate("CKelvoModule", "Select KELVO solution directory");
    request.directory = OfferedRecentDirectory();
    return FileQuestion::AskOne(nullptr, request);
}

void RememberRunDirectory(const QString &directory)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetString(kRecentDirectoryKey, directory, QString());
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
}

// Whether the user wants the additional steps only; false when the menu
// was dismissed.
bool AskTransientChoice(bool &additionalOnly)
{
    QMenu menu;
    QAction *additional = menu.addAction(QCoreApplication::translate("CKelvoModule", "Load additional transient data"));
    menu.addAction(QCoreApplication::translate("CKelvoModule", "Reload all simulations' data"));
    QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    if (!chosen)
        return false;
    additionalOnly = chosen == additional;
    return true;
}

void NotifyMainWindowOfSteps()
{
    if (auto *window =
            qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)))
        window->SlotActiveSimulationChanged();
}

// The viewers of the simulation draw nothing for the scope's life.
class CHeldViewers
{
public:
    explicit CHeldViewers(qint64 simulationId) : m_simulationId(simulationId)
    {
        CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, true);
    }
    ~CHeldViewers() { CWidgetManager::Instance()->SuspendSimulationViewerUpdates(m_simulationId, false); }
    CHeldViewers(const CHeldViewers &) = delete;
    CHeldViewers &operator=(const CHeldViewers &) = delete;

private:
    qint64 m_simulationId;
};

// Marks a simulation as being reloaded for the scope's life.
class CReloadMark
{
public:
    CReloadMark(QSet<qint64> &marks, qint64 simulationId) : m_marks(marks), m_simulationId(simulationId)
    {
        m_marks.insert(m_simulationId);
    }
    ~CReloadMark() { m_marks.remove(m_simulationId); }
    CReloadMark(const CReloadMark &) = delete;
    CReloadMark &operator=(const CReloadMark &) = delete;

private:
    QSet<qint64> &m_marks;
    qint64 m_simulationId;
};
} // namespace

qint64 CKelvoModule::OpenSolutionDirectory(const QString &directory, qint64 viewerId)
{
    QString chosen = directory;
    if (chosen.isEmpty()) {
        chosen = AskRunDirectory();
        if (chosen.isEmpty())
            return -1;
    }
    // Fixed now: the run's relative paths never depend on the working
    // directory of later calls.
    const QString path = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    ClearDataCaches();

    auto *simulation = new CKelvoSimulation;
    simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    simulation->SetString(QStringLiteral("Directory"), path, QString());
    simulation->SetName(QStringLiteral("%1-Kelvo").arg(QFileInfo(path).fileName()));
    simulation->SetToolTip(path);
    const qint64 viewer = viewerId == -1 ? GetActiveViewerId() : viewerId;
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(simulation, viewer);

    {
        CWaitCursor waitCursor;
        // The event loop ran: the new tab may have been closed meanwhile.
        if (FindKelvoSimulation(id) != simulation)
            return -1;
        bool imported = false;
        {
            const CHeldViewers held(id);
            imported = simulation->ImportRunDirectory(true);
        }
        if (FindKelvoSimulation(id) != simulation)
            return -1;
        if (!imported) {
            // The reader told the user why.
            manager->DiscardSimulationInViewer(id, viewer);
            return -1;
        }
        simulation->RefreshItems();
        CWidgetManager::Instance()->UpdateViewerOverlays(id);
        RememberRunDirectory(path);
    }
    // Chosen against the views as they now show the run.
    simulation->OfferDisplayFiles();
    return FindKelvoSimulation(id) == simulation ? id : -1;
}

bool CKelvoModule::CreateTransientDataMenu(qint64 simulationId)
{
    CKelvoSimulation *simulation = FindKelvoSimulation(simulationId);
    if (!simulation || simulation->GetMode() == CKelvoSimulation::kSetUpMode)
        return false;
    // The event loop runs under the menu and the wait cursor: a second
    // reload of the same simulation asked for meanwhile is refused.
    if (m_reloadingSimulations.contains(simulationId))
        return false;
    const CReloadMark mark(m_reloadingSimulations, simulationId);
    ClearDataCaches();
    bool additionalOnly = false;
    if (simulation->GetTimeStepCount() > 1 && !AskTransientChoice(additionalOnly))
        return false;

    bool reloaded = false;
    {
        CWaitCursor waitCursor;
        // Closed meanwhile: nothing left to read into.
        if (FindKelvoSimulation(simulationId) != simulation)
            return false;
        if (additionalOnly) {
            const CHeldViewers held(simulationId);
            reloaded = simulation->LoadAdditionalRunData();
        } else {
            reloaded = simulation->ReloadRunData();
        }
        if (FindKelvoSimulation(simulationId) != simulation)
            return false;
        if (simulation->GetTimeStepCount() > 1)
            NotifyMainWindowOfSteps();
        simulation->RefreshItems();
    }
    // A full reload offers the display files once every view has its state
    // back: a choice made earlier would be made against a half-restored
    // view, and the restore would then undo it.
    if (reloaded && !additionalOnly)
        simulation->OfferDisplayFiles();
    return reloaded;
}
