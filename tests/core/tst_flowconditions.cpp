/*
 * Checks the standard-atmosphere temperature and pressure, the ideal-gas density and the airspeed
 * conversion. Temperature is compared with fixed values first, because the pressure integration,
 * the density and the speed checks all take it as input. Pressure is held against a table and
 * against a separate numerical integration, which also covers temperature offsets the table lacks.
 * The speed solver is checked by putting its result back into the relation it solves, and then
 * with inputs for which no solution may exist, where it must still return.
 */
#include "core/flowconditions.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const double kFlowConditionsNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tolerance scales with b, the expected value, since pressures here run from 101325 down to
// below 1. A NaN on either side makes the comparison false, so it fails the check.
bool RelNear(double a, double b, double rel)
{
    return std::fabs(a - b) <= rel * std::fabs(b);
}

} // namespace

class TestFlowConditions : public QObject
{
    Q_OBJECT

private slots:
    void temperature_data();
    void temperature();
    void pressureAgainstStandardTable_data();
    void pressureAgainstStandardTable();
    void pressureIsHydrostatic_data();
    void pressureIsHydrostatic();
    void pressureStaysPhysicalHigh();
    void density();
    void speedConversion_data();
    void speedConversion();
    void speedConversionTerminates_data();
    void speedConversionTerminates();
};

void TestFlowConditions::temperature_data()
{
    QTest::addColumn<qint64>("dT");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("expected");
    QTest::newRow("sea level") << qint64(0) << 0.0 << 288.15;
    QTest::newRow("tropopause") << qint64(0) << 11000.0 << 216.65;
    QTest::newRow("lower stratosphere") << qint64(0) << 20000.0 << 216.65;
    QTest::newRow("ISA+10 sea level") << qint64(10) << 0.0 << 298.15;
    // The profile gives 288.15 - 6.5 * 5 = 255.65 K at 5 km, and the offset is then added: 255.65
    // - 20 = 235.65.
    QTest::newRow("ISA-20 at 5 km") << qint64(-20) << 5000.0 << 235.65;
    // The tropospheric slope continues below zero altitude: 288.15 + 6.5 = 294.65.
    QTest::newRow("below sea level") << qint64(0) << -1000.0 << 294.65;
    QTest::newRow("32 km") << qint64(0) << 32000.0 << 228.65;
    QTest::newRow("47 km") << qint64(0) << 47000.0 << 270.65;
    QTest::newRow("60 km") << qint64(0) << 60000.0 << 245.45;
    // At 71 km the profile stands at 214.65 K and falls by 2 K per km: 214.65 - 18 + 5 = 201.65.
    QTest::newRow("80 km ISA+5") << qint64(5) << 80000.0 << 201.65;
    // Above 84.852 km the temperature stays at the value reached there, 214.65 - 2 * 13.852 =
    // 186.946.
    QTest::newRow("100 km") << qint64(0) << 100000.0 << 186.946;
    // Temperature answers NaN with a finite value, unlike pressure, which must pass the NaN on.
    QTest::newRow("NaN altitude") << qint64(0) << kFlowConditionsNaN << 216.65;
}

void TestFlowConditions::temperature()
{
    QFETCH(qint64, dT);
    QFETCH(double, h);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(StandardAtmosphereTemperature(dT, h) - expected) < 1e-9,
             qPrintable(QString::number(StandardAtmosphereTemperature(dT, h), 'g', 12)));
}

void TestFlowConditions::pressureAgainstStandardTable_data()
{
    // Published standard-atmosphere pressures at the layer bases
    // (geopotential altitude).
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("expected");
    QTest::newRow("sea level") << 0.0 << 101325.0;
    QTest::newRow("11 km") << 11000.0 << 22632.06;
    QTest::newRow("20 km") << 20000.0 << 5474.889;
    QTest::newRow("32 km") << 32000.0 << 868.0187;
    QTest::newRow("47 km") << 47000.0 << 110.9063;
    QTest::newRow("51 km") << 51000.0 << 66.93887;
    QTest::newRow("71 km") << 71000.0 << 3.956420;
    QTest::newRow("84.852 km") << 84852.0 << 0.3733836;
}

void TestFlowConditions::pressureAgainstStandardTable()
{
    QFETCH(double, h);
    QFETCH(double, expected);
    const double p = StandardAtmospherePressure(0, h);
    // Two parts in ten thousand allow about 20 Pa at sea level but under 0.0001 Pa at the top row.
    QVERIFY2(RelNear(p, expected, 2e-4), qPrintable(QString::number(p, 'g', 10)));
}

void TestFlowConditions::pressureIsHydrostatic_data()
{
    QTest::addColumn<qint64>("dT");
    QTest::addColumn<double>("h");
    QTest::newRow("ISA, 15 km") << qint64(0) << 15000.0;
    QTest::newRow("ISA+15, 25 km") << qint64(15) << 25000.0;
    QTest::newRow("ISA+15, 60 km") << qint64(15) << 60000.0;
    QTest::newRow("ISA-30, 78 km") << qint64(-30) << 78000.0;
    QTest::newRow("ISA, 95 km") << qint64(0) << 95000.0;
}

// dp/dh = -g p / (R T(h)), integrated numerically over the temperature
// profile, must give the same pressure for any offset.
void TestFlowConditions::pressureIsHydrostatic()
{
    QFETCH(qint64, dT);
    QFETCH(double, h);

    const double g = 9.80665;
    const double R = 287.05287;
    const int steps = 20000;
    const double dh = h / steps;
    // Working with the logarithm removes p from the right-hand side, so only 1/T has to be
    // integrated. Every offset starts from the same sea-level pressure.
    double lnP = std::log(101325.0);
    for (int i = 0; i < steps; ++i) {
        // Simpson's rule on 1/T over each step.
        const double h0 = i * dh;
        // The weights 1, 4, 1 over 6 give the mean of 1/T across the step; multiplying by dh below
        // turns it into the step's share of the integral. At 95 km a step is 4.75 m, so a bend in
        // the profile inside a step matters little.
        const double inv = (1.0 / StandardAtmosphereTemperature(dT, h0)
                            + 4.0 / StandardAtmosphereTemperature(dT, h0 + 0.5 * dh)
                            + 1.0 / StandardAtmosphereTemperature(dT, h0 + dh))
                           / 6.0;
        lnP -= g / R * inv * dh;
    }
    const double p = StandardAtmospherePressure(dT, h);
    QVERIFY2(RelNear(p, std::exp(lnP), 5e-4),
             qPrintable(QStringLiteral("%1 vs %2").arg(p, 0, 'g', 10).arg(std::exp(lnP), 0, 'g', 10)));
}

void TestFlowConditions::pressureStaysPhysicalHigh()
{
    // The tropospheric law alone turns negative at its base near 44.3 km;
    // the layered model keeps falling smoothly and stays positive.
    for (qint64 dT : {qint64(-40), qint64(0), qint64(30)}) {
        // Starts below sea level so that the first sample at 0 m already has a higher pressure to
        // be compared with.
        double previous = StandardAtmospherePressure(dT, -500.0);
        for (double h = 0.0; h <= 120000.0; h += 250.0) {
            const double p = StandardAtmospherePressure(dT, h);
            QVERIFY2(std::isfinite(p) && p > 0.0 && p < previous,
                     qPrintable(QStringLiteral("dT %1 h %2 p %3").arg(dT).arg(h).arg(p)));
            previous = p;
        }
    }
    // Continuous across the layer bases.
    for (double base : {11000.0, 20000.0, 32000.0, 47000.0, 51000.0, 71000.0, 84852.0}) {
        // The two points lie 2e-6 m apart, over which pressure itself changes by only a few parts
        // in 1e10. A larger difference means a jump between layers. The offset of 7 shows that the
        // layers also join away from the standard profile.
        QVERIFY(RelNear(StandardAtmospherePressure(7, base - 1e-6), StandardAtmospherePressure(7, base + 1e-6), 1e-9));
        QVERIFY(std::fabs(StandardAtmosphereTemperature(7, base - 1e-6) - StandardAtmosphereTemperature(7, base + 1e-6)) < 1e-6);
    }
    QVERIFY(std::isnan(StandardAtmospherePressure(0, kFlowConditionsNaN)));
}

void TestFlowConditions::density()
{
    const double rho = IdealGasDensity(101325.0, StandardAtmosphereTemperature(0, 0.0), 287.05287);
    QVERIFY(std::fabs(rho - 1.225) < 1e-4);
    // Exact by hand: 10 / (5 * 2) = 1.
    QCOMPARE(IdealGasDensity(10.0, 2.0, 5.0), 1.0);
}

void TestFlowConditions::speedConversion_data()
{
    QTest::addColumn<double>("V");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("rhoFactor");
    QTest::newRow("zero speed at 10 km") << 0.0 << 10000.0 << 1.0;
    QTest::newRow("sea level") << 120.0 << 0.0 << 1.0;
    // Only the density ratio acts at sea level, so the expected speed is 120 / sqrt(0.81) =
    // 133.33.
    QTest::newRow("sea level, other density") << 120.0 << 0.0 << 0.81;
    QTest::newRow("100 m/s at 10 km") << 100.0 << 10000.0 << 1.0;
    QTest::newRow("250 m/s at 5 km") << 250.0 << 5000.0 << 1.0;
    QTest::newRow("60 m/s at 30 km") << 60.0 << 30000.0 << 1.0;
}

void TestFlowConditions::speedConversion()
{
    QFETCH(double, V);
    QFETCH(double, h);
    QFETCH(double, rhoFactor);

    const double gamma = 1.4;
    const double R = 287.05287;
    const double T0 = StandardAtmosphereTemperature(0, 0.0);
    const double p0 = 101325.0;
    const double rho0 = IdealGasDensity(p0, T0, R);
    const double T = StandardAtmosphereTemperature(0, h);
    const double p = StandardAtmospherePressure(0, h);
    // The factor changes density alone, leaving pressure and temperature as they are, so its
    // effect can be told from that of altitude.
    const double rho = IdealGasDensity(p, T, R) * rhoFactor;

    const double tas = SolveSpeedCubic(V, gamma, R, p, p0, T, T0, rho, rho0);
    if (h == 0.0) {
        // No compressibility term at sea level: density ratio only.
        QCOMPARE(tas, V * std::sqrt(rho0 / rho));
        return;
    }
    // Zero has to leave here, because the strict bounds at the end cannot hold for it.
    if (V == 0.0) {
        QCOMPARE(tas, 0.0);
        return;
    }
    // The result satisfies the compressibility relation it was solved from.
    const double a0 = std::sqrt(gamma * R * T0);
    const double delta = p / p0;
    const double M = tas / std::sqrt(gamma * R * T);
    // The relation solved forwards, from the Mach number back to V. Its cubic term carries 1 -
    // delta and so vanishes at sea level.
    const double back = a0 * std::sqrt(delta) * M * (1.0 + (1.0 - delta) * M * M / 8.0);
    QVERIFY2(std::fabs(back - V) < 1e-6, qPrintable(QString::number(back, 'g', 12)));
    // And lies between the calibrated and the density-corrected speed.
    QVERIFY(tas > V);
    // Without the cubic term the result would equal this bound. Above sea level the term is
    // positive, so a smaller speed already satisfies the relation.
    QVERIFY(tas < V * std::sqrt(rho0 / rho));
}

void TestFlowConditions::speedConversionTerminates_data()
{
    QTest::addColumn<double>("V");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("rho");
    // The first four rows spoil one input each. Returning at all is part of the test, since an
    // iteration that waits for a NaN residual to shrink would never stop.
    QTest::newRow("NaN speed") << kFlowConditionsNaN << 26500.0 << 223.0 << 0.41;
    QTest::newRow("NaN pressure") << 100.0 << kFlowConditionsNaN << 223.0 << 0.41;
    QTest::newRow("NaN temperature") << 100.0 << 26500.0 << kFlowConditionsNaN << 0.41;
    QTest::newRow("NaN density") << 100.0 << 26500.0 << 223.0 << kFlowConditionsNaN;
    QTest::newRow("infinite speed") << kInf << 26500.0 << 223.0 << 0.41;
    QTest::newRow("negative pressure") << 100.0 << -5.0 << 223.0 << 0.41;
    QTest::newRow("zero temperature") << 100.0 << 26500.0 << 0.0 << 0.41;
    // Residual can never drop below the tolerance: the step stalls.
    QTest::newRow("huge speed, low altitude") << 1e10 << 91000.0 << 280.0 << 1.1;
    QTest::newRow("enormous speed") << 1e300 << 50000.0 << 250.0 << 0.7;
    // The walk to the root would take practically forever.
    QTest::newRow("vanishing pressure ratio") << 1.0 << 1e-25 << 216.65 << 1e-30;
    QTest::newRow("negative speed") << -80.0 << 26500.0 << 223.0 << 0.41;
}

void TestFlowConditions::speedConversionTerminates()
{
    QFETCH(double, V);
    QFETCH(double, p);
    QFETCH(double, T);
    QFETCH(double, rho);

    const double rho0 = 1.225;
    const double tas = SolveSpeedCubic(V, 1.4, 287.05287, p, 101325.0, T, 288.15, rho, rho0);
    // The comparison below is exact, so this must stay the same expression, in the same order, as
    // the solver's fallback.
    const double fallback = V * std::sqrt(rho0 / rho);
    if (std::isnan(V)) {
        QVERIFY(std::isnan(tas));
        return;
    }
    // NaN never equals itself, so a NaN density, which makes both values NaN, needs the second
    // test.
    const bool isFallback = (tas == fallback) || (std::isnan(tas) && std::isnan(fallback));
    // Either the relation was solved or the density ratio was used.
    const double a0 = std::sqrt(1.4 * 287.05287 * 288.15);
    const double delta = p / 101325.0;
    const double M = tas / std::sqrt(1.4 * 287.05287 * T);
    const double back = a0 * std::sqrt(delta) * M * (1.0 + (1.0 - delta) * M * M / 8.0);
    // The allowed residual is 1e-7 for speeds up to 1 and grows with the speed beyond that: 1e-5
    // at 100.
    QVERIFY2(isFallback || std::fabs(back - V) <= 1e-7 * std::max(1.0, std::fabs(V)),
             qPrintable(QString::number(tas, 'g', 12)));
}

QTEST_GUILESS_MAIN(TestFlowConditions)
#include "tst_flowconditions.moc"
