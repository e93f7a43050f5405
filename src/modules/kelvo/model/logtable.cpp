/*
 * Turns the lines of a solver log into one table of texts and numbers. ReadFile checks and loads
 * the file, then hands its lines to Parse. Parse takes the columns from the last header block,
 * walks back over earlier blocks with an identical header, and reads the rows from the earliest of
 * these onwards. The result is built in a local table and handed over at the end, so a failure
 * leaves the caller's table as it was.
 */
#include "modules/kelvo/model/logtable.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace
{
struct SLogSpan
{
    int start = 0;
    int width = 0;
    bool operator==(const SLogSpan &other) const { return start == other.start && width == other.width; }
};

struct SLogHeader
{
    QVector<SLogSpan> spans;
    QStringList titles;
};

const QString kLogMarker = QStringLiteral("#!");
constexpr qint64 kLogCellAllowancePerLine = 64;
// More columns than any solver log has; a ruler of millions of runs is refused.
constexpr int kMaxLogColumns = 4096;

QString LogCellText(const QString &line, const SLogSpan &span)
{
    // A line that ends before the span gives an empty text, so short rows need no check of their
    // own.
    return line.mid(span.start, span.width).trimmed();
}

// The block whose marker is at index marker (-1: the file's first lines).
bool ParseLogHeader(const QStringList &lines, int marker, SLogHeader &header)
{
    int firstData = marker + 1;
    while (firstData < lines.size() && lines.at(firstData).startsWith(QLatin1Char('#')))
        ++firstData;
    // Exactly four "#" lines must follow the marker: three title lines and the ruler. With marker
    // -1 these are the file's first four lines, at indices 0 to 3.
    if (firstData != marker + 5)
        return false;
    const QString &ruler = lines.at(marker + 4);
    if (ruler.isEmpty() || !ruler.contains(QLatin1Char('-')))
        return false;
    header.spans.clear();
    int position = 0;
    for (const QString &part : ruler.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.contains(QLatin1Char('-')))
            header.spans.append(SLogSpan{position, part.size()});
        // The position advances for parts without a dash too, such as the leading "#". The ruler
        // "# ---- ----" gives the spans (2, 4) and (7, 4).
        position += part.size() + 1;
        // Checked inside the loop so that an oversized ruler is given up early; 4096 columns still
        // pass.
        if (header.spans.size() > kMaxLogColumns)
            return false;
    }
    header.titles = QStringList();
    for (int n = 0; n < header.spans.size(); ++n)
        header.titles.append(QString());
    // Title rows are read from the bottom up and each piece is put in front, so "iter", "coeff."
    // and "Lift" become "Lift coeff. iter". The loop stops above the marker line, which holds no
    // titles.
    for (int row = marker + 3; row > marker; --row) {
        const QString &line = lines.at(row);
        if (!line.startsWith(QLatin1Char('#')) || line.startsWith(kLogMarker))
            break;
        for (int column = 0; column < header.spans.size(); ++column) {
            const QString piece = LogCellText(line, header.spans.at(column));
            if (piece.isEmpty())
                continue;
            QString &title = header.titles[column];
            // Both texts go into one arg call, so a "%1" inside a title is not taken for a
            // placeholder.
            title = title.isEmpty() ? piece : QStringLiteral("%1 %2").arg(piece, title);
        }
    }
    for (int column = 0; column < header.titles.size(); ++column) {
        // Numbered from 1 for display: an untitled column at index 0 becomes "Column 1".
        if (header.titles.at(column).isEmpty())
            header.titles[column] = QStringLiteral("Column %1").arg(column + 1);
    }
    return true;
}

int LastMarker(const QStringList &lines, int before)
{
    for (int n = before - 1; n >= 0; --n) {
        if (lines.at(n).startsWith(kLogMarker))
            return n;
    }
    return -1;
}
} // namespace

bool KelvoLogTable::Parse(const QStringList &lines, SKelvoLogTable &table)
{
    const int last = LastMarker(lines, lines.size());
    SLogHeader header;
    if (!ParseLogHeader(lines, last, header))
        return false;
    int earliest = last;
    // Stops at the first block that differs, so the joined blocks are neighbours and the last
    // block's spans fit the rows of them all. Without any marker the loop does not run.
    for (int marker = LastMarker(lines, last); marker >= 0 && last >= 0; marker = LastMarker(lines, marker)) {
        SLogHeader earlier;
        if (!ParseLogHeader(lines, marker, earlier) || earlier.spans != header.spans ||
            earlier.titles != header.titles)
            break;
        earliest = marker;
    }

    // A ruler of many columns over many short lines would fill the memory.
    qint64 allowance = 0;
    // For example, 100 lines of 20 characters allow 100 * (20 + 64) = 8400 cells.
    for (int n = earliest + 1; n < lines.size(); ++n)
        allowance += lines.at(n).size() + kLogCellAllowancePerLine;

    SKelvoLogTable read;
    read.columnNames = header.titles;
    read.numeric = QVector<bool>(header.spans.size(), true);
    QString previous;
    qint64 cells = 0;
    for (int n = earliest + 1; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        // Skips header lines and a row equal to the row before it. Header lines leave previous
        // alone, so a row repeated right after a continued run's header is dropped as well. Empty
        // lines before the first row equal the initial previous and are skipped too.
        if (line.startsWith(QLatin1Char('#')) || line == previous)
            continue;
        previous = line;
        cells += header.spans.size();
        if (cells > allowance)
            return false;
        QStringList texts;
        QVector<double> values;
        texts.reserve(header.spans.size());
        values.reserve(header.spans.size());
        for (int column = 0; column < header.spans.size(); ++column) {
            QString text = LogCellText(line, header.spans.at(column));
            // One trailing asterisk is cut off, so "1.25*" still reads as 1.25 and its text loses
            // the mark.
            if (text.endsWith(QLatin1Char('*')))
                text.chop(1);
            bool ok = false;
            double value = text.toDouble(&ok);
            if (text.isEmpty() || !ok)
                value = SKelvoLogTable::kNoValue;
            // A cell that really holds 999999 cannot be told from a missing one and also clears
            // the column's flag.
            if (value == SKelvoLogTable::kNoValue)
                read.numeric[column] = false;
            texts.append(text);
            values.append(value);
        }
        read.textRows.append(texts);
        read.valueRows.append(values);
    }
    table = std::move(read);
    return true;
}

bool KelvoLogTable::ReadFile(const QString &path, SKelvoLogTable &table)
{
    // The path comes from a document: a pipe or device would block the read
    // or never end, and a file beyond any log's size is not read in.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line))
        lines.append(line);
    return Parse(lines, table);
}
