#pragma once
// The fan points file: a text file whose first line holds the point count N
// (at least 4, an upper bound), then one point per line as three numbers
// separated by blanks. Lines of other than three words are skipped. Files
// come from anywhere: a FIFO, a device, a huge file or an endless line is
// refused without being read whole.

#include "core/geometry.h"

#include <QString>
#include <QVector>

enum FanPointsRead_e
{
    // Points read (possibly none: a file without point lines).
    FanPointsRead_Ok = 0,
    // Not a regular file, or it does not open.
    FanPointsRead_OpenFailed = 1,
    // A bad count, a three-word line that is not three finite numbers, more
    // point lines than the count, too few points for a fan, or a file or
    // line beyond the size bounds.
    FanPointsRead_UnknownType = 2
};

// The bounds outside input is read within.
constexpr qint64 kFanPointsFileMaxBytes = 64 * 1024 * 1024;
constexpr qint64 kFanPointsLineMaxBytes = 4096;

// points is set only on FanPointsRead_Ok.
FanPointsRead_e ReadFanPointsFile(const QString &path, QVector<DVector3D> &points);
