// LIBS: vorna_analysis
// Re-sampling a constant-K patch of a structured zone at three times while
// every seventh sample is selected: the selection is carried over by index
// triple and time. The side of the patch is the argument; 300 gives 270,000
// samples, 212 about half as many, so the two runs show how the cost grows
// (the reported complexity should stay near O(N)).

#include "analysis/filters/coordinatelinedatafilter.h"
#include "benchsimulation.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace
{
const qint64 kLineBenchViewer = 7;
const qint64 kLineBenchItem = 1;

struct SLineBenchCase
{
    qint64 simulationId = -1;

    SLineBenchCase()
    {
        static CFrameDocumentHost host;
        DocumentHost::Install(&host);
        auto *simulation = new CBenchSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kLineBenchViewer);
        simulation->AddItem(kLineBenchItem, IVector3D(300, 300, 3));
        for (int step = 1; step <= 3; ++step)
            simulation->AddTimeStep(0.25 * step, step);
    }
};

SLineBenchCase &LineBenchCase()
{
    static SLineBenchCase benchCase;
    return benchCase;
}

void BM_CoordinateLinePatchResample(benchmark::State &state)
{
    const qint64 side = state.range(0);
    auto filter = std::make_unique<CCoordinateLineDataFilter>(kLineBenchViewer, LineBenchCase().simulationId,
                                                              kLineBenchItem, false);
    filter->SetPropertyInt(QStringLiteral("RangeDirection"), 2);
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, double(side)));
    filter->SetPropertyPointF(QStringLiteral("JRangeSlider"), QPointF(1, double(side)));
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("SampleOn"), 2);
    const qint64 total = filter->GetTotalSamples();
    QVector<qint64> chosen;
    for (qint64 s = 0; s < total; s += 7)
        chosen.append(s);
    filter->SelectSamples(chosen, -1);

    for (auto _ : state)
        filter->UpdateSamples();

    if (total != 3 * side * side || filter->GetSelectedSamples() != chosen)
        state.SkipWithError("the samples or the carried selection are wrong");
    state.counters["samples"] = double(total);
    state.SetComplexityN(total);
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_CoordinateLinePatchResample)
    ->Arg(212)
    ->Arg(300)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
