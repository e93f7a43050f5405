#pragma once
// The flat "userCustomSettings" of a display file and the mirror and periodic
// copies as JSON belong to the display-settings area. The display files use
// them through these installed functions, which tests may replace.

#include "frame/copytransforms.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

struct SDisplaySettingsSeam
{
    // (viewportDisp, mirror object, periodic object) -> flat settings.
    std::function<QJsonObject(const QJsonObject &, const QJsonObject &, const QJsonObject &)> buildUserCustomSettings;
    // Applies the flat settings to viewportDisp and fills the mirror and
    // periodic objects; the error texts.
    std::function<QStringList(const QJsonObject &, QJsonObject &, QJsonObject &, QJsonObject &)>
        applyDisplayOverrides;
    std::function<QJsonObject(const SMirrorSettings &)> mirrorToJson;
    std::function<SMirrorSettings(const QJsonObject &)> mirrorFromJson;
    std::function<QJsonObject(const SPeriodicSettings &)> periodicToJson;
    std::function<SPeriodicSettings(const QJsonObject &)> periodicFromJson;
};

namespace DisplaySettingsSeam
{
// Installs the functions (empty members fall back to the defaults above);
// returns the previous set. GUI thread only.
SDisplaySettingsSeam Install(SDisplaySettingsSeam seam);
// The installed set with every empty member filled by its default.
SDisplaySettingsSeam Current();
} // namespace DisplaySettingsSeam
