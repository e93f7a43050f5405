/*
 * Plain string work on slash-separated paths, with no file access and no resolving of "." or "..".
 */
#include "remote/remotepaths.h"

namespace RemotePaths
{
QString Join(const QString &parent, const QString &name)
{
    if (parent.isEmpty())
        return name;
    if (parent.endsWith(QLatin1Char('/')))
        return parent + name;
    return parent + QLatin1Char('/') + name;
}

QString FileName(const QString &path)
{
    QString trimmed = path;
    // Stops at one character, so a path of slashes only, such as "///", ends as "/" and not empty.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

bool IsSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() == 0)
            return false;
#ifdef Q_OS_WIN
        // On Windows a backslash separates folders and a colon marks a drive or stream; in POSIX
        // names both are ordinary.
        if (c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
#endif
    }
    return true;
}
} // namespace RemotePaths
