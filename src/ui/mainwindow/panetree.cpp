/*
 * Keeps the tree of panes in the main window: finds, splits, maximises and closes panes and passes
 * redraw requests on to them. A leaf is a splitter holding one pane, a branch is a splitter
 * holding two further splitters, and m_oglViewers and m_analyzeViewers list the same panes flat,
 * so tree and lists must change together. Both kinds of pane share one run of pane ids, which a
 * close renumbers without gaps. A viewer id, by contrast, can belong to several 3-D panes after an
 * instance split. User actions arrive as pane signals through the connection tables, and
 * m_activePaneId names the active 3-D pane.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/mainwindow/mainwindowform.h"

#include <QAction>
#include <QGridLayout>
#include <QSplitter>

#include <limits>

namespace
{
// The distance a close uses to choose the next active pane: the pane that
// now carries the closed id, else the nearest below, else the lowest above.
qint64 ActivationDistance(qint64 id, qint64 closedId, qint64 nextPaneId)
{
    // Expects ids that have already moved down. With 3 closed and nextPaneId now 5, pane 3 gives
    // 0, pane 2 gives 1, pane 1 gives 2 and pane 4 gives (5 - 3) + 4 = 6, so a higher id loses to
    // the lower ones.
    return id <= closedId ? closedId - id : (nextPaneId - closedId) + id;
}

bool Matches(qint64 viewerId, qint64 wanted)
{
    // -1 is the wildcard that matches every viewer.
    return wanted == -1 || viewerId == wanted;
}
} // namespace

// ---- Lookups ----

IOglPane *CMainWindow::GetOglViewer(qint64 paneId) const
{
    for (IOglPane *pane : m_oglViewers) {
        if (pane->GetPaneId() == paneId)
            return pane;
    }
    return nullptr;
}

CAnalyzeItemViewer *CMainWindow::GetAnalyzeItemViewer(qint64 paneId) const
{
    for (CAnalyzeItemViewer *pane : m_analyzeViewers) {
        if (pane->GetPaneId() == paneId)
            return pane;
    }
    return nullptr;
}

// Several panes may share a viewer; the first one in the list is returned.
IOglPane *CMainWindow::GetOglViewerByViewerId(qint64 viewerId) const
{
    for (IOglPane *pane : m_oglViewers) {
        if (pane->GetViewerId() == viewerId)
            return pane;
    }
    return nullptr;
}

QWidget *CMainWindow::FindPane(qint64 paneId) const
{
    if (IOglPane *pane = GetOglViewer(paneId))
        return pane->Widget();
    return GetAnalyzeItemViewer(paneId);
}

IOglPane *CMainWindow::ActiveOglViewer() const
{
    return GetOglViewer(m_activePaneId);
}

qint64 CMainWindow::GetActiveViewerId() const
{
    const IOglPane *pane = ActiveOglViewer();
    return pane ? pane->GetViewerId() : -1;
}

// -1 stands for the active viewer on the way in and for no simulation on the way out.
qint64 CMainWindow::GetActiveSimulationId(qint64 viewerId) const
{
    const qint64 viewer = viewerId == -1 ? GetActiveViewerId() : viewerId;
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewer);
    return simulation ? simulation->GetSimulationId() : -1;
}

CMainWindow::ExpandedKind_e CMainWindow::GetExpandedViewerKind() const
{
    for (const IOglPane *pane : m_oglViewers) {
        if (pane->IsExpanded())
            return Expanded_OglViewer;
    }
    for (const CAnalyzeItemViewer *pane : m_analyzeViewers) {
        if (pane->IsExpanded())
            return Expanded_AnalyzeItemViewer;
    }
    return Expanded_None;
}

// An unlinked pane yields just itself; a linked one yields the whole linked group, itself
// included.
QVector<IOglPane *> CMainWindow::GetLinkedOglViewers(IOglPane *pane) const
{
    if (!pane)
        return {};
    if (!pane->IsLinked())
        return {pane};
    QVector<IOglPane *> linked;
    for (IOglPane *candidate : m_oglViewers) {
        if (candidate->IsLinked())
            linked.append(candidate);
    }
    return linked;
}

// Lists panes depth first, first child before second. A leaf emptied by ExpandPane yields nothing,
// so a maximised pane is missing from the list.
QList<QWidget *> CMainWindow::CollectPanes(QSplitter *splitter) const
{
    if (!splitter)
        return {};
    if (splitter->count() == 1) {
        QWidget *child = splitter->widget(0);
        return qobject_cast<QSplitter *>(child) ? QList<QWidget *>() : QList<QWidget *>{child};
    }
    if (splitter->count() != 2)
        return {};
    return CollectPanes(qobject_cast<QSplitter *>(splitter->widget(0))) +
           CollectPanes(qobject_cast<QSplitter *>(splitter->widget(1)));
}

// Returns the splitter that holds widget directly. The widget may itself be a splitter, which is
// how a close finds a leaf's parent.
QSplitter *CMainWindow::FindParentSplitter(QSplitter *from, QWidget *widget) const
{
    if (!from || !widget)
        return nullptr;
    if (from->indexOf(widget) >= 0)
        return from;
    // A leaf holds a pane: there is nothing below it to search.
    if (from->count() < 2)
        return nullptr;
    for (int index = 0; index < from->count(); ++index) {
        if (QSplitter *found = FindParentSplitter(qobject_cast<QSplitter *>(from->widget(index)), widget))
            return found;
    }
    return nullptr;
}

QVector<SViewState> CMainWindow::CollectViewStates(QSplitter *splitter) const
{
    QVector<SViewState> states;
    for (QWidget *widget : CollectPanes(splitter)) {
        for (IOglPane *pane : m_oglViewers) {
            if (pane->Widget() == widget)
                states.append(pane->GetViewState());
        }
    }
    return states;
}

// Puts states back by position, not by pane, so the walk must meet the 3-D panes in the same order
// as CollectViewStates did. Analysis panes use up no state, and panes beyond the end of the list
// keep their camera.
void CMainWindow::RestoreViewStates(QSplitter *splitter, const QVector<SViewState> &states, int fit, int &index)
{
    for (QWidget *widget : CollectPanes(splitter)) {
        for (IOglPane *pane : qAsConst(m_oglViewers)) {
            if (pane->Widget() == widget && index < states.size())
                pane->SetViewState(states.at(index++), fit);
        }
    }
}

void CMainWindow::DeleteSplitterTree(QSplitter *splitter)
{
    // A leaf returns here and is deleted by its parent's call, taking its pane along as a child
    // widget. The splitter first passed in stays, and the pane lists are not touched.
    if (!splitter || splitter->count() != 2)
        return;
    // Copied first, because detaching a child takes it out of the splitter and shifts the indexes.
    const QList<QWidget *> children{splitter->widget(0), splitter->widget(1)};
    for (QWidget *child : children)
        DeleteSplitterTree(qobject_cast<QSplitter *>(child));
    for (QWidget *child : children) {
        child->setParent(nullptr);
        child->deleteLater();
    }
}

// ---- Redraw requests ----

void CMainWindow::UpdateViewer(qint64 viewerId, bool immediate, bool refreshControls)
{
    if (m_updatesSuspended)
        return;
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        if (Matches(pane->GetViewerId(), viewerId))
            pane->Redraw(immediate);
    }
    if (refreshControls && viewerId == GetActiveViewerId() && !m_thresholdGuard)
        UpdateControls();
}

// Switches the widget updates of the views and leaves m_updatesSuspended alone, which instead
// makes the request methods around it return early.
void CMainWindow::SetViewerUpdatesSuspended(qint64 viewerId, bool suspend)
{
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        if (Matches(pane->GetViewerId(), viewerId))
            pane->SetViewUpdatesEnabled(!suspend);
    }
}

void CMainWindow::NotifyViewerChanged(qint64 viewerId)
{
    if (m_updatesSuspended)
        return;
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        if (Matches(pane->GetViewerId(), viewerId) && pane->HasView())
            pane->FitAll();
    }
}

void CMainWindow::NotifyViewerItemsChanged(qint64 viewerId, qint64 simulationId, qint64 itemId)
{
    if (m_updatesSuspended)
        return;
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        if (Matches(pane->GetViewerId(), viewerId) && pane->HasView())
            pane->FitItem(simulationId, itemId);
    }
}

void CMainWindow::RedrawAllPanes()
{
    if (m_updatesSuspended)
        return;
    for (IOglPane *pane : qAsConst(m_oglViewers))
        pane->Redraw(true);
}

// ---- Pane creation and wiring ----

QSplitter *CMainWindow::NewSplitter() const
{
    auto *splitter = new QSplitter;
    // Panes take their new size when the handle is released, which spares the 3-D views a resize
    // for each mouse move.
    splitter->setOpaqueResize(false);
    splitter->setHandleWidth(int(CPreferences::Instance()->GetInt64(QStringLiteral("GUI.SplitterWidth"), 2)));
    return splitter;
}

IOglPane *CMainWindow::CreateOglViewer(qint64 viewerId, qint64 paneId, qint64 number, bool active)
{
    return m_services.makePane(viewerId, paneId, number, active);
}

// One above the largest id among the 3-D panes, or 1 when there are none. Analysis panes are not
// looked at, so a later 3-D pane can get the same viewer id as one of them.
qint64 CMainWindow::NextViewerId() const
{
    qint64 largest = 0;
    for (const IOglPane *pane : m_oglViewers)
        largest = qMax(largest, pane->GetViewerId());
    return largest + 1;
}

qint64 CMainWindow::NextViewNumber() const
{
    qint64 largest = 0;
    for (const IOglPane *pane : m_oglViewers)
        largest = qMax(largest, pane->GetViewNumber());
    return largest + 1;
}

namespace
{
struct SConnection
{
    bool fromPane;
    // Signatures are matched as text at run time, so types must be spelled as in the declarations:
    // qint64 and qlonglong do not match each other. A mismatch gives a warning when connecting,
    // not a compile error.
    const char *signal;
    // May also name a signal, which then passes the sender's signal on, as in the mouse mode row.
    const char *method;
};

// Connecting and disconnecting read the same rows, so a close takes off exactly what the creation
// put on.
void Wire(QObject *pane, QObject *window, const SConnection &connection, bool connectIt)
{
    QObject *sender = connection.fromPane ? pane : window;
    QObject *receiver = connection.fromPane ? window : pane;
    if (connectIt)
        QObject::connect(sender, connection.signal, receiver, connection.method);
    else
        QObject::disconnect(sender, connection.signal, receiver, connection.method);
}

// The first four rows are common to both kinds of pane.
const SConnection kPaneConnections[] = {
    {true, SIGNAL(SignalActivated(qint64)), SLOT(SlotViewerActivated(qint64))},
    {true, SIGNAL(SignalSplit(qint64, Qt::Orientation, ViewSplit_e, qlonglong)),
     SLOT(SlotViewerSplit(qint64, Qt::Orientation, ViewSplit_e, qlonglong))},
    {true, SIGNAL(SignalClose(qint64)), SLOT(SlotViewerClose(qint64))},
    {true, SIGNAL(SignalExpand(qint64, bool)), SLOT(SlotViewerExpand(qint64, bool))},
};

const SConnection kOglConnections[] = {
    {true, SIGNAL(SignalCameraChangeOut(qint64, CameraOperator_e, SCameraOperator)),
     SLOT(SlotCameraChange(qint64, CameraOperator_e, SCameraOperator))},
    {false, SIGNAL(SignalMouseMode(OglMouseMode_e)), SIGNAL(SignalModeIn(OglMouseMode_e))},
    {true, SIGNAL(SignalModeOut(OglMouseMode_e)), SLOT(SlotMouseModeChanged(OglMouseMode_e))},
    {true, SIGNAL(SignalPopupMenu()), SLOT(SlotPopupMenu())},
    {true, SIGNAL(SignalPointSelected(DVector3D, IVector3D)), SLOT(SlotPointSelected(DVector3D, IVector3D))},
};
} // namespace

void CMainWindow::ConnectOglViewer(IOglPane *pane, bool connectIt)
{
    for (const SConnection &connection : kPaneConnections)
        Wire(pane->Widget(), this, connection, connectIt);
    for (const SConnection &connection : kOglConnections)
        Wire(pane->Widget(), this, connection, connectIt);
}

void CMainWindow::ConnectAnalyzeItemViewer(CAnalyzeItemViewer *pane, bool connectIt)
{
    for (const SConnection &connection : kPaneConnections)
        Wire(pane, this, connection, connectIt);
    Wire(pane, this,
         {true, SIGNAL(SignalAnalyzeItemLoaded(qint64, qint64)), SLOT(SlotAnalyzeItemLoaded(qint64, qint64))},
         connectIt);
}

// ---- Activation ----

void CMainWindow::SlotViewerActivated(qint64 paneId, bool force)
{
    if (paneId == m_activePaneId && !force)
        return;
    IOglPane *activated = GetOglViewer(paneId);
    if (!activated) {
        // An analysis pane only informs the property dock. m_activePaneId stays with the 3-D pane,
        // so GetActiveViewerId keeps its answer.
        if (const CAnalyzeItemViewer *analysis = GetAnalyzeItemViewer(paneId)) {
            static_cast<CAnalyzeItemPropertyDock *>(m_mainDocks.at(Dock_AnalyzeItemProperty))
                ->SlotAnalyzeItemActivated(analysis->GetAnalyzeItemId());
        }
        return;
    }
    m_activePaneId = paneId;
    for (IOglPane *pane : qAsConst(m_oglViewers))
        pane->SetActive(pane == activated, false);
    // Another pane may show another simulation: the docks follow it.
    SlotActiveSimulationChanged();
    UpdateZoomBoxCheck();
}

void CMainWindow::UpdateZoomBoxCheck()
{
    const IOglPane *active = ActiveOglViewer();
    const bool zoomBox = active && active->GetMouseMode() == OglMouseMode_ZoomBox;
    QAction *action = m_actions[Action_ZoomBox];
    if (action && action->isChecked() != zoomBox)
        action->setChecked(zoomBox);
}

void CMainWindow::SlotAnalyzeItemLoaded(qint64 paneId, qint64 itemId)
{
    // Keeps an item in one pane at a time: another pane showing it is emptied with -1.
    for (CAnalyzeItemViewer *pane : qAsConst(m_analyzeViewers)) {
        if (pane->GetPaneId() != paneId && pane->GetAnalyzeItemId() == itemId)
            pane->SetAnalyzeItem(-1, false, false);
    }
}

// ---- Split ----

void CMainWindow::SlotViewerSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong itemType)
{
    // The source's leaf becomes a branch in place: the source pane moves to a new leaf, the new
    // pane gets a second one, and both go under the old splitter, whose own parent needs no
    // change.
    IOglPane *sourceOgl = GetOglViewer(paneId);
    CAnalyzeItemViewer *sourceAnalysis = sourceOgl ? nullptr : GetAnalyzeItemViewer(paneId);
    QWidget *source = sourceOgl ? sourceOgl->Widget() : sourceAnalysis;
    if (!source)
        return;
    // A maximised pane is outside the tree, so it has no leaf to split.
    if (sourceOgl ? sourceOgl->IsExpanded() : sourceAnalysis->IsExpanded())
        return;
    QSplitter *leaf = FindParentSplitter(m_rootSplitter, source);
    if (!leaf)
        return;

    // Read before the pane is moved and given back once both leaves are in place.
    const SViewState camera = sourceOgl ? sourceOgl->GetViewState() : SViewState();
    QSplitter *first = NewSplitter();
    QSplitter *second = NewSplitter();
    // addWidget reparents the pane, which leaves leaf empty for its two new children.
    first->addWidget(source);

    // An instance shares the source's viewer id and view number; the other kinds open a new
    // viewer. With viewers 1 and 2 in use, a copy of viewer 1 gets id 3, while an instance of it
    // keeps 1. An instance asked of an analysis pane also becomes a new viewer.
    const bool instance = kind == ViewSplit_Instance && sourceOgl;
    const qint64 viewerId = instance ? sourceOgl->GetViewerId() : NextViewerId();
    const qint64 number = instance ? sourceOgl->GetViewNumber() : (sourceOgl ? NextViewNumber() : 0);
    const qint64 newPaneId = m_nextPaneId++;

    IOglPane *created = nullptr;
    if (kind == ViewSplit_Plotter) {
        auto *analysis = new CAnalyzeItemViewer(viewerId, newPaneId, itemType);
        second->addWidget(analysis);
        m_analyzeViewers.append(analysis);
        ConnectAnalyzeItemViewer(analysis, true);
    } else {
        created = CreateOglViewer(viewerId, newPaneId, number, false);
        second->addWidget(created->Widget());
        m_oglViewers.append(created);
        ConnectOglViewer(created, true);
    }

    leaf->setOrientation(orientation);
    leaf->addWidget(first);
    leaf->addWidget(second);

    // The fit mode is the split direction, along which the pane has just lost room.
    if (sourceOgl)
        sourceOgl->SetViewState(camera, orientation);
    if (created && kind != ViewSplit_Empty)
        created->SetViewState(camera, orientation);

    if (kind == ViewSplit_Copy && created && sourceOgl) {
        CSimulationManager *simulations = CSimulationManager::Instance();
        const qint64 sourceViewer = sourceOgl->GetViewerId();
        const QList<qint64> shown = simulations->GetSimulationsInViewer(sourceViewer);
        for (const qint64 simulationId : shown)
            simulations->CopySimulationToViewer(simulationId, sourceViewer, viewerId);
        // The source's active id is reused for the new viewer, so it is set once the copies are
        // there.
        simulations->SetActiveSimulation(viewerId, simulations->GetActiveSimulationId(sourceViewer));
    }
    // Comes after the copying, so that the docks refreshed by the activation meet the new viewer
    // with its simulations.
    SlotViewerActivated(newPaneId, false);
}

// ---- Maximise and restore ----

void CMainWindow::SlotViewerExpand(qint64 paneId, bool expand)
{
    QWidget *pane = FindPane(paneId);
    if (!pane)
        return;
    if (expand)
        ExpandPane(pane);
    else
        RestorePane(pane);
}

void CMainWindow::ExpandPane(QWidget *pane)
{
    // One pane at a time: a second request is ignored until RestorePane clears m_expandedPane.
    if (m_expandedPane || !m_form)
        return;
    // Looked up before the pane moves to the grid, because that takes it out of the tree. The
    // emptied leaf stays and marks the pane's place.
    m_savedSplitter = FindParentSplitter(m_rootSplitter, pane);
    if (!m_savedSplitter)
        return;
    m_form->m_pGridLayout->removeWidget(m_rootSplitter);
    m_rootSplitter->hide();
    m_form->m_pGridLayout->addWidget(pane, 0, 0);
    pane->show();
    m_expandedPane = pane;
}

void CMainWindow::RestorePane(QWidget *pane)
{
    if (pane != m_expandedPane || !m_form)
        return;
    m_form->m_pGridLayout->removeWidget(pane);
    m_savedSplitter->addWidget(pane);
    m_form->m_pGridLayout->addWidget(m_rootSplitter, 0, 0);
    m_rootSplitter->show();
    m_expandedPane = nullptr;
    m_savedSplitter = nullptr;
}

// ---- Close ----

void CMainWindow::SlotViewerClose(qint64 paneId)
{
    IOglPane *closingOgl = GetOglViewer(paneId);
    CAnalyzeItemViewer *closingAnalysis = closingOgl ? nullptr : GetAnalyzeItemViewer(paneId);
    QWidget *pane = closingOgl ? closingOgl->Widget() : closingAnalysis;
    // The last 3-D pane cannot be closed, so there is still one to activate afterwards.
    if (!pane || (closingOgl && m_oglViewers.size() == 1))
        return;
    // A maximised pane is not found in the tree, so its remembered leaf is used. If the leaf is
    // the root, there is no sibling to take over the room.
    QSplitter *leaf = pane == m_expandedPane ? m_savedSplitter : FindParentSplitter(m_rootSplitter, pane);
    if (!leaf || leaf == m_rootSplitter)
        return;

    const qint64 viewerId = closingOgl ? closingOgl->GetViewerId() : closingAnalysis->GetViewerId();
    int viewerPanes = 1;
    if (closingOgl) {
        viewerPanes = 0;
        for (const IOglPane *other : qAsConst(m_oglViewers))
            viewerPanes += other->GetViewerId() == viewerId ? 1 : 0;
    }
    const bool lastOfViewer = viewerPanes == 1;
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The questions come before any change to the tree, so a refusal leaves the panes as they
    // were. While another pane still shows the viewer, nothing is asked.
    if (closingOgl && lastOfViewer) {
        const QList<qint64> shown = simulations->GetSimulationsInViewer(viewerId);
        if (!ConfirmCloseSimulations(shown))
            return;
        for (const qint64 simulationId : shown) {
            if (!simulations->AskSaveDisplayFile(simulationId))
                return;
        }
    }
    // The fold below works on the complete tree, so the pane first goes back into its leaf.
    if (pane == m_expandedPane)
        RestorePane(pane);

    // For an analysis pane 9999 takes the number's place, so the renumbering at the end passes
    // over views numbered 9999 or lower.
    const qint64 number = closingOgl ? closingOgl->GetViewNumber() : 9999;
    const bool wasActive = paneId == m_activePaneId;

    // Fold the tree: the sibling subtree takes the grandparent's place.
    QSplitter *grand = FindParentSplitter(m_rootSplitter, leaf);
    if (!grand || grand->count() != 2)
        return;
    // Take a root with leaf A beside a branch of leaves B and C. Closing A gives the root the
    // branch's orientation and its children B and C; closing B instead turns the branch into a
    // leaf holding C's pane.
    auto *sibling = qobject_cast<QSplitter *>(grand->widget(grand->widget(0) == leaf ? 1 : 0));
    if (!sibling)
        return;
    // Saved before the panes are reparented. The fold keeps their order, on which
    // RestoreViewStates relies.
    const QVector<SViewState> states = CollectViewStates(sibling);
    const Qt::Orientation before = grand->orientation();
    leaf->setParent(nullptr);
    sibling->setParent(nullptr);
    grand->setOrientation(sibling->orientation());
    // addWidget takes the child out of sibling, so index 0 is the next one each time and the loop
    // ends. Once empty, sibling can be deleted without taking panes along.
    while (sibling->count() > 0)
        grand->addWidget(sibling->widget(0));
    sibling->deleteLater();
    leaf->deleteLater();
    int index = 0;
    RestoreViewStates(grand, states, before, index);

    // Disconnected and unlisted now, because deleteLater keeps the object alive until the event
    // loop runs, and it could still send signals.
    if (closingOgl) {
        ConnectOglViewer(closingOgl, false);
        m_oglViewers.removeOne(closingOgl);
    } else {
        ConnectAnalyzeItemViewer(closingAnalysis, false);
        m_analyzeViewers.removeOne(closingAnalysis);
    }
    // The close request may come from this pane's own signal; deleting it directly would destroy
    // the sender while its code is still running.
    pane->deleteLater();

    // Closes the gap in the ids: closing 2 of 1 to 4 turns 3 into 2 and 4 into 3, and the next new
    // pane gets 4.
    --m_nextPaneId;
    for (IOglPane *other : qAsConst(m_oglViewers)) {
        if (other->GetPaneId() > paneId)
            other->SetPaneId(other->GetPaneId() - 1);
    }
    for (CAnalyzeItemViewer *other : qAsConst(m_analyzeViewers)) {
        if (other->GetPaneId() > paneId)
            other->SetPaneId(other->GetPaneId() - 1);
    }
    // The active pane stays the same one; its id has just dropped by one.
    if (m_activePaneId > paneId)
        --m_activePaneId;

    // Runs after the renumbering, as ActivationDistance expects. Analysis panes are no candidates,
    // since they cannot become the active pane.
    if (wasActive) {
        qint64 best = 1;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (const IOglPane *other : qAsConst(m_oglViewers)) {
            const qint64 distance = ActivationDistance(other->GetPaneId(), paneId, m_nextPaneId);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = other->GetPaneId();
            }
        }
        m_activePaneId = best;
        // Forced, because m_activePaneId already equals best and the call would otherwise return
        // at once.
        SlotViewerActivated(best, true);
    }

    if (lastOfViewer) {
        // The active pane belongs to another viewer by now. An analysis pane's viewer id may also
        // be that of a 3-D pane, so closing one removes no viewer.
        if (closingOgl)
            simulations->RemoveViewer(viewerId);
        // After the last pane of view 2 closes, view 3 becomes 2. Closing one of several instances
        // changes no number.
        for (IOglPane *other : qAsConst(m_oglViewers)) {
            if (other->GetViewNumber() > number)
                other->SetViewNumber(other->GetViewNumber() - 1);
        }
    }
    RedrawAllPanes();
}
