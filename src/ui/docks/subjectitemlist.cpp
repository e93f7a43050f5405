/*
 * Keeps a table in step with the subjects held by a section's selectable and passes drops and
 * removals on to that selectable. The variant picks the selectable class to cast to and the kind
 * of id a subject is. Rebuild reads the subjects through SubjectsOf, makes a cell for each one
 * that resolves and records cell and id side by side. SubjectIdsOf and RemoveSubjects look chosen
 * cells up in that record, so they depend on the last Rebuild. AddDropped and RemoveSubjects
 * change the selectable only; the table shows the result after the next Rebuild.
 */
#include "ui/docks/subjectitemlist.h"

#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/itempanelpayload.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "ui/widgets/tablewidget.h"

#include <QMimeData>
#include <QTableWidgetItem>

namespace
{
// Null both for a selectable that is no coordinate surface and for a surface without an
// intersector, so callers need a single test.
CPlaneIntersector *SubjectListIntersector(ISelectable *selectable)
{
    auto *section = dynamic_cast<CCoordinateSurfaceSelectable *>(selectable);
    return section ? section->GetIntersector() : nullptr;
}
} // namespace

QVector<qint64> CSubjectItemList::SubjectsOf(ISelectable *selectable) const
{
    switch (m_variant) {
    case Variant_CoordinateSurface:
        if (const CPlaneIntersector *intersector = SubjectListIntersector(selectable))
            return intersector->GetSubjects();
        return QVector<qint64>();
    case Variant_ISOSurface:
        if (const auto *surface = dynamic_cast<const CISOSurfaceSelectable *>(selectable))
            return surface->GetSubjectItems();
        return QVector<qint64>();
    case Variant_ExtremePoint:
        if (const auto *points = dynamic_cast<const CExtremePointSelectable *>(selectable))
            return points->GetSubjects();
        return QVector<qint64>();
    }
    // Reached only by a value outside the enumeration; each listed variant returns inside the
    // switch.
    return QVector<qint64>();
}

void CSubjectItemList::Clear()
{
    // The record holds plain pointers to items the table owns and deletes with their rows, so it
    // is emptied together with them.
    m_rows.clear();
    m_rowSubjectIds.clear();
    if (m_table)
        m_table->setRowCount(0);
}

// Works in a fixed order: find the simulation and its module, drop the old record, size the table
// for all subjects, fill it from the top, then cut it to the rows really made. The early returns
// come before sorting is switched off, so none of them leaves the table unsorted.
void CSubjectItemList::Rebuild(ISelectable *selectable, qint64 viewerId, qint64 simulationId)
{
    if (!m_table)
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    const IModuleInterface *module =
        simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
    // Item rows need the simulation that holds the items: without it the
    // ISO list stays as it was.
    if (m_variant == Variant_ISOSurface && !module)
        return;

    // Setting new items or fewer rows deletes the old cells, so their pointers are forgotten
    // first.
    m_rows.clear();
    m_rowSubjectIds.clear();
    if (!selectable || !module) {
        // Rows of subjects that cannot be named would be blank.
        m_table->setRowCount(0);
        return;
    }
    const QVector<qint64> subjects = SubjectsOf(selectable);
    m_table->setRowCount(subjects.size());

    // Extreme rows keep the subjects' order; the others sort once filled.
    const bool sorts = m_variant != Variant_ExtremePoint;
    // With sorting on, a cell would move as soon as it is set, and the running row number would
    // then point at a row that is already filled.
    if (sorts)
        m_table->setSortingEnabled(false);
    int row = 0;
    for (const qint64 subjectId : subjects) {
        QTableWidgetItem *cell = MakeRow(subjectId, viewerId, *simulation, *module);
        // The row number does not advance for a subject without a cell, so the filled rows stay
        // contiguous: with five subjects of which two do not resolve, rows 0 to 2 are filled and
        // the row count is then cut to 3.
        if (!cell)
            continue;
        m_table->setItem(row++, 0, cell);
        // Cell and id are appended together, which keeps both lists parallel. Sorting later moves
        // the cell to another row but leaves its address alone, so the pair still holds.
        m_rows.append(cell);
        m_rowSubjectIds.append(subjectId);
    }
    m_table->setRowCount(row);
    if (sorts)
        m_table->setSortingEnabled(true);
}

// The returned cell has no owner yet; Rebuild hands it to the table with setItem. Both null
// returns come before the allocation, so nothing is left behind.
QTableWidgetItem *CSubjectItemList::MakeRow(qint64 subjectId, qint64 viewerId, const ISimulation &simulation,
                                            const IModuleInterface &module) const
{
    QTableWidgetItem *cell = nullptr;
    if (m_variant == Variant_ISOSurface) {
        const CItem *item = simulation.GetItem(subjectId, -1);
        if (!item)
            return nullptr;
        // Default flags: the text may be edited in place, which changes only the cell.
        cell = new QTableWidgetItem(item->GetFullName());
        cell->setIcon(module.GetCategoryIcon(item->GetSelectableType()));
    } else {
        CSelectableManager *manager = CSelectableManager::Instance();
        ISelectable *subject = manager->GetSelectable(viewerId, simulation.GetSimulationId(), subjectId);
        if (!subject || !manager->ContainsSelectable(subject))
            return nullptr;
        cell = new QTableWidgetItem(
            QStringLiteral("%1 %2").arg(subject->GetColumnText(0), subject->GetColumnText(1)));
        cell->setIcon(module.GetCategoryIcon(subject->GetMask()));
        // Leaving out the editable flag makes these rows read-only, unlike the ISO rows.
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    if (m_variant != Variant_ExtremePoint)
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
    return cell;
}

// All checks of the payload come before the loop, so a refused drop leaves the selectable
// untouched. True does not mean that something was added: a row that fails its variant's test is
// passed over without notice.
bool CSubjectItemList::AddDropped(ISelectable *selectable, qint64 simulationId, const QMimeData *data) const
{
    if (!selectable || !data)
        return false;
    const QByteArray bytes = data->data(QLatin1String(kItemPanelMimeType));
    SItemPanelPayload payload;
    // The reader refuses another source's marker and counts beyond the bytes.
    if (bytes.isEmpty() || !ReadItemPanelPayload(bytes, payload))
        return false;
    if (payload.simulationId != simulationId || payload.itemIds.isEmpty())
        return false;
    if (m_variant == Variant_ISOSurface && !CSimulationManager::Instance()->GetSimulation(payload.simulationId))
        return false;

    CSelectableManager *manager = CSelectableManager::Instance();
    // qAsConst keeps the range loop from detaching, and thereby copying, the shared list.
    for (const qint64 selectableId : qAsConst(payload.selectableIds)) {
        switch (m_variant) {
        case Variant_CoordinateSurface: {
            const ISelectable *dropped =
                manager->GetSelectable(payload.viewerId, payload.simulationId, selectableId);
            CPlaneIntersector *intersector = SubjectListIntersector(selectable);
            if (dropped && intersector && dropped->SupportsPlaneIntersection())
                intersector->AddSubject(selectableId);
            break;
        }
        case Variant_ISOSurface: {
            const ISelectable *dropped =
                manager->GetSelectable(payload.viewerId, payload.simulationId, selectableId);
            auto *surface = dynamic_cast<CISOSurfaceSelectable *>(selectable);
            // The dragged row names a selectable, but an ISO surface keeps item ids, so the id is
            // translated here; the other two variants store the selectable id itself.
            if (dropped && surface && dropped->SupportsISOSurface())
                surface->AddSubjectItem(dropped->GetItemId());
            break;
        }
        case Variant_ExtremePoint: {
            // Any viewer and simulation: the payload's pair has been checked.
            const ISelectable *dropped = manager->GetSelectable(-1, -1, selectableId);
            auto *points = dynamic_cast<CExtremePointSelectable *>(selectable);
            if (dropped && points && dropped->SupportsScalarExtreme())
                points->AddSubject(selectableId);
            break;
        }
        }
    }
    return true;
}

QVector<qint64> CSubjectItemList::SubjectIdsOf(const QList<QTableWidgetItem *> &items) const
{
    QVector<qint64> ids;
    for (const QTableWidgetItem *cell : items) {
        // The cast is needed only because the list holds non-const pointers. The search compares
        // addresses and reads nothing through them.
        const int at = m_rows.indexOf(const_cast<QTableWidgetItem *>(cell));
        if (at >= 0)
            ids.append(m_rowSubjectIds.at(at));
    }
    return ids;
}

void CSubjectItemList::RemoveSubjects(ISelectable *selectable, const QList<QTableWidgetItem *> &items) const
{
    // The ids are collected before the selectable changes. A cell passed twice gives its id twice,
    // which the extreme point branch filters out.
    const QVector<qint64> ids = SubjectIdsOf(items);
    switch (m_variant) {
    case Variant_CoordinateSurface: {
        CPlaneIntersector *intersector = SubjectListIntersector(selectable);
        if (!intersector)
            return;
        // What the rows show, less the chosen ones, becomes the subject list.
        QVector<qint64> remaining = m_rowSubjectIds;
        // One entry goes for each chosen row: with the rows 4, 7, 4 and one 4 chosen, 7, 4 remain.
        // Because the record is the starting point, it must come from a Rebuild of this same
        // selectable.
        for (const qint64 id : ids)
            remaining.removeOne(id);
        intersector->SetSubjects(remaining);
        return;
    }
    case Variant_ISOSurface:
        if (auto *surface = dynamic_cast<CISOSurfaceSelectable *>(selectable)) {
            for (const qint64 id : ids)
                surface->RemoveSubjectItem(id);
        }
        return;
    case Variant_ExtremePoint:
        if (auto *points = dynamic_cast<CExtremePointSelectable *>(selectable)) {
            // Each id is passed on once and -1 is dropped: 5, -1, 5, 8 becomes 5, 8.
            QVector<qint64> unique;
            for (const qint64 id : ids) {
                if (id != -1 && !unique.contains(id))
                    unique.append(id);
            }
            points->RemoveSubjects(unique);
        }
        return;
    }
}
