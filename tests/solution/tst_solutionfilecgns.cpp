// Structured CGNS solutions from files written by the CGNS library and, for
// the 4.x layout and broken files, by the HDF5 fixture writer: coordinates
// and FlowSolution fields by their deduplicated names, cell-centred fields
// averaged onto the vertices (with and without rind, 3-D and 2-D zones),
// detection by the first zone, the reader's messages, and Q files written
// by cgns_to_plot3d.

#include "solutionfiletestutil.h"
#include "../grid/cgnsfixtures.h"
#include "../grid/logcollector.h"

#include "grid/gridio/gridfilecaches.h"
#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionio/solutionformat.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionio/solutionio.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <vector>

namespace {

// Field f of zone z at vertex or cell p: exact in single precision.
double FieldValue(int z, int f, qint64 p)
{
    // Steps of 0.25 are exact in binary. Fields of a zone stay 100 apart, so their values do not
    // meet while p is below 400.
    return z * 1000.0 + f * 100.0 + double(p) * 0.25;
}

double Coordinate(int z, int axis, qint64 p)
{
    // At one and the same p the three axes always differ, so reading the wrong coordinate array is
    // noticed.
    return z * 10.0 + axis + double(p) * 0.5;
}

// One zone to be written. The counts ni, nj and nk are vertices even when the fields sit in the
// cells, and a field's position in the list is the f given to FieldValue.
struct SZoneSpec
{
    const char *name;
    qint64 ni, nj, nk;
    QStringList fields;
    CGNS_ENUMT(GridLocation_t) location = CGNS_ENUMV(Vertex);
    int rind = 0; // planes on every side of the field arrays
};

// Writes a 3-D structured file with the CGNS library: coordinates and one
// FlowSolution per zone.
void WriteStructured(const QString &path, const QVector<SZoneSpec> &zones)
{
    int fn = 0, B = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    QCOMPARE(cg_base_write(fn, "Base", 3, 3, &B), 0);
    // z counts from 0 and feeds the test values, while the handles B, Z and S returned by the
    // library count from 1.
    for (int z = 0; z < zones.size(); ++z) {
        const SZoneSpec &spec = zones[z];
        // Three vertex counts, three cell counts, then three boundary vertex counts, which are
        // zero for structured zones.
        cgsize_t size[9] = {spec.ni, spec.nj, spec.nk, spec.ni - 1, spec.nj - 1, spec.nk - 1, 0, 0, 0};
        int Z = 0, C = 0, S = 0, F = 0;
        QCOMPARE(cg_zone_write(fn, B, spec.name, size, CGNS_ENUMV(Structured), &Z), 0);
        const qint64 n = spec.ni * spec.nj * spec.nk;
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> xyz(static_cast<size_t>(n));
            for (qint64 p = 0; p < n; ++p)
                xyz[size_t(p)] = Coordinate(z, axis, p);
            QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[axis], xyz.data(), &C), 0);
        }
        // A zone without fields gets no FlowSolution node at all; firstZoneDecides relies on this.
        if (spec.fields.isEmpty())
            continue;
        QCOMPARE(cg_sol_write(fn, B, Z, "FlowSolution", spec.location, &S), 0);
        const bool cells = spec.location == CGNS_ENUMV(CellCenter);
        const qint64 r = spec.rind;
        // Cells are one fewer than vertices along each axis, and the rind adds r planes at both
        // ends. Three vertices with one rind plane give 2 + 2 = 4 cell values.
        const qint64 ext[3] = {(cells ? spec.ni - 1 : spec.ni) + 2 * r, (cells ? spec.nj - 1 : spec.nj) + 2 * r,
                               (cells ? spec.nk - 1 : spec.nk) + 2 * r};
        if (r > 0) {
            // The rind is written at the node the library currently points to, so the goto comes
            // first. Both come before the fields, because the library takes the size of each field
            // array from the rind already set.
            QCOMPARE(cg_goto(fn, B, "Zone_t", Z, "FlowSolution_t", S, "end"), 0);
            int rind[6] = {int(r), int(r), int(r), int(r), int(r), int(r)};
            QCOMPARE(cg_rind_write(rind), 0);
        }
        for (int f = 0; f < spec.fields.size(); ++f) {
            // The core holds FieldValue by core index; rind planes hold -1.
            std::vector<double> values(size_t(ext[0] * ext[1] * ext[2]), -1.0);
            qint64 core = 0;
            // The core is filled with i fastest and core counts only its own points, so the
            // expected values are the same with and without rind. No FieldValue is negative, so a
            // -1 in a result can only come from a rind plane.
            for (qint64 k = r; k < ext[2] - r; ++k)
                for (qint64 j = r; j < ext[1] - r; ++j)
                    for (qint64 i = r; i < ext[0] - r; ++i)
                        values[size_t((k * ext[1] + j) * ext[0] + i)] = FieldValue(z, f, core++);
            const QByteArray name = spec.fields[f].toLatin1();
            QCOMPARE(cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), name.constData(), values.data(), &F), 0);
        }
    }
    QCOMPARE(cg_close(fn), 0);
}

// Reads variable v of block b as the application does (single precision:
// structured CGNS solutions are not of a double-precision format).
std::vector<double> ReadVariable(const QString &path, qint64 b, qint64 v, const IVector3D &dims, int *status)
{
    // The status is stored before the values are fetched, and callers check it first: after a
    // failed load the values mean nothing.
    const auto solution = MakeFileSolution(path, false, b, v, dims);
    *status = solution->Load();
    return HeldValues(*solution);
}

} // namespace

class TestSolutionFileCgns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before each test function and each data row. The rows of messages() write the same path
    // again, so contents cached from an earlier row must not answer for the new file.
    void init()
    {
        CSolutionFileCaches::Instance()->ClearCaches();
        CGridFileCaches::Instance()->ClearCaches();
        TestLog::Start();
    }
    void cleanup() { TestLog::Stop(); }

    void fieldsByDeduplicatedNames();
    void cellCentredFields_data();
    void cellCentredFields();
    void vertexFieldWithRind();
    void twoDimensionalCellCounts();
    void layoutOfLaterLibraries();
    void firstZoneDecides();
    void messages_data();
    void messages();
    void qFilesFromTheConverter();

private:
    // Shared by all tests, which therefore use file names of their own. The directory is removed
    // together with the test object.
    QTemporaryDir m_dir;
};

// Zone 1 holds Density and Pressure, zone 2 Pressure, Density and Mach: the
// names are Density, Pressure, Mach (variables 3, 4, 5), each read from its
// own array in every zone.
void TestSolutionFileCgns::fieldsByDeduplicatedNames()
{
    const QString path = m_dir.filePath(QStringLiteral("fields.cgns"));
    WriteStructured(path, {{"Zone1", 3, 2, 2, {"Density", "Pressure"}},
                           {"Zone2", 2, 4, 3, {"Pressure", "Density", "Mach"}}});
    QCOMPARE(DetectSolutionFormat(path), 42);
    QCOMPARE(ReadSolutionDimensions(path), (QVector<IVector3D>{IVector3D(3, 2, 2), IVector3D(2, 4, 3)}));
    // Three coordinates plus the three distinct names. Density and Pressure appear in both zones
    // but count once.
    QCOMPARE(GetSolutionVariableCount(path), qint64(6));

    const IVector3D dims(2, 4, 3);
    int status = -1;
    // Block and variable count from 0: block 1 is Zone2 and variable 0 is CoordinateX.
    const std::vector<double> x = ReadVariable(path, 1, 0, dims, &status);
    QCOMPARE(status, 0);
    QCOMPARE(x.size(), size_t(24));
    for (qint64 p = 0; p < 24; ++p)
        QCOMPARE(x[size_t(p)], Coordinate(1, 0, p));
    // Density is the second array of zone 2, Mach the third.
    const std::vector<double> density = ReadVariable(path, 1, 3, dims, &status);
    QCOMPARE(status, 0);
    const std::vector<double> mach = ReadVariable(path, 1, 5, dims, &status);
    QCOMPARE(status, 0);
    for (qint64 p = 0; p < 24; ++p) {
        // The second argument is the place in Zone2's own list, not the variable number: Density
        // is variable 3 but array 1, so its values start at 1100.
        QCOMPARE(density[size_t(p)], FieldValue(1, 1, p));
        QCOMPARE(mach[size_t(p)], FieldValue(1, 2, p));
    }
    // Read as doubles when asked to.
    CSolutionIO io;
    auto doubles = MakeFileSolution(path, true, 0, 4, IVector3D(3, 2, 2));
    // Calls the reader directly with the precision flag set, where ReadVariable goes through Load
    // with single precision.
    QCOMPARE(io.ReadCgnsStructuredSolution(doubles.get(), path, 0, 4, IVector3D(3, 2, 2), true), 0);
    // Entry 11 is the last of 3 * 2 * 2 points. Pressure is array 1 of the first zone, so the
    // value is 100 + 2.75.
    QCOMPARE(doubles->GetDoubleData()[11], FieldValue(0, 1, 11));
}

void TestSolutionFileCgns::cellCentredFields_data()
{
    QTest::addColumn<int>("rind");
    QTest::newRow("without rind") << 0;
    QTest::newRow("with one rind plane") << 1;
}

// A 3x3x3-vertex zone with 2x2x2 cells: the corner vertex reads cell
// (0, 0, 0), the centre the mean of all eight cells, an edge midpoint the
// mean of the two cells along it.
void TestSolutionFileCgns::cellCentredFields()
{
    QFETCH(int, rind);
    const QString path = m_dir.filePath(QStringLiteral("cells-%1.cgns").arg(rind));
    SZoneSpec spec{"Zone", 3, 3, 3, {"Temperature"}, CGNS_ENUMV(CellCenter), rind};
    WriteStructured(path, {spec});
    int status = -1;
    const std::vector<double> t = ReadVariable(path, 0, 3, IVector3D(3, 3, 3), &status);
    QCOMPARE(status, 0);
    // Cell index with i fastest over 2 cells per axis: (1, 0, 1) is cell 5 with value 1.25.
    auto cell = [](qint64 a, qint64 b, qint64 c) { return FieldValue(0, 0, (c * 2 + b) * 2 + a); };
    auto vertex = [&t](qint64 i, qint64 j, qint64 k) { return t[size_t((k * 3 + j) * 3 + i)]; };
    QCOMPARE(vertex(0, 0, 0), cell(0, 0, 0));
    QCOMPARE(vertex(2, 2, 2), cell(1, 1, 1));
    double all = 0.0;
    for (int c = 0; c < 8; ++c)
        all += FieldValue(0, 0, c);
    // The cells hold 0 to 1.75 in steps of 0.25, so the mean is 0.875. These sums and means are
    // exact in single precision too.
    QCOMPARE(vertex(1, 1, 1), all / 8.0);
    QCOMPARE(vertex(1, 0, 0), (cell(0, 0, 0) + cell(1, 0, 0)) / 2.0);
    // The midpoint of an edge along j at the far i and k: cells 5 and 7 give (1.25 + 1.75) / 2 =
    // 1.5.
    QCOMPARE(vertex(2, 1, 2), (cell(1, 0, 1) + cell(1, 1, 1)) / 2.0);
}

void TestSolutionFileCgns::vertexFieldWithRind()
{
    const QString path = m_dir.filePath(QStringLiteral("vertexrind.cgns"));
    // Two rind planes per side make the stored array 8 x 7 x 6, and the first core value lies at
    // (2 * 7 + 2) * 8 + 2 = 130. A reader that ignored the rind would return -1 at the first
    // vertex.
    WriteStructured(path, {{"Zone", 4, 3, 2, {"Density"}, CGNS_ENUMV(Vertex), 2}});
    int status = -1;
    const std::vector<double> d = ReadVariable(path, 0, 3, IVector3D(4, 3, 2), &status);
    QCOMPARE(status, 0);
    for (qint64 p = 0; p < 24; ++p)
        QCOMPARE(d[size_t(p)], FieldValue(0, 0, p));
}

// A 2-D zone of 3x3 vertices and 2x2 cells: its size array is (3, 3, 2, 2,
// 0, 0), so the cell counts are its third and fourth numbers.
void TestSolutionFileCgns::twoDimensionalCellCounts()
{
    const QString path = m_dir.filePath(QStringLiteral("plane.cgns"));
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    QCOMPARE(cg_base_write(fn, "Base", 2, 2, &B), 0);
    // In a 3-D zone the third number would be a vertex count. Here it is already the number of
    // cells along i, so the offset of the cell counts depends on the dimension of the base.
    cgsize_t size[6] = {3, 3, 2, 2, 0, 0};
    QCOMPARE(cg_zone_write(fn, B, "Plane", size, CGNS_ENUMV(Structured), &Z), 0);
    std::vector<double> xy(9);
    for (int p = 0; p < 9; ++p)
        xy[size_t(p)] = p;
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", xy.data(), &C), 0);
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", xy.data(), &C), 0);
    QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", xy.data(), &C), 0);
    QCOMPARE(cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(CellCenter), &S), 0);
    const double cells[4] = {1.0, 2.0, 4.0, 8.0};
    QCOMPARE(cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Heat", cells, &F), 0);
    QCOMPARE(cg_close(fn), 0);

    int status = -1;
    // The plane is asked for as one layer, with 1 as its third dimension.
    const std::vector<double> h = ReadVariable(path, 0, 3, IVector3D(3, 3, 1), &status);
    QCOMPARE(status, 0);
    // Corners take their only cell, edge midpoints the mean of two, as (1 + 2) / 2 = 1.5, and the
    // centre the mean of four, 15 / 4 = 3.75. Four different cell values make a swap of i and j
    // visible.
    QCOMPARE(h, (std::vector<double>{1.0, 1.5, 2.0, 2.5, 3.75, 5.0, 4.0, 6.0, 8.0}));
}

// The same reads on a file in the layout later libraries write (stamped
// 4.2, cell-centred field with uneven rind).
void TestSolutionFileCgns::layoutOfLaterLibraries()
{
    const QString path = m_dir.filePath(QStringLiteral("later.cgns"));
    {
        // The writer lives in a block of its own, so it is destroyed before the file is opened for
        // reading.
        CgnsFixture::CHdfCgnsWriter w(path, 4.2f);
        const QByteArray base = w.Base("Base", 3, 3);
        const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {3, 2, 2, 2, 1, 1, 0, 0, 0});
        const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
        for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
            w.Real8(grid, name, "DataArray_t", {3, 2, 2}, std::vector<double>(12, 0.5));
        const QByteArray sol = w.Empty(zone, "Sol", "FlowSolution_t");
        w.Text(sol, "GridLocation", "GridLocation_t", "CellCenter");
        // Pairs of low and high planes for i, j and k: one plane before the first cell in i and
        // one after the last in k. With 2 x 1 x 1 cells the array becomes 3 x 1 x 2.
        w.Int4(sol, "Rind", "Rind_t", {6}, {1, 0, 0, 0, 0, 1});
        // Cells (i, j, k) with i from -1 (rind) to 1, k from 0 to 1 (rind).
        w.Real8(sol, "Pressure", "DataArray_t", {3, 1, 2}, {-9, 10, 20, -9, -9, -9});
    }
    QCOMPARE(DetectSolutionFormat(path), 42);
    int status = -1;
    const std::vector<double> p = ReadVariable(path, 0, 3, IVector3D(3, 2, 2), &status);
    QCOMPARE(status, 0);
    // Along i the ends take the cells 10 and 20 and the middle vertex their mean. With a single
    // cell in j and k, all four lines of vertices are alike.
    const std::vector<double> row{10.0, 15.0, 20.0};
    for (int line = 0; line < 4; ++line)
        QCOMPARE(std::vector<double>(p.begin() + 3 * line, p.begin() + 3 * line + 3), row);
}

void TestSolutionFileCgns::firstZoneDecides()
{
    // Zones are numbered by name: "A" (unstructured) comes first.
    const QString path = m_dir.filePath(QStringLiteral("mixed.cgns"));
    int fn = 0, B = 0, Z = 0, C = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    QCOMPARE(cg_base_write(fn, "Base", 3, 3, &B), 0);
    // Four vertices, one cell and no boundary vertices: an unstructured zone has one number of
    // each kind.
    cgsize_t uns[3] = {4, 1, 0};
    QCOMPARE(cg_zone_write(fn, B, "A", uns, CGNS_ENUMV(Unstructured), &Z), 0);
    const std::vector<double> four{0, 1, 0, 0};
    for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
        QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), name, four.data(), &C), 0);
    cgsize_t structured[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
    QCOMPARE(cg_zone_write(fn, B, "B", structured, CGNS_ENUMV(Structured), &Z), 0);
    const std::vector<double> eight(8, 1.0);
    for (const char *name : {"CoordinateX", "CoordinateY", "CoordinateZ"})
        QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), name, eight.data(), &C), 0);
    QCOMPARE(cg_close(fn), 0);
    QVERIFY(!HasStructuredFirstCgnsZone(path));
    // The structured zone "B" does not help: with an unstructured first zone the file is not
    // detected as a solution, and the code is 0 instead of 42.
    QCOMPARE(DetectSolutionFormat(path), 0);

    const QString structuredPath = m_dir.filePath(QStringLiteral("structured.cgns"));
    WriteStructured(structuredPath, {{"Zone", 2, 2, 2, {}}});
    QCOMPARE(DetectSolutionFormat(structuredPath), 42);
    // Without any FlowSolution the file is still accepted and offers its three coordinates as
    // variables.
    QCOMPARE(GetSolutionVariableCount(structuredPath), qint64(3));
}

void TestSolutionFileCgns::messages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("block");
    QTest::addColumn<qint64>("variable");
    QTest::addColumn<QString>("message");
    // The %1 in each message stands for the full path, which is put in by the test because the
    // directory is known only at run time. This file is never written.
    QTest::newRow("cannot open") << "missing.cgns" << qint64(0) << qint64(0) << "CGNS: cannot open '%1'";
    // Blocks count from 0, so with two zones 2 is the first number out of range.
    QTest::newRow("block out of range") << "msg.cgns" << qint64(2) << qint64(0)
                                        << "CGNS: block 2 is out of range (2 structured zones) in '%1'";
    // The file has variables 0 to 4: three coordinates, Density and Mach. The count covers all
    // zones, so 5 is the first invalid index.
    QTest::newRow("solution index") << "msg.cgns" << qint64(0) << qint64(5)
                                    << "CGNS: solution index 5 is out of range in '%1'";
    // Mach exists in Zone2 only. Index 4 is valid for the file but block 0 has no such array, and
    // the message names the zone counting from 1.
    QTest::newRow("no field") << "msg.cgns" << qint64(0) << qint64(4)
                              << "CGNS: no field 'Mach' in zone 1 of base 1 in '%1'";
    // Density holds 2 * 2 * 1 = 4 values where the zone has 8 vertices.
    QTest::newRow("short array") << "short.cgns" << qint64(0) << qint64(3)
                                 << "CGNS: failed to read solution slot 3 of zone 1 in '%1'";
}

void TestSolutionFileCgns::messages()
{
    QFETCH(QString, file);
    QFETCH(qint64, block);
    QFETCH(qint64, variable);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(file);
    if (file == QLatin1String("msg.cgns")) {
        WriteStructured(path, {{"Zone1", 2, 2, 2, {"Density"}}, {"Zone2", 2, 2, 2, {"Density", "Mach"}}});
    } else if (file == QLatin1String("short.cgns")) {
        CgnsFixture::CHdfCgnsWriter w(path);
        const QByteArray base = w.Base("Base", 3, 3);
        const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
        const QByteArray sol = w.Empty(zone, "Sol", "FlowSolution_t");
        w.Real8(sol, "Density", "DataArray_t", {2, 2, 1}, std::vector<double>(4, 1.0));
    }
    const auto solution = MakeFileSolution(path, false, block, variable, IVector3D(2, 2, 2));
    CSolutionIO io;
    // Each of these failures returns 3, so only the logged message tells them apart.
    QCOMPARE(io.ReadCgnsStructuredSolution(solution.get(), path, block, variable, IVector3D(2, 2, 2), false), 3);
    QVERIFY2(TestLog::Logged(message.arg(path)), TestLog::All().constData());
    // A failed read must not leave a partly filled array in the solution.
    QVERIFY(!solution->GetFloatData());
}

// Q files written by the CGNS tools' converter from a file written by the
// CGNS library: the reader gives the fields as the library wrote them.
void TestSolutionFileCgns::qFilesFromTheConverter()
{
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (converter.isEmpty())
        QSKIP("cgns_to_plot3d (cgns-convert) is not installed");
    // In the order of the variables of a Q file, so that variable v read back is field v of the
    // written zone.
    const QStringList conservative{"Density", "MomentumX", "MomentumY", "MomentumZ", "EnergyStagnationDensity"};
    const QString cgns = m_dir.filePath(QStringLiteral("converted.cgns"));
    WriteStructured(cgns, {{"Zone1", 3, 4, 2, conservative}, {"Zone2", 2, 2, 5, conservative}});
    const QString xyz = m_dir.filePath(QStringLiteral("converted.xyz"));
    const QString q = m_dir.filePath(QStringLiteral("converted.q"));
    QProcess convert;
    // The -d option asks for double precision, which the check of the detected format below
    // requires.
    convert.start(converter, {QStringLiteral("-d"), cgns, xyz, q});
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);

    const int code = DetectSolutionFormat(q);
    // The exact code is left open; it only has to be a Q format in double precision.
    QVERIFY2(IsQFileFormat(code) && IsDoublePrecisionSolutionFormat(code), qPrintable(QString::number(code)));
    const QVector<IVector3D> dims = ReadSolutionDimensions(q);
    QCOMPARE(dims, (QVector<IVector3D>{IVector3D(3, 4, 2), IVector3D(2, 2, 5)}));
    for (int b = 0; b < 2; ++b) {
        for (int v = 0; v < 5; ++v) {
            // A Q file holds no coordinates, so variable 0 is already Density, whereas in the CGNS
            // file the fields start at 3.
            const auto solution = MakeFileSolution(q, true, b, v, dims[b]);
            QCOMPARE(solution->Load(), 0);
            const std::vector<double> values = HeldValues(*solution);
            for (size_t p = 0; p < values.size(); ++p)
                QCOMPARE(values[p], FieldValue(b, v, qint64(p)));
        }
    }
}

QTEST_GUILESS_MAIN(TestSolutionFileCgns)
#include "tst_solutionfilecgns.moc"
