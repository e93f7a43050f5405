/*
 * Hands out a text file one trimmed line at a time and takes the values out of such lines. Numbers
 * and flags are cut behind the last colon, text and lists behind the first, so a path such as
 * "C:/a" keeps its drive colon.
 */
#include "modules/plot3d/restart/restartlines.h"

#include <QRegularExpression>

CRestartLines::CRestartLines(const QString &path) : m_file(path) {}

bool CRestartLines::Open()
{
    return m_file.open(QIODevice::ReadOnly | QIODevice::Text);
}

bool CRestartLines::Next(QString &line)
{
    if (m_file.atEnd())
        return false;
    line = QString::fromLocal8Bit(m_file.readLine()).trimmed();
    return true;
}

bool CRestartLines::AtEnd() const
{
    return m_file.atEnd();
}

namespace RestartValue
{

QString LastPiece(const QString &line)
{
    return line.mid(line.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
}

int Number(const QString &line)
{
    return LastPiece(line).toInt();
}

double Real(const QString &line)
{
    return LastPiece(line).toDouble();
}

bool Flag(const QString &line)
{
    return Number(line) != 0;
}

QString Text(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
}

QString Function(const QString &line)
{
    return Text(line).remove(QLatin1Char('"'));
}

QStringList List(const QString &line)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // An empty value gives a list holding one empty string, not an empty list.
    return Text(line).split(whiteSpace);
}

} // namespace RestartValue
