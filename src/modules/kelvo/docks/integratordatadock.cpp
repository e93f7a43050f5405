/*
 * A dock that edits one integrator: its name, type and sub-type, and the zone faces with the index
 * ranges it covers. A double-click binds m_simulationId and m_integratorIds, and Refresh loads the
 * widgets from them while m_refreshing holds the edit handlers back. The current table row decides
 * which subject's face and range are shown; the handlers write to the integrator inside a
 * CSimulationChange and then renew what depends on it. m_tableItems and m_tableSubjects link cells
 * to subjects and must change together. The noted lists remember the binding per simulation, so
 * that SetActiveSimulation can restore it.
 */
#include "modules/kelvo/docks/integratordatadock.h"
#include "ui_integratordatadock.h"

#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/itemtables.h"
#include "ui/dialogs/checklist.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"

#include <QCursor>
#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>

namespace
{
constexpr qint64 kIntegratorKelvoModuleId = 0;
constexpr qint64 kForceIntegratorType = 0;
// The wall sub-types: boundary-condition type 0 on a K face.
constexpr qint64 kWallBCType = 0;
constexpr qint64 kWallSubTypeFace = 4;

int IntegratorAxis(const IVector3D &v, int axis)
{
    return int(axis == 0 ? v.x : (axis == 1 ? v.y : v.z));
}

void SetIntegratorAxis(IVector3D &v, int axis, int value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// The in-plane directions of a block face: M follows the face's normal
// direction, N the one after it.
int IntegratorMAxis(qint64 face)
{
    return int((face / 2 + 1) % 3);
}

int IntegratorNAxis(qint64 face)
{
    return int((face / 2 + 2) % 3);
}

// An axis is written when its range is not the whole of the zone and it is not the face's normal.
// For face 4 of a 17 x 33 x 9 zone with i 1 to 17 and j 5 to 20, i is left out as complete and k
// as the normal, and the text is the face name followed by j = 5, 20.
QString IntegratorFaceText(qint64 face, const IVector3D &minimum, const IVector3D &maximum, const IVector3D &dims)
{
    static const char *const formats[3] = {"i = %1, %2 ", "j = %1, %2 ", "k = %1, %2 "};
    QString text = GetBlockFaceNames().value(int(face)) + QLatin1Char(' ');
    for (int axis = 0; axis < 3; ++axis) {
        const int from = IntegratorAxis(minimum, axis);
        const int to = IntegratorAxis(maximum, axis);
        if ((from != 1 || to != IntegratorAxis(dims, axis)) && face / 2 != axis)
            text += QString::fromLatin1(formats[axis]).arg(from).arg(to);
    }
    return text;
}
} // namespace

CIntegratorDataDock::CIntegratorDataDock(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CIntegratorDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    for (CRangeSlider *slider : {m_form->m_pMDirectionSlider, m_form->m_pNDirectionSlider}) {
        slider->SetIntegerValues(true);
        slider->SetInverted(false);
        slider->SetFixedRange(true);
    }
    m_form->m_pSubjectTable->setHorizontalHeaderLabels({tr("Zone"), tr("Face")});
    // setupUi connects slots named after an object and its signal, such as
    // on_m_pFaceCB_currentIndexChanged; the slots here do not follow that pattern and are
    // connected by hand.
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CIntegratorDataDock::SlotMMinChanged);
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CIntegratorDataDock::SlotMMaxChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CIntegratorDataDock::SlotNMinChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CIntegratorDataDock::SlotNMaxChanged);
    connect(m_form->m_pSubjectTable, &CTableWidget::SignalDeleteItem, this, &CIntegratorDataDock::SlotDeleteItem);
    connect(m_form->m_pSubjectTable, &CTableWidget::SignalMouseRelease, this,
            &CIntegratorDataDock::SlotMouseRelease);
    {
        // The first item added to an empty combo box makes index 0 current and raises
        // currentIndexChanged, which the handlers must not take for an edit.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pTypeCB->addItems(GetIntegratorTypeNames());
        m_form->m_pSubTypeCB->addItems(GetBCSubTypeNames(kWallBCType, kWallSubTypeFace));
        m_form->m_pFaceCB->addItems(GetBlockFaceNames());
        ShowRangeWidgets(false);
    }
    Clear();
    SetEditingEnabled(false);
}

CIntegratorDataDock::~CIntegratorDataDock() = default;

// ---------------------------------------------------------------- lookups

ISimulation *CIntegratorDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Gives an integrator when exactly one id is bound. With several, the dock shows no values and
// edits nothing, although ShowTitle still names the first.
CIntegrator *CIntegratorDataDock::ShownIntegrator() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_integratorIds.size() != 1)
        return nullptr;
    return dynamic_cast<CIntegrator *>(simulation->GetItem(m_integratorIds.first(), -1));
}

// The gate for edits: null in analysis mode, so that each edit handler returns before writing.
// Refresh also uses it to choose the state it passes to SetEditingEnabled.
CIntegrator *CIntegratorDataDock::EditableIntegrator() const
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    return simulation && !simulation->IsAnalysisMode() ? ShownIntegrator() : nullptr;
}

qint64 CIntegratorDataDock::CurrentSubject() const
{
    // The row is mapped through its first cell's pointer, not its number. Each filled row adds two
    // entries, so the third row's zone cell is at position 4 and its face cell at 5, both with the
    // same subject. A row without cells gives a null pointer, which is not in the list, and so -1.
    const int row = m_form->m_pSubjectTable->currentRow();
    if (row < 0)
        return -1;
    const int position = m_tableItems.indexOf(m_form->m_pSubjectTable->item(row, 0));
    return position < 0 ? -1 : m_tableSubjects.at(position);
}

// ---------------------------------------------------------------- refresh

void CIntegratorDataDock::SlotRefreshAll()
{
    if (isVisible())
        Refresh();
}

void CIntegratorDataDock::Refresh()
{
    const CIntegrator *integrator = ShownIntegrator();
    if (!integrator) {
        Clear();
        SetEditingEnabled(false);
        return;
    }
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        SetEditingEnabled(EditableIntegrator() != nullptr);
        m_form->m_pNameE->setText(integrator->GetNamePart(0));
        m_form->m_pTypeCB->setCurrentIndex(int(integrator->GetIntegratorType()));
        ShowSubTypeOf(*integrator);
        // The table goes first: RefreshRangeWidgets asks CurrentSubject, which depends on the
        // rebuilt rows and lists.
        FillSubjectTable();
        RefreshRangeWidgets();
    }
    ShowTitle();
    repaint();
}

void CIntegratorDataDock::Clear()
{
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pNameE->setText(tr("None"));
        // The table deletes its cells along with the rows, so the lists of bare pointers are
        // emptied with it; a new cell at an old address could otherwise match a stale entry.
        m_form->m_pSubjectTable->setRowCount(0);
        m_tableItems.clear();
        m_tableSubjects.clear();
        ShowTitle();
    }
    repaint();
}

void CIntegratorDataDock::ShowTitle()
{
    ISimulation *simulation = FindSimulation();
    const CItem *first = simulation && !m_integratorIds.isEmpty() ? simulation->GetItem(m_integratorIds.first(), -1)
                                                                  : nullptr;
    setWindowTitle(first ? tr("Integrator: %1").arg(first->GetFullName()) : tr("Integrator: Not Selected"));
}

void CIntegratorDataDock::SetEditingEnabled(bool enabled)
{
    const QList<QWidget *> widgets{
        m_form->m_pNameT,           m_form->m_pNameE,           m_form->m_pTypeT,
        m_form->m_pTypeCB,          m_form->m_pSubTypeT,        m_form->m_pSubTypeCB,
        m_form->m_pMDirectionT,     m_form->m_pMDirectionStartE, m_form->m_pMDirectionSlider,
        m_form->m_pMDirectionEndE,  m_form->m_pNDirectionT,     m_form->m_pNDirectionStartE,
        m_form->m_pNDirectionSlider, m_form->m_pNDirectionEndE, m_form->m_pSubjectTable};
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Writes the sub-type combo: its callers hold the refreshing flag.
void CIntegratorDataDock::ShowSubTypeOf(const CIntegrator &integrator)
{
    const bool force = integrator.GetIntegratorType() == kForceIntegratorType;
    m_form->m_pSubTypeT->setVisible(force);
    m_form->m_pSubTypeCB->setVisible(force);
    m_form->m_pSubTypeCB->setEnabled(force);
    if (force)
        m_form->m_pSubTypeCB->setCurrentIndex(int(integrator.GetIntegratorSubType()));
}

void CIntegratorDataDock::FillSubjectTable()
{
    CTableWidget *table = m_form->m_pSubjectTable;
    // Read before the lists are cleared, because CurrentSubject finds the subject through them.
    const qint64 current = CurrentSubject();
    // The rows are rebuilt under the user's hands: the current row's face and
    // range widgets stay as they are when its subject is still listed.
    const QSignalBlocker quiet(table);
    m_tableItems.clear();
    m_tableSubjects.clear();
    table->setRowCount(0);
    ISimulation *simulation = FindSimulation();
    const CIntegrator *integrator = ShownIntegrator();
    if (!simulation || !integrator) {
        ShowRangeWidgets(false);
        return;
    }
    const QVector<qint64> subjects = integrator->GetSubjectIds();
    table->setRowCount(subjects.size());
    // With sorting on, setItem could move the row at once, and the face cell would land in another
    // row than its zone cell.
    table->setSortingEnabled(false);
    const IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    int row = 0;
    int currentRow = -1;
    for (const qint64 subject : subjects) {
        const CZone *zone = integrator->GetSubjectZone(subject);
        if (!zone)
            continue;
        auto *zoneCell = new QTableWidgetItem(zone->GetFullName());
        if (module)
            zoneCell->setIcon(module->GetCategoryIcon(zone->GetSelectableType()));
        auto *faceCell = new QTableWidgetItem(
            IntegratorFaceText(integrator->GetSubjectFace(subject), integrator->GetSubjectIJKMin(subject),
                               integrator->GetSubjectIJKMax(subject), zone->GetDimensions()));
        for (QTableWidgetItem *cell : {zoneCell, faceCell})
            ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
        table->setItem(row, 0, zoneCell);
        table->setItem(row, 1, faceCell);
        // Both cells are entered with the same subject, so that a deletion from either column
        // leads to it; the two lists must keep equal length and order.
        m_tableItems << zoneCell << faceCell;
        m_tableSubjects << subject << subject;
        if (subject == current && currentRow < 0)
            currentRow = row;
        ++row;
    }
    // The table's signals are blocked, so currentCellChanged does not reach the dock, and the
    // range widgets must be hidden here when the row is gone. When it is still there they keep
    // their contents; a caller that changed the face or loads an integrator calls
    // RefreshRangeWidgets afterwards.
    table->setCurrentCell(currentRow, currentRow < 0 ? -1 : 0);
    if (currentRow < 0)
        ShowRangeWidgets(false);
}

void CIntegratorDataDock::ShowRangeWidgets(bool shown)
{
    m_form->m_pFaceCB->setVisible(shown);
    m_form->m_pFaceT->setVisible(shown);
    m_form->m_pLimitW->setVisible(shown);
}

void CIntegratorDataDock::RefreshRangeWidgets()
{
    const CIntegrator *integrator = ShownIntegrator();
    const qint64 subject = CurrentSubject();
    if (!integrator || subject == -1) {
        ShowRangeWidgets(false);
        return;
    }
    // Setting the spin boxes, sliders and face combo raises the same signals as a user's edit;
    // under the flag EditRange and the face handler ignore them.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    ShowRangeWidgets(true);
    const qint64 face = integrator->GetSubjectFace(subject);
    m_form->m_pFaceCB->setCurrentIndex(int(face));
    const CZone *zone = integrator->GetSubjectZone(subject);
    if (!zone)
        return;
    const IVector3D dims = zone->GetDimensions();
    const IVector3D minimum = integrator->GetSubjectIJKMin(subject);
    const IVector3D maximum = integrator->GetSubjectIJKMax(subject);
    static const char *const letters[3] = {"I", "J", "K"};
    const struct
    {
        int axis;
        QLabel *label;
        QSpinBox *start;
        CRangeSlider *slider;
        QSpinBox *end;
    } rows[2] = {{IntegratorMAxis(face), m_form->m_pMDirectionT, m_form->m_pMDirectionStartE,
                  m_form->m_pMDirectionSlider, m_form->m_pMDirectionEndE},
                 {IntegratorNAxis(face), m_form->m_pNDirectionT, m_form->m_pNDirectionStartE,
                  m_form->m_pNDirectionSlider, m_form->m_pNDirectionEndE}};
    for (const auto &row : rows) {
        const int size = IntegratorAxis(dims, row.axis);
        row.label->setText(QStringLiteral("%1 [%2]").arg(QLatin1String(letters[row.axis])).arg(size));
        // Each spin box is bounded by the other end's stored value, so start cannot pass end. With
        // size 17 and a stored 5 to 12, start may run from 1 to 12 and end from 5 to 17, while the
        // slider spans 1 to 17 with handles at 5 and 12. The ranges come before the values, which
        // are clamped to them.
        row.start->setRange(1, IntegratorAxis(maximum, row.axis));
        row.end->setRange(IntegratorAxis(minimum, row.axis), size);
        row.start->setValue(IntegratorAxis(minimum, row.axis));
        row.end->setValue(IntegratorAxis(maximum, row.axis));
        row.slider->SetRange({1.0, double(size)});
        row.slider->SetHandleValue(0, row.start->value());
        row.slider->SetHandleValue(1, row.end->value());
    }
}

// ---------------------------------------------------------------- edits

void CIntegratorDataDock::SlotMMinChanged(double value)
{
    EditRange(Range_M, Range_Start, int(value));
}

void CIntegratorDataDock::SlotMMaxChanged(double value)
{
    EditRange(Range_M, Range_End, int(value));
}

void CIntegratorDataDock::SlotNMinChanged(double value)
{
    EditRange(Range_N, Range_Start, int(value));
}

void CIntegratorDataDock::SlotNMaxChanged(double value)
{
    EditRange(Range_N, Range_End, int(value));
}

void CIntegratorDataDock::on_m_pMDirectionStartE_valueChanged(int value)
{
    EditRange(Range_M, Range_Start, value);
}

void CIntegratorDataDock::on_m_pMDirectionEndE_valueChanged(int value)
{
    EditRange(Range_M, Range_End, value);
}

void CIntegratorDataDock::on_m_pNDirectionStartE_valueChanged(int value)
{
    EditRange(Range_N, Range_Start, value);
}

void CIntegratorDataDock::on_m_pNDirectionEndE_valueChanged(int value)
{
    EditRange(Range_N, Range_End, value);
}

// Takes one end of one direction from either control, brings the other control into line and
// stores the result. For a stored 5 to 12, a start handle dragged to 15 is clamped by the spin
// box's maximum to 12, put back to 12 on the slider and stored as 12 to 12.
void CIntegratorDataDock::EditRange(RangeDirection_e direction, RangeEnd_e end, int value)
{
    if (m_refreshing)
        return;
    CIntegrator *integrator = EditableIntegrator();
    const qint64 subject = CurrentSubject();
    if (!integrator || subject == -1 || !integrator->GetSubjectZone(subject))
        return;
    const qint64 face = integrator->GetSubjectFace(subject);
    const int axis = direction == Range_M ? IntegratorMAxis(face) : IntegratorNAxis(face);
    const bool m = direction == Range_M;
    QSpinBox *start = m ? m_form->m_pMDirectionStartE : m_form->m_pNDirectionStartE;
    QSpinBox *finish = m ? m_form->m_pMDirectionEndE : m_form->m_pNDirectionEndE;
    CRangeSlider *slider = m ? m_form->m_pMDirectionSlider : m_form->m_pNDirectionSlider;
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // A slider handle may pass the other one: the spin box's range keeps
        // the stored range in order and inside the zone.
        QSpinBox *edited = end == Range_Start ? start : finish;
        edited->setValue(value);
        value = edited->value();
        if (end == Range_Start) {
            slider->SetHandleValue(0, value);
            finish->setRange(value, finish->maximum());
        } else {
            slider->SetHandleValue(1, value);
            start->setRange(start->minimum(), value);
        }
    }
    // Both corners are read from the integrator and one component is replaced, so the other
    // direction and the normal keep their stored values.
    IVector3D minimum = integrator->GetSubjectIJKMin(subject);
    IVector3D maximum = integrator->GetSubjectIJKMax(subject);
    SetIntegratorAxis(end == Range_Start ? minimum : maximum, axis, value);
    {
        const CSimulationChange change(FindSimulation());
        integrator->SetSubjectRange(subject, minimum, maximum);
    }
    // The face text contains the range, so the rows are rebuilt; the range widgets were already
    // brought up to date above.
    FillSubjectTable();
}

// Runs when the user moves to another row and when the current cell is cleared, which gives row
// -1. It needs no test of m_refreshing, since it loads widgets and writes nothing to the
// integrator.
void CIntegratorDataDock::on_m_pSubjectTable_currentCellChanged(int row, int, int, int)
{
    if (row < 0) {
        ShowRangeWidgets(false);
        return;
    }
    RefreshRangeWidgets();
}

void CIntegratorDataDock::on_m_pFaceCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CIntegrator *integrator = EditableIntegrator();
    const qint64 subject = CurrentSubject();
    if (!integrator || subject == -1 || index < 0 || index == integrator->GetSubjectFace(subject))
        return;
    {
        const CSimulationChange change(FindSimulation());
        integrator->SetSubjectFace(subject, index);
    }
    // A new face can change the axes: going from face 0 to face 2 turns M from J to K and N from K
    // to I. FillSubjectTable leaves the range widgets alone when the row stays, so they are
    // reloaded by a separate call.
    FillSubjectTable();
    RefreshRangeWidgets();
}

void CIntegratorDataDock::on_m_pNameE_editingFinished()
{
    if (m_refreshing)
        return;
    CIntegrator *integrator = EditableIntegrator();
    const QString text = m_form->m_pNameE->text();
    if (!integrator || text.isEmpty() || text == integrator->GetNamePart(0))
        return;
    {
        const CSimulationChange change(FindSimulation());
        integrator->SetNamePart(text, 0);
    }
    integrator->UpdateSelectables(-1);
    ShowTitle();
}

void CIntegratorDataDock::on_m_pTypeCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CIntegrator *integrator = EditableIntegrator();
    if (!integrator || index < 0 || index == integrator->GetIntegratorType())
        return;
    const CSimulationChange change(FindSimulation());
    integrator->SetIntegratorType(index);
    // ShowSubTypeOf sets the sub-type combo, whose handler would otherwise take the new index for
    // a user's edit.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    ShowSubTypeOf(*integrator);
}

void CIntegratorDataDock::on_m_pSubTypeCB_currentIndexChanged(int index)
{
    if (m_refreshing)
        return;
    CIntegrator *integrator = EditableIntegrator();
    if (!integrator || index < 0 || index == integrator->GetIntegratorSubType())
        return;
    const CSimulationChange change(FindSimulation());
    integrator->SetIntegratorSubType(index);
}

// ---------------------------------------------------------------- subjects

void CIntegratorDataDock::SlotMouseRelease(Qt::MouseButton button, qlonglong tableId)
{
    Q_UNUSED(tableId)
    if (button != Qt::RightButton)
        return;
    QMenu menu;
    menu.addAction(m_form->actionAdd_Zones);
    DialogRunner::Popup(menu, QCursor::pos());
}

void CIntegratorDataDock::on_actionAdd_Zones_triggered()
{
    if (!EditableIntegrator())
        return;
    // Copies, since the members may be reassigned while the dialog runs and are compared with
    // these afterwards. The viewer id is kept as well, so that the ticked ids are resolved for the
    // viewer the dialog was filled for.
    const qint64 simulationId = m_simulationId;
    const QVector<qint64> integratorIds = m_integratorIds;
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    CCheckList dialog(nullptr);
    dialog.setWindowTitle(windowTitle());
    dialog.SetItems(true, simulationId, viewerId, tr("Check zones to add to integrator"), {CKelvoItem::kZoneType},
                    {}, {});
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The dialog's loop may have taken the integrator or moved the dock on.
    CIntegrator *integrator = EditableIntegrator();
    if (!integrator || m_simulationId != simulationId || m_integratorIds != integratorIds)
        return;
    ISimulation *simulation = FindSimulation();
    const QVector<qint64> zoneIds = simulation->GetItemIdsOfSelectables(dialog.GetTickedIds(), viewerId);
    if (zoneIds.isEmpty())
        return;
    m_form->m_pSubjectTable->clearSelection();
    {
        // One change covers all the ticked zones. Each gets a new subject without a look at the
        // existing ones, so a zone can be listed more than once.
        const CSimulationChange change(simulation);
        for (const qint64 zoneId : zoneIds)
            integrator->SetSubjectZone(integrator->AddSubject(), zoneId);
    }
    FillSubjectTable();
}

void CIntegratorDataDock::SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId)
{
    Q_UNUSED(tableId)
    CIntegrator *integrator = EditableIntegrator();
    if (!integrator)
        return;
    // The two cells of a row lead to the same subject, and contains() keeps it from being removed
    // twice. The ids are gathered before any removal, because FillSubjectTable deletes the cells.
    QVector<qint64> subjects;
    for (QTableWidgetItem *cell : cells) {
        const int position = m_tableItems.indexOf(cell);
        if (position >= 0 && !subjects.contains(m_tableSubjects.at(position)))
            subjects.append(m_tableSubjects.at(position));
    }
    if (subjects.isEmpty())
        return;
    m_form->m_pSubjectTable->clearSelection();
    {
        const CSimulationChange change(FindSimulation());
        for (const qint64 subject : subjects)
            integrator->RemoveSubject(subject);
    }
    FillSubjectTable();
}

// ---------------------------------------------------------------- binding

void CIntegratorDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (selectable && selectable->GetMask() == CKelvoItem::kIntegratorType)
        SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

void CIntegratorDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    // Drops the current row, so the range widgets hide even when the same integrator is
    // double-clicked again and Refresh is skipped below.
    m_form->m_pSubjectTable->setCurrentCell(-1, -1);
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kIntegratorKelvoModuleId)
        return;
    // Collected in full before anything is bound: one null or one item of another type ends the
    // call with the binding unchanged.
    QVector<qint64> ids;
    for (const ISelectable *selectable : selectables) {
        if (!selectable || selectable->GetMask() != CKelvoItem::kIntegratorType)
            return;
        ids.append(selectable->GetItemId());
    }
    emit SignalCloseExcept(this);
    NoteShown(simulationId, ids);
    if (simulationId != m_simulationId || ids != m_integratorIds) {
        m_simulationId = simulationId;
        m_integratorIds = ids;
        Refresh();
    }
    show();
}

void CIntegratorDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kIntegratorKelvoModuleId ||
        simulationId != m_simulationId)
        return;
    const qint64 itemId = selectable->GetItemId();
    if (selectable->GetMask() == CKelvoItem::kIntegratorType) {
        // Deleting any one of the bound integrators ends the whole binding. The noted entry goes
        // too, or SetActiveSimulation would bring the deleted id back.
        if (!m_integratorIds.contains(itemId))
            return;
        ForgetNoted(simulationId);
        m_simulationId = -1;
        m_integratorIds.clear();
        Refresh();
        return;
    }
    if (selectable->GetMask() != CKelvoItem::kZoneType)
        return;
    CIntegrator *integrator = ShownIntegrator();
    if (!integrator)
        return;
    // Inside the deleting command's change: no bracket of its own.
    for (const qint64 subject : integrator->GetSubjectIds()) {
        if (integrator->GetSubjectZoneId(subject) == itemId)
            integrator->RemoveSubject(subject);
    }
    FillSubjectTable();
}

void CIntegratorDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CIntegratorDataDock::CloseDock()
{
    // Forgetting needs m_simulationId, so it comes before the reset. With the binding empty, a
    // later double-click on the same integrator differs from it and reloads the widgets.
    ForgetNoted(m_simulationId);
    m_simulationId = -1;
    m_integratorIds.clear();
    hide();
}

void CIntegratorDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = m_notedSimulationIds.indexOf(simulationId);
    // Brings back what was last noted for this simulation, or nothing. Say 7 is noted and 9
    // belongs to another module: switching to 9 sets the id to -1, so the CloseDock below forgets
    // nothing, and the entry for 7 is still there when it becomes active again.
    m_simulationId = index < 0 ? -1 : simulationId;
    m_integratorIds = index < 0 ? QVector<qint64>() : m_notedIntegratorIds.at(index);
    Refresh();
    CSimulationManager *simulations = CSimulationManager::Instance();
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           simulations->GetSimulationModuleId(simulationId) == kIntegratorKelvoModuleId);
    if (!IsSimulationAvailable())
        CloseDock();
}

// The two lists are parallel: the same index holds a simulation and its integrators. A simulation
// is entered once, and a later double-click replaces its ids.
void CIntegratorDataDock::NoteShown(qint64 simulationId, const QVector<qint64> &integratorIds)
{
    const int index = m_notedSimulationIds.indexOf(simulationId);
    if (index >= 0) {
        m_notedIntegratorIds[index] = integratorIds;
        return;
    }
    m_notedSimulationIds.append(simulationId);
    m_notedIntegratorIds.append(integratorIds);
}

void CIntegratorDataDock::ForgetNoted(qint64 simulationId)
{
    const int index = m_notedSimulationIds.indexOf(simulationId);
    if (index < 0)
        return;
    m_notedSimulationIds.remove(index);
    m_notedIntegratorIds.remove(index);
}
