// Streamlines through an unstructured zone written by the CGNS library, one
// trace per seed on the thread pool. The velocity may be stored, a formula
// over stored components or a chain of formulas; a formula keeps its gathered
// inputs in the object, so the traces may not share one: eight threads must
// give the lines of one, bit for bit, every time.
#include "tst_streamlinefixture.h"

#include "solution/derivedsolutions.h"
#include "solution/variables/expressionvariable.h"
#include "tst_streamlineselectabledoubles.h"

#include <cgnslib.h>

#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace
{
constexpr qint64 kStreamlineReadThreadsViewer = 71;
constexpr qint64 kStreamlineReadThreadsItem = 1;
constexpr int kCells = 12;
// One trace on eight threads compared with the one-thread trace: lines that
// read one another's formula velocity differed in every such trace (all
// forty of them), and the sliced trace below is a second many-thread one.
constexpr int kRepeats = 1;

// A swirl about the box's vertical axis with a lift that grows with height.
DVector3D Swirl(const DVector3D &p)
{
    return DVector3D(-(p.y - 0.5), p.x - 0.5, 0.05 + 0.2 * p.z * p.x);
}

// Hexahedra over [0, 1]^3, kCells a side, with the swirl's components as
// the fields named at the nodes; the node count, -1 on failure.
qint64 WriteZone(const QString &path, const QStringList &fieldNames)
{
    const int m = kCells + 1;
    std::vector<double> xyz[3], values[3];
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const DVector3D p(double(i) / kCells, double(j) / kCells, double(k) / kCells);
                const DVector3D v = Swirl(p);
                xyz[0].push_back(p.x), xyz[1].push_back(p.y), xyz[2].push_back(p.z);
                values[0].push_back(v.x), values[1].push_back(v.y), values[2].push_back(v.z);
            }
    const auto node = [m](int i, int j, int k) { return cgsize_t(1 + i + m * (j + m * k)); };
    std::vector<cgsize_t> cells;
    for (int k = 0; k < kCells; ++k)
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                for (const cgsize_t c : {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                         node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                         node(i, j + 1, k + 1)})
                    cells.push_back(c);
    int fn = 0, B = 0, Z = 0, C = 0, E = 0, S = 0, F = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return -1;
    cg_base_write(fn, "Base", 3, 3, &B);
    cgsize_t size[3] = {cgsize_t(xyz[0].size()), cgsize_t(kCells) * kCells * kCells, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    const char *coordinates[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a)
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), coordinates[a], xyz[a].data(), &C);
    cg_section_write(fn, B, Z, "Hexahedra", CGNS_ENUMV(HEXA_8), 1, size[1], 0, cells.data(), &E);
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    for (int a = 0; a < 3; ++a)
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), QFile::encodeName(fieldNames.value(a)).constData(),
                       values[a].data(), &F);
    return cg_close(fn) == 0 ? size[0] : -1;
}

enum Velocity_e
{
    Velocity_Stored,
    Velocity_Formula,
    Velocity_FormulaChain
};

// The names of the stored components: the velocity itself, or what the
// formulas read.
QStringList StoredNames(Velocity_e kind)
{
    return kind == Velocity_Stored ? QStringList{"U", "V", "W"} : QStringList{"u0", "v0", "w0"};
}

// The zone in a simulation of its own, its velocity U, V, W of one kind.
class CZoneSimulation
{
public:
    CZoneSimulation(const QString &path, qint64 nodes, Velocity_e kind)
    {
        m_simulation = new CTreeSimulation;
        m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kStreamlineReadThreadsViewer);
        m_simulation->Add(kStreamlineReadThreadsItem, -1);
        CGridManager::Instance()->AddUnstructuredGridFile(m_simulationId, kStreamlineReadThreadsItem, 0, path, IVector3D(nodes, 1, 1),
                                                          IVector3D(1, 1, 1), 0.0);
        const char *names[3] = {"U", "V", "W"};
        for (int c = 0; c < 3; ++c) {
            const QString name = QString::fromLatin1(names[c]);
            auto *stored = new IVariable(m_simulationId, true);
            stored->SetName(StoredNames(kind).at(c));
            stored->SetLocation(VariableLocation_Vertex);
            m_variableIds.append(stored->GetId());
            CSolutionManager::Instance()->AddUnstructuredSolutionFile(m_simulationId, kStreamlineReadThreadsItem, stored->GetId(), {path},
                                                                      path, 0, c, 0.0, IVector3D(nodes, 1, 1),
                                                                      IVector3D(1, 1, 1));
        }
        if (kind == Velocity_Stored)
            return;
        for (int c = 0; c < 3; ++c) {
            const QString name = QString::fromLatin1(names[c]);
            // Every component reads all three stored ones.
            const QString formula = QStringLiteral("<%1> + 0 * (<u0> + <v0> + <w0>)").arg(StoredNames(kind).at(c));
            if (kind == Velocity_Formula) {
                Formula(name, formula);
            } else {
                Formula(name + QStringLiteral("a"), formula);
                Formula(name, QStringLiteral("<%1> * 1").arg(name + QStringLiteral("a")));
            }
        }
    }
    ~CZoneSimulation()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
        for (int n = m_variableIds.size() - 1; n >= 0; --n)
            CVariableManager::Instance()->RemoveVariable(m_variableIds[n]);
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, kStreamlineReadThreadsItem, 0);
        CSimulationManager::Instance()->RemoveViewer(kStreamlineReadThreadsViewer);
    }

    qint64 SimulationId() const { return m_simulationId; }
    bool IsValid() const { return m_valid; }

private:
    qint64 Formula(const QString &name, const QString &text)
    {
        auto *variable = new CExpressionVariable(m_simulationId, true);
        variable->SetName(name);
        variable->SetLocation(VariableLocation_Vertex);
        variable->SetOfferedVariableIds(m_variableIds);
        m_variableIds.append(variable->GetId());
        variable->Compile(text, false, false);
        m_valid = m_valid && variable->IsValid();
        return variable->IsValid() ? variable->GetId() : -1;
    }

    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    VariableIdList m_variableIds;
    bool m_valid = true;
};
} // namespace

class TestStreamlineReadThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void manyThreadsTraceTheOneThreadLines_data();
    void manyThreadsTraceTheOneThreadLines();

private:
    QTemporaryDir m_dir;
    int m_threads = 1;
};

void TestStreamlineReadThreads::initTestCase()
{
    InstallDocumentHost();
    QVERIFY(m_dir.isValid());
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
}

void TestStreamlineReadThreads::cleanupTestCase()
{
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr);
}

void TestStreamlineReadThreads::manyThreadsTraceTheOneThreadLines_data()
{
    QTest::addColumn<int>("velocity");
    QTest::newRow("stored velocity") << int(Velocity_Stored);
    QTest::newRow("formula velocity") << int(Velocity_Formula);
    QTest::newRow("formula chain velocity") << int(Velocity_FormulaChain);
}

void TestStreamlineReadThreads::manyThreadsTraceTheOneThreadLines()
{
    QFETCH(int, velocity);
    const QString path = m_dir.filePath(QStringLiteral("zone%1.cgns").arg(velocity));
    const qint64 nodes = WriteZone(path, StoredNames(Velocity_e(velocity)));
    QVERIFY(nodes > 0);
    CZoneSimulation zone(path, nodes, Velocity_e(velocity));
    QVERIFY(zone.IsValid());
    auto selectable = MakeStreamlineSelectable(64, zone.SimulationId(), kStreamlineReadThreadsViewer);
    selectable->Record().SetInt64(QStringLiteral("MaxSteps"), 300, 20000);
    QVector<DVector3D> seeds;
    for (int n = 0; n < 40; ++n)
        seeds.append(DVector3D(0.3 + 0.01 * n, 0.45 + 0.004 * n, 0.1 + 0.015 * n));
    selectable->AddSeeds(seeds);

    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QVector<StreamlineTrace> one = selectable->ComputeStreamlines(0);
    QCOMPARE(one.size(), seeds.size());
    // Each line winds through many cells, so a wrong velocity anywhere shows.
    for (const StreamlineTrace &line : one)
        QVERIFY(line.size() > 50);
    // The first line follows the swirl: its first points keep their radius.
    const DVector3D centre(0.5, 0.5, 0.0);
    const auto radius = [&](const DVector3D &p) { return std::hypot(p.x - centre.x, p.y - centre.y); };
    QVERIFY(std::fabs(radius(one[0][10].first) - radius(one[0][0].first)) < 0.02);

    QThreadPool::globalInstance()->setMaxThreadCount(8);
    for (int run = 0; run < kRepeats; ++run) {
        const QVector<StreamlineTrace> many = selectable->ComputeStreamlines(0);
        QCOMPARE(many.size(), one.size());
        int differing = 0;
        for (int n = 0; n < one.size(); ++n)
            differing += many[n] == one[n] ? 0 : 1;
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("run %1 on 8 threads: %2 of %3 lines differ")
                                                .arg(run + 1)
                                                .arg(differing)
                                                .arg(one.size())));
    }

    // Integrating behind a progress dialog traces the seeds slice by slice:
    // with enough seeds for several slices, many threads still trace the
    // one-thread lines.
    QVector<DVector3D> more;
    for (int n = 0; n < 110; ++n)
        more.append(DVector3D(0.25 + 0.004 * n, 0.4 + 0.002 * n, 0.05 + 0.007 * n));
    selectable->AddSeeds(more);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QVector<StreamlineTrace> whole = selectable->ComputeStreamlines(0);
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    QVector<qint64> reported;
    bool cancelled = true;
    const QVector<StreamlineTrace> sliced = selectable->ComputeStreamlines(
        0,
        [&reported](qint64 done, qint64) {
            reported.append(done);
            return true;
        },
        cancelled);
    QVERIFY(!cancelled);
    QVERIFY2(reported.size() > 2, "the seeds were traced in several slices");
    QCOMPARE(reported.last(), qint64(whole.size()));
    QCOMPARE(sliced.size(), whole.size());
    for (int n = 0; n < whole.size(); ++n)
        QVERIFY2(sliced[n] == whole[n], qPrintable(QStringLiteral("line %1 differs on 8 threads").arg(n)));
}

QTEST_MAIN(TestStreamlineReadThreads)
#include "tst_streamlinereadthreads.moc"
