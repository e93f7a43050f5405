// libFuzzer target for the drag data of trees and tables: the input read as
// a selectables payload (with and without the tree's marker) and as an
// analysis items payload. What reads back must write out and read again to
// the same values.

#include "fuzz_core_checks.h"

#include "frame/itempanelpayload.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCore::Input(data, size);

    SItemPanelPayload payload;
    qint64 marker = 0;
    if (ReadSelectablesPayload(input, payload, marker)) {
        SItemPanelPayload again;
        FuzzCore::Require(ReadItemPanelPayload(WriteItemPanelPayload(payload), again));
        FuzzCore::Require(again.viewerId == payload.viewerId && again.simulationId == payload.simulationId
                          && again.itemIds == payload.itemIds && again.masks == payload.masks
                          && again.selectableIds == payload.selectableIds);
    }
    // The tree's reader takes exactly the payloads whose marker is its own.
    SItemPanelPayload tree;
    qint64 anyMarker = 0;
    const bool any = ReadSelectablesPayload(input, payload, anyMarker);
    FuzzCore::Require(ReadItemPanelPayload(input, tree) == (any && anyMarker == -1));

    QVector<qint64> itemIds;
    if (ReadAnalysisItemsPayload(input, itemIds)) {
        QVector<qint64> again;
        FuzzCore::Require(ReadAnalysisItemsPayload(WriteAnalysisItemsPayload(itemIds), again));
        FuzzCore::Require(again == itemIds);
    }
    return 0;
}
