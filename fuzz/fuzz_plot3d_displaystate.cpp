// libFuzzer target for the display state of a PLOT3D simulation: the input is
// read into a viewer that shows two blocks, a surface, a section, an ISO
// surface, extreme points and a streamline. Bytes that are refused must
// leave the viewer as it was; accepted ones are undone by reading the
// starting state again.

#include "displaystatefuzzrun.h"
#include "plot3ddisplayfuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return DisplayStateFuzz::RunOneInput<SPlot3DFuzzWorld>(data, size);
}
