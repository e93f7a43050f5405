#pragma once
// The flat, hand-editable "userCustomSettings" object of a display file,
// built from the document's "viewportDisp" object and the view's mirror and
// periodic settings as JSON objects.

#include <QJsonObject>
#include <QStringList>

// A key is written only when its source key exists; an empty mirror or
// periodic object adds none of its keys.
QJsonObject BuildUserCustomSettings(const QJsonObject &viewportDisp, const QJsonObject &mirror,
                                    const QJsonObject &periodic);

// Writes the flat settings back: each key of overrides, in the object's
// (ascending) order, into viewportDisp or the mirror and periodic objects.
// A key that cannot be applied changes nothing and gives one error line; a
// null mirror or periodic makes that family's keys unknown. "dataFiles.*"
// keys are someone else's and are skipped.
QStringList ApplyDisplayOverrides(const QJsonObject &overrides, QJsonObject &viewportDisp, QJsonObject *mirror,
                                  QJsonObject *periodic);
