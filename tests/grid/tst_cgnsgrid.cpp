// Structured CGNS grid files: block numbering across bases, sizes, field
// names and coordinate reading, on files written by the CGNS library.

#include "cgnsfixtures.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridformat.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <array>

namespace {

// Log shared by the message handler and the test slots. It has to be global because
// qInstallMessageHandler takes a plain function pointer, which carries no object to write to.
// init() empties it, so what a test finds here came from its own run.
QStringList g_cgnsGridMessages;

// Drops the message type, so a debug line counts as much as a warning: a test that expects silence
// fails on either, and one that expects a message does not check its severity. While it is
// installed nothing is printed, which is why failing checks print the list themselves.
void CgnsGridCaptureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_cgnsGridMessages << message;
}

// Coordinates of point p of block b, axis a: distinct for every point.
double Coordinate(int block, int axis, int p)
{
    // Block 1, axis 2, point 3 gives 100 + 20 + 0.046875 + 1/3. The step of 1/64 keeps axes apart
    // up to 640 points, far more than the zones here have. The third has no exact binary form, so
    // a value that went through float differs from its double, and the tests can tell the two
    // precisions apart.
    return block * 100.0 + axis * 10.0 + p * 0.015625 + 1.0 / 3.0;
}

// One zone for WriteFile. The tests fill it by position in braces, so the order of the members
// matters. For an unstructured zone just the name is used; size, single and fields are ignored,
// and a fixed tetrahedron is written instead.
struct SZoneLayout
{
    const char *name;
    bool structured;
    std::array<int, 3> size;
    // Selects the stored type of the coordinates only; solution fields are written as doubles
    // either way.
    bool single;
    // An empty list writes no FlowSolution node, so the zone then has no solution, not an empty
    // one.
    QStringList fields;
};

// Writes bases of zones with the library; the coordinates of the n-th
// structured zone in block order come from Coordinate(n, ...).
void WriteFile(const QString &path, const QVector<QVector<SZoneLayout>> &bases)
{
    int fn = 0;
    // A failed QCOMPARE returns from this helper alone. The failure is recorded, but the calling
    // test goes on with whatever file is there.
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    // Counts structured zones over the whole file and is not reset per base. It follows the order
    // of the layout, so a test that checks coordinates must list its zones in the order in which
    // the reader numbers them.
    int block = 0;
    for (int b = 0; b < bases.size(); ++b) {
        int B = 0;
        cg_base_write(fn, qPrintable(QString("Base%1").arg(b + 1)), 3, 3, &B);
        for (const SZoneLayout &zone : bases[b]) {
            int Z = 0, C = 0;
            if (zone.structured) {
                // Vertices, cells, then boundary vertices per direction, the last zero for
                // structured zones. A 3 x 2 x 2 zone becomes {3, 2, 2, 2, 1, 1, 0, 0, 0}.
                cgsize_t size[9] = {zone.size[0], zone.size[1], zone.size[2],
                                    zone.size[0] - 1, zone.size[1] - 1, zone.size[2] - 1, 0, 0, 0};
                cg_zone_write(fn, B, zone.name, size, CGNS_ENUMV(Structured), &Z);
                const int n = zone.size[0] * zone.size[1] * zone.size[2];
                static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
                for (int axis = 0; axis < 3; ++axis) {
                    std::vector<double> d(static_cast<size_t>(n));
                    std::vector<float> f(static_cast<size_t>(n));
                    for (int p = 0; p < n; ++p) {
                        d[size_t(p)] = Coordinate(block, axis, p);
                        // The float is cast from the double, not computed separately, so the test
                        // can rebuild the stored value as float(Coordinate(...)).
                        f[size_t(p)] = float(d[size_t(p)]);
                    }
                    if (zone.single)
                        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealSingle), names[axis], f.data(), &C);
                    else
                        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[axis], d.data(), &C);
                }
                if (!zone.fields.isEmpty()) {
                    int S = 0, F = 0;
                    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
                    // The values play no part in the tests; the solution is there for its field
                    // names.
                    std::vector<double> v(static_cast<size_t>(n), 1.0);
                    for (const QString &field : zone.fields)
                        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), field.toUtf8().constData(), v.data(), &F);
                }
                // Unstructured zones do not advance the number. With a_unst and B_struct in base 1
                // and "only" in base 2, B_struct is block 0 and "only" is block 1.
                ++block;
            } else {
                // Four vertices, one cell, no boundary vertices. The zone exists to be passed over
                // by the structured reader, so a single coordinate array is enough.
                cgsize_t size[3] = {4, 1, 0};
                cg_zone_write(fn, B, zone.name, size, CGNS_ENUMV(Unstructured), &Z);
                double x[4] = {0, 1, 0, 0};
                cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C);
                cgsize_t tet[4] = {1, 2, 3, 4};
                int S = 0;
                cg_section_write(fn, B, Z, "Tets", CGNS_ENUMV(TETRA_4), 1, 1, 0, tet, &S);
            }
        }
    }
    // The tests reopen the path at once, so the file must be complete and released here.
    cg_close(fn);
}

} // namespace

// Each slot writes its own file into the temporary directory and reads it back through the grid
// functions. Expected values come from the layout or from Coordinate(), not from a second reader.
// The slots share the message log and the directory, nothing else.
class TestCgnsGrid : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row as well as before each plain test, so messages of one
    // row cannot satisfy or spoil the next.
    void init()
    {
        g_cgnsGridMessages.clear();
        qInstallMessageHandler(CgnsGridCaptureMessages);
    }
    void cleanup()
    {
        // A null pointer puts Qt's default handler back. QtTest runs cleanup after a failed check
        // too, so the capture does not outlive its test.
        qInstallMessageHandler(nullptr);
    }

    // Base 1: an unstructured and a structured zone; base 2: one structured
    // zone. Zones are numbered by name within a base ("B" before "a").
    void numbersStructuredZonesAcrossBases()
    {
        const QString path = m_dir.filePath("bases.cgns");
        WriteFile(path, {{{"a_unst", false, {}, false, {}}, {"B_struct", true, {3, 2, 2}, false, {}}},
                         {{"only", true, {2, 3, 4}, true, {}}}});
        const auto dims = ReadCgnsGridDimensions(path);
        QCOMPARE(dims.size(), 2);
        QCOMPARE(dims[0], (std::array<qint64, 3>{3, 2, 2}));
        QCOMPARE(dims[1], (std::array<qint64, 3>{2, 3, 4}));
        for (int block = 0; block < 2; ++block) {
            CCgnsCoordinateBuffers buffers;
            std::array<qint64, 3> size{};
            // Zero means success. The optional last argument returns the block's vertex counts,
            // which must agree with ReadCgnsGridDimensions for the same block number.
            QCOMPARE(ReadStructuredCgnsBlock(path, block, buffers, &size), 0);
            QCOMPARE(size, dims[block]);
            const int n = int(size[0] * size[1] * size[2]);
            QCOMPARE(int(buffers.x.size()), n);
            for (int p = 0; p < n; ++p) {
                const bool single = block == 1;
                // Block 0 was written in double and block 1 in single precision. QCOMPARE allows
                // doubles a relative difference of about 1e-12, while rounding 1/3 to float shifts
                // it by about 3e-8, so a value that took the other path is caught.
                const double ex = Coordinate(block, 0, p), ey = Coordinate(block, 1, p), ez = Coordinate(block, 2, p);
                // Single-precision arrays arrive as the doubles of their floats.
                QCOMPARE(buffers.x[size_t(p)], single ? double(float(ex)) : ex);
                QCOMPARE(buffers.y[size_t(p)], single ? double(float(ey)) : ey);
                QCOMPARE(buffers.z[size_t(p)], single ? double(float(ez)) : ez);
            }
        }
        // A good read must be silent: even a debug message would fail here.
        QVERIFY(g_cgnsGridMessages.isEmpty());
    }

    void reportsFailures_data()
    {
        // "kind" picks the file that reportsFailures builds, and "%1" in a message stands for its
        // path. Status 3 is expected in all five rows, so it is the message that tells the causes
        // apart.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("block");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("block 5 of 3") << "three" << qint64(5) << 3
                                      << "Structured CGNS: block 5 is out of range (3 structured zones) in '%1'";
        QTest::newRow("negative block") << "three" << qint64(-1) << 3
                                        << "Structured CGNS: block -1 is out of range (3 structured zones) in '%1'";
        QTest::newRow("not a CGNS file") << "garbage" << qint64(0) << 3
                                         << "Failed to open structured CGNS file: %1";
        QTest::newRow("zone larger than its arrays") << "oversized" << qint64(0) << 3
                                                     << "Failed to read structured CGNS coordinate CoordinateX for zone 1 of base 1";
        QTest::newRow("missing CoordinateZ") << "noz" << qint64(0) << 3
                                             << "Failed to read structured CGNS coordinate CoordinateZ for zone 1 of base 1";
    }

    void reportsFailures()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, block);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(kind + ".cgns");
        if (kind == "three") {
            // Two zones in base 1 and one in base 2, so the count of 3 in the message can only
            // come from adding up both bases.
            WriteFile(path, {{{"z1", true, {2, 2, 2}, false, {}}, {"z2", true, {2, 2, 2}, false, {}}},
                             {{"z3", true, {2, 2, 2}, false, {}}}});
        } else if (kind == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'x'));
        } else {
            CgnsFixture::CHdfCgnsWriter w(path, 4.1f);
            const QByteArray base = w.Base("Base", 3, 3);
            // The oversized zone claims 100000 vertices per direction, 1e15 in total or 8e15 bytes
            // per coordinate, against eight stored values. A buffer sized from the claim could not
            // be allocated.
            const qint64 ni = kind == "oversized" ? 100000 : 2;
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {ni, ni, ni, ni - 1, ni - 1, ni - 1, 0, 0, 0}, true);
            const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
            if (kind == "noz") {
                // Consistent sizes except that CoordinateZ is missing.
                w.Int8(base, "unused", "UserDefinedData_t", {1}, {0});
            }
            // Neither kind gets a CoordinateZ. The oversized file is refused at CoordinateX
            // already, so the missing array is reached by the "noz" file alone, after X and Y have
            // been read.
            w.Real8(grid, "CoordinateX", "DataArray_t", {2, 2, 2}, std::vector<double>(8, 0.5));
            w.Real8(grid, "CoordinateY", "DataArray_t", {2, 2, 2}, std::vector<double>(8, 0.5));
            if (kind == "noz") {
                // Rewrite the zone sizes to match the stored arrays.
                hid_t ds = H5Dopen2(w.File(), QByteArray(zone + "/ data").constData(), H5P_DEFAULT);
                const qint64 sizes[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
                H5Dwrite(ds, H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, sizes);
                H5Dclose(ds);
            }
        }
        CCgnsCoordinateBuffers buffers;
        QCOMPARE(ReadStructuredCgnsBlock(path, block, buffers), status);
        // Nothing was allocated from the damaged sizes.
        QVERIFY(buffers.x.size() < 1000);
        // QString::arg prints a warning of its own when the text has no place marker. The handler
        // would record it, so messages without "%1" are left alone.
        const QString expected = message.contains("%1") ? message.arg(path) : message;
        // filter() matches substrings, so extra text around the message is accepted, but the
        // failure must be reported exactly once.
        QVERIFY2(g_cgnsGridMessages.filter(expected).size() == 1, qPrintable(g_cgnsGridMessages.join('\n')));
    }

    // A 2-D zone's third size value is a cell count, not a vertex count: it
    // reads as a single layer of its own vertices.
    void readsTwoDimensionalZones()
    {
        const QString path = m_dir.filePath("flat.cgns");
        int fn = 0, B = 0, Z = 0, C = 0;
        QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
        cg_base_write(fn, "Plane", 2, 3, &B);
        // With two index dimensions the order is vertices {4, 3}, cells {3, 2}, boundary {0, 0}.
        // Taking the third value for a vertex count would give 3 layers and 36 points where 12 are
        // stored.
        cgsize_t size[6] = {4, 3, 3, 2, 0, 0};
        cg_zone_write(fn, B, "Flat", size, CGNS_ENUMV(Structured), &Z);
        std::vector<double> x(12), y(12), z(12);
        for (int p = 0; p < 12; ++p) {
            x[size_t(p)] = Coordinate(0, 0, p);
            y[size_t(p)] = Coordinate(0, 1, p);
            z[size_t(p)] = Coordinate(0, 2, p);
        }
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x.data(), &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y.data(), &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z.data(), &C);
        cg_close(fn);

        QCOMPARE(ReadCgnsGridDimensions(path), (QVector<std::array<qint64, 3>>{{4, 3, 1}}));
        CCgnsCoordinateBuffers buffers;
        QCOMPARE(ReadStructuredCgnsBlock(path, 0, buffers), 0);
        // Whole vectors are compared with ==, so length and every bit of the value count here,
        // without the tolerance QCOMPARE gives single doubles.
        QCOMPARE(buffers.x, x);
        QCOMPARE(buffers.y, y);
        QCOMPARE(buffers.z, z);
        const SStructuredCgnsSummary summary = InspectStructuredCgnsFile(path);
        QCOMPARE(summary.cellDim, 2);
        QCOMPARE(summary.physDim, 3);
    }

    void collectsFieldNames()
    {
        const QString path = m_dir.filePath("fields.cgns");
        WriteFile(path, {{{"a", true, {2, 2, 2}, false, {" Pressure", "Density"}},
                          {"b", true, {2, 2, 2}, false, {}},
                          {"u", false, {}, false, {}}},
                         {{"c", true, {2, 2, 2}, false, {"Pressure", "Mach", "Density "}}}});
        // Names are trimmed, then duplicates dropped, in order of first appearance. Zone a gives
        // Pressure and Density; zone c adds just Mach, since its "Density " matches once the blank
        // is gone.
        QCOMPARE(ReadCgnsFileFieldNames(path), (QStringList{"Pressure", "Density", "Mach"}));
        // Held from opening through the reads by handle to the closing, and on to the end of the
        // function. InspectStructuredCgnsFile below therefore runs with the mutex already owned by
        // this thread.
        QMutexLocker lock(&GetCgnsMutex());
        int fn = 0;
        QVERIFY(OpenCgnsFile(path, &fn));
        // The second argument is a block number from 0 over the whole file, not a zone number: 2
        // reaches zone c in the second base. Block 1 has no solution and 3 is past the end because
        // "u" is not counted; both give an empty list.
        QCOMPARE(ReadCgnsZoneFieldNames(fn, 0), (QStringList{"Pressure", "Density"}));
        QCOMPARE(ReadCgnsZoneFieldNames(fn, 1), QStringList());
        QCOMPARE(ReadCgnsZoneFieldNames(fn, 2), (QStringList{"Pressure", "Mach", "Density"}));
        QCOMPARE(ReadCgnsZoneFieldNames(fn, 3), QStringList());
        CloseCgnsFile(fn);

        // The blanks around the path check that it is trimmed before the file is opened.
        const SStructuredCgnsSummary summary = InspectStructuredCgnsFile("  " + path + " ");
        QVERIFY(summary.opened);
        QCOMPARE(summary.cellDim, 3);
        QCOMPARE(summary.physDim, 3);
        QCOMPARE(summary.sizes.size(), 3);
        QCOMPARE(summary.fieldNames, (QStringList{"Pressure", "Density", "Mach"}));
    }

    void inspectsFilesWithoutStructuredZones()
    {
        const QString path = m_dir.filePath("unstructured.cgns");
        WriteFile(path, {{{"u", false, {}, false, {}}}});
        const SStructuredCgnsSummary summary = InspectStructuredCgnsFile(path);
        // "opened" separates the two empty results: a file without structured zones opens and
        // reports dimensions 0, although its base is 3-D, while a missing file does not open.
        QVERIFY(summary.opened);
        QCOMPARE(summary.cellDim, 0);
        QCOMPARE(summary.physDim, 0);
        QVERIFY(summary.sizes.isEmpty());
        QVERIFY(summary.fieldNames.isEmpty());

        const SStructuredCgnsSummary missing = InspectStructuredCgnsFile(m_dir.filePath("none.cgns"));
        QVERIFY(!missing.opened);
        QVERIFY(ReadCgnsGridDimensions(m_dir.filePath("none.cgns")).isEmpty());
    }

    // Detection looks for the HDF5 signature where the library does: at 0
    // and at every power of two from 512, behind a user block of that size.
    void detectedBehindUserBlocks_data()
    {
        QTest::addColumn<qint64>("userBlock");
        QTest::addColumn<bool>("structured");
        QTest::newRow("none") << qint64(0) << true;
        QTest::newRow("512 bytes") << qint64(512) << true;
        QTest::newRow("1 KiB, unstructured") << qint64(1024) << false;
        QTest::newRow("4 KiB") << qint64(4096) << true;
        QTest::newRow("64 KiB") << qint64(65536) << true;
        QTest::newRow("1 MiB") << (qint64(1) << 20) << true;
    }

    void detectedBehindUserBlocks()
    {
        QFETCH(qint64, userBlock);
        QFETCH(bool, structured);
        const QString path = m_dir.filePath(QStringLiteral("userblock%1.cgns").arg(userBlock));
        {
            CgnsFixture::CHdfCgnsWriter w(path, 4.2f, true, userBlock);
            const QByteArray base = w.Base("Base", 3, 3);
            // The zone type text is the one thing that differs between the two formats here; the
            // sizes are the same, so detection must go by the type.
            w.Zone(base, "Zone", structured ? "Structured" : "Unstructured", 1, {8, 1, 0});
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Checks the fixture itself: unless the signature really starts behind the user block, the
        // row would prove nothing about the search.
        QVERIFY(file.seek(userBlock));
        QCOMPARE(file.read(4), QByteArray("\x89HDF"));
        // The caches belong to a process-wide instance and outlive a test, so they are emptied to
        // make detection look at the file.
        CGridFileCaches::Instance()->ClearCaches();
        QCOMPARE(DetectGridFormat(path, true, true),
                 int(structured ? GridFormat_StructuredCgns : GridFormat_UnstructuredCgns));
    }

private:
    // Removed with its contents when the test object is destroyed. File names differ between
    // tests, so these do not overwrite each other's files.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCgnsGrid)
#include "tst_cgnsgrid.moc"
