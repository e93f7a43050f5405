#pragma once
// The header readers of solution files: block dimensions, values per
// point, the conditions of a Q file's blocks, and the whole layout the
// block reader seeks by. Each recognises the file's code first and keeps
// what it read in the solution file caches.

#include "core/geometry.h"
#include "grid/gridio/gridformat.h"

#include <QString>
#include <QVector>

struct SSolutionFileLayout;

// The descriptor the readers use: the code's own, with the integer size,
// marker size and byte order that detection found for the file.
SGridFileFormat EffectiveSolutionFileFormat(const QString &fileName, int code);
// The layout of a PLOT3D-style file of the given code (its header cached);
// false when the file cannot be opened or holds no block.
bool ReadSolutionFileLayout(const QString &fileName, int code, SSolutionFileLayout *layout);

// One (i, j, k) per block, k = 1 in 2-D; empty when unknown.
QVector<IVector3D> ReadSolutionDimensions(const QString &fileName);
// Values per point (of the first block in a function file); 0 when unknown.
qint64 GetSolutionVariableCount(const QString &fileName);
// Mach number, angle of attack, Reynolds number and time of one block of a
// Q file; false (and four zeros) for other files, blocks or short reads.
bool ReadQFileConditions(const QString &fileName, qint64 blockIndex, double conditions[4]);
