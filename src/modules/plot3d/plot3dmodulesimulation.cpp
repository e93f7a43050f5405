// What the PLOT3D module asks of its simulations: whether they show boundary
// surfaces, the unify command and the import through the PLOT3D dialog.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

bool CPlot3DSimulation::HasBoundarySurfaces(const ISimulation *simulation)
{
    if (!dynamic_cast<const CPlot3DSimulation *>(simulation))
        return false;
    for (const CItem *item : simulation->GetItemsOfKind(0)) {
        const auto *block = dynamic_cast<const CBlock *>(item);
        if (block && !block->GetBoundaryFaces().isEmpty())
            return true;
    }
    return false;
}

void CPlot3DSimulation::UnifyItemData(qint64 itemId)
{
    const CItem *item = GetItem(itemId, -1);
    if (!item)
        return;
    const QByteArray settings = item->SaveExtraData();
    for (CItem *other : FindItemsWithSameGrid(itemId)) {
        if (other == item || other->SaveExtraData() == settings)
            continue;
        other->LoadExtraData(item);
        other->CreateSelectables(-1);
        if (IDocumentHost *host = DocumentHost::Get()) {
            for (ISelectable *selectable : host->GetSelectablesOfSubItem(-1, GetSimulationId(), other->GetItemId(), -1))
                selectable->InvalidateDrawables();
        }
    }
}

bool CPlot3DSimulation::ImportWithDialog()
{
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kImportDialogName), nullptr);
    auto *source = dynamic_cast<IPlot3DRecordSource *>(dialog.get());
    if (!source)
        return false;
    source->SetSingleFiles(GetGridFile(), GetGridFileIndexList(), GetQFile(), GetFunctionFileList(),
                           GetFunctionVariableNames(), GetBool(QStringLiteral("IsReadTransient"), true));
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return false;
    const CDataPack gridRecord = source->GetGridRecord();
    const QString gridFile = gridRecord.GetString(QStringLiteral("FileName"), QString());
    if (gridFile.isEmpty())
        return false;
    const QDir directory = QFileInfo(gridFile).absoluteDir();
    SetName(directory.dirName() + QStringLiteral("-Plot3D"));
    SetToolTip(directory.absolutePath());
    return LoadData(gridRecord, source->GetQRecord(), source->GetFunctionRecords(), source->IsReadTransient(),
                    false);
}
