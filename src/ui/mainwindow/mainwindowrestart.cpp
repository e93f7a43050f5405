/*
 * Writes and reads two kinds of restart file: a complete one with the pane layout, views,
 * simulations, filters and analysis items, and one for a single simulation with its camera. An
 * export collects the state into a struct, and RestartFile turns it into bytes. An import first
 * reads the file and locates the data files it refers to. A complete import then asks about
 * unsaved changes, and only after that tears down the panes and rebuilds them. Panes, viewers and
 * their states are matched by position, so the collecting and applying loops must keep the same
 * order.
 */
#include "ui/mainwindow/mainwindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "core/analysisstate.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/progress.h"
#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSplitter>

namespace
{
QString RestartTitle(bool complete)
{
    return complete ? QStringLiteral("Complete Restart File") : QStringLiteral("Simulation Restart File");
}

QString RestartKind(bool complete)
{
    return complete ? QStringLiteral("complete") : QStringLiteral("simulation");
}

void WarnInvalidSimulation(const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QStringLiteral("Invalid Simulation");
    message.text = text;
    Prompt::Message(nullptr, message);
}

// The chosen restart file name with the kind's extension; empty when none.
QString AskRestartPath(bool save, bool complete)
{
    const QString extension = complete ? QStringLiteral(".crst") : QStringLiteral(".srst");
    const QString files = complete ? QStringLiteral("Complete Restart Files (*.crst)")
                                   : QStringLiteral("Simulation Restart Files (*.srst)");
    SPromptFiles request;
    request.mode = save ? PromptFile_Save : PromptFile_Open;
    request.title = RestartTitle(complete);
    // Only opening offers all files. When saving, the extension is appended below anyway.
    request.filter = save ? files : files + QStringLiteral(";; All Files (*)");
    QString path = FileQuestion::AskOne(nullptr, request);
    // Case-sensitive on purpose: "a.CRST" gets its own ".crst".
    if (save && !path.isEmpty() && !path.endsWith(extension))
        path += extension;
    return path;
}

// Writes through QSaveFile: a failure keeps the old file and says so, and so
// does a success, as every export does.
void WriteRestartFile(const QString &path, const QByteArray &bytes, bool complete)
{
    QSaveFile file(path);
    // The order of the tests matters: a short write skips commit(). QSaveFile writes to a
    // temporary file that replaces the target only in commit(), and is dropped when the object is
    // destroyed without it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Prompt::Critical(nullptr, RestartTitle(complete),
                         QStringLiteral("Failed to write %1 restart file %2").arg(RestartKind(complete), path));
        return;
    }
    SPromptMessage done;
    done.icon = PromptIcon_Information;
    done.title = RestartTitle(complete);
    done.text = QStringLiteral("The %1 restart file was saved to %2").arg(RestartKind(complete), path);
    Prompt::Message(nullptr, done);
}

// The whole file; false when it cannot be read.
bool ReadRestartFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll() returns whatever it got before an error, so the bytes alone cannot tell a broken
    // read from a short or empty file.
    return file.error() == QFileDevice::NoError;
}

// The time the restart's view showed, when the file carries one and the
// simulation has that time.
void RestoreRestartTime(qint64 simulationId, qint64 viewerId, double time)
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *simulation = simulations->GetSimulation(simulationId);
    // A negative time stands for none. A simulation without time steps has nothing to set either.
    if (time < 0.0 || !simulation || simulation->GetTimeStepCount() == 0)
        return;
    simulations->SetSimulationTime(viewerId, simulationId, time);
}

// Asks for a restart file and reads it whole; true only for a sound file of a
// version this program reads. A malformed one is reported, a newer one not.
template <typename Restart>
bool AskAndReadRestart(bool complete, RestartRead_e (*read)(const QByteArray &, Restart &, QString &),
                       Restart &restart)
{
    const QString path = AskRestartPath(false, complete);
    QByteArray bytes;
    if (path.isEmpty() || !ReadRestartFile(path, bytes))
        return false;
    QString reason;
    // The reader is passed in, so one function serves both kinds of file. Callers should use the
    // restart only after true, since the reader fills it by reference even when it goes on to
    // report a problem.
    const RestartRead_e result = read(bytes, restart, reason);
    if (result == RestartRead_Malformed) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = RestartTitle(complete);
        message.text = QStringLiteral("Failed to read %1 restart file %2").arg(RestartKind(complete), path) +
                       QLatin1Char('\n') + reason;
        Prompt::Message(nullptr, message);
    }
    return result == RestartRead_Ok;
}

// Before anything closes: every file the restart's simulations need to be
// reopened is where the references say, or the user locates it in the
// issues dialog (as a simulation's grid files are located when it opens)
// and the references follow it. False, with the files named, when one
// stays missing.
bool LocateRestartFiles(const QVector<SRestartSimulation *> &entries, bool complete)
{
    QStringList missing;
    for (const SRestartSimulation *entry : entries) {
        // Open ones too: the import closes them before it reopens them.
        const IModuleInterface *module = FindModuleById(GetModuleRegistry(), entry->moduleId);
        // An entry whose module is not registered cannot name its files and is passed over here.
        // ImportViewer skips such an entry as well.
        if (!module)
            continue;
        for (const QString &file : module->GetReferencedFiles(entry->reference)) {
            // A file that several simulations share is listed once, so the user locates it once.
            if (!QFileInfo(file).isFile() && !missing.contains(file))
                missing.append(file);
        }
    }
    if (missing.isEmpty())
        return true;

    QHash<QString, QString> located;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kIssuesDialogName), nullptr);
    // If no issues dialog can be created, nothing counts as located and all missing files are
    // reported below. The dialog's result is not looked at either: what decides is which files it
    // located.
    if (auto *issues = qobject_cast<CIssuesDialog *>(dialog.get())) {
        issues->SetMissingFiles(missing);
        DialogRunner::Run(*issues);
        located = issues->GetLocatedFiles();
    }
    QStringList stillMissing;
    for (const QString &file : qAsConst(missing)) {
        if (!located.contains(file))
            stillMissing.append(QDir::toNativeSeparators(file));
    }
    if (!stillMissing.isEmpty()) {
        SPromptMessage message;
        message.icon = PromptIcon_Critical;
        message.title = RestartTitle(complete);
        message.text = QStringLiteral("The %1 restart file was not imported: files its simulations need are "
                                      "missing. Nothing was closed.")
                           .arg(RestartKind(complete));
        message.informativeText = stillMissing.join(QLatin1Char('\n'));
        Prompt::Message(nullptr, message);
        return false;
    }
    // Runs only once no file is missing, so a failed attempt leaves the references unchanged. The
    // pointers lead into the caller's restart, which therefore holds the new references
    // afterwards.
    for (SRestartSimulation *entry : entries) {
        if (const IModuleInterface *module = FindModuleById(GetModuleRegistry(), entry->moduleId))
            entry->reference = module->RelocateReference(entry->reference, located);
    }
    return true;
}
} // namespace

// ---- Pane layout ----

SPaneLayout CMainWindow::DescribePaneLayout(QSplitter *splitter) const
{
    SPaneLayout layout;
    layout.orientation = qint64(splitter->orientation());
    layout.sizes = splitter->sizes();
    // A splitter with two widgets is a branch: its child splitters are described in turn, and its
    // own pane list stays empty. Any other count makes it a leaf, whose widgets are recorded as
    // panes.
    if (splitter->count() == 2) {
        for (int index = 0; index < 2; ++index) {
            if (auto *child = qobject_cast<QSplitter *>(splitter->widget(index)))
                layout.children.push_back(DescribePaneLayout(child));
        }
        return layout;
    }
    QList<QWidget *> widgets;
    for (int index = 0; index < splitter->count(); ++index)
        widgets.append(splitter->widget(index));
    // A maximised pane sits in the central area; its leaf waits empty for it.
    if (m_expandedPane && splitter == m_savedSplitter)
        widgets.append(m_expandedPane);
    // Each widget is looked up in both pane lists. The last value of a record depends on its kind:
    // the view number for a view, the analysis item's id for an analysis pane. A widget found in
    // neither list leaves no record.
    for (QWidget *widget : qAsConst(widgets)) {
        for (IOglPane *pane : m_oglViewers) {
            if (pane->Widget() == widget)
                layout.panes.append(
                    {RestartPane_Ogl, pane->GetPaneId(), pane->GetViewerId(), pane->GetViewNumber()});
        }
        for (CAnalyzeItemViewer *pane : m_analyzeViewers) {
            if (pane == widget)
                layout.panes.append(
                    {RestartPane_Analysis, pane->GetPaneId(), pane->GetViewerId(), pane->GetAnalyzeItemId()});
        }
    }
    return layout;
}

QByteArray CMainWindow::SavePaneLayout(QSplitter *splitter) const
{
    return RestartFile::WritePaneLayout(DescribePaneLayout(splitter));
}

void CMainWindow::RestorePaneLayout(const SPaneLayout &layout, QSplitter *splitter, bool &firstPlaced)
{
    splitter->setOrientation(Qt::Orientation(layout.orientation));
    for (const SPaneLayout &childLayout : layout.children) {
        // Restored splitters keep the toolkit's handle width.
        auto *child = new QSplitter;
        child->setOpaqueResize(false);
        RestorePaneLayout(childLayout, child, firstPlaced);
        splitter->addWidget(child);
    }
    for (const SRestartPane &record : layout.panes) {
        // firstPlaced is shared through the whole recursion. The first view record met anywhere in
        // the tree reuses the one view that TearDownPanes kept; later records create new views.
        if (record.kind == RestartPane_Ogl && !firstPlaced) {
            // Takes over the recorded ids in place of its old ones. It is not connected here,
            // because TearDownPanes left its connections alone.
            IOglPane *first = m_oglViewers.first();
            first->SetViewerId(record.viewerId);
            first->SetPaneId(record.paneId);
            first->SetViewNumber(record.value);
            splitter->addWidget(first->Widget());
            // TearDownPanes took the widget from its parent, and setParent() hides a widget, so it
            // has to be shown again.
            first->Widget()->show();
            firstPlaced = true;
        } else if (record.kind == RestartPane_Ogl) {
            IOglPane *pane = CreateOglViewer(record.viewerId, record.paneId, record.value, false);
            splitter->addWidget(pane->Widget());
            // ApplyCompleteRestart hands out the saved view states by index in m_oglViewers, so
            // views have to be appended in the order in which their records are listed.
            m_oglViewers.append(pane);
            ConnectOglViewer(pane, true);
        } else {
            // The item comes with the analysis pane references, not the record.
            auto *pane = new CAnalyzeItemViewer(record.viewerId, record.paneId);
            splitter->addWidget(pane);
            m_analyzeViewers.append(pane);
            ConnectAnalyzeItemViewer(pane, true);
        }
    }
    // Comes last, because a splitter applies sizes to the widgets it already has.
    splitter->setSizes(layout.sizes);
}

// ---- Viewers ----

QVector<SRestartSimulation> CMainWindow::ExportViewer(qint64 viewerId) const
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    QVector<SRestartSimulation> entries;
    for (const qint64 simulationId : simulations->GetSimulationsInViewer(viewerId)) {
        ISimulation *simulation = simulations->GetSimulation(simulationId);
        // The display state and the time belong to the viewer, not to the simulation alone. A
        // simulation shown in two viewers is therefore written once for each, and ImportViewer
        // recognises the second by its reference.
        if (simulation)
            entries.append({simulation->GetModuleId(), simulation->WriteDataReference(),
                            simulation->WriteDisplayState(viewerId),
                            simulations->GetSimulationTime(viewerId, simulationId, true)});
    }
    return entries;
}

bool CMainWindow::ImportViewer(qint64 viewerId, const QVector<SRestartSimulation> &entries, double version,
                               IProgress &progress, qint64 &step)
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    bool completed = true;
    for (const SRestartSimulation &entry : entries) {
        // False from SetStep ends the import. The step is the caller's counter, which runs on
        // across viewers, and it also advances for entries that are then skipped.
        if (!progress.SetStep(step++)) {
            completed = false;
            break;
        }
        // The window opens nothing itself: the module resolves its reference.
        IModuleInterface *module = FindModuleById(GetModuleRegistry(), entry.moduleId);
        if (!module)
            continue;
        // There are three cases. A simulation that is not open yet is opened into this viewer. One
        // open elsewhere is added to it, with the first viewer that shows it passed along, or -1
        // if there is none. One already in this viewer is left where it is.
        qint64 simulationId = simulations->FindSimulationByReference(entry.reference);
        if (simulationId == -1) {
            simulationId = module->OpenSimulationFromBytes(entry.reference, viewerId);
        } else if (!simulations->GetSimulationsInViewer(viewerId).contains(simulationId)) {
            const QList<qint64> shownIn = simulations->GetViewersOfSimulation(simulationId);
            simulations->AddSimulationToViewer(simulationId, viewerId, shownIn.isEmpty() ? -1 : shownIn.first());
        }
        // Looked up again by id, so an entry that failed to open is passed over and the remaining
        // ones still get their turn.
        ISimulation *simulation = simulations->GetSimulation(simulationId);
        if (simulation) {
            simulation->ReadDisplayState(entry.displayState, viewerId, version);
            RestoreRestartTime(simulationId, viewerId, entry.time);
        }
    }
    // Also reached after a stopped import: the viewer then gets an active simulation from those it
    // has, or -1 when it has none.
    const QList<qint64> &shown = simulations->GetSimulationsInViewer(viewerId);
    simulations->SetActiveSimulation(viewerId, shown.isEmpty() ? -1 : shown.first());
    return completed;
}

// ---- Complete restart ----

SCompleteRestart CMainWindow::CollectCompleteRestart() const
{
    SCompleteRestart restart;
    // Without a filter store the field is written empty, as a store with
    // nothing to say would.
    const QByteArray filters = SaveDataFilterBytes();
    restart.dataFilters = filters.isNull() ? QByteArray("") : filters;
    const QByteArray items = SaveAnalyzeItemBytes();
    restart.analyzeItems = items.isNull() ? QByteArray("") : items;
    restart.nextPaneId = m_nextPaneId;
    restart.layout = DescribePaneLayout(m_rootSplitter);
    // oglStates and analysisReferences each get one element for every record of their kind, in
    // this order. They carry no pane ids, so ApplyCompleteRestart has to walk the same order to
    // match them.
    for (const SRestartPane &record : RestartFile::CollectPanes(restart.layout)) {
        if (record.kind == RestartPane_Ogl) {
            IOglPane *pane = GetOglViewer(record.paneId);
            // Several views can share a viewer, which is then exported once. Panes on viewers 3, 5
            // and 3 give the viewer ids 3 and 5, two exports and three view states.
            if (!restart.viewerIds.contains(record.viewerId))
                restart.viewerIds.append(record.viewerId);
            restart.oglStates.append(pane->SaveState());
        } else {
            // An empty pane, or one whose item is gone, writes a null reference.
            const CAnalyzeItemViewer *pane = GetAnalyzeItemViewer(record.paneId);
            const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
            const CAnalyzeItem *item = pane && items ? items->GetAnalyzeItem(pane->GetAnalyzeItemId()) : nullptr;
            restart.analysisReferences.append(item ? item->GetReference() : QByteArray());
        }
    }
    // Runs parallel to viewerIds: the import pairs the two lists by index.
    for (const qint64 viewerId : qAsConst(restart.viewerIds))
        restart.viewers.append(ExportViewer(viewerId));
    return restart;
}

void CMainWindow::SlotExportCompleteRestart()
{
    const QString path = AskRestartPath(true, true);
    if (path.isEmpty())
        return;
    WriteRestartFile(path, RestartFile::WriteComplete(CollectCompleteRestart()), true);
}

bool CMainWindow::ConfirmRestartTearDown()
{
    // Gathers the simulations of all views without closing any. One that is shown in several
    // viewers is asked about once.
    CSimulationManager *simulations = CSimulationManager::Instance();
    QList<qint64> closing;
    for (const IOglPane *pane : qAsConst(m_oglViewers)) {
        for (const qint64 simulationId : simulations->GetSimulationsInViewer(pane->GetViewerId())) {
            if (!closing.contains(simulationId))
                closing.append(simulationId);
        }
    }
    // The question File > Close asks a simulation with unsaved changes.
    return ConfirmCloseSimulations(closing);
}

void CMainWindow::TearDownPanes()
{
    // The ids are read from the panes, so they are collected before any pane goes. The viewers
    // themselves are removed at the end, when no discarded pane is in the lists any more.
    QList<qint64> viewerIds;
    for (const IOglPane *pane : qAsConst(m_oglViewers)) {
        if (!viewerIds.contains(pane->GetViewerId()))
            viewerIds.append(pane->GetViewerId());
    }
    // One view survives to be reused by RestorePaneLayout, so the list must not be empty here.
    IOglPane *first = m_oglViewers.first();
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        // Every pane, the kept one included, leaves its splitter first. A Qt parent deletes its
        // children, so DeleteSplitterTree would otherwise take them along.
        pane->Widget()->setParent(nullptr);
        if (pane == first)
            continue;
        // Disconnected before deleteLater(), which acts only once control is back in the event
        // loop. Until then the pane still exists, but its signals no longer reach the window.
        ConnectOglViewer(pane, false);
        pane->Widget()->deleteLater();
    }
    m_oglViewers = {first};
    for (CAnalyzeItemViewer *pane : qAsConst(m_analyzeViewers)) {
        ConnectAnalyzeItemViewer(pane, false);
        pane->setParent(nullptr);
        pane->deleteLater();
    }
    m_analyzeViewers.clear();
    DeleteSplitterTree(m_rootSplitter);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // This includes the viewer of the view that was kept, which gets a new viewer id from the
    // restored layout.
    for (const qint64 viewerId : qAsConst(viewerIds))
        simulations->RemoveViewer(viewerId);
}

void CMainWindow::ApplyCompleteRestart(const SCompleteRestart &restart)
{
    // The tree is rebuilt inside the root splitter, which must be back in place.
    // The maximised pane is put back as its own button does, so that its flag
    // follows.
    if (QWidget *expanded = m_expandedPane) {
        for (IOglPane *pane : qAsConst(m_oglViewers)) {
            if (pane->Widget() == expanded)
                pane->ToggleExpanded();
        }
        for (CAnalyzeItemViewer *pane : qAsConst(m_analyzeViewers)) {
            if (pane == expanded)
                pane->SlotExpandClicked();
        }
        // Covers an expanded widget that neither loop has put back.
        if (m_expandedPane)
            RestorePane(m_expandedPane);
    }
    // Restored together with the recorded pane ids, so panes opened later continue the saved
    // numbering.
    m_nextPaneId = restart.nextPaneId;
    TearDownPanes();
    bool firstPlaced = false;
    RestorePaneLayout(restart.layout, m_rootSplitter, firstPlaced);

    // The progress runs over the entries of all viewers together. Two viewers with 2 and 3 entries
    // use steps 0 to 4, and the call after the loop sets 5.
    qint64 entries = 0;
    for (const QVector<SRestartSimulation> &viewer : restart.viewers)
        entries += viewer.size();
    const std::unique_ptr<IProgress> progress =
        Progress::Create(RestartTitle(true), QStringLiteral("Reopening simulations..."), entries);
    qint64 step = 0;
    for (int i = 0; i < restart.viewerIds.size(); ++i) {
        // Stopping ends the reopening but not the restore. The old panes are already gone, so the
        // views, filters and analysis items are still restored with whatever was opened.
        if (!ImportViewer(restart.viewerIds.at(i), restart.viewers.at(i), restart.version, *progress, step))
            break;
    }
    progress->SetStep(entries);

    // View states are loaded after the simulations are back in their viewers. The double bound
    // covers a file whose number of states differs from its number of views.
    for (int i = 0; i < restart.oglStates.size() && i < m_oglViewers.size(); ++i)
        m_oglViewers.at(i)->LoadState(restart.oglStates.at(i));
    // The viewers kept their ids. The filters come back before the analysis
    // items, whose data sources find their filters by reference.
    RestoreDataFilterBytes(restart.dataFilters, restart.viewerIds, restart.version);
    RestoreAnalyzeItemBytes(restart.analyzeItems, restart.version);
    // The references follow the analysis panes in layout order; one that
    // finds no item leaves its pane empty.
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    int referenceIndex = 0;
    for (const SRestartPane &record : RestartFile::CollectPanes(restart.layout)) {
        if (record.kind == RestartPane_Ogl)
            continue;
        // The index advances only for analysis records. Past the end of the list value() gives an
        // empty reference, so a list that is too short leaves the last panes empty.
        const QByteArray reference = restart.analysisReferences.value(referenceIndex++);
        const CAnalyzeItem *item =
            items && !reference.isEmpty() ? items->FindAnalyzeItemByReference(reference) : nullptr;
        if (CAnalyzeItemViewer *pane = GetAnalyzeItemViewer(record.paneId))
            pane->SetAnalyzeItem(item ? item->GetId() : -1, true, true);
    }

    SlotViewerActivated(m_oglViewers.first()->GetPaneId(), true);
    SlotActiveSimulationChanged();
    RedrawAllPanes();
}

void CMainWindow::SlotImportCompleteRestart()
{
    SCompleteRestart restart;
    if (!AskAndReadRestart(true, &RestartFile::ReadComplete, restart))
        return;
    QVector<SRestartSimulation *> entries;
    // Takes pointers into restart.viewers, so that relocated references land in the restart that
    // is applied. The vectors must not grow or shrink while these pointers are in use.
    for (QVector<SRestartSimulation> &viewer : restart.viewers) {
        for (SRestartSimulation &entry : viewer)
            entries.append(&entry);
    }
    // Both checks come before anything closes. The question about unsaved changes is put only when
    // all files have been found, and a no to either leaves the session as it was.
    if (LocateRestartFiles(entries, true) && ConfirmRestartTearDown())
        ApplyCompleteRestart(restart);
}

// ---- Simulation restart ----

void CMainWindow::SlotExportSimulationRestart()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *active = simulations->GetActiveSimulation(GetActiveViewerId());
    if (!active)
        return;
    // The id is kept across the file dialog rather than the pointer, which could dangle if the
    // simulation closes meanwhile.
    const qint64 simulationId = active->GetSimulationId();
    const QString path = AskRestartPath(true, false);
    if (path.isEmpty())
        return;
    // The question may have let the simulation go.
    ISimulation *simulation = simulations->GetSimulation(simulationId);
    if (!simulation)
        return;
    SSimulationRestart restart;
    restart.simulation = {simulation->GetModuleId(), simulation->WriteDataReference(),
                          simulation->WriteDisplayState(GetActiveViewerId()),
                          simulations->GetSimulationTime(GetActiveViewerId(), simulationId, true)};
    // Without an active view the camera stays empty and the rest is still written.
    if (IOglPane *pane = ActiveOglViewer())
        restart.camera = pane->SaveState();
    WriteRestartFile(path, RestartFile::WriteSimulation(restart), false);
}

void CMainWindow::SlotImportSimulationRestart()
{
    // One slot serves two actions. The display-only one applies the saved look to the active
    // simulation, while any other caller opens the simulation from the file.
    const bool displayOnly = sender() && sender() == m_actions[Action_ImportSimulationDisplayRestart];
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Checked before the user has to choose a file, and looked up again afterwards, because the
    // active simulation may have changed while the dialog was open.
    if (displayOnly && !simulations->GetActiveSimulation(GetActiveViewerId()))
        return;
    SSimulationRestart restart;
    if (!AskAndReadRestart(false, &RestartFile::ReadSimulation, restart))
        return;
    IModuleInterface *module = FindModuleById(GetModuleRegistry(), restart.simulation.moduleId);
    if (!module)
        return;

    ISimulation *target = nullptr;
    if (displayOnly) {
        target = simulations->GetActiveSimulation(GetActiveViewerId());
        // A display state is read by the simulation it is applied to, so the file must come from
        // the same module.
        if (target && target->GetModuleId() != restart.simulation.moduleId) {
            WarnInvalidSimulation(QStringLiteral(
                "The selected file contains a simulation of a different module than the current active simulation"));
            return;
        }
    } else {
        // The list holds a pointer to the restart's own entry, so the call below opens the
        // relocated reference.
        if (!LocateRestartFiles({&restart.simulation}, false))
            return;
        target = simulations->GetSimulation(module->OpenSimulationFromBytes(restart.simulation.reference, -1));
    }
    // Reached by both ways: the active simulation may be gone by now, or the data could not be
    // opened.
    if (!target) {
        WarnInvalidSimulation(QStringLiteral("Failed to load the data of the selected restart file"));
        return;
    }
    // Read after the dialogs and the opening, so the display state, time and camera all go to the
    // viewer that is active now.
    const qint64 viewerId = GetActiveViewerId();
    target->ReadDisplayState(restart.simulation.displayState, viewerId, restart.version);
    RestoreRestartTime(target->GetSimulationId(), viewerId, restart.simulation.time);
    if (IOglPane *pane = ActiveOglViewer())
        pane->LoadState(restart.camera);
    simulations->SetActiveSimulation(viewerId, target->GetSimulationId());
    SlotActiveSimulationChanged();
    UpdateViewer(viewerId, true, false);
}
