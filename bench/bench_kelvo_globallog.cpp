// LIBS: vorna_kelvo
// Reading a Kelvo run's echo "global.log" of about 100,000 lines that lists
// 2,000 zones, the way the import's section readers use it: each reader
// asks for its section once per zone.
//
// BM_EchoPlainPass: one plain pass over the file's lines, the yardstick.
// BM_EchoSectionReads: the echo read, then four section reads per zone.
// The second should stay within three times the first.
//
// The Execution section's driver over an echo of 5,000 (and 10,000) zones
// and 40 lines per zone, beside one plain pass over the same lines:
// BM_ExecutionPlainPass: a substring test per line, what a section cut
// costs at least.
// BM_ExecutionDriver: every section reader and the thread-load line, on a
// simulation holding the zones the echo names. Goal: within 20 times the
// plain pass, and twice the zones at most 2.2 times the time.
//
// The import's zone step over 5,000 (and 10,000) zones whose blocks are
// the blocks of one grid file, beside its placement step over the same
// zones. Goal for both: twice the zones at most 2.2 times the time.
// BM_ZoneTopology: zones, sizes, grid blocks checked and registered, three
// boundary conditions and the tolerances of each zone.
// BM_ZonePlacements: every zone placed and its conversion flags read.

#include "grid/gridmanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"

#include "../tests/grid/plot3dtestfile.h"
#include "../tests/modules/kelvo/kelvotestsimulation.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <map>
#include <memory>

namespace
{
const int kZones = 2000;
const int kConditionsPerZone = 44;

const QStringList kHeadings = {QStringLiteral("boundary conditions and grid topology"),
                               QStringLiteral("######## Tolerances #######"), QStringLiteral("## Chimera"),
                               QStringLiteral("## Forces ")};

struct SEchoFile
{
    SEchoFile()
    {
        path = directory.filePath(QStringLiteral("global.log"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        QTextStream out(&file);
        out << "# Execution H-hour: 2026-12-16 00:00\n";
        out << "######## boundary conditions and grid topology ########\n";
        for (int zone = 0; zone < kZones; ++zone) {
            out << "# zone zone" << zone << " @ body" << zone % 7 << "\n";
            out << "# zone size: 65 x 33 x 17\n";
            out << "# grid file: grids/body.x:" << zone + 1 << "\n";
            for (int bc = 0; bc < kConditionsPerZone; ++bc)
                out << "# jmin; i=" << bc + 1 << "," << bc + 2 << "; k=1,17; noslip, T=300, auto.force.surface\n";
        }
        out << "#############################\n";
        out << "######## Tolerances #######\n";
        for (int zone = 0; zone < kZones; ++zone)
            out << "# zone: zone" << zone << "; detect tolerance: 1e-6; chimera tolerance: 0.25\n";
        out << "#############################\n";
        out << "### Chimera #####\n# fringe 2\n#############################\n";
        out << "## Forces #####\n# drag 1 0 0\n#############################\n";
        out << "##### Execution #####\n";
        for (int step = 0; step < 2000; ++step)
            out << " iteration " << step << " residual 1e-3\n";
    }

    QTemporaryDir directory;
    QString path;
};

SEchoFile &Echo()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static SEchoFile echo;
    return echo;
}

void BM_EchoPlainPass(benchmark::State &state)
{
    const QString path = Echo().path;
    qint64 lines = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        lines = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            lines += line.isEmpty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}

void BM_EchoSectionReads(benchmark::State &state)
{
    const QString path = Echo().path;
    CTestKelvoSimulation simulation;
    qint64 sectionLines = 0;
    for (auto _ : state) {
        if (!simulation.ReadGlobalLog(path))
            std::abort();
        sectionLines = 0;
        for (int zone = 0; zone < kZones; ++zone) {
            for (const QString &heading : kHeadings)
                sectionLines += simulation.ReadLogSection(heading, QStringLiteral("#############"), QString()).size();
        }
        benchmark::DoNotOptimize(sectionLines);
    }
    state.counters["echo_lines"] = double(simulation.GetEchoLines().size());
    state.counters["section_lines"] = double(sectionLines);
}
// The set-up echo of a run over zones: the chimera and multigrid sections
// name every zone, a boundary-condition listing fills the rest.
QStringList ExecutionEchoLines(int zones)
{
    QStringList lines;
    lines << QStringLiteral("# Execution H-hour: 2026-12-16 00:00");
    lines << QStringLiteral("## Equation Set #####") << QStringLiteral("# Set : turbulent")
          << QStringLiteral("#############");
    lines << QStringLiteral("## Chimera #####") << QStringLiteral("# minimum : 4") << QStringLiteral("# layers : 2")
          << QStringLiteral("# auto.length.tolerance : 0.25");
    for (int zone = 0; zone < zones; ++zone) {
        lines << QStringLiteral("# zone : zone%1").arg(zone) << QStringLiteral("# layers : 3")
              << QStringLiteral("# surface.cut : near") << QStringLiteral("# kill : [1,1,1]-[2,2,2]")
              << QStringLiteral("# do.not.interpolate.from : zone%1").arg((zone + 1) % zones);
    }
    lines << QStringLiteral("#############");
    lines << QStringLiteral("## Multigrid #####");
    for (int zone = 0; zone < zones; ++zone) {
        lines << QStringLiteral("# Zone : zone%1").arg(zone) << QStringLiteral("# Level : 0")
              << QStringLiteral("# Damp : No") << QStringLiteral("# Coarsening : do.no.coarse.in.k")
              << QStringLiteral("# Iterations : 2 6 3");
    }
    lines << QStringLiteral("#############");
    lines << QStringLiteral("######## boundary conditions ########");
    for (int zone = 0; zone < zones; ++zone) {
        for (int bc = 0; bc < 30; ++bc)
            lines << QStringLiteral("# jmin; i=%1,%2; k=1,17; noslip, T=300").arg(bc + 1).arg(bc + 2);
    }
    lines << QStringLiteral("#############");
    lines << QStringLiteral("##### Maximal thread load : 8");
    return lines;
}

// A simulation as an import leaves it before the driver runs: the zones the
// echo names, without settings of their own yet.
std::unique_ptr<CTestKelvoSimulation> ImportedSimulation(int zones)
{
    auto simulation = std::make_unique<CTestKelvoSimulation>();
    for (int zone = 0; zone < zones; ++zone) {
        const qint64 id = simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *made = dynamic_cast<CZone *>(simulation->GetItem(id, -1));
        if (!made)
            std::abort();
        made->SetDimensions(IVector3D(65, 33, 17));
        made->SetAnalyzeName(QStringLiteral("zone%1").arg(zone));
    }
    return simulation;
}

const QStringList &ExecutionLines(int zones)
{
    Echo();
    static std::map<int, QStringList> lines;
    QStringList &kept = lines[zones];
    if (kept.isEmpty())
        kept = ExecutionEchoLines(zones);
    return kept;
}

void BM_ExecutionPlainPass(benchmark::State &state)
{
    const QStringList &lines = ExecutionLines(int(state.range(0)));
    const QString title = QStringLiteral("## Chimera");
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString &line : lines)
            found += line.contains(title) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["lines"] = double(lines.size());
}

// Each run on a fresh import: the first run on zones is the one an import
// makes (it adds their envelopes); making and dropping the zones is not
// timed. One untimed run first: the process's first one also pays for the
// memory it takes from the system, which the plain pass never does.
void BM_ExecutionDriver(benchmark::State &state)
{
    const int zones = int(state.range(0));
    const QStringList &lines = ExecutionLines(zones);
    {
        std::unique_ptr<CTestKelvoSimulation> warm = ImportedSimulation(zones);
        warm->SetEchoLines(lines);
        warm->ReadExecutionSection();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTestKelvoSimulation> simulation = ImportedSimulation(zones);
        state.ResumeTiming();
        simulation->SetEchoLines(lines);
        if (!simulation->ReadExecutionSection() || simulation->GetSolver().GetThreadLimit() != 8)
            std::abort();
        state.PauseTiming();
        simulation.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines.size());
}
// The topology and tolerance sections of zones on the blocks of "grid.x",
// every fifth zone's size differing from its block, and the transformation
// blocks of the zones, each placed and every third converted in j.
struct STopologyEcho
{
    QTemporaryDir directory;
    QStringList lines;
};

const STopologyEcho &TopologyEcho(int zones)
{
    Echo();
    static std::map<int, std::unique_ptr<STopologyEcho>> echoes;
    std::unique_ptr<STopologyEcho> &kept = echoes[zones];
    if (kept)
        return *kept;
    kept = std::make_unique<STopologyEcho>();
    SP3dVariant variant;
    variant.marker = 4;
    QVector<SP3dBlock> blocks;
    for (int zone = 0; zone < zones; ++zone)
        blocks.append(MakeP3dBlock(2, 2, 2 + zone % 3, unsigned(zone)));
    if (!WriteBytes(kept->directory.filePath(QStringLiteral("grid.x")), BuildPlot3D(variant, blocks)))
        std::abort();
    QStringList &lines = kept->lines;
    lines << QStringLiteral("# Execution H-hour: 2026-12-16 00:00");
    lines << QStringLiteral("######## boundary conditions and grid topology ########");
    for (int zone = 0; zone < zones; ++zone) {
        lines << QStringLiteral("# zone zone%1").arg(zone)
              << QStringLiteral("# zone size: 2 x 2 x %1").arg(zone % 5 == 4 ? 9 : 2 + zone % 3)
              << QStringLiteral("# grid file: grid.x:%1").arg(zone + 1)
              << QStringLiteral("# jmin; i=1,2; k=1,2; noslip") << QStringLiteral("# imax; j=1,2; k=1,2; riemann")
              << QStringLiteral("# kmin; i=1,2; j=1,2; symmetry");
    }
    lines << QStringLiteral("#############################");
    lines << QStringLiteral("######## Tolerances #######");
    for (int zone = 0; zone < zones; ++zone) {
        lines << QStringLiteral("# zone: zone%1; detect tolerance: 1e-6; chimera tolerance: 0.25").arg(zone);
    }
    lines << QStringLiteral("#############################");
    lines << QStringLiteral("########## Transformations for :  ##########");
    for (int zone = 0; zone < zones; ++zone) {
        lines << QStringLiteral("# Transformations for zone: zone%1 ").arg(zone)
              << QStringLiteral("#   offset (%1, 0, 0)").arg(zone);
        if (zone % 3 == 0)
            lines << QStringLiteral("#   convert J");
    }
    lines << QStringLiteral("###################################");
    return *kept;
}

void BM_ZoneTopology(benchmark::State &state)
{
    const int zones = int(state.range(0));
    const STopologyEcho &echo = TopologyEcho(zones);
    qint64 registered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto simulation = std::make_unique<CTestKelvoSimulation>();
        simulation->SetEchoLines(echo.lines);
        state.ResumeTiming();
        if (!simulation->ReadZonesAndBoundaryConditions(false, echo.directory.path()))
            std::abort();
        state.PauseTiming();
        registered = 0;
        for (CItem *item : simulation->GetItemsOfKind(CKelvoItem::kZoneKind))
            registered += item->GetGridIssue() == -1 ? 1 : 0;
        if (simulation->GetItemCount() != zones || registered != zones - zones / 5)
            std::abort();
        CGridManager::Instance()->RemoveItemGrids(simulation->GetSimulationId(), -1, -1);
        simulation.reset();
        state.ResumeTiming();
    }
    state.counters["zones"] = double(zones);
    state.counters["lines"] = double(echo.lines.size());
}

void BM_ZonePlacements(benchmark::State &state)
{
    const int zones = int(state.range(0));
    const STopologyEcho &echo = TopologyEcho(zones);
    std::unique_ptr<CTestKelvoSimulation> simulation = ImportedSimulation(zones);
    simulation->SetEchoLines(echo.lines);
    for (auto _ : state) {
        if (!simulation->ReadItemTransforms(false))
            std::abort();
    }
    const CItem *last = simulation->GetItemsOfKind(CKelvoItem::kZoneKind).last();
    if (last->GetGridTransform().m[3] != double(zones - 1))
        std::abort();
    state.counters["zones"] = double(zones);
}
} // namespace

BENCHMARK(BM_EchoPlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoSectionReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecutionPlainPass)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecutionDriver)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneTopology)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonePlacements)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
