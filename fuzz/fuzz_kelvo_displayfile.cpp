// libFuzzer target for display files of a Kelvo simulation: the input is
// written to a file and loaded, as JSON or as the older binary form, into a
// viewer that shows zones with their faces, a condition, an envelope and an
// index surface, a phantom, a forcing and the post-processing selectables.
// After each input the starting display is read back.

#include "displayfilefuzzrun.h"
#include "kelvodisplayfuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return DisplayFileFuzz::RunOneInput<SKelvoDisplayFuzzWorld>(data, size);
}
