// Fuzzes loading bytes into a live simulation, plain or merged with an id
// offset (the input's length chooses, as trailing bytes are ignored): bytes that do not load change
// nothing; bytes that load leave unique, ascending identities that save and
// load again to the same bytes; and the snapshot taken before brings the
// simulation back exactly, as undo does.

#include "fuzz_core_checks.h"
#include "../tests/core/undodoubles.h"

#include <limits>

namespace
{
using FuzzCore::Require;

bool Ascending(const ISimulation &simulation)
{
    const QList<CItem *> items = simulation.GetItemsOfKind(-1);
    for (int i = 1; i < items.size(); ++i) {
        if (items.at(i - 1)->GetItemId() > items.at(i)->GetItemId())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t mode = size % 4;
    const QByteArray bytes = FuzzCore::Input(data, size);

    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {});
    simulation.SetString(QStringLiteral("Name"), QStringLiteral("kept"), QString());
    const qint64 parent = simulation.Add(1, QStringLiteral("parent"));
    const qint64 child = simulation.Add(2, QStringLiteral("child"));
    simulation.Add(1, QStringLiteral("keyed"), child, 3);
    simulation.GetItem(parent, 0)->SetInt64List(QStringLiteral("#ChildIdList"), {child}, {});
    simulation.GetItem(child, 0)->SetParent(parent, true);
    const QByteArray snapshot = simulation.CreateSnapshot();
    const QByteArray before = simulation.Save();

    if (mode & 1) {
        simulation.SetMergeLoad(true);
        simulation.SetItemIdOffset((mode & 2) ? simulation.GetNextItemId() - 1
                                              : std::numeric_limits<qint64>::max() - 40);
    }
    if (!simulation.Load(bytes, -1.0)) {
        Require(simulation.Save() == before);
    } else {
        Require(simulation.IdentitiesUnique());
        Require(Ascending(simulation));
        simulation.FindItemByReference(bytes);
        for (CItem *item : simulation.GetItemsOfKind(-1))
            item->GetChildIds(-1, true);
        simulation.SetMergeLoad(false);
        simulation.SetItemIdOffset(0);
        const QByteArray saved = simulation.Save();
        Require(simulation.Load(saved, -1.0));
        Require(simulation.Save() == saved);
    }
    simulation.SetMergeLoad(false);
    simulation.SetItemIdOffset(0);
    Require(simulation.RestoreSnapshot(snapshot));
    Require(simulation.Save() == before);
    return 0;
}
