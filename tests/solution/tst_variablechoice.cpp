// The names offered for a typed variable name that matched none: which
// listed variables of the shape come close, in which order, and how many.

#include "variabledoubles.h"

#include "solution/variables/variablechoice.h"

#include <QtTest>

namespace
{
// A listed variable of the simulation with a vector's shape.
class CVariableChoiceVectorVariable : public IVariable
{
public:
    // The name and the shape are set before Register, so the variable is complete by the time it
    // can be found.
    CVariableChoiceVectorVariable(qint64 simulationId, const QString &name) : IVariable(simulationId, false)
    {
        SetName(name);
        SetShape(FIELD_EXPR_VECTOR);
        Register();
    }
};
} // namespace

class TestVariableChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closeNames_data();
    void closeNames();

private:
    std::unique_ptr<CVariableHost> m_host;
};

void TestVariableChoice::init()
{
    m_host = std::make_unique<CVariableHost>();
    // The order counts: the expected lists have RhoE after RhoW, as here, so names that come
    // equally close are not sorted by alphabet.
    for (const char *name : {"Rho[Q]", "RhoU[Q]", "RhoV[Q]", "RhoW[Q]", "RhoE[Q]", "Mach", "Pressure", "Temperature",
                             "M[Q]", "Cp"})
        AddFileVariable(1, QLatin1String(name));
    AddFileVariable(1, QStringLiteral("RhoX"))->SetListed(false);
    new CVariableChoiceVectorVariable(1, QStringLiteral("Velocity"));
    // Another simulation's variables are not offered.
    AddFileVariable(2, QStringLiteral("Rhombus"));
}

void TestVariableChoice::cleanup()
{
    // The variables are removed while the host they were added under still exists.
    RemoveAllVariables();
    m_host.reset();
}

void TestVariableChoice::closeNames_data()
{
    QTest::addColumn<QString>("typed");
    // In the rows 0 asks for scalars, 1 for vectors and -1 for either.
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");

    const QStringList rhos{"Rho[Q]", "RhoU[Q]", "RhoV[Q]", "RhoW[Q]", "RhoE[Q]"};
    QTest::newRow("name without its source, then longer names") << "Rho" << 0 << 5 << rhos;
    // The lower-case name finds Rho[Q] too, so case does not count, and the cut to two keeps the
    // front of the ordered list.
    QTest::newRow("at most count") << "rho" << 0 << 2 << QStringList(rhos.mid(0, 2));
    QTest::newRow("any shape") << "Rho" << -1 << 5 << rhos;
    // M[Q] without its source is exactly M, while Mach merely starts with it. Mach is added first
    // in init, so the order of adding alone would put it ahead.
    QTest::newRow("base first, then start") << "M" << 0 << 5 << QStringList{"M[Q]", "Mach"};
    QTest::newRow("two letters swapped") << "Mahc" << 0 << 5 << QStringList{"Mach"};
    QTest::newRow("letter left out") << "Presure" << 0 << 5 << QStringList{"Pressure"};
    QTest::newRow("letter added") << "Machh" << 0 << 5 << QStringList{"Mach"};
    // The hidden RhoX is not offered; every Rho is one letter away from it.
    QTest::newRow("unlisted near miss") << "Rhox" << 0 << 5 << rhos;
    QTest::newRow("inside a name") << "perat" << 0 << 5 << QStringList{"Temperature"};
    QTest::newRow("nothing close") << "Swirl" << 0 << 5 << QStringList();
    QTest::newRow("too many slips") << "Mxyz" << 0 << 5 << QStringList();
    // Case aside this is Rho[Q] itself, and then the longer RhoU[Q] and its like are left out too.
    QTest::newRow("exact name is no suggestion") << "rho[q]" << 0 << 5 << QStringList();
    QTest::newRow("vector only") << "Velo" << 1 << 5 << QStringList{"Velocity"};
    QTest::newRow("scalar only") << "Velo" << 0 << 5 << QStringList();
    QTest::newRow("empty") << "" << 0 << 5 << QStringList();
    QTest::newRow("no count") << "Rho" << 0 << 0 << QStringList();
}

void TestVariableChoice::closeNames()
{
    QFETCH(QString, typed);
    QFETCH(int, shape);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    // Simulation 1 is asked, so Rhombus of simulation 2 must stay out of the rows for Rho.
    QCOMPARE(FindCloseChooserVariableNames(1, shape, typed, count), expected);
}

QTEST_GUILESS_MAIN(TestVariableChoice)
#include "tst_variablechoice.moc"
