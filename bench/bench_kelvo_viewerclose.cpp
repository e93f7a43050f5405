// LIBS: vorna_kelvo
// Closing the one viewer of a Kelvo run-directory simulation of 2,500, 5,000
// and 10,000 zones with a coordinate surface over every zone: every
// selectable of the viewer goes, then the simulation. The scene is built
// outside the timing for each close. Goal: linear in the zones (twice the
// zones at most 2.2 times the time), 10,000 zones within 2 s on one core.
// Run with QT_QPA_PLATFORM=offscreen.

#include "kelvobenchenvironment.h"

#include "modules/kelvo/items/zone.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr qint64 kViewerCloseViewer = 9;

// A shown simulation whose zones a coordinate surface cuts.
std::unique_ptr<KelvoFixture::CShown> ShowZonesWithSurface(int zones)
{
    auto *simulation = new CCommandFreeKelvoSimulation;
    simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    auto shown = std::make_unique<KelvoFixture::CShown>(simulation, QList<qint64>{kViewerCloseViewer});
    QVector<qint64> zoneSelectables;
    zoneSelectables.reserve(zones);
    for (int n = 0; n < zones; ++n) {
        const qint64 id = simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        CItem *zone = simulation->GetItem(id, -1);
        if (!zone)
            std::abort();
        zone->SetDimensions(IVector3D(2, 2, 2));
        zone->CreateSelectables(kViewerCloseViewer);
        const ISelectable *selectable = zone->GetSelectable(kViewerCloseViewer);
        if (!selectable)
            std::abort();
        zoneSelectables.append(selectable->GetSelectableId());
    }
    // Owned by the selectable manager once registered.
    auto *surface =
        new CCoordinateSurfaceSelectable(2, simulation->GetSimulationId(), kViewerCloseViewer, -1, true);
    surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.5);
    surface->GetIntersector()->SetSubjects(zoneSelectables);
    if (surface->GetIntersector()->GetItems().size() != zones)
        std::abort();
    return shown;
}

void BM_CloseViewerWithCoordinateSurface(benchmark::State &state)
{
    KelvoBenchEnvironment();
    const int zones = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KelvoFixture::CShown> shown = ShowZonesWithSurface(zones);
        state.ResumeTiming();
        // Removes the viewer, deletes its selectables and the simulation.
        shown.reset();
    }
    state.counters["zones"] = double(zones);
}
} // namespace

BENCHMARK(BM_CloseViewerWithCoordinateSurface)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
