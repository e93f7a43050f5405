// LIBS: vorna_grid HDF5::HDF5
// Reading the coordinates of a large structured CGNS grid (8 million points
// in 4 zones, double precision), written once into a temporary file by the
// layer's own HDF5 layout; throughput in MB of coordinates per second.

#include "grid/gridio/cgnsgrid.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../tests/grid/cgnsfixtures.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kZones = 4;
constexpr qint64 kNi = 200, kNj = 100, kNk = 100;  // 2 million points per zone

void WriteGrid(const QString &path)
{
    CgnsFixture::CHdfCgnsWriter writer(path);
    const QByteArray base = writer.Base("Base", 3, 3);
    std::vector<double> values(kNi * kNj * kNk);
    for (int z = 0; z < kZones; ++z) {
        const QByteArray name = "Zone" + QByteArray::number(z + 1);
        const QByteArray zone = writer.Zone(base, name.constData(), "Structured", 3,
                                            {kNi, kNj, kNk, kNi - 1, kNj - 1, kNk - 1, 0, 0, 0});
        const QByteArray grid = writer.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            for (size_t p = 0; p < values.size(); ++p)
                values[p] = z * 10.0 + axis + double(p) * 1e-7;
            writer.Real8(grid, names[axis], "DataArray_t", {kNi, kNj, kNk}, values);
        }
    }
}

// Coordinates in 2 MiB-aligned blocks that may use transparent huge pages,
// as the grid objects allocate them.
class CHugePageSink : public ICgnsCoordinateSink
{
public:
    bool Allocate(qint64 pointCount, double *xyz[3]) override
    {
        const size_t align = size_t(2) << 20;
        const size_t bytes = (size_t(pointCount) * sizeof(double) + align - 1) / align * align;
        for (int axis = 0; axis < 3; ++axis) {
            void *p = std::aligned_alloc(align, bytes);
            if (!p)
                return false;
            madvise(p, bytes, MADV_HUGEPAGE);
            m_blocks[axis].reset(static_cast<double *>(p));
            xyz[axis] = m_blocks[axis].get();
        }
        return true;
    }

private:
    struct SFree { void operator()(double *p) const { std::free(p); } };
    std::unique_ptr<double, SFree> m_blocks[3];
};

void BM_ReadStructuredCgnsCoordinates(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath("grid.cgns");
    static const bool written = (WriteGrid(path), true);
    Q_UNUSED(written);
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int block = 0; block < kZones; ++block) {
            CHugePageSink sink;
            if (ReadStructuredCgnsBlock(path, block, sink) != 0) {
                state.SkipWithError("reading failed");
                return;
            }
            bytes += kNi * kNj * kNk * 3 * qint64(sizeof(double));
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadStructuredCgnsCoordinates)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
