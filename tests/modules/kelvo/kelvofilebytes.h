#pragma once
// Kelvo simulation files laid by hand, byte by byte, in the stream's
// standard big-endian forms: an independent writer for the reader's tests
// and the expected bytes of the writer's.

#include "core/geometry.h"

#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace KelvoFileBytes
{
inline void PutUInt32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

inline void PutInt64(QByteArray &bytes, qint64 value)
{
    char raw[8];
    qToBigEndian(value, raw);
    bytes.append(raw, 8);
}

inline void PutDouble(QByteArray &bytes, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToBigEndian(bits, raw);
    bytes.append(raw, 8);
}

// A null array is 0xffffffff, an empty one a zero count.
inline void PutBlob(QByteArray &bytes, const QByteArray &blob)
{
    if (blob.isNull()) {
        PutUInt32(bytes, 0xffffffffu);
        return;
    }
    PutUInt32(bytes, quint32(blob.size()));
    bytes.append(blob);
}

// UTF-16 big-endian after its byte count; a null string is 0xffffffff.
inline void PutText(QByteArray &bytes, const QString &text)
{
    if (text.isNull()) {
        PutUInt32(bytes, 0xffffffffu);
        return;
    }
    PutUInt32(bytes, quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
}

// A camera: projection and view matrices (row by row), the rectangle as
// left, top, right, bottom, the centre and the size.
inline QByteArray CameraBytes(double scale, const QPointF &centre, const QSizeF &size, const QRect &rect)
{
    QByteArray bytes;
    for (int matrix = 0; matrix < 2; ++matrix) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column)
                PutDouble(bytes, row == column ? (matrix == 1 && row < 3 ? scale : 1.0) : 0.0);
        }
    }
    for (int edge : {rect.left(), rect.top(), rect.right(), rect.bottom()})
        PutUInt32(bytes, quint32(edge));
    PutDouble(bytes, centre.x());
    PutDouble(bytes, centre.y());
    PutDouble(bytes, size.width());
    PutDouble(bytes, size.height());
    return bytes;
}

// The camera of a default view state.
inline QByteArray DefaultCameraBytes()
{
    return CameraBytes(1.0, QPointF(0.0, 0.0), QSizeF(1.0, 1.0), QRect(0, 0, 1, 1));
}

// A whole file: the name, the two formats, the simulation, its look, the
// camera and the rotation point.
inline QByteArray FileBytes(const QString &name, const QByteArray &simulation, const QByteArray &look,
                            const QByteArray &camera, const DVector3D &point)
{
    QByteArray bytes;
    PutText(bytes, name);
    PutDouble(bytes, 1.0);
    PutDouble(bytes, 1.0);
    PutBlob(bytes, simulation);
    PutBlob(bytes, look);
    PutBlob(bytes, camera);
    PutDouble(bytes, point.x);
    PutDouble(bytes, point.y);
    PutDouble(bytes, point.z);
    return bytes;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace KelvoFileBytes
