// LIBS: vorna_grid HDF5::HDF5
// Reading a 5-million-cell unstructured CGNS grid (3 million tetrahedra and
// 2 million prisms over 1 million points) laid out once in a temporary file
// in the 4.x layout, as typed sections and as one MIXED section. Reports
// cells per second, the grid's bytes per cell and the peak resident memory
// of the process per cell (the file is written by a child process, so the
// peak is the reader's). bench/compare_cgns_vtk.py reads the typed file with
// VTK beside vorna-gridinfo.

#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../tests/grid/cgnsfixtures.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

constexpr qint64 kPoints = 1000000;
constexpr qint64 kTets = 3000000;
constexpr qint64 kPrisms = 2000000;
constexpr qint64 kCells = kTets + kPrisms;

qint64 Node1(qint64 i)
{
    return i % kPoints + 1;
}

void WriteGrid(const QString &path, bool mixed)
{
    CgnsFixture::CHdfCgnsWriter writer(path);
    const QByteArray base = writer.Base("Base", 3, 3);
    const QByteArray zone = writer.Zone(base, "Zone", "Unstructured", 1, {kPoints, kCells, 0}, true);
    const QByteArray grid = writer.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    std::vector<double> values(kPoints);
    static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int axis = 0; axis < 3; ++axis) {
        for (qint64 p = 0; p < kPoints; ++p)
            values[size_t(p)] = axis + double(p) * 1e-6;
        writer.Real8(grid, names[axis], "DataArray_t", {kPoints}, values);
    }
    values = {};

    std::vector<qint64> tets, prisms, offsets;
    if (mixed) {
        tets.reserve(size_t(kTets * 5 + kPrisms * 7));
        offsets.reserve(size_t(kCells + 1));
        offsets.push_back(0);
    }
    for (qint64 c = 0; c < kTets; ++c) {
        if (mixed)
            tets.push_back(10);
        for (int n = 0; n < 4; ++n)
            tets.push_back(Node1(c + n));
        if (mixed)
            offsets.push_back(qint64(tets.size()));
    }
    for (qint64 c = 0; c < kPrisms; ++c) {
        std::vector<qint64> &target = mixed ? tets : prisms;
        if (mixed)
            target.push_back(14);
        for (int n = 0; n < 6; ++n)
            target.push_back(Node1(c * 3 + n));
        if (mixed)
            offsets.push_back(qint64(target.size()));
    }
    if (mixed) {
        writer.Section(zone, "Surface", 20, kCells + 1, kCells + 1, {5, 1, 2, 3}, {0, 4}, true);
        writer.Section(zone, "Cells", 20, 1, kCells, std::move(tets), std::move(offsets), true);
    } else {
        writer.Section(zone, "Tets", 10, 1, kTets, std::move(tets), {}, true);
        writer.Section(zone, "Prisms", 14, kTets + 1, kCells, std::move(prisms), {}, true);
    }
}

// Writes the file in a child process, so that the writer's memory does not
// count towards this process's peak.
bool WriteGridInChild(const QString &path, bool mixed)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        WriteGrid(path, mixed);
        _exit(0);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

void BM_ReadUnstructuredCgns(benchmark::State &state)
{
    const bool mixed = state.range(0) != 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(mixed ? QStringLiteral("mixed.cgns") : QStringLiteral("typed.cgns"));
    if (!QFile::exists(path) && !WriteGridInChild(path, mixed)) {
        state.SkipWithError("writing the grid failed");
        return;
    }
    double gridBytes = 0.0;
    for (auto _ : state) {
        CUnstructuredGridArrays grid(path, 1);
        CGridIO io;
        if (io.ReadCgnsGrid(grid) != CGridIO::Loaded || grid.GetCellCount() != kCells) {
            state.SkipWithError("reading failed");
            return;
        }
        gridBytes = double(grid.GetMemorySize());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
    state.counters["grid_bytes_per_cell"] = gridBytes / double(kCells);
    state.counters["peak_rss_bytes_per_cell"] = PeakResidentBytes() / double(kCells);
}
BENCHMARK(BM_ReadUnstructuredCgns)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// --write-grid=PATH writes the typed grid to PATH and exits, so that
// bench/compare_cgns_vtk.py can read the same file with VTK.
int main(int argc, char **argv)
{
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg(argv[a]);
        if (arg.startsWith("--write-grid=")) {
            WriteGrid(QString::fromLocal8Bit(arg.mid(int(qstrlen("--write-grid=")))), false);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
