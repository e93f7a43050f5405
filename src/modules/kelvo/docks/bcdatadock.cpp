/*
 * Shows the boundary conditions (BCs) picked in a viewer and writes edits back to their zones. A
 * double click or a change of simulation sets m_simulationId and m_selection, and RefreshAll fills
 * the form from them; m_kept holds the selections by simulation. The GetCommon readers use Fold to
 * reduce several BCs to one shown value, and edits go through WriteSelected, which also reaches
 * linked zones. Filling widgets fires their signals, so m_refreshing is raised meanwhile and the
 * writers that test it return at once. Zones and simulations are looked up by id on each use,
 * since they can vanish between events.
 */
#include "modules/kelvo/docks/bcdatadock.h"
#include "ui_bcdatadock.h"

#include "core/colormaps/colormap.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/drawable.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/shownnumber.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QSet>

#include <cmath>

namespace
{
constexpr qint64 kBCKelvoModuleId = 0;
// The mask by which SlotSelectableDeleted tells a deleted zone from a deleted BC.
constexpr qint64 kBCZoneMask = 128;
constexpr int kBCWallType = 0;
constexpr int kBCSymmetryType = 2;
constexpr int kBCEmeshType = 6;
// The surface-priority item shown while the parameter is not set.
constexpr int kBCDefaultSurfacePriority = 4;

QString BCParameterKey(qint64 bcId, const QString &name)
{
    // BC 3 and "Vx" give "BC.3.Parameter.Vx". Readers and writers both build the key here, so they
    // cannot drift apart.
    return QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name);
}

QString BCComponentKey(qint64 bcId, qint64 componentId)
{
    // BC 3 and component 7 give "BCComp.3.7.Data".
    return QStringLiteral("BCComp.%1.%2.Data").arg(bcId).arg(componentId);
}

// Axis 0 is x and 1 is y; any other value falls to z, so callers reduce the axis modulo 3 first.
qint64 BCAxisValue(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetBCAxisValue(IVector3D &v, int axis, qint64 value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// A stored choice 0 to last as an index; -1 for any other value, unset and
// differing ones among them.
int BCChoice(double value, int last)
{
    // The comparison is exact: with last 4, a stored 2.0 gives 2, while 2.5 and 5.0 give -1. As a
    // combo index, -1 shows no entry.
    for (int choice = 0; choice <= last; ++choice) {
        if (value == double(choice))
            return choice;
    }
    return -1;
}

// The name a component id stands for; its number when the species list
// has no such position.
QString BCComponentName(qint64 componentId)
{
    // The upper bound matters as much as the lower one: ids come from the solver and may lie
    // beyond the list.
    const QStringList &names = GetZultComponents();
    return componentId >= 0 && componentId < names.size() ? names.at(int(componentId))
                                                          : QString::number(componentId);
}
} // namespace

CBCDataDock::CBCDataDock(QWidget *parent)
    : CSelectableDataDock(CZone::kBCType, Binding_ById, parent), m_form(std::make_unique<Ui::CBCDataDock>())
{
    // Everything below works on the form's widgets, so they have to be created first.
    m_form->setupUi(this);
    // Designer cannot store a tool box's spacing.
    m_form->m_pToolBox->layout()->setSpacing(2);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Init();
    m_form->m_pToolBox->setCurrentIndex(0);
}

// Defined here, where the generated form class is complete, as unique_ptr needs the full type to
// delete it.
CBCDataDock::~CBCDataDock() = default;

// Gives keys such as "BC.3.IsForce" for fields stored directly under the BC, in contrast to those
// under its "Parameter" branch.
QString CBCDataDock::BCKey(qint64 bcId, const QString &field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(field);
}

// Sets the starting state, fills the fixed lists and connects the sliders. A second call would
// connect the sliders again and create another title label.
void CBCDataDock::Init()
{
    m_kept.Clear();
    m_viewerId = -1;
    m_simulationId = -1;
    m_logiZoneId = -1;
    m_selection.clear();
    // Adding the first entry to an empty combo selects it and emits a change, which must not be
    // taken for a user's edit.
    m_refreshing = true;

    m_form->m_pTypeCB->clear();
    // RefreshAll uses the BC type itself as the index, so the names have to come in the order of
    // the type values.
    m_form->m_pTypeCB->addItems(GetBCTypeNames());
    m_form->m_pFaceCB->clear();
    m_form->m_pFaceCB->addItems(GetBlockFaceNames());
    m_form->m_pWallFunctionCB->clear();
    const QStringList wallFunctions = GetWallFunctionNames();
    // These entries follow a display order, so the combo's index is not the stored value;
    // GetCommonWallFunctionIndex translates back through the same order.
    for (const int value : GetWallFunctionOrder())
        m_form->m_pWallFunctionCB->addItem(wallFunctions.value(value));
    m_form->m_pSurfacePriorityCB->clear();
    m_form->m_pSurfacePriorityCB->addItems(GetSurfacePriorityNames());

    for (CRangeSlider *slider : {m_form->m_pMDirectionSlider, m_form->m_pNDirectionSlider}) {
        slider->SetIntegerValues(true);
        slider->SetInverted(false);
        slider->SetFixedRange(true);
    }
    ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CBCDataDock::SlotMMinChanged);
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CBCDataDock::SlotMMaxChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CBCDataDock::SlotNMinChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CBCDataDock::SlotNMaxChanged);

    ClearForm();
    m_refreshing = false;

    // Over the title bar, outside every layout; zone names come from files,
    // so the text is escaped and rich only for the link.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_titleLabel->setTextFormat(Qt::RichText);
    m_titleLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard |
                                          Qt::TextSelectableByMouse);
    // With this off, a click on the link emits linkActivated, which runs ShowSelectedItems;
    // otherwise Qt would try to open "show" as an address.
    m_titleLabel->setOpenExternalLinks(false);
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    m_titleLabel->setMinimumSize(200, 20);
    connect(m_titleLabel, &QLabel::linkActivated, this, &CBCDataDock::ShowSelectedItems);
}

// ---------------------------------------------------------------- lookups

CKelvoSimulation *CBCDataDock::Simulation() const
{
    // -1 stands for no simulation. The cast also gives null for a simulation of another kind, so
    // callers test the result before use.
    if (m_simulationId == -1)
        return nullptr;
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
}

// Accepts a null simulation, so it can be chained with Simulation(); an item that is not a zone
// also gives null.
CZone *CBCDataDock::Zone(const CKelvoSimulation *simulation, qint64 zoneId) const
{
    return simulation ? dynamic_cast<CZone *>(simulation->GetItem(zoneId, -1)) : nullptr;
}

// Null as well when the zone is there but has lost the BC, so a caller that gets a zone can read
// the first reference's BC from it without another check.
CZone *CBCDataDock::FirstZone() const
{
    if (m_selection.isEmpty())
        return nullptr;
    CZone *zone = Zone(Simulation(), m_selection.first().zoneId);
    return zone && zone->FindBCIndex(m_selection.first().bcId) >= 0 ? zone : nullptr;
}

// In analysis mode the values stay visible, but the fields that edit them are disabled.
bool CBCDataDock::IsLocked() const
{
    const CKelvoSimulation *simulation = Simulation();
    return simulation && simulation->IsAnalysisMode();
}

// ---------------------------------------------------------------- selections

void CBCDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!selectable)
        return;
    // One double-clicked item stands for everything selected in the same viewer and simulation, so
    // several BCs can be edited together.
    SlotSelectableDoubleClicked(QVector<ISelectable *>::fromList(CSelectableManager::Instance()->GetSelectedSelectables(
        selectable->GetViewerId(), selectable->GetSimulationId(), -1)));
}

void CBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    // The first item decides the simulation, and the others are held to it below.
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kBCKelvoModuleId)
        return;
    // The new selection is built completely before any member changes; one item that does not fit
    // leaves the dock as it was.
    QVector<SBCReference> selection;
    for (const ISelectable *selectable : qAsConst(selectables)) {
        const auto *bc = dynamic_cast<const CKelvoBCSelectable *>(selectable);
        // References are looked up in the first one's simulation: one of
        // another simulation would name the wrong zone.
        if (!bc || bc->GetMask() != CZone::kBCType || bc->GetSimulationId() != simulationId)
            return;
        selection.append(SBCReference{bc->GetItemId(), bc->GetBCId()});
    }
    // Sent after the checks, so a double click on something else does not close the other docks on
    // this one's behalf.
    emit SignalCloseExcept(this);
    // Kept by simulation, so SetActiveSimulation can bring the selection back when the user
    // returns to this one.
    m_kept.Keep(simulationId, selection);
    // For the selection already shown, the component table alone is rebuilt and the other fields
    // keep their contents.
    if (simulationId == m_simulationId && selection == m_selection) {
        show();
        RefreshComponentsTable();
        return;
    }
    m_viewerId = selectables.first()->GetViewerId();
    m_simulationId = simulationId;
    m_selection = selection;
    RefreshAll();
    show();
}

void CBCDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kBCKelvoModuleId)
        return;
    if (selectable->GetMask() == kBCZoneMask) {
        // The deleted zone is the one named on the button. The name and the remembered id are
        // reset, while the stored parameter is not touched.
        if (simulationId == m_simulationId && selectable->GetItemId() == m_logiZoneId && m_logiZoneId != -1) {
            m_logiZoneId = -1;
            ShowLogiZoneName(tr("None"));
        }
        return;
    }
    const auto *bc = dynamic_cast<const CKelvoBCSelectable *>(selectable);
    if (!bc || bc->GetMask() != CZone::kBCType)
        return;
    QVector<SBCReference> remaining;
    // Forget comes first in the condition so that the kept selection of a simulation in the
    // background shrinks too; the form is refreshed just for the one on display.
    if (!m_kept.Forget(simulationId, SBCReference{bc->GetItemId(), bc->GetBCId()}, &remaining) ||
        simulationId != m_simulationId)
        return;
    m_selection = remaining;
    // Without a simulation id RefreshAll takes its empty branch and clears the form.
    if (remaining.isEmpty())
        m_simulationId = -1;
    RefreshAll();
}

void CBCDataDock::CloseDock()
{
    // Closing drops the kept selections too, so coming back to a simulation does not revive the
    // old one.
    m_kept.Clear();
    m_simulationId = -1;
    hide();
}

void CBCDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CBCDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    m_simulationId = m_kept.Contains(simulationId) ? simulationId : -1;
    m_selection = m_kept.Get(simulationId);
    RefreshAll();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    SetSimulationAvailable(simulation && simulation->GetModuleId() == kBCKelvoModuleId);
    // For a simulation of another module the dock closes, and with that the kept selections are
    // gone as well.
    if (!IsSimulationAvailable())
        CloseDock();
}

void CBCDataDock::SlotRefreshAll()
{
    // sender() is set when a signal made the call. A hidden dock skips those refreshes, while a
    // direct call refreshes it even when hidden.
    if (sender() && !isVisible())
        return;
    RefreshAll();
}

// ---------------------------------------------------------------- readers

template <typename T>
T CBCDataDock::Fold(const std::function<T(const CZone &, qint64)> &read, T differs, T missing,
                    const T *skipped) const
{
    // RefreshAll lends its zone list to the many folds of one pass; outside a refresh the zones
    // are looked up anew.
    const QVector<const CZone *> zones = m_refreshZones.isEmpty() ? SelectedZones() : m_refreshZones;
    if (zones.isEmpty())
        return missing;
    // The flag is needed because the first value may itself equal missing. Values 30 and 30 give
    // 30, and 30 and 31 give differs.
    bool first = true;
    T common = missing;
    for (int n = 0; n < zones.size(); ++n) {
        // Position n means the same BC in both lists, because SelectedZones returns either one
        // zone for each reference in order or nothing.
        const T value = read(*zones.at(n), m_selection.at(n).bcId);
        if (first || (skipped && common == *skipped)) {
            common = value;
            first = false;
        } else if (!(value == common)) {
            return differs;
        }
    }
    return common;
}

// All or nothing: one zone or BC that no longer exists empties the whole list, and Fold then
// answers with its missing value in place of a value from part of the selection.
QVector<const CZone *> CBCDataDock::SelectedZones() const
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return {};
    QVector<const CZone *> zones;
    zones.reserve(m_selection.size());
    for (const SBCReference &reference : m_selection) {
        const CZone *zone = Zone(simulation, reference.zoneId);
        if (!zone || zone->FindBCIndex(reference.bcId) < 0)
            return {};
        zones.append(zone);
    }
    return zones;
}

// An unset parameter counts as a value of its own, so a BC with 5 next to one without gives
// kDiffers.
double CBCDataDock::GetCommonParameter(const QString &name) const
{
    return Fold<double>([&name](const CZone &zone,
                                qint64 bcId) { return zone.GetDouble(BCParameterKey(bcId, name), kNotSet); },
                        kDiffers, kNotSet);
}

// Differing types and an empty selection give the same answer, as the form treats both alike: no
// type is shown.
int CBCDataDock::GetCommonBCType() const
{
    return Fold<int>([](const CZone &zone, qint64 bcId) { return int(zone.GetBCType(bcId)); }, kNoCommonType,
                     kNoCommonType);
}

int CBCDataDock::GetCommonSubType() const
{
    const int unset = -1;
    return Fold<int>([](const CZone &zone, qint64 bcId) { return int(zone.GetBCSubType(bcId)); }, -1, -1, &unset);
}

int CBCDataDock::GetCommonFaceDirection() const
{
    // Two opposite faces share a direction: indices 0 and 1 give 0, 2 and 3 give 1, 4 and 5 give
    // 2.
    return Fold<int>([](const CZone &zone, qint64 bcId) { return int(zone.GetBCFaceIndex(bcId) / 2); }, -1, -1);
}

// The result doubles as a combo index: 1 or 0 for a common value, true being the default, and -1
// for no entry when the BCs differ.
int CBCDataDock::GetCommonIsForce() const
{
    return Fold<int>(
        [](const CZone &zone, qint64 bcId) { return zone.GetBool(BCKey(bcId, QStringLiteral("IsForce")), true) ? 1 : 0; },
        -1, -1);
}

int CBCDataDock::GetCommonIsEntity() const
{
    return Fold<int>(
        [](const CZone &zone, qint64 bcId) {
            return zone.GetBool(BCKey(bcId, QStringLiteral("IsEntity")), true) ? 1 : 0;
        },
        -1, -1);
}

int CBCDataDock::GetCommonIsDistance() const
{
    // An unset field reads as 2, so it takes part in the comparison like a stored 2.
    return Fold<int>(
        [](const CZone &zone, qint64 bcId) { return int(zone.GetInt64(BCKey(bcId, QStringLiteral("IsDistance")), 2)); },
        -1, -1);
}

// Answers with a position in the combo, not with the stored value; a value missing from the order
// gives -1 and so an empty combo.
int CBCDataDock::GetCommonWallFunctionIndex() const
{
    const QVector<int> order = GetWallFunctionOrder();
    return Fold<int>([&order](const CZone &zone, qint64 bcId) { return order.indexOf(zone.GetBCWallFunction(bcId)); },
                     -1, -1);
}

// A mixed selection gives 2. RefreshAll tests against 0, so a mixture shows the box ticked and the
// table enabled.
int CBCDataDock::GetCommonUseComponents() const
{
    return Fold<int>(
        [](const CZone &zone, qint64 bcId) {
            return zone.GetBool(BCKey(bcId, QStringLiteral("UseComponents")), false) ? 1 : 0;
        },
        2, -1);
}

double CBCDataDock::GetCommonComponentFraction(qint64 componentId) const
{
    const double unset = kNotSet;
    const double common = Fold<double>(
        [componentId](const CZone &zone, qint64 bcId) {
            return zone.GetDouble(BCComponentKey(bcId, componentId), kNotSet);
        },
        kDiffers, 0.0, &unset);
    // Differing fractions leave here as kDiffers, which the table shows as text, and an empty
    // selection as 0.
    if (common != kNotSet)
        return common;
    // These starting values are for display and are not stored by reading them: an unset O2 shows
    // 22, any other species 0.00001.
    return BCComponentName(componentId) == QLatin1String("O2") ? 22.0 : 0.00001;
}

// ---------------------------------------------------------------- writers

void CBCDataDock::WriteSelected(const std::function<void(CZone &, qint64)> &write)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    // One change object spans the whole batch, so it must live until the last zone is written.
    const CSimulationChange change(simulation);
    // A zone linked to two selected zones is written once per BC, and each
    // zone's link group is looked up once.
    QSet<QPair<qint64, qint64>> written;
    QHash<qint64, QList<CItem *>> linked;
    // The loop runs over a copy, so a write that leads to a new m_selection cannot pull the list
    // away beneath it.
    const QVector<SBCReference> selection = m_selection;
    for (const SBCReference &reference : selection) {
        auto group = linked.find(reference.zoneId);
        // The selected zone has no write of its own: it is reached as a member of the group looked
        // up here.
        if (group == linked.end())
            group = linked.insert(reference.zoneId, simulation->FindItemsWithSameShape(reference.zoneId, true));
        for (CItem *item : qAsConst(*group)) {
            auto *zone = dynamic_cast<CZone *>(item);
            // A linked zone without the BC would gain a stray, typeless one.
            if (!zone || zone->FindBCIndex(reference.bcId) < 0)
                continue;
            // If zones 4 and 7 are linked and BC 2 is selected on both, each group contains both
            // zones; the pairs (4, 2) and (7, 2) let each be written once.
            const QPair<qint64, qint64> key(zone->GetItemId(), reference.bcId);
            if (written.contains(key))
                continue;
            written.insert(key);
            write(*zone, reference.bcId);
        }
    }
}

void CBCDataDock::SetBCParameter(const QString &name, const QString &text)
{
    if (m_refreshing)
        return;
    // Blank text clears the parameter by writing kNotSet. Text that cannot be read as a number
    // returns before any write and leaves the stored value alone.
    double value = kNotSet;
    if (!text.trimmed().isEmpty() && !CShownNumber::Parse(text, value))
        return;
    // Leaving a field without a change must not produce a write. With differing values the common
    // one is kDiffers, so a number typed then goes to all selected BCs.
    if (!Simulation() || GetCommonParameter(name) == value)
        return;
    WriteSelected([&name, value](CZone &zone, qint64 bcId) {
        zone.SetDouble(BCParameterKey(bcId, name), value, kNotSet);
    });
}

// Changes one bound of the first BC's range and writes the whole range to the selected BCs and
// their linked zones.
void CBCDataDock::SetBCRangeValue(bool inM, bool atStart, int value)
{
    if (m_refreshing || m_selection.isEmpty())
        return;
    const CZone *first = FirstZone();
    if (!Simulation() || !first)
        return;
    const qint64 bcId = m_selection.first().bcId;
    const qint64 face = first->GetBCFaceIndex(bcId);
    IVector3D start = first->GetBCStart(bcId);
    IVector3D end = first->GetBCEnd(bcId);
    // Half the face index is the axis across the face; M and N are the next two in cyclic order.
    // Face 3 gives 1, so M is axis 2 and N is axis 0.
    const int axis = int((face / 2 + (inM ? 1 : 2)) % 3);
    // A reference to one of the two local copies: changing it changes what the lambda below
    // stores.
    IVector3D &bound = atStart ? start : end;
    if (BCAxisValue(bound, axis) == value)
        return;
    SetBCAxisValue(bound, axis, value);
    WriteSelected([&start, &end](CZone &zone, qint64 id) { zone.SetBCRange(id, start, end); });
    QSpinBox *edited = inM ? (atStart ? m_form->m_pMDirectionStartE : m_form->m_pMDirectionEndE)
                           : (atStart ? m_form->m_pNDirectionStartE : m_form->m_pNDirectionEndE);
    // The box being edited is passed along so that it is not refilled under the user's cursor,
    // while its partner gets its new limit and the slider follows.
    UpdateRangeWidgets(edited);
    // Looked up afresh, as the pointer tested earlier is not relied on across the writes.
    if (CKelvoSimulation *simulation = Simulation())
        simulation->RefreshItems();
}

// Has no test of m_refreshing and no comparison with the stored value: each call writes, so the
// caller has to keep out the table's signals during a refresh.
void CBCDataDock::SetComponentFraction(qint64 componentId, double value)
{
    if (!Simulation())
        return;
    WriteSelected([componentId, value](CZone &zone, qint64 bcId) {
        zone.SetDouble(BCComponentKey(bcId, componentId), value, kNotSet);
    });
}

// ---------------------------------------------------------------- refresh

QString CBCDataDock::ParameterText(double value, const QString &differs)
{
    if (value == kNotSet)
        return QString();
    if (value == kDiffers)
        return differs;
    // Six significant digits: 101325.4 shows as 101325 and 0.00001 as 1e-05. The text is therefore
    // not an exact copy of the stored number.
    return QString::number(value, 'g', 6);
}

// Fills the whole form from the selection, or empties it when there is nothing to show. The order
// matters: general enabling comes first, then the rules for single BCs, and lists are filled
// before an index is set in them.
void CBCDataDock::RefreshAll()
{
    CKelvoSimulation *simulation = Simulation();
    const bool locked = IsLocked();
    // Shared by both early exits, so a missing selection and a single BC that has vanished look
    // the same.
    const auto showNothing = [this, locked]() {
        ClearForm();
        SetFormEnabled(false, locked);
        setWindowTitle(QString());
        m_titleLabel->setText(tr("Boundary: Not Selected"));
    };
    if (m_selection.isEmpty() || !simulation) {
        showNothing();
        return;
    }
    const bool advanced = IsAdvanceButtonOn(*simulation, AdvanceButton_BoundaryCondition);
    m_form->m_pAdvanceBCCB->setChecked(advanced);
    ApplyAdvancedRule(advanced, GetCommonBCType());
    const bool single = m_selection.size() == 1;
    CZone *firstZone = FirstZone();
    // With several BCs a null first zone is not an exit; the folds then return their missing
    // values, and firstZone is read just where single holds.
    if (single && !firstZone) {
        showNothing();
        return;
    }
    // Switches the fields on as a group, so it has to come before the lines that narrow single
    // ones, such as face and priority.
    SetFormEnabled(true, locked);
    m_refreshing = true;
    // Looked up once for the pass, since otherwise each of the many readers below would search for
    // all the zones again.
    m_refreshZones = SelectedZones();
    const qint64 firstBC = m_selection.first().bcId;

    if (single) {
        const IVector3D dims = firstZone->GetDimensions();
        m_form->m_pDimensionE->setText(QStringLiteral("%1 x %2 x %3").arg(dims.x).arg(dims.y).arg(dims.z));
    } else {
        m_form->m_pDimensionE->setText(QString());
    }
    m_form->m_pDimensionE->setEnabled(single);

    m_form->m_pFaceT->setEnabled(single && !locked);
    m_form->m_pFaceCB->setEnabled(single && !locked);
    // With several BCs the face of none of them is shown.
    m_form->m_pFaceCB->setCurrentIndex(single ? int(firstZone->GetBCFaceIndex(firstBC)) : -1);

    const int type = GetCommonBCType();
    m_form->m_pTypeCB->setCurrentIndex(type == kNoCommonType ? -1 : type);
    // Refilling selects entry 0, so the stored sub-type has to be set after it. With false nothing
    // is written, as this is display only.
    FillSubTypeCombo(false);
    m_form->m_pSubTypeCB->setCurrentIndex(GetCommonSubType());

    m_form->m_pPriorityT->setEnabled(single && !locked);
    m_form->m_pPriorityE->setEnabled(single && !locked);
    if (single)
        m_form->m_pPriorityE->setValue(int(firstZone->GetBCPriority(firstBC)));

    ShowWallRows(type == kBCWallType);
    m_form->m_pIsForceCB->setCurrentIndex(GetCommonIsForce());
    m_form->m_pIsEntityCB->setCurrentIndex(GetCommonIsEntity());
    m_form->m_pIsDistanceCB->setCurrentIndex(GetCommonIsDistance());
    m_form->m_pWallFunctionCB->setCurrentIndex(GetCommonWallFunctionIndex());

    ShowLogiZone();
    m_form->m_pSurfaceAngleTolE->setText(ParameterText(GetCommonParameter(QStringLiteral("SurfaceAngleTolerance"))));
    m_form->m_pSurfaceDistanceTolE->setText(
        ParameterText(GetCommonParameter(QStringLiteral("SurfaceDistanceTolerance"))));
    // An unset priority shows entry 4, whereas differing ones show none; the two cases must be
    // told apart before BCChoice, which gives -1 for both.
    const double priority = GetCommonParameter(QStringLiteral("SurfacePriority"));
    m_form->m_pSurfacePriorityCB->setCurrentIndex(priority == kNotSet ? kBCDefaultSurfacePriority
                                                                      : BCChoice(priority, kBCDefaultSurfacePriority));

    UpdateRangeWidgets(nullptr);
    m_form->m_pFlowConditionPage->setEnabled(type != kBCSymmetryType);

    // Pairs each edit with the parameter it shows. A field added here also belongs in ClearForm's
    // list, or its text outlives the selection.
    const struct
    {
        QLineEdit *edit;
        const char *name;
    } values[] = {{m_form->m_pUE, "Vx"},
                  {m_form->m_pVE, "Vy"},
                  {m_form->m_pWE, "Vz"},
                  {m_form->m_pPE, "Pressure"},
                  {m_form->m_pTurbIntensityE, "TurbIntensity"},
                  {m_form->m_pRQE, "RhoQ"},
                  {m_form->m_pTE, "Temperature"},
                  {m_form->m_pFE, "Flux"},
                  {m_form->m_pEE, "Emissivity"},
                  {m_form->m_pVTE, "VibTemperature"},
                  {m_form->m_pVFE, "VibFlux"},
                  {m_form->m_pGasFractionE, "GasFraction"},
                  {m_form->m_pVaporFractionE, "VaporFraction"}};
    for (const auto &value : values)
        value.edit->setText(ParameterText(GetCommonParameter(QLatin1String(value.name))));
    m_form->m_pMuTE->setText(ParameterText(GetCommonParameter(QStringLiteral("MuT")), QStringLiteral("-Multiple")));

    // The stored number picks the row: 0 temperature, 1 flux, and the last one emissivity. An
    // unset or mixed value picks none.
    ShowThermalChoice(BCChoice(GetCommonParameter(QStringLiteral("UseFlux")), Thermal_Emissivity));
    ShowVibrationalChoice(BCChoice(GetCommonParameter(QStringLiteral("UseVibFlux")), 1));

    const bool components = GetCommonUseComponents() != 0;
    m_form->m_pUseComponentsCB->setChecked(components);
    m_form->m_pComponentsTable->setEnabled(components);
    m_form->m_pResetComponentsB->setEnabled(components);
    RefreshComponentsTable();

    // Transparency and colour map belong to the drawn objects of one viewer, so without a viewer
    // there is nothing to read them from.
    if (m_viewerId != -1)
        ShowLook();
    // The list holds bare pointers to zones that may be deleted later, so it must not outlast the
    // pass; empty, it also sends Fold back to fresh lookups.
    m_refreshZones.clear();
    m_refreshing = false;
    UpdateTitle();
    update();
}

// A choice of -1 matches no row, so all three buttons are cleared and all three fields disabled.
void CBCDataDock::ShowThermalChoice(int choice)
{
    const struct
    {
        QRadioButton *radio;
        QWidget *label;
        QWidget *edit;
    } rows[] = {{m_form->m_pTRB, m_form->m_pTT, m_form->m_pTE},
                {m_form->m_pFRB, m_form->m_pFT, m_form->m_pFE},
                {m_form->m_pERB, m_form->m_pET, m_form->m_pEE}};
    for (int n = 0; n < 3; ++n) {
        // The emissivity button is auto-exclusive, so it is unchecked with
        // exclusiveness off for the moment.
        const bool on = choice == n;
        const bool exclusive = rows[n].radio->autoExclusive();
        rows[n].radio->setAutoExclusive(false);
        rows[n].radio->setChecked(on);
        rows[n].radio->setAutoExclusive(exclusive);
        rows[n].label->setEnabled(on);
        rows[n].edit->setEnabled(on);
    }
}

void CBCDataDock::ShowVibrationalChoice(int choice)
{
    m_form->m_pVTRB->setChecked(choice == 0);
    m_form->m_pVFRB->setChecked(choice == 1);
    // Each row is disabled by the other's choice: 0 leaves the temperature row open, 1 the flux
    // row, and -1 both.
    m_form->m_pVTT->setEnabled(choice != 1);
    m_form->m_pVTE->setEnabled(choice != 1);
    m_form->m_pVFT->setEnabled(choice != 0);
    m_form->m_pVFE->setEnabled(choice != 0);
}

void CBCDataDock::ShowWallRows(bool shown)
{
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pIsForceT), static_cast<QWidget *>(m_form->m_pIsForceCB),
                            static_cast<QWidget *>(m_form->m_pIsEntityT), static_cast<QWidget *>(m_form->m_pIsEntityCB),
                            static_cast<QWidget *>(m_form->m_pIsDistanceT),
                            static_cast<QWidget *>(m_form->m_pIsDistanceCB),
                            static_cast<QWidget *>(m_form->m_pWallFunctionT),
                            static_cast<QWidget *>(m_form->m_pWallFunctionCB)})
        widget->setVisible(shown);
}

void CBCDataDock::ShowLogiZoneName(const QString &text)
{
    // A button reads "&" as a shortcut mark.
    QString shown = text;
    m_form->m_pLogiZoneB->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

void CBCDataDock::ShowLogiZone()
{
    // Reset first, so each early return below leaves no zone remembered.
    m_logiZoneId = -1;
    const double value = GetCommonParameter(QStringLiteral("LogiInterpZone"));
    if (value == kNotSet) {
        ShowLogiZoneName(tr("None"));
        return;
    }
    if (value == kDiffers) {
        ShowLogiZoneName(QStringLiteral("-Multiple-"));
        return;
    }
    // Ids are whole numbers well inside 64 bits; anything else names no item.
    const bool inRange = std::isfinite(value) && std::fabs(value) < 9.0e18;
    // The range is tested before the conversion because turning a double too large for 64 bits
    // into an integer is undefined.
    const qint64 zoneId = inRange ? qint64(value) : -1;
    const CKelvoSimulation *simulation = Simulation();
    const CItem *item = simulation && inRange ? simulation->GetItem(zoneId, -1) : nullptr;
    if (!item) {
        ShowLogiZoneName(tr("None"));
        return;
    }
    ShowLogiZoneName(item->GetFullName());
    // Remembered so that SlotSelectableDeleted can reset the button when this zone goes away.
    m_logiZoneId = zoneId;
}

// Shows the overset fields for walls in advanced mode, depending on what the solver automates.
// With AutoForce alone the two tolerances and the priority appear and the zone button stays
// hidden; with AutoLogi alone it is the button and the priority.
void CBCDataDock::ApplyAdvancedRule(bool on, int type)
{
    const CKelvoSimulation *simulation = Simulation();
    const bool force = simulation && simulation->GetSolver().GetBool(QStringLiteral("Chimera.AutoForce"), false);
    const bool logi = simulation && simulation->GetSolver().GetBool(QStringLiteral("Chimera.AutoLogi"), false);
    const bool wall = on && type == kBCWallType;
    m_form->m_pLogiZoneT->setVisible(wall && logi);
    m_form->m_pLogiZoneB->setVisible(wall && logi);
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pSurfaceAngleTolT),
                            static_cast<QWidget *>(m_form->m_pSurfaceAngleTolE),
                            static_cast<QWidget *>(m_form->m_pSurfaceDistanceTolT),
                            static_cast<QWidget *>(m_form->m_pSurfaceDistanceTolE)})
        widget->setVisible(wall && force);
    m_form->m_pSurfacePriorityT->setVisible(wall && (force || logi));
    m_form->m_pSurfacePriorityCB->setVisible(wall && (force || logi));
}

// Empties the fields and does not touch the type, face and wall combos. The refresh flag is still
// raised on return; Init lowers it after its call.
void CBCDataDock::ClearForm()
{
    m_refreshing = true;
    m_form->m_pDimensionE->setText(QString());
    m_form->m_pPriorityE->setValue(0);
    ShowLogiZoneName(tr("None"));
    m_form->m_pSurfacePriorityCB->setCurrentIndex(kBCDefaultSurfacePriority);
    for (QLineEdit *edit : {static_cast<QLineEdit *>(m_form->m_pSurfaceAngleTolE),
                            static_cast<QLineEdit *>(m_form->m_pSurfaceDistanceTolE),
                            static_cast<QLineEdit *>(m_form->m_pUE), static_cast<QLineEdit *>(m_form->m_pVE),
                            static_cast<QLineEdit *>(m_form->m_pWE), static_cast<QLineEdit *>(m_form->m_pPE),
                            static_cast<QLineEdit *>(m_form->m_pTurbIntensityE),
                            static_cast<QLineEdit *>(m_form->m_pRQE), static_cast<QLineEdit *>(m_form->m_pMuTE),
                            static_cast<QLineEdit *>(m_form->m_pTE), static_cast<QLineEdit *>(m_form->m_pFE),
                            static_cast<QLineEdit *>(m_form->m_pEE), static_cast<QLineEdit *>(m_form->m_pVTE),
                            static_cast<QLineEdit *>(m_form->m_pVFE),
                            static_cast<QLineEdit *>(m_form->m_pGasFractionE),
                            static_cast<QLineEdit *>(m_form->m_pVaporFractionE)})
        edit->clear();
    update();
}

void CBCDataDock::SetFormEnabled(bool enabled, bool locked)
{
    m_form->m_pDimensionT->setEnabled(enabled);
    m_form->m_pDimensionE->setEnabled(enabled);
    // The dimension stays readable in a locked simulation, so it goes by enabled alone; the fields
    // in the list also need the lock to be off.
    const bool editable = enabled && !locked;
    const QWidget *const fields[] = {
        m_form->m_pTypeT,         m_form->m_pTypeCB,           m_form->m_pSubTypeT,
        m_form->m_pSubTypeCB,     m_form->m_pIsForceT,         m_form->m_pIsForceCB,
        m_form->m_pIsEntityT,     m_form->m_pIsEntityCB,       m_form->m_pIsDistanceT,
        m_form->m_pIsDistanceCB,  m_form->m_pWallFunctionT,    m_form->m_pWallFunctionCB,
        m_form->m_pLogiZoneT,     m_form->m_pLogiZoneB,        m_form->m_pSurfaceAngleTolT,
        m_form->m_pSurfaceAngleTolE, m_form->m_pSurfaceDistanceTolT, m_form->m_pSurfaceDistanceTolE,
        m_form->m_pSurfacePriorityT, m_form->m_pSurfacePriorityCB, m_form->m_pFaceT,
        m_form->m_pFaceCB,        m_form->m_pPriorityT,        m_form->m_pPriorityE,
        m_form->m_pClippingBox,   m_form->m_pFlowConditionPage};
    for (const QWidget *field : fields)
        const_cast<QWidget *>(field)->setEnabled(editable);
    // The priority row is taken away altogether while locked, not just disabled.
    m_form->m_pPriorityT->setVisible(!locked);
    m_form->m_pPriorityE->setVisible(!locked);
}

// Shows the range of a single BC on its face. A non-null leftAlone names the spin box the user is
// editing, whose limits and value are left as they are.
void CBCDataDock::UpdateRangeWidgets(QSpinBox *leftAlone)
{
    if (m_selection.size() != 1) {
        m_form->m_pClippingBox->setEnabled(false);
        return;
    }
    const CZone *zone = FirstZone();
    if (!zone)
        return;
    // Restores the former state, not plain false: RefreshAll calls this in the middle of its own
    // pass and still needs the flag raised afterwards.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const qint64 bcId = m_selection.first().bcId;
    const IVector3D dims = zone->GetDimensions();
    const qint64 face = zone->GetBCFaceIndex(bcId);
    const IVector3D start = zone->GetBCStart(bcId);
    const IVector3D end = zone->GetBCEnd(bcId);
    static const char *const letters[3] = {"I", "J", "K"};
    const struct
    {
        int axis;
        QLabel *label;
        QSpinBox *start;
        CRangeSlider *slider;
        QSpinBox *end;
    } rows[] = {{int((face / 2 + 1) % 3), m_form->m_pMDirectionT, m_form->m_pMDirectionStartE,
                 m_form->m_pMDirectionSlider, m_form->m_pMDirectionEndE},
                {int((face / 2 + 2) % 3), m_form->m_pNDirectionT, m_form->m_pNDirectionStartE,
                 m_form->m_pNDirectionSlider, m_form->m_pNDirectionEndE}};
    for (const auto &row : rows) {
        const qint64 size = BCAxisValue(dims, row.axis);
        row.label->setText(QStringLiteral("%1 [%2]").arg(QLatin1String(letters[row.axis])).arg(size));
        if (row.start != leftAlone) {
            // Each box is limited by the other bound, so start cannot pass end: 5 to 20 on 40
            // cells lets start run from 1 to 20 and end from 5 to 40. Limits go first, or the old
            // ones would clamp the value.
            row.start->setRange(1, int(BCAxisValue(end, row.axis)));
            row.start->setValue(int(BCAxisValue(start, row.axis)));
        }
        if (row.end != leftAlone) {
            row.end->setRange(int(BCAxisValue(start, row.axis)), int(size));
            row.end->setValue(int(BCAxisValue(end, row.axis)));
        }
        row.slider->SetRange({1.0, double(size)});
        // The handles follow the boxes and not the zone, so they also agree with a box that was
        // left alone.
        row.slider->SetHandleValue(0, row.start->value());
        row.slider->SetHandleValue(1, row.end->value());
    }
}

// Rebuilds the sub-type list for the common type. With store set it then applies the first entry
// as if the user had chosen it.
void CBCDataDock::FillSubTypeCombo(bool store)
{
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        const int type = GetCommonBCType();
        // Differing types have no common list. The type numbered 6 also needs one common face
        // direction, because the names depend on the face.
        const bool applies = type != kNoCommonType && (type != kBCEmeshType || GetCommonFaceDirection() != -1);
        if (!applies) {
            m_form->m_pSubTypeT->setEnabled(false);
            m_form->m_pSubTypeCB->setEnabled(false);
            m_form->m_pSubTypeCB->clear();
            // Leaves the whole method, so nothing is stored for a selection to which no sub-type
            // applies.
            return;
        }
        m_form->m_pSubTypeT->setEnabled(!IsLocked());
        m_form->m_pSubTypeCB->setEnabled(!IsLocked());
        const CZone *zone = FirstZone();
        if (!zone)
            return;
        const QStringList names = GetBCSubTypeNames(type, zone->GetBCFaceIndex(m_selection.first().bcId));
        m_form->m_pSubTypeCB->clear();
        // A type without sub-types gets one blank entry, so index 0 exists although the combo is
        // hidden.
        if (names.isEmpty())
            m_form->m_pSubTypeCB->addItem(QString());
        else
            m_form->m_pSubTypeCB->addItems(names);
        m_form->m_pSubTypeT->setVisible(!names.isEmpty());
        m_form->m_pSubTypeCB->setVisible(!names.isEmpty());
        m_form->m_pSubTypeCB->setCurrentIndex(0);
    }
    // Placed after the block, so the slot runs with m_refreshing back at the caller's value and
    // not with the one raised for filling.
    if (store)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

void CBCDataDock::UpdateTitle()
{
    // The window title stays empty because the rich-text label lies over the title bar.
    setWindowTitle(QString());
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation || m_selection.isEmpty()) {
        m_titleLabel->setText(tr("Boundary: Not Selected"));
        return;
    }
    if (m_selection.size() > 1) {
        // The link's target "show" just marks the text as clickable; linkActivated leads to
        // ShowSelectedItems whatever it says.
        m_titleLabel->setText(tr("Boundary: <a href='show'>Multiple Selection</a>"));
        return;
    }
    const CZone *zone = Zone(simulation, m_selection.first().zoneId);
    m_titleLabel->setText(zone ? tr("Boundary: [Zone %1]").arg(zone->GetFullName().toHtmlEscaped())
                               : tr("Boundary: Not Selected"));
}

// Rebuilds one row for each active component. The one named as dominant has no fraction of its own
// and is shown as inert.
void CBCDataDock::RefreshComponentsTable()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const CSolver &solver = simulation->GetSolver();
    const QVector<qint64> active = solver.GetSubPackIds(QStringLiteral("Zult.Active"));
    CTableWidget *table = m_form->m_pComponentsTable;
    table->setRowCount(active.size());
    const int dominant = active.indexOf(solver.GetInt64(QStringLiteral("Zult.DominantComponent"), 0));
    // A dominant component that is not active gives -1, and row 0 takes its place. With 3, 5 and 9
    // active and 5 dominant, row 1 is inert.
    const int inertRow = dominant < 0 ? 0 : dominant;
    const QStringList &names = GetZultComponents();
    const CPreferences &preferences = *CPreferences::Instance();
    for (int row = 0; row < active.size(); ++row) {
        const qint64 id = active.at(row);
        // An id the species list lacks is shown, never edited.
        const bool known = id >= 0 && id < names.size();
        auto *name = new QTableWidgetItem(BCComponentName(id));
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QString text;
        if (row == inertRow) {
            text = tr("Inert");
        } else {
            const double fraction = GetCommonComponentFraction(id);
            // Ten digits here, against six in the other fields, so small differences between
            // fractions remain visible.
            text = fraction == kDiffers ? QStringLiteral("-Multiple-") : QString::number(fraction, 'g', 10);
        }
        auto *value = new QTableWidgetItem(text);
        // Neither the inert row nor an unknown species can be edited, which keeps edits away from
        // fractions without a meaning here.
        value->setFlags(row == inertRow || !known ? Qt::ItemIsSelectable | Qt::ItemIsEnabled
                                                  : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        ApplyFontIncreaseToTableItem(preferences, name, false);
        ApplyFontIncreaseToTableItem(preferences, value, false);
        // The table takes ownership and deletes the item it held in that cell, so repeated
        // refreshes do not pile items up.
        table->setItem(row, 0, name);
        table->setItem(row, 1, value);
    }
    if (!active.isEmpty())
        table->SetRowBackgroundColor(inertRow, QColor(Qt::lightGray));
}

// ---------------------------------------------------------------- look

QList<ISelectable *> CBCDataDock::SelectablesOf(const SBCReference &reference,
                                                QHash<qint64, QList<ISelectable *>> *cache) const
{
    QList<ISelectable *> ofZone;
    // contains is asked instead of testing for an empty list, so a zone without selectables is not
    // looked up again either.
    if (cache && cache->contains(reference.zoneId)) {
        ofZone = cache->value(reference.zoneId);
    } else {
        ofZone = CSelectableManager::Instance()->GetSelectablesOfSubItem(m_viewerId, m_simulationId,
                                                                         reference.zoneId, CZone::kBCType);
        if (cache)
            cache->insert(reference.zoneId, ofZone);
    }
    QList<ISelectable *> result;
    for (ISelectable *selectable : qAsConst(ofZone)) {
        const auto *bc = dynamic_cast<const CKelvoBCSelectable *>(selectable);
        // The manager answers for the whole zone, so the objects of its other BCs are filtered out
        // here.
        if (bc && bc->GetBCId() == reference.bcId)
            result.append(selectable);
    }
    return result;
}

void CBCDataDock::ShowLook()
{
    // The first BC stands for the whole selection here. The selection must not be empty, which
    // RefreshAll has made sure of.
    const QList<ISelectable *> selectables = SelectablesOf(m_selection.first());
    if (selectables.isEmpty())
        return;
    const ISelectable *selectable = selectables.first();
    ShowTransparency(selectable);
    const QList<IDrawable *> drawables = selectable->GetDrawables(false);
    if (drawables.isEmpty())
        return;
    const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(18);
    // The bar is stretched to a square without regard to its proportions, so the button shows the
    // full run of colours.
    m_form->m_pColormapB->setIcon(QIcon(bar.scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form->m_pColormapB->setIconSize(QSize(18, 18));
}

void CBCDataDock::ApplyOpacity(qint64 percent)
{
    // Stops the slider's own signal while ShowLook sets it, which would otherwise write the first
    // BC's transparency to all the others.
    if (m_refreshing || m_viewerId == -1)
        return;
    // Each zone's selectables are asked for once, whatever its BC count.
    QHash<qint64, QList<ISelectable *>> cache;
    for (const SBCReference &reference : qAsConst(m_selection)) {
        for (ISelectable *selectable : SelectablesOf(reference, &cache))
            selectable->SetAlphaPercent(percent, false);
    }
    // One redraw after the loop serves all the changed objects.
    CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, true);
}
