#pragma once
// Bounded process output: the lines a solver printed, and the byte buffer a
// process keeps until its owner takes it. A chatty solver fills neither
// without limit: past the limit the oldest output goes and a marker says so.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The output lines of one process, newest kept. Once the lines or their
// characters pass the limit, the oldest go so that about half the limit is
// left, and the first line says how many were dropped in all. Every trim
// shortens the list, so a reader that shows the lines beyond those it has
// seen and starts over when the list got shorter stays right.
class CProcessOutputLines
{
public:
    static constexpr int kDefaultMaxLines = 100000;
    static constexpr qint64 kDefaultMaxCharacters = 16 * 1024 * 1024;

    explicit CProcessOutputLines(int maxLines = kDefaultMaxLines, qint64 maxCharacters = kDefaultMaxCharacters);

    // Splits a chunk into lines in the local 8-bit encoding: "\n" or "\r\n"
    // end a line, a "\r" ending the chunk is dropped, and the unterminated
    // rest is a line of its own. An empty chunk adds nothing.
    void AppendChunk(const QByteArray &chunk);
    void Append(const QString &line);
    void Clear();

    const QStringList &Lines() const { return m_lines; }
    // Lines dropped since the last Clear.
    qint64 GetDroppedCount() const { return m_dropped; }
    static QString DroppedMarker(qint64 count);

private:
    void Add(const QString &line);
    void Trim(int sizeBefore);

    int m_maxLines;
    qint64 m_maxCharacters;
    QStringList m_lines; // the marker first once lines were dropped
    qint64 m_characters = 0;
    qint64 m_dropped = 0;
};

namespace ProcessOutput
{
// Appends bytes to a buffer of at most maxBytes: when it would grow past
// that, the oldest output up to a line end goes so that about half is left,
// behind a marker line that says how many bytes were dropped.
void AppendBounded(QByteArray &buffer, const QByteArray &bytes, int maxBytes);
} // namespace ProcessOutput
