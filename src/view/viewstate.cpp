/*
 * Turns a camera snapshot into JSON or a byte stream and back. The JSON reader is lenient and puts
 * defaults or zeros in place of bad input, while the stream reader leaves its target alone when
 * reading fails. JSON holds the rectangle as x, y, width and height but QRect keeps two int
 * corners, so the conversions work in 64 bits.
 */
#include "view/viewstate.h"

#include <QDataStream>

#include <limits>

namespace
{
// Held as qint64 so that FarCorner's sum and its bounds share one 64-bit type.
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

// Integers of the rectangle; what is not a number, or not a finite one in
// int range, reads as 0.
int JsonInt(const QJsonValue &value)
{
    const double number = value.toDouble();
    // Written as a negated test so that NaN, which fails every comparison, is caught too.
    // Converting a double outside int range would be undefined; one inside loses its fraction, 2.9
    // giving 2.
    if (!(number >= double(kIntMin) && number <= double(kIntMax)))
        return 0;
    return int(number);
}

// The far corner of a side that starts at start and has length pixels,
// kept in int range.
int FarCorner(int start, int length)
{
    // QRect's far corner is inclusive: start 10 and length 5 give 14. Start 2147483647 and length
    // 10 give 2147483656, which is cut to 2147483647.
    return int(qBound(kIntMin, qint64(start) + length - 1, kIntMax));
}
} // namespace

double ViewState::RectWidth(const QRect &rect)
{
    // Widened before subtracting: corners -2147483648 and 2147483647 give 4294967296, too large
    // for int.
    return double(qint64(rect.right()) - rect.left() + 1);
}

double ViewState::RectHeight(const QRect &rect)
{
    return double(qint64(rect.bottom()) - rect.top() + 1);
}

bool SViewState::operator==(const SViewState &other) const
{
    // Matrices are compared exactly, whereas Qt compares QPointF and QSizeF with a small
    // tolerance.
    return projection == other.projection && view == other.view && centre == other.centre && size == other.size &&
           rect == other.rect;
}

QJsonArray ViewState::MatrixToJson(const QMatrix4x4 &matrix)
{
    QJsonArray array;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            array.append(double(matrix(row, column)));
    return array;
}

QMatrix4x4 ViewState::MatrixFromJson(const QJsonValue &value)
{
    // A value that is not an array becomes an empty one, so the size check below covers it as
    // well.
    const QJsonArray array = value.toArray();
    QMatrix4x4 matrix;
    if (array.size() < 16)
        return matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix(row, column) = float(array.at(4 * row + column).toDouble());
    return matrix;
}

QJsonObject ViewState::ToJson(const SViewState &state)
{
    QJsonObject object;
    object.insert(QStringLiteral("projectionMatrix"), MatrixToJson(state.projection));
    object.insert(QStringLiteral("viewMatrix"), MatrixToJson(state.view));
    object.insert(QStringLiteral("rect"),
                  QJsonArray{state.rect.x(), state.rect.y(), RectWidth(state.rect), RectHeight(state.rect)});
    object.insert(QStringLiteral("viewCenter"), QJsonArray{state.centre.x(), state.centre.y()});
    object.insert(QStringLiteral("viewSize"), QJsonArray{state.size.width(), state.size.height()});
    return object;
}

bool ViewState::FromJson(const QJsonObject &object, SViewState &state)
{
    // Reset first, so nothing from the caller's old state survives under a missing key.
    state = SViewState();
    if (object.contains(QStringLiteral("projectionMatrix")))
        state.projection = MatrixFromJson(object.value(QStringLiteral("projectionMatrix")));
    if (object.contains(QStringLiteral("viewMatrix")))
        state.view = MatrixFromJson(object.value(QStringLiteral("viewMatrix")));
    if (object.contains(QStringLiteral("rect"))) {
        const QJsonArray rect = object.value(QStringLiteral("rect")).toArray();
        if (rect.size() < 4) {
            state.rect = QRect();
        } else {
            const int x = JsonInt(rect.at(0));
            const int y = JsonInt(rect.at(1));
            // Built from two corners because the form taking width and height would add them in
            // int, which could overflow.
            state.rect = QRect(QPoint(x, y), QPoint(FarCorner(x, JsonInt(rect.at(2))),
                                                    FarCorner(y, JsonInt(rect.at(3)))));
        }
    }
    if (object.contains(QStringLiteral("viewCenter"))) {
        const QJsonArray centre = object.value(QStringLiteral("viewCenter")).toArray();
        state.centre = centre.size() < 2 ? QPointF() : QPointF(centre.at(0).toDouble(), centre.at(1).toDouble());
    }
    if (object.contains(QStringLiteral("viewSize"))) {
        const QJsonArray size = object.value(QStringLiteral("viewSize")).toArray();
        state.size = size.size() < 2 ? QSizeF() : QSizeF(size.at(0).toDouble(), size.at(1).toDouble());
    }
    return true;
}

QDataStream &operator<<(QDataStream &stream, const SViewState &state)
{
    // No version or field tags are written, so operator>> must read the fields in exactly this
    // order.
    return stream << state.projection << state.view << state.rect << state.centre << state.size;
}

QDataStream &operator>>(QDataStream &stream, SViewState &state)
{
    SViewState read;
    stream >> read.projection >> read.view >> read.rect >> read.centre >> read.size;
    // The status is sticky: a stream that had already failed before this call leaves state
    // unchanged too.
    if (stream.status() == QDataStream::Ok)
        state = read;
    return stream;
}
