/*
 * Turns the start and end points stored with a probe table entry into text for the input file and
 * for display. Both forms get their numbers from one helper, so what is shown matches what is
 * written. That helper yields three coordinates or none, which lets callers use an empty result as
 * the sign of an incomplete point.
 */
#include "modules/solverfiles/model/tablepoints.h"

#include "core/datapack.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QStringList>

namespace
{
// The three coordinates of the point when all three of its flags are set,
// else none.
QStringList PointCoordinates(const CDataPack &record, const QString &group, qint64 id, const QString &point)
{
    QStringList coordinates;
    for (const char *axis : {"X", "Y", "Z"}) {
        // For "StartingPoint" and "X" the flag is "ExistStartingPointX" and the value
        // "StartingPointX". One missing flag drops the whole point, so the 0.0 default below never
        // stands in for a coordinate that was not given.
        if (!record.GetBool(EntryKey(group, id, QStringLiteral("Exist") + point + QLatin1String(axis)), false))
            return QStringList();
        const double value = record.GetDouble(EntryKey(group, id, point + QLatin1String(axis)), 0.0);
        // QString::number never consults the default locale.
        coordinates.append(QString::number(value, 'g', 6));
    }
    return coordinates;
}

QString TablePointText(const CDataPack &record, const QString &group, qint64 id, const QString &point)
{
    const QStringList coordinates = PointCoordinates(record, group, id, point);
    if (coordinates.isEmpty())
        return QString();
    // The trailing blank keeps the start point apart from the end point that is appended directly
    // after it.
    return QStringLiteral("%1 %2 %3 ").arg(coordinates.at(0), coordinates.at(1), coordinates.at(2));
}
} // namespace

QString TablePointsText(const CDataPack &record, const QString &group, qint64 id)
{
    return TablePointText(record, group, id, QStringLiteral("StartingPoint")) +
           TablePointText(record, group, id, QStringLiteral("EndPoint"));
}

QStringList TablePointTexts(const CDataPack &record, const QString &group, qint64 id, const QString &point)
{
    const QStringList coordinates = PointCoordinates(record, group, id, point);
    return coordinates.isEmpty() ? QStringList{QString(), QString(), QString()} : coordinates;
}

QStringList RayTablesWithoutPoints(const CDataPack &record, const QString &group)
{
    QStringList names;
    for (qint64 position = 0, count = GetEntryCount(record, group); position < count; ++position) {
        const qint64 id = GetEntryId(record, group, position);
        if (record.GetInt64(EntryKey(group, id, QStringLiteral("Type")), 0) != 0)
            continue;
        // One complete point is enough to keep an entry out of the list.
        if (TablePointsText(record, group, id).isEmpty())
            names.append(record.GetString(EntryKey(group, id, QStringLiteral("Name")), QStringLiteral("NONAME")));
    }
    return names;
}
