// The overset settings read back from the echo's chimera section.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/kelvoimport.h"
#include "modules/kelvo/items/zone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Read and the import test build their echoes from these two lines: the first opens the chimera
// section, and the second closes it as well as the legends and forces sections.
const QString kEchoOversetChimera = QStringLiteral("############ Chimera ############");
const QString kEchoOversetEnd = QStringLiteral("#############");

// Gives a test a zone with a name and a size without going through an import. The cast yields null
// if the created item is not a CZone, and that null is what the caller gets back.
CZone *AddZone(CKelvoSimulation &simulation, const QString &analyzeName, const IVector3D &dims)
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (zone) {
        zone->SetAnalyzeName(analyzeName);
        zone->SetDimensions(dims);
    }
    return zone;
}

// The stored value as text, "absent" when the key is not there.
QString StoredValue(const CDataPack &pack, const QString &key, const QString &type)
{
    // A bool has no spare value to mark a missing key, so two reads with opposite fallbacks are
    // compared. A stored false answers false both times, while a missing key answers false and
    // then true, following the fallback.
    if (type == QLatin1String("bool")) {
        const bool whenFalse = pack.GetBool(key, false);
        if (!whenFalse && pack.GetBool(key, true))
            return QStringLiteral("absent");
        return whenFalse ? QStringLiteral("true") : QStringLiteral("false");
    }
    // One odd fallback could collide with a stored number, so a second one confirms it. A stored
    // -123 still answers -123 when the fallback is -456, and is reported as a value rather than as
    // absent.
    if (type == QLatin1String("double")) {
        const double a = pack.GetDouble(key, -123.0);
        if (a == -123.0 && pack.GetDouble(key, -456.0) == -456.0)
            return QStringLiteral("absent");
        return QString::number(a);
    }
    // Type names other than bool and double end up here and are read as integers.
    const qint64 a = pack.GetInt64(key, -123);
    if (a == -123 && pack.GetInt64(key, -456) == -456)
        return QStringLiteral("absent");
    return QString::number(a);
}
} // namespace

// Each test feeds echo lines to the simulation and then looks at what ended up on the solver or on
// a zone. Most go through Read, which calls the chimera reader directly; importReadsTheRun writes
// a log file and runs the whole import instead. The absence of a key counts as a result of its
// own, so the checks distinguish "not stored" from "stored as 0 or false".
class TestEchoOverset : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and also around each data row, so
    // no row sees settings left by the row before.
    void init();
    void cleanup();

    void targets();
    void values_data();
    void values();
    void boxes_data();
    void boxes();
    void surfaceCutsAndExclusions();
    void importReadsTheRun();

private:
    void Read(const QStringList &lines);

    std::unique_ptr<CEnvironment> m_environment;
    // A plain pointer that this class never deletes; cleanup merely clears it.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Old is created before the import base id is taken, Z1 and Z2 after it. The tests expect echo
    // lines to reach Z1 and Z2 by name and to leave Old untouched.
    CZone *m_old = nullptr;
    CZone *m_z1 = nullptr;
    CZone *m_z2 = nullptr;
};

void TestEchoOverset::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{73});
    m_old = AddZone(*m_simulation, QStringLiteral("Old"), IVector3D(10, 20, 5));
    // The order matters here: the base id is set to the last id before Z1 and Z2 exist. Creating
    // Old after this line, or the other two before it, would change which zones the reader may
    // match.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    m_z1 = AddZone(*m_simulation, QStringLiteral("Z1"), IVector3D(10, 20, 5));
    m_z2 = AddZone(*m_simulation, QStringLiteral("Z2"), IVector3D(4, 4, 4));
}

void TestEchoOverset::cleanup()
{
    // Released in the reverse order of init: the shown object was built on the simulation and goes
    // first, the environment goes last.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Runs the chimera reader over the given lines, wrapped in a complete section. A failed QVERIFY
// leaves just this helper; the calling test is marked as failed but carries on with its own
// checks.
void TestEchoOverset::Read(const QStringList &lines)
{
    QStringList echo{"# Execution H-hour: 1", kEchoOversetChimera};
    echo.append(lines);
    // The lines after the end marker are bait. A reader that ran on past the section would put 99
    // on the solver and 98 on Z1, which breaks the cases that check layers there.
    echo.append({kEchoOversetEnd, "# layers: 99", "# zone: Z1", "# layers: 98"});
    m_simulation->SetEchoLines(echo);
    QVERIFY(m_simulation->ReadChimeraSettings());
}

void TestEchoOverset::targets()
{
    // Follows the current target as it changes. The size behind the name must not stop Z1 from
    // matching. The 4 after the unknown zone must vanish, so the solver keeps 2 and Z1 keeps 3,
    // yet walldistance in the same place still reaches the solver because it is not a zone
    // setting. The 7 and the 6 under Old are dropped.
    Read({"# layers: 2", "#   zone: Z1 (10 x 20 x 5)", "#   layers: 3", "# zone: Nowhere", "#   layers: 4",
          "#   walldistance: exact", "# zone: Old", "#   minimum: 7", "#   layers: 6"});
    const CSolver &solver = m_simulation->GetSolver();
    QCOMPARE(StoredValue(solver, QStringLiteral("Chimera.Layers"), "int"), QStringLiteral("2"));
    QCOMPARE(StoredValue(*m_z1, QStringLiteral("1D.Layers"), "int"), QStringLiteral("3"));
    QCOMPARE(StoredValue(*m_old, QStringLiteral("1D.Layers"), "int"), QStringLiteral("absent"));
    QCOMPARE(StoredValue(*m_old, QStringLiteral("1D.MinInterpPoints"), "int"), QStringLiteral("absent"));
    // The minimum given under Old must not fall back to the solver either.
    QCOMPARE(StoredValue(solver, QStringLiteral("Chimera.MinInterpPoints"), "int"), QStringLiteral("absent"));
    QCOMPARE(StoredValue(solver, QStringLiteral("Chimera.ExactWallDistance"), "bool"), QStringLiteral("true"));
    QCOMPARE(StoredValue(*m_z2, QStringLiteral("1D.Layers"), "int"), QStringLiteral("absent"));
}

// Each row gives the section's lines, the object to look at, and the key, type and text that
// StoredValue should return for it. Rows that expect "absent" after an earlier valid line show
// that the key is removed, not just left unwritten.
void TestEchoOverset::values_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    const QString solver = QStringLiteral("solver");
    const QString z1 = QStringLiteral("Z1");
    const QString zoneLine = QStringLiteral("# zone: Z1");
    // The value no takes away the 5 stored by the line before it; the next row shows 0 doing the
    // same on a zone.
    QTest::newRow("layers no") << QStringList{"# layers: 5", "# layers: no"} << solver << "Chimera.Layers" << "int"
                               << "absent";
    QTest::newRow("layers zero on a zone")
        << QStringList{zoneLine, "# layers: 5", "# layers: 0"} << z1 << "1D.Layers" << "int" << "absent";
    QTest::newRow("layers not a number") << QStringList{"# layers: many"} << solver << "Chimera.Layers" << "int"
                                         << "absent";
    // Splitting at the colons gives three pieces instead of a name and a value, so the line is
    // ignored and not read as 2.
    QTest::newRow("three pieces") << QStringList{"# layers: 2: 3"} << solver << "Chimera.Layers" << "int"
                                  << "absent";
    // Blanks are removed inside the name and inside the value, so "1 2" becomes 12.
    QTest::newRow("blanks dropped") << QStringList{"#  auto . leaf . size :  1 2 "} << solver << "Chimera.LeafSize"
                                    << "int" << "12";
    // Interpolation names become numbers: far gives 1 and microsphere2 gives 3. Shepard2, written
    // with a capital, matches nothing and stores nothing.
    QTest::newRow("interpolation far") << QStringList{"# interpolationtype: far"} << solver
                                       << "Chimera.Interpolation" << "int" << "1";
    QTest::newRow("interpolation by name") << QStringList{"# interpolationtype: microsphere2"} << solver
                                           << "Chimera.Interpolation" << "int" << "3";
    QTest::newRow("interpolation case") << QStringList{"# interpolationtype: Shepard2"} << solver
                                        << "Chimera.Interpolation" << "int" << "absent";
    QTest::newRow("force overlap") << QStringList{"# forceoverlap: auto.force.index"} << solver
                                   << "Chimera.SurfacePriority" << "int" << "2";
    // Unlike layers, where no removes the key, a surface cut of no is a real value and is stored
    // as 0.
    QTest::newRow("surface cut none") << QStringList{"# surface.cut: no"} << solver << "Chimera.SurfaceCut" << "int"
                                      << "0";
    // The tight line stores 3 on the zone, and far then removes that key again.
    QTest::newRow("zone cut far") << QStringList{zoneLine, "# surface.cut: tight", "# surface.cut: far"} << z1
                                  << "1D.SurfaceCut" << "int" << "absent";
    QTest::newRow("zone cut tight") << QStringList{zoneLine, "# surface.cut: tight"} << z1 << "1D.SurfaceCut" << "int"
                                    << "3";
    // A zone whose cut equals the solver's gets no key of its own. Both are near here, so the 2
    // stays on the solver alone, which the next row checks with the same lines.
    QTest::newRow("zone cut as global") << QStringList{"# surface.cut: near", zoneLine, "# surface.cut: near"} << z1
                                        << "1D.SurfaceCut" << "int" << "absent";
    QTest::newRow("global cut kept") << QStringList{"# surface.cut: near", zoneLine, "# surface.cut: near"}
                                     << solver << "Chimera.SurfaceCut" << "int" << "2";
    QTest::newRow("allow yes") << QStringList{"# allow.1st: yes"} << solver << "Chimera.AllowSingleLayer" << "bool"
                               << "true";
    // Any word other than no counts as yes here. The row after it shows that no removes the key; a
    // stored false would come back as "false", not "absent".
    QTest::newRow("allow anything") << QStringList{"# allow.1st: maybe"} << solver << "Chimera.AllowSingleLayer"
                                    << "bool" << "true";
    QTest::newRow("allow no") << QStringList{"# allow.1st: yes", "# allow.1st: no"} << solver
                              << "Chimera.AllowSingleLayer" << "bool" << "absent";
    QTest::newRow("real") << QStringList{"# auto.length.tolerance: 0.25"} << solver
                          << "Chimera.SurfaceDistanceTolerance" << "double" << "0.25";
    QTest::newRow("real not a number") << QStringList{"# auto.suitability.max.diag: big"} << solver
                                       << "Chimera.SuitabilityValue2" << "double" << "absent";
    // A value that is not a finite number would reach the next input file.
    QTest::newRow("real nan") << QStringList{"# auto.length.tolerance: 0.25", "# auto.length.tolerance: nan"}
                              << solver << "Chimera.SurfaceDistanceTolerance" << "double" << "0.25";
    // 1e400 lies beyond the largest double, about 1.8e308, so nothing is stored. As with nan
    // above, a bad number is skipped; it does not clear a value read earlier.
    QTest::newRow("real beyond a double") << QStringList{"# auto.angle.tolerance.deg: 1e400"} << solver
                                          << "Chimera.SurfaceAngleTolerance" << "double" << "absent";
    QTest::newRow("zone minimum") << QStringList{zoneLine, "# minimum: 7"} << z1 << "1D.MinInterpPoints" << "int"
                                  << "7";
    // The same echo name serves both targets: before any zone line it sets the solver's key, after
    // one the zone's own 1D key.
    QTest::newRow("detect on the solver") << QStringList{"# detect: yes"} << solver << "Chimera.BCDetect" << "bool"
                                          << "true";
    QTest::newRow("detect on a zone") << QStringList{zoneLine, "# detect: yes"} << z1 << "1D.BCDetect" << "bool"
                                      << "true";
    // Two echo names share one key: tri.linear stores 1 and tri.linear.or.logical stores 2.
    QTest::newRow("trilinear") << QStringList{"# tri.linear: yes"} << solver << "Chimera.Trilinear" << "int" << "1";
    QTest::newRow("trilinear or logical") << QStringList{"# tri.linear.or.logical: yes"} << solver
                                          << "Chimera.Trilinear" << "int" << "2";
    QTest::newRow("trilinear no") << QStringList{"# tri.linear: no"} << solver << "Chimera.Trilinear" << "int"
                                  << "absent";
    QTest::newRow("algorithm front") << QStringList{"# autoalgorithm: auto.alg.front"} << solver
                                     << "Chimera.CuttingAlgorithm" << "int" << "1";
    // The global algorithm is stored as 0 and not left out, so it stays distinct from the unknown
    // name in the next row.
    QTest::newRow("algorithm global") << QStringList{"# autoalgorithm: auto.alg.global"} << solver
                                      << "Chimera.CuttingAlgorithm" << "int" << "0";
    QTest::newRow("algorithm unknown") << QStringList{"# autoalgorithm: auto.alg.back"} << solver
                                       << "Chimera.CuttingAlgorithm" << "int" << "absent";
    QTest::newRow("wall distance other") << QStringList{"# walldistance: approximate"} << solver
                                         << "Chimera.ExactWallDistance" << "bool" << "absent";
    QTest::newRow("logical interpolation") << QStringList{"# auto.logical.interpolation: yes"} << solver
                                           << "Chimera.AutoLogi" << "bool" << "true";
    QTest::newRow("logical interpolation no") << QStringList{"# auto.logical.interpolation: no"} << solver
                                              << "Chimera.AutoLogi" << "bool" << "absent";
    QTest::newRow("force overlapping yes") << QStringList{"# auto.force.overlapping: yes"} << solver
                                           << "Chimera.AutoForce" << "bool" << "true";
    // Both yes and formatted switch this on; no leaves the key absent.
    QTest::newRow("force overlapping formatted") << QStringList{"# auto.force.overlapping: formatted"} << solver
                                                 << "Chimera.AutoForce" << "bool" << "true";
    QTest::newRow("force overlapping no") << QStringList{"# auto.force.overlapping: no"} << solver
                                          << "Chimera.AutoForce" << "bool" << "absent";
    // The two enclave lines add up in one number: match contributes 1 and differ 2, giving 3 in
    // either order. A no takes back its own part alone, so differ followed by match: no leaves 2.
    QTest::newRow("enclave match then differ")
        << QStringList{"# auto.enclave.match: yes", "# auto.enclave.differ: yes"} << solver << "Chimera.AutoEnclave"
        << "int" << "3";
    QTest::newRow("enclave differ then match")
        << QStringList{"# auto.enclave.differ: yes", "# auto.enclave.match: yes"} << solver << "Chimera.AutoEnclave"
        << "int" << "3";
    QTest::newRow("enclave match") << QStringList{"# auto.enclave.match: yes"} << solver << "Chimera.AutoEnclave"
                                   << "int" << "1";
    QTest::newRow("enclave differ") << QStringList{"# auto.enclave.differ: yes", "# auto.enclave.match: no"}
                                    << solver << "Chimera.AutoEnclave" << "int" << "2";
    // Solver-wide names go to the solver even while a zone is current, whether that zone is known,
    // as in the next row, or not. Layers behaves differently: after an unknown zone it is dropped.
    QTest::newRow("named after an unknown zone") << QStringList{"# zone: Nowhere", "# tri.linear: yes"} << solver
                                                 << "Chimera.Trilinear" << "int" << "1";
    QTest::newRow("named after a zone") << QStringList{zoneLine, "# auto.enclave.match: yes"} << solver
                                        << "Chimera.AutoEnclave" << "int" << "1";
    // With no lines between the heading and the end, the priority must still become 5, since
    // reading the section sets it without any line asking for it.
    QTest::newRow("priority without section") << QStringList{} << solver << "Chimera.MinimizationPriority" << "int"
                                              << "5";
    QTest::newRow("later line wins") << QStringList{"# layers: 2", "# layers: 3"} << solver << "Chimera.Layers"
                                     << "int" << "3";
}

void TestEchoOverset::values()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, owner);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, expected);

    // A different priority is stored first, so the 5 checked at the end of each row can only come
    // from the reading.
    m_simulation->GetSolver().SetInt64(QStringLiteral("Chimera.MinimizationPriority"), 1, 2);
    Read(lines);
    // The casts give both branches one common type, which the conditional operator needs for two
    // different classes. Any owner other than "solver" means Z1.
    const CDataPack &pack = owner == QLatin1String("solver") ? static_cast<const CDataPack &>(m_simulation->GetSolver())
                                                             : static_cast<const CDataPack &>(*m_z1);
    QCOMPARE(StoredValue(pack, key, type), expected);
    QCOMPARE(m_simulation->GetSolver().GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2), qint64(5));
}

// The start and end columns are the range to look up afterwards, and usage is what it should hold:
// 1 for kill, 2 for revive, -1 when no such box may exist. The count includes the box that boxes()
// adds beforehand, so 1 means the line added nothing.
void TestEchoOverset::boxes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<qint64>("usage");

    const QString zoneLine = QStringLiteral("# zone: Z1");
    QTest::newRow("kill whole zone") << QStringList{zoneLine, "#   kill: [1,1,1]-[10,20,5]"} << 2
                                     << IVector3D(1, 1, 1) << IVector3D(10, 20, 5) << qint64(1);
    QTest::newRow("blanks in the box") << QStringList{zoneLine, "#   kill: [ 1, 2, 3 ] - [ 4, 5, 5 ]"} << 2
                                       << IVector3D(1, 2, 3) << IVector3D(4, 5, 5) << qint64(1);
    // Box indices run from 1 up to and including the zone's size. Z1 has 20 points in the second
    // direction, so an end of 21 rejects the whole box instead of being cut back; a start of 0 in
    // the next row is refused too.
    QTest::newRow("end past the points") << QStringList{zoneLine, "#   kill: [1,1,1]-[10,21,5]"} << 1
                                         << IVector3D(1, 1, 1) << IVector3D(10, 21, 5) << qint64(-1);
    QTest::newRow("start zero") << QStringList{zoneLine, "#   kill: [0,1,1]-[10,20,5]"} << 1 << IVector3D(0, 1, 1)
                                << IVector3D(10, 20, 5) << qint64(-1);
    QTest::newRow("start after end") << QStringList{zoneLine, "#   kill: [3,1,1]-[2,20,5]"} << 1
                                     << IVector3D(3, 1, 1) << IVector3D(2, 20, 5) << qint64(-1);
    // The lookup uses 0 for the missing third number, to catch a reader that stores an incomplete
    // box padded with zeros.
    QTest::newRow("two numbers") << QStringList{zoneLine, "#   kill: [1,1]-[10,20]"} << 1 << IVector3D(1, 1, 0)
                                 << IVector3D(10, 20, 0) << qint64(-1);
    // This range is the one boxes() has already added, so the existing box is reused: the count
    // stays 1 and its usage turns to 2.
    QTest::newRow("revive existing") << QStringList{zoneLine, "#   revive: [2,2,2]-[3,3,3]"} << 1
                                     << IVector3D(2, 2, 2) << IVector3D(3, 3, 3) << qint64(2);
    // The second line finds the box made by the first and overwrites its usage, leaving the added
    // box plus one.
    QTest::newRow("kill then revive") << QStringList{zoneLine, "# kill: [1,1,1]-[2,2,2]", "# revive: [1,1,1]-[2,2,2]"}
                                      << 2 << IVector3D(1, 1, 1) << IVector3D(2, 2, 2) << qint64(2);
    QTest::newRow("before any zone") << QStringList{"#   kill: [1,1,1]-[10,20,5]"} << 1 << IVector3D(1, 1, 1)
                                     << IVector3D(10, 20, 5) << qint64(-1);
    QTest::newRow("after an unknown zone") << QStringList{"# zone: Z9", "#   kill: [1,1,1]-[10,20,5]"} << 1
                                           << IVector3D(1, 1, 1) << IVector3D(10, 20, 5) << qint64(-1);
}

void TestEchoOverset::boxes()
{
    QFETCH(QStringList, lines);
    QFETCH(int, count);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(qint64, usage);

    // Added before reading, so the revive row has something to find and the other rows show that
    // an unrelated box is not lost.
    m_z1->AddEnvelope(IVector3D(2, 2, 2), IVector3D(3, 3, 3), false);
    Read(lines);
    QCOMPARE(m_z1->GetEnvelopeCount(), count);
    const qint64 id = m_z1->FindEnvelopeByRange(start, end);
    // A negative id means the range was not found, and the usage is then not asked for.
    QCOMPARE(id < 0 ? qint64(-1) : m_z1->GetEnvelopeUsage(id), usage);
    QCOMPARE(m_old->GetEnvelopeCount(), 0);
}

void TestEchoOverset::surfaceCutsAndExclusions()
{
    // Zone lists are split at semicolons and blanks around a name are ignored. Old and Nowhere in
    // the middle of a list are skipped without spoiling the entry for Z2.
    Read({"# surface.cut.tight: Z2", "# zone: Z1", "#   surface.cut.near: Z2; Old ;Nowhere", "# surface.cut.no: Z1",
          "#   do.not.interpolate.from: Z2", "# zone: Z2", "#   surface.cut.far: Z1"});
    // Pair settings are keyed by the other zone's item id, not by its name.
    const QString z2 = QString::number(m_z2->GetItemId());
    const QString z1 = QString::number(m_z1->GetItemId());
    const QString old = QString::number(m_old->GetItemId());
    // The fallback 999999 stands for "not stored", because 0 is a valid result here:
    // surface.cut.no stores 0, far 1 and near 2. An exclusion from interpolation is stored as
    // priority 0.
    QCOMPARE(m_z1->GetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(z2), QStringLiteral("Data"), 999999),
             qint64(2));
    QCOMPARE(m_z1->GetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(z1), QStringLiteral("Data"), 999999),
             qint64(0));
    QCOMPARE(m_z1->GetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(old), QStringLiteral("Data"), 999999),
             qint64(999999));
    QCOMPARE(m_z1->GetIntOption(QStringLiteral("2D.InterpolationPriority.%1").arg(z2), QStringLiteral("Data"), 999999),
             qint64(0));
    QCOMPARE(m_z2->GetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(z1), QStringLiteral("Data"), 999999),
             qint64(1));
    // The line before any zone belongs to no zone.
    QCOMPARE(m_z2->GetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(z2), QStringLiteral("Data"), 999999),
             qint64(999999));
    QCOMPARE(m_z1->GetIntOption(QStringLiteral("2D.InterpolationPriority.%1").arg(z1), QStringLiteral("Data"), 999999),
             qint64(999999));
}

// The import's own steps after the zones: settings, boxes, listed envelopes,
// legends and directions all land.
void TestEchoOverset::importReadsTheRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList echo{
        "# Execution H-hour: 1",
        kEchoOversetChimera,
        "# interpolationtype: microsphere1",
        "# auto.force.overlapping: yes",
        "# auto.enclave.differ: yes",
        "# zone: Z1",
        "#   kill: [1,1,1]-[2,2,2]",
        "#   layers: 4",
        kEchoOversetEnd,
        "########### Legends ###########",
        "# Envelope Z1 : [1,1,1-3,3,3]",
        "#   Z2",
        "# Lift:2.5 N",
        kEchoOversetEnd,
        "############ Forces ###########",
        "# Lift direction vector : (0, 1, 0)",
        kEchoOversetEnd,
        "##### Execution #####",
        "# Drag:9 N",
    };
    {
        // The inner block closes the file at its end, so the text is written out before the import
        // opens it.
        QFile file(dir.filePath(QStringLiteral("global.log")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(echo.join(QLatin1Char('\n')).toUtf8());
    }
    // Only the zone step is stood in for.
    const KelvoImportReader previous = KelvoImportReaders::Install(
        EKelvoImportStep::ZonesAndBoundaryConditions, [](CKelvoSimulation &simulation, const SKelvoImportContext &) {
            // These zones are created while the import runs, and the later steps find them by
            // name. Z1 needs a size that holds both boxes in the log, which end at 2,2,2 and
            // 3,3,3.
            AddZone(simulation, QStringLiteral("Z1"), IVector3D(10, 20, 5));
            AddZone(simulation, QStringLiteral("Z2"), IVector3D(4, 4, 4));
            return true;
        });
    // Overrides the base id that init placed after Old; the import creates its own zones from here
    // on.
    m_simulation->SetImportBaseId(0);
    m_simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());
    const bool imported = m_simulation->ImportRunDirectory(false);
    // Put back before the result is checked: a failing QVERIFY returns at once and would leave the
    // replacement installed for later tests.
    KelvoImportReaders::Install(EKelvoImportStep::ZonesAndBoundaryConditions, previous);
    QVERIFY(imported);
    // The list checked below holds just the two zones made during the import, so the pointers from
    // init are dropped and not used again.
    m_old = m_z1 = m_z2 = nullptr;

    const CSolver &solver = m_simulation->GetSolver();
    // microsphere1 becomes 2. The enclave value below is also 2, since only the differ part was
    // given.
    QCOMPARE(solver.GetInt64(QStringLiteral("Chimera.Interpolation"), 0), qint64(2));
    QVERIFY(solver.GetBool(QStringLiteral("Chimera.AutoForce"), false));
    QCOMPARE(solver.GetInt64(QStringLiteral("Chimera.AutoEnclave"), 0), qint64(2));
    // The fallback is 2, so 5 proves that the key was really stored.
    QCOMPARE(solver.GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2), qint64(5));

    const QList<CItem *> zones = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    // Relies on the zones being listed in the order they were created; the name check that follows
    // confirms it.
    auto *z1 = dynamic_cast<CZone *>(zones.first());
    QCOMPARE(z1->GetAnalyzeName(), QStringLiteral("Z1"));
    QCOMPARE(z1->GetInt64(QStringLiteral("1D.Layers"), 0), qint64(4));
    const qint64 killed = z1->FindEnvelopeByRange(IVector3D(1, 1, 1), IVector3D(2, 2, 2));
    QVERIFY(killed >= 0);
    QCOMPARE(z1->GetEnvelopeUsage(killed), qint64(1));
    // This box comes from the legends section, where start and end share one bracket. The indented
    // line after it names Z2, which must appear as a subject of the envelope under its item id.
    const qint64 listed = z1->FindEnvelopeByRange(IVector3D(1, 1, 1), IVector3D(3, 3, 3));
    QVERIFY(listed >= 0);
    QCOMPARE(z1->GetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(listed).arg(zones.at(1)->GetItemId()),
                          0),
             qint64(1));
    // The number is taken out of the legend's text and kept separately with its sign turned, so
    // 2.5 becomes -2.5. The Drag line stands under the Execution heading, outside the legends, and
    // must add no second entry.
    QCOMPARE(m_simulation->GetLegendTexts(), QStringList{"# Lift N"});
    QCOMPARE(m_simulation->GetLegendValues(), QVector<double>{-2.5});
    const DVector3D lift = m_simulation->GetLiftDirection();
    QCOMPARE(lift.y, 1.0);
    QCOMPARE(lift.x + lift.z, 0.0);
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestEchoOverset)
#include "tst_echooverset.moc"
