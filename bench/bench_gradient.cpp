// LIBS: vorna_solution
// Gradient fields of curvilinear blocks: the gradient of one scalar, and the
// velocity gradient with vorticity and Q-criterion at every node, on 1 and 8
// threads. bench/compare_gradient_vtk.py runs VTK's vtkGradientFilter on the
// same data.
//
// VORNA_GRADIENT_BENCH_DATA names a raw little-endian file: the block count
// (int64), then per block ni, nj, nk (int64) and seven double arrays of
// ni*nj*nk values: x, y, z, density, u, v, w. Without it four blocks of
// 128 x 129 x 121 nodes (8 M) are made here.

#include "solution/gradient/gradientfield.h"
#include "core/parallelranges.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QThreadPool>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct SBlock
{
    qint64 ni = 0, nj = 0, nk = 0;
    // x, y, z, density, u, v, w
    std::vector<double> arrays[7];
    qint64 Count() const { return ni * nj * nk; }
};

std::vector<SBlock> MakeCase()
{
    // An O-grid slice of a swept cylinder with a vortex-like velocity field.
    std::vector<SBlock> blocks(4);
    for (size_t b = 0; b < blocks.size(); ++b) {
        SBlock &block = blocks[b];
        block.ni = 128, block.nj = 129, block.nk = 121;
        for (auto &array : block.arrays)
            array.resize(size_t(block.Count()));
        size_t n = 0;
        for (qint64 k = 0; k < block.nk; ++k)
            for (qint64 j = 0; j < block.nj; ++j)
                for (qint64 i = 0; i < block.ni; ++i, ++n) {
                    const double r = 0.5 + 14.5 * (std::exp(4.0 * i / 127.0) - 1) / (std::exp(4.0) - 1);
                    const double theta = (double(b) + double(j) / 128.0) * M_PI / 2;
                    const double z = 4.0 * k / 120.0 + 0.05 * std::sin(theta) * r / 15;
                    const double x = r * std::cos(theta) + 0.1 * z, y = r * std::sin(theta);
                    block.arrays[0][n] = x, block.arrays[1][n] = y, block.arrays[2][n] = z;
                    block.arrays[3][n] = 1 - 0.1 / (1 + r * r);
                    block.arrays[4][n] = 1 - 0.25 * std::cos(2 * theta) / (r * r);
                    block.arrays[5][n] = -0.25 * std::sin(2 * theta) / (r * r) + 0.01 * z;
                    block.arrays[6][n] = 0.02 * std::sin(theta + z);
                }
    }
    return blocks;
}

std::vector<SBlock> ReadCase(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    qint64 count = 0;
    if (file.read(reinterpret_cast<char *>(&count), 8) != 8 || count < 1 || count > 10000)
        return {};
    std::vector<SBlock> blocks(static_cast<size_t>(count));
    for (SBlock &block : blocks) {
        qint64 dims[3];
        if (file.read(reinterpret_cast<char *>(dims), 24) != 24 || dims[0] < 1 || dims[1] < 1 || dims[2] < 1)
            return {};
        block.ni = dims[0], block.nj = dims[1], block.nk = dims[2];
        const qint64 bytes = block.Count() * 8;
        if (block.Count() > file.size() / 56)
            return {};
        for (auto &array : block.arrays) {
            array.resize(size_t(block.Count()));
            if (file.read(reinterpret_cast<char *>(array.data()), bytes) != bytes)
                return {};
        }
    }
    return blocks;
}

const std::vector<SBlock> &Case()
{
    static const std::vector<SBlock> blocks = [] {
        const char *path = std::getenv("VORNA_GRADIENT_BENCH_DATA");
        return path ? ReadCase(path) : MakeCase();
    }();
    return blocks;
}

qint64 NodeCount()
{
    qint64 nodes = 0;
    for (const SBlock &block : Case())
        nodes += block.Count();
    return nodes;
}

// Sets the thread count of the run; false (and the run skipped) without data.
bool Prepare(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    if (!Case().empty())
        return true;
    state.SkipWithError("unreadable VORNA_GRADIENT_BENCH_DATA");
    return false;
}

void BM_ScalarGradient(benchmark::State &state)
{
    if (!Prepare(state))
        return;
    for (auto _ : state) {
        for (const SBlock &block : Case()) {
            CStructuredGradientField field;
            const double *components[] = {block.arrays[3].data()};
            const bool ok = field.Compute(block.ni, block.nj, block.nk, block.arrays[0].data(), block.arrays[1].data(),
                                          block.arrays[2].data(), components, 1);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(field.GetDerivativeArray(0, 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * NodeCount());
}

// Vorticity (3 arrays) and Q = (|W|^2 - |S|^2) / 2 from the nine
// derivatives, as the gradient-derived scalars do.
void VorticityAndQ(const IGradientField &field, qint64 count, double *wx, double *wy, double *wz, double *q)
{
    const double *g[9];
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 3; ++d)
            g[3 * c + d] = field.GetDerivativeArray(c, d);
    ForEachRange(count, qint64(1) << 15, [&](qint64 first, qint64 end) {
        for (qint64 n = first; n < end; ++n) {
            const double ux = g[0][n], uy = g[1][n], uz = g[2][n];
            const double vx = g[3][n], vy = g[4][n], vz = g[5][n];
            const double px = g[6][n], py = g[7][n], pz = g[8][n];
            wx[n] = py - vz, wy[n] = uz - px, wz[n] = vx - uy;
            const double s01 = 0.5 * (uy + vx), s02 = 0.5 * (uz + px), s12 = 0.5 * (vz + py);
            const double strain = ux * ux + vy * vy + pz * pz + 2 * (s01 * s01 + s02 * s02 + s12 * s12);
            const double rotation = 0.5 * (wx[n] * wx[n] + wy[n] * wy[n] + wz[n] * wz[n]);
            q[n] = 0.5 * (rotation - strain);
        }
    });
}

void BM_VelocityGradientVorticityQ(benchmark::State &state)
{
    if (!Prepare(state))
        return;
    for (auto _ : state) {
        for (const SBlock &block : Case()) {
            CStructuredGradientField field;
            const double *components[] = {block.arrays[4].data(), block.arrays[5].data(), block.arrays[6].data()};
            if (!field.Compute(block.ni, block.nj, block.nk, block.arrays[0].data(), block.arrays[1].data(),
                               block.arrays[2].data(), components, 3)) {
                state.SkipWithError("compute failed");
                return;
            }
            // The derived arrays are allocated like the derivatives.
            CCoordinateBuffer derived[4];
            for (auto &array : derived)
                array.Allocate(block.Count() * qint64(sizeof(double)));
            VorticityAndQ(field, block.Count(), derived[0].As<double>(), derived[1].As<double>(),
                          derived[2].As<double>(), derived[3].As<double>());
            benchmark::DoNotOptimize(derived[3].Data());
        }
    }
    state.SetItemsProcessed(state.iterations() * NodeCount());
}

} // namespace

BENCHMARK(BM_ScalarGradient)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocityGradientVorticityQ)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
