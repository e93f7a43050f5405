#include "core/usercustomsettings.h"

#include <QJsonArray>

namespace
{

void CopyIfPresent(QJsonObject &settings, const QString &key, const QJsonObject &source, const QString &sourceKey)
{
    const auto found = source.constFind(sourceKey);
    if (found != source.constEnd())
        settings.insert(key, found.value());
}

void CopyAxes(QJsonObject &settings, const QString &prefix, const QJsonObject &source, const QString &flagPrefix,
              const QString &amountPrefix, const QString &amountName)
{
    for (const QString &axis : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}) {
        CopyIfPresent(settings, prefix + axis, source, flagPrefix + axis);
        CopyIfPresent(settings, prefix + amountName + axis, source, amountPrefix + axis);
    }
}

} // namespace

QJsonObject BuildUserCustomSettings(const QJsonObject &viewportDisp, const QJsonObject &mirror,
                                    const QJsonObject &periodic)
{
    QJsonObject settings;
    if (!mirror.isEmpty())
        CopyAxes(settings, QStringLiteral("mirror."), mirror, QStringLiteral("mirror"), QStringLiteral("offset"),
                 QStringLiteral("offset"));
    if (!periodic.isEmpty())
        CopyAxes(settings, QStringLiteral("periodicMirror."), periodic, QStringLiteral("periodic"),
                 QStringLiteral("sector"), QStringLiteral("sector"));

    const QJsonArray coordinateSurfaces = viewportDisp.value(QStringLiteral("coordinateSurfaces")).toArray();
    for (int i = 0; i < coordinateSurfaces.size(); ++i) {
        const QString prefix = QStringLiteral("coordinateSurface.%1.").arg(i);
        const QJsonObject selectable = coordinateSurfaces.at(i).toObject().value(QStringLiteral("selectable")).toObject();
        for (const QString &key : {QStringLiteral("planeNormal"), QStringLiteral("planeValue")})
            CopyIfPresent(settings, prefix + key, selectable, key);
    }

    const QJsonArray isoSurfaces = viewportDisp.value(QStringLiteral("isoSurfaces")).toArray();
    for (int i = 0; i < isoSurfaces.size(); ++i) {
        const QJsonArray drawables = isoSurfaces.at(i).toObject().value(QStringLiteral("drawables")).toArray();
        if (drawables.isEmpty())
            continue;
        const QString prefix = QStringLiteral("isoSurface.%1.").arg(i);
        const QJsonObject first = drawables.first().toObject();
        for (const QString &key : {QStringLiteral("isoVariable"), QStringLiteral("isoValue"), QStringLiteral("scalarVariable")})
            CopyIfPresent(settings, prefix + key, first, key);
    }

    const QJsonArray meshBlocks = viewportDisp.value(QStringLiteral("meshBlocks")).toArray();
    for (const QJsonValue &blockValue : meshBlocks) {
        const QJsonObject block = blockValue.toObject();
        const QString name = block.value(QStringLiteral("blockName")).toString();
        const QJsonArray surfaces =
            block.value(QStringLiteral("disp")).toObject().value(QStringLiteral("surfaces")).toArray();
        for (int j = 0; j < surfaces.size(); ++j) {
            const QString prefix = QStringLiteral("surface.%1.%2.").arg(name).arg(j);
            const QJsonObject surface = surfaces.at(j).toObject();
            for (const QString &key : {QStringLiteral("constantDirection"), QStringLiteral("constantValue")})
                CopyIfPresent(settings, prefix + key, surface, key);
        }
    }

    const QJsonArray extremePoints = viewportDisp.value(QStringLiteral("extremePoints")).toArray();
    for (int i = 0; i < extremePoints.size(); ++i)
        CopyIfPresent(settings, QStringLiteral("extremePoint.%1.extremeVariable").arg(i),
                      extremePoints.at(i).toObject(), QStringLiteral("extremeVariable"));

    const QJsonArray streamlines = viewportDisp.value(QStringLiteral("streamlines")).toArray();
    for (int i = 0; i < streamlines.size(); ++i) {
        if (!streamlines.at(i).isObject())
            continue;
        const QString prefix = QStringLiteral("streamline.%1.").arg(i);
        const QJsonObject streamline = streamlines.at(i).toObject();
        CopyIfPresent(settings, prefix + QStringLiteral("showSeeds"), streamline, QStringLiteral("showSeeds"));
        const auto seed = streamline.constFind(QStringLiteral("seedDrawable"));
        if (seed != streamline.constEnd())
            CopyIfPresent(settings, prefix + QStringLiteral("seeds"), seed.value().toObject(),
                          QStringLiteral("xyzList"));
    }
    return settings;
}
