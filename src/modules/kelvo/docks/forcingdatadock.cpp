/*
 * Runs a dock for forcing items: a double-click is checked, recorded under its simulation and
 * bound to m_simulationId and m_itemIds, and RefreshAll then fills the form from the items.
 * RefreshAll hands over to SlotRefreshZones for the zone names, which calls RefreshSide for each
 * side's index ranges. Edits run the other way, from a widget's slot through a helper such as
 * EditRecordValue or EditRange into the items, inside a CSimulationChange. Both directions share
 * m_refreshing: it is true while code fills widgets, and the edit slots return at once when they
 * see it, so a refresh is not mistaken for user input.
 */
#include "modules/kelvo/docks/forcingdatadock.h"
#include "ui_forcingdatadock.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "ui/dialogs/listdialog.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"

#include <QColorDialog>
#include <QMenu>
#include <QScopedValueRollback>

#include <cmath>
#include <limits>

namespace
{
// A simulation is served by this dock just when its module id equals this value; binding, deletion
// and activation all test against it.
constexpr qint64 kForcingKelvoModuleId = 0;
// These keys do two jobs: they read the values from an item, and EditRecordValue compares against
// them to pick the setter.
const QString kDockPriorityKey = QStringLiteral("Priority");
const QString kDockOverlapMethodKey = QStringLiteral("OverlapMethod");
const QString kDockLogiKey = QStringLiteral("Logi");
const QString kDockLmaxKey = QStringLiteral("Lmax");
// Used both when showing the method and when deciding whether an edit changes anything. The two
// must agree, or picking the method shown for an item without a stored one could be written or
// skipped wrongly.
constexpr qint64 kDockDefaultOverlapMethod = 2;
constexpr qint64 kDockDefaultFace = 4;

// Axis 0 is x and 1 is y; any other number reads z, so callers must pass 0 to 2. The face helpers
// keep to that through their modulo 3.
qint64 ForcingAxisValue(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The conditional yields the member itself, not a copy, because x, y and z have the same type;
// that is what makes the assignment land in v.
void SetForcingAxisValue(IVector3D &v, int axis, qint64 value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// The in-plane directions of a face: M the one after the face's axis, N the
// one after that.
int ForcingMAxis(qint64 face)
{
    // Faces come in pairs per axis, so face / 2 is the face's own axis. Face 3 lies on axis 1 and
    // gives M = (1 + 1) % 3 = 2, and N = (1 + 2) % 3 = 0.
    return int((face / 2 + 1) % 3);
}

int ForcingNAxis(qint64 face)
{
    return int((face / 2 + 2) % 3);
}

// Record values are 64 bits wide but spin boxes take int. Out-of-range values stop at the limit,
// so 3000000000 becomes 2147483647 instead of turning into an unrelated number.
int ForcingSpinValue(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// NaN counts as different from everything, itself included. Two items that both hold NaN therefore
// read as "-Multiple-", and an item holding NaN is written again on an Lmax edit.
bool LmaxDiffers(double a, double b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}
} // namespace

CForcingDataDock::CForcingDataDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CForcingDataDock>())
{
    // setupUi also connects the slots named on_<object>_<signal>, so those have no connect call
    // here. Renaming a widget or action in the form without its slot breaks the link without a
    // compile error. The widgets must exist before Init touches them.
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Init();
}

// Defined here and not in the header because unique_ptr needs the complete Ui::CForcingDataDock to
// delete it, and the header only declares that type.
CForcingDataDock::~CForcingDataDock() = default;

void CForcingDataDock::Init()
{
    m_recordedSimulations.clear();
    m_recordedItems.clear();
    m_itemIds.clear();
    m_simulationId = -1;
    m_sideZoneIds[0] = m_sideZoneIds[1] = -1;
    for (int side = 0; side < 2; ++side) {
        const SSideWidgets widgets = SideWidgets(side);
        for (CRangeSlider *slider : {widgets.mSlider, widgets.nSlider}) {
            slider->SetIntegerValues(true);
            slider->SetInverted(false);
            slider->SetFixedRange(true);
        }
    }
    const struct
    {
        QToolButton *button;
        QList<QAction *> actions;
    } displays[2] = {{m_form->m_pDisplay1B,
                      {m_form->actionOutline1, m_form->actionWireframe1, m_form->actionShaded1,
                       m_form->actionShadedWireframe1}},
                     {m_form->m_pDisplay2B,
                      {m_form->actionOutline2, m_form->actionWireframe2, m_form->actionShaded2,
                       m_form->actionShadedWireframe2}}};
    for (const auto &display : displays) {
        auto *menu = new QMenu(display.button);
        menu->addActions(display.actions);
        display.button->setMenu(menu);
        // The button hears each of its actions, wherever it is triggered.
        display.button->addActions(display.actions);
        // The first action, outline, supplies the icon and the click action until the button's
        // triggered slot replaces both with the action last used.
        display.button->setIcon(display.actions.first()->icon());
        display.button->setDefaultAction(display.actions.first());
    }
    // The slider slots do not follow the on_<object>_<signal> naming, so each one is connected by
    // hand. Min is a range's start and Max its end.
    connect(m_form->m_pMDirection1Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotMMin1Changed);
    connect(m_form->m_pMDirection1Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotMMax1Changed);
    connect(m_form->m_pNDirection1Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotNMin1Changed);
    connect(m_form->m_pNDirection1Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotNMax1Changed);
    connect(m_form->m_pMDirection2Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotMMin2Changed);
    connect(m_form->m_pMDirection2Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotMMax2Changed);
    connect(m_form->m_pNDirection2Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotNMin2Changed);
    connect(m_form->m_pNDirection2Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotNMax2Changed);
    m_form->m_pName1TB->addAction(m_form->actionChoose1);
    m_form->m_pName2TB->addAction(m_form->actionChoose2);
    // Differing priorities show as "-Multiple-", which no edit writes.
    m_form->m_pPriorityE->setMinimum(-1);
    // A spin box shows its special text just while its value equals its minimum. The minimum must
    // therefore stay equal to the -1 that GetCommonPriority returns for differing items.
    m_form->m_pPriorityE->setSpecialValueText(tr("-Multiple-"));
    {
        // The by-name connections are already live, and clearing or filling the combo box changes
        // its current index. The guard keeps that from reaching EditRecordValue. The rollback
        // restores the flag on leaving the block, whichever way it is left.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pOverlapMethodCB->clear();
        // The combo index is stored as the overlap method itself, so the order of these names must
        // match the numeric values of the methods.
        m_form->m_pOverlapMethodCB->addItems(GetOverlapMethodNames());
    }
    ResetZoneNames();
    setWindowTitle(tr("Force Overlap"));
    m_form->m_pForceOverlap->hide();
}

// ---------------------------------------------------------------- lookups

ISimulation *CForcingDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Null covers four cases: no simulation, no or several ids, an item that is gone, and an item of
// another type. A non-null result also proves that FindSimulation succeeds at that moment, which
// several callers rely on when they use the simulation unchecked.
CForcing *CForcingDataDock::SingleItem() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_itemIds.size() != 1)
        return nullptr;
    return dynamic_cast<CForcing *>(simulation->GetItem(m_itemIds.first(), -1));
}

QList<CForcing *> CForcingDataDock::CurrentItems() const
{
    QList<CForcing *> items;
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return items;
    // Ids that no longer lead to a forcing item are skipped, so the result can be shorter than
    // m_itemIds.
    for (const qint64 id : m_itemIds) {
        if (auto *forcing = dynamic_cast<CForcing *>(simulation->GetItem(id, -1)))
            items.append(forcing);
    }
    return items;
}

// Colour and display mode are set on the selectable of the active viewer, not on the forcing item.
// The result is null when that viewer has no selectable of this type, so callers must test it.
CKelvoForcingSelectable *CForcingDataDock::ActiveSelectable(const CForcing &forcing) const
{
    return dynamic_cast<CKelvoForcingSelectable *>(
        forcing.GetSelectable(CWidgetManager::Instance()->GetActiveViewerId()));
}

CForcingDataDock::SSideWidgets CForcingDataDock::SideWidgets(int side) const
{
    if (side == 0)
        return {m_form->m_pStart1T,          m_form->m_pEnd1T,
                m_form->m_pMDirection1T,     m_form->m_pMDirectionStart1E,
                m_form->m_pMDirection1Slider, m_form->m_pMDirectionEnd1E,
                m_form->m_pNDirection1T,     m_form->m_pNDirectionStart1E,
                m_form->m_pNDirection1Slider, m_form->m_pNDirectionEnd1E};
    return {m_form->m_pStart2T,          m_form->m_pEnd2T,
            m_form->m_pMDirection2T,     m_form->m_pMDirectionStart2E,
            m_form->m_pMDirection2Slider, m_form->m_pMDirectionEnd2E,
            m_form->m_pNDirection2T,     m_form->m_pNDirectionStart2E,
            m_form->m_pNDirection2Slider, m_form->m_pNDirectionEnd2E};
}

// ---------------------------------------------------------------- common values

qint64 CForcingDataDock::GetCommonPriority() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_itemIds.isEmpty())
        return -1;
    qint64 first = 0;
    for (int n = 0; n < m_itemIds.size(); ++n) {
        const CItem *item = simulation->GetItem(m_itemIds.at(n), -1);
        if (!item)
            return -1;
        const qint64 value = item->GetInt64(kDockPriorityKey, 0);
        if (n == 0)
            first = value;
        else if (value != first)
            return -1;
    }
    return first;
}

// The result 0 is ambiguous: it is returned for differing methods, for missing items and for items
// that all store 0. Items without a stored method count as holding the default, so one of them
// next to an item with method 2 gives 2.
qint64 CForcingDataDock::GetCommonOverlapMethod() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_itemIds.isEmpty())
        return 0;
    qint64 first = 0;
    for (int n = 0; n < m_itemIds.size(); ++n) {
        const CItem *item = simulation->GetItem(m_itemIds.at(n), -1);
        if (!item)
            return 0;
        const qint64 value = item->GetInt64(kDockOverlapMethodKey, kDockDefaultOverlapMethod);
        if (n == 0)
            first = value;
        else if (value != first)
            return 0;
    }
    return first;
}

// An item without the value counts as 0. Items holding 1, 1 give 1, while 1, 0 give 0, which looks
// the same as all of them holding 0.
qint64 CForcingDataDock::GetCommonLogi() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_itemIds.isEmpty())
        return 0;
    qint64 first = 0;
    for (int n = 0; n < m_itemIds.size(); ++n) {
        const CItem *item = simulation->GetItem(m_itemIds.at(n), -1);
        if (!item)
            return 0;
        const qint64 value = item->GetInt64(kDockLogiKey, 0);
        if (n == 0)
            first = value;
        else if (value != first)
            return 0;
    }
    return first;
}

// An empty text means that nothing is bound, an item is missing, or all items hold the unset
// value. One unset item beside one with a number reads as differing.
QString CForcingDataDock::GetCommonLmaxText() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_itemIds.isEmpty())
        return QString();
    double first = CForcing::kLmaxUnset;
    for (int n = 0; n < m_itemIds.size(); ++n) {
        const CItem *item = simulation->GetItem(m_itemIds.at(n), -1);
        if (!item)
            return QString();
        const double value = item->GetDouble(kDockLmaxKey, CForcing::kLmaxUnset);
        if (n == 0)
            first = value;
        else if (LmaxDiffers(value, first))
            return tr("-Multiple-");
    }
    // Six significant digits are shown, so 0.123456789 appears as 0.123457.
    return first == CForcing::kLmaxUnset ? QString() : QString::number(first, 'g', 6);
}

// ---------------------------------------------------------------- refresh

void CForcingDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

// Fills the shared values first and leaves zones and ranges to SlotRefreshZones. Unlike
// SlotRefreshAll it does not ask for visibility, because binding calls it before show().
void CForcingDataDock::RefreshAll()
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    const bool lock = simulation && simulation->IsAnalysisMode();
    const CForcing *single = SingleItem();
    // One id is bound but it no longer leads to a forcing item. The names go back to "None" and
    // the listed widgets are disabled, while the ids stay as they are.
    if (m_itemIds.size() == 1 && !single) {
        ResetZoneNames();
        SetWidgetsEnabled(false, lock);
        return;
    }
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        SetWidgetsEnabled(true, lock);
        // -1 reads "-Multiple-": only items that differ show it.
        const qint64 priority = GetCommonPriority();
        // GetCommonPriority returns -1 for missing items too. With fewer than two ids nothing can
        // differ, so 0 is shown; with two items of priority 1 and 4 the -1 passes through.
        m_form->m_pPriorityE->setValue(int(priority < 0 && m_itemIds.size() < 2 ? 0 : priority));
        m_form->m_pOverlapMethodCB->setCurrentIndex(int(GetCommonOverlapMethod()));
        m_form->m_pLogiE->setValue(ForcingSpinValue(GetCommonLogi()));
        m_form->m_pLmaxE->setText(GetCommonLmaxText());
        m_form->m_pFace1CB->setCurrentIndex(single ? int(single->GetZoneFace(0)) : -1);
        m_form->m_pFace1CB->setEnabled(single != nullptr);
        m_form->m_pFace2CB->setCurrentIndex(single ? int(single->GetZoneFace(1)) : -1);
        m_form->m_pFace2CB->setEnabled(single != nullptr);
    }
    // Must follow the general enabling above, since it settles the state of the name buttons, face
    // boxes and range rows from the zones that exist.
    SlotRefreshZones();
    repaint();
}

void CForcingDataDock::SlotRefreshZones()
{
    ISimulation *simulation = FindSimulation();
    const CForcing *single = SingleItem();
    // The zone ids are kept so that SlotSelectableDeleted can tell that a deleted item is a zone
    // on show here. They have to be set on every refresh, or a deletion would be matched against
    // old zones.
    for (int side = 0; side < 2; ++side)
        m_sideZoneIds[side] = single ? single->GetZoneId(side) : -1;
    // Gives null both for a side without a zone and for an id whose zone no longer exists; either
    // way the side reads "None" and its face box is disabled.
    const auto zoneOf = [simulation, this](int side) {
        return simulation && m_sideZoneIds[side] != -1 ? simulation->GetItem(m_sideZoneIds[side], -1) : nullptr;
    };
    const CItem *zones[2] = {zoneOf(0), zoneOf(1)};
    m_form->m_pName1TB->setEnabled(single != nullptr);
    m_form->m_pName2TB->setEnabled(single != nullptr);
    m_form->m_pFace1T->setEnabled(zones[0] != nullptr);
    m_form->m_pFace1CB->setEnabled(zones[0] != nullptr);
    m_form->m_pFace2T->setEnabled(zones[1] != nullptr);
    m_form->m_pFace2CB->setEnabled(zones[1] != nullptr);
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        QToolButton *const buttons[2] = {m_form->m_pName1TB, m_form->m_pName2TB};
        for (int side = 0; side < 2; ++side) {
            const QString name = zones[side] ? zones[side]->GetFullName() : tr("None");
            buttons[side]->setText(name);
            buttons[side]->setToolTip(name);
        }
    }
    // Runs after the names' guard has ended; RefreshSide sets its own.
    RefreshSide(0);
    RefreshSide(1);
}

// Shows the side's range clamped into its zone; the record keeps what it
// holds until the user edits it.
void CForcingDataDock::RefreshSide(int side)
{
    ISimulation *simulation = FindSimulation();
    const CForcing *single = SingleItem();
    const qint64 zoneId = single ? single->GetZoneId(side) : -1;
    const CItem *zone = simulation && zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    // Without a zone the extent is one cell, so both rows collapse to 1..1 and are shown disabled.
    const IVector3D extent = zone ? zone->GetDimensions() : IVector3D(1, 1, 1);
    const qint64 face = single ? single->GetZoneFace(side) : kDockDefaultFace;
    IVector3D start = single ? single->GetZoneIJKMin(side) : IVector3D(1, 1, 1);
    IVector3D end = single ? single->GetZoneIJKMax(side) : IVector3D(1, 1, 1);
    const int axes[2] = {ForcingMAxis(face), ForcingNAxis(face)};
    for (const int axis : axes) {
        // The end is limited to the zone first and the start then to the limited end, so the start
        // cannot pass the end. In a zone of 10 cells, a stored 4..15 shows as 4..10 and a stored
        // 12..15 as 10..10. Swapping the two lines would leave the second case at 10..10 only by
        // luck of the extent, and a start above a smaller end uncaught.
        SetForcingAxisValue(end, axis, qMin(ForcingAxisValue(end, axis), ForcingAxisValue(extent, axis)));
        SetForcingAxisValue(start, axis, qMin(ForcingAxisValue(start, axis), ForcingAxisValue(end, axis)));
    }
    const bool enabled = zone != nullptr;
    const SSideWidgets widgets = SideWidgets(side);
    static const char *const names[3] = {"I", "J", "K"};
    // Each setRange and setValue below can make a spin box report a change. Without the guard
    // EditRange would write the clamped or half-updated values to the item.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const struct
    {
        int axis;
        QLabel *label;
        QSpinBox *start;
        CRangeSlider *slider;
        QSpinBox *end;
    } rows[2] = {{axes[0], widgets.mLabel, widgets.mStart, widgets.mSlider, widgets.mEnd},
                 {axes[1], widgets.nLabel, widgets.nStart, widgets.nSlider, widgets.nEnd}};
    for (const auto &row : rows) {
        const int first = ForcingSpinValue(ForcingAxisValue(start, row.axis));
        const int last = ForcingSpinValue(ForcingAxisValue(end, row.axis));
        const int size = ForcingSpinValue(ForcingAxisValue(extent, row.axis));
        row.label->setText(QLatin1String(names[row.axis]));
        row.label->setEnabled(true);
        row.slider->SetRange({1.0, double(size)});
        row.slider->SetHandleValue(0, first);
        row.slider->SetHandleValue(1, last);
        row.slider->setEnabled(enabled);
        // The boxes limit each other: the end may go from the start to the zone size, the start
        // from 1 to the end. The range is set before the value, because the limits left from the
        // item shown earlier could clamp the new value. For 4..8 in 10 cells the end takes 4..10
        // and the start 1..8.
        row.end->setRange(first, size);
        row.end->setValue(last);
        row.end->setEnabled(enabled);
        row.start->setRange(1, last);
        row.start->setValue(first);
        row.start->setEnabled(enabled);
    }
    widgets.start->setEnabled(enabled);
    widgets.end->setEnabled(enabled);
}

void CForcingDataDock::ResetZoneNames()
{
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        for (QToolButton *button : {m_form->m_pName1TB, m_form->m_pName2TB}) {
            button->setText(tr("None"));
            button->setToolTip(tr("None"));
        }
    }
    repaint();
}

// Switches the whole editing area as one, so a widget added to the form's shared or per-side
// fields needs an entry here. SlotRefreshZones and RefreshSide may set zone widgets again
// afterwards.
void CForcingDataDock::SetWidgetsEnabled(bool hasItems, bool lock)
{
    QList<QWidget *> widgets{m_form->m_pPriorityT,  m_form->m_pPriorityE,      m_form->m_pOverlapMethodT,
                             m_form->m_pOverlapMethodCB, m_form->m_pLogiT,     m_form->m_pLogiE,
                             m_form->m_pLmaxT,      m_form->m_pLmaxE,          m_form->m_pZoneToKeepT,
                             m_form->m_pName1T,     m_form->m_pName1TB,        m_form->m_pColor1B,
                             m_form->m_pColor2B,    m_form->m_pFace1T,         m_form->m_pFace1CB,
                             m_form->m_pZoneToSubtractT, m_form->m_pName2T,    m_form->m_pName2TB,
                             m_form->m_pFace2T,     m_form->m_pFace2CB};
    for (int side = 0; side < 2; ++side) {
        const SSideWidgets w = SideWidgets(side);
        widgets << w.start << w.end << w.mLabel << w.mStart << w.mSlider << w.mEnd << w.nLabel << w.nStart
                << w.nSlider << w.nEnd;
    }
    const bool enabled = hasItems && !lock;
    for (QWidget *widget : qAsConst(widgets))
        widget->setEnabled(enabled);
}

// ---------------------------------------------------------------- record values

void CForcingDataDock::EditRecordValue(const QString &key, qint64 value, qint64 defaultValue, bool refreshItems)
{
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    {
        const CSimulationChange change(simulation);
        for (CForcing *forcing : CurrentItems()) {
            if (forcing->GetInt64(key, defaultValue) == value)
                continue;
            if (key == kDockLogiKey)
                forcing->SetLogi(value);
            else if (key == kDockPriorityKey)
                forcing->SetPriority(value);
            else
                forcing->SetOverlapMethod(value);
        }
    }
    // The CSimulationChange has ended with its block by now, so the items are refreshed after the
    // change is complete. Of the callers, only the Logi slot asks for this.
    if (refreshItems)
        simulation->RefreshItems();
}

void CForcingDataDock::on_m_pPriorityE_editingFinished()
{
    const int value = m_form->m_pPriorityE->value();
    // A negative value is the "-Multiple-" display. Leaving the field also ends an edit, and
    // without this test merely passing through would give all the items priority -1.
    if (m_refreshing || value < 0)
        return;
    EditRecordValue(kDockPriorityKey, value, 0, false);
}

void CForcingDataDock::on_m_pOverlapMethodCB_currentIndexChanged(int index)
{
    // A combo box reports -1 when it has no current entry, which is not a method to store.
    if (m_refreshing || index < 0)
        return;
    EditRecordValue(kDockOverlapMethodKey, index, kDockDefaultOverlapMethod, false);
}

void CForcingDataDock::on_m_pLogiE_valueChanged(int value)
{
    if (m_refreshing)
        return;
    EditRecordValue(kDockLogiKey, value, 0, true);
}

// An empty field stores the unset value, a number is stored as typed, and text that does not parse
// writes nothing. The last case also covers "-Multiple-", so leaving that text untouched keeps the
// items' differing values.
void CForcingDataDock::on_m_pLmaxE_editingFinished()
{
    if (m_refreshing)
        return;
    const QString text = m_form->m_pLmaxE->text().trimmed();
    bool ok = true;
    const double value = text.isEmpty() ? CForcing::kLmaxUnset : text.toDouble(&ok);
    ISimulation *simulation = FindSimulation();
    if (!ok || !simulation)
        return;
    {
        const CSimulationChange change(simulation);
        for (CForcing *forcing : CurrentItems()) {
            if (LmaxDiffers(forcing->GetDouble(kDockLmaxKey, CForcing::kLmaxUnset), value))
                forcing->SetLmax(value);
        }
    }
    simulation->RefreshItems();
}

// ---------------------------------------------------------------- faces and ranges

void CForcingDataDock::on_m_pFace1CB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CForcing *forcing = SingleItem();
    // Stops a write when the face is already stored. The index is the face number itself, so the
    // order of the box's entries must match the faces' numbering.
    if (!forcing || index < 0 || forcing->GetZoneFace(0) == index)
        return;
    {
        const CSimulationChange change(FindSimulation());
        forcing->SetZoneFace(0, index);
    }
    RefreshSide(0);
    // FindSimulation is used unchecked because SingleItem above could not have found the item
    // without it.
    FindSimulation()->RefreshItems();
}

void CForcingDataDock::on_m_pFace2CB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CForcing *forcing = SingleItem();
    if (!forcing || index < 0 || forcing->GetZoneFace(1) == index)
        return;
    {
        const CSimulationChange change(FindSimulation());
        forcing->SetZoneFace(1, index);
    }
    RefreshSide(1);
    FindSimulation()->RefreshItems();
}

// The eight slider slots reduce the handle's double to an int, dropping any fraction, and meet the
// spin box slots in EditRange. Its arguments are the side, M or N, and start or end.
void CForcingDataDock::SlotMMin1Changed(double value)
{
    EditRange(0, true, true, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotMMax1Changed(double value)
{
    EditRange(0, true, false, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotNMin1Changed(double value)
{
    EditRange(0, false, true, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotNMax1Changed(double value)
{
    EditRange(0, false, false, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotMMin2Changed(double value)
{
    EditRange(1, true, true, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotMMax2Changed(double value)
{
    EditRange(1, true, false, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotNMin2Changed(double value)
{
    EditRange(1, false, true, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::SlotNMax2Changed(double value)
{
    EditRange(1, false, false, ForcingSpinValue(qint64(value)));
}

void CForcingDataDock::on_m_pMDirectionStart1E_valueChanged(int value)
{
    EditRange(0, true, true, value);
}

void CForcingDataDock::on_m_pMDirectionEnd1E_valueChanged(int value)
{
    EditRange(0, true, false, value);
}

void CForcingDataDock::on_m_pNDirectionStart1E_valueChanged(int value)
{
    EditRange(0, false, true, value);
}

void CForcingDataDock::on_m_pNDirectionEnd1E_valueChanged(int value)
{
    EditRange(0, false, false, value);
}

void CForcingDataDock::on_m_pMDirectionStart2E_valueChanged(int value)
{
    EditRange(1, true, true, value);
}

void CForcingDataDock::on_m_pMDirectionEnd2E_valueChanged(int value)
{
    EditRange(1, true, false, value);
}

void CForcingDataDock::on_m_pNDirectionStart2E_valueChanged(int value)
{
    EditRange(1, false, true, value);
}

void CForcingDataDock::on_m_pNDirectionEnd2E_valueChanged(int value)
{
    EditRange(1, false, false, value);
}

// Takes one new bound from either a spin box or a slider handle, brings the two into line and
// stores it. Only a single item has ranges to edit, so with several bound it does nothing.
void CForcingDataDock::EditRange(int side, bool isM, bool isStart, int value)
{
    if (m_refreshing)
        return;
    CForcing *forcing = SingleItem();
    if (!forcing)
        return;
    // The axis is derived from the stored face, not from the row's label, so the value goes to the
    // right component of the index vectors.
    const qint64 face = forcing->GetZoneFace(side);
    const int axis = isM ? ForcingMAxis(face) : ForcingNAxis(face);
    const SSideWidgets widgets = SideWidgets(side);
    QSpinBox *start = isM ? widgets.mStart : widgets.nStart;
    QSpinBox *end = isM ? widgets.mEnd : widgets.nEnd;
    CRangeSlider *slider = isM ? widgets.mSlider : widgets.nSlider;
    {
        // Setting the box and the handle triggers their own change signals; unguarded, those would
        // come back into this method.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // The spin box's range keeps a start at or below its end: a handle
        // value it clamps is stored clamped.
        QSpinBox *edited = isStart ? start : end;
        edited->setValue(value);
        // Read back after clamping. With a range of 3..7, dragging the start to 9 gives 7 in the
        // box; the handle is then put back to 7, the end's minimum becomes 7, and 7 is stored.
        value = edited->value();
        if (isStart) {
            slider->SetHandleValue(0, value);
            end->setRange(value, end->maximum());
        } else {
            slider->SetHandleValue(1, value);
            start->setRange(start->minimum(), value);
        }
    }
    // Both corners are read from the item and one component of one corner is replaced. The other
    // five keep their stored values, even where the form shows them clamped to the zone.
    IVector3D minimum = forcing->GetZoneIJKMin(side);
    IVector3D maximum = forcing->GetZoneIJKMax(side);
    SetForcingAxisValue(isStart ? minimum : maximum, axis, value);
    ISimulation *simulation = FindSimulation();
    {
        const CSimulationChange change(simulation);
        forcing->SetZoneRange(side, minimum, maximum);
    }
    simulation->RefreshItems();
}

// ---------------------------------------------------------------- zones and swap

void CForcingDataDock::on_actionChoose1_triggered()
{
    if (!m_refreshing)
        ChooseZone(0);
}

void CForcingDataDock::on_actionChoose2_triggered()
{
    if (!m_refreshing)
        ChooseZone(1);
}

// Lets the user pick another zone for one side. The dialog runs its own event loop, so anything
// looked up before it may be out of date afterwards; the method keeps only ids across it and
// checks them again.
void CForcingDataDock::ChooseZone(int side)
{
    if (m_refreshing)
        return;
    ISimulation *simulation = FindSimulation();
    // Also guards the simulation pointer used below, since a single item can be found only if the
    // simulation exists.
    if (!SingleItem())
        return;
    // Copies, because the members themselves can change while the dialog is open and could not
    // then be compared with their old values.
    const qint64 simulationId = m_simulationId;
    const QVector<qint64> itemIds = m_itemIds;
    QVector<qint64> zoneIds;
    QStringList names;
    // Ids and names are appended in step, so a selected row is an index into zoneIds: row 2 means
    // the third zone listed.
    for (const CItem *zone : simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        zoneIds.append(zone->GetItemId());
        names.append(zone->GetFullName());
    }
    CListDialog dialog;
    dialog.SetRows(names, 0, false);
    dialog.SetSelectionMode(1);
    dialog.SetHeaderLabel(tr("Zone Names"));
    dialog.setWindowTitle(side == 0 ? tr("Choose zone to keep") : tr("Choose zone to remove"));
    dialog.setWindowIcon(QIcon(QStringLiteral(":/Icons/force.png")));
    dialog.SetFilterEnabled(true, false);
    const int result = DialogRunner::Run(dialog);
    // The dialog's loop may have taken the item or moved the dock on.
    CForcing *forcing = SingleItem();
    // A changed binding means that the choice was made for other items, so it is dropped without
    // touching the form, which now belongs to the new binding.
    if (!forcing || m_simulationId != simulationId || m_itemIds != itemIds)
        return;
    if (result != QDialog::Accepted) {
        SlotRefreshZones();
        return;
    }
    const QVector<int> rows = dialog.GetSelectedRows();
    if (rows.size() != 1)
        return;
    const int row = rows.first();
    const qint64 zoneId = row >= 0 && row < zoneIds.size() ? zoneIds.at(row) : -1;
    // The chosen zone may have been deleted while the dialog was open, and choosing the present
    // zone again is no change. Both cases only redraw the zones and write nothing.
    if (zoneId == -1 || !FindSimulation()->GetItem(zoneId, -1) || zoneId == forcing->GetZoneId(side)) {
        SlotRefreshZones();
        return;
    }
    {
        const CSimulationChange change(FindSimulation());
        forcing->SetZoneKeepFace(side, zoneId);
    }
    SlotRefreshZones();
    FindSimulation()->RefreshItems();
}

void CForcingDataDock::on_m_pSwapB_clicked()
{
    if (m_refreshing)
        return;
    CForcing *forcing = SingleItem();
    if (!forcing)
        return;
    {
        const CSimulationChange change(FindSimulation());
        forcing->SwapZones();
    }
    // Zones, faces and ranges may all have changed places, so the whole form is read again instead
    // of one side.
    RefreshAll();
}

// ---------------------------------------------------------------- look

void CForcingDataDock::on_m_pColor1B_clicked()
{
    EditColor(0);
}

void CForcingDataDock::on_m_pColor2B_clicked()
{
    EditColor(1);
}

// Needs a single item, a zone on this side and a selectable in the active viewer before the dialog
// opens, since the colour would otherwise have nowhere to go.
void CForcingDataDock::EditColor(int side)
{
    const CForcing *forcing = SingleItem();
    if (!forcing || forcing->GetZoneId(side) == -1 || !ActiveSelectable(*forcing))
        return;
    // Only the id is kept across the dialog. The pointer is fetched anew below and accepted only
    // if it leads to the same item, so a colour is not given to an item bound in the meantime.
    const qint64 itemId = forcing->GetItemId();
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Looked up again: the dialog's loop may have taken the item or the view.
    forcing = SingleItem();
    CKelvoForcingSelectable *selectable = forcing && forcing->GetItemId() == itemId ? ActiveSelectable(*forcing)
                                                                                     : nullptr;
    if (!selectable)
        return;
    ISimulation *simulation = FindSimulation();
    {
        const CSimulationChange change(simulation);
        selectable->SetSideColor(side, dialog.currentColor());
    }
    simulation->RefreshItems();
}

// The modes, as the slots below pass them, are 0 outline, 1 wireframe, 2 shaded and 3 shaded with
// wireframe. Without a selectable in the active viewer the choice has no effect on the item.
void CForcingDataDock::EditDisplayType(int side, int mode)
{
    const CForcing *forcing = SingleItem();
    CKelvoForcingSelectable *selectable = forcing ? ActiveSelectable(*forcing) : nullptr;
    if (!selectable)
        return;
    ISimulation *simulation = FindSimulation();
    {
        const CSimulationChange change(simulation);
        selectable->SetSideDisplayType(side, mode);
    }
    simulation->RefreshItems();
}

void CForcingDataDock::on_actionOutline1_triggered()
{
    EditDisplayType(0, 0);
}

void CForcingDataDock::on_actionWireframe1_triggered()
{
    EditDisplayType(0, 1);
}

void CForcingDataDock::on_actionShaded1_triggered()
{
    EditDisplayType(0, 2);
}

void CForcingDataDock::on_actionShadedWireframe1_triggered()
{
    EditDisplayType(0, 3);
}

void CForcingDataDock::on_actionOutline2_triggered()
{
    EditDisplayType(1, 0);
}

void CForcingDataDock::on_actionWireframe2_triggered()
{
    EditDisplayType(1, 1);
}

void CForcingDataDock::on_actionShaded2_triggered()
{
    EditDisplayType(1, 2);
}

void CForcingDataDock::on_actionShadedWireframe2_triggered()
{
    EditDisplayType(1, 3);
}

// A click on the button repeats the mode last chosen from its menu.
void CForcingDataDock::on_m_pDisplay1B_triggered(QAction *action)
{
    m_form->m_pDisplay1B->setIcon(action->icon());
    m_form->m_pDisplay1B->setDefaultAction(action);
}

void CForcingDataDock::on_m_pDisplay2B_triggered(QAction *action)
{
    m_form->m_pDisplay2B->setIcon(action->icon());
    m_form->m_pDisplay2B->setDefaultAction(action);
}

void CForcingDataDock::on_m_pForceOverlap_clicked() {}

// ---------------------------------------------------------------- binding

void CForcingDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // Passes a single forcing selectable on as a list of one, so that both kinds of double-click
    // share the same checks and binding.
    if (selectable && selectable->GetMask() == CKelvoItem::kForcingType)
        SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

// Checks everything before changing any state: one null or non-forcing entry rejects the whole
// selection and leaves the dock as it was. All ids are filed under the first entry's simulation,
// so the selection has to come from one simulation.
void CForcingDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kForcingKelvoModuleId)
        return;
    QVector<qint64> ids;
    for (const ISelectable *selectable : selectables) {
        if (!selectable || selectable->GetMask() != CKelvoItem::kForcingType)
            return;
        ids.append(selectable->GetItemId());
    }
    emit SignalCloseExcept(this);
    Record(simulationId, ids);
    // Double-clicking the items already bound skips the refill and only shows the dock. The order
    // of the ids counts: 5, 8 and 8, 5 are different bindings.
    if (simulationId != m_simulationId || ids != m_itemIds) {
        m_simulationId = simulationId;
        m_itemIds = ids;
        RefreshAll();
    }
    show();
}

void CForcingDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kForcingKelvoModuleId)
        return;
    const qint64 itemId = selectable->GetItemId();
    // Tested before the forcing check below, because a zone would be turned away there and its
    // name would stay on the form.
    if (simulationId == m_simulationId && (itemId == m_sideZoneIds[0] || itemId == m_sideZoneIds[1]))
        SlotRefreshZones();
    const int index = m_recordedSimulations.indexOf(simulationId);
    if (selectable->GetMask() != CKelvoItem::kForcingType || index < 0 ||
        !m_recordedItems.at(index).contains(itemId))
        return;
    m_recordedItems[index].removeAll(itemId);
    // A copy, not a reference, because ForgetRecorded may remove the list entry it comes from. If
    // 8 is deleted from 5, 8 the copy holds 5, and the form then switches to single-item editing.
    const QVector<qint64> remaining = m_recordedItems.at(index);
    if (remaining.isEmpty())
        ForgetRecorded(simulationId);
    if (simulationId == m_simulationId) {
        // Only the active simulation's binding follows its record; a deletion in another
        // simulation changes the record alone. When no ids are left, the simulation is unbound
        // too.
        m_itemIds = remaining;
        if (remaining.isEmpty())
            m_simulationId = -1;
    }
    RefreshAll();
}

// Keeps at most one entry per simulation, replacing an existing one. New entries go to the end of
// both lists, because the index found in the first is used in the second.
void CForcingDataDock::Record(qint64 simulationId, const QVector<qint64> &itemIds)
{
    const int index = m_recordedSimulations.indexOf(simulationId);
    if (index >= 0) {
        m_recordedItems[index] = itemIds;
        return;
    }
    m_recordedSimulations.append(simulationId);
    m_recordedItems.append(itemIds);
}

// Removes the same index from both lists, so the entries behind it still match. An unknown id,
// such as the -1 of an unbound dock, does nothing.
void CForcingDataDock::ForgetRecorded(qint64 simulationId)
{
    const int index = m_recordedSimulations.indexOf(simulationId);
    if (index < 0)
        return;
    m_recordedSimulations.remove(index);
    m_recordedItems.remove(index);
}

void CForcingDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = m_recordedSimulations.indexOf(simulationId);
    // Restores the items last recorded for this simulation, or unbinds the dock. With items 7
    // recorded for simulation 3 and none for 4, switching to 4 empties the binding, and going back
    // to 3 brings 7 back.
    m_simulationId = index < 0 ? -1 : simulationId;
    m_itemIds = index < 0 ? QVector<qint64>() : m_recordedItems.at(index);
    RefreshAll();
    CSimulationManager *simulations = CSimulationManager::Instance();
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           simulations->GetSimulationModuleId(simulationId) == kForcingKelvoModuleId);
    // For a simulation without a record m_simulationId is already -1 here, so closing forgets
    // nothing and the records of other simulations remain for a later switch.
    if (!IsSimulationAvailable())
        CloseDock();
}

void CForcingDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CForcingDataDock::CloseDock()
{
    // Must come before m_simulationId is reset, since that names the record to drop. Closing thus
    // lasts: activating this simulation again finds no items to restore.
    ForgetRecorded(m_simulationId);
    m_simulationId = -1;
    m_itemIds.clear();
    m_sideZoneIds[0] = m_sideZoneIds[1] = -1;
    hide();
}
