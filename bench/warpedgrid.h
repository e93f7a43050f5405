#pragma once
// The warped 200 x 200 x 200 grid the point-location benchmarks share with
// compare_blocklocate_vtk.py, which rebuilds the same nodes and points: the
// nodes, a single-block PLOT3D file of them, a line of points through the
// grid and points scattered by an additive recurrence.

#include "core/geometry.h"

#include <QDataStream>
#include <QFile>
#include <QString>

#include <cmath>
#include <vector>

namespace WarpedGrid
{
constexpr qint64 kN = 200;
constexpr int kQueries = 10000;

inline DVector3D Warped(double i, double j, double k)
{
    return DVector3D(i + 0.2 * std::sin(0.3 * j), j + 0.2 * std::sin(0.3 * k), k + 0.2 * std::sin(0.3 * i));
}

struct SPoints
{
    std::vector<double> xyz[3];
    std::vector<DVector3D> line;
    std::vector<DVector3D> scattered;
};

// The nodes with i fastest, the line in index space mapped through the warp,
// and the scattered points.
inline void MakePoints(SPoints &points)
{
    for (auto &a : points.xyz)
        a.reserve(size_t(kN * kN * kN));
    for (qint64 k = 0; k < kN; ++k)
        for (qint64 j = 0; j < kN; ++j)
            for (qint64 i = 0; i < kN; ++i) {
                const DVector3D p = Warped(double(i), double(j), double(k));
                points.xyz[0].push_back(p.x), points.xyz[1].push_back(p.y), points.xyz[2].push_back(p.z);
            }
    for (int q = 0; q < kQueries; ++q) {
        const double t = (q + 0.5) / kQueries;
        points.line.push_back(Warped(2.3 + 190.0 * t, 7.7 + 180.0 * t, 191.1 - 185.0 * t));
    }
    const double steps[3] = {0.8191725133961645, 0.6710436067037893, 0.5497004779019703};
    for (int q = 0; q < kQueries; ++q) {
        double index[3];
        for (int a = 0; a < 3; ++a)
            index[a] = 0.5 + (double(kN) - 2.0) * std::fmod(0.5 + steps[a] * double(q + 1), 1.0);
        points.scattered.push_back(Warped(index[0], index[1], index[2]));
    }
}

// A single-block, double-precision PLOT3D file with 4-byte record markers;
// axisValues(a) gives axis a's kN^3 values, i fastest.
template <typename AxisValues>
bool WriteGridFileAxes(const QString &path, AxisValues axisValues)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(4) << qint32(1) << qint32(4);
    out << qint32(12) << qint32(kN) << qint32(kN) << qint32(kN) << qint32(12);
    const qint32 bytes = qint32(3 * kN * kN * kN * 8);
    out << bytes;
    for (int a = 0; a < 3; ++a)
        out.writeRawData(reinterpret_cast<const char *>(axisValues(a)), int(kN * kN * kN * sizeof(double)));
    out << bytes;
    return out.status() == QDataStream::Ok;
}

// The file of nodes already made.
inline bool WriteGridFile(const QString &path, const std::vector<double> xyz[3])
{
    return WriteGridFileAxes(path, [xyz](int a) { return xyz[a].data(); });
}

// The file, each axis made as it is written (a third of the memory).
inline bool WriteGridFile(const QString &path)
{
    std::vector<double> axis(size_t(kN * kN * kN));
    return WriteGridFileAxes(path, [&axis](int a) {
        size_t n = 0;
        for (qint64 k = 0; k < kN; ++k)
            for (qint64 j = 0; j < kN; ++j)
                for (qint64 i = 0; i < kN; ++i) {
                    const DVector3D p = Warped(double(i), double(j), double(k));
                    axis[n++] = a == 0 ? p.x : a == 1 ? p.y : p.z;
                }
        return axis.data();
    });
}
} // namespace WarpedGrid
