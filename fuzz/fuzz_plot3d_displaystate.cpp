// libFuzzer target for the display state of a PLOT3D simulation: the input is
// read into a viewer that shows two blocks, a surface, a section, an ISO
// surface, extreme points and a streamline. Bytes that are refused must
// leave the viewer as it was; accepted ones are undone by reading the
// starting state again.

#include "plot3ddisplayfuzzworld.h"

namespace
{
SPlot3DFuzzWorld &World()
{
    static SPlot3DFuzzWorld *world = new SPlot3DFuzzWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SPlot3DFuzzWorld &world = World();
    const qint64 viewer = SPlot3DFuzzWorld::kViewer;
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
