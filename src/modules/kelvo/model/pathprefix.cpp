#include "modules/kelvo/model/pathprefix.h"

#include "core/services/preferences.h"

QString TranslateLocalToRemote(const QString &path, const QStringList &pairs)
{
    for (int n = 0; n + 1 < pairs.size(); n += 2) {
        const QString &remote = pairs.at(n);
        const QString &local = pairs.at(n + 1);
        // An empty prefix begins every path: it stands for no folder.
        if (local.isEmpty())
            continue;
        if (path.startsWith(local, Qt::CaseSensitive))
            return remote + path.mid(local.size());
    }
    return path;
}

QString TranslateLocalToRemote(const QString &path)
{
    return TranslateLocalToRemote(path, CPreferences::Instance()->GetStringList(
                                            QStringLiteral("KELVO.PrefixTranslationList"), QStringList()));
}
