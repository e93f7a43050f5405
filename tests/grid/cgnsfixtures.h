#pragma once
// Test helpers for CGNS fixtures: a writer that lays out CGNS nodes with the
// HDF5 API straight from the standard's file mapping (for layouts the CGNS
// 3.4 library cannot write: files stamped 4.x, the 3.x MIXED and NGON
// layouts, broken files), and small helpers around the library's writer.

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <hdf5.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace CgnsFixture {

// Writes one HDF5-stored CGNS file node by node. Dimensions are given in
// CGNS order (fastest index first) and stored reversed, as the mapping says.
class CHdfCgnsWriter
{
public:
    // userBlock bytes (0, or a power of two from 512) come before the HDF5
    // data, as other programs may leave them.
    explicit CHdfCgnsWriter(const QString &fileName, float version = 4.2f, bool withVersion = true,
                            qint64 userBlock = 0)
    {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
        H5Pset_link_creation_order(fcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
        if (userBlock > 0)
            H5Pset_userblock(fcpl, hsize_t(userBlock));
        m_file = H5Fcreate(QFile::encodeName(fileName).constData(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
        H5Pclose(fcpl);
        hid_t root = H5Gopen2(m_file, "/", H5P_DEFAULT);
        SetAttributes(root, "HDF5 MotherNode", "Root Node of HDF5 File", "MT");
        const char format[] = "IEEE_LITTLE_32";
        WriteDataset(root, " format", H5T_NATIVE_SCHAR, {qint64(sizeof(format))}, format);
        char hdfVersion[33] = "HDF5 Version 1.10.8";
        WriteDataset(root, " hdf5version", H5T_NATIVE_SCHAR, {33}, hdfVersion);
        H5Gclose(root);
        if (withVersion)
            Real4("/", "CGNSLibraryVersion", "CGNSLibraryVersion_t", {1}, {double(version)});
    }
    ~CHdfCgnsWriter()
    {
        if (m_file >= 0)
            H5Fclose(m_file);
    }
    CHdfCgnsWriter(const CHdfCgnsWriter &) = delete;
    CHdfCgnsWriter &operator=(const CHdfCgnsWriter &) = delete;

    hid_t File() const { return m_file; }

    // A node without data; returns its path.
    QByteArray Empty(const QByteArray &parent, const char *name, const char *label)
    {
        hid_t g = CreateGroup(parent, name, label, "MT");
        H5Gclose(g);
        return Join(parent, name);
    }
    QByteArray Int4(const QByteArray &parent, const char *name, const char *label,
                    std::vector<qint64> dims, std::vector<qint64> values)
    {
        std::vector<qint32> data(values.begin(), values.end());
        return Node(parent, name, label, "I4", H5T_STD_I32LE, H5T_NATIVE_INT32, dims, data.data());
    }
    QByteArray Int8(const QByteArray &parent, const char *name, const char *label,
                    std::vector<qint64> dims, std::vector<qint64> values)
    {
        return Node(parent, name, label, "I8", H5T_STD_I64LE, H5T_NATIVE_INT64, dims, values.data());
    }
    QByteArray Real8(const QByteArray &parent, const char *name, const char *label,
                     std::vector<qint64> dims, std::vector<double> values)
    {
        return Node(parent, name, label, "R8", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, dims, values.data());
    }
    QByteArray Real4(const QByteArray &parent, const char *name, const char *label,
                     std::vector<qint64> dims, std::vector<double> values)
    {
        std::vector<float> data(values.begin(), values.end());
        return Node(parent, name, label, "R4", H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, dims, data.data());
    }
    QByteArray Text(const QByteArray &parent, const char *name, const char *label, const char *text)
    {
        const qint64 n = qint64(std::strlen(text));
        return Node(parent, name, label, "C1", H5T_STD_I8LE, H5T_NATIVE_SCHAR, {n}, text);
    }
    // Character data of any shape (bytes in CGNS order).
    QByteArray Characters(const QByteArray &parent, const char *name, const char *label,
                          std::vector<qint64> dims, const QByteArray &bytes)
    {
        return Node(parent, name, label, "C1", H5T_STD_I8LE, H5T_NATIVE_SCHAR, dims, bytes.constData());
    }
    // A link node pointing at path in file (empty: this file).
    QByteArray Link(const QByteArray &parent, const char *name, const char *file, const char *path)
    {
        hid_t g = CreateGroup(parent, name, "", "LK");
        WriteDataset(g, " path", H5T_NATIVE_SCHAR, {qint64(std::strlen(path)) + 1}, path);
        WriteDataset(g, " file", H5T_NATIVE_SCHAR, {qint64(std::strlen(file)) + 1}, file);
        if (*file)
            H5Lcreate_external(file, path, g, " link", H5P_DEFAULT, H5P_DEFAULT);
        else
            H5Lcreate_soft(path, g, " link", H5P_DEFAULT, H5P_DEFAULT);
        H5Gclose(g);
        return Join(parent, name);
    }

    // The usual pieces of a file.
    QByteArray Base(const char *name, int cellDim, int physDim)
    {
        return Int4("/", name, "CGNSBase_t", {2}, {cellDim, physDim});
    }
    QByteArray Zone(const QByteArray &base, const char *name, const char *type,
                    int indexDim, std::vector<qint64> size, bool longSizes = false)
    {
        const QByteArray zone = longSizes ? Int8(base, name, "Zone_t", {indexDim, 3}, size)
                                          : Int4(base, name, "Zone_t", {indexDim, 3}, size);
        Text(zone, "ZoneType", "ZoneType_t", type);
        return zone;
    }
    // Range, offsets and connectivity as 64-bit integers with longIntegers.
    QByteArray Section(const QByteArray &zone, const char *name, int type, qint64 start, qint64 end,
                       std::vector<qint64> connectivity, std::vector<qint64> offsets = {},
                       bool longIntegers = false)
    {
        const QByteArray section = Int4(zone, name, "Elements_t", {2}, {type, 0});
        const auto array = [&](const char *arrayName, const char *label, std::vector<qint64> values) {
            const qint64 n = qint64(values.size());
            if (longIntegers)
                Int8(section, arrayName, label, {n}, std::move(values));
            else
                Int4(section, arrayName, label, {n}, std::move(values));
        };
        array("ElementRange", "IndexRange_t", {start, end});
        if (!offsets.empty())
            array("ElementStartOffset", "DataArray_t", std::move(offsets));
        array("ElementConnectivity", "DataArray_t", std::move(connectivity));
        return section;
    }

private:
    static QByteArray Join(const QByteArray &parent, const char *name)
    {
        return (parent.endsWith('/') ? parent : parent + '/') + name;
    }
    static void SetStringAttribute(hid_t object, const char *name, const char *value, size_t size)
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
    static void SetAttributes(hid_t object, const char *name, const char *label, const char *type)
    {
        SetStringAttribute(object, "name", name, 33);
        SetStringAttribute(object, "label", label, 33);
        SetStringAttribute(object, "type", type, 3);
    }
    static void WriteDataset(hid_t parent, const char *name, hid_t type, std::vector<qint64> dims,
                             const void *data, hid_t memType = -1)
    {
        std::vector<hsize_t> hdims(dims.rbegin(), dims.rend());
        hid_t space = H5Screate_simple(int(hdims.size()), hdims.data(), nullptr);
        hid_t ds = H5Dcreate2(parent, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(ds, memType >= 0 ? memType : type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
        H5Dclose(ds);
        H5Sclose(space);
    }
    hid_t CreateGroup(const QByteArray &parent, const char *name, const char *label, const char *type)
    {
        hid_t gcpl = H5Pcreate(H5P_GROUP_CREATE);
        H5Pset_link_creation_order(gcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
        hid_t g = H5Gcreate2(m_file, Join(parent, name).constData(), H5P_DEFAULT, gcpl, H5P_DEFAULT);
        H5Pclose(gcpl);
        SetAttributes(g, name, label, type);
        hid_t flagSpace = H5Screate_simple(1, std::vector<hsize_t>{1}.data(), nullptr);
        hid_t flags = H5Acreate2(g, "flags", H5T_STD_I32LE, flagSpace, H5P_DEFAULT, H5P_DEFAULT);
        const qint32 one = 1;
        H5Awrite(flags, H5T_NATIVE_INT32, &one);
        H5Aclose(flags);
        H5Sclose(flagSpace);
        return g;
    }
    QByteArray Node(const QByteArray &parent, const char *name, const char *label, const char *typeName,
                    hid_t fileType, hid_t memType, std::vector<qint64> dims, const void *data)
    {
        hid_t g = CreateGroup(parent, name, label, typeName);
        WriteDataset(g, " data", fileType, dims, data, memType);
        H5Gclose(g);
        return Join(parent, name);
    }

    hid_t m_file = -1;
};

// How a zone of WriteTetraZone fails to hold what it declares.
enum class ZoneDamage_e
{
    None,
    // It declares 12 vertices; CoordinateX holds 3 (Y and Z all 12).
    ShortCoordinate,
    // Its cell section's range declares two tetrahedra; its connectivity
    // holds one.
    ShortConnectivity,
    // It has no ZoneType node.
    NoZoneType,
    // It stores CoordinateX and CoordinateY only.
    NoCoordinateZ,
    // It stores CoordinateX and CoordinateZ only.
    NoCoordinateY,
    // It stores CoordinateX only.
    OnlyCoordinateX,
    // It stores CoordinateY in single precision.
    SingleCoordinateY,
};

// An unstructured zone of one tetrahedron (12 vertices, the first four its
// corners) with a triangle section "wall" and its boundary condition, and a
// vertex "Pressure" in a flow solution, with the damage given. Elements are
// numbered from 1: the face first, then the cell.
inline QByteArray WriteTetraZone(CHdfCgnsWriter &w, const QByteArray &base, const char *name,
                                 ZoneDamage_e damage = ZoneDamage_e::None)
{
    constexpr qint64 kVertices = 12;
    const QByteArray zone = damage == ZoneDamage_e::NoZoneType
                                ? w.Int4(base, name, "Zone_t", {1, 3}, {kVertices, 1, 0})
                                : w.Zone(base, name, "Unstructured", 1, {kVertices, 1, 0});
    std::vector<double> x(kVertices, 0.0);
    std::vector<double> y(kVertices, 0.0);
    std::vector<double> z(kVertices, 0.0);
    x[1] = 1.0;
    y[2] = 1.0;
    z[3] = 1.0;
    if (damage == ZoneDamage_e::ShortCoordinate)
        x.resize(3);
    const QByteArray coordinates = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    w.Real8(coordinates, "CoordinateX", "DataArray_t", {qint64(x.size())}, x);
    if (damage == ZoneDamage_e::SingleCoordinateY)
        w.Real4(coordinates, "CoordinateY", "DataArray_t", {kVertices}, y);
    else if (damage != ZoneDamage_e::NoCoordinateY && damage != ZoneDamage_e::OnlyCoordinateX)
        w.Real8(coordinates, "CoordinateY", "DataArray_t", {kVertices}, y);
    if (damage != ZoneDamage_e::NoCoordinateZ && damage != ZoneDamage_e::OnlyCoordinateX)
        w.Real8(coordinates, "CoordinateZ", "DataArray_t", {kVertices}, z);
    constexpr int kTri3 = 5;
    constexpr int kTetra4 = 10;
    w.Section(zone, "wall", kTri3, 1, 1, {1, 2, 3});
    w.Section(zone, "cells", kTetra4, 2, damage == ZoneDamage_e::ShortConnectivity ? 3 : 2, {1, 2, 3, 4});
    const QByteArray zoneBC = w.Empty(zone, "ZoneBC", "ZoneBC_t");
    const QByteArray bc = w.Text(zoneBC, "wall", "BC_t", "BCWall");
    w.Int4(bc, "PointRange", "IndexRange_t", {1, 2}, {1, 1});
    w.Text(bc, "GridLocation", "GridLocation_t", "FaceCenter");
    const QByteArray solution = w.Empty(zone, "FlowSolution", "FlowSolution_t");
    w.Real8(solution, "Pressure", "DataArray_t", {kVertices}, std::vector<double>(kVertices, 1.0));
    return zone;
}

namespace Detail {
// Rewrites one string attribute exactly as long as its text, NUL padded.
inline void RewriteExact(hid_t object, const char *name)
{
    if (H5Aexists(object, name) <= 0)
        return;
    hid_t attr = H5Aopen(object, name, H5P_DEFAULT);
    hid_t type = H5Aget_type(attr);
    const size_t size = H5Tget_size(type);
    std::vector<char> text(size + 1, '\0');
    hid_t memType = H5Tcopy(H5T_C_S1);
    H5Tset_size(memType, size + 1);
    H5Aread(attr, memType, text.data());
    H5Tclose(memType);
    H5Tclose(type);
    H5Aclose(attr);
    H5Adelete(object, name);
    const size_t length = qMax<size_t>(std::strlen(text.data()), 1);
    hid_t exact = H5Tcopy(H5T_C_S1);
    H5Tset_size(exact, length);
    H5Tset_strpad(exact, H5T_STR_NULLPAD);
    hid_t space = H5Screate(H5S_SCALAR);
    attr = H5Acreate2(object, name, exact, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(attr, exact, text.data());
    H5Aclose(attr);
    H5Sclose(space);
    H5Tclose(exact);
}

inline herr_t RewriteGroup(hid_t root, const char *path, const H5O_info_t *info, void *)
{
    if (info->type != H5O_TYPE_GROUP)
        return 0;
    hid_t group = H5Gopen2(root, path, H5P_DEFAULT);
    for (const char *name : {"name", "label", "type"})
        RewriteExact(group, name);
    H5Gclose(group);
    return 0;
}
} // namespace Detail

// Turns the name, label and type attributes of every node of an existing
// file (one the CGNS library wrote, say) into the h5py style: exactly as
// long as their text and NUL padded.
inline bool MakeAttributeStringsExact(const QString &path)
{
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const hid_t file = H5Fopen(QFile::encodeName(path).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    const herr_t walked = H5Ovisit(file, H5_INDEX_NAME, H5_ITER_INC, &Detail::RewriteGroup, nullptr);
    return H5Fclose(file) >= 0 && walked >= 0;
}

} // namespace CgnsFixture

Q_DECLARE_METATYPE(CgnsFixture::ZoneDamage_e)
