#pragma once
// What the display-state fuzz targets of a simulation kind share: one run
// over World (a simulation in viewer World::kViewer with the display state
// it started from). Bytes that are refused must leave the viewer as it was;
// accepted ones are undone by reading the starting state again.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <cstdlib>

namespace DisplayStateFuzz
{
template <typename World>
int RunOneInput(const uint8_t *data, size_t size)
{
    static World *world = new World;
    const qint64 viewer = World::kViewer;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray before = world->simulation->WriteDisplayState(viewer);
    if (!world->simulation->ReadDisplayState(bytes, viewer, 1.0)) {
        if (world->simulation->WriteDisplayState(viewer) != before)
            std::abort();
    } else {
        world->simulation->ReadDisplayState(world->start, viewer, 1.0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
} // namespace DisplayStateFuzz
