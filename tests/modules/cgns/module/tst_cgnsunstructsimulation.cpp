// The unstructured CGNS simulation: what it is made as, its item factory and
// its free-stream and gas answers, which take the file's reference state
// first and the Dorva solver record where the file gives no usable value.

#include "modules/cgns/cgnsunstructsimulation.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredselection.h"

#include <QVariantMap>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{
// NaN in an expected column: the answer of a Dorva simulation with the same
// record.
const double kAsDorva = std::numeric_limits<double>::quiet_NaN();

// Builds a reference state from name and value pairs through a table of member pointers. A key has
// to be one of the names in the table, since the lookup gives a null member pointer for any other.
// Values that are not named stay unset, which differs from being set to zero.
SCgnsReferenceState ReferenceOf(const QVariantMap &values)
{
    SCgnsReferenceState state;
    const QMap<QString, SCgnsOptionalValue SCgnsReferenceState::*> fields{
        {"Mach", &SCgnsReferenceState::mach},
        {"Pressure", &SCgnsReferenceState::pressure},
        {"Density", &SCgnsReferenceState::density},
        {"Temperature", &SCgnsReferenceState::temperature},
        {"VelocitySound", &SCgnsReferenceState::speedOfSound},
        {"VelocityMagnitude", &SCgnsReferenceState::velocityMagnitude},
        {"SpecificHeatRatio", &SCgnsReferenceState::specificHeatRatio},
        {"IdealGasConstant", &SCgnsReferenceState::idealGasConstant},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        (state.*fields.value(it.key())).Set(it.value().toDouble());
    return state;
}

// Takes the Dorva base type, so the same function fills the plain Dorva simulation and the CGNS
// one with an identical record.
void FillRecord(CDorvaSimulation &simulation, const QVariantMap &record)
{
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        simulation.GetSolver().SetDouble(it.key(), it.value().toDouble(), -1.0e300);
}

// Compares one answer with the expected value, or with the Dorva simulation's answer when the
// expected value is NaN. QFAIL returns from this helper and not from the test, so the later
// answers of the same row are still compared.
void CompareAnswer(double actual, double expected, double dorva, const char *what)
{
    const double wanted = std::isnan(expected) ? dorva : expected;
    // The tolerance is relative for large values and absolute below 1: an expected 50000 may be
    // off by 0.00005, an expected 0.5 by 0.000000001.
    if (std::abs(actual - wanted) > 1.0e-9 * std::max(1.0, std::abs(wanted)))
        QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what)).arg(actual).arg(wanted)));
}
} // namespace

// The free-stream test runs a Dorva simulation beside the CGNS one, so an expected column can ask
// for the same answer as Dorva without repeating its formulas.
class TestCgnsUnstructSimulation : public QObject
{
    Q_OBJECT

private slots:
    void madeAsCgnsResult();
    void itemFactory();
    void freeStream_data();
    void freeStream();
};

// Pins the ids and kinds of a default-constructed simulation. Convergence kind 1001 is also what
// itemFactory passes to CreateItem, so the two tests have to change together.
void TestCgnsUnstructSimulation::madeAsCgnsResult()
{
    CCgnsUnstructSimulation simulation;
    QCOMPARE(simulation.GetModuleId(), qint64(8));
    QCOMPARE(simulation.GetName(), QStringLiteral("CGNS"));
    QCOMPARE(simulation.GetSimulationOrigin(), UnstructuredSelection::kOriginResults);
    QCOMPARE(simulation.GetConvergenceItemKind(), qint64(1001));
    QCOMPARE(simulation.GetConvergenceSelectableType(), qint64(32));
    QVERIFY(!simulation.HasConvergenceHistory());
    QVERIFY(!simulation.GetReferenceState().HasAnyValue());
}

// Creates two kinds through the same CreateItem call and tells the results apart by dynamic type.
// The final count shows that the block is not listed under the convergence kind.
void TestCgnsUnstructSimulation::itemFactory()
{
    CCgnsUnstructSimulation simulation;
    const qint64 historyId = simulation.CreateItem(1001, -1, false, -1, -1, -1);
    const qint64 blockId = simulation.CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, -1);
    QVERIFY(historyId != blockId);
    auto *history = dynamic_cast<CCgnsConvergenceItem *>(simulation.GetItem(historyId, -1));
    QVERIFY(history);
    QCOMPARE(history->GetKind(), qint64(1001));
    QVERIFY(dynamic_cast<CUnsBlock *>(simulation.GetItem(blockId, -1)));
    QCOMPARE(simulation.GetItemsOfKind(1001).size(), 1);
}

// Each row gives a file state, a solver record and the five expected answers, followed by the two
// seeded flags. When a row has a file state, the gas flag is expected to be false only if the file
// supplies both a usable gamma and a usable gas constant. With gamma 1.2 and R 400 from the file,
// the record's pressure 50000 and temperature 250 give density 0.5, and its Mach 2 gives velocity
// 2 * sqrt(120000), about 692.8.
void TestCgnsUnstructSimulation::freeStream_data()
{
    QTest::addColumn<QVariantMap>("reference");
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("gasConstant");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("gasSeeded");
    QTest::addColumn<bool>("freeStreamSeeded");

    const QVariantMap record{{"Flow.Gamma", 1.3}, {"Flow.R", 300.0}, {"Flow.Pressure", 50000.0},
                             {"Flow.Temperature", 250.0}, {"Flow.Mach", 2.0}};
    // Without a reference state every answer is the Dorva record's, the
    // seeded flags too.
    QTest::newRow("no reference state") << QVariantMap() << record << kAsDorva << kAsDorva << kAsDorva << kAsDorva
                                        << kAsDorva << false << false;
    // Gamma 0.5 and pressure -1 are present but unusable, so both flags turn true even without a
    // reference state.
    QTest::newRow("no reference state, record lacking")
        << QVariantMap() << QVariantMap{{"Flow.Gamma", 0.5}, {"Flow.Pressure", -1.0}} << kAsDorva << kAsDorva
        << kAsDorva << kAsDorva << kAsDorva << true << true;
    // Gamma has to be above 1. The record's 1.3 is used instead, and the gas flag is true because
    // the file did not supply the value.
    QTest::newRow("reference gamma of 1 ignored")
        << QVariantMap{{"SpecificHeatRatio", 1.0}} << record << 1.3 << kAsDorva << kAsDorva << kAsDorva << kAsDorva
        << true << true;
    // The upper end is excluded too: exactly 100 is refused and the record's 1.3 answers.
    QTest::newRow("gamma of 100 ignored")
        << QVariantMap{{"SpecificHeatRatio", 100.0}} << record << 1.3 << kAsDorva << kAsDorva << kAsDorva
        << kAsDorva << true << true;
    QTest::newRow("gas constant out of range ignored")
        << QVariantMap{{"IdealGasConstant", 100000.0}} << record << kAsDorva << 300.0 << kAsDorva << kAsDorva
        << kAsDorva << true << true;
    // Velocity is Mach times the file's speed of sound, 2 * 340 = 680, and the record's
    // temperature plays no part in it.
    QTest::newRow("Mach and speed of sound")
        << QVariantMap{{"Mach", 2.0}, {"VelocitySound", 340.0}} << record << kAsDorva << kAsDorva << kAsDorva
        << kAsDorva << 680.0 << true << true;
    // Without a speed of sound the Mach number itself is the velocity, 0.5, and the record's Mach
    // 2 and temperature are not used to scale it.
    QTest::newRow("Mach alone") << QVariantMap{{"Mach", 0.5}} << record << kAsDorva << kAsDorva << kAsDorva
                                << kAsDorva << 0.5 << true << true;
    // The Dorva velocity and density formulas use the file's gamma and R.
    QTest::newRow("gamma and R only")
        << QVariantMap{{"SpecificHeatRatio", 1.2}, {"IdealGasConstant", 400.0}} << record << 1.2 << 400.0 << 50000.0
        << 50000.0 / (400.0 * 250.0) << std::sqrt(400.0 * 1.2 * 250.0) * 2.0 << false << true;
    // Pressure, density, velocity, gamma and gas constant are all usable in the file, so neither
    // flag is set and nothing comes from the record.
    QTest::newRow("whole state from the file")
        << QVariantMap{{"Pressure", 80000.0}, {"Density", 1.1}, {"VelocityMagnitude", 250.0},
                       {"SpecificHeatRatio", 1.4}, {"IdealGasConstant", 287.0}}
        << record << 1.4 << 287.0 << 80000.0 << 1.1 << 250.0 << false << false;
    // Density is 80000 / (400 * 200) = 1. The free stream counts as given by the file although
    // density is derived and velocity is the bare Mach number; the gas flag is true because gamma
    // is absent.
    QTest::newRow("density from pressure, temperature and R")
        << QVariantMap{{"Pressure", 80000.0}, {"Temperature", 200.0}, {"IdealGasConstant", 400.0}, {"Mach", 3.0}}
        << record << kAsDorva << 400.0 << 80000.0 << 1.0 << 3.0 << true << false;
    // The file's pressure is combined with the record's R 300 and temperature 250, giving a
    // density of about 1.067. Borrowing those values leaves the free-stream flag true.
    QTest::newRow("pressure without density or temperature")
        << QVariantMap{{"Pressure", 80000.0}, {"VelocityMagnitude", 250.0}} << record << kAsDorva << kAsDorva
        << 80000.0 << 80000.0 / (300.0 * 250.0) << 250.0 << true << true;
    // Zero counts as no usable value, so the answers are Dorva's. The flags still differ from the
    // row without a reference state: values were set in the file state, and none of them could be
    // used.
    QTest::newRow("zero values ignored")
        << QVariantMap{{"Pressure", 0.0}, {"Density", 0.0}, {"VelocityMagnitude", 0.0}, {"Mach", 0.0}} << record
        << kAsDorva << kAsDorva << kAsDorva << kAsDorva << kAsDorva << true << true;
}

void TestCgnsUnstructSimulation::freeStream()
{
    QFETCH(QVariantMap, reference);
    QFETCH(QVariantMap, record);
    QFETCH(double, gamma);
    QFETCH(double, gasConstant);
    QFETCH(double, pressure);
    QFETCH(double, density);
    QFETCH(double, velocity);
    QFETCH(bool, gasSeeded);
    QFETCH(bool, freeStreamSeeded);

    // The yardstick: it has the same record but no reference state, so its answers are what the
    // CGNS simulation must fall back to.
    CDorvaSimulation dorva(2);
    FillRecord(dorva, record);
    CCgnsUnstructSimulation simulation;
    FillRecord(simulation, record);
    // For rows with an empty map this sets a state without values, which must leave the Dorva
    // answers unchanged.
    simulation.SetReferenceState(ReferenceOf(reference));

    CompareAnswer(simulation.GetGamma(), gamma, dorva.GetGamma(), "gamma");
    CompareAnswer(simulation.GetGasConstant(), gasConstant, dorva.GetGasConstant(), "gas constant");
    CompareAnswer(simulation.GetFreeStreamPressure(), pressure, dorva.GetFreeStreamPressure(), "pressure");
    CompareAnswer(simulation.GetFreeStreamDensity(), density, dorva.GetFreeStreamDensity(), "density");
    CompareAnswer(simulation.GetFreeStreamVelocity(), velocity, dorva.GetFreeStreamVelocity(), "velocity");
    QCOMPARE(simulation.IsGasPropertySeeded(), gasSeeded);
    QCOMPARE(simulation.IsFreeStreamSeeded(), freeStreamSeeded);
}

QTEST_MAIN(TestCgnsUnstructSimulation)
#include "tst_cgnsunstructsimulation.moc"
