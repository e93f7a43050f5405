#include "grid/gridio/layoutfile.h"

#include "core/debuglog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Longest line taken from a layout file; longer lines are no file names we
// could open anyway.
constexpr qint64 kMaxLineLength = 4096;

bool Fail(const QString &message, QString *error)
{
    CDebugLog::Instance()->Log(message, 0);
    if (error)
        *error = message;
    return false;
}

} // namespace

bool ReadFvlayoutFile(const QString &layoutFileName, QStringList *files, QString *error)
{
    files->clear();
    QFile file(layoutFileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Failed to open Fvlayout file for reading: %1").arg(layoutFileName), error);

    // Listed names are outside input: they are only ever joined to the
    // layout file's own directory, never used to change the working directory.
    const QDir dir = QFileInfo(layoutFileName).absoluteDir();
    QStringList listed;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine(kMaxLineLength);
        if (raw.isEmpty() && file.error() != QFileDevice::NoError)
            return Fail(QStringLiteral("Failed to read Fvlayout file: %1").arg(layoutFileName), error);
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (!line.endsWith(QLatin1String(".cgns")))
            continue;
        const QString path = QDir::cleanPath(dir.absoluteFilePath(line));
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile()) {
            files->clear();
            return Fail(QStringLiteral("Partition file %1 listed in layout file %2 does not exist or is not a regular file")
                            .arg(path, layoutFileName),
                        error);
        }
        CDebugLog::Instance()->Log(QStringLiteral("Layout file %1 lists partition %2").arg(layoutFileName, path), 2);
        listed.append(path);
    }
    if (listed.isEmpty())
        return Fail(QStringLiteral("Layout file %1 lists no CGNS files").arg(layoutFileName), error);
    *files = listed;
    return true;
}

QStringList ReadFvlayoutFile(const QString &layoutFileName)
{
    QStringList files;
    ReadFvlayoutFile(layoutFileName, &files, nullptr);
    return files;
}

bool BuildCgnsPartitionList(const QString &gridFileName, QStringList *files, QString *error)
{
    if (gridFileName.endsWith(QLatin1String(".cgns"))) {
        *files = QStringList{gridFileName};
        return true;
    }
    return ReadFvlayoutFile(gridFileName, files, error);
}
