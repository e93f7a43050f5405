// LIBS: vorna_grid HDF5::HDF5
// Reading the coordinates of a large structured CGNS grid (8 million points
// in 4 zones, double precision), written once into a temporary file by the
// layer's own HDF5 layout; throughput in MB of coordinates per second.

#include "grid/gridio/cgnsgrid.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hdf5.h>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kZones = 4;
constexpr hsize_t kNi = 200, kNj = 100, kNk = 100;  // 2 million points per zone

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

void Data(hid_t group, hid_t fileType, hid_t memType, std::vector<hsize_t> hdfDims, const void *data)
{
    hid_t space = H5Screate_simple(int(hdfDims.size()), hdfDims.data(), nullptr);
    hid_t ds = H5Dcreate2(group, " data", fileType, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(ds, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
    H5Dclose(ds);
    H5Sclose(space);
}

void WriteGrid(const QString &path)
{
    hid_t file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);
    hid_t version = Node(root, "CGNSLibraryVersion", "CGNSLibraryVersion_t", "R4");
    const float v = 4.2f;
    Data(version, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, {1}, &v);
    H5Gclose(version);
    hid_t base = Node(root, "Base", "CGNSBase_t", "I4");
    const int dims[2] = {3, 3};
    Data(base, H5T_STD_I32LE, H5T_NATIVE_INT, {2}, dims);
    std::vector<double> values(kNi * kNj * kNk);
    for (int z = 0; z < kZones; ++z) {
        const QByteArray name = "Zone" + QByteArray::number(z + 1);
        hid_t zone = Node(base, name.constData(), "Zone_t", "I4");
        const int size[9] = {int(kNi), int(kNj), int(kNk), int(kNi) - 1, int(kNj) - 1, int(kNk) - 1, 0, 0, 0};
        Data(zone, H5T_STD_I32LE, H5T_NATIVE_INT, {3, 3}, size);
        hid_t type = Node(zone, "ZoneType", "ZoneType_t", "C1");
        Data(type, H5T_STD_I8LE, H5T_NATIVE_SCHAR, {10}, "Structured");
        H5Gclose(type);
        hid_t grid = Node(zone, "GridCoordinates", "GridCoordinates_t", "MT");
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            for (size_t p = 0; p < values.size(); ++p)
                values[p] = z * 10.0 + axis + double(p) * 1e-7;
            hid_t array = Node(grid, names[axis], "DataArray_t", "R8");
            Data(array, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, {kNk, kNj, kNi}, values.data());
            H5Gclose(array);
        }
        H5Gclose(grid);
        H5Gclose(zone);
    }
    H5Gclose(base);
    H5Gclose(root);
    H5Fclose(file);
}

// Coordinates in 2 MiB-aligned blocks that may use transparent huge pages,
// as the grid objects allocate them.
class CHugePageSink : public ICgnsCoordinateSink
{
public:
    bool Allocate(qint64 pointCount, double *xyz[3]) override
    {
        const size_t align = size_t(2) << 20;
        const size_t bytes = (size_t(pointCount) * sizeof(double) + align - 1) / align * align;
        for (int axis = 0; axis < 3; ++axis) {
            void *p = std::aligned_alloc(align, bytes);
            if (!p)
                return false;
            madvise(p, bytes, MADV_HUGEPAGE);
            m_blocks[axis].reset(static_cast<double *>(p));
            xyz[axis] = m_blocks[axis].get();
        }
        return true;
    }

private:
    struct SFree { void operator()(double *p) const { std::free(p); } };
    std::unique_ptr<double, SFree> m_blocks[3];
};

void BM_ReadStructuredCgnsCoordinates(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath("grid.cgns");
    static const bool written = (WriteGrid(path), true);
    Q_UNUSED(written);
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int block = 0; block < kZones; ++block) {
            CHugePageSink sink;
            if (ReadStructuredCgnsBlock(path, block, sink) != 0) {
                state.SkipWithError("reading failed");
                return;
            }
            bytes += qint64(kNi * kNj * kNk * 3 * sizeof(double));
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadStructuredCgnsCoordinates)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
