/*
 * Applies variables, thresholds, colormaps and masks to the selection of the active view.
 * Variables chosen in a dialog or typed by name meet in ApplyFunctionToSelection, which for a
 * scalar also refits the colormap. Threshold edits and slider handles meet in
 * ApplyThresholdHandles, with m_thresholdGuard stopping one from setting off the other. Many
 * display changes are bracketed by BeginChange and EndChange or by a scoped CSimulationChange, and
 * the viewer is updated around them. The mask slots keep the common toggle and the module masks in
 * step, then refresh the item panels.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/annotation.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "solution/variables/variablechoice.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/dialogs/variabledialoginterface.h"
#include "ui/dialogs/viewersimulationdialog.h"
#include "ui/mainwindow/waitcursor.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/rangesliders.h"
#include "view/viewoverlays.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

namespace
{

// Variables of this shape are offered for the kind of function.
int ShapeOfFunction(int kind)
{
    // Thresholds work on scalar variables, so both kinds share shape 0 and only vectors ask for
    // shape 1.
    return kind == CMainWindow::Function_Vector ? 1 : 0;
}

QString ThresholdText(double value)
{
    // Rounds to five significant digits: 0.123456 reads 0.12346 and 1234567 reads 1.2346e+06. The
    // text is therefore less exact than the slider's value.
    return QString::number(value, 'g', 5);
}

} // namespace

CColormapDialog *CMainWindow::GetColormapDialog() const
{
    // Null while the dialog opened by SlotColormap is closed; the modal one of SlotColormapDialog
    // is never returned here.
    return m_colormapDialog.data();
}

// ---- Variables ----

void CMainWindow::ApplyFunctionToSelection(int kind, qint64 variableId)
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (viewerId == -1 || !simulation || SelectionOfActiveView().isEmpty())
        return;
    // An id of -1 means no variable and is let through, so a function can be cleared; any other id
    // must still be known to the manager.
    CVariableManager *variables = CVariableManager::Instance();
    if (variableId != -1 && variables->IndexOfVariable(variableId) < 0)
        return;

    CWaitCursor wait;
    // From here to EndChange there is no early return. One added in between would leave the change
    // open.
    simulation->BeginChange();
    const qint64 simulationId = simulation->GetSimulationId();
    IVariable *variable = variables->GetVariable(variableId);
    // Only the threshold case uses this range. With no variable to ask, it falls back to 0 to 100.
    const QPair<double, double> range = variable && kind != Function_Vector
                                            ? variable->GetValueRange(viewerId, simulationId, -1)
                                            : qMakePair(0.0, 100.0);
    if (kind == Function_Scalar)
        simulation->SetViewerScalarVariable(viewerId, variableId);

    const bool children = IsApplyToChildren();
    // Resolved again: the event pass may have deleted some.
    for (ISelectable *selectable : SelectionOfActiveView()) {
        switch (kind) {
        case Function_Scalar:
            selectable->SetScalarVariableId(variableId, children);
            break;
        case Function_Vector:
            selectable->SetVectorVariableId(variableId, children);
            break;
        case Function_Threshold:
            selectable->SetThresholdVariableId(variableId, children);
            // The old bounds belonged to the previous variable, so the threshold starts again at
            // the full range of the new one.
            selectable->SetThresholdRange(range.first, range.second, children);
            break;
        default:
            break;
        }
    }
    UpdateViewer(viewerId, true, true);

    // A new scalar has other values, so the colormap is refitted to the selection's own range.
    // Binding to the local range is switched off first, which also clears its check box and opens
    // a change inside the one already running. The new range goes into a copy, leaving m_colormap
    // as it was.
    if (kind == Function_Scalar) {
        SlotBindLocalRange(false);
        SColormap colormap = m_colormap;
        colormap.SetRange(CSelectableManager::GetValueRange(SelectionOfActiveView(), true));
        ApplyColormapToSelection(colormap);
        UpdateViewer(viewerId, true, true);
    }
    simulation->EndChange(false);
}

void CMainWindow::ApplyColormapToSelection(const SColormap &colormap)
{
    ApplyToSelection([&colormap](ISelectable *s, bool children) { s->SetColormap(colormap, children); });
}

void CMainWindow::BrowseVariable(int kind)
{
    const qint64 simulationId = GetActiveSimulationId(GetActiveViewerId());
    if (simulationId == -1)
        return;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QString::fromLatin1(kVariableDialogName), nullptr);
    // The dialog is created by name and used only through its interface. An unknown name or a
    // dialog without that interface both end as null here, and nothing is run.
    auto *chooser = dynamic_cast<IVariableDialog *>(dialog.get());
    if (!chooser)
        return;
    chooser->SetShapeFilter(ShapeOfFunction(kind));
    chooser->SetSimulationId(simulationId);
    chooser->SetManageMode(false);
    if (kind == Function_Scalar)
        chooser->SetNoneButtonVisible(true);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    // The id is read while the dialog still exists; unique_ptr deletes it on return. A cancelled
    // dialog never gets this far, so the selection keeps its variable.
    ApplyFunctionToSelection(kind, chooser->GetSelectedVariableId());
}

void CMainWindow::SlotBrowseScalar()
{
    BrowseVariable(Function_Scalar);
}

void CMainWindow::SlotBrowseVector()
{
    BrowseVariable(Function_Vector);
}

void CMainWindow::SlotBrowseThreshold()
{
    BrowseVariable(Function_Threshold);
}

void CMainWindow::ApplyTypedFunction(QLineEdit *edit, int kind)
{
    if (!edit)
        return;
    // The message box takes the focus; leaving the edit would finish the
    // edit a second time.
    const QSignalBlocker blocker(edit);
    // An empty edit is ignored rather than taken as a request to clear the variable.
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    const qint64 simulationId = GetActiveSimulationId(GetActiveViewerId());
    if (simulationId == -1)
        return;
    const qint64 variableId = FindChooserVariableByName(simulationId, ShapeOfFunction(kind), text);
    if (variableId == -1) {
        QString message = kind == Function_Vector ? tr("This is not a valid value for the vector.")
                                                  : tr("This is not a valid value for the scalar.");
        // A near miss is most often a slip or a name typed without its
        // source: offer what the user probably meant.
        QStringList close = FindCloseChooserVariableNames(simulationId, ShapeOfFunction(kind), text);
        if (!close.isEmpty()) {
            for (QString &name : close)
                name = QStringLiteral("\"%1\"").arg(name);
            // The last name is split off for the "or". Close names p, rho and T give: Did you mean
            // "p", "rho" or "T"? With p alone the list is empty after takeLast and the shorter
            // question is used. The two-argument arg() fills both places in one pass, so a name
            // containing %2 is not replaced again.
            const QString last = close.takeLast();
            message += QLatin1Char(' ') + (close.isEmpty() ? tr("Did you mean %1?").arg(last)
                                                            : tr("Did you mean %1 or %2?")
                                                                  .arg(close.join(QStringLiteral(", ")), last));
        }
        // The rejected text stays in the edit and the selection is left unchanged.
        Prompt::Critical(nullptr, tr("Invalid Value"), message);
        return;
    }
    ApplyFunctionToSelection(kind, variableId);
}

void CMainWindow::SlotOnScalarFunctionEntered()
{
    ApplyTypedFunction(m_toolBarWidgets.scalarFunction, Function_Scalar);
}

void CMainWindow::SlotOnVectorFunctionEntered()
{
    ApplyTypedFunction(m_toolBarWidgets.vectorFunction, Function_Vector);
}

// ---- Thresholds ----

void CMainWindow::ApplyThresholdEnableToSelection(bool on)
{
    ApplyToSelection([on](ISelectable *s, bool children) { s->SetThresholdEnable(on, children); });
}

void CMainWindow::ApplyThresholdRangeToSelection(const QPair<double, double> &range)
{
    ApplyToSelection(
        [range](ISelectable *s, bool children) { s->SetThresholdRange(range.first, range.second, children); });
}

void CMainWindow::SlotThresholdEnable(bool on)
{
    // Setting the state the box already has emits nothing, so a call that comes from the box
    // itself does not loop.
    if (m_toolBarWidgets.thresholdEnable)
        m_toolBarWidgets.thresholdEnable->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    ApplyThresholdEnableToSelection(on);
}

void CMainWindow::ApplyThresholdHandles()
{
    // Both bounds are read from the slider and not from the edits, whose texts are rounded.
    // Callers must have moved the handle before they call this.
    const CRangeSlider *slider = m_toolBarWidgets.thresholdSlider;
    ApplyThresholdRangeToSelection(qMakePair(slider->GetHandleValue(0), slider->GetHandleValue(1)));
}

void CMainWindow::SlotMinThresholdChanged(double value)
{
    // The guard is set while an edit and the slider are being matched. A handle signal raised by
    // that step ends here, so the range is not applied a second time.
    if (m_thresholdGuard)
        return;
    const QScopedValueRollback<bool> guard(m_thresholdGuard, true);
    m_toolBarWidgets.minThreshold->setText(ThresholdText(value));
    ApplyThresholdHandles();
}

void CMainWindow::SlotMaxThresholdChanged(double value)
{
    if (m_thresholdGuard)
        return;
    const QScopedValueRollback<bool> guard(m_thresholdGuard, true);
    m_toolBarWidgets.maxThreshold->setText(ThresholdText(value));
    ApplyThresholdHandles();
}

void CMainWindow::ApplyTypedThresholdBound(int handle)
{
    if (m_thresholdGuard)
        return;
    // Handle 0 is the minimum and handle 1 the maximum, so 1 - handle below names the opposite
    // one.
    QLineEdit *edit = handle == 0 ? m_toolBarWidgets.minThreshold : m_toolBarWidgets.maxThreshold;
    CRangeSlider *slider = m_toolBarWidgets.thresholdSlider;
    bool ok = false;
    double value = edit->text().toDouble(&ok);
    if (!ok)
        return;
    const double other = slider->GetHandleValue(1 - handle);
    // A typed bound may meet the other but not cross it. With handles at 2 and 8, a minimum of 9
    // becomes 8 and a maximum of 1 becomes 2.
    value = handle == 0 ? std::min(value, other) : std::max(value, other);

    const QScopedValueRollback<bool> guard(m_thresholdGuard, true);
    slider->SetHandleValue(handle, value);
    // Written back because the value may have been limited above; the edit would otherwise still
    // show the typed number.
    edit->setText(ThresholdText(value));
    ApplyThresholdHandles();
}

void CMainWindow::SlotMinThresholdEditingFinished()
{
    ApplyTypedThresholdBound(0);
}

void CMainWindow::SlotMaxThresholdEditingFinished()
{
    ApplyTypedThresholdBound(1);
}

// ---- Colormaps and the vector dialog ----

void CMainWindow::SlotColormap()
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    if (simulationId == -1)
        return;
    // At most one such dialog is open. A further call refreshes it for the active view and brings
    // it to the front.
    if (m_colormapDialog) {
        m_colormapDialog->InitFromSelection(viewerId, simulationId, false);
        m_colormapDialog->raise();
        m_colormapDialog->activateWindow();
        return;
    }
    CSelectableManager *selectables = CSelectableManager::Instance();
    // With nothing selected, the collected objects of this simulation are selected first, so that
    // the dialog has a selection to start from. They stay selected after it closes.
    if (SelectionOfActiveView().isEmpty()) {
        for (ISelectable *selectable : selectables->CollectSelectables(viewerId, simulationId, -2))
            selectable->SetSelected(true);
    }

    auto *dialog = new CColormapDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetColormap(m_colormap);
    dialog->InitFromSelection(viewerId, simulationId, false);
    // The dialog is the context object of this connection, so the lambda is disconnected when the
    // dialog is deleted and cannot reach a dead pointer.
    connect(selectables, &CSelectableManager::SignalSelectionChanged, dialog,
            [dialog](qlonglong viewer, qlonglong simulation) { dialog->InitFromSelection(viewer, simulation, false); });
    // Deletion on close is deferred to the event loop. Clearing the pointer at once keeps a quick
    // second call from raising a dialog that is on its way out.
    connect(dialog, &QDialog::finished, this, [this] { m_colormapDialog = nullptr; });
    m_colormapDialog = dialog;
    dialog->show();
}

void CMainWindow::SlotColormapDialog()
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (!simulation)
        return;
    CColormapDialog dialog(nullptr);
    dialog.SetColormap(m_colormap);
    dialog.InitFromSelection(viewerId, simulation->GetSimulationId(), true);
    // The change stays open for as long as the modal dialog runs, so whatever it alters in the
    // simulation falls within one change.
    simulation->BeginChange();
    DialogRunner::Run(dialog);
    simulation->EndChange(false);
}

void CMainWindow::ApplyColormapRangeToSelection(const QPair<double, double> &range)
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    const QList<ISelectable *> selection = SelectionOfActiveView();
    // An inverted range such as (1, 0) is refused, while equal bounds pass. SlotLocalRange and
    // SlotGlobalRange hand over their result unchecked and rely on this test.
    if (!simulation || selection.isEmpty() || range.first > range.second)
        return;
    simulation->BeginChange();
    const bool children = IsApplyToChildren();
    for (ISelectable *selectable : selection)
        selectable->SetColormapRange(range.first, range.second, children);
    UpdateViewer(viewerId, true, false);
    simulation->EndChange(false);
}

void CMainWindow::SlotLocalRange()
{
    ApplyColormapRangeToSelection(CSelectableManager::GetValueRange(SelectionOfActiveView(), true));
}

void CMainWindow::SlotGlobalRange()
{
    const qint64 viewerId = GetActiveViewerId();
    ApplyColormapRangeToSelection(
        CSelectableManager::GetVariableRange(viewerId, GetActiveSimulationId(viewerId), SelectionOfActiveView()));
}

void CMainWindow::SlotBindLocalRange(bool on)
{
    const qint64 viewerId = GetActiveViewerId();
    if (viewerId == -1 || GetActiveSimulationId(viewerId) == -1)
        return;
    {
        // The flag is part of each selectable's display: one undo step.
        const CSimulationChange change(CSimulationManager::Instance()->GetActiveSimulation(viewerId));
        const bool children = IsApplyToChildren();
        for (ISelectable *selectable : SelectionOfActiveView())
            selectable->SetColormapBindToLocal(on, children);
    }
    // The change object lives only in the block above, so it is gone before the check box and the
    // viewer are updated.
    if (m_toolBarWidgets.bindToLocal)
        m_toolBarWidgets.bindToLocal->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    UpdateViewer(viewerId, true, true);
}

void CMainWindow::SlotToggleColormapLegend()
{
    const qint64 viewerId = GetActiveViewerId();
    {
        // A legend's visibility and place are part of the display: one undo step.
        const CSimulationChange change(CSimulationManager::Instance()->GetActiveSimulation(viewerId));
        for (ISelectable *selectable : SelectionOfActiveView()) {
            CAnnotationColormap *legend = selectable->GetAnnotationColormap();
            if (!legend)
                continue;
            // Each legend flips by itself: with one shown and one hidden in the selection, the two
            // swap. Only a legend that has just become visible is given a new place.
            legend->SetVisible(!legend->IsVisible());
            if (legend->IsVisible())
                CAnnotationOverlay::PlaceApart(*legend, viewerId);
        }
    }
    UpdateViewer(viewerId, true, true);
}

void CMainWindow::SlotVectorDialog()
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (!simulation)
        return;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CVectorDialog"), nullptr);
    if (!dialog)
        return;
    // A dialog without this interface still runs, just without being told the viewer and
    // simulation.
    if (auto *scoped = dynamic_cast<IViewerSimulationDialog *>(dialog.get()))
        scoped->SetViewerAndSimulation(viewerId, simulation->GetSimulationId());
    simulation->BeginChange();
    DialogRunner::Run(*dialog);
    simulation->EndChange(false);
}

// ---- Masks ----

void CMainWindow::SlotToggleMask()
{
    const bool checked = m_actions[Action_ToggleMasks]->isChecked();
    // Hidden masks keep their state, in line with SlotUpdateToggleMask, which leaves them out of
    // its count.
    for (QAction *mask : qAsConst(m_moduleMaskActions)) {
        if (mask->isVisible())
            mask->setChecked(checked);
    }
    UpdateItemPanelMasks();
}

void CMainWindow::SlotUpdateToggleMask()
{
    // One visible, unchecked mask is enough to clear the common toggle. With no visible mask at
    // all, none_of is true and the toggle ends up checked.
    const bool allChecked = std::none_of(m_moduleMaskActions.cbegin(), m_moduleMaskActions.cend(),
                                         [](const QAction *mask) { return mask->isVisible() && !mask->isChecked(); });
    m_actions[Action_ToggleMasks]->setChecked(allChecked);
    UpdateItemPanelMasks();
}

void CMainWindow::UpdateItemPanelMasks()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *active = simulations->GetActiveSimulation(GetActiveViewerId());
    // Only panels of simulations from the active simulation's module are refreshed.
    const qint64 moduleId = active ? active->GetModuleId() : -1;
    // Panes of one viewer share its panels.
    QVector<qint64> viewerIds;
    // Each viewer is collected once: panes of viewers 1, 1 and 2 give the list 1, 2, so no panel
    // has its mask applied twice.
    for (const IOglPane *pane : qAsConst(m_oglViewers)) {
        if (!viewerIds.contains(pane->GetViewerId()))
            viewerIds.append(pane->GetViewerId());
    }
    for (const qint64 viewerId : qAsConst(viewerIds)) {
        for (const qint64 simulationId : simulations->GetSimulationsInViewer(viewerId)) {
            const ISimulation *simulation = simulations->GetSimulation(simulationId);
            if (!simulation || simulation->GetModuleId() != moduleId)
                continue;
            // A simulation may have no panel in this viewer; it is then passed over.
            if (IItemPanel *panel = simulations->GetItemPanel(viewerId, simulationId))
                panel->ApplyDefaultMask();
        }
    }
}
