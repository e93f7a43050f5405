/*
 * Turns a process's raw output bytes into a bounded list of text lines. Chunks are split at line
 * ends and unfinished tails wait per channel; finished lines pass through Add, which limits one
 * line's length, and Trim then runs once per call to limit the whole list. m_dropped ties list
 * positions to the running numbers that readers ask by, so whatever removes lines must raise it by
 * the same count. The byte buffer helper at the end is independent of the class.
 */
#include "core/services/processoutput.h"

#include <QtGlobal>

namespace
{
const QString kCutMark = QStringLiteral("[...]");
} // namespace

// The lower bounds keep the halves used later workable: 4 lines leave 2 to keep, and 256
// characters leave 128 for one line, enough to hold the cut mark and some text.
CProcessOutputLines::CProcessOutputLines(int maxLines, qint64 maxCharacters)
    : m_maxLines(qMax(maxLines, 4)), m_maxCharacters(qMax<qint64>(maxCharacters, 256))
{
}

void CProcessOutputLines::AppendChunk(const QByteArray &chunk, ProcessChannel_e channel)
{
    const int index = channel == ProcessChannel_Error ? 1 : 0;
    QByteArray &rest = m_rest[index];
    const int sizeBefore = m_lines.size();
    const int size = chunk.size();
    int pos = 0;
    int newline = chunk.indexOf('\n');
    // Only the first line of a chunk can continue a waiting rest, so it alone goes through the
    // rest buffer; later lines are decoded straight from the chunk. A "\r" that ended the previous
    // chunk sits in the rest and is dropped when this chunk starts with "\n".
    if (newline >= 0 && (!rest.isEmpty() || m_restCut[index])) {
        rest.append(chunk.constData(), newline);
        AddRest(index);
        pos = newline + 1;
        newline = chunk.indexOf('\n', pos);
    }
    while (newline >= 0) {
        AddBytes(chunk.constData() + pos, newline - pos);
        pos = newline + 1;
        newline = chunk.indexOf('\n', pos);
    }
    // A chunk that ends in "\n" leaves pos equal to size, so nothing waits.
    if (pos < size) {
        rest.append(chunk.constData() + pos, size - pos);
        // A line that never ends keeps its end only, as Add would.
        const int longest = int(m_maxCharacters / 2);
        if (rest.size() > longest) {
            rest.remove(0, rest.size() - longest);
            m_restCut[index] = true;
        }
    }
    // Trimming waits until the whole chunk is in, with the size from before it, because a reader
    // compares list sizes between calls and not between lines.
    Trim(sizeBefore);
}

bool CProcessOutputLines::FinishLines()
{
    const int sizeBefore = m_lines.size();
    bool added = false;
    for (int index = 0; index < 2; ++index) {
        if (m_rest[index].isEmpty() && !m_restCut[index])
            continue;
        AddRest(index);
        added = true;
    }
    Trim(sizeBefore);
    return added;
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
    // Numbering restarts at 0 here, so the raised count is what tells a reader that its old number
    // no longer applies.
    ++m_clearCount;
    for (int index = 0; index < 2; ++index) {
        m_rest[index].clear();
        m_restCut[index] = false;
    }
}

qint64 CProcessOutputLines::GetEndNumber() const
{
    // The marker takes a place in the list but has no number: with 10 lines dropped and the marker
    // plus 5 lines kept, the next number is 10 + 6 - 1 = 15.
    return m_dropped + m_lines.size() - (m_dropped > 0 ? 1 : 0);
}

SProcessOutputPart CProcessOutputLines::GetPart(qint64 clearCount, qint64 number) const
{
    SProcessOutputPart part;
    part.clearCount = m_clearCount;
    part.endNumber = GetEndNumber();
    // A negative number asks for the whole list even when the clear count matches.
    if (clearCount != m_clearCount || number < 0) {
        part.whole = true;
        part.lines = m_lines;
        return part;
    }
    // The oldest line kept has the number of lines dropped before it.
    qint64 from = number;
    if (from < m_dropped) {
        part.skipped = m_dropped - from;
        from = m_dropped;
    }
    // With 10 dropped and numbers 10 to 14 kept, asking from 7 reports 3 skipped and copies from
    // index 1, just past the marker; asking from 12 copies from index 3. Asking from 15 gives no
    // lines.
    if (from < part.endNumber)
        part.lines = m_lines.mid(int(from - m_dropped) + (m_dropped > 0 ? 1 : 0));
    return part;
}

QString CProcessOutputLines::DroppedMarker(qint64 count)
{
    return QStringLiteral("[%1 earlier lines dropped]").arg(count);
}

void CProcessOutputLines::AddBytes(const char *bytes, int length)
{
    if (length > 0 && bytes[length - 1] == '\r')
        --length;
    Add(QString::fromLocal8Bit(bytes, length));
}

void CProcessOutputLines::AddRest(int index)
{
    QByteArray &rest = m_rest[index];
    int length = rest.size();
    if (length > 0 && rest.at(length - 1) == '\r')
        --length;
    const QString line = QString::fromLocal8Bit(rest.constData(), length);
    // The mark may push the text over the length limit, in which case Add shortens it again and
    // puts a single mark in front.
    Add(m_restCut[index] ? kCutMark + line : line);
    rest.clear();
    m_restCut[index] = false;
}

void CProcessOutputLines::Add(const QString &line)
{
    // A line longer than half the characters keeps its end.
    const int longest = int(m_maxCharacters / 2);
    // The mark counts towards the limit: at 256 characters in all, a line of 200 becomes the
    // 5-character mark plus its last 123, which is 128.
    m_lines.append(line.size() <= longest ? line : kCutMark + line.right(longest - kCutMark.size()));
    m_characters += m_lines.last().size();
}

void CProcessOutputLines::Trim(int sizeBefore)
{
    if (m_lines.size() <= m_maxLines && m_characters <= m_maxCharacters)
        return;
    // The old marker goes first so that it is neither counted as a dropped line nor kept among the
    // output; a new one with the new total replaces it.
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
    // Summed again because the cap on keep may have left out lines that were counted above.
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
    // With maxBytes 100 and 120 bytes in the buffer, the ideal cut is 70. A line end at 69 or
    // later moves the cut just behind it, unless it is the last byte, which would leave nothing.
    // Otherwise a line end at 29 gives cut 30, as 90 bytes still fit; one at 10 would leave 109,
    // so the cut stays at 70, inside a line.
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
