// LIBS: vorna_grid vorna_core
// Point location through the block tree: one million queries on a warped
// 200 x 200 x 200 block (8 million points), plus building all FindCell
// searches with, and
// grid lookups through the grid manager's registry: at random times over
// unread files, and fetch and hand-back of a grid already loaded, on one
// thread and on several.
#include "grid/gridmanager.h"
#include "grid/structuredblock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr qint64 kN = 200;
constexpr int kQueries = 1000000;

// The same warped lattice as compare_locator_vtk.py (0-based indices).
DVector3D Warped(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i) + 0.2 * std::sin(0.3 * double(j)), double(j) + 0.2 * std::sin(0.3 * double(k)),
                     double(k) + 0.2 * std::sin(0.3 * double(i)));
}

std::unique_ptr<CGridDoublePrecision> MakeWarpedBlock()
{
    auto grid = std::make_unique<CGridDoublePrecision>();
    const IVector3D dims(kN, kN, kN);
    grid->Init(QStringLiteral("memory"), 0, dims, IVector3D(1, 1, 1), true);
    grid->AllocateCoordinates(kN * kN * kN);
    qint64 n = 0;
    for (qint64 k = 0; k < kN; ++k)
        for (qint64 j = 0; j < kN; ++j)
            for (qint64 i = 0; i < kN; ++i)
                grid->SetPoint(n++, Warped(i, j, k));
    return grid;
}

// Points strictly inside random cells (trilinear images of local
// coordinates), each with the cell it was made in.
struct SQuery
{
    DVector3D point;
    IVector3D cell;
};

std::vector<SQuery> MakeQueries()
{
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<qint64> cell(0, kN - 2);
    std::uniform_real_distribution<double> local(0.05, 0.95);
    std::vector<SQuery> queries;
    queries.reserve(kQueries);
    for (int q = 0; q < kQueries; ++q) {
        const qint64 i = cell(rng), j = cell(rng), k = cell(rng);
        const double u = local(rng), v = local(rng), w = local(rng);
        DVector3D p;
        for (int c = 0; c < 8; ++c) {
            const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
            p += Warped(i + di, j + dj, k + dk) * ((di ? u : 1 - u) * (dj ? v : 1 - v) * (dk ? w : 1 - w));
        }
        queries.push_back(SQuery{p, IVector3D(i, j, k)});
    }
    return queries;
}

CGridDoublePrecision *Block()
{
    static std::unique_ptr<CGridDoublePrecision> block = MakeWarpedBlock();
    return block.get();
}

// Everything FindCell needs, built on a fresh copy of the block each time
// (the grid keeps what it built).
void BM_BuildBlockTree(benchmark::State &state)
{
    CGridDoublePrecision *source = Block();
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<CGridDoublePrecision>();
        grid->Init(QStringLiteral("memory"), 0, source->GetDimensions(), source->GetMinIndex(), true);
        grid->AllocateCoordinates(source->GetPointCount());
        for (int a = 0; a < 3; ++a)
            std::copy_n(source->GetDoubleCoordinates(a), source->GetPointCount(), grid->GetDoubleCoordinates(a));
        state.ResumeTiming();
        grid->BuildCellSearchTree();
        benchmark::DoNotOptimize(grid->GetCellSearchTree());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kN * kN * kN);
}
BENCHMARK(BM_BuildBlockTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindCellOfPoint(benchmark::State &state)
{
    CGridDoublePrecision *grid = Block();
    grid->BuildCellSearchTree();
    static const std::vector<SQuery> queries = MakeQueries();
    const IVector3D first = grid->GetFirstIndex();
    qint64 misses = 0, otherCells = 0;
    for (auto _ : state) {
        for (const SQuery &q : queries) {
            const IVector3D cell = grid->FindCell(q.point);
            misses += cell.x < 0 ? 1 : 0;
            otherCells += cell.x >= 0 && !(cell == q.cell + first) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(queries.size()));
    state.counters["misses"] = double(misses);
    // Found cells other than the one the point was made in (cells do not overlap here).
    state.counters["other_cells"] = double(otherCells);
}
BENCHMARK(BM_FindCellOfPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lookups of a four-level item at random times, handed back at once; the
// files are never read because no coordinate is asked for.
void BM_GridLookup(benchmark::State &state)
{
    CGridManager manager;
    for (int level = 0; level < 4; ++level)
        for (int block = 0; block < 8; ++block)
            manager.AddStructuredGridFile(1, 1, 0, QStringLiteral("/nonexistent/level%1.x").arg(level), block,
                                          double(level), IVector3D(10 + block, 10, 10), IVector3D(1, 1, 1));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> time(-1.0, 4.0);
    for (auto _ : state) {
        IGrid *grid = manager.GetGrid(1, 1, -1, time(rng));
        benchmark::DoNotOptimize(grid);
        if (grid)
            grid->Dispose();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridLookup);

// A loaded single-block item, as a point search fetches it once per query.
struct SLoadedItem
{
    QTemporaryDir dir;
    CGridManager manager;
    bool ok = false;

    SLoadedItem()
    {
        constexpr qint32 n = 20;
        const QString path = dir.filePath(QStringLiteral("block.x"));
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            return;
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        out << qint32(4) << qint32(1) << qint32(4) << qint32(12) << n << n << n << qint32(12);
        const qint32 bytes = 3 * n * n * n * 8;
        out << bytes;
        for (int axis = 0; axis < 3; ++axis)
            for (qint32 k = 0; k < n; ++k)
                for (qint32 j = 0; j < n; ++j)
                    for (qint32 i = 0; i < n; ++i)
                        out << double(axis == 0 ? i : axis == 1 ? j : k);
        out << bytes;
        file.close();
        manager.AddStructuredGridFile(1, 1, 0, path, 0, -1.0, IVector3D(n, n, n), IVector3D(1, 1, 1));
        IGrid *grid = manager.GetGrid(1, 1, -1, -1.0);
        ok = grid && grid->GetPoint(qint64(n * n * n - 1)) == DVector3D(n - 1, n - 1, n - 1);
        if (grid)
            grid->Dispose();
    }
};

SLoadedItem &LoadedItem()
{
    static SLoadedItem item;
    return item;
}

void BM_LoadedGridFetch(benchmark::State &state)
{
    SLoadedItem &item = LoadedItem();
    if (!item.ok) {
        state.SkipWithError("could not load the block");
        return;
    }
    for (auto _ : state) {
        IGrid *grid = item.manager.GetGrid(1, 1, -1, -1.0);
        benchmark::DoNotOptimize(grid->GetDoubleCoordinates(0));
        grid->Dispose();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadedGridFetch)->Threads(1)->Threads(4)->UseRealTime();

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
