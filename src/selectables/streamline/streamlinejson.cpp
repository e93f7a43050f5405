// Display-file record of streamlines. The seed points travel in the seed
// drawable's object; zone and cell of each seed beside it.

#include "core/geometryjson.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace
{
// A whole number stored under key; -1 when it is missing or not whole.
qint64 JsonSetting(const QJsonObject &record, const QString &key)
{
    const double value = record.value(key).toDouble(-1.0);
    if (!(value >= 0.0 && value <= 9.0e15) || std::floor(value) != value)
        return -1;
    return qint64(value);
}
} // namespace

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
    record.insert(QStringLiteral("integratorDirection"), GetIntegratorDirection());
    record.insert(QStringLiteral("maxSteps"), double(GetMaxSteps()));
    record.insert(QStringLiteral("stepsPerCell"), double(GetStepsPerCell()));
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
    // Files written before these keys, or values no dock could have set,
    // keep the current settings.
    const qint64 direction = JsonSetting(record, QStringLiteral("integratorDirection"));
    if (direction >= 0 && direction <= 2)
        SetIntegratorDirection(int(direction));
    const qint64 maxSteps = JsonSetting(record, QStringLiteral("maxSteps"));
    if (maxSteps >= 1)
        SetMaxSteps(maxSteps);
    const qint64 stepsPerCell = JsonSetting(record, QStringLiteral("stepsPerCell"));
    if (stepsPerCell >= 1)
        SetStepsPerCell(stepsPerCell);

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
