// The chain from files to coloured values as the application wires it: the
// file readers, the solution manager, the derived-variable builder, the
// formula engine and the gradient cache. Pressure from a hand-laid Q file
// against the gas law computed here, before and after the user edits
// "gamma"; the divergence of divergence-free fields on a curvilinear block.
#include "grid/gridmanager.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"

#include "../grid/plot3dtestfile.h"
#include "expressiondoubles.h"
#include "solutionfiletestutil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
const qint64 SimulationId = 1;
const qint64 ItemId = 1;
// 5 * 4 * 3 = 60 nodes, few enough to check every one.
const IVector3D Dims(5, 4, 3);
const IVector3D FirstIndex(1, 1, 1);
// An upper bound larger than the block in each direction, so that a request from FirstIndex covers
// all of it.
const IVector3D WholeBlock(32000, 32000, 32000);

// A warped block: x, y and z are smooth non-linear functions of (i, j, k).
DVector3D FlowChainWarpedPoint(qint64 m)
{
    // Node numbers run fastest in i, then j, then k. Node 27 is i = 2, j = 1, k = 1 and maps to
    // (2.15, 1.32, 1.2).
    const qint64 i = m % Dims.x, j = (m / Dims.x) % Dims.y, k = m / (Dims.x * Dims.y);
    return DVector3D(i + 0.1 * j * j + 0.05 * k, j + 0.08 * i * i, k + 0.1 * i * j);
}

qint64 PointCount()
{
    return Dims.x * Dims.y * Dims.z;
}

// Conservative values of a gas at rest-ish with positive density and
// energy, different at every node.
SSolBlock ConservativeBlock()
{
    // The arrays are density, the three momentum components and total energy per volume, in the
    // order the test later registers as fields 0 to 4.
    SSolBlock b;
    b.i = Dims.x, b.j = Dims.y, b.k = Dims.z;
    b.arrays.assign(5, std::vector<double>(size_t(PointCount())));
    for (qint64 m = 0; m < PointCount(); ++m) {
        const double r = 1.0 + 0.05 * m;
        const size_t n = size_t(m);
        b.arrays[0][n] = r;
        // Momentum is density times velocity, hence the factor r in all three components.
        b.arrays[1][n] = r * (0.3 + 0.01 * m);
        b.arrays[2][n] = r * (-0.2 + 0.02 * (m % 7));
        b.arrays[3][n] = r * 0.1 * (m % 3);
        // Large enough to exceed the kinetic energy at every node, which keeps the pressure
        // positive.
        b.arrays[4][n] = 2.5 + 0.1 * m;
    }
    b.conditions[0] = 0.5;
    b.conditions[3] = 1.0;
    return b;
}

// Gas law in conservative form: gamma - 1 times the internal energy, which is the total minus half
// the squared momentum over density. At node 0 with gamma 1.3 this is 0.3 * (2.5 - 0.5 * (0.09 +
// 0.04)) = 0.7305.
double PressureOf(const SSolBlock &b, qint64 m, double gamma)
{
    const size_t n = size_t(m);
    const double r = b.arrays[0][n], ru = b.arrays[1][n], rv = b.arrays[2][n], rw = b.arrays[3][n];
    return (gamma - 1.0) * (b.arrays[4][n] - 0.5 * (ru * ru + rv * rv + rw * rw) / r);
}

// The location is part of the search: gamma is a constant and is looked up as such, not with the
// default for vertex variables.
IVariable *FlowChainFind(const QString &name, int location = VariableLocation_Vertex)
{
    return Variables()->GetVariable(Variables()->FindVariable(SimulationId, name, location));
}
} // namespace

// The managers and the gradient cache are singletons, so init() and cleanup() build up and take
// down their contents around every test and every data row. Only the temporary directory lasts for
// the whole run.
class TestFlowChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pressureFromQFileFollowsGamma();
    void divergenceFreeFieldsGiveZero_data();
    void divergenceFreeFieldsGiveZero();

private:
    QString Write(const QString &name, const QByteArray &bytes);
    ISolution *SolutionOf(const IVariable *variable);

    QTemporaryDir m_dir;
    std::unique_ptr<CVariableHost> m_host;
    std::unique_ptr<CDerivedFlowVariables> m_builder;
};

void TestFlowChain::init()
{
    QVERIFY(m_dir.isValid());
    m_host = std::make_unique<CVariableHost>(QList<qint64>{SimulationId});
    m_builder = std::make_unique<CDerivedFlowVariables>();
    // The builder is installed as a raw pointer, so m_builder has to stay alive while derived
    // variables are being created.
    DerivedVariableBuilder::Install(m_builder.get());
    CSolutionManager *manager = CSolutionManager::Instance();
    manager->SetDerivedSolutionFactory(MakeDerivedSolution);
    // Connects the gradient cache to the solution manager: when the cache needs the values of a
    // variable, it asks through this function.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [manager](qint64 variableId, qint64 simulationId, qint64 itemId, double time, const IVector3D &minIndex,
                  const IVector3D &maxIndex) {
            return manager->GetSolution(variableId, simulationId, itemId, time, minIndex, maxIndex);
        });

    SP3dVariant grid;
    grid.marker = 4;
    SP3dBlock block;
    block.i = Dims.x, block.j = Dims.y, block.k = Dims.z;
    for (qint64 m = 0; m < PointCount(); ++m) {
        const DVector3D p = FlowChainWarpedPoint(m);
        block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
    }
    // Written anew for each test and row under the same name, replacing the earlier file.
    const QString gridFile = Write(QStringLiteral("block.x"), BuildPlot3D(grid, {block}));
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(SimulationId, ItemId, 0, gridFile, 0, 0.0, Dims,
                                                            FirstIndex) > 0);
}

void TestFlowChain::cleanup()
{
    // Cached gradients go first, as they were computed from the solutions and grids removed next.
    // The variables follow, and the builder and the host last.
    CGradientFieldCache::Instance()->Clear();
    CSolutionManager::Instance()->RemoveItemSolutions(SimulationId, -1, -1);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr);
    CGridManager::Instance()->RemoveItemGrids(SimulationId, ItemId, 0);
    RemoveAllVariables();
    m_builder.reset();
    m_host.reset();
}

// Returns an empty path when writing fails, which callers can test for.
QString TestFlowChain::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    return WriteBytes(path, bytes) ? path : QString();
}

// Uses the same item and time 0.0 under which the files are registered. The caller has to end its
// use of the result with Dispose().
ISolution *TestFlowChain::SolutionOf(const IVariable *variable)
{
    return CSolutionManager::Instance()->GetSolution(variable->GetId(), SimulationId, ItemId, 0.0, FirstIndex,
                                                     WholeBlock);
}

void TestFlowChain::pressureFromQFileFollowsGamma()
{
    // A double-precision multi-block Q file with record markers.
    const SSolBlock block = ConservativeBlock();
    const QString qFile = Write(QStringLiteral("flow.q"), BuildSolutionFile(SSolFileVariant{49}, {block}));
    QVERIFY(!qFile.isEmpty());
    const QStringList names{"R", "RU", "RV", "RW", "RE"};
    for (int field = 0; field < names.size(); ++field) {
        // The field number picks the array within the one Q file: R reads field 0, RE field 4.
        const qint64 id = AddFileVariable(SimulationId, names[field])->GetId();
        CSolutionManager::Instance()->AddSolutionFile(SimulationId, ItemId, id, qFile, 0, field, 0.0, Dims,
                                                      FirstIndex, false);
    }
    ISimulation *simulation = m_host->m_simulations.value(SimulationId);
    QVERIFY(simulation);
    simulation->SetSimulationId(SimulationId);
    // Called only after the five conservative variables are registered, because P[Q] is derived
    // from them.
    simulation->CreateConservativeDerivedVariables(QString());

    IVariable *pressure = FlowChainFind(QStringLiteral("P[Q]"));
    IVariable *gamma = FlowChainFind(QStringLiteral("gamma"), VariableLocation_Constant);
    QVERIFY(pressure && pressure->IsValid());
    QVERIFY(gamma);

    // 0.0 stands for no edit: the first pass uses the simulation's own gamma, the second the value
    // compiled in as 1.3.
    for (const double edited : {0.0, 1.3}) {
        if (edited != 0.0)
            QVERIFY(gamma->Compile(QString::number(edited), false, false));
        const double g = gamma->EvaluateScalar();
        QCOMPARE(g, edited != 0.0 ? edited : simulation->GetGamma());
        // Requested again on each pass. If the pressure of the first pass were served once more
        // after the edit, it would miss the expected values by the change in gamma - 1.
        ISolution *solution = SolutionOf(pressure);
        QVERIFY(solution);
        for (qint64 m = 0; m < PointCount(); ++m) {
            const double expected = PressureOf(block, m, g);
            // Allows for rounding only, relative for values above 1. The file is in double
            // precision, so it adds no loss of its own.
            QVERIFY2(std::fabs(solution->GetValue(m) - expected) <= 1e-12 * std::max(1.0, std::fabs(expected)),
                     qPrintable(QStringLiteral("gamma %1, node %2: %3 instead of %4")
                                    .arg(g).arg(m).arg(solution->GetValue(m)).arg(expected)));
        }
        solution->Dispose();
    }
}

void TestFlowChain::divergenceFreeFieldsGiveZero_data()
{
    QTest::addColumn<QVector<double>>("coefficients"); // rows of u = A x, row-major
    // The divergence of u = A x is the trace of A: 0 here, and 2 - 5 + 3 = 0 in the next row. The
    // second matrix is also symmetric, so its curl vanishes, whereas the rotation has curl (0, 0,
    // 2).
    QTest::newRow("rotation") << QVector<double>{0, -1, 0, 1, 0, 0, 0, 0, 0};
    QTest::newRow("strain and shear") << QVector<double>{2, 1, 0, 1, -5, 1, 0, 1, 3};
}

void TestFlowChain::divergenceFreeFieldsGiveZero()
{
    QFETCH(QVector<double>, coefficients);
    // The three components as a function file of the block.
    SSolBlock functions;
    functions.i = Dims.x, functions.j = Dims.y, functions.k = Dims.z;
    functions.arrays.assign(3, std::vector<double>(size_t(PointCount())));
    for (qint64 m = 0; m < PointCount(); ++m) {
        // The field is evaluated at the warped position, not at (i, j, k). It is linear in space,
        // so its gradient is A at every node, and differencing field and coordinates alike
        // reproduces it up to rounding even on a curved grid.
        const DVector3D p = FlowChainWarpedPoint(m);
        for (int c = 0; c < 3; ++c)
            functions.arrays[size_t(c)][size_t(m)] =
                coefficients[3 * c] * p.x + coefficients[3 * c + 1] * p.y + coefficients[3 * c + 2] * p.z;
    }
    // 49 + 4: a double-precision function file, multi-block, with markers.
    const QString file = Write(QStringLiteral("u.f"), BuildSolutionFile(SSolFileVariant{53}, {functions}));
    QVERIFY(!file.isEmpty());
    qint64 ids[3];
    const char *names[3] = {"ux", "uy", "uz"};
    for (int c = 0; c < 3; ++c) {
        ids[c] = AddFileVariable(SimulationId, QString::fromLatin1(names[c]))->GetId();
        CSolutionManager::Instance()->AddSolutionFile(SimulationId, ItemId, ids[c], file, 0, c, 0.0, Dims,
                                                      FirstIndex, false);
    }
    auto *velocity = new CVectorVariable(SimulationId, ids[0], ids[1], ids[2], true);
    // The formulas below find the vector by this name, so it has to be set before they are
    // compiled.
    velocity->SetName(QStringLiteral("U"));
    CExpressionVariable *divergence = AddFormula(SimulationId, QStringLiteral("D"), QStringLiteral("div(<U>)"));
    QVERIFY(divergence->IsValid());
    CExpressionVariable *vorticity = AddFormula(SimulationId, QStringLiteral("W"), QStringLiteral("mag(curl(<U>))"));
    QVERIFY(vorticity->IsValid());

    ISolution *solution = SolutionOf(divergence);
    QVERIFY(solution);
    // Every node is checked, including those on the faces of the block, where there is no
    // neighbour on one side.
    for (qint64 m = 0; m < PointCount(); ++m)
        QVERIFY2(std::fabs(solution->GetValue(m)) < 1e-9,
                 qPrintable(QStringLiteral("div at node %1 is %2").arg(m).arg(solution->GetValue(m))));
    solution->Dispose();

    // The curl of the same field is the constant (A32 - A23, A13 - A31, A21 - A12).
    const DVector3D curl(coefficients[7] - coefficients[5], coefficients[2] - coefficients[6],
                         coefficients[3] - coefficients[1]);
    solution = SolutionOf(vorticity);
    QVERIFY(solution);
    for (qint64 m = 0; m < PointCount(); ++m)
        QVERIFY2(std::fabs(solution->GetValue(m) - curl.Length()) < 1e-9,
                 qPrintable(QStringLiteral("|curl| at node %1 is %2").arg(m).arg(solution->GetValue(m))));
    solution->Dispose();
}

QTEST_GUILESS_MAIN(TestFlowChain)
#include "tst_flowchain.moc"
