// The items of a Kelvo simulation file merged into an open simulation.

#include "modules/kelvo/kelvomodule.h"

#include "core/item.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "core/transform.h"
#include "frame/simulationmanager.h"
#include "ui/mainwindow/simulationfile.h"
#include "ui/mainwindow/waitcursor.h"

#include <QCoreApplication>

namespace
{
void RefuseItemImport(const char *text, const QString &path)
{
    Prompt::CriticalAboutFile(nullptr, QCoreApplication::translate("CKelvoModule", "Import Simulation Items"),
                              QCoreApplication::translate("CKelvoModule", text), path);
}

// False, with the box shown, for a file that cannot be read, names another
// module or is cut short. The camera is not read.
bool ReadImportedFile(const QString &path, const QString &moduleName, SimulationFile::SFields &file)
{
    switch (SimulationFile::Read(path, moduleName, SimulationFile::ReadExtent_ThroughDisplay, file)) {
    case SimulationFile::Read_Ok:
        return true;
    case SimulationFile::Read_OtherModule:
        RefuseItemImport("The selected file is not a valid Kelvo simulation", path);
        return false;
    case SimulationFile::Read_Unreadable:
        break;
    }
    RefuseItemImport("Failed to open the selected file", path);
    return false;
}

// The merge settings and borrowed file path of one item import, put back
// on every road out.
void EndItemMerge(ISimulation &simulation, const QString &ownPath)
{
    simulation.SetFilePath(ownPath);
    simulation.SetItemIdOffset(0);
    simulation.SetMergeLoad(false);
}
} // namespace

void CKelvoModule::ImportSimulationItems(qint64 simulationId, const QString &path, bool withViewState,
                                         const DMatrix4x4 &transform)
{
    CSimulationManager *manager = CSimulationManager::Instance();
    ISimulation *simulation = manager->GetSimulation(simulationId);
    if (!simulation)
        return;
    SimulationFile::SFields file;
    if (!ReadImportedFile(path, GetName(), file))
        return;

    const QString ownPath = simulation->GetFilePath();
    const QByteArray snapshot = simulation->CreateSnapshot();
    simulation->BeginChange();
    simulation->SetMergeLoad(true);
    // The new items take ids above every present one.
    const qint64 offset = simulation->GetNextItemId() - 1;
    simulation->SetItemIdOffset(offset);
    // The items find their grid files beside the imported file.
    simulation->SetFilePath(path);
    CWaitCursor waitCursor;
    // The event loop ran: the simulation may have been closed meanwhile.
    if (manager->GetSimulation(simulationId) != simulation)
        return;

    const bool loaded =
        simulation->Load(file.simulationBytes, file.dataVersion) &&
        (!withViewState ||
         simulation->ReadDisplayState(file.displayBytes, GetActiveViewerId(), file.displayVersion));
    EndItemMerge(*simulation, ownPath);
    if (!loaded) {
        simulation->EndChange(true);
        simulation->RestoreSnapshot(snapshot);
        simulation->RefreshItems();
        return;
    }

    if (!transform.IsIdentity()) {
        QVector<qint64> added;
        for (const CItem *item : simulation->GetItemsOfKind(-1)) {
            if (item->GetItemId() > offset)
                added.append(item->GetItemId());
        }
        // Each new item moves once: a child moves with its parent.
        const STransform move(transform);
        for (qint64 itemId : simulation->RemoveDescendantItemIds(added)) {
            if (CItem *item = simulation->GetItem(itemId, -1))
                item->ApplyToTree(move, true);
        }
    }
    simulation->EndChange(false);
    if (withViewState)
        simulation->RefreshItems();
}
