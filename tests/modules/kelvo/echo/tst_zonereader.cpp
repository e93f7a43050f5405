// Zones, their grid blocks, boundary conditions and tolerances read back from
// the echo's topology and tolerance sections.

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"

#include "core/services/preferences.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/zone.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
using namespace KelvoFixture;

// The heading that opens the section in which zones are looked for. The same zone lines without it
// make the reader fail, as withoutTopology checks.
const QString kTopology = QStringLiteral("######## boundary conditions and grid topology ########");
// Closes a section. conditions() puts a valid boundary condition after it and expects that line to
// be left out.
const QString kEnd = QStringLiteral("##################################");

// Compares the name as the echo writes it, such as "wing @ left", not its split parts. With
// several zones of one name the first in the simulation's list is returned, and null when there is
// none.
CZone *ZoneNamed(const CKelvoSimulation &simulation, const QString &name)
{
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        if (zone && zone->GetAnalyzeName() == name)
            return zone;
    }
    return nullptr;
}

// Holds remote and local path prefixes in turn. remoteGridPaths sets it and cleanup() empties it.
const QString kZoneReaderPrefixKey = QStringLiteral("KELVO.PrefixTranslationList");

// The grid handed out by the manager is given back with Dispose() at once. After that the pointer
// is just compared with null and no longer used to reach the grid.
bool HasRegisteredGrid(const CZone &zone)
{
    IGrid *grid = CGridManager::Instance()->GetGrid(zone.GetSimulationId(), zone.GetItemId(), -1, -1.0);
    if (grid)
        grid->Dispose();
    return grid != nullptr;
}
} // namespace

class TestZoneReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutTopology();
    void zonesAndGrids();
    void conditions();
    void tildeZones_data();
    void tildeZones();
    void repeatedHeader();
    void sizeLines_data();
    void sizeLines();
    void malformedCondition();
    void gridFileLines_data();
    void gridFileLines();
    void notRegularGridFiles_data();
    void notRegularGridFiles();
    void remoteGridPaths_data();
    void remoteGridPaths();
    void tolerances();
    void manyZonesInOneFile();

private:
    std::unique_ptr<CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to m_shown in init() and not deleted here; cleanup() sets it to null once m_shown is
    // reset.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// No directory is stored in the simulation: each test passes the run directory to the reader as an
// argument.
void TestZoneReader::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{61});
}

void TestZoneReader::cleanup()
{
    // The preferences are one shared instance, so a pair set by remoteGridPaths would otherwise
    // still translate paths in later tests. It is done here and not in the test so that it also
    // happens when a check fails halfway.
    CPreferences::Instance()->SetStringList(kZoneReaderPrefixKey, QStringList(), QStringList());
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
    m_environment.reset();
}

// The zone lines are well formed, but no heading opens the section. The reader makes no zone,
// returns false and reports it once; just the start of the message is compared.
void TestZoneReader::withoutTopology()
{
    m_simulation->SetEchoLines({"# Execution H-hour: 1", "# zone wing", "# zone size: 2 x 2 x 2"});
    QVERIFY(!m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    QCOMPARE(m_simulation->GetItemCount(), 0);
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Analyze Error"));
    QVERIFY(asked.first().text.startsWith(QStringLiteral("The global.log file found inside the solution directory")));
}

void TestZoneReader::zonesAndGrids()
{
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("wing.x")),
                       BuildPlot3D(variant, {MakeP3dBlock(3, 4, 5, 1), MakeP3dBlock(2, 2, 2, 2)})));
    // The zones cover three outcomes for a grid: a block that fits, a block of another size and a
    // file that does not exist. Size and grid lines come in both orders, since the reader may not
    // depend on which is first.
    m_simulation->SetEchoLines({
        kTopology,
        "# jmin; i=1,2; noslip",
        "# zone wing @ left",
        "# grid file: wing.x:1",
        "# zone size: 3 x 4 x 5",
        "# zone flap",
        "# zone size: 2 x 2 x 3",
        "# grid file: wing.x:2",
        "# zone lost",
        "# zone size: 2 x 2 x 2",
        "# grid file: nothing.x:1",
        "# zone wing @ left",
        "# zone size: 9 x 9",
        kEnd,
    });
    const QString workingDirectory = QDir::currentPath();
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    QCOMPARE(QDir::currentPath(), workingDirectory);
    // Three zones from four headers: the second "wing @ left" goes back to the zone already made
    // under that name.
    QCOMPARE(m_simulation->GetItemCount(), 3);

    CZone *wing = ZoneNamed(*m_simulation, "wing @ left");
    QVERIFY(wing);
    // The name is split at the "@" into two parts without the blanks around it, while the whole
    // name is still what ZoneNamed() finds.
    QCOMPARE(wing->GetNamePart(0), QStringLiteral("wing"));
    QCOMPARE(wing->GetNamePart(1), QStringLiteral("left"));
    // The later line "9 x 9" has too few numbers and must not disturb the size read earlier.
    QCOMPARE(wing->GetDimensions(), IVector3D(3, 4, 5));
    QCOMPARE(wing->GetDescription(), QStringLiteral("(3 x 4 x 5)"));
    // The relative grid path names a file of the run directory.
    QCOMPARE(wing->GetGridAbsoluteFileName(), m_dir->filePath(QStringLiteral("wing.x")));
    // The echo counts blocks from one and the zone from zero, so "wing.x:1" gives 0.
    QCOMPARE(wing->GetGridFileIndex(), qint64(0));
    QCOMPARE(wing->GetGridIssue(), qint64(-1));
    QVERIFY(HasRegisteredGrid(*wing));
    // Lines before the first zone belong to no zone.
    QCOMPARE(wing->GetBCCount(), 0);

    CZone *flap = ZoneNamed(*m_simulation, "flap");
    QVERIFY(flap);
    QCOMPARE(flap->GetNamePart(1), QString());
    QCOMPARE(flap->GetGridFileIndex(), qint64(1));
    // The echo says 2 x 2 x 3 but the second block is 2 x 2 x 2. The file and block were found and
    // the sizes differ, which gives issue 1, and the grid is not registered.
    QCOMPARE(flap->GetGridIssue(), qint64(1));
    QVERIFY(!HasRegisteredGrid(*flap));

    CZone *lost = ZoneNamed(*m_simulation, "lost");
    QVERIFY(lost);
    // Issue 0 stands for a grid that could not be found, in contrast to 1 for one of the wrong
    // size and -1 for none.
    QCOMPARE(lost->GetGridIssue(), qint64(0));
    QVERIFY(!HasRegisteredGrid(*lost));
}

// A zone header makes that zone the current one for the lines after it. Wing is named twice with
// Flap in between, so its second condition must join its first and not go to Flap.
void TestZoneReader::conditions()
{
    m_simulation->SetEchoLines({
        kTopology,
        "# zone wing",
        "# zone size: 5 x 6 x 7",
        "# jmin; i=2,4; noslip",
        "# zone flap",
        "# zone size: 5 x 6 x 7",
        "# kmax; i=1,5; riemann",
        "# zone wing",
        "# imin; j=1,6; symmetry",
        kEnd,
        "# jmax; i=1,5; noslip",
    });
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    CZone *flap = ZoneNamed(*m_simulation, "flap");
    QVERIFY(wing && flap);
    QCOMPARE(wing->GetBCCount(), 2);
    const QVector<qint64> ids = wing->GetBCIds();
    QCOMPARE(wing->GetBCFaceIndex(ids.at(0)), qint64(2));
    // The line names just i=2,4, so the end takes 4 for i and the zone's own size, 6 and 7, for j
    // and k.
    QCOMPARE(wing->GetBCEnd(ids.at(0)), IVector3D(4, 6, 7));
    QCOMPARE(wing->GetBCFaceIndex(ids.at(1)), qint64(0));
    QCOMPARE(flap->GetBCCount(), 1);
}

void TestZoneReader::tildeZones_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("zones");
    QTest::addColumn<int>("wingConditions");
    QTest::newRow("kept") << false << 2 << 1;
    // The skipped zone's size and conditions are its own: the zone before
    // it keeps its size and its one condition.
    QTest::newRow("skipped") << true << 1 << 1;
}

// The "~" zone differs from wing in size, condition and grid line, so any of its lines landing on
// wing would change one of the values checked below.
void TestZoneReader::tildeZones()
{
    QFETCH(bool, skip);
    QFETCH(int, zones);
    QFETCH(int, wingConditions);
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("a.x")), BuildPlot3D(variant, {MakeP3dBlock(2, 2, 2, 1)})));
    m_simulation->SetEchoLines({
        kTopology,
        "# zone wing",
        "# zone size: 4 x 4 x 4",
        "# jmin; i=1,4; noslip",
        "# zone wing~copy",
        "# zone size: 2 x 2 x 2",
        "# grid file: a.x:1",
        "# kmin; i=1,2; riemann",
        kEnd,
    });
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(skip, m_dir->path()));
    QCOMPARE(m_simulation->GetItemCount(), zones);
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    QCOMPARE(wing->GetBCCount(), wingConditions);
    QCOMPARE(wing->GetDimensions(), IVector3D(4, 4, 4));
    QCOMPARE(wing->GetDescription(), QStringLiteral("(4 x 4 x 4)"));
    // The row that skips "~" zones has no such zone, so these checks apply to the other row alone.
    if (CZone *tilde = ZoneNamed(*m_simulation, "wing~copy")) {
        // A "~" zone never reads a grid file line.
        QCOMPARE(tilde->GetGridIssue(), qint64(0));
        // The grid line names an existing block of the right size, so an index of -1 shows that
        // the line was passed over and not that the lookup failed. The condition after it is still
        // read.
        QCOMPARE(tilde->GetGridFileIndex(), qint64(-1));
        QCOMPARE(tilde->GetBCCount(), 1);
    }
}

void TestZoneReader::repeatedHeader()
{
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("a.x")),
                       BuildPlot3D(variant, {MakeP3dBlock(2, 3, 4, 1), MakeP3dBlock(5, 5, 5, 2)})));
    // Wing's size comes after Flap's lines: it must be held against Wing's
    // own block, not the one Flap named last.
    m_simulation->SetEchoLines({
        kTopology,
        "# zone wing",
        "# grid file: a.x:1",
        "# zone flap",
        "# zone size: 5 x 5 x 5",
        "# grid file: a.x:2",
        "# zone wing",
        "# zone size: 2 x 3 x 4",
        "# zone tail",
        "# zone tail",
        "# zone size: 5 x 5 x 5",
        kEnd,
    });
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    // Five headers but three names, both when another zone lies between the repeats and when they
    // follow each other directly.
    QCOMPARE(m_simulation->GetItemCount(), 3);
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    QCOMPARE(wing->GetGridFileIndex(), qint64(0));
    QCOMPARE(wing->GetGridIssue(), qint64(-1));
    QVERIFY(HasRegisteredGrid(*wing));
    CZone *flap = ZoneNamed(*m_simulation, "flap");
    QCOMPARE(flap->GetGridIssue(), qint64(-1));
    // A zone without a grid line of its own matches no other zone's block.
    CZone *tail = ZoneNamed(*m_simulation, "tail");
    // The size given for tail equals the 5 x 5 x 5 block that Flap named. It would match if the
    // reader carried the last block over from one zone to the next.
    QCOMPARE(tail->GetGridIssue(), qint64(0));
    QVERIFY(!HasRegisteredGrid(*tail));
}

void TestZoneReader::sizeLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<IVector3D>("dims");
    QTest::newRow("three numbers") << "# zone size: 3 x 4 x 5" << IVector3D(3, 4, 5);
    // With fewer than three numbers the whole line is dropped, so the zone keeps 0 in all
    // directions. In the next row three parts are present and just the unreadable one becomes 0.
    QTest::newRow("two numbers") << "# zone size: 3 x 4" << IVector3D(0, 0, 0);
    QTest::newRow("third not a number") << "# zone size: 3 x 4 x k" << IVector3D(3, 4, 0);
    QTest::newRow("largest the grid reader takes")
        << QStringLiteral("# zone size: %1 x 1 x 1").arg(kMaxPlot3DDimension) << IVector3D(kMaxPlot3DDimension, 1, 1);
    // One above the limit turns that direction into 0 and leaves the other two as written. The row
    // before shows that the limit itself is still accepted.
    QTest::newRow("beyond the grid reader")
        << QStringLiteral("# zone size: %1 x 2 x 2").arg(kMaxPlot3DDimension + 1) << IVector3D(0, 2, 2);
    // A number too long for 64 bits is also turned into 0, not cut down to some other size.
    QTest::newRow("beyond 64 bits") << "# zone size: 2 x 99999999999999999999999 x 2" << IVector3D(2, 0, 2);
    QTest::newRow("negative and zero") << "# zone size: -4 x 0 x 2" << IVector3D(0, 0, 2);
}

// The reader must succeed for every row: a poor size line costs the zone its size but does not
// stop the import.
void TestZoneReader::sizeLines()
{
    QFETCH(QString, line);
    QFETCH(IVector3D, dims);
    m_simulation->SetEchoLines({kTopology, "# zone wing", line, kEnd});
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    QCOMPARE(wing->GetDimensions(), dims);
}

// The range "4,1" runs backwards, which makes the reader fail. It stands between two good lines to
// show where reading ends: the first condition is kept and the third is not added.
void TestZoneReader::malformedCondition()
{
    m_simulation->SetEchoLines({kTopology, "# zone wing", "# zone size: 4 x 4 x 4", "# jmin; i=1,4; noslip",
                                "# jmax; i=4,1; noslip", "# kmin; i=1,4; noslip", kEnd});
    QVERIFY(!m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Analyze Error"));
    QCOMPARE(asked.first().text, QStringLiteral("Failed to extract boundary condition data"));
    // What came before the bad line stays; nothing after it is read.
    QCOMPARE(ZoneNamed(*m_simulation, "wing")->GetBCCount(), 1);
}

void TestZoneReader::gridFileLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("pathEnd");
    QTest::addColumn<qint64>("fileIndex");
    QTest::newRow("block three") << "# grid file: grids/a.x:3" << "/grids/a.x" << qint64(2);
    // The block number follows the last colon, so "C:/data/a.x:3" gives the path "C:/data/a.x" and
    // index 2. Splitting at the first colon would leave "C" as the path.
    QTest::newRow("colon in the path") << "# grid file: C:/data/a.x:3" << "C:/data/a.x" << qint64(2);
    QTest::newRow("absolute path") << "# grid file: /no/such/a.x:1" << "/no/such/a.x" << qint64(0);
    // Without a usable block number the path is dropped as well, so the zone does not name a file
    // without saying which block.
    QTest::newRow("block not a number") << "# grid file: a.x:two" << "" << qint64(-1);
    QTest::newRow("no block") << "# grid file: a.x" << "" << qint64(-1);
}

void TestZoneReader::gridFileLines()
{
    QFETCH(QString, line);
    QFETCH(QString, pathEnd);
    QFETCH(qint64, fileIndex);
    m_simulation->SetEchoLines({kTopology, "# zone wing", line, kEnd});
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    QCOMPARE(wing->GetGridFileIndex(), fileIndex);
    // A relative path is completed with the run directory, which changes from run to run, so just
    // its end is compared. For the dropped lines the stored setting is read directly, to show that
    // nothing was written.
    if (pathEnd.isEmpty())
        QCOMPARE(wing->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), QString());
    else
        QVERIFY2(wing->GetGridAbsoluteFileName().endsWith(pathEnd), qPrintable(wing->GetGridAbsoluteFileName()));
    // The same for all rows: the named files do not exist, and a dropped line leaves no file to
    // look for.
    QCOMPARE(wing->GetGridIssue(), qint64(0));
}

void TestZoneReader::notRegularGridFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    // Opening a pipe nobody writes to would wait for ever.
    QTest::newRow("pipe") << "pipe";
}

void TestZoneReader::notRegularGridFiles()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("grid.x"));
    // Either kind has the name the echo gives but is no regular file. The reader has to find that
    // out before opening it, because opening a pipe for reading blocks until a writer appears.
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkdir(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    m_simulation->SetEchoLines({kTopology, "# zone wing", "# zone size: 2 x 2 x 2", "# grid file: grid.x:1", kEnd});
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    // The path is kept although it cannot be used, so the zone still tells which file the echo
    // meant.
    QCOMPARE(wing->GetGridAbsoluteFileName(), path);
    QCOMPARE(wing->GetGridIssue(), qint64(0));
    QVERIFY(!HasRegisteredGrid(*wing));
}

void TestZoneReader::remoteGridPaths_data()
{
    QTest::addColumn<bool>("withPair");
    QTest::newRow("translated") << true;
    QTest::newRow("no pair") << false;
}

void TestZoneReader::remoteGridPaths()
{
    QFETCH(bool, withPair);
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("r")));
    const QString local = m_dir->filePath(QStringLiteral("r/g.x"));
    QVERIFY(WriteBytes(local, BuildPlot3D(variant, {MakeP3dBlock(2, 3, 2, 1)})));
    if (withPair) {
        // The prefix "/scratch/" is replaced by the run directory, so "/scratch/r/g.x" becomes
        // "r/g.x" below it. Both prefixes end in a slash, so the rest of the path joins on without
        // one too many or too few.
        CPreferences::Instance()->SetStringList(
            kZoneReaderPrefixKey, {QStringLiteral("/scratch/"), m_dir->path() + QLatin1Char('/')}, QStringList());
    }
    m_simulation->SetEchoLines(
        {kTopology, "# zone wing", "# zone size: 2 x 3 x 2", "# grid file: /scratch/r/g.x:1", kEnd});
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    QVERIFY(wing);
    QCOMPARE(wing->GetGridAbsoluteFileName(), withPair ? local : QStringLiteral("/scratch/r/g.x"));
    // Without a pair the other machine's path finds nothing here.
    QCOMPARE(wing->GetGridIssue(), withPair ? qint64(-1) : qint64(0));
    QCOMPARE(HasRegisteredGrid(*wing), withPair);
}

void TestZoneReader::tolerances()
{
    // An older zone with the same name as one in the echo. Its id is set as the import base, so
    // the "tail" lines must go to the new zone of that name.
    const qint64 before = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    dynamic_cast<CKelvoItem *>(m_simulation->GetItem(before, -1))->SetAnalyzeName(QStringLiteral("tail"));
    m_simulation->SetImportBaseId(before);
    // The solver's own value, equal to the one the echo gives for Flap and different from Wing's
    // 0.25, so one of the two is stored and the other is not.
    m_simulation->GetSolver().SetDouble(QStringLiteral("Exec.ChimeraTolerance"), 0.5, 999999.0);
    m_simulation->SetEchoLines({
        kTopology,
        "# zone wing",
        "# zone flap",
        "# zone tail",
        kEnd,
        "######## Tolerances #######",
        "# zone: wing; detect tolerance: 1e-6; chimera tolerance: 0.25",
        "# zone: flap; detect tolerance: 1e-08; chimera tolerance: 0.5",
        "# zone: tail; detect tolerance: 1e-3; chimera tolerance: 0.1",
        "# zone: nowhere; detect tolerance: 1e-3; chimera tolerance: 0.1",
        "# zone: wing; detect tolerance: x",
        "# zone: flap; detect tolerance: nan; chimera tolerance: inf",
        kEnd,
    });
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    // The older zone and three new ones. The tolerance line for "nowhere" names no zone and must
    // not create one.
    QCOMPARE(m_simulation->GetItemCount(), 4);
    CZone *wing = ZoneNamed(*m_simulation, "wing");
    // The later line for wing with "x" as its tolerance is no number and leaves the value read
    // before.
    QCOMPARE(wing->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0), 1e-6);
    // Compared as text, since the stored setting keeps the blank that follows the colon in the
    // echo.
    QCOMPARE(wing->GetString(QStringLiteral("1D.ChimeraTolerance"), QString()), QStringLiteral(" 0.25"));
    // Values equal to the solver's store nothing.
    CZone *flap = ZoneNamed(*m_simulation, "flap");
    // The default comes back, so nothing is stored. That also covers the last line for Flap, whose
    // "nan" and "inf" must not be taken as tolerances.
    QCOMPARE(flap->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0), 999999.0);
    QCOMPARE(flap->GetString(QStringLiteral("1D.ChimeraTolerance"), QString()), QString());
    // A zone from before the import is out of reach, even by its name.
    auto *old = dynamic_cast<CZone *>(m_simulation->GetItem(before, -1));
    QCOMPARE(old->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0), 999999.0);
    // ZoneNamed() would return the older tail, which comes first, so the new one is taken from the
    // end of the list.
    CZone *newTail = dynamic_cast<CZone *>(m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind).last());
    QCOMPARE(newTail->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0), 1e-3);
}

void TestZoneReader::manyZonesInOneFile()
{
    // Each zone's block held against the zone's own size, also after the
    // grids registered before it.
    const int zones = 40;
    SP3dVariant variant;
    variant.marker = 4;
    QVector<SP3dBlock> blocks;
    QStringList lines{kTopology};
    for (int n = 0; n < zones; ++n) {
        // The size in k runs through 2, 3 and 4, so neighbouring blocks differ and a block taken
        // from the wrong place would not fit.
        blocks.append(MakeP3dBlock(2, 2, 2 + n % 3, n));
        // The file line counts from one, hence n + 1. Each fifth zone claims 9 in k: zone 4 has a
        // block of 2 x 2 x 3 and must get issue 1, while zone 5 has 4 in both places and gets -1.
        lines << QStringLiteral("# zone z%1").arg(n) << QStringLiteral("# grid file: many.x:%1").arg(n + 1)
              << QStringLiteral("# zone size: 2 x 2 x %1").arg(n % 5 == 4 ? 9 : 2 + n % 3);
    }
    lines << kEnd;
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("many.x")), BuildPlot3D(variant, blocks)));
    m_simulation->SetEchoLines(lines);
    QVERIFY(m_simulation->ReadZonesAndBoundaryConditions(false, m_dir->path()));
    QCOMPARE(m_simulation->GetItemCount(), zones);
    for (int n = 0; n < zones; ++n) {
        CZone *zone = ZoneNamed(*m_simulation, QStringLiteral("z%1").arg(n));
        QVERIFY(zone);
        // Mismatched zones keep their block index as well; the issue alone tells them apart.
        QCOMPARE(zone->GetGridFileIndex(), qint64(n));
        QCOMPARE(zone->GetGridIssue(), n % 5 == 4 ? qint64(1) : qint64(-1));
    }
}

QTEST_MAIN(TestZoneReader)
#include "tst_zonereader.moc"
