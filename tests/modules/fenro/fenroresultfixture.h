#pragma once
// What the Fenro result tests share: result files of the box with a vertex
// "Temperature" per step, written with the CGNS library or laid out node by
// node in the 4.x layout, text files in folders made on the way, log tables
// as the solver writes them, layout files, and a stored node name longer
// than the CGNS library writes.

#include "../../grid/cgnsfixtures.h"
#include "../unstructured/unsfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <hdf5.h>

#include <vector>

namespace FenroResultFixture
{
// The temperature of point n at a step, distinct per step.
inline double Temperature(qint64 code, int n)
{
    return 300.0 + double(code) + 0.25 * n;
}

inline QVector<double> Temperatures(qint64 code)
{
    QVector<double> values;
    for (int n = 0; n < 8; ++n)
        values.append(Temperature(code, n));
    return values;
}

// A box result (or one of the given zones) with a vertex "Temperature" per
// zone, its folders made on the way.
inline bool WriteResult(const QString &path, qint64 code,
                        const QVector<UnsFixture::SZone> &zones = {UnsFixture::BoxZone()})
{
    if (!QFileInfo(path).absoluteDir().mkpath(QStringLiteral(".")) || !UnsFixture::WriteCgns(path, zones))
        return false;
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_MODIFY, &fn) != 0)
        return false;
    const QVector<double> values = Temperatures(code);
    bool ok = true;
    for (int z = 1; ok && z <= zones.size(); ++z) {
        int s = 0;
        int f = 0;
        ok = cg_sol_write(fn, 1, z, "FlowSolution", CGNS_ENUMV(Vertex), &s) == 0
             && cg_field_write(fn, 1, z, s, CGNS_ENUMV(RealDouble), "Temperature", values.constData(), &f) == 0;
    }
    return cg_close(fn) == 0 && ok;
}

// The box in the 4.x layout, stamped 4.4: one MIXED cell section, the
// boundary section "wall" (its node path in *boundaryNode) and the vertex
// "Temperature".
inline bool WriteHdfResult(const QString &path, qint64 code, QByteArray *boundaryNode = nullptr)
{
    CgnsFixture::CHdfCgnsWriter w(path, 4.4f);
    const QByteArray base = w.Base("Base", 3, 3);
    const QByteArray zone = w.Zone(base, "Box", "Unstructured", 1, {8, 1, 0});
    const QByteArray coordinates = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    std::vector<double> xyz[3];
    for (const DVector3D &p : UnsFixture::BoxPoints()) {
        xyz[0].push_back(p.x);
        xyz[1].push_back(p.y);
        xyz[2].push_back(p.z);
    }
    w.Real8(coordinates, "CoordinateX", "DataArray_t", {8}, xyz[0]);
    w.Real8(coordinates, "CoordinateY", "DataArray_t", {8}, xyz[1]);
    w.Real8(coordinates, "CoordinateZ", "DataArray_t", {8}, xyz[2]);
    // MIXED (20): the boundary's QUAD_4 (7), then one TETRA_4 (10).
    const QByteArray boundary = w.Section(zone, "wall", 20, 1, 1, {7, 1, 2, 3, 4}, {0, 5});
    w.Section(zone, "cells", 20, 2, 2, {10, 1, 2, 4, 5}, {0, 5});
    if (boundaryNode)
        *boundaryNode = boundary;
    const QByteArray solution = w.Empty(zone, "FlowSolution", "FlowSolution_t");
    w.Text(solution, "GridLocation", "GridLocation_t", "Vertex");
    const QVector<double> values = Temperatures(code);
    w.Real8(solution, "Temperature", "DataArray_t", {8}, std::vector<double>(values.cbegin(), values.cend()));
    return true;
}

// Gives the node at path a stored name longer than a CGNS writer keeps.
inline bool RenameNode(const QString &fileName, const QByteArray &path, const QByteArray &name)
{
    const hid_t file = H5Fopen(QFile::encodeName(fileName).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    const hid_t group = H5Gopen2(file, path.constData(), H5P_DEFAULT);
    bool ok = group >= 0 && H5Adelete(group, "name") >= 0;
    if (ok) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, size_t(name.size()) + 1);
        const hid_t space = H5Screate(H5S_SCALAR);
        const hid_t attribute = H5Acreate2(group, "name", type, space, H5P_DEFAULT, H5P_DEFAULT);
        ok = attribute >= 0 && H5Awrite(attribute, type, name.constData()) >= 0;
        if (attribute >= 0)
            H5Aclose(attribute);
        H5Sclose(space);
        H5Tclose(type);
    }
    if (group >= 0)
        H5Gclose(group);
    return H5Fclose(file) >= 0 && ok;
}

// The file with the folders on its way.
inline bool WriteText(const QString &path, const QByteArray &text)
{
    return QFileInfo(path).absoluteDir().mkpath(QStringLiteral(".")) && UnsFixture::WriteBytes(path, text);
}

inline bool WriteLayout(const QString &path, const QStringList &files)
{
    QByteArray text = "FIELDVIEW LAYOUT 1\n";
    for (const QString &file : files)
        text += QFile::encodeName(file) + '\n';
    return WriteText(path, text);
}

// A log table of the given residuals, one row per value.
inline QByteArray LogTable(const QList<double> &residuals)
{
    QByteArray text = "# -----  ----------\n# iter   Residual\n# -----  ----------\n";
    for (int n = 0; n < residuals.size(); ++n)
        text += "    " + QByteArray::number(n + 1) + "    " + QByteArray::number(residuals.at(n), 'e', 3) + '\n';
    return text;
}
} // namespace FenroResultFixture
