#pragma once
// Paths as the machine that runs the solver sees them. The preference
// "KELVO.PrefixTranslationList" holds prefix pairs, flattened: the remote
// prefix, then the local prefix it stands for, and so on.

#include <QString>
#include <QStringList>

// The path with the first local prefix of pairs that begins it (compared
// case-sensitively) replaced by that pair's remote prefix; the path as it is
// when none matches. A trailing entry without its partner takes no part, nor
// does a pair whose local prefix is empty.
QString TranslateLocalToRemote(const QString &path, const QStringList &pairs);

// The same over the user's preference list.
QString TranslateLocalToRemote(const QString &path);

// The way back: the first remote prefix of pairs that begins the path
// replaced by its local prefix; an empty remote prefix takes no part.
QString TranslateRemoteToLocal(const QString &path, const QStringList &pairs);
QString TranslateRemoteToLocal(const QString &path);
