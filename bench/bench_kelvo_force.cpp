// LIBS: vorna_kelvo
// The force surfaces of a Kelvo run: 1,000,000 polygons, quadrilaterals and
// pentagons in turn, in the raw form (1,000 face records of 1,000 polygons)
// read and triangulated as the import does. compare_force_vtk.py runs VTK's
// vtkTriangleFilter on the same polygons; the triangle counts must agree
// (2 per quadrilateral, 3 per pentagon: 2,500,000).

#include "modules/kelvo/forcesurfaces.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kRecords = 1000;
constexpr int kPolygonsPerRecord = 1000;

// The polygon n of the file: a unit quadrilateral or a convex pentagon,
// moved along x and tilted out of the z plane.
QVector<DVector3D> BenchPolygon(qint64 n)
{
    const double x = double(n % 1000);
    const double y = double(n / 1000);
    const double tilt = 0.1 * std::sin(0.01 * double(n));
    QVector<DVector3D> points;
    if (n % 2 == 0) {
        points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    } else {
        points = {{0, 0, 0}, {1, 0, 0}, {1.3, 0.6, 0}, {0.5, 1.1, 0}, {-0.3, 0.6, 0}};
    }
    for (DVector3D &p : points)
        p = DVector3D(p.x + x, p.y + y, tilt * p.x);
    return points;
}

template <typename T>
void Put(QByteArray &bytes, T value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

struct SForceFile
{
    SForceFile()
    {
        path = directory.filePath(QStringLiteral("zone.force"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        qint64 n = 0;
        for (int r = 0; r < kRecords; ++r) {
            QByteArray bytes;
            Put<qint32>(bytes, r % 6);
            Put<qint32>(bytes, 1);
            Put<qint32>(bytes, 1);
            Put<qint32>(bytes, r + 1);
            Put<qint32>(bytes, kPolygonsPerRecord);
            Put<double>(bytes, 0.5);
            Put<double>(bytes, 0.25);
            for (int p = 0; p < kPolygonsPerRecord; ++p, ++n) {
                const QVector<DVector3D> polygon = BenchPolygon(n);
                Put<qint32>(bytes, polygon.size());
                for (const DVector3D &point : polygon) {
                    Put<double>(bytes, point.x);
                    Put<double>(bytes, point.y);
                    Put<double>(bytes, point.z);
                }
            }
            if (file.write(bytes) != bytes.size())
                std::abort();
        }
    }
    QTemporaryDir directory;
    QString path;
};

void BM_ReadAndTriangulateForceFile(benchmark::State &state)
{
    static SForceFile force;
    qint64 triangles = 0;
    qint64 polygons = 0;
    for (auto _ : state) {
        QFile file(force.path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        SForceSurfaces surfaces;
        KelvoForceFiles::ReadUnformatted(file, surfaces);
        polygons = surfaces.polygons.size();
        triangles = 0;
        for (const QVector<qint64> &corners : qAsConst(surfaces.triangles))
            triangles += corners.size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["polygons"] = double(polygons);
    state.counters["triangles"] = double(triangles);
    state.counters["polygons/s"] = benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadAndTriangulateForceFile)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
