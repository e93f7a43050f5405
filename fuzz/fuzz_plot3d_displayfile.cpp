// libFuzzer target for display files of a PLOT3D simulation: the input is
// written to a file and loaded into a viewer that shows two blocks, a
// surface, a section, an ISO surface, extreme points and a streamline. After
// each input the starting display is read back. No record source is
// installed, so data files named by the input are never read.

#include "displayfilefuzzrun.h"
#include "plot3ddisplayfuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return DisplayFileFuzz::RunOneInput<SPlot3DFuzzWorld>(data, size);
}
