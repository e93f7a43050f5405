/*
 * Keeps one process-wide set of replaceable functions for turning display settings to and from
 * JSON. Install swaps the set, and Current hands out a copy in which each empty member is replaced
 * by its default.
 */
#include "frame/displaysettingsseam.h"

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
    // Moving leaves the members of the installed set in an unspecified state, so the next line
    // must assign all of them before anyone reads it.
    SDisplaySettingsSeam previous = std::move(Installed());
    Installed() = std::move(seam);
    return previous;
}

SDisplaySettingsSeam Current()
{
    // Filling a copy leaves empty members empty in the installed set, so Install later returns
    // them as they were given.
    SDisplaySettingsSeam seam = Installed();
    if (!seam.buildUserCustomSettings)
        seam.buildUserCustomSettings = BuildUserCustomSettings;
    if (!seam.applyDisplayOverrides)
        seam.applyDisplayOverrides = [](const QJsonObject &overrides, QJsonObject &display, QJsonObject &mirror,
                                        QJsonObject &periodic) {
            return ApplyDisplayOverrides(overrides, display, &mirror, &periodic);
        };
    if (!seam.mirrorToJson)
        seam.mirrorToJson = [](const SMirrorSettings &mirror) { return mirror.ToJson(); };
    if (!seam.mirrorFromJson)
        seam.mirrorFromJson = SMirrorSettings::FromJson;
    if (!seam.periodicToJson)
        seam.periodicToJson = [](const SPeriodicSettings &periodic) { return periodic.ToJson(); };
    if (!seam.periodicFromJson)
        seam.periodicFromJson = SPeriodicSettings::FromJson;
    return seam;
}
} // namespace DisplaySettingsSeam
