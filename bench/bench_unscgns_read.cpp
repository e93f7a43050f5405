// LIBS: vorna_grid HDF5::HDF5
// Reading a 5-million-cell unstructured CGNS grid (3 million tetrahedra and
// 2 million prisms over 1 million points) laid out once in a temporary file
// in the 4.x layout, as typed sections and as one MIXED section. Reports
// cells per second, the grid's bytes per cell and the peak resident memory
// of the process per cell (the file is written by a child process, so the
// peak is the reader's).

#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hdf5.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr qint64 kPoints = 1000000;
constexpr qint64 kTets = 3000000;
constexpr qint64 kPrisms = 2000000;
constexpr qint64 kCells = kTets + kPrisms;

void StringAttribute(hid_t object, const char *name, const char *value, size_t size)
{
    hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, size);
    hid_t space = H5Screate(H5S_SCALAR);
    hid_t attr = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<char> buffer(size, '\0');
    std::strncpy(buffer.data(), value, size - 1);
    H5Awrite(attr, type, buffer.data());
    H5Aclose(attr);
    H5Sclose(space);
    H5Tclose(type);
}

hid_t Node(hid_t parent, const char *name, const char *label, const char *type)
{
    hid_t gcpl = H5Pcreate(H5P_GROUP_CREATE);
    H5Pset_link_creation_order(gcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    hid_t g = H5Gcreate2(parent, name, H5P_DEFAULT, gcpl, H5P_DEFAULT);
    H5Pclose(gcpl);
    StringAttribute(g, "name", name, 33);
    StringAttribute(g, "label", label, 33);
    StringAttribute(g, "type", type, 3);
    return g;
}

void Data(hid_t group, hid_t fileType, hid_t memType, hsize_t count, const void *data, hsize_t outer = 0)
{
    const hsize_t dims[2] = {count, outer};
    hid_t space = H5Screate_simple(outer ? 2 : 1, dims, nullptr);
    hid_t ds = H5Dcreate2(group, " data", fileType, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(ds, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
    H5Dclose(ds);
    H5Sclose(space);
}

void IntNode(hid_t parent, const char *name, const char *label, const std::vector<qint64> &values)
{
    hid_t g = Node(parent, name, label, "I8");
    Data(g, H5T_STD_I64LE, H5T_NATIVE_INT64, values.size(), values.data());
    H5Gclose(g);
}

void Section(hid_t zone, const char *name, int type, qint64 start, qint64 end, const std::vector<qint64> &connectivity,
             const std::vector<qint64> &offsets)
{
    hid_t s = Node(zone, name, "Elements_t", "I4");
    const int header[2] = {type, 0};
    Data(s, H5T_STD_I32LE, H5T_NATIVE_INT, 2, header);
    IntNode(s, "ElementRange", "IndexRange_t", {start, end});
    if (!offsets.empty())
        IntNode(s, "ElementStartOffset", "DataArray_t", offsets);
    IntNode(s, "ElementConnectivity", "DataArray_t", connectivity);
    H5Gclose(s);
}

qint64 Node1(qint64 i)
{
    return i % kPoints + 1;
}

void WriteGrid(const QString &path, bool mixed)
{
    hid_t file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);
    hid_t version = Node(root, "CGNSLibraryVersion", "CGNSLibraryVersion_t", "R4");
    const float v = 4.2f;
    Data(version, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, 1, &v);
    H5Gclose(version);
    hid_t base = Node(root, "Base", "CGNSBase_t", "I4");
    const int dims[2] = {3, 3};
    Data(base, H5T_STD_I32LE, H5T_NATIVE_INT, 2, dims);
    hid_t zone = Node(base, "Zone", "Zone_t", "I8");
    const qint64 size[3] = {kPoints, kCells, 0};
    Data(zone, H5T_STD_I64LE, H5T_NATIVE_INT64, 3, size, 1);
    hid_t type = Node(zone, "ZoneType", "ZoneType_t", "C1");
    Data(type, H5T_STD_I8LE, H5T_NATIVE_SCHAR, 12, "Unstructured");
    H5Gclose(type);
    hid_t grid = Node(zone, "GridCoordinates", "GridCoordinates_t", "MT");
    std::vector<double> values(kPoints);
    static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int axis = 0; axis < 3; ++axis) {
        for (qint64 p = 0; p < kPoints; ++p)
            values[size_t(p)] = axis + double(p) * 1e-6;
        hid_t array = Node(grid, names[axis], "DataArray_t", "R8");
        Data(array, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, hsize_t(kPoints), values.data());
        H5Gclose(array);
    }
    H5Gclose(grid);
    values = {};

    std::vector<qint64> tets, prisms, offsets;
    if (mixed) {
        tets.reserve(size_t(kTets * 5 + kPrisms * 7));
        offsets.reserve(size_t(kCells + 1));
        offsets.push_back(0);
    }
    for (qint64 c = 0; c < kTets; ++c) {
        if (mixed)
            tets.push_back(10);
        for (int n = 0; n < 4; ++n)
            tets.push_back(Node1(c + n));
        if (mixed)
            offsets.push_back(qint64(tets.size()));
    }
    for (qint64 c = 0; c < kPrisms; ++c) {
        std::vector<qint64> &target = mixed ? tets : prisms;
        if (mixed)
            target.push_back(14);
        for (int n = 0; n < 6; ++n)
            target.push_back(Node1(c * 3 + n));
        if (mixed)
            offsets.push_back(qint64(target.size()));
    }
    if (mixed) {
        Section(zone, "Surface", 20, kCells + 1, kCells + 1, {5, 1, 2, 3}, {0, 4});
        Section(zone, "Cells", 20, 1, kCells, tets, offsets);
    } else {
        Section(zone, "Tets", 10, 1, kTets, tets, {});
        Section(zone, "Prisms", 14, kTets + 1, kCells, prisms, {});
    }
    H5Gclose(zone);
    H5Gclose(base);
    H5Gclose(root);
    H5Fclose(file);
}

// Writes the file in a child process, so that the writer's memory does not
// count towards this process's peak.
bool WriteGridInChild(const QString &path, bool mixed)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        WriteGrid(path, mixed);
        _exit(0);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

void BM_ReadUnstructuredCgns(benchmark::State &state)
{
    const bool mixed = state.range(0) != 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(mixed ? QStringLiteral("mixed.cgns") : QStringLiteral("typed.cgns"));
    if (!QFile::exists(path) && !WriteGridInChild(path, mixed)) {
        state.SkipWithError("writing the grid failed");
        return;
    }
    double gridBytes = 0.0;
    for (auto _ : state) {
        CUnstructuredGridArrays grid(path, 1);
        CGridIO io;
        if (io.ReadCgnsGrid(grid) != CGridIO::Loaded || grid.GetCellCount() != kCells) {
            state.SkipWithError("reading failed");
            return;
        }
        gridBytes = double(grid.GetMemorySize());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
    state.counters["grid_bytes_per_cell"] = gridBytes / double(kCells);
    state.counters["peak_rss_bytes_per_cell"] = PeakResidentBytes() / double(kCells);
}
BENCHMARK(BM_ReadUnstructuredCgns)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
