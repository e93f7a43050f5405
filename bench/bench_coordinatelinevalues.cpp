// LIBS: vorna_analysis
// The variable column of a coordinate-line patch of about 10^5 samples at
// each of three times, read through the filter (grid and solution managers,
// one solution fetched per time), next to the same values read straight
// from the solution arrays by linear index. The filter should stay within
// twice the time of the plain loop (compare the two runs' items per second).

#include "../tests/drawables/surfaceblockfixture.h"
#include "analysis/filters/coordinatelinedatafilter.h"
#include "frame/framedocumenthost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace
{
const qint64 kValuesBenchViewer = 9;
const qint64 kValuesBenchItem = 1;
// A constant-K patch has 317 x 317 = 100,489 samples, so the three times give 301,467. The second
// K layer puts the patch at K = 2 behind a full layer in the arrays.
const IVector3D kValuesBenchDims(317, 317, 2);
// These times are exact in binary, so the equality tests and indexOf on sample times in the array
// loop can match them.
const QVector<double> kValuesBenchTimes{0.25, 0.5, 0.75};

// The coefficients keep every value a multiple of 0.25, exact in a double, so the filter's result
// can be checked with !=. Time plays no part: the three steps hold equal values.
double BenchField(qint64 i, qint64 j, qint64 k)
{
    return 0.5 * double(i) - 0.25 * double(j) + double(k);
}

struct SValuesBenchCase
{
    std::unique_ptr<CSurfaceBlockFixture> block;
    qint64 variableId = -1;
    // Held for the whole run, so that neither reader pays for loading.
    QVector<ISolution *> solutions;

    SValuesBenchCase()
    {
        // Static because the installed pointer must stay valid after this constructor returns.
        static CFrameDocumentHost host;
        DocumentHost::Install(&host);
        block = std::make_unique<CSurfaceBlockFixture>(kValuesBenchViewer);
        block->Simulation()->AddBlockItem(kValuesBenchItem, kValuesBenchDims, QStringLiteral("block"));
        const auto point = [](qint64 i, qint64 j, qint64 k) { return DVector3D(double(i), double(j), double(k)); };
        for (int t = 0; t < kValuesBenchTimes.size(); ++t) {
            const double time = kValuesBenchTimes.at(t);
            block->Simulation()->AddTimeStep(time, t + 1);
            block->AddGrid(kValuesBenchItem, kValuesBenchDims, point, 0, time);
            // Each pass overwrites the id, and the filter's column is later read with the last one
            // for all three times.
            variableId = block
                             ->AddFields(kValuesBenchItem, kValuesBenchDims,
                                         {{QStringLiteral("f"), VariableLocation_Vertex, false, BenchField}}, time)
                             .first();
            ISolution *solution =
                CSolutionManager::Instance()->GetSolution(variableId, block->SimulationId(), kValuesBenchItem, time,
                                                          IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
            // The value is dropped; reading it here brings any work done on first access ahead of
            // the timed loops.
            if (auto *structured = dynamic_cast<IStructredSolution *>(solution))
                structured->GetValueAt(1, 1, 1);
            // A null is appended too, which keeps solutions[t] in step with kValuesBenchTimes[t];
            // the array benchmark tests for nulls before it reads.
            solutions.append(solution);
        }
    }
};

SValuesBenchCase &ValuesBenchCase()
{
    // Built on the first call, which comes after main has created the application object.
    static SValuesBenchCase benchCase;
    return benchCase;
}

std::unique_ptr<CCoordinateLineDataFilter> MakePatchFilter()
{
    auto filter = std::make_unique<CCoordinateLineDataFilter>(kValuesBenchViewer, ValuesBenchCase().block->SimulationId(),
                                                              kValuesBenchItem, false);
    filter->SetPropertyInt(QStringLiteral("RangeDirection"), 2);
    filter->SetPropertyInt(QStringLiteral("KValue"), 2);
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, kValuesBenchDims.x));
    filter->SetPropertyPointF(QStringLiteral("JRangeSlider"), QPointF(1, kValuesBenchDims.y));
    // Unbound from the current time, the filter samples all three steps; the count check after the
    // column read relies on it.
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("SampleOn"), 2);
    return filter;
}

void BM_PatchValuesFromArrays(benchmark::State &state)
{
    SValuesBenchCase &benchCase = ValuesBenchCase();
    const std::unique_ptr<CCoordinateLineDataFilter> filter = MakePatchFilter();
    const QVector<IVector3D> &indices = filter->GetSampleIndices();
    const QVector<double> &times = filter->GetSampleTimeOfEach();
    QVector<const double *> arrays;
    for (ISolution *solution : qAsConst(benchCase.solutions))
        arrays.append(solution ? solution->GetDoubleData() : nullptr);
    if (arrays.contains(nullptr) || indices.isEmpty()) {
        state.SkipWithError("the block's solutions did not load");
        return;
    }
    const qint64 ni = kValuesBenchDims.x;
    const qint64 nj = kValuesBenchDims.y;
    QVector<double> values(indices.size());
    for (auto _ : state) {
        // Times run slowest: one array per run of equal times.
        int t = -1;
        double runTime = 0.0;
        for (int s = 0; s < indices.size(); ++s) {
            // The test t < 0 forces a lookup for the first sample; after that indexOf runs only
            // when the time changes, three times per pass.
            if (t < 0 || times.at(s) != runTime) {
                runTime = times.at(s);
                t = kValuesBenchTimes.indexOf(runTime);
            }
            const IVector3D &p = indices.at(s);
            values[s] = arrays.at(t)[(p.x - 1) + ni * ((p.y - 1) + nj * (p.z - 1))];
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * indices.size());
    state.counters["samples"] = double(indices.size());
}
BENCHMARK(BM_PatchValuesFromArrays)->Unit(benchmark::kMillisecond);

void BM_PatchValuesThroughFilter(benchmark::State &state)
{
    SValuesBenchCase &benchCase = ValuesBenchCase();
    const std::unique_ptr<CCoordinateLineDataFilter> filter = MakePatchFilter();
    const qint64 total = filter->GetTotalSamples();
    QVector<double> values;
    for (auto _ : state) {
        values = filter->GetColumnValues(benchCase.variableId, false);
        benchmark::DoNotOptimize(values.data());
    }
    // The size tests come first so that last() is never called on an empty column. The expected
    // last value is 158.5 - 79.25 + 2 = 81.25.
    if (values.size() != total || total != 3 * kValuesBenchDims.x * kValuesBenchDims.y
        || values.last() != BenchField(kValuesBenchDims.x, kValuesBenchDims.y, 2))
        state.SkipWithError("the column's values are wrong");
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["samples"] = double(total);
}
BENCHMARK(BM_PatchValuesThroughFilter)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released only after the runs, since the array benchmark reads through pointers obtained from
    // these solutions, and before the application object goes away.
    for (ISolution *solution : qAsConst(ValuesBenchCase().solutions)) {
        if (solution)
            solution->Dispose();
    }
    return 0;
}
