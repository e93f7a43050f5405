// The cut-off and reference-value lines of the solver section, byte for
// byte against lines laid by hand.

#include "modules/kelvo/model/solversectionlines.h"

#include "core/geometry.h"
#include "solverlinesfixture.h"

#include <QtTest>

// Compares the text of WriteCutoffLines and WriteReferenceValueLines with expected lines, one
// table row at a time. A row's values are stored in a fresh CSolver, the section choices are read
// back from it, and the writer's output is caught as a string. init and cleanup run around each
// row and switch the default locale, so the comparison also covers number formatting. The two
// writers differ in precision: ten significant digits for cut-offs, six for reference values.
class TestReferenceLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cutoffLines_data();
    void cutoffLines();
    void referenceLines_data();
    void referenceLines();
};

namespace
{

// A limit with this value counts as not set and is left out or replaced by a default. The point
// rows differ: there it can reach the output as a number.
const double kUnset = 999999.0;

// "Cutoff.<n>" to (minimum, maximum).
using CutoffLimits = QMap<QString, QPointF>;

} // namespace

// The alias keeps the comma of the map type out of the macro's argument list. The macro has to
// stand outside the unnamed namespace, since it specialises a Qt template.
Q_DECLARE_METATYPE(CutoffLimits)

void TestReferenceLines::init()
{
    // German writes a decimal comma. A writer that followed the default locale would give 99,5
    // where the rows expect 99.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestReferenceLines::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestReferenceLines::cutoffLines_data()
{
    QTest::addColumn<qint64>("physicalModel");
    QTest::addColumn<CutoffLimits>("limits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ideal air, nothing stored") << qint64(0) << CutoffLimits() << QString();
    // Model 4 gets the mass fraction line even with nothing stored, with 0 and 100 as its limits.
    QTest::newRow("mixture model, nothing stored") << qint64(4) << CutoffLimits() << "-solve cutoffs cY > 0 cY < 100\n";
    // The unset minimum falls back to 0 on its own while the stored maximum replaces 100: the two
    // limits are handled separately.
    QTest::newRow("mass fraction with its maximum")
        << qint64(4) << CutoffLimits{{"Cutoff.5", QPointF(kUnset, 99.5)}} << "-solve cutoffs cY > 0 cY < 99.5\n";
    QTest::newRow("mass fraction dropped for MPG")
        << qint64(1) << CutoffLimits{{"Cutoff.5", QPointF(1.0, 2.0)}} << QString();
    // Six significant digits would turn this into 1e+06; with ten it stays a plain number.
    QTest::newRow("pressure maximum 1e6")
        << qint64(0) << CutoffLimits{{"Cutoff.0", QPointF(kUnset, 1e6)}} << "-solve cutoffs p < 1000000\n";
    QTest::newRow("ten digits, minimum only")
        << qint64(0) << CutoffLimits{{"Cutoff.1", QPointF(1.0 / 3.0, kUnset)}}
        << "-solve cutoffs T > 0.3333333333\n";
    // 12345678901 has eleven digits. Rounded to ten it is 1.234567890e+10, and the trailing zero
    // is dropped.
    QTest::newRow("above ten digits goes to exponent")
        << qint64(0) << CutoffLimits{{"Cutoff.2", QPointF(1e-7, 12345678901.0)}}
        << "-solve cutoffs r > 1e-07 r < 1.23456789e+10\n";
    QTest::newRow("fractions dropped for ideal air")
        << qint64(0) << CutoffLimits{{"Cutoff.3", QPointF(0.0, 1.0)}, {"Cutoff.4", QPointF(0.0, 1.0)}} << QString();
    // An index with both limits has them on one line, minimum first, and each index starts a line
    // of its own.
    QTest::newRow("fractions written for GEOS, in index order")
        << qint64(2)
        << CutoffLimits{{"Cutoff.4", QPointF(0.1, kUnset)}, {"Cutoff.3", QPointF(kUnset, 0.9)},
                        {"Cutoff.0", QPointF(100.0, 2e5)}}
        << "-solve cutoffs p > 100 p < 200000\n-solve cutoffs pg < 0.9\n-solve cutoffs pv > 0.1\n";
}

void TestReferenceLines::cutoffLines()
{
    QFETCH(qint64, physicalModel);
    QFETCH(CutoffLimits, limits);
    QFETCH(QString, expected);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, {{"Numerical.PhysicalModel", LineInt(physicalModel)}}));
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        solver.SetPointF(it.key(), it.value(), QPointF(-1.0, -1.0));
    // The choices are read only when the writer runs, after the model is stored; read earlier,
    // they would miss the row's physical model.
    const QString text = WrittenLines(
        [&solver](QTextStream &out) { WriteCutoffLines(solver, ReadSolverSectionChoices(solver), out); });
    QCOMPARE(text, expected);
}

void TestReferenceLines::referenceLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QVariantList>("vectors"); // {key, x, y, z} each
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing set") << QVariantMap() << QVariantList() << QString();
    // x alone decides whether the point is written. Once it is set, y and z follow as they are,
    // here as 999999.
    QTest::newRow("point with x alone set")
        << QVariantMap() << QVariantList{QVariantList{"Reference.RefPoint", 1.0, kUnset, kUnset}}
        << "-solve refpoint 1 999999 999999\n";
    QTest::newRow("point without x")
        << QVariantMap() << QVariantList{QVariantList{"Reference.RefPoint", kUnset, 2.0, 3.0}} << QString();
    // The vectors are listed in another order than the expected lines, and the map sorts its keys,
    // so the line order comes from the writer. 101325 has exactly six digits and is not rounded.
    QTest::newRow("every line in order")
        << QVariantMap{{"Reference.ReynoldsLength", 0.5}, {"Reference.TurbVelocity", 30.0},
                       {"Reference.ForceSummationPressure", 101325.0}, {"Reference.RefArea", 2.25}}
        << QVariantList{QVariantList{"Reference.DynamicPressureVelocity", 100.0, 0.0, 0.0},
                        QVariantList{"Reference.MomentsLength", 1.5, 2.5, 0.125},
                        QVariantList{"Reference.RefPoint", 0.25, -1.0, 1e-5}}
        << "-solve refpoint 0.25 -1 1e-05\n-solve reflong 0.5\n-solve reflen 1.5 2.5 0.125\n"
           "-solve refvel 100 0 0\n-solve refvel.trb 30\n-solve force.freestream.pressure 101325\n"
           "-solve refarea 2.25\n";
    // Equation set 1 removes the turbulent velocity line alone; the area after it is still
    // written. With no equation set stored, as in the row above, the line appears.
    QTest::newRow("turbulent velocity dropped for laminar")
        << QVariantMap{{"Numerical.EquationSet", LineInt(1)}, {"Reference.TurbVelocity", 30.0},
                       {"Reference.RefArea", 2.0}}
        << QVariantList() << "-solve refarea 2\n";
    QTest::newRow("turbulent velocity dropped for inviscid")
        << QVariantMap{{"Numerical.EquationSet", LineInt(0)}, {"Reference.TurbVelocity", 30.0}} << QVariantList()
        << QString();
    // The cut-off writer gives 0.3333333333 for the same number.
    QTest::newRow("six digits")
        << QVariantMap{{"Reference.ReynoldsLength", 1.0 / 3.0}} << QVariantList() << "-solve reflong 0.333333\n";
}

void TestReferenceLines::referenceLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantList, vectors);
    QFETCH(QString, expected);

    CSolver solver;
    QVERIFY(StoreLineSettings(solver, settings));
    // Each entry is a list of key, x, y and z. Vectors go through their own setter, apart from the
    // scalar settings stored above.
    for (const QVariant &entry : vectors) {
        const QVariantList fields = entry.toList();
        solver.SetDVector3D(fields.at(0).toString(),
                            DVector3D(fields.at(1).toDouble(), fields.at(2).toDouble(), fields.at(3).toDouble()),
                            DVector3D(-1.0, -1.0, -1.0));
    }
    const QString text = WrittenLines(
        [&solver](QTextStream &out) { WriteReferenceValueLines(solver, ReadSolverSectionChoices(solver), out); });
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestReferenceLines)
#include "tst_referencelines.moc"
