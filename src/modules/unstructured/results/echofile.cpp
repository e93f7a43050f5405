/*
 * Reads a solver's echo file into its plot prefix, logs, boundary conditions and blocks, and finds
 * such files on disk. Lines are gathered under the latest "--" header, and a section is
 * interpreted only when the next header or the end of the text closes it. Relative paths named in
 * the file are resolved against the parent of the folder holding it, so the directory must be
 * known before any section is interpreted.
 */
#include "modules/unstructured/results/echofile.h"

#include "modules/unstructured/results/textlines.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A section: its name (the whole "--" line) and its option lines, trimmed.
struct SEchoSection
{
    QString name;
    QStringList options;
};

// Option keys are case-sensitive prefixes of the line; the value is the rest.
bool TakeOption(const QString &line, const QLatin1String &key, QString *value)
{
    // On a mismatch value stays untouched, which lets callers try one key after another on a line.
    // With the key "-name", the line "-name inlet" gives "inlet".
    if (!line.startsWith(key))
        return false;
    *value = line.mid(key.size()).trimmed();
    return true;
}

bool IsWallType(const QString &type)
{
    // Letter case is ignored; "wall" counts anywhere in the type, the other words only at its
    // start.
    const QString lower = type.toLower();
    return lower.contains(QLatin1String("wall")) || lower.startsWith(QLatin1String("noslip"))
           || lower.startsWith(QLatin1String("impermeable")) || lower.startsWith(QLatin1String("inviscid"));
}

void TakeSection(const SEchoSection &section, SEchoFile *echo)
{
    static const QLatin1String name("-name");
    static const QLatin1String prefix("-prefix");
    if (section.name == QLatin1String("--plot")) {
        // When the prefix is given more than once, the last one stays.
        for (const QString &line : section.options)
            TakeOption(line, prefix, &echo->plotPrefix);
    } else if (section.name == QLatin1String("--log")) {
        SEchoLog log;
        for (const QString &line : section.options) {
            if (!TakeOption(line, name, &log.name))
                TakeOption(line, prefix, &log.prefix);
        }
        // The path is derived only from a prefix; a log that has just a name is still listed,
        // without a resolved path.
        if (!log.prefix.isEmpty())
            log.path = echo->ResolvePath(log.prefix);
        if (!log.name.isEmpty() || !log.prefix.isEmpty())
            echo->logs.append(log);
    } else if (section.name == QLatin1String("--bc")) {
        SEchoBoundaryCondition condition;
        for (const QString &line : section.options) {
            // A name line is never tried as a type. The wall flag is set again with each type
            // line, so it follows the last one.
            if (!TakeOption(line, name, &condition.name) && TakeOption(line, QLatin1String("-type"), &condition.type))
                condition.isWall = IsWallType(condition.type);
        }
        if (!condition.name.isEmpty())
            echo->boundaryConditions.append(condition);
    } else if (section.name == QLatin1String("--uns")) {
        SEchoBlock block;
        for (const QString &line : section.options) {
            if (!TakeOption(line, name, &block.name))
                TakeOption(line, QLatin1String("-prefix.cgns"), &block.cgnsPrefix);
        }
        if (!block.name.isEmpty())
            echo->blocks.append(block);
    }
}

} // namespace

bool SEchoFile::Read(const QString &path)
{
    QStringList lines;
    if (!ReadResultTextLines(path, &lines))
        return false;
    const QFileInfo info(path);
    filePath = path;
    // Set before the sections are handled, because a log's path is resolved as soon as its section
    // closes.
    directory = info.absolutePath();

    // A section reaches the handler once it is closed, and only with options:
    // a header followed by another header says nothing.
    SEchoSection section;
    const auto close = [this, &section]() {
        if (!section.name.isEmpty() && !section.options.isEmpty())
            TakeSection(section, this);
    };
    for (const QString &raw : qAsConst(lines)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The line is trimmed already, so an indented header counts too. Lines ahead of the first
        // header belong to no section and are dropped.
        if (line.startsWith(QLatin1String("--"))) {
            close();
            section = SEchoSection{line, {}};
        } else if (!section.name.isEmpty()) {
            section.options.append(line);
        }
    }
    // No header follows the last section, so it has to be closed here or it would be lost.
    close();
    return true;
}

QString SEchoFile::ResolvePath(const QString &relativePath) const
{
    if (directory.isEmpty())
        return relativePath;
    QString path = relativePath;
    if (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    if (QDir::isAbsolutePath(path))
        return path;
    // The echo file sits one level below the run directory, whose paths it
    // names. Only joined, never visited: the working directory stays.
    const QDir runDirectory(QFileInfo(directory).absolutePath());
    // With the echo file in "/run/out", the run directory is "/run" and "./plots/a" becomes
    // "/run/plots/a".
    return QFileInfo(runDirectory, path).absoluteFilePath();
}

QString SEchoFile::GetPlotDirectory() const
{
    if (plotPrefix.isEmpty())
        return QString();
    // The last part of the prefix is the start of a file name, so "plots/a" yields the "plots"
    // folder.
    return QFileInfo(ResolvePath(plotPrefix)).absolutePath();
}

QString FindEchoFileInDirectory(const QString &directory)
{
    const QDir folder(directory);
    // QDir takes an empty path for the working directory, hence the separate test for it.
    if (directory.isEmpty() || !folder.exists())
        return QString();
    // Name filters ignore letter case unless asked otherwise.
    const QFileInfoList found =
        folder.entryInfoList(QStringList{QStringLiteral("*.echo")}, QDir::Files, QDir::Time);
    // QDir::Time sorts the most recently modified file first.
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

QString FindNewestEchoFile(const QString &runDirectory)
{
    const QString here = FindEchoFileInDirectory(runDirectory);
    // A file in the run directory itself wins over those in subfolders, whatever their times.
    if (!here.isEmpty() || runDirectory.isEmpty())
        return here;
    const QFileInfoList subfolders = QDir(runDirectory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Subfolders are searched one level deep in name order, and the first that holds an echo file
    // supplies the result; times are compared only within a folder.
    for (const QFileInfo &subfolder : subfolders) {
        const QString found = FindEchoFileInDirectory(subfolder.absoluteFilePath());
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
