// LIBS: vorna_kelvo
// The zone search of structured simulations (LocatePointNearHint) on a Kelvo
// zone holding the warped 200 x 200 x 200 grid of compare_locator_vtk.py
// (8 million nodes, read from a PLOT3D file through the grid manager):
// 10,000 points along a line through the zone, each hinted by the previous
// answer, with the zone's grid lent for the whole line (as a trace lends its
// zones) and fetched per point; and 10,000 scattered points without a hint
// ("compare_blocklocate_vtk.py BUILD_DIR ROUNDS bench_zonelocate" runs VTK
// on the same points, in turns with this). The first query of each run builds nothing: the grid's search
// tree is built by a query before the timed runs, and that query's time is
// reported apart (first_query_ms). Each run also counts the answers that
// differ from the plain bisection on the arrays (no tree): all of the line's,
// every 50th scattered one (checked_against_plain). Both hinted forms
// in one process, in turns: --benchmark_filter=Hinted
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
#include "../tests/core/plaindoubles.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/streamline/zonepointlocation.h"
#include "warpedgrid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using WarpedGrid::kN;
constexpr qint64 kSimulationId = 1;
constexpr qint64 kItemId = 1;
constexpr qint64 kHalfWidth = 5;
constexpr double kTime = -1.0;

// A simulation of the Kelvo module with one zone, nothing else.
class CZoneBenchSimulation : public CPlainSimulation
{
public:
    CZoneBenchSimulation() : CPlainSimulation(CKelvoSimulation::kKelvoModuleId) {}
    ~CZoneBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    CZone *AddZone()
    {
        auto *zone = new CZone;
        zone->SetItemId(kItemId);
        zone->SetSimulationId(kSimulationId);
        zone->SetDimensions(IVector3D(kN, kN, kN));
        InsertItem(zone, -1);
        return zone;
    }
};

// Lends the zone's grid, and says it has no holes.
class CLentZoneGrid final : public IZoneGridSource
{
public:
    explicit CLentZoneGrid(IGrid *grid) : m_grid(grid) {}
    IGrid *HeldGrid(const CItem *, double) const override { return m_grid; }
    bool HeldHoles(const CItem *, double, IStructredSolution *&hole) const override
    {
        hole = nullptr;
        return true;
    }

private:
    IGrid *m_grid;
};

struct SZoneScene
{
    QTemporaryDir dir;
    std::vector<double> xyz[3];
    SZoneSearchData data;
    std::unique_ptr<CZoneBenchSimulation> simulation;
    CZone *zone = nullptr;
    std::vector<DVector3D> line;
    std::vector<DVector3D> scattered;
    // The plain answers, made on first use and kept for every run.
    std::vector<qint64> plainLine;
    std::vector<qint64> plainScattered;
    bool ok = false;
};

// Made on first use; released in main while the grid manager still lives.
std::unique_ptr<SZoneScene> g_zoneScene;

SZoneScene &ZoneScene()
{
    if (g_zoneScene)
        return *g_zoneScene;
    g_zoneScene = std::make_unique<SZoneScene>();
    SZoneScene &scene = *g_zoneScene;
    WarpedGrid::SPoints points;
    WarpedGrid::MakePoints(points);
    for (int a = 0; a < 3; ++a)
        scene.xyz[a] = std::move(points.xyz[a]);
    scene.line = std::move(points.line);
    scene.scattered = std::move(points.scattered);
    scene.data.x = scene.xyz[0].data();
    scene.data.y = scene.xyz[1].data();
    scene.data.z = scene.xyz[2].data();
    scene.data.ni = scene.data.nj = scene.data.nk = kN;
    const QString path = scene.dir.filePath(QStringLiteral("warped.x"));
    if (!scene.dir.isValid() || !WarpedGrid::WriteGridFile(path, scene.xyz))
        return scene;
    scene.simulation = std::make_unique<CZoneBenchSimulation>();
    scene.zone = scene.simulation->AddZone();
    CGridManager::Instance()->AddStructuredGridFile(kSimulationId, kItemId, scene.zone->GetSecondaryKey(), path, 0,
                                                    kTime, IVector3D(kN, kN, kN), IVector3D(1, 1, 1));
    scene.ok = true;
    return scene;
}

// The plain hinted search on the arrays: the hinted cell, its window, then
// the bisection of the whole zone.
qint64 PlainZoneLocate(const SZoneScene &scene, const DVector3D &p, qint64 hint)
{
    if (hint < kNoCell) {
        const qint64 i = hint % kN, j = (hint / kN) % kN, k = hint / (kN * kN);
        qint64 cell = CZoneCellSearch::FindCellInBox(p.x, p.y, p.z, SZoneIndexBox{i, i + 1, j, j + 1, k, k + 1},
                                                     scene.data);
        if (cell < kNoCell)
            return cell;
        const auto lo = [](qint64 v) { return std::max<qint64>(v - kHalfWidth, 0); };
        const auto hi = [](qint64 v) { return std::min<qint64>(v + kHalfWidth + 1, kN - 1); };
        cell = CZoneCellSearch::FindCellInBox(p.x, p.y, p.z, SZoneIndexBox{lo(i), hi(i), lo(j), hi(j), lo(k), hi(k)},
                                              scene.data);
        if (cell < kNoCell)
            return cell;
    }
    return CZoneCellSearch::FindCellInBox(p.x, p.y, p.z, SZoneIndexBox{0, kN - 1, 0, kN - 1, 0, kN - 1}, scene.data);
}

// Every kPlainStride-th scattered point is checked: a plain bisection of the
// whole zone computes the bounds of every box it visits from the nodes
// (tens of milliseconds a point), so all 10,000 would take minutes.
constexpr size_t kPlainStride = 50;

// The plain answers to the points (hinted by the previous plain answer, or
// not), kNoCell for the unchecked ones.
const std::vector<qint64> &PlainAnswers(SZoneScene &scene, bool hinted)
{
    std::vector<qint64> &plain = hinted ? scene.plainLine : scene.plainScattered;
    if (!plain.empty())
        return plain;
    const std::vector<DVector3D> &points = hinted ? scene.line : scene.scattered;
    plain.assign(points.size(), kNoCell);
    qint64 previous = kNoCell;
    for (size_t q = 0; q < points.size(); ++q) {
        if (hinted) {
            plain[q] = PlainZoneLocate(scene, points[q], previous);
            previous = plain[q];
        } else if (q % kPlainStride == 0) {
            plain[q] = PlainZoneLocate(scene, points[q], kNoCell);
        }
    }
    return plain;
}

enum class ZoneQueries
{
    HintedHeld,    // along the line, the grid lent for the whole line
    HintedPerCall, // along the line, the grid fetched for each point
    Scattered,     // scattered, no hint, fetched for each point
};

void RunZoneQueries(benchmark::State &state, ZoneQueries queries)
{
    const bool hinted = queries != ZoneQueries::Scattered;
    SZoneScene &scene = ZoneScene();
    if (!scene.ok) {
        state.SkipWithError("could not write the grid");
        return;
    }
    const std::vector<DVector3D> &points = hinted ? scene.line : scene.scattered;
    // The first search of the zone builds the grid's search tree.
    QElapsedTimer first;
    first.start();
    qint64 warm = kNoCell;
    LocatePointNearHint(scene.simulation.get(), kHalfWidth, points[0].x, points[0].y, points[0].z, nullptr, warm,
                        kTime);
    const double firstMs = double(first.nsecsElapsed()) * 1e-6;
    std::vector<qint64> answers(points.size());
    for (auto _ : state) {
        qint64 cell = kNoCell;
        IGrid *grid = nullptr;
        if (queries == ZoneQueries::HintedHeld) {
            grid = CGridManager::Instance()->GetGrid(kSimulationId, kItemId, -1, kTime);
            if (grid)
                grid->GetPoint(qint64(0));
        }
        const CLentZoneGrid lent(grid);
        for (size_t q = 0; q < points.size(); ++q) {
            if (!hinted)
                cell = kNoCell;
            CItem *found = LocatePointNearHint(scene.simulation.get(), kHalfWidth, points[q].x, points[q].y,
                                               points[q].z, hinted ? scene.zone : nullptr, cell, kTime,
                                               grid ? &lent : nullptr);
            answers[q] = found ? cell : kNoCell;
        }
        if (grid)
            grid->Dispose();
    }
    state.SetItemsProcessed(state.iterations() * qint64(points.size()));
    const std::vector<qint64> &plain = PlainAnswers(scene, hinted);
    qint64 misses = 0, differ = 0, checked = 0;
    for (size_t q = 0; q < points.size(); ++q) {
        misses += answers[q] < kNoCell ? 0 : 1;
        if (!hinted && q % kPlainStride != 0)
            continue;
        ++checked;
        differ += answers[q] == plain[q] ? 0 : 1;
    }
    state.counters["misses"] = double(misses);
    state.counters["differ_from_plain"] = double(differ);
    state.counters["checked_against_plain"] = double(checked);
    state.counters["first_query_ms"] = firstMs;
}

// A hinted pass over the line takes milliseconds: 200 of them make a run of
// about half a second, less at the mercy of a moment's other work.
void BM_LocateHintedAlongLine(benchmark::State &state)
{
    RunZoneQueries(state, ZoneQueries::HintedHeld);
}
BENCHMARK(BM_LocateHintedAlongLine)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LocateHintedAlongLinePerCall(benchmark::State &state)
{
    RunZoneQueries(state, ZoneQueries::HintedPerCall);
}
BENCHMARK(BM_LocateHintedAlongLinePerCall)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LocateScatteredUnhinted(benchmark::State &state)
{
    RunZoneQueries(state, ZoneQueries::Scattered);
}
BENCHMARK(BM_LocateScatteredUnhinted)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_zoneScene.reset();
    return 0;
}
