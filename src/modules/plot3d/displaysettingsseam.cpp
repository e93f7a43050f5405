/*
 * Keeps one process-wide set of replaceable functions for display settings. Install swaps the set
 * and returns the old one, which a caller can install again to restore it. Current hands out a
 * copy in which the functions it checks get a default when unset, so callers can call those
 * without a test.
 */
#include "modules/plot3d/displaysettingsseam.h"

#include "core/usercustomsettings.h"

namespace
{
SDisplaySettingsSeam &Installed()
{
    static SDisplaySettingsSeam seam;
    return seam;
}
} // namespace

namespace DisplaySettingsSeam
{
SDisplaySettingsSeam Install(SDisplaySettingsSeam seam)
{
    SDisplaySettingsSeam previous = std::move(Installed());
    Installed() = std::move(seam);
    return previous;
}

SDisplaySettingsSeam Current()
{
    // Defaults go into the copy, so the installed set keeps its gaps.
    SDisplaySettingsSeam seam = Installed();
    if (!seam.buildUserCustomSettings)
        seam.buildUserCustomSettings = BuildUserCustomSettings;
    if (!seam.applyDisplayOverrides)
        seam.applyDisplayOverrides = [](const QJsonObject &, QJsonObject &, QJsonObject &, QJsonObject &) {
            return QStringList();
        };
    if (!seam.mirrorToJson)
        seam.mirrorToJson = [](const SMirrorSettings &) { return QJsonObject(); };
    if (!seam.mirrorFromJson)
        seam.mirrorFromJson = [](const QJsonObject &) { return SMirrorSettings(); };
    if (!seam.periodicToJson)
        seam.periodicToJson = [](const SPeriodicSettings &) { return QJsonObject(); };
    if (!seam.periodicFromJson)
        seam.periodicFromJson = [](const QJsonObject &) { return SPeriodicSettings(); };
    return seam;
}
} // namespace DisplaySettingsSeam
