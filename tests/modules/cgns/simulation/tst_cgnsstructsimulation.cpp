// A structured CGNS file or series loaded as a simulation: its record, its
// blocks and variables with the file's values, its time steps, the
// boundary conditions on the blocks, its convergence items, and the reload
// that asks for a file that is gone.

#include "../../../plot3d/block/blockfixture.h"
#include "cgnsstructfixture.h"

#include "core/debuglog.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/memorymanager.h"
#include "grid/cgns/cgnsmutex.h"
#include "frame/selectablemanager.h"
#include "grid/gridmanager.h"
#include "modules/cgns/cgnsstructsimulation.h"
#include "modules/plot3d/boundarysurfaceselectable.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/variablemanager.h"

#include <QRecursiveMutex>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <thread>

using namespace CgnsStructFixture;

// Writes small structured CGNS files into temporary directories, loads them through a simulation
// and compares what the managers then hold with the numbers that were written. The test object is
// itself wired into the program: its host, prompt service and log hooks replace the real ones, so
// surfaces, questions and messages can be inspected afterwards. A test usually writes a file,
// registers a fresh simulation, loads it and then looks up blocks, faces or values. Cleanup after
// each test or data row removes the viewer and with it the current simulation pointer. The
// metatype declarations let zone and family setups travel as data columns.
Q_DECLARE_METATYPE(CgnsStructFixture::SZoneSetup)
Q_DECLARE_METATYPE(QList<CgnsStructFixture::SFamilySetup>)

namespace
{
// Installed as the log's level function in initTestCase and taken out again in cleanupTestCase, so
// the level is a constant 2 in between, whatever the settings say.
qint64 SimulationLevelTwo()
{
    return 2;
}

// The list is created on first use and shared by the message handler, which appends, and the
// tests, which search it. init() empties it, so a row sees only messages logged since its own
// start.
QStringList &SimulationMessages()
{
    static QStringList messages;
    return messages;
}

// Qt takes a plain function pointer here, so the handler cannot carry state and reaches the list
// through SimulationMessages(). Only the text is kept, and the messages are not printed while it
// is installed.
void CollectSimulationMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    SimulationMessages().append(text);
}

// The order matters: loadSingleFile pairs each position with a registered name and passes the same
// index to FieldValue. Index 4, for example, is written as EnergyStagnationDensity and read back
// as RE.
const QStringList kFlowFields{"Density", "MomentumX", "MomentumY", "MomentumZ", "EnergyStagnationDensity",
                              "Pressure"};

// Sizes count points, not cells, so 3 x 2 x 2 gives 12 values per field. Boundary conditions start
// empty and are added by the caller.
SZoneSetup SimZone(int ni, int nj, int nk, const QStringList &fields = {})
{
    SZoneSetup zone;
    zone.ni = ni, zone.nj = nj, zone.nk = nk, zone.fields = fields;
    return zone;
}

// The points are two corners, one after the other, each with as many indices as the zone has
// dimensions. In 3-D {1, 1, 1, 1, 2, 2} runs from (1, 1, 1) to (1, 2, 2), the plane i = 1; in a
// 2-D base {1, 1, 1, 3} is the edge i = 1 with j from 1 to 3.
SBoco Boco(const char *name, CGNS_ENUMT(BCType_t) type, std::vector<cgsize_t> points, const char *family = "")
{
    SBoco boco;
    boco.name = name;
    boco.type = type;
    boco.points = std::move(points);
    boco.family = family;
    return boco;
}

// Notes, for every boundary surface shown, whether another thread could
// take the CGNS lock at that moment (a view's preparation thread may need it).
class CLockProbeHost : public CBlockTestHost
{
public:
    // Runs on the thread that is loading, at the moment a selectable is shown, which is when a
    // lock still held by the loader would block others.
    void UpdateSelectable(ISelectable *selectable) override
    {
        // Other selectables, such as those of blocks and faces, are passed on without being
        // counted.
        if (dynamic_cast<CBoundarySurfaceSelectable *>(selectable)) {
            bool free = false;
            // The attempt has to come from another thread, because a recursive mutex lets its
            // owner lock it again and would look free from here. tryLock() does not wait, so a
            // held lock is counted instead of hanging the test.
            std::thread other([&free] {
                free = GetCgnsMutex().tryLock();
                // A mutex must be released by the thread that took it, so this happens inside the
                // probe thread.
                if (free)
                    GetCgnsMutex().unlock();
            });
            // Joining first makes the result complete before it is read, and keeps the captured
            // local alive for as long as the thread uses it.
            other.join();
            (free ? lockFree : lockHeld) += 1;
        }
        // The base class still has to see the selectable, since the tests later ask this host for
        // the surfaces of a block.
        CBlockTestHost::UpdateSelectable(selectable);
    }

    // The host lives as long as the test object, so the counts add up over all loads; a test that
    // reads them sets them to zero first.
    int lockFree = 0;
    int lockHeld = 0;
};

// The solution manager keeps field values in single precision.
double Stored(double value)
{
    // Expected values go through the same rounding. 0.1 becomes about 0.1000000015 as a float, an
    // error far larger than the tolerance QCOMPARE allows for doubles.
    return double(float(value));
}

// The six numbers of a face's range.
QVector<qint64> RangeOf(const SBoundaryFace &face)
{
    // Lists minimum and maximum per direction, unlike the corner order of Boco(): corners {1, 1,
    // 1, 1, 2, 2} are expected here as {1, 1, 1, 2, 1, 2}.
    return {face.imin, face.imax, face.jmin, face.jmax, face.kmin, face.kmax};
}
} // namespace

class TestCgnsStructSimulation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadSingleFile();
    void boundaries_data();
    void boundaries();
    void boundariesOverBases();
    void surfacesBuiltWithoutCgnsLock();
    void reloadDuplicatesNothing();
    void staticSeries();
    void reloadKeepsVariableIds_data();
    void reloadKeepsVariableIds();
    void movingSeries();
    void reloadAsksForMissingFile_data();
    void reloadAsksForMissingFile();
    void reloadShowsErrorsAndWarnings();

private:
    CCgnsStructSimulation *Register();
    CBlock *BlockAt(qint64 position) const
    {
        // Positions count zones from 0 across all bases. The result is null when there is no such
        // block, which Value() checks; the tests that use it directly expect the block to exist.
        return dynamic_cast<CBlock *>(m_simulation->GetItem(m_simulation->FindBlockIdByFileIndex(position), -1));
    }
    QString Write(const QString &name, const SFileSetup &setup, double offset = 0.0);
    double Value(const QString &variable, qint64 position, double time, qint64 point) const;

    CLockProbeHost m_host;
    QTemporaryDir m_dir;
    // Not deleted here: the simulation is handed to the manager in Register(), and the pointer is
    // dropped in cleanup() once the viewer is removed.
    CCgnsStructSimulation *m_simulation = nullptr;
    CScriptedPromptService m_prompts;
    IPromptService *m_previousPrompts = nullptr;
    // Every simulation is added under this one id, so removing this viewer in cleanup() covers
    // whatever the test registered.
    const qint64 m_viewer = 91;
};

// The host and the selectable maker go in before the first test, because loading builds blocks and
// surfaces through them.
void TestCgnsStructSimulation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    CDebugLog::Instance()->SetLevelFunction(&SimulationLevelTwo);
    // The service that was active is remembered so that it can be put back before m_prompts goes
    // away with the test object.
    m_previousPrompts = Prompt::Install(&m_prompts);
}

void TestCgnsStructSimulation::cleanupTestCase()
{
    Prompt::Install(m_previousPrompts);
    CDebugLog::Instance()->SetLevelFunction(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
}

// Qt Test calls this before every test function and again before every data row, so rows do not
// see each other's messages or questions.
void TestCgnsStructSimulation::init()
{
    SimulationMessages().clear();
    // This clears the record of questions, but a queued answer that nobody used stays queued;
    // reloadAsksForMissingFile deals with that itself.
    m_prompts.ClearTranscript();
    qInstallMessageHandler(CollectSimulationMessage);
}

// Called after a failed test as well, so a test can stop at any check without removing its
// simulation.
void TestCgnsStructSimulation::cleanup()
{
    // The handler goes first, so messages from the teardown below reach the normal output and not
    // the list.
    qInstallMessageHandler(nullptr);
    CSimulationManager::Instance()->RemoveViewer(m_viewer);
    m_simulation = nullptr;
    // Objects released with deleteLater() wait for an event loop, and none runs between tests.
    // Sending the events here deletes them before the next simulation is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes a new simulation for this test and gives it to the manager under the test's viewer. It has
// to be registered before loading, since the tests look up variables, solutions and times by its
// id.
CCgnsStructSimulation *TestCgnsStructSimulation::Register()
{
    m_simulation = new CCgnsStructSimulation;
    CSimulationManager::Instance()->AddSimulation(m_simulation, m_viewer);
    return m_simulation;
}

// An empty result means the file could not be written. Writing the same name twice replaces the
// file, which reloadDuplicatesNothing uses to imitate a solver that goes on. The offset shifts the
// field values, so that files of a series can be told apart.
QString TestCgnsStructSimulation::Write(const QString &name, const SFileSetup &setup, double offset)
{
    const QString path = m_dir.filePath(name);
    return WriteStructuredCgns(path, setup, offset) ? path : QString();
}

// Looks a value up the way the program does, from variable name to id and from block position to
// item id, then reads it from the solution. The point index counts from 0 over the whole block. A
// missing variable, block or solution gives -999.0, which loadSingleFile also uses as the expected
// result for a block without fields.
double TestCgnsStructSimulation::Value(const QString &variable, qint64 position, double time, qint64 point) const
{
    const qint64 simulationId = m_simulation->GetSimulationId();
    const qint64 variableId = CVariableManager::Instance()->FindVariable(simulationId, variable, 1);
    const CItem *block = BlockAt(position);
    if (variableId == -1 || !block)
        return -999.0;
    // The range from (1, 1, 1) to the block's dimensions asks for the complete block, so for 3 x 2
    // x 2 the valid points are 0 to 11.
    ISolution *values = CSolutionManager::Instance()->GetSolution(variableId, simulationId, block->GetItemId(), time,
                                                                  IVector3D(1, 1, 1), block->GetDimensions());
    if (!values)
        return -999.0;
    const double value = values->GetValue(point);
    // The value is copied out before the solution is given back and must not be read from it
    // afterwards.
    values->Dispose();
    return value;
}

void TestCgnsStructSimulation::loadSingleFile()
{
    // Only the first zone has fields, so the second shows that a block can load without any
    // solution.
    SFileSetup setup = OneBase({SimZone(3, 2, 2, kFlowFields), SimZone(2, 4, 3)});
    // The file spells the angle with a small "of" and holds degrees; the record is expected under
    // AngleOfAttack in radians, so 4 becomes about 0.0698.
    setup.reference = {{"AngleofAttack", 4.0}, {"Pressure", 2.0}};
    const QString path = Write(QStringLiteral("single.cgns"), setup);
    QVERIFY(!path.isEmpty());
    Register();
    // Reading and loading are separate steps, so a read error is reported with its own text before
    // the simulation is touched.
    const SStructuredCgnsData data = ReadStructuredCgnsFile(path);
    QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
    // The moving flag is passed as true on purpose: a single file must still end up as a grid that
    // does not move.
    QVERIFY(m_simulation->LoadCgnsData(data, true));

    QCOMPARE(m_simulation->GetName(), QStringLiteral("CGNS"));
    QVERIFY(!m_simulation->IsMovingGrid());
    QCOMPARE(m_simulation->GetString(QStringLiteral("GridFile"), QString()), path);
    QCOMPARE(m_simulation->GetStringList(QStringLiteral("GridFileList"), {}), QStringList{path});
    QCOMPARE(m_simulation->GetInt64List(QStringLiteral("GridFileIndexList"), {}), (QVector<qint64>{0, 1}));
    // The default lies far from the expected angle, so a missing entry fails instead of passing by
    // chance.
    QCOMPARE(m_simulation->GetDouble(QStringLiteral("AngleOfAttack"), 999999.0), qDegreesToRadians(4.0));
    QCOMPARE(m_simulation->GetFreeStreamPressure(), 2.0);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
    QCOMPARE(BlockAt(1)->GetDimensions(), IVector3D(2, 4, 3));
    // A file without a time of its own is one step at time 0, shown.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(1));
    QCOMPARE(m_simulation->GetTimeAtStep(1.0), 0.0);
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(m_viewer, m_simulation->GetSimulationId(), true),
             0.0);

    const qint64 simulationId = m_simulation->GetSimulationId();
    CVariableManager *variables = CVariableManager::Instance();
    // The name used in the file must not be registered as such; the value is found under the short
    // name R instead.
    QCOMPARE(variables->FindVariable(simulationId, QStringLiteral("Density"), 1), qint64(-1));
    const QStringList names{"R", "RU", "RV", "RW", "RE", "Pressure"};
    // f selects both the registered name and the field number in FieldValue, so a swapped pair of
    // momentum components would show up.
    for (int f = 0; f < names.size(); ++f) {
        for (qint64 p = 0; p < 12; ++p)
            QCOMPARE(Value(names[f], 0, -1.0, p), Stored(FieldValue(0, f, p)));
    }
    // The block without fields has no values registered.
    QCOMPARE(Value(QStringLiteral("R"), 1, -1.0, 0), -999.0);

    // The face and block selectables this load made are hidden.
    int hidden = 0;
    for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectableList(m_viewer, simulationId)) {
        if (selectable->GetMask() == CBlock::kFaceMask || selectable->GetMask() == CBlock::kBlockMask) {
            QVERIFY(!selectable->IsVisible(false));
            // Counting guards the loop: with no matching selectable at all, the visibility check
            // would never run and the test would pass without proof.
            ++hidden;
        }
    }
    QVERIFY(hidden > 0);
}

// Faces are numbered 0 and 1 for i min and max, 3 for j max, 4 and 5 for k min and max, and -1 for
// a plane inside the block. An empty range marks a row whose condition must be skipped; then only
// the logged text counts, and the face, shown and text columns are not looked at.
void TestCgnsStructSimulation::boundaries_data()
{
    QTest::addColumn<SZoneSetup>("zone");
    QTest::addColumn<QList<SFamilySetup>>("families");
    QTest::addColumn<int>("face");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<qint64>>("range");
    QTest::addColumn<QString>("logged");

    const auto zone = [](int ni, int nj, int nk, const SBoco &boco) {
        SZoneSetup setup = SimZone(ni, nj, nk);
        setup.bocos.append(boco);
        return setup;
    };
    const QList<SFamilySetup> none;
    // One family is a wall and one is not, so the rows can show that the family's type decides
    // about visibility.
    const QList<SFamilySetup> families{{"Body", CGNS_ENUMV(BCWallInviscid)}, {"Outer", CGNS_ENUMV(BCFarfield)}};
    const QVector<qint64> noRange;
    QTest::newRow("wall on i = 1") << zone(3, 2, 2, Boco("wall", CGNS_ENUMV(BCWall), {1, 1, 1, 1, 2, 2})) << none
                                   << 0 << true << "Wall" << QVector<qint64>{1, 1, 1, 2, 1, 2} << "";
    QTest::newRow("wall on i = imax") << zone(3, 2, 2, Boco("wall", CGNS_ENUMV(BCWall), {3, 1, 1, 3, 2, 2})) << none
                                      << 1 << true << "Wall" << QVector<qint64>{3, 3, 1, 2, 1, 2} << "";
    // The plane i = 2 lies between 1 and 4, so it belongs to no side of the block, yet it is kept
    // as a surface and shown.
    QTest::newRow("interior i plane") << zone(4, 2, 2, Boco("cut", CGNS_ENUMV(BCWall), {2, 1, 1, 2, 2, 2})) << none
                                      << -1 << true << "Wall" << QVector<qint64>{2, 2, 1, 2, 1, 2} << "";
    QTest::newRow("farfield on j max") << zone(3, 2, 2, Boco("far", CGNS_ENUMV(BCFarfield), {1, 2, 1, 3, 2, 2}))
                                       << none << 3 << false << "Farfield" << QVector<qint64>{1, 3, 2, 2, 1, 2} << "";
    QTest::newRow("symmetry on k = 1")
        << zone(3, 2, 2, Boco("sym", CGNS_ENUMV(BCSymmetryPlane), {1, 1, 1, 3, 2, 1})) << none << 4 << false
        << "Symmetry Plane" << QVector<qint64>{1, 3, 1, 2, 1, 1} << "";
    QTest::newRow("viscous wall on k max")
        << zone(3, 2, 3, Boco("body", CGNS_ENUMV(BCWallViscous), {1, 1, 3, 3, 2, 3})) << none << 5 << true
        << "Wall Viscous" << QVector<qint64>{1, 3, 1, 2, 3, 3} << "";
    // The corners run from high to low in j and k. The expected range is sorted, and the result
    // equals that of the same plane given in order.
    QTest::newRow("reversed range") << zone(3, 2, 2, Boco("wall", CGNS_ENUMV(BCWall), {3, 2, 2, 3, 1, 1})) << none
                                    << 1 << true << "Wall" << QVector<qint64>{3, 3, 1, 2, 1, 2} << "";
    QTest::newRow("family wall") << zone(3, 2, 2, Boco("body", CGNS_ENUMV(FamilySpecified), {1, 1, 1, 1, 2, 2}, "Body"))
                                 << families << 0 << true << "Family Specified" << QVector<qint64>{1, 1, 1, 2, 1, 2}
                                 << "";
    // The family overrides the wall type for visibility, so the surface is hidden, while the text
    // still gives the condition's own type.
    QTest::newRow("family farfield over a wall type")
        << zone(3, 2, 2, Boco("outer", CGNS_ENUMV(BCWall), {1, 1, 1, 1, 2, 2}, "Outer")) << families << 0 << false
        << "Wall" << QVector<qint64>{1, 1, 1, 2, 1, 2} << "";
    // A family name that the file does not define leaves the condition in place but hidden.
    QTest::newRow("unknown family") << zone(3, 2, 2, Boco("x", CGNS_ENUMV(FamilySpecified), {1, 1, 1, 1, 2, 2}, "Nope"))
                                    << families << 0 << false << "Family Specified"
                                    << QVector<qint64>{1, 1, 1, 2, 1, 2} << "";
    // The corners differ in i, j and k alike, so no direction is constant and the range is a
    // volume, not a face.
    QTest::newRow("volume") << zone(3, 2, 2, Boco("vol", CGNS_ENUMV(BCWall), {1, 1, 1, 3, 2, 2})) << none << 0
                            << false << "" << noRange
                            << "CGNS boundary condition 'vol' of zone 1 does not lie on a single block face and was "
                               "skipped.";
    // The six numbers are now two separate points of three indices each, which is where "2 points,
    // index dimension 3" in the message comes from.
    SBoco list = Boco("list", CGNS_ENUMV(BCWall), {1, 1, 1, 1, 2, 1});
    list.pointList = true;
    QTest::newRow("point list") << zone(3, 2, 2, list) << none << 0 << false << "" << noRange
                                << "CGNS boundary condition 'list' of zone 1 uses an unsupported point set "
                                   "(PointList, 2 points, index dimension 3) and was skipped.";
    // i = 5 does not exist in a block with three points in i. Only part of the message is given,
    // since the test searches for it as a substring.
    QTest::newRow("outside the block") << zone(3, 2, 2, Boco("far", CGNS_ENUMV(BCWall), {5, 1, 1, 5, 2, 2})) << none
                                       << 0 << false << "" << noRange << "'far' of zone 1 lies outside its block";
}

void TestCgnsStructSimulation::boundaries()
{
    QFETCH(SZoneSetup, zone);
    QFETCH(QList<SFamilySetup>, families);
    QFETCH(int, face);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(QVector<qint64>, range);
    QFETCH(QString, logged);
    SFileSetup setup = OneBase({zone});
    setup.bases[0].families = families;
    // Each row gets a file of its own, named after its tag: "family wall" becomes
    // family_wall.cgns.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + QStringLiteral(".cgns");
    const QString path = Write(name, setup);
    QVERIFY(!path.isEmpty());
    Register();
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(path), false));

    const QList<SBoundaryFace> &faces = BlockAt(0)->GetBoundaryFaces();
    // A skipped condition leaves no face to compare, so this branch checks the log and returns
    // before faces.first() is reached.
    if (range.isEmpty()) {
        QVERIFY(faces.isEmpty());
        QVERIFY2(!SimulationMessages().filter(logged).isEmpty(), SimulationMessages().join(QLatin1Char('\n')).toLocal8Bit().constData());
        return;
    }
    QCOMPARE(faces.size(), 1);
    const SBoundaryFace &found = faces.first();
    QCOMPARE(found.name, QString::fromLatin1(zone.bocos.first().name));
    // Grid numbers count from 1, while BlockAt() counts from 0, so the first block has number 1.
    QCOMPARE(found.gridNumber, qint64(1));
    QCOMPARE(found.face, face);
    QVERIFY(found.isFace);
    QCOMPARE(found.visible, shown);
    QCOMPARE(found.detail, text);
    QCOMPARE(RangeOf(found), range);

    // The surface is built in the viewer, shown only for a wall.
    const QList<ISelectable *> surfaces = m_host.GetSelectablesOfSubItem(
        m_viewer, m_simulation->GetSimulationId(), BlockAt(0)->GetItemId(), CBlock::kBoundaryMask);
    QCOMPARE(surfaces.size(), 1);
    QCOMPARE(surfaces.first()->IsVisible(false), shown);
    // Its row names the boundary and the type the file gives it.
    QCOMPARE(surfaces.first()->GetColumnText(0), found.name);
    QCOMPARE(surfaces.first()->GetColumnText(1), text);
}

// Puts a 2-D base after a 3-D one, so the flat zone is block 1, grid number 2, and at the same
// time zone 1 of its own base.
void TestCgnsStructSimulation::boundariesOverBases()
{
    // Zones are numbered over the bases; log lines give the zone within its base.
    SFileSetup setup = OneBase({SimZone(3, 2, 2)});
    SBaseSetup flat;
    flat.cellDim = 2;
    SZoneSetup zone = SimZone(3, 3, 1);
    // The first condition holds i at 1 and is a real edge; the second spans both directions of the
    // flat zone and has to be skipped.
    zone.bocos = {Boco("edge", CGNS_ENUMV(BCWall), {1, 1, 1, 3}), Boco("area", CGNS_ENUMV(BCWall), {1, 1, 3, 3})};
    flat.zones.append(zone);
    setup.bases.append(flat);
    const QString path = Write(QStringLiteral("bases.cgns"), setup);
    QVERIFY(!path.isEmpty());
    Register();
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(path), false));
    // The conditions must not end up on the first base's block, which has none of its own.
    QVERIFY(BlockAt(0)->GetBoundaryFaces().isEmpty());
    const QList<SBoundaryFace> &faces = BlockAt(1)->GetBoundaryFaces();
    QCOMPARE(faces.size(), 1);
    QCOMPARE(faces.first().gridNumber, qint64(2));
    QCOMPARE(faces.first().face, 0);
    // The points give only i and j; the missing k direction is filled in as 1 to 1.
    QCOMPARE(RangeOf(faces.first()), (QVector<qint64>{1, 1, 1, 3, 1, 1}));
    QVERIFY2(!SimulationMessages().filter(QStringLiteral("'area' of zone 1 does not lie")).isEmpty(),
             SimulationMessages().join(QLatin1Char('\n')).toLocal8Bit().constData());
}

void TestCgnsStructSimulation::surfacesBuiltWithoutCgnsLock()
{
    SFileSetup setup = OneBase({SimZone(3, 2, 2)});
    setup.bases[0].zones[0].bocos = {Boco("wall", CGNS_ENUMV(BCWall), {1, 1, 1, 1, 2, 2}),
                                    Boco("far", CGNS_ENUMV(BCFarfield), {3, 1, 1, 3, 2, 2})};
    const QString path = Write(QStringLiteral("locking.cgns"), setup);
    QVERIFY(!path.isEmpty());
    Register();
    // Earlier tests also built surfaces through this host, so the counts start again here.
    m_host.lockFree = m_host.lockHeld = 0;
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(path), false));
    // Two conditions give two surfaces, each reported once. The exact count also proves that the
    // probe ran, which a check for lockHeld being 0 alone would not.
    QCOMPARE(m_host.lockFree, 2);
    QCOMPARE(m_host.lockHeld, 0);
}

void TestCgnsStructSimulation::reloadDuplicatesNothing()
{
    SFileSetup setup = OneBase({SimZone(3, 2, 2, {"Density"})});
    setup.bases[0].zones[0].bocos = {Boco("wall", CGNS_ENUMV(BCWall), {1, 1, 1, 1, 2, 2}),
                                    Boco("far", CGNS_ENUMV(BCFarfield), {3, 1, 1, 3, 2, 2})};
    // One log row per residual is expected, so two values give two rows now and four after the
    // rewrite.
    setup.residuals = {1.0, 0.5};
    const QString path = Write(QStringLiteral("reload.cgns"), setup);
    QVERIFY(!path.isEmpty());
    Register();
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(path), false));
    QVERIFY(m_simulation->HasConvergenceHistory());
    const QList<CItem *> items = m_simulation->GetItemsOfKind(1000);
    QCOMPARE(items.size(), 1);
    // The id is kept to tell an updated convergence item from one that was deleted and made again
    // with the same content.
    const qint64 itemId = items.first()->GetItemId();
    QCOMPARE(items.first()->GetNamePart(0), QStringLiteral("GlobalConvergenceHistory"));
    QCOMPARE(items.first()->GetInt64(QStringLiteral("HistoryIndex"), 999999), qint64(0));
    QCOMPARE(items.first()->GetString(QStringLiteral("FileName"), QString()), path);
    QCOMPARE(items.first()->GetLogRowCount(), 2);

    // The solver wrote on: a longer history, the same boundaries.
    setup.residuals = {1.0, 0.5, 0.25, 0.125};
    QVERIFY(!Write(QStringLiteral("reload.cgns"), setup).isEmpty());
    // Nothing is passed in: the files come from the record that the first load left in the
    // simulation.
    QVERIFY(m_simulation->LoadDataFiles());
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 1);
    QCOMPARE(BlockAt(0)->GetBoundaryFaces().size(), 2);
    const QList<ISelectable *> surfaces = m_host.GetSelectablesOfSubItem(
        m_viewer, m_simulation->GetSimulationId(), BlockAt(0)->GetItemId(), CBlock::kBoundaryMask);
    QCOMPARE(surfaces.size(), 2);
    const QList<CItem *> after = m_simulation->GetItemsOfKind(1000);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first()->GetItemId(), itemId);
    QCOMPARE(after.first()->GetLogRowCount(), 4);
    QCOMPARE(m_simulation->GetName(), QStringLiteral("CGNS"));
}

void TestCgnsStructSimulation::staticSeries()
{
    // Only one file of the series is named when loading, so the others are found from it. A
    // directory of its own keeps the files of other tests out.
    QTemporaryDir dir;
    QStringList files;
    for (int n = 1; n <= 3; ++n) {
        files.append(dir.filePath(QStringLiteral("flow%1.cgns").arg(n)));
        // Offsets of 10, 20 and 30 make every step's values different, so a step that reads the
        // wrong file fails.
        QVERIFY(WriteStructuredCgns(files.last(), OneBase({SimZone(3, 2, 2, {"Density", "Pressure"})}), 10.0 * n));
    }
    Register();
    // The view has no time yet.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(m_viewer, m_simulation->GetSimulationId(), true),
             -1.0);
    // Loading starts from the middle file, yet the steps must still cover all three, beginning at
    // time 1.
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(files[1]), false));
    QVERIFY(!m_simulation->IsMovingGrid());
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(3));
    QCOMPARE(m_simulation->GetTimeAtStep(0.0), 1.0);
    // The view had no time before the load, so it is placed on the first step and not on the file
    // that was opened.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(m_viewer, m_simulation->GetSimulationId(), true),
             1.0);
    // One grid, a solution per step.
    QCOMPARE(CGridManager::Instance()->GetItemGridNames(m_simulation->GetSimulationId(), BlockAt(0)->GetItemId()),
             QStringList{files[1]});
    for (int n = 1; n <= 3; ++n) {
        // The field numbers follow the order written above, 0 for Density and 1 for Pressure,
        // while the lookup uses the registered names.
        QCOMPARE(Value(QStringLiteral("R"), 0, double(n), 5), Stored(FieldValue(0, 0, 5, 10.0 * n)));
        QCOMPARE(Value(QStringLiteral("Pressure"), 0, double(n), 7), Stored(FieldValue(0, 1, 7, 10.0 * n)));
    }
}

void TestCgnsStructSimulation::reloadKeepsVariableIds_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<bool>("regridded");
    QTest::newRow("single file") << 1 << false << false;
    QTest::newRow("series, one grid") << 3 << false << false;
    QTest::newRow("series, moving grid") << 2 << true << false;
    // The blocks are made anew; the variables are the same.
    QTest::newRow("single file, regridded") << 1 << false << true;
}

// Formulas and colourings name variables by id: reloading the data keeps
// the id of every variable that is still there.
void TestCgnsStructSimulation::reloadKeepsVariableIds()
{
    QFETCH(int, files);
    QFETCH(bool, moving);
    QFETCH(bool, regridded);
    QTemporaryDir dir;
    QStringList paths;
    for (int n = 1; n <= files; ++n) {
        paths.append(dir.filePath(files == 1 ? QStringLiteral("ids.cgns") : QStringLiteral("ids%1.cgns").arg(n)));
        QVERIFY(WriteStructuredCgns(paths.last(), OneBase({SimZone(3, 2, 2, kFlowFields)}), 10.0 * n));
    }
    // The derived flow variables are made, as the program makes them.
    CDerivedFlowVariables builder;
    // The builder is a local object, so the previous one must be installed again before this
    // function ends.
    IDerivedVariableBuilder *previousBuilder = DerivedVariableBuilder::Install(&builder);
    Register();
    // The result is kept and checked only after the builder is restored, because a failing QVERIFY
    // returns at once.
    const bool loaded = m_simulation->LoadCgnsData(ReadStructuredCgnsFile(paths.first()), moving);
    const qint64 simulationId = m_simulation->GetSimulationId();
    CVariableManager *variables = CVariableManager::Instance();
    QMap<QString, qint64> before;
    // Maps each name to its id. Comparing the two maps later catches a lost or added variable as
    // well as one that kept its name but changed its id.
    for (const qint64 id : variables->GetVariables(simulationId, false))
        before.insert(variables->GetVariable(id)->GetName(), id);
    // The files are rewritten under the same names with 4 instead of 3 points in i. The other rows
    // skip this loop and reload unchanged files.
    for (int n = 1; regridded && n <= files; ++n)
        QVERIFY(WriteStructuredCgns(paths.at(n - 1), OneBase({SimZone(4, 2, 2, kFlowFields)}), 10.0 * n));
    // As the module's reload does: what was read of the files is read again.
    CMemoryManager::Instance()->ClearDataCaches();
    const bool reloaded = m_simulation->LoadDataFiles();
    QMap<QString, qint64> after;
    for (const qint64 id : variables->GetVariables(simulationId, false))
        after.insert(variables->GetVariable(id)->GetName(), id);
    DerivedVariableBuilder::Install(previousBuilder);
    QVERIFY(loaded && reloaded);
    QVERIFY(before.contains(QStringLiteral("R")));
    QVERIFY(before.contains(QStringLiteral("Pressure")));
    QCOMPARE(after, before);
    // A single file without a time sits at time 0, and a series of n files ends at time n,
    // matching the offset 10 * n used below.
    const double last = files == 1 ? 0.0 : double(files);
    // Equal ids alone would not show that the data came back, so a value of the last file is read
    // as well.
    QCOMPARE(Value(QStringLiteral("R"), 0, last, 5), Stored(FieldValue(0, 0, 5, 10.0 * files)));
}

void TestCgnsStructSimulation::movingSeries()
{
    QTemporaryDir dir;
    QStringList files;
    for (int n = 1; n <= 2; ++n) {
        files.append(dir.filePath(QStringLiteral("moving%1.cgns").arg(n)));
        QVERIFY(WriteStructuredCgns(files.last(), OneBase({SimZone(3, 2, 2, {"Density"})}), 10.0 * n));
    }
    Register();
    // The second argument marks the grid as moving, so each of the two files is expected to supply
    // its own grid and not only its own solution.
    QVERIFY(m_simulation->LoadCgnsData(ReadStructuredCgnsFile(files[0]), true));
    QVERIFY(m_simulation->IsMovingGrid());
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(2));
    QStringList grids =
        CGridManager::Instance()->GetItemGridNames(m_simulation->GetSimulationId(), BlockAt(0)->GetItemId());
    // The order in which the grids are returned is not part of the test; the file list is already
    // in sorted order.
    grids.sort();
    QCOMPARE(grids, files);
    QCOMPARE(Value(QStringLiteral("R"), 0, 2.0, 3), Stored(FieldValue(0, 0, 3, 20.0)));
}

// The batch row queues an answer although none may be asked for, so a wrongly asked question would
// load the file and fail the row.
void TestCgnsStructSimulation::reloadAsksForMissingFile_data()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("chosen") << false << true << true;
    QTest::newRow("cancelled") << false << false << false;
    QTest::newRow("batch") << true << true << false;
}

void TestCgnsStructSimulation::reloadAsksForMissingFile()
{
    QFETCH(bool, batch);
    QFETCH(bool, answer);
    QFETCH(bool, loaded);
    const QString path = Write(QStringLiteral("chosen.cgns"), OneBase({SimZone(3, 2, 2, {"Density"})}));
    QVERIFY(!path.isEmpty());
    Register();
    // No load comes first: setting the record by hand to a file that does not exist is enough to
    // reach the question.
    m_simulation->SetString(QStringLiteral("GridFile"), m_dir.filePath(QStringLiteral("gone.cgns")), QString());
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    // With nothing queued the scripted service answers as if the user had cancelled, and the load
    // must fail without any block.
    if (answer)
        m_prompts.QueueFiles({path});
    QCOMPARE(m_simulation->LoadDataFiles(), loaded);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), loaded ? 1 : 0);
    const QList<CScriptedPromptService::SAsked> asked = m_prompts.Transcript();
    // Also catches a question asked twice, for instance again after a cancel.
    QCOMPARE(asked.size(), batch ? 0 : 1);
    if (!batch) {
        QCOMPARE(asked.first().kind, QStringLiteral("files"));
        QCOMPARE(asked.first().title, QStringLiteral("Select CGNS File"));
    }
    // The chosen file replaces the missing one in the record, so the next reload need not ask
    // again.
    if (loaded)
        QCOMPARE(m_simulation->GetString(QStringLiteral("GridFile"), QString()), path);
    // An answer left unused must not leak into the next row.
    if (batch)
        m_prompts.AskFiles(SPromptFiles());
}

// Covers both outcomes on one simulation: a file that is refused with an error and leaves nothing
// behind, then a series that loads with a warning.
void TestCgnsStructSimulation::reloadShowsErrorsAndWarnings()
{
    SFileSetup flat;
    SBaseSetup base;
    // The only base is 2-D, which makes the load fail, whereas boundariesOverBases accepts such a
    // base next to a 3-D one.
    base.cellDim = 2;
    base.zones.append(SimZone(3, 3, 1, {"Density"}));
    flat.bases.append(base);
    const QString flatPath = Write(QStringLiteral("flat.cgns"), flat);
    QVERIFY(!flatPath.isEmpty());
    Register();
    m_simulation->SetString(QStringLiteral("GridFile"), flatPath, QString());
    QVERIFY(!m_simulation->LoadDataFiles());
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("CGNS (Structured)"));
    QVERIFY(m_prompts.Transcript().first().text.startsWith(QStringLiteral("This CGNS file is 2-D")));
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 0);

    QTemporaryDir dir;
    QStringList files;
    for (int n = 1; n <= 3; ++n) {
        files.append(dir.filePath(QStringLiteral("warn%1.cgns").arg(n)));
        // The third file has a field the first two lack. It is left out of the series with a
        // warning that names it, so two of three steps remain.
        const QStringList fields = n == 3 ? QStringList{"Density", "Pressure"} : QStringList{"Density"};
        QVERIFY(WriteStructuredCgns(files.last(), OneBase({SimZone(3, 2, 2, fields)})));
    }
    // The critical message from the first half is removed, so the count below covers only the
    // second load.
    m_prompts.ClearTranscript();
    m_simulation->SetString(QStringLiteral("GridFile"), files[0], QString());
    QVERIFY(m_simulation->LoadDataFiles());
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("CGNS (Structured)"));
    QVERIFY(m_prompts.Transcript().first().text.endsWith(QStringLiteral("warn3.cgns.")));
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(2));
}

// Supplies main() with an application object. The moc output is included here because the class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestCgnsStructSimulation)
#include "tst_cgnsstructsimulation.moc"
