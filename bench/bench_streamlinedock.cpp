// LIBS: vorna_ui vorna_plot3d
// The streamline dock's seed table on the warped 200 x 200 x 200 block of
// bench_blocklocate (8 million nodes, a PLOT3D file read through the grid
// manager), with the block's zone search:
// - Paste: 100,000 seeds on a line through the block pasted from the
//   clipboard; every seed is checked for lying in a zone, added and located
//   again by the refill (compare_streamlinedock_vtk.py runs VTK's static cell
//   locator on the same points);
// - Refill: the table refilled with 125,000 and 250,000 seeds whose cells are
//   stored (rows per second should not fall with the count);
// - Pick: the line nearest a click among 20 million vertices, beside one
//   plain pass over the same vertices (the memory bandwidth it may use).
// The dock runs off screen, without a main window, connected to the
// selectable manager as the window connects it.
#include "../tests/core/plaindoubles.h"
#include "../tests/selectables/tst_streamlineselectabledoubles.h"
#include "warpedgrid.h"
#include "core/simulation.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "ui/docks/streamlinedatadock.h"
#include "ui/docks/streamlinepick.h"
#include "ui/docks/streamlineseedtext.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using WarpedGrid::kN;
using WarpedGrid::Warped;
constexpr qint64 kViewer = 905;
constexpr qint64 kBlockId = 1;
constexpr int kPastedSeeds = 100000;
constexpr int kPickLines = 2000;
constexpr int kPickVerticesPerLine = 10000;

// One block of the module that searches blocks; it owns its items.
class CDockBenchSimulation : public CPlainSimulation
{
public:
    CDockBenchSimulation() : CPlainSimulation(1) {}
    ~CDockBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    void AddBlock(qint64 simulationId)
    {
        auto *block = new CBlock;
        block->SetItemId(kBlockId);
        block->SetSimulationId(simulationId);
        block->SetDimensions(IVector3D(kN, kN, kN));
        InsertItem(block, -1);
    }
};

struct SScene
{
    QTemporaryDir dir;
    CFrameDocumentHost host;
    CDockBenchSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    std::unique_ptr<CStreamlineDataDock> dock;
    std::vector<std::unique_ptr<CStreamlineSelectable>> streamlines;
    QString pasteText;
    QString error;
};

std::unique_ptr<SScene> g_scene;

SScene &Scene()
{
    if (g_scene)
        return *g_scene;
    g_scene = std::make_unique<SScene>();
    SScene &scene = *g_scene;
    const QString path = scene.dir.filePath(QStringLiteral("warped.x"));
    if (!scene.dir.isValid() || !WarpedGrid::WriteGridFile(path)) {
        scene.error = QStringLiteral("could not write the grid");
        return scene;
    }
    DocumentHost::Install(&scene.host);
    CBlock::RegisterZoneSearch();
    scene.simulation = new CDockBenchSimulation;
    scene.simulationId = CSimulationManager::Instance()->AddSimulation(scene.simulation, kViewer);
    scene.simulation->AddBlock(scene.simulationId);
    CGridManager::Instance()->AddStructuredGridFile(scene.simulationId, kBlockId, 0, path, 0, -1.0,
                                                    IVector3D(kN, kN, kN), IVector3D(1, 1, 1));
    scene.dock = std::make_unique<CStreamlineDataDock>(nullptr);
    // As the main window connects it: a seed change refreshes the dock.
    ConnectDock(scene.dock.get(), nullptr, CSelectableManager::Instance());

    // The line of bench_blocklocate through the block, in index space mapped through the warp.
    QStringList lines;
    lines.reserve(kPastedSeeds);
    for (int q = 0; q < kPastedSeeds; ++q) {
        const double t = (q + 0.5) / kPastedSeeds;
        lines.append(StreamlineSeedText::FormatSeedLine(Warped(2.3 + 190.0 * t, 7.7 + 180.0 * t, 191.1 - 185.0 * t),
                                                        IVector3D(-1, -1, -1)));
    }
    scene.pasteText = lines.join(QLatin1Char('\n'));
    // The block's search tree is built once per grid, outside the timed runs.
    qint64 cell = kNoCell;
    CBlock::LocatePoint(*scene.simulation, 5, 100.0, 100.0, 100.0, nullptr, cell, -1.0);
    return scene;
}

// A new streamline of the scene with the seeds, bound to the dock.
CStreamlineSelectable *BindNewStreamline(SScene &scene, const QVector<DVector3D> &seeds)
{
    scene.streamlines.push_back(MakeStreamlineSelectable(64, scene.simulationId, kViewer));
    CStreamlineSelectable *streamline = scene.streamlines.back().get();
    if (!seeds.isEmpty())
        streamline->AddSeeds(seeds);
    scene.dock->SlotSelectableDoubleClicked(streamline);
    return streamline;
}

void DropStreamlines(SScene &scene)
{
    scene.dock->CloseDock();
    scene.streamlines.clear();
}

void BM_PasteSeedsOnLine(benchmark::State &state)
{
    SScene &scene = Scene();
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toLocal8Bit().constData());
        return;
    }
    QGuiApplication::clipboard()->setText(scene.pasteText, QClipboard::Clipboard);
    qint64 located = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DropStreamlines(scene);
        CStreamlineSelectable *streamline = BindNewStreamline(scene, {});
        state.ResumeTiming();
        scene.dock->pasteSeedsFromClipboard();
        state.PauseTiming();
        const QVector<qint64> ids = streamline->GetSeedIds();
        for (qint64 id : ids)
            located += streamline->GetSeedZoneId(id) == kBlockId ? 1 : 0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPastedSeeds);
    state.counters["seeds_per_s"] = benchmark::Counter(double(kPastedSeeds), benchmark::Counter::kIsIterationInvariantRate);
    // Each pasted seed is located twice: the check before the add, the refill after.
    state.counters["locates_per_s"] =
        benchmark::Counter(2.0 * kPastedSeeds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["located"] = double(located) / double(state.iterations());
    DropStreamlines(scene);
}
BENCHMARK(BM_PasteSeedsOnLine)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_RefillLocatedSeeds(benchmark::State &state)
{
    SScene &scene = Scene();
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toLocal8Bit().constData());
        return;
    }
    const int count = int(state.range(0));
    QVector<DVector3D> seeds;
    seeds.reserve(count);
    for (int n = 0; n < count; ++n)
        seeds.append(Warped(1.5 + (n % 190), 1.5 + (n / 190) % 190, 1.5 + (n / 36100) % 190));
    DropStreamlines(scene);
    CStreamlineSelectable *streamline = BindNewStreamline(scene, {});
    streamline->AddSeeds(seeds);
    // Stored cells: the refill only shows them.
    for (qint64 id : streamline->GetSeedIds())
        streamline->SetSeedLocation(id, kBlockId, IVector3D(1, 2, 3));
    QTableWidget *table = scene.dock->findChild<QTableWidget *>(QStringLiteral("m_pSeedTable"));
    for (auto _ : state) {
        scene.dock->RefreshSeedTable();
        benchmark::DoNotOptimize(table->rowCount());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = double(table->rowCount());
    DropStreamlines(scene);
}
BENCHMARK(BM_RefillLocatedSeeds)->Arg(125000)->Arg(250000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// 2000 lines of 10,000 vertices in a 200-wide box; the view shows it in
// 1000 x 1000 pixels.
struct SPickScene
{
    LineList lines;
    SPaneProjection projection;
};

const SPickScene &PickScene()
{
    static SPickScene scene;
    if (!scene.lines.isEmpty())
        return scene;
    scene.lines.reserve(kPickLines);
    for (int l = 0; l < kPickLines; ++l) {
        QVector<SLinePoint> line;
        line.reserve(kPickVerticesPerLine);
        for (int v = 0; v < kPickVerticesPerLine; ++v) {
            const double t = double(v) / kPickVerticesPerLine;
            const DVector3D p(200.0 * t, 100.0 + 90.0 * std::sin(0.01 * l + 6.0 * t), 0.1 * l);
            line.append(SLinePoint(p, qMakePair(kBlockId, qint64(v))));
        }
        scene.lines.append(line);
    }
    scene.projection.view.rotate(30.0f, 1.0f, 1.0f, 0.0f);
    scene.projection.left = -50.0;
    scene.projection.right = 250.0;
    scene.projection.bottom = -50.0;
    scene.projection.top = 250.0;
    scene.projection.width = 1000;
    scene.projection.height = 1000;
    return scene;
}

void BM_PickStreamline(benchmark::State &state)
{
    const SPickScene &scene = PickScene();
    int line = -1;
    for (auto _ : state) {
        line = StreamlinePick::FindNearestLine(scene.lines, scene.projection, QPointF(512.0, 487.0)).line;
        benchmark::DoNotOptimize(line);
    }
    const double vertices = double(kPickLines) * kPickVerticesPerLine;
    state.counters["vertices_per_s"] = benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["line"] = line;
}
BENCHMARK(BM_PickStreamline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The least any pick must do: read every vertex's position once.
void BM_VertexPass(benchmark::State &state)
{
    const SPickScene &scene = PickScene();
    for (auto _ : state) {
        double sum = 0.0;
        for (const QVector<SLinePoint> &line : scene.lines) {
            for (const SLinePoint &vertex : line)
                sum += vertex.first.x + vertex.first.y + vertex.first.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    const double vertices = double(kPickLines) * kPickVerticesPerLine;
    state.counters["vertices_per_s"] = benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_s"] =
        benchmark::Counter(vertices * sizeof(SLinePoint), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VertexPass)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The dock and the streamlines go before the managers.
    if (g_scene) {
        DropStreamlines(*g_scene);
        g_scene->dock.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CSimulationManager::Instance()->RemoveViewer(kViewer);
        DocumentHost::Install(nullptr);
        g_scene.reset();
    }
    return 0;
}
