// The zone dock's tools: another grid block for the first shown zone, and
// the settings of another zone copied into it. Each is one undo step.

#include "modules/kelvo/docks/zonedatadock.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/items/zone.h"
#include "ui/dialogs/gridchoosers.h"
#include "ui/dialogs/listdialog.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/runner/dialogrunner.h"

#include <QFileInfo>

namespace
{
// The grid change uses this both for the zone itself and for each forcing that touches it.
void InvalidateZoneToolDrawables(qint64 simulationId, qint64 itemId)
{
    for (ISelectable *selectable :
         CSelectableManager::Instance()->GetSelectablesOfSubItem(-1, simulationId, itemId, -1))
        selectable->InvalidateDrawables();
}

// The one message for all three refusals of a grid file: not a regular file, no recognised format,
// or a chosen block that is gone or empty.
void ShowGridFileError(const CDataPack *record)
{
    Prompt::Critical(record, QObject::tr("Grid File Error"),
                     QStringLiteral("The selected file is not valid grid file"));
}
} // namespace

// Connected by name through SetupUi, so the slot and the button's object name must change
// together. The file and block are chosen and checked first, and the zone is touched only once
// nothing can be refused any more.
void CZoneDataDock::on_m_pChangeGridB_clicked()
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_zoneIds.isEmpty() || !dynamic_cast<CZone *>(simulation->GetItem(m_zoneIds.first(), -1)))
        return;
    // Ids are copied instead of keeping pointers. While a dialog is open the dock may turn to
    // other zones and items may be deleted, and an id can simply be looked up again.
    const qint64 simulationId = m_simulationId;
    const qint64 zoneId = m_zoneIds.first();

    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = QStringLiteral("Select grid file");
    request.filter = tr("All Files (*)");
    const QString path = FileQuestion::AskOne(simulation, request);
    if (path.isEmpty())
        return;
    // The question ran a dialog of its own: look everything up again.
    simulation = FindSimulation();
    // Stops if the dock now shows another simulation or the zone no longer exists, so the choice
    // cannot land on the wrong item.
    if (!simulation || m_simulationId != simulationId || !simulation->GetItem(zoneId, -1))
        return;
    // Only a regular file is read: a pipe or a device would never end.
    if (!QFileInfo(path).isFile()) {
        ShowGridFileError(simulation);
        return;
    }
    // The file may have been rewritten since its blocks were last read.
    CGridFileCaches::Instance()->ClearBlockDimensions();

    const CGridIO reader;
    // A result of 0 means that no grid format was recognised.
    if (DetectGridFormat(path, true, true) == 0) {
        ShowGridFileError(simulation);
        return;
    }
    const qint64 block = SelectGridFromFile(path, IVector3D(0, 0, 0));
    // Choosing the block can take time as well, so simulation and zone are fetched afresh. A
    // negative block means that there is no choice to apply.
    simulation = FindSimulation();
    auto *zone = simulation ? dynamic_cast<CZone *>(simulation->GetItem(zoneId, -1)) : nullptr;
    if (block < 0 || !zone || m_simulationId != simulationId)
        return;
    // A block the file no longer holds (it changed after the choice) would
    // leave a zone of no points: nothing changes.
    CGridFileCaches::Instance()->ClearBlockDimensions();
    const QVector<SBlockSize> blocks = ReadGridDimensions(path);
    // Blocks count from 0: in a file with 3 blocks, 2 is the last valid choice and 3 is refused.
    // The bound is tested first, so at() is never called past the end.
    if (block >= blocks.size() || blocks.at(int(block)).PointCount() <= 0) {
        ShowGridFileError(simulation);
        return;
    }
    const SBlockSize size = blocks.at(int(block));
    const IVector3D dims(size.i, size.j, size.k);

    {
        // Lives until the closing brace, so every step in this scope falls within the one change.
        const CSimulationChange change(simulation);
        const qint64 oldKey = zone->GetSecondaryKey();
        // With an old key of 4 the new grid is added under 5 and the old one is then removed under
        // 4. Distinct keys let both exist side by side for that moment.
        const qint64 newKey = oldKey + 1;
        zone->SetSecondaryKey(newKey);
        zone->SetGridAbsoluteFileName(path);
        zone->SetGridFileIndex(block);
        zone->SetDimensions(dims);
        // A block of 65 by 33 by 17 points is described as (65 x 33 x 17).
        zone->SetDescription(QStringLiteral("(%1 x %2 x %3)").arg(dims.x).arg(dims.y).arg(dims.z));
        // The new block first, so that the zone is never without a grid.
        CGridManager *grids = CGridManager::Instance();
        grids->AddStructuredGridFile(simulationId, zoneId, newKey, path, block, -1.0, dims, IVector3D(1, 1, 1));
        grids->RemoveItemGrids(simulationId, zoneId, oldKey);

        // Indexes chosen for the old block may lie beyond the new one, such as 100 in a direction
        // that now has 65 points. The clamping therefore follows SetDimensions.
        zone->ClampIndexRanges();
        if (auto *kelvo = dynamic_cast<CKelvoSimulation *>(simulation))
            kelvo->GetSolver().ClampOutputRanges(zoneId);
        for (CItem *item : simulation->GetItemsOfKind(CKelvoItem::kForcingKind)) {
            auto *forcing = dynamic_cast<CForcing *>(item);
            // A forcing refers to two zones, and a match on either side is enough to update it.
            if (!forcing || (forcing->GetZoneId(0) != zoneId && forcing->GetZoneId(1) != zoneId))
                continue;
            forcing->ClampIndexRanges();
            forcing->CreateSelectables(-1);
            forcing->UpdateSelectables(-1);
            InvalidateZoneToolDrawables(simulationId, forcing->GetItemId());
        }
        zone->CreateSelectables(-1);
        zone->ClearCachedBytes();
        simulation->VerifyLinkedItems({zoneId});
        InvalidateZoneToolDrawables(simulationId, zoneId);
        zone->UpdateSelectables(-1);
        simulation->RefreshItems();
    }
}

// Lets the user pick one other zone, then loads that zone's data into the first shown zone, which
// keeps its name.
void CZoneDataDock::on_m_pCopyDataB_clicked()
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_zoneIds.isEmpty() || !dynamic_cast<CZone *>(simulation->GetItem(m_zoneIds.first(), -1)))
        return;
    const qint64 simulationId = m_simulationId;
    const qint64 targetId = m_zoneIds.first();
    QVector<qint64> candidates = simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind);
    // A zone is not offered as its own source. If no other zone exists the list is empty, and the
    // check on the number of picked rows ends the method.
    candidates.removeAll(targetId);
    QStringList rows;
    for (const qint64 id : qAsConst(candidates)) {
        const CItem *item = simulation->GetItem(id, -1);
        // A missing item still gets a row. Rows and candidates must stay the same length, because
        // the picked row number is used directly as an index into candidates.
        rows.append(item ? item->GetFullName() : QStringLiteral("-"));
    }

    CListDialog dialog(this);
    dialog.SetColumnCount(1);
    dialog.SetHeaderLabel(tr("Choose zone to copy data from"));
    dialog.setWindowTitle(tr("Copy zones' data"));
    dialog.SetSelectionMode(1);
    dialog.SetFilterEnabled(true, false);
    dialog.SetRows(rows, 0, false);
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return;
    const QVector<int> picked = dialog.GetSelectedRows();
    // The dialog's loop may have moved the dock on or taken the zones.
    simulation = FindSimulation();
    // Exactly one row must be picked, and it must lie within candidates.
    if (picked.size() != 1 || picked.first() < 0 || picked.first() >= candidates.size() || !simulation ||
        m_simulationId != simulationId)
        return;
    auto *target = dynamic_cast<CZone *>(simulation->GetItem(targetId, -1));
    const CItem *source = simulation->GetItem(candidates.at(picked.first()), -1);
    if (!target || !dynamic_cast<const CZone *>(source))
        return;
    {
        const CSimulationChange change(simulation);
        // Saved before loading and put back afterwards, so the target does not take over the
        // source's name.
        const QString name = target->GetNamePart(0);
        target->LoadExtraData(source);
        target->SetNamePart(name, 0);
        target->CreateSelectables(-1);
        simulation->VerifyLinkedItems({targetId});
    }
    // Runs after the change object has gone out of scope, so the dock is refreshed from the
    // finished state.
    Refresh();
    simulation->RefreshItems();
}
