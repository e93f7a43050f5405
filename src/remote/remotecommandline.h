#pragma once
// Remote command lines are read by the remote account's shell. Every word a
// caller puts into one goes through here: each is single-quoted (a quote
// inside as '\''), so blanks, quotes, $, backquotes, globs and semicolons
// reach the program unchanged. Line breaks and NUL are refused: a shell would
// end the command there.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace RemoteCommandLine
{
// The word quoted for a POSIX shell, e.g. it's -> 'it'\''s'.
QString QuoteWord(const QString &word);
// True when the word can be quoted (no line break, no NUL).
bool IsQuotable(const QString &word);
// The words quoted and joined by single blanks, UTF-8. False with an empty
// line and a reason in error when a word cannot be quoted or there is none.
bool Build(const QStringList &words, QByteArray *line, QString *error = nullptr);
} // namespace RemoteCommandLine
