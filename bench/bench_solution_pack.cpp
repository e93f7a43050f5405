// LIBS: vorna_solution
// Reading a whole pack of 1,000 stored blocks point by point: every read
// finds the part that holds the point. The indexed pack against the plain
// scan of every part in list order that a pack would otherwise do.

#include "solution/compositesolutions.h"
#include "solution/storedsolution.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// 1,000 blocks of 8 x 8 x 4 points stacked 10 x 10 x 10.
const qint64 kSide = 10;
const IVector3D kBlock(8, 8, 4);

struct SPackFixture
{
    std::vector<std::unique_ptr<CSolutionDoublePrecision>> blocks;
    QVector<IStructredSolution *> parts;

    SPackFixture()
    {
        for (qint64 k = 0; k < kSide; ++k)
            for (qint64 j = 0; j < kSide; ++j)
                for (qint64 i = 0; i < kSide; ++i) {
                    auto s = std::make_unique<CSolutionDoublePrecision>();
                    const IVector3D start(1 + i * kBlock.x, 1 + j * kBlock.y, 1 + k * kBlock.z);
                    s->Init(QStringLiteral("memory"), 0, 0, kBlock, start);
                    const qint64 count = kBlock.x * kBlock.y * kBlock.z;
                    s->Allocate(count);
                    double *v = s->GetDoubleData();
                    for (qint64 n = 0; n < count; ++n)
                        v[n] = double(n + i + j + k);
                    parts.append(s.get());
                    blocks.push_back(std::move(s));
                }
    }
};

SPackFixture &Fixture()
{
    static SPackFixture fixture;
    return fixture;
}

void BM_PackReadIndexed(benchmark::State &state)
{
    SPackFixture &f = Fixture();
    // The pack does not own stored blocks made here: their Dispose has no
    // manager to go to.
    CSolutionPack *pack = new CSolutionPack(f.parts);
    const IVector3D d = pack->GetDimensions();
    const qint64 points = d.x * d.y * d.z;
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 m = 0; m < points; ++m)
            sum += pack->GetValue(m);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
    pack->Dispose();
}
BENCHMARK(BM_PackReadIndexed)->Unit(benchmark::kMillisecond);

void BM_PackReadListScan(benchmark::State &state)
{
    SPackFixture &f = Fixture();
    CSolutionPack *pack = new CSolutionPack(f.parts);
    const IVector3D d = pack->GetDimensions();
    const qint64 points = d.x * d.y * d.z;
    for (auto _ : state) {
        double sum = 0.0;
        for (qint64 m = 0; m < points; ++m) {
            const IVector3D p = pack->IndexToIJK(m);
            for (IStructredSolution *part : qAsConst(f.parts)) {
                if (part->HasValueAt(p.x, p.y, p.z)) {
                    sum += part->GetValue(part->GetLinearIndex(p.x, p.y, p.z));
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
    pack->Dispose();
}
BENCHMARK(BM_PackReadListScan)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
