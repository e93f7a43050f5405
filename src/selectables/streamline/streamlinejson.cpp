// Display-file record of streamlines. The seed points travel in the seed
// drawable's object; zone and cell of each seed beside it.

#include "core/geometryjson.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QJsonArray>

#include <algorithm>

QJsonObject CStreamlineSelectable::ToJson() const
{
    QJsonObject record;
    QJsonObject lines;
    record.insert(QStringLiteral("streamlineDrawable"), m_streamlineDrawable->ToJson(lines));
    QJsonObject seeds;
    record.insert(QStringLiteral("seedDrawable"), m_seedDrawable->ToJson(seeds));
    record.insert(QStringLiteral("showSeeds"), m_showSeeds);
    record.insert(QStringLiteral("seedSphereScale"), m_seedSphereScale);
    record.insert(QStringLiteral("animSphereScale"), m_animSphereScale);
    QJsonArray zoneIds;
    QJsonArray ijks;
    for (int n = 0; n < GetSeedCount(); ++n) {
        const qint64 seedId = GetSeedId(n);
        zoneIds.append(GetSeedZoneId(seedId));
        ijks.append(IVector3DToJson(GetSeedIJK(seedId)));
    }
    record.insert(QStringLiteral("seedZoneIds"), zoneIds);
    record.insert(QStringLiteral("seedIJKs"), ijks);
    return record;
}

bool CStreamlineSelectable::FromJson(const QJsonObject &record, double version)
{
    if (record.contains(QStringLiteral("streamlineDrawable")))
        m_streamlineDrawable->FromJson(record.value(QStringLiteral("streamlineDrawable")).toObject(), version);
    const bool hasSeeds = record.contains(QStringLiteral("seedDrawable"));
    if (hasSeeds)
        m_seedDrawable->FromJson(record.value(QStringLiteral("seedDrawable")).toObject(), version);
    m_showSeeds = record.value(QStringLiteral("showSeeds")).toBool(m_showSeeds);
    m_seedSphereScale = record.value(QStringLiteral("seedSphereScale")).toDouble(m_seedSphereScale);
    m_animSphereScale = record.value(QStringLiteral("animSphereScale")).toDouble(m_animSphereScale);

    // The record holds the whole seed list: it replaces the seeds rather
    // than doubling them when read into a streamline that has some.
    if (hasSeeds) {
        ReplaceSeedsWithDrawablePoints();
        const QJsonArray zoneIds = record.value(QStringLiteral("seedZoneIds")).toArray();
        const QJsonArray ijks = record.value(QStringLiteral("seedIJKs")).toArray();
        const int count = std::min({GetSeedCount(), zoneIds.size(), ijks.size()});
        for (int n = 0; n < count; ++n) {
            const QJsonArray ijk = ijks.at(n).toArray();
            // Anything but three numbers leaves the seed without zone and cell.
            if (ijk.size() != 3)
                continue;
            const auto number = [](const QJsonValue &value) { return TruncatedJsonNumber(value.toDouble(-1.0)); };
            SetSeedLocation(GetSeedId(n), number(zoneIds.at(n)),
                            IVector3D(number(ijk.at(0)), number(ijk.at(1)), number(ijk.at(2))));
        }
    }
    ApplyDrawableSettings();
    ScheduleCompute();
    return true;
}
