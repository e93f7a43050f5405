#pragma once
// The CGNS side of grid detection, dimension reading and block reading, as
// the grid readers see it. The CGNS access layer answers these.

#include "grid/gridio/gridformat.h"

#include <QString>
#include <QVector>

class CStructuredBlock;
class IGrid;

// 42 when the first decisive zone is structured, 46 when it is
// unstructured, 0 when the file is not a readable CGNS file or has no
// decisive zone.
int DetectCgnsGridCode(const QString &fileName);
// The same for a file the caller holds open.
int CgnsGridCodeOfOpenFile(int fileIndex);
// Whether the file is a CGNS file at all; when not, *error (if given) names
// the file and says what is wrong with it.
bool IsCgnsFile(const QString &fileName, QString *error = nullptr);
// The sizes of the structured zones in block order.
QVector<SBlockSize> ReadCgnsBlockSizes(const QString &fileName);
// Fills one structured CGNS block; load status as the PLOT3D block reader's.
int ReadCgnsBlockCoordinates(CStructuredBlock &grid);
// The same into a concrete grid's own double arrays.
int ReadCgnsBlockCoordinates(IGrid &grid);
