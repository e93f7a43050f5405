// libFuzzer target for Kelvo simulation files: the input is written to a
// file and opened through the Kelvo module, whole (look read into the
// viewer) and for its data only. A refused file must leave no simulation
// behind; an opened one is closed again.

#include "modulefilefuzzworld.h"

#include "modules/kelvo/kelvomodule.h"

namespace
{
// Without a main window the module's viewer is -1.
using KelvoFileFuzzWorld = TModuleFileFuzzWorld<CKelvoModule, -1>;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KelvoFileFuzzWorld &world = KelvoFileFuzzWorld::Get();
    world.WriteInput(data, size);
    for (const int dataOnly : {0, 1})
        world.CheckOpen([&world, dataOnly] { return world.module.LoadSimulationFile(world.path, -1, dataOnly, QString()); });
    return 0;
}
