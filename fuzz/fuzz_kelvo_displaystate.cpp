// libFuzzer target for the display state of a Kelvo simulation: the input is
// read into a viewer that shows zones with their faces, a condition, an
// envelope and an index surface, a phantom, a forcing and the
// post-processing selectables. Bytes that are refused must leave the viewer
// as it was; accepted ones are undone by reading the starting state again.

#include "kelvodisplayfuzzworld.h"

namespace
{
SKelvoDisplayFuzzWorld &World()
{
    static SKelvoDisplayFuzzWorld *world = new SKelvoDisplayFuzzWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SKelvoDisplayFuzzWorld &world = World();
    const qint64 viewer = SKelvoDisplayFuzzWorld::kViewer;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray before = world.simulation->WriteDisplayState(viewer);
    if (!world.simulation->ReadDisplayState(bytes, viewer, 1.0)) {
        if (world.simulation->WriteDisplayState(viewer) != before)
            std::abort();
    } else {
        world.simulation->ReadDisplayState(world.start, viewer, 1.0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
