// libFuzzer target for the display state of a Kelvo simulation: the input is
// read into a viewer that shows zones with their faces, a condition, an
// envelope and an index surface, a phantom, a forcing and the
// post-processing selectables. Bytes that are refused must leave the viewer
// as it was; accepted ones are undone by reading the starting state again.

#include "displaystatefuzzrun.h"
#include "kelvodisplayfuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return DisplayStateFuzz::RunOneInput<SKelvoDisplayFuzzWorld>(data, size);
}
