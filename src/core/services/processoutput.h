#pragma once
// Bounded process output: the lines a solver printed, and the byte buffer a
// process keeps until its owner takes it. A chatty solver fills neither
// without limit: past the limit the oldest output goes and a marker says so.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The channel a chunk of output came on: each keeps its own unfinished line.
enum ProcessChannel_e
{
    ProcessChannel_Output = 0,
    ProcessChannel_Error = 1
};

// What a reader that keeps up gets: the lines it has not seen, with the
// numbers that let it ask again. Every line appended since the last Clear has
// a running number (0 the first); trims do not change them.
struct SProcessOutputPart
{
    qint64 clearCount = 0; // Clear calls so far
    qint64 endNumber = 0;  // the number the next line will get
    bool whole = false;    // lines is the whole list, marker included: start over
    qint64 skipped = 0;    // lines dropped before the reader got them
    QStringList lines;
};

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
    // end a line. What follows the last line end waits, per channel, for the
    // next chunk of that channel or for FinishLines, so the lines do not depend
    // on where the output was cut into chunks. An empty chunk adds nothing.
    void AppendChunk(const QByteArray &chunk, ProcessChannel_e channel = ProcessChannel_Output);
    // The waiting rest of each channel becomes a line (the run ended); a "\r"
    // ending it is dropped. False when there was none.
    bool FinishLines();
    void Append(const QString &line);
    // Empties the lines and the waiting rests.
    void Clear();

    const QStringList &Lines() const { return m_lines; }
    // Lines dropped since the last Clear.
    qint64 GetDroppedCount() const { return m_dropped; }
    qint64 GetClearCount() const { return m_clearCount; }
    // The number the next line will get.
    qint64 GetEndNumber() const;
    // The lines from number on when clearCount is the current one, else the
    // whole list.
    SProcessOutputPart GetPart(qint64 clearCount, qint64 number) const;
    static QString DroppedMarker(qint64 count);

private:
    void Add(const QString &line);
    void AddBytes(const char *bytes, int length);
    void AddRest(int index);
    void Trim(int sizeBefore);

    int m_maxLines;
    qint64 m_maxCharacters;
    QStringList m_lines; // the marker first once lines were dropped
    qint64 m_characters = 0;
    qint64 m_dropped = 0;
    qint64 m_clearCount = 0;
    // The unfinished line of each channel; only its end is kept past the
    // longest line, the cut flagged.
    QByteArray m_rest[2];
    bool m_restCut[2] = {false, false};
};

namespace ProcessOutput
{
// Appends bytes to a buffer of at most maxBytes: when it would grow past
// that, the oldest output up to a line end goes so that about half is left,
// behind a marker line that says how many bytes were dropped.
void AppendBounded(QByteArray &buffer, const QByteArray &bytes, int maxBytes);
} // namespace ProcessOutput
