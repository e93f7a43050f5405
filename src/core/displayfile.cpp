/*
 * Names, writes, finds and reads display files, keeping no state between calls. Writing runs from
 * Stamp through FreeAnalyzePath to WriteAnalyze, which claims a name with an empty file and then
 * replaces that file with the finished document. For reading, ReadContent loads a bounded number
 * of bytes, IsBinary tells the two forms apart, and ReadBinary or ReadJson splits the content into
 * its parts. ListsFit checks the list lengths of a JSON display. Failures come back as return
 * values; only writing logs them.
 */
#include "core/displayfile.h"

#include "core/boundedread.h"
#include "core/debuglog.h"
#include "core/services/progress.h"

#include <QDataStream>
#include <QDirIterator>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace
{
// Files named within one second in one directory: one per open simulation.
constexpr int kLastDisplayFileCounter = 999;
// Names another writer took between finding and claiming them.
constexpr int kDisplayFileClaimAttempts = 8;

// Level 0 passes the log's default level of 0; a message at level 1 appears only once the debug
// level is raised.
void LogDisplayFileFailure(const QString &logPrefix, const QString &text, int level = 0)
{
    CDebugLog::Instance()->Log(QStringLiteral("%1: %2").arg(logPrefix, text), level);
}
} // namespace

namespace DisplayFile
{
bool ListsFit(const QJsonObject &display, qint64 itemCount, QString *why)
{
    // Anything that is not an array, a missing key included, counts as 0 entries and so fits; why
    // may be null.
    const auto fits = [why](const QJsonValue &list, const QString &name, qint64 bound) {
        const qint64 size = list.isArray() ? list.toArray().size() : 0;
        if (size <= bound)
            return true;
        if (why)
            *why = QStringLiteral("\"%1\" holds %2 entries, more than the %3 it may").arg(name).arg(size).arg(bound);
        return false;
    };
    // "blocks" is consulted only when the key "meshBlocks" is absent, not when it is merely empty
    // or malformed.
    const QString itemsKey =
        display.contains(QStringLiteral("meshBlocks")) ? QStringLiteral("meshBlocks") : QStringLiteral("blocks");
    const QJsonValue items = display.value(itemsKey);
    if (!fits(items, itemsKey, itemCount))
        return false;
    // The bound holds for each item's surfaces separately, not for their sum. A missing "disp" or
    // "surfaces" turns into an empty value along the chain and passes.
    for (const QJsonValue &item : items.toArray()) {
        const QJsonValue surfaces = item.toObject().value(QStringLiteral("disp")).toObject().value(QStringLiteral("surfaces"));
        if (!fits(surfaces, itemsKey + QStringLiteral(" surfaces"), kMaxListEntries))
            return false;
    }
    for (const QString &key : {QStringLiteral("coordinateSurfaces"), QStringLiteral("streamlines"),
                               QStringLiteral("isoSurfaces"), QStringLiteral("extremePoints")}) {
        if (!fits(display.value(key), key, kMaxListEntries))
            return false;
    }
    return true;
}

QString Stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd~hh-mm-ss"));
}

QDateTime WrittenAt(const QString &path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    // The full forms come first because the date alone would also match
    // "2024-03-05~14-07-09~analyze.disp" and lose the time. Each form is as long as the text it
    // matches, so its size, 19 or 10, is also where the closing '~' must stand.
    for (const QString &form : {QStringLiteral("yyyy-MM-dd~hh-mm-ss"), QStringLiteral("yyyy-MM-dd~hh:mm:ss"),
                                QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime stamped = QDateTime::fromString(name.left(form.size()), form);
        // A stamp ends the name's first part.
        if (stamped.isValid() && name.mid(form.size(), 1) == QLatin1String("~"))
            return stamped;
    }
    return file.exists() ? file.lastModified() : QDateTime();
}

QString FreeAnalyzePath(const QString &directory, const QDateTime &when)
{
    if (directory.isEmpty())
        return QString();
    const QString base = QStringLiteral("%1%2%3~analyze").arg(directory, QDir::separator(), Stamp(when));
    const QString first = base + QStringLiteral(".disp");
    if (!QFileInfo::exists(first))
        return first;
    // The name without a suffix is the first, so counting starts at 2, giving "_002" up to "_999".
    // A name found free here is not reserved; WriteAnalyze has to claim it.
    for (int counter = 2; counter <= kLastDisplayFileCounter; ++counter) {
        const QString path = QStringLiteral("%1_%2.disp").arg(base).arg(counter, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

QJsonObject Document(const QJsonObject &userCustomSettings, const QJsonObject &viewer,
                     const QJsonObject &viewportDisp)
{
    // These keys are the ones ReadJson looks up. QJsonObject keeps its keys sorted, which puts the
    // comment directly after the settings it explains.
    return QJsonObject{
        {QStringLiteral("userCustomSettings"), userCustomSettings},
        {QStringLiteral("userCustomSettings_comment"),
         QStringLiteral("Edit userCustomSettings above to customize display. Do not modify data below manually.")},
        {QStringLiteral("version"), 1.0},
        {QStringLiteral("viewer"), viewer},
        {QStringLiteral("viewportDisp"), viewportDisp}};
}

QString WriteAnalyze(const QString &directory, const QDateTime &when, const QJsonObject &document,
                     const QString &logPrefix)
{
    if (directory.isEmpty()) {
        // A simulation without a folder (a new one) has nowhere to keep its
        // display: a trace, not a failure.
        LogDisplayFileFailure(logPrefix, QStringLiteral("no directory to write the display file into"), 1);
        return QString();
    }
    // The name is claimed by creating the file, so that another writer that
    // found the same name free in the meantime moves on to the next one.
    QString path;
    for (int attempt = 0; attempt < kDisplayFileClaimAttempts && path.isEmpty(); ++attempt) {
        const QString candidate = FreeAnalyzePath(directory, when);
        if (candidate.isEmpty())
            break;
        QFile claim(candidate);
        // NewOnly makes the open fail when the file already exists. If the candidate exists after
        // a failed open, another writer was quicker and the next attempt looks for a new name; if
        // it does not, the directory itself refuses files and trying again would not help.
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = candidate;
        } else if (!QFileInfo::exists(candidate)) {
            LogDisplayFileFailure(logPrefix, QStringLiteral("could not write display file %1: %2")
                                                 .arg(candidate, claim.errorString()));
            return QString();
        }
    }
    // Reached when every counter is taken or when all eight attempts lost their name to another
    // writer.
    if (path.isEmpty()) {
        LogDisplayFileFailure(logPrefix,
                              QStringLiteral("no free display file name in %1 at %2").arg(directory, Stamp(when)));
        return QString();
    }
    // QSaveFile writes to a temporary file and renames it over the claim on commit, so a reader
    // meets either the empty claim or the complete document.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) < 0
        || !file.commit()) {
        LogDisplayFileFailure(logPrefix,
                              QStringLiteral("could not write display file %1: %2").arg(path, file.errorString()));
        // Only the empty claim is there to remove.
        QFile::remove(path);
        return QString();
    }
    return path;
}

ReadResult_e ReadContent(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult_e::CannotOpen;
    if (file.size() > kMaxBytes)
        return ReadResult_e::TooLarge;
    // Read in pieces the size of the file, not one buffer of the limit: a
    // read allocates what it asks for, and display files are kilobytes. A
    // device whose size is not known is read no further than the limit.
    constexpr qint64 kPieceBytes = 1024 * 1024;
    content.clear();
    // Asking for one byte more than the size reported at opening takes in a normal file with a
    // single read; the next read returns nothing and ends the loop.
    qint64 piece = file.isSequential() ? kPieceBytes : file.size() + 1;
    while (content.size() <= kMaxBytes) {
        // The content can grow to kMaxBytes + 1 at most. That one extra byte tells a file of
        // exactly the limit, which is accepted, from one that grew past it after the size check.
        const QByteArray read = file.read(qMin(piece, kMaxBytes + 1 - content.size()));
        if (read.isEmpty())
            break;
        content += read;
        piece = kPieceBytes;
    }
    return content.size() > kMaxBytes ? ReadResult_e::TooLarge : ReadResult_e::Read;
}

bool IsBinary(const QByteArray &content)
{
    // Empty content counts as binary too, and ReadBinary then refuses it because no version can be
    // read.
    return !content.trimmed().startsWith('{');
}

bool ReadBinary(const QByteArray &content, SBinaryDisplayFile &file)
{
    QDataStream in(content);
    in >> file.version;
    return in.status() == QDataStream::Ok && BoundedRead::Bytes(in, file.displayState)
           && BoundedRead::Bytes(in, file.viewState);
}

bool ReadJson(const QByteArray &content, SJsonDisplayFile &file)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(content);
    // A syntax error gives a null document, so it is refused here just like a top-level array,
    // with file left untouched.
    if (!parsed.isObject())
        return false;
    file.document = parsed.object();
    const QJsonValue version = file.document.value(QStringLiteral("version"));
    file.version = version.isDouble() ? version.toDouble() : -1.0;
    // Presence of the key decides, not its content: a "viewportDisp" that is not an object gives
    // an empty display instead of falling back to "disp".
    file.viewportDisp = file.document.contains(QStringLiteral("viewportDisp"))
                            ? file.document.value(QStringLiteral("viewportDisp")).toObject()
                            : file.document.value(QStringLiteral("disp")).toObject();
    file.viewer = file.document.value(QStringLiteral("viewer")).toObject();
    // Kept apart from the settings themselves so that a file without any can be told from one
    // whose settings are empty.
    file.hasUserCustomSettings = file.document.contains(QStringLiteral("userCustomSettings"));
    file.userCustomSettings = file.document.value(QStringLiteral("userCustomSettings")).toObject();
    return true;
}

QStringList FindAll(const QString &directory)
{
    CSilentProgress silent;
    return FindAll(directory, silent, nullptr);
}

QStringList FindAll(const QString &directory, IProgress &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    QStringList paths;
    if (directory.isEmpty())
        return paths;
    // Every entry, so that the walk reports progress on a tree without any
    // display file; directory links are listed, never entered.
    QDirIterator entries(directory, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    for (qint64 walked = 0; entries.hasNext(); ++walked) {
        // Called before entries 0, 256, 512 and so on, so even an empty step is preceded by a
        // chance to cancel. Cancelling drops the paths found so far.
        if (walked % kEntriesPerStep == 0 && !progress.SetStep(walked / kEntriesPerStep)) {
            if (cancelled)
                *cancelled = true;
            return QStringList();
        }
        const QString path = entries.next();
        // The suffix matches in any case, and the isFile test keeps out a directory named like a
        // display file.
        if (entries.fileName().endsWith(QLatin1String(".disp"), Qt::CaseInsensitive) && entries.fileInfo().isFile())
            paths.append(path);
    }
    // The directory walk promises no order of its own.
    paths.sort(Qt::CaseSensitive);
    return paths;
}
} // namespace DisplayFile
