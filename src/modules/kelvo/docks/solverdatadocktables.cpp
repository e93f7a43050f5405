// The solver dock's two table handlers: rows deleted from any of its nine
// tables, and items dropped from the item panel onto the Output page's scope
// table or the Log page's parameter table.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "frame/itempanelpayload.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/surfaceselectable.h"
#include "ui/widgets/tablewidget.h"

#include <QMimeData>

#include <algorithm>
#include <functional>

namespace
{
// The distinct rows of the items, highest first, so that removing one does
// not move those still to be handled. Items in no table are left out.
QVector<int> SolverDockRowsDescending(const QList<QTableWidgetItem *> &items)
{
    // A selection can hold several cells of one row, so rows are collected without repeats before
    // sorting. Items in rows 1, 4, 4 and 2 give 4, 2, 1.
    QVector<int> rows;
    for (const QTableWidgetItem *item : items) {
        const int row = item && item->tableWidget() ? item->row() : -1;
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

// Kinds of dropped items as they appear in the payload's masks. The values are powers of two, but
// DropMimeData compares them whole with ==, so a mask that combines two kinds, such as 17, matches
// none of them.
enum SolverDockDropMask_e : qint64
{
    DropMask_Surface = 1,
    DropMask_Envelope = 8,
    DropMask_BC = 16,
    DropMask_Zone = 128,
    DropMask_Body = 256,
    DropMask_Formation = 512,
    DropMask_Integrator = 2048
};
} // namespace

// Works in two passes: the first switch removes the entries from the record inside one
// BeginChange/EndChange pair, the second refills the table concerned from the changed record. A
// table added to one switch needs a case in the other as well.
void CSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId)
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    Ui_CSolverDataDock &f = *m_form;
    // Handled before BeginChange, so the removal behind the button is not wrapped in the change
    // opened below.
    if (tableId == Table_Components) {
        // The component page's own removal, with its own undo step.
        if (f.m_pRemoveComponentB->isEnabled())
            f.m_pRemoveComponentB->click();
        return;
    }
    // Row numbers are taken now, while the items still belong to their table; the refills at the
    // end may replace them.
    const QVector<int> rows = SolverDockRowsDescending(items);
    CSolver &solver = simulation->GetSolver();
    // Each case leaves the switch with break so that EndChange is reached. A return inside it
    // would leave the change open.
    simulation->BeginChange();
    switch (tableId) {
    case Table_MeanFlowCFL:
    case Table_TurbulenceCFL:
    case Table_NonEquilibriumCFL: {
        QList<SCFLSegment> segments = solver.GetCFLSegments(tableId);
        // Going from the highest row down keeps the lower indices valid. Rows 3 and 1 of five
        // segments leave the former 0, 2 and 4. Rows past the end of the list are passed over.
        for (int row : rows) {
            if (row < segments.size())
                segments.removeAt(row);
        }
        solver.SetCFLSegments(tableId, segments);
        break;
    }
    case Table_OutputFiles:
        for (int row : rows) {
            // Rows are positions, while the keys use ids, so each row is translated just before
            // its removal. The count is read afresh because every removal shortens the list.
            if (row < solver.GetOutputCount())
                solver.RemoveSubPack(QStringLiteral("Output.%1").arg(solver.GetOutputId(row)));
        }
        break;
    case Table_OutputParameters: {
        const qint64 file = CurrentOutputFile();
        // No current file means nothing to remove, yet the change is still closed and the table
        // refilled.
        if (file < 0)
            break;
        QStringList parameters = solver.GetOutputParameterList(file);
        for (int row : rows) {
            // Rows show only the names the help lists know.
            const int entry = m_outputParameterEntries.value(row, -1);
            if (entry >= 0 && entry < parameters.size())
                parameters.removeAt(entry);
        }
        solver.SetOutputParameterList(file, parameters);
        break;
    }
    case Table_OutputScope: {
        const qint64 file = CurrentOutputFile();
        if (file < 0)
            break;
        // One reading of the count is enough here: rows only fall, so a row below the old count
        // still exists after higher ones are gone.
        const qint64 count = solver.GetOutputDataCount(file);
        for (int row : rows) {
            if (row < count)
                solver.RemoveSubPack(QStringLiteral("Output.%1.Data.%2")
                                         .arg(solver.GetOutputId(file))
                                         .arg(solver.GetOutputDataId(file, row)));
        }
        break;
    }
    case Table_LogFiles:
        for (int row : rows) {
            if (row < solver.GetLogCount())
                solver.RemoveSubPack(QStringLiteral("Log.%1").arg(solver.GetLogId(row)));
        }
        break;
    case Table_LogParameters: {
        const qint64 log = CurrentLogFile();
        if (log < 0)
            break;
        QStringList parameters = solver.GetLogParameterList(log);
        QVector<qint64> scopes = solver.GetLogScopeIdList(log);
        for (int row : rows) {
            const int entry = m_logParameterEntries.value(row, -1);
            if (entry < 0 || entry >= parameters.size())
                continue;
            // Parameters and scope ids are paired by index, so the same index leaves both lists.
            // The scope list may be shorter, hence its own bounds test. Skipping one of the two
            // removals would shift later parameters onto other scopes.
            parameters.removeAt(entry);
            if (entry < scopes.size())
                scopes.remove(entry);
        }
        solver.SetLogParameterList(log, parameters);
        solver.SetLogScopeIdList(log, scopes);
        break;
    }
    default:
        break;
    }
    // Closed before the refills, so the tables are rebuilt from the finished record.
    simulation->EndChange(false);

    switch (tableId) {
    case Table_MeanFlowCFL:
    case Table_TurbulenceCFL:
    case Table_NonEquilibriumCFL:
        FillCFLTable(tableId);
        break;
    case Table_OutputFiles:
        RefreshOutputTable();
        break;
    case Table_OutputParameters:
        RefreshOutputParameterTable();
        break;
    case Table_OutputScope:
        RefreshOutputScopeTable();
        break;
    case Table_LogFiles:
        RefreshLogTable();
        break;
    case Table_LogParameters:
        RefreshLogParameterTable();
        break;
    default:
        break;
    }
}

void CSolverDataDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    // Other tables take no drops, so they are turned away before the data is looked at.
    if (tableId != Table_OutputScope && tableId != Table_LogParameters)
        return;
    // Any program can drop onto the window: the bytes are outside input.
    const QByteArray bytes = data ? data->data(kItemPanelMimeType) : QByteArray();
    if (bytes.isEmpty())
        return;
    SItemPanelPayload payload;
    // Item ids have meaning only within their own simulation, so a drag from another one is
    // refused. The loops below use an index into itemIds for masks and selectableIds too, which
    // requires lists of equal length.
    if (!ReadItemPanelPayload(bytes, payload) || payload.simulationId != m_simulationId || payload.itemIds.isEmpty())
        return;

    if (tableId == Table_LogParameters) {
        // Log parameters take whole items only. Surfaces, boundary conditions and envelopes in a
        // mixed drop are left out and the rest still goes through.
        QVector<qint64> scopeIds;
        for (int i = 0; i < payload.itemIds.size(); ++i) {
            const qint64 mask = payload.masks.at(i);
            if (mask == DropMask_Zone || mask == DropMask_Body || mask == DropMask_Formation ||
                mask == DropMask_Integrator)
                scopeIds.append(payload.itemIds.at(i));
        }
        AddLogParameters(scopeIds);
        return;
    }

    // Whole items go in itemIds. The other three lists describe index ranges and belong together
    // by position, so an item is appended to all three or to none.
    QVector<qint64> itemIds;
    QVector<qint64> rangeItemIds;
    QVector<IVector3D> rangeMins;
    QVector<IVector3D> rangeMaxs;
    CSelectableManager *selectables = CSelectableManager::Instance();
    for (int i = 0; i < payload.itemIds.size(); ++i) {
        const qint64 mask = payload.masks.at(i);
        if (mask == DropMask_Zone || mask == DropMask_Body || mask == DropMask_Formation) {
            itemIds.append(payload.itemIds.at(i));
            continue;
        }
        // Integrators are accepted for the log table but not here, so they end at this test.
        if (mask != DropMask_Surface && mask != DropMask_BC && mask != DropMask_Envelope)
            continue;
        ISelectable *selectable =
            selectables->GetSelectable(payload.viewerId, payload.simulationId, payload.selectableIds.at(i));
        if (mask == DropMask_Envelope) {
            // dynamic_cast gives null for a null pointer as well as for another type, so an item
            // whose selectable is not found is skipped without a separate test.
            if (const auto *envelope = dynamic_cast<const CKelvoEnvelopeSelectable *>(selectable)) {
                rangeItemIds.append(payload.itemIds.at(i));
                rangeMins.append(envelope->GetIJKMin());
                rangeMaxs.append(envelope->GetIJKMax());
            }
            continue;
        }
        const auto *surface = dynamic_cast<const CSurfaceSelectable *>(selectable);
        if (!surface)
            continue;
        // The surface's constant direction sits at its position at both ends.
        IVector3D start = surface->GetRangeStart();
        IVector3D end = surface->GetRangeEnd();
        const int direction = surface->GetDirection();
        const qint64 position = surface->GetPosition(direction);
        // Pointers into start and end let the direction number 0, 1 or 2 choose x, y or z. With
        // direction 2 and position 17, a range from (1, 1, 5) to (9, 9, 5) becomes (1, 1, 17) to
        // (9, 9, 17).
        qint64 *startAt[] = {&start.x, &start.y, &start.z};
        qint64 *endAt[] = {&end.x, &end.y, &end.z};
        if (direction >= 0 && direction < 3) {
            *startAt[direction] = position;
            *endAt[direction] = position;
        }
        rangeItemIds.append(payload.itemIds.at(i));
        rangeMins.append(start);
        rangeMaxs.append(end);
    }
    AddOutputScopes(itemIds, rangeItemIds, rangeMins, rangeMaxs);
}
