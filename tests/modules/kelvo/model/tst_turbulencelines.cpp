// The turbulence lines of the solver section, byte for byte against lines
// laid by hand: the model line with its hybrid model, order and options,
// the shield, the Reynolds-stress realizability, scheme and limiter, the
// viscous gradients and the free-stream turbulence.

#include "modules/kelvo/model/solversectionlines.h"

#include "solverlinesfixture.h"

#include <QtTest>

#include <limits>

// Stores turbulence keys in a new CSolver, runs WriteTurbulenceLines on it and checks both the
// text and the debug log. turbulenceLines expects a silent log, while storedValueOutsideTable
// expects exactly one message that names the offending key, along with the text written in spite
// of it. Most expected texts are built by ModelLine, and SstWith supplies the keys shared by the
// hybrid rows. As the log is part of the check, a row belongs in one table or the other according
// to whether its value is reported.
class TestTurbulenceLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void turbulenceLines_data();
    void turbulenceLines();
    void storedValueOutsideTable_data();
    void storedValueOutsideTable();
};

namespace
{

// Expected as long as neither Turb.TurbLHS nor Turb.TurbRHS is set; rows that set one of them
// spell out their own line.
const char kThinMetrics[] = "-solve visgrad thin.metrics\n";

QString WrittenTurbulence(const CSolver &solver)
{
    // The writer is used without a status, so the text and the log are all a row can judge it by.
    return WrittenLines([&solver](QTextStream &out) { WriteTurbulenceLines(solver, out); });
}

// A model line followed by the default viscous-gradient line.
QString ModelLine(const QString &model, const QString &more = QString())
{
    // The extra lines go between the model line and the gradient line, and each must bring its own
    // line feed. ModelLine("rsm", "-solve realize.rsm.simple\n") gives three lines. Text that
    // belongs before the model line or after the gradients cannot go in here.
    return QStringLiteral("-solve model.tu ") + model + QLatin1Char('\n') + more + QLatin1String(kThinMetrics);
}

QVariantMap SstWith(qint64 hybrid, const QVariantMap &more = QVariantMap())
{
    // Works on a copy, and insert replaces an existing entry, so model 2 and the given hybrid win
    // over the same keys in the argument.
    QVariantMap settings = more;
    settings.insert(QStringLiteral("Turb.TurbModel"), LineInt(2));
    settings.insert(QStringLiteral("Turb.HybridModel"), LineInt(hybrid));
    return settings;
}

} // namespace

void TestTurbulenceLines::init()
{
    // A decimal comma from the default locale, as in 0,25, would show up in the byte comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestTurbulenceLines::cleanup()
{
    // Runs after every row, failed ones included, so the next test does not inherit the German
    // locale.
    QLocale::setDefault(QLocale::c());
}

void TestTurbulenceLines::turbulenceLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no key set") << QVariantMap() << "-solve model.tu tnt\n-solve visgrad thin.metrics\n";

    // The model line.
    QTest::newRow("unlisted model is tnt") << QVariantMap{{"Turb.TurbModel", LineInt(6)}} << ModelLine("tnt");
    // Hybrid model 4 is written as pans. With method 0 and no stored Fk value the text is "0.0".
    QTest::newRow("SST with PANS, Fk method 0")
        << SstWith(4, {{"Turb.FkMethod", LineInt(0)}}) << ModelLine("sst.pans sg.delta.volume fk.const 0.0");
    // One third shows the precision: ten digits after the point, with no more of the double
    // written.
    QTest::newRow("PANS with an Fk value")
        << SstWith(4, {{"Turb.FkMethod", LineInt(0)}, {"Turb.FkValue", 1.0 / 3.0}})
        << ModelLine("sst.pans sg.delta.volume fk.const 0.3333333333");
    // The stored 0.4 is not written, since an unset method means fk.gah, which takes no value.
    QTest::newRow("PANS default Fk method")
        << SstWith(4, {{"Turb.FkValue", 0.4}}) << ModelLine("sst.pans sg.delta.volume fk.gah");
    QTest::newRow("PANS Fk method Default writes nothing")
        << SstWith(4, {{"Turb.FkMethod", LineInt(3)}}) << ModelLine("sst.pans sg.delta.volume");
    // Fk method 0 is stored as well but leaves no trace, because the fk piece belongs to PANS
    // alone.
    QTest::newRow("DDES with SLA") << SstWith(2, {{"Turb.SGSLength", LineInt(4)}, {"Turb.FkMethod", LineInt(0)}})
                                   << ModelLine("sst.ddes sg.delta.sla");
    // Length 5 gives the same word as length 4 in the row above, whereas an unset length gives
    // sg.delta.volume.
    QTest::newRow("sub-grid Default at solver level")
        << SstWith(3, {{"Turb.SGSLength", LineInt(5)}}) << ModelLine("sst.iddes sg.delta.sla");
    // TNT does not combine with hybrid model 2, so both the suffix and the sub-grid length vanish.
    // Hybrid model 1 in the next row is kept.
    QTest::newRow("TNT with DDES") << QVariantMap{{"Turb.HybridModel", LineInt(2)}} << ModelLine("tnt");
    QTest::newRow("TNT with XLES") << QVariantMap{{"Turb.HybridModel", LineInt(1)}}
                                   << ModelLine("tnt.xles sg.delta.volume");
    // The hybrid model is dropped for SA, but that must not take the mixing-layer option with it.
    QTest::newRow("SA with DDES keeps the mixing layer")
        << QVariantMap{{"Turb.TurbModel", LineInt(3)}, {"Turb.HybridModel", LineInt(2)},
                       {"Turb.MixLayerCorrection", true}}
        << ModelLine("sa mlc");
    QTest::newRow("mixing layer only for SA")
        << QVariantMap{{"Turb.TurbModel", LineInt(2)}, {"Turb.MixLayerCorrection", true}} << ModelLine("sst");
    QTest::newRow("SST compressibility")
        << QVariantMap{{"Turb.TurbModel", LineInt(2)}, {"Turb.CompressCorrection", true}}
        << ModelLine("sst compression.correction");
    // The same switch that adds compression.correction to plain SST is ignored once a hybrid model
    // is written.
    QTest::newRow("no compressibility with a hybrid model")
        << SstWith(2, {{"Turb.CompressCorrection", true}}) << ModelLine("sst.ddes sg.delta.volume");
    QTest::newRow("no compressibility for SA")
        << QVariantMap{{"Turb.TurbModel", LineInt(3)}, {"Turb.CompressCorrection", true}} << ModelLine("sa");
    QTest::newRow("second-order transition model")
        << QVariantMap{{"Turb.TurbModel", LineInt(1)}, {"Turb.TurbOrder", LineInt(1)}}
        << ModelLine("sst.gammaRt.2nd");
    // The name is joined with dots as model, hybrid model and order, then the options follow after
    // blanks: sst, pans and weno5 give "sst.pans.weno5", followed by the sub-grid length and the
    // Fk piece.
    QTest::newRow("every piece in order")
        << QVariantMap{{"Turb.TurbModel", LineInt(2)}, {"Turb.HybridModel", LineInt(4)},
                       {"Turb.TurbOrder", LineInt(4)}, {"Turb.FkMethod", LineInt(0)}, {"Turb.FkValue", 0.25},
                       {"Turb.SGSLength", LineInt(0)}}
        << ModelLine("sst.pans.weno5 sg.delta.max fk.const 0.25");

    // The lines around it.
    QTest::newRow("turbulence Jacobian 2021")
        << QVariantMap{{"Turb.ConvectionJacobian", LineInt(0)}}
        << "-solve convjacs.tu 2021\n-solve model.tu tnt\n-solve visgrad thin.metrics\n";
    // The shield line needs a written hybrid model, a shield kind, the switch and a stored
    // distance that is not negative. The rows after this one take these conditions away one at a
    // time.
    QTest::newRow("shield")
        << SstWith(2, {{"Turb.GISShield", LineInt(1)}, {"Turb.GISWallDistanceShield", true},
                       {"Turb.GISWallDistanceValue", 1.0 / 3.0}})
        << ModelLine("sst.ddes sg.delta.volume", "-solve hybrid.shield 0.3333333333 central.upwind\n");
    // Zero is still a valid distance, so the limit lies just below it. It is written as "0", not
    // as the "0.0" of fk.const.
    QTest::newRow("shield at distance 0")
        << SstWith(3, {{"Turb.GISShield", LineInt(2)}, {"Turb.GISWallDistanceShield", true},
                       {"Turb.GISWallDistanceValue", 0.0}})
        << ModelLine("sst.iddes sg.delta.volume", "-solve hybrid.shield 0 subgrid.scale.filter\n");
    QTest::newRow("shield without the switch")
        << SstWith(2, {{"Turb.GISShield", LineInt(1)}, {"Turb.GISWallDistanceValue", 0.5}})
        << ModelLine("sst.ddes sg.delta.volume");
    QTest::newRow("shield with a negative distance")
        << SstWith(2, {{"Turb.GISShield", LineInt(1)}, {"Turb.GISWallDistanceShield", true},
                       {"Turb.GISWallDistanceValue", -0.5}})
        << ModelLine("sst.ddes sg.delta.volume");
    // An unset distance is not the same as a stored 0.0: here no shield line is written.
    QTest::newRow("shield with an unset distance")
        << SstWith(2, {{"Turb.GISShield", LineInt(1)}, {"Turb.GISWallDistanceShield", true}})
        << ModelLine("sst.ddes sg.delta.volume");
    QTest::newRow("shield none")
        << SstWith(2, {{"Turb.GISWallDistanceShield", true}, {"Turb.GISWallDistanceValue", 0.5}})
        << ModelLine("sst.ddes sg.delta.volume");
    QTest::newRow("shield without a hybrid model")
        << QVariantMap{{"Turb.TurbModel", LineInt(2)}, {"Turb.GISShield", LineInt(1)},
                       {"Turb.GISWallDistanceShield", true}, {"Turb.GISWallDistanceValue", 0.5}}
        << ModelLine("sst");
    QTest::newRow("RSM realize 1") << QVariantMap{{"Turb.TurbModel", LineInt(4)}, {"Turb.RealizeRSM", LineInt(1)}}
                                   << ModelLine("rsm", "-solve realize.rsm.simple\n");
    // Unset means omin, 1 means simple, and 2 in the next row writes no line at all.
    QTest::newRow("RSM realize default") << QVariantMap{{"Turb.TurbModel", LineInt(4)}}
                                         << ModelLine("rsm", "-solve realize.rsm.omin\n");
    QTest::newRow("RSM realize 2") << QVariantMap{{"Turb.TurbModel", LineInt(4)}, {"Turb.RealizeRSM", LineInt(2)}}
                                   << ModelLine("rsm");
    QTest::newRow("realize only for RSM") << QVariantMap{{"Turb.RealizeRSM", LineInt(1)}} << ModelLine("tnt");
    QTest::newRow("turbulence scheme lgs") << QVariantMap{{"Turb.TurbScheme", LineInt(2)}}
                                           << ModelLine("tnt", "-solve scheme.tu lgs\n");
    // Scheme 4 carries a sub-iteration count, which is 1 when none is stored.
    QTest::newRow("turbulence scheme 4")
        << QVariantMap{{"Turb.TurbScheme", LineInt(4)}} << ModelLine("tnt", "-solve scheme.tu ddadii 1\n");
    QTest::newRow("turbulence scheme 4 with a count")
        << QVariantMap{{"Turb.TurbScheme", LineInt(4)}, {"Turb.TurbSubIterAmount", LineInt(5)}}
        << ModelLine("tnt", "-solve scheme.tu ddadii 5\n");
    // No line is written for 5, and no message either, since every row of this table must leave
    // the log empty. An unlisted turbulence model behaves the same way, unlike an unlisted order.
    QTest::newRow("unlisted turbulence scheme is mean flow")
        << QVariantMap{{"Turb.TurbScheme", LineInt(5)}} << ModelLine("tnt");
    QTest::newRow("second order with limiter")
        << QVariantMap{{"Turb.TurbOrder", LineInt(1)}, {"Turb.TurbLimiter", LineInt(3)}}
        << ModelLine("tnt.2nd", "-solve limiter.tu vanalbada\n");
    QTest::newRow("limiter none") << QVariantMap{{"Turb.TurbOrder", LineInt(1)}, {"Turb.TurbLimiter", LineInt(4)}}
                                  << ModelLine("tnt.2nd", "-solve limiter.tu none\n");
    // The limiter line appears only with order 1. Here the order is unset and in the next row it
    // is 2, so the stored limiter is ignored in both.
    QTest::newRow("first order, no limiter")
        << QVariantMap{{"Turb.TurbLimiter", LineInt(3)}} << ModelLine("tnt");
    QTest::newRow("high order, no limiter")
        << QVariantMap{{"Turb.TurbOrder", LineInt(2)}, {"Turb.TurbLimiter", LineInt(3)}} << ModelLine("tnt.mp4");
    // Both extra lines together fix their order, which rows with a single extra line cannot show.
    QTest::newRow("scheme before limiter")
        << QVariantMap{{"Turb.TurbScheme", LineInt(1)}, {"Turb.TurbOrder", LineInt(1)},
                       {"Turb.TurbLimiter", LineInt(5)}}
        << ModelLine("tnt.2nd", "-solve scheme.tu pgs\n-solve limiter.tu mlp\n");
    QTest::newRow("visgrad metrics")
        << QVariantMap{{"Turb.TurbLHS", LineInt(1)}} << "-solve model.tu tnt\n-solve visgrad metrics\n";
    QTest::newRow("visgrad thin layer")
        << QVariantMap{{"Turb.TurbRHS", LineInt(0)}} << "-solve model.tu tnt\n-solve visgrad thin.layer\n";
    // A set Turb.TurbLHS would give metrics, but a right-hand side of 0 or 2 gives thin.layer
    // whatever the left-hand side says.
    QTest::newRow("visgrad thin layer beats metrics")
        << QVariantMap{{"Turb.TurbLHS", LineInt(1)}, {"Turb.TurbRHS", LineInt(2)}}
        << "-solve model.tu tnt\n-solve visgrad thin.layer\n";
    // Free-stream values follow the gradient line, so they are appended to the result of ModelLine
    // instead of being passed into it.
    QTest::newRow("mt and ti")
        << QVariantMap{{"Turb.TurbViscousity", 0.001}, {"Turb.TurbIntensity", 0.05}}
        << QString(ModelLine("tnt") + "-solve mt 0.001\n-solve ti 0.05\n");
    // Model 3 writes the same key, Turb.TurbViscousity, under the name dnu instead of mt.
    QTest::newRow("SA writes dnu")
        << QVariantMap{{"Turb.TurbModel", LineInt(3)}, {"Turb.TurbViscousity", 3.5}}
        << QString(ModelLine("sa") + "-solve dnu 3.5\n");
}

void TestTurbulenceLines::turbulenceLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, expected);
    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    // Created after the settings are stored and before the writer runs, so that the checks below
    // concern what the writer logs.
    CDebugLogCapture capture;
    QCOMPARE(WrittenTurbulence(solver), expected);
    // Values inside their tables name no key in the log.
    QVERIFY2(CDebugLogCapture::Lines().isEmpty(), qPrintable(CDebugLogCapture::Lines().join('\n')));
}

void TestTurbulenceLines::storedValueOutsideTable_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Orders 1, 2 and 4 have a suffix in the rows above; 5 and -1 lie on either side of the table,
    // and both fall back to the plain model name.
    QTest::newRow("turbulence order")
        << QVariantMap{{"Turb.TurbOrder", LineInt(5)}} << "Turb.TurbOrder" << ModelLine("tnt");
    QTest::newRow("negative turbulence order")
        << QVariantMap{{"Turb.TurbOrder", LineInt(-1)}} << "Turb.TurbOrder" << ModelLine("tnt");
    // The whole fk piece goes, including the stored 0.5, but the rest of the PANS line stays.
    QTest::newRow("Fk method")
        << SstWith(4, {{"Turb.FkMethod", LineInt(4)}, {"Turb.FkValue", 0.5}}) << "Turb.FkMethod"
        << ModelLine("sst.pans sg.delta.volume");
    // The row expects an empty shield name, so the blank after 0.5 is part of the compared text
    // and must not be trimmed.
    QTest::newRow("GIS shield")
        << SstWith(2, {{"Turb.GISShield", LineInt(7)}, {"Turb.GISWallDistanceShield", true},
                       {"Turb.GISWallDistanceValue", 0.5}})
        << "Turb.GISShield" << ModelLine("sst.ddes sg.delta.volume", "-solve hybrid.shield 0.5 \n");
    QTest::newRow("turbulence Jacobian")
        << QVariantMap{{"Turb.ConvectionJacobian", LineInt(2)}} << "Turb.ConvectionJacobian" << ModelLine("tnt");
    // The largest qint64 needs a range check at full width: cut to 32 bits it would turn into -1,
    // a different value.
    QTest::newRow("huge turbulence Jacobian")
        << QVariantMap{{"Turb.ConvectionJacobian", LineInt(std::numeric_limits<qint64>::max())}}
        << "Turb.ConvectionJacobian" << ModelLine("tnt");
}

void TestTurbulenceLines::storedValueOutsideTable()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    CDebugLogCapture capture;
    QCOMPARE(WrittenTurbulence(solver), expected);
    // A failed comparison leaves the test here, so first() below is reached only with an entry in
    // the list. The exact count also catches a value that is reported twice.
    QCOMPARE(CDebugLogCapture::Lines().size(), 1);
    QVERIFY2(CDebugLogCapture::Lines().first().contains(key), qPrintable(CDebugLogCapture::Lines().first()));
}

QTEST_GUILESS_MAIN(TestTurbulenceLines)
#include "tst_turbulencelines.moc"
