#pragma once
// The fixed-width tables a Kelvo run appends to its log files. A header block
// of five lines heads the data:
//
//   #! written by the solver
//   #  Lift     Drag
//   #  coeff.   coeff.
//   #  iter
//   #  -------  -------
//      1.25     0.03
//
// The ruler's runs of "-" give the columns, counted as if the runs were one
// blank apart; the three title lines above it give the titles, read from the
// top down. A continued run appends a new block; earlier blocks with the same
// columns and titles join the table.

#include <QList>
#include <QStringList>
#include <QVector>

struct SKelvoLogTable
{
    // The value of a cell that is empty or no number.
    static constexpr double kNoValue = 999999.0;

    QStringList columnNames;
    // True while every cell of the column read as a number.
    QVector<bool> numeric;
    QList<QStringList> textRows;
    QVector<QVector<double>> valueRows;
};

namespace KelvoLogTable
{
// False, with the table untouched, when no header block parses at the last
// marker line or the rows would hold more cells than the lines have
// characters (plus 64 per line).
bool Parse(const QStringList &lines, SKelvoLogTable &table);
// The largest file ReadFile reads.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// False for a path that is no regular file, a file larger than
// kMaxFileBytes or one that does not open, else Parse.
bool ReadFile(const QString &path, SKelvoLogTable &table);
} // namespace KelvoLogTable
