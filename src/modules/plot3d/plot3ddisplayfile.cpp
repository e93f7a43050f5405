// ".disp" display files of a PLOT3D simulation: writing one per viewer into
// the simulation's directory, offering and loading them, and bringing back
// the data files they name. Users edit display files and move them with
// their data, so everything read from them is checked and bounded.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/debuglog.h"
#include "core/displayfile.h"
#include "core/prompt.h"
#include "frame/viewerdisplayfile.h"
#include "grid/gridfiledescriptor.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/plot3ddisplayfilekeys.h"
#include "modules/plot3d/plot3dfilerecords.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "ui/dialogs/displayfileoffer.h"
#include "view/mainwindowpane.h"
#include "view/oglviewer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace
{
// Writing and reading below share these keys, so a change to one affects display files that are
// already saved.
const QString kGridFileKey = QLatin1String(kDisplayGridFileKey);
const QString kQFileKey = QLatin1String(kDisplayQFileKey);
const QString kGridFilesKey = QLatin1String(kDisplayGridFilesKey);
const QString kQFilesKey = QLatin1String(kDisplayQFilesKey);
const QString kFunctionFilesKey = QLatin1String(kDisplayFunctionFilesKey);
const QString kIndexListKey = QLatin1String(kDisplayGridIndexListKey);

QJsonArray ToJsonArray(const QStringList &strings)
{
    return QJsonArray::fromStringList(strings);
}

QStringList Strings(const QJsonValue &value)
{
    QStringList strings;
    // A missing value or one that is not an array reads as an empty array, so the result is simply
    // empty.
    for (const QJsonValue &element : value.toArray()) {
        if (element.isString())
            strings.append(element.toString());
    }
    return strings;
}

// The list under listKey, else the single name under singleKey when it is
// not empty.
QStringList FileNames(const QJsonObject &settings, const QString &listKey, const QString &singleKey)
{
    QStringList names = Strings(settings.value(listKey));
    const QString single = settings.value(singleKey).toString();
    if (names.isEmpty() && !single.isEmpty())
        names.append(single);
    return names;
}

bool IsRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// A data file that is not where it was written is looked for beside the
// display file, then in the simulation's directory; found nowhere, it stays.
QString ResolveDataFile(const QString &path, const QString &displayFilePath, const QString &directory)
{
    // An empty path is returned as it is, which keeps its place in the list; a file still at its
    // written location wins over copies elsewhere.
    if (path.isEmpty() || IsRegularFile(path))
        return path;
    // Only the last part of the stored path is used: "/old/run/wing.x" named by
    // "/new/case/view.disp" is looked for as "/new/case/wing.x".
    const QString name = QFileInfo(path).fileName();
    const QString beside = QDir(QFileInfo(displayFilePath).absolutePath()).filePath(name);
    if (IsRegularFile(beside))
        return beside;
    if (!directory.isEmpty()) {
        const QString inDirectory = QDir(directory).filePath(name);
        if (IsRegularFile(inDirectory))
            return inDirectory;
    }
    return path;
}

// Gives exactly one result per path in the same order, found or not, because grid and Q files are
// paired by position.
QStringList ResolveDataFiles(const QStringList &paths, const QString &displayFilePath, const QString &directory)
{
    QStringList resolved;
    for (const QString &path : paths)
        resolved.append(ResolveDataFile(path, displayFilePath, directory));
    return resolved;
}

} // namespace

// Starts from the viewer's own custom settings and adds the data file names, so that
// ReapplyDataFiles can later load the data from the display file alone. Returns false without
// writing when the viewer has no pane.
bool CPlot3DSimulation::WriteDisplayFile(qint64 viewerId)
{
    COglViewer *pane = FindMainWindowPane(viewerId);
    if (!pane)
        return false;
    const QJsonObject display = BuildDisplayJson(viewerId);
    QJsonObject settings = DisplayFile::ViewerUserCustomSettings(display, viewerId, GetSimulationId());
    // The single names are written in any case, even when empty; FileNames ignores an empty one on
    // reading.
    settings.insert(kGridFileKey, GetGridFile());
    settings.insert(kQFileKey, GetQFile());
    // With one grid the single key is enough. From two on the full list is written as well, and
    // FileNames prefers it.
    if (GetGridFileList().size() >= 2)
        settings.insert(kGridFilesKey, ToJsonArray(GetGridFileList()));
    if (GetQFileList().size() >= 2)
        settings.insert(kQFilesKey, ToJsonArray(GetQFileList()));
    // Function files have no single key, so even one file is written as a list.
    if (!GetFunctionFileList().isEmpty())
        settings.insert(kFunctionFilesKey, ToJsonArray(GetFunctionFileList()));
    const QVector<qint64> indices = GetGridFileIndexList();
    // An empty list is left out; reading then falls back to all blocks of the first grid.
    if (!indices.isEmpty()) {
        QJsonArray numbers;
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
        for (qint64 index : indices)
            numbers.append(double(index));
        settings.insert(kIndexListKey, numbers);
    }

    // Never into the file-system root, never over another display file.
    return DisplayFile::WriteViewer(*this, GetDirectory(), QDateTime::currentDateTime(), settings, pane->SaveViewToJson(),
                                    display, QStringLiteral("PLOT3D"));
}

bool CPlot3DSimulation::LoadDisplayFile(const QString &path, qint64 viewerId)
{
    DisplayFile::SViewerLoad load;
    // Without a pane both view callbacks stay unset, while the data files and display settings are
    // still handed to the loader.
    if (COglViewer *pane = FindMainWindowPane(viewerId)) {
        load.loadViewState = [pane](const QByteArray &viewState) { pane->LoadState(viewState); };
        load.loadViewJson = [pane](const QJsonObject &viewer) { pane->LoadViewFromJson(viewer); };
    }
    // The path is captured by reference, so this callback may only run while LoadDisplayFile is
    // still active.
    load.beforeDisplay = [this, &path](const QJsonObject &document) { ReapplyDataFiles(document, path); };
    load.applyDisplay = [this, viewerId](const QJsonObject &display, double version) {
        return ApplyViewportDisplay(display, viewerId, version);
    };
    return DisplayFile::LoadViewer(*this, path, viewerId, load);
}

bool CPlot3DSimulation::ChooseDisplayFile(qint64 viewerId)
{
    // The flag works once: it suppresses this offer and is cleared, so the next call asks again.
    if (m_skipNextDisplayChoice) {
        m_skipNextDisplayChoice = false;
        return false;
    }
    return DisplayFileOffer::ChooseAndLoad(GetDirectory(), GetDisplayFilePath(), [this, viewerId](const QString &path) {
        return LoadDisplayFile(path, viewerId);
    });
}

bool CPlot3DSimulation::HasBlockGrids() const
{
    const CSimulationGrid record = CGridManager::Instance()->GetSimulationRecord(GetSimulationId());
    const QVector<qint64> blocks = GetItemIdsOfKind(0);
    // True as soon as one item of kind 0 is registered with the grid manager; with no such items
    // the result is false.
    return std::any_of(blocks.cbegin(), blocks.cend(), [&record](qint64 id) { return record.hasItem(id); });
}

// Resolves the stored paths, has a record source turn them into records, and loads them one grid
// at a time. A missing first grid ends the work before anything is loaded, whereas a later grid
// without a record is only skipped.
void CPlot3DSimulation::ReapplyDataFiles(const QJsonObject &document, const QString &displayFilePath)
{
    // The record names files as soon as a simulation file is opened; only
    // registered grids tell that the data are already there.
    if (HasBlockGrids())
        return;
    const QJsonObject settings = document.value(QStringLiteral("userCustomSettings")).toObject();
    const QString directory = GetDirectory();
    const QStringList grids =
        ResolveDataFiles(FileNames(settings, kGridFilesKey, kGridFileKey), displayFilePath, directory);
    const QStringList qs = ResolveDataFiles(FileNames(settings, kQFilesKey, kQFileKey), displayFilePath, directory);
    const QStringList functions =
        ResolveDataFiles(Strings(settings.value(kFunctionFilesKey)), displayFilePath, directory);
    // value(0) gives an empty string for an empty list, so a display file that names no grid ends
    // here too.
    const QString firstGrid = grids.value(0);
    if (firstGrid.isEmpty() || !IsRegularFile(firstGrid))
        return;

    std::unique_ptr<IPlot3DRecordSource> source = CreatePlot3DRecordSource();
    if (!source) {
        CDebugLog::Instance()->Log(QStringLiteral("PLOT3D: no file records can be prepared for the display file"), 0);
        return;
    }
    // A non-number reads as -1, as in the dialog, and is refused below.
    QVector<qint64> indices;
    for (const QJsonValue &number : settings.value(kIndexListKey).toArray())
        indices.append(DisplayFileBlockIndex(number.toDouble(-1.0)));
    if (indices.isEmpty()) {
        // The dimension list holds three numbers per block: 12 entries make 4 blocks, and the
        // indices become 0 to 3.
        const qint64 blocks = DescribeDataFile(firstGrid).GetInt64List(QStringLiteral("GridDimList"), {}).size() / 3;
        for (qint64 n = 0; n < blocks; ++n)
            indices.append(n);
    }
    // The block indices and the function files go with the first grid file.
    for (int n = 0; n < grids.size(); ++n) {
        // The one source is refilled for each grid, so its records are read and loaded before the
        // next pass. A Q list shorter than the grid list gives an empty Q path through value(n).
        source->SetSingleFiles(grids.at(n), n == 0 ? indices : QVector<qint64>(), qs.value(n),
                               n == 0 ? functions : QStringList(), {}, false);
        const CDataPack grid = source->GetGridRecord();
        // An empty file name means the source made no record. The block indices and function files
        // depend on the first grid, so its failure stops everything.
        if (grid.GetString(QStringLiteral("FileName"), QString()).isEmpty()) {
            if (n == 0)
                return;
            continue;
        }
        // Only the first grid carries indices read from the display file, which users may have
        // edited. The check comes before LoadData, so a bad index leaves nothing loaded.
        if (n == 0 && !Plot3DFileRecords::PicksExistingBlocks(grid)) {
            Prompt::Critical(this, Plot3DFileRecords::BadBlockIndexTitle(),
                             Plot3DFileRecords::BadBlockIndexText(grids.at(n)));
            return;
        }
        // The last argument is false for the first grid and true for each later one; three grids
        // give false, true, true.
        LoadData(grid, source->GetQRecord(), n == 0 ? source->GetFunctionRecords() : QList<CDataPack>(),
                 source->IsReadTransient(), n > 0);
    }
}
