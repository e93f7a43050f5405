// LIBS: vorna_core
// Recording an edit on a simulation of 5,000 items: the outermost begin and
// end of a change each serialise the whole simulation, and undo and redo
// load a snapshot back into the live items.

#include "core/item.h"
#include "core/simulation.h"

#include "../tests/core/plaindoubles.h"

#include <benchmark/benchmark.h>

namespace
{
class CBenchSimulation : public CPlainSimulation
{
public:
    ~CBenchSimulation() override { DeleteAllItems(); }

    qint64 CreateItem(qint64 kind, qint64 subKind, bool, int listIndex, qint64 itemId, qint64 key) override
    {
        auto *item = new CItem;
        const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
        item->SetItemId(id);
        item->SetSecondaryKey(key);
        item->SetKind(kind);
        item->SetSubKind(subKind);
        InsertItem(item, listIndex);
        return id;
    }
};

// Items with the handful of settings a boundary or zone item carries.
void Fill(CBenchSimulation &simulation, int count)
{
    for (int i = 0; i < count; ++i) {
        const qint64 id = simulation.CreateItem(1 + i % 3, 0, false, -1, -1, 0);
        CItem *item = simulation.GetItem(id, 0);
        item->SetNamePart(QStringLiteral("Boundary %1").arg(i), 0);
        item->SetString(QStringLiteral("Type"), QStringLiteral("Wall"), QString());
        item->SetDouble(QStringLiteral("Temperature"), 300.0 + i, 0.0);
        item->SetInt64(QStringLiteral("Zone"), i / 10, -1);
        item->SetBool(QStringLiteral("Visible"), i % 2 == 0, true);
    }
}

void BM_RecordEdit(benchmark::State &state)
{
    CBenchSimulation simulation;
    Fill(simulation, static_cast<int>(state.range(0)));
    const qint64 bytes = simulation.Save().size();
    qint64 value = 0;
    for (auto _ : state) {
        simulation.BeginChange();
        simulation.GetItem(1 + value % state.range(0), 0)->SetInt64(QStringLiteral("Edit"), ++value, 0);
        simulation.EndChange(false);
    }
    // Two serialisations per edit.
    state.SetBytesProcessed(state.iterations() * bytes * 2);
    state.counters["undo entries"] = simulation.GetUndoCount();
}
BENCHMARK(BM_RecordEdit)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_UndoRedo(benchmark::State &state)
{
    CBenchSimulation simulation;
    Fill(simulation, static_cast<int>(state.range(0)));
    simulation.BeginChange();
    for (int i = 0; i < 50; ++i)
        simulation.GetItem(1 + i * 97 % state.range(0), 0)->SetDouble(QStringLiteral("Temperature"), -1.0, 0.0);
    simulation.EndChange(false);
    const qint64 bytes = simulation.Save().size();
    for (auto _ : state) {
        simulation.Undo();
        simulation.Redo();
    }
    // Each step saves the state, loads a snapshot and compares the next one.
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}
BENCHMARK(BM_UndoRedo)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
