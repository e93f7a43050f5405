// The Kelvo run directory the solver is started in, and the zones' grids
// written as one PLOT3D grid file.

#include "modules/kelvo/kelvosimulation.h"

#include "core/filequestion.h"
#include "core/selectableinterface.h"
#include "core/services/process.h"
#include "grid/itemgridexport.h"
#include "modules/kelvo/kelvoitem.h"
#include "frame/selectablemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
// Binary, double precision, 3-D, multi-block, 4-byte record markers.
constexpr int kZoneGridFormat = 2;
// A steady grid serves every time; a series gives its first level.
constexpr double kZoneGridTime = 0.0;

// Makes the sub-directory one level below the run directory when missing.
bool EnsureRunSubdirectory(const QString &runDirectory, const QString &name)
{
    const QString path = runDirectory + QDir::separator() + name;
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path);
}
} // namespace

QString CKelvoSimulation::GetRunDirectory() const
{
    const QString directory = GetWorkingDirectory();
    return QDir::cleanPath(QDir(directory.isEmpty() ? QDir::currentPath() : directory).absolutePath());
}

bool CKelvoSimulation::PrepareRunDirectory(bool setProcessDirectory)
{
    const QString directory = GetRunDirectory();
    if (!PrepareRunDirectoryAt(directory))
        return false;
    if (setProcessDirectory) {
        if (auto *process = dynamic_cast<CProcess *>(GetProcess()))
            process->SetWorkingDirectory(directory);
    }
    return true;
}

bool CKelvoSimulation::PrepareRunDirectoryAt(const QString &directory)
{
    if (!EnsureRunSubdirectory(directory, QStringLiteral("restart")) ||
        !EnsureRunSubdirectory(directory, QStringLiteral("backup")))
        return false;
    const QString inputFile = directory + QDir::separator() + QStringLiteral("input_file");
    return ExportInputFile(inputFile, 0, {}, true, false);
}

bool CKelvoSimulation::ExportZoneGrids(qint64 viewerId, const QString &path, bool selectedOnly)
{
    QVector<qint64> zoneIds;
    if (selectedOnly && viewerId != -1) {
        const QList<ISelectable *> selected = CSelectableManager::Instance()->GetSelectedSelectables(
            viewerId, GetSimulationId(), CKelvoItem::kZoneType);
        for (const ISelectable *selectable : selected) {
            if (!zoneIds.contains(selectable->GetItemId()))
                zoneIds.append(selectable->GetItemId());
        }
    }
    if (zoneIds.isEmpty())
        zoneIds = GetItemIdsOfKind(CKelvoItem::kZoneKind);
    if (zoneIds.isEmpty())
        return false;

    QString target = path;
    if (target.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = QCoreApplication::translate("CKelvoSimulation", "Select grid file");
        request.filter = QCoreApplication::translate("CKelvoSimulation", "All Files (*)");
        target = FileQuestion::AskOne(this, request);
        if (target.isEmpty())
            return false;
    }
    if (QFileInfo(target).suffix().isEmpty())
        target = QStringLiteral("%1.x").arg(target);
    return ExportItemGrids(GetSimulationId(), target, zoneIds, kZoneGridFormat, kZoneGridTime, true);
}
