#pragma once
// A PLOT3D grid file the program wrote (double precision, multi-block, 4-byte
// record markers), converted by the CGNS library's own converter and read
// back with the library: the independent check of the zone grid writers.

#include "../../grid/plot3dtestfile.h"

#include <cgnslib.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QVector>

#include <vector>

namespace ConvertedGridCheck
{
// The converter; empty when the CGNS tools are not installed.
inline QString Converter()
{
    return QStandardPaths::findExecutable(QStringLiteral("plot3d_to_cgns"));
}

// Converts grid into cgns and compares its zones with the blocks, in order:
// empty when they agree exactly, else what differs.
inline QString Mismatch(const QString &grid, const QString &cgns, const QVector<SP3dBlock> &blocks)
{
    QProcess process;
    process.start(Converter(), {QStringLiteral("-u"), QStringLiteral("-d"), grid, cgns});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("conversion failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    int file = 0;
    if (cg_open(cgns.toLocal8Bit().constData(), CG_MODE_READ, &file) != CG_OK)
        return QStringLiteral("the converted file does not open");
    QString mismatch;
    int zones = 0;
    if (cg_nzones(file, 1, &zones) != CG_OK || zones != blocks.size())
        mismatch = QStringLiteral("%1 zones, %2 expected").arg(zones).arg(blocks.size());
    for (int zone = 1; mismatch.isEmpty() && zone <= zones; ++zone) {
        const SP3dBlock &expected = blocks.at(zone - 1);
        char name[33];
        cgsize_t size[9];
        if (cg_zone_read(file, 1, zone, name, size) != CG_OK || size[0] != expected.i || size[1] != expected.j ||
            size[2] != expected.k) {
            mismatch = QStringLiteral("zone %1: other dimensions").arg(zone);
            break;
        }
        cgsize_t low[3] = {1, 1, 1};
        cgsize_t high[3] = {size[0], size[1], size[2]};
        const char *axes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> values(size_t(expected.Points()));
            if (cg_coord_read(file, 1, zone, axes[axis], CGNS_ENUMV(RealDouble), low, high, values.data()) != CG_OK ||
                values != expected.xyz[axis]) {
                mismatch = QStringLiteral("zone %1: other %2").arg(zone).arg(QLatin1String(axes[axis]));
                break;
            }
        }
    }
    cg_close(file);
    return mismatch;
}
} // namespace ConvertedGridCheck
