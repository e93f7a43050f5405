#pragma once
// The flat, hand-editable "userCustomSettings" object of a display file,
// built from the document's "viewportDisp" object and the view's mirror and
// periodic settings as JSON objects.

#include <QJsonObject>

// A key is written only when its source key exists; an empty mirror or
// periodic object adds none of its keys.
QJsonObject BuildUserCustomSettings(const QJsonObject &viewportDisp, const QJsonObject &mirror,
                                    const QJsonObject &periodic);
