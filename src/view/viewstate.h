#pragma once
// A portable snapshot of a view's camera, with its JSON form (the "camera"
// object of display files) and its byte form (inside a viewer's saved state).

#include <QJsonArray>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QPointF>
#include <QRect>
#include <QMetaType>
#include <QSizeF>

class QDataStream;

struct SViewState
{
    // Projection at the time of the snapshot; applying a state recomputes it
    // from the window instead.
    QMatrix4x4 projection;
    QMatrix4x4 view;
    // Centre and size of the orthographic window, eye units.
    QPointF centre{0.0, 0.0};
    QSizeF size{1.0, 1.0};
    // The widget's rectangle when the snapshot was taken.
    QRect rect{0, 0, 1, 1};

    bool operator==(const SViewState &other) const;
    bool operator!=(const SViewState &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SViewState)

namespace ViewState
{
// The width and height of a rectangle read from a file, whose corners may
// lie too far apart for an int.
double RectWidth(const QRect &rect);
double RectHeight(const QRect &rect);

// 16 numbers, row by row.
QJsonArray MatrixToJson(const QMatrix4x4 &matrix);
// Identity unless value is an array of at least 16 entries; entries that are
// not numbers read as 0.
QMatrix4x4 MatrixFromJson(const QJsonValue &value);

// All five keys: "projectionMatrix", "viewMatrix", "rect", "viewCenter",
// "viewSize".
QJsonObject ToJson(const SViewState &state);
// Starts from the default state; every key present overwrites its field,
// short arrays giving identity, a null rectangle, (0, 0) or an invalid size.
// Nothing in the object is an error, so it always answers true.
bool FromJson(const QJsonObject &object, SViewState &state);
} // namespace ViewState

// Byte form, in the order projection, view, rect, centre, size.
QDataStream &operator<<(QDataStream &stream, const SViewState &state);
// Reads into state only when the whole record was read; the stream's status
// tells.
QDataStream &operator>>(QDataStream &stream, SViewState &state);
