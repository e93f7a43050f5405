#include "modules/solverfiles/model/recordentries.h"

#include "core/datapack.h"

qint64 GetEntryCount(const CDataPack &record, const QString &group)
{
    return record.GetSubPackIds(group).size();
}

qint64 GetEntryId(const CDataPack &record, const QString &group, qint64 position)
{
    const QVector<qint64> ids = record.GetSubPackIds(group);
    if (position < 0 || position >= ids.size())
        return -1;
    return ids.at(static_cast<int>(position));
}

qint64 GetEntryPosition(const CDataPack &record, const QString &group, qint64 id)
{
    return record.GetSubPackIds(group).indexOf(id);
}

QString EntryKey(const QString &group, qint64 id, const QString &name)
{
    return QStringLiteral("%1.%2.%3").arg(group).arg(id).arg(name);
}

qint64 AddEntry(CDataPack &record, const QString &group, const QString &placeholder)
{
    const QVector<qint64> ids = record.GetSubPackIds(group);
    const qint64 id = (ids.isEmpty() ? -1 : ids.last()) + 1;
    record.SetString(EntryKey(group, id, placeholder), QStringLiteral("Junk"), QString());
    return GetEntryPosition(record, group, id);
}
