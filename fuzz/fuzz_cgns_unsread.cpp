// libFuzzer target for the unstructured CGNS reader above the access layer:
// zone counts, allocation from them, cells, boundaries, nodal values and the
// file queries, on one CGNS file per input.

#include "fuzzfiles.h"

#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QSet>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QString path = run.Write(QStringLiteral("grid.cgns"),
                                   QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    const FuzzFiles::CHeldHdf5File held(path);
    CGridIO io;
    for (int zone = 1; zone <= 2; ++zone) {
        CUnstructuredGridArrays grid(path, zone);
        io.ReadCgnsGrid(grid);
    }
    io.GetZoneNames(path);
    QSet<QString> names;
    io.ScanUnstructuredGridFile(path, names);
    std::vector<double> values;
    qint64 count = 0;
    io.ReadNodeScalar({path}, QStringLiteral("X"), values, &count);
    io.ReadNodeScalar({path}, QStringLiteral("Pressure"), values, &count);
    return 0;
}
