// LIBS: vorna_plot3d
// Structured point location through CBlock::LocatePoint on the warped
// 200 x 200 x 200 block of compare_locator_vtk.py (8 million nodes, read
// from a PLOT3D file through the grid manager): 10,000 points along a line
// through the block, each hinted by the previous answer, with the block's
// grid held across the line (as a trace holds its zones) and fetched per
// point; and 10,000 scattered points without a hint
// (compare_blocklocate_vtk.py runs VTK on the same points). Each run also
// counts the answers that differ from the plain bisection (every box from
// the face nodes, no cached tree). Both hinted forms in one process, in
// turns: --benchmark_filter=Hinted --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true.
#include "../tests/core/plaindoubles.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/blockpointlocation.h"
#include "modules/plot3d/heldblockgrids.h"
#include "warpedgrid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using WarpedGrid::kN;
constexpr qint64 kSimulationId = 1;
constexpr qint64 kItemId = 1;

// The simulation the search walks: one block, nothing else.
class CBenchSimulation : public CPlainSimulation
{
public:
    CBenchSimulation() : CPlainSimulation(1) {}
    ~CBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    CBlock *AddBlock()
    {
        auto *block = new CBlock;
        block->SetItemId(kItemId);
        block->SetSimulationId(kSimulationId);
        block->SetDimensions(IVector3D(kN, kN, kN));
        InsertItem(block, -1);
        return block;
    }
};

struct SScene
{
    QTemporaryDir dir;
    std::vector<double> xyz[3];
    SBlockCoordinates coordinates;
    std::unique_ptr<CBenchSimulation> simulation;
    CBlock *block = nullptr;
    std::vector<DVector3D> line;
    std::vector<DVector3D> scattered;
    bool ok = false;
};

// Made on first use; released in main while the grid manager still lives.
std::unique_ptr<SScene> g_scene;

SScene &Scene()
{
    if (g_scene)
        return *g_scene;
    g_scene = std::make_unique<SScene>();
    SScene &scene = *g_scene;
    WarpedGrid::SPoints points;
    WarpedGrid::MakePoints(points);
    for (int a = 0; a < 3; ++a)
        scene.xyz[a] = std::move(points.xyz[a]);
    scene.line = std::move(points.line);
    scene.scattered = std::move(points.scattered);
    scene.coordinates.x = scene.xyz[0].data();
    scene.coordinates.y = scene.xyz[1].data();
    scene.coordinates.z = scene.xyz[2].data();
    scene.coordinates.ni = scene.coordinates.nj = scene.coordinates.nk = kN;
    const QString path = scene.dir.filePath(QStringLiteral("warped.x"));
    if (!scene.dir.isValid() || !WarpedGrid::WriteGridFile(path, scene.xyz))
        return scene;
    scene.simulation = std::make_unique<CBenchSimulation>();
    scene.block = scene.simulation->AddBlock();
    CGridManager::Instance()->AddStructuredGridFile(kSimulationId, kItemId, 0, path, 0, -1.0,
                                                    IVector3D(kN, kN, kN), IVector3D(1, 1, 1));
    scene.ok = true;
    return scene;
}

// The plain hinted search on the arrays, for the answers to compare with.
qint64 PlainLocate(const SScene &scene, const DVector3D &p, qint64 hint)
{
    const SBlockCoordinates &c = scene.coordinates;
    if (hint < CBlock::kNotFound) {
        const qint64 i = hint % kN, j = (hint / kN) % kN, k = hint / (kN * kN);
        SBlockRange own{i, i + 1, j, j + 1, k, k + 1};
        qint64 cell = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, own, c);
        if (cell < CBlock::kNotFound)
            return cell;
        const auto lo = [](qint64 v) { return v < 5 ? 0 : v - 5; };
        const auto hi = [](qint64 v) { return std::min(v + 6, kN - 1); };
        SBlockRange around{lo(i), hi(i), lo(j), hi(j), lo(k), hi(k)};
        cell = BlockPointLocation::FindCellPlain(p.x, p.y, p.z, around, c);
        if (cell < CBlock::kNotFound)
            return cell;
    }
    return BlockPointLocation::FindCellPlain(p.x, p.y, p.z, BlockPointLocation::WholeRange(kN, kN, kN), c);
}

enum class Queries
{
    HintedHeld,    // along the line, the grid held for the whole line
    HintedPerCall, // along the line, the grid fetched for each point
    Scattered,     // scattered, no hint, fetched for each point
};

void Run(benchmark::State &state, Queries queries)
{
    const bool hinted = queries != Queries::Scattered;
    SScene &scene = Scene();
    if (!scene.ok) {
        state.SkipWithError("could not write the grid");
        return;
    }
    const std::vector<DVector3D> &points = hinted ? scene.line : scene.scattered;
    // The tree is built once per grid, before the timed runs.
    qint64 warm = CBlock::kNotFound;
    CBlock::LocatePoint(*scene.simulation, 5, points[0].x, points[0].y, points[0].z, nullptr, warm, -1.0);
    std::vector<qint64> answers(points.size());
    for (auto _ : state) {
        qint64 cell = CBlock::kNotFound;
        if (queries == Queries::HintedHeld) {
            CHeldBlockGrids grids(-1.0);
            for (size_t q = 0; q < points.size(); ++q) {
                CBlock *found = CBlock::LocatePoint(grids, *scene.simulation, 5, points[q].x, points[q].y,
                                                    points[q].z, scene.block, cell);
                answers[q] = found ? cell : CBlock::kNotFound;
            }
            continue;
        }
        for (size_t q = 0; q < points.size(); ++q) {
            if (!hinted)
                cell = CBlock::kNotFound;
            CBlock *found = CBlock::LocatePoint(*scene.simulation, 5, points[q].x, points[q].y, points[q].z,
                                                hinted ? scene.block : nullptr, cell, -1.0);
            answers[q] = found ? cell : CBlock::kNotFound;
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(points.size()));
    qint64 misses = 0, differ = 0, previous = CBlock::kNotFound;
    for (size_t q = 0; q < points.size(); ++q) {
        const qint64 plain = PlainLocate(scene, points[q], hinted ? previous : CBlock::kNotFound);
        previous = plain;
        misses += answers[q] < CBlock::kNotFound ? 0 : 1;
        differ += answers[q] == plain ? 0 : 1;
    }
    state.counters["misses"] = double(misses);
    state.counters["differ_from_plain"] = double(differ);
}

void BM_LocateHintedAlongLine(benchmark::State &state)
{
    Run(state, Queries::HintedHeld);
}
BENCHMARK(BM_LocateHintedAlongLine)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LocateHintedAlongLinePerCall(benchmark::State &state)
{
    Run(state, Queries::HintedPerCall);
}
BENCHMARK(BM_LocateHintedAlongLinePerCall)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LocateScatteredUnhinted(benchmark::State &state)
{
    Run(state, Queries::Scattered);
}
BENCHMARK(BM_LocateScatteredUnhinted)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildSearchTree(benchmark::State &state)
{
    const SScene &scene = Scene();
    for (auto _ : state) {
        CBlockSearchTree tree(scene.coordinates);
        benchmark::DoNotOptimize(tree.GetNodeCount());
    }
}
BENCHMARK(BM_BuildSearchTree)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene.reset();
    return 0;
}
