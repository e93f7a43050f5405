#pragma once
// Fixed-width column tables with "#" comment headers, the layout of the
// unstructured solvers' log files.
//
//   # -----  --------  --------
//   # iter   Total     Mass
//   #        Pressure  Flow
//   # -----  --------  --------
//       1    1.0e5     2.5*
//
// The runs of '-' on the first separator line ("#" and "-----") give the
// columns as character ranges; the comment lines just above the second
// separator give their titles, read top to bottom ("Total Pressure"); every
// line that is neither a comment nor blank is a data line cut at the same
// ranges, a line repeating the previous data line dropped.

#include <QList>
#include <QString>
#include <QStringList>

struct SLogFileData
{
    bool isValid = false; // false: unreadable, no table header, or too large
    QStringList columnNames;
    QList<bool> isNumericColumn;    // true while every cell of the column read as a number
    QList<QStringList> textRows;    // per data line, the cell texts
    QList<QList<double>> valueRows; // per data line, the cell values

    // The value of a cell that is empty or no number.
    static constexpr double kNoValue = 999999.0;
};

// The table of a log file; invalid, with every list empty, when the file does
// not exist, is not a regular file, does not open or holds no table.
SLogFileData ReadColumnTableFile(const QString &path);

// The table of lines without their line ends; invalid, with every list empty,
// without two separator lines, or when the data would make more cells than
// one per character of the lines plus 64 per line (a header of thousands of
// columns over many short lines would otherwise fill the memory).
SLogFileData ParseColumnTable(const QStringList &lines);
