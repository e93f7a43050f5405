// Fuzzes an item's byte reader and the references items are found by: bytes
// that do not load leave the item as it was; bytes that load save and load
// again to the same bytes, shift their ids without overflow, and the item's
// earlier bytes bring it back exactly (the snapshot road of undo).

#include "fuzz_core_checks.h"
#include "core/item.h"

#include <limits>

namespace
{
using FuzzCore::Require;

const qint64 kOffsets[] = {0, 7, -7, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);

    CItem item;
    item.SetItemId(7);
    item.SetKind(1);
    item.SetNamePart(QStringLiteral("Wing"), 0);
    item.SetString(QStringLiteral("Value"), QStringLiteral("kept"), QString());
    item.SetInt64List(QStringLiteral("#ChildIdList"), {8, 9}, {});
    const QByteArray before = item.Save();

    // The input as a stored reference.
    for (const qint64 offset : kOffsets)
        item.MatchesReference(bytes, offset);

    if (!item.Load(bytes, -1.0)) {
        Require(item.Save() == before);
        return 0;
    }
    const QByteArray saved = item.Save();
    CItem again;
    Require(again.Load(saved, -1.0));
    Require(again.Save() == saved);
    item.GetFullName();
    Require(item.MatchesReference(item.GetReference(), 0));
    for (const qint64 offset : kOffsets) {
        const QByteArray unshifted = item.Save();
        if (!item.OffsetItemIds(offset))
            Require(item.Save() == unshifted);
    }
    Require(item.Load(before, -1.0));
    Require(item.Save() == before);
    return 0;
}
