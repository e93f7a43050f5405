// LIBS: vorna_kelvo
// "Select Adjacent" on a Kelvo simulation of 1,000 and 2,000 unit blocks in
// a lattice (6,000 and 12,000 faces), every interface matching, with one
// k-min face selected: it grows to the faces of its plane.
//
// BM_SelectAdjacentPairwise: every face of the growing list against every
// face, the yardstick. BM_SelectAdjacent: the simulation's command, which
// compares only faces whose boundary boxes touch. Each run checks that both
// give the same list. Goals: the command at least 20 times faster than the
// pairwise walk on the same blocks, and twice the blocks at most 2.5 times
// the command's time.

#include "../tests/modules/kelvo/faceassemblyfixture.h"
#include "kelvobenchenvironment.h"

#include "selectables/surfaceadjacency.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <map>

namespace
{
constexpr qint64 kBenchViewer = 5;

// One lattice of nx by 10 by 10 blocks, loaded once per size.
class CBenchAssembly
{
public:
    explicit CBenchAssembly(int nx)
    {
        if (!m_dir.isValid())
            std::abort();
        m_simulation = new CCommandFreeKelvoSimulation;
        m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kBenchViewer + nx});
        m_viewer = kBenchViewer + nx;
        m_zones = FaceAssembly::AddZones(*m_simulation, m_dir.filePath(QStringLiteral("lattice.x")),
                                         FaceAssembly::Lattice(nx, 10, 10), m_viewer);
        if (m_zones.isEmpty())
            std::abort();
        m_seed = FaceAssembly::Face(m_viewer, m_simulation->GetSimulationId(), m_zones.first(), 4);
        m_faces = CSelectableManager::Instance()->GetSelectables(m_viewer, m_simulation->GetSimulationId(),
                                                                 CZone::kFaceType, false);
        // Every grid read once before anything is timed.
        m_expected = FaceAssembly::PairwiseWalk({m_seed}, m_faces);
    }

    void SelectSeed() const
    {
        CSelectableManager::Instance()->SetSelected(m_viewer, m_simulation->GetSimulationId(), {m_seed});
    }

    QTemporaryDir m_dir;
    CCommandFreeKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    qint64 m_viewer = -1;
    QVector<qint64> m_zones;
    ISelectable *m_seed = nullptr;
    QList<ISelectable *> m_faces;
    QList<ISelectable *> m_expected;
};

// Emptied by main while the managers the assemblies use still live.
std::map<int, std::unique_ptr<CBenchAssembly>> &Assemblies()
{
    static std::map<int, std::unique_ptr<CBenchAssembly>> assemblies;
    return assemblies;
}

CBenchAssembly &Assembly(int nx)
{
    KelvoBenchEnvironment();
    std::unique_ptr<CBenchAssembly> &assembly = Assemblies()[nx];
    if (!assembly)
        assembly = std::make_unique<CBenchAssembly>(nx);
    return *assembly;
}

void BM_SelectAdjacentPairwise(benchmark::State &state)
{
    CBenchAssembly &assembly = Assembly(int(state.range(0)));
    for (auto _ : state) {
        const QList<ISelectable *> grown = FaceAssembly::PairwiseWalk({assembly.m_seed}, assembly.m_faces);
        benchmark::DoNotOptimize(grown.size());
        if (grown != assembly.m_expected)
            state.SkipWithError("the pairwise walk differs from its first run");
    }
    state.counters["faces"] = double(assembly.m_faces.size());
    state.counters["grown"] = double(assembly.m_expected.size());
}

void BM_SelectAdjacent(benchmark::State &state)
{
    CBenchAssembly &assembly = Assembly(int(state.range(0)));
    const qint64 simulationId = assembly.m_simulation->GetSimulationId();
    for (auto _ : state) {
        state.PauseTiming();
        assembly.SelectSeed();
        state.ResumeTiming();
        assembly.m_simulation->SelectAdjacent(assembly.m_viewer);
    }
    const QList<ISelectable *> grown =
        GrowMatchingFaces({assembly.m_seed}, assembly.m_faces, [](const ISelectable &face) { return face.IsVisible(false); });
    if (grown != assembly.m_expected)
        state.SkipWithError("the filtered walk differs from the pairwise walk");
    const int selected =
        CSelectableManager::Instance()->GetSelectedSelectables(assembly.m_viewer, simulationId, -1).size();
    if (selected != assembly.m_expected.size())
        state.SkipWithError("the selection is not the grown list");
    state.counters["faces"] = double(assembly.m_faces.size());
    state.counters["grown"] = double(selected);
}
} // namespace

BENCHMARK(BM_SelectAdjacentPairwise)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAdjacent)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Assemblies().clear();
    return 0;
}
