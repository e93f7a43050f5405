// Boundary-condition lines of the echo's topology section: faces, keywords,
// ranges, wall flags, parameters, composition, priorities and the zone a
// condition interpolates from.

#include "../kelvofixture.h"

#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/componentlists.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Each zone in these tests gets this size. The three numbers differ, so a swapped axis shows up in
// the compared start and end points, and a range that covers the whole face ends exactly here.
const IVector3D kPoints(10, 20, 30);
// Passed as the default when a double is read back. Getting it back means the key was never
// stored, so no row may use it as a real value.
constexpr double kBCLineUnset = 999999.0;

// Makes a zone that is ready to take condition lines. The pointer comes from the simulation's own
// lookup; callers use it while their local simulation lives and never delete it.
CZone *MakeZone(CTestKelvoSimulation &simulation, const QString &analyzeName = QString())
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    // qFatal ends the whole program. QVERIFY is no option here, because on failure it returns
    // without a value and this function has to return a pointer.
    if (!zone)
        qFatal("no zone made");
    // The size has to be set before a line is read, since the expected bounds are clipped to it:
    // k=1,99 ends at 30.
    zone->SetDimensions(kPoints);
    zone->SetAnalyzeName(analyzeName);
    return zone;
}

// The only condition of the zone; fails the test when there is not one.
qint64 OnlyBC(const CZone &zone)
{
    // Gives -1 for no condition as well as for several, without failing anything by itself. A test
    // that relies on the id therefore checks it with id > 0.
    const QVector<qint64> ids = zone.GetBCIds();
    return ids.size() == 1 ? ids.first() : -1;
}
} // namespace

// Feeds single echo lines to ReadBoundaryConditionLine and reads the outcome from the keys stored
// in the zone. Three outcomes are kept apart: true with a new condition, true with none for a line
// that is no condition, and false with none for a bad range. A test builds its own simulation and
// zone as locals, so these are gone before cleanup drops the environment. The species list is
// shared by all tests and is swapped once for the whole run.
class TestBCLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void condition_data();
    void condition();
    void ignoredLines_data();
    void ignoredLines();
    void malformedRange_data();
    void malformedRange();
    void parameters_data();
    void parameters();
    void composition();
    void priorities();
    void surfacePriority();
    void interpolationZone();
    void lineIsCleaned();
    void gridStep();

private:
    std::unique_ptr<CEnvironment> m_environment;
    // The species list found at the start, kept so that cleanupTestCase can put it back.
    QStringList m_components;
};

void TestBCLine::initTestCase()
{
    // Must be saved before the next call replaces the list, or there would be nothing to restore.
    m_components = GetZultComponents();
    // The order matters: composition() addresses species by their position here, N2 as 0, O2 as 1
    // and NO as 2.
    SetZultComponents({QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("NO")});
}

void TestBCLine::cleanupTestCase()
{
    SetZultComponents(m_components);
}

void TestBCLine::init()
{
    // Qt Test calls init and cleanup around every data row, so each row starts with a new
    // environment, made before the test body builds its simulation.
    m_environment.reset(new CEnvironment);
}

void TestBCLine::cleanup()
{
    m_environment.reset();
}

// Each row gives a line and all that it should store. The faces are numbered in pairs, minimum
// before maximum: 0 and 1 for I, 2 and 3 for J, 4 and 5 for K. A sub type of -1 goes with the
// keywords that have none.
void TestBCLine::condition_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("subType");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<bool>("isForce");
    QTest::addColumn<qint64>("isDistance");
    QTest::addColumn<bool>("isEntity");
    QTest::addColumn<qint64>("wallFunction");

    // Ranges count from 1, so a range that is not given or is clipped at its low end starts here.
    const IVector3D one(1, 1, 1);
    // The face's own direction cannot be given and keeps its full extent, even on a minimum face:
    // with i=1,5 and k=2,30 on jmin, J still runs from 1 to 20.
    QTest::newRow("wall with ranges") << "# jmin; i=1,5; k=2,30; noslip" << 2 << 0 << 1 << IVector3D(1, 1, 2)
                                      << IVector3D(5, 20, 30) << true << qint64(1) << true << qint64(0);
    // The range for i is left out and becomes 1 to 10, while k=1,99 is cut to 1 to 30. The two
    // "not." words clear force and distance but leave the entity flag on.
    QTest::newRow("face in upper case, clipped to the whole face")
        << "# JMIN ; k=1,99; impermeable, not.distance, not.force" << 2 << 0 << 0 << one << kPoints << false << qint64(0)
        << true << qint64(0);
    // Only the entity flag is cleared here; force and distance keep the values a wall has by
    // default.
    QTest::newRow("not an entity") << "# Kmax; i=1,10; noslip, not.entity" << 5 << 0 << 1 << one << kPoints << true
                                   << qint64(1) << false << qint64(0);
    // Bounds outside the zone are no error: j=0,99 is clipped at both ends to 1,20.
    QTest::newRow("bounds clipped to the points") << "# imax; j=0,99; symmetry" << 1 << 2 << -1 << one << kPoints
                                                  << false << qint64(0) << false << qint64(0);
    QTest::newRow("automatic wall function")
        << "# imin; j=1,20; noslip, automatic.wall.func.incompressible" << 0 << 0 << 1 << one << kPoints << true
        << qint64(1) << true << qint64(1);
    QTest::newRow("nichols wall function") << "# imin; j=1,20; noslip, nichols.wall.func" << 0 << 0 << 1 << one << kPoints
                                           << true << qint64(1) << true << qint64(3);
    QTest::newRow("far field has no wall flags") << "# kmin; i=1,10; riemann" << 4 << 1 << 0 << one << kPoints << false
                                                 << qint64(0) << false << qint64(0);
    // The keyword contains both "riemann" and "inlet", yet has to be matched as a whole: sub type
    // 4, not the 0 of plain riemann.
    QTest::newRow("riemann inlet") << "# kmin; i=1,10; riemann.inlet" << 4 << 1 << 4 << one << kPoints << false << qint64(0)
                                   << false << qint64(0);
    // The same holds for this one against plain outlet, which has sub type 10.
    QTest::newRow("turkel outlet") << "# kmin; i=1,10; turkel.outlet" << 4 << 1 << 7 << one << kPoints << false
                                   << qint64(0) << false << qint64(0);
    QTest::newRow("inlet/outlet") << "# kmin; i=1,10; inout" << 4 << 1 << 8 << one << kPoints << false << qint64(0) << false
                                  << qint64(0);
    QTest::newRow("outlet") << "# kmin; i=1,10; outlet" << 4 << 1 << 10 << one << kPoints << false << qint64(0) << false
                            << qint64(0);
    QTest::newRow("axis") << "# imin; j=1,20; axis" << 0 << 3 << -1 << one << kPoints << false << qint64(0) << false
                          << qint64(0);
    // Accepted on the minimum face only; ignoredLines_data has the same keyword on jmax, where it
    // creates nothing.
    QTest::newRow("periodic on a minimum face") << "# jmin; i=1,10; periodic" << 2 << 4 << -1 << one << kPoints << false
                                                << qint64(0) << false << qint64(0);
    QTest::newRow("omesh on a minimum face") << "# imin; j=1,20; omesh" << 0 << 5 << -1 << one << kPoints << false
                                             << qint64(0) << false << qint64(0);
    // The six emesh rows pair each face direction with the two other directions. Going round I, J,
    // K, I, the direction right after the face's own gives 0 and the one after that gives 1. On a
    // J face K comes next, so emesh.k gives 0 and emesh.i gives 1.
    QTest::newRow("emesh.i on a J face") << "# jmin; i=1,10; emesh.i" << 2 << 6 << 1 << one << kPoints << false << qint64(0)
                                         << false << qint64(0);
    QTest::newRow("emesh.i on a K face") << "# kmin; i=1,10; emesh.i" << 4 << 6 << 0 << one << kPoints << false << qint64(0)
                                         << false << qint64(0);
    QTest::newRow("emesh.j on an I face") << "# imin; j=1,20; emesh.j" << 0 << 6 << 0 << one << kPoints << false
                                          << qint64(0) << false << qint64(0);
    QTest::newRow("emesh.j on a K face") << "# kmax; i=1,10; emesh.j" << 5 << 6 << 1 << one << kPoints << false
                                         << qint64(0) << false << qint64(0);
    QTest::newRow("emesh.k on an I face") << "# imin; j=1,20; emesh.k" << 0 << 6 << 1 << one << kPoints << false
                                          << qint64(0) << false << qint64(0);
    QTest::newRow("emesh.k on a J face") << "# jmax; i=1,10; emesh.k" << 3 << 6 << 0 << one << kPoints << false
                                         << qint64(0) << false << qint64(0);
    QTest::newRow("tabs and blanks in ranges") << "#\tjmax;\ti = 2 , 3 ;\tfixed" << 3 << 1 << 2
                                               << IVector3D(2, 1, 1) << IVector3D(3, 20, 30) << false << qint64(0)
                                               << false << qint64(0);
}

void TestBCLine::condition()
{
    // QFETCH makes a local copy, which is needed because the reader changes the string it is
    // given.
    QFETCH(QString, line);
    QFETCH(int, face);
    QFETCH(int, type);
    QFETCH(int, subType);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(bool, isForce);
    QFETCH(qint64, isDistance);
    QFETCH(bool, isEntity);
    QFETCH(qint64, wallFunction);

    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    const qint64 id = OnlyBC(*zone);
    // Also catches the -1 that OnlyBC returns when the line made no condition or more than one.
    QVERIFY(id > 0);
    QCOMPARE(zone->GetBCFaceIndex(id), qint64(face));
    // The default of -9 is in no row, so a missing type fails. The sub type below is read with -1,
    // so there a missing key and a stored -1 look the same.
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), -9), qint64(type));
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), -1), qint64(subType));
    QCOMPARE(zone->GetBCStart(id), start);
    QCOMPARE(zone->GetBCEnd(id), end);
    // Read with true as the default, so a row expecting false passes only if false was really
    // stored.
    QCOMPARE(zone->GetBool(QStringLiteral("BC.%1.IsForce").arg(id), true), isForce);
    // The default of 2 is in no row, for the distance flag or for the wall function below, so both
    // keys have to be present, even when their value is 0.
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.IsDistance").arg(id), 2), isDistance);
    QCOMPARE(zone->GetBool(QStringLiteral("BC.%1.IsEntity").arg(id), true), isEntity);
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.WallFunc").arg(id), 2), wallFunction);
}

// Lines that are skipped quietly: the reader returns true but adds no condition.
void TestBCLine::ignoredLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("zone size") << "# zone size: 10 x 20 x 30";
    QTest::newRow("grid file") << "# grid file: /data/wing.x:1";
    // A condition needs at least three fields: face, range and keyword.
    QTest::newRow("two fields") << "# jmin; noslip";
    QTest::newRow("unknown face") << "# jmid; i=1,2; noslip";
    // The face name may be in either case, as "JMIN" above shows, but the keyword may not.
    QTest::newRow("keyword is case-sensitive") << "# jmin; i=1,10; NoSlip";
    QTest::newRow("unknown keyword") << "# jmin; i=1,2; sticky";
    QTest::newRow("periodic on a maximum face") << "# jmax; i=1,10; periodic";
    // The range names the face's own direction, which is an error for an accepted keyword. Here
    // the line is merely ignored, so the keyword is checked against the face before the ranges are
    // parsed.
    QTest::newRow("omesh on a maximum face") << "# Kmax; k=1,2; omesh";
    QTest::newRow("empty") << "";
}

void TestBCLine::ignoredLines()
{
    QFETCH(QString, line);
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    // True means that reading can go on, not that a condition was made; the count below tells the
    // two apart.
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    QCOMPARE(zone->GetBCCount(), 0);
}

// Here face and keyword are valid and only a range is wrong. The reader then has to return false,
// unlike for a line it merely ignores.
void TestBCLine::malformedRange_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("low above high") << "# jmin; i=5,2; noslip";
    QTest::newRow("own direction") << "# jmin; j=1,2; noslip";
    QTest::newRow("one bound") << "# jmin; i=1; noslip";
    QTest::newRow("three bounds") << "# jmin; i=1,2,3; noslip";
    QTest::newRow("no equals sign") << "# jmin; i1,2; noslip";
    QTest::newRow("two equals signs") << "# jmin; i=1=2,3; noslip";
    QTest::newRow("unknown direction") << "# jmin; x=1,2; noslip";
    QTest::newRow("not a number") << "# jmin; i=a,2; noslip";
    // An empty field between two semicolons still counts as a range, so it is an error and is not
    // skipped.
    QTest::newRow("empty range field") << "# jmin; ; noslip";
    // The first range is good and only the second fails, which shows that no condition is left
    // behind half made.
    QTest::newRow("second field bad") << "# kmin; i=1,2; j=3,x; riemann";
}

void TestBCLine::malformedRange()
{
    QFETCH(QString, line);
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    QVERIFY(!simulation.ReadBoundaryConditionLine(*zone, line));
    QCOMPARE(zone->GetBCCount(), 0);
}

// Each row checks one parameter; a line with several appears once per parameter. Rows with the
// unset value still expect the condition itself to exist, since a bad parameter does not reject
// the line.
void TestBCLine::parameters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");

    // Given in radians and stored in degrees: 0.5 * 180 / pi = 28.6479.
    QTest::newRow("angle in degrees") << "# jmin; i=1,10; noslip, auto.angle.tolerance.rad=0.5" << "SurfaceAngleTolerance"
                                      << 28.64788975654116;
    QTest::newRow("length") << "# jmin; i=1,10; noslip, auto.length.tolerance=0.25" << "SurfaceDistanceTolerance" << 0.25;
    QTest::newRow("temperature") << "# kmin; i=1,10; fixed, T=300, p=1e5" << "Temperature" << 300.0;
    QTest::newRow("pressure after another") << "# kmin; i=1,10; fixed, T=300, p=1e5" << "Pressure" << 1e5;
    QTest::newRow("case matters") << "# kmin; i=1,10; fixed, Tv=800" << "VibTemperature" << 800.0;
    // Same line as the row before: "Tv=" must not be taken for "T=" as well.
    QTest::newRow("Tv is not T") << "# kmin; i=1,10; fixed, Tv=800" << "Temperature" << kBCLineUnset;
    // The percent sign is cut off without scaling, so 5% is stored as 5, not as 0.05.
    QTest::newRow("percent dropped") << "# kmin; i=1,10; inlet, ti=5%" << "TurbIntensity" << 5.0;
    QTest::newRow("dotted keyword") << "# jmin; i=1,10; noslip, rad.eq=0.8" << "Emissivity" << 0.8;
    // A parameter is found only after a blank; with the comma directly before it, "u=3" is passed
    // over.
    QTest::newRow("needs a blank before it") << "# kmin; i=1,10; fixed,u=3" << "Vx" << kBCLineUnset;
    QTest::newRow("not a number") << "# kmin; i=1,10; fixed, u=fast" << "Vx" << kBCLineUnset;
    QTest::newRow("nothing after it") << "# kmin; i=1,10; fixed, u=" << "Vx" << kBCLineUnset;
}

void TestBCLine::parameters()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(double, value);
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    const qint64 id = OnlyBC(*zone);
    QVERIFY(id > 0);
    // QCOMPARE compares doubles with a small relative tolerance, which the converted angle needs.
    QCOMPARE(zone->GetDouble(QStringLiteral("BC.%1.Parameter.%2").arg(id).arg(name), kBCLineUnset), value);
}

void TestBCLine::composition()
{
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    // The commas inside the braces separate species. XE is not in the list set by initTestCase, so
    // it has no position to be stored under.
    QString line = QStringLiteral("# kmin; j=1,20; inlet, T=300, cY={O2(22%),NO(1e-5),XE(3)}");
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    const qint64 id = OnlyBC(*zone);
    QVERIFY(zone->GetBool(QStringLiteral("BC.%1.UseComponents").arg(id), false));
    // Position 1 is O2. As with the parameters, 22% is stored as 22.
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.1.Data").arg(id), kBCLineUnset), 22.0);
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.2.Data").arg(id), kBCLineUnset), 1e-5);
    // Nitrogen is not listed and an unknown species is dropped.
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.0.Data").arg(id), kBCLineUnset), kBCLineUnset);
    // The temperature belongs to the condition and must not end up as a key of the zone itself.
    QCOMPARE(zone->GetDouble(QStringLiteral("Temperature"), kBCLineUnset), kBCLineUnset);
    QCOMPARE(zone->GetDouble(QStringLiteral("BC.%1.Parameter.Temperature").arg(id), kBCLineUnset), 300.0);
}

void TestBCLine::priorities()
{
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    // The loop variable is a copy that is not const, because the reader rewrites the line it gets.
    for (QString line : {QStringLiteral("# jmin; i=1,10; noslip"), QStringLiteral("# jmax; i=1,10; noslip"),
                         QStringLiteral("# kmin; i=1,10; riemann")})
        QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    const QVector<qint64> ids = zone->GetBCIds();
    QCOMPARE(ids.size(), 3);
    // The first condition of a zone stores no priority, so the default comes back.
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.Priority").arg(ids.at(0)), -7), qint64(-7));
    // Later conditions store their own id less one, whatever their type: an id of 5 would store 4.
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.Priority").arg(ids.at(1)), -7), ids.at(1) - 1);
    QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.Priority").arg(ids.at(2)), -7), ids.at(2) - 1);
}

void TestBCLine::surfacePriority()
{
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    // Both keywords set the same SurfacePriority parameter, which holds a single number.
    QString line = QStringLiteral("# jmin; i=1,10; noslip, auto.force.index, auto.force.surface");
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    // The first value in the list's order wins, whatever the line's order.
    QCOMPARE(zone->GetDouble(QStringLiteral("BC.%1.Parameter.SurfacePriority").arg(OnlyBC(*zone)), kBCLineUnset), 1.0);
}

// Covers the three ways a name can go wrong: a zone of that name from before the import, two of
// that name in the import, and none at all.
void TestBCLine::interpolationZone()
{
    CTestKelvoSimulation simulation;
    MakeZone(simulation, QStringLiteral("wing"));
    // Items up to this id count as older than the import. The first "wing" lies at the limit and
    // must not be found; the two made next lie above it.
    simulation.SetImportBaseId(simulation.GetNextItemId() - 1);
    CZone *first = MakeZone(simulation, QStringLiteral("wing"));
    MakeZone(simulation, QStringLiteral("wing"));
    CZone *target = MakeZone(simulation, QStringLiteral("flap"));
    // The name has blanks on both sides and ends at the comma, so the text looked up is "wing"
    // alone.
    QString line = QStringLiteral("# jmin; i=1,10; noslip, auto.logical.interpolation.from.zone= wing , T=2");
    QVERIFY(simulation.ReadBoundaryConditionLine(*target, line));
    // Parameters are stored as doubles, so the zone's id is compared as one. Of the two imported
    // zones named "wing", the first made is taken.
    QCOMPARE(target->GetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(OnlyBC(*target)), kBCLineUnset),
             double(first->GetItemId()));

    QString unknown = QStringLiteral("# jmax; i=1,10; noslip, auto.logical.interpolation.from.zone=tail");
    QVERIFY(simulation.ReadBoundaryConditionLine(*target, unknown));
    // The target now has two conditions, so OnlyBC would give -1; the newest is the last in the
    // list.
    QCOMPARE(target->GetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(target->GetBCIds().last()),
                               kBCLineUnset),
             kBCLineUnset);
}

void TestBCLine::lineIsCleaned()
{
    CTestKelvoSimulation simulation;
    CZone *zone = MakeZone(simulation);
    QString line = QStringLiteral("# jmin;\ti=1,2;\tnoslip\n");
    QVERIFY(simulation.ReadBoundaryConditionLine(*zone, line));
    // The caller's string itself is changed: the hash, the tabs and the line end are gone, while
    // the blank after the hash stays.
    QCOMPARE(line, QStringLiteral(" jmin;i=1,2;noslip"));
}

void TestBCLine::gridStep()
{
    CTestKelvoSimulation simulation;
    // With nothing set up for this grid file, the step is 1 in each direction.
    QCOMPARE(simulation.GetGridStep(QStringLiteral("wing.x")), IVector3D(1, 1, 1));
}

// The test class is defined in this source file, so the moc output has to be included after it for
// the program to link.
QTEST_MAIN(TestBCLine)
#include "tst_bcline.moc"
