// LIBS: vorna_selectables
// ISO surface of density over the four blocks of the medium anchor case
// (4 x 128 x 129 x 121 nodes, 8 M), one extractor per block as each block is
// one subject: a repeat extraction (value blocks built, at a value other than
// the last), and the first extraction after loading (value blocks built
// inside the timing). Threads: Qt's global pool limited to 1 and 8.
//
// VORNA_ISO_BENCH_CASE names a folder holding medium.xyz and medium.q as
// written by gen_plot3d.py --preset medium (double precision, IBLANK, 4-byte
// little-endian record markers); density is the first Q variable. Without it
// a curvilinear case of the same size with a tube-shaped density field is
// made here. Counters: triangles, surface area, bytes of the output lists
// per triangle, peak resident memory of the process.

#include "grid/structuredblock.h"
#include "selectables/iso/isosurfaceextractor.h"
#include "solution/storedsolution.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QThreadPool>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kIsoValue = 0.99;

struct SBlockData
{
    IVector3D dims;
    std::vector<double> xyz[3];
    std::vector<double> density;
    qint64 Count() const { return dims.x * dims.y * dims.z; }
};

// One Fortran record payload of the file at offset; empty on a bad marker.
QByteArray Record(QFile &file, qint64 &offset)
{
    if (!file.seek(offset))
        return {};
    qint32 length = 0;
    if (file.read(reinterpret_cast<char *>(&length), 4) != 4 || length < 0 || offset + 8 + length > file.size())
        return {};
    QByteArray payload = file.read(length);
    offset += 8 + qint64(length);
    return payload.size() == length ? payload : QByteArray();
}

std::vector<SBlockData> ReadCase(const QString &folder)
{
    QFile grid(folder + QStringLiteral("/medium.xyz"));
    QFile q(folder + QStringLiteral("/medium.q"));
    if (!grid.open(QIODevice::ReadOnly) || !q.open(QIODevice::ReadOnly))
        return {};
    qint64 g = 0, s = 0;
    const QByteArray count = Record(grid, g);
    Record(q, s);
    if (count.size() != 4)
        return {};
    qint32 blocks = 0;
    std::memcpy(&blocks, count.constData(), 4);
    const QByteArray dims = Record(grid, g);
    Record(q, s);
    if (blocks <= 0 || dims.size() != 12 * blocks)
        return {};
    std::vector<SBlockData> out(static_cast<size_t>(blocks));
    for (qint32 b = 0; b < blocks; ++b) {
        SBlockData &block = out[size_t(b)];
        qint32 d[3];
        std::memcpy(d, dims.constData() + 12 * b, 12);
        block.dims = IVector3D(d[0], d[1], d[2]);
        const qint64 n = block.Count();
        const QByteArray points = Record(grid, g);
        Record(q, s); // free-stream values
        const QByteArray values = Record(q, s);
        if (points.size() < 24 * n || values.size() < 40 * n)
            return {};
        for (int a = 0; a < 3; ++a) {
            block.xyz[a].resize(size_t(n));
            std::memcpy(block.xyz[a].data(), points.constData() + 8 * n * a, size_t(8 * n));
        }
        block.density.resize(size_t(n));
        std::memcpy(block.density.data(), values.constData(), size_t(8 * n));
    }
    return out;
}

// Curvilinear quarter-annulus blocks with density dipping along a few tubes.
std::vector<SBlockData> MakeCase()
{
    std::vector<SBlockData> out(4);
    for (size_t b = 0; b < out.size(); ++b) {
        SBlockData &block = out[b];
        block.dims = IVector3D(128, 129, 121);
        const qint64 n = block.Count();
        for (auto &a : block.xyz)
            a.resize(size_t(n));
        block.density.resize(size_t(n));
        qint64 m = 0;
        for (qint64 k = 0; k < block.dims.z; ++k)
            for (qint64 j = 0; j < block.dims.y; ++j)
                for (qint64 i = 0; i < block.dims.x; ++i, ++m) {
                    const double r = 0.5 + 14.5 * (std::exp(4.0 * i / 127.0) - 1) / (std::exp(4.0) - 1);
                    const double theta = (double(b) + double(j) / 128.0) * M_PI / 2;
                    const double z = 4.0 * k / 120.0;
                    const double x = r * std::cos(theta) + 0.1 * z;
                    const double y = r * std::sin(theta);
                    block.xyz[0][size_t(m)] = x;
                    block.xyz[1][size_t(m)] = y;
                    block.xyz[2][size_t(m)] = z;
                    double rho = 1.0;
                    for (int v = 0; v < 4; ++v) {
                        const double cx = 2.0 + 2.5 * v, cy = (v % 2 ? 0.6 : -0.6) + 0.2 * std::sin(z);
                        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                        rho -= 0.03 * std::exp(-d2 / 0.25);
                    }
                    block.density[size_t(m)] = rho;
                }
    }
    return out;
}

const std::vector<SBlockData> &Case()
{
    static const std::vector<SBlockData> data = [] {
        const char *folder = std::getenv("VORNA_ISO_BENCH_CASE");
        std::vector<SBlockData> read = folder ? ReadCase(QString::fromLocal8Bit(folder)) : std::vector<SBlockData>();
        return read.empty() ? MakeCase() : read;
    }();
    return data;
}

std::unique_ptr<CGridDoublePrecision> MakeGrid(const SBlockData &data)
{
    auto grid = std::make_unique<CGridDoublePrecision>();
    grid->Init(QStringLiteral("memory"), 1, data.dims, IVector3D(1, 1, 1), true);
    grid->AllocateCoordinates(data.Count());
    for (int a = 0; a < 3; ++a)
        std::memcpy(grid->GetDoubleCoordinates(a), data.xyz[a].data(), size_t(8 * data.Count()));
    return grid;
}

std::unique_ptr<CSolutionDoublePrecision> MakeDensity(const SBlockData &data)
{
    auto solution = std::make_unique<CSolutionDoublePrecision>();
    solution->Init(QStringLiteral("memory"), 0, 0, data.dims, IVector3D(1, 1, 1));
    solution->Allocate(data.Count());
    std::memcpy(solution->GetDoubleData(), data.density.data(), size_t(8 * data.Count()));
    return solution;
}

struct SSubject
{
    std::unique_ptr<CGridDoublePrecision> grid;
    std::unique_ptr<CSolutionDoublePrecision> density;
    CIsoSurfaceExtractor extractor;
    SIsoSurfaceOutput out;

    void Extract(double value)
    {
        extractor.Extract({grid.get(), density.get(), 0, value, false, 0.0}, out);
    }
};

std::vector<std::unique_ptr<SSubject>> MakeSubjects()
{
    std::vector<std::unique_ptr<SSubject>> subjects;
    for (const SBlockData &block : Case()) {
        auto subject = std::make_unique<SSubject>();
        subject->grid = MakeGrid(block);
        subject->density = MakeDensity(block);
        subjects.push_back(std::move(subject));
    }
    return subjects;
}

void Report(benchmark::State &state, const std::vector<std::unique_ptr<SSubject>> &subjects)
{
    qint64 triangles = 0;
    double area = 0.0;
    qint64 bytes = 0;
    for (const auto &s : subjects) {
        triangles += s->out.VertexCount() / 3;
        for (int v = 0; v + 2 < s->out.VertexCount(); v += 3)
            area += TriangleArea(s->out.positions[v], s->out.positions[v + 1], s->out.positions[v + 2]);
        bytes += s->out.positions.size() * qint64(sizeof(DVector3D)) + s->out.fromNodes.size() * qint64(sizeof(IVector3D))
            + s->out.toNodes.size() * qint64(sizeof(IVector3D)) + s->out.weights.size() * qint64(sizeof(double));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["triangles"] = double(triangles);
    state.counters["area"] = area;
    state.counters["bytes_per_triangle"] = triangles ? double(bytes) / double(triangles) : 0.0;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

// Value blocks built beforehand; each timed extraction is at a value other
// than the one before, ending at the anchor value for the counters.
void BM_IsoRepeat(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    auto subjects = MakeSubjects();
    for (auto &s : subjects)
        s->Extract(kIsoValue);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        for (auto &s : subjects)
            s->Extract(other ? kIsoValue - 0.005 : kIsoValue);
    }
    for (auto &s : subjects)
        s->Extract(kIsoValue);
    Report(state, subjects);
}
BENCHMARK(BM_IsoRepeat)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Freshly loaded solutions: building the value blocks is part of the work.
// The subjects have been extracted once before, so that the output lists
// have their memory, as they have when a solution is loaded again.
void BM_IsoFirstAfterLoad(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    auto subjects = MakeSubjects();
    for (auto &s : subjects)
        s->Extract(kIsoValue);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t b = 0; b < subjects.size(); ++b)
            subjects[b]->density = MakeDensity(Case()[b]);
        state.ResumeTiming();
        for (auto &s : subjects)
            s->Extract(kIsoValue);
    }
    Report(state, subjects);
}
BENCHMARK(BM_IsoFirstAfterLoad)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
