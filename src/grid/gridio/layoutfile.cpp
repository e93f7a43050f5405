#include "grid/gridio/layoutfile.h"

#include "core/debuglog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Lines are read in pieces of this size and kept whole up to the longest
// line below; no file name is longer, so a longer line is consumed to its
// end, only its last bytes kept to see whether it names a CGNS file.
constexpr qint64 kReadPiece = 4096;
constexpr int kMaxLineLength = 1 << 16;
constexpr int kKeptTail = 16;
const QByteArray kLayoutHeader = QByteArrayLiteral("FIELDVIEW LAYOUT 1");

bool Fail(const QString &message, QString *error)
{
    CDebugLog::Instance()->Log(message, 0);
    if (error)
        *error = message;
    return false;
}

// Reads the next line whole, without its line end (LF or CR LF). False at
// the end of the file or on a read error.
bool ReadWholeLine(QFile &file, QByteArray *line, bool *overlong)
{
    line->clear();
    *overlong = false;
    if (file.atEnd())
        return false;
    char piece[kReadPiece];
    while (!file.atEnd()) {
        const qint64 got = file.readLine(piece, sizeof(piece));
        if (got <= 0)
            return false;
        line->append(piece, int(got));
        if (line->size() > kMaxLineLength) {
            *overlong = true;
            line->remove(0, line->size() - kKeptTail);
        }
        if (piece[got - 1] == '\n')
            break;
    }
    if (line->endsWith('\n'))
        line->chop(1);
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

bool IsLayoutHeader(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line == kLayoutHeader;
}

QString MissingHeader(const QString &layoutFileName)
{
    return QStringLiteral("Layout file %1 does not begin with the line \"%2\"")
        .arg(layoutFileName, QString::fromLatin1(kLayoutHeader));
}

QString InFolderOf(const QString &referenceFilePath, const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(referenceFilePath).absoluteDir().absoluteFilePath(fileName));
}

} // namespace

QString ResolveCgnsSeriesFile(const QString &fileName, const QString &referenceFilePath)
{
    const QString candidate = InFolderOf(referenceFilePath, fileName);
    if (QFileInfo::exists(candidate))
        return candidate;
    static const QRegularExpression dotForm(QStringLiteral("(.*)\\.t(\\d+)\\.cgns$"));
    static const QRegularExpression dashForm(QStringLiteral("(.*)-t(\\d+)\\.cgns$"));
    QString other;
    const QRegularExpressionMatch dot = dotForm.match(fileName);
    if (dot.hasMatch()) {
        other = dot.captured(1) + QStringLiteral("-t") + dot.captured(2) + QStringLiteral(".cgns");
    } else {
        const QRegularExpressionMatch dash = dashForm.match(fileName);
        if (dash.hasMatch())
            other = dash.captured(1) + QStringLiteral(".t") + dash.captured(2) + QStringLiteral(".cgns");
    }
    if (!other.isEmpty()) {
        const QString alternative = InFolderOf(referenceFilePath, other);
        if (QFileInfo::exists(alternative))
            return alternative;
    }
    return candidate;
}

bool HasLayoutFileHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return IsLayoutHeader(file.readLine(kLayoutHeader.size() + 3));
}

bool ReadFvlayoutFile(const QString &layoutFileName, QStringList *files, QString *error)
{
    files->clear();
    // A regular file only: opening a pipe or device would block or never end.
    QFile file(layoutFileName);
    if (!QFileInfo(layoutFileName).isFile() || !file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Failed to open Fvlayout file for reading: %1").arg(layoutFileName), error);

    // Listed names are outside input, only joined to the layout's folder
    // (an absolute name stays absolute); the working directory never changes.
    QStringList listed;
    QByteArray raw;
    bool overlong = false;
    for (int lineNumber = 1; ReadWholeLine(file, &raw, &overlong); ++lineNumber) {
        if (lineNumber == 1) {
            // Without it the grid readers refuse the layout: the result would
            // have steps and values but nothing to draw them on.
            if (overlong || !IsLayoutHeader(raw))
                return Fail(MissingHeader(layoutFileName), error);
            continue;
        }
        if (!raw.endsWith(".cgns"))
            continue;
        if (overlong) {
            return Fail(QStringLiteral("Line %1 of layout file %2 is longer than %3 bytes")
                            .arg(lineNumber)
                            .arg(layoutFileName)
                            .arg(kMaxLineLength),
                        error);
        }
        listed.append(ResolveCgnsSeriesFile(QFile::decodeName(raw), layoutFileName));
    }
    if (file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Failed to read Fvlayout file: %1").arg(layoutFileName), error);
    if (file.pos() == 0)
        return Fail(MissingHeader(layoutFileName), error);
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
    files->clear();
    if (gridFileName.endsWith(QLatin1String(".cgns"))) {
        *files = QStringList{gridFileName};
        return true;
    }
    QStringList listed;
    if (!ReadFvlayoutFile(gridFileName, &listed, error))
        return false;
    // The readers open each partition read-only; it has to be a regular file,
    // wherever the layout says it lies.
    for (const QString &path : qAsConst(listed)) {
        if (!QFileInfo(path).isFile()) {
            return Fail(QStringLiteral("Partition file %1 listed in layout file %2 does not exist or is not a regular file")
                            .arg(path, gridFileName),
                        error);
        }
        CDebugLog::Instance()->Log(QStringLiteral("Layout file %1 lists partition %2").arg(gridFileName, path), 2);
    }
    if (listed.isEmpty())
        return Fail(QStringLiteral("Layout file %1 lists no CGNS files").arg(gridFileName), error);
    *files = listed;
    return true;
}
