// LIBS: vorna_core
// Record throughput on the sizes an undo snapshot sees: Save and Load of a
// record with about 10,000 keys, and keyed get/set on it.

#include "core/datapack.h"

#include <benchmark/benchmark.h>

namespace {

// keys spread over the common types, half of them in 100 id-named sub-packs.
CDataPack MakeRecord(int keys)
{
    CDataPack r;
    for (int i = 0; i < keys; ++i) {
        // Even i stays at the top level and odd i goes into a group with an odd number from 1 to
        // 99: 204 gives "Key204", 205 gives "Group.5.Key205". BM_GetDouble and BM_SetInt64Nested
        // rebuild these names, so the formats must stay in step.
        const QString key = (i % 2 == 0) ? QStringLiteral("Key%1").arg(i)
                                         : QStringLiteral("Group.%1.Key%2").arg(i % 100).arg(i);
        // Since 4 is even, doubles and strings land at the top level, integers and vectors in the
        // groups.
        switch (i % 4) {
        case 0:
            r.SetDouble(key, i * 0.5, 999999.0);
            break;
        case 1:
            r.SetInt64(key, i, 999999);
            break;
        case 2:
            r.SetString(key, QStringLiteral("value %1").arg(i), QString());
            break;
        default:
            r.SetDVector3D(key, DVector3D(i, i + 1, i + 2), DVector3D());
            break;
        }
    }
    return r;
}

void BM_Save(benchmark::State &state)
{
    // Built before the loop, so only Save is timed.
    const CDataPack r = MakeRecord(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray saved = r.Save();
        bytes += saved.size();
        benchmark::DoNotOptimize(saved.constData());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Load(benchmark::State &state)
{
    const QByteArray saved = MakeRecord(int(state.range(0))).Save();
    // One target serves all iterations, so from the second on Load runs on a record that has
    // already been loaded.
    CDataPack target;
    for (auto _ : state) {
        const bool ok = target.Load(saved, 1.0);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * saved.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetDouble(benchmark::State &state)
{
    const int keys = int(state.range(0));
    const CDataPack r = MakeRecord(keys);
    QStringList names;
    // Steps of 4 from 0 pick just the double keys; 1000 keys give 250 names, and items are counted
    // by names.
    for (int i = 0; i < keys; i += 4)
        names << QStringLiteral("Key%1").arg(i);
    double sum = 0.0;
    for (auto _ : state) {
        for (const QString &name : names)
            sum += r.GetDouble(name, 0.0);
    }
    // Using the sum keeps the compiler from dropping the reads.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_SetInt64Nested(benchmark::State &state)
{
    const int keys = int(state.range(0));
    CDataPack r = MakeRecord(keys);
    QStringList names;
    // Starting at 1 hits the integer case, whose keys all sit in groups.
    for (int i = 1; i < keys; i += 4)
        names << QStringLiteral("Group.%1.Key%2").arg(i % 100).arg(i);
    qint64 round = 0;
    for (auto _ : state) {
        // A new number per pass means each pass writes a different value from the one before.
        ++round;
        for (const QString &name : names)
            r.SetInt64(name, round, 999999);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_CopyRecord(benchmark::State &state)
{
    const CDataPack r = MakeRecord(int(state.range(0)));
    for (auto _ : state) {
        // The copy dies at the end of each iteration, so its destruction is timed too.
        CDataPack copy(r);
        benchmark::DoNotOptimize(&copy);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each Arg is the key count the function reads through state.range(0).
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetDouble)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetInt64Nested)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRecord)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
