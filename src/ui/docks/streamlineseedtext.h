#pragma once
// Seeds as plain text, the form they take on the clipboard: one seed a line,
// "x y z" with 17 significant digits (enough to read the same double back),
// followed by a tab and "I J K" when the seed's cell is known.

#include "core/geometry.h"

#include <QString>
#include <QVector>

namespace StreamlineSeedText
{
// The line of one seed; the cell part only when cell.x is at least 0.
QString FormatSeedLine(const DVector3D &point, const IVector3D &cell);
// The points of text: per line, parentheses dropped, commas and tabs taken
// as blanks, the first three numbers (C locale) the point; words are
// skipped, lines with fewer than three numbers and the rest of a line are
// ignored.
QVector<DVector3D> ParseSeedLines(const QString &text);
} // namespace StreamlineSeedText
