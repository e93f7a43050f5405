// PLOT3D grid and Q files written by an independent writer (the CGNS
// conversion tool, from a file written with the CGNS library) loaded as a
// PLOT3D simulation: the blocks, and R ... RE read back through the solution
// manager equal to what went into the CGNS file.

#include "plot3dsimulationfixture.h"

#include "grid/gridfiledescriptor.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "solution/solutionmanager.h"

#include <cgnslib.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace
{
// The order matters: toolOutputLoads reads R, RU, RV, RW and RE back by the same index, so entry f
// here must stay the quantity that name f stands for there.
const char *const kFields[5] = {"Density", "MomentumX", "MomentumY", "MomentumZ", "EnergyStagnationDensity"};

// Zone, field and point each add their own share: zone 1, field 2, point 3 gives 1 + 1 + 0.5 +
// 0.003 = 2.503. The largest zone has 16 points, so the point term stays at or below 0.015 and
// cannot reach the 0.25 between two fields; a swapped field or a shifted point therefore changes
// the value.
double FieldValue(int zone, int field, qint64 point)
{
    return 1.0 + zone + 0.25 * field + 0.001 * double(point);
}

// Zone 1, axis 2, point 3 gives 10 + 2 + 1.5 = 13.5.
double Coordinate(int zone, int axis, qint64 point)
{
    return 10.0 * zone + axis + 0.5 * double(point);
}
} // namespace

class TestPlot3DSimulationCgns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolOutputLoads_data();
    void toolOutputLoads();

private:
    void WriteCgns(const QString &path);

    CBlockTestHost m_host;
    QTemporaryDir m_dir;
    QString m_tool;
    // Three different shapes of 12, 16 and 12 points, so a block taken for another one, or axes
    // taken in another order, fails the dimension comparison.
    const QVector<IVector3D> m_dims{IVector3D(3, 2, 2), IVector3D(2, 4, 2), IVector3D(2, 2, 3)};
};

void TestPlot3DSimulationCgns::initTestCase()
{
    m_tool = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    // A skip in initTestCase skips the data rows too, so a machine without the tool reports a skip
    // and not a failure.
    if (m_tool.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    QVERIFY(m_dir.isValid());
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    WriteCgns(m_dir.filePath(QStringLiteral("flow.cgns")));
}

void TestPlot3DSimulationCgns::cleanupTestCase()
{
    // The maker was given the address of m_host, a member of this object, so it is withdrawn
    // before the object goes.
    CBlock::InstallSelectableMaker(nullptr);
}

// A failing QCOMPARE returns from this helper only, not from initTestCase. It still marks
// initTestCase as failed, and Qt Test then runs none of the data rows on a half-written file.
void TestPlot3DSimulationCgns::WriteCgns(const QString &path)
{
    int fn = 0, B = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), 0);
    QCOMPARE(cg_base_write(fn, "Base", 3, 3, &B), 0);
    for (int z = 0; z < m_dims.size(); ++z) {
        const IVector3D &d = m_dims[z];
        // The CGNS size of a structured zone is vertices, then cells, then boundary vertices,
        // three numbers each. Dimensions (3, 2, 2) give 3 2 2, 2 1 1, 0 0 0.
        cgsize_t size[9] = {cgsize_t(d.x), cgsize_t(d.y), cgsize_t(d.z), cgsize_t(d.x - 1), cgsize_t(d.y - 1),
                            cgsize_t(d.z - 1), 0, 0, 0};
        int Z = 0, C = 0, S = 0, F = 0;
        const QByteArray name = QStringLiteral("Zone%1").arg(z + 1).toLatin1();
        QCOMPARE(cg_zone_write(fn, B, name.constData(), size, CGNS_ENUMV(Structured), &Z), 0);
        const qint64 n = d.x * d.y * d.z;
        static const char *const names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<double> xyz(static_cast<size_t>(n));
            // The flat index p runs with the first direction fastest, as CGNS stores its arrays.
            // The read-back uses the same flat index, so no conversion to i, j, k is needed on
            // either side.
            for (qint64 p = 0; p < n; ++p)
                xyz[size_t(p)] = Coordinate(z, axis, p);
            QCOMPARE(cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[axis], xyz.data(), &C), 0);
        }
        // Vertex location means one value for each grid point, which is why the field arrays have
        // the same length n as the coordinates.
        QCOMPARE(cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S), 0);
        for (int f = 0; f < 5; ++f) {
            std::vector<double> values(static_cast<size_t>(n));
            for (qint64 p = 0; p < n; ++p)
                values[size_t(p)] = FieldValue(z, f, p);
            QCOMPARE(cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), kFields[f], values.data(), &F), 0);
        }
    }
    // The file has to be closed before the converter, a separate process, opens it.
    QCOMPARE(cg_close(fn), 0);
}

void TestPlot3DSimulationCgns::toolOutputLoads_data()
{
    QTest::addColumn<QStringList>("options");
    // Tells the comparison whether the values passed through single precision on their way into
    // the Q file.
    QTest::addColumn<bool>("isDouble");
    QTest::newRow("double with iblank") << QStringList{"-d"} << true;
    QTest::newRow("single Fortran without iblank") << QStringList{"-u", "-n"} << false;
}

void TestPlot3DSimulationCgns::toolOutputLoads()
{
    QFETCH(QStringList, options);
    QFETCH(bool, isDouble);
    // Each row gets its own pair of files, with no blanks in the names, for example
    // double-with-iblank.xyz, so one row never reads what another has written.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString grid = m_dir.filePath(tag + QStringLiteral(".xyz"));
    const QString q = m_dir.filePath(tag + QStringLiteral(".q"));
    QProcess tool;
    tool.start(m_tool, options + QStringList{m_dir.filePath(QStringLiteral("flow.cgns")), grid, q});
    // Also false when the program could not be started or runs longer than 60 seconds; the exit
    // code below means something only after a finished run.
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    // The records as the PLOT3D dialog describes the two files.
    const CSolutionFileProbe probe;
    CDataPack gridRecord = DescribeDataFile(grid, &probe);
    // Checked before the load, so a wrong header reading shows up here and not as a wrong block
    // later.
    QCOMPARE(gridRecord.ToIVector3DList(gridRecord.GetInt64List(QStringLiteral("GridDimList"), {})), m_dims);
    // Selects the three blocks by their place in the file, counted from 0; the block names checked
    // below count from 1.
    gridRecord.SetInt64List(QStringLiteral("FileIndexList"), {0, 1, 2}, {});
    const CDataPack qRecord = DescribeDataFile(q, &probe);

    auto *simulation = new CPlot3DSimulation;
    const qint64 viewer = 41;
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    QVERIFY(simulation->LoadData(gridRecord, qRecord, {}, false, false));
    QCOMPARE(simulation->GetItemCount(), 3);
    for (int b = 0; b < m_dims.size(); ++b) {
        const qint64 block = simulation->FindBlockIdByFileIndex(b);
        QCOMPARE(simulation->GetItem(block, -1)->GetNamePart(0), QStringLiteral("Block %1").arg(b + 1));
        QCOMPARE(simulation->GetItem(block, -1)->GetDimensions(), m_dims[b]);
        for (int f = 0; f < 5; ++f) {
            const QString name = QStringList{"R", "RU", "RV", "RW", "RE"}.at(f);
            // The range is inclusive and counts from 1, so (1, 1, 1) to the block's dimensions
            // covers the whole block. The time -1.0 goes with a load that reads no time steps.
            ISolution *values = CSolutionManager::Instance()->GetSolution(VertexVariable(id, name), id, block, -1.0,
                                                                          IVector3D(1, 1, 1), m_dims[b]);
            QVERIFY(values);
            const qint64 n = m_dims[b].x * m_dims[b].y * m_dims[b].z;
            for (qint64 p = 0; p < n; ++p) {
                const double want = FieldValue(b, f, p);
                // QCOMPARE allows doubles a relative difference of only about 1e-12, far less than
                // the rounding to float, so the expected value has to take the same rounding in
                // the single precision row.
                QCOMPARE(values->GetValue(p), isDouble ? want : double(float(want)));
            }
            values->Dispose();
        }
    }
    CSimulationManager::Instance()->RemoveViewer(viewer);
    // Objects released with deleteLater wait for an event loop, and none is running here, so their
    // deletion is forced before the next row starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestPlot3DSimulationCgns)
#include "tst_plot3dsimulationcgns.moc"
