// LIBS: vorna_selectables
// Plane cut of the four blocks of the medium anchor case (4 x 128 x 129 x 121
// nodes, 8 M) by the plane through (0, 0, 2) with normal (0, 0.1, 1), run
// through a plane intersector whose items are the blocks' selectables, as a
// coordinate surface runs it. Each iteration makes every item pending by
// doubling or halving the normal's length (the same plane) and cuts again on
// kept memory. BM_PlaneCutBlock cuts one block straight through the grid.
// Threads: Qt's global pool limited to the benchmark's argument.
//
// VORNA_PLANECUT_BENCH_CASE names a folder holding medium.xyz as written by
// gen_plot3d.py --preset medium (double precision, IBLANK, 4-byte
// little-endian record markers); without it a curvilinear case of the same
// size is written to a temporary folder. Counters: triangles (and of them
// the slivers of next to no area), points, the section's area and the grid
// cells per second.

#include "../tests/grid/plot3dtestfile.h"
#include "../tests/selectables/selectabledoubles.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectables/planeintersector.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const IVector3D kDims(128, 129, 121);
constexpr int kBlocks = 4;
const DVector3D kNormal(0.0, 0.1, 1.0);
const DVector3D kThrough(0.0, 0.0, 2.0);

// Quarter-annulus blocks around a cylinder, clustered at the wall, swept.
QString WriteCase(const QTemporaryDir &dir)
{
    SP3dVariant variant;
    variant.marker = 4;
    variant.iblank = true;
    QVector<SP3dBlock> blocks;
    for (int b = 0; b < kBlocks; ++b) {
        SP3dBlock block;
        block.i = kDims.x, block.j = kDims.y, block.k = kDims.z;
        for (qint64 k = 0; k < kDims.z; ++k)
            for (qint64 j = 0; j < kDims.y; ++j)
                for (qint64 i = 0; i < kDims.x; ++i) {
                    const double r = 0.5 + 14.5 * (std::exp(4.0 * i / 127.0) - 1) / (std::exp(4.0) - 1);
                    const double theta = (double(b) + double(j) / 128.0) * M_PI / 2;
                    const double z = 4.0 * k / 120.0 + 0.05 * std::sin(theta) * r / 15.0;
                    block.xyz[0].push_back(r * std::cos(theta) + 0.1 * z);
                    block.xyz[1].push_back(r * std::sin(theta));
                    block.xyz[2].push_back(z);
                    block.iblank.push_back(1);
                }
        blocks.append(block);
    }
    const QString path = dir.filePath(QStringLiteral("medium.xyz"));
    return WriteBytes(path, BuildPlot3D(variant, blocks)) ? path : QString();
}

// A simulation with one item per block, each with its grid and a cuttable
// main selectable in viewer 1.
struct SCase
{
    static constexpr qint64 kViewer = 1;
    CFrameDocumentHost host;
    QTemporaryDir dir;
    CTreeSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    std::vector<std::unique_ptr<CTestSelectable>> selectables;
    QVector<qint64> selectableIds;

    SCase()
    {
        DocumentHost::Install(&host);
        const char *folder = std::getenv("VORNA_PLANECUT_BENCH_CASE");
        const QString file = folder ? QString::fromLocal8Bit(folder) + QStringLiteral("/medium.xyz") : WriteCase(dir);
        simulation = new CTreeSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        for (qint64 b = 0; b < kBlocks; ++b) {
            simulation->Add(b + 1, -1)->SetGridType(1);
            CGridManager::Instance()->AddStructuredGridFile(simulationId, b + 1, 0, file, b, 0.0, kDims,
                                                            IVector3D(1, 1, 1));
            auto selectable = std::make_unique<CTestSelectable>(1, simulationId, kViewer, b + 1, true);
            selectable->SetMainSelectable(true);
            selectable->SetCanCalculatePlaneIntersection(true);
            selectableIds.append(selectable->GetSelectableId());
            selectables.push_back(std::move(selectable));
        }
    }
};

SCase &Case()
{
    static SCase data;
    return data;
}

// The section's area and triangle count, and how many triangles have next
// to no area (below 1e-9 of the mean): those a node lying on the plane to
// round-off leaves behind.
double Area(const CPlaneIntersector &intersector, qint64 &triangles, qint64 &slivers)
{
    std::vector<double> areas;
    for (int item = 0; item < intersector.GetItems().size(); ++item) {
        const QVector<DVector3D> &p = intersector.GetPoints()[item];
        for (const IVector3D &t : intersector.GetTriangles()[item])
            areas.push_back(0.5 * CrossProduct(p[int(t.y)] - p[int(t.x)], p[int(t.z)] - p[int(t.x)]).Length());
    }
    double area = 0.0;
    for (double a : areas)
        area += a;
    triangles = qint64(areas.size());
    const double small = areas.empty() ? 0.0 : 1e-9 * area / double(areas.size());
    slivers = std::count_if(areas.begin(), areas.end(), [small](double a) { return a < small; });
    return area;
}

void BM_PlaneCutIntersector(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    SCase &c = Case();
    CPlaneIntersector intersector(c.simulationId, SCase::kViewer, -1);
    intersector.SetSubjects(c.selectableIds);
    const double offset = DotProduct(kThrough, kNormal.Normalized());
    intersector.SetPlane(kNormal, offset);
    // The first cut loads the blocks and sizes the kept memory.
    intersector.IntersectPendingItems();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        intersector.SetPlane(longer ? kNormal * 2.0 : kNormal, offset);
        intersector.IntersectPendingItems();
        benchmark::DoNotOptimize(intersector.GetTotalPointCount());
    }
    qint64 triangles = 0, slivers = 0;
    state.counters["area"] = Area(intersector, triangles, slivers);
    state.counters["triangles"] = double(triangles);
    state.counters["sliver_triangles"] = double(slivers);
    state.counters["points"] = double(intersector.GetTotalPointCount());
    state.counters["cells_per_second"] = benchmark::Counter(
        double(kBlocks) * double((kDims.x - 1) * (kDims.y - 1) * (kDims.z - 1)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlaneCutIntersector)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaneCutBlock(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    SCase &c = Case();
    IGrid *grid = CGridManager::Instance()->GetItemGrid(c.simulationId, 1, 0.0);
    if (!grid) {
        state.SkipWithError("no grid");
        return;
    }
    const DVector3D n = kNormal.Normalized();
    const double plane[4] = {n.x, n.y, n.z, -DotProduct(kThrough, n)};
    QVector<DVector3D> points;
    QVector<IVector3D> first, second, triangles;
    QVector<double> weights;
    CPolygonList polygons;
    QVector<qint64> owned;
    for (auto _ : state) {
        qint64 capacity = points.size(), count = 0, ownedCapacity = owned.size(), ownedCount = 0;
        triangles.resize(0);
        polygons.Clear();
        grid->IntersectPlane(plane, &points, &first, &second, &weights, &triangles, &polygons, &owned,
                             grid->GetFirstIndex(), grid->GetFirstIndex(), grid->GetLastIndex(), &capacity, &count,
                             &ownedCapacity, &ownedCount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(count);
    }
    grid->Dispose();
    state.counters["triangles"] = double(triangles.size());
    state.counters["cells_per_second"] = benchmark::Counter(double((kDims.x - 1) * (kDims.y - 1) * (kDims.z - 1)),
                                                            benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlaneCutBlock)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
