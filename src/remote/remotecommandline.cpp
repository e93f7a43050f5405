/*
 * Build checks each word before quoting it and writes the line only once all have passed, so a bad
 * word never leaves a partial line.
 */
#include "remote/remotecommandline.h"

namespace RemoteCommandLine
{
// Does not check the word, so callers ask IsQuotable first; an empty word becomes '' and still
// counts as an argument.
QString QuoteWord(const QString &word)
{
    QString quoted;
    quoted.reserve(word.size() + 2);
    quoted += QLatin1Char('\'');
    for (const QChar c : word) {
        // Nothing can be escaped inside single quotes, so the quoting closes, an escaped quote
        // follows and the quoting opens again.
        if (c == QLatin1Char('\''))
            quoted += QStringLiteral("'\\''");
        else
            quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}

bool IsQuotable(const QString &word)
{
    for (const QChar c : word) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0)
            return false;
    }
    return true;
}

bool Build(const QStringList &words, QByteArray *line, QString *error)
{
    if (line)
        line->clear();
    if (words.isEmpty()) {
        if (error)
            *error = QStringLiteral("A command line needs at least one word");
        return false;
    }
    QStringList quoted;
    quoted.reserve(words.size());
    for (int i = 0; i < words.size(); ++i) {
        if (!IsQuotable(words.at(i))) {
            if (error)
                *error = QStringLiteral("Word %1 of the command line holds a line break or NUL").arg(i + 1);
            return false;
        }
        quoted.append(QuoteWord(words.at(i)));
    }
    if (line)
        *line = quoted.join(QLatin1Char(' ')).toUtf8();
    return true;
}
} // namespace RemoteCommandLine
