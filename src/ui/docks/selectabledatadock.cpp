/*
 * Ties an editor to one selectable per viewer and simulation pair and carries the edits the docks
 * have in common. OpenSelectable and SetActiveSimulation choose m_current from the bindings, and
 * Refresh then fills the widgets. m_current is only a key: ResolveCurrent turns it into a pointer
 * at each use and gives null once the selectable is gone. m_refreshing separates widget changes
 * made by code from those of the user, so showing a value does not write it back to the model.
 */
#include "ui/docks/selectabledatadock.h"

#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/dialogs/variabledialoginterface.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

CSelectableDataDock::CSelectableDataDock(qint64 dataDockMask, BindingKind_e kind, QWidget *parent)
    : CDockWidget(parent), m_dataDockMask(dataDockMask), m_bindingKind(kind)
{
}

ISelectable *CSelectableDataDock::ResolveCurrent() const
{
    // An object dock holds a pointer that may dangle, so it is looked up by value in the manager
    // and returned only when still registered. An id dock asks the manager for the id within its
    // pair.
    const CSelectableManager *manager = CSelectableManager::Instance();
    if (m_bindingKind == Binding_ByObject)
        return m_current.object && manager->ContainsSelectable(m_current.object) ? m_current.object : nullptr;
    if (m_current.selectableId == -1)
        return nullptr;
    return manager->GetSelectable(m_current.viewerId, m_current.simulationId, m_current.selectableId);
}

bool CSelectableDataDock::IsPicking() const
{
    const auto *window =
        qobject_cast<const CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    // The cast yields the address of the receiver base, which is what the window's pointer has to
    // be compared with. Without a main window the answer is false.
    return window && window->GetMouseClickReceiver() == static_cast<const IMouseClickReceiver *>(this);
}

void CSelectableDataDock::CloseDock()
{
    if (IsPicking())
        EndPicks();
    // Unbind needs the pair held in m_current, so it has to run before ClearCurrent resets the ids
    // to -1.
    Unbind(m_current.viewerId, m_current.simulationId);
    ClearCurrent();
    hide();
}

void CSelectableDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    // A pair without a binding clears m_current, so Refresh shows the not-selected state instead
    // of the previous pane's selectable.
    const int index = IndexOfBinding(viewerId, simulationId);
    if (index >= 0)
        SetCurrent(m_bindings.at(index));
    else
        ClearCurrent();
    Refresh();
    SetSimulationAvailable(CSimulationManager::Instance()->GetSimulation(simulationId) != nullptr);
    if (!IsSimulationAvailable())
        CloseDock();
}

void CSelectableDataDock::SlotTransparencyChanged(int transparency)
{
    // The spin box follows even during a refresh, hence before the flag is tested. Its signals are
    // blocked because its valueChanged drives the slider, which would lead back here.
    if (m_transparencySpinBox) {
        const QSignalBlocker blocker(m_transparencySpinBox);
        m_transparencySpinBox->setValue(transparency);
    }
    if (m_refreshing)
        return;
    if (m_transparencySlider && m_transparencySlider->isSliderDown()) {
        m_pendingTransparency = transparency;
        m_transparencyPending = true;
        return;
    }
    // The widgets show transparency and the model takes opacity: a slider at 30 applies 70
    // percent.
    ApplyOpacity(100 - transparency);
}

void CSelectableDataDock::SlotTransparencySliderReleased()
{
    // A press and release without a move leaves nothing pending, so it does not touch the model.
    if (m_refreshing || !m_transparencyPending)
        return;
    m_transparencyPending = false;
    ApplyOpacity(100 - m_pendingTransparency);
}

bool CSelectableDataDock::HasDataDockMask(const ISelectable *selectable) const
{
    return selectable && selectable->GetBaseDataDockMask() == m_dataDockMask;
}

SDockBinding CSelectableDataDock::BindingOf(ISelectable *selectable) const
{
    SDockBinding binding;
    if (!selectable)
        return binding;
    binding.viewerId = selectable->GetViewerId();
    binding.simulationId = selectable->GetSimulationId();
    binding.selectableId = selectable->GetSelectableId();
    if (m_bindingKind == Binding_ByObject)
        binding.object = selectable;
    return binding;
}

SDockBinding CSelectableDataDock::Bind(ISelectable *selectable)
{
    const SDockBinding binding = BindingOf(selectable);
    // A null selectable, or an id of -1 in an id dock, gives an unset binding, which is returned
    // but not stored.
    if (!binding.IsSet())
        return binding;
    const int index = IndexOfBinding(binding.viewerId, binding.simulationId);
    if (index < 0)
        m_bindings.append(binding);
    else
        m_bindings[index] = binding;
    return binding;
}

int CSelectableDataDock::IndexOfBinding(qint64 viewerId, qint64 simulationId) const
{
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings.at(i).IsPair(viewerId, simulationId))
            return i;
    }
    return -1;
}

void CSelectableDataDock::Unbind(qint64 viewerId, qint64 simulationId)
{
    const int index = IndexOfBinding(viewerId, simulationId);
    if (index >= 0)
        m_bindings.removeAt(index);
}

bool CSelectableDataDock::UnbindSelectable(const ISelectable *selectable)
{
    if (!selectable)
        return false;
    // Object docks compare the pointer only: the selectable may be in its
    // destructor, where nothing of the derived kind is left to ask.
    const bool byObject = m_bindingKind == Binding_ByObject;
    // For object docks these ids are mere placeholders; the comparison below does not read them.
    const qint64 viewerId = byObject ? -1 : selectable->GetViewerId();
    const qint64 simulationId = byObject ? -1 : selectable->GetSimulationId();
    const qint64 selectableId = byObject ? -1 : selectable->GetSelectableId();
    bool removed = false;
    // Walks backwards so that removeAt shifts only entries already visited.
    for (int i = m_bindings.size() - 1; i >= 0; --i) {
        const SDockBinding &binding = m_bindings.at(i);
        const bool held = byObject ? binding.object == selectable
                                   : binding.IsPair(viewerId, simulationId) && binding.selectableId == selectableId;
        if (held) {
            m_bindings.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

bool CSelectableDataDock::IsCurrent(const ISelectable *selectable) const
{
    // A cleared m_current has every id at -1; without the IsSet test it would match a selectable
    // whose ids are all -1.
    if (!selectable || !m_current.IsSet())
        return false;
    if (m_bindingKind == Binding_ByObject)
        return m_current.object == selectable;
    return m_current.IsPair(selectable->GetViewerId(), selectable->GetSimulationId()) &&
           m_current.selectableId == selectable->GetSelectableId();
}

void CSelectableDataDock::SetCurrent(const SDockBinding &binding)
{
    m_current = binding;
}

void CSelectableDataDock::ClearCurrent()
{
    m_current = SDockBinding();
}

bool CSelectableDataDock::OpenSelectable(ISelectable *selectable)
{
    if (!HasDataDockMask(selectable))
        return false;
    emit SignalCloseExcept(this);
    const SDockBinding binding = Bind(selectable);
    // Opening the selectable that is already current skips the refresh and only shows the dock.
    if (binding != m_current) {
        SetCurrent(binding);
        Refresh();
    }
    show();
    return true;
}

bool CSelectableDataDock::ForgetSelectable(const ISelectable *selectable)
{
    // Unbinding leaves m_current alone, so IsCurrent can still answer afterwards. In an object
    // dock both steps compare only the pointer, and Refresh runs after m_current is cleared, so
    // the dying object is not resolved again.
    if (!UnbindSelectable(selectable) || !IsCurrent(selectable))
        return false;
    ClearCurrent();
    Refresh();
    return true;
}

void CSelectableDataDock::ConnectTransparency(QSlider *slider, QSpinBox *spinBox)
{
    m_transparencySlider = slider;
    m_transparencySpinBox = spinBox;
    // A spin box edit reaches the model through the slider: it moves the slider, whose
    // valueChanged runs SlotTransparencyChanged. There is no direct connection from the spin box
    // to the slot, which would apply the same edit twice.
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    connect(slider, &QSlider::valueChanged, this, &CSelectableDataDock::SlotTransparencyChanged);
    connect(slider, &QSlider::sliderReleased, this, &CSelectableDataDock::SlotTransparencySliderReleased);
}

void CSelectableDataDock::ShowTransparency(const ISelectable *selectable)
{
    if (!m_transparencySlider || !selectable)
        return;
    const QList<IDrawable *> drawables = selectable->GetDrawables(false);
    // Only the first drawable counts, even if others differ. An opacity of 0.704 gives 29.6, shown
    // as 30.
    const double opacity = drawables.isEmpty() ? 1.0 : drawables.first()->GetAlphaValue();
    // Half away from zero, as a user reads a percentage.
    const int transparency = int(std::lround((1.0 - opacity) * 100.0));
    const CRefreshScope refreshing(*this);
    m_transparencySlider->setValue(transparency);
    // The slider emits nothing when its value stays the same, so the spin box is set here as well.
    // It takes the value read back from the slider, which has been clamped to the slider's range.
    if (m_transparencySpinBox) {
        const QSignalBlocker blocker(m_transparencySpinBox);
        m_transparencySpinBox->setValue(m_transparencySlider->value());
    }
}

void CSelectableDataDock::ApplyOpacity(qint64 percent)
{
    ISelectable *selectable = ResolveCurrent();
    if (!selectable)
        return;
    selectable->SetAlphaPercent(percent, false);
    UpdateViewerOf(selectable);
}

void CSelectableDataDock::BeginPicks()
{
    emit SignalMouseClickReceiver(this);
}

void CSelectableDataDock::EndPicks()
{
    // Another receiver may have taken the picks meanwhile; it keeps them.
    if (IsPicking())
        emit SignalMouseClickReceiver(nullptr);
}

void CSelectableDataDock::UpdateViewerOf(const ISelectable *selectable)
{
    if (selectable)
        CWidgetManager::Instance()->UpdateViewer(selectable->GetViewerId(), false, true);
}

QString CSelectableDataDock::ShownVariableName(qint64 variableId)
{
    const CVariableManager *variables = CVariableManager::Instance();
    if (variableId == -1 || variables->IndexOfVariable(variableId) < 0)
        return QString();
    const IVariable *variable = variables->GetVariable(variableId);
    return variable ? variable->GetName() : QString();
}

bool CSelectableDataDock::AskScalarVariable(qint64 simulationId, qint64 &variableId)
{
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QString::fromLatin1(kVariableDialogName), nullptr);
    // The cast gives null both when no dialog was created and when it is of another kind, so one
    // test covers both. The chooser is a second view of the dialog, which the unique_ptr owns.
    auto *chooser = dynamic_cast<IVariableDialog *>(dialog.get());
    if (!chooser)
        return false;
    // The shape before the simulation, which fills the list.
    chooser->SetShapeFilter(0);
    chooser->SetSimulationId(simulationId);
    chooser->SetManageMode(false);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return false;
    // Written only after acceptance, so the caller's id survives a cancelled dialog.
    variableId = chooser->GetSelectedVariableId();
    return true;
}

void CSelectableDataDock::EditColormapOf(ISelectable *selectable, qint64 viewerId, qint64 simulationId)
{
    // The selection comes first because the dialog initialises itself from it.
    CSelectableManager::Instance()->Select(viewerId, simulationId, selectable);
    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(viewerId, simulationId, true);
    // As from the main window's command: the session is one undo step.
    const CSimulationChange change(CSimulationManager::Instance()->GetSimulation(simulationId));
    DialogRunner::Run(dialog);
}

void CSelectableDataDock::EditColormapAndRefresh(ISelectable *selectable, qint64 viewerId, qint64 simulationId)
{
    EditColormapOf(selectable, viewerId, simulationId);
    Refresh();
    // Uses the ids passed in and not the selectable, which the dialog session may have deleted.
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}
