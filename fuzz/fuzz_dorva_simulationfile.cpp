// libFuzzer target for Dorva simulation files: the input is written to a
// file and opened through the Dorva module into a viewer. A refused file
// must leave no simulation behind; an opened one is closed again.

#include "modulefilefuzzworld.h"

#include "modules/dorva/dorvamodule.h"

namespace
{
using DorvaFileFuzzWorld = TModuleFileFuzzWorld<CDorvaModule, 1>;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DorvaFileFuzzWorld &world = DorvaFileFuzzWorld::Get();
    world.WriteInput(data, size);
    world.CheckOpen([&world] { return world.module.OpenSimulation(world.path, DorvaFileFuzzWorld::kViewer); });
    return 0;
}
