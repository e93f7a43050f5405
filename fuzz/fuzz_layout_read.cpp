// libFuzzer target for partitioned unstructured grids: a layout file and up
// to three CGNS partitions per input (split by FuzzFiles::kSeparator), read
// as one grid and as nodal values over the partitions.

#include "fuzzfiles.h"

#include "grid/gridio/gridio.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFiles::CRunDirectory run;
    if (!run.IsValid())
        return 0;
    const QList<QByteArray> files = FuzzFiles::Split(data, size, 4);
    const QString layout = run.Write(QStringLiteral("grid.fvlayout"), files[0]);
    std::vector<std::unique_ptr<FuzzFiles::CHeldHdf5File>> held;
    for (int p = 1; p < files.size(); ++p)
        held.push_back(std::make_unique<FuzzFiles::CHeldHdf5File>(
            run.Write(QStringLiteral("p%1.cgns").arg(p), files[p])));

    CGridIO io;
    CUnstructuredGridArrays grid(layout, 1);
    io.ReadUnstructuredGrid(grid);
    QStringList partitions;
    if (!BuildCgnsPartitionList(layout, &partitions))
        return 0;
    CUnstructuredGridArrays direct(layout, 2);
    io.ReadCgnsGrid(direct);
    std::vector<double> values;
    qint64 count = 0;
    io.ReadNodeScalar(partitions, QStringLiteral("Y"), values, &count);
    io.ReadNodeScalar(partitions, QStringLiteral("Pressure"), values, &count);
    return 0;
}
