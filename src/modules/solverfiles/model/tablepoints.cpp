#include "modules/solverfiles/model/tablepoints.h"

#include "core/datapack.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QStringList>

namespace
{
QString TablePointText(const CDataPack &record, const QString &group, qint64 id, const char *point,
                       const char *flag)
{
    QStringList coordinates;
    for (const char *axis : {"X", "Y", "Z"}) {
        if (!record.GetBool(EntryKey(group, id, QLatin1String(flag) + QLatin1String(axis)), false))
            return QString();
        const double value = record.GetDouble(EntryKey(group, id, QLatin1String(point) + QLatin1String(axis)), 0.0);
        // QString::number never consults the default locale.
        coordinates.append(QString::number(value, 'g', 6));
    }
    return QStringLiteral("%1 %2 %3 ").arg(coordinates.at(0), coordinates.at(1), coordinates.at(2));
}
} // namespace

QString TablePointsText(const CDataPack &record, const QString &group, qint64 id)
{
    return TablePointText(record, group, id, "StartingPoint", "ExistStartingPoint") +
           TablePointText(record, group, id, "EndPoint", "ExistEndPoint");
}
