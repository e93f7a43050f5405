// The rows of the PLOT3D file dialog that bring in earlier work: a display
// file whose settings name the data files, and a FieldView restart kept for
// the import and, on an empty dialog, filling the file sets. Both are files
// users edit and move with their data, so every path read from them is
// checked before it is used.

#include "modules/plot3d/plot3ddialog.h"

#include "core/prompt.h"
#include "grid/gridfiledescriptor.h"
#include "modules/plot3d/plot3ddisplayfilekeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace
{
const QString kDisplayWarningTitle = QStringLiteral("Display File");
const QString kFieldViewWarningTitle = QStringLiteral("FieldView Import");

void WarnInDialog(const QString &title, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = title;
    message.text = text;
    Prompt::Message(nullptr, message);
}

// Every element as a string (a non-string reads as an empty path, keeping
// the positions that pair grid and Q files).
QStringList DisplayPathList(const QJsonValue &value)
{
    QStringList paths;
    for (const QJsonValue &element : value.toArray())
        paths.append(element.toString());
    return paths;
}

// The list under listKey, else the single path under singleKey.
QStringList DisplayPaths(const QJsonObject &settings, const char *listKey, const char *singleKey)
{
    const QStringList listed = DisplayPathList(settings.value(QLatin1String(listKey)));
    if (!listed.isEmpty())
        return listed;
    const QString single = settings.value(QLatin1String(singleKey)).toString();
    return single.isEmpty() ? QStringList() : QStringList{single};
}

// A path that names no file is taken from beside the display file when a
// file of that name lies there; otherwise it stays as written.
QStringList RelocateBesideDisplayFile(QStringList paths, const QString &displayFile)
{
    const QDir folder = QFileInfo(displayFile).absoluteDir();
    for (QString &path : paths) {
        if (path.isEmpty() || QFileInfo(path).isFile())
            continue;
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            continue;
        const QString beside = folder.filePath(name);
        if (QFileInfo(beside).isFile())
            path = beside;
    }
    return paths;
}

// The record of a file a restart names; an empty record for an empty path
// or one that names no file.
CDataPack RestartFileRecord(const QString &path, Plot3DFileRole_e role)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return CDataPack();
    return Plot3DFileRecords::Describe(path, role);
}
} // namespace

void CPlot3DDialog::ApplyDisplayFile()
{
    const QString path =
        ChooseFile(QStringLiteral("Select Display File"), QStringLiteral("Display Files (*.disp);;All Files (*)"));
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WarnInDialog(kDisplayWarningTitle, QStringLiteral("Could not open:\n%1").arg(path));
        return;
    }
    const QString invalidFormat = QStringLiteral("Invalid display file format.");
    // Nothing that large is a display file, and it is not read whole.
    if (file.size() > kMaxDisplayFileBytes) {
        WarnInDialog(kDisplayWarningTitle, invalidFormat);
        return;
    }
    const QByteArray content = file.read(kMaxDisplayFileBytes + 1);
    file.close();
    if (content.size() > kMaxDisplayFileBytes) {
        WarnInDialog(kDisplayWarningTitle, invalidFormat);
        return;
    }
    if (!content.trimmed().startsWith('{')) {
        WarnInDialog(kDisplayWarningTitle, QStringLiteral("Only JSON .disp files are supported here."));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (!document.isObject()) {
        WarnInDialog(kDisplayWarningTitle, invalidFormat);
        return;
    }

    const QJsonObject settings = document.object().value(QStringLiteral("userCustomSettings")).toObject();
    const QStringList grids =
        RelocateBesideDisplayFile(DisplayPaths(settings, kDisplayGridFilesKey, kDisplayGridFileKey), path);
    const QStringList qs = RelocateBesideDisplayFile(DisplayPaths(settings, kDisplayQFilesKey, kDisplayQFileKey), path);
    const QStringList functions =
        RelocateBesideDisplayFile(DisplayPathList(settings.value(QLatin1String(kDisplayFunctionFilesKey))), path);
    if (grids.isEmpty() || !QFileInfo(grids.first()).isFile()) {
        WarnInDialog(kDisplayWarningTitle, QStringLiteral("Display file does not reference an accessible grid file."));
        return;
    }

    // A non-number reads as -1, which OK refuses.
    QVector<qint64> indices;
    for (const QJsonValue &number : settings.value(QLatin1String(kDisplayGridIndexListKey)).toArray())
        indices.append(DisplayFileBlockIndex(number.toDouble(-1.0)));
    if (indices.isEmpty())
        indices = Plot3DFileRecords::AllBlocks(DescribeDataFile(grids.first()));

    if (!IsNoDataRead())
        PrepareDataFiles(grids, indices, qs, functions, QList<QStringList>(), false);
    m_displayFilePath = path;
    ShowAppliedFile(m_pDisplayFileItem, path);
}

void CPlot3DDialog::ApplyFieldViewRestart()
{
    const QString path = ChooseFile(QStringLiteral("Select FieldView Restart File"),
                                    QStringLiteral("FieldView Restart (*.dat);;All Files (*)"));
    if (path.isEmpty())
        return;
    if (!SFieldViewRestart::IsRestartFile(path)) {
        WarnInDialog(kFieldViewWarningTitle,
                     QStringLiteral("This file is not a valid FieldView restart .dat file:\n%1").arg(path));
        return;
    }
    SFieldViewRestart restart;
    if (!restart.Read(path)) {
        WarnInDialog(kFieldViewWarningTitle, QStringLiteral("Failed to parse FieldView restart files."));
        return;
    }

    const bool hasGrid = !m_gridRecords.isEmpty() && Plot3DFileRecords::IsUsable(m_gridRecords.first());
    if (!hasGrid && !IsNoDataRead()) {
        // A set per position, also where a file is missing: a set without a
        // grid stops OK when it comes first and is skipped otherwise.
        const int sets = std::max(restart.gridFiles.size(), restart.qFiles.size());
        for (int n = 0; n < sets; ++n) {
            CDataPack grid = RestartFileRecord(restart.gridFiles.value(n), Plot3DFileRole_Grid);
            if (grid.GetBool(QStringLiteral("IsValid"), true) && !Plot3DFileRecords::FileName(grid).isEmpty())
                grid.SetInt64List(QStringLiteral("FileIndexList"), Plot3DFileRecords::AllBlocks(grid),
                                  QVector<qint64>());
            m_gridRecords.append(grid);
            m_qRecords.append(RestartFileRecord(restart.qFiles.value(n), Plot3DFileRole_Q));
        }
    }

    m_fieldViewData = restart;
    m_fieldViewApplied = true;
    m_fieldViewPath = path;
    ShowAppliedFile(m_pFieldViewFileItem, path);
    RebuildSetRows();
    UpdateTransientBox();
}
