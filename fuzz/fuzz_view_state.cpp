// Camera snapshots from files: the byte form and the JSON form, each applied
// to cameras of several shapes and mapped to pixels.

#include "view/viewcamera.h"
#include "view/viewstate.h"

#include <QByteArray>
#include <QDataStream>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace
{
void Exercise(const SViewState &state)
{
    for (const qint64 fitMode : {qint64(-1), qint64(1), qint64(2)}) {
        for (const auto &size : {std::make_pair(640, 480), std::make_pair(1, 3000)}) {
            CViewCamera camera;
            camera.SetPendingState(state, fitMode);
            camera.ApplyPendingState(size.first, size.second);
            camera.ProjectToScreen(DVector3D(1.0, -2.0, 3.0));
            camera.PixelToEye(QPointF(10.0, 20.0));
            camera.Resize(size.second, size.first);
            camera.ProjectToScreen(DVector3D());
            const SOrthoWindow &window = camera.GetWindow();
            IsBoxInViewWindow(DVector3D(-1, -1, -1), DVector3D(1, 1, 1), camera.GetViewMatrix(), window.left,
                              window.right, window.bottom, window.top);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));

    QDataStream stream(bytes);
    SViewState fromBytes;
    stream >> fromBytes;
    if (stream.status() == QDataStream::Ok)
        Exercise(fromBytes);

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        SViewState fromJson;
        ViewState::FromJson(document.object(), fromJson);
        Exercise(fromJson);
    }
    return 0;
}
