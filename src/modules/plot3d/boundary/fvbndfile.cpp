/*
 * Reads a boundary file line by line through three states, header, type names and face lines, and
 * finds such files on disk. Read strips comments, splits each line into fields and hands face
 * lines to ParseFaceLine, which leaves open ends marked. ResolveFaces must run afterwards with the
 * node counts of the blocks, since a face counts as placed only once its range is known to fit
 * one. The search functions build on one another, from listing a directory tree to picking one
 * newest file per grid.
 */
#include "modules/plot3d/boundary/fvbndfile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

namespace
{
// No legitimate line comes near this; a longer one is parsed from its head
// only, so a huge line cannot exhaust memory.
constexpr int kMaxLineBytes = 1 << 20;
constexpr qint64 kReadChunk = 64 * 1024;
// A face line uses ten fields; more are only counted.
constexpr int kMaxFields = 16;

enum EState_e { StateHeader, StateTypeNames, StateFaces };

// Reads one line, keeping at most kMaxLineBytes of it; false at the end.
bool ReadBoundedLine(QFile &file, QByteArray &line)
{
    line.clear();
    if (file.atEnd())
        return false;
    // Reads on to the line's end even once the cap is reached, dropping the excess, so the next
    // call starts at a new line and not in the middle of this one.
    while (!file.atEnd()) {
        const QByteArray chunk = file.readLine(kReadChunk);
        if (chunk.isEmpty())
            break;
        if (line.size() < kMaxLineBytes)
            line.append(chunk.left(kMaxLineBytes - line.size()));
        if (chunk.endsWith('\n'))
            break;
    }
    return true;
}

// The line without its "##" comment.
QString StripComment(const QString &line)
{
    const int comment = line.indexOf(QLatin1String("##"));
    return comment < 0 ? line : line.left(comment);
}

// The first kMaxFields fields split at runs of white space, and their count.
struct SLineFields
{
    QStringList fields;
    int count = 0;
};

SLineFields SplitFields(const QString &text)
{
    SLineFields result;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        while (i < size && text.at(i).isSpace())
            ++i;
        if (i >= size)
            break;
        const int start = i;
        while (i < size && !text.at(i).isSpace())
            ++i;
        if (result.fields.size() < kMaxFields)
            result.fields.append(text.mid(start, i - start));
        ++result.count;
    }
    return result;
}

bool ParseInteger(const QString &field, qint64 &value)
{
    bool ok = false;
    const qint64 parsed = field.toLongLong(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

bool InsideBlock(qint64 low, qint64 high, qint64 count)
{
    return low >= 1 && low <= count && high >= 1 && high <= count;
}
} // namespace

bool SFvbndFile::Read(const QString &filePath)
{
    *this = SFvbndFile();
    path = filePath;
    if (!QFileInfo::exists(filePath)) {
        error = QStringLiteral("File does not exist: %1").arg(filePath);
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("Cannot open file: %1").arg(filePath);
        return false;
    }

    EState_e state = StateHeader;
    QByteArray bytes;
    while (ReadBoundedLine(file, bytes)) {
        const QString text = StripComment(QString::fromUtf8(bytes));
        const SLineFields line = SplitFields(text);
        // Blank lines and lines holding nothing but a comment are skipped in every state, so
        // first() below has a field to return.
        if (line.count == 0)
            continue;
        switch (state) {
        case StateHeader:
            if (line.fields.first().compare(QLatin1String("FVBND"), Qt::CaseInsensitive) != 0) {
                error = QStringLiteral("Missing FVBND header token");
                return false;
            }
            // A header without both version numbers is accepted and leaves the version at 0.0,
            // which reads face lines without a flip field.
            if (line.count >= 3) {
                qint64 major = 0;
                qint64 minor = 0;
                if (!ParseInteger(line.fields.at(1), major) || !ParseInteger(line.fields.at(2), minor)) {
                    error = QStringLiteral("Invalid FVBND version");
                    return false;
                }
                majorVersion = major;
                minorVersion = minor;
            }
            state = StateTypeNames;
            break;
        case StateTypeNames:
            // The section word must stand alone: a type named "Boundaries outer" has a count of 2
            // and stays a name.
            if (line.count == 1 && line.fields.first().compare(QLatin1String("BOUNDARIES"), Qt::CaseInsensitive) == 0)
                state = StateFaces;
            else
                typeNames.append(text.simplified());
            break;
        case StateFaces: {
            SBoundaryFace face;
            // A face line that does not parse is dropped and reading goes on; it does not make
            // Read fail.
            if (!ParseFaceLine(line.fields, face))
                break;
            // Type numbers are 1-based, so type 2 takes typeNames.at(1). A number outside the list
            // keeps the face with an empty name.
            if (face.typeIndex >= 1 && face.typeIndex <= typeNames.size())
                face.name = typeNames.at(int(face.typeIndex - 1));
            faces.append(face);
            break;
        }
        }
    }
    // Still waiting for a header means that no line had any content. A file that ends before its
    // faces is accepted with an empty face list.
    if (state == StateHeader) {
        error = QStringLiteral("Empty FVBND file");
        return false;
    }
    return true;
}

bool SFvbndFile::ParseIndex(const QString &field, qint64 &value, bool &isLast)
{
    // The flag, not the -1, is what ResolveFaces goes by, because -1 can also be written in the
    // file as a plain number.
    if (field == QLatin1String("$")) {
        value = -1;
        isLast = true;
        return true;
    }
    isLast = false;
    return ParseInteger(field, value);
}

bool SFvbndFile::ParseFaceLine(const QStringList &fields, SBoundaryFace &face) const
{
    if (fields.size() < 8)
        return false;
    // Filled apart from the caller's face, which is assigned at the end, so a failed line leaves
    // it untouched.
    SBoundaryFace parsed;
    bool minimumIsLast = false;
    const auto minimum = [&minimumIsLast](const QString &field, qint64 &value) {
        return ParseIndex(field, value, minimumIsLast) && !minimumIsLast;
    };
    if (!ParseInteger(fields.at(0), parsed.typeIndex) || !ParseInteger(fields.at(1), parsed.gridNumber) ||
        !minimum(fields.at(2), parsed.imin) || !ParseIndex(fields.at(3), parsed.imax, parsed.imaxIsLast) ||
        !minimum(fields.at(4), parsed.jmin) || !ParseIndex(fields.at(5), parsed.jmax, parsed.jmaxIsLast) ||
        !minimum(fields.at(6), parsed.kmin) || !ParseIndex(fields.at(7), parsed.kmax, parsed.kmaxIsLast))
        return false;

    qint64 side = 1;
    // From version 1.4 on, a line of ten fields carries the flip flag ninth and the side tenth.
    // Otherwise a ninth field is the side; with eight the side stays 1.
    if (IsFlipVersion() && fields.size() >= 10) {
        const QString flip = fields.at(8).trimmed().toUpper();
        parsed.flipNormal = flip == QLatin1String("T") || flip == QLatin1String("TRUE") || flip == QLatin1String("1");
        if (!ParseInteger(fields.at(9), side))
            return false;
    } else if (fields.size() >= 9 && !ParseInteger(fields.at(8), side)) {
        return false;
    }
    // Only the sign counts: -3 becomes -1, while 0 and 5 become 1.
    parsed.side = side < 0 ? -1 : 1;
    face = parsed;
    return true;
}

void SFvbndFile::ResolveFaces(const QMap<qint64, IVector3D> &nodeCounts)
{
    for (SBoundaryFace &face : faces) {
        // Cleared first, so each early continue below leaves the face unplaced, also when the
        // faces are resolved again for other blocks.
        face.isFace = false;
        // Checked before the subtraction: a grid number may be any 64-bit value.
        if (face.gridNumber < 1 || !nodeCounts.contains(face.gridNumber - 1))
            continue;
        const IVector3D counts = nodeCounts.value(face.gridNumber - 1);
        if (face.imaxIsLast)
            face.imax = counts.x;
        if (face.jmaxIsLast)
            face.jmax = counts.y;
        if (face.kmaxIsLast)
            face.kmax = counts.z;
        // A range reaching past the block would make its surface read past the grid.
        if (!InsideBlock(face.imin, face.imax, counts.x) || !InsideBlock(face.jmin, face.jmax, counts.y) ||
            !InsideBlock(face.kmin, face.kmax, counts.z))
            continue;
        // Tries I, J, K in the same order as GetConstantDirection, so both settle on one direction
        // when several ranges are a single index. In a block of 33 x 17 x 9 nodes, j from 17 to 17
        // gives direction 1, index 17 and count 17, hence face 3; j at 5 gives -1.
        int direction = -1;
        qint64 index = 0;
        qint64 count = 0;
        if (face.imin == face.imax)
            direction = 0, index = face.imin, count = counts.x;
        else if (face.jmin == face.jmax)
            direction = 1, index = face.jmin, count = counts.y;
        else if (face.kmin == face.kmax)
            direction = 2, index = face.kmin, count = counts.z;
        if (direction < 0)
            continue;
        face.isFace = true;
        // A plane inside the block stays at its own index.
        face.face = index == 1 ? 2 * direction : (index == count ? 2 * direction + 1 : -1);
    }
}

QList<QFileInfo> ListFvbndFiles(const QString &anyFilePath)
{
    QList<QFileInfo> files;
    const QDir directory = QFileInfo(anyFilePath).absoluteDir();
    if (!directory.exists())
        return files;
    // Without FollowSymlinks no directory link is entered, so no loop either.
    QDirIterator it(directory.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.suffix().toLower() == QLatin1String("fvbnd"))
            files.append(info);
    }
    return files;
}

QString FindNewestFvbndFile(const QString &anyFilePath)
{
    const QList<QFileInfo> files = ListFvbndFiles(anyFilePath);
    if (files.isEmpty())
        return QString();
    int newest = 0;
    QDateTime newestTime = files.first().lastModified();
    for (int n = 1; n < files.size(); ++n) {
        const QDateTime time = files.at(n).lastModified();
        if (time > newestTime)
            newest = n, newestTime = time;
    }
    return files.at(newest).absoluteFilePath();
}

QStringList FindNewestFvbndFiles(const QStringList &gridFiles)
{
    QStringList paths;
    QHash<QString, QString> newestOfDirectory;
    for (const QString &gridFile : gridFiles) {
        const QString directory = QFileInfo(gridFile).absolutePath();
        auto found = newestOfDirectory.find(directory);
        // An empty answer is stored too, so a directory without such files is not walked again for
        // its next grid.
        if (found == newestOfDirectory.end())
            found = newestOfDirectory.insert(directory, FindNewestFvbndFile(gridFile));
        if (!found->isEmpty() && !paths.contains(*found))
            paths.append(*found);
    }
    return paths;
}
