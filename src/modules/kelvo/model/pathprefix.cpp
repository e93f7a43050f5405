#include "modules/kelvo/model/pathprefix.h"

#include "modules/kelvo/model/kelvopreferences.h"

namespace
{
// from is the index inside each pair of the prefix the path may begin with.
QString TranslatePrefix(const QString &path, const QStringList &pairs, int from)
{
    for (int n = 0; n + 1 < pairs.size(); n += 2) {
        const QString &prefix = pairs.at(n + from);
        // An empty prefix begins every path: it stands for no folder.
        if (prefix.isEmpty())
            continue;
        if (path.startsWith(prefix, Qt::CaseSensitive))
            return pairs.at(n + 1 - from) + path.mid(prefix.size());
    }
    return path;
}
} // namespace

QString TranslateLocalToRemote(const QString &path, const QStringList &pairs)
{
    return TranslatePrefix(path, pairs, 1);
}

QString TranslateLocalToRemote(const QString &path)
{
    return TranslateLocalToRemote(path, GetPrefixTranslationList());
}

QString TranslateRemoteToLocal(const QString &path, const QStringList &pairs)
{
    return TranslatePrefix(path, pairs, 0);
}

QString TranslateRemoteToLocal(const QString &path)
{
    return TranslateRemoteToLocal(path, GetPrefixTranslationList());
}
