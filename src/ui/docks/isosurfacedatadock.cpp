/*
 * Keeps a form and the current ISO surface in step, in both directions. Refresh copies the surface
 * into the widgets, while the edit slots write a widget's value to the surface and then ask the
 * viewer to redraw. Filling runs under a CRefreshScope, and the slots that take values test
 * IsRefreshing, so a widget set by the dock is not taken for a user's edit. RefreshValueRange
 * belongs to both directions, since it shows the range and may also correct the surface. No
 * surface pointer is kept between calls: GetCurrentSurface looks it up each time.
 */
#include "ui/docks/isosurfacedatadock.h"
#include "ui_isosurfacedatadock.h"

#include "core/services/preferences.h"
#include "frame/drawable.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "selectables/isosurfaceselectable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/runner/dialogrunner.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace
{
// Given to the base class at construction and compared with a deleted selectable's mask later;
// both uses must agree.
constexpr qint64 kISOSurfaceDataDockMask = 3;
constexpr int kISOColormapIconSize = 18;

QString ISOValueText(double value)
{
    // Six significant digits: 0.123456789 shows as 0.123457 and 1234567 as 1.23457e+06. The slider
    // and the surface get the unrounded number.
    return QString::number(value, 'g', 6);
}

// The number an edit holds; false for an empty text or one that is no number.
bool ISOReadNumber(const QLineEdit &edit, double &value)
{
    bool ok = false;
    // A failed conversion stores 0 in value, so callers must test the result before they use the
    // number. The conversion ignores the user's locale, as ISOValueText does, so shown text reads
    // back.
    value = edit.text().toDouble(&ok);
    return ok;
}
} // namespace

CISOSurfaceDataDock::CISOSurfaceDataDock(QWidget *parent)
    : CSectionDataDock(kISOSurfaceDataDockMask, CSubjectItemList::Variant_ISOSurface, parent),
      m_form(std::make_unique<Ui::CISOSurfaceDataDock>())
{
    // Creates the widgets used below, so it comes first. It also connects the on_<widget>_<signal>
    // slots by name: renaming a widget in the form silently disconnects its slot.
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    // A typed value outside the range widens it; the minimum sits at the left.
    m_form->m_pValueSlider->SetFixedRange(false);
    m_form->m_pValueSlider->SetInverted(false);
    connect(m_form->m_pValueSlider, &CSingleSlider::Changed, this, &CISOSurfaceDataDock::SlotValueChanged);
    ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
    ConnectSubjectTable(m_form->m_pItemList);

    const CRefreshScope refreshing(*this);
    ShowNotSelected();
}

CISOSurfaceDataDock::~CISOSurfaceDataDock() = default;

CISOSurfaceSelectable *CISOSurfaceDataDock::GetCurrentSurface() const
{
    // Null when nothing is current or when the current selectable is of another type. Callers test
    // for it, and look again after a dialog.
    return dynamic_cast<CISOSurfaceSelectable *>(ResolveCurrent());
}

void CISOSurfaceDataDock::ShowNotSelected()
{
    // Scopes nest, so this is also correct when the caller already holds one. Enabling or
    // disabling the content is left to Refresh.
    const CRefreshScope refreshing(*this);
    m_form->m_pVariableE->clear();
    m_form->m_pColorVariableE->clear();
    m_form->m_pValueMinE->setText(QStringLiteral("0"));
    m_form->m_pValueCurE->clear();
    m_form->m_pValueMaxE->setText(QStringLiteral("0"));
    ClearSubjectList();
    setWindowTitle(tr("ISO Surface: Not Selected"));
    update();
}

void CISOSurfaceDataDock::Refresh()
{
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface) {
        ShowNotSelected();
        widget()->setEnabled(false);
        return;
    }
    setWindowTitle(tr("Modify ISO Surface"));
    widget()->setEnabled(true);
    const CRefreshScope refreshing(*this);
    m_form->m_pVariableE->setText(ShownVariableName(surface->GetIsoVariable()));
    m_form->m_pColorVariableE->setText(ShownVariableName(surface->GetScalarVariableId()));
    ShowColormapButton(*surface);
    ShowTransparency(surface);
    // May move the surface's value, which is announced and enters Refresh again. The nested pass
    // finds the value already inside the range and arrives at the same number, so the recursion
    // ends.
    RefreshValueRange();
    SlotRefreshRelativeLists();
    update();
}

void CISOSurfaceDataDock::RefreshResults()
{
    RefreshValueRange();
}

void CISOSurfaceDataDock::ShowColormapButton(const CISOSurfaceSelectable &surface)
{
    // The button shows the colormap of the first drawable only; a surface without drawables leaves
    // the previous icon in place.
    const QList<IDrawable *> drawables = surface.GetDrawables(false);
    if (drawables.isEmpty())
        return;
    const int size = kISOColormapIconSize;
    const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(size);
    m_form->m_pColormapB->setIcon(QIcon(bar.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form->m_pColormapB->setIconSize(QSize(size, size));
}

void CISOSurfaceDataDock::RefreshValueRange()
{
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // Runs inside the full refresh and on its own: the flag goes back to
    // what it was.
    const CRefreshScope refreshing(*this);
    const double current = surface->GetIsoValue();
    ValueRange range(0.0, 1.0);
    const qint64 variableId = surface->GetIsoVariable();
    CVariableManager *variables = CVariableManager::Instance();
    // An id of -1 means no variable is chosen, and an id the manager no longer lists is treated
    // the same way: the range stays 0 to 1.
    if (variableId != -1 && variables->IndexOfVariable(variableId) >= 0) {
        if (IVariable *variable = variables->GetVariable(variableId))
            range = variable->GetValueRange(GetCurrent().viewerId, GetCurrent().simulationId, -1);
    }
    const double minimum = range.first;
    const double maximum = range.second;
    CSingleSlider *slider = m_form->m_pValueSlider;
    if (maximum < minimum) {
        // No item has values at the time shown: there is no range to fit the
        // value into, and the surface keeps it.
        slider->SetHandleValue(0, current);
        m_form->m_pValueMinE->clear();
        m_form->m_pValueMaxE->clear();
        m_form->m_pValueCurE->setText(ISOValueText(current));
        return;
    }

    double value = current > maximum ? maximum : current;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
    // minimum. With a range of 2 to 10, a value of 12 becomes 10 and a value of 1 becomes 2.
    if (!(value > minimum))
        value = minimum;
    // A surface that was never given a value starts in the middle; one whose
    // value was set to 0 keeps it.
    if (!surface->IsIsoValueSet() && current == 0.0 && minimum != 0.0)
        value = (minimum + maximum) * 0.5;
    // With a range of 2 to 10, a fresh surface at 0 was first clamped to 2 and then moved to 6,
    // which is why the test above looks at current and not at value. With a range of 0 to 10 it
    // stays at 0, already a valid value.
    surface->SetIsoValue(value);

    // The range goes in before the handle, so that the handle is placed against the new bounds and
    // not those of the previous variable.
    slider->SetRange(qMakePair(minimum, maximum));
    slider->SetHandleValue(0, value);
    m_form->m_pValueMinE->setText(ISOValueText(minimum));
    m_form->m_pValueMaxE->setText(ISOValueText(maximum));
    m_form->m_pValueCurE->setText(ISOValueText(value));
}

void CISOSurfaceDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // A selectable of another kind carrying the mask has nothing this form edits.
    if (dynamic_cast<CISOSurfaceSelectable *>(selectable))
        OpenSelectable(selectable);
}

void CISOSurfaceDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    // The rows are rebuilt only if the deleted selectable carries this dock's mask and its item is
    // listed; other deletions leave the table alone.
    if (selectable->GetBaseDataDockMask() == kISOSurfaceDataDockMask &&
        GetSubjectList().GetRowSubjectIds().contains(selectable->GetItemId()))
        SlotRefreshRelativeLists();
    // The dock stays open, not selected, when it loses the surface it shows.
    ForgetSelectable(selectable);
}

void CISOSurfaceDataDock::SlotSelectableChanged(ISelectable *selectable)
{
    Q_UNUSED(selectable)
    Refresh();
}

void CISOSurfaceDataDock::SlotValueChanged(double value)
{
    // Stops the loop: setting the surface's value leads to a refresh, which moves the slider
    // again, and that change ends here.
    if (IsRefreshing())
        return;
    m_form->m_pValueCurE->setText(ISOValueText(value));
    // A change of the value refreshes the whole dock through the surface's
    // announcement.
    if (CISOSurfaceSelectable *surface = GetCurrentSurface())
        surface->SetIsoValue(value);
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CISOSurfaceDataDock::on_m_pValueCurE_editingFinished()
{
    double value = 0.0;
    if (IsRefreshing() || !ISOReadNumber(*m_form->m_pValueCurE, value))
        return;
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // Unclamped: the refresh it sets off fits the surface's value into the
    // range; the slider then shows what was typed until the next refresh.
    surface->SetIsoValue(value);
    {
        // The handle is moved for display only. If 15 is typed for a range of 2 to 10, the refresh
        // has put the surface at 10, while the slider widens to 15 and the maximum edit follows
        // it.
        const CRefreshScope refreshing(*this);
        CSingleSlider *slider = m_form->m_pValueSlider;
        slider->SetHandleValue(0, value);
        m_form->m_pValueMinE->setText(ISOValueText(slider->GetHandleValue(-1)));
        m_form->m_pValueMaxE->setText(ISOValueText(slider->GetHandleValue(1)));
    }
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CISOSurfaceDataDock::on_m_pValueMinE_editingFinished()
{
    ApplyTypedBound(false);
}

void CISOSurfaceDataDock::on_m_pValueMaxE_editingFinished()
{
    ApplyTypedBound(true);
}

void CISOSurfaceDataDock::ApplyTypedBound(bool max)
{
    if (IsRefreshing())
        return;
    CSingleSlider *slider = m_form->m_pValueSlider;
    // Index -1 reads the slider's lower bound, 1 its upper bound and 0 the value handle.
    const double minimum = slider->GetHandleValue(-1);
    const double maximum = slider->GetHandleValue(1);
    const QLineEdit &edit = max ? *m_form->m_pValueMaxE : *m_form->m_pValueMinE;
    double typed = 0.0;
    if (!ISOReadNumber(edit, typed))
        return;
    const double handle = slider->GetHandleValue(0);
    // A bound cannot cross the opposite one: with a range of 2 to 10, a typed maximum of 1 becomes
    // 2 and a typed minimum of 12 becomes 10.
    const double bound = max ? std::max(minimum, typed) : std::min(maximum, typed);
    if (bound == (max ? maximum : minimum))
        return;
    // With the handle at 8, a maximum of 9 changes the slider alone, while a maximum of 5 leaves
    // the handle outside and has to move the value too.
    const bool handleBeyond = max ? handle > bound : bound > handle;
    {
        const CRefreshScope refreshing(*this);
        slider->SetRange(max ? qMakePair(minimum, bound) : qMakePair(bound, maximum));
        if (handleBeyond) {
            slider->SetHandleValue(0, bound);
            m_form->m_pValueCurE->setText(edit.text());
        }
    }
    // Called after the scope has closed, because that slot returns at once while the dock is
    // refreshing and the surface would never get the value.
    if (handleBeyond)
        on_m_pValueCurE_editingFinished();
}

void CISOSurfaceDataDock::on_m_pVariableB_clicked()
{
    if (!GetCurrentSurface())
        return;
    qint64 variableId = -1;
    if (!AskScalarVariable(GetCurrent().simulationId, variableId))
        return;
    // The dialog ran the event loop: the surface is looked up again.
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->SetIsoVariable(variableId);
    // The old value may lie outside the new variable's range, so it is fitted before the viewer
    // redraws.
    RefreshValueRange();
    m_form->m_pVariableE->setText(ShownVariableName(variableId));
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CISOSurfaceDataDock::on_m_pColorVariableB_clicked()
{
    if (!GetCurrentSurface())
        return;
    qint64 variableId = -1;
    if (!AskScalarVariable(GetCurrent().simulationId, variableId))
        return;
    // Looked up again because the surface may have gone while the dialog was open. The value range
    // depends on the cut variable alone, so a new colour variable needs no range refresh.
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->SetScalarVariableId(variableId, false);
    m_form->m_pColorVariableE->setText(ShownVariableName(variableId));
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CISOSurfaceDataDock::on_m_pColormapB_clicked()
{
    CISOSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // The dialog edits the selection of the viewer: this surface alone.
    const qint64 viewerId = GetCurrent().viewerId;
    const qint64 simulationId = GetCurrent().simulationId;
    EditColormapOf(surface, viewerId, simulationId);
    // Copes with a surface that vanished during the dialog. The ids were copied beforehand, so the
    // viewer redrawn is the one that was edited, even if the current selection has changed since.
    Refresh();
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

void CISOSurfaceDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
