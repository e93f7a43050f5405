#include "core/services/processoutput.h"

#include <QtGlobal>

namespace
{
const QString kCutMark = QStringLiteral("[...]");
} // namespace

CProcessOutputLines::CProcessOutputLines(int maxLines, qint64 maxCharacters)
    : m_maxLines(qMax(maxLines, 4)), m_maxCharacters(qMax<qint64>(maxCharacters, 256))
{
}

void CProcessOutputLines::AppendChunk(const QByteArray &chunk)
{
    const int sizeBefore = m_lines.size();
    int pos = 0;
    const int size = chunk.size();
    while (pos < size) {
        const int newline = chunk.indexOf('\n', pos);
        const int end = newline < 0 ? size : newline;
        int length = end - pos;
        if (length > 0 && chunk.at(end - 1) == '\r')
            --length;
        Add(QString::fromLocal8Bit(chunk.constData() + pos, length));
        pos = newline < 0 ? size : newline + 1;
    }
    Trim(sizeBefore);
}

void CProcessOutputLines::Append(const QString &line)
{
    const int sizeBefore = m_lines.size();
    Add(line);
    Trim(sizeBefore);
}

void CProcessOutputLines::Clear()
{
    m_lines.clear();
    m_characters = 0;
    m_dropped = 0;
}

QString CProcessOutputLines::DroppedMarker(qint64 count)
{
    return QStringLiteral("[%1 earlier lines dropped]").arg(count);
}

void CProcessOutputLines::Add(const QString &line)
{
    // A line longer than half the characters keeps its end.
    const int longest = int(m_maxCharacters / 2);
    m_lines.append(line.size() <= longest ? line : kCutMark + line.right(longest - kCutMark.size()));
    m_characters += m_lines.last().size();
}

void CProcessOutputLines::Trim(int sizeBefore)
{
    if (m_lines.size() <= m_maxLines && m_characters <= m_maxCharacters)
        return;
    if (m_dropped > 0) {
        m_characters -= m_lines.first().size();
        m_lines.removeFirst();
    }
    // The newest lines that fit in half the limits: one at least, as no line
    // is longer than that.
    const int count = m_lines.size();
    const qint64 characterBudget = m_maxCharacters / 2;
    int keep = 0;
    qint64 kept = 0;
    while (keep < count && keep < m_maxLines / 2 && kept + m_lines.at(count - 1 - keep).size() <= characterBudget) {
        kept += m_lines.at(count - 1 - keep).size();
        ++keep;
    }
    // With the marker the list must end up shorter than before this append.
    if (sizeBefore >= 2)
        keep = qMin(keep, sizeBefore - 2);
    kept = 0;
    for (int i = count - keep; i < count; ++i)
        kept += m_lines.at(i).size();
    m_dropped += count - keep;
    m_lines.erase(m_lines.begin(), m_lines.begin() + (count - keep));
    m_lines.prepend(DroppedMarker(m_dropped));
    m_characters = kept + m_lines.first().size();
}

namespace ProcessOutput
{
void AppendBounded(QByteArray &buffer, const QByteArray &bytes, int maxBytes)
{
    buffer.append(bytes);
    const int size = buffer.size();
    if (size <= maxBytes)
        return;
    // About half is kept, cut after a line end: the first one past the ideal
    // cut, else the last one before it while the rest still fits.
    int cut = size - maxBytes / 2;
    const int after = buffer.indexOf('\n', cut - 1);
    const int before = buffer.lastIndexOf('\n', cut - 1);
    if (after >= 0 && after + 1 < size)
        cut = after + 1;
    else if (before >= 0 && size - (before + 1) <= maxBytes)
        cut = before + 1;
    const QByteArray marker = QStringLiteral("[%1 bytes of earlier output dropped]\n").arg(cut).toLocal8Bit();
    buffer = marker + buffer.mid(cut);
}
} // namespace ProcessOutput
