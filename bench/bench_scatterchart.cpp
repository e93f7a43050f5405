// LIBS: vorna_ui vorna_analysis
// The scatter chart at 10^4 and 10^5 points of one source: building its
// series from the filter, selecting every sample and hiding every other
// one (each answered through the filter's signals, as in the program). The
// anchor: one QScatterSeries::replace of the same points in a chart of
// this program.

#include "../tests/ui/analysis/scatterchartrig.h"

#include <QApplication>
#include <QtCharts/QChartView>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Times the chart and its filter on a fixture that is shared between benchmarks and rebuilt when
// the point count changes. Bench() hands out the single instance held by BenchHolder(), so state
// left by one benchmark would reach the next; each loop therefore clears up with the timer paused.
// main drops the fixture and flushes deferred deletes while the QApplication still exists.
struct SScatterBench
{
    CScatterChartRig rig;
    CTableDataFilter *filter = nullptr;
    QVector<qint64> all;
    QVector<qint64> even;
    QVector<QPointF> points;

    explicit SScatterBench(int n)
    {
        QVector<double> xs(n);
        QVector<double> ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = double(i);
            // Scatters y over 0 to 999 in a repeatable way: i = 1 gives 919, i = 2 gives 838. The
            // product fits an int up to i = 271181, well above the largest size used.
            ys[i] = double((i * 7919) % 1000);
            all.append(i);
            if (i % 2 == 0)
                even.append(i);
            points.append(QPointF(xs[i], ys[i]));
        }
        filter = rig.AddFilter(xs, ys);
        rig.AddSource(filter);
    }
};

std::unique_ptr<SScatterBench> &BenchHolder()
{
    static std::unique_ptr<SScatterBench> bench;
    return bench;
}

SScatterBench &Bench(int n)
{
    std::unique_ptr<SScatterBench> &bench = BenchHolder();
    if (!bench || bench->all.size() != n) {
        // The old fixture goes first, along with its deferred deletes, so two charts never exist
        // at once.
        bench.reset();
        FlushDeferredDeletes();
        bench = std::make_unique<SScatterBench>(n);
    }
    return *bench;
}

void BM_ScatterAppend(benchmark::State &state)
{
    SScatterBench &bench = Bench(int(state.range(0)));
    for (auto _ : state) {
        bench.rig.chart->RebuildSourceSeries(0, false);
        state.PauseTiming();
        // Objects the rebuild leaves for deferred deletion are freed outside the timing and do not
        // pile up over the iterations.
        FlushDeferredDeletes();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScatterSelectAll(benchmark::State &state)
{
    SScatterBench &bench = Bench(int(state.range(0)));
    for (auto _ : state) {
        bench.filter->SelectSamples(bench.all, -1);
        state.PauseTiming();
        // Undoes the selection, so the next timed call has the full change to make again.
        bench.filter->SelectSamples({}, -1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScatterHideHalf(benchmark::State &state)
{
    SScatterBench &bench = Bench(int(state.range(0)));
    for (auto _ : state) {
        bench.filter->KeepSamples(bench.even, false);
        state.PauseTiming();
        bench.filter->KeepSamples({}, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AnchorReplace(benchmark::State &state)
{
    SScatterBench &bench = Bench(int(state.range(0)));
    auto *series = new QtCharts::QScatterSeries;
    bench.rig.chart->addSeries(series);
    for (auto _ : state) {
        series->replace(bench.points);
        state.PauseTiming();
        series->clear();
        state.ResumeTiming();
    }
    // addSeries gave the chart ownership and removeSeries hands it back, so the delete is ours.
    // Left in place, the series would stay in the chart that later benchmarks share.
    bench.rig.chart->removeSeries(series);
    delete series;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

// The sizes alternate from run to run, so each registered run builds a new fixture, before its
// timed loop begins.
BENCHMARK(BM_ScatterAppend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterSelectAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterHideHalf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorReplace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed. A platform
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The chart and its managers go before the application.
    BenchHolder().reset();
    FlushDeferredDeletes();
    return 0;
}
