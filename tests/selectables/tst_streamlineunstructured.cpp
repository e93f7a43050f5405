// The cell index and the unstructured streamline tracer: the tree's shape,
// Morton order and candidates on hand-placed boxes; the index kept, rebuilt
// or refused for real simulations whose grids and velocity come from CGNS
// files written by the CGNS library through the managers; and traces through
// tetrahedra, pyramids, prisms, hexahedra and a mix of them.
#include "selectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridmanager.h"
#include "selectables/streamline/cellspatialindex.h"
#include "selectables/streamline/streamlinespatialindex.h"
#include "selectables/streamline/streamlinetracer.h"
#include "solution/solutionmanager.h"
#include "solution/unstructuredsolution.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <cgnslib.h>

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// CUnstructuredFixture registers its simulation under this viewer and removes the whole viewer on
// destruction, so two fixtures should not be alive together. indexLifecycle uses this number plus
// one for its extra simulation, which can then be removed without touching the fixture's.
constexpr qint64 kStreamlineUnstructuredViewer = 51;

// The first four values must stay 0 to 3, because BuildMesh casts a remainder modulo 4 to this
// type for a mixed mesh. MeshMixed has to lie outside that range. The number also goes into file
// names, which keeps the rows of a data-driven test apart.
enum Mesh_e
{
    MeshTetrahedra,
    MeshPyramids,
    MeshPrisms,
    MeshHexahedra,
    MeshMixed
};

using Field = std::function<DVector3D(const DVector3D &)>;

// The bounds are the three minima followed by the three maxima. A half of 0 gives a box that is
// just the point, which the Morton tests use so that box centres and overall bounds are exact.
SCellBox BoxAround(const DVector3D &centre, double half)
{
    return SCellBox{{centre.x - half, centre.y - half, centre.z - half, centre.x + half, centre.y + half,
                     centre.z + half}};
}

// A lattice of n^3 hexahedra over [-1, 1]^2 x [0, 1], each cut into cells
// of the mesh's kind (the mix varies the kind from hexahedron to
// hexahedron), as CGNS sections of 1-based node numbers; pyramids share a
// centre node per hexahedron. Node values of U, V, W from the field.
struct SMesh
{
    // One vector per axis, all of the same length. Entry p belongs to the node that the
    // connectivity calls p + 1.
    std::vector<double> xyz[3];
    std::vector<cgsize_t> connectivity[4]; // tetrahedra, pyramids, prisms, hexahedra
};

// All lattice nodes are added before any cell is made, so their numbers follow from i, j and k
// alone. Pyramid centres are appended afterwards and shift none of them.
SMesh BuildMesh(Mesh_e kind, int n)
{
    SMesh mesh;
    const int m = n + 1;
    // The size after the push is the new node's 1-based number, which is what the connectivity
    // stores.
    const auto add = [&mesh](const DVector3D &p) {
        mesh.xyz[0].push_back(p.x), mesh.xyz[1].push_back(p.y), mesh.xyz[2].push_back(p.z);
        return cgsize_t(mesh.xyz[0].size());
    };
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                add(DVector3D(-1.0 + 2.0 * i / n, -1.0 + 2.0 * j / n, double(k) / n));
    // The inverse of the loop order above, with i running fastest. For n = 4, m is 5 and id(1, 2,
    // 3) = 1 + 1 + 5 * (2 + 15) = 87.
    const auto id = [m](int i, int j, int k) { return cgsize_t(1 + i + m * (j + m * k)); };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Corners in the hexahedron's own order.
                const cgsize_t c[8] = {id(i, j, k),         id(i + 1, j, k),         id(i + 1, j + 1, k),
                                       id(i, j + 1, k),     id(i, j, k + 1),         id(i + 1, j, k + 1),
                                       id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                // In a mix, the hexahedron at (1, 1, 1) gives 6 % 4 = 2 and becomes prisms. A step
                // along i always changes the kind, so a line running along x meets a different
                // kind in every hexahedron; a whole hexahedron's quadrilateral face can then
                // border two triangles of tetrahedra.
                Mesh_e cell = kind == MeshMixed ? Mesh_e((i + 2 * j + 3 * k) % 4) : kind;
                if (cell == MeshTetrahedra) {
                    // Six tetrahedra of equal volume around the diagonal from corner 0 to corner
                    // 6, all with the same orientation. Opposite faces of the hexahedron are cut
                    // along parallel diagonals, so the triangles of neighbouring split hexahedra
                    // coincide.
                    static const int split[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                                    {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
                    for (const auto &t : split)
                        for (int v : t)
                            mesh.connectivity[0].push_back(c[v]);
                } else if (cell == MeshPyramids) {
                    // The middle of the hexahedron, shared as apex by its six pyramids. For i = 0
                    // and n = 4, x is -1 + 1 / 4 = -0.75; for k = 0, z is 0.5 / 4 = 0.125.
                    const cgsize_t centre = add(DVector3D(-1.0 + (2.0 * i + 1.0) / n, -1.0 + (2.0 * j + 1.0) / n,
                                                          (k + 0.5) / n));
                    // Each face with its nodes ordered so that the apex lies on the positive side.
                    static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
                    for (const auto &f : faces) {
                        for (int v : f)
                            mesh.connectivity[1].push_back(c[v]);
                        // The apex comes fifth, after the four base nodes, as PYRA_5 requires.
                        mesh.connectivity[1].push_back(centre);
                    }
                } else if (cell == MeshPrisms) {
                    // Two prisms on either side of the plane through corners 0, 2, 6 and 4. Each
                    // lists its lower triangle and then the nodes straight above it in the same
                    // order.
                    static const int split[2][6] = {{0, 1, 2, 4, 5, 6}, {0, 2, 3, 4, 6, 7}};
                    for (const auto &p : split)
                        for (int v : p)
                            mesh.connectivity[2].push_back(c[v]);
                } else {
                    for (cgsize_t v : c)
                        mesh.connectivity[3].push_back(v);
                }
            }
    return mesh;
}

// Writes the mesh and its velocity as one unstructured zone; its node count.
qint64 WriteMesh(const QString &path, const SMesh &mesh, const Field &field)
{
    // The CGNS calls hand out these numbers, and later calls name the base, zone and solution by
    // them. A file that can't be opened or closed gives -1, which the fixture reports as not
    // valid.
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, E = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return -1;
    cg_base_write(fn, "Base", 3, 3, &B);
    const cgsize_t nodes = cgsize_t(mesh.xyz[0].size());
    // These types, the node counts in perCell and the section names below are all indexed like
    // SMesh::connectivity, so a change of order has to be made in all four places.
    const CGNS_ENUMT(ElementType_t) types[4] = {CGNS_ENUMV(TETRA_4), CGNS_ENUMV(PYRA_5), CGNS_ENUMV(PENTA_6),
                                                CGNS_ENUMV(HEXA_8)};
    const int perCell[4] = {4, 5, 6, 8};
    // The zone's size includes the number of cells over all kinds, so it has to be summed before
    // the zone is written.
    cgsize_t cells = 0;
    for (int t = 0; t < 4; ++t)
        cells += cgsize_t(mesh.connectivity[t].size()) / perCell[t];
    // Nodes, cells and, last, the number of boundary nodes sorted to the front, which is 0 because
    // the nodes are in no such order.
    cgsize_t size[3] = {nodes, cells, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a)
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[a], mesh.xyz[a].data(), &C);
    // Element numbers start at 1 and run on from section to section. The mixed mesh with n = 4 has
    // 16 hexahedra of each kind, giving 96 tetrahedra as 1 to 96, 96 pyramids as 97 to 192, 32
    // prisms as 193 to 224 and 16 hexahedra as 225 to 240.
    cgsize_t first = 1;
    const char *sections[4] = {"Tetrahedra", "Pyramids", "Prisms", "Hexahedra"};
    for (int t = 0; t < 4; ++t) {
        const cgsize_t count = cgsize_t(mesh.connectivity[t].size()) / perCell[t];
        // A kind without cells gets no section, since its range would end before it starts.
        if (count == 0)
            continue;
        cg_section_write(fn, B, Z, sections[t], types[t], first, first + count - 1, 0, mesh.connectivity[t].data(), &E);
        first += count;
    }
    // The field is sampled once per node, in the order of the coordinates, so value p belongs to
    // node p + 1. Pyramid centres get a sampled value too, not an average of the corners.
    std::vector<double> values[3];
    for (cgsize_t p = 0; p < nodes; ++p) {
        const DVector3D v = field(DVector3D(mesh.xyz[0][p], mesh.xyz[1][p], mesh.xyz[2][p]));
        values[0].push_back(v.x), values[1].push_back(v.y), values[2].push_back(v.z);
    }
    // Vertex location means one value per node, which agrees with the location given to the
    // fixture's variables. The fields are written as U, V, W, the same order in which AddGrid
    // passes c.
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    const char *fields[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c)
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), fields[c], values[c].data(), &F);
    return cg_close(fn) == 0 ? nodes : -1;
}

// A simulation whose item 2 has the mesh's grid and U, V, W; item 1 has none.
class CUnstructuredFixture
{
public:
    // Everything the tests need is registered with the global managers here and taken out again by
    // the destructor. Tests check IsValid() before they go on, because a constructor can't report
    // that the file failed to be written.
    CUnstructuredFixture(const QString &path, const SMesh &mesh, const Field &field)
        : m_path(path)
    {
        m_simulation = new CTreeSimulation;
        m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kStreamlineUnstructuredViewer);
        // Item 1 stays without a grid on purpose: the index has to pass over it and settle on item
        // 2, which indexLifecycle checks through itemId.
        m_simulation->Add(1, -1);
        m_simulation->Add(2, -1);
        m_nodes = WriteMesh(path, mesh, field);
        const char *names[3] = {"U", "V", "W"};
        for (int c = 0; c < 3; ++c) {
            // The variable is never deleted through this pointer. Its id is kept instead, and the
            // destructor removes it from the variable manager by that id.
            auto *variable = new IVariable(m_simulationId, true);
            variable->SetName(QString::fromLatin1(names[c]));
            variable->SetLocation(VariableLocation_Vertex);
            m_variableIds.append(variable->GetId());
        }
        if (m_nodes > 0)
            AddGrid(path);
    }
    // The order matters. The context points into the index and at the solutions, and the index
    // works on the grid, so both go before the managers drop the solutions and grids. The viewer
    // goes last because the removals before it still name the simulation's id.
    ~CUnstructuredFixture()
    {
        m_context.reset();
        m_index.reset();
        CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
        for (qint64 id : m_variableIds)
            CVariableManager::Instance()->RemoveVariable(id);
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, 2, 0);
        CSimulationManager::Instance()->RemoveViewer(kStreamlineUnstructuredViewer);
    }
    // Grid and solutions are registered for the same item, time 0.0 and node count; Context() asks
    // for the solutions with the same item and time.
    void AddGrid(const QString &path)
    {
        CGridManager::Instance()->AddUnstructuredGridFile(m_simulationId, 2, 0, path, IVector3D(m_nodes, 1, 1),
                                                          IVector3D(1, 1, 1), 0.0);
        for (int c = 0; c < 3; ++c)
            CSolutionManager::Instance()->AddUnstructuredSolutionFile(m_simulationId, 2, m_variableIds[c], {path},
                                                                      path, 0, c, 0.0, IVector3D(m_nodes, 1, 1),
                                                                      IVector3D(1, 1, 1));
    }
    bool IsValid() const { return m_nodes > 0; }
    qint64 SimulationId() const { return m_simulationId; }

    // Created on first use and then kept, so a test can start, ensure and inspect one and the same
    // holder. Creating it doesn't yet ask for a build.
    CStreamlineSpatialIndex &Index()
    {
        if (!m_index)
            m_index = std::make_unique<CStreamlineSpatialIndex>(m_simulationId);
        return *m_index;
    }
    // The context over the index, once it is ensured.
    const SUnstructuredTraceContext *Context()
    {
        // A failed ensure leaves the context null, and the next call tries again. Once made, the
        // context is kept and not refreshed, so a test that swaps the grid, such as
        // indexLifecycle, works with Index() alone.
        if (!m_context && Index().EnsureSpatialIndex()) {
            m_context = std::make_unique<SUnstructuredTraceContext>();
            m_context->simulation = m_simulation;
            m_context->variableIds = IVector4D(m_variableIds[0], m_variableIds[1], m_variableIds[2], -1);
            m_context->index = m_index->GetIndex();
            ISolution **solutions[3] = {&m_context->u, &m_context->v, &m_context->w};
            // The addresses in solutions let one loop fill u, v and w, in the order of the
            // variable ids.
            for (int c = 0; c < 3; ++c) {
                *solutions[c] = CSolutionManager::Instance()->GetSolution(
                    m_variableIds[c], m_simulationId, 2, 0.0, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
                // One value is read from each solution here, so that any work a solution puts off
                // until its first access is done before concurrentTraces shares the context
                // between threads.
                if (*solutions[c])
                    (*solutions[c])->GetValue(0);
            }
            // Set last, when the index and the three components are in place.
            m_context->ready = true;
        }
        return m_context.get();
    }
    // The returned struct only borrows the context, which the fixture still owns. It must not be
    // used after the fixture is destroyed.
    SStreamlineTraceContexts Contexts()
    {
        SStreamlineTraceContexts contexts;
        contexts.unstructured = Context();
        return contexts;
    }

    // Settings for the tracer. Tests that need their own MaxSteps or StepsPerCell write them here
    // before they construct the tracer from it.
    CDataPack record;

private:
    QString m_path;
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    // The node count of the written file, and -1 if writing failed. It also serves as the size
    // passed when the grid and solutions are registered.
    qint64 m_nodes = -1;
    QVector<qint64> m_variableIds;
    std::unique_ptr<CStreamlineSpatialIndex> m_index;
    // Declared after m_index because it holds a pointer into that index; members are destroyed in
    // reverse order, so this one would go first even without the explicit resets.
    std::unique_ptr<SUnstructuredTraceContext> m_context;
};

// Angular speed 1 about the z axis, so a full turn takes 2 pi in time, and z never changes. The
// field is linear in the coordinates, which is why interpolation from node values can reproduce
// it.
DVector3D Rotation(const DVector3D &p)
{
    return DVector3D(-p.y, p.x, 0.0);
}

double StreamlineUnstructuredDistance(const DVector3D &a, const DVector3D &b)
{
    return (a - b).Length();
}
} // namespace
// Lets QTest store the enum in a data column and QFETCH read it back. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Mesh_e)

class TestStreamlineUnstructured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void treeShape_data();
    void treeShape();
    void coincidentNodes();
    void mortonOrder();
    void orderAcrossManyChunks();
    void candidates();
    void boxesFromCells();
    void indexLifecycle();
    void uniformAndRotation_data();
    void uniformAndRotation();
    void maxStepsAndStepBounds_data();
    void maxStepsAndStepBounds();
    void stopsAtZeroVelocity();
    void startOutside();
    void faceNeighboursBeforeIndex();
    void concurrentTraces();

private:
    // Shared by all tests of the run and deleted with its files at the end. Files that might be
    // needed side by side have different names; steps.cgns and still.cgns are simply overwritten
    // by the next fixture.
    QTemporaryDir m_dir;
    // Installed by address in initTestCase, so it is a member and lives as long as the test
    // object.
    CFrameDocumentHost m_host;
};

// QTest runs this before the first test, so the host is in place before any fixture reaches for
// the managers. A failure here skips all the tests.
void TestStreamlineUnstructured::initTestCase()
{
    DocumentHost::Install(&m_host);
    QVERIFY(m_dir.isValid());
}

// The expected node count is the leaves, one per 16 cells rounded up, plus each level above
// grouped by 16 again until one node is left. That last node is the root, so its index is the
// count minus 1.
void TestStreamlineUnstructured::treeShape_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("root");
    QTest::newRow("1 cell: a leaf root") << 1 << 1 << 0;
    QTest::newRow("16 cells: a leaf root") << 16 << 1 << 0;
    QTest::newRow("17 cells: two leaves under root 2") << 17 << 3 << 2;
    QTest::newRow("256 cells: 16 leaves under one root") << 256 << 17 << 16;
    QTest::newRow("257 cells: 17 leaves, two inner nodes, root") << 257 << 20 << 19;
    // 5000 / 16 rounds up to 313 leaves, 313 / 16 to 20 nodes, 20 / 16 to 2, and then the root:
    // 336 nodes in all, with the root at index 335.
    QTest::newRow("5000 cells") << 5000 << 313 + 20 + 2 + 1 << 335;
}

void TestStreamlineUnstructured::treeShape()
{
    QFETCH(int, cells);
    QFETCH(int, nodes);
    QFETCH(int, root);
    SCellSpatialIndex index;
    // Cells sit on an integer lattice of 17 x 13 per layer, so cell 240 is at (2, 1, 1). With a
    // half width of 0.4, boxes one unit apart never touch, and each centre lies in exactly one
    // box.
    for (int c = 0; c < cells; ++c)
        index.cellBoxes.push_back(BoxAround(DVector3D(c % 17, (c / 17) % 13, c / 221), 0.4));
    // BuildTree works from cellBoxes alone, so no grid is needed. Build(), used in boxesFromCells,
    // derives the boxes from a grid first.
    index.BuildTree();
    QCOMPARE(int(index.nodes.size()), nodes);
    QCOMPARE(int(index.root), root);
    // Leaves first, in order, 16 positions each; inner nodes over consecutive children.
    const int leaves = (cells + 15) / 16;
    for (int n = 0; n < int(index.nodes.size()); ++n) {
        const SCellIndexNode &node = index.nodes[size_t(n)];
        // Bit 0 of the flags marks a leaf.
        QCOMPARE(bool(node.flags & 1), n < leaves);
        // The range is half open, from first up to but not including end, and is never empty.
        QVERIFY(node.end > node.first && node.end - node.first <= 16);
        if (n < leaves)
            QCOMPARE(node.first, quint32(16 * n));
    }
    // For an inner node the range counts nodes, not cell positions: root 2 covers nodes 0 and 1.
    // In a leaf the same two fields are positions in cellOrder.
    if (cells == 17) {
        QCOMPARE(index.nodes[2].first, quint32(0));
        QCOMPARE(index.nodes[2].end, quint32(2));
    }
    // Every cell is found at its own centre, in its box, once.
    std::vector<qint64> order(index.cellOrder.begin(), index.cellOrder.end());
    // Sorted, the order must read 0, 1, 2 and so on, which proves that no cell is lost or listed
    // twice.
    std::sort(order.begin(), order.end());
    for (int c = 0; c < cells; ++c) {
        QCOMPARE(order[size_t(c)], qint64(c));
        const QVector<qint64> found = index.FindCandidateCells(DVector3D(c % 17, (c / 17) % 13, c / 221));
        QCOMPARE(found, QVector<qint64>{c});
    }
}

// Forty identical boxes without volume: the centres span no extent on any axis, so scaling them to
// Morton codes must cope with a zero range. All codes are then equal and nothing fixes the order,
// which is why the result is sorted before it is compared.
void TestStreamlineUnstructured::coincidentNodes()
{
    SCellSpatialIndex index;
    index.cellBoxes.assign(40, SCellBox{{2.5, -1, 7, 2.5, -1, 7}});
    index.BuildTree();
    // 40 cells need three leaves, of 16, 16 and 8, and one root.
    QCOMPARE(int(index.nodes.size()), 4);
    QVector<qint64> found = index.FindCandidateCells(DVector3D(2.5, -1, 7));
    std::sort(found.begin(), found.end());
    QCOMPARE(found.size(), 40);
    for (int c = 0; c < 40; ++c)
        QCOMPARE(found[c], qint64(c));
    // The box test has no tolerance and works in double precision. In single precision 7.0000001
    // would round to 7 and the cells would be found.
    QVERIFY(index.FindCandidateCells(DVector3D(2.5, -1, 7.0000001)).isEmpty());
}

void TestStreamlineUnstructured::mortonOrder()
{
    // Bit 3i of the code is bit i of qx, 3i + 1 of qy, 3i + 2 of qz, 21 bits each.
    QCOMPARE(MortonCode(1, 0, 0), quint64(1));
    QCOMPARE(MortonCode(0, 1, 0), quint64(2));
    QCOMPARE(MortonCode(0, 0, 1), quint64(4));
    // 5 has bits 0 and 2 set, which move to bits 0 and 6: 0x01 + 0x40.
    QCOMPARE(MortonCode(5, 0, 0), quint64(0x41));
    // qy = 6 has bits 1 and 2, which move to bits 4 and 7 and give 0x90. qz = 3 has bits 0 and 1,
    // which move to bits 2 and 5 and give 0x24. Together they are 0xB4.
    QCOMPARE(MortonCode(0, 6, 3), quint64(0xB4));
    // 2097151 is 2^21 - 1, so every third bit from 0 to 60 is set. With all three axes full, the
    // next line gets all 63 low bits.
    QCOMPARE(MortonCode(2097151, 0, 0), quint64(0x1249249249249249ULL));
    QCOMPARE(MortonCode(2097151, 2097151, 2097151), quint64(0x7FFFFFFFFFFFFFFFULL));
    // Only the low 21 bits count.
    QCOMPARE(MortonCode(2097152 + 3, 0, 0), MortonCode(3, 0, 0));

    // Centres within bounds [0, 1]^3 sort by code: the low corner, a
    // quarter and a half of x, then +x, +y, +z, and the high corner last.
    const QVector<DVector3D> centres{{1, 1, 1}, {0, 0, 1}, {0.5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0.25, 0, 0}};
    SCellSpatialIndex index;
    for (const DVector3D &c : centres)
        index.cellBoxes.push_back(BoxAround(c, 0.0));
    index.BuildTree();
    // The highest bit decides: a full x reaches bit 60, a full y bit 61 and a full z bit 62. So
    // the corner on +x (cell 5) comes before +y (4) and +z (1), while smaller values of x stay in
    // front.
    QCOMPARE(QVector<qint64>(index.cellOrder.begin(), index.cellOrder.end()), (QVector<qint64>{3, 6, 2, 5, 4, 1, 0}));
    // treeBoxes holds the boxes in tree order, so position p must carry the box of cell
    // cellOrder[p]. Comparing the low x is enough to catch boxes left in cell order.
    for (int p = 0; p < centres.size(); ++p)
        QCOMPARE(index.treeBoxes[size_t(p)].bounds[0], centres[int(index.cellOrder[size_t(p)])].x);
}

void TestStreamlineUnstructured::orderAcrossManyChunks()
{
    // Enough cells that the build sorts and fills in many parallel pieces:
    // the order must still be that of the codes, each cell once.
    constexpr int kCells = 300007;
    SCellSpatialIndex index;
    std::vector<quint64> codes;
    // A xorshift generator with a fixed start, so every run sees the same cells. The state must
    // not be zero, since it would then stay zero for ever.
    quint64 state = 88172645463325252ULL;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The low 21 bits, a value from 0 to 2097151, which is the full range MortonCode takes per
        // axis.
        return quint32(state & 0x1FFFFF);
    };
    for (int c = 0; c < kCells; ++c) {
        // The first two cells pin the bounds to [0, 2097151]^3.
        const quint32 q[3] = {c == 0 ? 0u : (c == 1 ? 2097151u : next()), c == 0 ? 0u : (c == 1 ? 2097151u : next()),
                              c == 0 ? 0u : (c == 1 ? 2097151u : next())};
        index.cellBoxes.push_back(BoxAround(DVector3D(q[0], q[1], q[2]), 0.0));
        // This can serve as the expected code only because the bounds are pinned: over [0,
        // 2097151] scaling a centre to 21 bits gives back q itself.
        codes.push_back(MortonCode(q[0], q[1], q[2]));
    }
    index.BuildTree();
    QCOMPARE(int(index.cellOrder.size()), kCells);
    std::vector<quint64> ordered;
    std::vector<bool> seen(kCells, false);
    for (const qint64 cell : index.cellOrder) {
        // Together with the size check above, this shows that cellOrder is a permutation of the
        // cells.
        QVERIFY(cell >= 0 && cell < kCells && !seen[size_t(cell)]);
        seen[size_t(cell)] = true;
        ordered.push_back(codes[size_t(cell)]);
    }
    std::vector<quint64> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    // Codes are compared rather than cells, because two cells may draw the same code and their
    // order among themselves is not fixed.
    QVERIFY(ordered == sorted);
    // Every 997th cell, 301 of them, is looked up. The test is contains() and not equality, since
    // another cell may sit on the same point.
    for (int c = 0; c < kCells; c += 997) {
        const SCellBox &box = index.cellBoxes[size_t(c)];
        QVERIFY(index.FindCandidateCells(DVector3D(box.bounds[0], box.bounds[1], box.bounds[2])).contains(c));
    }
}

void TestStreamlineUnstructured::candidates()
{
    // 40 boxes that all hold the origin: the root's three leaves are
    // examined last first, each leaf's positions in order.
    SCellSpatialIndex index;
    // The centres are shifted by at most 0.06, 0.04 and 0.04, well below the half width of 0.5, so
    // the origin is inside every box while the Morton order is still mixed.
    for (int c = 0; c < 40; ++c)
        index.cellBoxes.push_back(BoxAround(DVector3D(0.01 * (c % 7), -0.01 * (c % 5), 0.02 * (c % 3)), 0.5));
    index.BuildTree();
    QVector<qint64> expected;
    // The expected list follows the search itself: leaf 2 with positions 32 to 39 first, then 16
    // to 31, then 0 to 15. A change to the traversal that keeps the set but not the order fails
    // here, and the order matters because the tracer takes the first candidate that holds the
    // point.
    for (int leaf = 2; leaf >= 0; --leaf)
        for (int q = 16 * leaf; q < std::min(40, 16 * leaf + 16); ++q)
            expected.append(index.cellOrder[size_t(q)]);
    QCOMPARE(index.FindCandidateCells(DVector3D(0, 0, 0)), expected);

    // A shared face belongs to both boxes; a cell with the empty box is never a candidate.
    SCellSpatialIndex faces;
    // The middle box has its minima above its maxima, so no point can satisfy both sides of any
    // axis.
    faces.cellBoxes = {SCellBox{{0, 0, 0, 1, 1, 1}}, SCellBox{{1e30, 1e30, 1e30, -1e30, -1e30, -1e30}},
                       SCellBox{{1, 0, 0, 2, 1, 1}}};
    faces.BuildTree();
    QVector<qint64> shared = faces.FindCandidateCells(DVector3D(1, 0.5, 0.5));
    std::sort(shared.begin(), shared.end());
    QCOMPARE(shared, (QVector<qint64>{0, 2}));
    QCOMPARE(faces.FindCandidateCells(DVector3D(0.5, 0.5, 0.5)), QVector<qint64>{0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN compares false with any bound and so must find nothing. The point at 1e30 equals the
    // minima of the empty box but lies far above its maxima, so it must not match either.
    for (const DVector3D &outside : {DVector3D(2.001, 0.5, 0.5), DVector3D(0.5, -1e-9, 0.5), DVector3D(nan, 0.5, 0.5),
                                     DVector3D(1e30, 1e30, 1e30)})
        QVERIFY(faces.FindCandidateCells(outside).isEmpty());
    // No boxes, no nodes, no candidates.
    SCellSpatialIndex empty;
    empty.BuildTree();
    QVERIFY(empty.nodes.empty());
    QVERIFY(empty.FindCandidateCells(DVector3D()).isEmpty());
}

// Build() is run on a grid filled by hand, so that boxes and corner lists can be compared with
// exact numbers and no file is involved.
void TestStreamlineUnstructured::boxesFromCells()
{
    // A tetrahedron, a hexahedron and a cell without nodes, in memory.
    CGridCGNS grid;
    const QVector<DVector3D> points{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {5, 5, 5}, {6, 5, 5},
                                    {6, 6, 5}, {5, 6, 5}, {5, 5, 7}, {6, 5, 7}, {6, 6, 7}, {5, 6, 7}};
    grid.Init(QStringLiteral("memory.cgns"), 1, IVector3D(points.size(), 1, 1), IVector3D(1, 1, 1), false);
    QVERIFY(grid.AllocateCoordinates(points.size()));
    grid.SetDimensions(IVector3D(points.size(), 1, 1));
    for (int p = 0; p < points.size(); ++p)
        grid.SetPoint(p, points[p]);
    SCellRecord *records = grid.AllocateCellRecords(3);
    qint64 *nodes = grid.AllocateConnectivity(12);
    // In memory, node numbers start at 0, unlike the 1-based numbers written to the files. Nodes 0
    // to 3 form the tetrahedron and 4 to 11 the hexahedron.
    for (int n = 0; n < 12; ++n)
        nodes[n] = n;
    // A record points into the connectivity array and holds no copy, so the grid's array has to
    // stay in place while the records are used.
    records[0] = SCellRecord{nodes, 4, CGNS_CODE_TETRA_4, 0};
    records[1] = SCellRecord{nodes + 4, 8, CGNS_CODE_HEXA_8, 0};
    records[2] = SCellRecord{nullptr, 0, CGNS_CODE_HEXA_8, 0};
    SCellSpatialIndex index;
    index.grid = &grid;
    index.Build();
    index.grid = nullptr; // the test's own grid: nothing to hand back
    QCOMPARE(int(index.cellBoxes.size()), 3);
    const double tet[6] = {0, 0, 0, 1, 2, 3}, hex[6] = {5, 5, 5, 6, 6, 7};
    for (int a = 0; a < 6; ++a) {
        QCOMPARE(index.cellBoxes[0].bounds[a], tet[a]);
        QCOMPARE(index.cellBoxes[1].bounds[a], hex[a]);
    }
    // The cell without nodes keeps the inverted box. It still has its entry, so box numbers go on
    // matching cell numbers.
    QCOMPARE(index.cellBoxes[2].bounds[0], 1e30);
    QCOMPARE(index.cellBoxes[2].bounds[3], -1e30);
    QCOMPARE(index.FindCandidateCells(DVector3D(0.5, 0.5, 0.5)), QVector<qint64>{0});
    QCOMPARE(index.FindCandidateCells(DVector3D(5.5, 5.5, 6)), QVector<qint64>{1});
    // This point lies in the gap between the two cells, inside the bounds of the whole tree but in
    // neither box.
    QVERIFY(index.FindCandidateCells(DVector3D(3, 3, 3)).isEmpty());
    // Corners of the cells as hexahedra, and a cell of no supported kind.
    SCellHexahedron hexahedron;
    qint64 ids[8];
    QVERIFY(CStreamlineTracer::BuildCellHexahedron(&grid, 0, hexahedron, ids));
    // A tetrahedron is handled as a collapsed hexahedron: its third node is used twice in the
    // lower face, and its fourth node stands for all four upper corners.
    QCOMPARE(QVector<qint64>(ids, ids + 8), (QVector<qint64>{0, 1, 2, 2, 3, 3, 3, 3}));
    QVERIFY(CStreamlineTracer::BuildCellHexahedron(&grid, 1, hexahedron, ids));
    QCOMPARE(QVector<qint64>(ids, ids + 8), (QVector<qint64>{4, 5, 6, 7, 8, 9, 10, 11}));
    QVERIFY(!CStreamlineTracer::BuildCellHexahedron(&grid, 2, hexahedron, ids));
    // Cell 3 is one past the last of the three cells and is refused, just as the cell without
    // nodes is above.
    QVERIFY(!CStreamlineTracer::BuildCellHexahedron(&grid, 3, hexahedron, ids));
    // The record keeps its eight nodes and only the type changes, so the refusal comes from the
    // type. A quadrilateral is a surface element and has no volume to trace through.
    records[1].elementType = CGNS_CODE_QUAD_4;
    QVERIFY(!CStreamlineTracer::BuildCellHexahedron(&grid, 1, hexahedron, ids));

    // More cells than 32 bits number: refused, not wrapped.
    class CHugeGrid : public CGridCGNS
    {
    public:
        // 2^32 is one more than the largest number a quint32 can hold, and the tree nodes store
        // their ranges in that type. The grid has no cell data behind this count, so the build has
        // to refuse before it reads any cells.
        qint64 GetCellCount() const override { return 0x100000000LL; }
    };
    CHugeGrid huge;
    SCellSpatialIndex refused;
    refused.grid = &huge;
    refused.Build();
    refused.grid = nullptr;
    QVERIFY(refused.cellBoxes.empty() && refused.nodes.empty());
}

void TestStreamlineUnstructured::indexLifecycle()
{
    // No unstructured item: no index.
    {
        auto *simulation = new CTreeSimulation;
        // A separate viewer, so that removing it below takes only this simulation away.
        const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kStreamlineUnstructuredViewer + 1);
        simulation->Add(1, -1);
        CStreamlineSpatialIndex holder(id);
        holder.StartSpatialIndexBuild();
        QVERIFY(!holder.GetIndex());
        QVERIFY(!holder.EnsureSpatialIndex());
        QVERIFY(!holder.GetIndex());
        CSimulationManager::Instance()->RemoveViewer(kStreamlineUnstructuredViewer + 1);
        // The simulation no longer exists here. A holder for a stale id must report failure rather
        // than build anything.
        CStreamlineSpatialIndex gone(id);
        QVERIFY(!gone.EnsureSpatialIndex());
    }
    const QString first = m_dir.filePath(QStringLiteral("lifecycle.cgns"));
    CUnstructuredFixture fixture(first, BuildMesh(MeshTetrahedra, 3), Rotation);
    QVERIFY(fixture.IsValid());
    {
        // Destroyed while its build may still run: the destructor waits.
        CStreamlineSpatialIndex early(fixture.SimulationId());
        early.StartSpatialIndexBuild();
    }
    CStreamlineSpatialIndex &holder = fixture.Index();
    holder.StartSpatialIndexBuild();
    // Asked right after the start, with no ensure in between, the holder must already give an
    // index.
    QVERIFY(holder.GetIndex());
    QVERIFY(holder.EnsureSpatialIndex());
    const SCellSpatialIndex *built = holder.GetIndex();
    QCOMPARE(built->itemId, qint64(2));
    // 3^3 = 27 lattice hexahedra of 6 tetrahedra each are 162 cells. These fill 11 leaves, since
    // 162 / 16 rounds up, with a single root above them.
    QCOMPARE(int(built->cellBoxes.size()), 6 * 27);
    QCOMPARE(int(built->nodes.size()), 11 + 1);
    // The same grid and item: kept.
    QVERIFY(holder.EnsureSpatialIndex());
    QCOMPARE(holder.GetIndex(), built);
    // Another grid for the item: rebuilt.
    const QString second = m_dir.filePath(QStringLiteral("lifecycle2.cgns"));
    // The old grid and its solutions are taken out first, so that the item has only the new grid.
    // The holder is told nothing and has to notice the change itself at the next ensure.
    CGridManager::Instance()->RemoveItemGrids(fixture.SimulationId(), 2, 0);
    CSolutionManager::Instance()->RemoveItemSolutions(fixture.SimulationId(), 2, -1);
    const SMesh hexahedra = BuildMesh(MeshHexahedra, 2);
    QVERIFY(WriteMesh(second, hexahedra, Rotation) > 0);
    CGridManager::Instance()->AddUnstructuredGridFile(fixture.SimulationId(), 2, 0, second,
                                                      IVector3D(qint64(hexahedra.xyz[0].size()), 1, 1),
                                                      IVector3D(1, 1, 1), 0.0);
    QVERIFY(holder.EnsureSpatialIndex());
    // The index is fetched again instead of using built, which refers to the index of the old
    // grid. The new mesh has 2^3 = 8 hexahedra.
    QCOMPARE(int(holder.GetIndex()->cellBoxes.size()), 8);
    // No grid at all any more: no index.
    CGridManager::Instance()->RemoveItemGrids(fixture.SimulationId(), 2, 0);
    QVERIFY(!holder.EnsureSpatialIndex());
    QVERIFY(!holder.GetIndex());
}

void TestStreamlineUnstructured::uniformAndRotation_data()
{
    QTest::addColumn<Mesh_e>("mesh");
    QTest::newRow("tetrahedra") << MeshTetrahedra;
    QTest::newRow("pyramids") << MeshPyramids;
    QTest::newRow("prisms") << MeshPrisms;
    QTest::newRow("hexahedra") << MeshHexahedra;
    QTest::newRow("mixed") << MeshMixed;
}

void TestStreamlineUnstructured::uniformAndRotation()
{
    QFETCH(Mesh_e, mesh);
    // With n = 4 each lattice hexahedron measures 0.5 x 0.5 x 0.25. Both parts of the test write
    // this one mesh, each with its own field.
    const SMesh cells = BuildMesh(mesh, 4);
    {
        // A uniform field: a straight line, h = 0.05 / 5 apart in time.
        const DVector3D velocity(0.3, 0.2, 0.1);
        CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("uniform%1.cgns").arg(int(mesh))), cells,
                                     [velocity](const DVector3D &) { return velocity; });
        QVERIFY(fixture.IsValid());
        // 120 points are 119 steps of 0.01, which end near (-0.543, -0.562, 0.169). That is still
        // inside the first lattice hexahedron, so the limit ends the line and not the boundary,
        // and any change of cell is between the pieces of that hexahedron.
        fixture.record.SetInt64(QStringLiteral("MaxSteps"), 120, 20000);
        const DVector3D seed(-0.9, -0.8, 0.05);
        const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(4, seed, 1, fixture.Contexts());
        QCOMPARE(line.size(), 120);
        for (int p = 0; p < line.size(); ++p) {
            QVERIFY(StreamlineUnstructuredDistance(line[p].first, seed + velocity * (0.01 * p)) < 1e-12);
            // Each entry pairs the point with the item id and the cell number; item 2 is the one
            // with the grid.
            QCOMPARE(line[p].second.first, qint64(2));
        }
    }
    // Solid-body rotation, linear and so reproduced exactly inside every
    // cell: the radius holds over a whole turn. A stage point up to 0.001
    // past the current cell's face is sampled at its own coordinates, not at
    // the face (which would drift by about 1e-5 per turn).
    CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("rotation%1.cgns").arg(int(mesh))), cells, Rotation);
    QVERIFY(fixture.IsValid());
    // 639 steps of 0.01 cover a time of 6.39, slightly more than the 2 pi = 6.283 of one turn.
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 640, 20000);
    // The circle of radius 0.6 stays inside the mesh, and z = 0.37 keeps clear of the lattice
    // planes at 0.25 and 0.5.
    const DVector3D seed(0.6, 0.0, 0.37);
    const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(4, seed, 1, fixture.Contexts());
    QCOMPARE(line.size(), 640);
    double turned = 0.0;
    SCellHexahedron hexahedron;
    qint64 ids[8];
    for (int p = 0; p < line.size(); ++p) {
        const DVector3D &at = line[p].first;
        QVERIFY2(std::fabs(std::hypot(at.x, at.y) / 0.6 - 1.0) < 1e-9, qPrintable(FormatTracePoint(at)));
        // W is zero at every node, so no stage of any step may move z.
        QCOMPARE(at.z, 0.37);
        // The remainder removes the jump of atan2 at the negative x axis: from 3.14 to -3.14 the
        // difference is -6.28, and adding 2 pi leaves the true advance of about 0.003.
        if (p > 0)
            turned += std::remainder(std::atan2(at.y, at.x) - std::atan2(line[p - 1].first.y, line[p - 1].first.x),
                                     2.0 * M_PI);
        // The recorded cell holds the point.
        QVERIFY(CStreamlineTracer::BuildCellHexahedron(fixture.Context()->index->grid, line[p].second.second,
                                                       hexahedron, ids));
        DVector3D local;
        double weights[8];
        // Rebuilds the recorded cell and tests the point against it, so a line with correct points
        // but stale cell numbers fails.
        QVERIFY(hexahedron.Contains(1e-6, at, local, weights));
    }
    // Without this check, a line that stalled on the circle would pass all the tests of the
    // radius.
    QVERIFY(turned > 2.0 * M_PI);
}

void TestStreamlineUnstructured::maxStepsAndStepBounds_data()
{
    QTest::addColumn<qint64>("maxSteps");
    QTest::addColumn<qint64>("stepsPerCell");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("step");
    // Cells of 0.5 x 0.5 x 0.25: box diagonals 0.75; h = min(0.05 / S, max(1e-8, 0.75 / speed / S)).
    QTest::newRow("N points") << qint64(7) << qint64(5) << 1.0 << 7 << 0.01;
    // With one point no step is taken, so the step column has no effect and is 0.
    QTest::newRow("1: the seed") << qint64(1) << qint64(5) << 1.0 << 1 << 0.0;
    QTest::newRow("0 counts as 1") << qint64(0) << qint64(5) << 1.0 << 1 << 0.0;
    // 0.05 / 50 = 0.001, far below the bound from the cell size of 0.75 / 50 = 0.015.
    QTest::newRow("S = 50 caps at 0.001") << qint64(4) << qint64(50) << 1.0 << 4 << 0.001;
    QTest::newRow("S = 0 counts as 1") << qint64(3) << qint64(0) << 1.0 << 3 << 0.05;
    // 0.75 / 100 / 5 = 0.0015 is below the cap of 0.01, so the cell size decides, and each step
    // covers 0.15.
    QTest::newRow("cell-sized step") << qint64(3) << qint64(5) << 100.0 << 3 << 0.75 / 100.0 / 5.0;
    // 0.75 / 1e8 / 5 = 1.5e-9 is below the floor, so 1e-8 is used. At this speed one step covers a
    // length of 1 and ends at x = 0.05, still inside the mesh, which is why the row asks for two
    // points only.
    QTest::newRow("floor of 1e-8") << qint64(2) << qint64(5) << 1e8 << 2 << 1e-8;
}

void TestStreamlineUnstructured::maxStepsAndStepBounds()
{
    QFETCH(qint64, maxSteps);
    QFETCH(qint64, stepsPerCell);
    QFETCH(double, speed);
    QFETCH(int, points);
    QFETCH(double, step);
    const DVector3D direction(1.0, 0.0, 0.0);
    // The field's lambda captures by reference; it is called only while the constructor writes the
    // file, when direction and speed are still alive.
    CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("steps.cgns")), BuildMesh(MeshHexahedra, 4),
                                 [&](const DVector3D &) { return direction * speed; });
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), maxSteps, 20000);
    fixture.record.SetInt64(QStringLiteral("StepsPerCell"), stepsPerCell, 5);
    const DVector3D seed(-0.95, 0.1, 0.3);
    const CStreamlineTracer tracer(fixture.record);
    const StreamlineTrace forward = tracer.TraceSeed(1, seed, 1, fixture.Contexts());
    QCOMPARE(forward.size(), points);
    // The field is uniform, so point p must lie exactly p steps from the seed, and an error in the
    // step size grows with p.
    for (int p = 0; p < forward.size(); ++p)
        QVERIFY(StreamlineUnstructuredDistance(forward[p].first, seed + direction * (speed * step * p)) < 1e-9);
    // Backward from the other end.
    const DVector3D back(0.95, 0.1, 0.3);
    // Direction -1 follows the same velocity upstream, with the same count and the same step
    // length as the forward line.
    const StreamlineTrace backward = tracer.TraceSeed(1, back, -1, fixture.Contexts());
    QCOMPARE(backward.size(), points);
    QVERIFY(StreamlineUnstructuredDistance(backward.last().first, back - direction * (speed * step * (points - 1))) < 1e-9);
}

void TestStreamlineUnstructured::stopsAtZeroVelocity()
{
    for (const double speed : {0.0, 1e-31, 1e-29}) {
        CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("still.cgns")), BuildMesh(MeshTetrahedra, 2),
                                     [speed](const DVector3D &) { return DVector3D(0.0, speed, 0.0); });
        QVERIFY(fixture.IsValid());
        fixture.record.SetInt64(QStringLiteral("MaxSteps"), 5, 20000);
        const StreamlineTrace line =
            CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.1, 0.2, 0.3), 1, fixture.Contexts());
        // The line ends when the speed is below 1e-30, but the seed is still recorded. At 1e-29 it
        // goes on to the full five points, although the step cap makes them all but coincide.
        QCOMPARE(line.size(), speed < 1e-30 ? 1 : 5);
        QCOMPARE(line.first().first, DVector3D(0.1, 0.2, 0.3));
    }
}

void TestStreamlineUnstructured::startOutside()
{
    CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("outside.cgns")), BuildMesh(MeshTetrahedra, 2),
                                 Rotation);
    QVERIFY(fixture.IsValid());
    const CStreamlineTracer tracer(fixture.record);
    // z = 1.5 is above the mesh, which ends at z = 1. A seed without a cell gives an empty line,
    // not a line of one point, for either direction and for both together (0).
    for (int direction : {1, -1, 0})
        QVERIFY(tracer.TraceSeed(1, DVector3D(0.2, 0.2, 1.5), direction, fixture.Contexts()).isEmpty());
    // On a face shared by tetrahedra: the first candidate that holds the point wins.
    const SCellSpatialIndex &index = *fixture.Context()->index;
    // With n = 2 this is the centre of the first lattice hexahedron. It lies on the diagonal
    // shared by that hexahedron's six tetrahedra, so several candidates hold it.
    const DVector3D onFace(-0.5, -0.5, 0.25);
    SCellHexahedron hexahedron;
    qint64 ids[8];
    double weights[8];
    // The result is kept before the loop below, which repeats the search by hand and writes over
    // weights and ids.
    const qint64 cell = CStreamlineTracer::FindIndexedCell(index, 1e-6, onFace, weights, ids);
    int holding = 0;
    qint64 first = -1;
    for (qint64 candidate : index.FindCandidateCells(onFace)) {
        DVector3D local;
        if (CStreamlineTracer::BuildCellHexahedron(index.grid, candidate, hexahedron, ids)
            && hexahedron.Contains(1e-6, onFace, local, weights)) {
            first = first < 0 ? candidate : first;
            ++holding;
        }
    }
    QVERIFY(holding >= 2);
    QCOMPARE(cell, first);
}

void TestStreamlineUnstructured::faceNeighboursBeforeIndex()
{
    // Two hexahedra side by side along x in memory; the index is made blind
    // to the second, so a line only gets there across the shared face.
    QVector<qint64> counts;
    QVector<double> ends;
    // The linked case runs first, so entry 0 of counts and ends belongs to it and entry 1 to the
    // pair without a link.
    for (const bool linked : {true, false}) {
        CGridCGNS grid;
        QVector<DVector3D> points;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i)
                    points.append(DVector3D(i, j, k));
        grid.Init(QStringLiteral("pair.cgns"), 1, IVector3D(points.size(), 1, 1), IVector3D(1, 1, 1), false);
        QVERIFY(grid.AllocateCoordinates(points.size()));
        grid.SetDimensions(IVector3D(points.size(), 1, 1));
        for (int p = 0; p < points.size(); ++p)
            grid.SetPoint(p, points[p]);
        // Node numbers from 0, with three nodes along x and two along y and z: at(2, 1, 1) = 2 + 3
        // * (1 + 2) = 11, the last of the 12.
        const auto at = [](int i, int j, int k) { return qint64(i + 3 * (j + 2 * k)); };
        SCellRecord *records = grid.AllocateCellRecords(2);
        qint64 *nodes = grid.AllocateConnectivity(16);
        // Cell c spans x from c to c + 1. Both cells use the same four nodes at x = 1, so the
        // shared face can be recognised by its nodes.
        for (int c = 0; c < 2; ++c) {
            const qint64 corners[8] = {at(c, 0, 0),     at(c + 1, 0, 0), at(c + 1, 1, 0), at(c, 1, 0),
                                       at(c, 0, 1),     at(c + 1, 0, 1), at(c + 1, 1, 1), at(c, 1, 1)};
            std::copy(corners, corners + 8, nodes + 8 * c);
            records[c] = SCellRecord{nodes + 8 * c, 8, CGNS_CODE_HEXA_8, 0};
        }
        // No file is read, so the section tables are filled by hand: one section, numbered 0, with
        // two hexahedra over the same connectivity that the records point into.
        grid.GetSectionList(1)->append(0);
        grid.SectionElementTypes()[0][CGNS_CODE_HEXA_8] = CELL_HEXAHEDRON;
        grid.SectionElementCounts()[0][CGNS_CODE_HEXA_8] = 2;
        (*grid.GetSectionConnectivity())[0][CGNS_CODE_HEXA_8] = nodes;
        // Six faces per cell, with 0 to 5 belonging to cell 0 and 6 to 11 to cell 1. A -1 means
        // that the face has no partner, and that is how all of them stay in the second pass.
        grid.MatchingFaces() = QVector<qint64>(12, -1);
        grid.FaceCells() = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
        if (linked) {
            // Pair the faces whose nodes all lie on x = 1.
            qint64 *buffer = nullptr, capacity = 0;
            QVector<qint64> onPlane;
            for (qint64 face = 0; face < 12; ++face) {
                // The call is given the addresses of the buffer and its capacity, so one buffer
                // serves all the faces. The caller releases it after the loop.
                const qint64 n = grid.GetFaceNodes(face, &buffer, &capacity);
                bool all = n == 4;
                for (qint64 v = 0; v < n; ++v)
                    all = all && points[int(buffer[v])].x == 1.0;
                if (all)
                    onPlane.append(face);
            }
            delete[] buffer;
            // Exactly one face of each cell lies on the plane. The link is then entered in both
            // directions.
            QCOMPARE(onPlane.size(), 2);
            grid.MatchingFaces()[int(onPlane[0])] = onPlane[1];
            grid.MatchingFaces()[int(onPlane[1])] = onPlane[0];
        }
        SCellSpatialIndex index;
        index.grid = &grid;
        index.itemId = 7;
        index.Build();
        // The search reads treeBoxes, so emptying the entry of cell 1 there is enough to hide it.
        // The position has to be looked up, because these boxes are in tree order and not in cell
        // order.
        for (size_t q = 0; q < index.cellOrder.size(); ++q)
            if (index.cellOrder[q] == 1)
                index.treeBoxes[q] = SCellBox{{1e30, 1e30, 1e30, -1e30, -1e30, -1e30}};
        std::vector<std::unique_ptr<CSolutionCGNS>> velocity;
        // A uniform velocity of (1, 0, 0), given as one value for each of the 12 nodes.
        for (int c = 0; c < 3; ++c) {
            velocity.push_back(std::make_unique<CSolutionCGNS>());
            velocity.back()->Init(QStringList{QStringLiteral("pair.cgns")}, QStringLiteral("velocity"), 0, c);
            velocity.back()->SetValueCount(points.size());
            velocity.back()->AdoptValues(std::vector<double>(size_t(points.size()), c == 0 ? 1.0 : 0.0));
        }
        SUnstructuredTraceContext context;
        context.index = &index;
        context.u = velocity[0].get(), context.v = velocity[1].get(), context.w = velocity[2].get();
        context.ready = true;
        CDataPack record;
        // 149 steps of 0.01 from x = 0.5 end at 1.99, just short of the far side at 2, so the
        // linked line is ended by the limit.
        record.SetInt64(QStringLiteral("MaxSteps"), 150, 20000);
        SStreamlineTraceContexts contexts;
        contexts.unstructured = &context;
        const StreamlineTrace line = CStreamlineTracer(record).TraceSeed(1, DVector3D(0.5, 0.5, 0.5), 1, contexts);
        // The test owns the grid and the solutions: nothing to hand back.
        context.u = context.v = context.w = nullptr;
        index.grid = nullptr;
        counts.append(line.size());
        ends.append(line.isEmpty() ? -1.0 : line.last().first.x);
        // Item 7 comes from the index, and cell 1 can have been reached only through the face
        // link.
        if (linked)
            QCOMPARE(line.last().second, qMakePair(qint64(7), qint64(1)));
    }
    QCOMPARE(counts[0], qint64(150));
    QVERIFY2(std::fabs(ends[0] - 1.99) < 1e-9, qPrintable(QString::number(ends[0])));
    // Without the link the line gets from 0.5 to the face at 1 in about 50 steps and ends there.
    // It may pass the face by up to 0.001, which the upper bound of 1.001 allows.
    QVERIFY(counts[1] < 60);
    QVERIFY(ends[1] <= 1.001 && ends[1] > 0.99);
}

void TestStreamlineUnstructured::concurrentTraces()
{
    CUnstructuredFixture fixture(m_dir.filePath(QStringLiteral("threads.cgns")), BuildMesh(MeshMixed, 4), Rotation);
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 200, 20000);
    // Made once, before any job starts: Context() builds on first use, and the jobs must only read
    // what is already complete.
    const SStreamlineTraceContexts contexts = fixture.Contexts();
    QVERIFY(contexts.unstructured);
    const CStreamlineTracer tracer(fixture.record);
    QVector<DVector3D> seeds;
    // The last seed is (0.856, 0.267, 0.932). Its circle has a radius of about 0.9, so every line
    // stays inside the mesh for its full length.
    for (int n = 0; n < 64; ++n)
        seeds.append(DVector3D(0.1 + 0.012 * n, -0.3 + 0.009 * n, 0.05 + 0.014 * n));
    // The lines are traced one after another first, as the reference for the parallel runs over
    // the same tracer and contexts.
    QVector<StreamlineTrace> expected;
    for (int n = 0; n < seeds.size(); ++n)
        expected.append(tracer.TraceSeed(n, seeds[n], 0, contexts));
    QVector<QFuture<StreamlineTrace>> jobs;
    // The loop index is captured by value because it moves on before a job runs; the tracer, seeds
    // and contexts are shared by reference.
    for (int n = 0; n < seeds.size(); ++n)
        jobs.append(QtConcurrent::run(QThreadPool::globalInstance(),
                                      [&, n] { return tracer.TraceSeed(n, seeds[n], 0, contexts); }));
    for (int n = 0; n < seeds.size(); ++n) {
        QCOMPARE(jobs[n].result(), expected[n]);
        // Direction 0 traces both ways with up to 200 points each, and the seed they share is
        // counted once: 2 * 200 - 1 = 399.
        QCOMPARE(expected[n].size(), 399);
    }
}

// The test class is defined in a source file and not in a header, so the moc output for its
// Q_OBJECT has to be included after it.
QTEST_MAIN(TestStreamlineUnstructured)
#include "tst_streamlineunstructured.moc"
