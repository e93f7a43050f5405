// The numerical-scheme lines of the solver section, byte for byte against
// lines laid by hand: equation set and gas-model prefix, scheme, spatial
// order with its sub-type, epsilon and limiter, fluxes, relaxation, hybrid
// blending, axisymmetric mode, increment factors, sweep order, multigrid and
// excluded directions.

#include "modules/kelvo/model/solversectionlines.h"

#include "solverlinesfixture.h"

#include <QtTest>

#include <limits>

// Table-driven tests of the scheme lines. A row gives a map of settings and the complete text
// expected, and schemeLines() stores the map in a fresh solver, renders it through WrittenScheme()
// and compares the two strings. sectionChoices() checks the values handed to the writer on their
// own, and centralOrderOutsideTable() covers the one case that must also leave a log message.
class TestSchemeLines : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well as around each plain test, so
    // a row that fails halfway still leaves the locale restored for the next one.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its table by the _data suffix, so renaming one of the two without
    // the other cuts the test off from its rows.
    void schemeLines_data();
    void schemeLines();
    void sectionChoices_data();
    void sectionChoices();
    void centralOrderOutsideTable();
};

namespace
{

// The four default parts. Each ends in its own newline because SchemeText() joins them without
// separators and the comparison is byte for byte.
const char kTurbulent[] = "-solve equationset turbulent\n";
const char kScheme[] = "-solve scheme lgs\n";
// The limiter line belongs to the order part, since the order decides whether it appears: the
// first-order rows replace this whole string with a single line.
const char kOrder[] = "-solve order uw3\n-solve limiter vanalbada\n";
const char kConvection[] = "-solve convrhs hllc.davis\n-solve convjacs hllc\n";

// Renders the solver the way the rows need it: the section choices are read from the same solver
// that is then written, so prefix, equation set and order cannot come from a different record. The
// lambda holds the solver by reference and is meant to run within this call.
QString WrittenScheme(const CSolver &solver)
{
    return WrittenLines([&solver](QTextStream &out) {
        WriteNumericalSchemeLines(solver, ReadSolverSectionChoices(solver), out);
    });
}

// The default lines with one part replaced.
QString SchemeText(const QString &equationSet, const QString &scheme, const QString &order,
                   const QString &convection, const QString &tail = QString())
{
    // The argument order is the order of the lines in the output. The optional lines, from
    // relaxation to excluded directions, can only follow the convection part, so they go in the
    // tail.
    return equationSet + scheme + order + convection + tail;
}

// For rows whose settings leave the four leading parts alone. An empty tail states that the stored
// settings must not show up in the text at all.
QString Defaults(const QString &tail)
{
    return SchemeText(kTurbulent, kScheme, kOrder, kConvection, tail);
}

} // namespace

void TestSchemeLines::init()
{
    // German writes a decimal comma. A number formatted through the default locale would come out
    // as 1,5 instead of 1.5 and break the comparison, so the rows with fractions also prove that
    // the writer does not depend on the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestSchemeLines::cleanup()
{
    // The default locale is process-wide state, so it is set back for whatever runs next.
    QLocale::setDefault(QLocale::c());
}

void TestSchemeLines::schemeLines_data()
{
    // QFETCH in schemeLines() looks these columns up by name and type, so both must stay in step
    // with it. QVariantMap sorts its keys, which means the order in which a row lists its settings
    // has no influence on the result.
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    // Short QString copies of the defaults, so that a row shows at a glance which part it
    // replaces.
    const QString t = kTurbulent;
    const QString sc = kScheme;
    const QString o = kOrder;
    const QString c = kConvection;

    // With nothing stored the accessor defaults alone decide the text: equation set 2 gives
    // turbulent, order 2 gives uw3 and limiter 4 gives vanalbada.
    QTest::newRow("no key set") << QVariantMap() << Defaults(QString());

    // Equation set and its prefix.
    QTest::newRow("Pexal")
        << QVariantMap{{"Numerical.IsRunningPexal", true}}
        << SchemeText("-solve equationset spg.turbulent\n", sc, o, c);
    // The gas-model prefix goes in front of the equation set name, joined by a dot: model 1 turns
    // turbulent into mp.turbulent without the Pexal flag being set.
    QTest::newRow("MPG without Pexal")
        << QVariantMap{{"Numerical.PhysicalModel", LineInt(1)}}
        << SchemeText("-solve equationset mp.turbulent\n", sc, o, c);
    // Model 9 is not in the list and is treated as model 0, which has no prefix, so the text
    // equals the default one.
    QTest::newRow("unlisted physical model is ideal air")
        << QVariantMap{{"Numerical.PhysicalModel", LineInt(9)}} << Defaults(QString());
    // An unlisted equation set becomes 0, inviscid, and not the default 2, turbulent. Absent and
    // unlisted are therefore two different cases.
    QTest::newRow("equation set 7")
        << QVariantMap{{"Numerical.EquationSet", LineInt(7)}} << SchemeText("-solve equationset inviscid\n", sc, o, c);
    // Prefix and name are chosen independently: model 3 supplies tait and equation set 1 supplies
    // laminar.
    QTest::newRow("laminar with tait")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}, {"Numerical.PhysicalModel", LineInt(3)}}
        << SchemeText("-solve equationset tait.laminar\n", sc, o, c);

    // Scheme.
    QTest::newRow("method 2") << QVariantMap{{"Numerical.Method", LineInt(2)}}
                              << SchemeText(t, "-solve scheme lgs\n-solve b2\n", o, c);
    // Method 3 falls to the explicit branch although the default method is implicit. With no
    // explicit scheme stored, that branch writes exp.
    QTest::newRow("unlisted method is explicit")
        << QVariantMap{{"Numerical.Method", LineInt(3)}} << SchemeText(t, "-solve scheme exp\n", o, c);
    // Method 0 reads only the explicit scheme. The implicit scheme 4 is stored as well to show
    // that it leaves no ddadii behind.
    QTest::newRow("explicit RK3.TVD")
        << QVariantMap{{"Numerical.Method", LineInt(0)}, {"Numerical.ExplicitNumericalScheme", LineInt(3)},
                       {"Numerical.ImplicitNumericalScheme", LineInt(4)}}
        << SchemeText(t, "-solve scheme rk3.tvd\n", o, c);
    // Implicit scheme 4 carries a sub-iteration count on its line, and the count is 1 when none is
    // stored.
    QTest::newRow("implicit 4 with no count")
        << QVariantMap{{"Numerical.ImplicitNumericalScheme", LineInt(4)}}
        << SchemeText(t, "-solve scheme ddadii 1\n", o, c);
    // Method 2 is still implicit, so the scheme and its count of 3 are written as usual and the b2
    // line follows them.
    QTest::newRow("implicit 4 with B2 and a count")
        << QVariantMap{{"Numerical.ImplicitNumericalScheme", LineInt(4)}, {"Numerical.SubIterAmount", LineInt(3)},
                       {"Numerical.Method", LineInt(2)}}
        << SchemeText(t, "-solve scheme ddadii 3\n-solve b2\n", o, c);
    // Here an unlisted value ends at lgs, the same as the default scheme 1, and not at scheme 0,
    // which is pgs. The fallback differs from one setting to the next, so each has its own row.
    QTest::newRow("unlisted implicit scheme is lgs")
        << QVariantMap{{"Numerical.ImplicitNumericalScheme", LineInt(5)}} << Defaults(QString());
    QTest::newRow("implicit pgs") << QVariantMap{{"Numerical.ImplicitNumericalScheme", LineInt(0)}}
                                  << SchemeText(t, "-solve scheme pgs\n", o, c);

    // Spatial order, epsilon and limiter.
    QTest::newRow("order 0") << QVariantMap{{"Numerical.SpatialOrder", LineInt(0)}, {"Numerical.Limiter", LineInt(2)}}
                             << SchemeText(t, sc, "-solve order 1st\n", c);
    // Order 3 is not a listed order and is written as order 0. The limiter line disappears with
    // it, because first order takes no limiter.
    QTest::newRow("stored order 3") << QVariantMap{{"Numerical.SpatialOrder", LineInt(3)}}
                                    << SchemeText(t, sc, "-solve order 1st\n", c);
    // Second order is the lowest one here that keeps the limiter line.
    QTest::newRow("order 1") << QVariantMap{{"Numerical.SpatialOrder", LineInt(1)}}
                             << SchemeText(t, sc, "-solve order uw2\n-solve limiter vanalbada\n", c);
    // An epsilon is stored but no epsilon line is expected: order 5 does not take one, while
    // orders 4 and 6 in the next rows do. The suffix char comes from the default sub-type 2.
    QTest::newRow("order 5 with an epsilon")
        << QVariantMap{{"Numerical.SpatialOrder", LineInt(5)}, {"Numerical.SpatialOrderEpsilon", 1e-3}}
        << SchemeText(t, sc, "-solve order mp5.char\n-solve limiter vanalbada\n", c);
    // The epsilon line repeats the scheme name and stands between order and limiter. The value
    // 1e-3 is written as 0.001, without an exponent.
    QTest::newRow("order 4 with epsilon 1e-3")
        << QVariantMap{{"Numerical.SpatialOrder", LineInt(4)}, {"Numerical.SpatialOrderEpsilon", 1e-3}}
        << SchemeText(t, sc, "-solve order mp4.char\n-solve mp4.epsilon 0.001\n-solve limiter vanalbada\n", c);
    // Fifteen significant digits are kept: 1.234567890123456789e-3 is cut after 1.23456789012345,
    // and the following 6 rounds the last digit up, giving 0.00123456789012346. Sub-type 0
    // supplies the cons suffix.
    QTest::newRow("epsilon at 15 digits")
        << QVariantMap{{"Numerical.SpatialOrder", LineInt(6)}, {"Numerical.SpatialOrderSubType", LineInt(0)},
                       {"Numerical.SpatialOrderEpsilon", 1.234567890123456789e-3}}
        << SchemeText(t, sc,
                      "-solve order weno5.cons\n-solve weno5.epsilon 0.00123456789012346\n-solve limiter vanalbada\n",
                      c);
    // Order 4 accepts an epsilon, but with the key absent the line is left out instead of showing
    // the accessor's default. Sub-type 1 gives prim.
    QTest::newRow("order 4 without epsilon")
        << QVariantMap{{"Numerical.SpatialOrder", LineInt(4)}, {"Numerical.SpatialOrderSubType", LineInt(1)}}
        << SchemeText(t, sc, "-solve order mp4.prim\n-solve limiter vanalbada\n", c);
    // Sub-type 3 writes char, the same suffix as when no sub-type is stored.
    QTest::newRow("sub-type Default at solver level")
        << QVariantMap{{"Numerical.SpatialOrder", LineInt(5)}, {"Numerical.SpatialOrderSubType", LineInt(3)}}
        << SchemeText(t, sc, "-solve order mp5.char\n-solve limiter vanalbada\n", c);
    // The default order uw3 has no suffix, so a stored sub-type of 0 must not add cons to it.
    QTest::newRow("sub-type only for high orders")
        << QVariantMap{{"Numerical.SpatialOrderSubType", LineInt(0)}} << Defaults(QString());
    // The parameter is appended to the limiter's own line, after a space.
    QTest::newRow("limiter with parameter")
        << QVariantMap{{"Numerical.Limiter", LineInt(2)}, {"Numerical.LimiterParameter", 0.5}}
        << SchemeText(t, sc, "-solve order uw3\n-solve limiter koren 0.5\n", c);
    // Limiter 1 drops a stored parameter of 0.5, unlike limiter 2 in the row above.
    QTest::newRow("limiter 1 never carries the parameter")
        << QVariantMap{{"Numerical.Limiter", LineInt(1)}, {"Numerical.LimiterParameter", 0.5}}
        << SchemeText(t, sc, "-solve order uw3\n-solve limiter 1st\n", c);
    // Limiter names are written in lower case, including names with several dotted parts.
    QTest::newRow("limiter lower-cased")
        << QVariantMap{{"Numerical.Limiter", LineInt(6)}}
        << SchemeText(t, sc, "-solve order uw3\n-solve limiter vanalbada.p.all\n", c);
    // Limiter 8 gives none, not the default vanalbada, and the stored parameter is dropped with
    // it.
    QTest::newRow("unlisted limiter is none")
        << QVariantMap{{"Numerical.Limiter", LineInt(8)}, {"Numerical.LimiterParameter", 0.5}}
        << SchemeText(t, sc, "-solve order uw3\n-solve limiter none\n", c);

    // Convective flux and Jacobian.
    QTest::newRow("flux 3 with delta 0")
        << QVariantMap{{"Numerical.ConvectionFlux", LineInt(3)}, {"Numerical.ConvectionFluxDelta", 0.0}}
        << SchemeText(t, sc, o, "-solve convrhs maps\n-solve convjacs hllc\n");
    // Only a delta above zero is written. Zero in the row above and -0.5 here both leave a plain
    // maps.
    QTest::newRow("flux 3 with a negative delta")
        << QVariantMap{{"Numerical.ConvectionFlux", LineInt(3)}, {"Numerical.ConvectionFluxDelta", -0.5}}
        << SchemeText(t, sc, o, "-solve convrhs maps\n-solve convjacs hllc\n");
    // A positive delta follows the name as delta=0.25 on the same line. The Jacobian line is
    // unaffected, since it has a delta key of its own.
    QTest::newRow("flux 3 with delta 0.25")
        << QVariantMap{{"Numerical.ConvectionFlux", LineInt(3)}, {"Numerical.ConvectionFluxDelta", 0.25}}
        << SchemeText(t, sc, o, "-solve convrhs maps delta=0.25\n-solve convjacs hllc\n");
    // Both deltas are stored, but neither aufsr+ nor the default Jacobian hllc takes one, so both
    // lines stay bare.
    QTest::newRow("delta only for maps")
        << QVariantMap{{"Numerical.ConvectionFlux", LineInt(10)}, {"Numerical.ConvectionFluxDelta", 0.25},
                       {"Numerical.ConvectionJacobianDelta", 0.5}}
        << SchemeText(t, sc, o, "-solve convrhs aufsr+\n-solve convjacs hllc\n");
    // The two lists are numbered differently: maps is number 4 among the Jacobians and number 3
    // among the fluxes.
    QTest::newRow("Jacobian 4 with delta")
        << QVariantMap{{"Numerical.ConvectionJacobian", LineInt(4)}, {"Numerical.ConvectionJacobianDelta", 0.5}}
        << SchemeText(t, sc, o, "-solve convrhs hllc.davis\n-solve convjacs maps delta=0.5\n");
    // A value above the flux list and a negative Jacobian both return to the defaults, hllc.davis
    // and hllc.
    QTest::newRow("unlisted flux and Jacobian")
        << QVariantMap{{"Numerical.ConvectionFlux", LineInt(15)}, {"Numerical.ConvectionJacobian", LineInt(-3)}}
        << Defaults(QString());

    // Relaxation factors.
    QTest::newRow("relaxation in range")
        << QVariantMap{{"Numerical.MFSOR", 1.5}, {"Numerical.TurbSOR", 0.0}, {"Numerical.NEQSOR", 1.2}}
        << Defaults("-solve sor.mf 1.5\n-solve sor.tu 0\n");
    // The range is closed at 2: exactly 2.0 is written, as a bare 2, while 2.0000001 is just
    // outside and its line is left out. Values are not clamped.
    QTest::newRow("relaxation bounds")
        << QVariantMap{{"Numerical.MFSOR", 2.0}, {"Numerical.TurbSOR", 2.0000001}}
        << Defaults("-solve sor.mf 2\n");
    // The row with a factor of 0.0 above shows that zero is still inside the range; -0.1 is below
    // it and writes nothing.
    QTest::newRow("relaxation out of range") << QVariantMap{{"Numerical.MFSOR", -0.1}} << Defaults(QString());
    // A factor of 1.5 is in range, yet the explicit method has no use for it and the line is
    // dropped.
    QTest::newRow("relaxation needs an implicit method")
        << QVariantMap{{"Numerical.Method", LineInt(0)}, {"Numerical.MFSOR", 1.5}}
        << SchemeText(t, "-solve scheme exp\n", o, c);
    // sor.tu depends on the equation set: 0.8 is valid, but a laminar run has no turbulence
    // equations to relax.
    QTest::newRow("turbulence relaxation needs turbulent")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}, {"Numerical.TurbSOR", 0.8}}
        << SchemeText("-solve equationset laminar\n", sc, o, c);
    // Model 4 turns on one line and turns off another. The chemistry factor is written here,
    // whereas the ideal-air row above drops its 1.2, and the preconditioning flag is ignored
    // although it is set.
    QTest::newRow("chemistry relaxation and no preconditioning")
        << QVariantMap{{"Numerical.PhysicalModel", LineInt(4)}, {"Numerical.NEQSOR", 0.7},
                       {"Numerical.LowMachPreconditioning", true}}
        << SchemeText("-solve equationset mcg.turbulent\n", sc, o, c, "-solve sor.neq 0.7\n");

    // Hybrid blending, axisymmetric mode, preconditioning.
    QTest::newRow("hybrid blending")
        << QVariantMap{{"Numerical.HybridBlendFunction", LineInt(2)}, {"Numerical.HybridCentralOrder", LineInt(1)},
                       {"Numerical.HybridSigma0", 0.12345678912}}
        << Defaults("-solve hybrid.central.upwind ducros.4th 0.1234567891\n");
    // Without a stored sigma the line ends after the order. The missing central order counts as 0,
    // written 2nd. The row above has order 1, written 4th, and its sigma is rounded to ten
    // significant digits, fewer than the epsilon gets.
    QTest::newRow("hybrid blending without sigma")
        << QVariantMap{{"Numerical.HybridBlendFunction", LineInt(5)}}
        << Defaults("-solve hybrid.central.upwind fsm.2nd\n");
    // Blend function 6 suppresses the whole line, and a stored sigma cannot bring it back.
    QTest::newRow("hybrid Default at solver level")
        << QVariantMap{{"Numerical.HybridBlendFunction", LineInt(6)}, {"Numerical.HybridSigma0", 0.5}}
        << Defaults(QString());
    // Uniform dt counts as on when its key is absent, which is why the mode alone already writes
    // uniform.dt.
    QTest::newRow("axisymmetric") << QVariantMap{{"Numerical.AxisymmetricMode", true}}
                                  << Defaults("-solve axisymmetric uniform.dt\n");
    // Switching uniform dt off removes its word, and the angle follows on the same line.
    QTest::newRow("axisymmetric angle, no uniform dt")
        << QVariantMap{{"Numerical.AxisymmetricMode", true}, {"Numerical.UniformDT", false},
                       {"Numerical.AxisymmetricAngleDeg", 5.0}}
        << Defaults("-solve axisymmetric angle.deg 5\n");
    // The angle is only a detail of the axisymmetric line, so without the mode there is nothing to
    // attach it to.
    QTest::newRow("axisymmetric angle without the mode")
        << QVariantMap{{"Numerical.AxisymmetricAngleDeg", 5.0}} << Defaults(QString());
    // Ideal air is the counterpart of the model 4 row: the same flag does produce the line here.
    QTest::newRow("precondition") << QVariantMap{{"Numerical.LowMachPreconditioning", true}}
                                  << Defaults("-solve precondition\n");

    // Increment factors.
    QTest::newRow("increment factors")
        << QVariantMap{{"Numerical.DeltaQMass", 0.5}, {"Numerical.DeltaQMom", 999999.0},
                       {"Numerical.DeltaQEnergy", 1.0}, {"Numerical.DeltaQTurb", 0.25}, {"Numerical.DeltaQPhi", 0.5}}
        << Defaults("-solve dq.mss.factor 0.5\n-solve dq.mom.factor 999999\n-solve dq.trb.factor 0.25\n");
    // With Pexal the phi factor of 0.5 gets a line; the row above stores the same 0.5 without
    // Pexal and gets none. That row also pins two values: a factor of 1.0 is left out as having no
    // effect, and 999999 is written like an ordinary number.
    QTest::newRow("phi factor with Pexal")
        << QVariantMap{{"Numerical.IsRunningPexal", true}, {"Numerical.DeltaQEnergy", 1.5},
                       {"Numerical.DeltaQPhi", 0.5}}
        << SchemeText("-solve equationset spg.turbulent\n", sc, o, c,
                      "-solve dq.nrg.factor 1.5\n-solve dq.phi.factor 0.5\n");

    // Sweep order.
    QTest::newRow("sweep 123") << QVariantMap{{"Numerical.SweepOrder", LineInt(123)}} << Defaults(QString());
    // No letters to write: the keyword alone is left out.
    QTest::newRow("sweep 0") << QVariantMap{{"Numerical.SweepOrder", LineInt(0)}} << Defaults(QString());
    // The digits are read from the last to the first, with 1 as i, 2 as j and 3 as k: 213 gives 3,
    // 1, 2 and so kij.
    QTest::newRow("sweep 213") << QVariantMap{{"Numerical.SweepOrder", LineInt(213)}} << Defaults("-solve sweep kij\n");
    // A negative order puts a dot in front, and the digits are then read as before: 321 backwards
    // is 1, 2, 3, giving .ijk.
    QTest::newRow("sweep -321") << QVariantMap{{"Numerical.SweepOrder", LineInt(-321)}}
                                << Defaults("-solve sweep .ijk\n");
    // The length is not fixed at three and letters may repeat: 3121 backwards is 1, 2, 1, 3,
    // giving ijik.
    QTest::newRow("sweep 3121") << QVariantMap{{"Numerical.SweepOrder", LineInt(3121)}}
                                << Defaults("-solve sweep ijik\n");
    // The lowest qint64 is -9223372036854775808, whose magnitude does not fit in a qint64, so the
    // sign cannot simply be flipped. Read backwards its 19 digits start 8, 0, 8, 5. Digits other
    // than 1 and 2 become k, zero included, and the three 2s give the three j letters.
    QTest::newRow("sweep lowest")
        << QVariantMap{{"Numerical.SweepOrder", LineInt(std::numeric_limits<qint64>::min())}}
        << Defaults("-solve sweep .kkkkkkkkkkkkjkkkjjk\n");

    // Multigrid.
    QTest::newRow("multigrid 3") << QVariantMap{{"Numerical.MultigridLevel", LineInt(3)}}
                                 << Defaults("-solve multigrid 3 2 6 3 \n");
    // The count list ends in a space even without damp, and damp brings its own leading space,
    // hence the two spaces. Both are part of the expected bytes.
    QTest::newRow("multigrid 3 with damp")
        << QVariantMap{{"Numerical.MultigridLevel", LineInt(3)}, {"Numerical.MultigridDamp", true}}
        << Defaults("-solve multigrid 3 2 6 3  damp\n");
    // Distinct counts show which key lands in which position: fine to coarse 5, defect 7, coarsest
    // 11, coarse to fine 13, after the level 4. The init line repeats the level before its own
    // count of 17.
    QTest::newRow("multigrid with counts")
        << QVariantMap{{"Numerical.MultigridLevel", LineInt(4)},
                       {"Numerical.MultigridFineToCoarseIterations", LineInt(5)},
                       {"Numerical.MultigridDefectIterations", LineInt(7)},
                       {"Numerical.MultigridCoarsestIterations", LineInt(11)},
                       {"Numerical.MultigridCoarseToFineIterations", LineInt(13)},
                       {"Numerical.MultigridInitIterations", LineInt(17)}}
        << Defaults("-solve multigrid 4 5 7 11 13 \n-solve multigrid.init 4 17\n");
    // Level 1 means no multigrid, so neither the init count nor damp may produce a line of its
    // own.
    QTest::newRow("multigrid level 1")
        << QVariantMap{{"Numerical.MultigridLevel", LineInt(1)}, {"Numerical.MultigridInitIterations", LineInt(17)},
                       {"Numerical.MultigridDamp", true}}
        << Defaults(QString());
    // An init count of -1 drops only the init line; the main multigrid line stays.
    QTest::newRow("multigrid negative init")
        << QVariantMap{{"Numerical.MultigridLevel", LineInt(2)}, {"Numerical.MultigridInitIterations", LineInt(-1)}}
        << Defaults("-solve multigrid 2 2 6 3 \n");

    // Excluded directions.
    QTest::newRow("all directions excluded")
        << QVariantMap{{"Numerical.ExcludedTimeStepCalculation0", true},
                       {"Numerical.ExcludedTimeStepCalculation1", true},
                       {"Numerical.ExcludedTimeStepCalculation2", true}}
        << Defaults("-solve no.dt.sweep i\n-solve no.dt.sweep j\n-solve no.dt.sweep k\n");
    // The key's index selects the letter, 0 for i, 1 for j and 2 for k, and one direction can be
    // excluded without the others.
    QTest::newRow("j excluded") << QVariantMap{{"Numerical.ExcludedTimeStepCalculation1", true}}
                                << Defaults("-solve no.dt.sweep j\n");

    // Everything at once keeps the order of the lines.
    QTest::newRow("line order")
        << QVariantMap{{"Numerical.MFSOR", 1.5}, {"Numerical.HybridBlendFunction", LineInt(1)},
                       {"Numerical.AxisymmetricMode", true}, {"Numerical.LowMachPreconditioning", true},
                       {"Numerical.DeltaQMass", 0.5}, {"Numerical.SweepOrder", LineInt(312)},
                       {"Numerical.MultigridLevel", LineInt(2)}, {"Numerical.ExcludedTimeStepCalculation2", true}}
        << Defaults("-solve sor.mf 1.5\n-solve hybrid.central.upwind des.2nd\n-solve axisymmetric uniform.dt\n"
                    "-solve precondition\n-solve dq.mss.factor 0.5\n-solve sweep jik\n"
                    "-solve multigrid 2 2 6 3 \n-solve no.dt.sweep k\n");
}

void TestSchemeLines::schemeLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);
    CSolver solver;
    // A failed store ends the row here, so a setting that never reached the solver is not reported
    // as wrong text.
    QVERIFY(StoreLineSettings(solver, settings));
    // The complete text is compared, so a surplus line, a changed order or a lost trailing space
    // fails as surely as a wrong value.
    QCOMPARE(WrittenScheme(solver), expected);
}

void TestSchemeLines::sectionChoices_data()
{
    // Checks the values ReadSolverSectionChoices() returns, before they are turned into text.
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<qint64>("equationSet");
    QTest::addColumn<qint64>("physicalModel");
    QTest::addColumn<qint64>("spatialOrder");

    // The explicit qint64() is needed because Qt Test requires the streamed type to match the
    // column type exactly; a plain 2 would be an int.
    QTest::newRow("no key set") << QVariantMap() << qint64(2) << qint64(0) << qint64(2);
    QTest::newRow("stored values")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}, {"Numerical.PhysicalModel", LineInt(4)},
                       {"Numerical.SpatialOrder", LineInt(6)}}
        << qint64(1) << qint64(4) << qint64(6);
    // All three unlisted values become 0, not the defaults 2, 0 and 2. This is what makes the text
    // rows above end in inviscid, no prefix and 1st.
    QTest::newRow("unlisted values")
        << QVariantMap{{"Numerical.EquationSet", LineInt(7)}, {"Numerical.PhysicalModel", LineInt(-1)},
                       {"Numerical.SpatialOrder", LineInt(3)}}
        << qint64(0) << qint64(0) << qint64(0);
}

void TestSchemeLines::sectionChoices()
{
    QFETCH(QVariantMap, settings);
    QFETCH(qint64, equationSet);
    QFETCH(qint64, physicalModel);
    QFETCH(qint64, spatialOrder);
    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    // The choices are taken once from the stored record and then compared field by field, so a
    // failure names the field concerned.
    const SSolverSectionChoices choices = ReadSolverSectionChoices(solver);
    QCOMPARE(choices.equationSet, equationSet);
    QCOMPARE(choices.physicalModel, physicalModel);
    QCOMPARE(choices.spatialOrder, spatialOrder);
}

void TestSchemeLines::centralOrderOutsideTable()
{
    CSolver solver;
    // Blend function 3 is listed, central order 2 is not: the orders seen in the rows are 0 for
    // 2nd and 1 for 4th.
    QVERIFY(StoreLineSettings(solver, {{"Numerical.HybridBlendFunction", LineInt(3)},
                                       {"Numerical.HybridCentralOrder", LineInt(2)}}));
    // The capture has to exist before the lines are written, or the message would be missed.
    CDebugLogCapture capture;
    // The line is still written, only without the order suffix: larsson instead of larsson.2nd.
    QCOMPARE(WrittenScheme(solver), Defaults("-solve hybrid.central.upwind larsson\n"));
    // One message exactly, so reading the choices and writing the lines do not both report it. The
    // check also guards the next statement, since first() must not be called on an empty list.
    QCOMPARE(CDebugLogCapture::Lines().size(), 1);
    QVERIFY(CDebugLogCapture::Lines().first().contains(QLatin1String("Numerical.HybridCentralOrder")));
}

// Provides main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSchemeLines)
#include "tst_schemelines.moc"
