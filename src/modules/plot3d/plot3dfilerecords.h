#pragma once
// The records of the files a PLOT3D load is made of, as the PLOT3D file
// dialog checks and shows them: a grid, Q or function file described from
// its path, whether it is valid in its role, its one-line summary and the
// time codes of the numbered series among them.

#include "core/datapack.h"

#include <QList>
#include <QString>
#include <QVector>

enum Plot3DFileRole_e
{
    Plot3DFileRole_Grid = 0,    // the PLOT3D grid variants and structured CGNS
    Plot3DFileRole_Q = 1,       // Q (solution) files
    Plot3DFileRole_Function = 2 // function files
};

namespace Plot3DFileRecords
{
// The file's record ("FileName", "FileType", "GridDimList" and, for a file
// of a numbered series, its files and time codes) with "IsValid" set by the
// role's format rule. A function file also needs variable names to be valid;
// the caller adds them.
CDataPack Describe(const QString &path, Plot3DFileRole_e role);
// Whether the record's format code suits the role.
bool IsFormatValid(const CDataPack &record, Plot3DFileRole_e role);

// "IsValid" (true when absent) and a file name: a record that stands for a
// file.
bool IsUsable(const CDataPack &record);
QString FileName(const CDataPack &record);
// The blocks "GridDimList" declares.
qint64 BlockCount(const CDataPack &record);
// 0 to BlockCount - 1.
QVector<qint64> AllBlocks(const CDataPack &record);
// Whether every index of the grid record's "FileIndexList" names one of its
// blocks.
bool PicksExistingBlocks(const CDataPack &grid);
// The message that refuses a grid file whose block indices do not.
QString BadBlockIndexTitle();
QString BadBlockIndexText(const QString &gridFile);

// "<path>\t(<count><series>)": the grid role counts the picked blocks of
// all blocks ("2 / 3 grids"), the others the blocks ("3 grids"); a series
// adds ", <n> transient files". Empty for an invalid or nameless record.
QString Summary(const CDataPack &record, Plot3DFileRole_e role);

// The distinct time codes, in the order met, of the usable records whose
// series has at least two time codes.
QVector<qint64> SeriesTimeCodes(const QList<CDataPack> &records);
} // namespace Plot3DFileRecords
