// The chimera lines of the solver section, byte for byte against lines
// laid by hand.

#include "modules/kelvo/model/solversectionlines.h"

#include "solverlinesfixture.h"

#include <QtTest>

// Stores chimera settings from table rows in a fresh CSolver, lets WriteChimeraLines write them to
// a string and compares the whole text with the row's. SuitabilityLines and the constants build
// the blocks that many rows share, so a row spells out only what it changes. One more test stores
// values outside their tables and checks the debug log as well as the text. init and cleanup
// switch the default locale around the tests.
class TestChimeraLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chimeraLines_data();
    void chimeraLines();
    void storedValueOutsideTable();
};

namespace
{

// Written for the default surface cut. It stands after the interpolation lines and before the auto
// lines, so most rows place it in the middle of their text.
const char kSurfaceCutFar[] = "-sim chimera surface.cut far\n";

// The six suitability lines with the given weights.
QString SuitabilityLines(const QStringList &weights)
{
    // The position is the number in the setting's key: Chimera.SuitabilityValue0 is the distance
    // weight, Value2 the max.diag weight and Value5 the constant.
    static const QStringList keywords = {"auto.suitability.distance", "auto.suitability.volume",
                                         "auto.suitability.max.diag", "auto.suitability.min.diag",
                                         "auto.suitability.live",     "auto.suitability.constant"};
    QString lines;
    // A list shorter than six is tolerated: value() returns an empty string past the end, leaving
    // the keyword with a trailing space.
    for (int i = 0; i < keywords.size(); ++i)
        lines += QStringLiteral("-sim chimera ") + keywords.at(i) + QLatin1Char(' ') + weights.value(i) + '\n';
    return lines;
}

// What automatic overlap writes ahead of the enclave and weight lines while cutting algorithm and
// leaf size keep their defaults.
const QString kOverlapDefault = QStringLiteral("-sim chimera auto.overlap.minimization\n"
                                               "-sim chimera auto.alg.front.tree\n"
                                               "-sim chimera auto.leaf.size 3\n");

} // namespace

void TestChimeraLines::init()
{
    // With a decimal comma as default, a weight formatted through the locale would read 0,25 and
    // fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestChimeraLines::cleanup()
{
    // Runs after failed rows too, so the German default does not outlive a test function.
    QLocale::setDefault(QLocale::c());
}

void TestChimeraLines::chimeraLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    const QString far = QLatin1String(kSurfaceCutFar);
    // Weights of the default priority: only max.diag, the third, is not zero.
    const QStringList normal = {"0", "0", "1", "0", "0", "0"};

    QTest::newRow("nothing set") << QVariantMap() << far;
    // The map sorts its keys, which puts AllowFSInterp before AllowInnerInterp, yet the inner line
    // must come first. The order is therefore the writer's own and not that of the settings.
    QTest::newRow("minimum, layers and allow lines in order")
        << QVariantMap{{"Chimera.MinInterpPoints", LineInt(4)}, {"Chimera.Layers", LineInt(2)},
                       {"Chimera.AllowSingleLayer", true}, {"Chimera.AllowInnerInterp", true},
                       {"Chimera.AllowFSInterp", true}, {"Chimera.AllowUnhandledInterpolation", true},
                       {"Chimera.DisableInterpolation", true}}
        << "-sim chimera minimum 4\n-sim chimera layers 2\n-sim chimera allow.1st\n"
           "-sim chimera allow.inner.interpolation\n-sim chimera allow.freestream.interpolation\n"
           "-sim chimera allow.unhandled.interpolation\n-sim chimera disable.interpolation\n"
               + far;
    // Two layers, as in the row above, keep allow.1st; exactly one layer drops it although the
    // switch is on.
    QTest::newRow("layers 1 suppresses allow.1st")
        << QVariantMap{{"Chimera.Layers", LineInt(1)}, {"Chimera.AllowSingleLayer", true}}
        << "-sim chimera layers 1\n" + far;
    QTest::newRow("layers 0 allows allow.1st")
        << QVariantMap{{"Chimera.AllowSingleLayer", true}} << "-sim chimera allow.1st\n" + far;
    // The wall-distance line belongs to -solve, not to -sim chimera, and closes the text.
    QTest::newRow("interpolation, trilinear, surface cut")
        << QVariantMap{{"Chimera.Interpolation", LineInt(2)}, {"Chimera.Trilinear", LineInt(2)},
                       {"Chimera.SurfaceCut", LineInt(3)}, {"Chimera.ExactWallDistance", true}}
        << "-sim chimera microsphere1\n-sim chimera tri.linear.or.logical\n-sim chimera surface.cut tight\n"
           "-solve exact.wall.distance\n";
    // A keyword without its word would hand the solver a line it cannot
    // read: the entries with empty keywords write nothing.
    QTest::newRow("surface cut 4 writes no line") << QVariantMap{{"Chimera.SurfaceCut", LineInt(4)}} << "";
    // The algorithm line disappears and takes the leaf size with it, while the minimization line
    // and all six weights stay.
    QTest::newRow("cutting algorithm outside its table")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.CuttingAlgorithm", LineInt(7)}}
        << far + "-sim chimera auto.overlap.minimization\n" + SuitabilityLines(normal);
    QTest::newRow("trilinear outside its table") << QVariantMap{{"Chimera.Trilinear", LineInt(3)}} << far;
    QTest::newRow("surface priority outside its table")
        << QVariantMap{{"Chimera.AutoForce", true}, {"Chimera.SurfacePriority", LineInt(5)}}
        << far + "-sim chimera auto.force.overlapping formatted\n";
    QTest::newRow("overlap at the default priority")
        << QVariantMap{{"Chimera.AutoOverlap", true}} << far + kOverlapDefault + SuitabilityLines(normal);
    // Value 3 writes both enclave lines; value 1 in the next row writes match alone.
    QTest::newRow("enclave 3: differ before match")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.AutoEnclave", LineInt(3)}}
        << far + kOverlapDefault + "-sim chimera auto.enclave.differ\n-sim chimera auto.enclave.match\n"
               + SuitabilityLines(normal);
    // The stored leaf size 8 is left out, since it goes only with the tree algorithm.
    QTest::newRow("enclave 1, front cutting has no leaf size")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.AutoEnclave", LineInt(1)},
                       {"Chimera.CuttingAlgorithm", LineInt(1)}, {"Chimera.LeafSize", LineInt(8)}}
        << far + "-sim chimera auto.overlap.minimization\n-sim chimera auto.alg.front\n"
                 "-sim chimera auto.enclave.match\n"
               + SuitabilityLines(normal);
    // Priority 4 raises the max.diag weight to 1e10, printed with six significant digits as 1e+10.
    QTest::newRow("priority 4 preset")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", LineInt(4)},
                       {"Chimera.LeafSize", LineInt(5)}}
        << far + "-sim chimera auto.overlap.minimization\n-sim chimera auto.alg.front.tree\n"
                 "-sim chimera auto.leaf.size 5\n"
               + SuitabilityLines({"0", "0", "1e+10", "0", "0", "0"});
    // With nothing stored the custom priority falls back to the normal weights, including the 1
    // for max.diag. The preset look-up can't supply that 1, as it returns 0 for priority 5.
    QTest::newRow("custom priority, no weights stored")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", LineInt(5)}}
        << far + kOverlapDefault + SuitabilityLines(normal);
    // A stored 0 for weight 2 must replace the fallback 1, so a stored zero is not the same as an
    // absent value. One third shows the rounding to six digits.
    QTest::newRow("custom priority with weights")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", LineInt(5)},
                       {"Chimera.SuitabilityValue0", 0.25}, {"Chimera.SuitabilityValue2", 0.0},
                       {"Chimera.SuitabilityValue5", 1.0 / 3.0}}
        << far + kOverlapDefault + SuitabilityLines({"0.25", "0", "0", "0", "0", "0.333333"});
    QTest::newRow("stored weights ignored for a preset")
        << QVariantMap{{"Chimera.AutoOverlap", true}, {"Chimera.SuitabilityValue0", 0.25}}
        << far + kOverlapDefault + SuitabilityLines(normal);
    // Logical interpolation alone writes the priority but not the stored distance tolerance, which
    // needs the force switch.
    QTest::newRow("logical interpolation with a priority")
        << QVariantMap{{"Chimera.AutoLogi", true}, {"Chimera.SurfacePriority", LineInt(3)},
                       {"Chimera.SurfaceDistanceTolerance", 1e-8}}
        << far + "-sim chimera auto.logical.interpolation\n-sim chimera auto.force.priority\n";
    // Tolerances are printed with 20 significant digits, unlike the weights, so 1e-8 shows the
    // exact double nearest to it. 12.5 is exact in binary and stays short.
    QTest::newRow("force overlapping with tolerances")
        << QVariantMap{{"Chimera.AutoForce", true}, {"Chimera.SurfaceDistanceTolerance", 1e-8},
                       {"Chimera.SurfaceAngleTolerance", 12.5}, {"Chimera.SurfacePriority", LineInt(1)}}
        << far + "-sim chimera auto.force.overlapping formatted\n"
                 "-sim chimera auto.length.tolerance 1.0000000000000000209e-08\n"
                 "-sim chimera auto.angle.tolerance.deg 12.5\n-sim chimera auto.force.surface\n";
    // The priority line needs logical interpolation or force overlapping, so here it is left out.
    QTest::newRow("priority without logical or force")
        << QVariantMap{{"Chimera.SurfacePriority", LineInt(2)}} << far;
}

void TestChimeraLines::chimeraLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    const QString text = WrittenLines([&solver](QTextStream &out) { WriteChimeraLines(solver, out); });
    QCOMPARE(text, expected);
}

// Values used as stored outside their tables write no line and say so in
// the log.
void TestChimeraLines::storedValueOutsideTable()
{
    CSolver solver;
    // Unlike surface cut 4, which is a table entry with an empty keyword, 9 has no entry at all.
    QVERIFY(StoreLineSettings(solver, {{"Chimera.SurfaceCut", LineInt(9)}, {"Chimera.Interpolation", LineInt(-2)}}));
    // Created after the settings are stored, so only messages from the write are collected.
    CDebugLogCapture log;
    const QString text = WrittenLines([&solver](QTextStream &out) { WriteChimeraLines(solver, out); });
    // Not even the default far line is put in place of the unknown surface cut.
    QCOMPARE(text, QString());
    const QString logged = log.Lines().join(QLatin1Char('\n'));
    // Both keys must be logged: one unknown value doesn't keep the other from being reported.
    QVERIFY(logged.contains(QLatin1String("Chimera.SurfaceCut")));
    QVERIFY(logged.contains(QLatin1String("Chimera.Interpolation")));
}

QTEST_GUILESS_MAIN(TestChimeraLines)
#include "tst_chimeralines.moc"
