/*
 * Builds text pieces for the input file and collects refusals. A keyword look-up out of range and
 * a text with control characters both end in Refuse, which logs the message and clears the flag,
 * so a caller can make its look-ups first and ask IsOk() once.
 */
#include "modules/dorva/model/dorvainputtext.h"

#include "core/debuglog.h"
#include "core/inputfiletext.h"

QString DorvaInputBanner(const QString &title)
{
    const QString titleLine = QStringLiteral("! ") + title + QStringLiteral(" !");
    // Title "Time" gives "! Time !", 8 characters, so the frame is "!", six "%" and "!".
    const QString frame = QLatin1Char('!') + QString(titleLine.size() - 2, QLatin1Char('%')) + QLatin1Char('!');
    return QStringLiteral("\n\n") + frame + QLatin1Char('\n') + titleLine + QLatin1Char('\n') + frame +
           QLatin1Char('\n');
}

QString DorvaInputReal(double value)
{
    // QString::number never consults the default locale.
    return QString::number(value, 'g', 6);
}

QString CDorvaInputCheck::Keyword(const QStringList &keywords, qint64 value, const QString &key)
{
    // The range is tested on the 64-bit value, so the narrowing to int cannot wrap a large value
    // into a valid index.
    if (value >= 0 && value < keywords.size())
        return keywords.at(int(value));
    Refuse(key, QStringLiteral("holds %1, which names no option").arg(value));
    return QString();
}

bool CDorvaInputCheck::AcceptText(const QString &text, const QString &key)
{
    if (IsInputFileLineText(text))
        return true;
    Refuse(key, QStringLiteral("holds a line break or another control character"));
    return false;
}

void CDorvaInputCheck::Refuse(const QString &key, const QString &why)
{
    const QString message = QStringLiteral("%1: %2 %3; the file is not written").arg(m_file, key, why);
    CDebugLog::Instance()->Log(message, 1);
    // Must run before the flag is cleared, or no message would ever be kept.
    if (m_ok)
        m_error = message;
    m_ok = false;
}
