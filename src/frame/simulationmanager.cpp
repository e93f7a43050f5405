/*
 * Keeps simulations and viewers in two lists and ties them together by id. AddSimulation stores a
 * simulation with a new process and puts it into a viewer; when the last viewer showing it closes
 * it, the simulation, its variables and its process go too. Process signals lead into the
 * simulation's output lines, which are changed under one mutex and announced after it is released.
 * Time and copy settings belong to a viewer and simulation pair, and changing them refreshes the
 * simulation. For renamed display files the order is AskSaveDisplayFile, then writing or closing,
 * then CopyChosenDisplayFiles.
 */
#include "frame/simulationmanager.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/process.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "solution/variables/variablemanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QSaveFile>

namespace
{

// Module id of a simulation without module.
constexpr qint64 kNoModule = 9;

// What WrittenFile compares to tell whether a file was rewritten: it counts as unchanged when both
// the time and the size are equal.
struct SFileStamp
{
    QDateTime modified;
    qint64 size = 0;
};

// Keyed by absolute path, so that a listing made before a write can be matched with one made after
// it.
QHash<QString, SFileStamp> DisplayFilesIn(const QString &directory)
{
    QHash<QString, SFileStamp> files;
    // QDir takes an empty path as the working directory, which would list files that have nothing
    // to do with the simulation.
    if (directory.isEmpty())
        return files;
    const QDir dir(directory);
    const QFileInfoList infos =
        dir.entryInfoList(QStringList{QStringLiteral("*.disp")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        files.insert(info.absoluteFilePath(), SFileStamp{info.lastModified(), info.size()});
    return files;
}

// The newest file that appeared or changed between the two listings.
QString WrittenFile(const QHash<QString, SFileStamp> &before, const QHash<QString, SFileStamp> &after)
{
    QString newest;
    QDateTime newestTime;
    // Walks the later listing, so a file that was deleted in between plays no part. With a.disp
    // unchanged, b.disp new at 10:02 and c.disp rewritten at 10:05, the result is c.disp; with no
    // change at all it is empty.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        const bool changed = old == before.cend() || old->modified != it->modified || old->size != it->size;
        // The check for an empty name lets the first changed file in, as there is no time to
        // compare with yet. Between equal times the one met first stays.
        if (changed && (newest.isEmpty() || it->modified > newestTime)) {
            newest = it.key();
            newestTime = it->modified;
        }
    }
    return newest;
}

// Replaces target with the bytes of source; the error text on failure.
QString CopyReplacing(const QString &source, const QString &target)
{
    // The source is read completely and closed before the target is opened, so this also works
    // when both paths name the same file.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // readAll has no failure result of its own, so a read that broke off shows only in the error
    // state checked next.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return in.errorString();
    in.close();
    // QSaveFile writes to a temporary file and puts it in place on commit, so an existing target
    // keeps its old content when a step before that fails.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (out.write(bytes) != bytes.size()) {
        // The error text is taken before cancelWriting, so that it describes the failed write.
        const QString error = out.errorString();
        out.cancelWriting();
        return error;
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace

CSimulationManager *CSimulationManager::Instance()
{
    // The registries that closing a simulation calls are made first, so
    // that they are destroyed after this one at exit.
    CDrawableManager::Instance();
    CSelectableManager::Instance();
    static CSimulationManager manager;
    return &manager;
}

CSimulationManager::CSimulationManager() = default;

// Viewers go through the normal closing path, so a simulation losing its last viewer here still
// writes its display file and has its process disposed of.
CSimulationManager::~CSimulationManager()
{
    // Viewer ids are unique in the list and RemoveViewer drops the entry, so each round shortens
    // the list and the loop ends.
    while (!m_viewers.isEmpty())
        RemoveViewer(m_viewers.last().viewerId);
    // Every simulation is shown somewhere, so none should be left; be safe.
    for (const SSimulationEntry &entry : qAsConst(m_simulations)) {
        delete entry.simulation;
        delete entry.process;
    }
}

// The index holds only until m_simulations changes; code that calls out in between has to look it
// up again by id.
int CSimulationManager::IndexOfSimulation(qint64 simulationId) const
{
    for (int i = 0; i < m_simulations.size(); ++i) {
        if (m_simulations.at(i).id == simulationId)
            return i;
    }
    return -1;
}

// Finds the simulation behind a process signal by comparing pointers. The result is -1 for a slot
// called directly, where sender() is null, and for a process whose entry has already been taken
// out.
int CSimulationManager::IndexOfProcess(const QObject *sender) const
{
    if (!sender)
        return -1;
    for (int i = 0; i < m_simulations.size(); ++i) {
        if (m_simulations.at(i).process == sender)
            return i;
    }
    return -1;
}

int CSimulationManager::IndexOfViewer(qint64 viewerId) const
{
    for (int i = 0; i < m_viewers.size(); ++i) {
        if (m_viewers.at(i).viewerId == viewerId)
            return i;
    }
    return -1;
}

// The position of the id in simulationIds is also the position of its pair, so the two lists must
// change together. The pointer leads into a QVector and must not be used after anything that can
// add or close a simulation or viewer.
CSimulationManager::SPairEntry *CSimulationManager::FindPair(qint64 viewerId, qint64 simulationId)
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return nullptr;
    const int at = m_viewers.at(v).simulationIds.indexOf(simulationId);
    return at < 0 ? nullptr : &m_viewers[v].pairs[at];
}

const CSimulationManager::SPairEntry *CSimulationManager::FindPair(qint64 viewerId, qint64 simulationId) const
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return nullptr;
    const int at = m_viewers.at(v).simulationIds.indexOf(simulationId);
    return at < 0 ? nullptr : &m_viewers.at(v).pairs.at(at);
}

// Does nothing for an id that is no longer open, so setters can call it after emitting signals
// whose receivers may have closed the simulation.
void CSimulationManager::RefreshSimulation(qint64 simulationId)
{
    if (ISimulation *simulation = GetSimulation(simulationId))
        simulation->RefreshItems();
}

// ---------------------------------------------------------------- simulations

qint64 CSimulationManager::AddSimulation(ISimulation *simulation, qint64 viewerId)
{
    // -1 is never given out as an id; throughout this class it stands for no simulation.
    if (!simulation)
        return -1;
    // New entries go to the end, so the last id is the highest. With 1, 2 and 3 open, closing 2
    // makes the next id 4, while closing 3 makes the next id 3 again: an id can come back after
    // its simulation has closed.
    const qint64 id = m_simulations.isEmpty() ? 1 : m_simulations.last().id + 1;
    simulation->SetSimulationId(id);

    SSimulationEntry entry;
    entry.id = id;
    entry.simulation = simulation;
    // The process has no parent; it ends through Dispose when the simulation closes, or is deleted
    // in the destructor.
    entry.process = new CProcess;
    // The entry is in the list before the signals are connected, because the slots find their
    // simulation by searching it for the sender.
    m_simulations.append(entry);

    connect(entry.process, &CProcess::SignalStateChanged, this, &CSimulationManager::SlotProcessStateChanged);
    connect(entry.process, &CProcess::SignalReadyReadStandardError, this,
            &CSimulationManager::SlotProcessReadyReadStandardError);
    connect(entry.process, &CProcess::SignalReadyReadStandardOutput, this,
            &CSimulationManager::SlotProcessReadyReadStandardOutput);

    // The viewer is created there if it is new, and -1 says there is no viewer to copy from. This
    // raises viewerCount from 0 to 1, the count that later decides when the simulation is closed.
    AddSimulationToViewer(id, viewerId, -1);
    return id;
}

ISimulation *CSimulationManager::GetSimulation(qint64 simulationId) const
{
    const int at = IndexOfSimulation(simulationId);
    return at < 0 ? nullptr : m_simulations.at(at).simulation;
}

CProcess *CSimulationManager::GetProcess(qint64 simulationId) const
{
    const int at = IndexOfSimulation(simulationId);
    return at < 0 ? nullptr : m_simulations.at(at).process;
}

qint64 CSimulationManager::GetSimulationModuleId(qint64 simulationId) const
{
    const ISimulation *simulation = GetSimulation(simulationId);
    return simulation ? simulation->GetModuleId() : kNoModule;
}

// Searches in the order of opening, so the first match wins when several simulations match; -1
// when none does.
qint64 CSimulationManager::FindSimulationByReference(const QByteArray &bytes) const
{
    for (const SSimulationEntry &entry : m_simulations) {
        if (entry.simulation && entry.simulation->MatchesDataReference(bytes))
            return entry.id;
    }
    return -1;
}

QList<qint64> CSimulationManager::GetSimulationIds() const
{
    QList<qint64> ids;
    for (const SSimulationEntry &entry : m_simulations)
        ids.append(entry.id);
    return ids;
}

// ---------------------------------------------------------------- output lines

QStringList CSimulationManager::GetProcessOutput(qint64 simulationId) const
{
    // The mutex covers both the search and the copying of the lines, so the caller gets a list of
    // its own and needs no lock to read it.
    QMutexLocker lock(&m_outputMutex);
    const int at = IndexOfSimulation(simulationId);
    return at < 0 ? QStringList() : m_simulations.at(at).lines.Lines();
}

SProcessOutputPart CSimulationManager::GetProcessOutputPart(qint64 simulationId, qint64 clearCount,
                                                         qint64 number) const
{
    QMutexLocker lock(&m_outputMutex);
    const int at = IndexOfSimulation(simulationId);
    if (at < 0) {
        SProcessOutputPart none;
        none.whole = true;
        return none;
    }
    return m_simulations.at(at).lines.GetPart(clearCount, number);
}

// The inner block releases the mutex before the signal goes out. QMutex is not recursive by
// default, so a directly connected receiver that reads the output again would otherwise deadlock.
void CSimulationManager::AppendProcessOutput(qint64 simulationId, const QString &line)
{
    {
        QMutexLocker lock(&m_outputMutex);
        const int at = IndexOfSimulation(simulationId);
        if (at >= 0)
            m_simulations[at].lines.Append(line);
    }
    emit SignalSimulationProcessDataChanged(simulationId);
}

void CSimulationManager::ClearProcessOutput(qint64 simulationId)
{
    {
        QMutexLocker lock(&m_outputMutex);
        const int at = IndexOfSimulation(simulationId);
        if (at >= 0) {
            // With the output the process holds and nobody took yet.
            m_simulations[at].lines.Clear();
            // The returned bytes are dropped on purpose: left in the process, they would be
            // appended by the next TakeProcessOutput and reappear after the clear.
            m_simulations[at].process->TakeStandardOutput();
            m_simulations[at].process->TakeStandardError();
        }
    }
    emit SignalSimulationProcessDataChanged(simulationId);
}

// Must run inside a slot started by a process signal, as sender() is what identifies the
// simulation. The bytes of both channels go into the same list of lines, and the signals follow
// once the mutex is free.
void CSimulationManager::TakeProcessOutput(bool standardError)
{
    const int at = IndexOfProcess(sender());
    if (at < 0 || m_simulations.at(at).id == -1)
        return;
    const qint64 id = m_simulations.at(at).id;
    {
        QMutexLocker lock(&m_outputMutex);
        CProcess *process = m_simulations.at(at).process;
        const QByteArray chunk = standardError ? process->TakeStandardError() : process->TakeStandardOutput();
        m_simulations[at].lines.AppendChunk(chunk, standardError ? ProcessChannel_Error : ProcessChannel_Output);
    }
    // The signal for the channel comes first, then the general one that AppendProcessOutput and
    // ClearProcessOutput send as well.
    if (standardError)
        emit SignalSimulationProcessReadyReadStandardError(id);
    else
        emit SignalSimulationProcessReadyReadStandardOutput(id);
    emit SignalSimulationProcessDataChanged(id);
}

void CSimulationManager::SlotProcessReadyReadStandardError(qint64)
{
    TakeProcessOutput(true);
}

void CSimulationManager::SlotProcessReadyReadStandardOutput(qint64)
{
    TakeProcessOutput(false);
}

void CSimulationManager::SlotProcessStateChanged(qint64, QProcess::ProcessState state)
{
    const int at = IndexOfProcess(sender());
    if (at < 0 || m_simulations.at(at).id == -1)
        return;
    // From here on signals use the copied id, not the index, since a receiver may close a
    // simulation and shift the entries.
    const qint64 id = m_simulations.at(at).id;
    if (state == QProcess::NotRunning) {
        // Nothing more comes: a last line without its line end is whole, and
        // is there before anyone hears that the run ended, followed by the
        // line that says how it ended.
        bool finished = false;
        {
            QMutexLocker lock(&m_outputMutex);
            SSimulationEntry &entry = m_simulations[at];
            // The flag says that the lines changed, not that the run ended: it is set by a
            // completed last line or by an added end line, and without either no data signal is
            // sent.
            finished = entry.lines.FinishLines();
            const QString end = entry.process->TakeEndLine();
            if (!end.isEmpty()) {
                entry.lines.Append(end);
                finished = true;
            }
        }
        if (finished)
            emit SignalSimulationProcessDataChanged(id);
    }
    emit SignalSimulationProcessStateChanged(id, state);
}

void CSimulationManager::SlotSimulationNameChanged(qlonglong simulationId)
{
    emit SignalSimulationNameChanged(simulationId);
}

void CSimulationManager::SlotSimulationTransientChanged(qlonglong simulationId)
{
    emit SignalSimulationTransientChanged(simulationId);
}

// ---------------------------------------------------------------- viewers

void CSimulationManager::AddSimulationToViewer(qint64 simulationId, qint64 viewerId, qint64 sourceViewerId)
{
    const int s = IndexOfSimulation(simulationId);
    if (s < 0)
        return;
    int v = IndexOfViewer(viewerId);
    // There is no separate call to register a viewer: the first simulation shown in it creates its
    // entry.
    if (v < 0) {
        SViewerEntry viewer;
        viewer.viewerId = viewerId;
        m_viewers.append(viewer);
        v = m_viewers.size() - 1;
    }
    // A simulation is listed once per viewer. Counting a repeated call would keep viewerCount
    // above zero after the last close, and the simulation would never be released.
    if (m_viewers.at(v).simulationIds.contains(simulationId))
        return;

    SPairEntry pair;
    // Without a factory, or when it returns null, the pair is kept with a null panel, and the code
    // that uses the panel checks for that.
    if (m_panelFactory) {
        if (IItemPanel *panel = m_panelFactory()) {
            // The panel learns which pair it belongs to before Reset runs.
            panel->SetViewerId(viewerId);
            panel->SetSimulationId(simulationId);
            panel->Reset();
            connect(panel, &IItemPanel::SignalDeleted, this, &CSimulationManager::SlotItemPanelDeleted);
            CSelectableManager *selectables = CSelectableManager::Instance();
            connect(selectables, &CSelectableManager::SignalSelectableCreated, panel,
                    &IItemPanel::SlotSelectableCreated);
            // A changed mask goes to the same slot as a new selectable. DetachPanel has to undo
            // both connections.
            connect(selectables, &CSelectableManager::SignalSelectableMaskChanged, panel,
                    &IItemPanel::SlotSelectableCreated);
            ApplyFontIncrease(*CPreferences::Instance(), panel, false);
            pair.panel = panel;
        }
    }
    // These three steps belong together: ids and pairs stay parallel, and viewerCount equals the
    // number of viewers that list the simulation. They come before BuildSelectables, so that code
    // reached from it finds the pair.
    m_viewers[v].simulationIds.append(simulationId);
    m_viewers[v].pairs.append(pair);
    ++m_simulations[s].viewerCount;

    m_simulations.at(s).simulation->BuildSelectables(viewerId, sourceViewerId);
}

// Does nothing unless the source viewer shows the simulation. The source is passed on for the
// selectables only; time, mirror, periodic and extension settings are not taken over, and the new
// pair starts with its defaults.
void CSimulationManager::CopySimulationToViewer(qint64 simulationId, qint64 fromViewerId, qint64 toViewerId)
{
    if (FindPair(fromViewerId, simulationId))
        AddSimulationToViewer(simulationId, toViewerId, fromViewerId);
}

// Undoes the connections made in AddSimulationToViewer. Doing this before the panel is deleted
// keeps its destruction from reaching SlotItemPanelDeleted.
void CSimulationManager::DetachPanel(IItemPanel *panel)
{
    if (!panel)
        return;
    disconnect(panel, &IItemPanel::SignalDeleted, this, &CSimulationManager::SlotItemPanelDeleted);
    CSelectableManager *selectables = CSelectableManager::Instance();
    disconnect(selectables, &CSelectableManager::SignalSelectableCreated, panel, &IItemPanel::SlotSelectableCreated);
    disconnect(selectables, &CSelectableManager::SignalSelectableMaskChanged, panel,
               &IItemPanel::SlotSelectableCreated);
}

void CSimulationManager::CloseSimulationInViewer(qint64 simulationId, qint64 viewerId)
{
    CloseInViewer(simulationId, viewerId, true);
}

void CSimulationManager::DiscardSimulationInViewer(qint64 simulationId, qint64 viewerId)
{
    CloseInViewer(simulationId, viewerId, false);
}

// The order matters: the display file is written while the pair still exists, then the pair, its
// panel and its selectables go, and only for the last viewer do the variables, the simulation and
// the process follow.
void CSimulationManager::CloseInViewer(qint64 simulationId, qint64 viewerId, bool writeDisplayFile)
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return;
    const int p = m_viewers.at(v).simulationIds.indexOf(simulationId);
    if (p < 0)
        return;

    int s = IndexOfSimulation(simulationId);
    bool final = false;
    if (s >= 0) {
        // Shown in two viewers, the count is 2: the first close gives 1 and only clears that
        // viewer, the second gives 0, writes the display file and closes the simulation.
        final = --m_simulations[s].viewerCount <= 0;
        if (final && writeDisplayFile)
            WriteDisplayFile(simulationId, m_simulations.at(s).simulation, viewerId);
    }

    SViewerEntry &viewer = m_viewers[v];
    // The pair is copied out and both lists are shortened before the panel is deleted, so a lookup
    // made during its destruction no longer finds it.
    const SPairEntry pair = viewer.pairs.takeAt(p);
    viewer.simulationIds.removeAt(p);
    // The viewer is left without an active simulation; choosing another is up to the caller.
    if (viewer.activeSimulationId == simulationId)
        viewer.activeSimulationId = -1;
    // A panel that announced its own deletion is not deleted a second time, and the QPointer
    // covers one that was destroyed without announcing it.
    if (!pair.panelDeleted && pair.panel) {
        DetachPanel(pair.panel);
        delete pair.panel.data();
    }
    if (s < 0)
        return;

    CSelectableManager *selectables = CSelectableManager::Instance();
    // The ids are collected first and each is looked up again before deletion, so the list being
    // emptied is not the one walked, and an entry already gone is skipped.
    const QVector<qint64> ids =
        selectables->GetSelectableIds(selectables->GetSelectables(viewerId, simulationId, -1, false));
    for (const qint64 id : ids) {
        if (ISelectable *selectable = selectables->GetSelectable(viewerId, simulationId, id))
            selectables->DeleteSelectable(selectable, true);
    }

    // Another viewer still shows the simulation, so it stays open together with its process and
    // output.
    if (!final)
        return;
    // While the simulation is still open, so that its variables still name
    // it. Without a variable manager there are no variables.
    if (CVariableManager *variables = CVariableManager::Existing())
        variables->RemoveSimulationVariables(simulationId);
    // The entry leaves the open list before the simulation is deleted, so
    // nothing reached from its destructor finds it half destroyed.
    s = IndexOfSimulation(simulationId);
    // The index was searched again because the deletions above run other code that may have
    // changed the list.
    if (s < 0)
        return;
    SSimulationEntry entry;
    {
        QMutexLocker lock(&m_outputMutex);
        // Removal takes the mutex because the output methods search and index this list under it.
        entry = m_simulations.takeAt(s);
    }
    // Signals the process sends while it shuts down no longer reach the manager.
    entry.process->disconnect(this);
    if (entry.process->IsStarting()) {
        // The start waits for its server below this call, in the simulation's
        // own code: it is cancelled, and the simulation goes with the process
        // once it has returned.
        ISimulation *simulation = entry.simulation;
        // The pointer is captured by value, since the local entry is gone by the time the function
        // runs.
        entry.process->Dispose([simulation] { delete simulation; });
        return;
    }
    // The process object outlives the simulation's destructor, and Dispose takes care of its end.
    delete entry.simulation;
    entry.process->Dispose();
}

void CSimulationManager::RemoveViewer(qint64 viewerId)
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0)
        return;
    // A copy, because each close removes an id from the viewer's own list while this loop runs.
    const QList<qint64> shown = m_viewers.at(v).simulationIds;
    for (const qint64 simulationId : shown)
        CloseSimulationInViewer(simulationId, viewerId);
    // Searched again, as closing simulations may have moved or removed viewer entries.
    const int again = IndexOfViewer(viewerId);
    if (again >= 0)
        m_viewers.removeAt(again);
}

QList<qint64> CSimulationManager::GetViewerIds() const
{
    QList<qint64> ids;
    for (const SViewerEntry &viewer : m_viewers)
        ids.append(viewer.viewerId);
    return ids;
}

// Returns a reference into the viewer's entry, or to a shared empty list for an unknown viewer. It
// follows later changes and dangles once the viewer goes, so a caller that closes simulations
// while looping needs a copy.
const QList<qint64> &CSimulationManager::GetSimulationsInViewer(qint64 viewerId) const
{
    const int v = IndexOfViewer(viewerId);
    return v < 0 ? m_emptyIds : m_viewers.at(v).simulationIds;
}

QList<qint64> CSimulationManager::GetViewersOfSimulation(qint64 simulationId) const
{
    QList<qint64> ids;
    for (const SViewerEntry &viewer : m_viewers) {
        if (viewer.simulationIds.contains(simulationId))
            ids.append(viewer.viewerId);
    }
    // Viewers are stored in the order they were created; sorting makes the result independent of
    // that, so viewers 3 and 1 are returned as 1, 3.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CSimulationManager::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0 || m_viewers.at(v).activeSimulationId == simulationId)
        return;
    // -1 clears the selection. An id the viewer does not show is ignored and the previous one
    // stays active.
    if (simulationId == -1 || m_viewers.at(v).simulationIds.contains(simulationId))
        m_viewers[v].activeSimulationId = simulationId;
}

qint64 CSimulationManager::GetActiveSimulationId(qint64 viewerId) const
{
    const int v = IndexOfViewer(viewerId);
    return v < 0 ? -1 : m_viewers.at(v).activeSimulationId;
}

ISimulation *CSimulationManager::GetActiveSimulation(qint64 viewerId) const
{
    const int v = IndexOfViewer(viewerId);
    if (v < 0 || m_viewers.at(v).activeSimulationId == -1)
        return nullptr;
    return GetSimulation(m_viewers.at(v).activeSimulationId);
}

IItemPanel *CSimulationManager::GetItemPanel(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    // A panel that reported its deletion counts as gone even while the QPointer still holds it.
    if (!pair || pair->panelDeleted)
        return nullptr;
    return pair->panel.data();
}

// The pair itself stays, with its time and copies. The flag stops CloseInViewer from deleting the
// panel again, and no new panel is made for this pair while the simulation remains in the viewer.
void CSimulationManager::SlotItemPanelDeleted(qlonglong viewerId, qlonglong simulationId)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair)
        return;
    DetachPanel(pair->panel);
    pair->panelDeleted = true;
}

bool CSimulationManager::IsTimeFollowed(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    return pair && pair->timeFollowed;
}

void CSimulationManager::SetTimeFollowed(qint64 viewerId, qint64 simulationId, bool follow)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair || pair->timeFollowed == follow)
        return;
    // The pair is not touched after the signal, as a receiver may close the simulation and
    // invalidate the pointer.
    pair->timeFollowed = follow;
    emit SignalSimulationTimeChanged(viewerId, simulationId);
    RefreshSimulation(simulationId);
}

// -1.0 stands for no particular time: the pair is missing, was never given a time, or does not
// follow it. With a stored time of 2.5 and following off, the result is -1.0, or 2.5 when
// ignoreFollow is set.
double CSimulationManager::GetSimulationTime(qint64 viewerId, qint64 simulationId, bool ignoreFollow) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair || (!ignoreFollow && !pair->timeFollowed))
        return -1.0;
    return pair->time;
}

void CSimulationManager::SetSimulationTime(qint64 viewerId, qint64 simulationId, double time)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair || pair->time == time)
        return;
    pair->time = time;
    // Override cursors need a QGuiApplication; a run with only a QCoreApplication skips them.
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Handles pending events before the refresh. Their handlers may change the time again or close
    // the simulation, so the time is stored beforehand and only the ids are used from here on.
    QCoreApplication::processEvents();
    emit SignalSimulationTimeChanged(viewerId, simulationId);
    RefreshSimulation(simulationId);
    // Override cursors form a stack, so each one set must be restored exactly once, also when
    // calls are nested.
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- copies

SMirrorSettings CSimulationManager::GetMirrorSettings(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    return pair ? pair->mirror : SMirrorSettings();
}

SPeriodicSettings CSimulationManager::GetPeriodicSettings(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    return pair ? pair->periodic : SPeriodicSettings();
}

DVector3D CSimulationManager::GetDisplayExtension(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    return pair ? pair->displayExtension : DVector3D();
}

// An existing pair without copies holds one identity transform, so an empty list tells a missing
// pair from one that is drawn once.
TransformList CSimulationManager::GetTransforms(qint64 viewerId, qint64 simulationId) const
{
    const SPairEntry *pair = FindPair(viewerId, simulationId);
    return pair ? pair->transforms : TransformList();
}

// Mirror and display extension exclude each other, so the extension is reset. Stored periodic
// settings are kept but do not enter this list; to get both, set the mirror first and the periodic
// settings after it.
void CSimulationManager::SetMirrorSettings(qint64 viewerId, qint64 simulationId, const SMirrorSettings &settings)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair)
        return;
    pair->mirror = settings;
    pair->displayExtension = DVector3D();
    SetTransforms(viewerId, simulationId, BuildMirrorTransforms(settings));
}

void CSimulationManager::SetPeriodicSettings(qint64 viewerId, qint64 simulationId,
                                             const SPeriodicSettings &settings)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair)
        return;
    pair->periodic = settings;
    pair->displayExtension = DVector3D();
    // Combines the new settings with the mirror already stored in the pair.
    SetTransforms(viewerId, simulationId, BuildPeriodicTransforms(pair->mirror, settings));
}

void CSimulationManager::SetDisplayExtension(qint64 viewerId, qint64 simulationId, const DVector3D &extension)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    // Setting the extension already stored changes nothing, and in particular leaves mirror and
    // periodic settings in place.
    if (!pair || pair->displayExtension == extension)
        return;
    pair->displayExtension = extension;
    pair->mirror = SMirrorSettings();
    pair->periodic = SPeriodicSettings();
    SetTransforms(viewerId, simulationId, BuildDisplayExtensionTransformList(extension));
}

// Replaces the list but not the settings, so a list set directly here lasts until the next change
// of mirror, periodic settings or extension.
void CSimulationManager::SetTransforms(qint64 viewerId, qint64 simulationId, const TransformList &transforms)
{
    SPairEntry *pair = FindPair(viewerId, simulationId);
    if (!pair)
        return;
    pair->transforms = transforms;
    RefreshSimulation(simulationId);
}

TransformList CSimulationManager::BuildMirrorTransforms(const SMirrorSettings &mirror)
{
    return BuildMirrorTransformList(mirror);
}

TransformList CSimulationManager::BuildPeriodicTransforms(const SMirrorSettings &mirror,
                                                          const SPeriodicSettings &periodic)
{
    return BuildPeriodicTransformList(mirror, periodic);
}

// ---------------------------------------------------------------- display files

bool CSimulationManager::AskSaveDisplayFile(qint64 simulationId)
{
    // Choices from an earlier close must not affect this one.
    m_displayFileChoices.clear();
    m_writtenDisplayFiles.clear();
    for (const SSimulationEntry &entry : qAsConst(m_simulations)) {
        // -1 asks about every open simulation, any other id about that one alone.
        if (simulationId != -1 && entry.id != simulationId)
            continue;
        const ISimulation *simulation = entry.simulation;
        // Display files are written into the simulation's folder and a copy
        // is taken from there: without one the answer would change nothing.
        const QString directory = simulation->GetString(QStringLiteral("Directory"), QString());
        if (directory.isEmpty() || !QFileInfo(directory).isDir())
            continue;
        SPromptMessage question;
        question.icon = PromptIcon_Question;
        question.title = tr("Close Simulation");
        question.text =
            QStringLiteral("Would you like to save '%1' display file with a different name?").arg(simulation->GetName());
        question.buttons = PromptButton_Save | PromptButton_Close | PromptButton_Cancel;
        question.defaultButton = PromptButton_Close;
        const PromptButton_e answer = Prompt::Message(simulation, question);
        // Cancel stops the whole close at once. Close goes on without a new name: the display file
        // is still written to the simulation's folder, but no copy is made.
        if (answer == PromptButton_Cancel)
            return false;
        if (answer != PromptButton_Save)
            continue;

        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = tr("Save Display File");
        request.directory = directory;
        request.filter = tr("Display Files (*.disp)");
        const QStringList chosen = Prompt::Files(simulation, request);
        // Leaving the file dialog without a name cancels the close too, rather than closing
        // without the copy the user asked for.
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return false;
        // Folder and name are stored with the choice because the simulation may already be deleted
        // when CopyChosenDisplayFiles needs them.
        m_displayFileChoices.insert(entry.id, SDisplayFileChoice{directory, chosen.first(), simulation->GetName()});
    }
    return true;
}

// Writes each simulation once, for the first viewer that lists it. If viewer 1 shows simulation 5
// and viewer 2 shows 5 and 6, then 5 is written for viewer 1 and 6 for viewer 2.
void CSimulationManager::WriteDisplayFiles()
{
    QList<qint64> handled;
    for (const SViewerEntry &viewer : qAsConst(m_viewers)) {
        for (const qint64 id : viewer.simulationIds) {
            ISimulation *simulation = GetSimulation(id);
            if (!simulation || handled.contains(id))
                continue;
            handled.append(id);
            WriteDisplayFile(id, simulation, viewer.viewerId);
        }
    }
}

void CSimulationManager::WriteDisplayFile(qint64 simulationId, ISimulation *simulation, qint64 viewerId)
{
    // Only a simulation given a new name needs to know which file it wrote.
    const auto choice = m_displayFileChoices.constFind(simulationId);
    if (choice == m_displayFileChoices.cend()) {
        simulation->WriteDisplayFile(viewerId);
        return;
    }
    // The file written is found by comparing the folder before and after, so this listing has to
    // come before the write.
    const QHash<QString, SFileStamp> before = DisplayFilesIn(choice->directory);
    simulation->WriteDisplayFile(viewerId);
    QString written = WrittenFile(before, DisplayFilesIn(choice->directory));
    // An unchanged display writes no new file: the one it is already in is
    // the one to copy.
    if (written.isEmpty() && QFileInfo(simulation->GetDisplayFilePath()).isFile())
        written = simulation->GetDisplayFilePath();
    // An older path is dropped, so that CopyChosenDisplayFiles reports a missing file instead of
    // copying a stale one.
    if (written.isEmpty())
        m_writtenDisplayFiles.remove(simulationId);
    else
        m_writtenDisplayFiles.insert(simulationId, written);
}

// Has to run after the display files were written, by WriteDisplayFiles or by closing, since the
// sources are noted there. A failure is reported and the remaining copies are still tried.
bool CSimulationManager::CopyChosenDisplayFiles()
{
    bool allCopied = true;
    for (auto it = m_displayFileChoices.cbegin(); it != m_displayFileChoices.cend(); ++it) {
        const QString source = m_writtenDisplayFiles.value(it.key());
        QString error;
        if (source.isEmpty())
            error = QStringLiteral("no display file was written");
        else
            error = CopyReplacing(source, it->path);
        if (error.isEmpty())
            continue;
        allCopied = false;
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = tr("Save Display File");
        // One arg call with three values fills the places in a single pass, so a percent sign in a
        // name or path is not taken for another place.
        message.text = QStringLiteral("The display file of '%1' could not be saved as %2: %3")
                           .arg(it->name, QDir::toNativeSeparators(it->path), error);
        Prompt::Message(GetSimulation(it.key()), message);
    }
    // With the choices gone, later writes take the short path in WriteDisplayFile again.
    m_displayFileChoices.clear();
    m_writtenDisplayFiles.clear();
    return allCopied;
}
