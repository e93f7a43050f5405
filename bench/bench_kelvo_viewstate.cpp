// LIBS: vorna_kelvo
// The view state of a Kelvo run-directory simulation with 5,000 and 10,000
// zones in one viewer, written into an undo snapshot and read back, with a
// coordinate surface and an ISO surface over every zone, and without any
// post-processing object for comparison (the third argument, 1 or 0).
//
// BM_ViewStateSnapshot: ISimulation::CreateSnapshot, which holds only the
// views of a run-directory simulation. BM_ViewStateRead: ReadDisplayState of
// those bytes, which finds every item and every ISO subject by its
// reference. Goal: both linear in the zones, twice the zones at most 2.2
// times the time.

#include "kelvobenchenvironment.h"

#include "frame/selectablemanager.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <map>
#include <utility>

namespace
{
constexpr qint64 kViewStateViewer = 7;

class CViewStateScene
{
public:
    CViewStateScene(int zones, bool postProcessing)
    {
        m_simulation = new CCommandFreeKelvoSimulation;
        m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
        m_viewer = kViewStateViewer + zones * 2 + (postProcessing ? 1 : 0);
        m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{m_viewer});
        QVector<qint64> zoneIds;
        QVector<qint64> zoneSelectables;
        for (int n = 0; n < zones; ++n) {
            const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
            CItem *zone = m_simulation->GetItem(id, -1);
            zone->SetDimensions(IVector3D(2, 2, 2));
            zone->SetNamePart(QStringLiteral("zone%1").arg(n), 0);
            zone->CreateSelectables(m_viewer);
            zoneIds.append(id);
            zoneSelectables.append(zone->GetSelectable(m_viewer)->GetSelectableId());
        }
        if (postProcessing) {
            auto *coordinate = new CCoordinateSurfaceSelectable(2, m_simulation->GetSimulationId(), m_viewer, -1, true);
            coordinate->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.5);
            coordinate->GetIntersector()->SetSubjects(zoneSelectables);
            const qint64 iso = CreateISOSurfaceSelectable(m_simulation, m_viewer, false, 4);
            auto *isoSurface =
                dynamic_cast<CISOSurfaceSelectable *>(CSelectableManager::Instance()->GetSelectable(m_viewer, -1, iso));
            if (!isoSurface)
                std::abort();
            isoSurface->SetSubjectItems(zoneIds);
        }
        m_state = m_simulation->WriteDisplayState(m_viewer);
    }

    CCommandFreeKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    qint64 m_viewer = -1;
    QByteArray m_state;
};

// Emptied by main while the managers the scenes use still live.
std::map<std::pair<int, bool>, std::unique_ptr<CViewStateScene>> &Scenes()
{
    static std::map<std::pair<int, bool>, std::unique_ptr<CViewStateScene>> scenes;
    return scenes;
}

CViewStateScene &Scene(int zones, bool postProcessing)
{
    KelvoBenchEnvironment();
    std::unique_ptr<CViewStateScene> &scene = Scenes()[{zones, postProcessing}];
    if (!scene)
        scene = std::make_unique<CViewStateScene>(zones, postProcessing);
    return *scene;
}

void BM_ViewStateSnapshot(benchmark::State &state)
{
    CViewStateScene &scene = Scene(int(state.range(0)), state.range(1) != 0);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray snapshot = scene.m_simulation->CreateSnapshot();
        bytes = snapshot.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["zones"] = double(state.range(0));
}

void BM_ViewStateRead(benchmark::State &state)
{
    CViewStateScene &scene = Scene(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        if (!scene.m_simulation->ReadDisplayState(scene.m_state, scene.m_viewer, -1.0))
            state.SkipWithError("the view state was refused");
    }
    if (scene.m_simulation->WriteDisplayState(scene.m_viewer) != scene.m_state)
        state.SkipWithError("reading the view state back changed it");
    state.SetBytesProcessed(state.iterations() * scene.m_state.size());
    state.counters["zones"] = double(state.range(0));
}
} // namespace

BENCHMARK(BM_ViewStateSnapshot)->Args({5000, 0})->Args({5000, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewStateRead)->Args({5000, 0})->Args({5000, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Scenes().clear();
    return 0;
}
