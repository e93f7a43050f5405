/*
 * Writes small structured CGNS files from plain setup structs, so that a test can state the
 * expected content from the same numbers it passed in. A test fills zones, wraps them with OneBase
 * or builds its own bases, and hands the result to WriteStructuredCgns, which walks bases, zones,
 * fields and boundary conditions in that order. FieldValue is shared by writer and tests, so
 * expected values need not be read back. The zone number it takes runs on across bases. Library
 * calls that write below a node depend on the current position, so each is preceded by a move to
 * that node.
 */
#pragma once
// Structured CGNS files written with the CGNS library, as the structured
// CGNS simulation tests need them: zones over one or more bases with
// coordinates and vertex fields whose values follow from their place,
// point-range and point-list boundary conditions, families with family
// boundary conditions, a reference state and a convergence history.

#include <cgnslib.h>

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace CgnsStructFixture {

struct SBoco
{
    QByteArray name;
    CGNS_ENUMT(BCType_t) type = CGNS_ENUMV(BCWall);
    // Two points of index-dimension values each, or a point list.
    std::vector<cgsize_t> points;
    // Selects how points is read: a list of any length when true, otherwise the two corner points
    // of a range.
    bool pointList = false;
    // Left empty, no family name is written for the condition.
    QByteArray family;
};

struct SZoneSetup
{
    // Vertex counts, not cells: the default 2 x 2 x 2 is one cell. In a base of cell dimension 2,
    // nk is ignored.
    int ni = 2, nj = 2, nk = 2;
    // Field names in writing order. With none, the zone gets no flow solution at all.
    QStringList fields;
    QList<SBoco> bocos;
};

struct SFamilySetup
{
    QByteArray name;
    CGNS_ENUMT(BCType_t) type = CGNS_ENUMV(BCWall);
};

struct SBaseSetup
{
    // 2 gives zones with two index dimensions; other values are written with three.
    int cellDim = 3;
    // The number of coordinate arrays written, at most 3, as there are three axis names.
    int physDim = 3;
    QList<SZoneSetup> zones;
    QList<SFamilySetup> families;
};

struct SFileSetup
{
    QList<SBaseSetup> bases;
    // Written as ReferenceState arrays of the first base, when set.
    QList<QPair<QByteArray, double>> reference;
    // A GlobalConvergenceHistory of the first base with this array, when not empty.
    std::vector<double> residuals;
};

// The value of a field at a flat point index of a zone (zones counted over
// all bases).
inline double FieldValue(int zone, int field, qint64 point, double offset = 0.0)
{
    // Zone 1, field 2, point 5 gives 1 + 1 + 0.5 + 0.005 = 2.505. Values repeat once a step
    // catches up: point 250 of field 0 equals point 0 of field 1, and field 4 equals field 0 of
    // the next zone.
    return offset + 1.0 + zone + 0.25 * field + 0.001 * double(point);
}

// A file of one base with the zones.
inline SFileSetup OneBase(const QList<SZoneSetup> &zones)
{
    SFileSetup setup;
    SBaseSetup base;
    base.zones = zones;
    setup.bases.append(base);
    return setup;
}

// Returns true only if every library call made and the closing succeed. After the first failure ok
// stays false and short-circuits the remaining library calls.
inline bool WriteStructuredCgns(const QString &path, const SFileSetup &setup, double valueOffset = 0.0)
{
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    int zoneCount = 0;
    bool ok = true;
    for (const SBaseSetup &baseSetup : setup.bases) {
        int B = 0;
        // Named after the zones written so far, so a base following two zones is Base2. Names stay
        // distinct as long as each base but the last has a zone.
        const QByteArray baseName = QStringLiteral("Base%1").arg(zoneCount).toLatin1();
        ok = ok && cg_base_write(fn, baseName.constData(), baseSetup.cellDim, baseSetup.physDim, &B) == 0;
        for (const SFamilySetup &family : baseSetup.families) {
            int F = 0, BC = 0;
            ok = ok && cg_family_write(fn, B, family.name.constData(), &F) == 0;
            ok = ok && cg_fambc_write(fn, B, F, "FamBC", family.type, &BC) == 0;
        }
        const bool flat = baseSetup.cellDim == 2;
        for (const SZoneSetup &zoneSetup : baseSetup.zones) {
            const int z = zoneCount++;
            int Z = 0;
            const QByteArray zoneName = QStringLiteral("Zone%1").arg(z + 1, 2, 10, QLatin1Char('0')).toLatin1();
            if (flat) {
                // Vertices, cells and sorted boundary vertices, two values each: 3 x 2 vertices
                // give {3, 2, 2, 1, 0, 0}.
                cgsize_t size[6] = {zoneSetup.ni, zoneSetup.nj, zoneSetup.ni - 1, zoneSetup.nj - 1, 0, 0};
                ok = ok && cg_zone_write(fn, B, zoneName.constData(), size, CGNS_ENUMV(Structured), &Z) == 0;
            } else {
                cgsize_t size[9] = {zoneSetup.ni, zoneSetup.nj, zoneSetup.nk, zoneSetup.ni - 1, zoneSetup.nj - 1,
                                    zoneSetup.nk - 1, 0, 0, 0};
                ok = ok && cg_zone_write(fn, B, zoneName.constData(), size, CGNS_ENUMV(Structured), &Z) == 0;
            }
            // Widening the first factor makes the whole product 64-bit.
            const qint64 n = qint64(zoneSetup.ni) * zoneSetup.nj * (flat ? 1 : zoneSetup.nk);
            static const char *const axes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
            // Values grow by 0.5 per point from a start set by zone and axis: zone 1, axis 2,
            // point 3 gives 10 + 2 + 1.5 = 13.5.
            for (int axis = 0; axis < baseSetup.physDim; ++axis) {
                std::vector<double> xyz(static_cast<size_t>(n));
                for (qint64 p = 0; p < n; ++p)
                    xyz[size_t(p)] = 10.0 * z + axis + 0.5 * double(p);
                int C = 0;
                ok = ok && cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), axes[axis], xyz.data(), &C) == 0;
            }
            if (!zoneSetup.fields.isEmpty()) {
                int S = 0;
                ok = ok && cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S) == 0;
                for (int f = 0; f < zoneSetup.fields.size(); ++f) {
                    std::vector<double> values(static_cast<size_t>(n));
                    for (qint64 p = 0; p < n; ++p)
                        values[size_t(p)] = FieldValue(z, f, p, valueOffset);
                    int F = 0;
                    const QByteArray name = zoneSetup.fields[f].toLatin1();
                    ok = ok && cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), name.constData(), values.data(),
                                              &F) == 0;
                }
            }
            for (const SBoco &boco : zoneSetup.bocos) {
                int BC = 0;
                // A list of 6 values in a 3-D base is 2 points. A range has 2 points by
                // definition.
                const cgsize_t count = boco.pointList ? cgsize_t(boco.points.size()) / baseSetup.cellDim : 2;
                ok = ok && cg_boco_write(fn, B, Z, boco.name.constData(), boco.type,
                                         boco.pointList ? CGNS_ENUMV(PointList) : CGNS_ENUMV(PointRange), count,
                                         boco.points.data(), &BC) == 0;
                if (!boco.family.isEmpty()) {
                    // cg_famname_write acts on the current node, so the position must be this
                    // condition.
                    ok = ok && cg_goto(fn, B, "Zone_t", Z, "ZoneBC_t", 1, "BC_t", BC, "end") == 0;
                    ok = ok && cg_famname_write(boco.family.constData()) == 0;
                }
            }
        }
        // CGNS indices start at 1, so this is the first base.
        if (B == 1 && !setup.reference.isEmpty()) {
            ok = ok && cg_goto(fn, B, "end") == 0 && cg_state_write("ReferenceState") == 0;
            // Creating the state does not enter it; without this move the arrays would land under
            // the base.
            ok = ok && cg_goto(fn, B, "ReferenceState_t", 1, "end") == 0;
            for (const auto &value : setup.reference) {
                cgsize_t one = 1;
                ok = ok && cg_array_write(value.first.constData(), CGNS_ENUMV(RealDouble), 1, &one, &value.second) == 0;
            }
        }
        if (B == 1 && !setup.residuals.empty()) {
            ok = ok && cg_goto(fn, B, "end") == 0;
            ok = ok && cg_convergence_write(int(setup.residuals.size()), "") == 0;
            ok = ok && cg_goto(fn, B, "ConvergenceHistory_t", 1, "end") == 0;
            cgsize_t count = cgsize_t(setup.residuals.size());
            ok = ok && cg_array_write("RSD", CGNS_ENUMV(RealDouble), 1, &count, setup.residuals.data()) == 0;
        }
    }
    // The file is closed first, so it is not left open after an earlier failure.
    return cg_close(fn) == 0 && ok;
}

} // namespace CgnsStructFixture
