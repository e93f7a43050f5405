/*
 * Edits the colormap, value range and contour count of the selected selectables and shows the
 * changes in their view while the dialog is open. InitFromSelection has to run first: it saves the
 * colormaps, keeps the ids and sets the widgets. The combo box, the slider and the edits then lead
 * to ApplyColormapToSelection, which writes the chosen index and the slider's two handle values to
 * the selection. Closing goes through done, which restores the saved state on rejection.
 * m_bRefreshing keeps the combo box and the contour box from applying values that the code puts
 * into them.
 */
#include "ui/dialogs/colormapdialog.h"

#include "core/colormaps/colormapnames.h"
#include "core/numbertext.h"
#include "core/services/preferences.h"
#include "core/simulationchange.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/colormapdialogform.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Names no view: -1 would redraw every view.
constexpr qint64 kNoViewer = std::numeric_limits<qint64>::min();
constexpr int kBarHeight = 10;
constexpr int kDefaultContours = 16;
// Stands in where the selection yields no usable range.
const QPair<double, double> kFallbackRange(0.0, 100.0);

QString Number(double value)
{
    return DisplayNumberText(value);
}

// The typed number; the empty value for an empty edit and the fallback for
// text that is not a finite number.
double TypedValue(const CLineEdit &edit, double emptyValue, double fallback)
{
    const QString text = edit.text().trimmed();
    if (text.isEmpty())
        return emptyValue;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// The slider's range: its handle accessors answer the ends outside the handles.
double SliderMinimum(const CMultipleHandleSlider &slider)
{
    return slider.GetHandleValue(-1);
}

double SliderMaximum(const CMultipleHandleSlider &slider)
{
    return slider.GetHandleValue(slider.GetHandleCount());
}
} // namespace

// Outside the anonymous namespace: the resource initializer is a global symbol.
static void InitializeColormapDialogResources()
{
    // The initializer of a local static runs once, so later dialogs skip the registration.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(colormapdialog);
        return true;
    }();
    Q_UNUSED(initialized)
}

CColormapDialog::CColormapDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<SColormapDialogForm>()), m_ViewerId(kNoViewer)
{
    InitializeColormapDialogResources();
    m_ui->Setup(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    QScopedValueRollback<bool> refreshing(m_bRefreshing, true);
    m_ui->m_pColormapCB->clear();
    m_ui->m_pColormapCB->addItems(GetColormapNames());
    m_ui->m_pColormapCB->setCurrentIndex(0);
    m_ui->m_pContourAmountE->setValue(kDefaultContours);
    connect(m_ui->m_pSlider, &CRangeSlider::MinValueChanged, this, &CColormapDialog::SlotMinValueChanged);
    connect(m_ui->m_pSlider, &CRangeSlider::MaxValueChanged, this, &CColormapDialog::SlotMaxValueChanged);
    // A handle's drag is one undo step from press to release.
    connect(m_ui->m_pSlider, &CRangeSlider::HandlePressed, this, [this] { m_rangeDrag.Begin(m_SimulationId); });
    connect(m_ui->m_pSlider, &CRangeSlider::HandleReleased, this, [this] { m_rangeDrag.End(); });
    m_ui->m_pSlider->SetInverted(true);
    m_ui->m_pTabWidget->setCurrentIndex(0);
    // The generated form connects the on_<widget>_<signal> slots by name.
    QMetaObject::connectSlotsByName(this);
}

CColormapDialog::~CColormapDialog() = default;

QList<ISelectable *> CColormapDialog::Selectables() const
{
    QList<ISelectable *> selectables;
    const CSelectableManager *manager = CSelectableManager::Instance();
    // Selectables are looked up by id each time instead of being kept as pointers; an id the
    // manager no longer finds is left out.
    for (const qint64 id : m_SelectableIds) {
        if (ISelectable *s = manager->GetSelectable(m_ViewerId, m_SimulationId, id))
            selectables.append(s);
    }
    return selectables;
}

ISimulation *CColormapDialog::Simulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_SimulationId);
}

void CColormapDialog::UpdateViewer() const
{
    // No view is known until InitFromSelection has run to its end.
    if (m_ViewerId != kNoViewer)
        CWidgetManager::Instance()->UpdateViewer(m_ViewerId, false, true);
}

void CColormapDialog::ShowColorBar()
{
    m_ui->m_pColormapPic->setPixmap(m_Colormap.CreateBarPixmap(kBarHeight));
}

void CColormapDialog::SetColormap(const SColormap &colormap)
{
    // The apply step takes its range from the slider, so only the index of the given colormap
    // reaches the selection here.
    if (!m_bRefreshing && colormap.index >= 0 && colormap.index < GetColormapNames().size()) {
        m_Colormap.index = colormap.index;
        ShowColorBar();
        ApplyColormapToSelection();
    }
    m_Colormap.index = colormap.index;

    // A local minimum of DBL_MAX counts as no local range, and the edits then show the common one.
    const bool local = colormap.bindToLocal && colormap.localMinimum != DBL_MAX;
    m_ui->m_pMinE->setText(Number(local ? colormap.localMinimum : colormap.minimum));
    m_ui->m_pMaxE->setText(Number(local ? colormap.localMaximum : colormap.maximum));
}

void CColormapDialog::InitFromSelection(qint64 viewerId, qint64 simulationId, bool deselect)
{
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;

    const CSelectableManager *manager = CSelectableManager::Instance();
    const SelectableList selected = manager->GetSelectedSelectables(viewerId, simulationId, -1);
    const SelectableList whole = manager->CollectSelectables(viewerId, simulationId, -2);
    // Compares counts only. Without anything of the default kinds the selection does not count as
    // complete.
    const bool allSelected = !whole.isEmpty() && selected.size() >= whole.size();
    const QPair<double, double> inForce = CSelectableManager::GetValueRange(selected, false);
    m_SelectedRange = CSelectableManager::GetValueRange(selected, true);
    // With everything selected, the global range is the one in force, or 0 to 100 if that is
    // empty; for a part of the whole it comes from GetVariableRange.
    if (allSelected)
        m_GlobalRange = inForce.second >= inForce.first ? inForce : kFallbackRange;
    else
        m_GlobalRange = CSelectableManager::GetVariableRange(viewerId, simulationId, selected);

    m_SimulationId = simulationId;
    m_SelectableIds = CSelectableManager::GetSelectableIds(selected);
    // Saving must come before the first change, because RestoreSelection relies on it. A selection
    // cleared here comes back on both ways out: OK and the restoring each select the kept ids
    // again.
    for (ISelectable *s : selected) {
        s->SaveColormap();
        if (deselect)
            s->SetSelected(false);
    }
    CollectLegends(viewerId, simulationId, allSelected, selected);

    {
        // Without the guard, the two boxes' slots would write the first selectable's index and
        // contour count to the whole selection.
        QScopedValueRollback<bool> refreshing(m_bRefreshing, true);
        RefreshLegendTab();
        const int index = selected.isEmpty() ? SColormap::DefaultIndex : selected.first()->GetColormapIndex();
        m_ui->m_pColormapCB->setCurrentIndex(index);
        m_Colormap.index = index;
        ShowColorBar();

        qint64 contours = selected.isEmpty() ? kDefaultContours : selected.first()->GetContourCount();
        // A count of 0 or less shows as 16, and the value is capped before the cast because the
        // spin box takes an int.
        if (contours <= 0)
            contours = kDefaultContours;
        m_ui->m_pContourAmountE->setValue(int(std::min<qint64>(contours, std::numeric_limits<int>::max())));
    }

    // Catches a minimum above the maximum and a maximum still at -DBL_MAX, so the slider gets a
    // range it can show.
    if (m_GlobalRange.first > m_GlobalRange.second || m_GlobalRange.second == -DBL_MAX)
        m_GlobalRange = kFallbackRange;
    CRangeSlider *slider = m_ui->m_pSlider;
    // Set before the handles, which are clamped to the slider's range.
    slider->SetRange(m_GlobalRange);

    // The handles show the range in force cut to the global one. With a global range of 0 to 100,
    // 20 to 150 becomes 20 to 100; 200 to 300 gives a low of 200 above a high of 100, so the
    // handles go to 0 and 100.
    double low = std::max(inForce.first, m_GlobalRange.first);
    double high = std::min(inForce.second, m_GlobalRange.second);
    if (low > high) {
        low = kFallbackRange.first;
        high = kFallbackRange.second;
    }
    slider->SetHandleValue(0, low);
    slider->SetHandleValue(1, high);
    m_ui->m_pMinE->setText(Number(low));
    m_ui->m_pMaxE->setText(Number(high));

    if (deselect)
        CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
    // Set last: while a first call is still placing the handles, UpdateViewer finds no viewer and
    // asks for no redraw.
    m_ViewerId = viewerId;
}

void CColormapDialog::ApplyColormapToSelection()
{
    const CRangeSlider *slider = m_ui->m_pSlider;
    // The handles decide, not the text of the edits, so a caller has to move the handles before it
    // calls this.
    m_Colormap.SetRange(qMakePair(slider->GetHandleValue(0), slider->GetHandleValue(1)));
    // A named object, so it lives to the end of the method and spans the whole loop.
    const CSimulationChange change(Simulation());
    // Sub-items keep their own colormap: only own and children's drawables
    // are saved, so only they may change.
    for (ISelectable *s : Selectables()) {
        s->SetColormap(m_Colormap, false);
        s->SetColormapBindToLocal(false, false);
    }
    UpdateViewer();
}

void CColormapDialog::SlotMinValueChanged(double value)
{
    // The edit merely mirrors the handle; the value applied is read back from the slider.
    m_ui->m_pMinE->setText(Number(value));
    ApplyColormapToSelection();
}

void CColormapDialog::SlotMaxValueChanged(double value)
{
    m_ui->m_pMaxE->setText(Number(value));
    ApplyColormapToSelection();
}

void CColormapDialog::on_m_pColormapCB_currentIndexChanged(int index)
{
    if (m_bRefreshing || index < 0 || index >= GetColormapNames().size())
        return;
    m_Colormap.index = index;
    ShowColorBar();
    ApplyColormapToSelection();
}

void CColormapDialog::on_m_pRangeCB_activated(int index)
{
    // Entry 0 stands for no choice. Entry 1 takes the global range and a later one the selection's
    // own, both as InitFromSelection found them.
    if (index == 0)
        return;
    const QPair<double, double> range = index == 1 ? m_GlobalRange : m_SelectedRange;
    // Back to entry 0, so the box works like a menu. Setting the index in code raises no activated
    // signal, so this slot is not entered again.
    m_ui->m_pRangeCB->setCurrentIndex(0);
    // Nothing shown has values: the edits and handles stay.
    if (range.first > range.second)
        return;

    // A slider of 0 to 100 and a chosen range of 20 to 150 give a slider of 0 to 150; its range is
    // only ever widened here.
    CRangeSlider *slider = m_ui->m_pSlider;
    // Widened first, so that no handle set here is clamped and reported back
    // through the slider's signals.
    slider->SetRange(qMakePair(std::min(range.first, SliderMinimum(*slider)),
                               std::max(range.second, SliderMaximum(*slider))));
    m_ui->m_pMinE->setText(Number(range.first));
    slider->SetHandleValue(0, range.first);
    m_ui->m_pMaxE->setText(Number(range.second));
    slider->SetHandleValue(1, range.second);
    ApplyColormapToSelection();
}

void CColormapDialog::on_m_pMaxE_editingFinished()
{
    CRangeSlider *slider = m_ui->m_pSlider;
    // An empty edit means the global maximum, and unreadable text returns to the handle's present
    // value. The result cannot pass the lower handle: with handles at 20 and 80, typing 10 gives
    // 20.
    double value = TypedValue(*m_ui->m_pMaxE, m_GlobalRange.second, slider->GetHandleValue(1));
    value = std::max(value, slider->GetHandleValue(0));
    // A value beyond the slider's end moves the end first, or the handle would be clamped: typing
    // 250 on a slider of 0 to 100 makes it 0 to 250.
    if (value > SliderMaximum(*slider))
        slider->SetRange(qMakePair(SliderMinimum(*slider), value));
    slider->SetHandleValue(1, value);
    m_ui->m_pMaxE->setText(Number(value));
    ApplyColormapToSelection();
}

void CColormapDialog::on_m_pMinE_editingFinished()
{
    CRangeSlider *slider = m_ui->m_pSlider;
    // The mirror image of the maximum: an empty edit means the global minimum, and the upper
    // handle is the limit, so typing 90 with handles at 20 and 80 gives 80.
    double value = TypedValue(*m_ui->m_pMinE, m_GlobalRange.first, slider->GetHandleValue(0));
    value = std::min(value, slider->GetHandleValue(1));
    // Here the slider's lower end moves down to the value, and its upper end stays.
    if (SliderMinimum(*slider) > value)
        slider->SetRange(qMakePair(value, SliderMaximum(*slider)));
    slider->SetHandleValue(0, value);
    m_ui->m_pMinE->setText(Number(value));
    ApplyColormapToSelection();
}

void CColormapDialog::on_m_pContourAmountE_valueChanged(int count)
{
    if (m_bRefreshing)
        return;
    const CSimulationChange change(Simulation());
    for (ISelectable *s : Selectables())
        s->SetContourCount(count, false);
    UpdateViewer();
}

void CColormapDialog::on_m_pOKB_clicked()
{
    for (ISelectable *s : Selectables())
        s->SetSelected(true);
    UpdateViewer();
    accept();
}

void CColormapDialog::on_m_pCancelB_clicked()
{
    // The restoring is left to done, which QDialog::reject calls; leaving with Escape therefore
    // restores as well.
    reject();
}

void CColormapDialog::RestoreSelection()
{
    const CSimulationChange change(Simulation());
    for (ISelectable *s : Selectables()) {
        s->RestoreColormap();
        s->SetSelected(true);
    }
    RestoreLegends();
    UpdateViewer();
}

void CColormapDialog::done(int result)
{
    // Ends a drag still under way before the restoring starts, so that the restoring does not fall
    // within the drag. It runs on each way out, whether or not a handle was pressed.
    m_rangeDrag.End();
    // Must come before the base class closes the dialog, while the kept ids still lead to the
    // selection.
    if (result == QDialog::Rejected)
        RestoreSelection();
    QDialog::done(result);
}
