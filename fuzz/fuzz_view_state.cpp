// Camera snapshots from files: the byte form, and JSON objects of any shape
// (built from the input, so that NaN, infinities and wrong types reach the
// reader), each applied to cameras of several shapes and mapped to pixels.

#include "fullstacks.h"

#include "view/viewcamera.h"
#include "view/viewstate.h"

#include <QByteArray>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// Three fit modes times two window sizes give six passes. Each builds its own camera, so nothing
// one pass leaves behind can hide what the state does to the next.
void Exercise(const SViewState &state)
{
    for (const qint64 fitMode : {qint64(-1), qint64(1), qint64(2)}) {
        for (const auto &size : {std::make_pair(640, 480), std::make_pair(1, 3000)}) {
            CViewCamera camera;
            camera.SetPendingState(state, fitMode);
            camera.ApplyPendingState(size.first, size.second);
            camera.ProjectToScreen(DVector3D(1.0, -2.0, 3.0));
            camera.PixelToEye(QPointF(10.0, 20.0));
            // Width and height change places, so 640 by 480 becomes 480 by 640 and the 1 by 3000
            // sliver becomes 3000 by 1; the second projection then runs after the resize.
            camera.Resize(size.second, size.first);
            camera.ProjectToScreen(DVector3D());
            const SOrthoWindow &window = camera.GetWindow();
            IsBoxInViewWindow(DVector3D(-1, -1, -1), DVector3D(1, 1, 1), camera.GetViewMatrix(), window.left,
                              window.right, window.bottom, window.top);
        }
    }
}

// Reads the input front to back; past its end every read gives zeros.
class CInput
{
public:
    CInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    double Double()
    {
        uint8_t bytes[8] = {};
        for (uint8_t &byte : bytes)
            byte = Byte();
        double value = 0.0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The first byte modulo 5 picks number, null, string, bool or array. An exhausted input yields
// byte 0 and so the number 0.0, which means building a value always ends.
QJsonValue Value(CInput &input, int depth)
{
    switch (input.Byte() % 5) {
    case 0:
        return input.Double();
    case 1:
        return QJsonValue();
    case 2:
        return QStringLiteral("x");
    case 3:
        return bool(input.Byte() & 1);
    default: {
        QJsonArray array;
        // An array inside an array stays empty and reads no length byte, so the recursion stops at
        // depth 1.
        if (depth > 0)
            return array;
        // From 0 to 23 elements, on both sides of the 16 that a 4 by 4 matrix holds.
        const int length = input.Byte() % 24;
        for (int i = 0; i < length; ++i)
            array.append(Value(input, depth + 1));
        return array;
    }
    }
}

QJsonObject Object(CInput &input)
{
    QJsonObject object;
    for (const char *key : {"projectionMatrix", "viewMatrix", "rect", "viewCenter", "viewSize"}) {
        // An even byte leaves the key out, so once the input has run dry the remaining keys are
        // missing.
        const uint8_t presence = input.Byte();
        if (presence & 1)
            object.insert(QLatin1String(key), Value(input, 0));
    }
    return object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are not copied; data must outlive both the array and the stream.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QDataStream stream(bytes);
    SViewState fromBytes;
    stream >> fromBytes;
    if (stream.status() == QDataStream::Ok)
        Exercise(fromBytes);

    CInput input(data, size);
    SViewState fromJson;
    ViewState::FromJson(Object(input), fromJson);
    Exercise(fromJson);
    return 0;
}
