#pragma once
// Reads a run's text output file into lines, the one way the result-file
// readers take their input.

#include <QString>
#include <QStringList>

// Every line of a regular file, decoded as UTF-8 (invalid bytes become
// U+FFFD), without its line end (LF or CR LF); a lone CR stays part of its
// line. False, with lines untouched, when the path is not a regular file,
// is larger than kMaxResultTextBytes or does not open.
bool ReadResultTextLines(const QString &path, QStringList *lines);

// The largest text file ReadResultTextLines reads.
constexpr qint64 kMaxResultTextBytes = qint64(1) << 30;
