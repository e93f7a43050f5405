/*
 * Edits one envelope of a zone: its index range on three axes, its kill or revive usage and the
 * list of items it cuts. The dock holds only ids; FindZone turns them into the zone at every use
 * and RefreshAll fills the form from it. A slider moves its spin box, the box's slot writes the
 * range to the zone, and UpdateRangeWidgets brings boxes and sliders back in line, with
 * m_refreshing stopping the edits its signals would start. Three parallel lists remember one
 * envelope per simulation, and SwitchSimulation returns to it.
 */
#include "modules/kelvo/docks/envelopedatadock.h"
#include "ui_envelopedatadock.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "ui/dialogs/checklist.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"

#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>

namespace
{
constexpr qint64 kEnvelopeKelvoModuleId = 0;

// Axis 0 is x, 1 is y and any other value z; SetEnvelopeAxis maps them alike.
qint64 EnvelopeAxis(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetEnvelopeAxis(IVector3D &v, int axis, qint64 value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// Item 12 in envelope 3 gives Envelope.3.SubjectIdList.12.Data. ListedCutIds asks for the ids
// under the same stem, so the two strings have to change together.
QString CutItemKey(qint64 envelopeId, qint64 itemId)
{
    return QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(envelopeId).arg(itemId);
}

// The same three kinds the check-list dialog offers, so a drop adds no kind the dialog would not
// list.
bool IsCutItemType(qint64 mask)
{
    return mask == CKelvoItem::kZoneType || mask == CKelvoItem::kBodyType || mask == CKelvoItem::kFormationType;
}

// Spin boxes hold int; indices beyond that are no zone's.
int EnvelopeSpinValue(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}
} // namespace

CEnvelopeDataDock::CEnvelopeDataDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CEnvelopeDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Init();
}

CEnvelopeDataDock::~CEnvelopeDataDock() = default;

// Runs once, from the constructor and after setupUi: a second run would connect every signal
// twice, and each drag of a slider would be handled twice.
void CEnvelopeDataDock::Init()
{
    m_selectionSimulations.clear();
    m_selectionZones.clear();
    m_selectionEnvelopes.clear();
    for (CRangeSlider *slider : {m_form->m_pISlider, m_form->m_pJSlider, m_form->m_pKSlider}) {
        slider->SetFixedRange(true);
        slider->SetIntegerValues(true);
        slider->SetInverted(false);
    }
    connect(m_form->m_pISlider, &CRangeSlider::MinValueChanged, this, &CEnvelopeDataDock::SlotIMinChanged);
    connect(m_form->m_pISlider, &CRangeSlider::MaxValueChanged, this, &CEnvelopeDataDock::SlotIMaxChanged);
    connect(m_form->m_pJSlider, &CRangeSlider::MinValueChanged, this, &CEnvelopeDataDock::SlotJMinChanged);
    connect(m_form->m_pJSlider, &CRangeSlider::MaxValueChanged, this, &CEnvelopeDataDock::SlotJMaxChanged);
    connect(m_form->m_pKSlider, &CRangeSlider::MinValueChanged, this, &CEnvelopeDataDock::SlotKMinChanged);
    connect(m_form->m_pKSlider, &CRangeSlider::MaxValueChanged, this, &CEnvelopeDataDock::SlotKMaxChanged);
    CTableWidget *table = m_form->m_pCutHolesTable;
    connect(table, &CTableWidget::SignalDeleteItem, this, &CEnvelopeDataDock::SlotDeleteCutItem);
    connect(table, &CTableWidget::SignalMouseRelease, this, &CEnvelopeDataDock::SlotMouseRelease);
    table->SetMimeDataHandler(this);
    m_simulationId = -1;
    m_zoneId = -1;
    m_envelopeId = -1;
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        ClearForm();
    }
    SetEditingEnabled(false);
}

// ---------------------------------------------------------------- lookups

ISimulation *CEnvelopeDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Null unless the simulation, the item as a zone and the envelope inside it all still exist. A
// caller that gets a zone may therefore use FindSimulation without checking it, as
// SlotRefreshRelativeLists does.
CZone *CEnvelopeDataDock::FindZone() const
{
    ISimulation *simulation = FindSimulation();
    auto *zone = simulation && m_zoneId != -1 ? dynamic_cast<CZone *>(simulation->GetItem(m_zoneId, -1)) : nullptr;
    return zone && m_envelopeId != -1 && zone->IndexOfEnvelope(m_envelopeId) >= 0 ? zone : nullptr;
}

bool CEnvelopeDataDock::IsResultsOnly() const
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    return simulation && simulation->IsAnalysisMode();
}

// ---------------------------------------------------------------- refresh

void CEnvelopeDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

void CEnvelopeDataDock::RefreshAll()
{
    const CZone *zone = FindZone();
    if (!zone) {
        ClearForm();
        SetEditingEnabled(false);
        return;
    }
    SetEditingEnabled(!IsResultsOnly());
    {
        // While this is set SetRangeValue returns at once, so filling the form does not write the
        // shown values back as edits.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        const IVector3D dims = zone->GetDimensions();
        m_form->m_pDimensionE->setText(QStringLiteral("%1 x %2 x %3").arg(dims.x).arg(dims.y).arg(dims.z));
        UpdateRangeWidgets(nullptr);
        const qint64 usage = zone->GetEnvelopeUsage(m_envelopeId);
        // Usage 1 is kill and 2 revive; any other value leaves both boxes unchecked.
        m_form->m_pKillRegionCB->setChecked(usage == 1);
        m_form->m_pReviveRegionCB->setChecked(usage == 2);
        SlotRefreshRelativeLists();
    }
    setWindowTitle(tr("Envelope: [Zone %1]").arg(zone->GetFullName()));
    repaint();
}

void CEnvelopeDataDock::ClearForm()
{
    {
        // The rollback restores the former value rather than false, so this guard can sit inside
        // the caller's, as in Init.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pDimensionE->clear();
        // Removing the rows deletes their cells, so the pointers in m_cutCells must go with them.
        m_form->m_pCutHolesTable->setRowCount(0);
        m_cutIds.clear();
        m_cutCells.clear();
        setWindowTitle(tr("Envelope: Not Selected"));
    }
    repaint();
}

// Close stays enabled: the dock has no close box of its own, so a dock
// without an envelope or on a results-only simulation could not be closed.
void CEnvelopeDataDock::SetEditingEnabled(bool enabled)
{
    const QList<QWidget *> widgets{
        m_form->m_pDimensionT,    m_form->m_pDimensionE,     m_form->m_pStartT, m_form->m_pEndT,
        m_form->m_pIT,            m_form->m_pISE,            m_form->m_pISlider, m_form->m_pIEE,
        m_form->m_pJT,            m_form->m_pJSE,            m_form->m_pJSlider, m_form->m_pJEE,
        m_form->m_pKT,            m_form->m_pKSE,            m_form->m_pKSlider, m_form->m_pKEE,
        m_form->m_pKillRegionCB,  m_form->m_pReviveRegionCB, m_form->m_pCutHolesTable};
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Each box's limit is the other end of its axis: with start 3, end 7 and size 10 the start box
// runs from 1 to 7 and the end box from 3 to 10. The box passed as leaveAlone keeps its range and
// value; its range stays right, as it depends only on the other end, which the box's own edit does
// not move.
void CEnvelopeDataDock::UpdateRangeWidgets(const QSpinBox *leaveAlone)
{
    const CZone *zone = FindZone();
    if (!zone)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const IVector3D dims = zone->GetDimensions();
    const IVector3D start = zone->GetEnvelopeStart(m_envelopeId);
    const IVector3D end = zone->GetEnvelopeEnd(m_envelopeId);
    const struct
    {
        QSpinBox *start;
        CRangeSlider *slider;
        QSpinBox *end;
    } rows[3] = {{m_form->m_pISE, m_form->m_pISlider, m_form->m_pIEE},
                 {m_form->m_pJSE, m_form->m_pJSlider, m_form->m_pJEE},
                 {m_form->m_pKSE, m_form->m_pKSlider, m_form->m_pKEE}};
    for (int axis = 0; axis < 3; ++axis) {
        const auto &row = rows[axis];
        const int first = EnvelopeSpinValue(EnvelopeAxis(start, axis));
        const int last = EnvelopeSpinValue(EnvelopeAxis(end, axis));
        const int size = EnvelopeSpinValue(EnvelopeAxis(dims, axis));
        if (row.start != leaveAlone) {
            // Range before value, as setValue clamps to the range in force.
            row.start->setRange(1, last);
            row.start->setValue(first);
        }
        if (row.end != leaveAlone) {
            row.end->setRange(first, size);
            row.end->setValue(last);
        }
        row.slider->SetRange({1.0, double(size)});
        // Handles follow the boxes, not the zone, so the slider shows the value the box took after
        // clamping.
        row.slider->SetHandleValue(0, row.start->value());
        row.slider->SetHandleValue(1, row.end->value());
    }
}

// ---------------------------------------------------------------- box edits

void CEnvelopeDataDock::MoveSpinBox(QSpinBox *box, double value)
{
    // Whole indices, truncated toward zero; the box clamps into its range
    // and edits through its own slot when its value changes.
    box->setValue(EnvelopeSpinValue(qint64(value)));
    // During a refresh the box was only being set to match; its slot stored nothing and the caller
    // is already updating the widgets.
    if (m_refreshing)
        return;
    // A handle dragged past what the box allows goes back to the box's value.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // A box whose clamped value is unchanged sends no signal, so the handle must be reset here:
    // with start and end both 7, a start handle dragged to 9 leaves the box at 7 and comes back to
    // 7.
    UpdateRangeWidgets(nullptr);
}

void CEnvelopeDataDock::SlotIMinChanged(double value)
{
    MoveSpinBox(m_form->m_pISE, value);
}

void CEnvelopeDataDock::SlotIMaxChanged(double value)
{
    MoveSpinBox(m_form->m_pIEE, value);
}

void CEnvelopeDataDock::SlotJMinChanged(double value)
{
    MoveSpinBox(m_form->m_pJSE, value);
}

void CEnvelopeDataDock::SlotJMaxChanged(double value)
{
    MoveSpinBox(m_form->m_pJEE, value);
}

void CEnvelopeDataDock::SlotKMinChanged(double value)
{
    MoveSpinBox(m_form->m_pKSE, value);
}

void CEnvelopeDataDock::SlotKMaxChanged(double value)
{
    MoveSpinBox(m_form->m_pKEE, value);
}

// Directions 0, 1 and 2 are the I, J and K rows, held in x, y and z.
void CEnvelopeDataDock::on_m_pISE_valueChanged(int value)
{
    SetRangeValue(0, true, value);
}

void CEnvelopeDataDock::on_m_pIEE_valueChanged(int value)
{
    SetRangeValue(0, false, value);
}

void CEnvelopeDataDock::on_m_pJSE_valueChanged(int value)
{
    SetRangeValue(1, true, value);
}

void CEnvelopeDataDock::on_m_pJEE_valueChanged(int value)
{
    SetRangeValue(1, false, value);
}

void CEnvelopeDataDock::on_m_pKSE_valueChanged(int value)
{
    SetRangeValue(2, true, value);
}

void CEnvelopeDataDock::on_m_pKEE_valueChanged(int value)
{
    SetRangeValue(2, false, value);
}

// Reads both ends, changes one of them on one axis and writes the whole range back, so the other
// five indices stay as stored.
void CEnvelopeDataDock::SetRangeValue(int direction, bool isStart, int value)
{
    if (m_refreshing)
        return;
    CZone *zone = FindZone();
    if (!zone)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    IVector3D start = zone->GetEnvelopeStart(m_envelopeId);
    IVector3D end = zone->GetEnvelopeEnd(m_envelopeId);
    IVector3D &edited = isStart ? start : end;
    const qint64 previous = EnvelopeAxis(edited, direction);
    SetEnvelopeAxis(edited, direction, value);
    // A start beyond the end is taken back: with end 5, a start of 8 reverts to the previous
    // start.
    if (EnvelopeAxis(start, direction) > EnvelopeAxis(end, direction))
        SetEnvelopeAxis(edited, direction, previous);
    {
        const CSimulationChange change(FindSimulation());
        zone->SetEnvelopeRange(m_envelopeId, start, end);
    }
    QSpinBox *const starts[3] = {m_form->m_pISE, m_form->m_pJSE, m_form->m_pKSE};
    QSpinBox *const ends[3] = {m_form->m_pIEE, m_form->m_pJEE, m_form->m_pKEE};
    // The edited box is left alone; the box at the other end gets its new limit and the slider its
    // new handles.
    UpdateRangeWidgets(isStart ? starts[direction] : ends[direction]);
    if (ISimulation *simulation = FindSimulation())
        simulation->RefreshItems();
}

// ---------------------------------------------------------------- usage

void CEnvelopeDataDock::on_m_pKillRegionCB_clicked(bool checked)
{
    SetUsage(checked ? 1 : 0);
}

void CEnvelopeDataDock::on_m_pReviveRegionCB_clicked(bool checked)
{
    SetUsage(checked ? 2 : 0);
}

void CEnvelopeDataDock::SetUsage(qint64 usage)
{
    if (m_refreshing)
        return;
    CZone *zone = FindZone();
    if (!zone)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    {
        const CSimulationChange change(FindSimulation());
        zone->SetEnvelopeUsage(m_envelopeId, usage);
    }
    // Both are set from the one usage, so turning one on turns the other off. setChecked sends
    // toggled but not clicked, so the two click slots are not run again.
    m_form->m_pKillRegionCB->setChecked(usage == 1);
    m_form->m_pReviveRegionCB->setChecked(usage == 2);
}

// ---------------------------------------------------------------- cut list

QVector<qint64> CEnvelopeDataDock::ListedCutIds(const CZone &zone) const
{
    return zone.GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(m_envelopeId));
}

// The item id is part of the key, so adding an item already listed writes the same entry again and
// makes no duplicate.
void CEnvelopeDataDock::AddCutItem(CZone &zone, qint64 envelopeId, qint64 itemId)
{
    zone.SetInt64(CutItemKey(envelopeId, itemId), 1, 0);
}

void CEnvelopeDataDock::RemoveCutItem(CZone &zone, qint64 envelopeId, qint64 itemId)
{
    zone.SetInt64(CutItemKey(envelopeId, itemId), 0, 0);
}

void CEnvelopeDataDock::SlotRefreshRelativeLists()
{
    CTableWidget *table = m_form->m_pCutHolesTable;
    // Both lists are emptied before the rows change, as the old cells are deleted when rows go or
    // new cells take their place.
    m_cutIds.clear();
    m_cutCells.clear();
    ISimulation *simulation = FindSimulation();
    const CZone *zone = FindZone();
    if (!zone) {
        table->setRowCount(0);
        return;
    }
    const QVector<qint64> ids = ListedCutIds(*zone);
    table->setRowCount(ids.size());
    // With sorting on, setItem could move the row at once, and the next row number might then hit
    // a filled row.
    table->setSortingEnabled(false);
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    int row = 0;
    for (const qint64 id : ids) {
        const CItem *item = simulation->GetItem(id, -1);
        // An id whose item has gone gets neither a row nor a list entry, and row does not advance.
        if (!item)
            continue;
        auto *cell = new QTableWidgetItem(item->GetFullName());
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
        cell->setIcon(module ? module->GetCategoryIcon(item->GetSelectableType()) : QIcon());
        table->setItem(row++, 0, cell);
        // Appended in pairs: the table reorders its rows, so the cell's position in m_cutCells is
        // what leads back to the id.
        m_cutIds.append(id);
        m_cutCells.append(cell);
    }
    table->setSortingEnabled(true);
    table->setRowCount(row);
}

void CEnvelopeDataDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    Q_UNUSED(tableId)
    CZone *zone = FindZone();
    if (!zone || !data)
        return;
    const QByteArray bytes = data->data(QLatin1String(kItemPanelMimeType));
    SItemPanelPayload payload;
    // The reader refuses another marker and a mask list of another length.
    if (bytes.isEmpty() || !ReadItemPanelPayload(bytes, payload) || payload.simulationId != m_simulationId ||
        payload.itemIds.isEmpty())
        return;
    {
        const CSimulationChange change(FindSimulation());
        for (int n = 0; n < payload.itemIds.size(); ++n) {
            const qint64 id = payload.itemIds.at(n);
            // The envelope's own zone is not put on its list. Items of other kinds in the same
            // drop are passed over and the rest still go in.
            if (id != m_zoneId && IsCutItemType(payload.masks.at(n)))
                AddCutItem(*zone, m_envelopeId, id);
        }
    }
    SlotRefreshRelativeLists();
}

void CEnvelopeDataDock::SlotDeleteCutItem(QList<QTableWidgetItem *> cells, qlonglong tableId)
{
    Q_UNUSED(tableId)
    CZone *zone = FindZone();
    if (!zone)
        return;
    m_form->m_pCutHolesTable->clearSelection();
    {
        const CSimulationChange change(FindSimulation());
        for (QTableWidgetItem *cell : cells) {
            const int position = m_cutCells.indexOf(cell);
            if (position >= 0)
                RemoveCutItem(*zone, m_envelopeId, m_cutIds.at(position));
        }
    }
    // Only after the loop: the rebuild deletes the cells that the loop still points to.
    SlotRefreshRelativeLists();
}

void CEnvelopeDataDock::SlotMouseRelease(Qt::MouseButton button, qlonglong tableId)
{
    Q_UNUSED(tableId)
    if (button != Qt::RightButton)
        return;
    m_form->actionSelect_Items->setEnabled(!m_form->m_pCutHolesTable->selectedItems().isEmpty());
    QMenu menu;
    menu.addAction(m_form->actionSelect_Items);
    menu.addAction(m_form->actionModify_Cutted_Items);
    DialogRunner::Popup(menu, QCursor::pos());
}

void CEnvelopeDataDock::on_actionSelect_Items_triggered()
{
    if (!FindSimulation())
        return;
    QVector<qint64> ids;
    for (QTableWidgetItem *cell : m_form->m_pCutHolesTable->selectedItems()) {
        const int position = m_cutCells.indexOf(cell);
        if (position >= 0)
            ids.append(m_cutIds.at(position));
    }
    CSelectableManager::Instance()->SetSelection(CWidgetManager::Instance()->GetActiveViewerId(), m_simulationId,
                                                 ids);
}

void CEnvelopeDataDock::on_actionModify_Cutted_Items_triggered()
{
    const CZone *zone = FindZone();
    if (!zone)
        return;
    // Kept before the dialog opens, to tell afterwards whether the dock still shows the same
    // envelope.
    const qint64 simulationId = m_simulationId;
    const qint64 zoneId = m_zoneId;
    const qint64 envelopeId = m_envelopeId;
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    QVector<qint64> disabled;
    // The envelope's own zone is passed as disabled, in line with the drop, which leaves it out
    // too.
    if (const ISelectable *own = zone->GetSelectable(viewerId))
        disabled.append(own->GetSelectableId());
    // The dialog works with selectable ids and the cut list with item ids; the same viewer id
    // serves for the way there and back.
    const QVector<qint64> checked = FindSimulation()->GetSelectableIds(ListedCutIds(*zone), viewerId);
    CCheckList dialog(nullptr);
    dialog.setWindowTitle(windowTitle());
    dialog.SetItems(true, simulationId, viewerId, tr("Check Envelope Cut Items"),
                    {CKelvoItem::kFormationType, CKelvoItem::kBodyType, CKelvoItem::kZoneType}, checked, disabled);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have moved the dock on or taken the envelope.
    CZone *current = FindZone();
    if (!current || m_simulationId != simulationId || m_zoneId != zoneId || m_envelopeId != envelopeId)
        return;
    ISimulation *simulation = FindSimulation();
    const QVector<qint64> wanted = simulation->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
    m_form->m_pCutHolesTable->clearSelection();
    {
        const CSimulationChange change(simulation);
        // Only differences are written: with 4 and 5 listed and 5 and 9 ticked, 4 is removed, 9 is
        // added and 5 is left as it is.
        for (const qint64 id : QVector<qint64>(m_cutIds)) {
            if (!wanted.contains(id))
                RemoveCutItem(*current, envelopeId, id);
        }
        for (const qint64 id : wanted) {
            if (!m_cutIds.contains(id) && id != zoneId)
                AddCutItem(*current, envelopeId, id);
        }
    }
    SlotRefreshRelativeLists();
}

// ---------------------------------------------------------------- binding

void CEnvelopeDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!IsSimulationAvailable() || !selectable || selectable->GetMask() != CZone::kEnvelopeType)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kEnvelopeKelvoModuleId)
        return;
    const auto *envelope = dynamic_cast<const CKelvoEnvelopeSelectable *>(selectable);
    if (!envelope)
        return;
    // The item behind an envelope's selectable is its zone; the envelope id has to come from the
    // derived class.
    const qint64 zoneId = selectable->GetItemId();
    const qint64 envelopeId = envelope->GetEnvelopeId();
    emit SignalCloseExcept(this);
    // Each simulation has one entry, at the same index in all three lists; a new envelope replaces
    // the old one.
    const int index = m_selectionSimulations.indexOf(simulationId);
    if (index >= 0) {
        m_selectionZones[index] = zoneId;
        m_selectionEnvelopes[index] = envelopeId;
    } else {
        m_selectionSimulations.append(simulationId);
        m_selectionZones.append(zoneId);
        m_selectionEnvelopes.append(envelopeId);
    }
    if (simulationId != m_simulationId || zoneId != m_zoneId || envelopeId != m_envelopeId) {
        m_simulationId = simulationId;
        m_zoneId = zoneId;
        m_envelopeId = envelopeId;
        RefreshAll();
    }
    show();
}

void CEnvelopeDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kEnvelopeKelvoModuleId)
        return;
    // Before the envelope test, because a deleted cut item can be another kind of selectable, for
    // which the method returns there.
    if (simulationId == m_simulationId && m_cutIds.contains(selectable->GetItemId()))
        SlotRefreshRelativeLists();
    const auto *envelope = dynamic_cast<const CKelvoEnvelopeSelectable *>(selectable);
    if (selectable->GetMask() != CZone::kEnvelopeType || !envelope)
        return;
    // Deleting another envelope, even one of the same zone, forgets nothing; a remembered one is
    // forgotten even when its simulation is not the one shown.
    const int index = m_selectionSimulations.indexOf(simulationId);
    if (index < 0 || m_selectionZones.at(index) != selectable->GetItemId() ||
        m_selectionEnvelopes.at(index) != envelope->GetEnvelopeId())
        return;
    ForgetSelection(simulationId);
    if (simulationId == m_simulationId) {
        m_simulationId = -1;
        m_zoneId = -1;
        m_envelopeId = -1;
        // With the ids at -1 FindZone gives null, so this empties and disables the form; the dock
        // is not hidden.
        RefreshAll();
    }
}

// Removes the same index from all three lists to keep them parallel; a simulation without an entry
// is no error.
void CEnvelopeDataDock::ForgetSelection(qint64 simulationId)
{
    const int index = m_selectionSimulations.indexOf(simulationId);
    if (index < 0)
        return;
    m_selectionSimulations.remove(index);
    m_selectionZones.remove(index);
    m_selectionEnvelopes.remove(index);
}

void CEnvelopeDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    SwitchSimulation(simulationId);
}

void CEnvelopeDataDock::SwitchSimulation(qint64 simulationId)
{
    const int index = m_selectionSimulations.indexOf(simulationId);
    // A simulation without a remembered envelope sets all three ids to -1, and the form shows as
    // empty.
    m_simulationId = index < 0 ? -1 : simulationId;
    m_zoneId = index < 0 ? -1 : m_selectionZones.at(index);
    m_envelopeId = index < 0 ? -1 : m_selectionEnvelopes.at(index);
    RefreshAll();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // False for an id whose simulation does not exist or belongs to another module; the dock then
    // closes, and double clicks are ignored while it stays false.
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           simulations->GetSimulationModuleId(simulationId) == kEnvelopeKelvoModuleId);
    if (!IsSimulationAvailable())
        CloseDock();
}

void CEnvelopeDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CEnvelopeDataDock::CloseDock()
{
    // Has to run before the id is reset, as the id finds the entry. With the entry gone, switching
    // back to the simulation shows no envelope until one is double-clicked.
    ForgetSelection(m_simulationId);
    m_simulationId = -1;
    m_zoneId = -1;
    m_envelopeId = -1;
    hide();
}
