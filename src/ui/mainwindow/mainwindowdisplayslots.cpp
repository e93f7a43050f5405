/*
 * Carries out the display commands of the main window: display type, visibility, colours, line
 * thickness, transparency and demotion mode. Most slots only choose a value and pass it through a
 * small Apply method to ApplyToSelection, which changes the active view's selection inside one
 * simulation change and redraws the viewer. Transparency takes its own path, since it falls back
 * to all selectables of the view when none is selected and has to group the many values of a
 * slider drag. Slots that ask the user something run a dialog first and read the selection again
 * when they apply the answer.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/colormaps/colormap.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/viewersimulationdialog.h"
#include "ui/mainwindow/waitcursor.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/sliderwithvalue.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace {

// The first target's transparency in percent, halves rounded up; 0 without drawables.
int InitialTransparency(const QList<ISelectable *> &targets)
{
    // Needs at least one target: first() on an empty list is invalid, and the caller returns
    // before this when there is none.
    const QList<IDrawable *> drawables = targets.first()->GetDrawables(false);
    if (drawables.isEmpty() || !drawables.first())
        return 0;
    // Alpha is opacity from 0 to 1, so it is inverted: 0.375 gives 62.5, and adding 0.5 before the
    // floor makes it 63.
    return int(std::floor((1.0 - drawables.first()->GetAlphaValue()) * 100.0 + 0.5));
}

} // namespace

QList<ISelectable *> CMainWindow::SelectionOfActiveView() const
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    return CSelectableManager::Instance()->GetSelectedSelectables(viewerId, simulationId, -1);
}

bool CMainWindow::IsApplyToChildren() const
{
    // A missing action counts as unchecked, so changes then stay on the selected items themselves.
    return m_actions[Action_ApplyToChildren] && m_actions[Action_ApplyToChildren]->isChecked();
}

// Shared path of the selection commands. The callback gets each selected item and the
// apply-to-children flag, and runs before this method returns. An empty selection returns early,
// before a change is opened, so it leaves no trace. Without a simulation the callback still runs,
// only without the change around it.
void CMainWindow::ApplyToSelection(const std::function<void(ISelectable *, bool)> &apply)
{
    const QList<ISelectable *> selection = SelectionOfActiveView();
    if (selection.isEmpty())
        return;
    const qint64 viewerId = GetActiveViewerId();
    CWaitCursor wait;
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (simulation)
        simulation->BeginChange();
    // Read once, so that the whole selection is treated alike.
    const bool applyToChildren = IsApplyToChildren();
    // Resolved again: the event pass may have deleted some.
    for (ISelectable *selectable : SelectionOfActiveView())
        apply(selectable, applyToChildren);
    // Redrawn once after the loop, not per item, and before the change is closed. A new early
    // return between BeginChange and EndChange would leave the change open.
    UpdateViewer(viewerId, true, true);
    if (simulation)
        simulation->EndChange(false);
}

void CMainWindow::ApplyDisplayTypeToSelection(int displayType)
{
    ApplyToSelection([displayType](ISelectable *s, bool children) { s->SetDisplayType(displayType, children); });
}

void CMainWindow::ApplyVisibilityToSelection(bool visible)
{
    ApplyToSelection([visible](ISelectable *s, bool children) { s->SetVisible(visible, children); });
}

void CMainWindow::ApplyNodeVisibilityToSelection(bool visible)
{
    ApplyToSelection([visible](ISelectable *s, bool children) { s->SetNodeVisible(visible, children); });
}

void CMainWindow::ApplyGridLocationToSelection(bool onNodes)
{
    ApplyToSelection([onNodes](ISelectable *s, bool children) { s->SetDisplayOnNodes(onNodes, children); });
}

void CMainWindow::ApplyHolesVisibilityToSelection(bool show)
{
    ApplyToSelection([show](ISelectable *s, bool children) { s->SetShowHoles(show, children); });
}

void CMainWindow::ApplyColorSourceToSelection(bool geometric)
{
    ApplyToSelection([geometric](ISelectable *s, bool children) { s->SetGeometricColor(geometric, children); });
}

void CMainWindow::ApplyColorToSelection(bool wireframe)
{
    // Copied before the change starts; the callers store the newly picked colour in these members
    // first.
    const QColor color = wireframe ? m_lastWireframeColor : m_lastShadeColor;
    ApplyToSelection([wireframe, color](ISelectable *s, bool children) {
        if (wireframe)
            s->SetWireframeColor(color, children);
        else
            s->SetShadeColor(color, children);
    });
}

void CMainWindow::ApplyLineThicknessToSelection(double thickness)
{
    ApplyToSelection([thickness](ISelectable *s, bool children) { s->SetLineThickness(thickness, children); });
}

// Takes opacity, while the controls show transparency: a slider at 30 arrives here as 70.
void CMainWindow::ApplyTransparencyToSelection(int opacityPercent)
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    // With nothing selected the command applies to every selectable listed for this viewer and
    // simulation, unlike the commands that go through ApplyToSelection.
    QList<ISelectable *> targets = SelectionOfActiveView();
    if (targets.isEmpty())
        targets = CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId);
    if (targets.isEmpty())
        return;
    CWaitCursor wait;
    const bool applyToChildren = IsApplyToChildren();
    // Inside a drag's held step this one records nothing of its own.
    const CSimulationChange change(CSimulationManager::Instance()->GetSimulation(simulationId));
    for (ISelectable *selectable : targets) {
        if (CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, selectable->GetSelectableId()))
            selectable->SetAlphaPercent(opacityPercent, applyToChildren);
    }
    UpdateViewer(viewerId, true, true);
}

// Goes to all panes, not just the active one, and neither depends on the selection nor opens a
// simulation change.
void CMainWindow::SetDemotionMode(int mode)
{
    for (IOglPane *pane : qAsConst(m_oglViewers))
        pane->SetDemotionMode(mode);
}

// The seven display slots from here on differ only in the code, 0 to 6, that reaches
// SetDisplayType; the numbers must keep matching what that method expects.
void CMainWindow::SlotOutlineDisplay()
{
    ApplyDisplayTypeToSelection(0);
}

void CMainWindow::SlotWireframeDisplay()
{
    ApplyDisplayTypeToSelection(1);
}

void CMainWindow::SlotShadedDisplay()
{
    ApplyDisplayTypeToSelection(2);
}

void CMainWindow::SlotShadedWireframeDisplay()
{
    ApplyDisplayTypeToSelection(3);
}

void CMainWindow::SlotContourDisplay()
{
    ApplyDisplayTypeToSelection(4);
}

void CMainWindow::SlotNodeDisplay()
{
    ApplyDisplayTypeToSelection(5);
}

void CMainWindow::SlotVectorDisplay()
{
    ApplyDisplayTypeToSelection(6);
}

void CMainWindow::SlotShow()
{
    ApplyVisibilityToSelection(true);
}

void CMainWindow::SlotHide()
{
    ApplyVisibilityToSelection(false);
}

// Nodes have a visibility of their own, set apart from that of the item in SlotShow and SlotHide.
void CMainWindow::SlotShowNodes()
{
    ApplyNodeVisibilityToSelection(true);
}

void CMainWindow::SlotHideNodes()
{
    ApplyNodeVisibilityToSelection(false);
}

void CMainWindow::SlotShowHoles()
{
    ApplyHolesVisibilityToSelection(true);
}

void CMainWindow::SlotHideHoles()
{
    ApplyHolesVisibilityToSelection(false);
}

void CMainWindow::SlotGridOnNode()
{
    ApplyGridLocationToSelection(true);
}

void CMainWindow::SlotGridOnCellCenter()
{
    ApplyGridLocationToSelection(false);
}

void CMainWindow::SlotGeometryColor()
{
    ApplyColorSourceToSelection(true);
}

void CMainWindow::SlotScalarColor()
{
    ApplyColorSourceToSelection(false);
}

void CMainWindow::SlotShadedColor()
{
    QColorDialog dialog(m_lastShadeColor);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Stored before applying, because ApplyColorToSelection reads the member. A cancelled dialog
    // has already returned, leaving both the remembered colour and the selection as they were.
    m_lastShadeColor = dialog.selectedColor();
    ApplyColorToSelection(false);
}

void CMainWindow::SlotWireframeColor()
{
    QColorDialog dialog(m_lastWireframeColor);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    m_lastWireframeColor = dialog.selectedColor();
    ApplyColorToSelection(true);
}

// Spreads the default colormap over the selection, one colour per item. It opens its own
// simulation change because the colour depends on the item's position, which the callback of
// ApplyToSelection is not given.
void CMainWindow::SlotRainbowColor()
{
    const qint64 viewerId = GetActiveViewerId();
    if (!ActiveOglViewer() || viewerId < 0 || SelectionOfActiveView().isEmpty())
        return;
    CWaitCursor wait;
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (simulation)
        simulation->BeginChange();
    SColormap colormap;
    colormap.index = qint32(CPreferences::Instance()->GetInt64(QStringLiteral("Display.DefaultColormap"), SColormap::DefaultIndex));
    const QList<ISelectable *> selection = SelectionOfActiveView();
    const int count = selection.size();
    for (int k = 0; k < count; ++k) {
        // Dividing by the count keeps the position below 1: four items get 0, 0.25, 0.5 and 0.75.
        // An empty list skips the loop, so there is no division by zero.
        const QColor color = colormap.GetColor(double(k) / double(count));
        // The apply-to-children setting is not consulted here: passing false keeps each item's
        // colour from spreading to its children.
        selection[k]->SetWireframeColor(color, false);
        selection[k]->SetShadeColor(color, false);
    }
    UpdateViewer(viewerId, true, true);
    if (simulation)
        simulation->EndChange(false);
}

void CMainWindow::SlotTransparency()
{
    SlotAlphaChanged();
}

void CMainWindow::SlotAlphaChanged()
{
    const CSliderWithValue *slider = m_toolBarWidgets.transparencySlider;
    // Without a slider the transparency is 0, so the items become fully opaque.
    const int transparency = slider ? slider->value() : 0;
    ApplyTransparencyToSelection(100 - transparency);
}

void CMainWindow::SlotAlphaSliderPressed()
{
    // Every value the drag passes is one undo step with the last.
    m_alphaDrag.Begin(GetActiveSimulationId(GetActiveViewerId()));
}

// Closes the step opened on press; the two must stay paired, as the value changes in between rely
// on the step being held.
void CMainWindow::SlotAlphaSliderReleased()
{
    m_alphaDrag.End();
}

// Lets the user set transparency in a small dialog that applies each value at once. The targets
// are chosen as in ApplyTransparencyToSelection, but are remembered by id, since the dialog may
// outlive some of them.
void CMainWindow::SlotGlobalTransparency()
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    QList<ISelectable *> targets = SelectionOfActiveView();
    if (targets.isEmpty())
        targets = CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId);
    if (targets.isEmpty())
        return;
    QVector<qint64> targetIds;
    for (const ISelectable *target : qAsConst(targets))
        targetIds.append(target->GetSelectableId());

    // The dialog lives on the stack and is the parent of the widgets created below, which are
    // deleted with it.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Transparency"));
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Transparency"), &dialog));
    auto *slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setRange(0, 100);
    slider->setMinimumWidth(150);
    layout->addWidget(slider);
    auto *spinBox = new QSpinBox(&dialog);
    spinBox->setRange(0, 100);
    spinBox->setSuffix(QStringLiteral("%"));
    layout->addWidget(spinBox);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(ok);
    const int initial = InitialTransparency(targets);
    // Both values are set before anything is connected, so opening the dialog changes no target,
    // even when the targets differ from the first one.
    slider->setValue(initial);
    spinBox->setValue(initial);
    // Slider and spin box drive each other. This does not loop, because setting a value they
    // already have emits no signal.
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    connect(slider, &QSlider::valueChanged, &dialog, [viewerId, simulationId, targetIds](int value) {
        // Looked up by id: a target may go while the dialog is open.
        for (const qint64 id : targetIds) {
            if (ISelectable *target = CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, id))
                target->SetAlphaPercent(100 - value, false);
        }
        CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
    });
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // What the slider applies while the dialog is open is one undo step.
    const CSimulationChange change(CSimulationManager::Instance()->GetSimulation(simulationId));
    // The result is ignored: the slider has already applied its values, so closing the dialog by
    // other means than OK takes nothing back.
    DialogRunner::Run(dialog);
}

void CMainWindow::SlotLineThickness()
{
    const QList<ISelectable *> selection = SelectionOfActiveView();
    if (selection.isEmpty())
        return;
    // The first selected item supplies the starting value. A thickness of -1.0 is replaced by the
    // preference, or by 2.0 if that is not set.
    double start = selection.first()->GetLineThickness();
    if (start == -1.0)
        start = double(float(CPreferences::Instance()->GetDouble(QStringLiteral("Display.LineThickness"), 2.0)));
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setWindowTitle(QStringLiteral("Line Thickness"));
    dialog.setLabelText(QStringLiteral("Enter line thickness:"));
    // A starting value outside this range is clamped by the dialog, so 12 would appear as 10.0.
    dialog.setDoubleRange(0.1, 10.0);
    dialog.setDoubleDecimals(1);
    dialog.setDoubleValue(start);
    // A cancelled question changes nothing.
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The selection is resolved again inside, so the pointers read before the dialog ran are not
    // used after it.
    ApplyLineThicknessToSelection(dialog.doubleValue());
}

// The three demotion slots pass the modes 0, 1 and 2 on to the panes.
void CMainWindow::SlotDemotionNone()
{
    SetDemotionMode(0);
}

void CMainWindow::SlotDemotionWireframe()
{
    SetDemotionMode(1);
}

void CMainWindow::SlotDemotionBoundingBox()
{
    SetDemotionMode(2);
}

void CMainWindow::SlotDisplayExtension()
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    if (viewerId < 0 || simulationId < 0)
        return;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CDisplayExtensionDialog"), this);
    if (!dialog)
        return;
    // The viewer and simulation must be set before the dialog runs. A dialog without this
    // interface is run as it is.
    if (auto *scoped = dynamic_cast<IViewerSimulationDialog *>(dialog.get()))
        scoped->SetViewerAndSimulation(viewerId, simulationId);
    DialogRunner::Run(*dialog);
    // Done whatever the dialog's result, so the toolbar is synchronised after a cancel as well.
    SyncMirrorToolbar();
}

void CMainWindow::SlotAngleLimit()
{
    // Needs neither a viewer nor a simulation; if the factory returns no dialog, the command does
    // nothing.
    if (const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CAngleLimitDialog"), this))
        DialogRunner::Run(*dialog);
}
