// LIBS: vorna_solution
// The storage scan of a stored solution's value range over 8 million values
// (compare_solution_numpy.py times numpy's min() and max() on the same
// array), and point reads through the solution interface next to a plain
// loop over the stored array.

#include "solution/storedsolution.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Times range scans and reads over one shared block of 8,000,000 values. Each benchmark fetches
// the block before its timed loop, so the filling done on first use stays out of the measurement.
// The loops only read the stored values, which lets the benchmarks run in any order or be
// filtered. Results go through DoNotOptimize so that the compiler cannot drop the work being
// timed.
const qint64 kSide = 200; // 200^3 = 8,000,000 values

// The same integer recipe as compare_solution_numpy.py, so both time the
// very same doubles.
double ValueOf(qint64 n)
{
    // The product stays below about 2.2e16, well inside qint64. The remainder is 0 to 1000002, so
    // values run from -500.0 to 500.002 and repeat every 1000003 entries; n = 1 leaves 427799 and
    // gives -72.201.
    return double((n * 2654435761LL) % 1000003LL) * 0.001 - 500.0;
}

template <typename Kind>
Kind *Solution()
{
    // One static per Kind, built on the first call and kept until the process exits, so the double
    // and float blocks can be in memory together (64 MB and 32 MB of values). Callers borrow the
    // pointer and must not delete it.
    static std::unique_ptr<Kind> solution = [] {
        auto s = std::make_unique<Kind>();
        const qint64 count = kSide * kSide * kSide;
        s->Init(QStringLiteral("bench"), 0, 0, IVector3D(kSide, kSide, kSide), IVector3D(1, 1, 1));
        s->Allocate(count);
        using T = typename Kind::Stored;
        T *values = nullptr;
        // Decided at compile time, because a double pointer could not be assigned to T * when T is
        // float, nor the reverse.
        if constexpr (std::is_same<T, float>::value)
            values = s->GetFloatData();
        else
            values = s->GetDoubleData();
        for (qint64 n = 0; n < count; ++n)
            values[n] = T(ValueOf(n));
        return s;
    }();
    return solution.get();
}

template <typename Kind>
void StorageScanRange(benchmark::State &state)
{
    Kind *s = Solution<Kind>();
    const qint64 count = s->GetValueCount();
    for (auto _ : state) {
        // Recomputed in every iteration; GetRange then reads the result for variable range
        // reporting, x as minimum and y as maximum.
        s->ComputeRanges();
        benchmark::DoNotOptimize(s->GetRange(0, false));
    }
    const QPointF range = s->GetRange(0, false);
    state.counters["minimum"] = range.x();
    state.counters["maximum"] = range.y();
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * qint64(sizeof(typename Kind::Stored)));
}
BENCHMARK_TEMPLATE(StorageScanRange, CSolutionDoublePrecision)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(StorageScanRange, CSolutionSinglePrecision)->Unit(benchmark::kMillisecond);

// What the scan replaces: a plain loop through the nearest floats that keeps
// the first extremes.
void PlainLoopRangeThroughFloat(benchmark::State &state)
{
    CSolutionDoublePrecision *s = Solution<CSolutionDoublePrecision>();
    const double *values = s->GetDoubleData();
    const qint64 count = s->GetValueCount();
    for (auto _ : state) {
        // Starting from the opposite extremes lets the first finite value replace both.
        double lo = std::numeric_limits<double>::max();
        double hi = -lo;
        qint64 loAt = 0;
        qint64 hiAt = 0;
        for (qint64 n = 0; n < count; ++n) {
            const double v = double(float(values[n]));
            // Strict comparisons keep the first index on ties: -500.0 recurs at n = 1000003, yet
            // loAt stays 0.
            if (v < lo) {
                lo = v;
                loAt = n;
            }
            if (v > hi) {
                hi = v;
                hiAt = n;
            }
        }
        // Folding both extremes and both positions into one value keeps all four alive.
        benchmark::DoNotOptimize(lo + hi + double(loAt + hiAt));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * qint64(sizeof(double)));
}
BENCHMARK(PlainLoopRangeThroughFloat)->Unit(benchmark::kMillisecond);

void RawLoopSum(benchmark::State &state)
{
    CSolutionDoublePrecision *s = Solution<CSolutionDoublePrecision>();
    const double *values = s->GetDoubleData();
    const qint64 count = s->GetValueCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 n = 0; n < count; ++n)
            sum += values[n];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RawLoopSum)->Unit(benchmark::kMillisecond);

void LinearReadsThroughISolution(benchmark::State &state)
{
    // Held by its interface type, so each read is a call through ISolution; the sum otherwise
    // matches RawLoopSum.
    ISolution *s = Solution<CSolutionDoublePrecision>();
    const qint64 count = kSide * kSide * kSide;
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 n = 0; n < count; ++n)
            sum += s->GetValue(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(LinearReadsThroughISolution)->Unit(benchmark::kMillisecond);

void PointReadsThroughISolution(benchmark::State &state)
{
    IStructredSolution *s = Solution<CSolutionDoublePrecision>();
    for (auto _ : state) {
        double sum = 0.0;
        // Indices run from 1 to kSide inclusive because Init placed the block's start at (1, 1,
        // 1).
        for (qint64 k = 1; k <= kSide; ++k)
            for (qint64 j = 1; j <= kSide; ++j)
                for (qint64 i = 1; i <= kSide; ++i)
                    sum += s->GetValueAt(i, j, k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide * kSide);
}
BENCHMARK(PointReadsThroughISolution)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
