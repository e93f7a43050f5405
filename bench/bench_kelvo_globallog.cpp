// LIBS: vorna_kelvo
// Reading a Kelvo run's echo "global.log" of about 100,000 lines that lists
// 2,000 zones, the way the import's section readers use it: each reader
// asks for its section once per zone.
//
// BM_EchoPlainPass: one plain pass over the file's lines, the yardstick.
// BM_EchoSectionReads: the echo read, then four section reads per zone.
// The second should stay within three times the first.

#include "modules/kelvo/kelvosimulation.h"

#include "../tests/modules/kelvo/kelvotestsimulation.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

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
} // namespace

BENCHMARK(BM_EchoPlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoSectionReads)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
