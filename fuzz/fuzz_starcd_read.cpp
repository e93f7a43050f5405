// libFuzzer target for Star-CD text grids: a vertex file and its boundary
// file per input (split by FuzzFiles::kSeparator), detected, sized and read.

#include "fuzzfiles.h"

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QList<QByteArray> files = FuzzFiles::Split(data, size, 2);
    const QString vertices = run.Write(QStringLiteral("grid.vrt"), files[0]);
    if (files.size() > 1)
        run.Write(QStringLiteral("grid.bnd"), files[1]);

    ReadGridDimensions(vertices);
    CGridIO io;
    CUnstructuredGridArrays detected(vertices);
    io.ReadUnstructuredGrid(detected);
    // Also without detection, as a grid registered before the file changed.
    CUnstructuredGridArrays direct(vertices);
    io.ReadStarCDGrid(direct);
    return 0;
}
