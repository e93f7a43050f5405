#pragma once
// What a grid or solution file is: its format, its block dimensions and the
// other files of its numbered series, as a record.

#include "core/datapack.h"

#include <QString>
#include <QVector>

// What the descriptor needs of the solution readers, which live above the
// grids; the solution side hands its implementation in.
class ISolutionFileProbe
{
public:
    virtual ~ISolutionFileProbe() = default;
    // The solution format code of a file, 0 when it is not a solution file.
    virtual int DetectSolutionFormat(const QString &fileName) const = 0;
    // The point counts of each block, three numbers per block.
    virtual QVector<IVector3D> ReadSolutionDimensions(const QString &fileName) const = 0;
    // Variables per point of a function file; 0 when unknown.
    virtual qint64 GetSolutionVariableCount(const QString &fileName) const = 0;
};

// The files of a numbered series, in directory order.
struct SFileSeries
{
    QStringList files;       // absolute paths
    QVector<qint64> numbers; // the number in each file name
};

// The files in fileName's directory whose names differ from it only in the
// trailing number of the base name; empty unless there are at least two.
SFileSeries FindFileSeries(const QString &fileName);

// Describes one data file. Without a solution probe only grid formats are
// recognised.
CDataPack DescribeDataFile(const QString &fileName, const ISolutionFileProbe *solutions = nullptr);
