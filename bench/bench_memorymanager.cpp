// LIBS: vorna_core
// Freeing memory among many idle items: ordering the candidates and
// unloading them, how long other threads wait for the manager meanwhile, and
// what taking and giving back a use costs.
#include "core/services/memorymanager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
class CBenchItem : public CMemoryItem
{
public:
    qint64 GetMemorySize() const override { return m_size; }
    qint64 GetFullSize() const override { return 1024; }
    int Load() override
    {
        m_size = 1024;
        return 0;
    }
    void Unload() override { m_size = 0; }
    ~CBenchItem() = default;

private:
    qint64 m_size = 1024;
};

// Stamps: distinct (range 0) or drawn from a small range, as after renumbering.
QVector<qint64> Stamps(int count, qint64 range)
{
    std::mt19937_64 random(7);
    QVector<qint64> stamps(count);
    for (int i = 0; i < count; ++i)
        stamps[i] = range > 0 ? qint64(random() % quint64(range)) : qint64(random() >> 1);
    return stamps;
}

void BM_UnloadOrder(benchmark::State &state)
{
    const QVector<qint64> stamps = Stamps(int(state.range(0)), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(CMemoryManager::UnloadOrder(stamps));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadOrder)->Args({100000, 0})->Args({100000, 2})->Args({100000, 1000})->Unit(benchmark::kMillisecond);

// Frees half of the idle items; reports the items unloaded per second.
void BM_FreeMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    CMemoryManager manager;
    std::vector<std::unique_ptr<CBenchItem>> items(static_cast<size_t>(count));
    const QVector<qint64> stamps = Stamps(count, state.range(1));
    for (int i = 0; i < count; ++i) {
        items[size_t(i)] = std::make_unique<CBenchItem>();
        manager.RegisterItem(items[size_t(i)].get());
        items[size_t(i)]->SetUseStamp(stamps[i]);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto &item : items)
            item->Load();
        state.ResumeTiming();
        manager.FreeMemory(qint64(count / 2) * 1024, true);
    }
    for (auto &item : items)
        manager.UnregisterItem(item.get());
    state.SetItemsProcessed(state.iterations() * count / 2);
}
BENCHMARK(BM_FreeMemory)->Args({100000, 0})->Args({100000, 2})->Unit(benchmark::kMillisecond);

// A thread taking uses while another frees: the time of one AcquireItem.
void BM_AcquireWhileFreeing(benchmark::State &state)
{
    static CMemoryManager *manager = nullptr;
    static std::vector<std::unique_ptr<CBenchItem>> items;
    constexpr int Count = 100000;
    if (state.thread_index() == 0) {
        manager = new CMemoryManager;
        items.clear();
        for (int i = 0; i < Count; ++i) {
            items.push_back(std::make_unique<CBenchItem>());
            manager->RegisterItem(items.back().get());
        }
    }
    qint64 id = 1;
    for (auto _ : state) {
        if (state.thread_index() == 0) {
            for (auto &item : items)
                item->Load();
            manager->FreeMemory(qint64(Count) * 1024, true);
        } else {
            manager->AcquireItem(id);
            manager->ReleaseItem(id);
            id = id % Count + 1;
        }
    }
    if (state.thread_index() == 0) {
        for (auto &item : items)
            manager->UnregisterItem(item.get());
        items.clear();
        delete manager;
        manager = nullptr;
    }
}
BENCHMARK(BM_AcquireWhileFreeing)->Threads(2)->Unit(benchmark::kMicrosecond);
// Taking and giving back a use of one item, as every grid fetch does: by id
// (range 0), or by a holder of the item (range 1). With several threads the
// time is wall time per use, all threads together.
void BM_TakeAndGiveBackUse(benchmark::State &state)
{
    struct SShared
    {
        CMemoryManager manager;
        CBenchItem item;
        SShared() { manager.RegisterItem(&item); }
        ~SShared() { manager.UnregisterItem(&item); }
    };
    static SShared shared;
    const qint64 id = shared.item.GetId();
    const bool held = state.range(0) == 1;
    for (auto _ : state) {
        if (held) {
            shared.manager.AcquireHeldItem(&shared.item);
            shared.manager.ReleaseHeldItem(&shared.item);
        } else {
            shared.manager.AcquireItem(id);
            shared.manager.ReleaseItem(id);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeAndGiveBackUse)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
