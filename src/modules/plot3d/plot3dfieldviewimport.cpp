// The import of a PLOT3D simulation through the PLOT3D file chooser: loading
// grid, Q and function files with their boundary files, and applying a
// FieldView restart (as a display document written beside the data) or a
// display file to every viewer of the simulation.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/boundary/fvbndfile.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/restart/fieldviewdocument.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace
{

const QString kDocumentName = QStringLiteral("fieldview-import~analyze.disp");

QJsonArray StringArray(const QStringList &strings)
{
    return QJsonArray::fromStringList(strings);
}

QJsonArray IntegerArray(const QVector<qint64> &values)
{
    QJsonArray array;
    for (qint64 value : values)
        array.append(value);
    return array;
}

// The display document of a restart for the simulation: seeds placed on its
// grid file, surfaces filed under its block names, and the data files it
// shows written into the user settings.
QJsonObject BuildImportDocument(const CPlot3DSimulation &simulation, SFieldViewRestart restart,
                                bool alwaysFunctionFiles)
{
    restart.SetGridFile(simulation.GetGridFile());
    restart.ResolveSeedCoordinates();
    QStringList blockNames;
    for (const CItem *block : simulation.GetItemsOfKind(0))
        blockNames.append(block->GetNamePart(0));
    QJsonObject document = BuildFieldViewDisplayDocument(restart, 1.0, blockNames);

    QJsonObject settings = document.value(QStringLiteral("userCustomSettings")).toObject();
    settings.insert(QStringLiteral("dataFiles.gridFile"), simulation.GetGridFile());
    settings.insert(QStringLiteral("dataFiles.qFile"), simulation.GetQFile());
    if (simulation.GetGridFileList().size() > 1)
        settings.insert(QStringLiteral("dataFiles.gridFiles"), StringArray(simulation.GetGridFileList()));
    if (simulation.GetQFileList().size() > 1)
        settings.insert(QStringLiteral("dataFiles.qFiles"), StringArray(simulation.GetQFileList()));
    if (alwaysFunctionFiles || !simulation.GetFunctionFileList().isEmpty())
        settings.insert(QStringLiteral("dataFiles.functionFiles"), StringArray(simulation.GetFunctionFileList()));
    if (!simulation.GetGridFileIndexList().isEmpty())
        settings.insert(QStringLiteral("dataFiles.gridFileIndexList"), IntegerArray(simulation.GetGridFileIndexList()));
    document.insert(QStringLiteral("userCustomSettings"), settings);
    return document;
}

// False when the file could not be written whole.
bool WriteDocument(const QString &path, const QJsonObject &document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    return file.write(bytes) == bytes.size() && file.commit();
}

// The document's path in a directory; empty for an empty directory, which
// would otherwise name the file-system root.
QString DocumentPath(const QString &directory)
{
    return directory.isEmpty() ? QString() : directory + QDir::separator() + kDocumentName;
}

void WarnFieldViewSaveFailed(const CPlot3DSimulation &simulation, const QString &path)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QStringLiteral("FieldView Restart");
    message.text = QStringLiteral("Failed to save display file:\n%1").arg(path);
    Prompt::Message(&simulation, message);
}

// Loads the file into each viewer of the simulation, in ascending viewer
// order, up to the first that fails; with hideBlocks the whole-block
// selectables of a viewer that loaded are hidden, so that the restart's
// surfaces show. Sets the flag that skips the next display choice.
void ApplyToViewers(CPlot3DSimulation &simulation, const QString &path, bool hideBlocks)
{
    const qint64 simulationId = simulation.GetSimulationId();
    QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(simulationId);
    std::sort(viewers.begin(), viewers.end());
    for (qint64 viewerId : qAsConst(viewers)) {
        simulation.BeginChange();
        const bool loaded = simulation.LoadDisplayFile(path, viewerId);
        if (loaded && hideBlocks) {
            const SelectableList blocks =
                CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, CBlock::kBlockMask, false);
            for (ISelectable *block : blocks)
                block->SetVisible(false, false);
        }
        simulation.EndChange(false);
        if (!loaded)
            break;
    }
    simulation.SetSkipNextDisplayChoice(true);
}

// The blocks one load made and the file index its first block number got.
struct SLoadedGridFile
{
    QString fileName;
    QVector<qint64> blockIds;
    qint64 fileIndexOffset = 0;
};

} // namespace

bool CPlot3DSimulation::ImportWithDialog()
{
    const std::unique_ptr<QDialog> widget = DialogFactories::Create(QString::fromLatin1(kPlot3DDialogName), nullptr);
    auto *dialog = dynamic_cast<IPlot3DDialog *>(widget.get());
    if (!dialog)
        return false;
    if (GetGridFileList().size() >= 2 || GetQFileList().size() >= 2)
        dialog->PrepareDataFiles(GetGridFileList(), GetGridFileIndexList(), GetQFileList(), GetFunctionFileList(),
                                 GetFunctionVariableNames(), IsReadTransient());
    else
        dialog->SetSingleFiles(GetGridFile(), GetGridFileIndexList(), GetQFile(), GetFunctionFileList(),
                               GetFunctionVariableNames(), IsReadTransient());
    dialog->SetPreviousFiles(GetDisplayFilePath(), m_lastFieldViewRestartFile);

    if (DialogRunner::Run(*widget) != QDialog::Accepted)
        return false;

    const bool fieldViewChosen = dialog->IsFieldViewChosen();
    const QString displayFile = dialog->GetDisplayFilePath();
    const bool noDataRead = dialog->IsNoDataRead();
    if (fieldViewChosen)
        m_lastFieldViewRestartFile = dialog->GetFieldViewRestartPath();

    const bool hasData = !GetGridFile().isEmpty() || !GetGridFileList().isEmpty();
    if (noDataRead && (fieldViewChosen || !displayFile.isEmpty()) && !hasData) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = QStringLiteral("No Data Read");
        message.text = QStringLiteral("The simulation has no data loaded.\n\n'No Data Read' applies a display on top "
                                      "of existing data \u2014 load data first, or uncheck 'No Data Read'.");
        Prompt::Message(this, message);
        return false;
    }

    if (noDataRead && fieldViewChosen) {
        const QJsonObject document = BuildImportDocument(*this, dialog->GetFieldViewRestart(), false);
        QString directory = GetDirectory();
        if (directory.isEmpty() && !GetGridFile().isEmpty())
            directory = QFileInfo(GetGridFile()).absolutePath();
        const QString path = DocumentPath(directory);
        if (path.isEmpty() || !WriteDocument(path, document)) {
            WarnFieldViewSaveFailed(*this, path);
            return false;
        }
        ApplyToViewers(*this, path, false);
        return true;
    }
    if (noDataRead && !displayFile.isEmpty()) {
        ApplyToViewers(*this, displayFile, false);
        return true;
    }

    const QList<CDataPack> gridRecords = dialog->GetGridRecords();
    const QList<CDataPack> qRecords = dialog->GetQRecords();
    const QString kFileName = QStringLiteral("FileName");
    if (gridRecords.isEmpty() || gridRecords.first().GetString(kFileName, QString()).isEmpty())
        return false;

    const QDir folder = QFileInfo(gridRecords.first().GetString(kFileName, QString())).absoluteDir();
    SetName(folder.dirName() + QStringLiteral("-Plot3D"));
    SetToolTip(folder.absolutePath());

    const bool readTransient = dialog->IsReadTransient();
    QList<SLoadedGridFile> loaded;
    for (int n = 0; n < gridRecords.size(); ++n) {
        SLoadedGridFile file;
        file.fileName = gridRecords.at(n).GetString(kFileName, QString());
        if (n > 0 && file.fileName.isEmpty())
            continue;
        const bool append = n > 0;
        const QVector<qint64> before = GetItemIdsOfKind(0);
        file.fileIndexOffset = append ? before.size() : 0;
        LoadData(gridRecords.at(n), n < qRecords.size() ? qRecords.at(n) : CDataPack(),
                 append ? QList<CDataPack>() : dialog->GetFunctionRecords(), readTransient, append);
        for (qint64 id : GetItemIdsOfKind(0)) {
            if (!append || !before.contains(id))
                file.blockIds.append(id);
        }
        loaded.append(file);
    }

    // Grid numbers in a boundary file count the blocks of the grid file it
    // lies beside; appended files number their blocks after the first's.
    QStringList applied;
    for (const SLoadedGridFile &file : qAsConst(loaded)) {
        const QString boundaryFile = FindNewestFvbndFile(file.fileName);
        if (boundaryFile.isEmpty() || applied.contains(boundaryFile))
            continue;
        applied.append(boundaryFile);
        ApplyBoundaryFiles({boundaryFile}, file.blockIds, file.fileIndexOffset);
    }

    if (fieldViewChosen) {
        const QJsonObject document = BuildImportDocument(*this, dialog->GetFieldViewRestart(), true);
        const QString path = DocumentPath(GetDirectory());
        if (path.isEmpty() || !WriteDocument(path, document))
            CDebugLog::Instance()->Log(QStringLiteral("FieldView Restart: failed to save display file %1").arg(path), 0);
        else
            ApplyToViewers(*this, path, true);
    }
    if (!displayFile.isEmpty() && QFileInfo::exists(displayFile))
        ApplyToViewers(*this, displayFile, false);
    return true;
}
