/*
 * Finds the next free id of a group by taking the larger of the stored counter and the ids
 * present, then stores the result as the new counter.
 */
#include "core/subpackids.h"

#include "core/datapack.h"

#include <algorithm>
#include <limits>

namespace
{
QString LastIdKey(const QString &group)
{
    return QStringLiteral("LastId.%1").arg(group);
}
} // namespace

qint64 LargestSubPackId(const CDataPack &record, const QString &group)
{
    // A negative stored value counts as 0, so the first id is 1.
    qint64 largest = std::max<qint64>(record.GetInt64(LastIdKey(group), 0), 0);
    for (qint64 id : record.GetSubPackIds(group))
        largest = std::max(largest, id);
    return largest;
}

qint64 TakeNewSubPackId(CDataPack &record, const QString &group)
{
    const qint64 largest = LargestSubPackId(record, group);
    if (largest == std::numeric_limits<qint64>::max())
        return -1;
    const qint64 id = largest + 1;
    record.SetInt64(LastIdKey(group), id, 0);
    return id;
}
