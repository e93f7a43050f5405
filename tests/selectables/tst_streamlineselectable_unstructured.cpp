// The streamline selectable over unstructured zones written by the CGNS
// library: a simulation with structured and unstructured zones is traced in
// its first unstructured zone only, and an unstructured zone without cells
// gives the index message (the single-seed recomputation fails silently).
#include "tst_streamlinefixture.h"

#include "core/prompt.h"
#include "drawables/linedrawables.h"
#include "tst_streamlineselectabledoubles.h"

#include <cgnslib.h>

#include <QtTest>

#include <memory>

namespace
{
constexpr qint64 kStreamlineSelectableUnstructuredViewer = 61;
// Differs from item id 1 of StructuredBox() because both zones live in one simulation, and the
// traces are checked against this id to tell which zone a point came from.
constexpr qint64 kUnstructuredItem = 2;

// Hexahedra over the box [x0, x0 + 1] x [0, 1]^2 with n cells a side and the
// velocity v at every node, as one unstructured CGNS zone (without its
// element section unless withCells); its node count.
qint64 WriteHexahedra(const QString &path, double x0, int n, const DVector3D &v, bool withCells = true)
{
    // There is one more node than cells along a side: n = 6 gives m = 7, so 343 nodes and 216
    // cells.
    const int m = n + 1;
    std::vector<double> xyz[3], values[3];
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const double p[3] = {x0 + double(i) / n, double(j) / n, double(k) / n};
                const double w[3] = {v.x, v.y, v.z};
                for (int a = 0; a < 3; ++a)
                    xyz[a].push_back(p[a]), values[a].push_back(w[a]);
            }
    // CGNS numbers nodes from 1, with i running fastest, in the same order as the loops above
    // append the coordinates. For n = 2 (m = 3), node(1, 1, 1) is 1 + 1 + 3 * (1 + 3 * 1) = 14,
    // the middle of 27 nodes.
    const auto node = [m](int i, int j, int k) { return cgsize_t(1 + i + m * (j + m * k)); };
    std::vector<cgsize_t> cells;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (const cgsize_t c : {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                         node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                         node(i, j + 1, k + 1)})
                    cells.push_back(c);
    int fn = 0, B = 0, Z = 0, C = 0, E = 0, S = 0, F = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return -1;
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone these are the node count, the cell count and the number of sorted
    // boundary nodes (0, none sorted). The cell count is declared even when withCells is false.
    cgsize_t size[3] = {cgsize_t(xyz[0].size()), cgsize_t(n) * n * n, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    const char *coordinates[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    const char *fields[3] = {"U", "V", "W"};
    for (int a = 0; a < 3; ++a)
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), coordinates[a], xyz[a].data(), &C);
    // Elements are numbered from 1 to size[1] inclusive. Without this section the file still has
    // nodes and velocities, but nothing connects them into cells.
    if (withCells)
        cg_section_write(fn, B, Z, "Hexahedra", CGNS_ENUMV(HEXA_8), 1, size[1], 0, cells.data(), &E);
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    for (int a = 0; a < 3; ++a)
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), fields[a], values[a].data(), &F);
    // Closing finishes the file, so a failed close counts as failure just as a failed open does.
    // Callers test for a result above 0 before they use the node count.
    return cg_close(fn) == 0 ? size[0] : -1;
}

// The structured fixture's simulation with an unstructured zone added after
// its structured zone 1, velocity from the same variables.
class CMixedFixture
{
public:
    // The member initializer builds the structured zone, its variables and the simulation first,
    // since the body needs their ids to attach the second zone.
    CMixedFixture(const QString &path, qint64 nodes)
        : structured({StructuredBox()}, [](const DVector3D &) { return DVector3D(1, 0, 0); }, HoleField(), kStreamlineSelectableUnstructuredViewer)
    {
        auto *simulation = dynamic_cast<CTreeSimulation *>(structured.Simulation());
        if (!simulation)
            return;
        simulation->Add(kUnstructuredItem, -1);
        const qint64 simulationId = structured.SimulationId();
        CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kUnstructuredItem, 0, path,
                                                          IVector3D(nodes, 1, 1), IVector3D(1, 1, 1), 0.0);
        // The index c goes in twice, for the fixture's variable and for the solution in the file,
        // so both must follow the order U, V, W in which WriteHexahedra() writes the fields.
        for (int c = 0; c < 3; ++c)
            CSolutionManager::Instance()->AddUnstructuredSolutionFile(
                simulationId, kUnstructuredItem, structured.VariableId(c), {path}, path, 0, c, 0.0,
                IVector3D(nodes, 1, 1), IVector3D(1, 1, 1));
    }
    // This body runs before the member structured is destroyed, so the simulation id is still
    // valid when the added zone's solutions and grid are removed.
    ~CMixedFixture()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(structured.SimulationId(), kUnstructuredItem, -1);
        CGridManager::Instance()->RemoveItemGrids(structured.SimulationId(), kUnstructuredItem, 0);
    }

    // With 11 nodes a side, 0.1 apart, the box is [0, 1]^3. It is static because the constructor
    // calls it before any member exists.
    static SZoneSetup StructuredBox()
    {
        SZoneSetup setup;
        setup.itemId = 1;
        setup.dims = IVector3D(11, 11, 11);
        setup.point = Lattice(DVector3D(), 0.1);
        return setup;
    }

    CStreamlineFixture structured;
};

std::unique_ptr<CStreamlineSelectable> StreamlineSelectableUnstructuredMakeSelectable(qint64 simulationId)
{
    return MakeStreamlineSelectable(64, simulationId, kStreamlineSelectableUnstructuredViewer);
}
} // namespace

class TestStreamlineSelectableUnstructured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void firstUnstructuredZoneOnly();
    void zoneWithoutCells();

private:
    CScriptedPromptService m_prompts;
    // Holds the service that was installed before, so that cleanupTestCase() can put it back
    // before m_prompts is destroyed.
    IPromptService *m_previousPrompts = nullptr;
    QTemporaryDir m_dir;
};

void TestStreamlineSelectableUnstructured::initTestCase()
{
    InstallDocumentHost();
    m_previousPrompts = Prompt::Install(&m_prompts);
    QVERIFY(m_dir.isValid());
}

void TestStreamlineSelectableUnstructured::cleanupTestCase()
{
    Prompt::Install(m_previousPrompts);
}

void TestStreamlineSelectableUnstructured::cleanup()
{
    // All tests share one transcript and check its exact size, so a message left over from one
    // would fail the next.
    m_prompts.ClearTranscript();
    // Carries out pending deleteLater() requests now, so that objects of one test do not live on
    // into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStreamlineSelectableUnstructured::firstUnstructuredZoneOnly()
{
    // Structured zone [0, 1]^3 flowing +x, unstructured zone [2, 3] x [0, 1]^2 flowing +y.
    const QString path = m_dir.filePath(QStringLiteral("hexahedra.cgns"));
    // Starting at x = 2 leaves a gap of 1 to the structured box, so no seed or line can belong to
    // both zones. The different flow directions also show whose velocity was used.
    const qint64 nodes = WriteHexahedra(path, 2.0, 6, DVector3D(0, 1, 0));
    QVERIFY(nodes > 0);
    CMixedFixture fixture(path, nodes);
    QVERIFY(fixture.structured.IsValid());
    auto selectable = StreamlineSelectableUnstructuredMakeSelectable(fixture.structured.SimulationId());
    // The first seed lies only in the structured zone, the second only in the unstructured one.
    selectable->AddSeeds({DVector3D(0.5, 0.5, 0.5), DVector3D(2.5, 0.2, 0.5)});
    selectable->Record().SetInt64(QStringLiteral("IntegratorDirection"), 1, 0);

    const QVector<StreamlineTrace> traces = selectable->ComputeStreamlines(1);
    QVERIFY(m_prompts.Transcript().isEmpty());
    // The result keeps one entry per seed in seed order, and a seed that is not traced holds an
    // empty trace instead of being dropped.
    QCOMPARE(traces.size(), 2);
    // The structured zone is not traced at all.
    QVERIFY(traces[0].isEmpty());
    const StreamlineTrace &line = traces[1];
    QVERIFY(line.size() > 10);
    for (const auto &point : line) {
        // The flow is purely +y, so x must stay at the seed's 2.5 while y climbs from 0.2 towards
        // the face at y = 1.
        QVERIFY(qAbs(point.first.x - 2.5) < 1e-9);
        QCOMPARE(point.second.first, kUnstructuredItem);
    }
    QVERIFY(line.last().first.y > 0.9);

    // One seed again, on this thread, through the same index.
    selectable->ApplyStreamlines({StreamlineTrace(), StreamlineTrace()});
    // Seeds are numbered from 1 here, so 2 is the seed at traces[1]. Both lines were emptied just
    // before, so a line found afterwards can only come from this call.
    QVERIFY(selectable->RecomputeSeed(2));
    // The recomputed line must equal the first one, and the other seed's entry must stay empty.
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(QVector<StreamlineTrace>::fromList(selectable->GetStreamlineDrawable()->GetLines()),
             (QVector<StreamlineTrace>{StreamlineTrace(), line}));
}

void TestStreamlineSelectableUnstructured::zoneWithoutCells()
{
    // Only an unstructured zone whose file has no elements: a grid of that kind without cells.
    const QString path = m_dir.filePath(QStringLiteral("nodes.cgns"));
    // Two cells a side give 27 nodes, and the seed used below sits on the middle one, well inside
    // the box, so its position cannot be why nothing is traced.
    const qint64 nodes = WriteHexahedra(path, 0.0, 2, DVector3D(1, 0, 0), false);
    QVERIFY(nodes > 0);
    auto *simulation = new CTreeSimulation;
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kStreamlineSelectableUnstructuredViewer);
    simulation->Add(kUnstructuredItem, -1);
    CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kUnstructuredItem, 0, path, IVector3D(nodes, 1, 1),
                                                      IVector3D(1, 1, 1), 0.0);
    QVector<qint64> variableIds;
    // The velocity variables exist but get no solution files, as the test expects the computation
    // to stop at the spatial index.
    for (const char *name : {"U", "V", "W"}) {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(name));
        variable->SetLocation(VariableLocation_Vertex);
        variableIds.append(variable->GetId());
    }
    {
        // The inner scope destroys the selectable before the variables, grid and viewer it was
        // built on are removed.
        auto selectable = StreamlineSelectableUnstructuredMakeSelectable(simulationId);
        selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));

        // Here the whole result is empty, unlike the other test, where an untraced seed still has
        // its own empty entry.
        QVERIFY(selectable->ComputeStreamlines(0).isEmpty());
        QCOMPARE(m_prompts.Transcript().size(), 1);
        QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
        QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Error"));
        QCOMPARE(m_prompts.Transcript().first().text,
                 QStringLiteral("Failed to build spatial index for unstructured streamlines."));

        // Cleared so that the last check in this scope covers both calls below: neither may add a
        // message.
        m_prompts.ClearTranscript();
        selectable->ApplyStreamlines({StreamlineTrace()});
        QVERIFY(!selectable->RecomputeSeed(1));
        // The deferred computation counts such a zone as still loading.
        selectable->ComputeWhenReady(0);
        QVERIFY(m_prompts.Transcript().isEmpty());
    }
    for (qint64 id : variableIds)
        CVariableManager::Instance()->RemoveVariable(id);
    CGridManager::Instance()->RemoveItemGrids(simulationId, kUnstructuredItem, 0);
    CSimulationManager::Instance()->RemoveViewer(kStreamlineSelectableUnstructuredViewer);
}

QTEST_MAIN(TestStreamlineSelectableUnstructured)
#include "tst_streamlineselectable_unstructured.moc"
