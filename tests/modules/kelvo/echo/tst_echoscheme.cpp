// The numerical scheme and the solver's tricks read back from the echo:
// tables of echo snippets and the keys they leave in the solver record and
// in the zones of the running import.

#include "../kelvofixture.h"
#include "echorecordrows.h"

#include "modules/kelvo/items/zone.h"

#include <QHash>
#include <QPointF>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace
{
// Picks the value type by which a key=value entry of the tables is stored and compared. A key that
// is neither in the table nor caught by one of the two prefixes counts as Integer, so a new real
// or boolean key must be added here before a row can use it.
EchoRecordRows::EKeyType SchemeKeyType(const QString &key)
{
    static const QHash<QString, EchoRecordRows::EKeyType> types = {
        {"Numerical.AxisymmetricMode", EchoRecordRows::EKeyType::Bool},
        {"Numerical.UniformDT", EchoRecordRows::EKeyType::Bool},
        {"Numerical.AxisymmetricAngleDeg", EchoRecordRows::EKeyType::Real},
        {"Numerical.ConvectionFluxDelta", EchoRecordRows::EKeyType::Real},
        {"Numerical.ConvectionJacobianDelta", EchoRecordRows::EKeyType::Real},
        {"Numerical.SpatialOrderEpsilon", EchoRecordRows::EKeyType::Real},
        {"Numerical.LimiterParameter", EchoRecordRows::EKeyType::Real},
        {"Numerical.MFSOR", EchoRecordRows::EKeyType::Real},
        {"Numerical.TurbSOR", EchoRecordRows::EKeyType::Real},
        {"Numerical.DeltaQMass", EchoRecordRows::EKeyType::Real},
        {"Numerical.DeltaQMom", EchoRecordRows::EKeyType::Real},
    };
    // These keys end in an index, such as Numerical.ExcludedTimeStepCalculation2 or Cutoff.0, so
    // they are matched by prefix instead of one table line per index.
    if (key.startsWith(QLatin1String("Numerical.ExcludedTimeStepCalculation")))
        return EchoRecordRows::EKeyType::Bool;
    if (key.startsWith(QLatin1String("Cutoff.")))
        return EchoRecordRows::EKeyType::Point;
    return types.value(key, EchoRecordRows::EKeyType::Integer);
}

// Creates a zone item in the simulation and gives it the name that the echo's "Zone:" lines refer
// to. Returns null if the created item is not a CZone; the caller stores the pointer without
// checking it.
CZone *AddSchemeZone(CKelvoSimulation &simulation, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (zone)
        zone->SetAnalyzeName(analyzeName);
    return zone;
}

} // namespace

// Each table row runs on a fresh simulation: init builds it, Run stores the row's "before"
// entries, feeds the echo, calls one reader and compares the "after" entries, and cleanup tears it
// down. The scheme and tricks slots differ only in their section title and reader, while
// driverRunsTheReaders goes through ReadExecutionSection with both sections in one echo.
class TestEchoScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scheme_data();
    void scheme();
    void tricks_data();
    void tricks();
    void driverRunsTheReaders();

private:
    void AddColumns();
    // "Key" names the solver record's key, "Zone:Key" a zone's.
    CDataPack *Target(const QString &entry, QString *key);
    // Takes the reader as a member pointer, so both tables share the same store, read and compare
    // steps.
    void Run(const QString &title, bool (CKelvoSimulation::*read)());

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // Plain pointer to the simulation handed to m_shown in init; this class never deletes it
    // itself.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    // Zones by the name used before the colon in an entry. The pointers are valid for one row
    // only, as init adds the zones anew.
    QHash<QString, CZone *> m_zones;
};

// Qt Test calls this before every data row, so no key stored by one row can reach the next.
void TestEchoScheme::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{79});
    m_zones.clear();
    m_zones.insert(QStringLiteral("Old"), AddSchemeZone(*m_simulation, QStringLiteral("Old")));
    // The order matters: "Old" is created before the import base id is set and "W" after it, so
    // only "W" belongs to the running import. Creating both on the same side would void the row
    // about zones from before the import.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    m_zones.insert(QStringLiteral("W"), AddSchemeZone(*m_simulation, QStringLiteral("W")));
}

void TestEchoScheme::cleanup()
{
    // Torn down in the reverse order of init: the shown simulation goes first, then the pointers
    // into it are dropped, and the environment goes last.
    m_shown.reset();
    m_simulation = nullptr;
    m_zones.clear();
    m_environment.reset();
}

// Splits an entry at its first colon. "W:1D.SpatialOrder" gives the key "1D.SpatialOrder" and zone
// W, while "Numerical.Method" has no colon and goes to the solver record whole. The key is set
// even when the zone name is unknown, in which case the result is null.
CDataPack *TestEchoScheme::Target(const QString &entry, QString *key)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *key = entry;
        return &m_simulation->GetSolver();
    }
    *key = entry.mid(colon + 1);
    return m_zones.value(entry.left(colon));
}

void TestEchoScheme::AddColumns()
{
    // Rows stream their lists in this order, and Run fetches them by these names, so a change here
    // must be made in Run and in every row too.
    QTest::addColumn<QStringList>("before");
    // Empty: an echo without the section.
    QTest::addColumn<QStringList>("section");
    // An entry ending in "=absent" expects the key to be missing from the record, which is not the
    // same as holding a default value.
    QTest::addColumn<QStringList>("after");
}

// Must be called from a slot whose data function used AddColumns, because the three columns are
// fetched here. A failed check returns from Run only, so the callers do nothing after it.
void TestEchoScheme::Run(const QString &title, bool (CKelvoSimulation::*read)())
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, section);
    QFETCH(QStringList, after);

    const auto target = [this](const QString &name, QString *key) { return Target(name, key); };
    QVERIFY(EchoRecordRows::StoreEntries(before, target, SchemeKeyType));
    QStringList echo{QStringLiteral("# Execution H-hour: 1")};
    // The two trailing lines would show in the results if a reader ran past the end marker: the b2
    // line would spoil rows expecting Method=2, and the sor.mf line would spoil the row expecting
    // MFSOR to be absent.
    if (!section.isEmpty()) {
        echo.append(title);
        echo.append(section);
        // What follows the end marker is no part of the section.
        echo.append({QStringLiteral("#############"), QStringLiteral("# Not using b2 scheme"),
                     QStringLiteral("# sor.mf : 0.1")});
    }
    m_simulation->SetEchoLines(echo);
    // The reader has to report success even when its section is not in the echo.
    QVERIFY((m_simulation->*read)());

    QCOMPARE(EchoRecordRows::MismatchedEntries(after, target, SchemeKeyType), QStringList());
}

void TestEchoScheme::scheme_data()
{
    AddColumns();
    const QStringList none;
    // Closing steps run even without a section: the axisymmetric keys are removed, UniformDT is
    // written as false, and a missing Method becomes 2.
    QTest::newRow("no section: the stores after the last line and b2")
        << QStringList{"Numerical.AxisymmetricMode=true", "Numerical.AxisymmetricAngleDeg=5",
                       "Numerical.UniformDT=true"}
        << none
        << QStringList{"Numerical.AxisymmetricMode=absent", "Numerical.AxisymmetricAngleDeg=absent",
                       "Numerical.UniformDT=false", "Numerical.Method=2"};
    QTest::newRow("no section: an explicit method stays")
        << QStringList{"Numerical.Method=0"} << none << QStringList{"Numerical.Method=0"};
    QTest::newRow("not using b2 leaves implicit")
        << none << EchoRecordRows::Lines({"#   MF/NS Scheme: lgs", "#   Not using b2 scheme"})
        << QStringList{"Numerical.Method=absent", "Numerical.ImplicitNumericalScheme=absent"};
    // Method=0 alone survives, as the row above on the explicit method shows. Here the implicit
    // scheme must first remove it, so that the closing b2 step finds no method and stores 2. The
    // next row switches b2 off and sees the state in between.
    QTest::newRow("ddadii with sub-iterations, then b2")
        << QStringList{"Numerical.Method=0"} << EchoRecordRows::Lines({"#   MF/NS Scheme: ddadii x 3"})
        << QStringList{"Numerical.ImplicitNumericalScheme=4", "Numerical.SubIterAmount=3", "Numerical.Method=2"};
    QTest::newRow("ddadii without b2 removes the method")
        << QStringList{"Numerical.Method=0"} << EchoRecordRows::Lines({"#   MF/NS Scheme: ddadii x 3", "# Not using b2 scheme"})
        << QStringList{"Numerical.Method=absent", "Numerical.SubIterAmount=3"};
    // The scheme name is case-sensitive, so the old scheme 4 and method 1 stay. The count after
    // the x is read whether or not the name matched, which gives 5.
    QTest::newRow("DDADII matches nothing, the sub-iterations are still read")
        << QStringList{"Numerical.Method=1", "Numerical.ImplicitNumericalScheme=4"}
        << EchoRecordRows::Lines({"#   MF/NS Scheme: DDADII x 5", "# Not using b2 scheme"})
        << QStringList{"Numerical.ImplicitNumericalScheme=4", "Numerical.SubIterAmount=5", "Numerical.Method=1"};
    QTest::newRow("an explicit scheme sets method 0")
        << none << EchoRecordRows::Lines({"#   MF/NS Scheme: rk3.tvd"})
        << QStringList{"Numerical.ExplicitNumericalScheme=3", "Numerical.Method=0"};
    QTest::newRow("sub-iterations of nan are not read")
        << QStringList{"Numerical.SubIterAmount=2"} << EchoRecordRows::Lines({"#   MF/NS Scheme: ddadii x nan"})
        << QStringList{"Numerical.SubIterAmount=2"};
    QTest::newRow("turbulence scheme follows the mean flow")
        << QStringList{"Turb.TurbScheme=3"} << EchoRecordRows::Lines({"#   Turbulence Scheme: scheme follows MF/NS scheme"})
        << QStringList{"Turb.TurbScheme=absent"};
    QTest::newRow("turbulence ddadii keeps its own sub-iterations")
        << QStringList{"Numerical.SubIterAmount=2"} << EchoRecordRows::Lines({"#   Turbulence Scheme: ddadii x 4"})
        << QStringList{"Turb.TurbScheme=4", "Turb.TurbSubIterAmount=4", "Numerical.SubIterAmount=2"};
    QTest::newRow("realizability")
        << none << EchoRecordRows::Lines({"#   Realizability: eig "}) << QStringList{"Turb.RealizeRSM=2"};
    QTest::newRow("convection flux with its delta")
        << none << EchoRecordRows::Lines({"#   Convection RHS: ausm.up delta 0.25"})
        << QStringList{"Numerical.ConvectionFlux=2", "Numerical.ConvectionFluxDelta=0.25"};
    // Counting words from 0 after the label, delta is at 1 in the row above and its number is
    // read. The extra x moves it to 2, where it is passed over.
    QTest::newRow("delta at an even position is not read")
        << none << EchoRecordRows::Lines({"#   Convection RHS: ausm.up x delta 0.25"})
        << QStringList{"Numerical.ConvectionFlux=2", "Numerical.ConvectionFluxDelta=absent"};
    QTest::newRow("delta as the last word has no number")
        << QStringList{"Numerical.ConvectionFluxDelta=0.5"} << EchoRecordRows::Lines({"#   Convection RHS: maps delta"})
        << QStringList{"Numerical.ConvectionFlux=3", "Numerical.ConvectionFluxDelta=0.5"};
    // The Jacobian label takes upper case, unlike the scheme and limiter words, and has its own
    // numbering: maps is 4 here but 3 as a flux.
    QTest::newRow("convection Jacobian with delta=")
        << none << EchoRecordRows::Lines({"#   Convection Jacs: MAPS DELTA= 0.3"})
        << QStringList{"Numerical.ConvectionJacobian=4", "Numerical.ConvectionJacobianDelta=0.3"};
    QTest::newRow("the narrowed fluxes of the window still read back")
        << none << EchoRecordRows::Lines({"#   Convection RHS: ausm.jcam13", "#   Convection Jacs: rossow.lowmach"})
        << QStringList{"Numerical.ConvectionFlux=4", "Numerical.ConvectionJacobian=7"};
    QTest::newRow("aufsr+.jcam13")
        << none << EchoRecordRows::Lines({"#   Convection RHS: aufsr+.jcam13"}) << QStringList{"Numerical.ConvectionFlux=11"};
    // The letters become digits, i=1, j=2 and k=3, in the order written: k j i gives 321 and j;k ;
    // i gives 231. The order 123 is kept as a missing key.
    QTest::newRow("sweeps k j i")
        << none << EchoRecordRows::Lines({"#   Sweeps: k j i"}) << QStringList{"Numerical.SweepOrder=321"};
    QTest::newRow("sweeps with semicolons")
        << none << EchoRecordRows::Lines({"#   Sweeps: j;k ; i"}) << QStringList{"Numerical.SweepOrder=231"};
    QTest::newRow("sweeps i j k removes the key")
        << QStringList{"Numerical.SweepOrder=321"} << EchoRecordRows::Lines({"#   Sweeps: i j k"})
        << QStringList{"Numerical.SweepOrder=absent"};
    QTest::newRow("a repeated or other letter stores nothing")
        << QStringList{"Numerical.SweepOrder=321"} << EchoRecordRows::Lines({"#   Sweeps: i i k", "#   Sweeps: i j x"})
        << QStringList{"Numerical.SweepOrder=321"};
    QTest::newRow("order weno5.char")
        << QStringList{"Numerical.SpatialOrderSubType=0"} << EchoRecordRows::Lines({"#   Order: weno5.char"})
        << QStringList{"Numerical.SpatialOrder=6", "Numerical.SpatialOrderSubType=absent"};
    // The subtype prim is stored as 1, whereas char on a global order is kept as a missing key, as
    // the row above shows.
    QTest::newRow("order with its epsilon")
        << none << EchoRecordRows::Lines({"#   Order: mp4.prim ; epsilon = 0.01"})
        << QStringList{"Numerical.SpatialOrder=4", "Numerical.SpatialOrderSubType=1",
                       "Numerical.SpatialOrderEpsilon=0.01"};
    // "epsilon =" goes to the spatial order's key even on a limiter line, and the limiter itself
    // is still read. The "eps=" of the next row goes to the limiter's own parameter.
    QTest::newRow("an epsilon on another label, then its label")
        << none << EchoRecordRows::Lines({"#   Limiter: koren ; epsilon = 0.1"})
        << QStringList{"Numerical.SpatialOrderEpsilon=0.1", "Numerical.Limiter=2"};
    QTest::newRow("limiter with its parameter")
        << none << EchoRecordRows::Lines({"#   Limiter: koren eps=0.3"})
        << QStringList{"Numerical.Limiter=2", "Numerical.LimiterParameter=0.3"};
    QTest::newRow("limiter vanalbada removes the key")
        << QStringList{"Numerical.Limiter=2"} << EchoRecordRows::Lines({"#   Limiter: vanalbada"})
        << QStringList{"Numerical.Limiter=absent"};
    QTest::newRow("turbulence and neq limiters")
        << none << EchoRecordRows::Lines({"#   Limiter for turbulence: mlp", "#   Limiter for neq: minmod"})
        << QStringList{"Turb.TurbLimiter=5", "Zult.NeqLimiter=3"};
    QTest::newRow("the log's word is compared as written")
        << none << EchoRecordRows::Lines({"#   Limiter: Koren", "#   MF/NS Scheme: Lgs"})
        << QStringList{"Numerical.Limiter=absent", "Numerical.ImplicitNumericalScheme=absent"};
    QTest::newRow("diffusion thin.layer")
        << none << EchoRecordRows::Lines({"#   Diffusion Central-Differencing with thin.layer"})
        << QStringList{"Turb.TurbLHS=1", "Turb.TurbRHS=0"};
    // An unknown word leaves both keys as they were: the old 1 stays and no TurbRHS is created.
    QTest::newRow("diffusion with an unknown word")
        << QStringList{"Turb.TurbLHS=1"} << EchoRecordRows::Lines({"#   Diffusion Central-Differencing with full"})
        << QStringList{"Turb.TurbLHS=1", "Turb.TurbRHS=absent"};
    QTest::newRow("turbulent Jacobians 2021")
        << none << EchoRecordRows::Lines({"#   Turbulent Jacs: 2021 form"}) << QStringList{"Turb.ConvectionJacobian=0"};
    // Directions are numbered from 0 here, so k is index 2, and only the named direction gets a
    // key.
    QTest::newRow("no virtual time step in k")
        << none << EchoRecordRows::Lines({"#   No virtual time step calculation in: k"})
        << QStringList{"Numerical.ExcludedTimeStepCalculation2=true", "Numerical.ExcludedTimeStepCalculation0=absent"};
    QTest::newRow("axisymmetric with its angle")
        << none << EchoRecordRows::Lines({"#   Dimensions: axisymmetric angle.deg = 5"})
        << QStringList{"Numerical.AxisymmetricMode=true", "Numerical.AxisymmetricAngleDeg=5",
                       "Numerical.UniformDT=false"};
    // With uniform.dt the key is removed, whereas the row above without it stores false. 1e400 is
    // beyond the range of a double, so no angle is stored.
    QTest::newRow("axisymmetric uniform.dt, angle of 1e400")
        << none << EchoRecordRows::Lines({"#   Dimensions: axisymmetric uniform.dt angle.deg=1e400"})
        << QStringList{"Numerical.AxisymmetricMode=true", "Numerical.AxisymmetricAngleDeg=absent",
                       "Numerical.UniformDT=absent"};
    // Zone orders ignore letter case and store char as an explicit 2, while on the global order it
    // is a missing key.
    QTest::newRow("zone order MP5.Char")
        << QStringList{"Numerical.SpatialOrderSubType=0"} << EchoRecordRows::Lines({"#   Zone: W; Order: MP5.Char"})
        << QStringList{"W:1D.SpatialOrder=5", "W:1D.SpatialOrderSubType=2"};
    // The global order comes after the zone line, so the comparison can only be made once the
    // section's lines have been read.
    QTest::newRow("zone order equal to the global one is removed")
        << none << EchoRecordRows::Lines({"#   Zone: W; Order: MP5.Char", "#   Order: mp5.char"})
        << QStringList{"W:1D.SpatialOrder=absent", "W:1D.SpatialOrderSubType=absent"};
    QTest::newRow("zone order by keyword changes nothing")
        << QStringList{"W:1D.SpatialOrder=4"} << EchoRecordRows::Lines({"#   Zone: W; Order: uw3"})
        << QStringList{"W:1D.SpatialOrder=4"};
    // Neither line may fall back to another zone, so W is checked as well as Old.
    QTest::newRow("zone from before the import or unknown")
        << none << EchoRecordRows::Lines({"#   Zone: Old; Order: MP5.Char", "#   Zone: Nowhere; Order: MP5.Char"})
        << QStringList{"Old:1D.SpatialOrder=absent", "W:1D.SpatialOrder=absent"};
}

void TestEchoScheme::scheme()
{
    Run(QStringLiteral("########## Scheme ##########"), &CKelvoSimulation::ReadSchemeSection);
}

void TestEchoScheme::tricks_data()
{
    AddColumns();
    const QStringList none;
    // The value is the third word, after "sor.mf" and a colon standing alone. In "sor.mf: 1.2" of
    // the next row the number is only the second word, so nothing is stored.
    QTest::newRow("over-relaxation as the third word")
        << none << EchoRecordRows::Lines({"#   sor.mf : 1.2", "#   sor.tu : 0.8"})
        << QStringList{"Numerical.MFSOR=1.2", "Numerical.TurbSOR=0.8"};
    QTest::newRow("over-relaxation with the colon on the label is nothing")
        << none << EchoRecordRows::Lines({"#   sor.mf: 1.2"}) << QStringList{"Numerical.MFSOR=absent"};
    // The dq factors are read with the colon attached or apart, unlike the sor lines.
    QTest::newRow("update factors, 1 removes its key")
        << QStringList{"Numerical.DeltaQMass=0.5"} << EchoRecordRows::Lines({"#   dq.mss.factor: 1", "#   dq.mom.factor : 0.7"})
        << QStringList{"Numerical.DeltaQMass=absent", "Numerical.DeltaQMom=0.7"};
    QTest::newRow("factors of nan and 1e400 are left")
        << QStringList{"Numerical.DeltaQMass=0.5", "Numerical.MFSOR=1.1"}
        << EchoRecordRows::Lines({"#   dq.mss.factor: nan", "#   sor.mf : 1e400"})
        << QStringList{"Numerical.DeltaQMass=0.5", "Numerical.MFSOR=1.1"};
    // A cut-off is one point, lower bound first and upper bound second, under index 0 for p and 1
    // for T. The rows below show a side without a bound holding 999999.
    QTest::newRow("pressure between two bounds")
        << none << EchoRecordRows::Lines({"#   0 < p < 2e5"}) << QStringList{"Cutoff.0=0,200000"};
    QTest::newRow("temperature below")
        << none << EchoRecordRows::Lines({"#   T < 5000"}) << QStringList{"Cutoff.1=999999,5000"};
    QTest::newRow("temperature above")
        << none << EchoRecordRows::Lines({"#   T > 50"}) << QStringList{"Cutoff.1=50,999999"};
    // A missing number counts as 0, while an unreadable one such as nan makes the line be skipped.
    QTest::newRow("nothing after the sign is 0")
        << none << EchoRecordRows::Lines({"#   T <"}) << QStringList{"Cutoff.1=999999,0"};
    QTest::newRow("two Default bounds remove the key")
        << QStringList{"Cutoff.0=1,2"} << EchoRecordRows::Lines({"#   Default < p < Default"}) << QStringList{"Cutoff.0=absent"};
    // Both old points must come through unchanged, so a bad line may neither store half a bound
    // nor remove the key.
    QTest::newRow("skipped: letter case, two >, both signs, bad number, many <")
        << QStringList{"Cutoff.0=1,2", "Cutoff.1=3,4"}
        << EchoRecordRows::Lines({"#   P < 5", "#   T > 5 > 6", "#   0 < T > 5", "#   p < nan", "#   1 < p < 2 < 3 < 4"})
        << QStringList{"Cutoff.0=1,2", "Cutoff.1=3,4"};
}

void TestEchoScheme::tricks()
{
    Run(QStringLiteral("### Tricks ####"), &CKelvoSimulation::ReadTricksSection);
}

// The Execution driver runs both readers; a "Sweeps" value of 10,000
// letters and a cut-off line of many "<" change nothing.
void TestEchoScheme::driverRunsTheReaders()
{
    CSolver &solver = m_simulation->GetSolver();
    // Starts from 231, not the default order 123, so that a lost key would show in the check
    // below.
    solver.SetInt64(QStringLiteral("Numerical.SweepOrder"), 231, 123);
    // Each oversized line stands beside a valid one in its section, so the checks also prove that
    // reading goes on after it. The titles have fewer or more # signs than in the tables, and must
    // still be found.
    m_simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), QStringLiteral("## Scheme ####"),
                                QStringLiteral("#   Sweeps: ") + QString(10000, QLatin1Char('k')),
                                QStringLiteral("#   Limiter: minmod"), QStringLiteral("#############"),
                                QStringLiteral("### Tricks ####"), QStringLiteral("#   sor.mf : 1.5"),
                                QStringLiteral("#   p ") + QString(10000, QLatin1Char('<')),
                                QStringLiteral("#############")});
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(solver.GetInt64(QStringLiteral("Numerical.SweepOrder"), 123), qint64(231));
    QCOMPARE(solver.GetInt64(QStringLiteral("Numerical.Limiter"), 4), qint64(3));
    QCOMPARE(solver.GetDouble(QStringLiteral("Numerical.MFSOR"), 999999.0), 1.5);
    // The fallback point coming back means that no cut-off was stored for p.
    QCOMPARE(solver.GetPointF(QStringLiteral("Cutoff.0"), QPointF(-1.0, -1.0)), QPointF(-1.0, -1.0));
}

// Supplies main() for this test. The moc include below is needed because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestEchoScheme)
#include "tst_echoscheme.moc"
