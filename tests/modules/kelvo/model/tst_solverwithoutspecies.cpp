// The solver record while the species lists are empty, as they stay when
// the species database fails to load: presets find no species to activate.

#include "modules/kelvo/model/solver.h"

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/solversectionlines.h"
#include "solverfixture.h"

#include <QTextStream>
#include <QtTest>

class TestSolverWithoutSpecies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speciesPresetsLeaveNoComponentActive_data();
    void speciesPresetsLeaveNoComponentActive();
    void newRecordWithoutSpecies();
    void chemistryLinesNameNoSpecies_data();
    void chemistryLinesNameNoSpecies();
};

void TestSolverWithoutSpecies::initTestCase()
{
    // Nothing in this process fills the lists.
    QVERIFY(GetZultComponents().isEmpty());
    QVERIFY(GetMCG5SpeciesComponents().isEmpty());
    QVERIFY(GetMCG11SpeciesComponents().isEmpty());
}

void TestSolverWithoutSpecies::speciesPresetsLeaveNoComponentActive_data()
{
    QTest::addColumn<qint64>("preset");
    QTest::newRow("5 species, default") << Q_INT64_C(3);
    QTest::newRow("5 species") << Q_INT64_C(1);
    QTest::newRow("11 species") << Q_INT64_C(4);
    QTest::newRow("11 species, second") << Q_INT64_C(5);
}

void TestSolverWithoutSpecies::speciesPresetsLeaveNoComponentActive()
{
    QFETCH(qint64, preset);
    CSolver solver;
    // Components chosen by hand before are dropped all the same.
    solver.SetComponentActive(2, true);
    solver.SetComponentActive(7, true);
    solver.SetMCGPreset(preset);
    QVERIFY(solver.GetSubPackIds("Zult.Active").isEmpty());
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(-1));
    // The preset is stored as usual, the default 3 not at all.
    QStringList expected = {QStringLiteral("Zult.DominantComponent=i:-1")};
    if (preset != 3)
        expected.append(QStringLiteral("Zult.MCGPreset=i:%1").arg(preset));
    QCOMPARE(KeyDumpLines(solver, "Zult"), expected);
}

void TestSolverWithoutSpecies::newRecordWithoutSpecies()
{
    CSolver solver;
    solver.InitDefaults();
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(-1));
    QVERIFY(solver.GetSubPackIds("Zult.Active").isEmpty());
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(2));
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(1));
    // No species has a name, so none is "O2".
    QCOMPARE(solver.GetComponentFraction(1), 1e-05);
}

void TestSolverWithoutSpecies::chemistryLinesNameNoSpecies_data()
{
    QTest::addColumn<bool>("afterPreset");
    QTest::newRow("dominant left at 0") << false;
    QTest::newRow("dominant -1 after a preset") << true;
}

// Every species index is out of range here: the writer refuses instead of
// reading past the list, and writes nothing.
void TestSolverWithoutSpecies::chemistryLinesNameNoSpecies()
{
    QFETCH(bool, afterPreset);
    CSolver solver;
    solver.SetInt64(QStringLiteral("Numerical.PhysicalModel"), 4, 0);
    if (afterPreset)
        solver.SetMCGPreset(1);
    QString text;
    QString error;
    bool written = true;
    {
        QTextStream out(&text);
        written = WriteChemistryLines(solver, ReadSolverSectionChoices(solver), nullptr, out, &error);
    }
    QVERIFY(!written);
    QCOMPARE(text, QString());
    QVERIFY2(error.contains(QLatin1String("Zult.DominantComponent")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSolverWithoutSpecies)
#include "tst_solverwithoutspecies.moc"
