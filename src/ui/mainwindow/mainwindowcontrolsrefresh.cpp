/*
 * Brings the toolbar and the shared actions of the main window in line with the active viewer: its
 * simulation, the module that simulation belongs to and the current selection. UpdateControls
 * looks these up once, enables or disables actions from them, fills the variable fields and hands
 * the selection to RefreshThresholdControls, which sets the threshold check box, the bound fields
 * and the slider. Nothing is kept between calls, so a new selection shows here only after another
 * call.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "selectables/selectablecommon.h"
#include "solution/variables/variablemanager.h"
#include "ui/widgets/rangesliders.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace
{

// The name of a listed variable; empty for a negative id or one the variable
// manager does not hold.
QString VariableName(qint64 variableId)
{
    const IVariable *variable = variableId >= 0 ? CVariableManager::Instance()->GetVariable(variableId) : nullptr;
    return variable ? variable->GetName() : QString();
}

void ShowText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->update();
}

// The selectables' threshold ranges disagree, across the selection or
// inside one of them.
bool ThresholdRangesDiffer(const QList<ISelectable *> &selection, const QPair<double, double> &common)
{
    // A common range of (2, 0), its lower bound above its upper one, counts as disagreement by
    // itself, before any selectable is asked for its own range.
    if (IsSameRange(common, qMakePair(2.0, 0.0)))
        return true;
    return std::any_of(selection.cbegin(), selection.cend(), [&common](const ISelectable *s) {
        return !IsSameRange(s->GetThresholdRange(), common);
    });
}

} // namespace

void CMainWindow::UpdateControls()
{
    // Asked for while the window is being built or after it was shut down:
    // there are no controls to refresh.
    if (!m_form || !m_toolBarWidgets.thresholdSlider)
        return;
    const qint64 viewerId = GetActiveViewerId();
    // Without an active simulation the id stays -1 and the module null. The conditions below test
    // the pointer before they use it, so the actions are then disabled.
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    const qint64 simulationId = simulation ? simulation->GetSimulationId() : -1;
    IModuleInterface *module =
        simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
    const auto enable = [this](std::initializer_list<Action_e> which, bool on) {
        for (const Action_e action : which)
            m_actions[action]->setEnabled(on);
    };

    enable({Action_Undo}, simulation && simulation->GetUndoCount() > 0);
    enable({Action_Redo}, simulation && simulation->GetRedoCount() > 0);
    enable({Action_ExportSimulationRestart}, simulation != nullptr);
    // A module is looked up only for an existing simulation, so simulationId is a real one
    // whenever the module is asked.
    enable({Action_Save}, module && module->CanSaveSimulation(simulationId));
    enable({Action_SaveAs}, module && module->CanSaveSimulationAs(simulationId));
    enable({Action_Delete}, simulation && simulation->CanDeleteSelection(viewerId));
    enable({Action_Duplicate}, simulation && simulation->CanDuplicateSelection(viewerId));
    enable({Action_Translate, Action_Rotate, Action_Scale, Action_Mirror, Action_ResetTransform},
           simulation && simulation->CanTransformSelection(viewerId));
    enable({Action_SelectAll, Action_DeselectAll, Action_ToggleSelection, Action_SelectAdjacent},
           simulation != nullptr);

    const QList<ISelectable *> selection = simulation ? SelectionOfActiveView() : QList<ISelectable *>();
    const bool selected = !selection.isEmpty();
    SToolBarWidgets &widgets = m_toolBarWidgets;
    widgets.scalarFunction->setEnabled(selected);
    widgets.vectorFunction->setEnabled(selected);
    enable({Action_BrowseScalar, Action_BrowseVector, Action_BrowseThreshold}, selected);

    // A negative id gives an empty name, which clears the field instead of leaving the previous
    // selection's variable in it.
    ShowText(widgets.scalarFunction, VariableName(GetCommonScalarVariableId(selection)));
    ShowText(widgets.vectorFunction, VariableName(GetCommonVectorVariableId(selection)));
    const qint64 thresholdVariable = GetCommonThresholdVariableId(selection);
    ShowText(widgets.thresholdVariable, VariableName(thresholdVariable));

    RefreshThresholdControls(selection);

    enable({Action_LocalRange, Action_GlobalRange, Action_ColormapDialog, Action_VectorDialog}, selected);

    // Runs last, so that the general rules above do not overwrite what the module sets on the
    // actions.
    if (module)
        module->UpdateActions(viewerId, simulationId);
}

void CMainWindow::RefreshThresholdControls(const QList<ISelectable *> &selection)
{
    SToolBarWidgets &widgets = m_toolBarWidgets;
    // The number is taken directly as a check state: 1 shows the box partially checked. That state
    // still allows editing below, where only Qt::Unchecked rules it out.
    const auto state = Qt::CheckState(GetCommonThresholdEnable(selection));
    widgets.thresholdEnable->setCheckState(state);

    const QPair<double, double> range = GetCommonThresholdRange(selection);
    const bool differ = !selection.isEmpty() && ThresholdRangesDiffer(selection, range);
    // Selectables can agree on a range that is still unusable: (1, -1) shared by all does not
    // differ, but its ends are inverted, so the fields go blank and the slider falls back to 0 to
    // 1.
    const bool known = !differ && range.first <= range.second;
    if (differ) {
        ShowText(widgets.minThreshold, tr("-Multiple-"));
        ShowText(widgets.maxThreshold, tr("-Multiple-"));
    } else if (!known) {
        ShowText(widgets.minThreshold, QString());
        ShowText(widgets.maxThreshold, QString());
    } else {
        // Five significant digits: 1234.567 shows as 1234.6. The slider below gets the unrounded
        // bounds.
        ShowText(widgets.minThreshold, QString::number(range.first, 'g', 5));
        ShowText(widgets.maxThreshold, QString::number(range.second, 'g', 5));
    }

    // A bound typed or dragged while the ranges differ would impose one range
    // on every selectable, so the slider shows a neutral range and is locked.
    const bool editable = state != Qt::Unchecked && GetCommonThresholdVariableId(selection) >= 0 && !differ;
    widgets.thresholdSlider->setEnabled(editable);
    widgets.minThreshold->setEnabled(editable);
    widgets.maxThreshold->setEnabled(editable);

    CRangeSlider *slider = widgets.thresholdSlider;
    // Blocked until the method returns, so that setting the range and handles here is not taken
    // for a drag by the user.
    const QSignalBlocker blocker(slider);
    const QPair<double, double> shown = known ? range : qMakePair(0.0, 1.0);
    slider->SetRange(shown);
    slider->SetHandleValue(0, shown.first);
    slider->SetHandleValue(1, shown.second);
}
