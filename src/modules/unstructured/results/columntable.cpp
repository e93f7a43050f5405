/*
 * Parses fixed-width log tables into texts and numbers, cell by cell. The first two separator
 * lines are located, the first one fixes the character range of each column, and those same ranges
 * cut both the title lines and the data lines. Rows are then added under a limit on the number of
 * cells, and validity is set only at the very end, so each early exit hands back an empty, invalid
 * table.
 */
#include "modules/unstructured/results/columntable.h"

#include "modules/unstructured/results/textlines.h"

namespace {

constexpr qint64 kFreeCellsPerLine = 64;

struct SColumnRange
{
    int start = 0;
    int length = 0;
};

bool IsSeparator(const QString &line)
{
    return line.startsWith(QLatin1Char('#')) && line.contains(QLatin1String("-----"));
}

// Each unbroken run of '-' is one column: "# -----  --------" gives start 2, length 5 and start 9,
// length 8.
QList<SColumnRange> ColumnsOf(const QString &separator)
{
    QList<SColumnRange> columns;
    const int size = separator.size();
    for (int at = 0; at < size;) {
        if (separator.at(at) != QLatin1Char('-')) {
            ++at;
            continue;
        }
        SColumnRange range;
        range.start = at;
        while (at < size && separator.at(at) == QLatin1Char('-'))
            ++at;
        range.length = at - range.start;
        columns.append(range);
    }
    return columns;
}

// A line that ends before the column starts gives an empty text, so short lines need no check by
// the caller.
QString CellText(const QString &line, const SColumnRange &column)
{
    return line.mid(column.start, column.length).trimmed();
}

// Titles from the comment lines above the second separator, walked upwards
// so that a title spread over several lines reads top to bottom.
QStringList TitlesOf(const QStringList &lines, int firstSeparator, int secondSeparator,
                     const QList<SColumnRange> &columns)
{
    QStringList titles;
    for (int c = 0; c < columns.size(); ++c)
        titles.append(QString());
    for (int i = secondSeparator - 1; i > firstSeparator; --i) {
        const QString &line = lines.at(i);
        // Titles stop at the nearest line above that is not a comment, even if the first separator
        // lies further up.
        if (!line.startsWith(QLatin1Char('#')))
            break;
        if (line.contains(QLatin1String("-----")))
            continue;
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = CellText(line, columns.at(c));
            if (text.isEmpty())
                continue;
            // Walking upwards meets "Pressure" before "Total", so the newly found text goes in
            // front, giving "Total Pressure".
            titles[c] = titles.at(c).isEmpty() ? text : QStringLiteral("%1 %2").arg(text, titles.at(c));
        }
    }
    for (int c = 0; c < titles.size(); ++c) {
        if (titles.at(c).isEmpty())
            titles[c] = QStringLiteral("Column %1").arg(c + 1);
    }
    return titles;
}

} // namespace

SLogFileData ParseColumnTable(const QStringList &lines)
{
    int firstSeparator = -1;
    int secondSeparator = -1;
    for (int i = 0; i < lines.size() && secondSeparator < 0; ++i) {
        if (!IsSeparator(lines.at(i)))
            continue;
        if (firstSeparator < 0)
            firstSeparator = i;
        else
            secondSeparator = i;
    }
    if (secondSeparator < 0)
        return SLogFileData();
    // A separator holds "-----", so it always yields a column.
    const QList<SColumnRange> columns = ColumnsOf(lines.at(firstSeparator));

    qint64 cellBudget = 0;
    // Comment and blank lines add to the budget too. A line of 20 characters allows 84 cells.
    for (const QString &line : lines)
        cellBudget += line.size() + kFreeCellsPerLine;

    SLogFileData table;
    table.columnNames = TitlesOf(lines, firstSeparator, secondSeparator, columns);
    for (int c = 0; c < columns.size(); ++c)
        table.isNumericColumn.append(true);

    // A line repeated at once is kept once, even with comments or blank
    // lines between the two.
    const QString *lastData = nullptr;
    qint64 cells = 0;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        // Only the last kept line is compared, as raw text: A, A, B, A leaves A, B, A.
        if (lastData && line == *lastData)
            continue;
        cells += columns.size();
        if (cells > cellBudget)
            return SLogFileData();
        lastData = &line;
        QStringList texts;
        QList<double> values;
        texts.reserve(columns.size());
        values.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            QString text = CellText(line, columns.at(c));
            // A single trailing star is dropped from the stored text as well: "2.5*" becomes "2.5"
            // and reads as a number.
            if (text.endsWith(QLatin1Char('*')))
                text.chop(1);
            bool ok = false;
            double value = text.toDouble(&ok);
            if (!ok)
                value = SLogFileData::kNoValue;
            // The test is on the value, so a cell reading 999999 also marks its column as not
            // numeric.
            if (value == SLogFileData::kNoValue)
                table.isNumericColumn[c] = false;
            texts.append(text);
            values.append(value);
        }
        table.textRows.append(texts);
        table.valueRows.append(values);
    }
    // A table with a header but no data lines is valid and has no rows.
    table.isValid = true;
    return table;
}

SLogFileData ReadColumnTableFile(const QString &path)
{
    QStringList lines;
    if (!ReadResultTextLines(path, &lines))
        return SLogFileData();
    return ParseColumnTable(lines);
}
