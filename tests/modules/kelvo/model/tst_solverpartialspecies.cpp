// The solver record over a species database that lacks some preset species:
// the presets find -1 for those and must store no component for them.

#include "modules/kelvo/model/solver.h"

#include "modules/kelvo/model/componentlists.h"
#include "solverfixture.h"

#include <QtTest>

class TestSolverPartialSpecies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void presetSkipsMissingSpecies_data();
    void presetSkipsMissingSpecies();
};

void TestSolverPartialSpecies::initTestCase()
{
    // Nothing else in this process fills the lists: "NO" and "N2+" are
    // missing, so both presets hold a -1.
    QVERIFY(GetZultComponents().isEmpty());
    SetZultComponents({QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("N"), QStringLiteral("O")});
    AppendMCG5SpeciesComponents({0, 1, -1, 2, 3});
    AppendMCG11SpeciesComponents({0, 1, -1, 2, 3, -1});
}

void TestSolverPartialSpecies::presetSkipsMissingSpecies_data()
{
    QTest::addColumn<qint64>("preset");
    QTest::addColumn<QStringList>("keys");
    const QStringList active = {QStringLiteral("Zult.Active.0.data=b:true"), QStringLiteral("Zult.Active.1.data=b:true"),
                                QStringLiteral("Zult.Active.2.data=b:true"),
                                QStringLiteral("Zult.Active.3.data=b:true")};
    QTest::newRow("5 species") << Q_INT64_C(3) << active;
    QTest::newRow("11 species") << Q_INT64_C(4) << QStringList(active + QStringList{"Zult.MCGPreset=i:4"});
}

void TestSolverPartialSpecies::presetSkipsMissingSpecies()
{
    QFETCH(qint64, preset);
    QFETCH(QStringList, keys);
    CSolver solver;
    solver.SetMCGPreset(preset);
    QStringList dumped = KeyDumpLines(solver, "Zult");
    dumped.sort();
    keys.sort();
    QCOMPARE(dumped, keys);
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(0));
    QCOMPARE(solver.GetSubPackIds("Zult.Active"), (QVector<qint64>{0, 1, 2, 3}));
}

QTEST_GUILESS_MAIN(TestSolverPartialSpecies)
#include "tst_solverpartialspecies.moc"
