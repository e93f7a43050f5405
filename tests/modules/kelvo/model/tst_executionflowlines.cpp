// The execution and flow-condition lines of the solver section, byte for
// byte against lines laid by hand: detection and wall function, threads, the
// free stream entered or from the standard atmosphere, the speed by its
// entry, gas and the Pexal fractions, in the C locale.

#include "modules/kelvo/model/solversectionlines.h"

#include "core/flowconditions.h"
#include "solverlinesfixture.h"

#include <QtTest>

// The tests check the written text whole, so the order of the lines counts as much as their
// content. Each row stores a map of settings in a fresh CSolver, lets one of the writers fill a
// string and compares it with lines laid by hand; keys left out of the map test the defaults. The
// speed for entry 2 is the exception: its expected value is computed in the test from the free
// stream that should have been used. Every row runs between init and cleanup, under a default
// locale that would spoil the numbers if a writer used it.
class TestExecutionFlowLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void executionLines_data();
    void executionLines();
    void flowLines_data();
    void flowLines();
    void calibratedSpeedUsesTheComputedState_data();
    void calibratedSpeedUsesTheComputedState();
    void wallFunctionOutsideTable();
};

namespace
{

// The default tolerance 1e-08 at 20 significant digits, which shows the nearest double rather than
// the round decimal. It leads the expected text in every row that leaves Exec.DetectTolerance
// alone.
const char kDetectTolerance[] = "-sim detect.tolerance 1.0000000000000000209e-08\n";
// What the speed part gives when no Flow key is set: the Mach entry, with both angles at zero.
const char kMachLines[] = "-solve mach 0.4\n-solve alpha 0\n-solve beta 0\n";
// The default entered state. Its 288 differs from the 288.15 of the standard atmosphere, so a row
// shows which of the two sources was used.
const char kEnteredState[] = "-solve p 101325\n-solve T 288\n";

// The choices are read inside the callback, from the solver as it stands at this call. A test may
// therefore store more settings in the same solver and write again.
QString WrittenExecution(const CSolver &solver)
{
    return WrittenLines([&solver](QTextStream &out) {
        WriteExecutionLines(solver, ReadSolverSectionChoices(solver), out);
    });
}

QString WrittenFlow(const CSolver &solver)
{
    return WrittenLines([&solver](QTextStream &out) { WriteFlowConditionLines(solver, out); });
}

} // namespace

void TestExecutionFlowLines::init()
{
    // German writes 0.4 as 0,4 and groups thousands with a point, so a number formatted through
    // the default locale fails the comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestExecutionFlowLines::cleanup()
{
    // The default locale belongs to the whole process, so it is put back after each row.
    QLocale::setDefault(QLocale::c());
}

void TestExecutionFlowLines::executionLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    const QString tol = QLatin1String(kDetectTolerance);
    // With no key set the wall is no slip, so the default equation set counts as viscous.
    QTest::newRow("no key set") << QVariantMap() << QString(tol + "-sim detect yes\n-sim bc noslip\n");
    QTest::newRow("default detection, inviscid")
        << QVariantMap{{"Numerical.EquationSet", LineInt(0)}}
        << QString(tol + "-sim detect yes\n-sim bc impermeable\n");
    QTest::newRow("default detection, laminar")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}} << QString(tol + "-sim detect yes\n-sim bc noslip\n");
    // 7 gives the same lines as 0: an unknown equation set ends up impermeable, not at the viscous
    // default.
    QTest::newRow("unlisted equation set is inviscid")
        << QVariantMap{{"Numerical.EquationSet", LineInt(7)}}
        << QString(tol + "-sim detect yes\n-sim bc impermeable\n");
    // Exec.BCDetect 1 and 2 fix the wall type against the equation set: here no slip although 0
    // alone would give impermeable, and in the next row the reverse.
    QTest::newRow("no slip forced, inviscid")
        << QVariantMap{{"Exec.BCDetect", LineInt(1)}, {"Numerical.EquationSet", LineInt(0)}}
        << QString(tol + "-sim detect yes\n-sim bc noslip\n");
    QTest::newRow("impermeable forced, turbulent")
        << QVariantMap{{"Exec.BCDetect", LineInt(2)}} << QString(tol + "-sim detect yes\n-sim bc impermeable\n");
    // With detection off there is no wall line at all, since nothing is left to choose a wall type
    // for.
    QTest::newRow("detection 3") << QVariantMap{{"Exec.BCDetect", LineInt(3)}} << QString(tol + "-sim detect no\n");
    // A value outside the known ones writes neither "detect yes" nor "detect no"; only the
    // tolerance line, which does not depend on it, remains.
    QTest::newRow("detection 5") << QVariantMap{{"Exec.BCDetect", LineInt(5)}} << tol;
    QTest::newRow("detection -1") << QVariantMap{{"Exec.BCDetect", LineInt(-1)}} << tol;
    // The wall function is no line of its own but a suffix on the no-slip line, separated by one
    // blank.
    QTest::newRow("wall function 3")
        << QVariantMap{{"Exec.WallFunction", LineInt(3)}}
        << QString(tol + "-sim detect yes\n-sim bc noslip nichols.wall.func\n");
    QTest::newRow("wall function 1 with no slip forced")
        << QVariantMap{{"Exec.WallFunction", LineInt(1)}, {"Exec.BCDetect", LineInt(1)}}
        << QString(tol + "-sim detect yes\n-sim bc noslip automatic.wall.func.incompressible\n");
    QTest::newRow("wall function 2 writes nothing")
        << QVariantMap{{"Exec.WallFunction", LineInt(2)}} << QString(tol + "-sim detect yes\n-sim bc noslip\n");
    // The suffix belongs to no slip only. The equation set makes this wall impermeable, so the
    // stored wall function 3 leaves no trace.
    QTest::newRow("wall function on an impermeable wall")
        << QVariantMap{{"Exec.WallFunction", LineInt(3)}, {"Numerical.EquationSet", LineInt(0)}}
        << QString(tol + "-sim detect yes\n-sim bc impermeable\n");
    QTest::newRow("threads 4")
        << QVariantMap{{"Exec.ThreadLimit", LineInt(4)}}
        << QString(tol + "-sim detect yes\n-sim bc noslip\n-sim load.threads 4\n");
    // The count is written as stored, negative too, and does not depend on detection being on.
    QTest::newRow("threads -2")
        << QVariantMap{{"Exec.ThreadLimit", LineInt(-2)}, {"Exec.BCDetect", LineInt(3)}}
        << QString(tol + "-sim detect no\n-sim load.threads -2\n");
    // 999999.0 marks the tolerance as unset, which drops its line instead of bringing back the
    // default 1e-08.
    QTest::newRow("tolerance unset")
        << QVariantMap{{"Exec.DetectTolerance", 999999.0}} << "-sim detect yes\n-sim bc noslip\n";
    QTest::newRow("tolerance 0.001")
        << QVariantMap{{"Exec.DetectTolerance", 0.001}}
        << "-sim detect.tolerance 0.0010000000000000000208\n-sim detect yes\n-sim bc noslip\n";
    // The chimera tolerance comes between the detection tolerance and the detect line, and is also
    // written when detection is off.
    QTest::newRow("chimera tolerance")
        << QVariantMap{{"Exec.ChimeraTolerance", 1e-05}, {"Exec.BCDetect", LineInt(3)}}
        << QString(tol + "-sim chimera.tolerance 1.0000000000000000818e-05\n-sim detect no\n");
}

void TestExecutionFlowLines::executionLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);
    CSolver solver;
    // Settings that could not be stored would leave the defaults in place, and the comparison
    // would then test the wrong case.
    QVERIFY(StoreLineSettings(solver, settings));
    QCOMPARE(WrittenExecution(solver), expected);
}

void TestExecutionFlowLines::flowLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    const QString mach = QLatin1String(kMachLines);
    const QString state = QLatin1String(kEnteredState);
    QTest::newRow("no key set") << QVariantMap() << QString(mach + state);
    QTest::newRow("mach and angles")
        << QVariantMap{{"Flow.Mach", 0.85}, {"Flow.Alpha", 2.5}, {"Flow.Beta", -1.25}}
        << QString("-solve mach 0.85\n-solve alpha 2.5\n-solve beta -1.25\n" + state);
    // Entry 1 swaps the mach line for vel and keeps the two angles.
    QTest::newRow("true airspeed")
        << QVariantMap{{"Flow.Entry", LineInt(1)}, {"Flow.Velocity", 250.5}, {"Flow.Alpha", 3.0}}
        << QString("-solve vel 250.5\n-solve alpha 3\n-solve beta 0\n" + state);
    // Entry 3 gives the direction through the components, so the Mach number and alpha stored
    // beside them must not appear.
    QTest::newRow("entry 3")
        << QVariantMap{{"Flow.Entry", LineInt(3)}, {"Flow.UVW0", 10.0}, {"Flow.UVW1", -2.5}, {"Flow.UVW2", 0.125},
                       {"Flow.Mach", 0.7}, {"Flow.Alpha", 4.0}}
        << QString("-solve u 10\n-solve v -2.5\n-solve w 0.125\n" + state);
    // An entry outside the known ones writes no speed and no angles; the state lines still follow.
    QTest::newRow("entry 4") << QVariantMap{{"Flow.Entry", LineInt(4)}} << state;
    QTest::newRow("entered state")
        << QVariantMap{{"Flow.Pressure", 85000.5}, {"Flow.Temperature", 250.25}}
        << QString(mach + "-solve p 85000.5\n-solve T 250.25\n");
    // Gamma is written only when it differs from 1.4. The difference of 0.00001 is the smallest
    // that six significant digits can still show here.
    QTest::newRow("gamma 1.40001")
        << QVariantMap{{"Flow.Gamma", 1.40001}}
        << QString(mach + "-solve gas.gamma 1.40001\n" + state);
    QTest::newRow("gamma exactly 1.4") << QVariantMap{{"Flow.Gamma", 1.4}} << QString(mach + state);
    // Unlike the detection tolerance, gamma has no unset mark: 999999 is simply a value other than
    // 1.4 and is written.
    QTest::newRow("gamma unset is a value")
        << QVariantMap{{"Flow.Gamma", 999999.0}} << QString(mach + "-solve gas.gamma 999999\n" + state);
    // Both gas lines stand between the speed and the state, gamma first.
    QTest::newRow("gas constant 287")
        << QVariantMap{{"Flow.R", 287.0}, {"Flow.Gamma", 1.3}}
        << QString(mach + "-solve gas.gamma 1.3\n-solve gas.constant 287\n" + state);
    QTest::newRow("gas constant exactly 287.22") << QVariantMap{{"Flow.R", 287.22}} << QString(mach + state);
    // The atmosphere replaces the entered 50000 and 250, and a comment line names the offset and
    // the height it was computed for.
    QTest::newRow("ISA0 at height 0")
        << QVariantMap{{"Flow.UseISA", true}, {"Flow.Pressure", 50000.0}, {"Flow.Temperature", 250.0}}
        << QString(mach + "# Calculation for ISA0 , Height 0 [m]\n-solve p 101325\n-solve T 288.15\n");
    // The offset moves the temperature only: 288.15 + 10 = 298.15, while the pressure at height 0
    // stays 101325.
    QTest::newRow("ISA+10 at height 0")
        << QVariantMap{{"Flow.UseISA", true}, {"Flow.ISA", LineInt(10)}}
        << QString(mach + "# Calculation for ISA10 , Height 0 [m]\n-solve p 101325\n-solve T 298.15\n");
    QTest::newRow("ISA offset kept while off")
        << QVariantMap{{"Flow.ISA", LineInt(10)}, {"Flow.Height", 2000.0}} << QString(mach + state);
    // Numerical.IsRunningPexal gates the whole gas and vapour part; the switches and fractions
    // alone write nothing.
    QTest::newRow("gas lines without Pexal")
        << QVariantMap{{"Flow.SolveGas", true}, {"Flow.GasFraction", 0.2}, {"Flow.SolveVapor", true},
                       {"Flow.VaporFraction", 0.1}}
        << QString(mach + state);
    // Flow.VaporFraction is not set here, so the vapour switch gives its line without a pv line.
    QTest::newRow("gas with Pexal")
        << QVariantMap{{"Numerical.IsRunningPexal", true}, {"Flow.SolveGas", true}, {"Flow.GasFraction", 0.2},
                       {"Flow.SolveVapor", true}}
        << QString(mach + state + "-solve gas\n-solve pg 0.2\n-solve vapor\n");
    // A fraction needs its own switch: the gas fraction 0.2 is stored, but without Flow.SolveGas
    // neither gas line is written.
    QTest::newRow("vapour with Pexal")
        << QVariantMap{{"Numerical.IsRunningPexal", true}, {"Flow.GasFraction", 0.2}, {"Flow.SolveVapor", true},
                       {"Flow.VaporFraction", 1e-05}}
        << QString(mach + state + "-solve vapor\n-solve pv 1e-05\n");
    QTest::newRow("Pexal without switches") << QVariantMap{{"Numerical.IsRunningPexal", true}} << QString(mach + state);
}

void TestExecutionFlowLines::flowLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);
    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    QCOMPARE(WrittenFlow(solver), expected);
}

void TestExecutionFlowLines::calibratedSpeedUsesTheComputedState_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("seaLevelTemperature");
    QTest::addColumn<QString>("stateLines");

    // At the standard sea-level state the calibrated speed is the true one,
    // whatever pressure and temperature were entered.
    QTest::newRow("ISA sea level")
        << QVariantMap{{"Flow.Entry", LineInt(2)}, {"Flow.Velocity", 100.0}, {"Flow.UseISA", true},
                       {"Flow.Pressure", 50000.0}, {"Flow.Temperature", 250.0}}
        << 101325.0 << 288.15 << 288.15
        << "# Calculation for ISA0 , Height 0 [m]\n-solve p 101325\n-solve T 288.15\n";
    // 3000 m at 6.5 K per 1000 m takes 19.5 K off 288.15, giving 268.65. The empty last column
    // makes the test look for the temperature line alone.
    QTest::newRow("ISA 3000 m")
        << QVariantMap{{"Flow.Entry", LineInt(2)}, {"Flow.Velocity", 120.0}, {"Flow.UseISA", true},
                       {"Flow.Height", 3000.0}, {"Flow.Pressure", 50000.0}}
        << StandardAtmospherePressure(0, 3000.0) << 268.65 << 288.15 << QString();
    // The offset shifts both temperatures by 15, up at 3000 m and at sea level: 268.65 becomes
    // 283.65 and 288.15 becomes 303.15.
    QTest::newRow("ISA+15 3000 m")
        << QVariantMap{{"Flow.Entry", LineInt(2)}, {"Flow.Velocity", 120.0}, {"Flow.UseISA", true},
                       {"Flow.ISA", LineInt(15)}, {"Flow.Height", 3000.0}}
        << StandardAtmospherePressure(15, 3000.0) << 283.65 << 303.15 << QString();
    // Without the atmosphere the sea level is the standard one, offset or not.
    QTest::newRow("entered state")
        << QVariantMap{{"Flow.Entry", LineInt(2)}, {"Flow.Velocity", 150.0}, {"Flow.ISA", LineInt(15)},
                       {"Flow.Pressure", 70000.0}, {"Flow.Temperature", 270.0}, {"Flow.Gamma", 1.3}}
        << 70000.0 << 270.0 << 288.15 << "-solve p 70000\n-solve T 270\n";
}

// The expected speed is worked out from the row's own pressure and temperatures. If the writer
// took the entered values while the atmosphere is on, the first line would differ.
void TestExecutionFlowLines::calibratedSpeedUsesTheComputedState()
{
    QFETCH(QVariantMap, settings);
    QFETCH(double, pressure);
    QFETCH(double, temperature);
    QFETCH(double, seaLevelTemperature);
    QFETCH(QString, stateLines);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    // The fallback has to match the writer's default gamma; only the last row sets another one.
    const double gamma = settings.value(QStringLiteral("Flow.Gamma"), 1.4).toDouble();
    // No row sets Flow.R, so this is the default gas constant, the value for which no gas.constant
    // line is written.
    const double r = 287.22;
    // The last two arguments are densities from the ideal gas law, p / (R T). At sea level without
    // offset both are 101325 / (287.22 * 288.15), about 1.224, so the two states coincide and the
    // speed stays 100.
    const double speed =
        SolveSpeedCubic(settings.value(QStringLiteral("Flow.Velocity")).toDouble(), gamma, r, pressure, 101325.0,
                        temperature, seaLevelTemperature, pressure / (temperature * r),
                        101325.0 / (seaLevelTemperature * r));
    const QString text = WrittenFlow(solver);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The calibrated speed is not written itself; the converted one goes out as a true airspeed,
    // with six significant digits.
    QCOMPARE(lines.value(0), QString(QStringLiteral("-solve vel ") + QString::number(speed, 'g', 6)));
    QCOMPARE(lines.value(1), QStringLiteral("-solve alpha 0"));
    // Where only the temperature line is looked for, the pressure is still covered, because it
    // went into the speed compared above.
    if (!stateLines.isEmpty())
        QVERIFY2(text.endsWith(stateLines), qPrintable(text));
    else
        QVERIFY2(text.contains(QStringLiteral("-solve T ") + QString::number(temperature, 'g', 6) + '\n'),
                 qPrintable(text));
    // Only the two rows at 3000 m meet both conditions. At sea level the speeds are equal by
    // design, and the entered state has no height.
    if (settings.value(QStringLiteral("Flow.UseISA")).toBool() && settings.contains(QStringLiteral("Flow.Height"))) {
        // The speed differs from the calibrated one up there: the state was used.
        QVERIFY(std::fabs(speed - settings.value(QStringLiteral("Flow.Velocity")).toDouble()) > 1.0);
    }
}

void TestExecutionFlowLines::wallFunctionOutsideTable()
{
    CSolver solver;
    // 9 lies outside the table of wall functions. The wall line must come out without a suffix,
    // and one log line must name the setting.
    QVERIFY(StoreLineSettings(solver, {{"Exec.WallFunction", LineInt(9)}}));
    CDebugLogCapture capture;
    QCOMPARE(WrittenExecution(solver), QString(QLatin1String(kDetectTolerance) + "-sim detect yes\n-sim bc noslip\n"));
    QCOMPARE(CDebugLogCapture::Lines().size(), 1);
    QVERIFY(CDebugLogCapture::Lines().first().contains(QLatin1String("Exec.WallFunction")));

    // Not looked at where no wall line is written.
    QVERIFY(StoreLineSettings(solver, {{"Exec.BCDetect", LineInt(3)}}));
    // The captured lines are shared by the whole class, so the message from the first write has to
    // go before silence can be checked.
    CDebugLogCapture::Lines().clear();
    QCOMPARE(WrittenExecution(solver), QString(QLatin1String(kDetectTolerance) + "-sim detect no\n"));
    QVERIFY(CDebugLogCapture::Lines().isEmpty());
}

// No window is needed, so the test runs without a display. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestExecutionFlowLines)
#include "tst_executionflowlines.moc"
