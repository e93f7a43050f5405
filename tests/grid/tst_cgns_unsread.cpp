// Unstructured CGNS grids from files written by the CGNS library and, for
// the 4.x layout, by the HDF5 fixture writer: typed and mixed element
// layouts, partitions listed by a layout file, the zone-count cache, bad
// files, and the file queries with nodal values.

#include "cgnsfixtures.h"
#include "logcollector.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnscountcache.h"
#include "grid/gridio/unscgnsgridadapter.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "grid/cgnsunsgrid.h"
#include "grid/starcdgrid.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <vector>

namespace {

// Seed, node and axis each leave their mark on the value: Coord(2, 1, 5) is 2000 + 5 + 0.25 =
// 2005.25. A reader that mixes up partitions, nodes or axes therefore fails the comparison. p
// stays below 1000 wherever values are compared, so seeds do not overlap.
double Coord(int seed, int axis, qint64 p)
{
    return seed * 1000.0 + double(p) + 0.25 * axis;
}

// One element section. start and end are inclusive element numbers counted from 1 through the
// whole zone, and conn holds node numbers from 1. In a MIXED section the type code of each element
// stands before its nodes.
struct SSec
{
    const char *name;
    CGNS_ENUMT(ElementType_t) type;
    cgsize_t start;
    cgsize_t end;
    std::vector<cgsize_t> conn;
};

// One boundary condition over the elements r0 to r1, both included. The defaults are the
// combination the reader accepts; failures() changes one of them at a time to provoke a refusal.
struct SBoco
{
    const char *name;
    cgsize_t r0;
    cgsize_t r1;
    CGNS_ENUMT(GridLocation_t) location = CGNS_ENUMV(FaceCenter);
    CGNS_ENUMT(PointSetType_t) ptset = CGNS_ENUMV(PointRange);
};

struct SPart
{
    int nv = 0;
    // The cell count the zone declares. It is independent of the sections, so a test can make the
    // two disagree.
    cgsize_t zoneCells = 0;
    std::vector<SSec> sections;
    std::vector<SBoco> bocos;
    // Goes into Coord() and FieldValue(), so that every partition of a set can hold values of its
    // own.
    int seed = 0;
    int ncoords = 3;
    bool single = false;
    bool withField = false;
};

// Tetrahedra (i, i+1, i+2, i+3) from node first on.
std::vector<cgsize_t> Tets(int count, int first = 1)
{
    // Tets(2) gives 1, 2, 3, 4, 2, 3, 4, 5. Neighbours share three nodes, so count tetrahedra use
    // count + 3 nodes.
    std::vector<cgsize_t> c;
    for (int t = 0; t < count; ++t)
        for (int n = 0; n < 4; ++n)
            c.push_back(first + t + n);
    return c;
}

// The values are multiples of one half, which single precision holds exactly at these sizes, so a
// field stored as float can be compared after widening to double.
double FieldValue(int seed, qint64 p)
{
    return seed * 10.0 + double(p) * 0.5;
}

// Writes one file with one base and one zone, from the top down, because each call needs the index
// returned by the one before. A failing QCOMPARE in here marks the test as failed but returns only
// from this helper; the caller runs on.
void WritePart(const QString &path, const SPart &part)
{
    int fn = 0, B = 0, Z = 0, C = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone the three sizes are vertices, cells and boundary vertices; 0 for
    // the last means that the vertices are not sorted.
    cgsize_t size[3] = {part.nv, part.zoneCells, 0};
    QCOMPARE(cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z), 0);
    static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    // With ncoords 0 this loop does not run, so a part that declares 300000000 vertices allocates
    // no coordinate buffers here.
    for (int axis = 0; axis < part.ncoords; ++axis) {
        std::vector<double> d(size_t(part.nv));
        std::vector<float> f(size_t(part.nv));
        for (int p = 0; p < part.nv; ++p) {
            d[size_t(p)] = Coord(part.seed, axis, p);
            f[size_t(p)] = float(d[size_t(p)]);
        }
        if (part.single)
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealSingle), names[axis], f.data(), &C);
        else
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[axis], d.data(), &C);
    }
    for (const SSec &s : part.sections) {
        int S = 0;
        // Elements of these types vary in length and need the poly call. It gets no offset array
        // here, while the sections that the fixture writer lays out carry one.
        if (s.type == CGNS_ENUMV(MIXED) || s.type == CGNS_ENUMV(NGON_n) || s.type == CGNS_ENUMV(NFACE_n))
            QCOMPARE(cg_poly_section_write(fn, B, Z, s.name, s.type, s.start, s.end, 0, s.conn.data(), nullptr, &S), 0);
        else
            QCOMPARE(cg_section_write(fn, B, Z, s.name, s.type, s.start, s.end, 0, s.conn.data(), &S), 0);
    }
    for (const SBoco &b : part.bocos) {
        int BC = 0;
        const cgsize_t pts[2] = {b.r0, b.r1};
        // A PointRange takes two entries, first and last. Any other set type is written with r0
        // alone, which is a valid list of one point.
        const cgsize_t npts = b.ptset == CGNS_ENUMV(PointRange) ? 2 : 1;
        QCOMPARE(cg_boco_write(fn, B, Z, b.name, CGNS_ENUMV(BCWall), b.ptset, npts, pts, &BC), 0);
        QCOMPARE(cg_boco_gridlocation_write(fn, B, Z, BC, b.location), 0);
    }
    if (part.withField) {
        int S = 0, F = 0;
        cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
        std::vector<double> d(size_t(part.nv));
        std::vector<float> f(size_t(part.nv));
        for (int p = 0; p < part.nv; ++p) {
            d[size_t(p)] = FieldValue(part.seed, p);
            // Density is the negated pressure in single precision, so a reader that takes the
            // wrong field or the wrong width is noticed.
            f[size_t(p)] = float(-d[size_t(p)]);
        }
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Pressure", d.data(), &F);
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealSingle), "Density", f.data(), &F);
    }
    // The tests open the file straight after this call, so it has to be closed and complete by
    // then.
    QCOMPARE(cg_close(fn), 0);
}

// The typed-element partition: tetrahedra, a prism, faces and three
// boundary conditions over the face sections.
SPart TypedPart(int nv, int seed)
{
    SPart part;
    part.nv = nv;
    part.seed = seed;
    // The last tetrahedron starts at node nv - 3 and so ends at nv. For nv = 10 the elements are
    // 1..7 tetrahedra, 8 the prism, 9..10 the wall, 11 the inlet and 12 the outlet, with 8 cells
    // declared. nv must be at least 6, because the prism uses nodes 1 to 6.
    const int tets = nv - 3;
    part.zoneCells = tets + 1;
    part.sections.push_back({"Tets", CGNS_ENUMV(TETRA_4), 1, tets, Tets(tets)});
    part.sections.push_back({"Prism", CGNS_ENUMV(PENTA_6), tets + 1, tets + 1, {1, 2, 3, 4, 5, 6}});
    part.sections.push_back({"WallTris", CGNS_ENUMV(TRI_3), tets + 2, tets + 3, {1, 2, 3, 2, 3, nv}});
    part.sections.push_back({"InQuad", CGNS_ENUMV(QUAD_4), tets + 4, tets + 4, {1, 2, 5, 4}});
    // This face takes the last three nodes, so its numbers depend on the size of the partition and
    // reveal a wrong node offset when several are joined.
    part.sections.push_back({"OutTri", CGNS_ENUMV(TRI_3), tets + 5, tets + 5, {nv - 2, nv - 1, nv}});
    part.bocos.push_back({"wall", tets + 2, tets + 3});
    part.bocos.push_back({"inlet", tets + 4, tets + 4});
    // The capital letter matters: by character code "Outlet" sorts before "inlet" and "wall", and
    // the tests expect that order although it is written last.
    part.bocos.push_back({"Outlet", tets + 5, tets + 5});
    return part;
}

// True only if the file opens and the whole text is accepted. The file is closed when f goes out
// of scope, so the caller can read it at once.
bool WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

using CgnsUnsReadFaces = QVector<QVector<qint64>>;

} // namespace

class TestCgnsUnsRead : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before every test row and cleanup() after it. The log collector and
        // the file caches are shared by the whole process, so without this a message or format
        // code from an earlier row could satisfy a later check.
        TestLog::Start();
        CGridFileCaches::Instance()->ClearCaches();
        CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 2; });
    }
    void cleanup() { TestLog::Stop(); }

    void typedZone();
    void partitionsOfLayout();
    void mixedZone_data();
    void mixedZone();
    void polyhedraSkipped();
    void failures_data();
    void failures();
    void mixedCountMismatch_data();
    void mixedCountMismatch();
    void staleCountCache_data();
    void staleCountCache();
    void zoneAndBoundaryQueries();
    void zoneCheck_data();
    void zoneCheck();
    void nodeScalars_data();
    void nodeScalars();
    void gridInfoTool();
    void gridObjects_data();
    void gridObjects();

private:
    // One directory serves the whole run, so files of earlier tests remain. File names therefore
    // have to differ between tests, and zoneAndBoundaryQueries() asks about the typed.cgns that
    // typedZone() writes.
    QTemporaryDir m_dir;
};

void TestCgnsUnsRead::typedZone()
{
    const QString path = m_dir.filePath(QStringLiteral("typed.cgns"));
    WritePart(path, TypedPart(10, 1));
    CUnstructuredGridArrays grid(path, 1);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(10));
    QCOMPARE(grid.GetDimension(0), qint64(3));
    for (int axis = 0; axis < 3; ++axis)
        for (int p = 0; p < 10; ++p)
            QCOMPARE(grid.GetDoubleCoordinates(axis)[p], Coord(1, axis, p));
    QCOMPARE(grid.GetCellCount(), qint64(8));
    // Cells keep the order of the file, with node numbers shifted to start at 0. Element types are
    // CGNS codes: 10 is TETRA_4 and 14 is PENTA_6.
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(grid.GetCells()[c].elementType, 10);
        QCOMPARE(grid.GetCellPoints(c), QVector<qint64>({c, c + 1, c + 2, c + 3}));
    }
    QCOMPARE(grid.GetCells()[7].elementType, 14);
    QCOMPARE(grid.GetCellPoints(7), QVector<qint64>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(grid.GetBoundaryNames(), (QStringList{"Outlet", "inlet", "wall"}));
    // The face lists run parallel to the names above. The wall's connectivity 1, 2, 3, 2, 3, 10
    // becomes {0, 1, 2} and {1, 2, 9}.
    QCOMPARE(grid.GetBoundaryFaces(), (QVector<CgnsUnsReadFaces>{{{7, 8, 9}}, {{0, 1, 4, 3}}, {{0, 1, 2}, {1, 2, 9}}}));
}

void TestCgnsUnsRead::partitionsOfLayout()
{
    // The three partitions differ in size, so their first nodes in the joined grid are 0, 100 and
    // 220, and a swapped order would show.
    const int sizes[3] = {100, 120, 80};
    // A layout file is a header line followed by one grid file per line. The bare names work
    // because the partitions lie in the same directory as the layout.
    QByteArray layout("FIELDVIEW LAYOUT 1\n");
    for (int p = 0; p < 3; ++p) {
        const QString name = QStringLiteral("part%1.cgns").arg(p);
        WritePart(m_dir.filePath(name), TypedPart(sizes[p], p + 1));
        layout += name.toUtf8() + '\n';
    }
    const QString layoutPath = m_dir.filePath(QStringLiteral("run.lay"));
    QVERIFY(WriteText(layoutPath, layout));

    CUnstructuredGridArrays grid(layoutPath, 0);
    CGridIO io;
    QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(300));
    // Each partition has nv - 3 tetrahedra and one prism, which makes 98 + 118 + 78 = 294 cells.
    QCOMPARE(grid.GetCellCount(), qint64(97 + 117 + 77 + 3));
    const qint64 offsets[3] = {0, 100, 220};
    qint64 cell = 0;
    for (int p = 0; p < 3; ++p) {
        // nodeOffset is the number of nodes in the partitions before the cell's own, and all
        // sizes[p] - 2 cells of a partition share it. cell runs on across the partitions.
        for (qint64 c = 0; c < sizes[p] - 2; ++c, ++cell)
            QCOMPARE(grid.GetCells()[cell].nodeOffset, offsets[p]);
        QCOMPARE(grid.GetDoubleCoordinates(1)[offsets[p] + 5], Coord(p + 1, 1, 5));
    }
    QCOMPARE(grid.GetCellPoints(97), QVector<qint64>({0, 1, 2, 3, 4, 5}));
    QCOMPARE(grid.GetCellPoints(98), QVector<qint64>({100, 101, 102, 103}));
    // Cell 215 is the prism of the second partition: 98 cells before it, then 117 tetrahedra. Its
    // nodes 1..6 become 100..105.
    QCOMPARE(grid.GetCellPoints(215), QVector<qint64>({100, 101, 102, 103, 104, 105}));
    // Cell 292 is the last tetrahedron of the third partition, which starts at cell 216. It is
    // number 76 there, so its nodes are 220 + 76 = 296 and the three after.
    QCOMPARE(grid.GetCellPoints(292), QVector<qint64>({296, 297, 298, 299}));
    // One boundary per name, faces of every partition in partition order.
    QCOMPARE(grid.GetBoundaryNames(), (QStringList{"Outlet", "inlet", "wall"}));
    // In the first partition the outlet is nodes 98, 99, 100, or 97..99 from 0. The others use
    // their last three nodes too, moved by 100 and 220.
    QCOMPARE(grid.GetBoundaryFaces()[0], CgnsUnsReadFaces({{97, 98, 99}, {217, 218, 219}, {297, 298, 299}}));
    QCOMPARE(grid.GetBoundaryFaces()[2].size(), 6);

    // Counted, then read: each partition is opened once for both passes.
    CStampedFileCache uncounted;
    // An empty cache in place of the shared one forces the counting pass, since the read above may
    // have left the counts of these files behind.
    SetZoneCountCache(&uncounted);
    // A failing QCOMPARE returns early, so the guard puts the default cache back. It is declared
    // after uncounted and thus runs before uncounted is destroyed, which leaves no pointer to a
    // dead cache.
    const auto restore = qScopeGuard([] { SetZoneCountCache(nullptr); });
    CUnstructuredGridArrays again(layoutPath, 0);
    // OpenCount() is a running total, so the test compares differences rather than the number
    // itself.
    const qint64 opens = Cgns::OpenCount();
    QCOMPARE(io.ReadCgnsGrid(again), int(CGridIO::Loaded));
    QCOMPARE(Cgns::OpenCount() - opens, qint64(3));
    QCOMPARE(again.GetCellCount(), grid.GetCellCount());

    // The coordinate-only reader gives the same offsets.
    CUnstructuredGridArrays points(layoutPath);
    QHash<QString, qint64> map;
    const QStringList parts{m_dir.filePath("part0.cgns"), m_dir.filePath("part1.cgns"), m_dir.filePath("part2.cgns")};
    QCOMPARE(io.LoadPartitionGrid(points, 300, parts, 1, 1, map), int(CGridIO::Loaded));
    // The map gives each partition file its first node in the joined grid; the third starts at 100
    // + 120 = 220.
    QCOMPARE(map.value(parts[1]), qint64(100));
    QCOMPARE(map.value(parts[2]), qint64(220));
    // The last node, 299, is node 79 of the third partition, whose seed is 3.
    QCOMPARE(points.GetDoubleCoordinates(2)[299], Coord(3, 2, 79));
}

// MIXED zones: the sections whose elements are cells hold the cells,
// wherever they stand; the others are boundaries.
void TestCgnsUnsRead::mixedZone_data()
{
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("cellsFirst");
    QTest::newRow("library, 3.x layout") << true << false;
    QTest::newRow("fixture writer, 4.x layout with offsets") << false << false;
    QTest::newRow("library, cells before the boundaries") << true << true;
    QTest::newRow("fixture writer, cells before the boundaries") << false << true;
}

void TestCgnsUnsRead::mixedZone()
{
    QFETCH(bool, library);
    QFETCH(bool, cellsFirst);
    // Both flags go into the name, so no two rows share a file and counts cached for one cannot be
    // taken for another.
    const QString path = m_dir.filePath(QStringLiteral("mixed%1%2.cgns").arg(library).arg(cellsFirst));
    const int nv = 12;
    // boundary "inlet": a triangle and a quadrilateral; "Outlet": plain triangles.
    const std::vector<qint64> inlet{5, 1, 2, 3, 7, 3, 4, 8, 9};
    const std::vector<qint64> outlet{10, 11, 12};
    // Each element is its type code and then its nodes: a tetrahedron (10), a prism (14), a
    // hexahedron (17) and a pyramid (12). They take 5, 7, 9 and 6 entries, which is where the
    // offsets 0, 5, 12, 21, 27 below come from.
    const std::vector<qint64> cells{10, 1, 2, 3, 4, 14, 1, 2, 3, 4, 5, 6, 17, 1, 2, 3, 4, 5, 6, 7, 8, 12, 8, 9, 10, 11, 12};
    // Element numbers: the cells 4..7 after the boundaries, or 1..4 before them.
    const int inletStart = cellsFirst ? 5 : 1;
    // The inlet holds two elements, so the outlet is element 3 or 7. The numbers must run through
    // the sections without a gap, whichever comes first.
    const int outletStart = inletStart + 2;
    const int cellStart = cellsFirst ? 1 : 4;
    if (library) {
        SPart part;
        part.nv = nv;
        part.zoneCells = 4;
        const SSec cellSection{"cells", CGNS_ENUMV(MIXED), cellStart, cellStart + 3, {cells.begin(), cells.end()}};
        if (cellsFirst)
            part.sections.push_back(cellSection);
        part.sections.push_back({"inlet", CGNS_ENUMV(MIXED), inletStart, inletStart + 1, {inlet.begin(), inlet.end()}});
        part.sections.push_back(
            {"Outlet", CGNS_ENUMV(TRI_3), outletStart, outletStart, {outlet.begin(), outlet.end()}});
        if (!cellsFirst)
            part.sections.push_back(cellSection);
        WritePart(path, part);
    } else {
        // The writer lives in this branch only and is gone before the grid is read below.
        CgnsFixture::CHdfCgnsWriter w(path, 4.2f);
        const QByteArray base = w.Base("Base", 3, 3);
        const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {nv, 4, 0});
        const QByteArray gc = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> v;
            for (int p = 0; p < nv; ++p)
                v.push_back(Coord(0, axis, p));
            w.Real8(gc, names[axis], "DataArray_t", {nv}, v);
        }
        if (cellsFirst)
            w.Section(zone, "cells", 20, cellStart, cellStart + 3, cells, {0, 5, 12, 21, 27});
        // The inlet's offsets follow from a triangle with 1 + 3 entries and a quadrilateral with 1
        // + 4.
        w.Section(zone, "inlet", 20, inletStart, inletStart + 1, inlet, {0, 4, 9});
        // A section of plain triangles has one fixed element size, so it carries neither type
        // codes nor offsets.
        w.Section(zone, "Outlet", 5, outletStart, outletStart, outlet);
        if (!cellsFirst)
            w.Section(zone, "cells", 20, cellStart, cellStart + 3, cells, {0, 5, 12, 21, 27});
    }
    CUnstructuredGridArrays grid(path, 1);
    CGridIO io;
    QCOMPARE(io.ReadCgnsGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(nv));
    QCOMPARE(grid.GetDoubleCoordinates(0)[11], Coord(0, 0, 11));
    QCOMPARE(grid.GetCellCount(), qint64(4));
    const int types[4] = {10, 14, 17, 12};
    const QVector<qint64> points[4] = {{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7}, {7, 8, 9, 10, 11}};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(grid.GetCells()[c].elementType, types[c]);
        QCOMPARE(grid.GetCellPoints(c), points[c]);
    }
    // Neither writer adds a boundary condition here, so the names are those of the sections that
    // hold no cells.
    QCOMPARE(grid.GetBoundaryNames(), (QStringList{"Outlet", "inlet"}));
    // The inlet's quadrilateral 3, 4, 8, 9 becomes {2, 3, 7, 8}; its type code 7 must not appear
    // among the nodes.
    QCOMPARE(grid.GetBoundaryFaces(), (QVector<CgnsUnsReadFaces>{{{9, 10, 11}}, {{0, 1, 2}, {2, 3, 7, 8}}}));

    QSet<QString> names;
    QCOMPARE(io.ReadBoundaryNames(path, names), int(CGridIO::Loaded));
    QCOMPARE(names, (QSet<QString>{"inlet", "Outlet"}));
}

// Polyhedral sections are not cells: the volume sections still load.
void TestCgnsUnsRead::polyhedraSkipped()
{
    const QString path = m_dir.filePath(QStringLiteral("poly.cgns"));
    {
        // The inner braces end the writer's life before the grid reads the file.
        CgnsFixture::CHdfCgnsWriter w(path, 4.2f);
        const QByteArray base = w.Base("Base", 3, 3);
        // The zone declares three cells, two tetrahedra and one polyhedron. The missing third cell
        // must not make the load fail.
        const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {6, 3, 0});
        const QByteArray gc = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(gc, name, "DataArray_t", {6}, {0, 1, 2, 3, 4, 5});
        w.Section(zone, "Tets", 10, 1, 2, {1, 2, 3, 4, 2, 3, 4, 5});
        w.Section(zone, "Faces", 22, 3, 4, {1, 2, 3, 2, 3, 4}, {0, 3, 6});
        // This polyhedral cell lists faces 3 and 4, which are element numbers. Read as nodes they
        // would still be in range, so a wrong reading would not be caught by a range check.
        w.Section(zone, "Cells", 23, 5, 5, {3, 4}, {0, 2});
    }
    CUnstructuredGridArrays grid(path, 1);
    CGridIO io;
    QCOMPARE(io.ReadCgnsGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetCellCount(), qint64(2));
    QCOMPARE(grid.GetCellPoints(1), QVector<qint64>({1, 2, 3, 4}));
}

void TestCgnsUnsRead::failures_data()
{
    // kind selects the damage that failures() makes, and status is the return value expected from
    // the read. An empty message means that the log is not examined.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("node beyond the vertices") << 0 << 3 << QStringLiteral("refers to node 11, outside the zone's 10 vertices");
    QTest::newRow("boundary at vertices") << 1 << 3 << QStringLiteral("Check failed: FaceCenter != location");
    QTest::newRow("boundary as point list") << 2 << 3 << QStringLiteral("Check failed: PointRange check");
    QTest::newRow("single-precision coordinates") << 3 << 3 << QStringLiteral("not stored in double precision");
    QTest::newRow("two coordinates") << 4 << 5 << QString();
    QTest::newRow("second partition unreadable") << 5 << 3 << QStringLiteral("Failed to open for reading file:");
    QTest::newRow("second partition has no such zone") << 6 << 3 << QStringLiteral("failed to read zones");
    QTest::newRow("listed partition missing") << 7 << 3 << QStringLiteral("does not exist");
    QTest::newRow("mixed element of no type") << 8 << 3 << QStringLiteral("invalid type 99");
    QTest::newRow("vertices without coordinates")
        << 9 << 3 << QStringLiteral("declares 300000000 vertices, but stores no coordinates");
}

void TestCgnsUnsRead::failures()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("bad%1.cgns").arg(kind));
    QString gridName = path;
    // Every row but the hand-laid one of kind 8 starts from this good partition and changes one
    // thing. Kinds 5 to 7 leave it whole and put the trouble into a second partition.
    SPart part = TypedPart(10, 1);
    // Index 5 is the second node of the second tetrahedron. The value 11 is the first number past
    // the 10 vertices, so it tests the edge of the range.
    if (kind == 0)
        part.sections[0].conn[5] = 11;
    if (kind == 1)
        part.bocos[0].location = CGNS_ENUMV(Vertex);
    if (kind == 2)
        part.bocos[1].ptset = CGNS_ENUMV(PointList);
    part.single = kind == 3;
    // Kind 4 leaves out CoordinateZ; kind 9 writes no coordinates, which also keeps its huge
    // vertex count from being allocated by WritePart().
    part.ncoords = kind == 4 ? 2 : kind == 9 ? 0 : 3;
    if (kind == 9)
        part.nv = 300000000;
    if (kind == 8) {
        CgnsFixture::CHdfCgnsWriter w(path, 4.2f);
        const QByteArray base = w.Base("Base", 3, 3);
        const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {10, 2, 0});
        const QByteArray gc = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(gc, name, "DataArray_t", {10}, std::vector<double>(10, 1.0));
        w.Section(zone, "inlet", 20, 1, 1, {5, 1, 2, 3}, {0, 4});
        // The first element is a good tetrahedron and the second has the type code 99, so the
        // reader meets the bad code only after a cell it can take.
        w.Section(zone, "cells", 20, 2, 3, {10, 1, 2, 3, 4, 99, 1, 2, 3, 4}, {0, 5, 10});
    } else {
        WritePart(path, part);
    }
    if (kind >= 5 && kind <= 7) {
        const QString second = m_dir.filePath(QStringLiteral("second%1.cgns").arg(kind));
        if (kind == 5)
            QVERIFY(WriteText(second, "not a CGNS file"));
        // A proper CGNS file with a base and no zone: it opens, and the read has to fail at the
        // zone. For kind 7 no second file is written, so the layout names one that does not exist.
        if (kind == 6) {
            int fn = 0, B = 0;
            QCOMPARE(cg_open(QFile::encodeName(second).constData(), CG_MODE_WRITE, &fn), 0);
            cg_base_write(fn, "Base", 3, 3, &B);
            cg_close(fn);
        }
        gridName = m_dir.filePath(QStringLiteral("bad%1.lay").arg(kind));
        // The good partition is listed with its full path and the second by bare name, so this
        // layout uses both forms.
        QVERIFY(WriteText(gridName, QByteArray("FIELDVIEW LAYOUT 1\n") + QFile::encodeName(path) + "\nsecond"
                                        + QByteArray::number(kind) + ".cgns\n"));
    }
    CUnstructuredGridArrays grid(gridName, 1);
    CGridIO io;
    QCOMPARE(io.ReadCgnsGrid(grid), status);
    // Never a partly filled grid.
    QCOMPARE(grid.GetCellCount(), qint64(0));
    // In kinds 5 to 7 the first partition has three good boundaries, so an empty list shows that
    // nothing of it is kept after a later failure.
    QVERIFY(grid.GetBoundaryNames().isEmpty());
    if (!message.isEmpty())
        QVERIFY2(TestLog::Logged(message), TestLog::All().constData());
    if (kind == 9) {
        // The nodal reader allocates from the same checked count.
        std::vector<double> values;
        qint64 count = -1;
        QVERIFY(!io.ReadNodeScalar({path}, QStringLiteral("Pressure"), values, &count));
        // The capacity is checked instead of the size, because a vector that was resized and then
        // emptied would still hold the memory.
        QCOMPARE(values.capacity(), size_t(0));
    }
}

// A MIXED cell section holding more or fewer cells than the zone declares.
// Cells are allocated from the declared count, so a zone may not declare
// more than its cell section stores.
void TestCgnsUnsRead::mixedCountMismatch_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("cells");
    QTest::addColumn<QString>("message");
    // Cells are numbered from 0, so the third cell of the section, number 2, is the first without
    // room.
    QTest::newRow("more than declared") << 2 << 3 << qint64(0)
                                        << QStringLiteral("CGNS cell overflow: cell 2 exceeds the 2 cells allocated");
    QTest::newRow("as declared") << 3 << 0 << qint64(3) << QString();
    QTest::newRow("fewer than declared")
        << 5 << 3 << qint64(0) << QStringLiteral("declares 5 cells, but its cell section 'cells' holds 3 elements");
}

void TestCgnsUnsRead::mixedCountMismatch()
{
    QFETCH(int, declared);
    QFETCH(int, status);
    QFETCH(qint64, cells);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("count%1.cgns").arg(declared));
    SPart part;
    part.nv = 8;
    part.zoneCells = declared;
    // Element 1 is a boundary triangle and elements 2..4 are three tetrahedra in every row. Only
    // the declared count changes, so it alone decides the outcome.
    part.sections = {{"b", CGNS_ENUMV(MIXED), 1, 1, {5, 1, 2, 3}},
                     {"cells", CGNS_ENUMV(MIXED), 2, 4, {10, 1, 2, 3, 4, 10, 2, 3, 4, 5, 10, 5, 6, 7, 8}}};
    WritePart(path, part);
    CUnstructuredGridArrays grid(path, 1);
    CGridIO io;
    QCOMPARE(io.ReadCgnsGrid(grid), status);
    QCOMPARE(grid.GetCellCount(), cells);
    if (!message.isEmpty())
        QVERIFY2(TestLog::Logged(message), TestLog::All().constData());
    // The third tetrahedron, nodes 5..8 in the file, must arrive whole when the counts agree.
    if (status == 0)
        QCOMPARE(grid.GetCellPoints(2), QVector<qint64>({4, 5, 6, 7}));
}

// Cached counts that disagree with the file are dropped and the file is read again.
void TestCgnsUnsRead::staleCountCache_data()
{
    // The deltas are added to the true counts of the file, 10 vertices and 8 cells, so a row with
    // -2 caches 6 cells.
    QTest::addColumn<qint64>("cellDelta");
    QTest::addColumn<qint64>("vertexDelta");
    QTest::newRow("too many cells") << qint64(2) << qint64(0);
    QTest::newRow("too few cells") << qint64(-2) << qint64(0);
    QTest::newRow("too few vertices") << qint64(0) << qint64(-3);
    QTest::newRow("too many vertices") << qint64(0) << qint64(4);
}

void TestCgnsUnsRead::staleCountCache()
{
    QFETCH(qint64, cellDelta);
    QFETCH(qint64, vertexDelta);
    const QString path = m_dir.filePath(QStringLiteral("stale.cgns"));
    WritePart(path, TypedPart(10, 2));
    IStampedFileCache &cache = GetZoneCountCache();
    // The entry is stored after the file is written, so its stamp fits the file and the lookup
    // succeeds. Only the counts are wrong, and the reader has to notice that from the data.
    cache.StoreStampedEntry(path, 1, 1, 10 + vertexDelta, 8 + cellDelta, 3);
    CUnstructuredGridArrays grid(path, 1);
    CGridIO io;
    QCOMPARE(io.ReadCgnsGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(10));
    QCOMPARE(grid.GetCellCount(), qint64(8));
    QCOMPARE(grid.GetCellPoints(7), QVector<qint64>({0, 1, 2, 3, 4, 5}));
    qint64 v = 0, c = 0;
    int n = 0;
    // Loading the right grid is not enough: the wrong entry must have been replaced, or the next
    // read would stumble over it again.
    QVERIFY(cache.FindStampedEntry(path, 1, 1, &v, &c, &n));
    QCOMPARE(v, qint64(10));
    QCOMPARE(c, qint64(8));
    QCOMPARE(n, 3);

    // The stamp notices a rewritten file.
    WritePart(path, TypedPart(14, 2));
    // The path and zone are the same as before, but the file now has other contents, so the entry
    // no longer answers.
    QVERIFY(!cache.FindStampedEntry(path, 1, 1, &v, &c, &n));
    QCOMPARE(io.ReadCgnsGrid(grid), int(CGridIO::Loaded));
    QCOMPARE(grid.GetPointCount(), qint64(14));
    // A partition of 14 nodes has 11 tetrahedra and a prism. The same grid object is loaded a
    // second time, so its 8 old cells must be replaced and not added to.
    QCOMPARE(grid.GetCellCount(), qint64(12));
}

// The zone check the imports make before they add blocks says what the
// grid load would refuse, with the zone and the cause, and passes what it
// loads.
void TestCgnsUnsRead::zoneCheck_data()
{
    // An empty file name makes zoneCheck() write a two-zone file with the given damage; otherwise
    // the named file is read as it is. cause needs to be only a part of the reported text.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("damaged"); // hand-laid zone 1 "Body", 2 "Tail"
    QTest::addColumn<CgnsFixture::ZoneDamage_e>("damage");
    QTest::addColumn<int>("zone");    // 0: every zone reads
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("dimension"); // of the hand-laid base
    using Damage = CgnsFixture::ZoneDamage_e;
    QTest::newRow("two good zones") << QString() << 0 << Damage::None << 0 << QString() << QString() << 3;
    QTest::newRow("short coordinate array")
        << QString() << 2 << Damage::ShortCoordinate << 2 << "Tail"
        << "Zone 2 of base 1 declares 12 vertices, but its coordinate CoordinateX does not hold them" << 3;
    QTest::newRow("short connectivity")
        << QString() << 1 << Damage::ShortConnectivity << 1 << "Body"
        << "Section 'cells' declares elements 2..3 but stores 4 connectivity values" << 3;
    QTest::newRow("missing zone type") << QString() << 2 << Damage::NoZoneType << 2 << "Tail"
                                       << "Zone 'Tail' has no readable ZoneType" << 3;
    // The load reads CoordinateX, CoordinateY and CoordinateZ of every zone,
    // also in a 2-D base.
    QTest::newRow("no CoordinateZ") << QString() << 2 << Damage::NoCoordinateZ << 2 << "Tail"
                                    << "Zone 2 of base 1 has no coordinate CoordinateZ" << 3;
    QTest::newRow("no CoordinateY") << QString() << 1 << Damage::NoCoordinateY << 1 << "Body"
                                    << "Zone 1 of base 1 has no coordinate CoordinateY" << 3;
    QTest::newRow("only CoordinateX") << QString() << 1 << Damage::OnlyCoordinateX << 1 << "Body"
                                      << "Zone 1 of base 1 has no coordinate CoordinateY" << 3;
    QTest::newRow("single-precision CoordinateY")
        << QString() << 2 << Damage::SingleCoordinateY << 2 << "Tail"
        << "Zone 2 of base 1 stores CoordinateY in single precision; only double precision is read" << 3;
    // The damage is the same as in the row for CoordinateZ above, but the base is 2-D, and the
    // message has to say so as well.
    QTest::newRow("2-D base, CoordinateX and CoordinateY")
        << QString() << 2 << Damage::NoCoordinateZ << 2 << "Tail"
        << "Zone 2 of base 1 has no coordinate CoordinateZ; its base is 2-D, and only 3-D zones are read" << 2;
    // The dimension of the base is no reason to refuse by itself: with all three coordinates
    // present the zones pass.
    QTest::newRow("2-D base, all three coordinates") << QString() << 0 << Damage::None << 0 << QString() << QString()
                                                     << 2;
    const QString crafted = QStringLiteral(VORNA_TEST_DATA_DIR "/crafted/");
    QTest::newRow("crafted: vertices declared, four stored")
        << crafted + "declared-vertices.cgns" << 0 << Damage::None << 1 << "Zone"
        << "declares 300000000 vertices, but its coordinate CoordinateX does not hold them" << 3;
    QTest::newRow("crafted: connectivity declared, not stored")
        << crafted + "hollow-connectivity.cgns" << 0 << Damage::None << 1 << "Zone"
        << "declares 400000000 values but stores only" << 3;
    QTest::newRow("crafted: structured zone after an unstructured one")
        << crafted + "uns-then-structured.cgns" << 0 << Damage::None << 2 << "B_block"
        << "Zone 2 of base 1 (B_block) is a structured zone" << 3;
}

void TestCgnsUnsRead::zoneCheck()
{
    QFETCH(QString, file);
    QFETCH(int, damaged);
    QFETCH(CgnsFixture::ZoneDamage_e, damage);
    QFETCH(int, zone);
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QFETCH(int, dimension);
    if (file.isEmpty()) {
        // A file of its own per row: rows of the same size written within a
        // second would read as the same file.
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Row names contain blanks, commas and hyphens; replacing each character that is not a
        // letter, digit or underscore gives a plain file name.
        tag.replace(QRegularExpression(QStringLiteral("\\W")), QStringLiteral("_"));
        file = m_dir.filePath(QStringLiteral("check-%1.cgns").arg(tag));
        // A version the CGNS library reads too.
        CgnsFixture::CHdfCgnsWriter w(file, 3.4f);
        const QByteArray base = w.Base("Base", dimension, dimension);
        // Zones are numbered in name order.
        CgnsFixture::WriteTetraZone(w, base, "Body", damaged == 1 ? damage : CgnsFixture::ZoneDamage_e::None);
        // Only the zone whose number is in damaged is spoilt. The other stays good, so the check
        // has to name the right one and cannot stop at the first.
        CgnsFixture::WriteTetraZone(w, base, "Tail", damaged == 2 ? damage : CgnsFixture::ZoneDamage_e::None);
    }
    SCgnsZoneFault fault;
    CGridIO io;
    // The call returns true when it finds nothing to refuse. Its second argument is the base, not
    // the zone, which comes back in fault.
    QCOMPARE(io.CheckUnstructuredCgnsZones(file, 1, &fault), zone == 0);
    QCOMPARE(fault.zone, zone);
    if (zone == 0) {
        QVERIFY(fault.cause.isEmpty());
        // What passes loads, zone by zone.
        for (qint64 z = 1; z <= 2; ++z) {
            // A fresh grid for each zone, so cells of the first cannot stand in for those of the
            // second.
            CUnstructuredGridArrays grid(file, z);
            QCOMPARE(io.ReadUnstructuredGrid(grid), int(CGridIO::Loaded));
            QCOMPARE(grid.GetCellCount(), qint64(1));
        }
        return;
    }
    QCOMPARE(fault.name, name);
    QVERIFY2(fault.cause.contains(cause), qPrintable(fault.cause));
    // The load refuses the same zone.
    CUnstructuredGridArrays grid(file, zone);
    // The check and the load have to agree; otherwise an import could add blocks for a zone that
    // never loads.
    QVERIFY(io.ReadUnstructuredGrid(grid) != CGridIO::Loaded);
    QCOMPARE(grid.GetCellCount(), qint64(0));
    // The library finds the same coordinate missing.
    const QRegularExpressionMatch missing =
        QRegularExpression(QStringLiteral("has no coordinate (\\w+)")).match(fault.cause);
    // Runs only for the rows whose cause names a missing coordinate. It asks the CGNS library
    // about the same zone, so the verdict does not rest on the code under test alone.
    if (missing.hasMatch()) {
        int fn = 0;
        QVERIFY2(cg_open(QFile::encodeName(file).constData(), CG_MODE_READ, &fn) == 0, cg_get_error());
        // The comparisons below return from the test when they fail, and the guard closes the file
        // on those paths too.
        const auto closeFile = qScopeGuard([fn] { cg_close(fn); });
        int ncoords = 0;
        QCOMPARE(cg_ncoords(fn, 1, zone, &ncoords), 0);
        // Between one and two coordinates must remain; with none stored, the loop below would
        // prove nothing.
        QVERIFY(ncoords >= 1 && ncoords < 3);
        for (int c = 1; c <= ncoords; ++c) {
            DataType_t type;
            // CGNS names have at most 32 characters, and the library adds the terminating zero.
            char stored[33] = {};
            QCOMPARE(cg_coord_info(fn, 1, zone, c, &type, stored), 0);
            QVERIFY(missing.captured(1) != QLatin1String(stored));
        }
    }
    // The library reads the named coordinate as single precision.
    const QRegularExpressionMatch single =
        QRegularExpression(QStringLiteral("stores (\\w+) in single precision")).match(fault.cause);
    if (single.hasMatch()) {
        int fn = 0;
        QVERIFY2(cg_open(QFile::encodeName(file).constData(), CG_MODE_READ, &fn) == 0, cg_get_error());
        const auto closeFile = qScopeGuard([fn] { cg_close(fn); });
        DataType_t type = DataTypeNull;
        char stored[33] = {};
        // Asks for the second coordinate of the zone. The next line compares its name with the one
        // in the cause, so the index is not taken on trust.
        QCOMPARE(cg_coord_info(fn, 1, zone, 2, &type, stored), 0);
        QCOMPARE(QLatin1String(stored), single.captured(1));
        QCOMPARE(type, RealSingle);
    }
    // A base the file does not have has nothing to refuse.
    QVERIFY(io.CheckUnstructuredCgnsZones(file, 7, &fault));
}

void TestCgnsUnsRead::zoneAndBoundaryQueries()
{
    // Two bases of three zones each; base 2's zone 2 is typed with boundaries.
    const QString path = m_dir.filePath(QStringLiteral("bases.cgns"));
    {
        int fn = 0;
        QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
        for (int b = 1; b <= 2; ++b) {
            int B = 0;
            // Base and zone numbers are built into all the names, as in B2Z3 and bc23, so a query
            // that answers from the wrong base gives a visibly wrong name.
            cg_base_write(fn, qPrintable(QStringLiteral("Base%1").arg(b)), 3, 3, &B);
            for (int z = 1; z <= 3; ++z) {
                int Z = 0, C = 0, S = 0, BC = 0;
                cgsize_t size[3] = {4, 1, 0};
                cg_zone_write(fn, B, qPrintable(QStringLiteral("B%1Z%2").arg(b).arg(z)), size,
                              CGNS_ENUMV(Unstructured), &Z);
                // The same four values serve for all three coordinates. The geometry is
                // degenerate, which does no harm because only names and counts are queried.
                double x[4] = {0, 1, 0, 0};
                for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
                    cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), name, x, &C);
                cgsize_t tet[4] = {1, 2, 3, 4};
                cgsize_t tri[3] = {1, 2, 3};
                cg_section_write(fn, B, Z, "Tets", CGNS_ENUMV(TETRA_4), 1, 1, 0, tet, &S);
                cg_section_write(fn, B, Z, "Tri", CGNS_ENUMV(TRI_3), 2, 2, 0, tri, &S);
                // Element 2 is the triangle that follows the one tetrahedron, so the boundary
                // covers exactly that face.
                const cgsize_t range[2] = {2, 2};
                cg_boco_write(fn, B, Z, qPrintable(QStringLiteral("bc%1%2").arg(b).arg(z)), CGNS_ENUMV(BCWall),
                              CGNS_ENUMV(PointRange), 2, range, &BC);
                cg_boco_gridlocation_write(fn, B, Z, BC, CGNS_ENUMV(FaceCenter));
                // Only the last zone of the last base has a solution, so HasFlowSolution() finds
                // it only if it looks past the first zone and the first base.
                if (b == 2 && z == 3) {
                    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
                    int F = 0;
                    cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Mach ", x, &F);
                }
            }
        }
        cg_close(fn);
    }
    CGridIO io;
    // Zones are numbered within their base: base 2's zones do not hide base 1's.
    const QMap<SCgnsZoneKey, QString> zones = io.GetZoneNames(path);
    QCOMPARE(zones, (QMap<SCgnsZoneKey, QString>{{{1, 1}, "B1Z1"}, {{1, 2}, "B1Z2"}, {{1, 3}, "B1Z3"},
                                                  {{2, 1}, "B2Z1"}, {{2, 2}, "B2Z2"}, {{2, 3}, "B2Z3"}}));
    QVERIFY(io.HasFlowSolution(path));
    QVERIFY(!io.HasFlowSolution(m_dir.filePath(QStringLiteral("typed.cgns"))));
    QVERIFY(io.GetZoneNames(m_dir.filePath(QStringLiteral("absent.cgns"))).isEmpty());

    // A zone's boundary names are those of its own base.
    QSet<QString> names;
    io.GetBoundaryNames(path, 1, 2, names);
    QCOMPARE(names, (QSet<QString>{"bc12"}));
    names.clear();
    io.GetBoundaryNames(path, 2, 2, names);
    QCOMPARE(names, (QSet<QString>{"bc22"}));
    names.clear();
    // Neither base 3 nor zone 4 exists. Such a query must leave the set as it was, here empty.
    io.GetBoundaryNames(path, 3, 1, names);
    io.GetBoundaryNames(path, 1, 4, names);
    QVERIFY(names.isEmpty());

    names.clear();
    io.ScanUnstructuredGridFile(path, names);
    // Two bases of three zones with one boundary each, and no name occurs twice, so the set holds
    // six.
    QCOMPARE(names.size(), 6);
    QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(path), int(GridFormat_UnstructuredCgns));
    qint64 v = 0, c = 0;
    int n = 0;
    // After the scan the counts of base 2, zone 3 are in the cache: 4 vertices and 1 cell.
    QVERIFY(GetZoneCountCache().FindStampedEntry(path, 2, 3, &v, &c, &n));
    QCOMPARE(v, qint64(4));
    QCOMPARE(c, qint64(1));
    QCOMPARE(n, 3);

    // A structured file is cached as such and contributes nothing.
    const QString structured = m_dir.filePath(QStringLiteral("structured.cgns"));
    {
        int fn = 0, B = 0, Z = 0, C = 0;
        QCOMPARE(cg_open(QFile::encodeName(structured).constData(), CG_MODE_WRITE, &fn), 0);
        cg_base_write(fn, "Base", 3, 3, &B);
        // For a structured zone the sizes are vertices, cells and boundary vertices, each along
        // three directions: 2 x 2 x 2 nodes around one cell.
        cgsize_t size[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
        cg_zone_write(fn, B, "Block", size, CGNS_ENUMV(Structured), &Z);
        double x[8] = {0, 1, 0, 1, 0, 1, 0, 1};
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), name, x, &C);
        cg_close(fn);
    }
    names.clear();
    io.ScanUnstructuredGridFile(structured, names);
    QVERIFY(names.isEmpty());
    QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(structured), int(GridFormat_StructuredCgns));
    // Once cached as structured the scan stops at once.
    io.ScanUnstructuredGridFile(structured, names);
    QVERIFY(names.isEmpty());
    // A structured file has no node scalars, whether its kind is known or not.
    QVERIFY(io.GetScalarNames(structured).isEmpty());
    // With the format code forgotten, the call has to find the kind from the file itself, and the
    // comparison below expects it to be recorded again.
    CGridFileCaches::Instance()->ClearCaches();
    QVERIFY(io.GetScalarNames(structured).isEmpty());
    QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(structured), int(GridFormat_StructuredCgns));
    // Neither is anything that is not CGNS.
    const QString text = m_dir.filePath(QStringLiteral("notes.cgns"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // The name ends in .cgns but the contents are plain text, so the extension must not decide.
    notes.write("not a grid\n");
    notes.close();
    QVERIFY(io.GetScalarNames(text).isEmpty());
}

// Nodal values over three partitions (sizes 5, 7, 4); "bad" makes the
// second partition unreadable.
void TestCgnsUnsRead::nodeScalars_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("bad");
    QTest::newRow("double field") << QStringLiteral("Pressure") << false;
    // The expected value passes through float in the test as well, so it goes through the same
    // conversion as the stored one.
    QTest::newRow("single field read as doubles") << QStringLiteral("Density") << false;
    QTest::newRow("X") << QStringLiteral("X") << false;
    QTest::newRow("Y") << QStringLiteral("Y") << false;
    QTest::newRow("Z") << QStringLiteral("Z") << false;
    QTest::newRow("Y, second partition lacks coordinates") << QStringLiteral("Y") << true;
    QTest::newRow("field, second partition lacks the field") << QStringLiteral("Pressure") << true;
    QTest::newRow("unknown field") << QStringLiteral("Nothing") << false;
}

void TestCgnsUnsRead::nodeScalars()
{
    QFETCH(QString, field);
    QFETCH(bool, bad);
    // The joined values number 5 + 7 + 4 = 16, and the partitions start at 0, 5 and 12.
    const int sizes[3] = {5, 7, 4};
    QStringList parts;
    for (int p = 0; p < 3; ++p) {
        SPart part;
        part.nv = sizes[p];
        part.seed = p + 1;
        part.zoneCells = 1;
        part.sections.push_back({"Tets", CGNS_ENUMV(TETRA_4), 1, 1, Tets(1)});
        // In the bad rows the second partition has neither a solution nor CoordinateY and
        // CoordinateZ, while its vertex count stays right. CoordinateX is still there, so X is not
        // among those rows.
        part.withField = !(bad && p == 1);
        part.ncoords = bad && p == 1 ? 1 : 3;
        parts << m_dir.filePath(QStringLiteral("scalar%1%2.cgns").arg(p).arg(bad));
        WritePart(parts.last(), part);
    }
    CGridIO io;
    std::vector<double> values;
    qint64 count = 0;
    const qint64 opensBefore = Cgns::OpenCount();
    const bool ok = io.ReadNodeScalar(parts, field, values, &count);
    // The count has to be right even when the read fails: counting takes the declared vertices,
    // and the missing data is met only later. The size of values below is checked in failing rows
    // as well.
    QCOMPARE(count, qint64(16));
    QCOMPARE(ok, !bad && field != QLatin1String("Nothing"));
    // Each open reads the file's whole node tree: the passes that count and
    // read share one open of each partition.
    if (ok)
        QCOMPARE(Cgns::OpenCount() - opensBefore, qint64(parts.size()));
    QCOMPARE(values.size(), size_t(16));
    qint64 at = 0;
    // The values are compared only after a successful read. at runs on across the partitions,
    // while i starts again in each of them.
    for (int p = 0; p < 3 && ok; ++p) {
        for (qint64 i = 0; i < sizes[p]; ++i, ++at) {
            double expected = 0.0;
            if (field == QLatin1String("Pressure"))
                expected = FieldValue(p + 1, i);
            else if (field == QLatin1String("Density"))
                expected = double(float(-FieldValue(p + 1, i)));
            else
                expected = Coord(p + 1, field == QLatin1String("X") ? 0 : field == QLatin1String("Y") ? 1 : 2, i);
            QCOMPARE(values[size_t(at)], expected);
        }
    }
    if (!bad) {
        // Field names come in the order in which they were written and are not sorted.
        QCOMPARE(io.ReadNodeScalarNames(parts[0]), (QStringList{"Pressure", "Density"}));
        // A file not seen before is opened once for its kind and names.
        CGridFileCaches::Instance()->ClearCaches();
        const qint64 opens = Cgns::OpenCount();
        QCOMPARE(io.GetScalarNames(parts[0]), (QStringList{"Pressure", "Density"}));
        QCOMPARE(Cgns::OpenCount() - opens, qint64(1));
        QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(parts[0]), int(GridFormat_UnstructuredCgns));
        QCOMPARE(io.GetScalarNames(parts[0]), (QStringList{"Pressure", "Density"}));
        // opens is still the total from before the first query, so 2 means one more open. The
        // second call knows the kind from the cache but reads the names from the file again.
        QCOMPARE(Cgns::OpenCount() - opens, qint64(2));
        CUnstructuredGridArrays grid(parts[0]);
        const qint64 withGrid = Cgns::OpenCount();
        // Coordinates and values come from the same single open of each partition.
        QVERIFY(io.ReadNodeScalarWithGrid(parts, QStringLiteral("Pressure"), values, &count, grid));
        QCOMPARE(Cgns::OpenCount() - withGrid, qint64(parts.size()));
        QCOMPARE(grid.GetPointCount(), qint64(16));
        // Node 12 is the first of the third partition, after 5 + 7 nodes, so both arrays have to
        // be joined in the same order.
        QCOMPARE(grid.GetDoubleCoordinates(0)[12], Coord(3, 0, 0));
        QCOMPARE(values[12], FieldValue(3, 0));
    }
}

// vorna-gridinfo prints each unstructured zone's cells by element type.
void TestCgnsUnsRead::gridInfoTool()
{
    const QString cgns = m_dir.filePath(QStringLiteral("info.cgns"));
    WritePart(cgns, TypedPart(10, 1));
    QProcess p;
    // Runs the built program itself, so the tool must have been built before this test. It gets
    // two files of different formats in one call.
    p.start(QStringLiteral(VORNA_BINARY_DIR "/src/tools/gridinfo/vorna-gridinfo"),
            {cgns, QStringLiteral(VORNA_TEST_DATA_DIR "/starcd/cube.vrt")});
    // False if the tool does not start or is still running after 60 seconds.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    // Each text has to occur somewhere in the output; their order is not checked. The texts with
    // several lines also fix the line breaks and the order within a block.
    for (const char *line : {"format code: 46", "zone 1 (Zone): 10 points, 8 cells\n  TETRA_4: 7\n  PENTA_6: 1\n",
                             "  boundary Outlet: 1 faces\n  boundary inlet: 1 faces\n  boundary wall: 2 faces\n",
                             "format code: 45", "zone 1: 8 points, 0 cells\n  boundary bottom: 1 faces\n",
                             "  boundary sides: 4 faces\n  x: min 0.5 max 1.5"})
        QVERIFY2(out.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QStringLiteral(" not in ") + out));
}

// The grid objects load through the file reader: a good partition set, a
// bad one (nothing kept), a Star-CD grid, and a kind that does not match.
void TestCgnsUnsRead::gridObjects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("cells");
    // Partitions of 8 and 12 nodes have 5 + 1 and 9 + 1 cells.
    QTest::newRow("CGNS partitions") << 0 << 0 << qint64(6 + 10);
    QTest::newRow("CGNS node out of range") << 1 << 3 << qint64(0);
    // The Star-CD sample loads with status 0 although it yields no cells, so a cell count of 0
    // does not by itself mean a failure.
    QTest::newRow("Star-CD") << 2 << 0 << qint64(0);
    QTest::newRow("CGNS file in a Star-CD grid") << 3 << 5 << qint64(0);
}

void TestCgnsUnsRead::gridObjects()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(qint64, cells);
    QString name = QStringLiteral(VORNA_TEST_DATA_DIR "/starcd/cube.vrt");
    if (kind != 2) {
        SPart first = TypedPart(8, 1);
        // Node numbers start at 1, so 0 is the first value below the range; failures() tests the
        // first one above it.
        if (kind == 1)
            first.sections[0].conn[0] = 0;
        WritePart(m_dir.filePath(QStringLiteral("obj%1a.cgns").arg(kind)), first);
        WritePart(m_dir.filePath(QStringLiteral("obj%1b.cgns").arg(kind)), TypedPart(12, 2));
        name = m_dir.filePath(QStringLiteral("obj%1.lay").arg(kind));
        // arg() replaces both occurrences of %1, so one argument fills in both partition names.
        QVERIFY(WriteText(name, QStringLiteral("FIELDVIEW LAYOUT 1\nobj%1a.cgns\nobj%1b.cgns\n").arg(kind).toUtf8()));
    }
    std::unique_ptr<CUnstructuredPointGrid> grid;
    // Kind 3 comes here as well: it gives the layout of CGNS files to a Star-CD grid, which has to
    // refuse it.
    if (kind >= 2)
        grid = std::make_unique<CGridStarCDASCII>(MakeUnstructuredGridFileReaderFactory());
    else
        grid = std::make_unique<CGridCGNS>(MakeUnstructuredGridFileReaderFactory());
    grid->Init(name, 1, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
    QCOMPARE(grid->Load(), status);
    QCOMPARE(grid->GetCellCount(), cells);
    if (kind == 0) {
        // Node 8 is the first node of the second partition, whose seed is 2.
        QCOMPARE(grid->GetPoint(qint64(8)), DVector3D(Coord(2, 0, 0), Coord(2, 1, 0), Coord(2, 2, 0)));
        QCOMPARE(*grid->GetBoundaryNameList(false), (QStringList{"Outlet", "inlet", "wall"}));
        // The first outlet is nodes 6, 7, 8, or 5..7 from 0. The second is 9..11 in its own
        // partition and moves up by the 8 nodes before it.
        QCOMPARE((*grid->GetBoundaryElementList(false))[0], CgnsUnsReadFaces({{5, 6, 7}, {17, 18, 19}}));
        // The first partition has the cells 0 to 5, so cell 7 is the second one of the second
        // partition.
        QCOMPARE(grid->GetCellRecords()[7].nodeOffset, qint64(8));
    }
    if (kind == 2) {
        QCOMPARE(grid->GetPoint(qint64(6)), DVector3D(1.5, -1.0, 3.0));
        QCOMPARE(grid->GetBoundaryNameList(false)->size(), 3);
    }
    // The list is dereferenced after a failed load too, so the grid must still provide one, and it
    // must be empty.
    if (status != 0)
        QVERIFY(grid->GetBoundaryNameList(false)->isEmpty());
}

QTEST_GUILESS_MAIN(TestCgnsUnsRead)
#include "tst_cgns_unsread.moc"
